/*
 * Builds the closed Range header and strictly parses a 206 answer's Content-Range. Three cursor
 * helpers read at a shared index and advance it only on a match, and any mismatch rejects the
 * whole header.
 */
#include "net/http_range.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>

namespace net {

namespace {

// Reads a decimal number below 2^32 at text[*at]; advances past it.
bool ReadNumber(const std::wstring& text, size_t* at, DWORD* value) {
  // The number accumulates in 64 bits so the limit check runs before truncation: "4294967296"
  // fails at its last digit.
  uint64_t number = 0;
  const size_t start = *at;
  while (*at < text.size() && text[*at] >= L'0' && text[*at] <= L'9') {
    number = number * 10 + static_cast<uint64_t>(text[*at] - L'0');
    if (number > 0xFFFFFFFFull) return false;  // Files stay below 4 GiB.
    ++*at;
  }
  // No digits, as in "*", is a failure.
  if (*at == start) return false;
  *value = static_cast<DWORD>(number);
  return true;
}

bool Expect(const std::wstring& text, size_t* at, wchar_t c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

void SkipSpaces(const std::wstring& text, size_t* at) {
  while (*at < text.size() && text[*at] == L' ') ++*at;
}

}  // namespace

std::string RangeHeader(DWORD begin, DWORD end) {
  char header[64];
  snprintf(header, sizeof(header), "Range:bytes=%lu-%lu\r\n",
           static_cast<unsigned long>(begin),
           static_cast<unsigned long>(end - 1));
  return header;
}

bool ParseRangeAnswer(const std::wstring& content_range, DWORD request_begin,
                      DWORD content_length, DWORD* whole_size) {
  static const wchar_t kUnit[] = L"bytes";
  size_t at = 0;
  SkipSpaces(content_range, &at);
  // Compares case-insensitively against the lowercase unit, so "Bytes" passes.
  for (const wchar_t* u = kUnit; *u; ++u, ++at) {
    if (at >= content_range.size() || towlower(content_range[at]) != *u)
      return false;
  }
  const size_t after_unit = at;
  SkipSpaces(content_range, &at);
  // At least one space must follow the unit, so "bytes0-0/10003" fails.
  if (at == after_unit) return false;

  DWORD first = 0;
  DWORD last = 0;
  DWORD total = 0;
  if (!ReadNumber(content_range, &at, &first) ||
      !Expect(content_range, &at, L'-') ||
      !ReadNumber(content_range, &at, &last) ||
      !Expect(content_range, &at, L'/') ||
      !ReadNumber(content_range, &at, &total)) {
    return false;
  }
  SkipSpaces(content_range, &at);
  // Trailing text other than spaces, as in "/12x", rejects the answer.
  if (at != content_range.size()) return false;

  if (first != request_begin || last < first) return false;
  // Computed in 64 bits so that 0-4294967295 cannot wrap. For example, 2500-4999 needs a length of
  // 2500.
  if (static_cast<uint64_t>(last) - first + 1 != content_length) return false;
  // The total must lie beyond the last byte: "/4999" fails for last 4999, while "/5000" passes.
  if (total <= last) return false;
  *whole_size = total;
  return true;
}

}  // namespace net
