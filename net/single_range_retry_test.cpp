#include "net/single_range_retry.h"

#include <string>
#include <vector>

#include "base/bind.h"
#include "base/time.h"
#include "gtest/gtest.h"
#include "net/break_point_fetch_apk.h"
#include "net/break_point_fetch_rc_pack.h"
#include "net/reserve_file.h"
#include "net/retry_rule.h"
#include "testing/test_loops.h"
#include "testing/test_server.h"

namespace net {
namespace {

// Plays the controller: hands every failure to the retry, as the installer
// does, and records what it hears.
class Owner : public BreakFetchRcPackDelegate, public BreakFetchApkDelegate {
 public:
  explicit Owner(SingleRangeRetry* retry) : retry_(retry) {}

  void OnRcPackFetchComplete(bool ok, FetchResultInfo* info,
                             CBreakPointFetchRcPack* fetch) override {
    Note(ok, "rc", info);
    if (ok) return;
    retry_->PostRcPackRetry(fetch, *info);
    delays_ms.push_back(retry_->last_delay_ms());
  }
  void OnApkFetchComplete(bool ok, FetchResultInfo* info,
                          CBreakPointFetchApk* fetch) override {
    Note(ok, "apk", info);
    if (ok) return;
    retry_->PostApkRetry(fetch, *info, apk_index);
    delays_ms.push_back(retry_->last_delay_ms());
  }
  void OnApkFetchProgress(float fraction) override {
    apk_progress.push_back(fraction);
  }

  int successes(const std::string& kind) const {
    int n = 0;
    for (const auto& e : events) n += e == kind + " ok";
    return n;
  }

  std::vector<float> apk_progress;
  // "<kind> ok|failed at <position>", in order.
  std::vector<std::string> events;
  // NowMicroseconds of each failure and of the completion after it.
  std::vector<int64_t> times;
  // The delay of each retry posted, in milliseconds.
  std::vector<uint32_t> delays_ms;
  // The package index the preload failures are reported with.
  int apk_index = 1;

 private:
  void Note(bool ok, const std::string& kind, const FetchResultInfo* info) {
    events.push_back(
        kind + (ok ? " ok"
                   : " failed at " + std::to_string(info->length_or_position)));
    times.push_back(base::NowMicroseconds());
  }

  SingleRangeRetry* retry_;
};

void SetFlag(bool* flag) { *flag = true; }

class SingleRangeRetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.available()) << "run under testing/with_http_server.sh";
  }

  // Runs the UI loop until a task posted now with `delay_us` has run: every
  // task due earlier (a pending retry) has run by then.
  bool RunFor(int64_t delay_us) {
    bool passed = false;
    g_ui_loop->PostDelayedTask(fastdelegate::Bind(&SetFlag, &passed), delay_us);
    return loops_.RunUntil([&] { return passed; });
  }

  // Every retry so far was a first one (the transfer had brought bytes),
  // and the next transfer waited for it.
  void ExpectFirstRetriesWaited() {
    ASSERT_EQ(owner_.times.size(), owner_.delays_ms.size() + 1);
    for (size_t i = 0; i < owner_.delays_ms.size(); ++i) {
      EXPECT_GE(owner_.delays_ms[i], kRetryFirstMinMs);
      EXPECT_LE(owner_.delays_ms[i], kRetryFirstMaxMs);
      EXPECT_GE(owner_.times[i + 1] - owner_.times[i],
                owner_.delays_ms[i] * int64_t{1000});
    }
  }

  // Past the latest moment a first retry can be due.
  static constexpr int64_t kLatestFirstRetryUs =
      kRetryFirstMaxMs * 1000 + 500000;

  TestLoops loops_;
  TestServer server_;
  SingleRangeRetry retry_;
  Owner owner_{&retry_};
};

