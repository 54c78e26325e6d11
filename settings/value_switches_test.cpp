/*
 * Runs each command line through ApplyCommandLineArguments and reads back its CommandLineFlags.
 * This way every case also checks the value switches beside the substring flags debug, file_url
 * and external_servers. A case is a label, the arguments after the program name, and an Expected
 * that starts from defaults with only the differing fields set; one loop compares every field. A
 * second test covers HasSilentSwitch on its own.
 */
#include "settings/value_switches.h"

#include <gtest/gtest.h>

#include "settings/command_line.h"

namespace settings {
namespace {

using O = OptionSwitch;

// What one command line gives; `unusable` lists the refused names.
struct Expected {
  bool silent = false;
  // Null means dir_given must be false and dir empty, as the two checks in the loop compare.
  const wchar_t* dir = nullptr;  // null: not given
  O desktop = O::kNotGiven, taskbar = O::kNotGiven, autorun = O::kNotGiven;
  const wchar_t* log = L"";
  unsigned timeout = kDefaultTimeoutSeconds;
  bool delete_old_data = false, launch = false;
  std::vector<std::string> unusable;
  // external defaults to true; only the case that passes "-unExternalQiv:" expects false.
  bool debug = false, file_url = false, external = true;
};

Expected Silent() {
  Expected e;
  e.silent = true;
  return e;
}

TEST(ValueSwitchesTest, Table) {
  struct Case {
    const char* label;
    std::vector<std::wstring> args;
    Expected expected;
  };
  std::vector<Case> cases;
  auto add = [&](const char* label, std::vector<std::wstring> args,
                 Expected e) {
    // Prepends the program name so each case starts as a real command line does.
    args.insert(args.begin(), L"QivInstaller.exe");
    cases.push_back({label, args, e});
  };
  // e is reused: each group resets it with Expected() or Silent() before setting fields, so no
  // value carries over from the case before.
  Expected e;
  add("nothing", {}, Expected());
  add("silent", {L"-silent:"}, Silent());
  e = Silent();
  e.unusable = {"-silent:"};
  add("silent with a value is still silent, and refused", {L"-silent:1"}, e);
  add("not at the start: an unknown argument", {L"x-silent:"}, Expected());
  // "-Silent:" and "-DIR:" match no name, so nothing changes and nothing is listed as unusable.
  add("case matters", {L"-Silent:", L"-DIR:C:\\a"}, Expected());

  e = Expected();
  // The path holds "-debug" and "-fileurl:", yet debug and file_url stay false because the value
  // switch claims the whole argument first.
  e.dir = L"C:\\my-debug\\-fileurl:x";
  add("a path holding other switches is only a path",
      {L"-dir:C:\\my-debug\\-fileurl:x"}, e);
  e = Expected();
  e.dir = L"D:\\Games";
  add("last -dir: wins", {L"-dir:C:\\a", L"-dir:D:\\Games"}, e);
  e = Expected();
  e.unusable = {"-dir:"};
  add("empty -dir:", {L"-dir:"}, e);
  e = Expected();
  e.dir = L"C:\\a";
  e.unusable = {"-dir:"};
  // The empty second -dir: is refused, and the path from the first one survives.
  add("an empty -dir: keeps the earlier one", {L"-dir:C:\\a", L"-dir:"}, e);

  e = Expected();
  e.desktop = O::kOff;
  e.taskbar = O::kOn;
  e.autorun = O::kOn;
  add("options", {L"-desktop:0", L"-taskbar:1", L"-autorun:1"}, e);
  e = Expected();
  // "-autorun:" appears twice because "yes" and "01" are each refused, in the order the arguments
  // came.
  e.unusable = {"-desktop:", "-taskbar:", "-autorun:", "-autorun:"};
  add("options are 0 or 1 only",
      {L"-desktop:2", L"-taskbar:", L"-autorun:yes", L"-autorun:01"}, e);

  e = Expected();
  e.log = L"C:\\logs\\qiv-debug.log";
  add("log", {L"-log:C:\\logs\\qiv-debug.log"}, e);
  e = Expected();
  e.unusable = {"-log:"};
  add("empty log", {L"-log:"}, e);

  e = Expected();
  e.timeout = 5;
  add("timeout", {L"-timeout:5"}, e);
  e = Expected();
  e.timeout = kMaxTimeoutSeconds;
  add("longest timeout", {L"-timeout:86400"}, e);
  e = Expected();
  // Six refusals, one per argument: zero, above the limit, a sign, a suffix, empty, and more than
  // nine digits.
  e.unusable = {"-timeout:", "-timeout:", "-timeout:",
                "-timeout:", "-timeout:", "-timeout:"};
  add("timeouts refused",
      {L"-timeout:0", L"-timeout:86401", L"-timeout:-5", L"-timeout:5s",
       L"-timeout:", L"-timeout:99999999999"},
      e);

  e = Expected();
  e.delete_old_data = true;
  e.launch = true;
  add("old data and launch", {L"-deleteOldData:1", L"-launch:1"}, e);
  e = Expected();
  e.unusable = {"-deleteOldData:", "-launch:"};
  add("old data and launch refused", {L"-deleteOldData:yes", L"-launch:"}, e);

  // The substring switches still work beside them, and not inside them.
  e = Silent();
  e.dir = L"C:\\Games";
  e.debug = true;
  e.external = false;
  add("beside the substring switches",
      {L"-silent:", L"-dir:C:\\Games", L"-debug", L"-unExternalQiv:"}, e);
  e = Expected();
  e.log = L"C:\\t\\-unExternalQiv:-debug";
  add("a -log: path with switches inside",
      {L"-log:C:\\t\\-unExternalQiv:-debug"}, e);
  e = Expected();
  e.debug = true;
  // "x-dir:" is not at the start, so no dir is set, while "-debug" inside it still sets debug as a
  // substring switch.
  add("a value switch inside another argument is not one",
      {L"x-dir:C:\\a-debug"}, e);

  for (const Case& c : cases) {
    CommandLineFlags flags;
    ApplyCommandLineArguments(c.args, &flags);
    const ValueSwitches& v = flags.values;
    const Expected& x = c.expected;
    EXPECT_EQ(x.silent, v.silent) << c.label;
    EXPECT_EQ(x.dir != nullptr, v.dir_given) << c.label;
    EXPECT_EQ(std::wstring(x.dir ? x.dir : L""), v.dir) << c.label;
    EXPECT_EQ(x.desktop, v.desktop) << c.label;
    EXPECT_EQ(x.taskbar, v.taskbar) << c.label;
    EXPECT_EQ(x.autorun, v.autorun) << c.label;
    EXPECT_EQ(std::wstring(x.log), v.log_path) << c.label;
    EXPECT_EQ(x.timeout, v.timeout_seconds) << c.label;
    EXPECT_EQ(x.delete_old_data, v.delete_old_data) << c.label;
    EXPECT_EQ(x.launch, v.launch) << c.label;
    EXPECT_EQ(x.unusable, v.unusable) << c.label;
    EXPECT_EQ(x.debug, flags.debug) << c.label;
    EXPECT_EQ(x.file_url, flags.file_url) << c.label;
    EXPECT_EQ(x.external, flags.external_servers) << c.label;
  }
}

TEST(ValueSwitchesTest, SilentBeforeParsing) {
  EXPECT_TRUE(HasSilentSwitch({L"a.exe", L"-dir:C:\\x", L"-silent:"}));
  EXPECT_TRUE(HasSilentSwitch({L"a.exe", L"-silent:0"}));
  // The only argument is args[0], which is skipped.
  EXPECT_FALSE(HasSilentSwitch({L"-silent:"}));  // the program's own name
  // "-silent:" inside a -dir: value is not at the start of an argument.
  EXPECT_FALSE(HasSilentSwitch({L"a.exe", L"-dir:C:\\-silent:"}));
  // Without the colon the name does not match.
  EXPECT_FALSE(HasSilentSwitch({L"a.exe", L"-silent"}));
}

}  // namespace
}  // namespace settings
