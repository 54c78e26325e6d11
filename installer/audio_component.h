// The emulator's audio component registers itself (DllRegisterServer),
// as regsvr32 would do it, but inside the installer's elevated process.
// Threads: UI thread.
#pragma once

#include <string>

namespace installer {

enum class AudioRegistration {
  kRegistered,
  kLoadFailed,      // LoadLibraryExW failed ("LoadLibrary audio failed")
  kNoEntryPoint,    // no DllRegisterServer ("Start DllRegisterServer failed")
  kRegisterFailed,  // it answered a failure HRESULT ("Register failed")
};

// Loads `dll_path` (the layout's audio component), calls its
// DllRegisterServer and frees it again; logs the path and the outcome.
AudioRegistration RegisterAudioComponent(const std::wstring& dll_path);

}  // namespace installer
