#include "net/retry_random.h"

#include <windows.h>

#include "base/lock.h"
#include "installer/util/crypto_provider.h"

namespace net {

namespace {

// splitmix64's finaliser: spreads every input bit over the whole word.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Built on first use (thread-safe static initialisation) and never
// destroyed, so a retry posted during process exit still finds it.
struct ProcessSource {
  base::Lock lock;
  bool seeded = false;
  RetryRandom random{0};
};

ProcessSource& Source() {
  static ProcessSource* source = new ProcessSource();
  return *source;
}

}  // namespace

uint32_t RetryRandom::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  return static_cast<uint32_t>(Mix(state_) >> 32);
}

uint64_t ProcessRetrySeed() {
  uint64_t seed = 0;
  // The system's random source; when it is missing (no provider), the
  // readings below still differ between processes and machines.
  util::ScopedCryptProvider provider =
      util::AcquireVerifyContext(PROV_RSA_FULL);
  uint64_t system = 0;
  if (provider.valid() && CryptGenRandom(provider.get(), sizeof(system),
                                         reinterpret_cast<BYTE*>(&system)))
    seed = system;
  LARGE_INTEGER counter;
  counter.QuadPart = 0;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t readings[] = {
      static_cast<uint64_t>(counter.QuadPart),
      (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime,
      (static_cast<uint64_t>(GetCurrentProcessId()) << 32) |
          GetCurrentThreadId(),
      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&counter)),
  };
  for (uint64_t reading : readings) seed = Mix(seed ^ reading);
  return seed;
}

uint32_t NextRetryRandom() {
  ProcessSource& source = Source();
  base::AutoLock hold(source.lock);
  if (!source.seeded) {
    source.random = RetryRandom(ProcessRetrySeed());
    source.seeded = true;
  }
  return source.random.Next();
}

void SeedRetryRandomForTesting(uint64_t seed) {
  ProcessSource& source = Source();
  base::AutoLock hold(source.lock);
  source.random = RetryRandom(seed);
  source.seeded = true;
}

}  // namespace net
