/*
 * Converts text between UTF-16 and multibyte code pages with Win32 calls, and formats or parses
 * numbers. Both string converters make two passes: one call with no output buffer to learn the
 * size, then one call to fill a string of exactly that size, returning empty on any failure. The
 * public string functions only pick the code page (CP_ACP, CP_UTF8 or the caller's), and
 * AnsiToWide also removes a leading U+FEFF. The buffer forms convert in one call into caller
 * storage, terminator included. Number formatting uses fixed-size buffers sized for the widest
 * value, or a string stream.
 */
#include "installer/util/string_conv.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace util {

namespace {

// Because `length` is explicit rather than -1, no terminator is counted: "abc" with length 3 gives
// needed = 3 and a string of size 3. A second pass that writes a different count gives an empty
// string rather than a partial one.
std::wstring MultiByteToWide(const char* text, int length, UINT code_page) {
  // Empty input returns early, since MultiByteToWideChar fails when given a length of 0.
  if (text == nullptr || length == 0) return std::wstring();
  int needed = MultiByteToWideChar(code_page, 0, text, length, nullptr, 0);
  if (needed <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(needed), L'\0');
  if (MultiByteToWideChar(code_page, 0, text, length, &out[0], needed) !=
      needed)
    return std::wstring();
  return out;
}

// The default-character arguments are null, so characters missing from the code page become its
// default character ("?" for 1252 in the tests).
std::string WideToMultiByte(const std::wstring& text, UINT code_page) {
  if (text.empty()) return std::string();
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(code_page, 0, text.data(), length, nullptr,
                                   0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string out(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(code_page, 0, text.data(), length, &out[0], needed,
                          nullptr, nullptr) != needed)
    return std::string();
  return out;
}

}  // namespace

std::string WideToAnsi(const std::wstring& text) {
  return WideToMultiByte(text, CP_ACP);
}

std::wstring AnsiToWide(const std::string& text) {
  // U+FEFF is removed only at position 0; one found further in is kept.
  std::wstring out =
      MultiByteToWide(text.data(), static_cast<int>(text.size()), CP_ACP);
  // Files saved by Notepad carry a byte-order mark that survives conversion.
  if (!out.empty() && out[0] == 0xFEFF) out.erase(0, 1);
  return out;
}

std::wstring Utf8ToWide(const char* text) {
  if (text == nullptr) return std::wstring();
  // strlen leaves out the terminator, so the result carries no trailing NUL character.
  return MultiByteToWide(text, static_cast<int>(strlen(text)), CP_UTF8);
}

std::wstring Utf8ToWide(const std::string& text) {
  return MultiByteToWide(text.data(), static_cast<int>(text.size()), CP_UTF8);
}

std::string WideToUtf8(const std::wstring& text) {
  return WideToMultiByte(text, CP_UTF8);
}

std::string Utf8ToAnsi(const std::string& text) {
  // Invalid UTF-8 gives an empty wide string and so an empty result; characters the system code
  // page lacks become its default character.
  return WideToAnsi(Utf8ToWide(text));
}

std::wstring CodePageToWide(const std::string& text, unsigned code_page) {
  return MultiByteToWide(text.data(), static_cast<int>(text.size()), code_page);
}

std::string WideToCodePage(const std::wstring& text, unsigned code_page) {
  return WideToMultiByte(text, code_page);
}

wchar_t* MultiByteToWideBuffer(wchar_t* target, const char* source,
                               int capacity, unsigned code_page) {
  // Nothing is written when `target` is null or `capacity` is not positive; otherwise target[0] is
  // cleared first, so a null `source` still leaves an empty string.
  if (target == nullptr || capacity <= 0) return nullptr;
  target[0] = 0;
  if (source == nullptr) return nullptr;
  // -1: convert the terminator too, so the result is always terminated.
  if (MultiByteToWideChar(code_page, 0, source, -1, target, capacity) == 0) {
    // On failure, for instance "abcd" needing 5 elements with its terminator in a capacity of 4,
    // the buffer is reset to empty in case part of it was written.
    target[0] = 0;
    return nullptr;
  }
  return target;
}

char* WideToMultiByteBuffer(char* target, const wchar_t* source, int capacity,
                            unsigned code_page) {
  if (target == nullptr || capacity <= 0) return nullptr;
  target[0] = 0;
  if (source == nullptr) return nullptr;
  // With -1 the terminator counts: "xyz" needs 4 bytes and fits a capacity of 4.
  if (WideCharToMultiByte(code_page, 0, source, -1, target, capacity, nullptr,
                          nullptr) == 0) {
    target[0] = 0;
    return nullptr;
  }
  return target;
}

std::wstring ToUpper(const std::wstring& text) {
  std::wstring out = text;
  // Converts in place over exactly size() characters, so an embedded NUL does not stop it.
  if (!out.empty()) CharUpperBuffW(&out[0], static_cast<DWORD>(out.size()));
  return out;
}

bool EqualsIgnoreCase(const std::wstring& a, const std::wstring& b) {
  // Both sides are upper-cased copies, so strings whose lengths differ are never equal.
  return ToUpper(a) == ToUpper(b);
}

std::wstring UintToWide(unsigned value) {
  // 16 wide characters cover UINT_MAX's 10 digits plus the terminator; for int, "-2147483648" is
  // 11 plus the terminator.
  wchar_t buffer[16];
  swprintf(buffer, 16, L"%u", value);
  return buffer;
}

std::wstring IntToWide(int value) {
  wchar_t buffer[16];
  swprintf(buffer, 16, L"%d", value);
  return buffer;
}

std::wstring LongToWide(long value) {
  // 24 characters cover a 64-bit long's 20 characters with the sign, plus the terminator.
  wchar_t buffer[24];
  swprintf(buffer, 24, L"%ld", value);
  return buffer;
}

std::string LongToAnsi(long value) {
  char buffer[24];
  snprintf(buffer, sizeof(buffer), "%ld", value);
  return buffer;
}

std::string DoubleToAnsi(double value) {
  char buffer[352];  // "%.0f" of DBL_MAX has 309 digits.
  // "%.0f" rounds to the nearest whole number, so 2.5001 gives "3".
  snprintf(buffer, sizeof(buffer), "%.0f", value);
  return buffer;
}

std::string IntToAnsi(int value) {
  std::ostringstream stream;
  stream << value;
  return stream.str();
}

unsigned long AnsiToUlong(const std::string& text) {
  // Base 10; parsing stops at the first non-digit ("12abc" gives 12), text with no leading digits
  // gives 0, and by strtoul's rules an out-of-range value gives ULONG_MAX.
  return strtoul(text.c_str(), nullptr, 10);
}

}  // namespace util
