// ComFirewallRules: FirewallRules over the Windows Firewall COM objects.
//
// Whether the firewall is on is read the way every Windows since XP SP2
// answers it: NetFwMgr's local policy, current profile, FirewallEnabled.
// The rules themselves are those of Windows Firewall with Advanced
// Security (NetFwPolicy2's rule collection, NetFwRule), which Vista
// introduced; on XP creating the collection fails and no rule is added.
//
// Threads: the thread that made it, with COM initialised for as long as
// the object lives.
#pragma once

#include <netfw.h>

#include "base/scoped_com_ptr.h"
#include "installer/firewall_rules.h"

namespace installer {

class ComFirewallRules : public FirewallRules {
 public:
  ComFirewallRules() = default;
  ComFirewallRules(const ComFirewallRules&) = delete;
  ComFirewallRules& operator=(const ComFirewallRules&) = delete;

  bool ReadEnabled(bool* enabled) override;
  bool Contains(const std::wstring& name) override;
  bool Remove(const std::wstring& name) override;
  bool Add(const std::wstring& name, const std::wstring& program) override;

 private:
  // The rule collection, created on first use; null when it cannot be.
  INetFwRules* Rules();

  base::ScopedComPtr<INetFwPolicy2> policy_;
  base::ScopedComPtr<INetFwRules> rules_;
};

}  // namespace installer
