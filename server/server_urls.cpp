/*
 * Builds the process's endpoint table and signs each request. Init reads the MAC once, from the
 * injected reader or else the adapters, and passes it with the settings, the server flag and the
 * language index to BuildServerEndpoints. GetSignedParams reads the clock on every call and hashes
 * token, secret, MAC and timestamp with MD5. It sends only the token, MAC, platform, timestamp and
 * sign, never the secret. Seams must be set before Init.
 */
#include "server/server_urls.h"

#include <ctime>

#include "installer/util/mac_address.h"
#include "installer/util/md5.h"
#include "installer/util/windows_version.h"
#include "server/request_signing.h"

namespace {

// The real clock: time() widened to 64 bits, in seconds since the epoch.
int64_t CalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

ServerUrls::ServerUrls() : settings_(server::DeployedEndpointSettings()) {}

void ServerUrls::SetEndpointSettings(const server::EndpointSettings& settings) {
  settings_ = settings;
}

void ServerUrls::SetMacReader(MacReader reader) { mac_reader_ = reader; }

void ServerUrls::SetClock(Clock clock) { clock_ = clock; }

void ServerUrls::Init(bool external_servers, int language_index) {
  const std::string mac = mac_reader_ ? mac_reader_() : util::GetMacAddress();
  endpoints_ = server::BuildServerEndpoints(settings_, external_servers,
                                            language_index, mac);
}

std::string ServerUrls::GetSignedParams() const {
  const std::string timestamp =
      server::FormatTimestamp(clock_ ? clock_() : CalendarSeconds());
  // The timestamp is formatted once and used both in the hash and in the string, so the sign
  // always matches the timestamp the server sees.
  const std::string sign = util::Md5Hex(server::BuildSignatureInput(
      endpoints_.access_token, endpoints_.access_secret, endpoints_.mac_address,
      timestamp));
  return server::BuildSignedParams(
      endpoints_.access_token, endpoints_.mac_address,
      util::GetWindowsVersionName(), timestamp, sign);
}

std::string ServerUrls::GetInforUrl() const {
  return endpoints_.infor_url + GetSignedParams();
}
