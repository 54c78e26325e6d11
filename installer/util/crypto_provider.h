// The CryptoAPI handles of advapi32 (present since Windows 2000, so the
// installer still loads on XP) in scoped owners, and the verify-only
// provider contexts that hashing and signature checks need. Any thread:
// every function returns a fresh context and the owners are used by one
// thread at a time.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "base/scoped_handle.h"

// SHA-256 came to the RSA and AES provider with XP SP3; the headers show
// the constant only to builds that ask for SP3 or later, and the XP build
// asks for plain XP.
#ifndef CALG_SHA_256
#define CALG_SHA_256 (ALG_CLASS_HASH | ALG_TYPE_ANY | 12)  // ALG_SID_SHA_256
#endif

namespace util {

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

struct CryptKeyTraits {
  typedef HCRYPTKEY Handle;
  static Handle Null() { return 0; }
  static bool IsValid(Handle h) { return h != 0; }
  static bool Close(Handle h) { return CryptDestroyKey(h) != FALSE; }
};

// Declare a hash or key after the provider it came from, so that it is
// destroyed first.
typedef base::ScopedHandle<CryptProviderTraits> ScopedCryptProvider;
typedef base::ScopedHandle<CryptHashTraits> ScopedCryptHash;
typedef base::ScopedHandle<CryptKeyTraits> ScopedCryptKey;

// A verify-only context (CRYPT_VERIFYCONTEXT: no key container is opened or
// created) of the default provider of `provider_type`. Invalid when the
// system has no such provider.
ScopedCryptProvider AcquireVerifyContext(DWORD provider_type);

// The RSA and AES provider (PROV_RSA_AES), the only one with SHA-256 on
// Windows XP SP3. It is asked for by type with no name: XP SP3 calls it
// "... (Prototype)", later systems do not.
ScopedCryptProvider AcquireAesProvider();

// The value of a finished hash (HP_HASHVAL) as lower-case hexadecimal
// digits; empty unless it is exactly `digest_bytes` long. No more data can
// be added to the hash afterwards.
std::string FinishHashHex(HCRYPTHASH hash, DWORD digest_bytes);

}  // namespace util
