/*
 * Runs the update and agreement dialogs modally over an owner window, logging each run first.
 * While RunModal's nested loop runs, a Scope keeps the dialog in the caller's OpenDialogSlot, so a
 * task in that loop can end it through CloseDeclined. The slot is emptied when the run returns.
 */
#include "UI/update_dialog.h"

#include "UI/UIAgreement.h"
#include "UI/UICannotDown.h"
#include "installer/util/string_conv.h"
#include "simlog/log.h"
#include "uikit/trans_window.h"

namespace ui {

const char* DialogModeName(DialogMode mode) {
  switch (mode) {
    case ModeQuit:
      return "quit";
    case ModeNotice:
      return "notice";
    case ModeCancelDownload:
      return "cancel-download";
    case ModeOldData:
      return "old-data";
  }
  return "unknown";
}

bool OpenDialogSlot::CloseDeclined() {
  if (dialog_ == nullptr) return false;
  dialog_->EndDialog(0);
  return true;
}

OpenDialogSlot::Scope::Scope(OpenDialogSlot* slot, uikit::CTransWindow* dialog)
    : slot_(slot) {
  if (slot_ != nullptr) slot_->dialog_ = dialog;
}

OpenDialogSlot::Scope::~Scope() {
  if (slot_ != nullptr) slot_->dialog_ = nullptr;
}

int RunUpDateDialog(HWND owner, DialogMode mode, const std::wstring& text,
                    OpenDialogSlot* slot) {
  const std::string ansi = util::WideToAnsi(text);
  if (mode == ModeNotice)
    QIV_DLOG("notice shown: %s", ansi.c_str());
  else
    QIV_DLOG("dialog shown: %s %s", DialogModeName(mode), ansi.c_str());
  CUIUpDate dialog;
  dialog.set_mode(mode);
  if (!dialog.Create(owner)) return 0;
  // Only these two modes take the text; for the other modes it reaches the log line alone.
  if (mode == ModeNotice || mode == ModeOldData) dialog.SetMessage(text);
  // Declared after the dialog, so it is destroyed first and the slot never points at a destroyed
  // dialog.
  OpenDialogSlot::Scope open(slot, &dialog);
  return dialog.RunModal();
}

void RunAgreementDialog(HWND owner, OpenDialogSlot* slot) {
  QIV_DLOG("dialog shown: agreement");
  CUIAgreement agreement;
  if (!agreement.Create(owner)) return;
  OpenDialogSlot::Scope open(slot, &agreement);
  agreement.RunModal();
}

}  // namespace ui
