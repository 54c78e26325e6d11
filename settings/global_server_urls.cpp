// CGlobal's endpoint members: the process's one ServerUrls.

#include "server/server_urls.h"
#include "settings/global.h"

ServerUrls& CGlobal::server_urls() {
  // Built on first use, so that its construction never depends on the
  // order of static initialisation across files.
  static ServerUrls urls;
  return urls;
}

void CGlobal::InitServerUrls() {
  server_urls().Init(external_servers(), language_index());
}

std::string CGlobal::GetSignedParams() {
  return server_urls().GetSignedParams();
}

std::string CGlobal::GetInforUrl() { return server_urls().GetInforUrl(); }

void CGlobal::SetQueryUrl(const std::string& url) {
  server_urls().query_url = url;
}
