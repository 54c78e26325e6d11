/*
 * Tests the verdict table on hand-made hashes. On a real file in a test folder, it checks that
 * HoldAndCheckDigest leaves the file held whatever the verdict, so that it cannot be rewritten,
 * deleted or moved until released. It also checks that a missing file gives kUnreadable with
 * nothing held.
 */
#include "installer/pack_digest.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "testing/test_folder.h"

namespace installer {
namespace {

// SHA-256 of "abc" (FIPS 180-2, appendix B.1).
const char kAbc[] =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(PackDigestTest, JudgeTable) {
  // Builds a FileHash with only status and hex set; JudgeDigest reads nothing else.
  const auto hash = [](util::HashStatus status, const char* hex) {
    util::FileHash h;
    h.status = status;
    h.hex = hex;
    return h;
  };
  const struct {
    util::FileHash hash;
    std::string expected;
    DigestCheck check;
  } cases[] = {
      {hash(util::HashStatus::kOk, kAbc), kAbc, DigestCheck::kMatch},
      {hash(util::HashStatus::kOk, kAbc), std::string(64, '0'),
       DigestCheck::kMismatch},
      // Nothing to check: an unsigned answer that named no digest.
      {hash(util::HashStatus::kReadFailed, ""), "", DigestCheck::kMatch},
      {hash(util::HashStatus::kReadFailed, ""), kAbc, DigestCheck::kUnreadable},
      {hash(util::HashStatus::kCancelled, ""), kAbc, DigestCheck::kUnreadable},
      {hash(util::HashStatus::kProviderUnavailable, ""), kAbc,
       DigestCheck::kUnreadable},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.check, JudgeDigest(c.hash, c.expected))
        << util::HashStatusText(c.hash.status) << " " << c.expected;
  }
}

// The checked file stays held: until it is released, nobody can replace
// it with other bytes, whatever the verdict.
TEST(PackDigestTest, HoldsTheCheckedFile) {
  TestFolder folder;
  const std::wstring pack = folder.Child(L"pack.7z");
  ASSERT_TRUE(WriteTestFile(pack, "abc"));
  const struct {
    std::string expected;
    DigestCheck check;
  } cases[] = {
      {kAbc, DigestCheck::kMatch},
      {std::string(64, 'f'), DigestCheck::kMismatch},
      {"", DigestCheck::kMatch},
  };
  for (const auto& c : cases) {
    util::HeldFile held;
    // Each case holds with a fresh HeldFile. The file holds "abc", so kAbc matches, 64 'f's
    // mismatch, and an empty text matches without hashing.
    EXPECT_EQ(c.check, HoldAndCheckDigest(pack, c.expected, "pack", &held))
        << c.expected;
    ASSERT_TRUE(held.held());
    // The write, delete and move must each fail while the file is held. Reading "abc" after
    // Release shows that none of them took effect.
    EXPECT_FALSE(WriteTestFile(pack, "xyz")) << c.expected;
    EXPECT_FALSE(DeleteFileW(pack.c_str())) << c.expected;
    EXPECT_FALSE(MoveFileW(pack.c_str(), folder.Child(L"moved.7z").c_str()));
    held.Release();
    EXPECT_EQ("abc", ReadTestFile(pack));
  }
  util::HeldFile held;
  // An absent file cannot be held, so no hash is taken and `held` stays empty.
  EXPECT_EQ(
      DigestCheck::kUnreadable,
      HoldAndCheckDigest(folder.Child(L"absent.7z"), kAbc, "pack", &held));
  EXPECT_FALSE(held.held());
}

}  // namespace
}  // namespace installer
