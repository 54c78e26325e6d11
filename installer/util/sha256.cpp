/*
 * Computes SHA-256 with a CryptoAPI hash object, both for a string fed in pieces of at most 64 MiB
 * and for a file read chunk by chunk from offset 0. Sha256OfFile checks the provider before the
 * handle and the cancel flag before each read, and maps each failure to one HashStatus.
 */
#include "installer/util/sha256.h"

#include <memory>

#include "installer/util/crypto_provider.h"

namespace util {

namespace {

constexpr DWORD kSha256Bytes = 32;
constexpr size_t kMaxChunkBytes = 64 * 1024 * 1024;

ScopedCryptHash CreateSha256Hash(HCRYPTPROV provider) {
  HCRYPTHASH hash = 0;
  // A failed create leaves hash at 0, so the returned holder reports invalid.
  if (!CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) hash = 0;
  return ScopedCryptHash(hash);
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  ScopedCryptProvider provider = AcquireAesProvider();
  if (!provider.valid()) return std::string();
  ScopedCryptHash hash = CreateSha256Hash(provider.get());
  if (!hash.valid()) return std::string();
  // CryptHashData takes a DWORD length: feed large inputs in pieces.
  const BYTE* data = reinterpret_cast<const BYTE*>(bytes.data());
  size_t left = bytes.size();
  // An empty input skips the loop, and no data is hashed before finishing.
  while (left > 0) {
    DWORD piece = left > kMaxChunkBytes ? static_cast<DWORD>(kMaxChunkBytes)
                                        : static_cast<DWORD>(left);
    if (!CryptHashData(hash.get(), data, piece, 0)) return std::string();
    data += piece;
    left -= piece;
  }
  return FinishHashHex(hash.get(), kSha256Bytes);
}

const char* HashStatusText(HashStatus status) {
  switch (status) {
    case HashStatus::kOk:
      return "ok";
    case HashStatus::kCancelled:
      return "cancelled";
    case HashStatus::kReadFailed:
      return "read failed";
    case HashStatus::kProviderUnavailable:
      return "no provider";
  }
  return "?";
}

FileHash Sha256OfFile(HANDLE file, const std::atomic<bool>* cancel,
                      size_t chunk) {
  FileHash result;
  if (chunk == 0) chunk = kHashChunkBytes;
  // The cap also keeps the later DWORD cast of chunk exact.
  if (chunk > kMaxChunkBytes) chunk = kMaxChunkBytes;
  ScopedCryptProvider provider = AcquireAesProvider();
  ScopedCryptHash hash;
  if (provider.valid()) hash = CreateSha256Hash(provider.get());
  // The provider is checked before the handle, so a bad handle with no provider reports
  // kProviderUnavailable.
  if (!hash.valid()) {
    result.status = HashStatus::kProviderUnavailable;
    return result;
  }
  // Offset 0 fits the low part alone; INVALID_SET_FILE_POINTER is then an
  // error without doubt.
  if (file == nullptr || file == INVALID_HANDLE_VALUE ||
      SetFilePointer(file, 0, nullptr, FILE_BEGIN) ==
          INVALID_SET_FILE_POINTER) {
    result.status = HashStatus::kReadFailed;
    return result;
  }
  std::unique_ptr<BYTE[]> buffer(new BYTE[chunk]);
  // With a 1 MiB chunk and a 2.5 MiB file, the reads return 1 MiB, 1 MiB and 0.5 MiB, then a read
  // of 0 ends the loop with bytes at 2621440. The cancel flag is checked before each of the four
  // reads.
  for (;;) {
    if (cancel != nullptr && cancel->load()) {
      result.status = HashStatus::kCancelled;
      return result;
    }
    DWORD read = 0;
    if (!ReadFile(file, buffer.get(), static_cast<DWORD>(chunk), &read,
                  nullptr)) {
      result.status = HashStatus::kReadFailed;
      return result;
    }
    if (read == 0) break;
    if (!CryptHashData(hash.get(), buffer.get(), read, 0)) {
      result.status = HashStatus::kProviderUnavailable;
      return result;
    }
    result.bytes += read;
  }
  result.hex = FinishHashHex(hash.get(), kSha256Bytes);
  result.status =
      result.hex.empty() ? HashStatus::kProviderUnavailable : HashStatus::kOk;
  return result;
}

}  // namespace util
