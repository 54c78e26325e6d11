#include "net/url_fetcher.h"

#include <string>
#include <vector>

#include <process.h>
#include <wininet.h>

#include "base/scoped_handle.h"
#include "gtest/gtest.h"
#include "net/http_transfer.h"
#include "net/received_bytes.h"
#include "net/reserve_file.h"
#include "net/scoped_internet_handle.h"
#include "testing/test_loops.h"
#include "testing/test_server.h"
#include "testing/thread_check_recorder.h"

namespace net {
namespace {

class Recorder : public URLFetcher::URLFetcherDelegate {
 public:
  void FetchComplete(URLFetcher* source) override {
    ++completions;
    succeeded = source->succeeded();
  }
  void FetchProgress(URLFetcher* /*source*/, float fraction) override {
    progress.push_back(fraction);
  }

  int completions = 0;
  bool succeeded = false;
  std::vector<float> progress;
};

// Short time-outs for the tests that stall a transfer: a worker that the
// cancelling side could not cut off still ends within seconds.
const HttpTransfer::Timeouts kShortTimeouts = {3000, 3000, 3000, 1};

class URLFetcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.available()) << "run under testing/with_http_server.sh";
    HttpTransfer::SetTimeoutsForTesting(&kShortTimeouts);
  }
  void TearDown() override { HttpTransfer::SetTimeoutsForTesting(nullptr); }

  // Starts `fetcher` and runs the UI loop until its next completion.
  bool RunFetch(URLFetcher* fetcher, Recorder* recorder) {
    const int before = recorder->completions;
    fetcher->Start();
    return loops_.RunUntil([&] { return recorder->completions > before; });
  }

  // Waits until only the test holds `fetcher`: its worker and its
  // completion are done with it. Then lets every dispatch they posted run.
  void WaitUntilIdle(URLFetcher* fetcher) {
    ASSERT_EQ(WaitForSingleObject(fetcher->done_event_for_testing(), 60000),
              WAIT_OBJECT_0);
    ASSERT_TRUE(loops_.RunUntil([&] { return fetcher->HasOneRef(); }));
    loops_.Flush();
  }

  TestLoops loops_;
  TestServer server_;
};

// Another thread sets a field, reads a result and detaches (UI thread only),
// then cancels and asks whether it was cancelled (any thread).
unsigned __stdcall UseFetcherFromAnotherThread(void* param) {
  auto* fetcher = static_cast<URLFetcher*>(param);
  fetcher->set_url("http://127.0.0.1/");
  (void)fetcher->succeeded();
  fetcher->Detach();
  fetcher->Cancel();
  (void)fetcher->cancelled();
  return 0;
}

TEST(URLFetcherThreadTest, UIThreadCallsFromAnotherThreadAreReported) {
  testing_support::ThreadCheckRecorder thread_checks;
  base::scoped_refptr<URLFetcher> fetcher(
      new URLFetcher(FetchRequest(std::string()), nullptr));
  base::ScopedKernelHandle other(reinterpret_cast<HANDLE>(_beginthreadex(
      nullptr, 0, &UseFetcherFromAnotherThread, fetcher.get(), 0, nullptr)));
  if (other.valid()) WaitForSingleObject(other.get(), INFINITE);
  ASSERT_TRUE(other.valid());
  EXPECT_EQ(thread_checks.failures().size(), 3u);
  for (const std::string& place : thread_checks.failures())
    EXPECT_NE(place.find("url_fetcher."), std::string::npos) << place;
  EXPECT_TRUE(fetcher->cancelled());
}

