// uikit_gallery: shows a main-host window built from a window description
// file, for looking at the skin and for the toolkit's window tests.
//
//   uikit_gallery.exe DESCRIPTION.xml [--seconds N] [--bpp 16|32] [--progress
//   F] [--dialog-host]
//
// The skin images of the product are linked in. The window opens with its
// opening animation (on a 32-bit display) and the program prints, one line
// each, flushed at once:
//   shown                          the window is on screen and painted
//   window L T R B                 its screen rectangle, right after "shown"
//   clicked <id> / changed <id>    every click and change notification
//   rclicked <id>                  every right-click notification
//   checkpath <n> <text>           every WM_UI_CHECKPATH: n its wParam, text
//                                  the GetTitle of the layered edit whose
//                                  `checkpath` is n, read in the handler
//   return <id>                    every WM_UI_RETURN
//   tab <id> <index>               every WM_UI_TAB
//   destroyed later                the gallery's "destroy later" window has
//                                  destroyed a window (a closed edit popup)
//   edit <id> <text>               after "destroyed later", the title of
//                                  every layered edit
// It ends on WM_CLOSE or after N seconds.
//
//   uikit_gallery.exe --dialog quit|notice|cancel|olddata|agreement
//                     [--message TEXT]
//
// opens one of the installer's dialogs instead, from its own descriptions
// (no description file), and prints "result N" when it returns; see
// gallery_dialogs.h for its lines. --bpp replaces the display's
// colour depth, so that the 16-bit path (painting on WM_PAINT, no
// animation) can be looked at on any display. --progress sets every progress
// bar of the description to the fraction F (0 to 1). --dialog-host builds the
// window with the dialog host instead (its element table has the tree).
// Tab strips, trees, rich edits and animated statics are driven as
// tools/uikit_gallery_controls.h describes, with its lines (selected, hover,
// frame, text).
//
// Threads: everything on the main thread, the UI loop.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "base/message_loop.h"
#include "installer/util/string_conv.h"
#include "tools/gallery_dialogs.h"
#include "tools/uikit_gallery_controls.h"
#include "uikit/destroy_later.h"
#include "uikit/display_depth.h"
#include "uikit/gdi_resource.h"
#include "uikit/gdiplus_session.h"
#include "uikit/layered_edit_ctl.h"
#include "uikit/progress_ctl.h"
#include "uikit/trans_window_ex.h"
#include "uikit/ui_messages.h"

namespace {

int g_forced_bits = 0;
int ForcedBits() { return g_forced_bits; }

void PrintLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// --- edits -----------------------------------------------------------------

// The layered edit of `list` (panels searched) whose `checkpath` is `value`.
uikit::CLayeredEditCtl* FindCheckPathEdit(uikit::ControlList* list, int value) {
  for (size_t i = 0; i < list->size(); ++i) {
    uikit::CBaseElementCtl* control = list->at(i);
    auto* edit = dynamic_cast<uikit::CLayeredEditCtl*>(control);
    if (edit != nullptr && edit->check_path() == value) return edit;
    if (uikit::ControlList* children = control->Children()) {
      if (auto* found = FindCheckPathEdit(children, value)) return found;
    }
  }
  return nullptr;
}

void ReportCheckPath(uikit::ControlList* list, WPARAM value) {
  uikit::CLayeredEditCtl* edit =
      FindCheckPathEdit(list, static_cast<int>(value));
  PrintLine(
      "checkpath " + std::to_string(value) + " " +
      (edit != nullptr ? util::WideToUtf8(edit->GetTitle()) : std::string()));
}

// "edit <id> <text>" for every layered edit of `list` (panels searched).
void ReportLayeredEdits(uikit::ControlList* list) {
  for (size_t i = 0; i < list->size(); ++i) {
    uikit::CBaseElementCtl* control = list->at(i);
    if (dynamic_cast<uikit::CLayeredEditCtl*>(control) != nullptr)
      PrintLine("edit " + util::WideToUtf8(control->GetId()) + " " +
                util::WideToUtf8(control->GetTitle()));
    if (uikit::ControlList* children = control->Children())
      ReportLayeredEdits(children);
  }
}

// The gallery's own "destroy later" window (the installer has its utility
// window): a message-only window that destroys the window named by a
// request, reports it and then the layered edits of the gallery window.
class GalleryDestroyLater {
 public:
  static constexpr UINT kMessage = 0x1120C;

