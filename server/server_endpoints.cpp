/*
 * Fills the endpoint table once from the deployment settings: the external-servers flag picks the
 * production or test hosts and answer keys, the language index picks the credential pair, and an
 * empty MAC text is replaced by the fallback constant.
 */
#include "server/server_endpoints.h"

#include "installer/util/mac_address.h"

namespace server {

const char kLogPostObject[] = "/api/token/file/v1_0/log";

std::string MacTextOrFallback(const std::string& mac) {
  return mac.empty() ? std::string(util::kFallbackMacAddress) : mac;
}

ServerEndpoints BuildServerEndpoints(const EndpointSettings& settings,
                                     bool external_servers, int language_index,
                                     const std::string& mac) {
  const std::string& api_host =
      external_servers ? settings.api_host : settings.test_api_host;
  const std::string& web_host =
      external_servers ? settings.web_host : settings.test_web_host;
  const Credential& credential =
      CredentialForLanguage(settings, language_index);

  ServerEndpoints endpoints;
  // Each report URL extends this base and ends with "?", ready for the signed string that the
  // report builders append.
  endpoints.api_base_url = "http://" + api_host + "/api/token/file/v1_0/";
  endpoints.diagnose_url = endpoints.api_base_url + "diagnose?";
  endpoints.infor_url = endpoints.api_base_url + "infor?";
  endpoints.installed_url = endpoints.api_base_url + "installed?";
  endpoints.loaded_url = endpoints.api_base_url + "loaded?";
  endpoints.loadstart_url = endpoints.api_base_url + "loadstart?";
  endpoints.loadcancel_url = endpoints.api_base_url + "loadcancel?";
  endpoints.game_center_url = "http://" + web_host + "/games/simulator/";
  endpoints.access_token = credential.token;
  endpoints.access_secret = credential.secret;
  endpoints.mac_address = MacTextOrFallback(mac);
  endpoints.answer_keys =
      external_servers ? settings.answer_keys : settings.test_answer_keys;
  // Ignores the flag: the slow-download POST targets the production API host even when every other
  // URL points at the test host.
  endpoints.log_post_host = settings.api_host;
  return endpoints;
}

}  // namespace server
