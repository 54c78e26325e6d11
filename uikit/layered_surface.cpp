/*
 * Wraps a 32-bit top-down DIB section selected into a memory DC and pushes it to a layered window
 * through an UpdateLayeredWindow that is looked up at run time. Create builds the DC and bitmap,
 * and Reset undoes them in reverse order. The pixel helpers write bits_ directly after GdiFlush,
 * so pending GDI drawing into dc_ lands first. Push sends the whole surface at its full size with
 * per-pixel alpha.
 */
#include "uikit/layered_surface.h"

#include <cstring>

#include "uikit/scoped_gdi.h"

namespace uikit {

UpdateLayeredWindowFn LayeredWindowApi() {
  // The static local runs the lambda once, on the first call. A failed load or lookup caches null
  // and is never retried.
  static UpdateLayeredWindowFn api = []() -> UpdateLayeredWindowFn {
    // Loaded once for the process and never freed: windows come and go,
    // the entry point stays valid for as long as user32 is mapped.
    HMODULE user32 = LoadLibraryW(L"User32.DLL");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<UpdateLayeredWindowFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(user32, "UpdateLayeredWindow")));
  }();
  return api;
}

bool LayeredSurface::Create(int width, int height) {
  // Resetting first means a failed Create leaves an empty surface rather than the old one.
  Reset();
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // With top-down rows, pixel (x, y) sits at index y * width + x.
  info.bmiHeader.biHeight = -height;  // Top-down.
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) return false;
  // DIB sections start zeroed: fully transparent.
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  if (bitmap_ == nullptr) {
    // Reset also deletes the DC made just above.
    Reset();
    return false;
  }
  // The original bitmap is kept so Reset can select it back before deleting bitmap_.
  old_bitmap_ = SelectObject(dc_, bitmap_);
  width_ = width;
  height_ = height;
  return true;
}

void LayeredSurface::Reset() {
  // The DIB is deselected first, because GDI does not delete a bitmap that is still selected into
  // a DC.
  if (dc_ != nullptr && old_bitmap_ != nullptr) SelectObject(dc_, old_bitmap_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_bitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

DWORD LayeredSurface::PixelAt(int x, int y) const {
  // Out-of-range reads return 0, which is transparent black.
  if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_)
    return 0;
  GdiFlush();
  return static_cast<const DWORD*>(bits_)[y * width_ + x];
}

void LayeredSurface::FillOpaque(const RECT& area, COLORREF colour) {
  if (bits_ == nullptr) return;
  // Each edge is clamped to the surface; an inverted or fully outside area makes the loops run
  // zero times.
  const LONG left = area.left < 0 ? 0 : area.left;
  const LONG top = area.top < 0 ? 0 : area.top;
  const LONG right = area.right > width_ ? width_ : area.right;
  const LONG bottom = area.bottom > height_ ? height_ : area.bottom;
  // The pixel is built as alpha 0xFF, then R, G, B: RGB(60,152,208) becomes 0xFF3C98D0. At full
  // alpha the premultiplied and straight values are the same.
  const DWORD pixel =
      0xFF000000u | (static_cast<DWORD>(GetRValue(colour)) << 16) |
      (static_cast<DWORD>(GetGValue(colour)) << 8) | GetBValue(colour);
  GdiFlush();
  DWORD* pixels = static_cast<DWORD*>(bits_);
  for (LONG y = top; y < bottom; ++y) {
    for (LONG x = left; x < right; ++x) pixels[y * width_ + x] = pixel;
  }
}

void LayeredSurface::Clear() {
  if (bits_ == nullptr) return;
  GdiFlush();
  // The byte count is computed in size_t, so large surfaces do not overflow int.
  std::memset(bits_, 0, static_cast<size_t>(width_) * height_ * 4);
}

bool LayeredSurface::CopyFrom(const LayeredSurface& other) {
  if (bits_ == nullptr || other.bits_ == nullptr || width_ != other.width_ ||
      height_ != other.height_)
    return false;
  GdiFlush();
  std::memcpy(bits_, other.bits_, static_cast<size_t>(width_) * height_ * 4);
  return true;
}

bool LayeredSurface::Push(HWND window, int x, int y, BYTE opacity) const {
  UpdateLayeredWindowFn update = LayeredWindowApi();
  if (update == nullptr || dc_ == nullptr || window == nullptr) return false;
  const LONG_PTR ex_style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // A window without WS_EX_LAYERED would make UpdateLayeredWindow fail, so the style is added on
  // the fly.
  if ((ex_style & WS_EX_LAYERED) == 0) {
    SetWindowLongPtrW(window, GWL_EXSTYLE, ex_style | WS_EX_LAYERED);
  }
  GdiFlush();
  ScopedWindowDC screen(nullptr);
  POINT position{x, y};
  SIZE size{width_, height_};
  POINT origin{0, 0};
  // opacity scales the whole surface, and AC_SRC_ALPHA makes each pixel's own alpha apply as well.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
  return update(window, screen.get(), &position, &size, dc_, &origin, 0, &blend,
                ULW_ALPHA) != FALSE;
}

}  // namespace uikit
