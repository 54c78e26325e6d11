// The decisions of an unattended run ("-silent:"), as pure functions: may
// it start with the switches it was given, what a close request from
// outside does at each stage, and when waiting without a byte ends it.
//
// The controller (CWebGameWindowEx) calls them on the UI thread; every
// function here is pure and may run on any thread.
#pragma once

#include <cstdint>
#include <string>

#include "installer/account_plan.h"
#include "settings/value_switches.h"

namespace installer {

// Whether an unattended run may start: every value switch usable, "-dir:"
// passing the install-path rule (IsInstallPathValid, as if typed on the
// custom page), and "-dir:" given where the account plan requires it.
// Empty when it may; otherwise the reason, for the log ("-desktop: has an
// unusable value"). A refusal ends the run with kNotStarted.
std::string RefuseUnattendedStart(const settings::ValueSwitches& switches,
                                  const AccountPlan& plan);

// What a close request from outside (WM_CLOSE from "taskkill /PID", the
// end of the session) does to an unattended run. Before the extraction it
// is the window's Quit answered yes: before the downloads begin the run
// simply ends, while they run it sends the cancel report and stops them.
// From the extraction on it is held: the run then ends as it ends.
enum class UnattendedClose {
  kEndNow,           // stage 1: cancelled, nothing was downloaded
  kCancelDownloads,  // stage 2: cancel report, transfers stopped, cancelled
  kHold,             // stages 3 and 4: logged, the run goes on to its end
};

// By installStage (1 idle, 2 downloading, 3 installing, 4 complete); a
// stage outside 1..4 is treated as 1.
UnattendedClose DecideUnattendedClose(int stage);

// What the time-out watches at a moment of the run.
enum class WaitPhase {
  kNone,          // nothing to wait for (checks, extraction, steps)
  kPackageQuery,  // no usable package answer yet
  kDownload,      // the install pack is downloading (probe included)
};

// The phase by the run's state: the query until the package answer was
// accepted, the download from then until the install pack is complete.
WaitPhase WaitPhaseOf(bool answer_accepted, bool pack_downloaded);

enum class WaitVerdict {
  kGoOn,
  kQueryUnanswered,  // ends with kServerFailed
  kDownloadStalled,  // ends with kDownloadFailed
};

// The time-out of an unattended run: "-timeout:" seconds (default 300)
// without a byte. Bytes are the process's received-byte count
// (net/received_bytes.h): any transfer that receives keeps the download
// going, as the retries go on while bytes arrive. A package query is
// either answered or not, so its clock runs from the query's start and
// bytes do not reset it. Entering a phase starts its clock.
//
// Fed the run's state at intervals on the UI thread; the clock is the
// caller's millisecond tick (wrapping at 2^32).
class StallWatch {
 public:
  explicit StallWatch(uint32_t limit_ms) : limit_ms_(limit_ms) {}

  WaitVerdict Observe(WaitPhase phase, uint32_t received_bytes,
                      uint32_t now_ms);

  // Milliseconds since the phase's clock last started, at the last look.
  uint32_t idle_ms() const { return idle_ms_; }

 private:
  uint32_t limit_ms_;
  bool started_ = false;
  WaitPhase phase_ = WaitPhase::kNone;
  uint32_t bytes_ = 0;
  uint32_t since_ms_ = 0;
  uint32_t idle_ms_ = 0;
};

}  // namespace installer
