/*
 * Picks, for each emulator program name in list order, the first matching process of a snapshot.
 * It then ends those processes through SystemAccess and pauses once afterwards so that their files
 * are released.
 */
#include "installer/emulator_processes.h"

namespace installer {

const wchar_t* const kEmulatorProcessNames[kEmulatorProcessCount] = {
    L"qiv_adb.exe",  L"qiv.exe",         L"Qiv_unload.exe",  L"QivVMHandle.exe",
    L"QivVMSVC.exe", L"KalmorVMMgr.exe", L"KalmorProxy.exe", L"Stagehand.exe",
};

std::vector<DWORD> EmulatorProcessesToEnd(
    const std::vector<util::ProcessEntry>& snapshot) {
  std::vector<DWORD> ids;
  for (const wchar_t* name : kEmulatorProcessNames) {
    DWORD id = util::FirstProcessIdNamed(snapshot, name);
    // An id of 0 means no process carries that name, so nothing is added for it.
    if (id != 0) ids.push_back(id);
  }
  return ids;
}

std::vector<DWORD> KillEmulatorProcesses(SystemAccess& system) {
  std::vector<DWORD> ids = EmulatorProcessesToEnd(system.ListProcesses());
  for (DWORD id : ids) system.EndProcess(id);
  if (!ids.empty()) system.SleepMs(kAfterEndProcessMs);
  return ids;
}

}  // namespace installer
