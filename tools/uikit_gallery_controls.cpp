/*
 * Drives the controls of a uikit description shown in a non-modal dialog host, and prints one line
 * for each change it observes. GalleryDialog creates the controls, and BindHandlers then calls
 * Attach, which links tab strips to their pages and fills the trees. HandleMessage passes each
 * message along a fixed path: space presses go to OnKeyDown, owned clicks are printed, the base
 * window handles the message, and AfterMessage compares selectable, hovered and animated controls
 * with the last values kept in three maps. WM_CLOSE detaches the driver before the controls are
 * destroyed, then quits the loop that RunDialogHost runs.
 */
#include "tools/uikit_gallery_controls.h"

#include <cstdio>
#include <vector>

#include "base/message_loop.h"
#include "installer/util/string_conv.h"
#include "uikit/control_list.h"
#include "uikit/display_depth.h"
#include "uikit/go_round_ctl.h"
#include "uikit/panel_ctl.h"
#include "uikit/rich_edit_ctl.h"
#include "uikit/tab_ctl.h"
#include "uikit/tab_list_ctl.h"
#include "uikit/trans_window.h"
#include "uikit/tree_ctl.h"
#include "uikit/tree_node_ctl.h"
#include "uikit/ui_messages.h"

namespace gallery {

namespace {

using uikit::CBaseElementCtl;
using uikit::ControlList;

// Every control of `list`, panels' children included, in document order.
// The tabs of a strip are left out: they are not pages and not strips.
void Collect(ControlList* list, std::vector<CBaseElementCtl*>* out) {
  for (size_t i = 0; i < list->size(); ++i) {
    CBaseElementCtl* control = list->at(i);
    out->push_back(control);
    if (dynamic_cast<uikit::CTabListCtl*>(control) != nullptr) continue;
    // The walk is depth-first, so a panel is pushed before its own children and the list follows
    // the description's nesting.
    if (ControlList* children = control->Children()) Collect(children, out);
  }
}

// A null parent adds a top-level node, and each returned node is the parent of the next two calls.
void FillDemoTree(uikit::CTreeCtl* tree) {
  uikit::CTreeNodeCtl* apps = tree->AddNode(nullptr, L"apps", L"Apps");
  tree->AddNode(apps, L"games", L"Games");
  tree->AddNode(apps, L"tools", L"Tools");
  uikit::CTreeNodeCtl* settings =
      tree->AddNode(nullptr, L"settings", L"Settings");
  tree->AddNode(settings, L"display", L"Display");
  tree->AddNode(settings, L"sound", L"Sound");
}

}  // namespace

void GalleryControls::Attach(ControlList* controls) {
  controls_ = controls;
  // One flat snapshot serves both the tree filling and the page search, so a page nested in any
  // panel can belong to a strip at any level.
  std::vector<CBaseElementCtl*> all;
  Collect(controls, &all);
  for (CBaseElementCtl* control : all) {
    if (auto* tree = dynamic_cast<uikit::CTreeCtl*>(control)) {
      FillDemoTree(tree);
      continue;
    }
    auto* strip = dynamic_cast<uikit::CTabListCtl*>(control);
    if (strip == nullptr) continue;
    const ControlList& tabs = strip->children();
    for (size_t i = 0; i < tabs.size(); ++i) {
      const std::wstring& id = tabs.at(i)->GetId();
      // For each tab, the page is the first control in document order that has the same id, is a
      // panel and is not itself a strip. A tab with no such panel gets no page.
      for (CBaseElementCtl* page : all) {
        if (page->GetId() == id && dynamic_cast<uikit::CPanelCtl*>(page) &&
            !dynamic_cast<uikit::CTabListCtl*>(page)) {
          strip->SetPage(id, page);
          break;
        }
      }
    }
    // The first tab is selected only after every page is set, so its page exists when it is shown.
    // An empty strip selects nothing.
    if (tabs.size() > 0) strip->SelectTab(tabs.at(0)->GetId());
  }
}

void GalleryControls::Detach() {
  controls_ = nullptr;
  selected_.clear();
  hovered_.clear();
  frames_.clear();
}

void GalleryControls::OnKeyDown(WPARAM key) {
  // Any other key, or any key after Detach, does nothing.
  if (key != VK_SPACE || controls_ == nullptr) return;
  std::vector<CBaseElementCtl*> all;
  Collect(controls_, &all);
  for (CBaseElementCtl* control : all) {
    if (auto* round = dynamic_cast<uikit::CDUIGoRound*>(control)) {
      round->SetAdvance();
      round->Invalidate(true);
    }
  }
}

void GalleryControls::AfterMessage(UINT message, WPARAM wparam) {
  if (controls_ == nullptr) return;
  if (message == uikit::WM_UI_CHANGED) {
    // wParam is only compared as an address until it matches a collected control. A notification
    // for a control that is no longer in the list therefore prints nothing.
    auto* control = reinterpret_cast<CBaseElementCtl*>(wparam);
    std::vector<CBaseElementCtl*> all;
    Collect(controls_, &all);
    for (CBaseElementCtl* known : all) {
      if (known != control) continue;
      if (auto* edit = dynamic_cast<uikit::CRichEditCtl*>(known)) {
        print_("text " + util::WideToUtf8(edit->GetId()) + " " +
               util::WideToUtf8(edit->GetText()));
      }
    }
  }
  // This runs for every message, not only WM_UI_CHANGED, because selection, hover and frame
  // changes have no notification of their own here.
  ReportChanges();
}

void GalleryControls::ReportChanges() {
  std::vector<CBaseElementCtl*> all;
  Collect(controls_, &all);
  for (CBaseElementCtl* control : all) {
    std::wstring selected;
    bool selectable = false;
    if (auto* strip = dynamic_cast<uikit::CTabListCtl*>(control)) {
      selectable = true;
      if (uikit::CTabCtl* tab = strip->SelectedTab()) selected = tab->GetId();
    } else if (auto* tree = dynamic_cast<uikit::CTreeCtl*>(control)) {
      selectable = true;
      if (uikit::CTreeNodeCtl* node = tree->selected_node())
        selected = node->GetId();
      const std::wstring hovered =
          tree->hovered_node() ? tree->hovered_node()->GetId() : L"";
      // "\x01": never reported, so the first hover is a change.
      auto last = hovered_.emplace(control, L"\x01").first;
      if (last->second != hovered) {
        last->second = hovered;
        if (!hovered.empty()) print_("hover " + util::WideToUtf8(hovered));
      }
    } else if (auto* round = dynamic_cast<uikit::CDUIGoRound*>(control)) {
      // emplace leaves an existing entry untouched, and a new entry starts at 0. An animation
      // first seen at frame 0 prints nothing until its frame changes.
      auto last = frames_.emplace(control, 0).first;
      if (last->second != round->frame()) {
        last->second = round->frame();
        print_("frame " + util::WideToUtf8(round->GetId()) + " " +
               std::to_string(round->frame()));
      }
    }
    if (!selectable) continue;
    // A new entry starts empty, so a control with nothing selected at first prints nothing.
    // Clearing a selection updates the entry without printing a line.
    auto last = selected_.emplace(control, L"").first;
    if (last->second != selected) {
      last->second = selected;
      if (!selected.empty()) print_("selected " + util::WideToUtf8(selected));
    }
  }
}

namespace {

// The dialog host as the gallery shows it: not modal, closed by WM_CLOSE.
class GalleryDialog : public uikit::CTransWindow {
 public:
  GalleryDialog(base::MessageLoop* loop, PrintFn print)
      : loop_(loop), print_(print), driver_(print) {}

