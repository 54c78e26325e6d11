/*
 * Table tests of the package value rules: pack sizes, plain names and the stored folder name in
 * two code pages. Each case pairs an input with the expected verdict, and a failure names the
 * input.
 */
#include "server/package_value_rules.h"

#include <gtest/gtest.h>

namespace server {
namespace {

// Leading zeros pass within ten characters; "4294967294" is the largest accepted value;
// "18446744073709551617" and "99999999999" fail the length check before any digit is read.
TEST(PackageValueRulesTest, PackSizeTable) {
  const struct {
    const char* text;
    bool valid;
    uint32_t value;
  } cases[] = {
      {"10000", true, 10000},
      {"0", true, 0},
      {"0000012345", true, 12345},
      {"4294967294", true, 4294967294u},
      // strtoul's overflow mark, then values beyond 32 bits.
      {"4294967295", false, 0},
      {"4294967296", false, 0},
      {"18446744073709551617", false, 0},
      {"99999999999", false, 0},
      {"", false, 0},
      {"-12345", false, 0},
      {"+12345", false, 0},
      {" 12345", false, 0},
      {"12345 ", false, 0},
      {"12345x", false, 0},
      {"0x1000", false, 0},
      {"1e10", false, 0},
      {"12.345", false, 0},
      {"\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4\xd9\xa5", false, 0},  // Arabic-Indic
  };
  for (const auto& c : cases) {
    // Preset to 7 so the second check shows that a refused text leaves the output untouched.
    uint32_t value = 7;
    EXPECT_EQ(c.valid, ParsePackSize(c.text, &value)) << '"' << c.text << '"';
    EXPECT_EQ(c.valid ? c.value : 7u, value) << c.text;
  }
  // A null output is allowed when only the verdict is wanted.
  EXPECT_TRUE(ParsePackSize("123", nullptr));
}

TEST(PackageValueRulesTest, PlainFileNameTable) {
  const struct {
    const wchar_t* name;
    bool plain;
  } cases[] = {
      {L"Qiv", true},
      {L"Qiv Player 3.5", true},
      {L"\u6cf0\u7ef4\u6a21\u62df\u5668", true},
      {L".qiv", true},
      {L" Qiv", true},
      {L"CONSOLE", true},
      {L"COM0", true},
      {L"LPT10", true},
      {L"", false},
      {L"a\\b", false},
      {L"a/b", false},
      {L"\\", false},
      {L"C:", false},
      {L"C:x", false},
      {L"Qiv:stream", false},
      {L"..", false},
      {L".", false},
      {L"a..b", false},
      {L"..\\..\\Windows", false},
      {L"Qiv.", false},
      {L"Qiv ", false},
      {L"a<b", false},
      {L"a>b", false},
      {L"a\"b", false},
      {L"a|b", false},
      {L"a?b", false},
      {L"??", false},
      {L"a*", false},
      {L"a\tb", false},
      {L"a\x1f", false},
      {L"CON", false},
      {L"con", false},
      {L"Nul.txt", false},
      {L"AUX .log", false},
      {L"prn", false},
      {L"COM1", false},
      {L"lpt9", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.plain, IsPlainFileName(c.name)) << '"' << c.name << '"';
  // 255 characters is the longest name accepted; one more is refused.
  EXPECT_TRUE(IsPlainFileName(std::wstring(255, L'q')));
  EXPECT_FALSE(IsPlainFileName(std::wstring(256, L'q')));
  // Built with an explicit length so the NUL stays inside the name, where it is refused as a
  // control character.
  EXPECT_FALSE(IsPlainFileName(std::wstring(L"a\0b", 3)));
}

TEST(PackageValueRulesTest, StoredFolderNameTable) {
  const struct {
    const char* utf8;
    unsigned code_page;
    const char* stored;  // "" means absent: the default name applies
  } cases[] = {
      {"Qiv", 1252, "Qiv"},
      {"Qiv \xC3\xA9", 1252, "Qiv \xE9"},
      // A Chinese name on a Chinese system is kept in GBK...
      {"\xE6\xB3\xB0\xE7\xBB\xB4", 936, "\xCC\xA9\xCE\xAC"},
      // ...and on a Western one it would become "??": absent.
      {"\xE6\xB3\xB0\xE7\xBB\xB4", 1252, ""},
      // The full-width solidus has a best-fit "/" in Western code pages.
      {"a\xEF\xBC\x8F"
       "b",
       1252, ""},
      {"a\xEF\xBC\xBC"
       "b",
       1252, ""},
      // Not UTF-8.
      {"Qiv \xE9", 1252, ""},
      {"", 1252, ""},
      {"..\\..\\Windows\\System32", 1252, ""},
      {"../Qiv", 1252, ""},
      {"C:\\Qiv", 1252, ""},
      {"Qiv.", 1252, ""},
      {"Qiv ", 1252, ""},
      {"NUL", 1252, ""},
      {"Q?v", 1252, ""},
  };
  // Compared as std::string so an expected "" matches the empty "absent" result.
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.stored), StoredFolderName(c.utf8, c.code_page))
        << '"' << c.utf8 << "\" in code page " << c.code_page;
  }
}

}  // namespace
}  // namespace server
