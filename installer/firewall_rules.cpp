/*
 * Adds allow rules for the emulator and the VM handle. AddFirewallRuleTo makes the decisions
 * against any FirewallRules, AddFirewallRule wraps it in a COM scope with ComFirewallRules, and
 * AllowThroughFirewall builds the rule list from the hypervisor folder and passes each entry to
 * one of the two.
 */
#include "installer/firewall_rules.h"

#include <objbase.h>

#include "base/scoped_com_initializer.h"
#include "installer/com_firewall_rules.h"
#include "installer/install_registry.h"
#include "installer/util/file_util.h"
#include "installer/util/string_conv.h"
#include "simlog/log.h"

namespace installer {

FirewallRuleResult AddFirewallRuleTo(FirewallRules* rules,
                                     const std::wstring& name,
                                     const std::wstring& program) {
  bool enabled = false;
  if (!rules->ReadEnabled(&enabled)) return FirewallRuleResult::kUnavailable;
  if (!enabled) return FirewallRuleResult::kFirewallDisabled;
  // Remove's result is not checked; Add runs whether or not the old rule went.
  if (rules->Contains(name)) rules->Remove(name);
  return rules->Add(name, program) ? FirewallRuleResult::kAdded
                                   : FirewallRuleResult::kAddFailed;
}

FirewallRuleResult AddFirewallRule(const std::wstring& name,
                                   const std::wstring& program) {
  // Each call opens its own COM scope; rules is declared after com, so it is destroyed first,
  // while that scope still holds.
  base::ScopedComInitializer com(COINIT_MULTITHREADED);
  if (!com.usable()) return FirewallRuleResult::kUnavailable;
  ComFirewallRules rules;
  return AddFirewallRuleTo(&rules, name, program);
}

std::vector<std::pair<std::wstring, std::wstring>> InstallFirewallRules(
    const std::wstring& emulator, const std::wstring& hypervisor_dir) {
  std::vector<std::pair<std::wstring, std::wstring>> list;
  list.emplace_back(L"Qiv.exe", emulator);
  // Without the folder the program would be a bare file name, which no
  // rule can match to a running program.
  if (!hypervisor_dir.empty()) {
    std::wstring folder = hypervisor_dir;
    // "C:\VB" becomes "C:\VB\" so that the file name joins cleanly; a folder already ending in a
    // backslash keeps only one.
    util::AddTrailingBackslash(&folder);
    list.emplace_back(L"QivVMHandle.exe", folder + L"QivVMHandle.exe");
  }
  return list;
}

std::vector<FirewallRuleResult> AllowThroughFirewall(
    const std::wstring& emulator, FirewallRules* rules) {
  std::wstring hypervisor_dir;
  ReadHypervisorInstallDir(&hypervisor_dir);
  std::vector<FirewallRuleResult> results;
  const auto list = InstallFirewallRules(emulator, hypervisor_dir);
  // With two rules the log shows the handle's full path; otherwise it shows the folder as read,
  // which is then empty.
  QIV_DLOG("Net Wall:%s",
           util::WideToAnsi(list.size() > 1 ? list[1].second : hypervisor_dir)
               .c_str());
  for (const auto& rule : list) {
    // A null rules sends each entry through AddFirewallRule, one COM scope per rule.
    results.push_back(rules != nullptr
                          ? AddFirewallRuleTo(rules, rule.first, rule.second)
                          : AddFirewallRule(rule.first, rule.second));
  }
  return results;
}

}  // namespace installer
