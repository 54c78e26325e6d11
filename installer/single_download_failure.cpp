#include "installer/single_download_failure.h"

namespace installer {

bool IsMissingFileStatus(unsigned long http_status) {
  return http_status == 404 || http_status == 410;
}

FailedDownloadAction DecideFailedDownload(SingleDownload download,
                                          unsigned long http_status) {
  if (!IsMissingFileStatus(http_status)) return FailedDownloadAction::kRetry;
  return download == SingleDownload::kResourcePack
             ? FailedDownloadAction::kLeaveOutRcPack
             : FailedDownloadAction::kSkipPreloadPackage;
}

}  // namespace installer
