// The skinned window hosts with real windows: description building, hit
// tests, the modal loop, round corners, the 16-bit paint path, the opening
// animation and the shake.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/bind.h"
#include "base/message_loop.h"
#include "uikit/display_depth.h"
#include "uikit/gdiplus_session.h"
#include "uikit/trans_window.h"
#include "uikit/trans_window_ex.h"
#include "uikit/ui_messages.h"

namespace uikit {
namespace {

// Display depth that the hosts read through SetDisplayDepthSource. SetUp puts it back to 32; a
// test sets it to 16 before creating a window to get the non-layered paint path.
int g_bits = 32;
// A plain function, so it can be installed as the depth source pointer.
int TestBits() { return g_bits; }

// Runs `check` every 10 ms on the loop until it answers true; false when
// the bound passes first.
struct Poll {
  base::MessageLoop* loop;
  std::function<bool()> check;
  // Goes down by 10 after each failed check. With the default bound of 10000, the check runs at
  // most 1000 times before the loop quits with `met` false.
  int left_ms;
  bool met = false;
};

// The check runs before any wait, so a condition that is already true ends the loop on the first
// tick. Each call either quits the loop or posts exactly one more tick.
void PollTick(Poll* poll) {
  if (poll->check()) {
    poll->met = true;
    poll->loop->Quit();
    return;
  }
  poll->left_ms -= 10;
  if (poll->left_ms <= 0) {
    poll->loop->Quit();
    return;
  }
  // The delay 10000 stands for the 10 ms step subtracted above, just as 50000 stands for 50 ms in
  // the modal test.
  poll->loop->PostDelayedTask(fastdelegate::Bind(&PollTick, poll), 10000);
}

class HostTest : public ::testing::Test {
 protected:
  // `g_ui_loop` points at this test's loop, so tasks that hosts or tests post through the global
  // run here.
  void SetUp() override {
    g_bits = 32;
    SetDisplayDepthSource(&TestBits);
    loop_.reset(new base::MessageLoop(base::MessageLoop::TYPE_UI));
    g_ui_loop = loop_.get();
  }
  void TearDown() override {
    // The global is cleared before the loop is destroyed, so nothing can reach a freed loop
    // afterwards.
    g_ui_loop = nullptr;
    loop_.reset();
    SetDisplayDepthSource(nullptr);
  }
  bool RunUntil(std::function<bool()> check, int bound_ms = 10000) {
    // `poll` lives in this frame. `Run` returns only after a PollTick calls Quit, and no tick is
    // left pending then, so the pointer bound into the tasks stays valid while they run.
    Poll poll{loop_.get(), std::move(check), bound_ms};
    loop_->PostTask(fastdelegate::Bind(&PollTick, &poll));
    loop_->Run();
    return poll.met;
  }

  // Declared before `loop_`, so the GDI+ session is created first and destroyed last, after the
  // loop and everything it ran.
  ScopedGdiplus gdiplus_;
  std::unique_ptr<base::MessageLoop> loop_;
};

// Counts hook calls, paints and clicks in public fields, so tests can wait on them with RunUntil.
class TestMainWindow : public CTransWindowEx {
 public:
  int shown = 0;
  int paints = 0;
  int before_shake = 0;
  int after_shake = 0;
  int clicks = 0;
  // Bound as a button's click handler in the notification test; each delivered click raises
  // `clicks` by one.
  int OnClick() { return ++clicks; }
  using CUpdateWindowBase::DestroyControls;

