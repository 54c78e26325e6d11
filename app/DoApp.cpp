// Entry point of the installer.
#include <windows.h>

#include "UI/UIMainWindowEx.h"
#include "app/application.h"
#include "app/single_instance.h"
#include "base/system_library.h"
#include "installer/run_outcome.h"
#include "settings/command_line.h"

namespace {

// The spine's view of the installer's main window: it forwards to the
// window object, on which it keeps one counted reference. UI thread only.
class ProductMainWindow : public app::MainWindow {
 public:
  ProductMainWindow() : window_(new CWebGameWindowEx) {}

  bool CreateFromDescription(const wchar_t* name) override {
    return window_->CreateFromDescription(name);
  }
  void SetDisplayIs32Bit(bool is_32_bit) override {
    window_->SetDisplayIs32Bit(is_32_bit);
  }
  void ShowAnimated() override { window_->ShowAnimated(); }
  void StartUnattended() override { window_->StartUnattended(); }
  int ExitCode() const override { return window_->ExitCode(); }
  void Invalidate(bool repaint) override { window_->Invalidate(repaint); }
  HWND hwnd() const override { return window_->hwnd(); }

 private:
  ~ProductMainWindow() override = default;

  base::scoped_refptr<CWebGameWindowEx> window_;
};

app::MainWindow* CreateProductMainWindow() { return new ProductMainWindow; }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything else loads a library: the current folder leaves the
  // search, and searches by name stay in the system folder where the
  // system can be told so (base/system_library.h).
  base::RestrictLibrarySearch();
  // A second instance shows nothing, writes nothing and ends at once: the
  // running one comes forward instead. An unattended one ends with its
  // code for "not started", so that a script sees nothing was installed,
  // and asks nothing of the running one.
  if (settings::HasSilentSwitch(settings::ProcessArguments())) {
    if (app::FindRunningInstance())
      ExitProcess(static_cast<UINT>(
          installer::ExitCodeFor(installer::RunOutcome::kNotStarted)));
  } else if (app::SignalRunningInstance()) {
    ExitProcess(installer::kSecondWindowInstanceExitCode);
  }
  return app::RunApplication(instance, &CreateProductMainWindow);
}
