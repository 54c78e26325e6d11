/*
 * TestServer reads the wrapper's port, served folder and record file from the environment once, at
 * construction. Url and FileUrl build loopback URLs from the port, PutFile writes into the folder,
 * and Requests and CountRequests reread the record file on each call. ReleaseStalls goes through
 * WinINet directly. The free functions make test data, hash it and name temporary files.
 */
#include "testing/test_server.h"

#include <bcrypt.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>

#include "net/scoped_internet_handle.h"
#include "testing/test_folder.h"

namespace net {

namespace {

std::wstring WideEnv(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  // A value that does not fit makes the call return the size it needs, at least the buffer length,
  // so it reads as empty; an unset variable returns 0.
  return n > 0 && n < MAX_PATH * 2 ? std::wstring(value, n) : std::wstring();
}

std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  return WriteTestFile(path, bytes);
}

}  // namespace

TestServer::TestServer() {
  const std::wstring port = WideEnv(L"QIV_TEST_HTTP_PORT");
  // An unset or non-numeric port gives 0, so available() is false.
  port_ = port.empty() ? 0 : _wtoi(port.c_str());
  root_ = WideEnv(L"QIV_TEST_HTTP_ROOT");
  record_ = WideEnv(L"QIV_TEST_HTTP_RECORD");
}

std::string TestServer::Url(const std::string& path_and_query) const {
  char prefix[64];
  snprintf(prefix, sizeof(prefix), "http://127.0.0.1:%d", port_);
  return prefix + path_and_query;
}

std::string TestServer::FileUrl(const std::string& name,
                                const std::string& query) const {
  return Url("/files/" + name + (query.empty() ? "" : "?" + query));
}

bool TestServer::PutFile(const std::string& name,
                         const std::string& bytes) const {
  return WriteFileBytes(root_ + L"\\" + Widen(name), bytes);
}

std::vector<std::string> TestServer::Requests() const {
  std::vector<std::string> lines;
  const std::string text = ReadFileBytes(record_);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without '\n' is kept, a trailing '\n' adds no empty line, and empty lines inside
    // stay as empty strings.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int TestServer::CountRequests(const std::string& text) const {
  int count = 0;
  for (const std::string& line : Requests())
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

bool TestServer::ReleaseStalls() const {
  ScopedInternetHandle root(
      InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  if (!root.valid()) return false;
  ScopedInternetHandle request(
      InternetOpenUrlA(root.get(), Url("/_control/release").c_str(), nullptr, 0,
                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
  if (!request.valid()) return false;
  char buffer[64];
  DWORD got = 0;
  // Success needs at least one body byte; the status code is not checked.
  return InternetReadFile(request.get(), buffer, sizeof(buffer), &got) &&
         got > 0;
}

std::string MakeBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // For seed 0 the state starts at 1, since a zero state would stay zero under the xor-shifts;
  // each step keeps only the state's top byte.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes[i] = static_cast<char>(x >> 24);
  }
  return bytes;
}

std::string ReadFileBytes(const std::wstring& path) {
  return ReadTestFile(path);
}

std::string Sha256Hex(const std::string& bytes) {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                  0) != 0) {
    return std::string();
  }
  unsigned char digest[32];
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  ok = ok &&
       BCryptHashData(hash,
                      reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())),
                      static_cast<ULONG>(bytes.size()), 0) == 0;
  ok = ok && BCryptFinishHash(hash, digest, sizeof(digest), 0) == 0;
  // The hash handle is destroyed only if it was created, and the provider is closed on every path
  // after it opened.
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(algorithm, 0);
  if (!ok) return std::string();
  std::string hex;
  char two[3];
  for (unsigned char byte : digest) {
    // The 32 digest bytes give 64 hex characters; two holds two digits plus the terminator.
    snprintf(two, sizeof(two), "%02x", byte);
    hex += two;
  }
  return hex;
}

std::wstring TempPath(const std::wstring& name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  wchar_t path[MAX_PATH * 2];
  _snwprintf(path, MAX_PATH * 2, L"%lsqiv-net-%lu-%ls", folder,
             GetCurrentProcessId(), name.c_str());
  // _snwprintf leaves no terminator when the text fills the buffer, so one is forced.
  path[MAX_PATH * 2 - 1] = L'\0';
  return path;
}

}  // namespace net