 protected:
  void OnShown() override { ++shown; }
  void OnBeforeShake() override { ++before_shake; }
  void OnAfterShake() override { ++after_shake; }
  bool HandleMessage(UINT message, WPARAM wparam, LPARAM lparam,
                     LRESULT* result) override {
    // Counts before forwarding, so the base class still handles every message as usual.
    if (message == WM_PAINT) ++paints;
    return CTransWindowEx::HandleMessage(message, wparam, lparam, result);
  }
};

// Gives the tests the dialog host, with its own element table, caption band, round corners and
// modal loop.
class TestDialog : public CTransWindow {};

// Wraps attributes and children in a root `window` element. For example,
// Description("width='300'") ends in "<window width='300'></window>".
std::string Description(const char* root_attributes,
                        const char* children = "") {
  return std::string("<?xml version='1.0' encoding='utf-8'?><window ") +
         root_attributes + ">" + children + "</window>";
}

// Shared children: known top-level elements, an unknown element holding a button, and a panel
// holding a radio button. Each host keeps a different subset of them.
const char kControls[] =
    "<button id='b' left='10' top='10' width='40' height='20'/>"
    "<radiobutton id='r' left='60' top='10' width='40' height='20'/>"
    "<mystery id='m'><button id='hidden' left='0' top='0' width='5' "
    "height='5'/></mystery>"
    "<optionline id='o' left='10' top='40' width='100' height='20'/>"
    "<panel id='p' left='0' top='100' width='200' height='50'>"
    "  <radiobutton id='pr' left='5' top='5' width='40' height='20'/></panel>";

TEST_F(HostTest, DescriptionRootAndElementTables) {
  // The root element name is matched with case, so "Window" is refused and no window handle is
  // left.
  TestMainWindow wrong_root;
  EXPECT_FALSE(wrong_root.CreateFromDescriptionText(
      "<Window width='300' height='200' style='2248146944'/>"));
  EXPECT_EQ(nullptr, wrong_root.hwnd());
  TestMainWindow broken;
  EXPECT_FALSE(broken.CreateFromDescriptionText("<window width='300'"));
  TestMainWindow missing;
  EXPECT_FALSE(missing.CreateFromDescription(L"NO_SUCH_DESCRIPTION"));

  TestMainWindow main_window;
  ASSERT_TRUE(main_window.CreateFromDescriptionText(
      Description("width='300' height='200' style='2248146944'", kControls)));
  // button, optionline, panel; radiobutton only inside the panel; the
  // unknown element is skipped with its subtree.
  EXPECT_EQ(3u, main_window.controls().size());
  EXPECT_NE(nullptr, main_window.FindControl(L"b"));
  EXPECT_NE(nullptr, main_window.FindControl(L"o"));
  EXPECT_NE(nullptr, main_window.FindControl(L"pr"));
  EXPECT_EQ(nullptr, main_window.FindControl(L"r"));
  EXPECT_EQ(nullptr, main_window.FindControl(L"hidden"));
  // Style 2248146944 is the pattern 0x86000000; the host adds 0x80.
  EXPECT_EQ(0x86000080u, static_cast<DWORD>(
                             GetWindowLongPtrW(main_window.hwnd(), GWL_STYLE)) &
                             0xFF0000FFu);

  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateFromDescriptionText(
      Description("width='300' height='200' style='2248146944'", kControls)));
  EXPECT_EQ(2u, dialog.controls().size());  // No optionline in dialogs.
  EXPECT_EQ(nullptr, dialog.FindControl(L"o"));
}

// With titleHeight 41, the band runs from window y 5 through y 41. Rows 0 to 4 and everything from
// row 42 down are client area, and a control inside the band still takes the mouse.
TEST_F(HostTest, DialogCaptionBand) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateFromDescriptionText(Description(
      "left='100' top='100' width='300' height='200' style='2248146944' "
      "titleHeight='41'",
      "<button id='b' left='200' top='10' width='40' height='20'/>")));
  RECT window;
  GetWindowRect(dialog.hwnd(), &window);
  auto hit = [&](int x, int y) {
    return SendMessageW(dialog.hwnd(), WM_NCHITTEST, 0,
                        MAKELPARAM(window.left + x, window.top + y));
  };
  EXPECT_EQ(HTCLIENT, hit(50, 4));
  EXPECT_EQ(HTCAPTION, hit(50, 5));
  EXPECT_EQ(HTCAPTION, hit(50, 41));
  EXPECT_EQ(HTCLIENT, hit(50, 42));
  EXPECT_EQ(HTCLIENT, hit(210, 20));  // On the button.

  // Without titleHeight there is no band: every row sampled in 7-pixel steps, from 0 to 196, is
  // client area.
  TestDialog flat;
  ASSERT_TRUE(flat.CreateFromDescriptionText(Description(
      "left='100' top='100' width='300' height='200' style='2248146944'")));
  GetWindowRect(flat.hwnd(), &window);
  for (int y = 0; y < 200; y += 7) {
    EXPECT_EQ(HTCLIENT,
              SendMessageW(flat.hwnd(), WM_NCHITTEST, 0,
                           MAKELPARAM(window.left + 50, window.top + y)));
  }
}

