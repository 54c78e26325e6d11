// The package query against the local product server, which plays each
// kind of answer (testing/product_server.py scenarios).

#include "server/package_query.h"

#include <windows.h>

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "base/bind.h"
#include "installer/util/string_conv.h"
#include "server/server_urls.h"
#include "testing/product_server_fixture.h"
#include "testing/test_loops.h"

namespace {

using server_testing::RecordedRequestsTo;

// Path prefix of every package query the product server records; tests count and inspect the
// requests made to it.
const char kInfor[] = "/api/token/file/v1_0/infor?";

// Counts each callback so a test can check that exactly one outcome arrived, and keeps the
// accepted download URL and the applied launch parameters for comparison.
class RecordingDelegate : public PackageQuery::Delegate {
 public:
  void OnPackageAnswerAccepted(const PackageStrings& strings) override {
    ++accepted;
    accepted_url = strings.downloadUrl;
  }
  void OnPackageAnswerFatal(int message_index) override {
    ++fatal;
    fatal_message = message_index;
  }
  void OnGameCenterParamsReady(
      const server::GameCenterParams& params) override {
    ++game_center;
    params.ApplyTo(&launch_params);
  }
  // Only accepted or fatal counts as an answer; the game-center callback does not, so RunQuery
  // returns before a game-center query has finished.
  bool answered() const { return accepted + fatal > 0; }

  int accepted = 0;
  int fatal = 0;
  int game_center = 0;
  int fatal_message = -1;
  std::string accepted_url;
  std::wstring launch_params;
};

// A clock that moves on by one second at every reading: every signed URL
// differs from the one before.
int64_t g_seconds = 1700000000;
// Hands out the current value, then advances it, so consecutive readings are consecutive seconds.
int64_t CountingClock() { return g_seconds++; }

// Body of the delayed task in the close test; the flag is the test's local, set when the UI loop
// runs the task.
void SetFlag(bool* flag) { *flag = true; }

// Writes `size` bytes of 'p' into the folder named by QIV_PRODUCT_PACKS; the good test expects
// these sizes back as fileSize and rcFileSize. A failed ASSERT here leaves only this function, not
// the test.
void WritePack(const std::string& name, size_t size) {
  const char* folder = std::getenv("QIV_PRODUCT_PACKS");
  ASSERT_NE(nullptr, folder);
  std::ofstream file(std::string(folder) + "\\" + name, std::ios::binary);
  file << std::string(size, 'p');
}

class PackageQueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Written once for the whole suite: the install pack and resource pack of the "good" scenario.
    WritePack("install.7z", 123456);
    WritePack("rc1.zip", 2048);
  }

  void SetUp() override {
    // A zero port fails every test at once, with a hint on how to start the server.
    ASSERT_NE(0, server_testing::ProductServerPort())
        << "run beside testing/product_server.py --run";
    // Both hosts point at the local server, so package and game-center queries, and the download
    // URLs in the answers, use its host.
    server::EndpointSettings settings = server::DeployedEndpointSettings();
    settings.test_api_host = server_testing::ProductServerHost();
    settings.test_web_host = server_testing::ProductServerHost();
    urls_.SetEndpointSettings(settings);
    urls_.Init(false, 6);
    query_.reset(new PackageQuery(&delegate_, &urls_, "3.5.1.0", &strings_));
  }

  // Runs the query under `scenario` until the delegate hears of it.
  void RunQuery(const std::string& scenario) {
    ASSERT_TRUE(server_testing::SetScenario(scenario)) << scenario;
    query_->StartQueryJson();
    // Waits for accepted or fatal only; retries after empty answers happen inside this wait.
    ASSERT_TRUE(loops_.RunUntil([this] { return delegate_.answered(); }))
        << scenario;
  }

  net::TestLoops loops_;
  ServerUrls urls_;
  PackageStrings strings_;
  RecordingDelegate delegate_;
  // Declared last so it is destroyed first, while the delegate, strings, URLs and loops it points
  // at still exist.
  std::unique_ptr<PackageQuery> query_;
};

