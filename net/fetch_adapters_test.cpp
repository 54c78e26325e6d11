/*
 * Drives each transfer adapter end to end against a local HTTP test server, with one Controller
 * implementing every delegate interface and counting completions. Run() starts a fetcher and pumps
 * the test loops until the count grows, so each step waits for exactly one new completion. Query
 * parameters in the server URLs pick the answer each test needs, and CountRequests confirms what
 * actually reached the server. Adapters are reused through ReplaceFetcher, or destroyed mid-run,
 * to check that late callbacks are dropped.
 */
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "net/break_point_fetch_apk.h"
#include "net/break_point_fetch_rc_pack.h"
#include "net/fetch_delegates.h"
#include "net/fetch_file.h"
#include "net/fetch_url.h"
#include "net/reserve_file.h"
#include "net/test_break_point.h"
#include "net/upload_by_get.h"
#include "net/upload_by_post.h"
#include "net/upload_error_by_get.h"
#include "testing/test_loops.h"
#include "testing/test_server.h"

namespace net {
namespace {

// Plays the controller: records what each interface receives.
class Controller : public FetchURLDelegate,
                   public FetchFileDelegate,
                   public UpLoadByGetDelegate,
                   public UpLoadErrorByGetDelegate,
                   public BreakFetchApkDelegate,
                   public TestBreakPointDelegate,
                   public PostDataServerDelegate,
                   public BreakFetchRcPackDelegate {
 public:
  // Counted in calls like every other completion, so Run and RunUntil notice a query finishing
  // too.
  void OnFetchUrlComplete(const UrlAnswer& answer) override {
    texts.push_back(answer.text);
    ++calls;
  }
  void OnFetchFileComplete(bool ok, FetchResultInfo* info) override {
    Record(ok, info);
  }
  void OnFetchFileProgress(float fraction) override {
    progress.push_back(fraction);
  }
  void OnUpLoadByGetComplete(bool ok) override { Record(ok, nullptr); }
  void OnUpLoadErrorByGetComplete(bool ok) override { Record(ok, nullptr); }
  void OnApkFetchComplete(bool ok, FetchResultInfo* info,
                          CBreakPointFetchApk* /*fetch*/) override {
    Record(ok, info);
  }
  void OnApkFetchProgress(float fraction) override {
    progress.push_back(fraction);
  }
  void OnTestBreakPointComplete(bool ok, FetchResultInfo* info) override {
    Record(ok, info);
  }
  void OnPostDataServerComplete(bool ok) override { Record(ok, nullptr); }
  void OnRcPackFetchComplete(bool ok, FetchResultInfo* info,
                             CBreakPointFetchRcPack* /*fetch*/) override {
    Record(ok, info);
  }

  // The info pointer is valid only during the callback, so it is copied. Reports pass null, which
  // leaves last_info from the previous completion untouched.
  void Record(bool ok, FetchResultInfo* info) {
    last_ok = ok;
    if (info) last_info = *info;
    ++calls;
  }

  int calls = 0;
  bool last_ok = false;
  FetchResultInfo last_info;
  std::vector<std::string> texts;
  std::vector<float> progress;
};

class FetchAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.available()) << "run under testing/with_http_server.sh";
  }

  // The count is taken before Start so that a completion recorded earlier cannot satisfy the wait.
  // The result is false when RunUntil gives up without a new completion.
  bool Run(URLFetcher* fetcher) {
    const int before = controller_.calls;
    fetcher->Start();
    return loops_.RunUntil([&] { return controller_.calls > before; });
  }

  TestLoops loops_;
  TestServer server_;
  Controller controller_;
};

// A failed query and an empty answer look the same: an empty string.
TEST_F(FetchAdaptersTest, QueryDeliversTheTextOrAnEmptyString) {
  CFetchUrl query(server_.Url("/text?body=%7B%22ok%22%3A1%7D"), &controller_);
  ASSERT_TRUE(Run(query.fetcher.get()));
  // The same adapter is reused: the 500 answer fails the string GET, because StringGet accepts
  // only status 200, and the delegate then receives an empty text.
  query.ReplaceFetcher(FetchRequest(server_.Url("/text?body=x&status=500")));
  ASSERT_TRUE(Run(query.fetcher.get()));
  EXPECT_EQ(controller_.texts, (std::vector<std::string>{"{\"ok\":1}", ""}));
}

