/*
 * Creates or truncates the file at path and gives it a length of size. On any failure the file is
 * deleted and false is returned.
 */
#include "net/reserve_file.h"

#include "base/scoped_handle.h"

namespace net {

bool ReserveFile(const std::wstring& path, DWORD size) {
  base::ScopedKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  // 64-bit distance: sizes of 2 GiB and more are positive offsets too.
  LARGE_INTEGER distance;
  distance.QuadPart = size;
  LARGE_INTEGER start;
  start.QuadPart = 0;
  const bool sized =
      SetFilePointerEx(file.get(), distance, nullptr, FILE_BEGIN) &&
      SetEndOfFile(file.get()) &&
      SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN);
  // The handle is closed before the delete because it was opened without delete sharing.
  file.Close();
  if (!sized) DeleteFileW(path.c_str());
  return sized;
}

}  // namespace net
