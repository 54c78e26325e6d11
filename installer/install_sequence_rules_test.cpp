/*
 * Table-driven gtest cases for each rule in install_sequence_rules. Every row is labelled through
 * SCOPED_TRACE or a streamed message so that a failure names its case. Expected texts are built
 * with MessageText, so the tests follow the message tables rather than fixed wording. The tests
 * have no fixture and no order between them.
 */
#include "installer/install_sequence_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>

#include "installer/messages.h"

namespace installer {
namespace {

// Stages 0 and 7 lie outside 1..4 and exercise the default branch.
TEST(CloseActionTest, ByStageAndSource) {
  struct Case {
    int stage;
    CloseAction button;
    CloseAction system;
  } cases[] = {
      {StageIdle, CloseAction::kAskQuitThenCloseNow,
       CloseAction::kAskQuitThenDefaultClose},
      {StageDownloading, CloseAction::kAskCancelDownload,
       CloseAction::kAskQuitThenDefaultClose},
      {StageInstalling, CloseAction::kShake, CloseAction::kShake},
      {StageComplete, CloseAction::kCloseNow, CloseAction::kPostCloseNow},
      // Never reached; handled like the idle stage.
      {0, CloseAction::kAskQuitThenCloseNow,
       CloseAction::kAskQuitThenDefaultClose},
      {7, CloseAction::kAskQuitThenCloseNow,
       CloseAction::kAskQuitThenDefaultClose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    EXPECT_EQ(c.button, DecideCloseAction(c.stage, CloseSource::kCloseButton));
    EXPECT_EQ(c.system, DecideCloseAction(c.stage, CloseSource::kSystemClose));
  }
}

// The quit dialog of the idle stage may return after the package answer
// began the downloads under it: the stage then says what Quit must stop.
TEST(AcceptedQuitTest, ByTheStageWhenTheDialogReturned) {
  struct Case {
    int stage_now;
    AcceptedQuit button;
  } cases[] = {
      {StageIdle, AcceptedQuit::kCloseNow},
      {StageDownloading, AcceptedQuit::kCancelDownloadsThenClose},
      {StageInstalling, AcceptedQuit::kCancelDownloadsThenClose},
      {StageComplete, AcceptedQuit::kCancelDownloadsThenClose},
      {0, AcceptedQuit::kCloseNow},
      {7, AcceptedQuit::kCloseNow},
  };
  // Only the close-button answer varies by row; the system-Close answer is checked to be the same
  // at every stage.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage_now);
    EXPECT_EQ(c.button,
              DecideAcceptedQuit(c.stage_now, CloseSource::kCloseButton));
    EXPECT_EQ(AcceptedQuit::kStopTransfersThenDefaultClose,
              DecideAcceptedQuit(c.stage_now, CloseSource::kSystemClose));
  }
}

TEST(FatalNoticeTest, ReplacesTheOpenDialogAndShowsOnce) {
  struct Case {
    bool notice_shown;
    bool dialog_open;
    FatalNotice expected;
  } cases[] = {
      {false, false, FatalNotice::kShowNow},
      {false, true, FatalNotice::kReplaceOpenDialog},
      {true, false, FatalNotice::kIgnore},
      {true, true, FatalNotice::kIgnore},
  };
  for (const Case& c : cases) {
    // The two bools stream as digits, e.g. "01" for no notice shown and an open dialog.
    SCOPED_TRACE(testing::Message() << c.notice_shown << c.dialog_open);
    EXPECT_EQ(c.expected, DecideFatalNotice(c.notice_shown, c.dialog_open));
  }
}

TEST(ExtractionFailureTextTest, ByCodeAndLanguage) {
  // Built from MessageText so the expected strings track the message tables in both languages.
  const std::wstring en = MessageText(MsgUncompressFailed, kLanguageEnglish);
  const std::wstring zh = MessageText(MsgUncompressFailed, kLanguageChinese);
  struct Case {
    int code;
    int language;
    std::wstring text;
  } cases[] = {
      {11, kLanguageEnglish, MessageText(MsgCouldNotInstall, kLanguageEnglish)},
      {11, kLanguageChinese, MessageText(MsgCouldNotInstall, kLanguageChinese)},
      {1, kLanguageEnglish, en},
      {1, kLanguageChinese, zh},
      {2, kLanguageEnglish, en + L"errNo:2"},
      {16, kLanguageChinese, zh + L"errNo:16"},
      {0, kLanguageEnglish, en + L"errNo:0"},
      {-1, kLanguageEnglish, en + L"errNo:-1"},
  };
  // The rows with codes 0 and -1 show that only 1 and 11 are special; every other code, negative
  // ones included, gets its %d form appended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.text, ExtractionFailureText(c.code, c.language));
  }
}

TEST(ResourcePackWaitTest, Table) {
  using W = ResourcePackWait;
  struct Case {
    bool has_pack, rc_failed, apk_failed, downloaded;
    W wait;
  } cases[] = {
      {false, false, false, false, W::kFinishWithoutPack},
      {false, false, false, true, W::kFinishWithoutPack},
      {true, true, false, false, W::kFinishWithoutPack},
      {true, false, true, false, W::kFinishWithoutPack},
      {true, true, false, true, W::kFinishWithoutPack},
      {true, false, true, true, W::kFinishWithoutPack},
      {true, false, false, false, W::kWaitAgain},
      {true, false, false, true, W::kApplyAndFinish},
  };
  // The two failure flags are each tried with the pack downloaded and not downloaded, showing that
  // a failure outranks the download.
  for (const Case& c : cases) {
    EXPECT_EQ(c.wait, DecideResourcePackWait(c.has_pack, c.rc_failed,
                                             c.apk_failed, c.downloaded))
        << c.has_pack << c.rc_failed << c.apk_failed << c.downloaded;
  }
}

TEST(ShouldStartExtractionTest, OnlyOnceAndNotBehindADialog) {
  // Each false case flips exactly one input away from this true case.
  EXPECT_TRUE(ShouldStartExtraction(true, true, false));
  EXPECT_FALSE(ShouldStartExtraction(false, true, false));
  EXPECT_FALSE(ShouldStartExtraction(true, false, false));
  EXPECT_FALSE(ShouldStartExtraction(true, true, true));
}

TEST(InstallFolderTest, CustomPathAndDirName) {
  struct Case {
    std::wstring edit_text;
    std::wstring dir_name;
    std::wstring folder;
  } cases[] = {
      {L"D:\\Games\\", L"QivPlayer", L"D:\\Games\\QivPlayer"},
      {L"D:\\Games", L"QivPlayer", L"D:\\Games\\QivPlayer"},
      {L"D:\\Games\\", L"", L"D:\\Games\\Qiv"},
      {L"D:\\Games", L"", L"D:\\Games\\Qiv"},
      // Only one backslash is dropped.
      {L"D:\\Games\\\\", L"", L"D:\\Games\\\\Qiv"},
      // A drive root keeps no backslash of its own: "D:" + "\Qiv".
      {L"D:\\", L"", L"D:\\Qiv"},
      {L"", L"", L"\\Qiv"},
  };
  for (const Case& c : cases) {
    // Narrows each character by truncation, which is enough for these ASCII paths.
    SCOPED_TRACE(std::string(c.edit_text.begin(), c.edit_text.end()));
    // Chained the way the custom page uses them: trim the typed text, then append the folder name.
    EXPECT_EQ(c.folder, CombineInstallFolder(CustomInstallFolder(c.edit_text),
                                             c.dir_name));
  }
}

TEST(GameIdTest, FromFileName) {
  struct Case {
    std::wstring name;
    std::string id;
  } cases[] = {
      {L"1234_QivInstaller.exe", "1234"},
      {L"0_x.exe", "0"},
      {L"12_34_x.exe", "12"},
      {L"QivInstaller.exe", ""},
      {L"_1234.exe", ""},
      {L"12a4_x.exe", ""},
      {L"12 4_x.exe", ""},
      {L"-12_x.exe", ""},
      {L"\x0661\x0662_x.exe", ""},  // Arabic-Indic digits are not 0-9
      {L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.id, GameIdFromFileName(c.name)) << c.id;
  }
}

// EXPECT_FLOAT_EQ allows a few ULPs, needed because 0.9f × 0.5f is not exactly the float nearest
// 0.45.
TEST(ProgressShareTest, DownloadAndInstallValues) {
  struct Case {
    float fraction;
    float bar;
  } download[] = {
      {0.0f, 0.0f},  {0.5f, 0.45f},
      {1.0f, 0.9f},  {1.5f, 0.9f},
      {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : download)
    EXPECT_FLOAT_EQ(c.bar, DownloadBarValue(c.fraction)) << c.fraction;

  struct InstallCase {
    float value;
    bool shown;
    float bar;
  } install[] = {
      {0.93f, true, 0.93f},
      {0.994f, true, 0.994f},
      {0.995f, true, 0.995f},
      {0.999f, true, 0.995f},
      {1.0f, true, 0.995f},
      {1.0001f, false, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
  };
  for (const InstallCase& c : install) {
    // The bar is compared only for shown values; for rejected ones the output is not checked.
    float bar = -1.0f;
    EXPECT_EQ(c.shown, InstallBarValue(c.value, &bar)) << c.value;
    if (c.shown) {
      EXPECT_FLOAT_EQ(c.bar, bar) << c.value;
    }
  }
  EXPECT_FLOAT_EQ(0.93f, kExtractedProgress);
}

// Which folder the link check of an install folder starts below.
TEST(InstallSequenceRulesTest, LinkCheckRootTable) {
  // No trailing separator, as LinkCheckRoot requires of `default_root`.
  const wchar_t kRoot[] = L"C:\\Users\\u\\AppData\\Roaming";
  const struct {
    const wchar_t* install_dir;
    const wchar_t* root;
  } cases[] = {
      {L"C:\\Users\\u\\AppData\\Roaming\\Qiv", kRoot},
      {L"c:\\users\\U\\appdata\\roaming\\Microsoft", kRoot},
      {L"C:\\Users\\u\\AppData\\Roaming", L"C:"},
      {L"C:\\Users\\u\\AppData\\RoamingX\\Qiv", L"C:"},
      {L"D:\\Games\\Qiv", L"D:"},
      {L"d:\\Qiv", L"d:"},
      {L"\\\\server\\share\\Qiv", L"\\\\server\\share"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"\\\\server", L""},
      {L"\\\\\\share\\Qiv", L""},
      {L"Qiv", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::wstring(c.root), LinkCheckRoot(c.install_dir, kRoot))
        << std::string(c.install_dir, c.install_dir + wcslen(c.install_dir));
  }
  // An empty default root skips the first branch, so even a path under the roaming folder would
  // get its drive.
  EXPECT_EQ(L"C:", LinkCheckRoot(L"C:\\Qiv", L""));
}

// Which install folders the users are granted.
TEST(InstallSequenceRulesTest, GrantedFolderTable) {
  // `what` labels the row in the failure message.
  const struct {
    const char* what;
    bool existed_before;
    bool previous_install;
    bool granted;
  } cases[] = {
      {"made by this installation", false, false, true},
      {"the previous installation's", true, true, true},
      {"the previous installation's, re-made after its old data went", false,
       true, true},
      {"someone else's, named by the server or typed", true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.granted,
              ShouldGrantInstallFolder(c.existed_before, c.previous_install))
        << c.what;
  }
}

}  // namespace
}  // namespace installer
