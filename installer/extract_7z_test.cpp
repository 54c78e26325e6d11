#include "installer/extract_7z.h"

#include <windows.h>
#include <process.h>

#include <gtest/gtest.h>

#include <string>

#include "base/scoped_handle.h"
#include "installer/extract_part_path.h"
#include "installer/util/file_util.h"
#include "installer/util/held_file.h"
#include "installer/util/zip_extractor.h"
#include "testing/extract_test_util.h"

namespace installer {

namespace {

class Extract7zTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(FixtureFolder().empty())
        << "run through testing/archive_fixtures.py (QIV_ARCHIVE_FIXTURES)";
    dest_ = NewWorkFolder();
  }

  std::wstring dest_;
};

// Every file and folder of the source tree is extracted with the same bytes.
void ExpectSameTree(const std::wstring& tree, const std::wstring& dest) {
  ASSERT_EQ(ListTree(tree), ListTree(dest));
  for (const wchar_t* file :
       {L"app.exe", L"lib\\data.bin", L"lib\\readme.txt", L"docs\\empty.txt",
        L"ro.txt", L"\u8d44\u6e90\\\u540d\u5b57.txt"}) {
    EXPECT_TRUE(SameFileContent(tree + L"\\" + file, dest + L"\\" + file))
        << file;
  }
}

struct ChainCase {
  const wchar_t* archive;
  bool streamed;  // every block of it decoded as a stream
  const char* label;
};

std::string ChainLabel(const ::testing::TestParamInfo<ChainCase>& info) {
  return info.param.label;
}

class Extract7zChainTest : public Extract7zTest,
                           public ::testing::WithParamInterface<ChainCase> {};

