// The digest check of a downloaded pack: the install pack, the resource
// pack and each preload package are compared with the SHA-256 that the
// (signed) package answer or the resource pack's conf.ini names, before
// anything of them is unpacked or copied, and are held open from the check
// until that use has ended (util::HeldFile), so that nobody can swap them in
// between: they lie in folders a normal user can write.
#pragma once

#include <atomic>
#include <string>

#include "installer/util/held_file.h"
#include "installer/util/sha256.h"

namespace installer {

enum class DigestCheck {
  kMatch,       // the digest matched, or none was given (nothing to check)
  kMismatch,    // the file is not the one the answer names
  kUnreadable,  // the file could not be held or hashed (or the hash was
                // cancelled, or there is no SHA-256 provider)
};

// The verdict for `hash` against `expected` (64 lower-case hexadecimal
// digits; empty: nothing to check, kMatch whatever the hash). Pure.
DigestCheck JudgeDigest(const util::FileHash& hash,
                        const std::string& expected);

// "match", "mismatch", "unreadable".
const char* DigestCheckText(DigestCheck check);

// Holds `path` in `*held` and, when `expected` is not empty, hashes it and
// judges the result; logs "<what> refused: SHA-256 <got> expected
// <expected>" on a mismatch, "<what> not checked: <reason>" when it cannot
// be read, and "<what> digest checked: N bytes in M ms" on a match.
// Whatever the verdict the file stays held (the caller releases or deletes
// it); with kUnreadable nothing may be held. `cancel` may be null. Any
// thread but the UI thread (it reads the whole file).
DigestCheck HoldAndCheckDigest(const std::wstring& path,
                               const std::string& expected, const char* what,
                               util::HeldFile* held,
                               const std::atomic<bool>* cancel = nullptr);

}  // namespace installer
