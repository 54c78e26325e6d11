// Shortcuts of an installation: shell links (.lnk) on the desktop, in the
// program's Start Menu folder, and pinned to the taskbar.
//
// A link is made through the shell's own COM object (IShellLinkW, saved by
// IPersistFile), so Explorer resolves it like any link it made itself. A
// taskbar pin cannot be written directly: the link is made in the user's
// pinned-items folder and handed to the shell's "taskbarpin" verb, which
// makes its own copy; the link itself is then deleted. (Windows 10 dropped
// the verb; the install steps pin only on Windows 7 to 8.1.)
//
// Failures are not reported to the user: the results exist for logs and
// tests. Threads: UI thread (the shell objects want an apartment thread).
#pragma once

#include <functional>
#include <string>

namespace installer {

enum class ShortcutKind {
  kDesktop = 1,    // the user's (or all users') desktop folder
  kStartMenu = 2,  // the user's (or all users') Start Menu + the program
                   // folder name
  kTaskbar = 3,    // Roaming AppData + kTaskbarPinFolder
};

// Appended to the Roaming AppData folder for the taskbar kind.
extern const wchar_t kTaskbarPinFolder[];

struct ShortcutFolders {
  std::wstring desktop;  // each without a trailing backslash
  std::wstring start_menu;
  std::wstring taskbar;
};

// The user's folders for `program_folder_name` (with its leading
// backslash, "\Qiv"), or with `all_users` the desktop and Start Menu that
// every user sees (under the system account nobody logs into its own) and
// no taskbar folder; creates the start-menu folder (one level) when it is
// missing. A folder that cannot be resolved is empty.
ShortcutFolders ResolveShortcutFolders(const std::wstring& program_folder_name,
                                       bool all_users = false);

// The link's path: the kind's folder + "\" + `name`; empty when that folder
// is unknown. Pure.
std::wstring ShortcutPath(const ShortcutFolders& folders, ShortcutKind kind,
                          const std::wstring& name);

// What a link holds; an empty icon leaves the target's own icon.
struct ShellLinkSpec {
  std::wstring target;
  std::wstring arguments;
  std::wstring icon;  // icon file; index 0
};

// Saves a new link (replacing one of that path). COM must be initialised on
// the calling thread. The HRESULT of the first failing call.
long SaveShellLink(const std::wstring& link_path, const ShellLinkSpec& spec);

// The shell's "taskbarpin" verb on `link` (no parameters, SW_SHOW), then
// the link is deleted. true when the shell accepted the verb.
bool PinToTaskbar(const std::wstring& link);

class ShortcutMaker {
 public:
  using FolderSource = std::function<ShortcutFolders()>;
  using PinAction = std::function<bool(const std::wstring& link)>;

  // The user's folders (all users' with `all_users`), resolved at every
  // call, and the shell's pin.
  ShortcutMaker(const std::wstring& program_folder_name, bool all_users);
  // Folders and pin of the caller's (tests).
  ShortcutMaker(FolderSource folders, PinAction pin);

  // A plain link to `target` named `name` (with ".lnk") in the kind's
  // folder; for the taskbar kind the link is then pinned and deleted. true
  // when the link was saved.
  bool CreateShortcut(const std::wstring& target, ShortcutKind kind,
                      const std::wstring& name);

  // A link with arguments and an icon, desktop and start-menu kinds only
  // (false for the taskbar kind, and nothing is made).
  bool CreateShortcutWithIcon(const std::wstring& target,
                              const std::wstring& icon,
                              const std::wstring& name,
                              const std::wstring& arguments, ShortcutKind kind);

 private:
  bool Create(const ShellLinkSpec& spec, ShortcutKind kind,
              const std::wstring& name);

  FolderSource folders_;
  PinAction pin_;
};

}  // namespace installer
