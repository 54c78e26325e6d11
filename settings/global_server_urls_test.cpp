// CGlobal's endpoint members forward to its one ServerUrls, fed by the
// start-up settings.
#include <gtest/gtest.h>

#include "server/server_urls.h"
#include "settings/global.h"

namespace {

// A fixed clock and MAC make the CGlobal call and the direct call produce the same string.
int64_t FixedClock() { return 1700000000; }
std::string FixedMac() { return "00:1A:2B:3C:4D:5E"; }

TEST(GlobalServerUrlsTest, StartupSettingsChooseHostsAndPair) {
  StartupSettings& startup = CGlobal::mutable_startup();
  startup.external_servers = false;  // "-unExternalQiv:"
  startup.language_index = 3;
  // The seams go on the process's one ServerUrls before InitServerUrls, which reads the flag and
  // index just written to the start-up settings.
  CGlobal::server_urls().SetMacReader(&FixedMac);
  CGlobal::server_urls().SetClock(&FixedClock);
  CGlobal::InitServerUrls();
  EXPECT_EQ(0u, CGlobal::GetInforUrl().find(
                    "http://127.0.0.1:9090/api/token/file/v1_0/infor?"
                    "acjpamJzckd=CHA610T63L1550L5I14BC4O3V27L9K54"
                    "&macAddress=00:1A:2B:3C:4D:5E&"));
  EXPECT_EQ(CGlobal::server_urls().GetSignedParams(),
            CGlobal::GetSignedParams());
  // Even with the test servers chosen, the log post host stays the production host.
  EXPECT_EQ("api.qiv.invalid",
            CGlobal::server_urls().endpoints().log_post_host);

  // Init may run again; it rebuilds the table, so the production host and the other token appear.
  startup.external_servers = true;
  startup.language_index = 6;
  CGlobal::InitServerUrls();
  EXPECT_EQ(0u, CGlobal::GetInforUrl().find(
                    "http://api.qiv.invalid/api/token/file/v1_0/infor?"
                    "accessToken=5f48756a82da9b8bc7cfbb2eb96146ad&"));
}

}  // namespace
