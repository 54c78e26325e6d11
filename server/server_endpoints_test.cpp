/*
 * Checks that BuildServerEndpoints derives every URL from the chosen host set, that the log POST
 * host and the answer keys follow their own rules, that the language index selects the credential
 * pair, and that the deployed settings and SplitHostPort keep their expected forms. TestSettings
 * gives each language credential a numbered token and secret, so a table can tell which slot was
 * chosen.
 */
#include "server/server_endpoints.h"

#include <gtest/gtest.h>

namespace server {
namespace {

EndpointSettings TestSettings() {
  EndpointSettings settings;
  settings.api_host = "api.example.invalid";
  settings.web_host = "www.example.invalid";
  settings.test_api_host = "127.0.0.1:9090";
  settings.test_web_host = "127.0.0.1:8888";
  settings.default_credential = {"aaaa", "bbbb"};
  // Slot i gets "T(i+1)" and "S(i+1)", so language index n shows up as "Tn".
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i + 1);
    settings.language_credentials[i] = {"T" + n, "S" + n};
  }
  return settings;
}

// With the flag set, every URL uses the production API and web hosts, and a non-empty MAC is kept
// as given.
TEST(ServerEndpointsTest, ExternalServersUseProductionHosts) {
  const ServerEndpoints e =
      BuildServerEndpoints(TestSettings(), true, 6, "00:1A:2B:3C:4D:5E");
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/", e.api_base_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/diagnose?",
            e.diagnose_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/infor?",
            e.infor_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/installed?",
            e.installed_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/loaded?",
            e.loaded_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/loadstart?",
            e.loadstart_url);
  EXPECT_EQ("http://api.example.invalid/api/token/file/v1_0/loadcancel?",
            e.loadcancel_url);
  EXPECT_EQ("http://www.example.invalid/games/simulator/", e.game_center_url);
  EXPECT_EQ("api.example.invalid", e.log_post_host);
  EXPECT_EQ("00:1A:2B:3C:4D:5E", e.mac_address);
}

TEST(ServerEndpointsTest, TestSwitchMovesEveryUrlButTheLogPost) {
  const ServerEndpoints e =
      BuildServerEndpoints(TestSettings(), false, 0, "00:1A:2B:3C:4D:5E");
  const std::string api = "http://127.0.0.1:9090/api/token/file/v1_0/";
  // Each report URL must start with the test API base; find returning 0 means a prefix match, not
  // just containment.
  for (const std::string* url :
       {&e.api_base_url, &e.diagnose_url, &e.infor_url, &e.installed_url,
        &e.loaded_url, &e.loadstart_url, &e.loadcancel_url}) {
    EXPECT_EQ(0u, url->find(api)) << *url;
  }
  EXPECT_EQ("http://127.0.0.1:8888/games/simulator/", e.game_center_url);
  // The slow-download log always goes to the production API host.
  EXPECT_EQ("api.example.invalid", e.log_post_host);
}

// Indexes 1 to 5 pick slots 0 to 4; index 0, index 6 and any out-of-range index, negative ones
// included, fall back to the default pair.
TEST(ServerEndpointsTest, LanguageIndexChoosesTheCredentialPair) {
  const struct {
    int language_index;
    const char* token;
    const char* secret;
  } cases[] = {
      {0, "aaaa", "bbbb"}, {1, "T1", "S1"},      {2, "T2", "S2"},
      {3, "T3", "S3"},     {4, "T4", "S4"},      {5, "T5", "S5"},
      {6, "aaaa", "bbbb"}, {-1, "aaaa", "bbbb"}, {7, "aaaa", "bbbb"},
  };
  for (const auto& c : cases) {
    const ServerEndpoints e =
        BuildServerEndpoints(TestSettings(), true, c.language_index, "M");
    EXPECT_EQ(c.token, e.access_token) << c.language_index;
    EXPECT_EQ(c.secret, e.access_secret) << c.language_index;
  }
}

// Each host set is checked with its own keys: a build never takes the
// test keys' signatures from the production hosts, nor the reverse.
TEST(ServerEndpointsTest, AnswerKeysFollowTheHostSet) {
  EndpointSettings settings = TestSettings();
  settings.answer_keys = {"production"};
  settings.test_answer_keys = {"test 1", "test 2"};
  const struct {
    bool external;
    std::vector<std::string> keys;
  } cases[] = {
      {true, {"production"}},
      {false, {"test 1", "test 2"}},
  };
  for (const auto& c : cases) {
    // An empty MAC is passed here; only the keys are compared.
    EXPECT_EQ(c.keys,
              BuildServerEndpoints(settings, c.external, 0, "").answer_keys)
        << c.external;
  }
  // The deployed build signs both host sets: one production key, the two
  // test keys of testing/keys.
  const EndpointSettings& d = DeployedEndpointSettings();
  EXPECT_EQ(1u, d.answer_keys.size());
  EXPECT_EQ(2u, d.test_answer_keys.size());
}

// An empty MAC text is replaced by the fallback constant, expected to read "11:11:11:11:11:11".
TEST(ServerEndpointsTest, NoAdapterGivesTheFallbackMac) {
  EXPECT_EQ("11:11:11:11:11:11",
            BuildServerEndpoints(TestSettings(), true, 6, "").mac_address);
}

TEST(ServerEndpointsTest, DeployedDataHasTheExpectedForms) {
  const EndpointSettings& d = DeployedEndpointSettings();
  EXPECT_EQ("127.0.0.1:9090", d.test_api_host);
  EXPECT_EQ("127.0.0.1:8888", d.test_web_host);
  // Production names stay under the reserved domain unless configured.
  const std::string suffix = ".invalid";
  // rfind returning the size minus the suffix length means the host ends with the reserved suffix.
  EXPECT_EQ(d.api_host.size() - suffix.size(), d.api_host.rfind(suffix));
  EXPECT_EQ(d.web_host.size() - suffix.size(), d.web_host.rfind(suffix));
  // Accepts exactly 32 characters, each a digit or a hex letter of the requested case only, so
  // mixed case fails.
  const auto is_hex = [](const std::string& text, bool upper) {
    if (text.size() != 32) return false;
    for (char c : text) {
      const bool digit = c >= '0' && c <= '9';
      const bool letter =
          upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
      if (!digit && !letter) return false;
    }
    return true;
  };
  // The default pair is checked as lowercase hex while every language pair is checked as
  // uppercase.
  EXPECT_TRUE(is_hex(d.default_credential.token, false));
  EXPECT_TRUE(is_hex(d.default_credential.secret, false));
  for (const Credential& c : d.language_credentials) {
    EXPECT_TRUE(is_hex(c.token, true)) << c.token;
    EXPECT_TRUE(is_hex(c.secret, true)) << c.secret;
  }
}

// A name without a port takes the default 80; a port of 0, a port above 65535, an empty port or
// one with non-digits is rejected, and after a rejection name and port are expected to read "" and
// 0.
TEST(ServerEndpointsTest, SplitHostPort) {
  const struct {
    const char* host;
    bool ok;
    const char* name;
    unsigned short port;
  } cases[] = {
      {"api.example.invalid", true, "api.example.invalid", 80},
      {"127.0.0.1:9090", true, "127.0.0.1", 9090},
      {"127.0.0.1:65535", true, "127.0.0.1", 65535},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:9x", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string name;
    unsigned short port = 0;
    EXPECT_EQ(c.ok, SplitHostPort(c.host, 80, &name, &port)) << c.host;
    EXPECT_EQ(c.name, name) << c.host;
    EXPECT_EQ(c.port, port) << c.host;
  }
}

}  // namespace
}  // namespace server
