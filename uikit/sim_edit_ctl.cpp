/*
 * Specialises the edit control. LoadAttributes reads the edit attributes and the right margin,
 * then creates the EDIT, whose creation hook caps its length and sets the cue text. Relayout
 * replaces the base layout rule: it keeps the right edge right_margin_ short of the new parent
 * width.
 */
#include "uikit/sim_edit_ctl.h"

#include "uikit/edit_boxes.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

// EM_SETCUEBANNER (commctrl.h): the grey text of an empty EDIT.
constexpr UINT kSetCueBanner = 0x1501;

}  // namespace

const wchar_t CSimEditCtl::kCueBanner[] =
    L"\x8F93\x5165\x7F51\x5740\x6216\x60A8\x8981\x641C\x7D22\x7684\x5173"
    L"\x952E\x5B57";  // 输入网址或您要搜索的关键字

CSimEditCtl::CSimEditCtl(HWND owner, bool layered) : CEditCtl(owner, layered) {}

void CSimEditCtl::LoadAttributes(const TiXmlElement* element) {
  LoadEditAttributes(element);
  right_margin_ = CXmlHelper::ReadInt(element, "rightmargin");
  CreateEdit();
}

RECT CSimEditCtl::InnerBox() const {
  return SimEditInnerBox(GetRect(), IconWidth());
}

void CSimEditCtl::OnEditCreated(HWND edit) {
  SendMessageW(edit, EM_LIMITTEXT, kTextLimit, 0);
  // The cue text goes by pointer; the array is static, so it outlives the message.
  SendMessageW(edit, kSetCueBanner, 0, reinterpret_cast<LPARAM>(kCueBanner));
}

void CSimEditCtl::Relayout(int, int, int new_w, int) {
  // Example: new width 800, margin 10 and left 10 give a width of 780, putting the right edge at
  // 790.
  SetPosition(left_, top_, new_w - right_margin_ - left_, height_);
}

}  // namespace uikit
