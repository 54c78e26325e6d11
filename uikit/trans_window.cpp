/*
 * Dialog host built on the shared window base. It adds a nine-part frameBack layer, caption and
 * resize-border hit tests, a window region with rounded top corners that is reapplied on each
 * resize, and modal use on a layer loop. EndDialog stores the result and posts WM_CLOSE. OnClose
 * hides the window and tears it down, and when modal it also destroys the window and quits its own
 * loop, so RunModal returns that result.
 */
#include "uikit/trans_window.h"

#include <windowsx.h>

#include "base/layer_loop.h"
#include "uikit/gdi_resource.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

constexpr int kBorder = 5;

}  // namespace

CTransWindow::CTransWindow() = default;
CTransWindow::~CTransWindow() = default;

bool CTransWindow::CreateFromDescription(const wchar_t* name, HWND owner) {
  creation_owner_ = owner;
  return CUpdateWindowBase::CreateFromDescription(name);
}

void CTransWindow::ReadWindowAttributes(const TiXmlElement* root) {
  CUpdateWindowBase::ReadWindowAttributes(root);
  round_corners_ = CXmlHelper::ReadFlag(root, "roundcorner");
}

void CTransWindow::DrawBackground(HDC dc) {
  CUpdateWindowBase::DrawBackground(dc);
  if (frame_back_image_ == nullptr) return;
  const SIZE size = CGDIResource::BitmapSize(frame_back_image_);
  GetGDIResource()->DrawNinePart(dc, frame_back_image_, frame_back_rect_,
                                 RECT{0, 0, size.cx, size.cy}, 255,
                                 frame_back_corners_);
}

LRESULT CTransWindow::OnCreate() {
  const LRESULT result = CUpdateWindowBase::OnCreate();
  SetWindowTextW(hwnd(), title_.c_str());
  return result;
}

LRESULT CTransWindow::OnNcHitTest(int screen_x, int screen_y) {
  POINT point{screen_x, screen_y};
  ScreenToClient(hwnd(), &point);
  // Points over a control stay client hits so the control gets the mouse. Elsewhere a move is
  // dispatched first, so a hovered control sees the mouse leave.
  if (controls_.AnyControlAt(point.x, point.y)) return HTCLIENT;
  controls_.MouseMove(0, point.x, point.y);
  RECT window;
  GetWindowRect(hwnd(), &window);
  // The caption band runs from 5 pixels below the top edge to titleHeight. For example, top 100
  // and titleHeight 30 give a caption for screen y 105 to 130, which leaves y 100 to 104 for the
  // top border test.
  if (window.top + 4 < screen_y && screen_y <= window.top + title_height_)
    return HTCAPTION;
  if (!resizable_) return HTCLIENT;
  // Corners are tested before edges, so a point within 5 pixels of two edges gets the diagonal
  // hit.
  const bool left = screen_x < window.left + kBorder;
  const bool right = screen_x >= window.right - kBorder;
  const bool top = screen_y < window.top + kBorder;
  const bool bottom = screen_y >= window.bottom - kBorder;
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  return HTCLIENT;
}

void CTransWindow::OnSize(int width, int height) {
  CUpdateWindowBase::OnSize(width, height);
  ApplyRoundCorners(round_corners_);
}

void CTransWindow::ApplyRoundCorners(bool on) {
  if (!IsWindow()) return;
  if (!on) {
    SetWindowRgn(hwnd(), nullptr, TRUE);
    return;
  }
  RECT window;
  GetWindowRect(hwnd(), &window);
  const int w = window.right - window.left;
  const int h = window.bottom - window.top;
  // A rounded rectangle rounds all four corners. OR-ing in the plain rectangle from y 5 down
  // squares the bottom two again, leaving only the top corners rounded.
  HRGN region = CreateRoundRectRgn(0, 0, w + 1, h, 5, 5);
  HRGN lower = CreateRectRgn(0, 5, w, h);
  if (region != nullptr && lower != nullptr)
    CombineRgn(region, region, lower, RGN_OR);
  if (lower != nullptr) DeleteObject(lower);
  // The system owns the region once SetWindowRgn succeeds.
  if (region != nullptr && !SetWindowRgn(hwnd(), region, TRUE))
    DeleteObject(region);
}

bool CTransWindow::OnClose() {
  ShowWindow(hwnd(), SW_HIDE);
  DestroyControls();
  if (running_modal_) {
    // This dialog's own layer: with layers nested, the innermost one may
    // belong to another window.
    const HWND self = hwnd();
    DestroyWindow();
    base::LayerLoop::Quit(self);
  }
  return true;
}

void CTransWindow::OnDestroy() {
  CUpdateWindowBase::OnDestroy();
  if (running_modal_) base::LayerLoop::Quit(hwnd());
}

void CTransWindow::OnCursorMessage(HCURSOR cursor) {
  if (cursor == LoadCursorW(nullptr, IDC_IBEAM)) {
    SetClassLongPtrW(hwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    return;
  }
  CUpdateWindowBase::OnCursorMessage(cursor);
}

int CTransWindow::RunModal() {
  // Without a window there is no loop to run, and the current result (0 unless one was set) is
  // returned at once.
  if (!IsWindow()) return dialog_result_;
  running_modal_ = true;
  base::LayerLoop::RunModal(hwnd());
  running_modal_ = false;
  return dialog_result_;
}

void CTransWindow::EndDialog(int result) {
  dialog_result_ = result;
  // The close is posted, not run here, so a caller inside a control's handler returns before
  // OnClose destroys the controls.
  if (IsWindow()) PostMessageW(hwnd(), WM_CLOSE, 0, 0);
}

}  // namespace uikit
