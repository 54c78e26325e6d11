/*
 * Runs the hypervisor package installer as a child process and polls for its exit in fixed slices,
 * turning each timed-out slice into one progress step. NextHypervisorProgress is the pure step
 * function. InstallHypervisorPackage owns the child's handles, carries the value in a local from
 * one step to the next, and calls the callback synchronously on the waiting thread.
 */
#include "installer/hypervisor_package.h"

#include <vector>

#include "base/scoped_handle.h"
#include "simlog/log.h"

namespace installer {

HypervisorProgressTick NextHypervisorProgress(float value) {
  HypervisorProgressTick tick;
  tick.value = value + kHypervisorProgressStep;
  // From 0.93 the first step gives 0.931; since every step adds, once the value passes the limit
  // show stays false from then on.
  tick.show = tick.value <= kHypervisorProgressLimit;
  return tick;
}

HypervisorInstallResult InstallHypervisorPackage(
    const InstallLayout& layout, const ProgressCallback& progress,
    DWORD slice_ms) {
  HypervisorInstallResult result;
  QIV_DLOG(layout.is_64bit_os ? "Install 64 bit VBox" : "Install 32 bit VBox");
  float value = kHypervisorProgressStart;

  // Quoted: unquoted, a folder name with a space ("C:\Program Files\...")
  // lets CreateProcessW try "C:\Program.exe" first.
  const std::wstring command = L"\"" + layout.hypervisor_package + L"\"";
  std::vector<wchar_t> buffer(command.begin(), command.end());
  buffer.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &info)) {
    result.error = GetLastError();
    QIV_DLOG("install vbox failed");
    return result;
  }
  result.started = true;
  base::ScopedKernelHandle process(info.hProcess);
  base::ScopedKernelHandle thread(info.hThread);

  QIV_DLOG("wait for vbox install end");
  // Any return other than WAIT_TIMEOUT ends the wait.
  while (WaitForSingleObject(process.get(), slice_ms) == WAIT_TIMEOUT) {
    ++result.slices;
    HypervisorProgressTick tick = NextHypervisorProgress(value);
    value = tick.value;
    if (tick.show && progress) progress(value);
  }
  if (progress) progress(kHypervisorProgressLimit);
  return result;
}

}  // namespace installer