TEST_F(HostTest, RoundCornersKeepTheBottomSquare) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.CreateFromDescriptionText(
      Description("left='100' top='100' width='300' height='200' "
                  "style='2248146944' roundcorner='1'")));
  // The corners are checked at 319 and 209, so the region has to be rebuilt for the new 320 × 210
  // size.
  SetWindowPos(dialog.hwnd(), nullptr, 0, 0, 320, 210,
               SWP_NOMOVE | SWP_NOZORDER);
  // GetWindowRgn copies into a region that already exists, so an empty one is made first and
  // deleted at the end.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(ERROR, GetWindowRgn(dialog.hwnd(), region));
  EXPECT_FALSE(PtInRegion(region, 0, 0));
  EXPECT_FALSE(PtInRegion(region, 319, 0));
  EXPECT_TRUE(PtInRegion(region, 160, 0));
  EXPECT_TRUE(PtInRegion(region, 0, 209));
  EXPECT_TRUE(PtInRegion(region, 319, 209));
  DeleteObject(region);
}

// Runs inside RunModal's loop: it records whether the owner was disabled at that moment, then ends
// the dialog with 7, which RunModal returns.
void CheckOwnerDisabledThenClose(HWND* owner, TestDialog* dialog,
                                 bool* owner_was_disabled) {
  *owner_was_disabled = IsWindowEnabled(*owner) == FALSE;
  dialog->EndDialog(7);
}

TEST_F(HostTest, RunModalDisablesTheOwnerWhileTasksRun) {
  TestMainWindow owner;
  ASSERT_TRUE(owner.CreateFromDescriptionText(Description(
      "left='50' top='50' width='400' height='300' style='2248146944'")));
  ShowWindow(owner.hwnd(), SW_SHOWNORMAL);
  TestDialog dialog;
  // The owner is set before creation, so the dialog window is created owned, as the GW_OWNER check
  // confirms.
  dialog.set_owner_window(owner.hwnd());
  ASSERT_TRUE(dialog.CreateFromDescriptionText(
      Description("left='100' top='100' width='300' height='200' "
                  "style='2248146944' center='1'")));
  EXPECT_EQ(owner.hwnd(), GetWindow(dialog.hwnd(), GW_OWNER));

  bool owner_was_disabled = false;
  // Copied into a local so its address can be bound into the task.
  HWND owner_hwnd = owner.hwnd();
  // Posted before the modal loop starts; runs inside it, 50 ms later.
  g_ui_loop->PostDelayedTask(
      fastdelegate::Bind(&CheckOwnerDisabledThenClose, &owner_hwnd, &dialog,
                         &owner_was_disabled),
      50000);
  EXPECT_EQ(7, dialog.RunModal());
  EXPECT_TRUE(owner_was_disabled);
  // After the loop the owner is enabled again, the dialog window is gone and its controls are
  // released.
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_EQ(0u, dialog.controls().size());
}

