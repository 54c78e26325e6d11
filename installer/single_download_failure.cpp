/*
 * Decides what happens after a failed transfer of an optional download. The stall limit comes from
 * an optional test knob. The progress mark moves only when the position grows. The last HTTP
 * status and the stall state then choose between retrying and giving up.
 */
#include "installer/single_download_failure.h"

#include <cstdlib>

namespace installer {

uint32_t StallLimitMs(const char* knob) {
  // Only a leading digit passes, so "-5", " 5" and "" keep the default before strtoul could skip
  // spaces or take a sign.
  if (knob == nullptr || *knob < '0' || *knob > '9')
    return kOptionalDownloadStallMs;
  char* end = nullptr;
  const unsigned long value = std::strtoul(knob, &end, 10);
  // Trailing text ("5s"), zero and values above the default all fall back to it. An overflowing
  // "99999999999999999999" makes strtoul return ULONG_MAX, which also lands here.
  if (*end != '\0' || value == 0 || value > kOptionalDownloadStallMs)
    return kOptionalDownloadStallMs;
  return static_cast<uint32_t>(value);
}

ProgressMark UpdateProgressMark(const ProgressMark& mark, uint32_t position,
                                uint32_t now) {
  if (position <= mark.position) return mark;
  ProgressMark moved;
  moved.position = position;
  moved.tick = now;
  return moved;
}

bool ProgressStalled(const ProgressMark& mark, uint32_t now,
                     uint32_t limit_ms) {
  // Unsigned subtraction wraps: from tick 0xFFFFF000 to 0x00001000 is 8192 ms.
  return static_cast<uint32_t>(now - mark.tick) >= limit_ms;
}

bool IsMissingFileStatus(unsigned long http_status) {
  return http_status == 404 || http_status == 410;
}

FailedDownloadAction DecideFailedDownload(SingleDownload download,
                                          unsigned long http_status,
                                          bool stalled) {
  if (!IsMissingFileStatus(http_status) && !stalled)
    return FailedDownloadAction::kRetry;
  return download == SingleDownload::kResourcePack
             ? FailedDownloadAction::kLeaveOutRcPack
             : FailedDownloadAction::kSkipPreloadPackage;
}

}  // namespace installer
