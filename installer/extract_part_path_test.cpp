#include "installer/extract_part_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace installer {

namespace {

std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Targets of every length from 200 to 259 characters (the longest a plain
// path may be), with a one-character name deep in a folder, a short name, and
// a long name right below a drive: for every attempt the part path stays in
// the target's folder, is never longer, and names neither the target nor the
// part path of another attempt.
TEST(PartPathTest, NeverLongerThanTheTargetAndAlwaysDistinct) {
  for (size_t length = 200; length <= 259; ++length) {
    for (size_t name_length : {size_t{1}, size_t{12}, length - 3}) {
      const std::wstring folder =
          name_length == length - 3
              ? L"C:\\"
              : L"C:\\Qiv\\" + std::wstring(length - 8 - name_length, L'd') +
                    L"\\";
      std::wstring name(name_length, L'n');
      if (name_length > 4) name.replace(name_length - 4, 4, L".dll");
      const std::wstring target = folder + name;
      ASSERT_EQ(length, target.size());
      std::set<std::wstring> seen;
      for (unsigned attempt = 0; attempt < kPartPathAttempts; ++attempt) {
        const std::wstring part = PartPathFor(target, attempt);
        SCOPED_TRACE(testing::Message()
                     << "length " << length << ", name " << name_length
                     << ", attempt " << attempt);
        ASSERT_FALSE(part.empty());
        EXPECT_LE(part.size(), target.size());
        EXPECT_EQ(folder, FolderOf(part));
        EXPECT_NE(target, part);
        EXPECT_TRUE(seen.insert(part).second);
      }
    }
  }
}

TEST(PartPathTest, Table) {
  const struct {
    const wchar_t* target;
    unsigned attempt;
    const wchar_t* part;  // empty: no part path
  } cases[] = {
      {L"C:\\Qiv\\Qiv.exe", 0, L"C:\\Qiv\\\uE000iv.exe"},
      {L"C:\\Qiv\\Qiv.exe", 15, L"C:\\Qiv\\\uE00Fiv.exe"},
      {L"C:\\Qiv\\Qiv.exe", 16, L""},
      {L"C:\\Qiv\\a", 0, L"C:\\Qiv\\\uE000"},
      {L"C:/Qiv/lib/a.dll", 1, L"C:/Qiv/lib/\uE001.dll"},
      {L"a.dll", 0, L"\uE000.dll"},
      // A name that already begins with a marker: that marker is skipped.
      {L"C:\\Qiv\\\uE000x", 0, L"C:\\Qiv\\\uE001x"},
      {L"C:\\Qiv\\\uE003x", 2, L"C:\\Qiv\\\uE002x"},
      {L"C:\\Qiv\\\uE003x", 3, L"C:\\Qiv\\\uE004x"},
      {L"C:\\Qiv\\\uE003x", 15, L"C:\\Qiv\\\uE010x"},
      // A surrogate pair is replaced whole, never split.
      {L"C:\\Qiv\\\U0001F600.png", 0, L"C:\\Qiv\\\uE000.png"},
      // A lone surrogate is one character like any other.
      {L"C:\\Qiv\\\xD800", 0, L"C:\\Qiv\\\uE000"},
      // No file name.
      {L"C:\\Qiv\\", 0, L""},
      {L"", 0, L""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::wstring(c.part), PartPathFor(c.target, c.attempt))
        << Narrow(c.target) << " attempt " << c.attempt;
}

}  // namespace

}  // namespace installer
