#include "installer/util/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include "installer/util/crypto_provider.h"

namespace util {

namespace {

constexpr size_t kMaxHashedBytes = 259;
constexpr DWORD kDigestBytes = 16;

ScopedCryptHash CreateMd5Hash(HCRYPTPROV provider) {
  HCRYPTHASH hash = 0;
  if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) hash = 0;
  return ScopedCryptHash(hash);
}

}  // namespace

std::string Md5Hex(const std::string& text) {
  // The default RSA provider, as ever: MD5 needs nothing newer.
  ScopedCryptProvider provider = AcquireVerifyContext(PROV_RSA_FULL);
  if (!provider.valid()) return std::string();
  // Declared after the provider: the hash is destroyed first.
  ScopedCryptHash hash = CreateMd5Hash(provider.get());
  if (!hash.valid()) return std::string();
  size_t length = text.size() < kMaxHashedBytes ? text.size() : kMaxHashedBytes;
  const BYTE* input = reinterpret_cast<const BYTE*>(text.data());
  if (!CryptHashData(hash.get(), input, static_cast<DWORD>(length), 0))
    return std::string();
  return FinishHashHex(hash.get(), kDigestBytes);
}

}  // namespace util
