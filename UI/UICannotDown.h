// CUIUpDate: the installer's one small modal dialog. It asks whether to
// quit, asks whether to cancel a download, shows a fatal or informational
// message, and asks whether to delete the data of a previous installation.
//
// One window description holds the controls of all four uses; the mode, set
// before the dialog is created, decides which of them stay visible
// (update_dialog_rules.h). The dialog returns 1 when the user confirms and 0
// otherwise; what follows is the caller's business.
//
// Use, always in this order, on the UI thread:
//
//   ui::CUIUpDate dialog;                     // on the stack
//   dialog.set_mode(ui::ModeNotice);
//   if (dialog.Create(main_window)) {         // description of the language
//     dialog.SetMessage(text);                // notice and old-data modes
//     result = dialog.RunModal();             // owner disabled meanwhile
//   }
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include <string>

#include "UI/update_dialog_rules.h"
#include "uikit/trans_window.h"

namespace ui {

class CUIUpDate : public uikit::CTransWindow {
 public:
  CUIUpDate();
  ~CUIUpDate() override;

  // Before Create.
  void set_mode(DialogMode mode) { mode_ = mode; }
  DialogMode mode() const { return mode_; }
  // The folder whose "\qiv\bin\Stagehand.exe" the backup button starts;
  // the default install folder (CGlobal's default root) unless set.
  void set_install_dir(const std::wstring& dir) {
    install_dir_ = dir;
    install_dir_set_ = true;
  }

  // Builds the dialog, hidden, from the description of the interface
  // language (CGlobal's language index), owned by `owner` (may be null).
  // False when the description is missing or the window cannot be made.
  bool Create(HWND owner);
  // Builds it from the description resource `name` instead.
  bool CreateNamed(const wchar_t* name, HWND owner);

  // Sets the text of `id_static_tip2` (notice and old-data modes); it wraps
  // inside the control's rectangle. Nothing happens before Create.
  void SetMessage(const std::wstring& text);

  // Starts the multi-instance manager of the previous installation, which
  // carries the backup of the user's app data; logs "start Stagehand
  // failed" when it cannot be started. The dialog stays open. Returns 0.
  int LaunchBackupTool();
  // Opens the product's help page; the dialog stays open. Returns 0.
  int OpenHelpPage();

 protected:
  void BindHandlers() override;
  void DrawBackground(HDC dc) override;

 private:
  int Confirm();  // result 1, close
  int Decline();  // result 0, close
  template <class M>
  void BindClick(const wchar_t* id, M method);
  void ApplyModeVisibility();

  DialogMode mode_ = ModeQuit;
  bool english_ = false;
  std::wstring install_dir_;
  bool install_dir_set_ = false;
};

}  // namespace ui
