// The start-up side of the value switches (settings/value_switches.h): the
// copy of the log ("-log:") opened before the log starts, and the verdict
// on the switches once it has.
//
// An unattended run that may not start ends at once with exit code 1
// (installer::RunOutcome::kNotStarted): nothing is shown, asked or
// downloaded. A window run goes on: an unusable value is logged and left
// out (a "-dir:" that the install-path rule refuses still stands in the
// custom page's path field, with the page's error line).
//
// Threads: main thread, at start.
#pragma once

#include <string>

namespace app {

class ValueSwitchReview {
 public:
  // Opens the "-log:" file (util::AppendFile) and hands it to the logger.
  // Before the log's initialisation, so that the copy has every line.
  void OpenLogCopy();

  // After the log's initialisation: logs what was refused and returns why
  // an unattended run may not start (empty: it may, or it is a window
  // run).
  std::string Review() const;

 private:
  std::string log_refusal_;  // empty: no "-log:", or its file is open
};

}  // namespace app
