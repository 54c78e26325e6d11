/*
 * Wraps CryptoAPI verify contexts in scoped owners and turns a finished hash into lower-case hex;
 * a failed acquire yields an invalid owner.
 */
#include "installer/util/crypto_provider.h"

namespace util {

ScopedCryptProvider AcquireVerifyContext(DWORD provider_type) {
  HCRYPTPROV provider = 0;
  // On failure the handle is reset to 0, so the owner is invalid and never released.
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, provider_type,
                            CRYPT_VERIFYCONTEXT))
    provider = 0;
  return ScopedCryptProvider(provider);
}

ScopedCryptProvider AcquireAesProvider() {
  return AcquireVerifyContext(PROV_RSA_AES);
}

std::string FinishHashHex(HCRYPTHASH hash, DWORD digest_bytes) {
  BYTE digest[64];
  DWORD size = sizeof(digest);
  // Requested lengths beyond the 64-byte buffer are refused before the call.
  if (digest_bytes > sizeof(digest) ||
      !CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) ||
      size != digest_bytes)
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (DWORD i = 0; i < size; ++i) {
    // High nibble first: 0xA7 gives "a7".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace util