// 7-Zip's chains for mixed content with an executable: each block is
// streamed (or, for PPMd, unpacked whole), the tree comes out intact, and
// whole-block unpacking of the same archive gives the same tree.
TEST_P(Extract7zChainTest, ExtractsTheTree) {
  const ChainCase& c = GetParam();
  const std::wstring tree = Fixture(L"tree");
  ASSERT_TRUE(util::PathExists(tree + L"\\app.exe"))
      << "needs executable content";

  Extract7zStats stats;
  ASSERT_EQ(0,
            Extract7z(Fixture(c.archive), dest_, Extract7zOptions(), &stats));
  ExpectSameTree(tree, dest_);
  if (c.streamed) {
    EXPECT_GE(stats.blocks_streamed, 1u);
    EXPECT_EQ(0u, stats.blocks_whole);
  } else {
    EXPECT_EQ(0u, stats.blocks_streamed);
    EXPECT_GE(stats.blocks_whole, 1u);
  }
  DWORD ro = GetFileAttributesW((dest_ + L"\\ro.txt").c_str());
  EXPECT_TRUE(ro != INVALID_FILE_ATTRIBUTES && (ro & FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(util::IsExistingFolder(dest_ + L"\\emptydir"));

  const std::wstring whole = NewWorkFolder();
  Extract7zOptions options;
  options.whole_blocks = true;
  ASSERT_EQ(0, Extract7z(Fixture(c.archive), whole, options, &stats));
  EXPECT_EQ(0u, stats.blocks_streamed);
  ExpectSameTree(tree, whole);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, Extract7zChainTest,
    ::testing::Values(
        ChainCase{L"lzma.7z", true, "Lzma"},           // LZMA; BCJ + LZMA
        ChainCase{L"lzma2.7z", true, "Lzma2"},         // LZMA2; BCJ + LZMA2
        ChainCase{L"bcj2.7z", true, "Bcj2"},           // BCJ2 over LZMA2 + LZMA
        ChainCase{L"bcj2_lzma.7z", true, "Bcj2Lzma"},  // BCJ2 over LZMA
        ChainCase{L"copy.7z", true, "Copy"},
        ChainCase{L"nonsolid.7z", true, "NonSolid"},
        ChainCase{L"ppmd.7z", false, "Ppmd"}),
    ChainLabel);

// A 64 MiB solid block with a 1 MiB dictionary extracts within a 16 MiB
// budget; unpacking the block whole cannot (the failure a 32-bit installer
// would meet with a block beyond its address space).
TEST_F(Extract7zTest, LargeBlockStreamsWithinDictionaryBoundedMemory) {
  Extract7zOptions options;
  options.memory_limit = 16 << 20;
  Extract7zStats stats;
  ASSERT_EQ(0, Extract7z(Fixture(L"big.7z"), dest_, options, &stats));
  EXPECT_TRUE(
      SameFileContent(Fixture(L"big_src\\big.bin"), dest_ + L"\\big.bin"));
  EXPECT_EQ(1u, stats.blocks_streamed);
  EXPECT_LT(stats.peak_memory, 4u << 20) << "peak " << stats.peak_memory;
  RecordProperty("peak_memory", std::to_string(stats.peak_memory));

  options.whole_blocks = true;
  EXPECT_EQ(2, Extract7z(Fixture(L"big.7z"), NewWorkFolder(), options, &stats));
}

TEST_F(Extract7zTest, MissingDestinationOrArchiveGives2) {
  EXPECT_EQ(2, Extract7z(Fixture(L"lzma2.7z"), dest_ + L"\\missing"));
  EXPECT_FALSE(util::PathExists(dest_ + L"\\missing"));
  EXPECT_EQ(2, Extract7z(Fixture(L"missing.7z"), dest_));
  int code = -1;
  EXPECT_FALSE(Extract7zInFolder(Fixture(L"missing.7z"), dest_, &code));
  EXPECT_EQ(2, code);
}

TEST_F(Extract7zTest, DamagedArchivesGiveDecoderCodes) {
  EXPECT_EQ(17, Extract7z(Fixture(L"pack.zip"), dest_));  // not a 7z archive
  int truncated = Extract7z(Fixture(L"truncated.7z"), dest_);
  EXPECT_NE(0, truncated);
  EXPECT_NE(11, truncated);
  EXPECT_EQ(L"", ListTree(dest_));
}

// A file whose CRC fails never replaces the file of an earlier install, and
// leaves no part file behind. The sound files before it are in place (over
// their earlier versions), the extraction stops there: the file after it is
// not written. So with the files written beside the decoding, and one after
// the other.
TEST_F(Extract7zTest, CrcErrorKeepsThePreviousFile) {
  for (bool inline_writes : {false, true}) {
    SCOPED_TRACE(inline_writes ? "inline writes" : "writer thread");
    const std::wstring dest = NewWorkFolder();
    ASSERT_TRUE(WriteWholeFile(dest + L"\\good.txt", "previous install\n"));
    ASSERT_TRUE(WriteWholeFile(dest + L"\\a_first.txt", "previous first\n"));
    Extract7zOptions options;
    options.inline_writes = inline_writes;
    EXPECT_EQ(3, Extract7z(Fixture(L"crc.7z"), dest, options));
    EXPECT_EQ("previous install\n", ReadWholeFile(dest + L"\\good.txt"));
    EXPECT_TRUE(SameFileContent(Fixture(L"crc_src\\a_first.txt"),
                                dest + L"\\a_first.txt"));
    EXPECT_TRUE(SameFileContent(Fixture(L"crc_src\\b_second.txt"),
                                dest + L"\\b_second.txt"));
    EXPECT_EQ(L"a_first.txt\nb_second.txt\ngood.txt\n", ListTree(dest));
  }
  int code = -1;
  EXPECT_FALSE(Extract7zInFolder(Fixture(L"crc.7z"), dest_, &code));
  EXPECT_EQ(3, code);
}

// Extracting over an install replaces same-named files (read-only ones too,
// as the pack itself marks some read-only) and leaves other files alone.
TEST_F(Extract7zTest, ExtractsOverAnEarlierInstall) {
  ASSERT_EQ(0, Extract7z(Fixture(L"lzma2.7z"), dest_));
  ASSERT_TRUE(WriteWholeFile(dest_ + L"\\lib\\readme.txt", "changed"));
  ASSERT_TRUE(WriteWholeFile(dest_ + L"\\keep.txt", "mine"));
  ASSERT_EQ(0, Extract7z(Fixture(L"lzma2.7z"), dest_));
  EXPECT_TRUE(SameFileContent(Fixture(L"tree\\lib\\readme.txt"),
                              dest_ + L"\\lib\\readme.txt"));
  EXPECT_EQ("mine", ReadWholeFile(dest_ + L"\\keep.txt"));
}

// A file held open without sharing stops the extraction with 11 and keeps
// its content.
TEST_F(Extract7zTest, LockedFileGives11) {
  ASSERT_EQ(0, Extract7z(Fixture(L"lzma2.7z"), dest_));
  const std::wstring locked = dest_ + L"\\lib\\readme.txt";
  ASSERT_TRUE(WriteWholeFile(locked, "in use"));
  HANDLE h = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  int code = Extract7z(Fixture(L"lzma2.7z"), dest_);
  CloseHandle(h);
  EXPECT_EQ(11, code);
  EXPECT_EQ("in use", ReadWholeFile(locked));
  for (unsigned attempt = 0; attempt < kPartPathAttempts; ++attempt)
    EXPECT_FALSE(util::PathExists(PartPathFor(locked, attempt))) << attempt;
}

// The extracting thread writes a large file itself while the writer is
// still at the files before it (forced here: on its own it does so only
// when more than a few files wait); when one of those fails, the large
// file's part file goes too, and the earlier file of that name stays. A
// large file whose target is in use fails like any other. So also when the
// large file goes through the writer.
TEST_F(Extract7zTest, LargeFileAfterAFailureLeavesNothingBehind) {
  const std::wstring small = dest_ + L"\\a.txt";
  const std::wstring large = dest_ + L"\\big.bin";
  Extract7zOptions own;
  own.own_large_files = true;
  Extract7zStats stats;
  ASSERT_EQ(0, Extract7z(Fixture(L"large_after.7z"), dest_, own, &stats));
  EXPECT_EQ(1u, stats.own_files);
  // One small file before it: the writer takes the large file.
  ASSERT_EQ(0, Extract7z(Fixture(L"large_after.7z"), dest_, Extract7zOptions(),
                         &stats));
  EXPECT_EQ(0u, stats.own_files);
  ASSERT_TRUE(WriteWholeFile(large, "previous"));
  for (bool own_large : {true, false})
    for (const std::wstring& locked : {small, large}) {
      SCOPED_TRACE(locked == small ? "small file locked" : "large file locked");
      SCOPED_TRACE(own_large ? "large file written by the extracting thread"
                             : "large file through the writer");
      ASSERT_TRUE(WriteWholeFile(small, "in use"));
      base::ScopedKernelHandle lock(CreateFileW(
          locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(lock.valid());
      Extract7zOptions options;
      options.own_large_files = own_large;
      EXPECT_EQ(11, Extract7z(Fixture(L"large_after.7z"), dest_, options));
      lock.Close();
      std::string small_content = "small file before the large one\n";
      for (int i = 0; i < 2; ++i) small_content += small_content;
      EXPECT_EQ(locked == small ? "in use" : small_content,
                ReadWholeFile(small));
      EXPECT_EQ("previous", ReadWholeFile(large));
      EXPECT_EQ(L"a.txt\nbig.bin\n", ListTree(dest_));
    }
}

TEST_F(Extract7zTest, OutputPathOf500CharactersGives11) {
  EXPECT_EQ(11, Extract7z(Fixture(L"longname.7z"), dest_));
}

// An output path of 255 characters, below the 260 of a plain Windows path,
// extracts. (Wine does not hold paths to that limit; the part-path rule that
// keeps Windows from refusing the part file is tested as a table.)
TEST_F(Extract7zTest, OutputPathOf255CharactersExtracts) {
  const std::wstring entry =
      std::wstring(60, L'd') + L"\\" + std::wstring(84, L'f') + L".bin";
  ASSERT_EQ(149u, entry.size());
  const size_t pad = 255 - 1 - entry.size() - 1 - dest_.size();
  ASSERT_LT(pad, 200u) << "the work folder is too long for this test";
  const std::wstring dest = dest_ + L"\\" + std::wstring(pad, L'p');
  ASSERT_TRUE(CreateDirectoryW(dest.c_str(), nullptr));
  const std::wstring target = dest + L"\\" + entry;
  ASSERT_EQ(255u, target.size());

  ASSERT_EQ(0, Extract7z(Fixture(L"longpath.7z"), dest));
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "long path\n";
  EXPECT_EQ(expected, ReadWholeFile(target));
  EXPECT_EQ(std::wstring(60, L'd') + L"\\\n" + entry + L"\n", ListTree(dest));
}

// Part files are created new, never over an existing file: files that hold
// the part names of a target (a user's, an earlier entry's, one left by an
// interrupted run) keep their content, and the target is still written.
TEST_F(Extract7zTest, PartFileNeverReplacesAnExistingFile) {
  const std::wstring target = dest_ + L"\\lib\\readme.txt";
  ASSERT_TRUE(CreateDirectoryW((dest_ + L"\\lib").c_str(), nullptr));
  for (unsigned attempt = 0; attempt < 3; ++attempt)
    ASSERT_TRUE(WriteWholeFile(PartPathFor(target, attempt),
                               "mine " + std::to_string(attempt)));

  ASSERT_EQ(0, Extract7z(Fixture(L"lzma2.7z"), dest_));
  EXPECT_TRUE(SameFileContent(Fixture(L"tree\\lib\\readme.txt"), target));
  for (unsigned attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ("mine " + std::to_string(attempt),
              ReadWholeFile(PartPathFor(target, attempt)));
  EXPECT_FALSE(util::PathExists(PartPathFor(target, 3)));

  // With every part name taken the file cannot be written: 11, and the
  // files stay as they are.
  for (unsigned attempt = 3; attempt < kPartPathAttempts; ++attempt)
    ASSERT_TRUE(WriteWholeFile(PartPathFor(target, attempt),
                               "mine " + std::to_string(attempt)));
  ASSERT_TRUE(WriteWholeFile(target, "previous"));
  EXPECT_EQ(11, Extract7z(Fixture(L"lzma2.7z"), dest_));
  EXPECT_EQ("previous", ReadWholeFile(target));
  for (unsigned attempt = 0; attempt < kPartPathAttempts; ++attempt)
    EXPECT_EQ("mine " + std::to_string(attempt),
              ReadWholeFile(PartPathFor(target, attempt)));
}

struct HostileCase {
  const wchar_t* archive;
  const char* label;
};

std::string HostileLabel(const ::testing::TestParamInfo<HostileCase>& info) {
  return info.param.label;
}

class Extract7zHostileTest : public Extract7zTest,
                             public ::testing::WithParamInterface<HostileCase> {
};

// Entries that would land outside the destination are refused with 16 and
// nothing is written outside.
TEST_P(Extract7zHostileTest, RefusedWith16) {
  const std::wstring dest = dest_ + L"\\install";
  ASSERT_TRUE(CreateDirectoryW(dest.c_str(), nullptr));
  EXPECT_EQ(16, Extract7z(Fixture(GetParam().archive), dest));
  // Entries before the hostile one may have been extracted (folders come
  // first in the archive), but only inside.
  const std::wstring tree = ListTree(dest_);
  EXPECT_TRUE(tree == L"install\\\n" ||
              tree == L"install\\\ninstall\\first.txt\n")
      << tree;
  EXPECT_FALSE(util::PathExists(L"C:\\evil.txt"));
  EXPECT_FALSE(util::PathExists(L"Z:\\evil.txt"));
  EXPECT_FALSE(util::PathExists(FixtureFolder() + L"\\work\\evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, Extract7zHostileTest,
    ::testing::Values(HostileCase{L"hostile_parent.7z", "ParentBackslash"},
                      HostileCase{L"hostile_parent_slash.7z", "ParentSlash"},
                      HostileCase{L"hostile_root.7z", "Rooted"},
                      HostileCase{L"hostile_drive.7z", "DriveLetter"},
                      HostileCase{L"hostile_deep.7z", "ClimbsFromSubfolder"},
                      HostileCase{L"hostile_folder.7z", "FolderEntry"}),
    HostileLabel);

TEST(Extract7zNameRuleTest, Table) {
  struct {
    const wchar_t* name;
    bool confined;
  } cases[] = {
      {L"a.txt", true},
      {L"sub/deep/a.txt", true},
      {L"sub\\a.txt", true},
      {L"..a/b..", true},
      {L"a/./b", true},
      {L"", true},
      {L"..", false},
      {L"../a", false},
      {L"a\\..\\..\\b", false},
      {L"a/..", false},
      {L"/a", false},
      {L"\\a", false},
      {L"\\\\server\\s\\a", false},
      {L"C:\\a", false},
      {L"C:a", false},
      {L"a:stream", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.confined, Is7zEntryNameConfined(c.name)) << c.name;
}

// The diagnostics on standard output.
TEST_F(Extract7zTest, PrintsProgressAndResult) {
  ::testing::internal::CaptureStdout();
  Extract7z(Fixture(L"crc.7z"), dest_);
  Extract7z(Fixture(L"hostile_parent.7z"), NewWorkFolder());
  Extract7z(Fixture(L"copy.7z"), NewWorkFolder());
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos,
            out.find("Extracting b_second.txttotalsize:25,0\n\n"
                     "Extracting good.txttotalsize:75,0\nnum 1440\n\n"
                     "ERROR: CRC error\n"));
  EXPECT_NE(std::string::npos, out.find("\nERROR: CRC error\n"));
  EXPECT_NE(std::string::npos, out.find("\nERROR #16\n"));
  EXPECT_NE(std::string::npos, out.find("Extracting emptydir/Extracting"));
  EXPECT_NE(std::string::npos, out.find("\nEverything is Ok\n"));
}

// The 7z extraction on one thread and a ZIP extraction on another never
// disturb each other's output folders, and neither changes the current
// directory.
TEST_F(Extract7zTest, RunsAlongsideZipExtraction) {
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  const std::wstring zip_dest = NewWorkFolder();
  const std::wstring bin = zip_dest + L"\\bin";
  ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
  // A plain thread: the 32-bit flavour's C++ library has no std::thread.
  struct FileWork {
    std::wstring archive;
    std::wstring dest;
    int code = 0;
    static unsigned __stdcall Run(void* param) {
      FileWork* work = static_cast<FileWork*>(param);
      for (int i = 0; i < 3 && work->code == 0; ++i)
        work->code = Extract7z(work->archive, work->dest);
      return 0;
    }
  } work;
  work.archive = Fixture(L"bcj2.7z");
  work.dest = dest_;
  HANDLE file_thread = reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &FileWork::Run, &work, 0, nullptr));
  ASSERT_NE(nullptr, file_thread);
  bool zip_ok = true;
  for (int i = 0; i < 20; ++i)
    zip_ok =
        zip_ok && util::ExtractZipToFolder(Fixture(L"pack.zip"), bin, zip_dest);
  WaitForSingleObject(file_thread, INFINITE);
  CloseHandle(file_thread);
  EXPECT_EQ(0, work.code);
  EXPECT_TRUE(zip_ok);
  ExpectSameTree(Fixture(L"tree"), dest_);
  EXPECT_TRUE(util::PathExists(zip_dest + L"\\up.txt"));
  EXPECT_TRUE(util::PathExists(bin + L"\\sub\\deep\\file.txt"));
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(before, after);
}

// The installer holds a checked pack open (util::HeldFile) while it
// unpacks it.
TEST_F(Extract7zTest, ReadsAHeldArchive) {
  util::HeldFile held;
  ASSERT_TRUE(held.Hold(Fixture(L"lzma2.7z"), nullptr));
  EXPECT_EQ(0, Extract7z(Fixture(L"lzma2.7z"), dest_));
}

}  // namespace

}  // namespace installer
