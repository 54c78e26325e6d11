/*
 * Tests the package-answer and game-center decisions with tables of response texts run through
 * JudgePackageAnswer, ParseQueryJson, ParseGameCenterJson and GameCenterParams::ApplyTo. Most
 * cases build an answer from kGood plus a few members, so each case changes one rule at a time.
 * Each case checks the rule, the user message MessageForRule picks, and the PackageStrings fields
 * that were stored or left empty. Code-page cases use GetACP and WideCharToMultiByte, so their
 * expectations follow the system's ANSI code page.
 */
#include "server/package_answer.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace server {
namespace {

// Members that pass the fileSize and downloadUrl rules: "10000" has five characters (more than the
// four the rule refuses) and the URL contains "http". The text has no leading or trailing comma,
// so cases add their own separators.
const char kGood[] = R"("fileSize":"10000","downloadUrl":"http://h/p.7z")";

// Wraps comma-separated members in braces; the caller is responsible for valid separators between
// them.
std::string Answer(const std::string& members) { return "{" + members + "}"; }

// Only kRetMsg maps to kMsgLatestInstaller; every other rule, including kNone, maps to
// kMsgServerError, so the message column reads kMsgServerError almost everywhere.
TEST(PackageAnswerTest, RuleTable) {
  const struct {
    std::string text;
    PackageRule rule;
    int message;
  } cases[] = {
      {Answer(R"("errNo":"0",)" + std::string(kGood)), PackageRule::kNone,
       kMsgServerError},
      // "2" without "retMsg" proceeds exactly like "0".
      {Answer(R"("errNo":"2",)" + std::string(kGood)), PackageRule::kNone,
       kMsgServerError},
      {Answer(R"("errNo":"2","retMsg":"old",)" + std::string(kGood)),
       PackageRule::kRetMsg, kMsgLatestInstaller},
      // "retMsg" only matters together with "2".
      {Answer(R"("errNo":"0","retMsg":"x",)" + std::string(kGood)),
       PackageRule::kNone, kMsgServerError},
      // Only string members count: a numeric errNo is absent.
      {Answer(R"("errNo":0,)" + std::string(kGood)), PackageRule::kErrNo,
       kMsgServerError},
      {Answer(kGood), PackageRule::kErrNo, kMsgServerError},
      {Answer(R"("errNo":"1",)" + std::string(kGood)), PackageRule::kErrNo,
       kMsgServerError},
      {Answer(R"("ErrNo":"0",)" + std::string(kGood)), PackageRule::kErrNo,
       kMsgServerError},
      // A numeric retMsg is absent as well.
      {Answer(R"("errNo":"2","retMsg":1,)" + std::string(kGood)),
       PackageRule::kNone, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"9999","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":123456,"downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      // Sizes are decimal digits that fit in 32 bits.
      {Answer(R"("errNo":"0","fileSize":"12345x","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"-12345","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":" 12345","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"1.5e9","downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"4294967296",)"
              R"("downloadUrl":"http://h/p")"),
       PackageRule::kFileSize, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"4294967294",)"
              R"("downloadUrl":"http://h/p")"),
       PackageRule::kNone, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"10000","downloadUrl":"ftp://h/p")"),
       PackageRule::kDownloadUrl, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"10000","downloadUrl":"")"),
       PackageRule::kDownloadUrl, kMsgServerError},
      {Answer(R"("errNo":"0","fileSize":"10000")"), PackageRule::kDownloadUrl,
       kMsgServerError},
      // "http" anywhere passes, even when it is not the scheme.
      {Answer(R"("errNo":"0","fileSize":"10000","downloadUrl":"ftp://h/http")"),
       PackageRule::kNone, kMsgServerError},
      // Rule order: errNo is judged before fileSize and downloadUrl.
      {Answer(R"("errNo":"5","fileSize":"1","downloadUrl":"x")"),
       PackageRule::kErrNo, kMsgServerError},
      {"", PackageRule::kNotAnObject, kMsgServerError},
      {std::string("\0{}", 3), PackageRule::kNotAnObject, kMsgServerError},
      {"<html>busy</html>", PackageRule::kNotAnObject, kMsgServerError},
      {"[\"errNo\", \"0\"]", PackageRule::kNotAnObject, kMsgServerError},
      {"\"text\"", PackageRule::kNotAnObject, kMsgServerError},
  };
  // Default Digests::kOptional, so no case here depends on fileSha256.
  for (const auto& c : cases) {
    PackageStrings strings;
    const PackageRule rule = JudgePackageAnswer(c.text, &strings);
    EXPECT_EQ(static_cast<int>(c.rule), static_cast<int>(rule)) << c.text;
    EXPECT_EQ(c.message, MessageForRule(rule)) << c.text;
    // A refused answer must leave `strings` untouched, because JudgePackageAnswer calls
    // StorePackageMembers only when the rule is kNone.
    if (rule != PackageRule::kNone) {
      EXPECT_TRUE(strings.downloadUrl.empty()) << c.text;
      EXPECT_TRUE(strings.fileSize.empty()) << c.text;
    }
  }
}

