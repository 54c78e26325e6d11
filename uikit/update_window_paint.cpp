// CUpdateWindowBase, painting: the window's own background and caption, the
// controls over them, and the two ways to the screen (a layered surface on
// 32-bit displays, double-buffered WM_PAINT elsewhere).
#include "uikit/update_window_base.h"

#include "uikit/display_depth.h"
#include "uikit/gdi_resource.h"
#include "uikit/layered_surface.h"
#include "uikit/scoped_gdi.h"
#include "uikit/ui_messages.h"

namespace uikit {

bool CUpdateWindowBase::PaintsLayered() const { return DisplayIs32Bit(); }

RECT CUpdateWindowBase::PaintArea() const {
  RECT area = {0, 0, 0, 0};
  GetClientRect(hwnd(), &area);
  return area;
}

void CUpdateWindowBase::DrawBackground(HDC dc) {
  if (frame_image_ == nullptr) return;
  const SIZE size = CGDIResource::BitmapSize(frame_image_);
  GetGDIResource()->DrawNinePart(dc, frame_image_, PaintArea(),
                                 RECT{0, 0, size.cx, size.cy}, 255,
                                 frame_corners_);
}

void CUpdateWindowBase::DrawCaption(HDC dc) {
  CGDIResource* gdi = GetGDIResource();
  int caption_left = CaptionLeftWithoutLogo();
  if (logo_image_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(logo_image_);
    const POINT at = LogoPosition();
    gdi->DrawImage(dc, logo_image_, at.x, at.y, size.cx, size.cy, kModeAlpha,
                   255);
    caption_left = size.cx + CaptionLeftAfterLogo();
  }
  if (title_.empty()) return;
  const RECT area = PaintArea();
  const RECT box{caption_left, 9, area.right - 1,
                 title_height_ < 1 ? 29 : title_height_};
  // GDI+ text keeps its alpha in a layered surface; it draws alike on WM_PAINT.
  gdi->DrawTextPlus(dc, title_, box, gdi->DefaultFont(), RGB(255, 255, 255),
                    DT_SINGLELINE | DT_END_ELLIPSIS);
}

void CUpdateWindowBase::RenderInto(HDC dc) {
  DrawBackground(dc);
  DrawCaption(dc);
  controls_.DrawAll(dc);
}

void CUpdateWindowBase::LayeredPaint(int percent) {
  if (!IsWindow()) return;
  if (!PaintsLayered()) {
    InvalidateRect(hwnd(), nullptr, FALSE);
    return;
  }
  if (percent < 0 || percent > 100) percent = 100;
  RECT window;
  GetWindowRect(hwnd(), &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  if (paint_surface_.width() != width || paint_surface_.height() != height) {
    frame_cache_.Reset();
    if (!paint_surface_.Create(width, height)) return;
  }
  if (FrameIsStatic() && !frame_cache_.valid() &&
      frame_cache_.Create(width, height)) {
    DrawBackground(frame_cache_.dc());
    DrawCaption(frame_cache_.dc());
  }
  if (FrameIsStatic() && paint_surface_.CopyFrom(frame_cache_)) {
    controls_.DrawAll(paint_surface_.dc());
  } else {
    paint_surface_.Clear();
    RenderInto(paint_surface_.dc());
  }
  // Integer arithmetic: 100 % is exactly 255 (100 × 2.55 in floating point
  // truncates to 254 and leaves the window faintly translucent).
  paint_surface_.Push(hwnd(), window.left, window.top,
                      static_cast<BYTE>(percent * 255 / 100));
}

void CUpdateWindowBase::Invalidate(bool now) {
  if (now && IsWindow()) PostMessageW(hwnd(), WM_UI_LAYERED_PAINT, 0, 100);
}

void CUpdateWindowBase::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd(), &paint);
  RECT client;
  GetClientRect(hwnd(), &client);
  // Double-buffered: the frame and the controls reach the screen at once.
  ScopedMemoryDC memory(dc);
  ScopedGdiObject<HBITMAP> bitmap(
      CreateCompatibleBitmap(dc, client.right, client.bottom));
  if (memory.get() != nullptr && bitmap.get() != nullptr) {
    ScopedSelect select(memory.get(), bitmap.get());
    RenderInto(memory.get());
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
  } else {
    RenderInto(dc);
  }
  EndPaint(hwnd(), &paint);
}

}  // namespace uikit
