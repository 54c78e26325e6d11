// CDUIGoRound: an animated static (element "goroundstatic", only inside a
// panel). It draws like a static, then one frame of a ten-frame strip
// stretched over the whole control.
//
// The animation is driven from outside: the driving code sets the advance
// flag (SetAdvance) and repaints; the next drawing clears the flag and
// moves to the next frame, ten frames making a full turn. Nothing in the
// toolkit sets the flag, so without the driving code the first frame stays.
//
// Description attributes (besides the common ones):
//   attribute   syntax  default  meaning
//   background  image   none     strip of ten equal frames side by side
//   color       colour  0,0,0    text colour
//   icon        image   none     drawn at the left edge like a static's
// Example: <goroundstatic id="id_wait" left="10" top="10" width="32"
//           height="32" background="GOROUND"/>
//
// Threads: UI thread only.
#pragma once

#include "uikit/base_element_ctl.h"

namespace uikit {

class CDUIGoRound : public CBaseElementCtl {
 public:
  static constexpr int kFrameCount = 10;

  CDUIGoRound(HWND owner, bool layered);

  void LoadAttributes(const TiXmlElement* element) override;

  // Asks the next drawing to move to the next frame.
  void SetAdvance() { advance_ = true; }
  bool advance_pending() const { return advance_; }
  // The frame shown by the last drawing, 0 to 9.
  int frame() const { return frame_; }
  // The frame strip (not owned: skin images live in the image cache).
  void SetBackground(HBITMAP strip) { background_ = strip; }
  void SetTextColour(COLORREF colour) { text_colour_ = colour; }

  void Draw(HDC dc) override;

 private:
  HBITMAP background_ = nullptr;
  HBITMAP icon_ = nullptr;
  COLORREF text_colour_ = 0;
  HFONT font_;
  UINT format_ = 0;
  bool advance_ = false;
  int frame_ = 0;
};

}  // namespace uikit
