/*
 * Answers firewall questions and edits rules over COM. ReadEnabled walks the manager, local policy
 * and current profile again on each call. Contains, Remove and Add share one rule collection that
 * Rules() makes on first use and keeps in policy_ and rules_. Names and paths go to COM as BSTRs
 * held in ScopedBstr, which frees them on every return.
 */
#include "installer/com_firewall_rules.h"

#include <oleauto.h>

#include "base/scoped_handle.h"
#include "simlog/log.h"

namespace installer {

namespace {

// Lets ScopedHandle free a BSTR; a failed SysAllocString leaves a null handle, which reads as not
// valid.
struct BstrTraits {
  typedef BSTR Handle;
  static Handle Null() { return nullptr; }
  static bool IsValid(Handle h) { return h != nullptr; }
  static bool Close(Handle h) {
    SysFreeString(h);
    return true;
  }
};
typedef base::ScopedHandle<BstrTraits> ScopedBstr;

// NET_FW_IP_PROTOCOL_ANY: every protocol.
constexpr LONG kAnyProtocol = 256;

}  // namespace

bool ComFirewallRules::ReadEnabled(bool* enabled) {
  base::ScopedComPtr<INetFwMgr> manager;
  if (FAILED(manager.CreateInstance(__uuidof(NetFwMgr)))) return false;
  NET_FW_PROFILE_TYPE type = NET_FW_PROFILE_TYPE_MAX;
  manager->get_CurrentProfileType(&type);
  base::ScopedComPtr<INetFwPolicy> policy;
  // A success that still returns no object counts as failure too.
  if (FAILED(manager->get_LocalPolicy(policy.Receive())) || !policy)
    return false;
  base::ScopedComPtr<INetFwProfile> profile;
  if (FAILED(policy->get_CurrentProfile(profile.Receive())) || !profile)
    return false;
  VARIANT_BOOL on = VARIANT_FALSE;
  if (FAILED(profile->get_FirewallEnabled(&on))) return false;
  QIV_DLOG("firewall profile %d enabled %d", static_cast<int>(type),
           on != VARIANT_FALSE ? 1 : 0);
  *enabled = on != VARIANT_FALSE;
  return true;
}

INetFwRules* ComFirewallRules::Rules() {
  if (!rules_) {
    if (FAILED(policy_.CreateInstance(__uuidof(NetFwPolicy2)))) return nullptr;
    // The reset keeps a failed fetch from leaving rules_ half set, so null is returned and the
    // next call tries again.
    if (FAILED(policy_->get_Rules(rules_.Receive()))) rules_.Reset();
  }
  return rules_.get();
}

bool ComFirewallRules::Contains(const std::wstring& name) {
  INetFwRules* rules = Rules();
  ScopedBstr text(SysAllocString(name.c_str()));
  // False both when the name is absent and when the lookup cannot run; callers cannot tell these
  // apart.
  if (rules == nullptr || !text.valid()) return false;
  base::ScopedComPtr<INetFwRule> rule;
  // Item fails for a name the collection lacks, so an absent rule gives false.
  return SUCCEEDED(rules->Item(text.get(), rule.Receive())) && rule;
}

bool ComFirewallRules::Remove(const std::wstring& name) {
  INetFwRules* rules = Rules();
  ScopedBstr text(SysAllocString(name.c_str()));
  if (rules == nullptr || !text.valid()) return false;
  return SUCCEEDED(rules->Remove(text.get()));
}

bool ComFirewallRules::Add(const std::wstring& name,
                           const std::wstring& program) {
  INetFwRules* rules = Rules();
  if (rules == nullptr) return false;
  base::ScopedComPtr<INetFwRule> rule;
  if (FAILED(rule.CreateInstance(__uuidof(NetFwRule)))) return false;
  ScopedBstr rule_name(SysAllocString(name.c_str()));
  ScopedBstr description(SysAllocString(L""));
  ScopedBstr application(SysAllocString(program.c_str()));
  if (!rule_name.valid() || !description.valid() || !application.valid())
    return false;
  // Every property is set before the rule is added, so a failed setter returns without adding a
  // half-configured rule.
  if (FAILED(rule->put_Name(rule_name.get())) ||
      FAILED(rule->put_Description(description.get())) ||
      FAILED(rule->put_ApplicationName(application.get())) ||
      FAILED(rule->put_Profiles(NET_FW_PROFILE2_ALL)) ||
      FAILED(rule->put_Protocol(kAnyProtocol)) ||
      FAILED(rule->put_Action(NET_FW_ACTION_ALLOW)) ||
      FAILED(rule->put_Enabled(VARIANT_TRUE)))
    return false;
  return SUCCEEDED(rules->Add(rule.get()));
}

}  // namespace installer
