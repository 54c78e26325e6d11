#include "installer/install_path_rule.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <regex>
#include <string>

namespace installer {
namespace {

// The rule as a regular expression, matched against the whole text: the
// oracle for the one-pass matcher. Only short texts go through it: its
// matcher recurses once per character.
bool OracleMatches(const std::wstring& text) {
  static const std::wregex pattern(
      LR"(^[a-zA-Z]:\\{1}(?:[^/:*?"<>|])*[^./:*?"<>|]{1}$|[a-zA-Z]:\\)",
      std::regex_constants::ECMAScript);
  return std::regex_match(text, pattern);
}

struct PathCase {
  const wchar_t* text;
  bool valid;
};

const PathCase kPathCases[] = {
    {L"C:\\", true},  // the bare drive root
    {L"z:\\", true},
    {L"C:\\Program Files\\Qiv", true},
    {L"C:\\Program Files\\Qiv\\", true},  // trailing backslash
    {L"D:\\游戏\\模拟器", true},
    {L"D:\\My Games\\Qiv App Player", true},
    {L"D:\\我的 游戏\\Qiv 3.5", true},
    {L"C:\\v1.2\\Qiv", true},
    {L"C:\\Qiv\\.", false},  // ends in "\."
    {L"C:\\Qiv.", false},    // ends in "."
    {L"C:\\.hidden", false},
    {L"C:\\Qiv.\\bin", false},
    {L"C:\\Qiv\\\\bin", false},  // doubled backslash
    {L"C:\\\\", false},
    {L"C:\\Qiv\\*", false},  // forbidden characters
    {L"C:\\Q*iv", false},
    {L"C:\\Qiv?", false},
    {L"C:\\Qiv\"", false},
    {L"C:\\<Qiv>", false},
    {L"C:\\Qiv|x", false},
    {L"C:\\Qiv/bin", false},
    {L"C:\\Qiv:bin", false},
    {L"Qiv", false},  // relative names
    {L"Qiv\\bin", false},
    {L"\\Qiv", false},
    {L"C:Qiv", false},
    {L"C:", false},
    {L"", false},
    {L"\\\\server\\share\\Qiv", false},  // network path
    {L"1:\\Qiv", false},
    {L"CC:\\Qiv", false},
    {L"中:\\Qiv", false},
    // The bare-root branch must match the whole text, not a part of it.
    {L"xx C:\\", false},
    {L"C:\\Qiv|C:\\", false},
    {L"C:\\Qiv*D:\\", false},
    {L"/C:\\", false},
};

TEST(InstallPathRuleTest, Table) {
  for (const PathCase& c : kPathCases)
    EXPECT_EQ(c.valid, IsInstallPathValid(c.text)) << c.text;
}

TEST(InstallPathRuleTest, MatcherAgreesWithRegexOnTable) {
  for (const PathCase& c : kPathCases)
    EXPECT_EQ(OracleMatches(c.text), MatchesInstallFolderPattern(c.text))
        << c.text;
}

// Characters that matter to the pattern, and some that do not.
const wchar_t kAlphabet[] = L"Cz1:\\./*?\"<>| 中\n\x00e9";

// Every text of up to four characters over the alphabet.
TEST(InstallPathRuleTest, MatcherAgreesWithRegexOnAllShortTexts) {
  const size_t letters = sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1;
  int disagreements = 0;
  for (size_t length = 0; length <= 4; ++length) {
    size_t total = 1;
    for (size_t i = 0; i < length; ++i) total *= letters;
    for (size_t n = 0; n < total; ++n) {
      std::wstring text;
      for (size_t i = 0, rest = n; i < length; ++i, rest /= letters)
        text += kAlphabet[rest % letters];
      if (OracleMatches(text) != MatchesInstallFolderPattern(text) &&
          ++disagreements <= 10)
        ADD_FAILURE() << "disagree on \"" << text << "\"";
    }
  }
  EXPECT_EQ(0, disagreements);
}

// Longer texts that start like a path, so that both branches are exercised:
// mostly characters a folder may hold, now and then a forbidden one.
TEST(InstallPathRuleTest, MatcherAgreesWithRegexOnGeneratedPaths) {
  const std::wstring common = L"Cz1\\. 中\n\x00e9";
  const std::wstring rare = L"/:*?\"<>|";
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> length(0, 24);
  const wchar_t* prefixes[] = {L"", L"C:\\", L"c:\\Qiv\\", L"C:", L"\\\\"};
  int disagreements = 0, matches = 0;
  const int kTexts = 20000;
  for (int i = 0; i < kTexts; ++i) {
    std::wstring text = prefixes[i % 5];
    for (int n = length(random); n > 0; --n) {
      const std::wstring& from = percent(random) < 5 ? rare : common;
      text += from[random() % from.size()];
    }
    bool oracle = OracleMatches(text);
    matches += oracle;
    if (oracle != MatchesInstallFolderPattern(text) && ++disagreements <= 10)
      ADD_FAILURE() << "disagree on \"" << text << "\"";
  }
  EXPECT_EQ(0, disagreements);
  // The generator reaches both outcomes often.
  EXPECT_GT(matches, kTexts / 10);
  EXPECT_LT(matches, kTexts * 9 / 10);
  std::cout << matches << " of " << kTexts << " generated texts match\n";
}

// The path field takes 5000 characters and is checked after every keystroke.
TEST(InstallPathRuleTest, LongPaths) {
  std::wstring path = L"C:\\";
  while (path.size() < 5000) path += L"文件夹 folder\\";
  path.resize(5000);
  if (path.back() == L'\\' || path.back() == L' ') path.back() = L'x';
  EXPECT_TRUE(IsInstallPathValid(path));
  EXPECT_FALSE(IsInstallPathValid(path + L"."));
  EXPECT_FALSE(IsInstallPathValid(path + L"|"));
  std::wstring huge = L"C:\\" + std::wstring(1 << 20, L'a');
  EXPECT_TRUE(IsInstallPathValid(huge));
  huge[1 << 19] = L'*';
  EXPECT_FALSE(IsInstallPathValid(huge));
}

}  // namespace
}  // namespace installer
