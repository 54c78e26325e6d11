// The stand-in of the hypervisor driver package installers, QIVVMa.exe (for
// 64-bit Windows) and QIVVMx.exe (for 32-bit Windows). The installer starts
// it from the install tree's qivvm folder with no arguments, waits for it to
// end and then reads the "InstallDir" value it wrote. The stand-in:
//
//   1. records its start (<name>_started.txt beside it, see standin.h);
//   2. waits, so that the installer's progress loop is seen: the number of
//      milliseconds in the environment variable QIV_STANDIN_VM_WAIT_MS, else
//      the number in the file QIVVM_wait_ms.txt beside the program, else
//      2000 ms (a value that is not a plain decimal number is ignored);
//   3. creates the hypervisor's folder: the environment variable
//      QIV_STANDIN_VM_DIR when it is set (tests use it), else the 64-bit
//      Program Files folder + "\Kalmor\VirtualBox\";
//   4. copies QivVMHandle.exe into it, from beside the program or else from
//      the install tree's bin folder (..\bin\ from the program's folder);
//   5. writes that folder, with its trailing backslash, as the REG_SZ value
//      "InstallDir" of HKEY_LOCAL_MACHINE\SOFTWARE\Kalmor\VirtualBox in the
//      64-bit registry view.
//
// It exits with 0 when every step succeeded, else with 1 after a line on
// standard error (the installer does not read the code). The registry value
// is machine-wide: tests that run the stand-in or read the value must not
// overlap (CTest resource lock "hypervisor_install_dir").
#pragma once

#include <windows.h>

#include <string>

namespace standin {

extern const wchar_t kHypervisorKey[];      // SOFTWARE\Kalmor\VirtualBox
extern const wchar_t kHypervisorValue[];    // InstallDir
extern const wchar_t kWaitEnvironment[];    // QIV_STANDIN_VM_WAIT_MS
extern const wchar_t kWaitFileName[];       // QIVVM_wait_ms.txt
extern const wchar_t kFolderEnvironment[];  // QIV_STANDIN_VM_DIR
constexpr DWORD kDefaultWaitMs = 2000;

// A wait time written as decimal digits (at most 9) with optional white
// space around them; false for anything else. Pure.
bool ParseWaitMs(const std::wstring& text, DWORD* ms);

// The wait of step 2 from the environment variable's text and the file's
// text (null: not set / no such file). Pure.
DWORD ChooseWaitMs(const std::wstring* environment, const std::wstring* file);

// The folder of step 3, always with a trailing backslash: the override when
// it is non-empty, else `program_files_64` + "Kalmor\VirtualBox\", else
// `program_files` + the same; empty when all three are empty. Pure.
std::wstring ChooseHypervisorFolder(const std::wstring& override_folder,
                                    const std::wstring& program_files_64,
                                    const std::wstring& program_files);

// Runs steps 1 to 5 as the program `name` ("QIVVMa" or "QIVVMx") and
// returns the exit code.
int RunHypervisorStandIn(const wchar_t* name);

}  // namespace standin
