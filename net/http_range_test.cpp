#include "net/http_range.h"

#include "gtest/gtest.h"

namespace net {
namespace {

TEST(HttpRangeTest, HeaderNamesTheFirstAndLastByte) {
  EXPECT_EQ(RangeHeader(0, 2500), "Range:bytes=0-2499\r\n");
  EXPECT_EQ(RangeHeader(7500, 10003), "Range:bytes=7500-10002\r\n");
  EXPECT_EQ(RangeHeader(0, 1), "Range:bytes=0-0\r\n");
  EXPECT_EQ(RangeHeader(0xFFFFFFFEu, 0xFFFFFFFFu),
            "Range:bytes=4294967294-4294967294\r\n");
}

// Only a Content-Range that names the byte asked for, the announced length
// and a total beyond it gives the whole size. Every other answer counts as
// "no ranges": the size is never guessed as begin + length.
TEST(HttpRangeTest, RangeAnswerIsUsableOnlyWithAConsistentTotal) {
  constexpr DWORD kNone = 0xDEADBEEF;  // the size left untouched
  const struct {
    const wchar_t* content_range;
    DWORD request_begin;
    DWORD content_length;
    DWORD whole;  // kNone: not usable
  } cases[] = {
      {L"bytes 0-0/10003", 0, 1, 10003},
      {L"bytes 7500-10002/10003", 7500, 2503, 10003},
      {L"bytes 2500-4999/4294967295", 2500, 2500, 4294967295u},
      {L"Bytes  0-0/1 ", 0, 1, 1},  // unit in any case, spaces tolerated
      // No usable total.
      {L"", 2500, 7503, kNone},
      {L"bytes 0-0/*", 0, 1, kNone},
      {L"bytes 2500-4999/", 2500, 2500, kNone},
      {L"bytes 2500-4999/12x", 2500, 2500, kNone},
      {L"bytes 2500-4999/4999", 2500, 2500, kNone},  // smaller than the end
      {L"bytes 2500-4999/5000", 2500, 2500, 5000},   // just large enough
      {L"bytes 0-0/4294967296", 0, 1, kNone},        // 4 GiB: not believed
      {L"garbage", 0, 1, kNone},
      {L"bytes */10003", 0, 1, kNone},
      {L"bytes 0-0", 0, 1, kNone},
      {L"bytes0-0/10003", 0, 1, kNone},
      {L"items 0-0/10003", 0, 1, kNone},
      // The answer is not the range that was asked for.
      {L"bytes 0-2499/10003", 2500, 2500, kNone},     // another first byte
      {L"bytes 2500-4999/10003", 2500, 2400, kNone},  // length disagrees
      {L"bytes 4999-2500/10003", 4999, 1, kNone},     // backwards
  };
  for (const auto& c : cases) {
    DWORD whole = kNone;
    const bool usable = ParseRangeAnswer(c.content_range, c.request_begin,
                                         c.content_length, &whole);
    EXPECT_EQ(usable, c.whole != kNone) << "\"" << c.content_range << "\"";
    EXPECT_EQ(whole, c.whole) << "\"" << c.content_range << "\"";
  }
}

}  // namespace
}  // namespace net
