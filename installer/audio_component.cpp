#include "installer/audio_component.h"

#include <windows.h>

#include "installer/util/string_conv.h"
#include "simlog/log.h"

namespace installer {

AudioRegistration RegisterAudioComponent(const std::wstring& dll_path) {
  QIV_DLOG("sound_tap regsvr32 path:%s", util::WideToAnsi(dll_path).c_str());
  // By full path, with what the component imports looked up beside it
  // first (as regsvr32 loads it): the process's own search is narrowed to
  // the system folder.
  HMODULE module =
      LoadLibraryExW(dll_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    QIV_DLOG("LoadLibrary audio failed");
    return AudioRegistration::kLoadFailed;
  }
  using EntryPoint = HRESULT(STDAPICALLTYPE*)();
  auto entry = reinterpret_cast<EntryPoint>(reinterpret_cast<void (*)()>(
      GetProcAddress(module, "DllRegisterServer")));
  AudioRegistration result = AudioRegistration::kNoEntryPoint;
  if (entry == nullptr) {
    QIV_DLOG("Start DllRegisterServer failed");
  } else if (FAILED(entry())) {
    QIV_DLOG("Register failed");
    result = AudioRegistration::kRegisterFailed;
  } else {
    QIV_DLOG("Register success");
    result = AudioRegistration::kRegistered;
  }
  FreeLibrary(module);
  return result;
}

}  // namespace installer
