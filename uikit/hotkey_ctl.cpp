/*
 * Drives the hot-key field: mouse events move state_ among normal, hover, pressed and disabled,
 * key events record modifiers and key through the hotkey rules, and each tick flips the caret
 * flag. Every change invalidates, and Draw rebuilds the text from the stored combination, picks
 * the frame cell for the state and puts the caret after the measured text.
 */
#include "uikit/hotkey_ctl.h"

#include "uikit/gdi_resource.h"
#include "uikit/hotkey_rules.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

constexpr UINT kTextFormat = DT_SINGLELINE | DT_END_ELLIPSIS;
const RECT kFrameCorners = {3, 3, 3, 3};

// The high-order bit of GetKeyState is set while the key is down as of the message being handled.
bool Held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace

CHotkeyCtl::CHotkeyCtl(HWND owner, bool layered)
    : CBaseElementCtl(owner, layered) {
  ticking_ = true;
}

void CHotkeyCtl::LoadAttributes(const TiXmlElement* element) {
  LoadCommonAttributes(element);
  border_colour_ = CXmlHelper::ReadColour(element, "border");
  text_colour_ = CXmlHelper::ReadColour(element, "textcolor");
  frame_ = CXmlHelper::ReadImage(element, "frame");
}

std::wstring CHotkeyCtl::GetTitle() const {
  return HotkeyText(ctrl_, shift_, alt_, key_);
}

void CHotkeyCtl::SetHotkey(bool ctrl, bool shift, bool alt, int key) {
  ctrl_ = ctrl;
  shift_ = shift;
  alt_ = alt;
  key_ = HotkeyStoredKey(key);
  Invalidate(true);
}

void CHotkeyCtl::Enable(bool enabled) {
  state_ = enabled ? kNormal : kDisabled;
  Invalidate(true);
}

CBaseElementCtl* CHotkeyCtl::FocusOnly(CBaseElementCtl* control) {
  CBaseElementCtl::FocusOnly(control);
  // Losing the focus mark while pressed drops back to normal; hover and disabled are kept.
  if (!focused_ && state_ == kPressed) {
    state_ = kNormal;
    Invalidate(true);
  }
  return control;
}

void CHotkeyCtl::OnMouseDown(UINT, int, int) {
  if (state_ == kDisabled) return;
  focused_ = true;
  state_ = kPressed;
  caret_on_ = true;
  // The focus message is posted, so the owner handles it after this returns; without an owner only
  // local state changes.
  if (owner_ != nullptr)
    PostMessageW(owner_, WM_UI_FOCUS, reinterpret_cast<WPARAM>(this), 0);
  Invalidate(true);
}

void CHotkeyCtl::OnMouseMove(UINT keys, int x, int y) {
  // Only normal becomes hover, so a pressed or disabled field keeps its look under the mouse.
  if (state_ == kNormal) {
    state_ = kHover;
    Invalidate(true);
  }
  CBaseElementCtl::OnMouseMove(keys, x, y);
}

void CHotkeyCtl::OnMouseLeave() {
  if (state_ == kHover) {
    state_ = kNormal;
    Invalidate(true);
  }
  CBaseElementCtl::OnMouseLeave();
}

void CHotkeyCtl::ReadModifiers() {
  ctrl_ = Held(VK_CONTROL);
  shift_ = Held(VK_SHIFT);
  alt_ = Held(VK_MENU);
}

void CHotkeyCtl::OnKeyDown(WPARAM key) {
  if (!focused_ || state_ == kDisabled) return;
  ReadModifiers();
  // A lone modifier stores key 0 but still records the modifiers, so holding Ctrl shows "Ctrl + ".
  key_ = HotkeyStoredKey(static_cast<int>(key));
  Invalidate(true);
}

void CHotkeyCtl::OnKeyUp(WPARAM) {
  // Once a named key is stored, releases change nothing; before that, releasing a modifier drops
  // it from the text.
  if (!focused_ || state_ == kDisabled || key_ != 0) return;
  ReadModifiers();
  Invalidate(true);
}

void CHotkeyCtl::OnTick() {
  caret_on_ = !caret_on_;
  Invalidate(true);
}

void CHotkeyCtl::Draw(HDC dc) {
  if (!visible_) return;
  CGDIResource* gdi = GetGDIResource();
  const RECT rect = GetRect();
  if (frame_ != nullptr) {
    const SIZE size = CGDIResource::BitmapSize(frame_);
    const int cell_width = size.cx / 4;
    const int cell = HotkeyFrameCell(state_);
    // A 160-pixel strip in the pressed state uses cell 2, source x 80 to 120.
    const RECT src = {cell * cell_width, 0, (cell + 1) * cell_width, size.cy};
    gdi->DrawNinePart(dc, frame_, rect, src, 255, kFrameCorners);
  } else {
    gdi->DrawRoundRectPlus(dc, rect, border_colour_, RGB(255, 255, 255));
  }
  const std::wstring text = GetTitle();
  const RECT box = {left_ + 10, top_ + 7, rect.right - 4, rect.bottom};
  auto draw = [&](const std::wstring& what, const RECT& where) {
    if (layered_) {
      gdi->DrawTextPlusDefaultColour(dc, what, where, kLayeredTextColour,
                                     kTextFormat);
    } else {
      gdi->DrawTextDefaultEx(dc, what.c_str(), where, text_colour_,
                             kTextFormat);
    }
  };
  draw(text, box);
  if (focused_ && caret_on_ && state_ != kDisabled && owner_ != nullptr &&
      GetFocus() == owner_) {
    RECT caret_box = box;
    // The caret starts where the measured text ends, inside the same box.
    caret_box.left += MeasureText(text, gdi->DefaultFont());
    draw(L"|", caret_box);
  }
}

}  // namespace uikit
