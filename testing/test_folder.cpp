/*
 * TestFolder names a folder per process and per instance under the temporary folder, clears and
 * creates it, and removes its tree on destruction. WaitForLines polls ReadTestFile until enough
 * CRLF endings appear.
 */
#include "testing/test_folder.h"

#include <windows.h>

#include "installer/util/file_util.h"

TestFolder::TestFolder() {
  static int counter = 0;
  wchar_t temp[MAX_PATH] = {0};
  GetTempPathW(MAX_PATH, temp);
  // For example, process 1234's second folder is <temp>qiv_test_1234_2, since GetTempPathW ends
  // the folder with a backslash.
  path_ = std::wstring(temp) + L"qiv_test_" +
          std::to_wstring(GetCurrentProcessId()) + L"_" +
          std::to_wstring(++counter);
  // Clears what an earlier process with the same id left there.
  util::DeleteFolderTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

TestFolder::~TestFolder() { util::DeleteFolderTree(path_); }

bool WriteTestFile(const std::wstring& path, const std::string& content) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()),
                      &written, nullptr) &&
            written == content.size();
  CloseHandle(file);
  return ok;
}

std::string ReadTestFile(const std::wstring& path) {
  // Sharing for writing lets this read a file that another process still has open for writing; a
  // missing file reads as empty.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    content.append(buffer, got);
  CloseHandle(file);
  return content;
}

std::string WaitForLines(const std::wstring& path, size_t lines) {
  std::string text;
  for (DWORD waited = 0; waited < 60000; waited += 20) {
    text = ReadTestFile(path);
    size_t count = 0;
    // Counts CRLF pairs, so "a\r\nb\r\nc" gives 2; a last line without its ending does not count.
    for (size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
      ++count;
    if (count >= lines) break;
    Sleep(20);
  }
  return text;
}
