/*
 * Works out the start-up folders. Two pure helpers choose the default install parent by Windows
 * version code and append the pack folder's fixed subpath to local app-data. InitDefaultFolders
 * reads the special folders, stores all three in CGlobal's start-up settings and creates the
 * parents of the pack folder.
 */
#include "settings/default_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "installer/util/windows_version.h"
#include "settings/global.h"

namespace settings {

std::wstring DefaultRootFolderFor(int windows_version_code,
                                  const std::wstring& roaming_appdata) {
  // Example: code 6 gives "C:\Program Files" even when a roaming folder is passed; code 7 gives
  // the roaming folder.
  return windows_version_code > 6 ? roaming_appdata : L"C:\\Program Files";
}

std::string PackFolderFor(const std::string& local_appdata_ansi) {
  // No separator check: an empty input yields "\Qiv\KalmorInstallPack", a folder under the current
  // drive's root.
  return local_appdata_ansi + "\\Qiv\\KalmorInstallPack";
}

void InitDefaultFolders() {
  StartupSettings& settings = CGlobal::mutable_startup();
  int code = util::GetWindowsVersionCode();
  // Only read where it is used: XP keeps "C:\Program Files".
  std::wstring roaming = code > 6
                             ? util::GetSpecialFolderPath(CSIDL_APPDATA, false)
                             : std::wstring();
  settings.default_root = DefaultRootFolderFor(code, roaming);
  settings.local_appdata =
      util::GetSpecialFolderPath(CSIDL_LOCAL_APPDATA, false);
  // Stored as ANSI, so a local app-data path the code page cannot represent is converted lossily
  // here.
  settings.pack_folder =
      PackFolderFor(util::WideToAnsi(settings.local_appdata));
  // Everything before the last separator: "...\Qiv" but not the pack folder.
  util::CreateParentFolders(util::AnsiToWide(settings.pack_folder).c_str());
}

}  // namespace settings
