// SystemAccess: the operating-system reads and actions that the system
// checks stand on, behind one small interface.
//
// The checks themselves only decide; everything they learn about the machine
// and everything they do to it goes through this interface, so that tests
// can hand them any machine (a 386 processor, XP SP2, a failing
// IsWow64Process, a FAT32 volume) and record what they asked for and did.
// RealSystemAccess() is the running system. Each method is a thin call of
// the utility or Windows function named beside it; none writes to the log.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "installer/util/system_util.h"

namespace installer {

class SystemAccess {
 public:
  // GetWindowsVersionCode: the cached version code.
  virtual int WindowsVersionCode() = 0;
  // Total physical memory in decimal megabytes (ReadPhysicalMemoryMb); 0
  // when the query fails.
  virtual unsigned long long PhysicalMemoryMb() = 0;
  // GetNativeSystemInfo: dwProcessorType and dwNumberOfProcessors.
  virtual void ProcessorInfo(unsigned* type, unsigned* count) = 0;
  // Free space of the volume holding `path` in mebibytes, low 32 bits
  // (ReadFreeDiskMb); 0 when the query fails.
  virtual unsigned FreeDiskMib(const std::wstring& path) = 0;
  // IsWow64Process looked up at run time (QueryWow64Process): false when
  // the function is missing or the call fails; *wow64 is set on success.
  virtual bool QueryWow64(bool* wow64) = 0;
  // RegReadString: the 64-bit registry view; false and *value untouched on
  // any failure.
  virtual bool ReadRegistryString(HKEY root, const std::wstring& subkey,
                                  const std::wstring& name,
                                  std::wstring* value) = 0;
  // PathIsDirectoryW.
  virtual bool IsDirectory(const std::wstring& path) = 0;
  // true when `path` names an existing file that opens for reading
  // (GENERIC_READ, OPEN_EXISTING) and whose size can be read.
  virtual bool IsReadableFile(const std::wstring& path) = 0;
  // DeleteFileForce.
  virtual bool DeleteFileForce(const std::wstring& path) = 0;
  // util::IsReparsePoint: `path` exists and is a junction, a symbolic link
  // or another reparse point.
  virtual bool IsReparsePoint(const std::wstring& path) = 0;
  // GetVolumeInformationW on a volume root ("C:\") with 20-character
  // buffers: the file-system name ("NTFS", "FAT32"); false when the query
  // fails.
  virtual bool VolumeFileSystemName(const std::wstring& root,
                                    std::wstring* name) = 0;
  // A ToolHelp process snapshot (util::ListProcesses).
  virtual std::vector<util::ProcessEntry> ListProcesses() = 0;
  // Ends process `id` with TerminateProcess (exit code 1, as "TASKKILL /F"
  // gives); no command interpreter and no program found through the
  // current folder or PATH takes part. Success is not known: a process
  // that is gone or refuses PROCESS_TERMINATE stays as it is.
  virtual void EndProcess(DWORD id) = 0;
  // Sleep.
  virtual void SleepMs(unsigned milliseconds) = 0;

 protected:
  ~SystemAccess() = default;
};

// The running system. Process-wide, stateless; any thread.
SystemAccess& RealSystemAccess();

}  // namespace installer
