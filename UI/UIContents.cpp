/*
 * The agreement text window is created on the heap by CreateOwned and deletes itself in
 * OnFinalMessage once its window is destroyed. When its handlers are bound it moves to 20, 47 from
 * its owner's top-left corner. A one-shot start timer hands over to a repeating scroll timer that
 * advances the offset until NextAutoScroll says to stop. The wheel (ScrollText) and the timer
 * share offset_ and limit_. A left click asks the owner frame to close.
 */
#include "UI/UIContents.h"

#include "uikit/static_ctl.h"

namespace ui {

namespace {

// Where the text sits inside the frame, from the frame's top-left corner.
constexpr int kOffsetInFrameX = 20;
constexpr int kOffsetInFrameY = 47;

}  // namespace

CUIContents::CUIContents(int limit) : limit_(limit) {}
CUIContents::~CUIContents() = default;

CUIContents* CUIContents::CreateOwned(const wchar_t* name, HWND owner,
                                      int limit) {
  auto* contents = new CUIContents(limit);
  contents->owner_window_ = owner;
  // The object is deleted only when creation failed and no window exists. If a window was made
  // anyway, the object is returned and later deletes itself through OnFinalMessage.
  if (!contents->CreateFromDescription(name, owner) && !contents->IsWindow()) {
    delete contents;  // No window, so no final message to delete it.
    return nullptr;
  }
  return contents;
}

void CUIContents::BindHandlers() {
  // Without a live owner the window keeps the position its description gives it.
  if (owner_window_ == nullptr || !::IsWindow(owner_window_)) return;
  RECT owner;
  GetWindowRect(owner_window_, &owner);
  // For example, an owner at (300, 200) puts the text at (320, 247); SWP_NOSIZE keeps the size the
  // description gives.
  SetWindowPos(hwnd(), nullptr, owner.left + kOffsetInFrameX,
               owner.top + kOffsetInFrameY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  GetWindowRect(hwnd(), &window_rect_);
}

void CUIContents::OnAfterCreate() {
  // Starts only the one-shot delay; HandleMessage swaps it for the scroll timer when it fires.
  SetTimer(hwnd(), kStartTimer, kStartDelayMs, nullptr);
}

void CUIContents::ShowOffset() {
  auto* text = dynamic_cast<uikit::CStaticCtl*>(FindControl(L"id_static_tip2"));
  if (text == nullptr) return;
  // The offset goes to id_static_tip2, and the whole window is repainted.
  text->SetScrollOffset(offset_);
  Invalidate(true);
}

void CUIContents::ScrollText(WPARAM wparam) {
  offset_ = WheelScrollOffset(
      offset_, static_cast<short>(HIWORD(static_cast<DWORD>(wparam))), limit_);
  ShowOffset();
}

bool CUIContents::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                                LRESULT* result) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kStartTimer) {
        // Killed first, so the start timer fires only once.
        KillTimer(hwnd(), kStartTimer);
        SetTimer(hwnd(), kScrollTimer, kScrollTickMs, nullptr);
        return true;
      }
      if (wparam == kScrollTimer) {
        const AutoScrollStep step = NextAutoScroll(offset_, limit_);
        offset_ = step.offset;
        // On the stopping step, the offset is stored but not painted again.
        if (step.stop) {
          KillTimer(hwnd(), kScrollTimer);
        } else {
          ShowOffset();
        }
        return true;
      }
      break;
    case WM_LBUTTONDOWN:
      // Posted, so the owner closes after this handler returns; that close takes this window with
      // it.
      if (owner_window_ != nullptr && ::IsWindow(owner_window_))
        PostMessageW(owner_window_, WM_CLOSE, 0, 0);
      *result = 0;
      return true;
    default:
      break;
  }
  return uikit::CTransWindow::HandleMessage(message, wparam, lparam, result);
}

// The last action on the object; nothing of it may be touched afterwards.
void CUIContents::OnFinalMessage() { delete this; }

}  // namespace ui
