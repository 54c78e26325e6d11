#include "installer/download_rules.h"

#include <gtest/gtest.h>

#include "installer/util/file_util.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

TEST(ProbeDecisionTest, Table) {
  struct Case {
    bool ok;
    DWORD length;
    const char* file_size;
    bool file_url;
    int mode;
    bool fatal;
    bool take_length;
  } cases[] = {
      {true, 123456, "123456", false, kDownloadModeParts, false, false},
      {true, 123456, "123456", true, kDownloadModeParts, false, false},
      {true, 123457, "123456", true, kDownloadModeParts, false, true},
      {true, 123457, "123456", false, kDownloadModeUnknown, true, false},
      // The size text is read as strtoul reads it.
      {true, 123456, "123456abc", false, kDownloadModeParts, false, false},
      {true, 0, "", false, kDownloadModeParts, false, false},
      {false, 0, "123456", false, kDownloadModeSingle, false, false},
      {false, 123456, "123456", true, kDownloadModeSingle, false, false},
      {false, 999, "123456", false, kDownloadModeSingle, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_size);
    const ProbeDecision d =
        DecideProbeResult(c.ok, c.length, c.file_size, c.file_url);
    EXPECT_EQ(c.mode, d.download_mode);
    EXPECT_EQ(c.fatal, d.fatal);
    EXPECT_EQ(c.take_length, d.take_probe_length);
  }
}

TEST(SingleStreamFailureTest, OnlyAFailedReservationIsFinal) {
  EXPECT_EQ(SingleStreamFailure::kDiskFull, DecideSingleStreamFailure(1));
  for (DWORD code : {0u, 2u, 3u, 4u, 17u})
    EXPECT_EQ(SingleStreamFailure::kRetry, DecideSingleStreamFailure(code));
}

TEST(DownloadPathsTest, LayoutAndRetryName) {
  const DownloadPaths p = MakeDownloadPaths(L"C:\\L", 1700000000, 1700000000);
  EXPECT_EQ(L"C:\\L\\QivInsPackFileder\\", p.download_folder);
  EXPECT_EQ(L"C:\\L\\QivInsPackFileder\\QivInsPack1700000000",
            p.install_pack_path);
  EXPECT_EQ(L"C:\\L\\QivInsPackFileder\\rcpack1700000001", p.rc_pack_path);
  EXPECT_EQ(L"C:\\L\\QivInsPackFileder\\apkpack\\", p.apk_folder);
  EXPECT_EQ(L"C:\\L\\Stagehand\\", p.manager_data_dir);

  EXPECT_EQ(L"C:\\L\\QivInsPackFileder\\QivPackZip1700000123",
            RetryPackPath(p.install_pack_path, 1700000123));
  EXPECT_EQ(L"C:/x/QivPackZip5", RetryPackPath(L"C:/x/QivPackZip4", 5));
  EXPECT_EQ(L"QivPackZip5", RetryPackPath(L"nofolder", 5));
}

// Single-stream retries less than a second apart: each file is named anew,
// never after the failed one (whose deletion is pending).
TEST(DownloadRulesTest, RetryPackPathNeverReusesTheFailedName) {
  const struct {
    const wchar_t* old_path;
    long long now;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\d\\QivPackZip1700000123", 1700000123,
       L"C:\\d\\QivPackZip1700000124"},  // the same second
      {L"C:\\d\\QivPackZip1700000124", 1700000123,
       L"C:\\d\\QivPackZip1700000125"},  // ahead of the clock already
      {L"C:\\d\\QivPackZip1700000123", 1700000130,
       L"C:\\d\\QivPackZip1700000130"},  // later: the clock's second
      {L"C:\\d\\QivInsPack1700000123", 1700000123,
       L"C:\\d\\QivPackZip1700000123"},  // the first file has another name
      {L"C:\\d\\QivPackZip17x", 5, L"C:\\d\\QivPackZip5"},  // not a retry's
      {L"C:\\d\\QivPackZip", 5, L"C:\\d\\QivPackZip5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, RetryPackPath(c.old_path, c.now)) << c.old_path;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void Touch(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
}

// A failed single stream loses its file only: the retry's new file goes
// into the same folder, and the resource pack beside it keeps downloading.
TEST(PackFilesTest, FailedSingleStreamKeepsTheFolder) {
  TestFolder root;
  const DownloadPaths p = MakeDownloadPaths(root.path(), 10, 10);
  ASSERT_TRUE(util::CreateDirectoryIfMissing(p.download_folder.c_str()));
  Touch(p.install_pack_path);
  Touch(p.rc_pack_path);

  DeleteFailedPackFile(p.install_pack_path, 0);
  EXPECT_FALSE(Exists(p.install_pack_path));
  EXPECT_TRUE(Exists(p.rc_pack_path));
  EXPECT_TRUE(Exists(p.download_folder));

  // The retry's file can be made where RetryPackPath puts it.
  const std::wstring retry = RetryPackPath(p.install_pack_path, 11);
  Touch(retry);
  EXPECT_TRUE(Exists(retry));
}

TEST(PackFilesTest, DeletePackFilesRemovesFileAndFolder) {
  TestFolder root;
  const DownloadPaths p = MakeDownloadPaths(root.path(), 10, 10);
  ASSERT_TRUE(util::CreateDirectoryIfMissing(p.download_folder.c_str()));
  Touch(p.install_pack_path);
  const std::wstring outside = root.path() + L"\\keep.bin";
  Touch(outside);

  // A path outside the pack folder is never deleted.
  DeletePackFiles(outside, L"");
  EXPECT_TRUE(Exists(outside));

  DeletePackFiles(p.install_pack_path, p.download_folder);
  EXPECT_FALSE(Exists(p.install_pack_path));
  EXPECT_FALSE(Exists(p.download_folder));
  EXPECT_TRUE(Exists(outside));
}

// A pack folder reached through a link is given up for one below a fresh
// folder; the manager's data folder is not the pack folder's to move.
TEST(DownloadRulesTest, MovedDownloadFolder) {
  const DownloadPaths p = MoveDownloadFolder(
      MakeDownloadPaths(L"C:\\L", 1700000000, 1700000000), L"C:\\L\\F7", 5, 6);
  EXPECT_EQ(L"C:\\L\\F7\\QivInsPackFileder\\", p.download_folder);
  EXPECT_EQ(L"C:\\L\\F7\\QivInsPackFileder\\QivInsPack5", p.install_pack_path);
  EXPECT_EQ(L"C:\\L\\F7\\QivInsPackFileder\\rcpack7", p.rc_pack_path);
  EXPECT_EQ(L"C:\\L\\F7\\QivInsPackFileder\\apkpack\\", p.apk_folder);
  EXPECT_EQ(L"C:\\L\\Stagehand\\", p.manager_data_dir);
  EXPECT_NE(std::wstring::npos, p.install_pack_path.find(kPackFolderMarker));
}

}  // namespace
}  // namespace installer
