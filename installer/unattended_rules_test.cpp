#include "installer/unattended_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "installer/account_plan.h"
#include "installer/install_sequence_rules.h"
#include "installer/run_outcome.h"

namespace installer {
namespace {

// The codes are the interface with deployment scripts: each outcome has
// its own, "installed" alone is 0, and a window run's codes stay.
TEST(RunOutcomeTest, ExitCodeTable) {
  const struct {
    RunOutcome outcome;
    int code;
    const char* name;
  } cases[] = {
      {RunOutcome::kInstalled, 0, "installed"},
      {RunOutcome::kNotStarted, 1, "not started"},
      {RunOutcome::kRequirementFailed, 2, "requirement failed"},
      {RunOutcome::kServerFailed, 3, "server failed"},
      {RunOutcome::kDownloadFailed, 4, "download failed"},
      {RunOutcome::kInstallFailed, 5, "install failed"},
      {RunOutcome::kCancelled, 6, "cancelled"},
      {RunOutcome::kOldDataKept, 7, "old data kept"},
  };
  std::set<int> codes;
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, ExitCodeFor(c.outcome)) << c.name;
    EXPECT_STREQ(c.name, RunOutcomeName(c.outcome));
    codes.insert(ExitCodeFor(c.outcome));
  }
  EXPECT_EQ(8u, codes.size());
  // A value outside the enumeration never reads as success.
  EXPECT_EQ(6, ExitCodeFor(static_cast<RunOutcome>(99)));
  EXPECT_EQ(1, kWindowRunExitCode);
  EXPECT_EQ(0, kSecondWindowInstanceExitCode);
}

TEST(AccountPlanTest, Table) {
  const struct {
    AccountKind account;
    bool unattended;
    bool all_users, machine_autostart, pin, dir_required, opengl_ends;
  } cases[] = {
      {AccountKind::kUser, false, false, false, true, false, true},
      {AccountKind::kUser, true, false, false, true, false, true},
      {AccountKind::kSystem, false, true, true, false, false, true},
      {AccountKind::kSystem, true, true, true, false, true, false},
  };
  for (const auto& c : cases) {
    const AccountPlan plan = PlanForAccount(c.account, c.unattended);
    const std::string label = std::string(AccountKindName(c.account)) +
                              (c.unattended ? " unattended" : " window");
    EXPECT_EQ(c.all_users, plan.shortcuts_for_all_users) << label;
    EXPECT_EQ(c.machine_autostart, plan.autostart_for_machine) << label;
    EXPECT_EQ(c.pin, plan.taskbar_pin) << label;
    EXPECT_EQ(c.dir_required, plan.dir_required) << label;
    EXPECT_EQ(c.opengl_ends, plan.opengl_failure_ends_run) << label;
  }
}

// Wine has no system account: the tests run as an ordinary user.
TEST(AccountPlanTest, WineRunsAsAUser) {
  EXPECT_EQ(AccountKind::kUser, CurrentAccountKind());
}

