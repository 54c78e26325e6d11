#include "installer/single_download_failure.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

TEST(SingleDownloadFailureTest, MissingFileOrNoProgressEndsTheDownload) {
  using A = FailedDownloadAction;
  const struct {
    unsigned long status;
    bool stalled;
    A rc_pack;
    A preload;
  } cases[] = {
      {0, false, A::kRetry, A::kRetry},    // no answer at all
      {200, false, A::kRetry, A::kRetry},  // a range GET that got no 206
      {206, false, A::kRetry, A::kRetry},  // cut short
      {403, false, A::kRetry, A::kRetry},
      {404, false, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {410, false, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {416, false, A::kRetry, A::kRetry},
      {500, false, A::kRetry, A::kRetry},
      {503, false, A::kRetry, A::kRetry},
      // A minute without a byte: given up as a missing file is, whatever
      // the answer was (none: refused or unresolvable).
      {0, true, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {206, true, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {403, true, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {404, true, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {500, true, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " stalled " << c.stalled);
    EXPECT_EQ(c.rc_pack, DecideFailedDownload(SingleDownload::kResourcePack,
                                              c.status, c.stalled));
    EXPECT_EQ(c.preload, DecideFailedDownload(SingleDownload::kPreloadPackage,
                                              c.status, c.stalled));
  }
}

// The rule: one minute without progress, however often the transfers fail
// meanwhile; any byte starts the minute again.
TEST(SingleDownloadFailureTest, AMinuteWithoutProgressIsAStall) {
  EXPECT_EQ(60000u, kOptionalDownloadStallMs);
  ProgressMark mark;
  mark.tick = 1000;  // started at 1 s
  const struct {
    uint32_t now;
    uint32_t position;
    bool stalled;
  } steps[] = {
      {2000, 0, false},   // refused at once
      {30000, 0, false},  // still nothing, half a minute
      {60999, 0, false},  // 59.999 s
      {61000, 0, true},   // a minute
  };
  for (const auto& s : steps) {
    mark = UpdateProgressMark(mark, s.position, s.now);
    EXPECT_EQ(s.stalled, ProgressStalled(mark, s.now, kOptionalDownloadStallMs))
        << s.now;
  }
  // Bytes arrived at 100 s: the minute starts again from there.
  mark = UpdateProgressMark(mark, 4096, 100000);
  EXPECT_EQ(4096u, mark.position);
  EXPECT_FALSE(ProgressStalled(mark, 159999, kOptionalDownloadStallMs));
  EXPECT_TRUE(ProgressStalled(mark, 160000, kOptionalDownloadStallMs));
  // The same position again is no progress.
  mark = UpdateProgressMark(mark, 4096, 150000);
  EXPECT_EQ(100000u, mark.tick);
  // Across the tick counter's wrap.
  ProgressMark late;
  late.tick = 0xFFFFF000u;
  EXPECT_FALSE(ProgressStalled(late, 0x00001000u, kOptionalDownloadStallMs));
  EXPECT_TRUE(ProgressStalled(late, 0xFFFFF000u + kOptionalDownloadStallMs,
                              kOptionalDownloadStallMs));
}

TEST(SingleDownloadFailureTest, TheTestKnobOnlyShortensTheLimit) {
  const struct {
    const char* knob;
    uint32_t limit;
  } cases[] = {
      {nullptr, 60000},
      {"", 60000},
      {"5000", 5000},
      {"1", 1},
      {"0", 60000},
      {"60000", 60000},
      {"60001", 60000},
      {"-5", 60000},
      {"5s", 60000},
      {" 5", 60000},
      {"99999999999999999999", 60000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.limit, StallLimitMs(c.knob)) << (c.knob ? c.knob : "null");
  }
}

}  // namespace
}  // namespace installer
