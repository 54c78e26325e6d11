// How a run of the installer ended, and the process's exit code for it.
//
// An unattended run ("-silent:") says by its exit code what happened; this
// table is the one place that gives each outcome its code (the README's
// table copies it). A run with the window keeps its codes: 1 at its end
// whatever happened, 0 for a second instance.
//
//   code  outcome
//   0     kInstalled            the installation finished
//   1     kNotStarted           another instance runs, or a value switch has
//                               an unusable value (a -dir: the path rule
//                               refuses, an option not 0 or 1, -dir: missing
//                               under the system account, a -log: file that
//                               may not be written)
//   2     kRequirementFailed    the machine fails a requirement at start-up
//                               (each notice of the system checks, the
//                               free-space check and the display's colour
//                               depth included)
//   3     kServerFailed         the server refused or answered unusably, or
//                               never answered within the time-out
//   4     kDownloadFailed       no room for the pack, disk full, or no byte
//                               within the time-out
//   5     kInstallFailed        the pack could not be unpacked or installed
//                               (extraction codes, the digest check, an
//                               unusable install folder)
//   6     kCancelled            ended from outside (WM_CLOSE, the end of
//                               the session) before the installation began
//   7     kOldDataKept          a previous installation has data and its
//                               deletion was not allowed
//
// Pure; any thread.
#pragma once

namespace installer {

enum class RunOutcome {
  kInstalled,
  kNotStarted,
  kRequirementFailed,
  kServerFailed,
  kDownloadFailed,
  kInstallFailed,
  kCancelled,
  kOldDataKept,
};

// The exit code of an unattended run that ended with `outcome`.
int ExitCodeFor(RunOutcome outcome);

// The outcome's name in the log's end line ("installed", "cancelled", ...).
const char* RunOutcomeName(RunOutcome outcome);

// The exit code of a run with the window (1), and of a second instance
// started with the window (0).
constexpr int kWindowRunExitCode = 1;
constexpr int kSecondWindowInstanceExitCode = 0;

}  // namespace installer
