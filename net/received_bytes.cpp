#include "net/received_bytes.h"

#include <atomic>

namespace net {

namespace {

// 32 bits: lock-free on the i686 build too.
std::atomic<uint32_t> g_received{0};

}  // namespace

void CountReceivedBytes(uint32_t bytes) {
  g_received.fetch_add(bytes, std::memory_order_relaxed);
}

uint32_t ReceivedBytes() { return g_received.load(std::memory_order_relaxed); }

}  // namespace net
