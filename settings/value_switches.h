// The installer's value switches: "-name:" followed by a value, for
// unattended installation and for the custom page's starting values.
//
//   -silent:            no window, no dialog, no agreement (an unattended
//                       run); nothing may follow the colon
//   -dir:PATH           the install root, as if typed on the custom page
//   -desktop:0|1        the desktop shortcut option
//   -taskbar:0|1        the taskbar pin option
//   -autorun:0|1        the start-with-Windows option
//   -log:PATH           every debug log line also written to PATH (UTF-8)
//   -timeout:SECONDS    an unattended run's limit of waiting without a byte
//                       (1 to kMaxTimeoutSeconds; default 300)
//   -deleteOldData:0|1  an unattended run may delete a previous
//                       installation's data
//   -launch:0|1         an unattended run starts the emulator at its end
//
// A value switch counts only at the start of an argument, and it is tested
// before the substring switches of command_line.h, so that a path that
// contains "-debug" or "-fileurl:" is only a path. Names are matched with
// their case, like the other switches. A switch given twice takes its last
// value. Pure; any thread.
#pragma once

#include <string>
#include <vector>

namespace settings {

// One of the three options: left to the window's default, or given.
enum class OptionSwitch { kNotGiven, kOff, kOn };

constexpr unsigned kDefaultTimeoutSeconds = 300;
constexpr unsigned kMaxTimeoutSeconds = 86400;

struct ValueSwitches {
  bool silent = false;
  bool dir_given = false;
  std::wstring dir;  // as given; the install-path rule is applied later
  OptionSwitch desktop = OptionSwitch::kNotGiven;
  OptionSwitch taskbar = OptionSwitch::kNotGiven;
  OptionSwitch autorun = OptionSwitch::kNotGiven;
  std::wstring log_path;  // empty: no copy of the log
  unsigned timeout_seconds = kDefaultTimeoutSeconds;
  bool delete_old_data = false;
  bool launch = false;
  // The names ("-desktop:") of the switches whose value is unusable, in
  // the order met; such a switch keeps its earlier value.
  std::vector<std::string> unusable;
};

// When `arg` starts with a value switch's name: applies it to `*switches`
// (or notes its name in `unusable`) and returns true. Returns false for
// any other argument, which is then left to the substring switches.
bool ApplyValueSwitch(const std::wstring& arg, ValueSwitches* switches);

// Whether one of args[1..] is "-silent:" at its start, whatever follows:
// the single-instance rule needs this before anything else is parsed
// ("-silent:x" is an unattended run too, one that ends for its value).
bool HasSilentSwitch(const std::vector<std::wstring>& args);

}  // namespace settings
