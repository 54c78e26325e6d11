/*
 * Sends the installer's statistics and error reports as signed GET requests and the slow-download
 * log as a POST. Each report builds its URL from one endpoint, the signed parameters of ServerUrls
 * and the installer version, then starts one of three fetchers: statistics, errors or the POST.
 * Timing reports read a tick count from timeGetTime or a test source and write the derived value
 * back into the caller's variable. The completion handlers only log or do nothing.
 */
#include "server/report_sender.h"

#include <mmsystem.h>

#include "installer/util/string_conv.h"
#include "server/endpoint_settings.h"
#include "server/report_urls.h"
#include "server/server_urls.h"
#include "simlog/log.h"

// The fetchers start with an empty URL and this sender as delegate; each report sets the real
// request before starting.
ReportSender::ReportSender(const ServerUrls* urls, const std::string& version)
    : urls_(urls),
      version_(version),
      upload_by_get_(std::string(), this),
      upload_error_by_get_(std::string(), this),
      upload_by_post_(std::string(), this) {}

ReportSender::~ReportSender() = default;

void ReportSender::SetTickSourceForTesting(TickSource source) {
  tick_source_ = source;
}

// Ticks are DWORD, so a later Now() minus a start tick still gives the elapsed milliseconds across
// a wrap of the counter.
DWORD ReportSender::Now() const {
  return tick_source_ ? tick_source_() : timeGetTime();
}

void ReportSender::SendStatReport(const std::string& url) {
  // Statistics reports share this one slot; each report replaces its fetcher with a new one.
  upload_by_get_.ReplaceFetcher(net::FetchRequest(url, net::kPingGet));
  upload_by_get_.fetcher->Start();
}

void ReportSender::SendDownloadStartReport(const PackageStrings& package) {
  SendStatReport(server::BuildDownloadStartUrl(
      urls_->endpoints().loadstart_url, urls_->GetSignedParams(),
      package.downloadUrl, package.rcDownloadUrl, package.rcFileSize,
      version_));
}

void ReportSender::SendDownloadTimeReport(DWORD* download_start_time,
                                          DWORD total_bytes) {
  const server::DownloadTiming timing =
      server::ComputeDownloadTiming(Now(), *download_start_time, total_bytes);
  QIV_DLOG("download times:%u", timing.elapsed_ms / 1000);
  // The member ends up holding the duration in seconds, the speed's divisor.
  *download_start_time = timing.divisor_seconds;
  SendStatReport(server::BuildDownloadTimeUrl(urls_->endpoints().loaded_url,
                                              urls_->GetSignedParams(), timing,
                                              version_));
}

void ReportSender::SendInstalledReport(DWORD* extract_start_time) {
  *extract_start_time = (Now() - *extract_start_time) / 1000;
  SendStatReport(server::BuildInstalledUrl(urls_->endpoints().installed_url,
                                           urls_->GetSignedParams(),
                                           *extract_start_time, version_));
}

void ReportSender::SendCancelReport(const DWORD* download_start_time,
                                    float overall_progress,
                                    const std::string& file_size) {
  // A null start time means the download never began, so 0 ms is reported.
  const DWORD elapsed_ms =
      download_start_time != nullptr ? Now() - *download_start_time : 0;
  QIV_LOG(true, "download cancel time_downloaded::%u",
          static_cast<unsigned>(elapsed_ms));
  SendStatReport(server::BuildCancelUrl(
      urls_->endpoints().loadcancel_url, urls_->GetSignedParams(), elapsed_ms,
      server::FormatDownloadedBytes(overall_progress, file_size), file_size,
      version_));
}

void ReportSender::SendErrorReport(const std::string& error_kind) {
  const std::string url =
      server::BuildErrorUrl(urls_->endpoints().diagnose_url,
                            urls_->GetSignedParams(), error_kind, version_);
  QIV_DLOG("UpLoadError :Url%s", url.c_str());
  upload_error_by_get_.ReplaceFetcher(net::FetchRequest(url, net::kPingGet));
  upload_error_by_get_.fetcher->Start();
}

void ReportSender::SendSlowDownloadLog(const std::string& percent) {
  // The production API host may name a port (tests point it at a loopback
  // server); without one the POST goes to port 80.
  std::string host = urls_->endpoints().log_post_host;
  unsigned short port = 80;
  // On a host that cannot be split, nothing is sent; the log names the bad host.
  if (!server::SplitHostPort(host, 80, &host, &port)) {
    QIV_LOG(true, "bad log host %s", urls_->endpoints().log_post_host.c_str());
    return;
  }
  // Unlike the GET reports, the POST keeps its existing fetcher and only resets its request.
  net::URLFetcher* fetcher = upload_by_post_.fetcher.get();
  fetcher->set_post(
      util::AnsiToWide(host), util::AnsiToWide(server::kLogPostObject),
      server::BuildSlowDownloadBody(urls_->GetSignedParams(), percent));
  fetcher->set_post_port(port);
  fetcher->Start();
}

void ReportSender::DetachAll() {
  upload_by_get_.DetachFetcher();
  upload_error_by_get_.DetachFetcher();
  upload_by_post_.DetachFetcher();
}

void ReportSender::OnUpLoadByGetComplete(bool ok) {
  if (ok) QIV_DLOG("UpLoadByGet Successful");
}

// The result of an error report is ignored.
void ReportSender::OnUpLoadErrorByGetComplete(bool /*ok*/) {}

void ReportSender::OnPostDataServerComplete(bool /*ok*/) {}
