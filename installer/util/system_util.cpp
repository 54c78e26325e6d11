/*
 * Reads facts about the running system through Win32. A process lookup takes a ToolHelp snapshot
 * into ProcessEntry values and hands them to a pure matcher. Memory and disk figures pass through
 * pure unit helpers (decimal megabytes, and mebibytes cut to 32 bits), which can be tested apart
 * from the system calls.
 */
#include "installer/util/system_util.h"

#include <tlhelp32.h>

#include "base/scoped_handle.h"
#include "installer/util/file_util.h"

namespace util {

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  base::ScopedKernelHandle snapshot(
      CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // A failed snapshot gives an empty list, so FindProcessIdByName then returns 0.
  if (!snapshot.valid()) return processes;
  PROCESSENTRY32W entry = {};
  // dwSize must be set before Process32FirstW; the loop ends when First or Next returns FALSE.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    ProcessEntry process;
    process.id = entry.th32ProcessID;
    process.exe_file = entry.szExeFile;
    processes.push_back(process);
  }
  return processes;
}

DWORD FirstProcessIdNamed(const std::vector<ProcessEntry>& processes,
                          const std::wstring& exe_name) {
  for (const ProcessEntry& process : processes) {
    // The path is dropped before comparing, so "C:\...\QIV.EXE" matches "qiv.exe"; the first match
    // in snapshot order wins.
    std::wstring name = FileNameOf(process.exe_file);
    if (lstrcmpiW(name.c_str(), exe_name.c_str()) == 0) return process.id;
  }
  return 0;
}

unsigned long long MegabytesOf(unsigned long long bytes) {
  // Decimal units: 4294967296 bytes gives 4294.
  return bytes / 1000000ULL;
}

unsigned MebibytesLow32Of(unsigned long long bytes) {
  // Shifts by 20, then keeps the low 32 bits: 2^52 + 5 MiB gives 2^32 + 5, which becomes 5.
  return static_cast<unsigned>(bytes >> 20);
}

DWORD FindProcessIdByName(const std::wstring& exe_name) {
  return FirstProcessIdNamed(ListProcesses(), exe_name);
}

bool ReadPhysicalMemoryMb(unsigned long long* megabytes) {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return false;
  *megabytes = MegabytesOf(status.ullTotalPhys);
  return true;
}

void ReadProcessorInfo(unsigned* processor_type, unsigned* processor_count) {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  // Either out pointer may be null.
  if (processor_type != nullptr) *processor_type = info.dwProcessorType;
  if (processor_count != nullptr) *processor_count = info.dwNumberOfProcessors;
}

bool ReadFreeDiskMb(const std::wstring& path, unsigned* mebibytes) {
  ULARGE_INTEGER available = {}, total = {}, free_bytes = {};
  if (!GetDiskFreeSpaceExW(path.c_str(), &available, &total, &free_bytes))
    return false;
  *mebibytes = MebibytesLow32Of(free_bytes.QuadPart);
  return true;
}

}  // namespace util
