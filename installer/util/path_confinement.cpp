#include "installer/util/path_confinement.h"

#include <windows.h>

namespace util {

namespace {

// The first `count` characters of `text` upper-cased by the system's casing
// table, the one the file system uses: LCMapStringW's LCMAP_UPPERCASE without
// LCMAP_LINGUISTIC_CASING, on the invariant locale so that no user locale (a
// Turkish dotted I) takes part. This is the comparison CompareStringOrdinal
// makes when told to ignore case, which only Vista and later have; the
// mapping is one character to one, so lengths stay equal. Empty on failure.
std::wstring UpperCased(const wchar_t* text, int count) {
  if (count <= 0) return std::wstring();
  std::wstring upper(static_cast<size_t>(count), L'\0');
  int got = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text, count,
                         &upper[0], count);
  if (got != count) return std::wstring();
  return upper;
}

}  // namespace

std::wstring FullPathOf(const std::wstring& path) {
  DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::wstring();
  std::wstring full(need, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), need, &full[0], nullptr);
  if (got == 0 || got >= need) return std::wstring();
  full.resize(got);
  return full;
}

bool IsPathWithin(const std::wstring& full, const std::wstring& root) {
  if (root.empty() || full.size() < root.size()) return false;
  if (full.size() > root.size() && full[root.size()] != L'\\') return false;
  const int count = static_cast<int>(root.size());
  const std::wstring upper_root = UpperCased(root.c_str(), count);
  return !upper_root.empty() && UpperCased(full.c_str(), count) == upper_root;
}

void CreateFoldersBelow(const std::wstring& root, const std::wstring& folder) {
  for (size_t i = root.size() + 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == L'\\')
      CreateDirectoryW(folder.substr(0, i).c_str(), nullptr);
  }
}

}  // namespace util