TEST(HttpTransferTimeoutsTest, SeamSetsTheValuesOnTheInternetHandle) {
  const HttpTransfer::Timeouts custom = {1111, 2222, 3333, 4};
  const struct {
    const HttpTransfer::Timeouts* seam;
    DWORD connect_ms;
  } cases[] = {
      {nullptr, 20000},
      {&custom, 3333},
  };
  for (const auto& c : cases) {
    HttpTransfer::SetTimeoutsForTesting(c.seam);
    ScopedInternetHandle root(InternetOpenA(
        "test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    ASSERT_TRUE(root.valid());
    EXPECT_TRUE(HttpTransfer::ApplyTimeouts(root.get()));
    DWORD value = 0;
    DWORD size = sizeof(value);
    ASSERT_TRUE(InternetQueryOptionA(
        root.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, &size));
    EXPECT_EQ(value, c.connect_ms);
  }
  HttpTransfer::SetTimeoutsForTesting(nullptr);
}

// The text stops at a chunk's first zero byte; the bytes and the signature
// header come through as sent (a signature covers the bytes).
TEST_F(URLFetcherTest, StringGetKeepsTextBytesAndSignatureHeader) {
  const struct {
    const char* path;
    bool succeeded;
    const char* text;
    std::string bytes;
    const char* signature;
  } cases[] = {
      {"/text?body=hello", true, "hello", "hello", ""},
      {"/text?body=abc%00def", true, "abc", std::string("abc\0def", 7), ""},
      {"/text?body=x&signature=1:QUJD", true, "x", "x", "1:QUJD"},
      {"/text?body=abc&status=404&signature=1:QUJD", false, "", "", ""},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    base::scoped_refptr<URLFetcher> fetcher(
        new URLFetcher(FetchRequest(server_.Url(c.path)), &recorder));
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder)) << c.path;
    EXPECT_EQ(recorder.succeeded, c.succeeded) << c.path;
    EXPECT_EQ(fetcher->response_body(), c.text) << c.path;
    EXPECT_EQ(fetcher->response_bytes(), c.bytes) << c.path;
    EXPECT_EQ(fetcher->signature_header(), c.signature) << c.path;
    EXPECT_EQ(fetcher->error_code(), DWORD{kErrorNone}) << c.path;
  }
  // A header longer than any signature is marked, not cut to fit.
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(
          server_.Url("/text?body=x&signature=1:" + std::string(3000, 'A'))),
      &recorder));
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder));
  EXPECT_EQ(fetcher->signature_header(), "?");
}

// A 429 or 503 answer's Retry-After, as seconds or as an HTTP date (read
// against the answer's own Date), reaches the owner with the failed run;
// any other status's is not honoured.
TEST_F(URLFetcherTest, RetryAfterOfTooManyRequestsAndUnavailable) {
  ASSERT_TRUE(server_.PutFile("busy.bin", MakeBytes(1000, 3)));
  const std::wstring target = TempPath(L"busy.bin");
  ASSERT_TRUE(ReserveFile(target, 1000));
  const struct {
    const char* query;
    int type;
    DWORD status;
    DWORD retry_after_ms;
  } cases[] = {
      {"status=503&retry_after=7", kStringGet, 503, 7000},
      {"status=429&retry_after=120", kStringGet, 429, 120000},
      {"status=429&retry_after_date=12", kStringGet, 429, 12000},
      {"status=503", kStringGet, 503, 0},
      {"status=500&retry_after=7", kStringGet, 500, 0},
      {"status=503&retry_after=soon", kStringGet, 503, 0},
      {"status=503&retry_after=3", kRangeGet, 503, 3000},
      {"status=429&retry_after_date=4", kFileGet, 429, 4000},
      {"", kRangeGet, 206, 0},
  };
  for (const auto& c : cases) {
    const std::string url = server_.FileUrl("busy.bin", c.query);
    FetchRequest request(url);
    if (c.type == kRangeGet) request = FetchRequest(url, target, 0, 1000);
    if (c.type == kFileGet) request = FetchRequest(url, target);
    Recorder recorder;
    base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(request, &recorder));
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder)) << c.query;
    EXPECT_EQ(recorder.succeeded, c.status == 206) << c.query;
    EXPECT_EQ(fetcher->http_status(), c.status) << c.query;
    EXPECT_EQ(fetcher->retry_after_ms(), c.retry_after_ms) << c.query;
  }
  DeleteFileW(target.c_str());
}

