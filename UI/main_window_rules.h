// Decisions of the main window, as pure functions: what a system command
// does. Any thread.
#pragma once

#include <windows.h>

namespace ui {

enum class SysCommandAction {
  kDefault,             // the default handling
  kSwallow,             // nothing happens (the window never maximises)
  kRepaintThenDefault,  // repaint the whole window, then the default
  kCloseRequest,        // the close request of the system Close command
};

// By the command in `wparam` (its low four bits are the system's own):
//   SC_MAXIMIZE  kSwallow
//   SC_RESTORE   kRepaintThenDefault
//   SC_CLOSE     kCloseRequest
//   any other    kDefault
SysCommandAction DecideSysCommand(WPARAM wparam);

}  // namespace ui
