#include "server/package_value_rules.h"

#include "installer/util/string_conv.h"

namespace server {

namespace {

// The longest name a Windows file system keeps in one path component.
constexpr size_t kMaxNameLength = 255;

// What strtoul answers on overflow; refused as a size (see the header).
constexpr uint32_t kOverflowMark = 0xFFFFFFFFu;

bool IsForbiddenInName(wchar_t c) {
  if (c < 0x20) return true;
  for (wchar_t forbidden : L"<>:\"/\\|?*") {
    if (forbidden != L'\0' && c == forbidden) return true;
  }
  return false;
}

wchar_t AsciiUpper(wchar_t c) {
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9: Windows opens the device instead,
// whatever extension follows and with blanks before it.
bool IsDeviceName(const std::wstring& name) {
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = AsciiUpper(c);
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
    if (base == device) return true;
  }
  return base.size() == 4 &&
         (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
         base[3] >= L'1' && base[3] <= L'9';
}

}  // namespace

bool ParsePackSize(const std::string& text, uint32_t* size) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value >= kOverflowMark) return false;
  if (size != nullptr) *size = static_cast<uint32_t>(value);
  return true;
}

bool IsPlainFileName(const std::wstring& name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (wchar_t c : name) {
    if (IsForbiddenInName(c)) return false;
  }
  if (name.find(L"..") != std::wstring::npos) return false;
  if (name.back() == L'.' || name.back() == L' ') return false;
  return !IsDeviceName(name);
}

std::string StoredFolderName(const std::string& utf8, unsigned code_page) {
  // Judged as text, before the code page gets a say: a double-byte code
  // page may hold "\" as the second byte of a character.
  const std::wstring wide = util::Utf8ToWide(utf8);
  if (!IsPlainFileName(wide)) return std::string();
  // A character the code page lacks turns into "?" or into a look-alike
  // ("/" for the full-width solidus): only an exact round trip is the name
  // the server meant.
  const std::string narrow = util::WideToCodePage(wide, code_page);
  if (narrow.empty() || util::CodePageToWide(narrow, code_page) != wide)
    return std::string();
  return narrow;
}

}  // namespace server
