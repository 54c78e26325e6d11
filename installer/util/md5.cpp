#include "installer/util/md5.h"

#include <windows.h>
#include <wincrypt.h>

namespace util {

namespace {

constexpr size_t kMaxHashedBytes = 259;
constexpr DWORD kDigestBytes = 16;

// A verify-only context of the default RSA provider: no key container is
// opened or created, which is all hashing needs.
class ScopedProvider {
 public:
  ScopedProvider() {
    if (!CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
      handle_ = 0;
  }
  ~ScopedProvider() {
    if (handle_ != 0) CryptReleaseContext(handle_, 0);
  }
  ScopedProvider(const ScopedProvider&) = delete;
  ScopedProvider& operator=(const ScopedProvider&) = delete;
  HCRYPTPROV get() const { return handle_; }

 private:
  HCRYPTPROV handle_ = 0;
};

class ScopedHash {
 public:
  explicit ScopedHash(HCRYPTPROV provider) {
    if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &handle_)) handle_ = 0;
  }
  ~ScopedHash() {
    if (handle_ != 0) CryptDestroyHash(handle_);
  }
  ScopedHash(const ScopedHash&) = delete;
  ScopedHash& operator=(const ScopedHash&) = delete;
  HCRYPTHASH get() const { return handle_; }

 private:
  HCRYPTHASH handle_ = 0;
};

}  // namespace

std::string Md5Hex(const std::string& text) {
  ScopedProvider provider;
  if (provider.get() == 0) return std::string();
  ScopedHash hash(provider.get());
  if (hash.get() == 0) return std::string();
  size_t length = text.size() < kMaxHashedBytes ? text.size() : kMaxHashedBytes;
  const BYTE* input = reinterpret_cast<const BYTE*>(text.data());
  if (!CryptHashData(hash.get(), input, static_cast<DWORD>(length), 0)) return std::string();
  BYTE digest[kDigestBytes];
  DWORD size = kDigestBytes;
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0) || size != kDigestBytes)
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
