#include "installer/util/zip_read_buffer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "iowin32.h"
#include "testing/test_folder.h"

namespace {

// One step of a read script: a seek (when origin >= 0) then a read of
// |size| bytes.
struct Step {
  int origin;  // ZLIB_FILEFUNC_SEEK_*, or -1 for none
  ZPOS64_T offset;
  uLong size;
};

// The same script through the buffer and straight through the Win32
// functions gives the same bytes, counts and positions: small reads (as
// minizip reads its headers), reads across the buffer's edge, reads larger
// than the buffer, seeks back and forward, from the end, and reads past the
// end of the file.
TEST(ZipReadBufferTest, ReadsWhatTheFileFunctionsRead) {
  TestFolder folder;
  const std::wstring path = folder.Child(L"data.bin");
  std::string content(300000, '\0');
  for (size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char>((i * 7919) >> 3);
  ASSERT_TRUE(WriteTestFile(path, content));
  const ZPOS64_T buffer = util::ZipReadBuffer::kBufferSize;

  const Step script[] = {
      {-1, 0, 1},
      {-1, 0, 2},
      {-1, 0, 4},
      {-1, 0, 46},
      {ZLIB_FILEFUNC_SEEK_SET, buffer - 3, 4},  // across the edge
      {ZLIB_FILEFUNC_SEEK_SET, 10, 1},          // back, into an old piece
      {ZLIB_FILEFUNC_SEEK_CUR, 1000, 16384},
      {-1, 0, 100000},  // larger than the buffer
      {-1, 0, 3},
      {ZLIB_FILEFUNC_SEEK_END, 0, 5},         // at the end: nothing
      {ZLIB_FILEFUNC_SEEK_SET, 299990, 100},  // past the end: 10
      {ZLIB_FILEFUNC_SEEK_SET, 299990, 4},
      {ZLIB_FILEFUNC_SEEK_SET, 0, 300000},
  };

  zlib_filefunc64_def win32;
  fill_win32_filefunc64W(&win32);
  util::ZipReadBuffer buffered_io(win32);
  zlib_filefunc64_def* buffered = buffered_io.functions();
  const int mode = ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING;
  voidpf plain_file = win32.zopen64_file(win32.opaque, path.c_str(), mode);
  voidpf buffered_file =
      buffered->zopen64_file(buffered->opaque, path.c_str(), mode);
  ASSERT_NE(nullptr, plain_file);
  ASSERT_NE(nullptr, buffered_file);
  int index = 0;
  for (const Step& step : script) {
    SCOPED_TRACE(index++);
    if (step.origin >= 0) {
      ASSERT_EQ(win32.zseek64_file(win32.opaque, plain_file, step.offset,
                                   step.origin),
                buffered->zseek64_file(buffered->opaque, buffered_file,
                                       step.offset, step.origin));
    }
    std::vector<char> want(step.size), got(step.size);
    const uLong want_n =
        win32.zread_file(win32.opaque, plain_file, want.data(), step.size);
    const uLong got_n = buffered->zread_file(buffered->opaque, buffered_file,
                                             got.data(), step.size);
    ASSERT_EQ(want_n, got_n);
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + want_n, got.begin()));
    EXPECT_EQ(win32.ztell64_file(win32.opaque, plain_file),
              buffered->ztell64_file(buffered->opaque, buffered_file));
    EXPECT_EQ(0, buffered->zerror_file(buffered->opaque, buffered_file));
  }
  EXPECT_EQ(0, win32.zclose_file(win32.opaque, plain_file));
  EXPECT_EQ(0, buffered->zclose_file(buffered->opaque, buffered_file));
}

}  // namespace
