// Ends the emulator's running programs before their files are replaced or
// deleted: before extraction (file thread) and before the previous
// installation's data is removed (UI thread).
#pragma once

#include <windows.h>

#include <vector>

#include "installer/system_access.h"
#include "installer/util/system_util.h"

namespace installer {

// The programs ended, in this order; names compare without regard to case.
constexpr int kEmulatorProcessCount = 8;
extern const wchar_t* const kEmulatorProcessNames[kEmulatorProcessCount];

// Pause after ending at least one process, so that its files are released.
constexpr unsigned kAfterEndProcessMs = 100;

// Pure: the ids to end, in the order of kEmulatorProcessNames: for each name
// the first process of `snapshot` that carries it (only that one: a second
// process of the same name stays).
std::vector<DWORD> EmulatorProcessesToEnd(
    const std::vector<util::ProcessEntry>& snapshot);

// UI or file thread. Takes a process snapshot, ends each process that
// EmulatorProcessesToEnd picks (TerminateProcess on the snapshot's ids,
// whose failure goes unnoticed: the following file work then meets the locked
// files), and when at least one was ended waits kAfterEndProcessMs. Returns the
// ids it asked to end.
std::vector<DWORD> KillEmulatorProcesses(SystemAccess& system);

}  // namespace installer
