/*
 * Parses the installer's switches in two layers. ApplyCommandLineArguments is a pure pass over an
 * argument list into CommandLineFlags. ParseCommandLine seeds those flags from CGlobal's start-up
 * settings, applies the arguments, the log path and the environment variable, then writes
 * everything back. ProcessArguments supplies the list from the process's own command line.
 */
#include "settings/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "base/scoped_handle.h"
#include "settings/global.h"

namespace settings {

namespace {

const char kDebugVariable[] = "KalmorDebug1549";

bool Contains(const std::wstring& text, const wchar_t* part) {
  return text.find(part) != std::wstring::npos;
}

}  // namespace

void ApplyCommandLineArguments(const std::vector<std::wstring>& args,
                               CommandLineFlags* flags) {
  // Starts at 1: index 0 is the program path and is never matched, even when it contains "-debug".
  for (size_t i = 1; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    // A value switch consumes the whole argument, so "-dir:C:\-debug" never also sets debug.
    if (ApplyValueSwitch(arg, &flags->values)) continue;
    if (Contains(arg, L"-fileurl:")) {
      flags->file_url = true;
    } else if (Contains(arg, L"-debug")) {
      flags->debug = true;
    } else if (Contains(arg, L"-unExternalQiv:")) {
      flags->external_servers = false;
    }
  }
}

std::vector<std::wstring> ProcessArguments() {
  std::vector<std::wstring> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  base::ScopedLocalMemory owner(argv);
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(argv[i]);
  return args;
}

int ParseCommandLine(const std::vector<std::wstring>& args) {
  StartupSettings& settings = CGlobal::mutable_startup();
  CommandLineFlags flags;
  // Seeding from the current settings means switches can only set their flags, never clear an
  // earlier true.
  flags.debug = settings.debug;
  flags.external_servers = settings.external_servers;
  flags.file_url = settings.file_url;
  flags.values = settings.switches;
  ApplyCommandLineArguments(args, &flags);
  // Only a non-empty log path forces debug; a bare "-log:" leaves it as it was.
  if (!flags.values.log_path.empty()) flags.debug = true;

  // The answer is the value's length, or the size it needs when it is longer
  // than the buffer: either way, non-zero means set and not empty.
  char value[100] = {0};
  if (GetEnvironmentVariableA(kDebugVariable, value, sizeof(value)) > 0)
    flags.debug = true;

  settings.debug = flags.debug;
  settings.external_servers = flags.external_servers;
  settings.file_url = flags.file_url;
  settings.switches = flags.values;
  return 0;
}

}  // namespace settings
