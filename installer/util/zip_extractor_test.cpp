/*
 * Tests ExtractZipToFolder and the rules it exposes against fixture archives. Each fixture test
 * gets a fresh work folder holding install\bin, extracts into bin and checks the resulting tree
 * (ListTree), file contents, attributes, write times and the process-wide last error. The hostile
 * archives share one parameterized test, which requires that extraction stops after the first
 * item. The ZipItemRulesTest cases call ZipItemAttributes, ParseZipUnixTimes and
 * ResolveZipItemPath directly on hand-built inputs, with no fixture folder.
 */
#include "installer/util/zip_extractor.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "installer/util/file_util.h"
#include "installer/util/held_file.h"
#include "testing/extract_test_util.h"

namespace util {

namespace {

// The resource pack's layout: extracted into <install>\bin, confined to
// <install>.
class ZipExtractorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixture archives come from a folder supplied from outside; without it, each fixture test
    // stops here rather than failing later on a missing archive.
    ASSERT_FALSE(FixtureFolder().empty())
        << "run through testing/archive_fixtures.py (QIV_ARCHIVE_FIXTURES)";
    // A new work folder per test lets ListTree(work_) in the hostile test see only what that test
    // created.
    work_ = NewWorkFolder();
    install_ = work_ + L"\\install";
    bin_ = install_ + L"\\bin";
    // Both folders must exist: the target folder must already exist, and the confinement must be
    // an existing folder.
    ASSERT_TRUE(CreateDirectoryW(install_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(bin_.c_str(), nullptr));
  }

