// Firewall rules that let the emulator and the hypervisor's VM handle
// through Windows Firewall: one allow rule per program, named after the
// program's file name.
//
// The decisions (nothing when the firewall is off, an existing rule of the
// same name removed before the new one is added, so that running the
// installer again leaves one rule) are made here against FirewallRules, a
// seam over the system's rule collection; ComFirewallRules
// (com_firewall_rules.h) is the system's. Failures are not reported to the
// user: the results exist for logs and tests. Threads: UI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace installer {

// The firewall as the rule step sees it.
class FirewallRules {
 public:
  virtual ~FirewallRules() = default;
  // Whether the firewall of the current profile is on; false when the
  // firewall cannot be asked.
  virtual bool ReadEnabled(bool* enabled) = 0;
  // Whether a rule named `name` exists.
  virtual bool Contains(const std::wstring& name) = 0;
  // Removes the rule named `name`; true on success.
  virtual bool Remove(const std::wstring& name) = 0;
  // Adds an enabled rule allowing `program` any protocol in every profile;
  // true on success.
  virtual bool Add(const std::wstring& name, const std::wstring& program) = 0;
};

enum class FirewallRuleResult {
  kUnavailable,       // the firewall could not be asked
  kFirewallDisabled,  // off in the current profile: nothing to do
  kAdded,
  kAddFailed,
};

// Adds the rule `name` for `program` to `rules`: nothing when the firewall
// is off or cannot be asked; an existing rule of that name is removed
// first.
FirewallRuleResult AddFirewallRuleTo(FirewallRules* rules,
                                     const std::wstring& name,
                                     const std::wstring& program);

// The same against the system's firewall, inside its own COM scope (the
// multithreaded apartment, or the apartment the thread already has).
FirewallRuleResult AddFirewallRule(const std::wstring& name,
                                   const std::wstring& program);

// The rules of an installation, as (name, program): "Qiv.exe" for
// `emulator`, and "QivVMHandle.exe" in `hypervisor_dir` (the hypervisor's
// "InstallDir") when that is known (`hypervisor_dir` non-empty). Pure.
std::vector<std::pair<std::wstring, std::wstring>> InstallFirewallRules(
    const std::wstring& emulator, const std::wstring& hypervisor_dir);

// Reads the hypervisor's folder, logs "Net Wall:%s" and adds every rule of
// InstallFirewallRules, to `rules` or, when it is null, to the system's
// firewall. The results in rule order.
std::vector<FirewallRuleResult> AllowThroughFirewall(
    const std::wstring& emulator, FirewallRules* rules);

}  // namespace installer