TEST_F(FetchAdaptersTest, SingleStreamReportsProgressAndErrorCode) {
  ASSERT_TRUE(server_.PutFile("single.bin", MakeBytes(600000, 6)));
  const std::wstring target = TempPath(L"single.bin");
  CFetchFile download(server_.FileUrl("single.bin"), target, &controller_);
  ASSERT_TRUE(Run(download.fetcher.get()));
  EXPECT_TRUE(controller_.last_ok);
  EXPECT_EQ(controller_.last_info.error_code, 0u);
  ASSERT_FALSE(controller_.progress.empty());
  // The last fraction is the 1.0 that FileGet sends only after the received bytes equal the
  // announced length.
  EXPECT_FLOAT_EQ(controller_.progress.back(), 1.0f);

  // Without a numeric Content-Length, FileGet stops before creating the file and sets
  // kErrorLengthMissing.
  download.ReplaceFetcher(
      FetchRequest(server_.FileUrl("single.bin", "length=missing"), target));
  ASSERT_TRUE(Run(download.fetcher.get()));
  EXPECT_FALSE(controller_.last_ok);
  EXPECT_EQ(controller_.last_info.error_code, DWORD{kErrorLengthMissing});
  DeleteFileW(target.c_str());
}

TEST_F(FetchAdaptersTest, ProbeCarriesTheContentLength) {
  ASSERT_TRUE(server_.PutFile("probe2.bin", MakeBytes(4321, 7)));
  CTestBreakPoint probe(server_.FileUrl("probe2.bin"), &controller_);
  ASSERT_TRUE(Run(probe.fetcher.get()));
  EXPECT_TRUE(controller_.last_ok);
  // The probe asks for byte 0 only. The whole size comes from the Content-Range total, not from
  // the one-byte body.
  EXPECT_EQ(controller_.last_info.length_or_position, 4321u);
}

TEST_F(FetchAdaptersTest, ReportsPassOnlyWhetherTheyWentThrough) {
  // A ping GET succeeds as soon as the URL opens and reads no status, so a 404 still counts as
  // delivered.
  CUpLoadByGet report(server_.Url("/api/loaded?x=1&status=404"), &controller_);
  ASSERT_TRUE(Run(report.fetcher.get()));
  EXPECT_TRUE(controller_.last_ok);

  CUpLoadErrorByGet error_report(server_.Url("/api/diagnose?e=2"),
                                 &controller_);
  ASSERT_TRUE(Run(error_report.fetcher.get()));
  EXPECT_TRUE(controller_.last_ok);

  // The POST adapter takes no URL. Server, path, body and port are set on its fetcher directly,
  // and the server log confirms the body arrived exactly once.
  CUpLoadByPost post(std::string(), &controller_);
  post.fetcher->set_post(L"127.0.0.1", L"/log", "a=b");
  post.fetcher->set_post_port(static_cast<INTERNET_PORT>(server_.port()));
  ASSERT_TRUE(Run(post.fetcher.get()));
  EXPECT_TRUE(controller_.last_ok);
  EXPECT_EQ(server_.CountRequests("POST /log range=- status=200 body=a%3Db"),
            1);
}

// A broken range resumes at its first byte not yet written, with its
// progress base kept, and the file ends up whole.
TEST_F(FetchAdaptersTest, BrokenRangeResumesWhereItStopped) {
  const std::string bytes = MakeBytes(900001, 8);
  ASSERT_TRUE(server_.PutFile("rc.bin", bytes));
  const std::wstring target = TempPath(L"rc.bin");
  // RangeGet opens its target with OPEN_EXISTING, so the file must exist at full size before the
  // range starts.
  ASSERT_TRUE(ReserveFile(target, 900001));
  const std::string url = server_.FileUrl("rc.bin", "drop=400000&drops=1");

  CBreakPointFetchRcPack rc(std::string(), std::wstring(), 0, 0, &controller_);
  rc.StartRange(url, target, 0, 900001, 0);
  // The dropped connection yields a failure with error code 0 at position 400000, the first byte
  // not yet written.
  ASSERT_TRUE(loops_.RunUntil([&] { return controller_.calls == 1; }));
  EXPECT_FALSE(controller_.last_ok);
  const FetchResultInfo first = controller_.last_info;
  EXPECT_EQ(first.error_code, 0u);
  EXPECT_EQ(first.length_or_position, 400000u);
  EXPECT_EQ(first.range_end, 900001u);
  EXPECT_EQ(first.progress_base, 0u);

  // The extra reference keeps the old fetcher alive after Resume drops it, so its delegate can
  // still be inspected; the Release below balances it.
  URLFetcher* old_fetcher = rc.fetcher.get();
  old_fetcher->AddRef();
  rc.Resume(url, target, first.length_or_position, first.range_end,
            first.progress_base);
  // The old fetcher is cut off from the adapter: it can never report again.
  EXPECT_EQ(old_fetcher->delegate(), nullptr);
  old_fetcher->Release();
  ASSERT_TRUE(loops_.RunUntil([&] { return controller_.calls == 2; }));
  EXPECT_TRUE(controller_.last_ok);
  EXPECT_EQ(controller_.last_info.length_or_position, 900001u);
  EXPECT_EQ(controller_.last_info.progress_base, 0u);
  // The resumed request carries a closed range, RangeHeader(400000, 900001), which gives
  // bytes=400000-900000.
  EXPECT_EQ(server_.CountRequests(
                "rc.bin?drop=400000&drops=1 range=bytes=400000-900000 "),
            1);
  EXPECT_EQ(Sha256Hex(ReadFileBytes(target)), Sha256Hex(bytes));
  DeleteFileW(target.c_str());
}

