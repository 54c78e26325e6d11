// The log's encoding under a Chinese system: CTest runs this program with
// LC_ALL=zh_CN.UTF-8, which gives Wine's processes the code page 936.

#include "simlog/log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "base/exit_callbacks.h"
#include "base/message_loop.h"
#include "base/thread.h"
#include "installer/util/append_file.h"
#include "installer/util/string_conv.h"
#include "simlog/log_assist.h"
#include "testing/test_folder.h"

namespace simlog {
namespace {

TEST(LogEncodingTest, FormatLiteralAndAnsiArgumentsShareTheAnsiCodePage) {
  ASSERT_EQ(936u, GetACP()) << "run with LC_ALL=zh_CN.UTF-8";
  // A path in the ANSI code page, as every path argument of the log is.
  const std::string path =
      util::WideToAnsi(L"C:\\\u6cf0\u7ef4\u6a21\u62df\u5668");
  ASSERT_EQ("C:\\\xCC\xA9\xCE\xAC\xC4\xA3\xC4\xE2\xC6\xF7", path);

  EXPECT_EQ(
      L"\u670d\u52a1\u7aef\u8fd4\u56deDirName\uff1aC:\\\u6cf0\u7ef4"
      L"\u6a21\u62df\u5668",
      util::AnsiToWide(LogFormat("服务端返回DirName：%s", path.c_str())));
  // An ASCII format leaves the ANSI argument alone too.
  EXPECT_EQ(path, LogFormat("%s", path.c_str()));
}

// The same line through the logger to the file, read back as ANSI, and to
// the copy of "-log:", read back as UTF-8.
TEST(LogEncodingTest, ChineseLineReachesTheFileInTheAnsiCodePage) {
  base::ExitCallbacks exit_callbacks;
  TestFolder folder;
  const std::string log_folder = util::WideToAnsi(folder.Child(L"log"));
  base::MessageLoop ui_loop(base::MessageLoop::TYPE_UI);
  g_ui_loop = &ui_loop;
  SetDebugLogging(false);
  const std::wstring copy_path = folder.Child(L"copy.log");
  auto copy = std::make_unique<util::AppendFile>();
  ASSERT_EQ(util::AppendRefusal::kNone, copy->Open(copy_path, nullptr));
  LogAssist::Instance()->SetCopyFile(std::move(copy));

  LogInit(log_folder);
  const std::string path = util::WideToAnsi(L"C:\\\u6cf0\u7ef4");
  QIV_LOG(true, "自定义DirName：%s", path.c_str());
  ui_loop.PostTask(ui_loop.QuitTask());
  ui_loop.Run();
  base::LogThread()->Stop();
  g_ui_loop = nullptr;

  const std::string text =
      ReadTestFile(util::AnsiToWide(LogAssist::Instance()->log_file_path()));
  const std::wstring expected =
      L"\u81ea\u5b9a\u4e49DirName\uff1aC:\\\u6cf0\u7ef4\r\n";
  const std::wstring line = util::AnsiToWide(text);
  ASSERT_GE(line.size(), expected.size()) << text;
  EXPECT_EQ(expected, line.substr(line.size() - expected.size())) << text;

  // The copy holds the same line, time stamp and all, in UTF-8.
  const std::string copied = ReadTestFile(copy_path);
  EXPECT_EQ(text, util::WideToAnsi(util::Utf8ToWide(copied)));
  const std::string utf8_end =
      "\xE8\x87\xAA\xE5\xAE\x9A\xE4\xB9\x89"
      "DirName\xEF\xBC\x9A"
      "C:\\\xE6\xB3\xB0\xE7\xBB\xB4\r\n";
  ASSERT_GE(copied.size(), utf8_end.size()) << copied;
  EXPECT_EQ(utf8_end, copied.substr(copied.size() - utf8_end.size()));
}

}  // namespace
}  // namespace simlog
