// RSASSA-PKCS1-v1_5 signatures over SHA-256, checked with the CryptoAPI's
// RSA and AES provider against a public key in CryptoAPI PUBLICKEYBLOB form
// (the build writes the answer keys so: server/answer_keys.py). Any thread.
#pragma once

#include <string>

namespace util {

enum class RsaVerifyResult {
  kGood,
  kBadSignature,  // wrong length, or does not match the message and key
  kBadKey,        // not an RSA PUBLICKEYBLOB, or the provider refused it
  kNoProvider,    // no provider with SHA-256 (or it failed to hash)
};

// True when `blob` has the shape of an RSA PUBLICKEYBLOB of 2048 or 3072
// bits: BLOBHEADER {PUBLICKEYBLOB, version 2, reserved 0, CALG_RSA_KEYX or
// CALG_RSA_SIGN}, RSAPUBKEY {"RSA1", bit length, non-zero exponent} and
// exactly bitlen / 8 bytes of modulus. Says nothing of the numbers.
bool IsRsaPublicKeyBlob(const std::string& blob);

// Checks `signature` (big-endian, as openssl and the server write it;
// reversed here for the CryptoAPI, which wants little-endian) of `message`
// against `public_key_blob`. A blob that fails IsRsaPublicKeyBlob is kBadKey
// without asking the provider; a signature whose length differs from the
// modulus is kBadSignature.
RsaVerifyResult VerifyRsaSha256(const std::string& public_key_blob,
                                const std::string& message,
                                const std::string& signature);

}  // namespace util
