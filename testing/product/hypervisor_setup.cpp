#include "testing/product/hypervisor_setup.h"

#include <cstdio>
#include <vector>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"
#include "installer/util/registry_util.h"
#include "testing/product/standin.h"

namespace standin {

const wchar_t kHypervisorKey[] = L"SOFTWARE\\Kalmor\\VirtualBox";
const wchar_t kHypervisorValue[] = L"InstallDir";
const wchar_t kWaitEnvironment[] = L"QIV_STANDIN_VM_WAIT_MS";
const wchar_t kWaitFileName[] = L"QIVVM_wait_ms.txt";
const wchar_t kFolderEnvironment[] = L"QIV_STANDIN_VM_DIR";

namespace {

const wchar_t kHandleExe[] = L"QivVMHandle.exe";
const wchar_t kFolderTail[] = L"Kalmor\\VirtualBox\\";

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The variable's value; false when it is not set or empty.
bool ReadEnvironment(const wchar_t* name, std::wstring* value) {
  // An environment value holds at most 32767 characters, so a returned length of the buffer size
  // or more means the call wanted a larger buffer; that is treated as not set.
  std::vector<wchar_t> buffer(32768);
  DWORD length = GetEnvironmentVariableW(name, buffer.data(),
                                         static_cast<DWORD>(buffer.size()));
  if (length == 0 || length >= buffer.size()) return false;
  value->assign(buffer.data(), length);
  return true;
}

// The first bytes of a small text file (digits are all it should hold),
// widened byte by byte; false when it cannot be opened.
bool ReadSmallTextFile(const std::wstring& path, std::wstring* text) {
  base::ScopedKernelHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  char buffer[256];
  DWORD got = 0;
  if (!ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr))
    return false;
  text->assign(buffer, buffer + got);
  return true;
}

bool Fail(const wchar_t* name, const char* step, DWORD error) {
  std::fprintf(stderr, "%s: %s failed (error %lu)\n", ToUtf8(name).c_str(),
               step, error);
  return false;
}

}  // namespace

bool ParseWaitMs(const std::wstring& text, DWORD* ms) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  // At most nine digits keep the value within 999999999, below the DWORD limit, so the loop cannot
  // overflow; " 250\r\n" trims to "250" and builds 2, 25, 250.
  if (begin == end || end - begin > 9) return false;
  DWORD value = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    value = value * 10 + static_cast<DWORD>(text[i] - L'0');
  }
  *ms = value;
  return true;
}

DWORD ChooseWaitMs(const std::wstring* environment, const std::wstring* file) {
  DWORD ms = 0;
  // The environment wins, but text that fails to parse falls through: environment "soon" with file
  // "4000" gives 4000.
  if (environment != nullptr && ParseWaitMs(*environment, &ms)) return ms;
  if (file != nullptr && ParseWaitMs(*file, &ms)) return ms;
  return kDefaultWaitMs;
}

std::wstring ChooseHypervisorFolder(const std::wstring& override_folder,
                                    const std::wstring& program_files_64,
                                    const std::wstring& program_files) {
  std::wstring folder;
  if (!override_folder.empty()) {
    folder = override_folder;
  } else {
    // The 64-bit Program Files folder wins when set; with neither set the result is empty, which
    // the caller treats as fatal.
    folder = !program_files_64.empty() ? program_files_64 : program_files;
    if (folder.empty()) return folder;
    if (folder.back() != L'\\') folder += L'\\';
    folder += kFolderTail;
  }
  // Only the override can still lack the final backslash here, since kFolderTail ends with one;
  // "D:\vm" becomes "D:\vm\".
  if (folder.back() != L'\\') folder += L'\\';
  return folder;
}

int RunHypervisorStandIn(const wchar_t* name) {
  // A failed record is reported but does not stop the run; ok stays false and the exit code
  // becomes 1.
  bool ok =
      RecordStart(name) || Fail(name, "recording the start", GetLastError());
  const std::wstring own_folder = ModuleFolder(nullptr);

  std::wstring environment, file;
  bool has_environment = ReadEnvironment(kWaitEnvironment, &environment);
  bool has_file = ReadSmallTextFile(own_folder + kWaitFileName, &file);
  Sleep(ChooseWaitMs(has_environment ? &environment : nullptr,
                     has_file ? &file : nullptr));

  // On 64-bit Windows a 32-bit program sees the 32-bit Program Files folder
  // as %ProgramFiles%; %ProgramW6432% names the 64-bit one there (it is not
  // set on 32-bit Windows).
  std::wstring override_folder, program_files_64, program_files;
  ReadEnvironment(kFolderEnvironment, &override_folder);
  ReadEnvironment(L"ProgramW6432", &program_files_64);
  ReadEnvironment(L"ProgramFiles", &program_files);
  const std::wstring folder =
      ChooseHypervisorFolder(override_folder, program_files_64, program_files);
  // With no folder at all the run ends at once with 1, skipping the copy and the registry write.
  if (folder.empty()) {
    Fail(name, "finding the Program Files folder", 0);
    return 1;
  }
  // An existing folder is not an error: failure counts only when the path is still missing
  // afterwards.
  if (!util::CreateParentFolders(folder.c_str()) && !util::PathExists(folder))
    ok = Fail(name, "creating the hypervisor folder", GetLastError());

  std::wstring source = own_folder + kHandleExe;
  if (!util::PathExists(source))
    source = own_folder + L"..\\bin\\" + kHandleExe;
  // FALSE lets the copy overwrite a QivVMHandle.exe already in the folder.
  if (!CopyFileW(source.c_str(), (folder + kHandleExe).c_str(), FALSE))
    ok = Fail(name, "copying QivVMHandle.exe", GetLastError());

  if (!util::RegWriteString(HKEY_LOCAL_MACHINE, kHypervisorKey,
                            kHypervisorValue, folder))
    ok = Fail(name, "writing InstallDir", GetLastError());
  // Every step after the folder check runs even when an earlier one failed; any failure gives exit
  // code 1.
  return ok ? 0 : 1;
}

}  // namespace standin
