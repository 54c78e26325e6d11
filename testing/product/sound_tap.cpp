// sound_tap.dll, the audio component's stand-in. The installer loads it and
// calls DllRegisterServer; each call of DllRegisterServer or
// DllUnregisterServer appends one line to sound_tap_registered.txt beside
// the DLL: the function's name, a space and the calling process's command
// line. Both return S_OK, or SELFREG_E_CLASS when the record could not be
// written.
#include <windows.h>
#include <olectl.h>

#include "testing/product/standin.h"

namespace {

HMODULE g_module = nullptr;

HRESULT Record(const char* function) {
  const std::wstring folder = standin::ModuleFolder(g_module);
  if (folder.empty()) return SELFREG_E_CLASS;
  const std::string line =
      std::string(function) + " " + standin::CommandLineUtf8() + "\r\n";
  return standin::AppendToFile(folder + L"sound_tap_registered.txt", line)
             ? S_OK
             : SELFREG_E_CLASS;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllRegisterServer() { return Record("DllRegisterServer"); }

STDAPI DllUnregisterServer() { return Record("DllUnregisterServer"); }