TEST_F(PackageQueryTest, GoodAnswerFillsThePackageStrings) {
  RunQuery("good");
  EXPECT_EQ(1, delegate_.accepted);
  EXPECT_EQ(0, delegate_.fatal);
  const std::string base = "http://" + server_testing::ProductServerHost();
  EXPECT_EQ(base + "/files/install.7z", strings_.downloadUrl);
  EXPECT_EQ(strings_.downloadUrl, delegate_.accepted_url);
  EXPECT_EQ("123456", strings_.fileSize);
  EXPECT_EQ("3.5.1.0", strings_.fileVersion);
  EXPECT_EQ("Qiv", strings_.dirName);
  EXPECT_EQ(base + "/files/rc1.zip", strings_.rcDownloadUrl);
  EXPECT_EQ("2048", strings_.rcFileSize);
  EXPECT_EQ(base + "/files/", strings_.basePath);

  // The signed query carries the installer's version and is kept.
  const std::vector<Json::Value> queries = RecordedRequestsTo(kInfor);
  // The last recorded request is the one whose answer was accepted; its target is the path and
  // query string.
  ASSERT_FALSE(queries.empty());
  const std::string target = queries.back()["target"].asString();
  EXPECT_EQ("accepted", queries.back()["verdict"].asString());
  EXPECT_EQ(urls_.query_url,
            "http://" + server_testing::ProductServerHost() + target);
  EXPECT_EQ(target.size() - 16, target.rfind("&version=3.5.1.0"));
  // No game id: no game-center query.
  EXPECT_EQ(0, query_->query_mode());
}

TEST_F(PackageQueryTest, AnswersThatFailARuleAreFatal) {
  const struct {
    const char* scenario;
    int message;
  } cases[] = {
      {"errno-number", server::kMsgServerError},
      {"errno-other", server::kMsgServerError},
      {"errno-missing", server::kMsgServerError},
      {"retmsg", server::kMsgLatestInstaller},
      {"filesize-short", server::kMsgServerError},
      {"filesize-number", server::kMsgServerError},
      {"url-no-http", server::kMsgServerError},
      {"url-empty", server::kMsgServerError},
      {"not-json", server::kMsgServerError},
      {"not-object", server::kMsgServerError},
      // Nested beyond what the JSON reader takes: not JSON either.
      {"nested", server::kMsgServerError},
  };
  for (const auto& c : cases) {
    // Delegate counts and the query are renewed per case; strings_ is not, so the empty
    // downloadUrl also shows that no earlier fatal case wrote it.
    delegate_ = RecordingDelegate();
    query_.reset(new PackageQuery(&delegate_, &urls_, "3.5.1.0", &strings_));
    RunQuery(c.scenario);
    EXPECT_EQ(1, delegate_.fatal) << c.scenario;
    EXPECT_EQ(0, delegate_.accepted) << c.scenario;
    EXPECT_EQ(c.message, delegate_.fatal_message) << c.scenario;
    EXPECT_TRUE(strings_.downloadUrl.empty()) << c.scenario;
  }
}

TEST_F(PackageQueryTest, ErrNo2WithoutRetMsgIsAccepted) {
  RunQuery("good-errno2");
  EXPECT_EQ(1, delegate_.accepted);
  EXPECT_EQ("123456", strings_.fileSize);
}

TEST_F(PackageQueryTest, EmptyAnswerIsRetriedWithAFreshSignature) {
  // The server's record spans all tests, so only requests past this count belong here.
  const size_t before = RecordedRequestsTo(kInfor).size();
  RunQuery("empty-first");
  EXPECT_EQ(1, delegate_.accepted);
  EXPECT_EQ(0, delegate_.fatal);
  const std::vector<Json::Value> queries = RecordedRequestsTo(kInfor);
  // Exactly two requests: the empty answer and its retry, and the server accepted the signature of
  // both.
  ASSERT_EQ(before + 2, queries.size());
  EXPECT_EQ("accepted", queries[before]["verdict"].asString());
  EXPECT_EQ("accepted", queries[before + 1]["verdict"].asString());
}

// The user quits while a failed query waits for its retry: the retry does
// nothing, and no further "infor?" reaches the server.
TEST_F(PackageQueryTest, CloseWhileTheRetryWaitsSendsNoFurtherQuery) {
  // Init runs again after the clock is set, so every later signature reads the counting clock and
  // a retry could not reuse first_url.
  urls_.SetClock(&CountingClock);
  urls_.Init(false, 6);
  ASSERT_TRUE(server_testing::SetScenario("empty"));
  const size_t before = RecordedRequestsTo(kInfor).size();
  query_->StartQueryJson();
  // After the first failure the retry is already posted with its delay.
  ASSERT_TRUE(
      loops_.RunUntil([this] { return query_->failed_queries() == 1; }));
  const std::string first_url = urls_.query_url;

  // Closed while that retry still waits.
  query_->Close();
  // Runs the loop past the moment the retry was due (a first retry).
  EXPECT_LE(query_->last_retry_delay_ms(), net::kRetryFirstMaxMs);
  bool passed = false;
  // The retry delay in milliseconds times 1000, plus 500000 of margin: a 1000 ms delay gives
  // 1500000.
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(&SetFlag, &passed),
      static_cast<int64_t>(query_->last_retry_delay_ms()) * 1000 + 500000);
  ASSERT_TRUE(loops_.RunUntil([&] { return passed; }));
  // Runs whatever is still queued, so a late retry would show up below.
  loops_.Flush();
  // A retry would have signed a new URL.
  EXPECT_EQ(first_url, urls_.query_url);
  // Only the first query ever reached the server.
  EXPECT_EQ(before + 1, RecordedRequestsTo(kInfor).size());
  EXPECT_EQ(0, delegate_.accepted + delegate_.fatal);
}

