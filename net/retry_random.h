// The random values that spread retry delays (retry_rule.h).
//
// Installers started together must not retry together, so the source is
// seeded once per process from the system's cryptographic random source,
// mixed with the high-resolution counter, the 100 ns system time, the
// process and thread ids and an address; never from a clock of second or
// millisecond grain alone (machines that boot or meet an outage together
// share those). The generator itself is a plain 64-bit mixer: the values
// only need to be spread and unrelated between processes, not secret.
//
// Threads: RetryRandom is a value used by one thread at a time;
// NextRetryRandom() may be called from any thread.
#pragma once

#include <cstdint>

namespace net {

class RetryRandom {
 public:
  // Any seed, 0 included, gives a full-length sequence.
  explicit RetryRandom(uint64_t seed) : state_(seed) {}

  // The next value (splitmix64, upper half).
  uint32_t Next();

 private:
  uint64_t state_;
};

// A seed that differs from process to process and from machine to machine
// (see above). Any thread; reads the operating system each call.
uint64_t ProcessRetrySeed();

// Any thread: the next value of the process's source, seeded by
// ProcessRetrySeed() at the first call.
uint32_t NextRetryRandom();

// Tests: seeds the process's source with `seed` now.
void SeedRetryRandomForTesting(uint64_t seed);

}  // namespace net
