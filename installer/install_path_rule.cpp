#include "installer/install_path_rule.h"

namespace installer {
namespace {

bool IsAsciiLetter(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Characters no part of the folder may hold.
bool IsForbidden(wchar_t c) {
  switch (c) {
    case L'/':
    case L':':
    case L'*':
    case L'?':
    case L'"':
    case L'<':
    case L'>':
    case L'|':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MatchesInstallFolderPattern(const std::wstring& text) {
  if (text.size() < 3) return false;
  if (!IsAsciiLetter(text[0]) || text[1] != L':' || text[2] != L'\\')
    return false;
  // The second branch: the drive root alone.
  if (text.size() == 3) return true;
  // The first branch: allowed characters, the last of them not ".".
  for (size_t i = 3; i < text.size(); ++i) {
    if (IsForbidden(text[i])) return false;
  }
  return text.back() != L'.';
}

bool IsInstallPathValid(const std::wstring& text) {
  if (!MatchesInstallFolderPattern(text)) return false;
  return text.find(L"\\\\") == std::wstring::npos &&
         text.find(L".\\") == std::wstring::npos &&
         text.find(L"\\.") == std::wstring::npos;
}

}  // namespace installer
