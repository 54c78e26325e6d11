/*
 * Checks HeldFile against what other processes try on a held file: each entry of a table of opens,
 * renames, replacements and deletion must succeed or fail as listed while the file is held, and
 * all must succeed after release. Other tests cover hashing through the hold, failed opens, the
 * HoldRefusal table, and links made outside Windows. The attempts table is run in order, and its
 * last entry destroys the file.
 */
#include "installer/util/held_file.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "base/scoped_handle.h"
#include "gtest/gtest.h"
#include "installer/util/string_conv.h"
#include "testing/test_folder.h"

namespace util {
namespace {

// What other processes try against a held file; the reader is how the 7z
// extractor and the ZIP reader open their archive.
bool OpenFor(const std::wstring& path, DWORD access, DWORD share) {
  // The handle closes when it leaves scope, so each probe only checks whether the open was granted
  // and holds nothing afterwards.
  base::ScopedKernelHandle file(CreateFileW(
      path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  return file.valid();
}

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Attempt {
  const char* name;
  bool (*run)(const std::wstring& path, const std::wstring& elsewhere);
  bool allowed_while_held;
};

// Order matters: every attempt is run again after release, where rename moves the file back,
// replace leaves "swapped" at the path, and delete removes it; an earlier delete would make later
// attempts find no file.
const Attempt kAttempts[] = {
    {"read as the extractors do",
     [](const std::wstring& p, const std::wstring&) {
       // Read access with FILE_SHARE_READ is compatible with the hold, which asked for
       // GENERIC_READ and shares reading.
       return OpenFor(p, GENERIC_READ, FILE_SHARE_READ);
     },
     true},
    {"read sharing everything",
     [](const std::wstring& p, const std::wstring&) {
       return OpenFor(p, GENERIC_READ, kShareAll);
     },
     true},
    {"open for writing",
     [](const std::wstring& p, const std::wstring&) {
       return OpenFor(p, GENERIC_WRITE, kShareAll);
     },
     false},
    {"open for deletion",
     [](const std::wstring& p, const std::wstring&) {
       return OpenFor(p, DELETE, kShareAll);
     },
     false},
    {"exclusive read",
     [](const std::wstring& p, const std::wstring&) {
       // Share mode 0 conflicts with the hold's own read handle, so even a pure reader is refused.
       return OpenFor(p, GENERIC_READ, 0);
     },
     false},
    {"rename",
     [](const std::wstring& p, const std::wstring& elsewhere) {
       const std::wstring renamed = elsewhere + L".renamed";
       // The file is moved back at once so that later attempts still find it at `path`.
       return MoveFileW(p.c_str(), renamed.c_str()) &&
              MoveFileW(renamed.c_str(), p.c_str());
     },
     false},
    {"replace by another file",
     [](const std::wstring& p, const std::wstring& elsewhere) {
       // Moving `elsewhere` over the held path needs the path to be replaceable, which the hold
       // prevents.
       return WriteTestFile(elsewhere, "swapped") &&
              MoveFileExW(elsewhere.c_str(), p.c_str(),
                          MOVEFILE_REPLACE_EXISTING);
     },
     false},
    {"delete",  // last: it succeeds once released
     [](const std::wstring& p, const std::wstring&) {
       return DeleteFileW(p.c_str()) != FALSE;
     },
     false},
};

TEST(HeldFileTest, HoldKeepsOutEverythingButReaders) {
  TestFolder folder;
  const std::wstring path = folder.Child(L"pack.7z");
  const std::wstring elsewhere = folder.Child(L"other.7z");
  ASSERT_TRUE(WriteTestFile(path, "pack bytes"));
  HeldFile held;
  // Starts non-zero so the next check proves that Hold wrote ERROR_SUCCESS.
  DWORD error = 1;
  ASSERT_TRUE(held.Hold(path, &error));
  EXPECT_EQ(DWORD{ERROR_SUCCESS}, error);
  EXPECT_EQ(path, held.path());
  for (const Attempt& a : kAttempts)
    EXPECT_EQ(a.allowed_while_held, a.run(path, elsewhere)) << a.name;
  // The refused write, replacement and deletion left the content as written.
  EXPECT_EQ("pack bytes", ReadTestFile(path));

  // A move hands the hold over.
  HeldFile moved(std::move(held));
  EXPECT_FALSE(held.held());
  ASSERT_TRUE(moved.held());
  // Entry 2 is "open for writing": it is still refused, so the hold went over to `moved`.
  EXPECT_FALSE(kAttempts[2].run(path, elsewhere));

  moved.Release();
  EXPECT_FALSE(moved.held());
  EXPECT_TRUE(moved.path().empty());
  // Every attempt, the refused ones included, now succeeds; the last one deletes the file.
  for (const Attempt& a : kAttempts)
    EXPECT_TRUE(a.run(path, elsewhere)) << a.name << " after release";
}

TEST(HeldFileTest, HashesTheHeldFile) {
  TestFolder folder;
  const std::wstring path = folder.Child(L"pack.7z");
  ASSERT_TRUE(WriteTestFile(path, "abc"));
  HeldFile held;
  // A default-constructed HeldFile holds nothing, so Sha256 returns kReadFailed without reading.
  EXPECT_EQ(HashStatus::kReadFailed, held.Sha256(nullptr).status);
  ASSERT_TRUE(held.Hold(path, nullptr));
  // A chunk of 2 makes the 3-byte file read in two pieces (2 + 1), which exercises joining chunks.
  FileHash hash = held.Sha256(nullptr, 2);
  EXPECT_EQ(HashStatus::kOk, hash.status);
  EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
            hash.hex);
  // Twice: the hash rewinds the handle.
  EXPECT_EQ(hash.hex, held.Sha256(nullptr).hex);
}

TEST(HeldFileTest, RefusedOpens) {
  TestFolder folder;
  const std::wstring busy = folder.Child(L"busy.7z");
  ASSERT_TRUE(WriteTestFile(busy, "still downloading"));
  // Somebody still writing it (sharing everything) keeps the hold out.
  base::ScopedKernelHandle writer(CreateFileW(busy.c_str(), GENERIC_WRITE,
                                              kShareAll, nullptr, OPEN_EXISTING,
                                              0, nullptr));
  ASSERT_TRUE(writer.valid());
  const struct {
    const char* name;
    std::wstring path;
  } cases[] = {
      {"missing", folder.Child(L"missing.7z")},
      {"folder", folder.path()},
      {"open for writing elsewhere", busy},
  };
  for (const auto& c : cases) {
    HeldFile held;
    // Starts at ERROR_SUCCESS so the EXPECT_NE below proves that Hold stored a real code.
    DWORD error = ERROR_SUCCESS;
    EXPECT_FALSE(held.Hold(c.path, &error)) << c.name;
    EXPECT_NE(DWORD{ERROR_SUCCESS}, error) << c.name;
    EXPECT_FALSE(held.held()) << c.name;
    EXPECT_TRUE(held.path().empty()) << c.name;
  }
}

// What a hold refuses. A link to a file is a reparse point on Windows, but
// wine shows a Unix link to a file as a plain file, so only this table
// sees that case.
TEST(HeldFileTest, RefusalTable) {
  const struct {
    DWORD attributes, file_type, expected;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, ERROR_SUCCESS},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_DISK, ERROR_SUCCESS},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_TYPE_DISK,
       ERROR_SUCCESS},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK,
       ERROR_CANT_ACCESS_FILE},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK,
       ERROR_CANT_ACCESS_FILE},
      {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, ERROR_DIRECTORY},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_PIPE, ERROR_INVALID_HANDLE},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_CHAR, ERROR_INVALID_HANDLE},
  };
  // Each row feeds attributes and a file type straight to HoldRefusal, with no file involved.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, HoldRefusal(c.attributes, c.file_type))
        << std::hex << c.attributes << " type " << c.file_type;
}

// Links made on the Unix side (testing/archive_fixtures.py --links): wine
// shows a Unix symbolic link to a folder as a reparse point.
TEST(HeldFileTest, LinksAreRefused) {
  // The fixture folder comes only from this variable; without it the test fails rather than
  // skipping.
  const char* fixtures = std::getenv("QIV_ARCHIVE_FIXTURES");
  ASSERT_NE(nullptr, fixtures) << "run through archive_fixtures.py --links";
  const std::wstring held_dir = AnsiToWide(fixtures) + L"\\links\\held";
  const struct {
    const wchar_t* name;
    bool holds;
  } cases[] = {
      {L"plain.bin", true},
      {L"folderlink", false},
  };
  for (const auto& c : cases) {
    HeldFile held;
    DWORD error = ERROR_SUCCESS;
    // A plain file is held and a folder link is refused; the error is printed to explain a
    // mismatch.
    EXPECT_EQ(c.holds, held.Hold(held_dir + L"\\" + c.name, &error))
        << WideToUtf8(c.name) << " error " << error;
  }
}

}  // namespace
}  // namespace util
