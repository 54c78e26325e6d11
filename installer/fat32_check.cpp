/*
 * Maps an install path to its drive root and asks for the volume's file-system name, warning only
 * on an exact "FAT32"; a path with no drive letter returns false before any query is made.
 */
#include "installer/fat32_check.h"

namespace installer {

std::wstring VolumeRootOf(const std::wstring& path) {
  // Only an ASCII letter followed by a colon counts; case is kept ("d:" gives "d:\"), and
  // "C:relative" still gives "C:\".
  if (path.size() < 2 || path[1] != L':') return std::wstring();
  wchar_t drive = path[0];
  bool letter =
      (drive >= L'a' && drive <= L'z') || (drive >= L'A' && drive <= L'Z');
  if (!letter) return std::wstring();
  return path.substr(0, 2) + L"\\";
}

bool IsFat32Answer(bool query_succeeded, const std::wstring& file_system) {
  return query_succeeded && file_system == L"FAT32";
}

bool CheckFat32(SystemAccess& system, const std::wstring& path) {
  std::wstring root = VolumeRootOf(path);
  if (root.empty()) return false;
  std::wstring file_system;
  bool answered = system.VolumeFileSystemName(root, &file_system);
  return IsFat32Answer(answered, file_system);
}

}  // namespace installer
