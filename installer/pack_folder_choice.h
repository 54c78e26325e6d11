// Where the elevated installer puts its downloaded packs.
//
// The pack folder lies below the Local AppData folder, which the user who
// started the installer may write: a junction or symbolic link planted as
// the pack folder (or its apkpack) would carry the elevated writes, and the
// clean-up at exit, into any folder of the machine. Such a layout is never
// used: the packs then go below a fresh folder this process makes itself,
// for administrators and SYSTEM only (so that nobody can plant a link inside
// it afterwards), under a name with random bits (so that it cannot be
// taken beforehand). When no such folder can be made, nothing is usable and
// the run ends without writing anything.
#pragma once

#include <cstdint>
#include <string>

#include "installer/download_rules.h"

namespace installer {

// The folder operations the choice makes. Used by one thread at a time.
class PackFolderAccess {
 public:
  virtual ~PackFolderAccess() = default;
  // Whether `path` passes a link (a reparse point) in any component below
  // `root`; also true when either cannot be made a full path.
  virtual bool PassesLink(const std::wstring& root,
                          const std::wstring& path) = 0;
  // Makes the folder `path` for administrators and SYSTEM only; false when
  // it exists already (it is never taken over) or cannot be made.
  virtual bool CreatePrivateFolder(const std::wstring& path) = 0;
  // 64 bits nobody else can guess, new each call.
  virtual uint64_t RandomBits() = 0;
};

// The file system (util::HasLinkBelow on full paths,
// util::CreatePrivateFolder) and CryptGenRandom (when no provider answers:
// the high-resolution counter mixed with the process id and the time, so
// that names still differ).
class RealPackFolderAccess : public PackFolderAccess {
 public:
  bool PassesLink(const std::wstring& root, const std::wstring& path) override;
  bool CreatePrivateFolder(const std::wstring& path) override;
  uint64_t RandomBits() override;
};

// Fresh folders tried before the run gives up.
constexpr int kFreshPackFolderAttempts = 5;

struct PackFolderChoice {
  // false: no layout free of links could be had; `paths` and
  // `cleanup_folder` are empty and nothing may be written.
  bool usable = false;
  DownloadPaths paths;
  // The folder whose whole tree goes when the file thread ends: the
  // download folder, or the fresh folder that holds it.
  std::wstring cleanup_folder;
};

// The name of a fresh folder: `local_appdata` + "\QivInsFresh" +
// `first_time` + "_" + `random` as 16 lower-case hexadecimal digits.
std::wstring FreshPackFolderName(const std::wstring& local_appdata,
                                 long long first_time, uint64_t random);

// File thread (it makes folders). The layout of MakeDownloadPaths below
// `local_appdata` when its apk folder passes no link below `local_appdata`.
// Otherwise up to kFreshPackFolderAttempts fresh folders (each with new
// random bits); the first one this call makes itself and whose apk folder
// passes no link takes the packs (MoveDownloadFolder). A name that is taken,
// a folder that cannot be made, or one whose layout still passes a link is
// skipped. After the last attempt: unusable. The original layout is never
// the answer once it passes a link.
PackFolderChoice ChoosePackFolder(PackFolderAccess* access,
                                  const std::wstring& local_appdata,
                                  long long first_time, long long second_time);

}  // namespace installer
