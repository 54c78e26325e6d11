// CGDIResource: images, lines and boxes.
#include "uikit/gdi_resource.h"

#include "uikit/gdiplus_include.h"
#include "uikit/scoped_gdi.h"

namespace uikit {

namespace {

// TransparentBlt uses this colour for every mode other than kModeAlpha; matching pixels are not
// copied.
constexpr COLORREF kMagentaKey = RGB(255, 0, 255);

// Limits opacity to a byte, for example 300 → 255 and -5 → 0.
BYTE ClampOpacity(int opacity) {
  if (opacity < 0) return 0;
  if (opacity > 255) return 255;
  return static_cast<BYTE>(opacity);
}

// SourceConstantAlpha scales the whole image (128 draws it at about half strength). AC_SRC_ALPHA
// blends each pixel by its own alpha, which AlphaBlend treats as premultiplied, as the cached skin
// bitmaps are.
BLENDFUNCTION PerPixelBlend(int opacity) {
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, ClampOpacity(opacity), AC_SRC_ALPHA};
  return blend;
}

// Nothing is clamped here: an inverted rectangle gives a negative size, which Blit then rejects.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// One blit from the bitmap selected in `source` (per-pixel alpha or the
// magenta key). Empty rectangles are skipped: AlphaBlend rejects them.
void Blit(HDC dc, HDC source, const RECT& dst, const RECT& src, int mode,
          int opacity) {
  // This also drops nine-part pieces of zero or negative size, for example the corner pieces when
  // the corners are 0.
  if (Width(dst) <= 0 || Height(dst) <= 0 || Width(src) <= 0 ||
      Height(src) <= 0)
    return;
  if (mode == kModeAlpha) {
    AlphaBlend(dc, dst.left, dst.top, Width(dst), Height(dst), source, src.left,
               src.top, Width(src), Height(src), PerPixelBlend(opacity));
  } else {
    TransparentBlt(dc, dst.left, dst.top, Width(dst), Height(dst), source,
                   src.left, src.top, Width(src), Height(src), kMagentaKey);
  }
}

Gdiplus::Color PlusColour(COLORREF colour) {
  return Gdiplus::Color(ArgbFromColorref(colour));
}

}  // namespace

// Four edges per axis are derived and each piece spans two adjacent edges. Nothing is clamped, so
// corners larger than the target give middle pieces of negative size, and Blit skips those.
// Example: a 492-wide target with corners of 10 gives dx = {0, 10, 482, 492}, and a 100-wide
// source gives sx = {0, 10, 90, 100}.
void ComputeNineParts(const RECT& dst, const RECT& src, const RECT& corners,
                      NinePartPiece pieces[9]) {
  const int cl = corners.left, ct = corners.top;
  const int cr = corners.right, cb = corners.bottom;
  // Column and row edges: [outer start, after first corner, before last
  // corner, outer end], in destination and source.
  const int dx[4] = {dst.left, dst.left + cl, dst.right - cr, dst.right};
  const int dy[4] = {dst.top, dst.top + ct, dst.bottom - cb, dst.bottom};
  const int sx[4] = {src.left, src.left + cl, src.right - cr, src.right};
  const int sy[4] = {src.top, src.top + ct, src.bottom - cb, src.bottom};
  int n = 0;
  // Rows go outside, columns inside, so n runs 0..8 in the order the header lists.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column, ++n) {
      pieces[n].dst = {dx[column], dy[row], dx[column + 1], dy[row + 1]};
      pieces[n].src = {sx[column], sy[row], sx[column + 1], sy[row + 1]};
    }
  }
}

void CGDIResource::DrawNinePart(HDC dc, HBITMAP bitmap, const RECT& dst,
                                const RECT& src, int opacity,
                                const RECT& corners) {
  if (!dc || !bitmap) return;
  // The bitmap is selected into a private memory dc only for this call. ScopedSelect is declared
  // after ScopedMemoryDC, so it is destroyed first and deselects the bitmap before the dc is
  // deleted.
  ScopedMemoryDC memory(dc);
  ScopedSelect select(memory.get(), bitmap);
  NinePartPiece pieces[9];
  ComputeNineParts(dst, src, corners, pieces);
  // All nine pieces are drawn with per-pixel alpha, whatever kind of bitmap is passed.
  for (const NinePartPiece& piece : pieces)
    Blit(dc, memory.get(), piece.dst, piece.src, kModeAlpha, opacity);
}

void CGDIResource::DrawImageRect(HDC dc, HBITMAP bitmap, const RECT& dst,
                                 const RECT& src, int mode) {
  if (!dc || !bitmap) return;
  ScopedMemoryDC memory(dc);
  ScopedSelect select(memory.get(), bitmap);
  // Opacity is fixed at 255, so only the colour key or the per-pixel alpha makes pixels
  // transparent.
  Blit(dc, memory.get(), dst, src, mode, 255);
}

void CGDIResource::DrawImageInRect(HDC dc, HBITMAP bitmap, const RECT& dst,
                                   int mode, int opacity) {
  DrawImage(dc, bitmap, dst.left, dst.top, Width(dst), Height(dst), mode,
            opacity);
}

void CGDIResource::DrawImage(HDC dc, HBITMAP bitmap, int x, int y, int width,
                             int height, int mode, int opacity) {
  if (!dc || !bitmap) return;
  // The source is always the whole bitmap. A non-positive width or height reaches Blit and draws
  // nothing.
  SIZE size = BitmapSize(bitmap);
  ScopedMemoryDC memory(dc);
  ScopedSelect select(memory.get(), bitmap);
  RECT dst = {x, y, x + width, y + height};
  RECT src = {0, 0, size.cx, size.cy};
  Blit(dc, memory.get(), dst, src, mode, opacity);
}

