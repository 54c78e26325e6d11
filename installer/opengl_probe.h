// The OpenGL probe: loads the GLUT library that the installer carries
// (written out as glut32.dll into a folder of its own, util::ProbeLibrary),
// lets it open an OpenGL window and reads the version text of that context.
// A major version below 2 means a graphics driver the emulator cannot use.
//
// The GLUT calls run on a short-lived thread of their own, and GLUT is shut
// down (glutExit, else glutDestroyWindow) before that thread ends: windows
// die with their thread, so no GLUT window outlives the library, which is
// freed after the thread has ended. The file thread that runs the probe
// later pumps messages (shell file operations) and must never dispatch into
// unloaded code.
#pragma once

#include <string>

#include "installer/check_failure.h"

namespace installer {

// Pure: the first character of a GL_VERSION text read as an unsigned
// decimal number: "4.5 Mesa" gives 4, "1.1.0" gives 1; a non-digit or an
// empty text gives 0.
unsigned OpenGlMajorDigit(const std::string& version);

// Pure: whether the version text ends the program: it is not empty and its
// major digit is below 2 (so a text that begins with a non-digit fails; an
// empty text, which says nothing, passes).
bool IsOpenGlTooOld(const std::string& version);

// Pure: MsgGraphicsDriver, kind "OpenGL Version".
CheckFailure OpenGlFailure();

// How far the probe got.
enum class OpenGlProbeStep {
  kLibraryNotLoaded,    // LoadLibraryExW failed: the probe says nothing
  kNoGlutInit,          // the library lacks glutInit
  kNoGlutCreateWindow,  // the library lacks glutCreateWindow
  kVersionRead,         // glGetString(GL_VERSION) was called
};

// Where the context is made: GLUT's own window (shown for a moment), or a
// window that is never shown (an unattended run shows nothing): its WGL
// context is made through the opengl32.dll that the GLUT library loaded.
enum class OpenGlProbeWindow { kGlutWindow, kHidden };

struct OpenGlProbeResult {
  OpenGlProbeStep step = OpenGlProbeStep::kLibraryNotLoaded;
  std::string version;     // GL_VERSION text; empty when none was given
  std::string glut_error;  // the first error GLUT reported, if any
  bool too_old = false;    // IsOpenGlTooOld(version)
};

// File thread. Loads the library at `library_path` (the full path of the
// copy the installer wrote, with LOAD_WITH_ALTERED_SEARCH_PATH, so that no
// other glut32.dll on the search path is picked and the library's own
// imports are not looked up beside the installer), looks up glutInit and
// glutCreateWindow, calls glutInit with the single argument "OpenGL
// Application", creates the window "OpenGL Version", reads the version
// (glGetString(GL_VERSION)), shuts GLUT down and frees the library on every
// path; with kHidden it makes no GLUT window (nor calls glutInit) and reads
// the version of a hidden window's context instead. Logs "Get glutInit
// function failed", "GglGetString completed" and "OpenGL Version:%s" as it
// goes. On too_old the caller stores OpenGlFailure(), sends the error
// report and ends the program.
OpenGlProbeResult ProbeOpenGL(
    const std::wstring& library_path,
    OpenGlProbeWindow window = OpenGlProbeWindow::kGlutWindow);

}  // namespace installer