// A string answer is held in memory, so its length is capped: a server
// that streams the cap plus 1 MiB (and then closes) fails the run, which the
// package query retries like any failed transfer, and leaves no text behind.
TEST_F(URLFetcherTest, StringGetFailsAnAnswerLongerThanTheCap) {
  const DWORD cap = HttpTransfer::kMaxStringBodyBytes;
  const struct {
    DWORD size;
    bool succeeded;
    size_t body;
  } cases[] = {
      {cap, true, cap},
      {cap + 1024 * 1024, false, 0},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
        FetchRequest(
            server_.Url("/fill?length=missing&size=" + std::to_string(c.size))),
        &recorder));
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder)) << c.size;
    EXPECT_EQ(recorder.succeeded, c.succeeded) << c.size;
    EXPECT_EQ(fetcher->response_body().size(), c.body) << c.size;
  }
}

// A file GET succeeds only with the whole announced length on disk; a
// stream that ends early is a failure, not a short "complete" file.
TEST_F(URLFetcherTest, FileGetNeedsTheWholeAnnouncedLength) {
  const std::string bytes = MakeBytes(1300000, 1);
  ASSERT_TRUE(server_.PutFile("file_get.bin", bytes));
  const struct {
    const char* query;
    bool succeeded;
    DWORD error;
    DWORD position;
  } cases[] = {
      {"", true, kErrorNone, 1300000},
      {"drop=500000", false, kErrorNone, 500000},
      {"length=missing", false, kErrorLengthMissing, 0},
      {"status=404", false, kErrorNone, 0},
  };
  for (const auto& c : cases) {
    const std::wstring target = TempPath(L"file_get.bin");
    Recorder recorder;
    base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
        FetchRequest(server_.FileUrl("file_get.bin", c.query), target),
        &recorder));
    const uint32_t received_before = ReceivedBytes();
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder)) << c.query;
    // Every byte read counts, also those of a transfer that failed.
    if (c.position != 0) {
      EXPECT_EQ(c.position, ReceivedBytes() - received_before) << c.query;
    }
    EXPECT_EQ(recorder.succeeded, c.succeeded) << c.query;
    EXPECT_EQ(fetcher->error_code(), c.error) << c.query;
    EXPECT_EQ(fetcher->position(), c.position) << c.query;
    if (c.succeeded) {
      EXPECT_EQ(Sha256Hex(ReadFileBytes(target)), Sha256Hex(bytes));
      // Throttled reports (one per 512000 bytes), then 1.0 at the end.
      ASSERT_EQ(recorder.progress.size(), 3u);
      EXPECT_GT(recorder.progress[0], 512000 / 1300000.0);
      EXPECT_LE(recorder.progress[0], (512000 + 8192) / 1300000.0);
      EXPECT_FLOAT_EQ(recorder.progress.back(), 1.0f);
      EXPECT_FLOAT_EQ(fetcher->progress(), 1.0f);
    }
    DeleteFileW(target.c_str());
  }
}

class RangeGetTest : public URLFetcherTest {
 protected:
  void SetUp() override {
    URLFetcherTest::SetUp();
    bytes_ = MakeBytes(10003, 2);
    ASSERT_TRUE(server_.PutFile("range.bin", bytes_));
    target_ = TempPath(L"range.bin");
    ASSERT_TRUE(ReserveFile(target_, 10003));
  }
  void TearDown() override { DeleteFileW(target_.c_str()); }

  base::scoped_refptr<URLFetcher> MakeFetcher(const std::string& query,
                                              DWORD begin, DWORD end) {
    return new URLFetcher(
        FetchRequest(server_.FileUrl("range.bin", query), target_, begin, end),
        &recorder_);
  }

  std::string bytes_;
  std::wstring target_;
  Recorder recorder_;
};

TEST_F(RangeGetTest, WritesItsRegionOnly) {
  auto fetcher = MakeFetcher("tag=region", 2500, 5000);
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder_));
  EXPECT_TRUE(recorder_.succeeded);
  EXPECT_EQ(fetcher->position(), 5000u);
  const std::string written = ReadFileBytes(target_);
  ASSERT_EQ(written.size(), 10003u);
  EXPECT_EQ(written.substr(2500, 2500), bytes_.substr(2500, 2500));
  EXPECT_EQ(written.substr(0, 2500), std::string(2500, '\0'));
  EXPECT_EQ(written.substr(5000), std::string(5003, '\0'));
  EXPECT_EQ(
      server_.CountRequests("tag=region range=bytes=2500-4999 status=206"), 1);
}

