// Starting the emulator without the installer's administrator rights.
//
// The installer runs elevated (its manifest asks for it), and a program it
// starts inherits its token. The emulator must run like a program the user
// started: it writes settings in the user's folders and talks to other
// programs of the user, which an elevated process cannot do freely. So on
// Vista and later its process gets a copy of the installer's token lowered
// to the medium integrity level. Windows XP has no integrity levels, and
// where lowering fails the emulator is started with the plain token.
//
// Threads: UI thread.
#pragma once

#include <string>

namespace installer {

// Starts `command_line` (no application name, no inheritance, default
// environment and current directory) with a duplicate of the process's
// token labelled S-1-16-8192 (medium). Every handle is closed; true when
// the process started. On false the thread's last error is the first
// failing step's.
bool RunAsMediumIntegrity(const std::wstring& command_line);

// Pure: whether the system (GetWindowsVersionCode) has integrity levels to
// lower: Vista and later (codes above 6).
bool HasIntegrityLevels(int os_version_code);

enum class LaunchRoute {
  kMediumIntegrity,  // RunAsMediumIntegrity started it
  kPlainProcess,     // plain CreateProcessW: older system, or lowering failed
  kFailed,           // neither started it
};

// The emulator's launch: RunAsMediumIntegrity where the system has
// integrity levels, else (and when that fails) plain CreateProcessW with
// the same command line. Handles are closed; nobody waits for the process.
LaunchRoute StartEmulatorProcess(const std::wstring& command_line,
                                 int os_version_code);

}  // namespace installer
