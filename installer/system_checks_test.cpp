/*
 * Tests the requirement checks and the message table. Each table case is judged directly and also
 * through CheckSystemRequirements on a FakeSystemAccess. The test checks the result, what *failure
 * holds, the order of the reads and the values passed back. Further tests pin FailureFor's texts,
 * the message ids, their non-empty texts and lookups with ids out of range.
 */
#include "installer/system_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/fake_system_access.h"
#include "installer/messages.h"
#include "installer/util/windows_version.h"
#include "server/package_answer.h"

namespace installer {
namespace {

const wchar_t kAppData[] = L"C:\\Users\\someone\\AppData\\Local";

// Windows XP SP2 and SP3 as the version decision codes them.
int XpCode(const wchar_t* service_pack) {
  // Sets only what the version decision needs for XP with the given service pack, so the codes
  // come from WindowsVersionCodeFor rather than being written in by hand.
  util::WindowsVersionFacts facts;
  facts.query_succeeded = true;
  facts.nt_platform = true;
  facts.major = 5;
  facts.minor = 1;
  facts.service_pack = service_pack;
  return util::WindowsVersionCodeFor(facts);
}

// The requirements in their order, on machines fed through SystemAccess.
TEST(SystemRequirementsTest, Table) {
  struct Case {
    const char* machine;
    int version;
    unsigned long long memory_mb;
    unsigned type;
    unsigned disk_mib;
    unsigned count;
    Requirement expected;
  };
  const int xp_sp2 = XpCode(L"Service Pack 2");
  const int xp_sp3 = XpCode(L"Service Pack 3");
  // Memory cases sit on both sides of kMinMemoryMb: 499 fails, 500 passes, and 0, which a failed
  // memory query gives, fails as memory.
  const Case cases[] = {
      {"a good machine", 9, 8000, 8664, 50000, 4, Requirement::kNone},
      {"4 GiB of memory", 9, 4294, 586, 50000, 2, Requirement::kNone},
      {"512 MiB of memory", 9, 536, 586, 50000, 2, Requirement::kNone},
      {"480 000 000 bytes", 9, 480, 586, 50000, 2, Requirement::kMemory},
      {"499 MB", 9, 499, 586, 50000, 2, Requirement::kMemory},
      {"500 MB", 9, 500, 586, 50000, 2, Requirement::kNone},
      {"memory unreadable", 9, 0, 586, 50000, 2, Requirement::kMemory},
      {"one core", 9, 8000, 8664, 50000, 1, Requirement::kProcessorCount},
      {"a 386, little disk", 9, 8000, 386, 10, 4, Requirement::kProcessorType},
      {"a 486", 9, 8000, 486, 50000, 2, Requirement::kNone},
      {"1199 MiB free", 9, 8000, 586, 1199, 2, Requirement::kFreeDisk},
      {"1200 MiB free", 9, 8000, 586, 1200, 2, Requirement::kNone},
      {"XP SP2", xp_sp2, 8000, 586, 50000, 2, Requirement::kWindowsVersion},
      {"XP SP3", xp_sp3, 8000, 586, 50000, 2, Requirement::kNone},
      {"unknown Windows", util::kWindowsVersionUnknown, 8000, 586, 50000, 2,
       Requirement::kNone},
      // The order: memory, type, disk, count; the first failure wins.
      {"everything short", 9, 480, 386, 0, 1, Requirement::kMemory},
      {"type, disk, count short", 9, 8000, 386, 0, 1,
       Requirement::kProcessorType},
      {"disk and count short", 9, 8000, 586, 0, 1, Requirement::kFreeDisk},
      {"too old and short", xp_sp2, 0, 0, 0, 0, Requirement::kWindowsVersion},
  };
  // Each case runs twice: once as the pure judgement on MachineFacts, then as the full check
  // reading the same numbers from the fake.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    MachineFacts facts;
    facts.windows_version_code = c.version;
    facts.memory_mb = c.memory_mb;
    facts.processor_type = c.type;
    facts.free_disk_mib = c.disk_mib;
    facts.processor_count = c.count;
    EXPECT_EQ(c.expected, JudgeRequirements(facts));

    FakeSystemAccess system;
    system.version_code = c.version;
    system.memory_mb = c.memory_mb;
    system.processor_type = c.type;
    system.free_disk_mib = c.disk_mib;
    system.processor_count = c.count;
    // A sentinel failure shows whether the call wrote *failure; a passing machine must leave it
    // exactly as it was.
    CheckFailure failure{MsgServerError, "untouched"};
    MachineFacts read;
    bool passed = CheckSystemRequirements(system, kAppData, &failure, &read);
    EXPECT_EQ(c.expected == Requirement::kNone, passed);
    if (passed) {
      EXPECT_EQ(MsgServerError, failure.message);
      EXPECT_EQ("untouched", failure.kind);
    } else {
      // On failure the message and kind must equal FailureFor's for the expected requirement.
      EXPECT_EQ(FailureFor(c.expected), failure);
    }
    // A too-old version stops after the version read, so the fake must have seen that one call
    // only.
    if (c.expected == Requirement::kWindowsVersion) {
      // Nothing else is read on a system that is too old.
      EXPECT_EQ(std::vector<std::wstring>{L"WindowsVersionCode"}, system.calls);
    } else {
      // All four numbers are read (and logged) before any is judged.
      const std::vector<std::wstring> expected_calls = {
          L"WindowsVersionCode", L"ProcessorInfo", L"PhysicalMemoryMb",
          std::wstring(L"FreeDiskMib:") + kAppData};
      EXPECT_EQ(expected_calls, system.calls);
      // Whatever requirement failed, the numbers the fake supplied come back unchanged through
      // *facts.
      EXPECT_EQ(c.memory_mb, read.memory_mb);
      EXPECT_EQ(c.type, read.processor_type);
      EXPECT_EQ(c.disk_mib, read.free_disk_mib);
      EXPECT_EQ(c.count, read.processor_count);
    }
  }
}

// Pins each requirement's message and kind, including the two that share MsgCpu.
TEST(SystemRequirementsTest, FailureTexts) {
  struct Case {
    Requirement requirement;
    MessageId message;
    const char* kind;
  };
  const Case cases[] = {
      {Requirement::kWindowsVersion, MsgOsTooOld, "Operating system"},
      {Requirement::kMemory, MsgMemory, "Physical memory"},
      {Requirement::kProcessorType, MsgCpu, "CPU"},
      {Requirement::kFreeDisk, MsgDiskSpace, "Freedisksize"},
      {Requirement::kProcessorCount, MsgCpu, "CPU"},
  };
  for (const Case& c : cases) {
    CheckFailure failure = FailureFor(c.requirement);
    EXPECT_EQ(c.message, failure.message) << c.kind;
    EXPECT_EQ(c.kind, failure.kind);
  }
}

// The ids are indices of the table in its order, in agreement with the
// indices the package query uses.
TEST(MessagesTest, TableAndLookup) {
  // The message ids must match the indices the server's package answer uses for the same messages.
  EXPECT_EQ(server::kMsgServerError, static_cast<int>(MsgServerError));
  EXPECT_EQ(server::kMsgLatestInstaller, static_cast<int>(MsgLatestInstaller));
  EXPECT_EQ(15, static_cast<int>(MsgCouldNotInstall));
  // Every message needs a non-empty text in both entries of its row.
  for (int id = 0; id < kMessageCount; ++id) {
    EXPECT_NE(L'\0', messageTable[id][0][0]) << id;
    EXPECT_NE(L'\0', messageTable[id][1][0]) << id;
  }
  EXPECT_STREQ(L"覆盖安装", MessageText(MsgOverwriteInstall, kLanguageChinese));
  // Language value 7 gets the English text.
  EXPECT_STREQ(L"Overwrite Install", MessageText(MsgOverwriteInstall, 7));
  // Ids out of range, 16 just above MsgCouldNotInstall and -1, give an empty string.
  EXPECT_STREQ(L"", MessageText(static_cast<MessageId>(16), kLanguageEnglish));
  EXPECT_STREQ(L"", MessageText(static_cast<MessageId>(-1), kLanguageEnglish));
}

}  // namespace
}  // namespace installer
