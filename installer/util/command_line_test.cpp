#include "installer/util/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "installer/util/string_conv.h"

namespace util {
namespace {

// What CommandLineToArgvW makes of `arguments` after a program name.
std::vector<std::wstring> ReadBack(const std::wstring& arguments) {
  std::wstring line = L"\"C:\\Qiv\\bin\\Qiv.exe\" " + arguments;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> result;
  for (int i = 1; argv != nullptr && i < count; ++i) result.push_back(argv[i]);
  LocalFree(argv);
  return result;
}

TEST(CommandLineTest, SafeArgumentTable) {
  const struct {
    const wchar_t* argument;
    bool safe;
  } cases[] = {
      {L"-run:games/star_quest.rcc", true},
      {L"-run:games/star quest.rcc", true},
      {L"-run:C:\\Games\\x.rcc", true},
      {L"-run:", true},
      {L"-packageUrl:com.qiv.game123", true},
      {L"-installApkUrl:http://127.0.0.1:8888/files/game123.apk", true},
      {L"-run:star-quest.rcc", true},    // "-" without a colon after it
      {L"-run:a -9:b", true},            // "-" and a digit: no switch
      {L"-run:\u661F\u9645.rcc", true},  // beyond ASCII
      {L"-run:x -installApkUrl:http://h/a.apk", false},
      {L"-run:x-fileurl:y", false},  // switches match as substrings
      {L"-run:-run:y", false},
      {L"-run:a\"b", false},  // would end the argument
      {L"-run:a\" -x", false},
      {L"-run:a\tb", false},
      {L"-run:a\nb", false},
      {L"-run:a\rb", false},
      {L"-run:a\x7f", false},
      {L"-activityName:a -packageUrl:b", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.safe, IsSafeArgument(c.argument)) << WideToUtf8(c.argument);
  EXPECT_FALSE(IsSafeArgument(std::wstring(L"-run:a\0b", 8)));
}

// Every argument comes back from CommandLineToArgvW as exactly one, equal
// to what was quoted.
TEST(CommandLineTest, QuotedArgumentsReadBackWhole) {
  const wchar_t* const arguments[] = {
      L"-run:games/star_quest.rcc",
      L"-run:games/star quest.rcc",
      L"-run:C:\\My Games\\",
      L"-run:C:\\My Games\\\\",
      L"-run:a\\\\b c",
      L"-run:a\"b",
      L"-run:a\\\"b c",
      L"",
      L"\t",
  };
  for (const wchar_t* argument : arguments) {
    const std::vector<std::wstring> back = ReadBack(QuoteArgument(argument));
    ASSERT_EQ(1u, back.size()) << WideToUtf8(argument);
    EXPECT_EQ(argument, back[0]);
  }
  // Arguments without blanks stay as they are (the command lines the
  // emulator has always seen).
  EXPECT_EQ(L"-run:games/star_quest.rcc",
            QuoteArgument(L"-run:games/star_quest.rcc"));
  EXPECT_EQ(L"\"-run:games/star quest.rcc\"",
            QuoteArgument(L"-run:games/star quest.rcc"));
}

TEST(CommandLineTest, QuotedProgramStartsOnlyItself) {
  const std::wstring line =
      QuoteProgram(L"C:\\My Games\\Qiv\\bin\\Qiv.exe") + L" \"%1\"";
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_EQ(2, count);
  EXPECT_STREQ(L"C:\\My Games\\Qiv\\bin\\Qiv.exe", argv[0]);
  EXPECT_STREQ(L"%1", argv[1]);
  LocalFree(argv);
}

}  // namespace
}  // namespace util
