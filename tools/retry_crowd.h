// A crowd of installers meeting an outage of the pack servers, simulated
// with the installer's own retry code (net/retry_rule.h, net/retry_random.h)
// and, for comparison, with the fixed delays the parts had before it.
//
// The model: `clients` installers are each in the middle of a four-part
// download when the servers start refusing every connection; each part's
// transfer breaks within that first second (it had brought bytes: its
// first retry is a first one). For `outage_s` seconds every request fails at
// once. From then on the servers answer at most `capacity_per_s` requests
// in each whole second; the requests beyond that in the same second are
// refused and count as failures. A request that is answered starts its part
// downloading again, and the part asks nothing more. Each installer is a
// process of its own: its random source has a seed of its own, shared by
// its four parts, as in the installer.
//
// Time runs in whole milliseconds; a calendar of pending requests per
// millisecond (no delay is longer than the retry rule's cap) keeps each
// request O(1).
//
// Threads: one; SimulateCrowd is a plain function of its settings.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

enum class CrowdRule {
  kFixedDelays,  // each part 500..1999 ms after every failure, for ever
  kRetryRule,    // net::RetryBackoff with the process's random source
};

struct CrowdSettings {
  uint32_t clients = 100000;
  uint32_t outage_s = 300;
  uint32_t capacity_per_s = 20000;
  // Seeds of the installers' random sources are drawn from this.
  uint64_t seed = 1;
  // The simulation ends when every installer downloads again, or this long
  // after the recovery.
  uint32_t max_after_s = 900;
};

struct CrowdResult {
  // Requests that reached the servers in each second since the outage
  // began (refused ones included).
  std::vector<uint64_t> requests_per_s;
  // Requests answered in each second (at most the capacity after the
  // recovery, none before).
  std::vector<uint64_t> answered_per_s;
  // Seconds after the recovery at which each installer had all four parts
  // downloading again (sorted); installers that never did are missing.
  std::vector<double> recovered_after_s;
};

CrowdResult SimulateCrowd(const CrowdSettings& settings, CrowdRule rule);

// The figures printed for one rule.
struct CrowdFigures {
  double outage_mean_per_s = 0;  // requests per second during the outage
  uint64_t peak_per_s = 0;       // most requests in one second after it
  uint64_t p99_per_s = 0;        // 99th percentile of those seconds
  // Seconds from the recovery until 99 % of the installers download all
  // four parts again; negative when they never did in the simulated time.
  double recovery_p99_s = -1;
  double recovery_all_s = -1;  // until all of them did
};

// The figures of `result`; the seconds after the recovery are those up to
// the last installer's recovery, and at least two minutes.
CrowdFigures FiguresOf(const CrowdResult& result,
                       const CrowdSettings& settings);

}  // namespace tools
