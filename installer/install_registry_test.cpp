/*
 * Tests the registry values an installation writes. InstallRegistryEntries must yield 21 entries
 * in a fixed order for a 64-bit layout. For a 32-bit layout its HKLM keys drop the Wow6432Node
 * part, and for the Chinese interface its display name changes. The fixture deletes every key and
 * value the installation can write, for both WOW64 layouts, in SetUp and again in TearDown, so the
 * write tests begin and end with none of them present. WriteInstallRegistry is run twice with
 * every value read back each time, and the autostart value is written and read for both the
 * current user and the machine.
 */
#include "installer/install_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "installer/previous_install.h"
#include "installer/util/registry_util.h"
#include "installer/util/string_conv.h"
#include "testing/install_steps_support.h"

namespace installer {
namespace {

using installer_test::CountRegistryValues;
using installer_test::DeleteRegistryTree;
using installer_test::DeleteRegistryValue;
using installer_test::ReadRegistryText;

// The install folder holds a space, which is why the command and uninstall strings in the table
// carry it inside quotes.
const wchar_t kDir[] = L"C:\\Program Files\\Qiv Tree";

// Builds the input shared by all tests; only `chinese` varies between calls.
InstallRegistryInput Input(bool chinese) {
  InstallRegistryInput input;
  input.chinese = chinese;
  input.installer_version = L"3.5.1.0";
  input.install_pack_path =
      L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\QivInsPack1700000000";
  // The pack path and this size reappear as the "backup" and "backupsize" values, the last two
  // rows of the table.
  input.install_pack_size = "67108864";
  return input;
}

// One expected value; `root` is the short tag that RootName produces, so the handle and the tag
// can be compared as strings.
struct EntryRow {
  const char* root;  // "LM" or "CR"
  const wchar_t* key;
  const wchar_t* name;
  const wchar_t* data;
};

// The 21 entries on 64-bit Windows, in the order they are written.
const EntryRow kEntries64[] = {
    {"LM", L"SOFTWARE\\Wow6432Node\\FelcoraOnline\\SetupInfo", L"InstallPath",
     kDir},
    {"LM", L"SOFTWARE\\Wow6432Node\\FelcoraOnline\\SetupInfo", L"unInstallPath",
     kDir},
    {"CR", L"Qiv", L"", L"URL:Qiv Protocol"},
    {"CR", L"Qiv", L"URL Protocol", L""},
    {"CR", L"Qiv\\DefaultIcon", L"", L"Qiv.exe"},
    {"CR", L"Qiv\\shell", L"", L""},
    {"CR", L"Qiv\\shell\\open", L"", L""},
    {"CR", L"Qiv\\shell\\open\\command", L"",
     L"\"C:\\Program Files\\Qiv Tree\\bin\\Qiv.exe\" \"%1\" \"%2\" \"%3\""},
    {"CR", L".apk", L"", L"Qiv.apk"},
    {"CR", L"Qiv.apk", L"", L"Qiv.apk"},
    {"CR", L"Qiv.apk\\DefaultIcon", L"",
     L"C:\\Program Files\\Qiv Tree\\bin\\apk.ico"},
    {"CR", L"Qiv.apk\\shell", L"", L""},
    {"CR", L"Qiv.apk\\shell\\open", L"", L""},
    {"CR", L"Qiv.apk\\shell\\open\\command", L"",
     L"\"C:\\Program Files\\Qiv Tree\\bin\\Qiv.exe\" \"-apk:%1\""},
    {"LM",
     L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
     L"Qiv",
     L"UninstallString",
     L"\"C:\\Program Files\\Qiv Tree\\bin\\Qiv_unload.exe\""},
    {"LM",
     L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
     L"Qiv",
     L"DisplayIcon", L"C:\\Program Files\\Qiv Tree\\bin\\Qiv_unload.exe"},
    {"LM",
     L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
     L"Qiv",
     L"DisplayVersion", L"3.5.1.0"},
    {"LM",
     L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
     L"Qiv",
     L"DisplayName", L"Qiv APP Player"},
    {"LM",
     L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
     L"Qiv",
     L"Publisher", L"Felcora Technology Co. Ltd."},
    {"LM", L"SOFTWARE\\Classes\\RegNodMore.01lx", L"backup",
     L"C:\\Users\\u\\AppData\\Local\\QivInsPackFileder\\QivInsPack1700000000"},
    {"LM", L"SOFTWARE\\Classes\\RegNodMore.01lx", L"backupsize", L"67108864"},
};

// Any handle other than the two used by the table maps to "other", which matches no row and so
// fails the comparison.
std::string RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "LM";
  if (root == HKEY_CLASSES_ROOT) return "CR";
  return "other";
}

TEST(InstallRegistryEntriesTest, TwentyOneEntriesInOrder) {
  const auto entries =
      InstallRegistryEntries(MakeInstallLayout(kDir, true), Input(false));
  // ASSERT rather than EXPECT: with a wrong count the loop below would index kEntries64 past its
  // 21 rows.
  ASSERT_EQ(entries.size(), 21u);
  for (size_t i = 0; i < entries.size(); ++i) {
    // One-based, so a failure names the entry as counted in the table's comment.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(RootName(entries[i].root), kEntries64[i].root);
    EXPECT_EQ(entries[i].key, kEntries64[i].key);
    EXPECT_EQ(entries[i].name, kEntries64[i].name);
    EXPECT_EQ(entries[i].data, kEntries64[i].data);
  }
}

// 32-bit Windows differs only in the HKLM keys; the Chinese interface only
// in the display name.
TEST(InstallRegistryEntriesTest, ThirtyTwoBitKeysAndChineseName) {
  const auto entries =
      InstallRegistryEntries(MakeInstallLayout(kDir, false), Input(true));
  ASSERT_EQ(entries.size(), 21u);
  EXPECT_EQ(entries[0].key, L"SOFTWARE\\FelcoraOnline\\SetupInfo");
  EXPECT_EQ(entries[14].key,
            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Qiv");
  EXPECT_EQ(entries[17].data, L"Qiv模拟器");
  // Indices 2, 8 and 13 are HKEY_CLASSES_ROOT keys and 19 is the SOFTWARE\Classes backup key; none
  // of them take the Wow6432Node part, so the 64-bit rows apply unchanged.
  for (size_t i : {2, 8, 13, 19}) EXPECT_EQ(entries[i].key, kEntries64[i].key);
}

// Removes what the installation writes, before and after each test.
class InstallRegistryTest : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Covers both layouts because the key prefixes differ between them, and the current process's
  // view alone would leave the other set behind.
  void Clean() {
    for (bool wow64 : {false, true}) {
      const InstallLayout layout = MakeInstallLayout(kDir, wow64);
      DeleteRegistryTree(HKEY_LOCAL_MACHINE,
                         layout.registry_prefix + L"FelcoraOnline");
      DeleteRegistryTree(HKEY_LOCAL_MACHINE, layout.uninstall_key);
    }
    for (const wchar_t* key : {L"Qiv", L".apk", L"Qiv.apk", L"RegNodMore.01lx"})
      DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kBackupPackKey);
    // Only the value is removed, because the Run key is shared with other programs.
    DeleteRegistryValue(HKEY_CURRENT_USER, kAutostartKey, kAutostartValue);
  }
};

