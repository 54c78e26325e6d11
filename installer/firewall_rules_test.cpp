/*
 * Tests the firewall step at three levels: AddFirewallRuleTo's decisions against an in-memory
 * collection, the pure rule list, and AllowThroughFirewall with a hypervisor folder written to the
 * registry. The last two tests use the system's firewall through COM and accept what Wine answers.
 */
#include "installer/firewall_rules.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "base/scoped_com_initializer.h"
#include "installer/com_firewall_rules.h"
#include "installer/install_registry.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"

namespace installer {
namespace {

// A rule collection in memory that, like the system's, accepts several
// rules of one name; it records every call.
class FakeFirewall : public FirewallRules {
 public:
  bool available = true;
  bool enabled = true;
  bool add_succeeds = true;
  // Kept in insertion order; names may repeat, so a second Add of a name without a Remove would
  // leave two rules.
  std::vector<std::pair<std::wstring, std::wstring>> rules;
  std::vector<std::string> calls;

  bool ReadEnabled(bool* on) override {
    calls.push_back("enabled?");
    if (!available) return false;
    *on = enabled;
    return true;
  }
  bool Contains(const std::wstring& name) override {
    calls.push_back("contains " + util::WideToUtf8(name));
    for (const auto& rule : rules)
      if (rule.first == name) return true;
    return false;
  }
  // Erases only the first rule with the name and reports false when there is none.
  bool Remove(const std::wstring& name) override {
    calls.push_back("remove " + util::WideToUtf8(name));
    for (auto it = rules.begin(); it != rules.end(); ++it) {
      if (it->first == name) {
        rules.erase(it);
        return true;
      }
    }
    return false;
  }
  bool Add(const std::wstring& name, const std::wstring& program) override {
    calls.push_back("add " + util::WideToUtf8(name) + "=" +
                    util::WideToUtf8(program));
    // A refused add records the call but changes no rule.
    if (add_succeeds) rules.emplace_back(name, program);
    return add_succeeds;
  }
};

// Joins with "; " to match the calls column of the table below.
std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls)
    text += (text.empty() ? "" : "; ") + call;
  return text;
}

