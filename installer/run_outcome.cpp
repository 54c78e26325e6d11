#include "installer/run_outcome.h"

namespace installer {

namespace {

struct OutcomeRow {
  RunOutcome outcome;
  int code;
  const char* name;
};

// The table of run_outcome.h.
constexpr OutcomeRow kOutcomes[] = {
    {RunOutcome::kInstalled, 0, "installed"},
    {RunOutcome::kNotStarted, 1, "not started"},
    {RunOutcome::kRequirementFailed, 2, "requirement failed"},
    {RunOutcome::kServerFailed, 3, "server failed"},
    {RunOutcome::kDownloadFailed, 4, "download failed"},
    {RunOutcome::kInstallFailed, 5, "install failed"},
    {RunOutcome::kCancelled, 6, "cancelled"},
    {RunOutcome::kOldDataKept, 7, "old data kept"},
};

const OutcomeRow& RowOf(RunOutcome outcome) {
  for (const OutcomeRow& row : kOutcomes)
    if (row.outcome == outcome) return row;
  // Every enumerator has its row (the test walks them all); an unknown
  // value counts as cancelled, never as installed.
  return kOutcomes[6];
}

}  // namespace

int ExitCodeFor(RunOutcome outcome) { return RowOf(outcome).code; }

const char* RunOutcomeName(RunOutcome outcome) { return RowOf(outcome).name; }

}  // namespace installer
