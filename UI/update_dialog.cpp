#include "UI/update_dialog.h"

#include "UI/UICannotDown.h"
#include "installer/util/string_conv.h"
#include "simlog/log.h"

namespace ui {

const char* DialogModeName(DialogMode mode) {
  switch (mode) {
    case ModeQuit:
      return "quit";
    case ModeNotice:
      return "notice";
    case ModeCancelDownload:
      return "cancel-download";
    case ModeOldData:
      return "old-data";
  }
  return "unknown";
}

int RunUpDateDialog(HWND owner, DialogMode mode, const std::wstring& text) {
  const std::string ansi = util::WideToAnsi(text);
  if (mode == ModeNotice)
    QIV_DLOG("notice shown: %s", ansi.c_str());
  else
    QIV_DLOG("dialog shown: %s %s", DialogModeName(mode), ansi.c_str());
  CUIUpDate dialog;
  dialog.set_mode(mode);
  if (!dialog.Create(owner)) return 0;
  if (mode == ModeNotice || mode == ModeOldData) dialog.SetMessage(text);
  return dialog.RunModal();
}

}  // namespace ui
