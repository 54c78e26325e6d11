// CUIAgreement: the user agreement, a modal frame with the agreement's title
// that holds the text window CUIContents (UIContents.h) inside its area.
// The mouse wheel scrolls the text; a left click anywhere closes the
// agreement. Reading or closing it changes nothing else.
//
// Use, on the UI thread:
//
//   ui::CUIAgreement agreement;
//   if (agreement.Create(main_window)) agreement.RunModal();
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include "uikit/trans_window.h"

namespace ui {

class CUIContents;

class CUIAgreement : public uikit::CTransWindow {
 public:
  static constexpr int kFrameOpacity = 210;

  CUIAgreement();
  ~CUIAgreement() override;

  // Builds the frame and its text window, hidden, from the descriptions of
  // the interface language (CGlobal's language index), owned by `owner`.
  bool Create(HWND owner);
  // The same with the Chinese (language index 0) or English descriptions.
  bool CreateForLanguage(int language_index, HWND owner);

  // The text window while it exists (null before creation, and after the
  // frame has closed).
  CUIContents* contents() const;

 protected:
  void DrawBackground(HDC dc) override;
  void BindHandlers() override;
  void OnAfterCreate() override;
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override;

 private:
  const wchar_t* content_description_ = L"UICONTENT";
  // Not owned: the text window deletes itself with its window, which the
  // frame's destruction takes along.
  CUIContents* contents_ = nullptr;
  HWND contents_window_ = nullptr;
};

}  // namespace ui
