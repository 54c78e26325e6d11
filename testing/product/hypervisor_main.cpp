// QIVVMa.exe and QIVVMx.exe, the hypervisor package installers' stand-ins
// (see hypervisor_setup.h). The build compiles this file once per program
// with STANDIN_NAME set to its name.
#include <windows.h>

#include "testing/product/hypervisor_setup.h"

#ifndef STANDIN_NAME
#error "STANDIN_NAME must name the program"
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  return standin::RunHypervisorStandIn(STANDIN_NAME);
}
