#include "installer/util/path_confinement.h"

#include "gtest/gtest.h"

namespace util {

TEST(PathConfinementTest, WithinIsJudgedOnResolvedPaths) {
  const std::wstring root = L"C:\\Qiv\\bin";
  const struct {
    const wchar_t* path;
    bool within;
  } cases[] = {
      {L"C:\\Qiv\\bin", true},
      {L"C:\\QIV\\BIN\\a.dll", true},
      {L"C:\\Qiv\\bin\\sub\\..\\a.dll", true},
      {L"C:\\Qiv\\bin\\..\\a.dll", false},
      {L"C:\\Qiv\\binary\\a.dll", false},
      {L"C:\\Qiv\\bin\\..\\..\\Windows\\a.dll", false},
      {L"D:\\Qiv\\bin\\a.dll", false},
  };
  for (const auto& c : cases) {
    const std::wstring full = FullPathOf(c.path);
    EXPECT_EQ(IsPathWithin(full, root), c.within)
        << std::string(full.begin(), full.end());
  }
  EXPECT_FALSE(IsPathWithin(L"C:\\Qiv", L""));
}

// Case is ignored as the file system ignores it: letter by letter through the
// system's casing table, beyond ASCII too, with no linguistic equivalences.
TEST(PathConfinementTest, CaseIsIgnoredOrdinally) {
  const struct {
    const wchar_t* full;
    const wchar_t* root;
    bool within;
  } cases[] = {
      {L"C:\\\u0418\u0433\u0440\u044b\\a.dll", L"C:\\\u0438\u0413\u0420\u042b",
       true},
      {L"C:\\\u00c4\u00d6\\a", L"C:\\\u00e4\u00f6", true},
      {L"C:\\\u03a3\\a", L"C:\\\u03c3", true},
      // Sharp s has no single-letter capital in the casing table.
      {L"C:\\a\u00df\\x", L"C:\\A\u1e9e", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPathWithin(c.full, c.root), c.within)
        << std::string(c.root, c.root + 4);
}

}  // namespace util
