/*
 * Renames an open file through NtSetInformationFile with a rename record. NtPathForRename maps a
 * full Win32 path to its NT form. RenameOpenFile builds the variable-length record around that
 * path and makes the call, whose address is looked up in ntdll once. A missing entry point or an
 * empty NT path returns false before any call is made.
 */
#include "installer/extract_rename.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace installer {

namespace {

// FILE_RENAME_INFORMATION and IO_STATUS_BLOCK of the native API, which the
// SDK headers of the 32-bit flavour do not declare.
struct RenameInformation {
  BOOLEAN replace_if_exists;
  HANDLE root_directory;
  ULONG file_name_length;  // bytes
  // Declared with one element; the name is copied past it for file_name_length bytes, without a
  // terminator.
  WCHAR file_name[1];
};

struct IoStatusBlock {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};

constexpr int kFileRenameInformation = 10;

using NtSetInformationFileFn = LONG(NTAPI*)(HANDLE, IoStatusBlock*, void*,
                                            ULONG, int);

NtSetInformationFileFn SetInformationFile() {
  // Initialised on the first call only, even with several threads; null when ntdll or the export
  // is missing.
  static const NtSetInformationFileFn function = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<NtSetInformationFileFn>(
                       reinterpret_cast<void (*)()>(
                           GetProcAddress(ntdll, "NtSetInformationFile")))
                 : nullptr;
  }();
  return function;
}

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::wstring NtPathForRename(const std::wstring& full_path) {
  const std::wstring& p = full_path;
  if (p.size() >= 3 && IsDriveLetter(p[0]) && p[1] == L':' && p[2] == L'\\')
    return L"\\??\\" + p;
  if (p.size() > 4 && p.compare(0, 4, L"\\\\?\\") == 0)
    return L"\\??\\" + p.substr(4);
  if (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'?' &&
      p[2] != L'.' && p[2] != L'\\')
    return L"\\??\\UNC\\" + p.substr(2);
  return std::wstring();
}

bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  NtSetInformationFileFn set_information = SetInformationFile();
  const std::wstring nt_path = NtPathForRename(target);
  if (!set_information || nt_path.empty()) return false;
  const size_t name_bytes = nt_path.size() * sizeof(wchar_t);
  const size_t offset = offsetof(RenameInformation, file_name);
  // Storage in pointer-sized pieces, aligned for the handle member, and never
  // shorter than the structure (the call checks that).
  const size_t size = std::max(offset + name_bytes, sizeof(RenameInformation));
  // For example, a 20-character path on 64-bit is 40 name bytes after an offset of 20. That makes
  // 60 bytes, rounded up to 8 pointers, which is 64 bytes and is passed as the length.
  std::vector<void*> storage((size + sizeof(void*) - 1) / sizeof(void*));
  unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.data());
  RenameInformation* info = reinterpret_cast<RenameInformation*>(bytes);
  info->replace_if_exists = TRUE;
  info->root_directory = nullptr;
  info->file_name_length = static_cast<ULONG>(name_bytes);
  std::memcpy(bytes + offset, nt_path.data(), name_bytes);
  IoStatusBlock io = {};
  const LONG status = set_information(
      file, &io, info, static_cast<ULONG>(storage.size() * sizeof(void*)),
      kFileRenameInformation);
  // Negative NTSTATUS values are errors; zero and the informational range count as renamed.
  return status >= 0;
}

}  // namespace installer
