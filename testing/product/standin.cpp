#include "testing/product/standin.h"

#include <shellapi.h>

#include <cstdio>
#include <vector>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"

namespace standin {

const wchar_t kStaySwitch[] = L"-standin:stay";
const wchar_t kHoldSwitch[] = L"-standin:hold:";

namespace {

// Not in every SDK's headers: SECURITY_MANDATORY_MEDIUM_PLUS_RID.
constexpr DWORD kMediumPlusRid = SECURITY_MANDATORY_MEDIUM_RID + 0x100;

// A record file may be held by a test that reads it; give such a reader
// this long to let go.
constexpr DWORD kOpenRetryMs = 5000;
// Retrying every 20 ms up to 5000 ms gives about 250 attempts.
constexpr DWORD kOpenRetryStepMs = 20;

}  // namespace

std::wstring ModuleFolder(HMODULE module) {
  std::vector<wchar_t> buffer(32768);
  DWORD length = GetModuleFileNameW(module, buffer.data(),
                                    static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means the path was cut, so it counts as failure rather than
  // yielding a wrong folder.
  if (length == 0 || length >= buffer.size()) return std::wstring();
  return util::DirectoryOf(std::wstring(buffer.data(), length));
}

bool AppendToFile(const std::wstring& path, const std::string& text) {
  base::ScopedKernelHandle file;
  for (DWORD waited = 0;; waited += kOpenRetryStepMs) {
    // FILE_APPEND_DATA puts each write after what is already in the file, OPEN_ALWAYS creates it
    // when missing, and the share flags let readers and other writers keep it open.
    file.Reset(
        CreateFileW(path.c_str(), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only a sharing violation is retried; any other open error, or running out of time, ends the
    // loop with the invalid handle.
    if (file.valid() || GetLastError() != ERROR_SHARING_VIOLATION ||
        waited >= kOpenRetryMs)
      break;
    Sleep(kOpenRetryStepMs);
  }
  if (!file.valid()) return false;
  DWORD written = 0;
  // A short write counts as failure even when WriteFile succeeds.
  return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()),
                   &written, nullptr) &&
         written == text.size();
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  // The first call, with no buffer, returns the byte count; passing the length keeps the
  // terminating null out, so L"é" gives two bytes.
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0,
                                  nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string result(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &result[0], bytes,
                      nullptr, nullptr);
  return result;
}

std::string CommandLineUtf8() { return ToUtf8(GetCommandLineW()); }

bool RecordStart(const wchar_t* name) {
  std::wstring folder = ModuleFolder(nullptr);
  if (folder.empty()) return false;
  return AppendToFile(folder + name + L"_started.txt",
                      CommandLineUtf8() + "\r\n");
}

const char* IntegrityLevelName(DWORD rid) {
  switch (rid) {
    case SECURITY_MANDATORY_UNTRUSTED_RID:
      return "Untrusted";
    case SECURITY_MANDATORY_LOW_RID:
      return "Low";
    case SECURITY_MANDATORY_MEDIUM_RID:
      return "Medium";
    // kMediumPlusRid is 0x2000 + 0x100, so 0x2100 reads as "Medium Plus".
    case kMediumPlusRid:
      return "Medium Plus";
    case SECURITY_MANDATORY_HIGH_RID:
      return "High";
    case SECURITY_MANDATORY_SYSTEM_RID:
      return "System";
    case SECURITY_MANDATORY_PROTECTED_PROCESS_RID:
      return "Protected";
    default:
      return "Other";
  }
}

std::string TokenIntegrityText(HANDLE token) {
  char text[96];
  // The first call asks for the size. Windows XP knows no integrity levels
  // and rejects the information class as an invalid parameter.
  DWORD size = 0;
  GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
  DWORD error = GetLastError();
  if (error == ERROR_INVALID_PARAMETER)
    return "none (this system has no integrity levels)";
  // Any other error, or a reported size of zero, means the size query did not behave as expected.
  if (error != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    std::snprintf(text, sizeof(text), "unknown (error %lu)", error);
    return text;
  }
  std::vector<BYTE> buffer(size);
  if (!GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size,
                           &size)) {
    std::snprintf(text, sizeof(text), "unknown (error %lu)", GetLastError());
    return text;
  }
  PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
  UCHAR count = *GetSidSubAuthorityCount(sid);
  // The level is the last subauthority of the label SID; a SID with none gives rid 0. Example:
  // 0x2000 formats as "Medium (0x00002000)".
  DWORD rid = count > 0 ? *GetSidSubAuthority(sid, count - 1) : 0;
  std::snprintf(text, sizeof(text), "%s (0x%08lX)", IntegrityLevelName(rid),
                rid);
  return text;
}

std::string ProcessIntegrityText() {
  base::ScopedKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) {
    char text[48];
    std::snprintf(text, sizeof(text), "unknown (error %lu)", GetLastError());
    return text;
  }
  return TokenIntegrityText(token.get());
}

bool HasStaySwitch(int argc, wchar_t** argv) {
  // Starting at 1 keeps the program's own name from counting as a switch; the match is exact and
  // case-sensitive.
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && wcscmp(argv[i], kStaySwitch) == 0) return true;
  }
  return false;
}

bool CommandLineHasStaySwitch() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  base::ScopedLocalMemory owner(argv);
  return argv != nullptr && HasStaySwitch(argc, argv);
}

std::wstring HoldSwitchPath(int argc, wchar_t** argv) {
  const size_t prefix = wcslen(kHoldSwitch);
  for (int i = 1; i < argc; ++i) {
    // Only the first hold switch counts; "-standin:hold:" with nothing after it yields an empty
    // path, the same as no switch.
    if (argv[i] != nullptr && wcsncmp(argv[i], kHoldSwitch, prefix) == 0)
      return std::wstring(argv[i] + prefix);
  }
  return std::wstring();
}

std::wstring CommandLineHoldPath() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  base::ScopedLocalMemory owner(argv);
  return argv != nullptr ? HoldSwitchPath(argc, argv) : std::wstring();
}

void StayUntilKilled() {
  // The loop keeps the function from returning, as [[noreturn]] requires.
  for (;;) Sleep(INFINITE);
}

}  // namespace standin
