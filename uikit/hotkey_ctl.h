// CHotkeyCtl: a drawn field that shows the key combination pressed while
// it has the focus mark (element "hotkey"), e.g. "Ctrl + Shift + F5"; "无"
// when nothing is set (the text rules: hotkey_rules.h). A click gives it
// the mark and the pressed look; keys arrive through the owner's key
// dispatch; the caret "|" blinks on the host's tick (timer 512) while the
// owner window has the keyboard focus.
//
// Description attributes (besides the common ones):
//   attribute  syntax  default  meaning
//   border     colour  0,0,0    border of the rounded box without a frame
//   textcolor  colour  0,0,0    text colour in non-layered owners; layered
//                               owners draw the text in RGB(125,125,125)
//   frame      image   none     four cells (normal, hover, pressed,
//                               disabled), nine-part with corners 3
// Example: <hotkey id="id_boss_key" left="10" top="10" width="160"
//           height="30" border="60,152,208"/>
//
// Threads: UI thread only.
#pragma once

#include <string>

#include "uikit/base_element_ctl.h"

namespace uikit {

class CHotkeyCtl : public CBaseElementCtl {
 public:
  enum State { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
  static constexpr COLORREF kLayeredTextColour = RGB(125, 125, 125);

  CHotkeyCtl(HWND owner, bool layered);

  void LoadAttributes(const TiXmlElement* element) override;

  // The shown text (hotkey_rules.h).
  std::wstring GetTitle() const override;
  // The combination, as stored (the key 0 when none).
  bool ctrl() const { return ctrl_; }
  bool shift() const { return shift_; }
  bool alt() const { return alt_; }
  int key() const { return key_; }
  State state() const { return state_; }
  // Sets the combination directly (a stored setting, for instance).
  void SetHotkey(bool ctrl, bool shift, bool alt, int key);
  void Enable(bool enabled);

  CBaseElementCtl* FocusOnly(CBaseElementCtl* control) override;
  void OnMouseDown(UINT keys, int x, int y) override;
  void OnMouseMove(UINT keys, int x, int y) override;
  void OnMouseLeave() override;
  // Records the held modifiers (GetKeyState) and the key while focused.
  void OnKeyDown(WPARAM key) override;
  // With no key recorded, the modifiers are read again (released ones go).
  void OnKeyUp(WPARAM key) override;
  void OnTick() override;
  void Draw(HDC dc) override;

 private:
  void ReadModifiers();

  bool ctrl_ = false;
  bool shift_ = false;
  bool alt_ = false;
  int key_ = 0;
  State state_ = kNormal;
  COLORREF border_colour_ = RGB(60, 152, 208);
  COLORREF text_colour_ = RGB(0, 0, 0);
  HBITMAP frame_ = nullptr;
  bool caret_on_ = false;
};

}  // namespace uikit
