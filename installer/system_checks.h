// The machine's minimum requirements, tested when the main window is first
// shown: the Windows version, physical memory, processor type, free disk
// space and processor count.
//
// JudgeRequirements is the decision, a pure function of the numbers read;
// CheckSystemRequirements reads them through SystemAccess, logs them and
// applies it.
#pragma once

#include <string>

#include "installer/check_failure.h"
#include "installer/system_access.h"

namespace installer {

// Thresholds: a requirement passes at or above its value.
constexpr unsigned long long kMinMemoryMb = 500;  // decimal megabytes
constexpr unsigned kMinProcessorType = 486;       // dwProcessorType
constexpr unsigned kMinFreeDiskMib = 1200;        // mebibytes
constexpr unsigned kMinProcessorCount = 2;

// The machine as the requirements see it.
struct MachineFacts {
  int windows_version_code = 0;      // GetWindowsVersionCode
  unsigned long long memory_mb = 0;  // total physical, bytes / 1 000 000
  unsigned processor_type = 0;       // 386, 486, 586, 8664 ...
  unsigned free_disk_mib = 0;        // bytes / 2^20, low 32 bits
  unsigned processor_count = 0;
};

// The requirement a machine fails first, in the order they are tested.
enum class Requirement {
  kNone,            // every requirement is met
  kWindowsVersion,  // version code -999 (older than XP SP3)
  kMemory,          // below kMinMemoryMb
  kProcessorType,   // below kMinProcessorType
  kFreeDisk,        // below kMinFreeDiskMib
  kProcessorCount,  // below kMinProcessorCount
};

// Pure: the first failed requirement. The Windows version is tested alone
// first (nothing else is read on a system that fails it), then memory,
// processor type, free disk space and processor count, stopping at the
// first failure.
Requirement JudgeRequirements(const MachineFacts& facts);

// Pure: the message and error kind of a failed requirement:
//   kWindowsVersion  MsgOsTooOld   "Operating system"
//   kMemory          MsgMemory     "Physical memory"
//   kProcessorType   MsgCpu        "CPU"
//   kFreeDisk        MsgDiskSpace  "Freedisksize"
//   kProcessorCount  MsgCpu        "CPU"
// (kNone gives an empty failure).
CheckFailure FailureFor(Requirement requirement);

// UI thread. Reads the version code; unless it is -999, reads the processor,
// the memory and the free space of `free_space_path` (the Local AppData
// folder) and logs "memsize:%d，cpu_type:%d,freedisksize:%d,cpu_core_num:%d"
// with the four numbers, then judges. true when every requirement is met;
// otherwise false with *failure set (the program then ends after showing
// it, and the report is sent). *facts (may be null) receives what was read.
bool CheckSystemRequirements(SystemAccess& system,
                             const std::wstring& free_space_path,
                             CheckFailure* failure, MachineFacts* facts);

}  // namespace installer