// "extra" is not among the listed package members and is dropped; "downloadUrl_Patch" is read into
// the map but not asserted here. The resource pack is stored because its size parses and, without
// required digests, no rcFileSha256 is needed.
TEST(PackageAnswerTest, AcceptedAnswerStoresEveryStringMember) {
  PackageStrings strings;
  ASSERT_EQ(PackageRule::kNone, JudgePackageAnswer(
                                    R"({"errNo":"0","fileSize":"123456",
                    "downloadUrl":"http://h/pack.7z",
                    "downloadUrl_Patch":"http://h/patch",
                    "fileVersion":"3.1.0","dirName":"QivPlayer",
                    "rcDownloadUrl":"http://h/rc.zip","rcFileSize":"2048",
                    "basePath":"http://h/apk/","extra":"ignored"})",
                                    &strings));
  EXPECT_EQ("http://h/pack.7z", strings.downloadUrl);
  EXPECT_EQ("123456", strings.fileSize);
  EXPECT_EQ("3.1.0", strings.fileVersion);
  EXPECT_EQ("QivPlayer", strings.dirName);
  EXPECT_EQ("http://h/rc.zip", strings.rcDownloadUrl);
  EXPECT_EQ("2048", strings.rcFileSize);
  EXPECT_EQ("http://h/apk/", strings.basePath);
}

// A numeric rcFileSize counts as absent, so the size check passes without a size; since no
// rcDownloadUrl is given, all resource-pack fields stay empty. The null basePath is not a string
// and stores nothing.
TEST(PackageAnswerTest, AbsentOrNonStringOptionalMembersLeaveValuesEmpty) {
  PackageStrings strings;
  ASSERT_EQ(PackageRule::kNone,
            JudgePackageAnswer(R"({"errNo":"0","fileSize":"10000",
                                   "downloadUrl":"http://h/p",
                                   "rcFileSize":2048,"basePath":null})",
                               &strings));
  EXPECT_EQ("http://h/p", strings.downloadUrl);
  EXPECT_TRUE(strings.fileVersion.empty());
  EXPECT_TRUE(strings.dirName.empty());
  EXPECT_TRUE(strings.rcDownloadUrl.empty());
  EXPECT_TRUE(strings.rcFileSize.empty());
  EXPECT_TRUE(strings.basePath.empty());
}

