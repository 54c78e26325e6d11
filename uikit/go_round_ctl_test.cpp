#include "uikit/go_round_ctl.h"

#include <gtest/gtest.h>

#include "uikit/layered_surface.h"

namespace uikit {
namespace {

constexpr int kCell = 4;

// Red of frame i in the test strip.
BYTE RedOf(int frame) { return static_cast<BYTE>(20 + frame * 20); }

// A strip of ten opaque 4 × 4 frames, frame i filled with red RedOf(i).
HBITMAP MakeStrip() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kCell * CDUIGoRound::kFrameCount;
  info.bmiHeader.biHeight = -kCell;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP strip =
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (strip == nullptr) return nullptr;
  DWORD* pixels = static_cast<DWORD*>(bits);
  const int width = kCell * CDUIGoRound::kFrameCount;
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < width; ++x)
      pixels[y * width + x] = 0xFF000000u | (RedOf(x / kCell) << 16);
  }
  return strip;
}

BYTE RedAt(const LayeredSurface& surface) {
  return static_cast<BYTE>((surface.PixelAt(kCell / 2, kCell / 2) >> 16) &
                           0xFF);
}

TEST(GoRoundTest, TenAdvancesComeBackToTheFirstFrame) {
  HBITMAP strip = MakeStrip();
  ASSERT_NE(nullptr, strip);
  CDUIGoRound round(nullptr, true);
  round.SetPosition(0, 0, kCell, kCell);
  round.SetBackground(strip);
  LayeredSurface surface;
  ASSERT_TRUE(surface.Create(kCell, kCell));

  // Without the flag the frame stays, however often it is drawn.
  round.Draw(surface.dc());
  round.Draw(surface.dc());
  EXPECT_EQ(0, round.frame());
  EXPECT_EQ(RedOf(0), RedAt(surface));

  for (int step = 1; step <= CDUIGoRound::kFrameCount; ++step) {
    // The flag is a flag, not a count: two requests make one step.
    round.SetAdvance();
    round.SetAdvance();
    round.Draw(surface.dc());
    const int expected = step % CDUIGoRound::kFrameCount;
    EXPECT_EQ(expected, round.frame()) << step;
    EXPECT_FALSE(round.advance_pending());
    EXPECT_EQ(RedOf(expected), RedAt(surface)) << step;
  }
  DeleteObject(strip);
}

TEST(GoRoundTest, WithoutAStripTheFlagWaits) {
  CDUIGoRound round(nullptr, true);
  round.SetPosition(0, 0, kCell, kCell);
  LayeredSurface surface;
  ASSERT_TRUE(surface.Create(kCell, kCell));
  round.SetAdvance();
  round.Draw(surface.dc());
  EXPECT_EQ(0, round.frame());
  EXPECT_TRUE(round.advance_pending());
  // Hidden: nothing is drawn and the flag waits too.
  HBITMAP strip = MakeStrip();
  round.SetBackground(strip);
  round.SetVisible(false);
  round.Draw(surface.dc());
  EXPECT_EQ(0, round.frame());
  round.SetVisible(true);
  round.Draw(surface.dc());
  EXPECT_EQ(1, round.frame());
  DeleteObject(strip);
}

}  // namespace
}  // namespace uikit
