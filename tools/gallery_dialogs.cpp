/*
 * Opens one installer dialog modally on a UI loop and prints what it shows, one flushed line per
 * fact. RunDialog prepares settings and logging, builds the loop and posts OpenDialog as its first
 * task. OpenDialog builds the dialog inside Reporting, runs its nested modal loop, prints the
 * result and posts the loop's quit. Reporting prints the window, the agreement's text rectangle
 * and the visible controls once, at the first painted, visible frame. DialogRun carries the
 * request in and the exit code back out.
 */
#include "tools/gallery_dialogs.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "UI/UIAgreement.h"
#include "UI/UICannotDown.h"
#include "UI/UIContents.h"
#include "app/worker_threads.h"
#include "base/bind.h"
#include "base/exit_callbacks.h"
#include "base/message_loop.h"
#include "installer/util/string_conv.h"
#include "settings/default_folders.h"
#include "settings/global.h"
#include "settings/startup.h"
#include "simlog/log.h"
#include "simlog/log_assist.h"
#include "simlog/log_file.h"
#include "uikit/display_depth.h"

namespace gallery {

namespace {

// Each line is flushed at once, so a process reading the pipe sees it while the dialog is still
// open.
void Print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// "\uXXXX" (four hex digits) becomes that character; everything else is
// kept. Wine decodes the Unix command line in the Unix locale's character
// set, which a test host may lack (Chinese text then arrives garbled).
std::wstring DecodeEscapes(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 5 < text.size() && text[i + 1] == L'u') {
      const std::wstring hex = text.substr(i + 2, 4);
      wchar_t* end = nullptr;
      const unsigned long code = std::wcstoul(hex.c_str(), &end, 16);
      // The parse must consume all four characters; otherwise the backslash is kept as an ordinary
      // character and scanning goes on.
      if (hex.size() == 4 && end == hex.c_str() + 4) {
        out += static_cast<wchar_t>(code);
        // Together with the loop's ++i this skips all six characters of the escape.
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

void PrintRect(const char* what, const RECT& r) {
  char line[160];
  std::snprintf(line, sizeof(line), "%s %ld %ld %ld %ld", what,
                static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
  Print(line);
}

void PrintVisible(uikit::ControlList* list) {
  for (size_t i = 0; i < list->size(); ++i) {
    uikit::CBaseElementCtl* control = list->at(i);
    // A hidden control is skipped together with all of its children.
    if (!control->IsVisible()) continue;
    PrintRect(("visible " + util::WideToUtf8(control->GetId())).c_str(),
              control->GetRect());
    if (uikit::ControlList* children = control->Children())
      PrintVisible(children);
  }
}

// Adds the report of the first painted, visible frame to a dialog class.
template <class Dialog>
class Reporting : public Dialog {
 public:
  // On a 32-bit display frames are drawn through LayeredPaint; otherwise they come through
  // WM_PAINT. Each path reports only after the base class has painted.
  void LayeredPaint(int percent) override {
    Dialog::LayeredPaint(percent);
    if (uikit::DisplayIs32Bit()) MaybeReport();
  }

 protected:
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override {
    const bool handled = Dialog::HandleMessage(message, wparam, lparam, result);
    if (message == WM_PAINT && !uikit::DisplayIs32Bit()) MaybeReport();
    return handled;
  }

 private:
  void MaybeReport() {
    // reported_ makes the report happen once, and the visibility check ignores paints that come
    // before the window is shown.
    if (reported_ || !this->IsWindow() || !IsWindowVisible(this->hwnd()))
      return;
    reported_ = true;
    Print("shown");
    RECT window;
    GetWindowRect(this->hwnd(), &window);
    PrintRect("window", window);
    ReportContents(this);
    PrintVisible(&this->controls());
  }

  // The overload is chosen at compile time: a CUIAgreement-based dialog takes the one below, and
  // every other dialog takes this no-op.
  static void ReportContents(uikit::CTransWindow*) {}
  static void ReportContents(ui::CUIAgreement* agreement) {
    ui::CUIContents* contents = agreement->contents();
    if (contents == nullptr) return;
    RECT rect;
    GetWindowRect(contents->hwnd(), &rect);
    PrintRect("content", rect);
  }

  bool reported_ = false;
};

struct DialogRun {
  std::wstring kind;
  bool has_message = false;
  std::wstring message;
  int exit_code = 0;
};

// Any kind not listed here falls back to ModeQuit, including "quit" itself.
ui::DialogMode ModeOf(const std::wstring& kind) {
  if (kind == L"notice") return ui::ModeNotice;
  if (kind == L"cancel") return ui::ModeCancelDownload;
  if (kind == L"olddata") return ui::ModeOldData;
  return ui::ModeQuit;
}

// UI thread, as a task of the UI loop: the dialog runs its nested loop
// inside it, as it does in the installer.
void OpenDialog(DialogRun* run) {
  int result = 0;
  Print("opening " + util::WideToUtf8(run->kind));
  if (run->kind == L"agreement") {
    Reporting<ui::CUIAgreement> agreement;
    if (!agreement.Create(nullptr)) {
      run->exit_code = 1;
    } else {
      result = agreement.RunModal();
    }
  } else {
    Reporting<ui::CUIUpDate> dialog;
    const ui::DialogMode mode = ModeOf(run->kind);
    dialog.set_mode(mode);
    if (!dialog.Create(nullptr)) {
      run->exit_code = 1;
    } else {
      // The message is applied only in the notice and old-data modes, so it is ignored for quit
      // and cancel.
      if (run->has_message &&
          (mode == ui::ModeNotice || mode == ui::ModeOldData)) {
        dialog.SetMessage(DecodeEscapes(run->message));
      }
      result = dialog.RunModal();
    }
  }
  // exit_code becomes nonzero only when Create failed. In that case no result is printed.
  if (run->exit_code != 0) {
    std::fputs("the dialog could not be made\n", stderr);
  } else {
    Print("result " + std::to_string(result));
  }
  // Behind the log lines still queued.
  g_ui_loop->PostTask(g_ui_loop->QuitTask());
}

}  // namespace

bool IsDialogKind(const std::wstring& kind) {
  return kind == L"quit" || kind == L"notice" || kind == L"cancel" ||
         kind == L"olddata" || kind == L"agreement";
}

int RunDialog(const std::wstring& kind, bool has_message,
              const std::wstring& message) {
  base::ExitCallbacks exit_callbacks;
  // The settings must be initialised before LogInit below, which reads the pack folder from them.
  settings::InitCommandLineAndLanguage();
  settings::InitDefaultFolders();
  CGlobal::mutable_startup().debug = true;
  simlog::SetDebugLogging(true);
  simlog::LogAssist::Instance()->set_options(
      simlog::kOptionTimeStamp | simlog::kOptionLevel |
      simlog::kOptionSourceSuffix | simlog::kOptionAppendToFile |
      simlog::kOptionStdout);

  DialogRun run;
  run.kind = kind;
  run.has_message = has_message;
  run.message = message;
  {
    base::MessageLoop loop(base::MessageLoop::TYPE_UI);
    loop.set_thread_name("ui_thread");
    // g_ui_loop is set before the first task runs. It is cleared only after the worker threads
    // have stopped, so none of them can post to a destroyed loop.
    g_ui_loop = &loop;
    simlog::LogInit(CGlobal::pack_folder());
    loop.PostTask(fastdelegate::Bind(&OpenDialog, &run));
    loop.Run();
    app::StopWorkerThreads();
    g_ui_loop = nullptr;
  }
  // The exit callbacks run after the loop and the dialog are gone.
  base::ExitCallbacks::RunAll();
  return run.exit_code;
}

}  // namespace gallery
