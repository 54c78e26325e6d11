#include "uikit/rich_edit_ctl.h"

namespace uikit {

CRichEditCtl::CRichEditCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  ticking_ = true;
}

CRichEditCtl::~CRichEditCtl() = default;

void CRichEditCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  CEditWindow::Delegate* delegate = this;
  auto popup = std::make_unique<CEditWindow>(delegate);
  if (popup->Create(owner_, PopupScreenRect())) popup_ = std::move(popup);
  visible_ = true;
}

std::wstring CRichEditCtl::GetText() const {
  return popup_ ? popup_->GetText() : std::wstring();
}

void CRichEditCtl::SetText(const std::wstring& text) {
  if (popup_) popup_->SetText(text);
}

RECT CRichEditCtl::PopupScreenRect() const {
  RECT origin = {0, 0, 0, 0};
  if (owner_ != nullptr) GetWindowRect(owner_, &origin);
  return RECT{origin.left + left_, origin.top + top_,
              origin.left + left_ + width_, origin.top + top_ + height_};
}

void CRichEditCtl::MovePopup() {
  if (!popup_ || !popup_->IsWindow()) return;
  const RECT rect = PopupScreenRect();
  // To the top of the z-order: an owned popup belongs above its owner, but
  // an owner shown after the popup was made (the host shows its window
  // after building the controls) can be stacked over it, as Wine without a
  // window manager does.
  SetWindowPos(popup_->hwnd(), HWND_TOP, rect.left, rect.top,
               rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOACTIVATE | (visible_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CRichEditCtl::SetRect(int left, int top, int right, int bottom) {
  CBaseElementCtl::SetRect(left, top, right, bottom);
  MovePopup();
}

void CRichEditCtl::SetPosition(int x, int y, int width, int height) {
  CBaseElementCtl::SetPosition(x, y, width, height);
  MovePopup();
}

void CRichEditCtl::Relayout(int old_w, int old_h, int new_w, int new_h) {
  CBaseElementCtl::Relayout(old_w, old_h, new_w, new_h);
  MovePopup();
}

void CRichEditCtl::OnWindowMoved() { MovePopup(); }

void CRichEditCtl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  CBaseElementCtl::SetVisible(visible);
  MovePopup();
}

void CRichEditCtl::Draw(HDC) {}

void CRichEditCtl::OnEditTextChanged() { NotifyChanged(); }

}  // namespace uikit
