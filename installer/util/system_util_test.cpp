#include "installer/util/system_util.h"

#include <vector>

#include <gtest/gtest.h>

#include "installer/util/file_util.h"

namespace util {

namespace {

std::wstring OwnExeName() {
  wchar_t path[MAX_PATH] = {0};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return FileNameOf(path);
}

TEST(SystemUtilTest, FindsOwnProcessWithoutRegardToCase) {
  std::wstring name = OwnExeName();
  EXPECT_EQ(GetCurrentProcessId(), FindProcessIdByName(name));
  std::wstring upper = name;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_NE(0u, FindProcessIdByName(upper));
  EXPECT_EQ(0u, FindProcessIdByName(L"no_such_program_qiv.exe"));
}

TEST(SystemUtilTest, MachineReads) {
  unsigned long long memory = 0;
  ASSERT_TRUE(ReadPhysicalMemoryMb(&memory));
  EXPECT_GT(memory, 0u);
  unsigned type = 0, count = 0;
  ReadProcessorInfo(&type, &count);
  EXPECT_GE(type, 386u);
  EXPECT_GE(count, 1u);
  wchar_t temp[MAX_PATH] = {0};
  GetTempPathW(MAX_PATH, temp);
  unsigned free_mb = 0;
  EXPECT_TRUE(ReadFreeDiskMb(temp, &free_mb));
  EXPECT_FALSE(ReadFreeDiskMb(L"Q:\\no\\such\\volume\\", &free_mb));
}

// The units of the minimum requirements: memory in decimal megabytes,
// free disk space in mebibytes cut to 32 bits.
TEST(SystemUtilTest, RequirementUnits) {
  struct Case {
    unsigned long long bytes;
    unsigned long long megabytes;
    unsigned mebibytes;
  };
  const Case cases[] = {
      {4294967296ULL, 4294, 4096},  // 4 GiB of memory
      {536870912ULL, 536, 512},     // 512 MiB
      {480000000ULL, 480, 457},
      {1199ULL << 20, 1257, 1199},        // 1199 MiB free
      {(1200ULL << 20) - 1, 1258, 1199},  // one byte short of 1200 MiB
      {1200ULL << 20, 1258, 1200},
      {0, 0, 0},
      // 4 PiB + 5 MiB free: the mebibytes wrap at 32 bits.
      {(1ULL << 52) + (5ULL << 20), 4503599632ULL, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.megabytes, util::MegabytesOf(c.bytes)) << c.bytes;
    EXPECT_EQ(c.mebibytes, util::MebibytesLow32Of(c.bytes)) << c.bytes;
  }
}

// The first entry of the snapshot wins; the name is the text after the last
// "\" and is compared without regard to case.
TEST(SystemUtilTest, FirstProcessIdNamed) {
  const std::vector<util::ProcessEntry> snapshot = {
      {4, L"System"},          {100, L"C:\\Program Files\\Qiv\\bin\\QIV.EXE"},
      {200, L"qiv.exe"},       {300, L"myqiv.exe"},
      {400, L"Stagehand.exe"},
  };
  struct Case {
    const wchar_t* name;
    DWORD id;
  };
  const Case cases[] = {
      {L"qiv.exe", 100}, {L"Qiv.exe", 100},    {L"stagehand.EXE", 400},
      {L"iv.exe", 0},    {L"bin\\qiv.exe", 0}, {L"", 0},
      {L"qiv", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.id, util::FirstProcessIdNamed(snapshot, c.name)) << c.name;
  EXPECT_EQ(0u, util::FirstProcessIdNamed({}, L"qiv.exe"));
}

TEST(SystemUtilTest, ListsOwnProcess) {
  const std::vector<util::ProcessEntry> processes = util::ListProcesses();
  EXPECT_EQ(GetCurrentProcessId(),
            util::FirstProcessIdNamed(processes, OwnExeName()));
}

}  // namespace

}  // namespace util