TEST(UnattendedRulesTest, StartRefusals) {
  const AccountPlan user = PlanForAccount(AccountKind::kUser, true);
  const AccountPlan system = PlanForAccount(AccountKind::kSystem, true);
  auto with_dir = [](const wchar_t* dir) {
    settings::ValueSwitches s;
    s.silent = true;
    s.dir_given = true;
    s.dir = dir;
    return s;
  };
  settings::ValueSwitches plain;
  plain.silent = true;
  settings::ValueSwitches bad_option = with_dir(L"D:\\Games");
  bad_option.unusable = {"-taskbar:", "-log:"};
  const struct {
    const char* label;
    settings::ValueSwitches switches;
    AccountPlan plan;
    std::string reason;
  } cases[] = {
      {"nothing given", plain, user, ""},
      {"a usable folder", with_dir(L"D:\\Games"), user, ""},
      {"a drive's root", with_dir(L"D:\\"), user, ""},
      {"a trailing separator, as typed", with_dir(L"D:\\Games\\"), user, ""},
      {"relative", with_dir(L"Games"), user,
       "-dir: is refused by the install-path rule"},
      {"two separators", with_dir(L"D:\\\\Games"), user,
       "-dir: is refused by the install-path rule"},
      {"a dot folder", with_dir(L"D:\\Games\\..\\Windows"), user,
       "-dir: is refused by the install-path rule"},
      {"a forbidden character", with_dir(L"D:\\Ga*mes"), user,
       "-dir: is refused by the install-path rule"},
      {"a share", with_dir(L"\\\\server\\share"), user,
       "-dir: is refused by the install-path rule"},
      {"the first unusable value is named", bad_option, user,
       "-taskbar: has an unusable value"},
      {"system account without -dir:", plain, system,
       "-dir: is required under the system account"},
      {"system account with -dir:", with_dir(L"C:\\Games"), system, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.reason, RefuseUnattendedStart(c.switches, c.plan)) << c.label;
}

// Before the extraction a close from outside does what Quit does on the
// window's close button once the user said yes; from then on it waits.
TEST(UnattendedRulesTest, CloseFromOutsideIsTheWindowsQuit) {
  const struct {
    int stage;
    UnattendedClose expected;
  } cases[] = {
      {0, UnattendedClose::kEndNow},
      {StageIdle, UnattendedClose::kEndNow},
      {StageDownloading, UnattendedClose::kCancelDownloads},
      {StageInstalling, UnattendedClose::kHold},
      {StageComplete, UnattendedClose::kHold},
      {7, UnattendedClose::kEndNow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, DecideUnattendedClose(c.stage)) << c.stage;
  for (int stage : {StageIdle, StageDownloading}) {
    const CloseAction asked =
        DecideCloseAction(stage, CloseSource::kCloseButton);
    EXPECT_TRUE(asked == CloseAction::kAskQuitThenCloseNow ||
                asked == CloseAction::kAskCancelDownload)
        << stage;
    const AcceptedQuit yes =
        DecideAcceptedQuit(stage, CloseSource::kCloseButton);
    EXPECT_EQ(yes == AcceptedQuit::kCancelDownloadsThenClose,
              DecideUnattendedClose(stage) == UnattendedClose::kCancelDownloads)
        << stage;
  }
  EXPECT_EQ(CloseAction::kShake,
            DecideCloseAction(StageInstalling, CloseSource::kCloseButton));
}

TEST(UnattendedRulesTest, WaitPhases) {
  EXPECT_EQ(WaitPhase::kPackageQuery, WaitPhaseOf(false, false));
  EXPECT_EQ(WaitPhase::kDownload, WaitPhaseOf(true, false));
  EXPECT_EQ(WaitPhase::kNone, WaitPhaseOf(true, true));
}

// Sequences of looks at the run: (phase, byte count, tick) -> verdict.
TEST(UnattendedRulesTest, StallWatchSequences) {
  using P = WaitPhase;
  using V = WaitVerdict;
  struct Look {
    P phase;
    uint32_t bytes;
    uint32_t now;
    V verdict;
  };
  const struct {
    const char* label;
    std::vector<Look> looks;
  } cases[] = {
      {"a query never answered",
       {{P::kPackageQuery, 0, 1000, V::kGoOn},
        {P::kPackageQuery, 0, 300999, V::kGoOn},
        {P::kPackageQuery, 0, 301000, V::kQueryUnanswered}}},
      {"bytes do not keep a query alive (failed answers retried)",
       {{P::kPackageQuery, 0, 0, V::kGoOn},
        {P::kPackageQuery, 500, 200000, V::kGoOn},
        {P::kPackageQuery, 900, 300000, V::kQueryUnanswered}}},
      {"the download's clock starts with the download",
       {{P::kPackageQuery, 0, 0, V::kGoOn},
        {P::kDownload, 10, 290000, V::kGoOn},
        {P::kDownload, 10, 589999, V::kGoOn},
        {P::kDownload, 10, 590000, V::kDownloadStalled}}},
      {"bytes keep a download alive",
       {{P::kDownload, 0, 0, V::kGoOn},
        {P::kDownload, 1, 299000, V::kGoOn},
        {P::kDownload, 2, 598000, V::kGoOn},
        {P::kDownload, 2, 897999, V::kGoOn},
        {P::kDownload, 2, 898000, V::kDownloadStalled}}},
      {"a count that wrapped still moved",
       {{P::kDownload, 0xFFFFFFF0u, 0, V::kGoOn},
        {P::kDownload, 5, 299999, V::kGoOn},
        {P::kDownload, 5, 599999, V::kDownloadStalled}}},
      {"nothing to wait for never ends the run",
       {{P::kNone, 0, 0, V::kGoOn}, {P::kNone, 0, 4000000000u, V::kGoOn}}},
      {"the tick wraps",
       {{P::kDownload, 0, 0xFFFF0000u, V::kGoOn},
        {P::kDownload, 0, 0x00010000u, V::kGoOn},
        {P::kDownload, 0, 0x00010000u + 300000, V::kDownloadStalled}}},
  };
  for (const auto& c : cases) {
    StallWatch watch(300000);
    for (size_t i = 0; i < c.looks.size(); ++i) {
      const Look& look = c.looks[i];
      EXPECT_EQ(look.verdict, watch.Observe(look.phase, look.bytes, look.now))
          << c.label << ", look " << i;
    }
  }
}

}  // namespace
}  // namespace installer
