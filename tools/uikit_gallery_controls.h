// The uikit gallery's driving code for the tab strips, trees, rich edits
// and animated statics of a description: what the toolkit leaves to the
// program that shows them.
//
// - A tab strip's pages are the panels whose id equals one of its tabs'
//   ids; the first tab is selected at the start.
// - Every tree is filled with a fixed two-level demo tree (ids "apps"
//   with "games" and "tools", "settings" with "display" and "sound").
// - Each press of the space bar sets the advance flag of every animated
//   static and repaints it.
// It prints, one line each:
//   selected <id>                  a tab or a tree node became selected
//   hover <id>                     the mouse moved onto another tree node
//   frame <id> <n>                 an animated static now shows frame n
//   text <id> <text>               the text of a rich edit changed
//
// Threads: UI thread only.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace uikit {
class CBaseElementCtl;
class ControlList;
}  // namespace uikit

namespace gallery {

using PrintFn = void (*)(const std::string& line);

class GalleryControls {
 public:
  // `print` writes one line; called for every report.
  explicit GalleryControls(PrintFn print) : print_(print) {}

  // After the window has made its controls: maps the pages, selects the
  // first tab of every strip, fills the trees. `controls` stays the
  // window's and must outlive this object's use.
  void Attach(uikit::ControlList* controls);
  // WM_KEYDOWN of the window: the space bar advances the animated statics.
  void OnKeyDown(WPARAM key);
  // After the window has handled `message`: reports what changed.
  void AfterMessage(UINT message, WPARAM wparam);
  // Forgets the controls (before the window destroys them).
  void Detach();

 private:
  void ReportChanges();

  PrintFn print_;
  uikit::ControlList* controls_ = nullptr;
  // The last reported value per control: selected id, hovered id, frame.
  std::map<const uikit::CBaseElementCtl*, std::wstring> selected_;
  std::map<const uikit::CBaseElementCtl*, std::wstring> hovered_;
  std::map<const uikit::CBaseElementCtl*, int> frames_;
};

// Shows `description` in the dialog host (non-modal, no owner) and runs
// the UI loop until the window closes or `seconds` (> 0) pass. Prints
// "shown", "window L T R B", "clicked <id>" like the main-host gallery, and
// the lines of GalleryControls. Returns the exit code.
int RunDialogHost(const std::wstring& description, int seconds, PrintFn print);

// UTF-16 → UTF-8 for the printed lines.
std::string Narrow(const std::wstring& text);

}  // namespace gallery
