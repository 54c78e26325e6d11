/*
 * Tests the reading of the preload package list from conf.ini values and the per-package decision
 * to fetch, skip or finish. ReadPreloadList takes a (section, key) value reader, a base path and
 * whether digests are required. The reader comes either from a real file through the shared
 * CConfigFile or from a lambda. DecidePreload(list, index) then judges one package at a time and
 * returns its action and parsed size. ShouldStartPreloads answers whether there is any work at
 * all.
 */
#include "installer/preload_list.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/config_file.h"
#include "testing/test_folder.h"

namespace installer {
namespace {

// "url|name|size" per package, ";" between packages.
std::string Describe(const PreloadList& list) {
  // Each package adds at least its two '|' separators, so the text is non-empty after the first
  // package and every later one is preceded by ';', even a package whose fields are all empty.
  std::string text;
  for (const PreloadPackage& p : list.packages)
    text += (text.empty() ? "" : ";") + p.url + "|" + p.name + "|" + p.size;
  return text;
}

// conf.ini texts as a resource pack carries them, read through the
// installer's configuration reader from a real file.
struct ListCase {
  // Label printed with any failing expectation of the case.
  const char* what;
  // Whole file content, with CRLF line ends, written to conf.ini before the read.
  const char* ini;
  // Prefix passed to ReadPreloadList for every package url.
  const char* base_path;
  // Expected Describe text; empty when no package is read.
  const char* packages;
};
// A fractional count truncates ("2.9" reads apk1 and apk2, not the listed apk3). Base path and url
// are concatenated with no separator added or removed. A missing url stays empty instead of
// becoming the base path. A missing, zero, negative, non-numeric or sub-1 count yields no
// packages.
const ListCase kListCases[] = {
    {"a count of 2.9 is two packages, apk1 and apk2",
     "[setting]\r\napkcount=2.9\r\n"
     "[apk1]\r\nurl=a.apk\r\nname=a.apk\r\nsize=100\r\n"
     "[apk2]\r\nurl=b.apk\r\nname=b.apk\r\nsize=200\r\n"
     "[apk3]\r\nurl=c.apk\r\nname=c.apk\r\nsize=300\r\n",
     "http://127.0.0.1/files/",
     "http://127.0.0.1/files/a.apk|a.apk|100;"
     "http://127.0.0.1/files/b.apk|b.apk|200"},
    {"basePath and url are joined as they are",
     "[setting]\r\napkcount=3\r\n"
     "[apk1]\r\nurl=sub/a.apk\r\nname=a\r\nsize=1\r\n"
     "[apk2]\r\nurl=/b.apk\r\nname=b\r\nsize=2\r\n"
     "[apk3]\r\nurl=http://elsewhere/c.apk\r\nname=c\r\nsize=3\r\n",
     "http://h/p/",
     "http://h/p/sub/a.apk|a|1;http://h/p//b.apk|b|2;"
     "http://h/p/http://elsewhere/c.apk|c|3"},
    {"no separator is added",
     "[setting]\r\napkcount=1\r\n[apk1]\r\nurl=a.apk\r\nname=a\r\nsize=1\r\n",
     "http://h/p", "http://h/pa.apk|a|1"},
    {"missing keys read as empty; an empty url stays empty",
     "[setting]\r\napkcount=3\r\n[apk1]\r\nname=a\r\nsize=1\r\n"
     "[apk2]\r\nurl=b.apk\r\n",
     "http://h/", "|a|1;http://h/b.apk||;||"},
    {"a count of 0", "[setting]\r\napkcount=0\r\n[apk1]\r\nurl=a\r\n", "b/",
     ""},
    {"no count", "[setting]\r\nshortcutname=x\r\n[apk1]\r\nurl=a\r\n", "b/",
     ""},
    {"a negative count", "[setting]\r\napkcount=-2\r\n", "b/", ""},
    {"a count that is no number", "[setting]\r\napkcount=two\r\n", "b/", ""},
    {"a count below 1", "[setting]\r\napkcount=0.99\r\n[apk1]\r\nurl=a\r\n",
     "b/", ""},
};

// The path is set once on the shared CConfigFile instance; each case then rewrites that same file
// before reading it through ConfigFileValues.
TEST(PreloadListTest, ReadsTheListFromConfIni) {
  TestFolder folder;
  std::wstring path = folder.Child(L"conf.ini");
  CConfigFile* config = CConfigFile::Instance();
  ASSERT_TRUE(config->SetPath(path));
  for (const ListCase& c : kListCases) {
    ASSERT_TRUE(WriteTestFile(path, c.ini)) << c.what;
    PreloadList list =
        ReadPreloadList(ConfigFileValues(*config), c.base_path, false);
    // A list that has been read counts as ready even with no packages, and it starts preloads
    // exactly when it holds packages.
    EXPECT_TRUE(list.ready) << c.what;
    EXPECT_EQ(c.packages, Describe(list)) << c.what;
    EXPECT_EQ(!list.packages.empty(), ShouldStartPreloads(list)) << c.what;
  }
}

// A default-constructed list is not ready. A list read with every key answering "0" is ready but
// empty, so index 0 already finishes.
TEST(PreloadListTest, ReadyListWithoutPackagesStartsNothing) {
  PreloadList not_read;
  EXPECT_FALSE(not_read.ready);
  EXPECT_FALSE(ShouldStartPreloads(not_read));
  PreloadList none = ReadPreloadList(
      [](const char*, const char*) { return std::string("0"); }, "b/", false);
  EXPECT_TRUE(none.ready);
  EXPECT_FALSE(ShouldStartPreloads(none));
  EXPECT_EQ(PreloadAction::kFinish, DecidePreload(none, 0).action);
}

// Leading spaces and trailing text are tolerated and fractions truncate toward zero, so "99.9"
// gives 99. Empty, non-numeric, negative and NaN give 0, while 100, "1e9" and "inf" all clamp to
// kMaxPreloadPackages.
TEST(PreloadListTest, PackageCount) {
  const struct {
    const char* text;
    int count;
  } cases[] = {
      {"2", 2},
      {"2.9", 2},
      {" 3", 3},
      {"3 packages", 3},
      {"", 0},
      {"x", 0},
      {"-1", 0},
      {"-0.5", 0},
      {"nan", 0},
      {"0.999", 0},
      {"1", 1},
      {"99.9", 99},
      {"100", kMaxPreloadPackages},
      {"1e9", kMaxPreloadPackages},
      {"inf", kMaxPreloadPackages},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.count, ParsePackageCount(c.text)) << '"' << c.text << '"';
}

// Each case is a ready one-package list. A fetch needs a non-empty url, a bare file name that is
// not a device name and has no stream, and a plain decimal size from 1 to 4294967294. The
// decision's size is 0 on every skip, and index 1, past the end, finishes.
TEST(PreloadListTest, DecidesEachPackage) {
  const struct {
    const char* url;
    const char* name;
    const char* size;
    PreloadAction action;
    unsigned long bytes;
  } cases[] = {
      {"http://h/a.apk", "a.apk", "1048576", PreloadAction::kFetch, 1048576},
      {"http://h/a.apk", "a.apk", "1", PreloadAction::kFetch, 1},
      {"http://h/a.apk", "a.apk", "4294967294", PreloadAction::kFetch,
       4294967294ul},
      {"", "a.apk", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "0", PreloadAction::kSkip, 0},
      // All bits set is what strtoul gives on overflow: never a size.
      {"http://h/a.apk", "a.apk", "4294967295", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "99999999999", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "12kb", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "-12", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", " 12", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk", "1.5", PreloadAction::kSkip, 0},
      // The name is a file in apkFolder and nothing else: the elevated
      // process would create, fill and on a 404 delete any other file.
      {"http://h/a.apk", "..\\..\\..\\escape.apk", "100", PreloadAction::kSkip,
       0},
      {"http://h/a.apk", "../escape.apk", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "sub\\a.apk", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "C:\\Windows\\a.apk", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "C:a.apk", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "\\\\host\\share\\a.apk", "100", PreloadAction::kSkip,
       0},
      {"http://h/a.apk", "..", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "NUL", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "a.apk:stream", "100", PreloadAction::kSkip, 0},
      {"http://h/a.apk", "star quest 2.apk", "100", PreloadAction::kFetch, 100},
  };
  for (const auto& c : cases) {
    PreloadList list;
    list.ready = true;
    // The digest member is left empty; these cases still fetch, so for a list built directly an
    // empty digest alone causes no skip.
    list.packages.push_back({c.url, c.name, c.size, ""});
    PreloadDecision decision = DecidePreload(list, 0);
    EXPECT_EQ(c.action, decision.action)
        << c.url << " " << c.name << " " << c.size;
    EXPECT_EQ(c.bytes, decision.size) << c.size;
    EXPECT_EQ(PreloadAction::kFinish, DecidePreload(list, 1).action);
  }
}

// The controller walks the list in order: a package without url or size
// is passed over and the ones after it still come.
// A package's digest is checked after its download, so one that cannot be
// checked is not fetched: a malformed "sha256" always, a missing one when
// the answers are signed (conf.ini is then authentic, and says nothing).
TEST(PreloadListTest, DigestsTable) {
  // Sixty-four lowercase hex digits: the accepted digest form. Uppercase 'F' is refused even when
  // required, as are 62 digits and a trailing space; an empty digest is refused only when
  // required.
  const std::string d(64, '0');
  const struct {
    std::string sha256;
    bool required;
    PreloadAction action;
  } cases[] = {
      {d, true, PreloadAction::kFetch},
      {d, false, PreloadAction::kFetch},
      {"", true, PreloadAction::kSkip},
      {"", false, PreloadAction::kFetch},
      {std::string(64, 'F'), true, PreloadAction::kSkip},
      {d.substr(2), false, PreloadAction::kSkip},
      {d + " ", true, PreloadAction::kSkip},
  };
  for (const auto& c : cases) {
    PreloadList list = ReadPreloadList(
        [&c](const char* section, const char* key) -> std::string {
          const std::string s = section, k = key;
          if (s == "setting") return k == "apkcount" ? "1" : "";
          if (k == "sha256") return c.sha256;
          return k == "size" ? "10" : s + ".apk";
        },
        "http://h/", c.required);
    ASSERT_EQ(1u, list.packages.size());
    // The digest is stored as read, even when malformed; DecidePreload alone judges it.
    EXPECT_EQ(c.sha256, list.packages[0].sha256);
    EXPECT_EQ(c.action, DecidePreload(list, 0).action)
        << '"' << c.sha256 << "\" " << c.required;
  }
}

// Four packages: apk2 has no url and apk3 no size, all digests are empty and not required, so the
// walk is fetch, skip, skip, fetch.
TEST(PreloadListTest, SkippedPackageDoesNotStopTheOthers) {
  PreloadList list = ReadPreloadList(
      [](const char* section, const char* key) -> std::string {
        std::string s = section, k = key;
        if (s == "setting") return k == "apkcount" ? "4" : "";
        if (s == "apk2" && k == "url") return "";
        if (s == "apk3" && k == "size") return "";
        if (k == "sha256") return "";
        return k == "size" ? "10" : s + ".apk";
      },
      "http://h/", false);
  std::string walk;
  // The loop has no bound and stops only on kFinish, so DecidePreload must finish at index 4, one
  // past the last package.
  for (size_t i = 0;; ++i) {
    PreloadAction action = DecidePreload(list, i).action;
    if (action == PreloadAction::kFinish) break;
    walk += action == PreloadAction::kFetch ? "F" : "S";
  }
  EXPECT_EQ("FSSF", walk);
}

}  // namespace
}  // namespace installer
