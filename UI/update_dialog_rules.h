// The decisions of the quit and notice dialog (CUIUpDate, UICannotDown.h):
// which description a language gets, which controls each mode shows, and
// the command line of the backup tool.
//
// Threads: any thread; everything here is pure.
#pragma once

#include <cstddef>
#include <string>

namespace ui {

// Set by the caller before the dialog is created.
enum DialogMode {
  ModeQuit = 0,            // close request before the download
  ModeNotice = 1,          // fatal errors and warnings: one way out
  ModeCancelDownload = 2,  // close request during the download
  ModeOldData = 3,         // install over a previous installation's data
};

// Every control id of the dialog's descriptions, in description order.
extern const wchar_t* const kUpdateDialogControls[];
extern const size_t kUpdateDialogControlCount;

// Whether the control `id` stays visible in `mode`; every id that the mode
// does not list (unknown ids and unknown modes included) is hidden.
bool ControlVisibleInMode(int mode, const std::wstring& id);

// "UICANNOTDOWN" for the Chinese interface (language index 0),
// "ENGUICANNOTDOWN" for any other.
const wchar_t* UpdateDialogDescription(int language_index);

// The command line that starts the multi-instance manager of a previous
// installation in `install_dir`: the path `install_dir` +
// "\qiv\bin\Stagehand.exe", quoted, so that a folder with blanks cannot
// start another program ("C:\Program.exe"). Empty when the command line
// would not fit the 260 characters of a path (the program cannot exist
// there; a cut path could name a different one) or `install_dir` is empty.
std::wstring BackupToolCommandLine(const std::wstring& install_dir);

}  // namespace ui
