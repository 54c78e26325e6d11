// The edit controls against real windows: the layered edit's popup, the
// child EDIT of "edit" and "simedit", and the keys of the drawn fields.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/recording_window.h"
#include "uikit/control_factory.h"
#include "uikit/destroy_later.h"
#include "uikit/edit_ctl.h"
#include "uikit/hotkey_ctl.h"
#include "uikit/layered_edit_ctl.h"
#include "uikit/num_edit_ctl.h"
#include "uikit/sim_edit_ctl.h"
#include "uikit/ui_messages.h"

namespace uikit {
namespace {

// A message of the recording window's range, standing in for the utility
// window's "destroy later" message.
constexpr UINT kDestroyLater = 0x7001;

// A visible top-level window that owns the controls; what is posted to it
// is collected by Posted().
class OwnerWindow {
 public:
  // A frameless STATIC popup at screen (120,90); the expected popup coordinates below are offset
  // from there.
  OwnerWindow() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 120, 90,
                            492, 402, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  }
  ~OwnerWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  // The toolkit messages posted to the window so far.
  std::vector<RecordedMessage> Posted() {
    std::vector<RecordedMessage> out;
    MSG msg;
    // Messages in [0x1400, 0x8000) are collected and not dispatched; every other message is
    // dispatched, so the window keeps working.
    while (PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) {
      if (msg.message >= 0x1400 && msg.message < 0x8000) {
        out.push_back(RecordedMessage{msg.message, msg.wParam, msg.lParam});
      } else {
        DispatchMessageW(&msg);
      }
    }
    return out;
  }

 private:
  HWND hwnd_;
};

// Showing a window takes seconds under wine without a window manager: the
// tests share one owner.
OwnerWindow& Owner() {
  // Created once and never destroyed. Each call drains and discards what was posted so far, so
  // every test starts with an empty queue.
  static OwnerWindow* owner = new OwnerWindow;
  owner->Posted();
  return *owner;
}

// Builds one control the way a panel would, from the root of the given XML. A control of a class
// other than T is deleted and null is returned, which the tests' ASSERT_NE catches.
template <class T>
std::unique_ptr<T> FromXml(const char* xml, HWND owner) {
  TiXmlDocument document;
  document.Parse(xml);
  CBaseElementCtl* control =
      CreateControl(ControlTable::kPanel, document.RootElement(), owner, true);
  auto* typed = dynamic_cast<T*>(control);
  if (typed == nullptr) delete control;
  return std::unique_ptr<T>(typed);
}

// Delivers whatever is waiting for the popups and EDITs of this thread.
void Pump() {
  // Dispatches every queued message of the thread, including a WM_CLOSE posted to a popup.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class LayeredEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registers the recording window as the destroy-later window, so popup destruction requests
    // are recorded there instead of carried out. TearDown clears it, so the other suites run
    // without one.
    SetDestroyLaterWindow(later_.hwnd(), kDestroyLater);
    // The installer's path field once its panel sits at (6,246).
    edit_ = FromXml<CLayeredEditCtl>(
        "<layedit id='id_edit_installpath' left='97' top='273' width='268' "
        "height='30' checkpath='1' title='C:\\Qiv'/>",
        owner_.hwnd());
    ASSERT_NE(nullptr, edit_);
    // Drops whatever creating the control posted, so each test sees only its own messages.
    owner_.Posted();
  }
  void TearDown() override { SetDestroyLaterWindow(nullptr, 0); }

  std::vector<RecordedMessage> Requests() {
    std::vector<RecordedMessage> out;
    // Keeps only the destroy-later requests among the messages the recording window saw.
    for (const RecordedMessage& m : later_.Take()) {
      if (m.message == kDestroyLater) out.push_back(m);
    }
    return out;
  }

  OwnerWindow& owner_ = Owner();
  RecordingWindow later_;
  std::unique_ptr<CLayeredEditCtl> edit_;
};

