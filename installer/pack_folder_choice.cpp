/*
 * Picks where the elevated downloads go. ChoosePackFolder keeps the MakeDownloadPaths layout
 * unless its apk folder passes a link below Local AppData. Otherwise it tries fresh private
 * folders named by FreshPackFolderName with bits from RandomBits, and moves the layout into the
 * first one it made itself whose apk folder passes no link. RealPackFolderAccess backs those three
 * operations with the file system and CryptGenRandom.
 */
#include "installer/pack_folder_choice.h"

#include <windows.h>
#include <wincrypt.h>

#include <cwchar>

#include "installer/util/crypto_provider.h"
#include "installer/util/file_util.h"
#include "installer/util/path_confinement.h"
#include "installer/util/security_util.h"
#include "installer/util/string_conv.h"
#include "simlog/log.h"

namespace installer {

bool RealPackFolderAccess::PassesLink(const std::wstring& root,
                                      const std::wstring& path) {
  const std::wstring full_root =
      util::WithoutTrailingSeparators(util::FullPathOf(root));
  const std::wstring full_path = util::FullPathOf(path);
  // A path that cannot be made full comes back empty and counts as passing a link, so an
  // unresolvable layout is never used as it is.
  return full_root.empty() || full_path.empty() ||
         util::HasLinkBelow(full_root, full_path);
}

bool RealPackFolderAccess::CreatePrivateFolder(const std::wstring& path) {
  return util::CreatePrivateFolder(path);
}

uint64_t RealPackFolderAccess::RandomBits() {
  uint64_t bits = 0;
  util::ScopedCryptProvider provider =
      util::AcquireVerifyContext(PROV_RSA_FULL);
  // The provider and the call must both succeed; otherwise the counter mix below is returned.
  if (provider.valid() && CryptGenRandom(provider.get(), sizeof(bits),
                                         reinterpret_cast<BYTE*>(&bits)))
    return bits;
  // No provider: a name that others may guess can only be taken (the run
  // then ends), never written through, since the folder must be new.
  LARGE_INTEGER counter;
  // Zeroed first, so a failed QueryPerformanceCounter still leaves a defined value.
  counter.QuadPart = 0;
  QueryPerformanceCounter(&counter);
  // The counter times a fixed constant, XOR the process id shifted into the high 32 bits, XOR the
  // tick count in the low bits: two processes or two calls still give different names.
  return (static_cast<uint64_t>(counter.QuadPart) * 0x9E3779B97F4A7C15ull) ^
         (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ GetTickCount();
}

std::wstring FreshPackFolderName(const std::wstring& local_appdata,
                                 long long first_time, uint64_t random) {
  wchar_t hex[17] = {};
  // Nibbles are read from the top down: i=0 takes bits 60..63, so 0x0123456789ABCDEF gives
  // "0123456789abcdef", and 0 gives sixteen zeros. hex[16] stays the terminator.
  for (int i = 0; i < 16; ++i)
    hex[i] = L"0123456789abcdef"[(random >> (60 - 4 * i)) & 0xF];
  return local_appdata + L"\\QivInsFresh" + std::to_wstring(first_time) + L"_" +
         hex;
}

PackFolderChoice ChoosePackFolder(PackFolderAccess* access,
                                  const std::wstring& local_appdata,
                                  long long first_time, long long second_time) {
  PackFolderChoice choice;
  const DownloadPaths original =
      MakeDownloadPaths(local_appdata, first_time, second_time);
  // A link-free original is used as is: nothing is created, and clean-up covers its own download
  // folder.
  if (!access->PassesLink(local_appdata, original.apk_folder)) {
    choice.usable = true;
    choice.paths = original;
    choice.cleanup_folder = original.download_folder;
    return choice;
  }
  for (int attempt = 0; attempt < kFreshPackFolderAttempts; ++attempt) {
    const std::wstring fresh =
        FreshPackFolderName(local_appdata, first_time, access->RandomBits());
    // False also for a name that exists already, so a folder someone made beforehand is never
    // taken over.
    if (!access->CreatePrivateFolder(fresh)) {
      QIV_LOG(true, "pack folder passes a link; fresh folder not made: %s",
              util::WideToAnsi(fresh).c_str());
      continue;
    }
    const DownloadPaths moved =
        MoveDownloadFolder(original, fresh, first_time, second_time);
    // Checked again on the moved layout, since the fresh folder's own tree can still pass a link.
    if (access->PassesLink(local_appdata, moved.apk_folder)) {
      QIV_LOG(true, "pack folder passes a link; so does the fresh folder %s",
              util::WideToAnsi(fresh).c_str());
      continue;
    }
    QIV_LOG(true, "pack folder passes a link: packs go to %s",
            util::WideToAnsi(fresh).c_str());
    choice.usable = true;
    choice.paths = moved;
    // The fresh folder itself is cleaned up, not just the download folder inside it.
    choice.cleanup_folder = fresh;
    return choice;
  }
  // After kFreshPackFolderAttempts failures, the default choice is returned: unusable, with empty
  // paths.
  return choice;
}

}  // namespace installer
