// Entry point of the installer.
#include <windows.h>

#include "UI/UIMainWindowEx.h"
#include "app/application.h"
#include "app/single_instance.h"
#include "base/system_library.h"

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
  // running one comes forward instead.
  if (app::SignalRunningInstance()) ExitProcess(0);
  return app::RunApplication(instance, &CreateProductMainWindow);
}
