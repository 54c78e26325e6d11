// Where the program's libraries come from. The installer runs as
// administrator from wherever the user saved it (usually the Downloads
// folder, which the user and whatever the user runs may write). Windows looks
// for a library that is not one of its "known" ones in the program's own
// folder first, so the program imports statically only libraries that every
// supported Windows (XP SP3 to 10) takes from its system folder whatever lies
// beside the program (scripts/system-libraries.txt); the others are delayed
// imports (cmake/delayed_imports.cmake) that the hook in system_library.cpp
// loads here: by full path from the system folder, or, for a library that the
// program's manifest redirects to the side-by-side store (GDI+ on XP), by
// name through that redirection. A library that cannot be loaded so, or a
// function missing from it, ends the process with a message that names it:
// never a crash without a word, and never a second search elsewhere.
#pragma once

#include <windows.h>

namespace base {

enum class LibrarySource {
  kRefused,       // Not one plain "name.dll": nothing is loaded.
  kSideBySide,    // By name, through the manifest's side-by-side redirection.
  kSystemFolder,  // By full path in the system folder.
};

// Decides where a delayed library named `name` (as the import table spells
// it) is loaded from; `redirected_side_by_side` says whether the active
// activation context redirects that name. Pure; any thread.
LibrarySource LibrarySourceFor(const char* name, bool redirected_side_by_side);

// Loads the library `name` (a plain "name.dll") from where the system keeps
// it (see LibrarySourceFor), never from the program's or the current folder.
// Returns nullptr with the last error set when it cannot; the caller owns the
// module reference. Any thread.
HMODULE LoadSystemLibrary(const char* name);

// Narrows the process's library search: removes the current folder
// (SetDllDirectoryW(L"")) and, where the system has SetDefaultDllDirectories
// (Windows 8, and 7/Vista with the update that adds it), limits searches by
// name to the system folder. Call first thing in the process, before any
// other thread exists. Returns true when the system-folder-only search took
// effect; false where the system lacks it (XP) or refused it.
bool RestrictLibrarySearch();

}  // namespace base
