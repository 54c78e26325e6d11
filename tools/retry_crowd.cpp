#include "tools/retry_crowd.h"

#include <algorithm>
#include <cmath>

#include "net/retry_random.h"
#include "net/retry_rule.h"

namespace tools {

namespace {

constexpr int kParts = 4;
// Longer than any delay: a request is never filed a whole turn ahead.
constexpr uint32_t kCalendarMs = 32768;
static_assert(kCalendarMs > net::kRetryCapMs, "the calendar must hold a cap");
// Seconds after the recovery that the rate figures cover at least.
constexpr uint32_t kRateWindowS = 120;

// The fixed delays the parts had before the retry rule: r mod 2000, raised
// by 500 when below 500 (500..1999 ms). Here for comparison only.
uint32_t FixedDelayMs(uint32_t random) {
  uint32_t delay = random % 2000;
  if (delay < 500) delay += 500;
  return delay;
}

}  // namespace

CrowdResult SimulateCrowd(const CrowdSettings& settings, CrowdRule rule) {
  const uint32_t clients = settings.clients;
  const uint32_t parts = clients * kParts;
  // One source per installer, seeded apart as processes are.
  net::RetryRandom seeds(settings.seed);
  std::vector<net::RetryRandom> random;
  random.reserve(clients);
  for (uint32_t c = 0; c < clients; ++c)
    random.emplace_back((static_cast<uint64_t>(seeds.Next()) << 32) |
                        seeds.Next());
  std::vector<net::RetryBackoff> backoff(parts);
  std::vector<uint8_t> downloading(clients, 0);
  std::vector<std::vector<uint32_t>> calendar(kCalendarMs);
  uint64_t pending = 0;

  auto fail = [&](uint32_t part, uint64_t now, bool progressed) {
    const uint32_t r = random[part / kParts].Next();
    const uint32_t delay = rule == CrowdRule::kFixedDelays
                               ? FixedDelayMs(r)
                               : backoff[part].NextDelayMs(progressed, 0, r);
    calendar[(now + delay) % kCalendarMs].push_back(part);
    ++pending;
  };

  // The outage begins: every transfer breaks within the first second,
  // after it had brought bytes.
  net::RetryRandom breaks(settings.seed ^ 0x5DEECE66Dull);
  for (uint32_t part = 0; part < parts; ++part)
    fail(part, breaks.Next() % 1000, true);

  CrowdResult result;
  const uint64_t recovery_ms = uint64_t{settings.outage_s} * 1000;
  const uint64_t end_ms = recovery_ms + uint64_t{settings.max_after_s} * 1000;
  for (uint64_t now = 0; pending > 0 && now < end_ms; ++now) {
    std::vector<uint32_t>& due = calendar[now % kCalendarMs];
    const size_t second = static_cast<size_t>(now / 1000);
    if (result.requests_per_s.size() <= second) {
      result.requests_per_s.resize(second + 1, 0);
      result.answered_per_s.resize(second + 1, 0);
    }
    // Every delay is at least 500 ms, so nothing is filed into `due` while
    // it is read.
    for (uint32_t part : due) {
      --pending;
      ++result.requests_per_s[second];
      if (now >= recovery_ms &&
          result.answered_per_s[second] < settings.capacity_per_s) {
        ++result.answered_per_s[second];
        if (++downloading[part / kParts] == kParts)
          result.recovered_after_s.push_back((now - recovery_ms) / 1000.0);
        continue;
      }
      fail(part, now, false);
    }
    due.clear();
  }
  return result;
}

CrowdFigures FiguresOf(const CrowdResult& result,
                       const CrowdSettings& settings) {
  CrowdFigures f;
  const size_t outage = settings.outage_s;
  uint64_t during = 0;
  for (size_t s = 0; s < outage && s < result.requests_per_s.size(); ++s)
    during += result.requests_per_s[s];
  f.outage_mean_per_s = outage ? static_cast<double>(during) / outage : 0;

  const std::vector<double>& recovered = result.recovered_after_s;
  const size_t wanted = static_cast<size_t>(
      std::ceil(0.99 * static_cast<double>(settings.clients)));
  if (wanted > 0 && recovered.size() >= wanted)
    f.recovery_p99_s = recovered[wanted - 1];
  if (!recovered.empty() && recovered.size() == settings.clients)
    f.recovery_all_s = recovered.back();

  size_t window = kRateWindowS;
  if (f.recovery_all_s >= 0 && f.recovery_all_s + 1 > window)
    window = static_cast<size_t>(f.recovery_all_s) + 1;
  std::vector<uint64_t> after;
  for (size_t s = outage; s < outage + window; ++s)
    after.push_back(s < result.requests_per_s.size() ? result.requests_per_s[s]
                                                     : 0);
  std::sort(after.begin(), after.end());
  if (!after.empty()) {
    f.peak_per_s = after.back();
    const size_t rank = static_cast<size_t>(
        std::ceil(0.99 * static_cast<double>(after.size())));
    f.p99_per_s = after[rank - 1];
  }
  return f;
}

}  // namespace tools