// With rcDownloadUrl set, "2k", "99999999999" (beyond 32 bits) and "" all fail ParsePackSize, so
// URL and size are both dropped; with no rcFileSize at all the URL is still stored.
TEST(PackageAnswerTest, UnusableRcSizeOrFolderNameCountsAsAbsent) {
  const struct {
    const char* members;
    const char* rc_url;
    const char* rc_size;
    const char* dir_name;
  } cases[] = {
      {R"("rcDownloadUrl":"http://h/rc.zip","rcFileSize":"2048",)"
       R"("dirName":"QivPlayer")",
       "http://h/rc.zip", "2048", "QivPlayer"},
      // A resource pack without a usable size is no resource pack.
      {R"("rcDownloadUrl":"http://h/rc.zip","rcFileSize":"2k")", "", "", ""},
      {R"("rcDownloadUrl":"http://h/rc.zip","rcFileSize":"99999999999")", "",
       "", ""},
      {R"("rcDownloadUrl":"http://h/rc.zip","rcFileSize":"")", "", "", ""},
      // Without a size there was never one (the download needs both).
      {R"("rcDownloadUrl":"http://h/rc.zip")", "http://h/rc.zip", "", ""},
      // The folder name is one plain name or absent.
      {R"("dirName":"..\\..\\Windows")", "", "", ""},
      {R"("dirName":"Qiv/Player")", "", "", ""},
      {R"("dirName":"C:")", "", "", ""},
      {R"("dirName":"Qiv.")", "", "", ""},
      {R"("dirName":"")", "", "", ""},
      {R"("dirName":"Qiv\u0000x")", "", "", ""},
  };
  // kGood has no trailing comma, so the "," here joins it to the case's members; each case must
  // still be accepted, since these members never affect the rule.
  for (const auto& c : cases) {
    PackageStrings strings;
    const std::string text =
        Answer(R"("errNo":"0",)" + std::string(kGood) + "," + c.members);
    ASSERT_EQ(static_cast<int>(PackageRule::kNone),
              static_cast<int>(JudgePackageAnswer(text, &strings)))
        << text;
    EXPECT_EQ(c.rc_url, strings.rcDownloadUrl) << c.members;
    EXPECT_EQ(c.rc_size, strings.rcFileSize) << c.members;
    EXPECT_EQ(c.dir_name, strings.dirName) << c.members;
  }
}

// Signed answers must name the install pack's digest (else the server
// error) and the resource pack's (else no resource pack); unsigned ones
// keep a well-formed digest and ignore a malformed one.
TEST(PackageAnswerTest, DigestsTable) {
  // Sixty-four lower-case 'a' characters form a well-formed digest; the refused cases vary case,
  // length (63 and 65) and JSON type.
  const std::string d(64, 'a');
  // Returns the member with a leading comma, because cases append it directly after kGood.
  const auto member = [](const char* name, const std::string& value) {
    return std::string(",\"") + name + "\":\"" + value + "\"";
  };
  const std::string rc =
      R"(,"rcDownloadUrl":"http://h/rc.zip","rcFileSize":"2048")";
  // Under kRequired, an rcFileSha256 of "ABC" or none at all drops the resource pack but still
  // accepts the answer; only a missing or malformed fileSha256 refuses it.
  const std::string file = member("fileSha256", d);
  const struct {
    std::string members;
    Digests digests;
    PackageRule rule;
    std::string file_digest;
    std::string rc_url;
    std::string rc_digest;
  } cases[] = {
      {file + member("rcFileSha256", d) + rc, Digests::kRequired,
       PackageRule::kNone, d, "http://h/rc.zip", d},
      {file + rc, Digests::kRequired, PackageRule::kNone, d, "", ""},
      {file + member("rcFileSha256", "ABC") + rc, Digests::kRequired,
       PackageRule::kNone, d, "", ""},
      {rc, Digests::kRequired, PackageRule::kFileDigest, "", "", ""},
      {member("fileSha256", std::string(64, 'A')), Digests::kRequired,
       PackageRule::kFileDigest, "", "", ""},
      {member("fileSha256", d.substr(1)), Digests::kRequired,
       PackageRule::kFileDigest, "", "", ""},
      {member("fileSha256", d + "0"), Digests::kRequired,
       PackageRule::kFileDigest, "", "", ""},
      {R"(,"fileSha256":64)", Digests::kRequired, PackageRule::kFileDigest, "",
       "", ""},
      // Unsigned: today's answers pass, digests are kept when well formed.
      {rc, Digests::kOptional, PackageRule::kNone, "", "http://h/rc.zip", ""},
      {member("fileSha256", "xyz") + member("rcFileSha256", d) + rc,
       Digests::kOptional, PackageRule::kNone, "", "http://h/rc.zip", d},
  };
  // Under kOptional a malformed fileSha256 ("xyz") is not stored yet does not refuse the answer,
  // while a well-formed rcFileSha256 is kept.
  for (const auto& c : cases) {
    PackageStrings strings;
    const std::string text =
        Answer(R"("errNo":"0",)" + std::string(kGood) + c.members);
    EXPECT_EQ(static_cast<int>(c.rule),
              static_cast<int>(JudgePackageAnswer(text, &strings, c.digests)))
        << text;
    EXPECT_EQ(c.file_digest, strings.fileSha256) << text;
    EXPECT_EQ(c.rc_url, strings.rcDownloadUrl) << text;
    EXPECT_EQ(c.rc_digest, strings.rcFileSha256) << text;
  }
  // A missing digest is shown to the user as the generic server error, like every rule but
  // kRetMsg.
  EXPECT_EQ(kMsgServerError, MessageForRule(PackageRule::kFileDigest));
}

// The test is skipped when GetACP reports the code page the skip message names. Elsewhere
// StoredFolderName cannot keep these UTF-8 bytes as a plain folder name, so dirName stays empty
// and the default name applies.
TEST(PackageAnswerTest, ChineseFolderNameOnAWesternSystemIsAbsent) {
  // The installer stores "dirName" in the ANSI code page; where that page
  // has no Chinese characters the name would read "??".
  if (GetACP() == 936) GTEST_SKIP() << "the system code page holds Chinese";
  PackageStrings strings;
  ASSERT_EQ(static_cast<int>(PackageRule::kNone),
            static_cast<int>(JudgePackageAnswer(
                Answer(R"("errNo":"0",)" + std::string(kGood) +
                       ",\"dirName\":\"\xE6\xB3\xB0\xE7\xBB\xB4\""),
                &strings)));
  EXPECT_TRUE(strings.dirName.empty()) << strings.dirName;
}

// Only listed names with string values enter the map: the numeric fileSize and the unlisted
// "other" are both dropped, leaving two entries.
TEST(PackageAnswerTest, MemberMapTakesListedStringsOnly) {
  JsonStrings members;
  ASSERT_TRUE(ParseQueryJson(
      R"({"errNo":"0","downloadUrl_Patch":"p","fileSize":5,"other":"o"})",
      &members));
  EXPECT_EQ((JsonStrings{{"errNo", "0"}, {"downloadUrl_Patch", "p"}}), members);
}

// The expected bytes come from the same system conversion of U+00E9 rather than a fixed byte, so
// the test holds under whichever ANSI code page is active.
TEST(PackageAnswerTest, DirNameIsConvertedFromUtf8ToTheAnsiCodePage) {
  PackageStrings strings;
  // "Qiv é": é is two bytes in UTF-8 and one in the Western code pages.
  ASSERT_EQ(PackageRule::kNone,
            JudgePackageAnswer("{\"errNo\":\"0\",\"fileSize\":\"10000\","
                               "\"downloadUrl\":\"http://h/p\","
                               "\"dirName\":\"Qiv \xC3\xA9\"}",
                               &strings));
  std::string expected = "Qiv ";
  // Zeroed and passed with input length -1, so the converted text ends in a terminator and can be
  // appended as a C string.
  char ansi[8] = {};
  const wchar_t e_acute[] = {0x00E9, 0};
  ASSERT_GT(WideCharToMultiByte(CP_ACP, 0, e_acute, -1, ansi, sizeof(ansi),
                                nullptr, nullptr),
            0);
  expected += ansi;
  EXPECT_EQ(expected, strings.dirName);
}

// JsonCpp's reader gives up (by throwing) beyond 1000 levels of nesting:
// about 2 KB of brackets inside an otherwise good answer.
std::string NestedArrays(size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// Covers closed nesting inside an answer, unclosed nesting as in a truncated answer, and bare
// nesting that is not an object; every one must be kNotAnObject, never an exception.
TEST(PackageAnswerTest, AnswerNestedBeyondTheReadersLimitIsNotJson) {
  const std::string cases[] = {
      Answer(R"("errNo":"0",)" + std::string(kGood) + R"(,"extra":)" +
             NestedArrays(1020)),
      // Unclosed, as a cut-off answer would be.
      Answer(R"("errNo":"0",)" + std::string(kGood) + R"(,"extra":)" +
             std::string(2048, '[')),
      NestedArrays(1020),
  };
  for (const std::string& text : cases) {
    // Guards that each case really is deep enough to reach the reader's limit rather than failing
    // for some other reason.
    ASSERT_GE(text.size(), 2000u);
    PackageStrings strings;
    EXPECT_EQ(static_cast<int>(PackageRule::kNotAnObject),
              static_cast<int>(JudgePackageAnswer(text, &strings)))
        << text.substr(0, 60);
    // A second judgement of the same text with the same `strings` must also map to the server
    // error and still store nothing.
    EXPECT_EQ(kMsgServerError,
              MessageForRule(JudgePackageAnswer(text, &strings)));
    EXPECT_TRUE(strings.downloadUrl.empty());
    JsonStrings members;
    EXPECT_FALSE(ParseQueryJson(text, &members));
  }
  // Nesting within the limit is still read.
  PackageStrings strings;
  // 900 levels stay under the limit, so the unknown "extra" member is parsed and ignored and the
  // answer is accepted.
  EXPECT_EQ(static_cast<int>(PackageRule::kNone),
            static_cast<int>(JudgePackageAnswer(
                Answer(R"("errNo":"0",)" + std::string(kGood) + R"(,"extra":)" +
                       NestedArrays(900)),
                &strings)));
}

// The catch in ParseGameCenterJson clears `members`, so nothing collected before the reader gave
// up is left behind.
TEST(GameCenterAnswerTest, AnswerNestedBeyondTheReadersLimitIsUnreadable) {
  for (const std::string& text :
       {R"({"error_message":"","data":)" + NestedArrays(1020) + "}",
        R"({"data":{"packageUrl":"p","more":)" + std::string(2048, '[')}) {
    JsonStrings members;
    EXPECT_FALSE(ParseGameCenterJson(text, &members)) << text.substr(0, 60);
    EXPECT_TRUE(members.empty());
  }
}

// Launch parameters start as `before`; activityName assigns, discarding "old ", while
// installApkUrl and packageUrl append. A value that fails IsSafeArgument counts as absent, and "a
// b" comes back quoted as one argument.
TEST(GameCenterAnswerTest, LaunchParamsTable) {
  const struct {
    const char* text;
    const wchar_t* before;
    const wchar_t* after;
  } cases[] = {
      {R"({"error_message":"","data":{"activityName":"a.Main",
           "installApkUrl":"http://h/x.apk","packageUrl":"http://h/p"}})",
       L"",
       L"-activityName:a.Main -installApkUrl:http://h/x.apk "
       L"-packageUrl:http://h/p"},
      {R"({"data":{"packageUrl":"http://h/p"}})", L"",
       L"-packageUrl:http://h/p"},
      // The activity name replaces earlier content; the others append.
      {R"({"data":{"activityName":"a.Main"}})", L"old ",
       L"-activityName:a.Main "},
      {R"({"data":{"installApkUrl":"u"}})", L"old ", L"old -installApkUrl:u "},
      // Members outside "data", or not strings, contribute nothing.
      {R"({"activityName":"a","data":{"packageUrl":5}})", L"", L""},
      {R"({"data":"text"})", L"", L""},
      // A value that would add a switch, end its argument or hide a line
      // break counts as absent; a blank is quoted into one argument.
      {R"({"data":{"activityName":"a -installApkUrl:http://e/x.apk",
           "packageUrl":"p"}})",
       L"old ", L"old -packageUrl:p"},
      {R"({"data":{"installApkUrl":"u\" -fileurl:x","packageUrl":"p"}})", L"",
       L"-packageUrl:p"},
      {R"({"data":{"packageUrl":"p\r\nq"}})", L"", L""},
      {R"({"data":{"activityName":"a b","packageUrl":"p"}})", L"",
       L"\"-activityName:a b\" -packageUrl:p"},
  };
  // No refused list is passed, so refusals here are seen only as absent arguments.
  for (const auto& c : cases) {
    JsonStrings members;
    ASSERT_TRUE(ParseGameCenterJson(c.text, &members)) << c.text;
    std::wstring launch_params = c.before;
    GameCenterParams(members).ApplyTo(&launch_params);
    EXPECT_EQ(std::wstring(c.after), launch_params) << c.text;
  }
}

// Refused names appear in ApplyTo's order: activityName, installApkUrl, packageUrl. A value fails
// when its argument text would embed a quote or a second switch.
TEST(GameCenterAnswerTest, RefusedValuesAreNamed) {
  JsonStrings members;
  ASSERT_TRUE(ParseGameCenterJson(
      R"({"data":{"activityName":"a\"","installApkUrl":"u",)"
      R"("packageUrl":"x-packageUrl:y"}})",
      &members));
  std::wstring launch_params;
  std::vector<std::string> refused;
  GameCenterParams(members).ApplyTo(&launch_params, &refused);
  EXPECT_EQ(L"-installApkUrl:u ", launch_params);
  EXPECT_EQ((std::vector<std::string>{"activityName", "packageUrl"}), refused);
}

// "[1,2]" and "42" parse as JSON but are not objects; "" is refused before the reader runs.
TEST(GameCenterAnswerTest, UnreadableAnswersFail) {
  for (const char* text : {"", "not json", "[1,2]", "42"}) {
    JsonStrings members;
    EXPECT_FALSE(ParseGameCenterJson(text, &members)) << text;
  }
}

}  // namespace
}  // namespace server
