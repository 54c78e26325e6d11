/*
 * Runs the four-range download on the UI loop: Begin posts the reservation to the file loop, and
 * its answer returns through a weak pointer to StartMultiDownload, which splits the size and
 * starts every part. Parts report back through the BreakPointFetchDelegate overrides; a failed
 * part is resumed from its recorded position after its own backoff delay, again through a weak
 * pointer. Once Cancel sets closing_, every later answer, progress report, completion and retry
 * returns at once.
 */
#include "net/multi_part_download.h"

#include <mmsystem.h>

#include "base/bind.h"
#include "base/message_loop.h"
#include "net/reserve_file.h"
#include "net/retry_random.h"
#include "simlog/log.h"

namespace net {

namespace {

constexpr DWORD kNoSize = 0xFFFFFFFF;

DWORD SystemClock() { return timeGetTime(); }

// "file_thread": reserves the file and answers on the UI loop.
void ReserveOnFileThread(base::WeakPtr<MultiPartDownload> download,
                         const std::wstring& file, DWORD size) {
  // The ANSI path is only for the debug log; the reservation uses the wide name.
  char path[MAX_PATH * 2] = "";
  WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, path, sizeof(path), nullptr,
                      nullptr);
  QIV_DLOG("install pack save path:%s", path);
  // The short-circuit keeps a size with all bits set away from ReserveFile entirely.
  const bool reserved = size != kNoSize && ReserveFile(file, size);
  // Bound to a weak pointer, so a destroyed component never gets the answer.
  if (g_ui_loop)
    g_ui_loop->PostTask(fastdelegate::Bind(
        download, &MultiPartDownload::StartMultiDownload, reserved));
}

}  // namespace

MultiPartDownload::MultiPartDownload(Delegate* delegate)
    : delegate_(delegate), clock_(&SystemClock), weak_factory_(this) {
  // Parts start idle with empty fields; StartMultiDownload gives each its range.
  for (auto& part : parts_)
    part.reset(new CBreakPointFetch(std::string(), std::wstring(), 0, 0, this));
}

MultiPartDownload::~MultiPartDownload() = default;

void MultiPartDownload::Begin(const std::string& url, const std::wstring& file,
                              DWORD size) {
  url_ = url;
  file_ = file;
  size_ = size;
  QIV_LOG(true, "Start Multi thread Download");
  g_file_loop->PostTask(fastdelegate::Bind(
      &ReserveOnFileThread, weak_factory_.GetWeakPtr(), file, size));
}

void MultiPartDownload::StartMultiDownload(bool reserved) {
  if (closing_) return;
  if (!reserved) {
    delegate_->OnMultiPartReserveFailed();
    return;
  }
  const auto ranges = SplitIntoParts(size_);
  // Read before any part starts; the first failure reports elapsed time from here.
  downloadStartTime_ = clock_();
  for (int k = 0; k < kPartCount; ++k) {
    parts_[k]->StartRange(url_, file_, ranges[k].begin, ranges[k].end,
                          ranges[k].begin);
  }
}

void MultiPartDownload::RetryBreakPointFetch(CBreakPointFetch* part,
                                             DWORD begin, DWORD end,
                                             DWORD progress_base) {
  if (closing_) return;
  part->Resume(url_, file_, begin, end, progress_base);
}

void MultiPartDownload::Cancel() {
  closing_ = true;
  for (auto& part : parts_) part->DetachFetcher();
}

float MultiPartDownload::overallProgress() const {
  float sum = 0.0f;
  for (const auto& part : parts_) sum += part->progress;
  return sum;
}

void MultiPartDownload::OnBreakPointFetchProgress(float /*fraction*/) {
  if (closing_) return;
  if (!report_counter_.TakeReport()) return;
  overallProgress_ = overallProgress();
  // Bytes are size times the summed share, e.g. 4000003 × 0.25 ≈ 1000000.75.
  delegate_->OnMultiPartProgress(
      overallProgress_, static_cast<double>(size_) * overallProgress_, size_);
}

void MultiPartDownload::OnBreakPointFetchComplete(bool ok,
                                                  FetchResultInfo* info,
                                                  CBreakPointFetch* part) {
  if (closing_) return;
  if (!ok) {
    OnPartFailed(info, part);
    return;
  }
  part->finished = true;
  // Completion needs all four parts finished; the first unfinished one ends the check.
  for (const auto& each : parts_) {
    if (!each->finished) {
      QIV_LOG(true, "There is no download end of the film");
      return;
    }
  }
  QIV_LOG(true, "File download successfully");
  complete_ = true;
  // Nothing after this call may touch members.
  delegate_->OnMultiPartComplete();  // May destroy this component.
}

void MultiPartDownload::OnPartFailed(FetchResultInfo* info,
                                     CBreakPointFetch* part) {
  QIV_LOG(true, "HTTP download failed");
  ++part->failure_count;
  ++total_failures_;

  int index = 0;
  while (index < kPartCount - 1 && parts_[index].get() != part) ++index;
  const uint32_t delay_ms = backoff_[index].NextDelayMs(
      info->progressed(), info->retry_after_ms, NextRetryRandom());
  QIV_DLOG("part %d retries in %lu ms (attempt %d, Retry-After %lu ms)", index,
           static_cast<unsigned long>(delay_ms), backoff_[index].attempt(),
           static_cast<unsigned long>(info->retry_after_ms));
  // The delay is in ms and the loop takes microseconds: 1000 ms becomes 1000000.
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(
          weak_factory_.GetWeakPtr(), &MultiPartDownload::RetryBreakPointFetch,
          part, info->length_or_position, info->range_end, info->progress_base),
      static_cast<int64_t>(delay_ms) * 1000);

  // The delegate hears of a failure only while the slow check is armed.
  if (slow_check_.armed()) {
    const DWORD elapsed = clock_() - downloadStartTime_;
    overallProgress_ = overallProgress();
    const bool slow = slow_check_.OnPartFailure(elapsed, overallProgress_);
    delegate_->OnMultiPartFirstFailure(elapsed, overallProgress_, slow);
  }
}

}  // namespace net