TEST_F(LayeredEditTest, PopupOverTheTextBoxInItsColours) {
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  EditPopWindow* popup = edit_->popup();
  ASSERT_NE(nullptr, popup);
  RECT got;
  GetWindowRect(popup->hwnd(), &got);
  // The layedit rect is (97,273)-(365,303). LayeredEditTextBox gives (107,278,355,301), and the
  // owner's origin (120,90) moves that to (227,368,475,391).
  EXPECT_EQ(120 + 107, got.left);
  EXPECT_EQ(90 + 278, got.top);
  EXPECT_EQ(120 + 355, got.right);
  EXPECT_EQ(90 + 301, got.bottom);
  // WS_POPUP | WS_VISIBLE (the system adds WS_CLIPSIBLINGS).
  const DWORD style =
      static_cast<DWORD>(GetWindowLongPtrW(popup->hwnd(), GWL_STYLE));
  EXPECT_EQ(0x90000000u, style & 0x90000000u);
  EXPECT_EQ(owner_.hwnd(), GetWindow(popup->hwnd(), GW_OWNER));
  EXPECT_EQ(popup->edit(), GetFocus());
  EXPECT_EQ(L"C:\\Qiv", popup->Text());
  EXPECT_EQ(5000, static_cast<int>(
                      SendMessageW(popup->edit(), EM_GETLIMITTEXT, 0, 0)));

  HDC dc = CreateCompatibleDC(nullptr);
  // The popup answers WM_CTLCOLOREDIT for its EDIT by setting the DC's colours and returning a
  // brush of the same colour as the background.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(popup->hwnd(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(popup->edit())));
  EXPECT_EQ(RGB(69, 68, 73), GetBkColor(dc));
  EXPECT_EQ(RGB(255, 255, 255), GetTextColor(dc));
  LOGBRUSH info = {};
  ASSERT_NE(0, GetObjectW(brush, sizeof(info), &info));
  EXPECT_EQ(RGB(69, 68, 73), info.lbColor);
  DeleteDC(dc);

  // A second click does nothing.
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  EXPECT_EQ(popup, edit_->popup());
}

TEST_F(LayeredEditTest, TypingChecksTheNewTextAndFocusLossTakesItBack) {
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  EditPopWindow* popup = edit_->popup();
  ASSERT_NE(nullptr, popup);
  HWND popup_window = popup->hwnd();
  SendMessageW(popup->edit(), WM_CHAR, L'x', 1);
  // Posted: the handler runs after the EDIT took the character in.
  std::vector<RecordedMessage> posted = owner_.Posted();
  ASSERT_EQ(1u, posted.size());
  EXPECT_EQ(WM_UI_CHECKPATH, posted[0].message);
  EXPECT_EQ(1u, posted[0].wparam);
  // While the popup is open, the control's title follows the EDIT's text.
  EXPECT_EQ(L"C:\\Qivx", edit_->GetTitle());

  // Enter: return (no tab without `tab`) and the check; the popup stays.
  SendMessageW(popup->edit(), WM_CHAR, VK_RETURN, 1);
  posted = owner_.Posted();
  // Enter on a checkpath field posts WM_UI_RETURN carrying the control, then WM_UI_CHECKPATH.
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ(WM_UI_RETURN, posted[0].message);
  EXPECT_EQ(reinterpret_cast<WPARAM>(edit_.get()), posted[0].wparam);
  EXPECT_EQ(WM_UI_CHECKPATH, posted[1].message);
  EXPECT_EQ(popup, edit_->popup());

  // The focus goes: text back, popup hidden now and destroyed on request.
  SetFocus(nullptr);
  // Focus loss clears popup() at once. The window itself survives, hidden, until the destroy-later
  // window handles the request, whose lParam is the popup's handle.
  EXPECT_EQ(nullptr, edit_->popup());
  EXPECT_EQ(L"C:\\Qivx", edit_->GetTitle());
  EXPECT_TRUE(IsWindow(popup_window));
  EXPECT_FALSE(IsWindowVisible(popup_window));
  const std::vector<RecordedMessage> requests = Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(0u, requests[0].wparam);
  EXPECT_EQ(reinterpret_cast<LPARAM>(popup_window), requests[0].lparam);
  DestroyWindow(popup_window);  // What the utility window does.
  EXPECT_FALSE(IsWindow(popup_window));
  // The next click opens a new popup with the text taken back.
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  ASSERT_NE(nullptr, edit_->popup());
  // The reopened popup starts from the title, which kept the typed "x".
  EXPECT_EQ(L"C:\\Qivx", edit_->popup()->Text());
}

TEST_F(LayeredEditTest, OwnerMoveClosesThePopup) {
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  ASSERT_NE(nullptr, edit_->popup());
  HWND popup_window = edit_->popup()->hwnd();
  // Text set straight into the EDIT is what OnWindowMoved takes back into the title.
  SetWindowTextW(edit_->popup()->edit(), L"D:\\Games");
  edit_->OnWindowMoved();
  EXPECT_EQ(nullptr, edit_->popup());
  EXPECT_EQ(L"D:\\Games", edit_->GetTitle());
  EXPECT_FALSE(IsWindowVisible(popup_window));
  ASSERT_EQ(1u, Requests().size());
  // Closed: a move does nothing more.
  edit_->OnWindowMoved();
  // popup() is already null, so no second request is posted.
  EXPECT_TRUE(Requests().empty());
  DestroyWindow(popup_window);
}