// The resource pack and a preload package, broken twice each after bytes
// came, resume at the first byte they lack after a first retry's delay each
// time (progress starts the back-off over), and end up whole.
TEST_F(SingleRangeRetryTest, BrokenRangesResumeAfterASecondUntilComplete) {
  const std::string rc_bytes = MakeBytes(900001, 21);
  const std::string apk_bytes = MakeBytes(700000, 22);
  ASSERT_TRUE(server_.PutFile("rc.zip", rc_bytes));
  ASSERT_TRUE(server_.PutFile("game.apk", apk_bytes));
  const std::wstring rc_file = TempPath(L"rc.zip");
  const std::wstring apk_file = TempPath(L"game.apk");
  ASSERT_TRUE(ReserveFile(rc_file, 900001));
  ASSERT_TRUE(ReserveFile(apk_file, 700000));

  CBreakPointFetchRcPack rc(std::string(), std::wstring(), 0, 0, &owner_);
  rc.StartRange(server_.FileUrl("rc.zip", "drop=400000&drops=2"), rc_file, 0,
                900001, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("rc") == 1; }));
  EXPECT_EQ(owner_.events,
            (std::vector<std::string>{"rc failed at 400000",
                                      "rc failed at 800000", "rc ok"}));
  ExpectFirstRetriesWaited();
  EXPECT_EQ(Sha256Hex(ReadFileBytes(rc_file)), Sha256Hex(rc_bytes));
  for (const char* range :
       {"range=bytes=0-900000 ", "range=bytes=400000-900000 ",
        "range=bytes=800000-900000 "})
    EXPECT_EQ(server_.CountRequests(std::string("rc.zip?drop=400000&drops=2 ") +
                                    range),
              1)
        << range;

  owner_.events.clear();
  owner_.times.clear();
  owner_.delays_ms.clear();
  CBreakPointFetchApk apk(std::string(), std::wstring(), 0, 0, &owner_);
  apk.StartRange(server_.FileUrl("game.apk", "drop=300000&drops=2"), apk_file,
                 0, 700000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("apk") == 1; }));
  EXPECT_EQ(owner_.events,
            (std::vector<std::string>{"apk failed at 300000",
                                      "apk failed at 600000", "apk ok"}));
  ExpectFirstRetriesWaited();
  // Progress went on from the share already written, not from 0: one
  // report in each of the first two runs, the second beyond the first.
  ASSERT_EQ(owner_.apk_progress.size(), 2u);
  EXPECT_GT(owner_.apk_progress[1], (300000 + 276480) / 700000.0f);
  EXPECT_FLOAT_EQ(apk.progress, owner_.apk_progress.back());
  EXPECT_EQ(Sha256Hex(ReadFileBytes(apk_file)), Sha256Hex(apk_bytes));
  DeleteFileW(rc_file.c_str());
  DeleteFileW(apk_file.c_str());
}

