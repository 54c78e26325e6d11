// Shared pieces of the product stand-ins: small programs that take the place
// of the emulator's own programs in a test install tree, so that tests and
// the demo can see what the installer did with them.
//
// Every stand-in records each start in a text file beside itself (UTF-8,
// CRLF line ends, appended, never truncated):
//
//   Qiv.exe          qiv_launch.txt: two lines per start, the full command
//                    line, then the integrity level of its token, such as
//                    "Medium (0x00002000)" (see ProcessIntegrityText)
//   Stagehand.exe    Stagehand_started.txt    one line per start: the full
//   Qiv_unload.exe   Qiv_unload_started.txt   command line
//   QivVMHandle.exe  QivVMHandle_started.txt
//   qiv_adb.exe      qiv_adb_started.txt
//   QIVVMa.exe       QIVVMa_started.txt       (see hypervisor_setup.h for
//   QIVVMx.exe       QIVVMx_started.txt        what they do after that)
//   sound_tap.dll    sound_tap_registered.txt: one line per call,
//                    "DllRegisterServer" or "DllUnregisterServer", a space
//                    and the calling process's command line
//
// With the argument "-standin:stay" (a whole argument, anywhere on the
// command line) Qiv.exe, Stagehand.exe, Qiv_unload.exe, QivVMHandle.exe and
// qiv_adb.exe stay running after recording their start until they are
// killed; without it they exit at once with code 0.
//
// With "-standin:hold:<path>" Stagehand.exe, Qiv_unload.exe, QivVMHandle.exe
// and qiv_adb.exe first open <path> for reading, sharing it for reading
// only (no other program may write, replace or delete it meanwhile), then
// record their start and stay running with the file open until killed. A
// file that cannot be opened ends the program with code 2 and no record.
// Tests copy such a stand-in under a name of their own to hold a file of an
// installation from outside the installer's list of emulator programs.
//
// Any thread; no state.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The argument that keeps a stand-in running until it is killed.
extern const wchar_t kStaySwitch[];

// The folder of `module` (null: the running program), with a trailing
// backslash; empty on failure.
std::wstring ModuleFolder(HMODULE module);

// Appends `text` to the file at `path` in one write, creating the file when
// it is missing. Other writers may append at the same time (the file is
// shared for reading and writing). true when every byte was written.
bool AppendToFile(const std::wstring& path, const std::string& text);

// UTF-8 of a wide text (empty when it cannot be converted). These small
// programs keep their own conversion: the shared one in string_conv.h
// brings the C++ stream library along, a megabyte in every stand-in.
std::string ToUtf8(const std::wstring& text);

// The running program's full command line as UTF-8 (GetCommandLineW).
std::string CommandLineUtf8();

// Appends the command line and CRLF to <program folder><name>_started.txt.
bool RecordStart(const wchar_t* name);

// The name of a mandatory integrity level: "Untrusted", "Low", "Medium",
// "Medium Plus", "High", "System" or "Protected" for the well-known RIDs,
// "Other" for any other value. Pure.
const char* IntegrityLevelName(DWORD rid);

// The integrity level of `token` (opened with TOKEN_QUERY) as
// "<name> (0x%08X)", for example "High (0x00003000)". A system without
// integrity levels (Windows XP) gives "none (this system has no integrity
// levels)"; another failure gives "unknown (error <GetLastError()>)".
std::string TokenIntegrityText(HANDLE token);

// TokenIntegrityText of the running process's token.
std::string ProcessIntegrityText();

// true when one of argv[1..argc-1] equals kStaySwitch exactly. Pure.
bool HasStaySwitch(int argc, wchar_t** argv);

// The same test on the running program's command line (CommandLineToArgvW).
bool CommandLineHasStaySwitch();

// The path of the first argument of argv[1..argc-1] that starts with
// kHoldSwitch ("-standin:hold:"), without the switch; empty when there is
// none or its path is empty. Pure.
extern const wchar_t kHoldSwitch[];
std::wstring HoldSwitchPath(int argc, wchar_t** argv);

// The same on the running program's command line.
std::wstring CommandLineHoldPath();

// Blocks for ever: the process ends only when it is killed.
[[noreturn]] void StayUntilKilled();

}  // namespace standin
