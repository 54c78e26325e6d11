// SHA-256 through the CryptoAPI's RSA and AES provider (crypto_provider.h):
// of bytes in memory, and of a whole open file read in chunks so that a
// cancel request is seen within one chunk. Any thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace util {

// 64 lower-case hexadecimal digits, or an empty string when the provider
// cannot be used.
std::string Sha256Hex(const std::string& bytes);

constexpr size_t kHashChunkBytes = 1024 * 1024;

enum class HashStatus { kOk, kCancelled, kReadFailed, kProviderUnavailable };

// A short word for the log: "ok", "cancelled", "read failed", "no provider".
const char* HashStatusText(HashStatus status);

struct FileHash {
  HashStatus status = HashStatus::kReadFailed;
  std::string hex;     // 64 lower-case hex digits; empty unless kOk
  uint64_t bytes = 0;  // bytes hashed (all of the file when kOk)
};

// Hashes `file` (opened with GENERIC_READ; the caller keeps the handle) from
// offset 0 to its end, `chunk` bytes per read (0 means kHashChunkBytes;
// capped at 64 MiB). Moves the file pointer: nobody else may use the handle
// meanwhile, and the pointer is left where the last read stopped.
// `cancel` (may be null; the caller keeps it) is read before every chunk:
// true there gives kCancelled. A file that cannot be positioned or read
// gives kReadFailed.
FileHash Sha256OfFile(HANDLE file, const std::atomic<bool>* cancel,
                      size_t chunk = kHashChunkBytes);

}  // namespace util
