// Thin reads of the running system: processes, memory, processor and disk.
// Any thread; no state. The decisions built on these numbers (minimum
// requirements) belong to their callers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace util {

// One entry of a process snapshot: its id and its executable's name as the
// snapshot gives it.
struct ProcessEntry {
  DWORD id = 0;
  std::wstring exe_file;
};

// The processes of a ToolHelp snapshot, in the snapshot's order; empty when
// the snapshot fails.
std::vector<ProcessEntry> ListProcesses();

// Pure: the id of the first entry whose executable name (the text after the
// last "\") equals `exe_name` without regard to case (lstrcmpiW); 0 when none.
DWORD FirstProcessIdNamed(const std::vector<ProcessEntry>& processes,
                          const std::wstring& exe_name);

// Pure: bytes as decimal megabytes (bytes / 1 000 000), the unit of the
// memory requirement: 4 GiB counts as 4294, 512 MiB as 536.
unsigned long long MegabytesOf(unsigned long long bytes);

// Pure: bytes as mebibytes (bytes / 2^20), low 32 bits: the unit of the
// free-disk requirement.
unsigned MebibytesLow32Of(unsigned long long bytes);

}  // namespace util

namespace util {

// Id of the first process in a ToolHelp snapshot whose executable name (the
// text after the last "\") equals `exe_name` without regard to case; 0 when
// none matches or the snapshot fails.
DWORD FindProcessIdByName(const std::wstring& exe_name);

// Total physical memory in decimal megabytes (bytes / 1 000 000), as
// GlobalMemoryStatusEx reports it; false when the call fails.
bool ReadPhysicalMemoryMb(unsigned long long* megabytes);

// GetNativeSystemInfo: processor type number (386, 486, 586, 8664 ...) and
// the number of logical processors.
void ReadProcessorInfo(unsigned* processor_type, unsigned* processor_count);

// Free bytes of the volume holding `path` (GetDiskFreeSpaceExW, total free
// bytes) in mebibytes, low 32 bits; false when the call fails.
bool ReadFreeDiskMb(const std::wstring& path, unsigned* mebibytes);

}  // namespace util