  explicit GalleryDestroyLater(uikit::ControlList* edits) : edits_(edits) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &GalleryDestroyLater::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QivGalleryDestroyLater";
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0,
                            HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      uikit::SetDestroyLaterWindow(hwnd_, kMessage);
    }
  }
  ~GalleryDestroyLater() {
    if (hwnd_ == nullptr) return;
    uikit::SetDestroyLaterWindow(nullptr, 0);
    DestroyWindow(hwnd_);
  }
  GalleryDestroyLater(const GalleryDestroyLater&) = delete;
  GalleryDestroyLater& operator=(const GalleryDestroyLater&) = delete;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam,
                               LPARAM lparam) {
    auto* self = reinterpret_cast<GalleryDestroyLater*>(
        GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == kMessage) {
      HWND target = reinterpret_cast<HWND>(lparam);
      if (IsWindow(target) && DestroyWindow(target)) {
        PrintLine("destroyed later");
        ReportLayeredEdits(self->edits_);
      }
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  uikit::ControlList* edits_;
  HWND hwnd_ = nullptr;
};

// --- the window --------------------------------------------------------------

class GalleryWindow : public uikit::CTransWindowEx {
 public:
  explicit GalleryWindow(base::MessageLoop* loop) : loop_(loop) {}

  void SetAllProgress(float fraction) { SetProgressIn(&controls(), fraction); }

 protected:
  void BindHandlers() override { controls_driver_.Attach(&controls()); }

  void OnShown() override { ReportShown(); }

  void LayeredPaint(int percent) override {
    uikit::CTransWindowEx::LayeredPaint(percent);
    if (!animating() && IsWindowVisible(hwnd()) && uikit::DisplayIs32Bit())
      ReportShown();
  }

  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override {
    switch (message) {
      case uikit::WM_UI_CLICKED:
        Report("clicked", wparam);
        break;
      case uikit::WM_UI_CHANGED:
        Report("changed", wparam);
        break;
      case uikit::WM_UI_RCLICKED:
        Report("rclicked", wparam);
        break;
      case WM_KEYDOWN:
        controls_driver_.OnKeyDown(wparam);
        break;
      case uikit::WM_UI_RETURN:
        Report("return", wparam);
        break;
      case uikit::WM_UI_TAB:
        Report("tab", wparam, std::to_string(lparam));
        break;
      case WM_CLOSE:
        controls_driver_.Detach();
        DestroyControls();
        DestroyWindow();
        loop_->Quit();
        return true;
      default:
        break;
    }
    const bool handled =
        uikit::CTransWindowEx::HandleMessage(message, wparam, lparam, result);
    // Without the animation, "shown" means the first completed WM_PAINT.
    if (message == WM_PAINT && !animating() && !uikit::DisplayIs32Bit())
      ReportShown();
    controls_driver_.AfterMessage(message, wparam);
    return handled;
  }

 private:
  static void SetProgressIn(uikit::ControlList* list, float fraction) {
    for (size_t i = 0; i < list->size(); ++i) {
      uikit::CBaseElementCtl* control = list->at(i);
      if (auto* bar = dynamic_cast<uikit::CProgressCtl*>(control))
        bar->SetProgress(fraction);
      if (uikit::ControlList* children = control->Children())
        SetProgressIn(children, fraction);
    }
  }

  void OnCheckPath(WPARAM value) override {
    ReportCheckPath(&controls(), value);
  }

  void Report(const char* what, WPARAM wparam,
              const std::string& extra = std::string()) {
    auto* control = reinterpret_cast<uikit::CBaseElementCtl*>(wparam);
    if (!OwnsControl(control)) return;
    PrintLine(std::string(what) + " " + util::WideToUtf8(control->GetId()) +
              (extra.empty() ? std::string() : " " + extra));
  }

  void ReportShown() {
    if (shown_reported_) return;
    shown_reported_ = true;
    PrintLine("shown");
    RECT r;
    GetWindowRect(hwnd(), &r);
    char line[96];
    std::snprintf(line, sizeof(line), "window %ld %ld %ld %ld",
                  static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    PrintLine(line);
  }

  base::MessageLoop* loop_;
  bool shown_reported_ = false;
  gallery::GalleryControls controls_driver_{&PrintLine};
};

int Usage() {
  std::fputs(
      "usage: uikit_gallery DESCRIPTION.xml [--seconds N] [--bpp 16|32] "
      "[--progress F] [--dialog-host]\n"
      "       uikit_gallery --dialog quit|notice|cancel|olddata|agreement "
      "[--message TEXT]\n",
      stderr);
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring description;
  int seconds = 0;
  float progress = -1.0f;
  bool dialog_host = false;
  std::wstring dialog;
  bool has_message = false;
  std::wstring message;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--seconds" && i + 1 < argc) {
      seconds = _wtoi(argv[++i]);
    } else if (arg == L"--bpp" && i + 1 < argc) {
      g_forced_bits = _wtoi(argv[++i]);
    } else if (arg == L"--progress" && i + 1 < argc) {
      progress = static_cast<float>(_wtof(argv[++i]));
    } else if (arg == L"--dialog-host") {
      dialog_host = true;
    } else if (arg == L"--dialog" && i + 1 < argc) {
      dialog = argv[++i];
      if (!gallery::IsDialogKind(dialog)) return Usage();
    } else if (arg == L"--message" && i + 1 < argc) {
      has_message = true;
      message = argv[++i];
    } else if (!arg.empty() && arg[0] != L'-' && description.empty()) {
      description = arg;
    } else {
      return Usage();
    }
  }
  if (description.empty() && dialog.empty()) return Usage();
  if (g_forced_bits != 0) uikit::SetDisplayDepthSource(&ForcedBits);

  uikit::ScopedGdiplus gdiplus;
  if (!gdiplus.ok()) {
    std::fputs("GDI+ did not start\n", stderr);
    return 1;
  }
  if (dialog_host) {
    const int code = gallery::RunDialogHost(description, seconds, &PrintLine);
    uikit::GetGDIResource()->Release();
    return code;
  }
  if (!dialog.empty()) {
    const int code = gallery::RunDialog(dialog, has_message, message);
    uikit::GetGDIResource()->Release();
    return code;
  }
  int exit_code = 0;
  {
    base::MessageLoop loop(base::MessageLoop::TYPE_UI);
    loop.set_thread_name("ui_thread");
    g_ui_loop = &loop;
    {
      GalleryWindow window(&loop);
      GalleryDestroyLater destroy_later(&window.controls());
      if (!window.CreateFromDescriptionFile(description)) {
        std::fputs("the description could not be shown\n", stderr);
        exit_code = 1;
      } else {
        if (progress >= 0.0f) window.SetAllProgress(progress);
        window.set_animating(uikit::DisplayIs32Bit());
        window.ShowAnimated();
        if (seconds > 0) {
          loop.PostDelayedTask(loop.QuitTask(),
                               static_cast<int64_t>(seconds) * 1000000);
        }
        loop.Run();
      }
    }
    g_ui_loop = nullptr;
  }
  uikit::GetGDIResource()->Release();
  return exit_code;
}
