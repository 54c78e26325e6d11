/*
 * Checks RSA SHA-256 signatures in CryptoAPI form. The key blob's header is checked for shape by
 * hand first; then the key is imported, the message hashed and the reversed signature verified,
 * with each failure mapped to one result kind.
 */
#include "installer/util/rsa_verify.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

#include "installer/util/crypto_provider.h"

namespace util {

namespace {

constexpr DWORD kRsa1Magic = 0x31415352;  // "RSA1"
// 20 bytes: an 8-byte BLOBHEADER and then a 12-byte RSAPUBKEY, after which the modulus follows.
constexpr size_t kHeaderBytes = sizeof(BLOBHEADER) + sizeof(RSAPUBKEY);

}  // namespace

bool IsRsaPublicKeyBlob(const std::string& blob) {
  if (blob.size() < kHeaderBytes) return false;
  BLOBHEADER header;
  RSAPUBKEY key;
  // memcpy rather than a cast of the string's bytes, which need not be aligned for these structs.
  std::memcpy(&header, blob.data(), sizeof(header));
  std::memcpy(&key, blob.data() + sizeof(header), sizeof(key));
  if (header.bType != PUBLICKEYBLOB || header.bVersion != CUR_BLOB_VERSION ||
      header.reserved != 0 ||
      (header.aiKeyAlg != CALG_RSA_KEYX && header.aiKeyAlg != CALG_RSA_SIGN))
    return false;
  if (key.magic != kRsa1Magic || key.pubexp == 0) return false;
  if (key.bitlen != 2048 && key.bitlen != 3072) return false;
  // Only the modulus may follow: a 2048-bit key needs exactly 20 + 256 = 276 bytes, and one byte
  // more or less fails.
  return blob.size() == kHeaderBytes + key.bitlen / 8;
}

RsaVerifyResult VerifyRsaSha256(const std::string& public_key_blob,
                                const std::string& message,
                                const std::string& signature) {
  if (!IsRsaPublicKeyBlob(public_key_blob)) return RsaVerifyResult::kBadKey;
  RSAPUBKEY shape;
  std::memcpy(&shape, public_key_blob.data() + sizeof(BLOBHEADER),
              sizeof(shape));
  // The shape check has already passed, so this length is 256 or 384 bytes.
  if (signature.size() != shape.bitlen / 8)
    return RsaVerifyResult::kBadSignature;

  // The blob's shape was checked without any provider, so a malformed key gives kBadKey even where
  // no provider is available.
  ScopedCryptProvider provider = AcquireAesProvider();
  if (!provider.valid()) return RsaVerifyResult::kNoProvider;
  ScopedCryptKey key;
  if (!CryptImportKey(
          provider.get(), reinterpret_cast<const BYTE*>(public_key_blob.data()),
          static_cast<DWORD>(public_key_blob.size()), 0, 0, key.Receive()))
    return RsaVerifyResult::kBadKey;
  ScopedCryptHash hash;
  if (!CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.Receive()))
    return RsaVerifyResult::kNoProvider;
  // Answers are small (a few KiB); one call takes them whole.
  if (message.size() > 0x7FFFFFFF ||
      !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(message.data()),
                     static_cast<DWORD>(message.size()), 0))
    return RsaVerifyResult::kNoProvider;
  // The CryptoAPI reads the signature as a little-endian number.
  std::vector<BYTE> reversed(signature.rbegin(), signature.rend());
  if (!CryptVerifySignatureW(hash.get(), reversed.data(),
                             static_cast<DWORD>(reversed.size()), key.get(),
                             nullptr, 0))
    return RsaVerifyResult::kBadSignature;
  return RsaVerifyResult::kGood;
}

}  // namespace util
