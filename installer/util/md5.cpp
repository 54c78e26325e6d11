#include "installer/util/md5.h"

#include <windows.h>
#include <wincrypt.h>

#include "base/scoped_handle.h"

namespace util {

namespace {

constexpr size_t kMaxHashedBytes = 259;
constexpr DWORD kDigestBytes = 16;

struct CryptProviderTraits {
  typedef HCRYPTPROV Handle;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static bool Close(Handle h) { return CryptReleaseContext(h, 0) != FALSE; }
};

struct CryptHashTraits {
  typedef HCRYPTHASH Handle;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static bool Close(Handle h) { return CryptDestroyHash(h) != FALSE; }
};

// A verify-only context of the default RSA provider: no key container is
// opened or created, which is all hashing needs.
base::ScopedHandle<CryptProviderTraits> AcquireProvider() {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT))
    provider = 0;
  return base::ScopedHandle<CryptProviderTraits>(provider);
}

base::ScopedHandle<CryptHashTraits> CreateMd5Hash(HCRYPTPROV provider) {
  HCRYPTHASH hash = 0;
  if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) hash = 0;
  return base::ScopedHandle<CryptHashTraits>(hash);
}

}  // namespace

std::string Md5Hex(const std::string& text) {
  base::ScopedHandle<CryptProviderTraits> provider = AcquireProvider();
  if (!provider.valid()) return std::string();
  // Declared after the provider: the hash is destroyed first.
  base::ScopedHandle<CryptHashTraits> hash = CreateMd5Hash(provider.get());
  if (!hash.valid()) return std::string();
  size_t length = text.size() < kMaxHashedBytes ? text.size() : kMaxHashedBytes;
  const BYTE* input = reinterpret_cast<const BYTE*>(text.data());
  if (!CryptHashData(hash.get(), input, static_cast<DWORD>(length), 0))
    return std::string();
  BYTE digest[kDigestBytes];
  DWORD size = kDigestBytes;
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0) ||
      size != kDigestBytes)
    return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (BYTE byte : digest) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
  }
  return out;
}

}  // namespace util