  std::wstring work_, install_, bin_;
};

// Packs the last write time into one 64-bit count of 100 ns units, the unit that FileTimeOfUnix
// produces. It returns 0 when the attributes can't be read, so a missing file just fails the
// comparison.
uint64_t WriteTimeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return 0;
  return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// 11644473600 is the number of seconds between the FILETIME and Unix epochs, and 10000000 is the
// number of 100 ns ticks per second; for example, 1000000000 becomes 12644473600 * 10000000 =
// 126444736000000000.
uint64_t FileTimeOfUnix(uint32_t seconds) {
  return (seconds + 11644473600ull) * 10000000ull;
}

TEST_F(ZipExtractorTest, ExtractsItemsWithFoldersAttributesAndTimes) {
  // A read-only file of an earlier install is overwritten.
  ASSERT_TRUE(WriteWholeFile(bin_ + L"\\ro.txt", "old"));
  // The existing copy is made read-only so the test shows the extractor can replace it.
  SetFileAttributesW((bin_ + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);

  ASSERT_TRUE(ExtractZipToFolder(Fixture(L"pack.zip"), bin_, install_));
  EXPECT_EQ(kZipOk, GetLastZipError());

  EXPECT_EQ(
      L"bin\\\nbin\\dos.txt\nbin\\ro.txt\nbin\\sub\\\nbin\\sub\\deep\\\n"
      L"bin\\sub\\deep\\file.txt\nbin\\unix\\\nbin\\unix\\x.txt\n"
      L"bin\\ut.txt\nbin\\\u540d\u5b57.txt\nup.txt\n",
      ListTree(install_));
  EXPECT_EQ("read-only item\n", ReadWholeFile(bin_ + L"\\ro.txt"));
  EXPECT_EQ("one level up\n", ReadWholeFile(install_ + L"\\up.txt"));
  // The item with a non-ASCII name must be found under its wide name, and its content is compared
  // as raw bytes.
  EXPECT_EQ("\xe4\xb8\xad\xe6\x96\x87\n",
            ReadWholeFile(bin_ + L"\\\u540d\u5b57.txt"));
  std::string deep;
  // 100 lines of 10 bytes each, 1000 bytes in all.
  for (int i = 0; i < 100; ++i) deep += "deep file\n";
  EXPECT_EQ(deep, ReadWholeFile(bin_ + L"\\sub\\deep\\file.txt"));

  // Every extracted file ends up with normal attributes.
  for (const wchar_t* name : {L"\\ro.txt", L"\\unix\\x.txt", L"\\dos.txt"}) {
    // Read-only and hidden must both be clear, including on ro.txt, whose earlier copy was
    // read-only.
    DWORD attrs = GetFileAttributesW((bin_ + name).c_str());
    EXPECT_EQ(0u, attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
        << name;
  }

  // The UT field's modification time; else the DOS time, a local time.
  EXPECT_EQ(FileTimeOfUnix(1000000000), WriteTimeOf(bin_ + L"\\ut.txt"));
  // The DOS time is a local time, so the expected value goes through the machine's time zone
  // rather than being a constant.
  SYSTEMTIME dos = {2010, 6, 0, 15, 12, 30, 0, 0};
  FILETIME local, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&dos, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  EXPECT_EQ(
      (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime,
      WriteTimeOf(bin_ + L"\\dos.txt"));
}

// Without a wider confinement folder, "..\up.txt" is outside: refused, and
// the extraction stops there.
TEST_F(ZipExtractorTest, ParentItemRefusedWithoutWiderConfinement) {
  EXPECT_FALSE(ExtractZipToFolder(Fixture(L"pack.zip"), bin_));
  EXPECT_EQ(kZipBadArgument, GetLastZipError());
  EXPECT_FALSE(PathExists(install_ + L"\\up.txt"));
  EXPECT_FALSE(PathExists(bin_ + L"\\unix"));
}

class ZipHostileTest : public ZipExtractorTest,
                       public ::testing::WithParamInterface<const wchar_t*> {};

// Each archive must leave only first.txt, so the refused item is not written and nothing after it
// is extracted either.
TEST_P(ZipHostileTest, RefusedAndStopped) {
  EXPECT_FALSE(ExtractZipToFolder(Fixture(GetParam()), bin_, install_));
  EXPECT_EQ(kZipBadArgument, GetLastZipError());
  EXPECT_EQ(L"bin\\\nbin\\first.txt\n", ListTree(install_));
  // Listing work_ as well shows nothing landed beside install.
  EXPECT_EQ(L"install\\\ninstall\\bin\\\ninstall\\bin\\first.txt\n",
            ListTree(work_));
  // These cover the rooted and drive-letter fixtures.
  EXPECT_FALSE(PathExists(L"C:\\evil.txt"));
  EXPECT_FALSE(PathExists(L"Z:\\evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(Names, ZipHostileTest,
                         ::testing::Values(L"zip_escape.zip",
                                           L"zip_escape_slash.zip",
                                           L"zip_root.zip", L"zip_drive.zip",
                                           L"zip_drive_relative.zip"));

// A CRC failure reports kZipCorrupt and leaves good.txt absent.
TEST_F(ZipExtractorTest, DamagedOrMissingArchives) {
  EXPECT_FALSE(ExtractZipToFolder(Fixture(L"zip_crc.zip"), bin_, install_));
  EXPECT_EQ(kZipCorrupt, GetLastZipError());
  EXPECT_FALSE(PathExists(bin_ + L"\\good.txt"));

  EXPECT_FALSE(
      ExtractZipToFolder(Fixture(L"zip_truncated.zip"), bin_, install_));
  EXPECT_EQ(kZipCorrupt, GetLastZipError());

  EXPECT_FALSE(ExtractZipToFolder(Fixture(L"missing.zip"), bin_, install_));
  EXPECT_EQ(kZipCannotCreate, GetLastZipError());

  // Only the tree is checked here: a missing target folder must fail without creating anything
  // under install.
  EXPECT_FALSE(
      ExtractZipToFolder(Fixture(L"pack.zip"), bin_ + L"\\missing", install_));
  EXPECT_EQ(L"bin\\\n", ListTree(install_));
}

// For example, 0x27 keeps archive, system, hidden and read-only together. 0100444 << 16 carries
// Unix permissions with no write bit, so read-only is added even though the low byte is 0.
TEST(ZipItemRulesTest, Attributes) {
  struct {
    uint32_t external;
    uint32_t attributes;
  } cases[] = {
      {0x00, FILE_ATTRIBUTE_NORMAL},
      {0x20, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE},
      {0x01, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
      {0x27, FILE_ATTRIBUTE_NORMAL | 0x27},
      {0x10, 0x90},
      {0x40000000, 0x90},
      {0100644u << 16, FILE_ATTRIBUTE_NORMAL},
      {0100444u << 16, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
      {(0100600u << 16) | 0x02, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.attributes, ZipItemAttributes(c.external))
        << std::hex << c.external;
}

// The first field (id 0x000a, size 2, data AA BB) has to be skipped. UT follows with size 13: flag
// byte 7, then three little-endian 32-bit times 1, 2 and 3.
TEST(ZipItemRulesTest, UnixTimes) {
  // Another field first, then UT with all three times (a local header).
  const unsigned char local[] = {0x0a, 0x00, 0x02, 0x00, 0xAA, 0xBB, 0x55, 0x54,
                                 0x0d, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x02,
                                 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00};
  ZipUnixTimes t;
  ASSERT_TRUE(ParseZipUnixTimes(local, sizeof(local), &t));
  EXPECT_TRUE(t.has_modified && t.has_accessed && t.has_created);
  EXPECT_EQ(1u, t.modified);
  EXPECT_EQ(2u, t.accessed);
  EXPECT_EQ(3u, t.created);

  // Central-directory form: flags for three, only the modification time.
  const unsigned char central[] = {0x55, 0x54, 0x05, 0x00, 0x07,
                                   0x10, 0x00, 0x00, 0x00};
  // Size 5 leaves room only for the flag byte and one time (0x10 = 16), so only has_modified is
  // set even though the flags name three times.
  ASSERT_TRUE(ParseZipUnixTimes(central, sizeof(central), &t));
  EXPECT_TRUE(t.has_modified);
  EXPECT_FALSE(t.has_accessed || t.has_created);
  EXPECT_EQ(16u, t.modified);

  // A declared size of 9 with only 2 bytes present is malformed.
  const unsigned char overrun[] = {0x55, 0x54, 0x09, 0x00, 0x01, 0x10};
  EXPECT_FALSE(ParseZipUnixTimes(overrun, sizeof(overrun), &t));
  // The first 6 bytes hold only the other field, so no UT field is found.
  EXPECT_FALSE(ParseZipUnixTimes(local, 6, &t));
}

// ../../Qiv2 is refused even though C:\Qiv2 starts with C:\Qiv, so containment is judged by
// folder, not by string prefix. ..\..\qiv is accepted as the same folder in different case, and
// forward slashes become backslashes.
TEST(ZipItemRulesTest, ResolveWithinConfinement) {
  const std::wstring install = L"C:\\Qiv";
  const std::wstring bin = L"C:\\Qiv\\bin";
  struct {
    const wchar_t* name;
    const wchar_t* full;  // null: refused
  } cases[] = {
      {L"a.txt", L"C:\\Qiv\\bin\\a.txt"},
      {L"sub/b.txt", L"C:\\Qiv\\bin\\sub\\b.txt"},
      {L"sub/", L"C:\\Qiv\\bin\\sub\\"},
      {L"..\\up.txt", L"C:\\Qiv\\up.txt"},
      {L"./x/../y.txt", L"C:\\Qiv\\bin\\y.txt"},
      {L"..\\..\\out.txt", nullptr},
      {L"../../Qiv2/x.txt", nullptr},
      {L"..\\..\\qiv\\in.txt", L"C:\\qiv\\in.txt"},
      {L"\\root.txt", nullptr},
      {L"/root.txt", nullptr},
      {L"C:\\Qiv\\x.txt", nullptr},
      {L"C:x.txt", nullptr},
      {L"a.txt:stream", nullptr},
      {L"", nullptr},
  };
  for (const auto& c : cases) {
    std::wstring full;
    uint32_t res = ResolveZipItemPath(bin, install, c.name, &full);
    if (c.full) {
      EXPECT_EQ(kZipOk, res) << c.name;
      EXPECT_EQ(c.full, full) << c.name;
    } else {
      EXPECT_EQ(kZipBadArgument, res) << c.name;
    }
  }
}

// The installer holds a checked pack open (HeldFile) while it unpacks it.
TEST_F(ZipExtractorTest, ReadsAHeldArchive) {
  // The extractor must be able to open the pack for reading while another handle holds it.
  HeldFile held;
  ASSERT_TRUE(held.Hold(Fixture(L"pack.zip"), nullptr));
  EXPECT_TRUE(ExtractZipToFolder(Fixture(L"pack.zip"), bin_, install_));
}

}  // namespace

}  // namespace util