TEST_F(HostTest, SixteenBitDisplayPaintsOnWmPaint) {
  // Set before creation, so this window is built for a 16-bit display.
  g_bits = 16;
  TestMainWindow window;
  ASSERT_TRUE(window.CreateFromDescriptionText(Description(
      "left='100' top='100' width='300' height='200' style='2248146944'",
      "<button id='b' left='10' top='10' width='40' height='20'/>")));
  window.set_animating(false);
  window.ShowAnimated();
  EXPECT_TRUE(IsWindowVisible(window.hwnd()));
  // The first paint comes from showing the window; the second wait needs a paint caused by the
  // control's request alone.
  ASSERT_TRUE(RunUntil([&] { return window.paints > 0; }));
  const int before = window.paints;
  // A control's repaint request turns into WM_PAINT.
  window.FindControl(L"b")->Invalidate(true);
  ASSERT_TRUE(RunUntil([&] { return window.paints > before; }));
  // At this depth the window is not layered, unlike the animated window in the next test.
  EXPECT_EQ(0, GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  EXPECT_EQ(0, window.shown);  // The shown hook belongs to the animation.
}

// The caption band here is 246 rows deep, so the point (250, 100) lies in it both during and after
// the animation.
TEST_F(HostTest, OpeningAnimationEndsInPlaceAndCallsTheShownHook) {
  TestMainWindow window;
  ASSERT_TRUE(window.CreateFromDescriptionText(Description(
      "left='200' top='150' width='492' height='402' style='2248146944' "
      "titleHeight='246'",
      "<button id='id_close' left='33' top='21' width='11' height='12'"
      "        xAlignment='right'/>")));
  window.set_animating(true);
  window.ShowAnimated();
  RECT window_rect;
  GetWindowRect(window.hwnd(), &window_rect);
  // While the window animates, the hit test answers HTNOWHERE even inside the caption band.
  EXPECT_EQ(HTNOWHERE, SendMessageW(window.hwnd(), WM_NCHITTEST, 0,
                                    MAKELPARAM(window_rect.left + 250,
                                               window_rect.top + 100)));
  // The shown hook fires once, when the animation finishes, and the animating flag is cleared by
  // then.
  ASSERT_TRUE(RunUntil([&] { return window.shown > 0; }));
  EXPECT_EQ(1, window.shown);
  EXPECT_FALSE(window.animating());
  GetWindowRect(window.hwnd(), &window_rect);
  const RECT want = window.window_rect();
  EXPECT_TRUE(EqualRect(&want, &window_rect));
  EXPECT_EQ(492, window_rect.right - window_rect.left);
  EXPECT_NE(0, GetWindowLongPtrW(window.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  // The layout ran once for the final size: the close button sits at the right.
  EXPECT_EQ(459, window.FindControl(L"id_close")->left());
  // Now the banner drags and the button takes the mouse.
  EXPECT_EQ(HTCAPTION, SendMessageW(window.hwnd(), WM_NCHITTEST, 0,
                                    MAKELPARAM(window_rect.left + 250,
                                               window_rect.top + 100)));
  // (462, 25) lies inside the close button (x 459 to 470, y 21 to 33), so the button takes the
  // mouse even though it is inside the band.
  EXPECT_EQ(HTCLIENT, SendMessageW(window.hwnd(), WM_NCHITTEST, 0,
                                   MAKELPARAM(window_rect.left + 462,
                                              window_rect.top + 25)));
  // y 300 is below the 246-row band, so this point is client area.
  EXPECT_EQ(HTCLIENT, SendMessageW(window.hwnd(), WM_NCHITTEST, 0,
                                   MAKELPARAM(window_rect.left + 250,
                                              window_rect.top + 300)));

  TestMainWindow small;
  // Width 149 is not larger than 149, so ShowAnimated skips the animation: the window is visible
  // and no longer animating right away.
  ASSERT_TRUE(small.CreateFromDescriptionText(
      Description("width='149' height='300' style='2248146944'")));
  small.set_animating(true);
  small.ShowAnimated();
  EXPECT_FALSE(small.animating());
  EXPECT_TRUE(IsWindowVisible(small.hwnd()));
}

TEST_F(HostTest, ShakeReturnsToTheExactPlace) {
  TestMainWindow window;
  ASSERT_TRUE(window.CreateFromDescriptionText(Description(
      "left='120' top='130' width='300' height='200' style='2248146944'")));
  ShowWindow(window.hwnd(), SW_SHOWNORMAL);
  RECT before;
  GetWindowRect(window.hwnd(), &before);
  window.BringToFront();
  EXPECT_TRUE(window.shaking());
  // A second request while shaking keeps the saved place.
  ASSERT_TRUE(RunUntil([&] {
    RECT now;
    GetWindowRect(window.hwnd(), &now);
    return !EqualRect(&now, &before);
  }));
  window.BringToFront();
  ASSERT_TRUE(RunUntil([&] { return !window.shaking(); }));
  RECT after;
  GetWindowRect(window.hwnd(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  // Each BringToFront runs the before hook, but the second request joins the running shake, so
  // only one shake ends.
  EXPECT_EQ(2, window.before_shake);
  EXPECT_EQ(1, window.after_shake);
}

TEST_F(HostTest, NotificationsOfDestroyedControlsAreDropped) {
  TestMainWindow window;
  ASSERT_TRUE(window.CreateFromDescriptionText(Description(
      "width='300' height='200' style='2248146944'",
      "<button id='b' left='10' top='10' width='40' height='20'/>")));
  CBaseElementCtl* button = window.FindControl(L"b");
  button->SetClickHandler(&window, &TestMainWindow::OnClick);
  // Delivery is asynchronous, so the test waits for the first click before going on.
  button->NotifyClicked();
  ASSERT_TRUE(RunUntil([&] { return window.clicks == 1; }));
  // This second click is still queued when the controls are destroyed, so it must be dropped
  // rather than reach the deleted button.
  button->NotifyClicked();
  window.DestroyControls();
  // A later message proves the stale one was handled (and dropped) first.
  bool later = false;
  // Posted messages come out of the queue in order, so once this one is gone, the stale
  // notification before it has been handled.
  PostMessageW(window.hwnd(), WM_NULL, 0, 0);
  ASSERT_TRUE(RunUntil([&] {
    MSG msg;
    // With PM_NOREMOVE the peek only looks; an empty queue for the window means both messages were
    // dispatched.
    later = !PeekMessageW(&msg, window.hwnd(), 0, 0, PM_NOREMOVE);
    return later;
  }));
  EXPECT_EQ(1, window.clicks);
}

// Writes every event the host dispatches to it into a shared log.
class LoggingControl : public CBaseElementCtl {
 public:
  // Passes true as the base class's `layered` flag.
  LoggingControl(HWND owner, std::vector<std::string>* log)
      : CBaseElementCtl(owner, true), log_(log) {}
  void OnMouseDown(UINT, int x, int y) override { At("down", x, y); }
  void OnMouseUp(UINT, int x, int y) override { At("up", x, y); }
  void OnRightMouseUp(UINT, int x, int y) override { At("rup", x, y); }
  void OnMouseMove(UINT, int x, int y) override { At("move", x, y); }
  void OnMouseWheel(UINT, int delta, int x, int y) override {
    At("wheel " + std::to_string(delta), x, y);
  }
  void OnMouseLeave() override { log_->push_back("leave"); }
  void OnKeyDown(WPARAM key) override {
    log_->push_back("keydown " + std::to_string(key));
  }
  void OnKeyUp(WPARAM key) override {
    log_->push_back("keyup " + std::to_string(key));
  }
  void OnWindowMoved() override { log_->push_back("moved"); }
  void OnTick() override { log_->push_back("tick"); }

 private:
  // Formats one log line, for example At("down", 20, 15) gives "down 20,15".
  void At(const std::string& what, int x, int y) {
    log_->push_back(what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string>* log_;
};

// Reads the text of the tool registered for the window itself (TTF_IDISHWND, with the window as
// both hwnd and id) into an 80-character buffer.
std::wstring TooltipText(HWND tooltip, HWND window) {
  wchar_t text[80] = {};
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(window);
  tool.lpszText = text;
  SendMessageW(tooltip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  return text;
}

TEST_F(HostTest, WindowMessagesReachControlsTooltipAndSizeLimits) {
  TestMainWindow window;
  ASSERT_TRUE(window.CreateFromDescriptionText(
      Description("left='100' top='100' width='300' height='200' "
                  "style='2248146944' minWidth='320' "
                  "minHeight='240'")));
  std::vector<std::string> log;
  // Added by code after creation at (10, 10, 40, 20), so the client point (20, 15) falls inside
  // it.
  auto* control = new LoggingControl(window.hwnd(), &log);
  control->SetPosition(10, 10, 40, 20);
  control->SetTip(L"Choose the folder");
  control->SetTicking(true);
  window.controls().Add(control);
  const HWND hwnd = window.hwnd();
  const LPARAM at = MAKELPARAM(20, 15);
  POINT screen{20, 15};
  // The wheel message carries screen coordinates, so the point is converted. The log's "wheel 120
  // 20,15" shows the host turned it back into client coordinates.
  ClientToScreen(hwnd, &screen);

  SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  EXPECT_EQ(L"Choose the folder", TooltipText(window.tooltip(), hwnd));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  // The log has no entry for this right-button press; only the release reaches the control as
  // "rup".
  SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, at);  // Swallowed.
  SendMessageW(hwnd, WM_RBUTTONUP, 0, at);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(screen.x, screen.y));
  SendMessageW(hwnd, WM_KEYDOWN, 'A', 0);
  SendMessageW(hwnd, WM_KEYUP, 'A', 0);
  // System keys reach the same key handlers, which log "keydown 66" and "keyup 66".
  SendMessageW(hwnd, WM_SYSKEYDOWN, 'B', 0);
  SendMessageW(hwnd, WM_SYSKEYUP, 'B', 0);
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(100, 100));
  SendMessageW(hwnd, WM_TIMER, 512, 0);
  // Only timer 512 produces the "tick" entry.
  SendMessageW(hwnd, WM_TIMER, 513, 0);  // Not the controls' tick.
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  const std::vector<std::string> want = {
      "move 20,15",      "down 20,15", "up 20,15", "rup 20,15",
      "wheel 120 20,15", "keydown 65", "keyup 65", "keydown 66",
      "keyup 66",        "moved",      "tick",     "leave"};
  EXPECT_EQ(want, log);
  // The host answers 1 for WM_ERASEBKGND.
  EXPECT_EQ(1, SendMessageW(hwnd, WM_ERASEBKGND, 0, 0));

  // Size limits: the description's minimum, the work area as the maximum.
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MINMAXINFO info = {};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(320, info.ptMinTrackSize.x);
  EXPECT_EQ(240, info.ptMinTrackSize.y);
  // Maximising fills the work area: its size is both the maximised size and the largest tracking
  // size, and its top-left is the maximised position.
  EXPECT_EQ(work.right - work.left, info.ptMaxSize.x);
  EXPECT_EQ(work.bottom - work.top, info.ptMaxSize.y);
  EXPECT_EQ(info.ptMaxSize.x, info.ptMaxTrackSize.x);
  EXPECT_EQ(info.ptMaxSize.y, info.ptMaxTrackSize.y);
  EXPECT_EQ(work.left, info.ptMaxPosition.x);
  EXPECT_EQ(work.top, info.ptMaxPosition.y);

  // The system-menu bits: on while the taskbar asks for the icon, off again
  // when the mouse crosses the frame of a window that is not maximised.
  const LONG_PTR menu_bits = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // Asking for the small icon turns all three menu bits on; a non-client mouse move over the
  // caption turns WS_SYSMENU off again.
  SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0);
  EXPECT_EQ(menu_bits, GetWindowLongPtrW(hwnd, GWL_STYLE) & menu_bits);
  SendMessageW(hwnd, WM_NCMOUSEMOVE, HTCAPTION, 0);
  EXPECT_EQ(0, GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_SYSMENU);
}

}  // namespace
}  // namespace uikit
