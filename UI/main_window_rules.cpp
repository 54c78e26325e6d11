/*
 * Maps a system command to the window's action, ignoring the low four bits.
 */
#include "UI/main_window_rules.h"

namespace ui {

SysCommandAction DecideSysCommand(WPARAM wparam) {
  // Masking with 0xFFF0 makes SC_MAXIMIZE | 2 still count as SC_MAXIMIZE.
  switch (wparam & 0xFFF0) {
    case SC_MAXIMIZE:
      return SysCommandAction::kSwallow;
    case SC_RESTORE:
      return SysCommandAction::kRepaintThenDefault;
    case SC_CLOSE:
      return SysCommandAction::kCloseRequest;
    default:
      return SysCommandAction::kDefault;
  }
}

}  // namespace ui
