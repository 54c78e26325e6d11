// post_syscommand: sends a system command to the visible top-level windows
// of a running program, as the taskbar's window menu would, and prints each
// window's rectangle and state afterwards.
//
//   post_syscommand.exe PROGRAM.exe maximize|minimize|restore|close|state
//
// "state" posts nothing: it only prints the windows' rectangles and states
// (a minimised window is no different to X without a window manager).
// The command is posted (WM_SYSCOMMAND with SC_MAXIMIZE, ...). To know that
// the window has handled it before the rectangle is read, a few WM_NULL
// messages are then sent with SendMessageTimeoutW: the window's thread
// answers a sent message only between two of its posted ones, so once the
// sends return, the posted command has been dispatched (the installer's
// queue holds no other posted work on its main page).
//
// Prints one line per window: "window <hwnd> <left> <top> <right> <bottom>
// zoomed=<0|1> iconic=<0|1>". Exit code: 0 when at least one window was
// found and answered, 1 when none, 2 on bad arguments. Single-threaded.

#include <windows.h>
// Below windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "base/scoped_handle.h"

namespace {

struct Search {
  std::vector<DWORD> process_ids;
  std::vector<HWND> windows;
};

std::vector<DWORD> ProcessIdsNamed(const wchar_t* name) {
  std::vector<DWORD> ids;
  base::ScopedKernelHandle snapshot(
      CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (_wcsicmp(entry.szExeFile, name) == 0) {
      ids.push_back(entry.th32ProcessID);
    }
  }
  return ids;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  Search* search = reinterpret_cast<Search*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (!IsWindowVisible(window)) return TRUE;
  for (DWORD id : search->process_ids) {
    if (id == pid) search->windows.push_back(window);
  }
  return TRUE;
}

bool CommandFor(const wchar_t* word, WPARAM* command) {
  struct Entry {
    const wchar_t* word;
    WPARAM command;
  };
  static const Entry kCommands[] = {{L"maximize", SC_MAXIMIZE},
                                    {L"minimize", SC_MINIMIZE},
                                    {L"restore", SC_RESTORE},
                                    {L"close", SC_CLOSE},
                                    {L"state", 0}};
  for (const Entry& entry : kCommands) {
    if (wcscmp(word, entry.word) == 0) {
      *command = entry.command;
      return true;
    }
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  WPARAM command = 0;
  if (argc != 3 || !CommandFor(argv[2], &command)) {
    fwprintf(stderr,
             L"usage: post_syscommand PROGRAM.exe "
             L"maximize|minimize|restore|close|state\n");
    return 2;
  }
  Search search;
  search.process_ids = ProcessIdsNamed(argv[1]);
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
  int answered = 0;
  for (HWND window : search.windows) {
    if (command != 0 && !PostMessageW(window, WM_SYSCOMMAND, command, 0))
      continue;
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
      DWORD_PTR result = 0;
      ok = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000,
                               &result) != 0;
    }
    if (!ok) continue;
    RECT rect = {};
    GetWindowRect(window, &rect);
    printf("window %p %ld %ld %ld %ld zoomed=%d iconic=%d\n",
           static_cast<void*>(window), rect.left, rect.top, rect.right,
           rect.bottom, IsZoomed(window) ? 1 : 0, IsIconic(window) ? 1 : 0);
    ++answered;
  }
  fflush(stdout);
  return answered > 0 ? 0 : 1;
}