// Written for real and read back through the registry API in the 64-bit
// view: every value as the table says, and after a second run still one
// single set (each key holds exactly its values of the table).
TEST_F(InstallRegistryTest, EveryValueReadsBackAndASecondRunKeepsOneSet) {
  bool wow64 = false;
  // The layout has to match this process's view so that the read-back below finds the keys where
  // WriteInstallRegistry put them.
  ASSERT_TRUE(util::QueryWow64Process(&wow64));
  const InstallLayout layout = MakeInstallLayout(kDir, wow64);
  const auto entries = InstallRegistryEntries(layout, Input(false));
  // Groups the expected value names by (root, key); the set size is the exact value count each key
  // should hold.
  std::map<std::pair<HKEY, std::wstring>, std::set<std::wstring>> per_key;
  for (const RegistryEntry& entry : entries)
    per_key[{entry.root, entry.key}].insert(entry.name);

  // The second run writes over the first; the count check then shows that it added no further
  // values.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(WriteInstallRegistry(layout, Input(false)), 21u);
    for (const RegistryEntry& entry : entries) {
      // Starts from a non-empty marker, so a read that fills nothing cannot pass for any value the
      // table expects.
      std::wstring data = L"unread";
      EXPECT_TRUE(ReadRegistryText(entry.root, entry.key, entry.name, &data))
          << util::WideToUtf8(entry.key) << " " << util::WideToUtf8(entry.name);
      EXPECT_EQ(data, entry.data) << util::WideToUtf8(entry.key);
    }
    for (const auto& key : per_key) {
      EXPECT_EQ(CountRegistryValues(key.first.first, key.first.second),
                static_cast<int>(key.second.size()))
          << util::WideToUtf8(key.first.second);
    }
  }
}

// The autostart value is the path in quotes: it holds spaces, and
// "C:\Program" must not be what starts.
TEST_F(InstallRegistryTest, AutostartValueIsTheQuotedPath) {
  const std::wstring emulator = L"C:\\Program Files\\Qiv Tree\\bin\\Qiv.exe";
  for (bool machine : {false, true}) {
    ASSERT_TRUE(WriteAutostartEntry(emulator, machine));
    // Written twice so the read-back checks that a repeated write still leaves a single quoted
    // value.
    ASSERT_TRUE(WriteAutostartEntry(emulator, machine));
    std::wstring value;
    ASSERT_TRUE(
        ReadRegistryText(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                         kAutostartKey, kAutostartValue, &value));
    EXPECT_EQ(value, L"\"" + emulator + L"\"");
  }
  // Both go: a Run value left in the shared prefix would be started at
  // its next boot.
  DeleteRegistryValue(HKEY_LOCAL_MACHINE, kAutostartKey, kAutostartValue);
}

}  // namespace
}  // namespace installer
