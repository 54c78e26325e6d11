#include "installer/unattended_rules.h"

#include "installer/install_path_rule.h"
#include "installer/install_sequence_rules.h"

namespace installer {

std::string RefuseUnattendedStart(const settings::ValueSwitches& switches,
                                  const AccountPlan& plan) {
  if (!switches.unusable.empty())
    return switches.unusable.front() + " has an unusable value";
  if (switches.dir_given && !IsInstallPathValid(switches.dir))
    return "-dir: is refused by the install-path rule";
  if (plan.dir_required && !switches.dir_given)
    return "-dir: is required under the system account";
  return std::string();
}

UnattendedClose DecideUnattendedClose(int stage) {
  switch (stage) {
    case StageDownloading:
      return UnattendedClose::kCancelDownloads;
    case StageInstalling:
    case StageComplete:
      return UnattendedClose::kHold;
    default:
      return UnattendedClose::kEndNow;
  }
}

WaitPhase WaitPhaseOf(bool answer_accepted, bool pack_downloaded) {
  if (!answer_accepted) return WaitPhase::kPackageQuery;
  if (!pack_downloaded) return WaitPhase::kDownload;
  return WaitPhase::kNone;
}

WaitVerdict StallWatch::Observe(WaitPhase phase, uint32_t received_bytes,
                                uint32_t now_ms) {
  const bool bytes_moved = received_bytes != bytes_;
  bytes_ = received_bytes;
  if (!started_ || phase != phase_ ||
      (phase == WaitPhase::kDownload && bytes_moved)) {
    started_ = true;
    phase_ = phase;
    since_ms_ = now_ms;
  }
  idle_ms_ = now_ms - since_ms_;
  if (phase == WaitPhase::kNone || idle_ms_ < limit_ms_)
    return WaitVerdict::kGoOn;
  return phase == WaitPhase::kPackageQuery ? WaitVerdict::kQueryUnanswered
                                           : WaitVerdict::kDownloadStalled;
}

}  // namespace installer
