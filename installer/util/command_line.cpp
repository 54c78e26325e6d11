#include "installer/util/command_line.h"

namespace util {
namespace {

bool IsAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Whether a switch ("-" letters ":") starts at `at`.
bool SwitchAt(const std::wstring& text, size_t at) {
  if (text[at] != L'-') return false;
  size_t i = at + 1;
  while (i < text.size() && IsAsciiLetter(text[i])) ++i;
  return i > at + 1 && i < text.size() && text[i] == L':';
}

}  // namespace

bool IsSafeArgument(const std::wstring& argument) {
  for (size_t i = 0; i < argument.size(); ++i) {
    const wchar_t c = argument[i];
    if (c == L'"' || c < 0x20 || c == 0x7F) return false;
    if (i > 0 && SwitchAt(argument, i)) return false;
  }
  return true;
}

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == argument.npos)
    return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a double quote: then each is doubled
    // and the quote itself escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring QuoteProgram(const std::wstring& program) {
  return L"\"" + program + L"\"";
}

}  // namespace util
