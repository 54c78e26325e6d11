/*
 * The agreement frame chooses its Chinese or English window descriptions from a language index,
 * builds its self-deleting text window when its handlers are bound, and paints a nine-part frame
 * image. It passes the mouse wheel to the text window and closes on a left click. Its two
 * text-window members are cleared on WM_DESTROY, so contents() stops returning the text window
 * once the frame has gone.
 */
#include "UI/UIAgreement.h"

#include "UI/UIContents.h"
#include "settings/global.h"
#include "uikit/gdi_resource.h"

namespace ui {

CUIAgreement::CUIAgreement() = default;
CUIAgreement::~CUIAgreement() = default;

bool CUIAgreement::Create(HWND owner) {
  return CreateForLanguage(CGlobal::language_index(), owner);
}

bool CUIAgreement::CreateForLanguage(int language_index, HWND owner) {
  // Only index 0 counts as Chinese; any other value, negative ones included, picks both English
  // descriptions.
  const bool chinese = language_index == 0;
  // Set before CreateFromDescription, because BindHandlers reads it when it makes the text window.
  content_description_ = chinese ? L"UICONTENT" : L"ENGUICONTENT";
  return CreateFromDescription(chinese ? L"UIAGREEMENT" : L"ENGUIAGREEMENT",
                               owner);
}

CUIContents* CUIAgreement::contents() const {
  // The handle is checked as well as stored: the text window deletes itself with its window, so
  // the pointer alone could outlive it.
  return contents_window_ != nullptr && ::IsWindow(contents_window_) ? contents_
                                                                     : nullptr;
}

void CUIAgreement::DrawBackground(HDC dc) {
  // The whole bitmap is the source rectangle, spread in nine parts over the paint area at opacity
  // 210 (kFrameOpacity).
  if (frame_image_ == nullptr) return;
  const SIZE size = uikit::CGDIResource::BitmapSize(frame_image_);
  uikit::GetGDIResource()->DrawNinePart(dc, frame_image_, PaintArea(),
                                        RECT{0, 0, size.cx, size.cy},
                                        kFrameOpacity, frame_corners_);
}

void CUIAgreement::BindHandlers() {
  CUIContents* contents =
      CUIContents::CreateOwned(content_description_, hwnd());
  // On failure contents_ stays null, so wheel messages then do nothing.
  if (contents == nullptr) return;
  contents_ = contents;
  contents_window_ = contents->hwnd();
  ShowWindow(contents_window_, SW_SHOW);
}

void CUIAgreement::OnAfterCreate() { SetFocus(hwnd()); }

bool CUIAgreement::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                 LRESULT* result) {
  switch (message) {
    case WM_MOUSEWHEEL:
      // The wheel is answered with 0 even when no text window exists.
      if (CUIContents* text = contents()) text->ScrollText(wparam);
      *result = 0;
      return true;
    case WM_LBUTTONDOWN: {
      const bool handled =
          uikit::CTransWindow::HandleMessage(message, wparam, lparam, result);
      // Posted, not sent, so the close runs after the base class has handled the click and this
      // handler has returned.
      PostMessageW(hwnd(), WM_CLOSE, 0, 0);
      return handled;
    }
    case WM_DESTROY:
      // Cleared here so that contents() returns null after the frame has closed.
      contents_ = nullptr;
      contents_window_ = nullptr;
      break;
    default:
      break;
  }
  return uikit::CTransWindow::HandleMessage(message, wparam, lparam, result);
}

}  // namespace ui
