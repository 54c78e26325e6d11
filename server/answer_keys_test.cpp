#include "server/answer_keys.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "installer/util/rsa_verify.h"
#include "testing/test_folder.h"
#include "testing/wine_path.h"

namespace server {
namespace {

uint32_t BitLength(const std::string& blob) {
  uint32_t bits = 0;
  std::memcpy(&bits, blob.data() + 12, sizeof(bits));
  return bits;
}

// The test keys as the build compiled them from the deployment data, and
// as testing/make_signature_fixtures.py made them from the private keys
// with openssl: two roads to the same bytes.
TEST(AnswerKeysTest, TestHostsHaveBothTestKeys) {
  const std::wstring fixtures =
      testing_support::WindowsPathOf(QIV_SIGNATURE_FIXTURES);
  std::vector<std::string> blobs = AnswerKeyBlobs(true);
  ASSERT_EQ(2u, blobs.size());
  const struct {
    uint32_t bits;
    const wchar_t* fixture;
  } expected[] = {{2048, L"\\key1.blob"}, {3072, L"\\key2.blob"}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(util::IsRsaPublicKeyBlob(blobs[i])) << "key " << i + 1;
    EXPECT_EQ(expected[i].bits, BitLength(blobs[i])) << "key " << i + 1;
    EXPECT_EQ(std::string("\x06\x02\x00\x00\x00\xa4\x00\x00RSA1", 12),
              blobs[i].substr(0, 12));
    EXPECT_EQ(ReadTestFile(fixtures + expected[i].fixture), blobs[i]);
  }
}

// The production list is its own: a test key there would let anybody with
// the test keys sign answers for every installer.
TEST(AnswerKeysTest, ProductionHasOneKeyOfItsOwn) {
  std::vector<std::string> blobs = AnswerKeyBlobs(false);
  ASSERT_EQ(1u, blobs.size());
  EXPECT_TRUE(util::IsRsaPublicKeyBlob(blobs[0]));
  for (const std::string& test_key : AnswerKeyBlobs(true))
    EXPECT_NE(test_key, blobs[0]);
}

}  // namespace
}  // namespace server
