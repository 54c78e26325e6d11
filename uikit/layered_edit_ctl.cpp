/*
 * Draws a text field into a layered window and, on a click, opens an EditPopWindow over the text
 * box for the actual typing. OnMouseDown opens the popup. While it is open, GetTitle reads the
 * popup's text, and the delegate callbacks post tab, return and check-path messages to the owner.
 * Focus loss or an owner move runs ClosePopup, which copies the popup's text back into title_ and
 * defers the window's destruction. LoadAttributes, SetPosition and SetRect each recompute the text
 * box, so the drawn text and the next popup cover the same area.
 */
#include "uikit/layered_edit_ctl.h"

#include "uikit/destroy_later.h"
#include "uikit/edit_boxes.h"
#include "uikit/gdi_resource.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

CLayeredEditCtl::CLayeredEditCtl(HWND owner, bool /*layered*/)
    : CBaseElementCtl(owner, true) {}

// popup_ is cleared before Detach and DestroyWindow, so a focus-lost callback arriving during
// teardown no longer matches popup_ and ClosePopup is not entered on a dying popup.
CLayeredEditCtl::~CLayeredEditCtl() {
  if (popup_ == nullptr) return;
  EditPopWindow* popup = popup_;
  popup_ = nullptr;
  popup->Detach();
  // Not inside the popup's own messages here: the window goes at once and
  // takes its object with it.
  popup->DestroyWindow();
}

void CLayeredEditCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  tab_ = CXmlHelper::ReadInt(element, "tab");
  index_ = CXmlHelper::ReadInt(element, "index");
  normal_back_ = CXmlHelper::ReadImage(element, "normalBack");
  hover_back_ = CXmlHelper::ReadImage(element, "hoverBack");
  image_ = CXmlHelper::ReadImage(element, "image");
  icon_ = CXmlHelper::ReadImage(element, "icon");
  password_ = CXmlHelper::ReadFlag(element, "pWd");
  read_only_ = CXmlHelper::ReadFlag(element, "readonly");
  // Colours follow the description's syntax: an absent one reads black.
  // The initial colours serve fields made by code.
  border_colour_ = CXmlHelper::ReadColour(element, "bordercolor");
  back_colour_ = CXmlHelper::ReadColour(element, "backcolor");
  text_colour_ = CXmlHelper::ReadColour(element, "textcolor");
  check_path_ = CXmlHelper::ReadInt(element, "checkpath");
  UpdateTextBox();
}

void CLayeredEditCtl::UpdateTextBox() {
  // Without an icon the width passed is 0, so no room is kept for one.
  const int icon_width =
      icon_ != nullptr ? CGDIResource::BitmapSize(icon_).cx : 0;
  text_box_ = LayeredEditTextBox(GetRect(), icon_width);
}

std::wstring CLayeredEditCtl::GetTitle() const {
  // While the popup is open title_ is stale; ClosePopup copies the popup's text into it.
  if (popup_ != nullptr) return popup_->Text();
  return title_;
}

void CLayeredEditCtl::SetTitle(const std::wstring& text) {
  // With the popup open this text is overwritten by the popup's text when ClosePopup runs.
  title_ = text;
  Invalidate(true);
}

void CLayeredEditCtl::SetVisible(bool visible) { visible_ = visible; }

void CLayeredEditCtl::SetPosition(int x, int y, int width, int height) {
  CBaseElementCtl::SetPosition(x, y, width, height);
  UpdateTextBox();
}

void CLayeredEditCtl::SetRect(int left, int top, int right, int bottom) {
  CBaseElementCtl::SetRect(left, top, right, bottom);
  UpdateTextBox();
}

void CLayeredEditCtl::OnMouseDown(UINT, int, int) {
  // A second click while open, or a control without an owner, does nothing.
  if (popup_ != nullptr || owner_ == nullptr) return;
  RECT owner_rect;
  if (!GetWindowRect(owner_, &owner_rect)) return;
  // text_box_ comes from GetRect, so the owner window's screen top-left is what turns it into a
  // screen rectangle for the popup.
  const RECT screen =
      PopupScreenRect(POINT{owner_rect.left, owner_rect.top}, text_box_);
  // A popup that cannot be made leaves the field closed, without a word.
  popup_ = EditPopWindow::Open(this, owner_, screen, title_, text_limit_);
}

void CLayeredEditCtl::OnWindowMoved() {
  if (popup_ != nullptr) ClosePopup();
}

void CLayeredEditCtl::NotifyTab() {
  if (tab_ != 0) PostToOwner(WM_UI_TAB, index_);
}

void CLayeredEditCtl::OnPopupChar(WPARAM character) {
  // Enter posts the tab message first and then the return notification; Tab posts only the tab
  // message.
  if (character == VK_RETURN) {
    NotifyTab();
    NotifyReturn();
  } else if (character == VK_TAB) {
    NotifyTab();
  }
  // Every character, Enter and Tab included, is followed by a check-path post.
  PostCheckPath();
}

// Delete changes the text without a character: the owner checks it again
// all the same.
void CLayeredEditCtl::OnPopupKeyDown(WPARAM key) {
  if (key == VK_DELETE) PostCheckPath();
}

void CLayeredEditCtl::OnPopupFocusLost(EditPopWindow* popup) {
  if (popup == popup_) ClosePopup();
}

void CLayeredEditCtl::PostCheckPath() {
  // IsWindow keeps a message from being posted to an owner that is already destroyed.
  if (check_path_ != 0 && owner_ != nullptr && IsWindow(owner_)) {
    PostMessageW(owner_, WM_UI_CHECKPATH, static_cast<WPARAM>(check_path_), 0);
  }
}

void CLayeredEditCtl::ClosePopup() {
  // Callers check popup_ first, so it is non-null here. The text is read before Detach, and popup_
  // is cleared so GetTitle falls back to title_. The window is hidden at once but destroyed later,
  // since this can run from inside the popup's own focus handling.
  EditPopWindow* popup = popup_;
  title_ = popup->Text();
  popup_ = nullptr;
  popup->Detach();
  ShowWindow(popup->hwnd(), SW_HIDE);
  Invalidate(true);
  DestroyWindowLater(popup->hwnd());
}

std::wstring CLayeredEditCtl::DisplayText(const std::wstring& title,
                                          bool password) {
  // In password mode only the length survives: "abc" shows as three U+25CF characters.
  if (!password) return title;
  return std::wstring(title.size(), kPasswordChar);
}

void CLayeredEditCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT rect = GetRect();
  // An image covers the whole control; otherwise a bordered, filled rectangle is drawn.
  if (image_ != nullptr) {
    gdi->DrawImage(dc, image_, left_, top_, width_, height_, kModeAlpha, 255);
  } else {
    gdi->DrawRectanglePlus(dc, rect, border_colour_, back_colour_);
  }
  const std::wstring text = DisplayText(title_, password_);
  // An empty title draws no text at all.
  if (!text.empty()) {
    gdi->DrawTextPlusDefaultColour(dc, text, text_box_, text_colour_,
                                   DT_SINGLELINE);
  }
}

}  // namespace uikit
