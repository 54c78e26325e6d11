// The quit and notice dialog as the main window uses it: one modal run of
// CUIUpDate in a mode, with a message where the mode shows one.
//
// Every run writes one debug log line before the dialog shows:
//   "notice shown: <text>"          ModeNotice (every fatal error, FAT32)
//   "dialog shown: <mode> <text>"   the other modes (text may be empty)
// with <mode> one of "quit", "cancel-download", "old-data".
//
// Threads: UI thread only. The run nests a message loop: posted tasks keep
// running and the owner is disabled until the dialog closes.
#pragma once

#include <windows.h>

#include <string>

#include "UI/update_dialog_rules.h"

namespace ui {

// The mode's name in the log line.
const char* DialogModeName(DialogMode mode);

// Shows the dialog over `owner` and returns 1 when the user confirmed, 0
// otherwise (also when the dialog could not be made). `text` is the message
// of ModeNotice and ModeOldData.
int RunUpDateDialog(HWND owner, DialogMode mode, const std::wstring& text);

}  // namespace ui
