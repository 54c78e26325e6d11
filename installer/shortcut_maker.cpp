/*
 * Makes shell links for an installation. ResolveShortcutFolders finds the desktop, the program's
 * Start Menu folder and the taskbar pin folder, and ShortcutPath joins one of them with a name.
 * SaveShellLink writes the .lnk through IShellLinkW and IPersistFile. ShortcutMaker ties these
 * together: each Create asks its folder source afresh, builds the path, initialises COM only
 * around the save, and calls its pin action only for a saved taskbar link.
 */
#include "installer/shortcut_maker.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "base/scoped_com_initializer.h"
#include "base/scoped_com_ptr.h"
#include "installer/util/file_util.h"

namespace installer {

const wchar_t kTaskbarPinFolder[] =
    L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";

ShortcutFolders ResolveShortcutFolders(const std::wstring& program_folder_name,
                                       bool all_users) {
  ShortcutFolders folders;
  folders.desktop = util::GetSpecialFolderPath(
      all_users ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY,
      false);
  const std::wstring start_menu = util::GetSpecialFolderPath(
      all_users ? CSIDL_COMMON_STARTMENU : CSIDL_STARTMENU, false);
  // Only a resolved Start Menu gets the program folder. The name carries its own leading
  // backslash, so no separator is added here.
  if (!start_menu.empty()) {
    folders.start_menu = start_menu + program_folder_name;
    if (!PathIsDirectoryW(folders.start_menu.c_str()))
      util::CreateDirectoryIfMissing(folders.start_menu.c_str());
  }
  // All-users folders stop here with an empty taskbar folder, so ShortcutPath gives an empty path
  // for that kind and nothing is pinned.
  if (all_users) return folders;
  const std::wstring app_data =
      util::GetSpecialFolderPath(CSIDL_APPDATA, false);
  if (!app_data.empty()) folders.taskbar = app_data + kTaskbarPinFolder;
  return folders;
}

std::wstring ShortcutPath(const ShortcutFolders& folders, ShortcutKind kind,
                          const std::wstring& name) {
  const std::wstring* folder = &folders.desktop;
  if (kind == ShortcutKind::kStartMenu) folder = &folders.start_menu;
  if (kind == ShortcutKind::kTaskbar) folder = &folders.taskbar;
  // Returns empty rather than "\\" + name, which would point at the root of the current drive.
  if (folder->empty()) return std::wstring();
  return *folder + L"\\" + name;
}

long SaveShellLink(const std::wstring& link_path, const ShellLinkSpec& spec) {
  base::ScopedComPtr<IShellLinkW> link;
  HRESULT hr = link.CreateInstance(CLSID_ShellLink);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = link->SetPath(spec.target.c_str()))) return hr;
  if (FAILED(hr = link->SetArguments(spec.arguments.c_str()))) return hr;
  // The icon is set only when one is given; an empty one keeps the target's own icon.
  if (!spec.icon.empty() &&
      FAILED(hr = link->SetIconLocation(spec.icon.c_str(), 0)))
    return hr;
  if (FAILED(hr = link->SetShowCmd(SW_SHOW))) return hr;
  base::ScopedComPtr<IPersistFile> file;
  if (FAILED(hr = link.QueryInterface(&file))) return hr;
  return file->Save(link_path.c_str(), TRUE);
}

bool PinToTaskbar(const std::wstring& link) {
  // ShellExecuteW answers a value above 32 on success.
  INT_PTR answer = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"taskbarpin", link.c_str(), nullptr, nullptr, SW_SHOW));
  // Deleted whatever the shell answered, since the shell keeps its own copy when it pins.
  DeleteFileW(link.c_str());
  return answer > 32;
}

ShortcutMaker::ShortcutMaker(const std::wstring& program_folder_name,
                             bool all_users)
    : folders_([program_folder_name, all_users] {
        return ResolveShortcutFolders(program_folder_name, all_users);
      }),
      pin_(PinToTaskbar) {}

ShortcutMaker::ShortcutMaker(FolderSource folders, PinAction pin)
    : folders_(std::move(folders)), pin_(std::move(pin)) {}

bool ShortcutMaker::CreateShortcut(const std::wstring& target,
                                   ShortcutKind kind,
                                   const std::wstring& name) {
  return Create(ShellLinkSpec{target, L"", L""}, kind, name);
}

bool ShortcutMaker::CreateShortcutWithIcon(const std::wstring& target,
                                           const std::wstring& icon,
                                           const std::wstring& name,
                                           const std::wstring& arguments,
                                           ShortcutKind kind) {
  // Refused before any folder is resolved or any file is written.
  if (kind == ShortcutKind::kTaskbar) return false;
  return Create(ShellLinkSpec{target, arguments, icon}, kind, name);
}

bool ShortcutMaker::Create(const ShellLinkSpec& spec, ShortcutKind kind,
                           const std::wstring& name) {
  const ShortcutFolders folders = folders_();
  const std::wstring link_path = ShortcutPath(folders, kind, name);
  if (link_path.empty()) return false;
  bool saved = false;
  {
    // COM lives only for the save; the pin runs after this scope has ended.
    base::ScopedComInitializer com(COINIT_APARTMENTTHREADED);
    saved = com.usable() && SUCCEEDED(SaveShellLink(link_path, spec));
  }
  // The pin's answer is ignored: the result reports only whether the link was saved.
  if (saved && kind == ShortcutKind::kTaskbar && pin_) pin_(link_path);
  return saved;
}

}  // namespace installer
