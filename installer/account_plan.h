// What the installer does differently under the system account, the
// account deployment tools run installers under.
//
// There, the default install root would be the system profile's, and
// shortcuts and the autostart value would go to a profile nobody logs into.
// So the shortcuts go to all users' desktop and start menu, autostart to
// the machine's Run key, the taskbar pin (the system profile's taskbar is
// nobody's) is left out, an unattended run needs "-dir:", and the OpenGL
// probe (it sees no user's graphics driver there) is only logged by an
// unattended run.
//
//   account  run         all-users   machine    taskbar  -dir:     OpenGL
//                        shortcuts   autostart  pin      required  ends run
//   user     window      no          no         yes      no        yes
//   user     unattended  no          no         yes      no        yes
//   system   window      yes         yes        no       no        yes
//   system   unattended  yes         yes        no       yes       no
#pragma once

namespace installer {

enum class AccountKind { kUser, kSystem };

struct AccountPlan {
  bool shortcuts_for_all_users = false;
  bool autostart_for_machine = false;
  bool taskbar_pin = true;
  bool dir_required = false;
  bool opengl_failure_ends_run = true;
};

// Pure: the table above. Any thread.
AccountPlan PlanForAccount(AccountKind account, bool unattended);

// The account this process runs under: kSystem when its token's user is
// LocalSystem (S-1-5-18), kUser otherwise (also when the token cannot be
// read). Any thread.
AccountKind CurrentAccountKind();

// "user" or "system", for the log.
const char* AccountKindName(AccountKind account);

}  // namespace installer
