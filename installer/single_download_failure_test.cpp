#include "installer/single_download_failure.h"

#include <gtest/gtest.h>

namespace installer {
namespace {

TEST(SingleDownloadFailureTest, MissingFileEndsTheDownloadOthersRetry) {
  using A = FailedDownloadAction;
  const struct {
    unsigned long status;
    A rc_pack;
    A preload;
  } cases[] = {
      {0, A::kRetry, A::kRetry},    // no answer at all
      {200, A::kRetry, A::kRetry},  // a range GET that got no 206
      {206, A::kRetry, A::kRetry},  // cut short
      {403, A::kRetry, A::kRetry},
      {404, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {410, A::kLeaveOutRcPack, A::kSkipPreloadPackage},
      {416, A::kRetry, A::kRetry},
      {500, A::kRetry, A::kRetry},
      {503, A::kRetry, A::kRetry},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rc_pack,
              DecideFailedDownload(SingleDownload::kResourcePack, c.status))
        << c.status;
    EXPECT_EQ(c.preload,
              DecideFailedDownload(SingleDownload::kPreloadPackage, c.status))
        << c.status;
  }
}

}  // namespace
}  // namespace installer
