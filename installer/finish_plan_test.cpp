/*
 * Checks PlanFinishSteps against hand-written tables in which each row gives the inputs and the
 * expected step names joined by spaces. One test runs every row, one proves that the rows cover
 * all 96 combinations of check boxes, pack flags and the three versions, and one probes the codes
 * at the edges of the taskbar, permission and audio ranges. Comparing whole strings catches both a
 * missing step and a step out of order.
 */
#include "installer/finish_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace installer {
namespace {

// One-letter names keep each table row on one line with the taskbar column readable at a glance.
constexpr TaskbarOption U = TaskbarOption::kUnchecked;
constexpr TaskbarOption C = TaskbarOption::kChecked;
// Rows with N stand for the window without the taskbar box; NoBar appears only for codes 9 to 11,
// so only the two rows with code 9 show it.
constexpr TaskbarOption N = TaskbarOption::kNoControl;

// Joins the InstallStepName results with single spaces; an empty list gives "" and a single step
// gives its name with no space.
std::string Names(const std::vector<InstallStep>& steps) {
  std::string text;
  for (InstallStep step : steps)
    text += (text.empty() ? "" : " ") + std::string(InstallStepName(step));
  return text;
}

// Every combination of the desktop, autostart and taskbar check boxes, the
// resource pack's two flags and the Windows versions 7 (code 9), 10 (12)
// and Vista (7), then the window without a taskbar check box.
//
// Read off the rows: with the desktop box off no desktop shortcut is made
// but both start-menu shortcuts are; with a pack that made its own links
// (rc) the emulator's desktop, taskbar and start-menu shortcuts are gone,
// the manager's desktop shortcut stays only when the pack asked for it
// (multi) and the desktop box is on, the uninstaller's start-menu shortcut
// always stays; Windows 10 and Vista ignore the taskbar box; permissions
// from Windows 7 on, the audio component on Windows 7 only.
struct PlanCase {
  bool desktop;
  bool autorun;
  TaskbarOption taskbar;
  bool rc_shortcut_created;
  bool rc_need_multi;
  int os_version_code;
  // Each step's InstallStepName, joined by single spaces, in the order the plan returns them.
  const char* steps;
};
// The taskbar column changes fastest, then autorun, desktop, multi, rc and last the version (9,
// then 12, then 7), 32 rows per version, with the rows for N at the end. Row {1, 0, U, 1, 1, 9}
// traced: Reg; the desktop box gives LogPath; the pack made links and wants the manager, so
// LogMulti DeskMgr; NoRun; the unchecked box adds nothing; the pack removes MenuQiv; then MenuUnl
// End Done, Acl since 9 > 8, Audio since the code is 9, and Fw.
const PlanCase kPlanCases[] = {
    // desk, run, bar, rc, multi, os
    {0, 0, U, 0, 0, 9, "Reg NoRun MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 0, C, 0, 0, 9, "Reg NoRun Pin MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 1, U, 0, 0, 9, "Reg Run MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 1, C, 0, 0, 9, "Reg Run Pin MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 0, U, 0, 0, 9,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 0, C, 0, 0, 9,
     "Reg LogPath DeskQiv DeskMgr NoRun Pin MenuQiv MenuUnl End Done Acl Audio "
     "Fw"},
    {1, 1, U, 0, 0, 9,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 1, C, 0, 0, 9,
     "Reg LogPath DeskQiv DeskMgr Run Pin MenuQiv MenuUnl End Done Acl Audio "
     "Fw"},
    {0, 0, U, 0, 1, 9, "Reg NoRun MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 0, C, 0, 1, 9, "Reg NoRun Pin MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 1, U, 0, 1, 9, "Reg Run MenuQiv MenuUnl End Done Acl Audio Fw"},
    {0, 1, C, 0, 1, 9, "Reg Run Pin MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 0, U, 0, 1, 9,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 0, C, 0, 1, 9,
     "Reg LogPath DeskQiv DeskMgr NoRun Pin MenuQiv MenuUnl End Done Acl Audio "
     "Fw"},
    {1, 1, U, 0, 1, 9,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Audio Fw"},
    {1, 1, C, 0, 1, 9,
     "Reg LogPath DeskQiv DeskMgr Run Pin MenuQiv MenuUnl End Done Acl Audio "
     "Fw"},
    {0, 0, U, 1, 0, 9, "Reg NoRun MenuUnl End Done Acl Audio Fw"},
    {0, 0, C, 1, 0, 9, "Reg NoRun MenuUnl End Done Acl Audio Fw"},
    {0, 1, U, 1, 0, 9, "Reg Run MenuUnl End Done Acl Audio Fw"},
    {0, 1, C, 1, 0, 9, "Reg Run MenuUnl End Done Acl Audio Fw"},
    {1, 0, U, 1, 0, 9, "Reg LogPath NoRun MenuUnl End Done Acl Audio Fw"},
    {1, 0, C, 1, 0, 9, "Reg LogPath NoRun MenuUnl End Done Acl Audio Fw"},
    {1, 1, U, 1, 0, 9, "Reg LogPath Run MenuUnl End Done Acl Audio Fw"},
    {1, 1, C, 1, 0, 9, "Reg LogPath Run MenuUnl End Done Acl Audio Fw"},
    {0, 0, U, 1, 1, 9, "Reg NoRun MenuUnl End Done Acl Audio Fw"},
    {0, 0, C, 1, 1, 9, "Reg NoRun MenuUnl End Done Acl Audio Fw"},
    {0, 1, U, 1, 1, 9, "Reg Run MenuUnl End Done Acl Audio Fw"},
    {0, 1, C, 1, 1, 9, "Reg Run MenuUnl End Done Acl Audio Fw"},
    {1, 0, U, 1, 1, 9,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Acl Audio Fw"},
    {1, 0, C, 1, 1, 9,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Acl Audio Fw"},
    {1, 1, U, 1, 1, 9,
     "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Acl Audio Fw"},
    {1, 1, C, 1, 1, 9,
     "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Acl Audio Fw"},
    {0, 0, U, 0, 0, 12, "Reg NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {0, 0, C, 0, 0, 12, "Reg NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {0, 1, U, 0, 0, 12, "Reg Run MenuQiv MenuUnl End Done Acl Fw"},
    {0, 1, C, 0, 0, 12, "Reg Run MenuQiv MenuUnl End Done Acl Fw"},
    {1, 0, U, 0, 0, 12,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {1, 0, C, 0, 0, 12,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {1, 1, U, 0, 0, 12,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Fw"},
    {1, 1, C, 0, 0, 12,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Fw"},
    {0, 0, U, 0, 1, 12, "Reg NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {0, 0, C, 0, 1, 12, "Reg NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {0, 1, U, 0, 1, 12, "Reg Run MenuQiv MenuUnl End Done Acl Fw"},
    {0, 1, C, 0, 1, 12, "Reg Run MenuQiv MenuUnl End Done Acl Fw"},
    {1, 0, U, 0, 1, 12,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {1, 0, C, 0, 1, 12,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Acl Fw"},
    {1, 1, U, 0, 1, 12,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Fw"},
    {1, 1, C, 0, 1, 12,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Fw"},
    {0, 0, U, 1, 0, 12, "Reg NoRun MenuUnl End Done Acl Fw"},
    {0, 0, C, 1, 0, 12, "Reg NoRun MenuUnl End Done Acl Fw"},
    {0, 1, U, 1, 0, 12, "Reg Run MenuUnl End Done Acl Fw"},
    {0, 1, C, 1, 0, 12, "Reg Run MenuUnl End Done Acl Fw"},
    {1, 0, U, 1, 0, 12, "Reg LogPath NoRun MenuUnl End Done Acl Fw"},
    {1, 0, C, 1, 0, 12, "Reg LogPath NoRun MenuUnl End Done Acl Fw"},
    {1, 1, U, 1, 0, 12, "Reg LogPath Run MenuUnl End Done Acl Fw"},
    {1, 1, C, 1, 0, 12, "Reg LogPath Run MenuUnl End Done Acl Fw"},
    {0, 0, U, 1, 1, 12, "Reg NoRun MenuUnl End Done Acl Fw"},
    {0, 0, C, 1, 1, 12, "Reg NoRun MenuUnl End Done Acl Fw"},
    {0, 1, U, 1, 1, 12, "Reg Run MenuUnl End Done Acl Fw"},
    {0, 1, C, 1, 1, 12, "Reg Run MenuUnl End Done Acl Fw"},
    {1, 0, U, 1, 1, 12,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Acl Fw"},
    {1, 0, C, 1, 1, 12,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Acl Fw"},
    {1, 1, U, 1, 1, 12,
     "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Acl Fw"},
    {1, 1, C, 1, 1, 12,
     "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Acl Fw"},
    {0, 0, U, 0, 0, 7, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
    {0, 0, C, 0, 0, 7, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
    {0, 1, U, 0, 0, 7, "Reg Run MenuQiv MenuUnl End Done Fw"},
    {0, 1, C, 0, 0, 7, "Reg Run MenuQiv MenuUnl End Done Fw"},
    {1, 0, U, 0, 0, 7,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Fw"},
    {1, 0, C, 0, 0, 7,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Fw"},
    {1, 1, U, 0, 0, 7,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Fw"},
    {1, 1, C, 0, 0, 7,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Fw"},
    {0, 0, U, 0, 1, 7, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
    {0, 0, C, 0, 1, 7, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
    {0, 1, U, 0, 1, 7, "Reg Run MenuQiv MenuUnl End Done Fw"},
    {0, 1, C, 0, 1, 7, "Reg Run MenuQiv MenuUnl End Done Fw"},
    {1, 0, U, 0, 1, 7,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Fw"},
    {1, 0, C, 0, 1, 7,
     "Reg LogPath DeskQiv DeskMgr NoRun MenuQiv MenuUnl End Done Fw"},
    {1, 1, U, 0, 1, 7,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Fw"},
    {1, 1, C, 0, 1, 7,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Fw"},
    {0, 0, U, 1, 0, 7, "Reg NoRun MenuUnl End Done Fw"},
    {0, 0, C, 1, 0, 7, "Reg NoRun MenuUnl End Done Fw"},
    {0, 1, U, 1, 0, 7, "Reg Run MenuUnl End Done Fw"},
    {0, 1, C, 1, 0, 7, "Reg Run MenuUnl End Done Fw"},
    {1, 0, U, 1, 0, 7, "Reg LogPath NoRun MenuUnl End Done Fw"},
    {1, 0, C, 1, 0, 7, "Reg LogPath NoRun MenuUnl End Done Fw"},
    {1, 1, U, 1, 0, 7, "Reg LogPath Run MenuUnl End Done Fw"},
    {1, 1, C, 1, 0, 7, "Reg LogPath Run MenuUnl End Done Fw"},
    {0, 0, U, 1, 1, 7, "Reg NoRun MenuUnl End Done Fw"},
    {0, 0, C, 1, 1, 7, "Reg NoRun MenuUnl End Done Fw"},
    {0, 1, U, 1, 1, 7, "Reg Run MenuUnl End Done Fw"},
    {0, 1, C, 1, 1, 7, "Reg Run MenuUnl End Done Fw"},
    {1, 0, U, 1, 1, 7,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Fw"},
    {1, 0, C, 1, 1, 7,
     "Reg LogPath LogMulti DeskMgr NoRun MenuUnl End Done Fw"},
    {1, 1, U, 1, 1, 7, "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Fw"},
    {1, 1, C, 1, 1, 7, "Reg LogPath LogMulti DeskMgr Run MenuUnl End Done Fw"},
    {1, 1, N, 0, 0, 9,
     "Reg LogPath DeskQiv DeskMgr Run NoBar MenuQiv MenuUnl End Done Acl Audio "
     "Fw"},
    {0, 0, N, 1, 1, 9, "Reg NoRun NoBar MenuUnl End Done Acl Audio Fw"},
    {1, 1, N, 0, 0, 12,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Acl Fw"},
    {0, 0, N, 1, 1, 12, "Reg NoRun MenuUnl End Done Acl Fw"},
    {1, 1, N, 0, 0, 7,
     "Reg LogPath DeskQiv DeskMgr Run MenuQiv MenuUnl End Done Fw"},
    {0, 0, N, 1, 1, 7, "Reg NoRun MenuUnl End Done Fw"},
};

// Every FinishOptions field is filled from the row, so no case rests on the struct's defaults.
TEST(FinishPlanTest, StepsForEveryCombination) {
  for (const PlanCase& c : kPlanCases) {
    FinishOptions options;
    options.desktop_shortcut = c.desktop;
    options.autorun = c.autorun;
    options.taskbar = c.taskbar;
    options.rc_shortcut_created = c.rc_shortcut_created;
    options.rc_need_multi = c.rc_need_multi;
    options.os_version_code = c.os_version_code;
    // The message repeats the row's inputs, since a wrong step string alone would not say which
    // row failed. The taskbar value is cast to int because a scoped enum does not stream on its
    // own; it prints 0, 1 or 2 for kNoControl, kUnchecked or kChecked.
    EXPECT_EQ(Names(PlanFinishSteps(options)), c.steps)
        << "desk " << c.desktop << " run " << c.autorun << " bar "
        << static_cast<int>(c.taskbar) << " rc " << c.rc_shortcut_created
        << " multi " << c.rc_need_multi << " os " << c.os_version_code;
  }
}

// The table above really holds every combination once.
TEST(FinishPlanTest, TableCoversEveryCombination) {
  // The set keeps each distinct combination once, so a repeated row and a missing row both leave
  // fewer than 96 entries.
  std::set<std::tuple<bool, bool, int, bool, bool, int>> seen;
  for (const PlanCase& c : kPlanCases) {
    // Rows with N are a small extra set rather than a full grid, so they stay out of the count.
    if (c.taskbar == N) continue;
    seen.insert(std::make_tuple(
        c.desktop, c.autorun, static_cast<int>(c.taskbar),
        c.rc_shortcut_created, c.rc_need_multi, c.os_version_code));
  }
  // 96 is two states each for desktop, autorun, taskbar (U or C), rc and multi, times three
  // versions.
  EXPECT_EQ(seen.size(), 2u * 2 * 2 * 2 * 2 * 3);
}

// The taskbar pin and the two later steps at the edges of their version
// ranges: Windows 8 and 8.1 pin like 7 but skip the audio component; XP
// and an unknown version get neither permissions nor pin.
TEST(FinishPlanTest, VersionEdges) {
  // Codes 10 and 11 lie inside the pin range 9 to 11 and above 8, so they get Pin and Acl but not
  // Audio; 8, 5 and -1000 fall below both ranges. Code 12 is covered by the main table.
  const struct {
    int os_version_code;
    const char* steps;
  } kCases[] = {
      {10, "Reg NoRun Pin MenuQiv MenuUnl End Done Acl Fw"},
      {11, "Reg NoRun Pin MenuQiv MenuUnl End Done Acl Fw"},
      {8, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
      {5, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
      {-1000, "Reg NoRun MenuQiv MenuUnl End Done Fw"},
  };
  // Default options leave desktop, autorun and both pack flags off, so the rows differ only in the
  // version-gated steps.
  for (const auto& c : kCases) {
    FinishOptions options;
    options.taskbar = C;
    options.os_version_code = c.os_version_code;
    EXPECT_EQ(Names(PlanFinishSteps(options)), c.steps) << c.os_version_code;
  }
}

}  // namespace
}  // namespace installer
