// CUpdateWindowBase: building from the description, the window's life, the
// frame (size limits, caption, system-menu bits), notifications and the
// routing of window messages. Painting, input and the tooltip live beside it
// (update_window_paint.cpp, update_window_input.cpp,
// update_window_tooltip.cpp).
#include "uikit/update_window_base.h"

#include <windowsx.h>

#include <memory>

#include "uikit/layered_surface.h"
#include "uikit/ui_messages.h"
#include "uikit/xml_helper.h"

namespace uikit {

namespace {

constexpr UINT_PTR kControlTickTimer = 512;
constexpr DWORD kStyleAddedAtCreation = 0x00000080;

// Depth-first search through the list and every control's Children(). `control` is only compared
// as a pointer and never dereferenced, so a pointer to a destroyed control can be tested.
bool ContainsControl(ControlList* list, const CBaseElementCtl* control) {
  for (size_t i = 0; i < list->size(); ++i) {
    CBaseElementCtl* candidate = list->at(i);
    if (candidate == control) return true;
    if (ControlList* children = candidate->Children()) {
      if (ContainsControl(children, control)) return true;
    }
  }
  return false;
}

}  // namespace

CUpdateWindowBase::CUpdateWindowBase() : CBaseElementCtl(nullptr, true) {}

// The controls die with the members; WindowBase then detaches the object
// from its window before destroying it, so no message reaches a host that is
// half destroyed.
CUpdateWindowBase::~CUpdateWindowBase() = default;

bool CUpdateWindowBase::CreateFromDescription(const wchar_t* name) {
  // A null name is stored as an empty name, but null is still passed to LoadFromResource.
  description_name_ = name ? name : L"";
  if (!description_.LoadFromResource(name)) return false;
  return CreateFromLoadedDescription();
}

bool CUpdateWindowBase::CreateFromDescriptionFile(const std::wstring& path) {
  description_name_ = path;
  if (!description_.LoadFromFile(path)) return false;
  return CreateFromLoadedDescription();
}

bool CUpdateWindowBase::CreateFromDescriptionText(const std::string& utf8) {
  // Text in memory has no name, so any name left by an earlier load is cleared.
  description_name_.clear();
  if (!description_.LoadFromMemory(utf8.data(), utf8.size())) return false;
  return CreateFromLoadedDescription();
}

bool CUpdateWindowBase::CreateFromLoadedDescription() {
  const TiXmlElement* root = description_.Root();
  // Fails when the description has no root or this object already has a window, so a second create
  // call leaves the existing window untouched.
  if (root == nullptr || hwnd() != nullptr) return false;
  ReadWindowAttributes(root);
  RECT rect{left_, top_, left_ + width_, top_ + height_};
  // OnCreationRect may change the rectangle; window_rect_ keeps the adjusted one.
  OnCreationRect(&rect);
  window_rect_ = rect;
  // The first layout size is the description's size, so the first OnSize relayout measures the
  // real client size against it.
  layout_width_ = width_;
  layout_height_ = height_;
  style_ |= kStyleAddedAtCreation;
  if (Create(CreationOwner(), rect, title_.c_str(), style_,
             CreationExStyle()) == nullptr) {
    return false;
  }
  SetForegroundWindow(hwnd());
  OnAfterCreate();
  return true;
}

void CUpdateWindowBase::ReadWindowAttributes(const TiXmlElement* root) {
  // Values read here overwrite the member initialisers declared in the header.
  LoadCommonAttributes(root);
  min_width_ = CXmlHelper::ReadInt(root, "minWidth");
  min_height_ = CXmlHelper::ReadInt(root, "minHeight");
  title_height_ = CXmlHelper::ReadInt(root, "titleHeight");
  icon_name_ = CXmlHelper::ReadText(root, "icon");
  frame_image_ = CXmlHelper::ReadImage(root, "frame");
  frame_corners_ = CXmlHelper::ReadRect(root, "frameCorner");
  frame_back_image_ = CXmlHelper::ReadImage(root, "frameBack");
  frame_back_corners_ = CXmlHelper::ReadRect(root, "frameBackCorner");
  frame_back_rect_ = CXmlHelper::ReadRect(root, "frameBackPos");
  centre_ = CXmlHelper::ReadFlagOne(root, "center");
  resize_image_ = CXmlHelper::ReadImage(root, "resize");
  title_image_ = CXmlHelper::ReadImage(root, "title");
  logo_image_ = CXmlHelper::ReadImage(root, "logo");
}

void CUpdateWindowBase::CreateControls() {
  for (std::unique_ptr<CBaseElementCtl>& control :
       CreateChildControls(WindowTable(), description_.Root(), hwnd(), true)) {
    // Each control is released from its unique_ptr into controls_, which frees them in DestroyAll.
    controls_.Add(control.release());
  }
}

void CUpdateWindowBase::DestroyControls() { controls_.DestroyAll(); }

void CUpdateWindowBase::SetIcon() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  // Without the icon resource the window keeps its class icon; otherwise the one handle serves as
  // both the big and the small icon.
  if (icon == nullptr) return;
  SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void CUpdateWindowBase::SetLayoutSize(int width, int height) {
  width_ = width;
  height_ = height;
  // Equal old and new sizes move aligned controls without stretching; storing the size makes the
  // next OnSize measure its change from here.
  controls_.RelayoutAll(width, height, width, height);
  layout_width_ = width;
  layout_height_ = height;
}

bool CUpdateWindowBase::OwnsControl(const CBaseElementCtl* control) const {
  return control != nullptr &&
         ContainsControl(const_cast<ControlList*>(&controls_), control);
}

LRESULT CUpdateWindowBase::OnCreate() {
  if (PaintsLayered() && LayeredWindowApi() != nullptr) {
    // Posted rather than called, so the first layered paint, at a percent of 100, runs after
    // creation has returned to the message loop.
    PostMessageW(hwnd(), WM_UI_LAYERED_PAINT, 0, 100);
  }
  SetOwnerWindow(hwnd());
  if (centre_) {
    CenterWindow(GetWindow(hwnd(), GW_OWNER));
    // Centring moves the window, so window_rect_ is read again from its real screen rectangle.
    GetWindowRect(hwnd(), &window_rect_);
  }
  // The controls' owner is set before CreateControls makes them.
  controls_.set_owner(hwnd());
  CreateControls();
  CreateTooltip();
  BindHandlers();
  SetIcon();
  return 0;
}

void CUpdateWindowBase::OnDestroy() { DestroyTooltip(); }

void CUpdateWindowBase::OnSize(int width, int height) {
  // The last layout size is passed as the old size, so a client area that grows from 492 to 600
  // wide is laid out as a change of 108.
  controls_.RelayoutAll(width, height, layout_width_, layout_height_);
  layout_width_ = width;
  layout_height_ = height;
}

bool CUpdateWindowBase::OnTimer(UINT_PTR id) {
  // Other timer ids return false and go on to default handling.
  if (id != kControlTickTimer) return false;
  controls_.Tick();
  return true;
}

void CUpdateWindowBase::OnCursorMessage(HCURSOR cursor) {
  HCURSOR shown = LoadCursorW(nullptr, IDC_ARROW);
  // Only the hand cursor is kept; any other request shows the arrow. The class cursor is changed,
  // which applies to every window of the class.
  if (cursor == LoadCursorW(nullptr, IDC_HAND)) shown = cursor;
  SetClassLongPtrW(hwnd(), GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(shown));
}

bool CUpdateWindowBase::OnNotification(UINT message, CBaseElementCtl* control,
                                       LPARAM) {
  // A control no longer in the tree still returns true, so the stale notification goes no further.
  if (!OwnsControl(control)) return true;  // Destroyed meanwhile: dropped.
  switch (message) {
    case WM_UI_CLICKED:
      control->FireClick();
      return true;
    case WM_UI_RCLICKED:
      control->FireRightClick();
      return true;
    default:
      // WM_UI_RETURN, WM_UI_TAB and WM_UI_CHANGED are left unhandled here so that derived hosts
      // can take them.
      return false;
  }
}

void CUpdateWindowBase::OnGetMinMaxInfo(MINMAXINFO* info) const {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  info->ptMinTrackSize = POINT{min_width_, min_height_};
  // The work area sets both the maximised size and the largest tracking size: a work area of 0,0
  // to 1920,1040 gives 1920 by 1040 at 0,0.
  info->ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  info->ptMaxTrackSize = info->ptMaxSize;
  info->ptMaxPosition = POINT{work.left, work.top};
}

void CUpdateWindowBase::OnCaptionDoubleClick() {
  if (!maximisable_) return;
  SendMessageW(hwnd(), WM_SYSCOMMAND,
               IsZoomed(hwnd()) ? SC_RESTORE : SC_MAXIMIZE, 0);
}

void CUpdateWindowBase::SetSystemMenuStyle(bool on) {
  const LONG_PTR style = GetWindowLongPtrW(hwnd(), GWL_STYLE);
  const LONG_PTR wanted =
      on ? style | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
         : style & ~static_cast<LONG_PTR>(WS_SYSMENU);
  // The style is written only when it changes, so repeated non-client mouse moves cost no style
  // write.
  if (wanted != style) SetWindowLongPtrW(hwnd(), GWL_STYLE, wanted);
}

bool CUpdateWindowBase::HandleMessage(UINT message, WPARAM wparam,
                                      LPARAM lparam, LRESULT* result) {
  switch (message) {
    // Life.
    case WM_CREATE:
      *result = OnCreate();
      return true;
    case WM_CLOSE:
      return OnClose();
    case WM_DESTROY:
      OnDestroy();
      // Returns false after the tooltip is gone, so WindowBase's own WM_DESTROY handling still
      // runs.
      return false;
    case WM_COMMAND:
      *result = 0;
      // Every WM_COMMAND is answered 0 and taken here.
      return true;
    case WM_TIMER:
      return OnTimer(wparam);
    // Painting (update_window_paint.cpp).
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_ERASEBKGND:
      *result = 1;  // The background is part of every paint.
      return true;
    case WM_UI_LAYERED_PAINT:
      // lParam carries the percent that LayeredPaint receives; OnCreate posts 100.
      LayeredPaint(static_cast<int>(lparam));
      return true;
    // The frame: hit test, size limits, activation, moves and sizes.
    case WM_NCHITTEST:
      *result = OnNcHitTest(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return true;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lparam));
      return true;
    case WM_NCLBUTTONDBLCLK:
      OnCaptionDoubleClick();
      return true;
    case WM_NCMOUSEMOVE:
      // Each non-client mouse move keeps the system menu only while the window is maximised;
      // returning false lets default handling still run.
      SetSystemMenuStyle(IsZoomed(hwnd()) != FALSE);
      return false;
    case WM_GETICON:
      SetSystemMenuStyle(true);
      return false;
    case WM_ACTIVATE:
      OnActivate(wparam);
      return false;
    case WM_SIZE:
      OnSize(LOWORD(lparam), HIWORD(lparam));
      return true;
    case WM_MOVE:
      // Controls hear of the move, and the default handling still runs.
      controls_.WindowMoved();
      return false;
    // Mouse and keyboard (update_window_input.cpp).
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
      return DispatchMouse(message, wparam, lparam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return DispatchKey(message, wparam);
    // What the controls ask of their owner.
    case WM_UI_CURSOR:
      OnCursorMessage(reinterpret_cast<HCURSOR>(wparam));
      return true;
    case WM_UI_TOOLTIP:
      OnTooltipMessage(wparam, lparam);  // update_window_tooltip.cpp
      return true;
    case WM_UI_FOCUS:
      controls_.FocusTo(reinterpret_cast<CBaseElementCtl*>(wparam));
      return true;
    case WM_UI_CLICKED:
    case WM_UI_RCLICKED:
    case WM_UI_RETURN:
    case WM_UI_TAB:
    case WM_UI_CHANGED:
      return OnNotification(message, reinterpret_cast<CBaseElementCtl*>(wparam),
                            lparam);
    default:
      return false;
  }
}

}  // namespace uikit
