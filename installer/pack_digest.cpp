/*
 * Compares a file's SHA-256 with an expected hex text. JudgeDigest gives the verdict from a hash
 * already taken. HoldAndCheckDigest first locks the file through util::HeldFile, then hashes it,
 * judges it and logs the outcome with its timing.
 */
#include "installer/pack_digest.h"

#include <windows.h>

#include "installer/util/string_conv.h"
#include "simlog/log.h"

namespace installer {

DigestCheck JudgeDigest(const util::FileHash& hash,
                        const std::string& expected) {
  // An empty expected text returns kMatch before the status is looked at, so a failed or cancelled
  // hash still passes when no digest was named.
  if (expected.empty()) return DigestCheck::kMatch;
  if (hash.status != util::HashStatus::kOk) return DigestCheck::kUnreadable;
  // The texts are compared byte for byte, so upper-case hex in `expected` never matches.
  return hash.hex == expected ? DigestCheck::kMatch : DigestCheck::kMismatch;
}

const char* DigestCheckText(DigestCheck check) {
  switch (check) {
    case DigestCheck::kMatch:
      return "match";
    case DigestCheck::kMismatch:
      return "mismatch";
    case DigestCheck::kUnreadable:
      return "unreadable";
  }
  // Reached only for a value outside the three enumerators.
  return "?";
}

DigestCheck HoldAndCheckDigest(const std::wstring& path,
                               const std::string& expected, const char* what,
                               util::HeldFile* held,
                               const std::atomic<bool>* cancel) {
  DWORD error = 0;
  // Holding comes before anything else, even with nothing to check, so the file is locked whatever
  // the verdict. A file that cannot be held gives kUnreadable and logs the Windows error.
  if (!held->Hold(path, &error)) {
    QIV_LOG(true, "%s not checked: cannot hold %s (error %lu)", what,
            util::WideToAnsi(path).c_str(), static_cast<unsigned long>(error));
    return DigestCheck::kUnreadable;
  }
  if (expected.empty()) return DigestCheck::kMatch;
  const DWORD start = GetTickCount();
  const util::FileHash hash = held->Sha256(cancel);
  // DWORD subtraction wraps, so the elapsed time stays right if the tick count rolls over between
  // the two reads.
  const DWORD elapsed = GetTickCount() - start;
  const DigestCheck check = JudgeDigest(hash, expected);
  switch (check) {
    case DigestCheck::kMatch:
      QIV_LOG(true, "%s digest checked: %.0f bytes in %lu ms", what,
              static_cast<double>(hash.bytes),
              static_cast<unsigned long>(elapsed));
      break;
    case DigestCheck::kMismatch:
      QIV_LOG(true, "%s refused: SHA-256 %s expected %s", what,
              hash.hex.c_str(), expected.c_str());
      break;
    case DigestCheck::kUnreadable:
      QIV_LOG(true, "%s not checked: %s", what,
              util::HashStatusText(hash.status));
      break;
  }
  return check;
}

}  // namespace installer
