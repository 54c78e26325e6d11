// CSimEditCtl: the simple edit (element "simedit"), an "edit" that keeps
// its right edge a fixed distance from its parent's right edge on every
// layout, holds at most 4000 characters and shows a cue text while empty.
//
// Description attributes: those of "edit" (edit_ctl.h), plus
//   attribute    syntax   default  meaning
//   rightmargin  integer  0        distance from the parent's right edge
// Example: <simedit id="102" left="10" top="8" width="300" height="24"
//           rightmargin="10"/>
//
// Threads: UI thread only.
#pragma once

#include "uikit/edit_ctl.h"

namespace uikit {

// The simple edit's EDIT reacts like the edit's.
using CMyEdit = CMEditEx;

class CSimEditCtl : public CEditCtl {
 public:
  static constexpr int kTextLimit = 4000;
  static const wchar_t kCueBanner[];

  CSimEditCtl(HWND owner, bool layered);

  void LoadAttributes(const TiXmlElement* element) override;
  // Not the layout rule: the width follows the parent's right edge.
  void Relayout(int old_w, int old_h, int new_w, int new_h) override;

  int right_margin() const { return right_margin_; }

 protected:
  RECT InnerBox() const override;
  void OnEditCreated(HWND edit) override;

 private:
  int right_margin_ = 0;
};

}  // namespace uikit