TEST_F(RangeGetTest, EmptyRangeSucceedsWithoutARequest) {
  auto fetcher = MakeFetcher("tag=empty", 7000, 7000);
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder_));
  EXPECT_TRUE(recorder_.succeeded);
  EXPECT_EQ(fetcher->position(), 7000u);
  EXPECT_EQ(server_.CountRequests("tag=empty"), 0);
}

// A server that answers a range with 200 has refused ranges for good on
// this fetcher: later range requests fail at once, without traffic.
TEST_F(RangeGetTest, RefusedRangeFailsEveryLaterRangeAtOnce) {
  auto fetcher = MakeFetcher("ranges=ignore&tag=refused", 0, 5000);
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder_));
  EXPECT_FALSE(recorder_.succeeded);
  EXPECT_EQ(fetcher->error_code(), DWORD{kErrorRangeRefused});
  EXPECT_FALSE(fetcher->ranges_allowed());
  EXPECT_EQ(server_.CountRequests("tag=refused"), 1);

  fetcher->set_range(5000, 10003);
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder_));
  EXPECT_FALSE(recorder_.succeeded);
  EXPECT_EQ(fetcher->error_code(), DWORD{kErrorRangeRefused});
  EXPECT_EQ(server_.CountRequests("tag=refused"), 1);
}

TEST_F(RangeGetTest, BrokenOrUnmeasuredAnswersFail) {
  const struct {
    const char* query;
    DWORD error;
    DWORD position;
  } cases[] = {
      // Connection closed after 1000 bytes: no error code, position kept.
      {"drop=1000", kErrorNone, 1000},
      {"length=missing", kErrorLengthMissing, 0},
      {"status=404", kErrorRangeRefused, 0},
  };
  for (const auto& c : cases) {
    auto fetcher = MakeFetcher(c.query, 0, 5000);
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder_)) << c.query;
    EXPECT_FALSE(recorder_.succeeded) << c.query;
    EXPECT_EQ(fetcher->error_code(), c.error) << c.query;
    EXPECT_EQ(fetcher->position(), c.position) << c.query;
  }
}

TEST_F(URLFetcherTest, RangeProbeReadsTheLengthOfA206) {
  ASSERT_TRUE(server_.PutFile("probe.bin", MakeBytes(777777, 3)));
  const struct {
    const char* query;
    bool succeeded;
    DWORD length;
  } cases[] = {
      {"", true, 777777},
      {"ranges=ignore", false, 0},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
        FetchRequest(server_.FileUrl("probe.bin", c.query), kRangeProbe),
        &recorder));
    ASSERT_TRUE(RunFetch(fetcher.get(), &recorder));
    EXPECT_EQ(recorder.succeeded, c.succeeded) << c.query;
    EXPECT_EQ(fetcher->content_length(), c.length) << c.query;
    EXPECT_EQ(fetcher->error_code(), DWORD{kErrorNone}) << c.query;
  }
  EXPECT_EQ(
      server_.CountRequests("/files/probe.bin range=bytes=0-0 status=206"), 1);
}

