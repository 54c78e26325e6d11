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

namespace uikit {
class CTransWindow;
}

namespace ui {

// The dialog open over the main window now, if any: the controller keeps
// one, and every dialog it runs is registered there while it runs, so that
// a fatal notice can take the open dialog's place (CloseDeclined) instead
// of nesting a second modal loop over it.
//
// Threads: UI thread only. The registered dialog is not owned; a Scope
// keeps it registered exactly while it exists.
class OpenDialogSlot {
 public:
  OpenDialogSlot() = default;
  OpenDialogSlot(const OpenDialogSlot&) = delete;
  OpenDialogSlot& operator=(const OpenDialogSlot&) = delete;

  bool is_open() const { return dialog_ != nullptr; }
  // Closes the open dialog with result 0, as the user's "no" would (the
  // agreement just closes); its RunModal then returns. False when none is
  // open.
  bool CloseDeclined();

  // Registers `dialog` in `slot` (may be null: nothing) for its lifetime.
  class Scope {
   public:
    Scope(OpenDialogSlot* slot, uikit::CTransWindow* dialog);
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope();

   private:
    OpenDialogSlot* slot_;
  };

 private:
  uikit::CTransWindow* dialog_ = nullptr;
};

// The mode's name in the log line.
const char* DialogModeName(DialogMode mode);

// Shows the dialog over `owner` and returns 1 when the user confirmed, 0
// otherwise (also when the dialog could not be made, and when it was closed
// through `slot`). `text` is the message of ModeNotice and ModeOldData.
// `slot` (may be null) holds the dialog while it is open.
int RunUpDateDialog(HWND owner, DialogMode mode, const std::wstring& text,
                    OpenDialogSlot* slot = nullptr);

// The user agreement (CUIAgreement) over `owner`, held by `slot` (may be
// null) while it is open.
void RunAgreementDialog(HWND owner, OpenDialogSlot* slot);

}  // namespace ui