TEST_F(PackageQueryTest, GameCenterAnswerGivesLaunchParams) {
  // Set before the answer arrives, as the query requires.
  query_->SetGameCenterQuery("1234", false);
  RunQuery("good");
  // RunQuery returns at acceptance; the game-center answer comes later, so wait again.
  ASSERT_TRUE(loops_.RunUntil([this] { return delegate_.game_center > 0; }));
  EXPECT_EQ(1, query_->query_mode());
  const std::wstring base =
      util::AnsiToWide("http://" + server_testing::ProductServerHost());
  EXPECT_EQ(
      L"-activityName:com.qiv.game1234.MainActivity "
      L"-installApkUrl:" +
          base +
          L"/files/game1234.apk "
          L"-packageUrl:com.qiv.game1234",
      delegate_.launch_params);
  EXPECT_EQ(1u, RecordedRequestsTo("/games/simulator/1234").size());
}

// Counts the answers the query has handled, so that a test can wait for an
// answer that changes nothing.
class CountingQuery : public PackageQuery {
 public:
  using PackageQuery::PackageQuery;
  // Counts after the base handler, so waiting for two answers means the game-center answer was
  // fully handled even when it triggers no callback.
  void OnFetchUrlComplete(const net::UrlAnswer& answer) override {
    PackageQuery::OnFetchUrlComplete(answer);
    ++answers;
  }
  int answers = 0;
};

TEST_F(PackageQueryTest, GameCenterAnswerNestedBeyondTheReaderIsIgnored) {
  // The raw pointer is kept for the wait below; query_ owns and destroys the query.
  auto* query = new CountingQuery(&delegate_, &urls_, "3.5.1.0", &strings_);
  query_.reset(query);
  query->SetGameCenterQuery("nested", false);
  RunQuery("good");
  // An ignored answer calls no delegate method, so only the count shows it arrived.
  ASSERT_TRUE(loops_.RunUntil([query] { return query->answers == 2; }));
  EXPECT_EQ(1, delegate_.accepted);
  // The game-center query was sent, yet its answer set no parameters.
  EXPECT_EQ(1, query->query_mode());
  EXPECT_EQ(0, delegate_.game_center);
  EXPECT_TRUE(delegate_.launch_params.empty());
  EXPECT_EQ(1u, RecordedRequestsTo("/games/simulator/nested").size());
}

// An answer signed for another game (recorded and replayed) is not this
// game's: its launch parameters are not taken.
TEST_F(PackageQueryTest, GameCenterAnswerSignedForAnotherGameIsIgnored) {
  auto* query = new CountingQuery(&delegate_, &urls_, "3.5.1.0", &strings_);
  query_.reset(query);
  // Under this id the server replays an answer signed for another game.
  query->SetGameCenterQuery("replayed", false);
  RunQuery("good");
  ASSERT_TRUE(loops_.RunUntil([query] { return query->answers == 2; }));
  EXPECT_EQ(1, delegate_.accepted);
  EXPECT_EQ(0, delegate_.game_center);
  EXPECT_TRUE(delegate_.launch_params.empty());
  EXPECT_EQ(1u, RecordedRequestsTo("/games/simulator/replayed").size());
}

TEST_F(PackageQueryTest, FileUrlSwitchSkipsTheGameCenter) {
  // The file-URL switch is set, so the game id must not lead to a query.
  query_->SetGameCenterQuery("5678", true);
  RunQuery("good");
  EXPECT_EQ(1, delegate_.accepted);
  // The game-center query would have been started within the answer.
  EXPECT_EQ(0, query_->query_mode());
  EXPECT_TRUE(RecordedRequestsTo("/games/simulator/5678").empty());
}

}  // namespace
