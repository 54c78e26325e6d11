// A process-wide count of the bytes that every transfer has received: the
// unattended run's time-out watches it ("retries go on while bytes
// arrive"), whichever transfer they belong to.
//
// The count wraps at 2^32; only whether it moved matters. Any thread.
#pragma once

#include <cstdint>

namespace net {

// Adds `bytes` to the count. Called by the transfer for every read.
void CountReceivedBytes(uint32_t bytes);

// The count so far.
uint32_t ReceivedBytes();

}  // namespace net
