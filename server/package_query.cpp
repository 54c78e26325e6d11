/*
 * Asks the server for the package answer for this installer version, checks its signature and
 * rules, stores the accepted members in the caller's PackageStrings and reports to the delegate.
 * An empty reply schedules a retry after a backoff delay through a weak pointer. An accepted
 * answer may be followed by a game-center query on the same fetcher; query_mode_ decides which
 * handler OnFetchUrlComplete calls. Close sets closing_ and invalidates the weak pointers, so no
 * retry or follow-up query starts after it.
 */
#include "server/package_query.h"

#include "base/bind.h"
#include "base/message_loop.h"
#include "net/retry_random.h"
#include "server/answer_signature.h"
#include "server/server_urls.h"
#include "simlog/log.h"

// fetch_url_ starts with an empty URL; StartQueryJson sets the real one before the first fetch.
PackageQuery::PackageQuery(Delegate* delegate, ServerUrls* urls,
                           const std::string& version, PackageStrings* strings)
    : delegate_(delegate),
      urls_(urls),
      version_(version),
      strings_(strings),
      fetch_url_(std::string(), this),
      weak_factory_(this) {}

PackageQuery::~PackageQuery() = default;

// The game-center query follows an accepted package answer only when game_id is non-empty and
// file_url is false, so this must be set before that answer arrives.
void PackageQuery::SetGameCenterQuery(const std::string& game_id,
                                      bool file_url) {
  game_id_ = game_id;
  file_url_ = file_url;
}

// Records the URL in urls_->query_url, which OnPackageAnswer reads to get the "sign" value, so
// each retry's own URL is the one its answer is verified against.
std::string PackageQuery::BuildQueryUrl() {
  urls_->query_url = urls_->GetInforUrl() + "&version=" + version_;
  return urls_->query_url;
}

void PackageQuery::StartQueryJson() {
  QIV_DLOG("start to query json");
  const std::string url = BuildQueryUrl();
  fetch_url_.fetcher->set_url(url);
  fetch_url_.fetcher->Start();
  QIV_DLOG("testURL:%s", url.c_str());
}

// The failed fetcher was detached, so a fresh one is built with a freshly built URL.
void PackageQuery::RetryQueryJson() {
  if (closing_) return;
  fetch_url_.ReplaceFetcher(net::FetchRequest(BuildQueryUrl()));
  fetch_url_.fetcher->Start();
}

void PackageQuery::Close() {
  closing_ = true;
  fetch_url_.DetachFetcher();
  weak_factory_.InvalidateWeakPtrs();
}

void PackageQuery::OnFetchUrlComplete(const net::UrlAnswer& answer) {
  if (query_mode_ == 0)
    OnPackageAnswer(answer);
  else
    OnGameCenterAnswer(answer);
}

// With no answer keys configured every answer passes unchecked; otherwise only
// AnswerVerdict::kGood passes, and the refusal is logged with `what`.
bool PackageQuery::SignatureAccepted(const net::UrlAnswer& answer,
                                     const std::string& message,
                                     const char* what) const {
  const std::vector<std::string>& keys = urls_->endpoints().answer_keys;
  if (keys.empty()) return true;
  const server::AnswerVerdict verdict =
      server::VerifyAnswer(keys, answer.signature, message);
  if (verdict == server::AnswerVerdict::kGood) return true;
  QIV_LOG(true, "%s answer refused: %s", what,
          server::AnswerVerdictText(verdict));
  return false;
}

void PackageQuery::OnPackageAnswer(const net::UrlAnswer& answer) {
  const std::string& response = answer.text;
  if (response.empty()) {
    // The transfer failed or the server sent nothing: ask again, later
    // each time it keeps failing (an answer ends the retries, so none of
    // them counts as progress).
    QIV_LOG(true, "Query Json Failed");
    ++failed_queries_;
    fetch_url_.DetachFetcher();
    // The delay comes from backoff_, given the server's Retry-After value and a fresh random draw.
    last_retry_delay_ms_ = backoff_.NextDelayMs(false, answer.retry_after_ms,
                                                net::NextRetryRandom());
    QIV_DLOG("query retries in %lu ms (attempt %d, Retry-After %lu ms)",
             static_cast<unsigned long>(last_retry_delay_ms_),
             backoff_.attempt(),
             static_cast<unsigned long>(answer.retry_after_ms));
    g_ui_loop->PostDelayedTask(
        fastdelegate::Bind(weak_factory_.GetWeakPtr(),
                           &PackageQuery::RetryQueryJson),
        static_cast<int64_t>(last_retry_delay_ms_) * 1000);
    return;
  }
  QIV_DLOG("%s", response.c_str());

  // The signature binds the answer to this request's own "sign" value, so
  // an answer recorded earlier cannot stand in for this one.
  const std::string message = server::PackageAnswerMessage(
      server::SignValueOfUrl(urls_->query_url), answer.bytes);
  if (!SignatureAccepted(answer, message, "package")) {
    delegate_->OnPackageAnswerFatal(server::kMsgServerError);
    return;
  }
  // Signed answers must carry well-formed digests; unsigned ones only keep digests that happen to
  // be well formed.
  const server::Digests digests = urls_->endpoints().answer_keys.empty()
                                      ? server::Digests::kOptional
                                      : server::Digests::kRequired;
  server::JsonStrings members;
  // Stays kNotAnObject when the text does not parse as an object.
  server::PackageRule rule = server::PackageRule::kNotAnObject;
  if (server::ParseQueryJson(response, &members))
    rule = server::CheckPackageMembers(members, digests);
  if (rule != server::PackageRule::kNone) {
    QIV_LOG(true, "package answer refused: rule %d", static_cast<int>(rule));
    delegate_->OnPackageAnswerFatal(server::MessageForRule(rule));
    return;
  }
  server::StorePackageMembers(members, strings_, digests);
  QIV_DLOG("server return download file size: %s", strings_->fileSize.c_str());
  delegate_->OnPackageAnswerAccepted(*strings_);

  // The delegate may have closed the query (the user quit meanwhile).
  if (!closing_ && !game_id_.empty() && !file_url_) StartGameCenterQuery();
}

void PackageQuery::StartGameCenterQuery() {
  // Set before the fetch starts so its completion reaches OnGameCenterAnswer; it is never reset to
  // 0.
  query_mode_ = 1;
  const std::string url = urls_->endpoints().game_center_url + game_id_;
  QIV_DLOG("电脑版， queryurl=%s", url.c_str());
  fetch_url_.ReplaceFetcher(net::FetchRequest(url));
  fetch_url_.fetcher->Start();
}

void PackageQuery::OnGameCenterAnswer(const net::UrlAnswer& answer) {
  const std::string& response = answer.text;
  QIV_DLOG("游戏中心返回%s", response.c_str());
  // Unlike the package query there is no retry, and a failure here never reaches the delegate.
  if (response.empty()) {
    QIV_LOG(true, "Game center query failed");
    return;
  }
  // This signature is bound to game_id_, not to a URL's "sign" value.
  if (!SignatureAccepted(answer,
                         server::GameAnswerMessage(game_id_, answer.bytes),
                         "game-center"))
    return;
  server::JsonStrings members;
  if (!server::ParseGameCenterJson(response, &members)) return;
  delegate_->OnGameCenterParamsReady(server::GameCenterParams(members));
}
