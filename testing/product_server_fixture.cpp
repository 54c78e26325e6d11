/*
 * Finds the product server through the environment (port in QIV_PRODUCT_PORT, request record path
 * in QIV_PRODUCT_RECORD) and talks to it over plain WinINet. HttpGet is the one network path:
 * SetScenario sends its control GET through it and judges only the answer's status.
 * RecordedRequests reads the record as one JSON object per line, and RecordedRequestsTo filters
 * those entries by their "target" member.
 */
#include "testing/product_server_fixture.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>
#include <fstream>

#include <json/reader.h>

#include "net/scoped_internet_handle.h"

namespace server_testing {

int ProductServerPort() {
  const char* port = std::getenv("QIV_PRODUCT_PORT");
  return port ? std::atoi(port) : 0;
}

std::string ProductServerHost() {
  return "127.0.0.1:" + std::to_string(ProductServerPort());
}

HttpAnswer HttpGet(const std::string& url) {
  HttpAnswer answer;
  net::ScopedInternetHandle session(InternetOpenA(
      "QivServerTest", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!session.get()) return answer;
  net::ScopedInternetHandle request(
      InternetOpenUrlA(session.get(), url.c_str(), nullptr, 0,
                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
  if (!request.get()) return answer;
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!HttpQueryInfoA(request.get(),
                      HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                      &size, nullptr))
    return answer;
  answer.status = static_cast<int>(status);
  char buffer[4096];
  DWORD read = 0;
  while (InternetReadFile(request.get(), buffer, sizeof(buffer), &read) &&
         read > 0)
    answer.body.append(buffer, read);
  // ok means a status arrived, whatever its code; a read that fails partway still sets it, and the
  // body then holds what was read so far.
  answer.ok = true;
  return answer;
}

bool SetScenario(const std::string& name) {
  const HttpAnswer answer = HttpGet("http://" + ProductServerHost() +
                                    "/control/scenario?name=" + name);
  return answer.ok && answer.status == 200;
}

std::vector<Json::Value> RecordedRequests() {
  std::vector<Json::Value> entries;
  const char* path = std::getenv("QIV_PRODUCT_RECORD");
  if (!path) return entries;
  std::ifstream file(path);
  std::string line;
  Json::Reader reader;
  while (std::getline(file, line)) {
    Json::Value entry;
    // Lines that fail to parse or are not objects are skipped; an unset variable or a file that
    // cannot be opened gives an empty list.
    if (reader.parse(line, entry) && entry.isObject()) entries.push_back(entry);
  }
  return entries;
}

std::vector<Json::Value> RecordedRequestsTo(const std::string& prefix) {
  std::vector<Json::Value> matching;
  for (const Json::Value& entry : RecordedRequests()) {
    // asString() throws for a member that is neither text nor a number.
    const Json::Value& target = entry["target"];
    // A target shorter than the prefix never matches, and an empty prefix matches every text
    // target.
    if (target.isString() &&
        target.asString().compare(0, prefix.size(), prefix) == 0)
      matching.push_back(entry);
  }
  return matching;
}

}  // namespace server_testing
