// retry_sim: what a crowd of installers does to the pack servers during and
// after an outage, with the installer's retry rule and with the fixed part
// delays it had before (tools/retry_crowd.h has the model). The script
// tools/retry_sim runs it under wine and prints and plots the figures.
//
//   retry_sim.exe [--clients N] [--outage-s T] [--capacity C] [--seed S]
//                 [--series FILE]
//   retry_sim.exe --delays N
//
// Output, one line per rule ("fixed", then "rule"):
//   rule=NAME outage_mean_per_s=R peak_per_s=P p99_per_s=Q
//     recovery_p99_s=S recovery_all_s=A
// (on one line; seconds are -1 when the crowd did not recover in the
// simulated time). --series writes "second fixed rule" lines: the requests
// that reached the servers in each second since the outage began.
//
// --delays N prints the first N delays (ms) this process's own random
// source gives one transfer that keeps failing without progress: two
// processes started together must print different ones
// (tools/retry_sim_test.py).

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

#include "net/retry_random.h"
#include "net/retry_rule.h"
#include "tools/retry_crowd.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: retry_sim [--clients N] [--outage-s T] [--capacity C] "
               "[--seed S] [--series FILE] | --delays N\n");
  return 2;
}

bool ReadCount(const wchar_t* text, uint64_t* value) {
  if (!text || !*text) return false;
  wchar_t* end = nullptr;
  const unsigned long long n = std::wcstoull(text, &end, 10);
  if (*end != L'\0' || !std::iswdigit(text[0])) return false;
  *value = n;
  return true;
}

int PrintDelays(uint64_t count) {
  net::RetryBackoff backoff;
  for (uint64_t i = 0; i < count; ++i)
    std::printf("%s%lu", i ? " " : "",
                static_cast<unsigned long>(
                    backoff.NextDelayMs(false, 0, net::NextRetryRandom())));
  std::printf("\n");
  return 0;
}

void PrintFigures(const char* name, const tools::CrowdFigures& f) {
  std::printf(
      "rule=%s outage_mean_per_s=%.1f peak_per_s=%llu p99_per_s=%llu "
      "recovery_p99_s=%.3f recovery_all_s=%.3f\n",
      name, f.outage_mean_per_s, static_cast<unsigned long long>(f.peak_per_s),
      static_cast<unsigned long long>(f.p99_per_s), f.recovery_p99_s,
      f.recovery_all_s);
}

bool WriteSeries(const std::wstring& path, const tools::CrowdResult& fixed,
                 const tools::CrowdResult& rule) {
  FILE* out = _wfopen(path.c_str(), L"w");
  if (!out) return false;
  const size_t seconds =
      fixed.requests_per_s.size() > rule.requests_per_s.size()
          ? fixed.requests_per_s.size()
          : rule.requests_per_s.size();
  for (size_t s = 0; s < seconds; ++s) {
    std::fprintf(
        out, "%u %llu %llu\n", static_cast<unsigned>(s),
        static_cast<unsigned long long>(
            s < fixed.requests_per_s.size() ? fixed.requests_per_s[s] : 0),
        static_cast<unsigned long long>(
            s < rule.requests_per_s.size() ? rule.requests_per_s[s] : 0));
  }
  return std::fclose(out) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  tools::CrowdSettings settings;
  std::wstring series;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    const wchar_t* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t n = 0;
    if (arg == L"--delays") {
      return ReadCount(value, &n) ? PrintDelays(n) : Usage();
    } else if (arg == L"--series" && value) {
      series = value;
    } else if (arg == L"--seed" && ReadCount(value, &n)) {
      settings.seed = n;
    } else if (ReadCount(value, &n) && n > 0 && n < 100000000) {
      if (arg == L"--clients")
        settings.clients = static_cast<uint32_t>(n);
      else if (arg == L"--outage-s")
        settings.outage_s = static_cast<uint32_t>(n);
      else if (arg == L"--capacity")
        settings.capacity_per_s = static_cast<uint32_t>(n);
      else
        return Usage();
    } else {
      return Usage();
    }
    ++i;
  }
  const tools::CrowdResult fixed =
      tools::SimulateCrowd(settings, tools::CrowdRule::kFixedDelays);
  const tools::CrowdResult rule =
      tools::SimulateCrowd(settings, tools::CrowdRule::kRetryRule);
  PrintFigures("fixed", tools::FiguresOf(fixed, settings));
  PrintFigures("rule", tools::FiguresOf(rule, settings));
  if (!series.empty() && !WriteSeries(series, fixed, rule)) {
    std::fprintf(stderr, "cannot write %ls\n", series.c_str());
    return 1;
  }
  return 0;
}
