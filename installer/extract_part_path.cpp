#include "installer/extract_part_path.h"

namespace installer {

namespace {

constexpr wchar_t kFirstMarker = 0xE000;

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::wstring PartPathFor(const std::wstring& target, unsigned attempt) {
  if (attempt >= kPartPathAttempts) return std::wstring();
  const size_t slash = target.find_last_of(L"\\/");
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  if (start >= target.size()) return std::wstring();
  const wchar_t first = target[start];
  // Markers in order, leaving out the target's own first character so that
  // no attempt names the target itself.
  wchar_t marker = static_cast<wchar_t>(kFirstMarker + attempt);
  if (first >= kFirstMarker && first <= marker) ++marker;
  size_t replaced = 1;
  if (IsHighSurrogate(first) && start + 1 < target.size() &&
      IsLowSurrogate(target[start + 1]))
    replaced = 2;
  std::wstring part = target;
  part.replace(start, replaced, 1, marker);
  return part;
}

}  // namespace installer
