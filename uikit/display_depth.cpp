/*
 * Reports the display's colour depth in bits per pixel: from the installed source function when
 * one is set, otherwise from the current display settings.
 */
#include "uikit/display_depth.h"

#include <windows.h>

namespace uikit {

namespace {

DisplayDepthSource g_source = nullptr;

int SystemBitsPerPixel() {
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  // 0 when the current settings cannot be read.
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  return static_cast<int>(mode.dmBitsPerPel);
}

}  // namespace

int DisplayBitsPerPixel() {
  return g_source ? g_source() : SystemBitsPerPixel();
}

void SetDisplayDepthSource(DisplayDepthSource source) { g_source = source; }

}  // namespace uikit
