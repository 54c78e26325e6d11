#include "installer/opengl_probe.h"

#include <windows.h>
#include <process.h>

#include <cstdarg>
#include <cstdio>

#include "base/scoped_handle.h"
#include "simlog/log.h"

namespace installer {
namespace {

// GLUT's entry points (APIENTRY: stdcall on 32-bit Windows).
typedef void(APIENTRY* GlutInitFn)(int* argc, char** argv);
typedef int(APIENTRY* GlutCreateWindowFn)(const char* title);
typedef void(APIENTRY* GlutDestroyWindowFn)(int window);
typedef void(APIENTRY* GlutExitFn)();
// freeglut's error hook: without one, an error inside GLUT (no window, no
// context) ends the whole process through exit(1).
typedef void (*GlutErrorCallback)(const char* format, va_list args, void* data);
typedef void(APIENTRY* GlutInitErrorFuncUcallFn)(GlutErrorCallback callback,
                                                 void* data);
typedef const unsigned char*(APIENTRY* GlGetStringFn)(unsigned name);
typedef HGLRC(WINAPI* WglCreateContextFn)(HDC dc);
typedef BOOL(WINAPI* WglMakeCurrentFn)(HDC dc, HGLRC context);
typedef BOOL(WINAPI* WglDeleteContextFn)(HGLRC context);

constexpr unsigned kGlVersion = 0x1F02;

template <typename Function>
Function Lookup(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct ProbeJob {
  HMODULE library = nullptr;
  OpenGlProbeWindow window = OpenGlProbeWindow::kGlutWindow;
  OpenGlProbeResult result;
};

void RecordGlutError(const char* format, va_list args, void* data) {
  ProbeJob* job = static_cast<ProbeJob*>(data);
  if (!job->result.glut_error.empty()) return;
  char text[512] = {0};
  vsnprintf(text, sizeof(text), format, args);
  job->result.glut_error = text[0] != 0 ? text : "GLUT error";
}

// Destroys what GLUT made: glutExit (freeglut) destroys every window and
// context at once; a GLUT without it destroys the window directly.
void ShutDownGlut(HMODULE library, int window) {
  if (GlutExitFn glut_exit = Lookup<GlutExitFn>(library, "glutExit")) {
    glut_exit();
    return;
  }
  GlutDestroyWindowFn destroy =
      Lookup<GlutDestroyWindowFn>(library, "glutDestroyWindow");
  if (destroy != nullptr && window > 0) destroy(window);
}

// The GLUT part of the probe, on the probe's own thread.
// The context of a window that is never shown: opengl32.dll is loaded as
// the GLUT library's import, so its WGL functions are looked up there.
void ReadVersionOnHiddenWindow(ProbeJob* job) {
  HMODULE gl = GetModuleHandleW(L"opengl32.dll");
  auto create = Lookup<WglCreateContextFn>(gl, "wglCreateContext");
  auto make_current = Lookup<WglMakeCurrentFn>(gl, "wglMakeCurrent");
  auto remove = Lookup<WglDeleteContextFn>(gl, "wglDeleteContext");
  auto gl_get_string = Lookup<GlGetStringFn>(gl, "glGetString");
  if (create == nullptr || make_current == nullptr || remove == nullptr ||
      gl_get_string == nullptr) {
    job->result.glut_error = "no WGL functions in opengl32.dll";
    return;
  }
  HWND window = CreateWindowExW(0, L"STATIC", L"OpenGL Version", WS_POPUP, 0, 0,
                                1, 1, nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr) {
    job->result.glut_error = "no hidden window";
    return;
  }
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR format{};
  format.nSize = sizeof(format);
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  const int index = dc != nullptr ? ChoosePixelFormat(dc, &format) : 0;
  HGLRC context = nullptr;
  if (index != 0 && SetPixelFormat(dc, index, &format)) context = create(dc);
  if (context != nullptr && make_current(dc, context)) {
    const unsigned char* version = gl_get_string(kGlVersion);
    QIV_DLOG("GglGetString completed");
    job->result.step = OpenGlProbeStep::kVersionRead;
    if (version != nullptr)
      job->result.version = reinterpret_cast<const char*>(version);
    make_current(nullptr, nullptr);
  } else {
    job->result.glut_error = "no OpenGL context on a hidden window";
  }
  if (context != nullptr) remove(context);
  if (dc != nullptr) ReleaseDC(window, dc);
  DestroyWindow(window);
}

void RunGlut(ProbeJob* job) {
  HMODULE library = job->library;
  GlutInitFn glut_init = Lookup<GlutInitFn>(library, "glutInit");
  GlutCreateWindowFn glut_create_window =
      Lookup<GlutCreateWindowFn>(library, "glutCreateWindow");
  if (glut_init == nullptr) {
    QIV_DLOG("Get glutInit function failed");
    job->result.step = OpenGlProbeStep::kNoGlutInit;
    return;
  }
  if (job->window == OpenGlProbeWindow::kHidden) {
    ReadVersionOnHiddenWindow(job);
    return;
  }
  if (GlutInitErrorFuncUcallFn set_error_hook =
          Lookup<GlutInitErrorFuncUcallFn>(library, "glutInitErrorFuncUcall"))
    set_error_hook(&RecordGlutError, job);

  char program[] = "OpenGL Application";
  char* argv[] = {program, nullptr};
  int argc = 1;
  glut_init(&argc, argv);
  if (glut_create_window == nullptr) {
    job->result.step = OpenGlProbeStep::kNoGlutCreateWindow;
    ShutDownGlut(library, 0);
    return;
  }
  int window = glut_create_window("OpenGL Version");
  // GLUT made the window's context current on this thread; opengl32.dll is
  // loaded as GLUT's own import.
  GlGetStringFn gl_get_string =
      Lookup<GlGetStringFn>(GetModuleHandleW(L"opengl32.dll"), "glGetString");
  const unsigned char* version =
      gl_get_string != nullptr ? gl_get_string(kGlVersion) : nullptr;
  QIV_DLOG("GglGetString completed");
  job->result.step = OpenGlProbeStep::kVersionRead;
  if (version != nullptr)
    job->result.version = reinterpret_cast<const char*>(version);
  ShutDownGlut(library, window);
}

unsigned __stdcall ProbeThreadMain(void* param) {
  RunGlut(static_cast<ProbeJob*>(param));
  return 0;
}

}  // namespace

unsigned OpenGlMajorDigit(const std::string& version) {
  if (version.empty() || version[0] < '0' || version[0] > '9') return 0;
  return static_cast<unsigned>(version[0] - '0');
}

bool IsOpenGlTooOld(const std::string& version) {
  return !version.empty() && OpenGlMajorDigit(version) < 2;
}

CheckFailure OpenGlFailure() { return {MsgGraphicsDriver, "OpenGL Version"}; }

OpenGlProbeResult ProbeOpenGL(const std::wstring& library_path,
                              OpenGlProbeWindow window) {
  ProbeJob job;
  job.window = window;
  // By its full path; its own imports are looked up beside it, not beside
  // the installer or in the current folder.
  job.library = LoadLibraryExW(library_path.c_str(), nullptr,
                               LOAD_WITH_ALTERED_SEARCH_PATH);
  if (job.library == nullptr) return job.result;

  base::ScopedKernelHandle thread(reinterpret_cast<HANDLE>(
      _beginthreadex(nullptr, 0, &ProbeThreadMain, &job, 0, nullptr)));
  if (thread.valid()) {
    WaitForSingleObject(thread.get(), INFINITE);
  } else {
    // No thread to spare: probe here. ShutDownGlut still destroys the
    // window before the library goes.
    RunGlut(&job);
  }
  FreeLibrary(job.library);

  OpenGlProbeResult& result = job.result;
  if (!result.glut_error.empty())
    QIV_DLOG("GLUT error: %s", result.glut_error.c_str());
  if (!result.version.empty()) {
    QIV_DLOG("OpenGL Version:%s", result.version.c_str());
    result.too_old = IsOpenGlTooOld(result.version);
  }
  return result;
}

}  // namespace installer
