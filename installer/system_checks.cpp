/*
 * Judges the machine's minimum requirements. CheckSystemRequirements reads the numbers through
 * SystemAccess, JudgeRequirements picks the first one below its threshold, and FailureFor turns it
 * into the message and kind to show. The early stop on a too-old Windows decides which
 * SystemAccess calls happen at all.
 */
#include "installer/system_checks.h"

#include "installer/util/windows_version.h"
#include "simlog/log.h"

namespace installer {

Requirement JudgeRequirements(const MachineFacts& facts) {
  // This is tested first because on a too-old system the other fields stay zero and would
  // otherwise be reported as a memory failure.
  if (facts.windows_version_code == util::kWindowsVersionTooOld)
    return Requirement::kWindowsVersion;
  if (facts.memory_mb < kMinMemoryMb) return Requirement::kMemory;
  if (facts.processor_type < kMinProcessorType)
    return Requirement::kProcessorType;
  if (facts.free_disk_mib < kMinFreeDiskMib) return Requirement::kFreeDisk;
  if (facts.processor_count < kMinProcessorCount)
    return Requirement::kProcessorCount;
  return Requirement::kNone;
}

CheckFailure FailureFor(Requirement requirement) {
  switch (requirement) {
    case Requirement::kNone:
      break;
    case Requirement::kWindowsVersion:
      return {MsgOsTooOld, "Operating system"};
    case Requirement::kMemory:
      return {MsgMemory, "Physical memory"};
    case Requirement::kProcessorType:
      return {MsgCpu, "CPU"};
    case Requirement::kFreeDisk:
      return {MsgDiskSpace, "Freedisksize"};
    case Requirement::kProcessorCount:
      return {MsgCpu, "CPU"};
  }
  // Reached for kNone and for any value outside the enum; both give an empty failure.
  return CheckFailure();
}

bool CheckSystemRequirements(SystemAccess& system,
                             const std::wstring& free_space_path,
                             CheckFailure* failure, MachineFacts* facts) {
  MachineFacts read;
  read.windows_version_code = system.WindowsVersionCode();
  // The other reads happen only on a version that is not too old. Otherwise `read` keeps its zero
  // defaults, and *facts still receives them.
  if (read.windows_version_code != util::kWindowsVersionTooOld) {
    system.ProcessorInfo(&read.processor_type, &read.processor_count);
    read.memory_mb = system.PhysicalMemoryMb();
    read.free_disk_mib = system.FreeDiskMib(free_space_path);
    QIV_DLOG("memsize:%d，cpu_type:%d,freedisksize:%d,cpu_core_num:%d",
             static_cast<int>(read.memory_mb),
             static_cast<int>(read.processor_type),
             static_cast<int>(read.free_disk_mib),
             static_cast<int>(read.processor_count));
  }
  if (facts != nullptr) *facts = read;
  Requirement failed = JudgeRequirements(read);
  if (failed == Requirement::kNone) return true;
  if (failure != nullptr) *failure = FailureFor(failed);
  return false;
}

}  // namespace installer
