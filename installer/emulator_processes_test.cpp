/*
 * Checks the fixed name list. For each snapshot case, it checks that the pure picker and
 * KillEmulatorProcesses return the same ids, and that the fake records one listing, one end per id
 * in order, then one pause only when some id was ended.
 */
#include "installer/emulator_processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/fake_system_access.h"

namespace installer {
namespace {

TEST(EmulatorProcessesTest, Names) {
  const std::vector<std::wstring> expected = {
      L"qiv_adb.exe",     L"qiv.exe",      L"Qiv_unload.exe",
      L"QivVMHandle.exe", L"QivVMSVC.exe", L"KalmorVMMgr.exe",
      L"KalmorProxy.exe", L"Stagehand.exe"};
  // The order is checked as well, since KillEmulatorProcesses ends processes in this array's
  // order.
  EXPECT_EQ(expected, std::vector<std::wstring>(
                          kEmulatorProcessNames,
                          kEmulatorProcessNames + kEmulatorProcessCount));
}

// Which processes are ended, and in which order.
TEST(EmulatorProcessesTest, ToEnd) {
  struct Case {
    const char* name;
    std::vector<util::ProcessEntry> snapshot;
    std::vector<DWORD> ids;
  };
  // The cases cover nothing running, and a duplicate name where the first in snapshot order wins
  // regardless of case (10, not 11). They also cover list order overriding snapshot order (23, 22,
  // 21, 20), full paths, and near-miss names that must not match.
  const Case cases[] = {
      {"none running", {{4, L"System"}, {8, L"explorer.exe"}}, {}},
      {"two qiv.exe: only the first found",
       {{10, L"Qiv.exe"}, {11, L"qiv.exe"}},
       {10}},
      {"list order, not snapshot order",
       {{20, L"Stagehand.exe"},
        {21, L"KalmorProxy.exe"},
        {22, L"qiv.exe"},
        {23, L"qiv_adb.exe"}},
       {23, 22, 21, 20}},
      {"case and folders do not matter",
       {{30, L"C:\\Qiv\\bin\\QIVVMSVC.EXE"}, {31, L"kalmorvmmgr.exe"}},
       {30, 31}},
      {"similar names stay",
       {{40, L"qiv.exe.bak"}, {41, L"myqiv.exe"}, {42, L"qiv"}},
       {}},
      {"every name",
       {{1, L"qiv_adb.exe"},
        {2, L"qiv.exe"},
        {3, L"qiv.exe"},
        {4, L"Qiv_unload.exe"},
        {5, L"QivVMHandle.exe"},
        {6, L"QivVMSVC.exe"},
        {7, L"KalmorVMMgr.exe"},
        {8, L"KalmorProxy.exe"},
        {9, L"Stagehand.exe"}},
       {1, 2, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.ids, EmulatorProcessesToEnd(c.snapshot));

    // A fresh fake for each case keeps the calls of earlier cases out of the comparison.
    FakeSystemAccess system;
    system.processes = c.snapshot;
    EXPECT_EQ(c.ids, KillEmulatorProcesses(system));
    std::vector<std::wstring> calls = {L"ListProcesses"};
    for (DWORD id : c.ids)
      calls.push_back(L"EndProcess:" + std::to_wstring(id));
    // The pause lets the ended processes release their files.
    if (!c.ids.empty()) calls.push_back(L"SleepMs:100");
    EXPECT_EQ(calls, system.calls);
  }
}

}  // namespace
}  // namespace installer