// A 206 answer without a usable whole size counts as "no ranges", for the
// probe (the pack then comes as a single stream) and for a range GET alike.
TEST_F(URLFetcherTest, RangeAnswerWithoutAUsableTotalMeansNoRanges) {
  ASSERT_TRUE(server_.PutFile("crange.bin", MakeBytes(10003, 13)));
  const std::wstring target = TempPath(L"crange.bin");
  ASSERT_TRUE(ReserveFile(target, 10003));
  const char* const answers[] = {
      "crange=bytes%200-0%2F*",        // "bytes 0-0/*" (probe)
      "crange=bytes%202500-4999%2F*",  // the same for the range GET
      "crange=missing",
      "crange=nonsense",
      "crange=bytes%202500-4999%2F4000",  // a total smaller than the end
  };
  for (const char* query : answers) {
    for (const int type : {int{kRangeProbe}, int{kRangeGet}}) {
      Recorder recorder;
      FetchRequest request(server_.FileUrl("crange.bin", query), type);
      if (type == kRangeGet)
        request = FetchRequest(server_.FileUrl("crange.bin", query), target,
                               2500, 5000);
      base::scoped_refptr<URLFetcher> fetcher(
          new URLFetcher(request, &recorder));
      ASSERT_TRUE(RunFetch(fetcher.get(), &recorder)) << query;
      EXPECT_FALSE(recorder.succeeded) << query << " type " << type;
      EXPECT_EQ(fetcher->error_code(), DWORD{kErrorRangeRefused})
          << query << " type " << type;
      EXPECT_FALSE(fetcher->ranges_allowed()) << query << " type " << type;
      EXPECT_EQ(fetcher->content_length(), 0u) << query << " type " << type;
    }
  }
  EXPECT_EQ(ReadFileBytes(target), std::string(10003, '\0'));
  // Each was a 206 answer; the file was never opened for writing.
  int answered = 0;
  for (const std::string& line : server_.Requests())
    answered += line.find("crange.bin?crange=") != std::string::npos &&
                line.find(" status=206 ") != std::string::npos;
  EXPECT_EQ(answered, 10);
  DeleteFileW(target.c_str());
}

TEST_F(URLFetcherTest, PingGetSucceedsWhenTheUrlOpensWhateverTheStatus) {
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(server_.Url("/missing?status=404"), kPingGet), &recorder));
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder));
  EXPECT_TRUE(recorder.succeeded);
  EXPECT_EQ(server_.CountRequests("/missing?status=404 range=- status=404"), 1);
}

TEST_F(URLFetcherTest, FormPostSendsTheBody) {
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(
      new URLFetcher(FetchRequest(std::string(), kFormPost), &recorder));
  fetcher->set_post(L"127.0.0.1", L"/api/token/file/v1_0/log",
                    "uid=7&msg=slow download");
  fetcher->set_post_port(static_cast<INTERNET_PORT>(server_.port()));
  ASSERT_TRUE(RunFetch(fetcher.get(), &recorder));
  EXPECT_TRUE(recorder.succeeded);
  EXPECT_EQ(
      server_.CountRequests("POST /api/token/file/v1_0/log range=- "
                            "status=200 body=uid%3D7%26msg%3Dslow%20download"),
      1);
}

// The owner gives the fetcher up while the worker is blocked in a read: the
// run ends without success and nothing is called back.
TEST_F(URLFetcherTest, DetachedFetcherNeverCallsBack) {
  ASSERT_TRUE(server_.PutFile("stall.bin", MakeBytes(200000, 4)));
  const std::wstring target = TempPath(L"stall.bin");
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(
          server_.FileUrl("stall.bin", "stall=60&stall_after=1000&tag=detach"),
          target),
      &recorder));
  fetcher->Start();
  ASSERT_TRUE(loops_.RunUntil(
      [&] { return server_.CountRequests("tag=detach") == 1; }));

  fetcher->Detach();
  EXPECT_TRUE(fetcher->cancelled());
  EXPECT_EQ(fetcher->delegate(), nullptr);
  // WinINet ends the blocked read when its handle is closed; wine's does not
  // until data moves (nor at the receive time-out), so let the server go on.
  ASSERT_TRUE(server_.ReleaseStalls());
  WaitUntilIdle(fetcher.get());
  EXPECT_EQ(recorder.completions, 0);
  EXPECT_TRUE(recorder.progress.empty());
  EXPECT_FALSE(fetcher->succeeded());
  DeleteFileW(target.c_str());
}

