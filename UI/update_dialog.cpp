#include "UI/update_dialog.h"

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

namespace {

void LogDialog(DialogMode mode, const std::wstring& text) {
  const std::string ansi = util::WideToAnsi(text);
  if (mode == ModeNotice)
    QIV_DLOG("notice shown: %s", ansi.c_str());
  else
    QIV_DLOG("dialog shown: %s %s", DialogModeName(mode), ansi.c_str());
}

}  // namespace

int RunUpDateDialog(HWND owner, DialogMode mode, const std::wstring& text) {
  LogDialog(mode, text);
  // Until the skinned dialog is part of the build: the system's message box,
  // which is modal over `owner` in the same way.
  std::wstring message = text;
  if (mode == ModeQuit) message = L"Are you sure you want to quit?";
  if (mode == ModeCancelDownload)
    message = L"Installation is about to complete, are you sure to quit now?";
  const UINT type = mode == ModeNotice ? MB_OK : MB_OKCANCEL;
  const int answer = MessageBoxW(owner, message.c_str(), L"Qiv", type);
  return answer == IDOK ? 1 : 0;
}

}  // namespace ui