TEST(FirewallRuleTest, DecisionsAgainstTheCollection) {
  const struct {
    const char* what;
    bool available;
    bool enabled;
    bool existing;
    bool add_succeeds;
    FirewallRuleResult result;
    const char* calls;
    // Counts include the Other.exe rule that every case starts with: "add refused" removes the old
    // Qiv.exe and adds nothing, leaving 1; "firewall off" keeps the old one, leaving 2.
    size_t rules_after;
  } kCases[] = {
      {"new rule", true, true, false, true, FirewallRuleResult::kAdded,
       "enabled?; contains Qiv.exe; add Qiv.exe=C:\\q\\Qiv.exe", 2},
      {"existing rule removed first", true, true, true, true,
       FirewallRuleResult::kAdded,
       "enabled?; contains Qiv.exe; remove Qiv.exe; add Qiv.exe=C:\\q\\Qiv.exe",
       2},
      {"firewall off adds nothing", true, false, true, true,
       FirewallRuleResult::kFirewallDisabled, "enabled?", 2},
      {"firewall not answering", false, true, false, true,
       FirewallRuleResult::kUnavailable, "enabled?", 1},
      {"add refused", true, true, true, false, FirewallRuleResult::kAddFailed,
       "enabled?; contains Qiv.exe; remove Qiv.exe; add Qiv.exe=C:\\q\\Qiv.exe",
       1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FakeFirewall firewall;
    firewall.available = c.available;
    firewall.enabled = c.enabled;
    firewall.add_succeeds = c.add_succeeds;
    // A rule of another name is present in every case, so the counts also show that rules of other
    // names survive.
    firewall.rules.emplace_back(L"Other.exe", L"C:\\o\\Other.exe");
    if (c.existing)
      firewall.rules.emplace_back(L"Qiv.exe", L"C:\\old\\Qiv.exe");
    EXPECT_EQ(AddFirewallRuleTo(&firewall, L"Qiv.exe", L"C:\\q\\Qiv.exe"),
              c.result);
    // The joined calls fix the exact order: ReadEnabled first, and Contains, Remove and Add only
    // once the firewall answers that it is on.
    EXPECT_EQ(Joined(firewall.calls), c.calls);
    EXPECT_EQ(firewall.rules.size(), c.rules_after);
  }
}

// The second case shows a folder without a trailing backslash gaining one; the third shows that an
// unknown folder drops the handle's rule.
TEST(FirewallRuleTest, RulesOfAnInstallation) {
  const std::wstring emulator = L"C:\\Qiv Tree\\bin\\Qiv.exe";
  const struct {
    const wchar_t* hypervisor_dir;
    size_t count;
    const wchar_t* handle;
  } kCases[] = {
      {L"C:\\Program Files\\Kalmor\\VirtualBox\\", 2,
       L"C:\\Program Files\\Kalmor\\VirtualBox\\QivVMHandle.exe"},
      {L"C:\\VB", 2, L"C:\\VB\\QivVMHandle.exe"},
      {L"", 1, L""},
  };
  for (const auto& c : kCases) {
    const auto rules = InstallFirewallRules(emulator, c.hypervisor_dir);
    // ASSERT stops a short list before rules[1] is read.
    ASSERT_EQ(rules.size(), c.count);
    EXPECT_EQ(rules[0].first, L"Qiv.exe");
    EXPECT_EQ(rules[0].second, emulator);
    if (c.count > 1) {
      EXPECT_EQ(rules[1].first, L"QivVMHandle.exe");
      EXPECT_EQ(rules[1].second, c.handle);
    }
  }
}

// Both rules, the VM handle's in the folder the hypervisor wrote; running
// twice leaves one rule per name.
TEST(FirewallRuleTest, AllowThroughFirewallTwiceLeavesOneRulePerName) {
  installer_test::SavedHypervisorInstallDir saved;
  // The folder written here is where the handle's rule is expected to point; it already ends in a
  // backslash, so no second one is added.
  ASSERT_TRUE(util::RegWriteString(HKEY_LOCAL_MACHINE, kHypervisorKey,
                                   kHypervisorValue, L"C:\\Kalmor VM\\"));
  FakeFirewall firewall;
  // On the second run both names exist, so each is removed and added again: [Qiv, Handle] becomes
  // [Handle, Qiv] after the first pair and [Qiv, Handle] after the second, which the index checks
  // below rely on.
  for (int run = 0; run < 2; ++run) {
    const auto results =
        AllowThroughFirewall(L"C:\\Qiv\\bin\\Qiv.exe", &firewall);
    EXPECT_EQ(results,
              std::vector<FirewallRuleResult>(2, FirewallRuleResult::kAdded));
  }
  ASSERT_EQ(firewall.rules.size(), 2u);
  EXPECT_EQ(firewall.rules[0].first, L"Qiv.exe");
  EXPECT_EQ(firewall.rules[0].second, L"C:\\Qiv\\bin\\Qiv.exe");
  EXPECT_EQ(firewall.rules[1].first, L"QivVMHandle.exe");
  EXPECT_EQ(firewall.rules[1].second, L"C:\\Kalmor VM\\QivVMHandle.exe");
}

// The system's firewall through COM. Wine's firewall objects exist, but
// its profile answers "disabled": the real path then ends there, adding
// nothing, as it does on a Windows machine whose firewall is off.
TEST(ComFirewallRulesTest, SystemFirewallAnswers) {
  // Uses the machine's real firewall; when it is on, the test rule is added and then removed
  // again.
  base::ScopedComInitializer com(COINIT_MULTITHREADED);
  ASSERT_TRUE(com.usable());
  ComFirewallRules rules;
  bool enabled = true;
  ASSERT_TRUE(rules.ReadEnabled(&enabled));
  const FirewallRuleResult result =
      AddFirewallRule(L"qiv_test_rule.exe", L"C:\\qiv_test\\qiv_test_rule.exe");
  // The expected result follows the firewall's own answer, so the test holds whether the firewall
  // is on or off.
  if (enabled) {
    EXPECT_EQ(result, FirewallRuleResult::kAdded);
    EXPECT_TRUE(rules.Contains(L"qiv_test_rule.exe"));
    EXPECT_TRUE(rules.Remove(L"qiv_test_rule.exe"));
  } else {
    EXPECT_EQ(result, FirewallRuleResult::kFirewallDisabled);
    EXPECT_FALSE(rules.Contains(L"qiv_test_rule.exe"));
  }
  // Under Wine the profile must answer disabled, so the else branch above is the one that runs
  // there.
  if (installer_test::RunningUnderWine()) {
    EXPECT_FALSE(enabled);
  }
}

// The rule objects themselves, whatever the firewall's state: the rule
// collection and a rule are created, every field is accepted and the
// collection takes the rule and removes it again. Windows keeps the rule
// in between; Wine's collection accepts every call without keeping
// anything (its Item answers "not found").
TEST(ComFirewallRulesTest, RuleObjectsTakeEveryField) {
  base::ScopedComInitializer com(COINIT_MULTITHREADED);
  ASSERT_TRUE(com.usable());
  const wchar_t kName[] = L"qiv_test_rule_objects.exe";
  ComFirewallRules rules;
  // The name must be absent at the start; a rule left over from an earlier run would stop the test
  // here.
  EXPECT_FALSE(rules.Contains(kName));
  ASSERT_TRUE(rules.Add(kName, L"C:\\qiv test\\qiv_test_rule_objects.exe"));
  // kept is checked only outside Wine, whose collection keeps nothing; Remove and the final
  // absence are checked everywhere.
  const bool kept = rules.Contains(kName);
  if (!installer_test::RunningUnderWine()) {
    EXPECT_TRUE(kept);
  }
  EXPECT_TRUE(rules.Remove(kName));
  EXPECT_FALSE(rules.Contains(kName));
}

}  // namespace
}  // namespace installer