TEST_F(LayeredEditTest, WithoutADestroyLaterWindowThePopupClosesItself) {
  // With no registration, DestroyWindowLater posts WM_CLOSE to the popup itself, and the popup
  // only goes away once Pump dispatches that message.
  SetDestroyLaterWindow(nullptr, 0);
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  ASSERT_NE(nullptr, edit_->popup());
  HWND popup_window = edit_->popup()->hwnd();
  SetFocus(nullptr);
  EXPECT_TRUE(IsWindow(popup_window));  // Not inside its own messages.
  Pump();
  EXPECT_FALSE(IsWindow(popup_window));
}

TEST_F(LayeredEditTest, DestroyingTheControlDestroysAnOpenPopup) {
  edit_->OnMouseDown(MK_LBUTTON, 120, 280);
  ASSERT_NE(nullptr, edit_->popup());
  HWND popup_window = edit_->popup()->hwnd();
  // Destroying the control destroys its open popup directly, with no request to the destroy-later
  // window.
  edit_.reset();
  EXPECT_FALSE(IsWindow(popup_window));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(LayeredEditTest, TabAndIndex) {
  auto tabbed = FromXml<CLayeredEditCtl>(
      "<layedit id='id_pwd' left='97' top='326' width='268' height='30' "
      "pWd='1' tab='1' index='7' title='abc'/>",
      owner_.hwnd());
  ASSERT_NE(nullptr, tabbed);
  owner_.Posted();
  tabbed->OnMouseDown(MK_LBUTTON, 120, 330);
  ASSERT_NE(nullptr, tabbed->popup());
  EXPECT_EQ(L"abc", tabbed->popup()->Text());  // Plain text while open.
  SendMessageW(tabbed->popup()->edit(), WM_CHAR, VK_RETURN, 1);
  SendMessageW(tabbed->popup()->edit(), WM_CHAR, VK_TAB, 1);
  // With tab set, Enter posts WM_UI_TAB (index 7 in lParam) before WM_UI_RETURN, and the Tab key
  // posts one more WM_UI_TAB.
  const std::vector<RecordedMessage> posted = owner_.Posted();
  // No checkpath: the field has none.
  ASSERT_EQ(3u, posted.size());
  EXPECT_EQ(WM_UI_TAB, posted[0].message);
  EXPECT_EQ(7, posted[0].lparam);
  EXPECT_EQ(WM_UI_RETURN, posted[1].message);
  EXPECT_EQ(WM_UI_TAB, posted[2].message);
}

TEST(EditCtlTest, ChildEditPlacedStyledAndReporting) {
  OwnerWindow& owner = Owner();
  // The rect is (10,20,210,50); EditInnerBox puts the child EDIT at (15,25,205,49), which where()
  // reads back in owner client coordinates.
  auto edit = FromXml<CEditCtl>(
      "<edit id='101' left='10' top='20' width='200' height='30' pWd='1' "
      "tab='1' border='1,2,3' title='start'/>",
      owner.hwnd());
  ASSERT_NE(nullptr, edit);
  HWND child = edit->edit();
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(owner.hwnd(), GetParent(child));
  // The numeric id attribute becomes the EDIT's control id.
  EXPECT_EQ(101, GetDlgCtrlID(child));
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
  // These are the kEditStyle bits that every child EDIT gets.
  EXPECT_EQ(0x50010080u, style & 0x50010080u);
  EXPECT_NE(0u, style & ES_PASSWORD);
  EXPECT_EQ(0u, style & ES_READONLY);
  EXPECT_EQ(L"start", edit->GetTitle());

  auto where = [&]() {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, owner.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT r = where();
  EXPECT_EQ(15, r.left);
  EXPECT_EQ(25, r.top);
  EXPECT_EQ(205, r.right);
  EXPECT_EQ(49, r.bottom);
  // A panel moving it moves the EDIT along.
  edit->SetPosition(40, 60, 100, 30);
  r = where();
  // The new rect (40,60,140,90) puts the EDIT at (45,65,135,89).
  EXPECT_EQ(45, r.left);
  EXPECT_EQ(65, r.top);
  EXPECT_EQ(135, r.right);
  // Right-aligned layout moves the EDIT as well.
  edit->SetDesignPosition(150, 60, 100, 30);
  edit->set_layout_codes(LayoutCodes{kAlignRight, kAlignTop, 0, 0});
  edit->Relayout(492, 402, 600, 402);
  // The EDIT stays 5 pixels inside the control's left edge, which is 450 after the relayout to
  // width 600.
  EXPECT_EQ(455, where().left);

  owner.Posted();
  // CMEditEx sees both characters and has the control post WM_UI_RETURN and, because tab is set,
  // WM_UI_TAB.
  SendMessageW(child, WM_CHAR, VK_RETURN, 1);
  SendMessageW(child, WM_CHAR, VK_TAB, 1);
  const std::vector<RecordedMessage> posted = owner.Posted();
  ASSERT_EQ(2u, posted.size());
  EXPECT_EQ(WM_UI_RETURN, posted[0].message);
  EXPECT_EQ(WM_UI_TAB, posted[1].message);

  edit->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(child));
  edit->SetTitle(L"next");
  EXPECT_EQ(L"next", edit->GetTitle());
  // The control's destructor destroys the child EDIT.
  edit.reset();
  EXPECT_FALSE(IsWindow(child));
}

TEST(EditCtlTest, SimpleEditLimitAndRightMargin) {
  OwnerWindow& owner = Owner();
  auto edit = FromXml<CSimEditCtl>(
      "<simedit id='x' left='10' top='20' width='200' height='30' "
      "rightmargin='12'/>",
      owner.hwnd());
  ASSERT_NE(nullptr, edit);
  HWND child = edit->edit();
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(0, GetDlgCtrlID(child));  // A non-numeric id.
  EXPECT_EQ(4000, static_cast<int>(SendMessageW(child, EM_GETLIMITTEXT, 0, 0)));
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, owner.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  // SimEditInnerBox with no icon turns (10,20,210,50) into (15,22,205,48).
  EXPECT_EQ(15, r.left);
  EXPECT_EQ(22, r.top);
  EXPECT_EQ(48, r.bottom);
  edit->Relayout(492, 402, 600, 402);
  // The right margin keeps the control 12 pixels from the new width: 600 - 12 - 10 = 578 wide from
  // left 10. The EDIT's right edge is then 5 pixels in, at 583.
  EXPECT_EQ(600 - 12 - 10, edit->width());
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, owner.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(10 + 578 - 5, r.right);
}

TEST(DrawnFieldsTest, NumEditKeysOnlyWithTheMark) {
  OwnerWindow& owner = Owner();
  auto field = FromXml<CDUINumEdit>(
      "<numedit id='n' left='10' top='10' width='80' height='26' title='12'/>",
      owner.hwnd());
  ASSERT_NE(nullptr, field);
  // Keys are ignored before a click; the click posts WM_UI_FOCUS carrying the field and lets it
  // take keys.
  field->OnKeyDown('3');
  EXPECT_EQ(L"12", field->GetTitle());  // No mark yet.
  field->OnMouseDown(MK_LBUTTON, 20, 20);
  bool focus_posted = false;
  for (const RecordedMessage& m : owner.Posted())
    focus_posted |= m.message == WM_UI_FOCUS &&
                    m.wparam == reinterpret_cast<WPARAM>(field.get());
  EXPECT_TRUE(focus_posted);
  // The expected title shows that keys 190 and 96 + 4 add "." and "4".
  for (int key : {int{'3'}, 190, 96 + 4, int{'5'}, int{'6'}})
    field->OnKeyDown(key);
  EXPECT_EQ(L"123.45", field->GetTitle());
  field->FocusOnly(nullptr);
  // After FocusOnly(nullptr) the field takes no keys, so key 8 leaves the title unchanged.
  field->OnKeyDown(8);
  EXPECT_EQ(L"123.45", field->GetTitle());
}

TEST(DrawnFieldsTest, HotkeyFieldRecordsWhileFocused) {
  OwnerWindow& owner = Owner();
  auto field = FromXml<CHotkeyCtl>(
      "<hotkey id='h' left='10' top='10' width='160' height='30'/>",
      owner.hwnd());
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(L"\x65E0", field->GetTitle());
  field->OnKeyDown(116);
  EXPECT_EQ(L"\x65E0", field->GetTitle());  // No mark yet.
  field->OnMouseDown(MK_LBUTTON, 20, 20);
  // The click puts the field into kPressed, the state in which it records keys.
  EXPECT_EQ(CHotkeyCtl::kPressed, field->state());
  field->OnKeyDown(116);  // No modifier held on this thread.
  EXPECT_EQ(L"F5", field->GetTitle());
  field->OnKeyDown(VK_SHIFT);  // A modifier alone clears the key.
  EXPECT_EQ(0, field->key());
  // The first two flags show in the title as Ctrl and Shift.
  field->SetHotkey(true, true, false, 116);
  EXPECT_EQ(L"Ctrl + Shift + F5", field->GetTitle());
  field->FocusOnly(nullptr);
  EXPECT_EQ(CHotkeyCtl::kNormal, field->state());
  // A disabled field stays kDisabled when clicked instead of becoming pressed.
  field->Enable(false);
  field->OnMouseDown(MK_LBUTTON, 20, 20);
  EXPECT_EQ(CHotkeyCtl::kDisabled, field->state());
}

}  // namespace
}  // namespace uikit