void CGDIResource::DrawImagePlus(HDC dc, Gdiplus::Image* image, int x, int y,
                                 int width, int height, bool keyed) {
  if (!dc || !image) return;
  Gdiplus::Graphics graphics(dc);
  if (keyed) {
    Gdiplus::ImageAttributes attributes;
    // With the low and high keys equal, only exact opaque magenta becomes transparent.
    Gdiplus::Color magenta(0xFFFF00FF);
    attributes.SetColorKey(magenta, magenta);
    // The whole image is scaled into the destination rectangle.
    graphics.DrawImage(image, Gdiplus::Rect(x, y, width, height), 0, 0,
                       static_cast<INT>(image->GetWidth()),
                       static_cast<INT>(image->GetHeight()), Gdiplus::UnitPixel,
                       &attributes);
  } else {
    // Without the translation the tiles would line up with the dc's origin instead of starting at
    // (x, y).
    Gdiplus::TextureBrush brush(image);
    brush.TranslateTransform(static_cast<Gdiplus::REAL>(x),
                             static_cast<Gdiplus::REAL>(y));
    graphics.FillRectangle(&brush, x, y, width, height);
  }
}

void CGDIResource::DrawIconAt(HDC dc, HICON icon, int x, int y) {
  if (dc && icon) DrawIcon(dc, x, y, icon);
}

void CGDIResource::DrawIconSized(HDC dc, HICON icon, int x, int y, int width,
                                 int height) {
  if (dc && icon)
    DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

void CGDIResource::DrawLine(HDC dc, int x1, int y1, int x2, int y2,
                            COLORREF colour) {
  // A width-0 pen is one pixel wide. GDI's LineTo does not draw the end point (x2, y2).
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 0, colour));
  ScopedSelect select(dc, pen.get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void CGDIResource::DrawDottedLine(HDC dc, int x1, int y1, int x2, int y2,
                                  COLORREF colour) {
  ScopedGdiObject<HPEN> pen(CreatePen(PS_DOT, 0, colour));
  ScopedSelect select(dc, pen.get());
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

void CGDIResource::DrawLinePlus(HDC dc, int x1, int y1, int x2, int y2,
                                COLORREF colour) {
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Pen pen(PlusColour(colour), 1.0f);
  graphics.DrawLine(&pen, x1, y1, x2, y2);
}

void CGDIResource::FillRectColour(HDC dc, const RECT& rect, COLORREF colour) {
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.get());
}

void CGDIResource::DrawRectangle(HDC dc, const RECT& rect, COLORREF border,
                                 COLORREF fill) {
  // Destruction runs in reverse order, so the selections are undone before the pen and the brush
  // are deleted.
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, border));
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
  ScopedSelect select_pen(dc, pen.get());
  ScopedSelect select_brush(dc, brush.get());
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void CGDIResource::DrawRectanglePlus(HDC dc, const RECT& rect, COLORREF border,
                                     COLORREF fill) {
  // An empty or inverted rectangle draws nothing, not even an outline.
  if (Width(rect) <= 0 || Height(rect) <= 0) return;
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush brush(PlusColour(fill));
  graphics.FillRectangle(&brush, rect.left, rect.top, Width(rect),
                         Height(rect));
  // GDI+ outlines cover width + 1 pixels; keep the outline inside the
  // rectangle like GDI's Rectangle does.
  Gdiplus::Pen pen(PlusColour(border), 1.0f);
  graphics.DrawRectangle(&pen, rect.left, rect.top, Width(rect) - 1,
                         Height(rect) - 1);
}

void CGDIResource::DrawRoundRect(HDC dc, const RECT& rect, COLORREF border,
                                 COLORREF fill) {
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, border));
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(fill));
  ScopedSelect select_pen(dc, pen.get());
  ScopedSelect select_brush(dc, brush.get());
  // The corners are rounded with a 3 x 3 ellipse.
  RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 3, 3);
}

void CGDIResource::DrawRoundRectPlus(HDC dc, const RECT& rect, COLORREF border,
                                     COLORREF fill) {
  const int width = Width(rect), height = Height(rect);
  // Integer division truncates: 50 x 40 gives arcs of 3 x 2, and any side shorter than 17 pixels
  // gives 0 (16 * 6 / 100 = 0), so the plain box is used.
  const int arc_w = width * 6 / 100, arc_h = height * 6 / 100;
  // Too small for arcs (GDI+ rejects empty arcs): a plain box.
  if (arc_w < 1 || arc_h < 1) {
    DrawRectanglePlus(dc, rect, border, fill);
    return;
  }
  const int l = rect.left, t = rect.top;
  // r and b are the last pixel column and row inside the rectangle.
  const int r = rect.right - 1, b = rect.bottom - 1;  // outline inside
  Gdiplus::GraphicsPath path;
  // The arcs run clockwise from the top-right corner. GraphicsPath joins consecutive arcs with
  // straight lines, and CloseFigure adds the left edge back to the start.
  path.AddArc(r - arc_w, t, arc_w, arc_h, 270.0f, 90.0f);
  path.AddArc(r - arc_w, b - arc_h, arc_w, arc_h, 0.0f, 90.0f);
  path.AddArc(l, b - arc_h, arc_w, arc_h, 90.0f, 90.0f);
  path.AddArc(l, t, arc_w, arc_h, 180.0f, 90.0f);
  path.CloseFigure();
  Gdiplus::Graphics graphics(dc);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush brush(PlusColour(fill));
  // The fill goes first so that the outline is drawn on top of it.
  graphics.FillPath(&brush, &path);
  Gdiplus::Pen pen(PlusColour(border), 1.0f);
  graphics.DrawPath(&pen, &path);
}

}  // namespace uikit