// Progress of a resumed range continues from the share already written: the
// share is counted from the progress base over the whole file.
TEST_F(FetchAdaptersTest, ResumedPackageProgressContinuesFromItsShare) {
  const std::string bytes = MakeBytes(1000000, 9);
  ASSERT_TRUE(server_.PutFile("apk.bin", bytes));
  const std::wstring target = TempPath(L"apk.bin");
  ASSERT_TRUE(ReserveFile(target, 1000000));
  CBreakPointFetchApk apk(std::string(), std::wstring(), 0, 0, &controller_);
  // The first half counts as already written, so every reported share should start beyond 0.5 of
  // the whole million bytes.
  apk.Resume(server_.FileUrl("apk.bin"), target, 500000, 1000000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return controller_.calls == 1; }));
  EXPECT_TRUE(controller_.last_ok);
  ASSERT_FALSE(controller_.progress.empty());
  EXPECT_GT(controller_.progress.front(), 0.5f + 276480 / 1000000.0f - 1e-6f);
  EXPECT_FLOAT_EQ(apk.progress, controller_.progress.back());
  DeleteFileW(target.c_str());
}

// Destroying the owner while its transfer runs: no callback ever reaches it.
TEST_F(FetchAdaptersTest, DestroyedOwnerGetsNoCallback) {
  ASSERT_TRUE(server_.PutFile("owner.bin", MakeBytes(300000, 10)));
  const std::wstring target = TempPath(L"owner.bin");
  // The adapter is created with new so it can be deleted while its answer is stalled after 100000
  // bytes.
  auto* download = new CFetchFile(
      server_.FileUrl("owner.bin", "stall=60&stall_after=100000&tag=owner"),
      target, &controller_);
  // This reference outlives the adapter, so the fetcher's end can still be observed after the
  // delete.
  base::scoped_refptr<URLFetcher> fetcher = download->fetcher;
  fetcher->Start();
  ASSERT_TRUE(
      loops_.RunUntil([&] { return server_.CountRequests("tag=owner") == 1; }));
  // CFetchFile releases with kCutOff, so its handles are closed and the run ends without
  // reporting.
  delete download;

  ASSERT_TRUE(server_.ReleaseStalls());
  ASSERT_EQ(WaitForSingleObject(fetcher->done_event_for_testing(), 60000),
            WAIT_OBJECT_0);
  // Once the test holds the only reference and Flush has run any queued tasks, a stray callback
  // would already have shown up in calls.
  ASSERT_TRUE(loops_.RunUntil([&] { return fetcher->HasOneRef(); }));
  loops_.Flush();
  EXPECT_EQ(controller_.calls, 0);
  EXPECT_TRUE(controller_.progress.empty());
  EXPECT_FALSE(fetcher->succeeded());
  DeleteFileW(target.c_str());
}

// A report replaced at once by the next one is not lost: the older is
// orphaned, not cancelled, so both reach the server, and only the newer one
// reports back.
TEST_F(FetchAdaptersTest, ReplacedReportStillReachesTheServer) {
  ASSERT_TRUE(server_.PutFile("first.txt", "ok"));
  ASSERT_TRUE(server_.PutFile("fast.txt", "ok"));
  // A separate delegate, so that only UpLoadByGet completions are counted.
  struct Reports : UpLoadByGetDelegate {
    void OnUpLoadByGetComplete(bool ok) override {
      ++calls;
      last_ok = ok;
    }
    int calls = 0;
    bool last_ok = false;
  } reports;
  CUpLoadByGet upload(server_.FileUrl("first.txt", "n=1"), &reports);
  upload.fetcher->Start();
  // Replacing the report right after starting it orphans the first one without cancelling it.
  upload.ReplaceFetcher(
      FetchRequest(server_.FileUrl("fast.txt", "n=2"), kPingGet));
  upload.fetcher->Start();
  ASSERT_TRUE(loops_.RunUntil([&] { return reports.calls == 1; }));
  EXPECT_TRUE(reports.last_ok);
  // The orphaned first report still reaches the server, yet after Flush only the newer one has
  // called back.
  ASSERT_TRUE(loops_.RunUntil(
      [&] { return server_.CountRequests("first.txt?n=1 ") == 1; }));
  loops_.Flush();
  EXPECT_EQ(reports.calls, 1);
}

}  // namespace
}  // namespace net