// A range the server refuses (503) without a byte backs off: each wait at
// least the lower bound of its attempt and longer than the one before's
// bound. A preload package that follows starts at the first attempt again,
// and a Retry-After is waited out.
TEST_F(SingleRangeRetryTest, RefusedRangesBackOffAndHonourRetryAfter) {
  ASSERT_TRUE(server_.PutFile("busy.zip", MakeBytes(50000, 24)));
  const std::wstring rc_file = TempPath(L"busy.zip");
  const std::wstring apk_file = TempPath(L"busy.apk");
  ASSERT_TRUE(ReserveFile(rc_file, 50000));
  ASSERT_TRUE(ReserveFile(apk_file, 50000));

  CBreakPointFetchRcPack rc(std::string(), std::wstring(), 0, 0, &owner_);
  rc.StartRange(server_.FileUrl("busy.zip", "status=503&drops=3&tag=rc"),
                rc_file, 0, 50000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("rc") == 1; }));
  EXPECT_EQ(owner_.events,
            (std::vector<std::string>{"rc failed at 0", "rc failed at 0",
                                      "rc failed at 0", "rc ok"}));
  ASSERT_EQ(owner_.delays_ms.size(), 3u);
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const RetryDecision d = DecideRetry(attempt - 1, false, 0);
    const size_t i = static_cast<size_t>(attempt - 1);
    EXPECT_GE(owner_.delays_ms[i], d.min_ms) << attempt;
    EXPECT_LE(owner_.delays_ms[i], d.max_ms) << attempt;
    EXPECT_GE(owner_.times[i + 1] - owner_.times[i],
              owner_.delays_ms[i] * int64_t{1000})
        << attempt;
  }

  // Package 1 fails twice without a byte, then package 2 once: the
  // latter's retry is a first one, not a third.
  owner_.delays_ms.clear();
  CBreakPointFetchApk apk(std::string(), std::wstring(), 0, 0, &owner_);
  apk.StartRange(server_.FileUrl("busy.zip", "status=503&drops=2&tag=apk1"),
                 apk_file, 0, 50000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("apk") == 1; }));
  ASSERT_EQ(owner_.delays_ms.size(), 2u);
  EXPECT_GE(owner_.delays_ms[1], DecideRetry(1, false, 0).min_ms);
  owner_.apk_index = 2;
  apk.StartRange(server_.FileUrl("busy.zip", "status=503&drops=1&tag=apk2"),
                 apk_file, 0, 50000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("apk") == 2; }));
  ASSERT_EQ(owner_.delays_ms.size(), 3u);
  EXPECT_LE(owner_.delays_ms[2], kRetryFirstMaxMs);

  // Package 3 is answered "Retry-After: 3" on its first try: waited out,
  // up to half as long again.
  owner_.events.clear();
  owner_.times.clear();
  owner_.delays_ms.clear();
  owner_.apk_index = 3;
  apk.StartRange(
      server_.FileUrl("busy.zip", "status=503&retry_after=3&drops=1&tag=ra"),
      apk_file, 0, 50000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.successes("apk") == 1; }));
  ASSERT_EQ(owner_.delays_ms.size(), 1u);
  EXPECT_GE(owner_.delays_ms[0], 3000u);
  EXPECT_LE(owner_.delays_ms[0], 4500u);
  EXPECT_GE(owner_.times[1] - owner_.times[0], int64_t{3000000});
  DeleteFileW(rc_file.c_str());
  DeleteFileW(apk_file.c_str());
}

// The owner closes (the user quit) while both retries wait: neither runs,
// and no further request reaches the server.
TEST_F(SingleRangeRetryTest, ClosingWhileARetryWaitsSendsNoFurtherRequest) {
  ASSERT_TRUE(server_.PutFile("rc2.zip", MakeBytes(600000, 23)));
  const std::wstring rc_file = TempPath(L"rc2.zip");
  const std::wstring apk_file = TempPath(L"game2.apk");
  ASSERT_TRUE(ReserveFile(rc_file, 600000));
  ASSERT_TRUE(ReserveFile(apk_file, 600000));
  CBreakPointFetchRcPack rc(std::string(), std::wstring(), 0, 0, &owner_);
  CBreakPointFetchApk apk(std::string(), std::wstring(), 0, 0, &owner_);
  rc.StartRange(server_.FileUrl("rc2.zip", "drop=1000&tag=closing"), rc_file, 0,
                600000, 0);
  apk.StartRange(server_.FileUrl("rc2.zip", "drop=2000&tag=closing"), apk_file,
                 0, 600000, 0);
  ASSERT_TRUE(loops_.RunUntil([&] { return owner_.events.size() == 2; }));
  const URLFetcher* rc_fetcher = rc.fetcher.get();
  const URLFetcher* apk_fetcher = apk.fetcher.get();

  retry_.Close();
  ASSERT_TRUE(RunFor(kLatestFirstRetryUs));
  loops_.Flush();
  EXPECT_EQ(rc.fetcher.get(), rc_fetcher);
  EXPECT_EQ(apk.fetcher.get(), apk_fetcher);
  EXPECT_EQ(server_.CountRequests("tag=closing"), 2);
  EXPECT_EQ(owner_.events.size(), 2u);

  // A failure reported after closing posts nothing either.
  FetchResultInfo info;
  info.length_or_position = 1000;
  info.range_end = 600000;
  retry_.PostRcPackRetry(&rc, info);
  ASSERT_TRUE(RunFor(kLatestFirstRetryUs));
  EXPECT_EQ(rc.fetcher.get(), rc_fetcher);
  DeleteFileW(rc_file.c_str());
  DeleteFileW(apk_file.c_str());
}

}  // namespace
}  // namespace net
