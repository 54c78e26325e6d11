/*
 * Tests signature checks against fixed key, message and signature files. A table of good pairs,
 * single-bit and length changes, swapped keys and malformed blobs gives the result each must
 * produce. A second table of hand-edited key blobs exercises the shape check alone.
 */
#include "installer/util/rsa_verify.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace util {
namespace {

// Fixed vectors of testing/make_signature_fixtures.py (openssl signatures).
std::string Fixture(const char* name) {
  return ReadTestFile(testing_support::WindowsPathOf(QIV_SIGNATURE_FIXTURES) +
                      L"\\" + std::wstring(name, name + strlen(name)));
}

// Takes the string by value, so the caller's copy stays unchanged; XOR with 1 flips the lowest bit
// of one byte.
std::string FlipBit(std::string bytes, size_t index) {
  bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
  return bytes;
}

TEST(RsaVerifyTest, FixedVectors) {
  const std::string key1 = Fixture("key1.blob");
  const std::string key2 = Fixture("key2.blob");
  const std::string other = Fixture("other.blob");
  const std::string message = Fixture("package.msg");
  const std::string sig1 = Fixture("package_key1.sig");
  const std::string sig2 = Fixture("package_key2.sig");
  const std::string sig_other = Fixture("package_other.sig");
  // The fixture sizes match the key lengths: 2048 / 8 = 256 and 3072 / 8 = 384 bytes.
  ASSERT_EQ(256u, sig1.size());
  ASSERT_EQ(384u, sig2.size());
  ASSERT_FALSE(message.empty());

  const struct {
    const char* name;
    std::string key, message, signature;
    RsaVerifyResult expected;
  } cases[] = {
      {"key 1 (2048)", key1, message, sig1, RsaVerifyResult::kGood},
      {"key 2 (3072)", key2, message, sig2, RsaVerifyResult::kGood},
      {"other key's own", other, message, sig_other, RsaVerifyResult::kGood},
      {"bit flipped in the body", key1, FlipBit(message, message.size() - 2),
       sig1, RsaVerifyResult::kBadSignature},
      {"bit flipped in the sign value", key1, FlipBit(message, 14), sig1,
       RsaVerifyResult::kBadSignature},
      {"bit flipped in the signature", key1, message, FlipBit(sig1, 100),
       RsaVerifyResult::kBadSignature},
      {"wrong key", other, message, sig1, RsaVerifyResult::kBadSignature},
      {"signed by another key", key1, message, sig_other,
       RsaVerifyResult::kBadSignature},
      {"signature of the other size", key1, message, sig2,
       RsaVerifyResult::kBadSignature},
      {"truncated signature", key1, message, sig1.substr(1),
       RsaVerifyResult::kBadSignature},
      {"empty signature", key1, message, "", RsaVerifyResult::kBadSignature},
      {"message with a byte more", key1, message + "\n", sig1,
       RsaVerifyResult::kBadSignature},
      {"truncated blob", key1.substr(0, key1.size() - 1), message, sig1,
       RsaVerifyResult::kBadKey},
      {"garbage blob", std::string(key1.size(), 'x'), message, sig1,
       RsaVerifyResult::kBadKey},
      {"empty blob", "", message, sig1, RsaVerifyResult::kBadKey},
  };
  // Length mismatches, such as the 384-byte signature on the 2048-bit key, are kBadSignature
  // before any provider is asked; the blob cases stop at the shape check.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, VerifyRsaSha256(c.key, c.message, c.signature))
        << c.name;
}

TEST(RsaVerifyTest, BlobShape) {
  const std::string key1 = Fixture("key1.blob");
  const std::string key2 = Fixture("key2.blob");
  // Copies key 1 and overwrites one byte. The offsets follow the blob layout: BLOBHEADER bytes 0–7
  // (type, version, reserved, algorithm), then the RSAPUBKEY magic at 8–11, bit length at 12–15
  // and exponent at 16–19.
  auto with_byte = [&](size_t index, char value) {
    std::string blob = key1;
    blob[index] = value;
    return blob;
  };
  // Byte 13 is the second byte of the little-endian bit length, so key 1's 0x800 (2048) becomes
  // 0x400 (1024). Resizing to 20 + 128 bytes makes the modulus length match, so only the
  // bit-length rule rejects it.
  std::string bits1024 = with_byte(13, 0x04);  // bitlen 0x400, modulus cut
  bits1024.resize(20 + 128);
  const struct {
    const char* name;
    std::string blob;
    bool expected;
  } cases[] = {
      {"key 1", key1, true},
      {"key 2", key2, true},
      {"signature key algorithm", with_byte(5, 0x24), true},  // CALG_RSA_SIGN
      {"private key blob type", with_byte(0, 0x07), false},
      {"version 1", with_byte(1, 0x01), false},
      {"reserved bits", with_byte(2, 0x01), false},
      {"magic RSA2", with_byte(11, '2'), false},
      {"zero exponent", with_byte(16, 0).replace(17, 2, 2, '\0'), false},
      {"1024 bits", bits1024, false},
      {"a byte more", key1 + '\0', false},
      {"header only", key1.substr(0, 20), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, IsRsaPublicKeyBlob(c.blob)) << c.name;
}

}  // namespace
}  // namespace util
