// The hypervisor driver package installer: started from the install tree
// once the tree is extracted, and awaited on the file thread while the
// progress bar creeps from 0.93 towards 0.995.
//
// The package installer gives no progress of its own and may take minutes
// (driver installation), so every wait slice without an end moves the bar
// by 0.001; the bar never passes 0.995 before the end, and the end sets
// 0.995. There is no overall time limit: the installation cannot go on
// before the driver is in place, and the installer's exit code is not read.
#pragma once

#include <windows.h>

#include <functional>

#include "installer/install_layout.h"

namespace installer {

constexpr DWORD kHypervisorWaitSliceMs = 450;
constexpr float kHypervisorProgressStart = 0.93f;
constexpr float kHypervisorProgressStep = 0.001f;
constexpr float kHypervisorProgressLimit = 0.995f;

// One wait slice ended without the process ending: the value after it and
// whether it is shown (at most kHypervisorProgressLimit). The value keeps
// growing past the limit; it is then no longer shown. Single-precision
// arithmetic, as the bar stores it. Pure.
struct HypervisorProgressTick {
  float value;
  bool show;
};
HypervisorProgressTick NextHypervisorProgress(float value);

// Receives each progress value on the file thread. The controller binds it
// to a task posted to the UI loop that sets id_progress_download (and
// ignores values above 1.0); it must not block.
using ProgressCallback = std::function<void(float)>;

struct HypervisorInstallResult {
  bool started = false;  // CreateProcessW succeeded
  DWORD error = 0;       // its GetLastError() when it did not
  unsigned slices = 0;   // wait slices that ended in a time-out
};

// File thread. Starts layout.hypervisor_package (quoted, no arguments, the
// installer's current directory) and waits for its end in slices of
// `slice_ms` (kHypervisorWaitSliceMs; tests pass less), reporting the
// progress through `progress` as described above and 0.995 at the end. When
// the start fails, nothing is reported. The caller posts
// WaitForResourcePack to the UI loop afterwards, in either case. Logs
// "Install 64 bit VBox" / "Install 32 bit VBox", "install vbox failed" and
// "wait for vbox install end".
HypervisorInstallResult InstallHypervisorPackage(
    const InstallLayout& layout, const ProgressCallback& progress,
    DWORD slice_ms = kHypervisorWaitSliceMs);

}  // namespace installer