  void LayeredPaint(int percent) override {
    uikit::CTransWindow::LayeredPaint(percent);
    // On a 32-bit display, the first layered paint of a visible window reports it as shown. Other
    // displays report from WM_PAINT in HandleMessage instead.
    if (IsWindowVisible(hwnd()) && uikit::DisplayIs32Bit()) ReportShown();
  }

 protected:
  // This runs once the window has made its controls, so Attach sees the full list.
  void BindHandlers() override { driver_.Attach(&controls()); }

  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override {
    switch (message) {
      case WM_KEYDOWN:
        driver_.OnKeyDown(wparam);
        break;
      case uikit::WM_UI_CLICKED: {
        // The click is printed only when the pointer is one of this window's own controls.
        auto* control = reinterpret_cast<uikit::CBaseElementCtl*>(wparam);
        if (OwnsControl(control))
          print_("clicked " + util::WideToUtf8(control->GetId()));
        break;
      }
      case WM_CLOSE:
        // The order matters: the driver drops its list pointer and clears its maps before
        // DestroyControls frees the controls, and only then is the loop told to stop. Returning
        // true skips the base handler.
        driver_.Detach();
        DestroyControls();
        DestroyWindow();
        loop_->Quit();
        return true;
      default:
        break;
    }
    const bool handled =
        uikit::CTransWindow::HandleMessage(message, wparam, lparam, result);
    if (message == WM_PAINT && !uikit::DisplayIs32Bit()) ReportShown();
    // AfterMessage is called after the base handler, so selections made by that handler are
    // already visible to ReportChanges.
    driver_.AfterMessage(message, wparam);
    return handled;
  }

 private:
  void ReportShown() {
    // shown_reported_ makes "shown" and the window line appear once, even if both paint paths
    // reach this method.
    if (shown_reported_) return;
    shown_reported_ = true;
    print_("shown");
    RECT r;
    GetWindowRect(hwnd(), &r);
    char line[96];
    std::snprintf(line, sizeof(line), "window %ld %ld %ld %ld",
                  static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    print_(line);
  }

  base::MessageLoop* loop_;
  PrintFn print_;
  GalleryControls driver_;
  bool shown_reported_ = false;
};

}  // namespace

int RunDialogHost(const std::wstring& description, int seconds, PrintFn print) {
  int exit_code = 0;
  base::MessageLoop loop(base::MessageLoop::TYPE_UI);
  loop.set_thread_name("ui_thread");
  g_ui_loop = &loop;
  {
    // The window lives in an inner scope, so it is destroyed before g_ui_loop is cleared.
    GalleryDialog window(&loop, print);
    if (!window.CreateFromDescriptionFile(description)) {
      std::fputs("the description could not be shown\n", stderr);
      // When the description fails to load, the exit code is 1 and the loop never runs.
      exit_code = 1;
    } else {
      ShowWindow(window.hwnd(), SW_SHOWNORMAL);
      // If seconds is 0 or less, no quit task is posted and only closing the window ends the loop.
      // The product is computed in 64 bits: 3 seconds gives 3000000, and large counts cannot
      // overflow int.
      if (seconds > 0) {
        loop.PostDelayedTask(loop.QuitTask(),
                             static_cast<int64_t>(seconds) * 1000000);
      }
      loop.Run();
    }
  }
  g_ui_loop = nullptr;
  return exit_code;
}

}  // namespace gallery
