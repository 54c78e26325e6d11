/*
 * Implements the "edit" control: a drawn frame, back image and icon, with a real child EDIT window
 * placed inside. LoadAttributes reads the XML attributes and then creates the EDIT from them.
 * Later changes of position, visibility or title are passed on to that window. The EDIT's Return
 * and Tab characters come back through CMEditEx and reach the owner as toolkit messages. The
 * destructor destroys the EDIT.
 */
#include "uikit/edit_ctl.h"

#include "uikit/edit_boxes.h"
#include "uikit/gdi_resource.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

// WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL.
constexpr DWORD kEditStyle = 0x50010080;

}  // namespace

// Only observes: Return and Tab are reported to the control, and false is returned for every
// message.
bool CMEditEx::PreHandle(UINT message, WPARAM wparam, LPARAM, LRESULT*) {
  if (message == WM_CHAR) {
    if (wparam == VK_RETURN) control_->NotifyReturn();
    if (wparam == VK_TAB) control_->NotifyTab();
  }
  return false;
}

CEditCtl::CEditCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered), edit_(this) {}

CEditCtl::~CEditCtl() {
  // edit_ lets go of the handle before the window is destroyed. IsWindow skips a handle whose
  // window is already gone, as happens to a child when its parent is destroyed.
  HWND edit = edit_.hwnd();
  edit_.Detach();
  if (edit != nullptr && IsWindow(edit)) DestroyWindow(edit);
}

void CEditCtl::LoadEditAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  tab_ = CXmlHelper::ReadInt(element, "tab");
  border_colour_ = CXmlHelper::ReadColour(element, "border");
  normal_back_ = CXmlHelper::ReadImage(element, "normalBack");
  hover_back_ = CXmlHelper::ReadImage(element, "hoverBack");
  icon_ = CXmlHelper::ReadImage(element, "icon");
  password_ = CXmlHelper::ReadFlag(element, "pWd");
  read_only_ = CXmlHelper::ReadFlag(element, "readonly");
}

void CEditCtl::LoadAttributes(const TiXmlElement* element) {
  // Must come first, because CreateEdit builds the window from style_, title_, id_, visible_,
  // password_ and read_only_.
  LoadEditAttributes(element);
  CreateEdit();
}

void CEditCtl::CreateEdit() {
  // With no owner there is no EDIT at all, and a second call keeps the existing window.
  if (owner_ == nullptr || edit_.hwnd() != nullptr) return;
  DWORD style = style_ | kEditStyle;
  if (password_) style |= ES_PASSWORD;
  if (read_only_) style |= ES_READONLY;
  // A hidden control gets its EDIT created hidden.
  if (!visible_) style &= ~static_cast<DWORD>(WS_VISIBLE);
  const RECT box = InnerBox();
  // A non-numeric id gives 0, as the tests show for id 'x'.
  const int control_id = CXmlHelper::ParseInt(id_);
  HWND edit =
      CreateWindowExW(0, L"EDIT", title_.c_str(), style, box.left, box.top,
                      box.right - box.left, box.bottom - box.top, owner_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                      GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr) return;  // The frame is still drawn.
  edit_.Attach(edit);
  // The EDIT gets the toolkit's default font before OnEditCreated runs.
  SendMessageW(edit, WM_SETFONT,
               reinterpret_cast<WPARAM>(GetGDIResource()->DefaultFont()), 0);
  OnEditCreated(edit);
  // Only fields with tab set tell the owner the handle of their new EDIT, and they do it
  // synchronously.
  if (tab_ != 0) {
    SendMessageW(owner_, WM_UI_EDIT_TAB_CREATED, reinterpret_cast<WPARAM>(edit),
                 0);
  }
}

// The EDIT's box comes from the current control rect, so each geometry setter updates the base
// first and then calls MoveEdit.
RECT CEditCtl::InnerBox() const { return EditInnerBox(GetRect(), IconWidth()); }

void CEditCtl::MoveEdit() {
  if (edit_.hwnd() == nullptr) return;
  const RECT box = InnerBox();
  SetWindowPos(edit_.hwnd(), nullptr, box.left, box.top, box.right - box.left,
               box.bottom - box.top,
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

std::wstring CEditCtl::GetTitle() const {
  // Before the EDIT exists this returns the stored title; afterwards it returns the EDIT's live
  // text, so typed text is seen without copying it back.
  if (edit_.hwnd() == nullptr) return title_;
  return edit_.Text();
}

void CEditCtl::SetTitle(const std::wstring& text) {
  title_ = text;
  if (edit_.hwnd() != nullptr) SetWindowTextW(edit_.hwnd(), text.c_str());
}

void CEditCtl::SetVisible(bool visible) {
  // If visibility does not change, it returns early and skips the redraw.
  if (visible_ == visible) return;
  visible_ = visible;
  if (edit_.hwnd() != nullptr)
    ShowWindow(edit_.hwnd(), visible ? SW_SHOW : SW_HIDE);
  Invalidate(true);
}

void CEditCtl::SetPosition(int x, int y, int width, int height) {
  CBaseElementCtl::SetPosition(x, y, width, height);
  MoveEdit();
}

void CEditCtl::SetRect(int left, int top, int right, int bottom) {
  CBaseElementCtl::SetRect(left, top, right, bottom);
  MoveEdit();
}

void CEditCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  CBaseElementCtl::Relayout(old_w, old_h, new_w, new_h);
  MoveEdit();
}

void CEditCtl::OnMouseDown(UINT, int, int) {
  if (edit_.hwnd() != nullptr) SetFocus(edit_.hwnd());
}

void CEditCtl::OnMouseMove(UINT keys, int x, int y) {
  // Redraws only on entering and on leaving, not on every mouse move.
  if (!hover_) {
    hover_ = true;
    Invalidate(true);
  }
  CBaseElementCtl::OnMouseMove(keys, x, y);
}

void CEditCtl::OnMouseLeave() {
  if (hover_) {
    hover_ = false;
    Invalidate(true);
  }
  CBaseElementCtl::OnMouseLeave();
}

void CEditCtl::NotifyTab() {
  // With no tab attribute, Tab posts nothing.
  if (tab_ != 0) PostToOwner(WM_UI_TAB, 0);
}

void CEditCtl::SetBorder(bool on) {
  border_ = on;
  Invalidate(true);
}

void CEditCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT rect = GetRect();
  gdi->DrawRoundRect(dc, rect, border_ ? border_colour_ : kSecondBorderColour,
                     RGB(255, 255, 255));
  // The hover image is used only when one was given, otherwise the normal one; drawing with no
  // back image at all is allowed.
  HBITMAP back = hover_ && hover_back_ != nullptr ? hover_back_ : normal_back_;
  if (back != nullptr)
    gdi->DrawImage(dc, back, left_, top_, width_, height_, kModeAlpha, 255);
  if (icon_ != nullptr) {
    // The icon sits 5 pixels in from the left, centred vertically in the control.
    gdi->DrawImage(dc, icon_, left_ + 5, top_ + (height_ - kIconSize) / 2,
                   kIconSize, kIconSize, kModeAlpha, 255);
  }
}

}  // namespace uikit