// "io_thread" goes away while a transfer runs: the fetcher ends the run,
// waits for its worker and still reports the (failed) result on the UI
// thread, once.
TEST_F(URLFetcherTest, IoLoopDestroyedMidTransferStillReportsOnce) {
  ASSERT_TRUE(server_.PutFile("stall2.bin", MakeBytes(200000, 5)));
  const std::wstring target = TempPath(L"stall2.bin");
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(
          server_.FileUrl("stall2.bin", "stall=2&stall_after=1000&tag=ioquit"),
          target),
      &recorder));
  fetcher->Start();
  ASSERT_TRUE(loops_.RunUntil(
      [&] { return server_.CountRequests("tag=ioquit") == 1; }));

  loops_.StopIoThread();
  ASSERT_TRUE(loops_.RunUntil([&] { return recorder.completions > 0; }));
  EXPECT_FALSE(recorder.succeeded);
  EXPECT_EQ(recorder.completions, 1);
  EXPECT_TRUE(fetcher->HasOneRef());
  DeleteFileW(target.c_str());
}

// "io_thread" goes away right after two reports were started (the installer
// quits): they are given time to finish, so they still reach the server and
// succeed.
TEST_F(URLFetcherTest, IoLoopTeardownLetsStartedReportsFinish) {
  Recorder ping_recorder;
  base::scoped_refptr<URLFetcher> ping(new URLFetcher(
      FetchRequest(server_.Url("/text?body=ok&delay=0.3&tag=grace-ping"),
                   kPingGet),
      &ping_recorder));
  Recorder post_recorder;
  base::scoped_refptr<URLFetcher> post(
      new URLFetcher(FetchRequest(std::string(), kFormPost), &post_recorder));
  post->set_post(L"127.0.0.1", L"/text?delay=0.3&tag=grace-post", "a=b");
  post->set_post_port(static_cast<INTERNET_PORT>(server_.port()));
  ping->Start();
  post->Start();
  loops_.StopIoThread();

  for (URLFetcher* fetcher : {ping.get(), post.get()}) {
    EXPECT_TRUE(fetcher->succeeded()) << fetcher->request_type();
    EXPECT_FALSE(fetcher->cancelled()) << fetcher->request_type();
  }
  EXPECT_EQ(server_.CountRequests("tag=grace-ping range=- status=200"), 1);
  EXPECT_EQ(
      server_.CountRequests("tag=grace-post range=- status=200 body=a%3Db"), 1);
  ASSERT_TRUE(loops_.RunUntil([&] {
    return ping_recorder.completions > 0 && post_recorder.completions > 0;
  }));
  EXPECT_TRUE(ping_recorder.succeeded);
  EXPECT_TRUE(post_recorder.succeeded);
}

// The grace is bounded: a report whose server does not answer within it is
// cut off, so quitting does not wait for the server. The server answers
// after 8 s: a report waited for until then would succeed. (Under wine,
// closing the handles does not end the worker's wait for the answer, so
// this test takes those 8 s there; on Windows the teardown ends with the
// grace.)
TEST_F(URLFetcherTest, IoLoopTeardownCutsAnUnansweredReportOff) {
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(server_.Url("/text?body=ok&delay=8&tag=mute"), kPingGet),
      &recorder));
  fetcher->Start();
  ASSERT_TRUE(
      loops_.RunUntil([&] { return server_.CountRequests("tag=mute") == 1; }));
  loops_.StopIoThread();
  EXPECT_TRUE(fetcher->cancelled());
  EXPECT_FALSE(fetcher->succeeded());
  ASSERT_TRUE(server_.ReleaseStalls());
}

// A query whose server took the request and never answers: the teardown
// cuts it off and returns even where closing the handles leaves the worker
// blocked (wine); quitting never waits for the answer. (Before the bounded
// wait this test hung until the server's hour was up.)
TEST_F(URLFetcherTest, IoLoopTeardownDoesNotWaitForAServerThatNeverAnswers) {
  Recorder recorder;
  base::scoped_refptr<URLFetcher> fetcher(new URLFetcher(
      FetchRequest(server_.Url("/text?body=ok&delay=3600&tag=silent"),
                   kStringGet),
      &recorder));
  fetcher->Start();
  ASSERT_TRUE(loops_.RunUntil(
      [&] { return server_.CountRequests("tag=silent") == 1; }));
  loops_.StopIoThread();
  EXPECT_TRUE(fetcher->cancelled());
  ASSERT_TRUE(server_.ReleaseStalls());
}

}  // namespace
}  // namespace net
