// TWinControl (Controls.h): child controls, the window and its lifecycle,
// alignment, and painting of the window and its graphic controls. Focus, tab
// order and the keyboard path are in ControlsFocus.cpp.
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace plat {

KIV_BEGIN_CLASS(TWinControl)
  b.Declare("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
  b.Declare("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  b.Declare("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  b.Declare("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  b.Declare("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
  b.Declare("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
  b.Declare("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
  b.Declare("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
  b.Declare("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
  b.Message(WM_PAINT, &TWinControl::WMPaint);
  b.Message(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd);
  b.Message(WM_SIZE, &TWinControl::WMSize);
  b.Message(WM_MOVE, &TWinControl::WMMove);
  b.Message(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged);
  b.Message(WM_SETFOCUS, &TWinControl::WMSetFocus);
  b.Message(WM_KILLFOCUS, &TWinControl::WMKillFocus);
  b.Message(WM_SETCURSOR, &TWinControl::WMSetCursor);
  b.Message(WM_KEYDOWN, &TWinControl::WMKeyDown);
  b.Message(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown);
  b.Message(WM_KEYUP, &TWinControl::WMKeyUp);
  b.Message(WM_SYSKEYUP, &TWinControl::WMSysKeyUp);
  b.Message(WM_CHAR, &TWinControl::WMChar);
  b.Message(WM_NCDESTROY, &TWinControl::WMNCDestroy);
  b.Message(WM_COMMAND, &TWinControl::WMCommand);
  b.Message(WM_DRAWITEM, &TWinControl::WMDrawItem);
  b.Message(WM_MEASUREITEM, &TWinControl::WMMeasureItem);
  b.Message(WM_HSCROLL, &TWinControl::WMHScroll);
  b.Message(WM_VSCROLL, &TWinControl::WMVScroll);
  b.Message(WM_LBUTTONDOWN, &TWinControl::WMLButtonDownFocus);
  b.Message(CN_KEYDOWN, &TWinControl::CNKeyDown);
  b.Message(CN_KEYUP, &TWinControl::CNKeyUp);
  b.Message(CN_CHAR, &TWinControl::CNChar);
  b.Message(CN_SYSKEYDOWN, &TWinControl::CNSysKeyDown);
  b.Message(CN_SYSCHAR, &TWinControl::CNSysChar);
  b.Message(CM_ENTER, &TWinControl::CMEnter);
  b.Message(CM_EXIT, &TWinControl::CMExit);
  b.Message(CM_DIALOGKEY, &TWinControl::CMDialogKey);
  b.Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar);
  b.Message(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged);
  b.Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged);
  b.Message(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged);
  b.Message(CM_FONTCHANGED, &TWinControl::CMFontChanged);
  b.Message(CM_COLORCHANGED, &TWinControl::CMColorChanged);
  b.Message(CM_CTL3DCHANGED, &TWinControl::CMCtl3DChanged);
  b.Message(CM_PARENTCTL3DCHANGED, &TWinControl::CMParentCtl3DChanged);
  b.Message(CM_SHOWHINTCHANGED, &TWinControl::CMShowHintChanged);
  b.Message(CM_TEXTCHANGED, &TWinControl::CMTextChanged);
  b.Message(CM_RECREATEWND, &TWinControl::CMRecreateWnd);
  b.Message(CM_CURSORCHANGED, &TWinControl::CMCursorChanged);
  b.Message(CM_SYSCOLORCHANGE, &TWinControl::CMSysColorChange);
  b.Message(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged);
KIV_END_CLASS

TWinControl::TWinControl(TComponent* owner) : TControl(owner), fBrush(std::make_unique<TBrush>()) {
  // The brush starts with the control's colour.
  fBrush->SetColor(Color());
}

// A control that was not freed with delete (a local or member object) still
// gives back its window and frees its children.
TWinControl::~TWinControl() { ReleaseWindowAndChildren(); }

// Releasing here sets fReleased, so the later destructor call does nothing.
void TWinControl::BeforeDestruction() {
  Destroying();
  ReleaseWindowAndChildren();
  TControl::BeforeDestruction();
}

void TWinControl::ReleaseWindowAndChildren() {
  // The flag keeps the release to a single run, whether BeforeDestruction or the destructor gets
  // here first.
  if (fReleased) return;
  fReleased = true;
  if (Parent() != nullptr) RemoveFocus(true);
  if (fHandle != 0) {
    FreeDeviceContexts();
    fControlState.Include(csDestroyingHandle);
    HWND h = fHandle;
    // The handle is cleared before DestroyWindow, so the control reports no window while its
    // window is being torn down.
    fHandle = 0;
    fShowing = false;
    // The window and its children's windows go together (each child hears
    // WM_NCDESTROY and forgets its handle).
    DestroyWindow(h);
  }
  // Child controls go with their parent, whoever owns them.
  while (!fControls.empty() || !fWinControls.empty()) {
    // Windowed children go first, taken from the back. Each child is detached before delete, so
    // its own teardown finds no parent. The loop re-reads both lists, so it ends even if one
    // deletion removes other children.
    TControl* child = !fWinControls.empty() ? static_cast<TControl*>(fWinControls.back()) : fControls.back();
    ListRemove(child);
    delete child;
  }
}

TWinControl* TWinControl::CreateParented(const TClassInfo& cls, HWND parentWindow) {
  // The control has no owner. Setting the foreign parent window runs UpdateControlState, which may
  // create the window at once.
  auto* control = CheckedCast<TWinControl>(cls.Create(nullptr));
  control->SetParentWindow(parentWindow);
  return control;
}

// -- Children ---------------------------------------------------------------

TControl* TWinControl::Controls(int index) const {
  int n = static_cast<int>(fControls.size());
  if (index < 0 || index >= ControlCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // Graphic children come first, then windowed ones. Example: with 2 graphic and 3 windowed
  // children, index 3 gives fWinControls[1] and index 5 throws.
  return index < n ? fControls[static_cast<size_t>(index)] : fWinControls[static_cast<size_t>(index - n)];
}

void TWinControl::ListInsert(TControl* control) {
  if (auto* win = ObjectCast<TWinControl>(control)) {
    fWinControls.push_back(win);
    // A new windowed child goes to the end of the tab list as well.
    fTabList.push_back(win);
  } else {
    fControls.push_back(control);
  }
  control->fParent = this;
}

void TWinControl::ListRemove(TControl* control) {
  if (auto* win = ObjectCast<TWinControl>(control)) {
    fWinControls.erase(std::remove(fWinControls.begin(), fWinControls.end(), win), fWinControls.end());
    fTabList.erase(std::remove(fTabList.begin(), fTabList.end(), win), fTabList.end());
  } else {
    fControls.erase(std::remove(fControls.begin(), fControls.end(), control), fControls.end());
  }
  control->fParent = nullptr;
}

void TWinControl::InsertControl(TControl* control) {
  if (control == nullptr) return;
  control->ValidateContainer(this);
  // LParam 1 marks an insertion. The list-change note goes out before the child is in the list,
  // and CM_CONTROLCHANGE after everything is set.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  ListInsert(control);
  // While the child is being read from a stream, the parent-property notices and alignment are
  // skipped. ReadState does that work afterwards.
  if (!control->ComponentState().Contains(csReading)) {
    control->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    control->Perform(CM_PARENTFONTCHANGED, 0, 0);
    control->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (auto* win = ObjectCast<TWinControl>(control)) {
      win->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      win->UpdateControlState();
    } else if (HandleAllocated()) {
      control->Invalidate();
    }
    AlignControl(control);
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 1);
}

void TWinControl::RemoveControl(TControl* control) {
  // Controls that are not direct children are ignored.
  if (control == nullptr || control->fParent != this) return;
  // This mirrors InsertControl in reverse: the control-change notice with LParam 0 first, the
  // list-change notice after removal.
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(control), 0);
  if (auto* win = ObjectCast<TWinControl>(control)) {
    win->RemoveFocus(true);
    win->DestroyHandle();
  } else if (HandleAllocated()) {
    // A graphic child's area is invalidated so the parent repaints where it was.
    control->InvalidateControl(control->Visible(), false);
  }
  ListRemove(control);
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
  // No realign while this control is being destroyed.
  if (!Destroyed()) Realign();
}

bool TWinControl::ContainsControl(TControl* control) const {
  while (control != nullptr && control != this) control = control->Parent();
  return control == this;
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled) const {
  // Only graphic children are searched, last to first, so the one painted on top wins. The point
  // is turned into child coordinates first.
  for (auto it = fControls.rbegin(); it != fControls.rend(); ++it) {
    TControl* c = *it;
    TPoint p{pos.X - c->Left(), pos.Y - c->Top()};
    if (!PtInRect(c->ClientRect(), p)) continue;
    // At design time a child is hit without asking it, if it is visible or not hidden at design
    // time.
    if (c->Designing() && (c->Visible() || !c->ControlStyle().Contains(csNoDesignVisible))) return c;
    if (c->Visible() && (c->Enabled() || allowDisabled) && c->Perform(CM_HITTEST, 0, MAKELPARAM(p.X, p.Y)) != 0)
      return c;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& message) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // The guard is made each pass. Broadcast stops once a child sets a non-zero Result or a
    // handler destroys this control.
    TObjectGuard guard(this);
    TWndMethod proc = c->WindowProc();
    proc(message);
    if (guard.Destroyed() || message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(uint32_t msg) {
  TMessage m{msg, 0, 0, 0};
  for (int i = 0; i < ControlCount(); ++i) {
    // Results are ignored, and Result is reset so each child starts from 0.
    m.Result = 0;
    Controls(i)->WindowProc()(m);
  }
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Only children owned by root are reported.
    if (c->Owner() == root) proc(c);
  }
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
  if (auto* c = ObjectCast<TControl>(child)) c->SetZOrderPosition(order);
}

// -- Window lifecycle -------------------------------------------------------

HWND TWinControl::Handle() {
  HandleNeeded();
  return fHandle;
}

void TWinControl::HandleNeeded() {
  // No window is made for a control that is going.
  if (fHandle != 0 || Destroyed()) return;
  // The parent's window is made first, because CreateParams asks the parent for its handle.
  if (Parent() != nullptr) Parent()->HandleNeeded();
  CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = fText;
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (fControlStyle.Contains(csAcceptsControls)) params.Style |= WS_CLIPCHILDREN;
  if (!Designing() && !Enabled()) params.Style |= WS_DISABLED;
  if (fTabStop) params.Style |= WS_TABSTOP;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // With neither a parent control nor a foreign parent window, this is 0 and CreateWnd throws.
  params.WndParent = Parent() != nullptr ? Parent()->Handle() : fParentWindow;
  params.WinClassName = ClassName();
  params.DoubleClicks = true;
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  TCreateWindowParams p;
  p.ClassName = params.WinClassName;
  p.Caption = params.Caption;
  p.Style = params.Style;
  p.ExStyle = params.ExStyle;
  p.X = params.X;
  p.Y = params.Y;
  p.Width = params.Width;
  p.Height = params.Height;
  p.Parent = params.WndParent;
  p.Proc = TWndMethod(this, &TWinControl::MainWndProc);
  p.Object = this;
  p.DoubleClicks = params.DoubleClicks;
  p.HandleOut = &fHandle;
  try {
    fHandle = plat::CreateWindowHandle(p);
  } catch (...) {
    // On a failed creation fHandle is left at 0 before the exception goes on.
    fHandle = 0;
    throw;
  }
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  if ((params.Style & WS_CHILD) && params.WndParent == 0)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  CreateWindowHandle(params);
  if (fHandle == 0) throw EOutOfResources("Error creating window for " + std::string(ClassName()));
}

// csCreating is set only while CreateWnd runs and is cleared on both the normal and the throwing
// path.
void TWinControl::CreateHandle() {
  if (fHandle != 0) return;
  fControlState.Include(csCreating);
  try {
    CreateWnd();
  } catch (...) {
    fControlState.Exclude(csCreating);
    throw;
  }
  fControlState.Exclude(csCreating);
  if (Parent() != nullptr && fHandle != 0) {
    // Its place among the windows of its siblings.
    auto& list = Parent()->fWinControls;
    auto it = std::find(list.begin(), list.end(), this);
    HWND above = HWND_TOP;
    if (it != list.end())
      for (++it; it != list.end(); ++it)
        if ((*it)->fHandle != 0) {
          above = (*it)->fHandle;
          break;
        }
    // SetWindowPos puts the window just below the nearest later sibling that has one. Example: in
    // [A,B,C], when B gets a window and C has one, B goes below C. With no such sibling the window
    // keeps the place creation gave it.
    if (above != HWND_TOP) SetWindowPos(fHandle, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TWinControl::DestroyWindowHandle() {
  FreeDeviceContexts();
  HWND h = fHandle;
  fHandle = 0;
  fShowing = false;
  // The handle is cleared before the window is destroyed, as in ReleaseWindowAndChildren.
  if (h != 0) DestroyWindow(h);
}

void TWinControl::DestroyWnd() { DestroyWindowHandle(); }

void TWinControl::DestroyHandle() {
  if (fHandle == 0) return;
  fControlState.Include(csDestroyingHandle);
  // Child windows are destroyed before this control's own window.
  for (TWinControl* c : fWinControls) c->DestroyHandle();
  DestroyWnd();
  fControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  if (fHandle == 0) return;
  // A control that had the focus has it again in its new window.
  bool wasFocused = Focused();
  DestroyHandle();
  // The window comes back only if UpdateControlState finds the control showing. Otherwise it stays
  // without one until a handle is needed.
  UpdateControlState();
  if (wasFocused && fHandle != 0) plat::SetFocus(fHandle);
}

void TWinControl::UpdateShowing() {
  // The chain of parents was checked by UpdateControlState.
  bool show = (Visible() || (Designing() && !fControlStyle.Contains(csNoDesignVisible))) &&
              !fControlState.Contains(csReadingState) &&
              (Parent() != nullptr || fParentWindow != 0 || IsTopLevelControl());
  // Showing needs visibility (or design visibility), no state being read, and a parent, a foreign
  // parent window or top-level status. Children are updated from a copy because showing them may
  // change the list.
  if (show) {
    if (fHandle == 0) CreateHandle();
    std::vector<TWinControl*> children = fWinControls;
    for (TWinControl* c : children) c->UpdateShowing();
  }
  if (fHandle != 0 && fShowing != show) {
    fShowing = show;
    try {
      Perform(CM_SHOWINGCHANGED, 0, 0);
    } catch (...) {
      // If the handler throws, fShowing is set back to its old value.
      fShowing = !show;
      throw;
    }
  }
}

void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->Parent() != nullptr) {
    c = c->Parent();
    // Any ancestor that is not showing stops the update. Only a chain whose root is top-level or
    // has a foreign parent window goes on.
    if (!c->fShowing) return;
  }
  if (c->IsTopLevelControl() || c->fParentWindow != 0) UpdateShowing();
}

void TWinControl::SetParentWindow(HWND value) {
  // This applies only to controls without a parent control. The old window is destroyed before the
  // new parent window is stored.
  if (Parent() != nullptr || fParentWindow == value) return;
  if (fHandle != 0) DestroyHandle();
  fParentWindow = value;
  UpdateControlState();
}

void TWinControl::UpdateBounds() {
  if (fHandle == 0) return;
  TRect r;
  // Copies the real window rectangle into the stored bounds.
  GetWindowBounds(fHandle, r);
  fLeft = r.Left;
  fTop = r.Top;
  fWidth = r.Width();
  fHeight = r.Height();
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  // With a live, non-minimized window only the window is moved here. The fields are set directly
  // only when there is no window or it is minimized. A realign is requested in either case.
  if (fHandle != 0 && !IsIconic(fHandle)) {
    SetWindowPos(fHandle, 0, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
  }
  RequestAlign();
}

void TWinControl::SetParent(TWinControl* parent) {
  if (Parent() == parent) return;
  TControl::SetParent(parent);
}

TRect TWinControl::GetClientRect() const {
  if (fHandle != 0) {
    TRect r;
    plat::GetClientRect(fHandle, r);
    return r;
  }
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParamsForMetrics(params);
  TRect in = NonClientInsetsFor(params.Style, params.ExStyle, HasMenuBar());
  // Example: width 100 with 2-pixel insets on both sides gives a client width of 96. Insets larger
  // than the size give 0.
  return {0, 0, std::max(0, fWidth - in.Left - in.Right), std::max(0, fHeight - in.Top - in.Bottom)};
}

TPoint TWinControl::GetClientOrigin() const {
  if (fHandle != 0) return plat::ClientToScreen(fHandle, {0, 0});
  TCreateParams params;
  const_cast<TWinControl*>(this)->CreateParamsForMetrics(params);
  TRect in = NonClientInsetsFor(params.Style, params.ExStyle, HasMenuBar());
  TPoint p = TControl::GetClientOrigin();
  return {p.X + in.Left, p.Y + in.Top};
}

void TWinControl::CreateParamsForMetrics(TCreateParams& params) {
  // CreateParams asks for the parent's window; only the styles matter here.
  HWND parentWindow = fParentWindow;
  TWinControl* parent = Parent();
  // Parent and foreign window are hidden briefly, so CreateParams does not force the parent's
  // window into being. Both are restored, even if CreateParams throws.
  if (parent != nullptr && !parent->HandleAllocated()) {
    fParent = nullptr;
    fParentWindow = 0;
    try {
      CreateParams(params);
    } catch (...) {
      fParent = parent;
      fParentWindow = parentWindow;
      throw;
    }
    fParent = parent;
    fParentWindow = parentWindow;
  } else {
    CreateParams(params);
  }
}

std::string TWinControl::GetText() const { return TControl::GetText(); }

void TWinControl::Loaded() {
  TControl::Loaded();
  if (fHandle != 0) Realign();
}

void TWinControl::ReadState(TReader& reader) {
  // Alignment is held off while reading. The tab list is then sorted and the showing state set
  // once.
  DisableAlign();
  try {
    TControl::ReadState(reader);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  FixupTabList();
  if (Parent() != nullptr) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
  UpdateControlState();
}

void TWinControl::FixupTabList() {
  // Tab orders read from a stream were stored as they came; sort by them now.
  std::vector<TWinControl*> list = fWinControls;
  std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
    // A negative tab order sorts after all others, and the stable sort keeps child order on ties.
    // Example: A=2, B=-1, C=0 gives C, A, B. The stored orders are then reset to -1.
    int ta = a->fTabOrder < 0 ? 1 << 30 : a->fTabOrder;
    int tb = b->fTabOrder < 0 ? 1 << 30 : b->fTabOrder;
    return ta < tb;
  });
  fTabList = list;
  for (TWinControl* c : list) c->fTabOrder = -1;
}

void TWinControl::Notification(TComponent* component, TOperation operation) {
  TControl::Notification(component, operation);
}

// -- Alignment --------------------------------------------------------------

void TWinControl::DisableAlign() { ++fAlignLevel; }

void TWinControl::EnableAlign() {
  // The level never goes below 0. A pending realign runs when it reaches 0, provided the control
  // is showing or has a window.
  if (fAlignLevel > 0) --fAlignLevel;
  if (fAlignLevel == 0 && fControlState.Contains(csAlignmentNeeded)) {
    if (fShowing || fHandle != 0) Realign();
  }
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::AlignControl(TControl* control) {
  if (fHandle == 0 || Destroyed()) return;
  // A request made while alignment is disabled only marks csAlignmentNeeded.
  if (fAlignLevel != 0) {
    fControlState.Include(csAlignmentNeeded);
    return;
  }
  DisableAlign();
  try {
    TRect r = GetClientRect();
    AlignControls(control, r);
  } catch (...) {
    fControlState.Exclude(csAlignmentNeeded);
    EnableAlign();
    throw;
  }
  // The flag is cleared before EnableAlign, so realign requests raised by the children's SetBounds
  // during this pass are dropped.
  fControlState.Exclude(csAlignmentNeeded);
  EnableAlign();
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  bool work = false;
  for (int i = ControlCount() - 1; i >= 0; --i)
    if (Controls(i)->Align() != alNone) {
      work = true;
      break;
    }
  if (work) {
    AdjustClientRect(rect);
    auto insertBefore = [](TControl* c1, TControl* c2, TAlign align) {
      switch (align) {
        case alTop: return c1->Top() < c2->Top();
        // Bottom and right groups put the control reaching further out first, so it takes the
        // outermost strip.
        case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
        case alLeft: return c1->Left() < c2->Left();
        case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
        default: return false;
      }
    };
    auto doPosition = [&rect](TControl* c, TAlign align) {
      int32_t newWidth = rect.Right - rect.Left;
      if (newWidth < 0 || align == alLeft || align == alRight) newWidth = c->Width();
      int32_t newHeight = rect.Bottom - rect.Top;
      if (newHeight < 0 || align == alTop || align == alBottom) newHeight = c->Height();
      int32_t newLeft = rect.Left, newTop = rect.Top;
      switch (align) {
        // Example: client rectangle (0,0,200,100). A top child of height 20 gets (0,0,200,20) and
        // Top becomes 20. A bottom child of height 10 gets Top 90. A left child of width 50 gets
        // (0,20,50,70). The client child gets left 50, top 20, size 150×70.
        case alTop: rect.Top += newHeight; break;
        case alBottom:
          rect.Bottom -= newHeight;
          newTop = rect.Bottom;
          break;
        case alLeft: rect.Left += newWidth; break;
        case alRight:
          rect.Right -= newWidth;
          newLeft = rect.Right;
          break;
        default: break;
      }
      c->SetBounds(newLeft, newTop, newWidth, newHeight);
    };
    auto doAlign = [&](TAlign align) {
      std::vector<TControl*> list;
      // The control that caused the alignment leads its group, wherever it sits.
      if (control != nullptr &&
          (control->Visible() || (control->Designing() && !control->ControlStyle().Contains(csNoDesignVisible))) &&
          control->Align() == align)
        list.push_back(control);
      for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != align) continue;
        if (!(c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible)))) continue;
        if (c == control) continue;
        size_t j = 0;
        while (j < list.size() && !insertBefore(c, list[j], align)) ++j;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
      }
      for (TControl* c : list) doPosition(c, align);
    };
    doAlign(alTop);
    doAlign(alBottom);
    doAlign(alLeft);
    doAlign(alRight);
    doAlign(alClient);
  }
  // Called even when no child is aligned.
  ControlsAligned();
}

// -- Painting ---------------------------------------------------------------

void TWinControl::Invalidate() {
  // The background is erased unless the control is opaque.
  if (fHandle != 0) InvalidateRect(fHandle, nullptr, !fControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (fHandle != 0) UpdateWindow(fHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::SetZOrder(bool topMost) {
  if (Parent() == nullptr) {
    if (fHandle != 0) SetWindowPos(fHandle, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  auto& list = Parent()->fWinControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The end of fWinControls is the top of the sibling order. Only windowed siblings are reordered
  // here.
  if (topMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  if (fHandle != 0) SetWindowPos(fHandle, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TWinControl::SetZOrderPosition(int position) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->fWinControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The position is clamped after removal. Example: with 3 siblings, position 10 becomes 2, the
  // end.
  position = std::clamp(position, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + position, this);
  if (fHandle != 0) {
    HWND above = HWND_TOP;
    for (size_t i = static_cast<size_t>(position) + 1; i < list.size(); ++i)
      if (list[i]->fHandle != 0) {
        above = list[i]->fHandle;
        break;
      }
    SetWindowPos(fHandle, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TWinControl::PaintWindow(HDC dc) {
  TMessage m{WM_PAINT, static_cast<WPARAM>(dc), 0, 0};
  DefaultHandler(m);
}

void TWinControl::PaintHandler(TWMPaint& message) {
  HDC dc = message.DC();
  TPaintStruct ps;
  // A DC in the message means painting into it. Otherwise BeginPaint is used, and EndPaint follows
  // only in that case.
  if (dc == 0) dc = BeginPaint(fHandle, ps);
  if (dc == 0) return;
  TObjectGuard guard(this);
  try {
    if (fControls.empty()) {
      PaintWindow(dc);
    } else {
      int saved = SaveDC(dc);
      int clip = SIMPLEREGION;
      for (TControl* c : fControls) {
        if ((c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible))) &&
            c->ControlStyle().Contains(csOpaque)) {
          // Opaque graphic children are clipped out. If they cover the whole area, the window's
          // own painting is skipped.
          clip = ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
          if (clip == NULLREGION) break;
        }
      }
      if (clip != NULLREGION) PaintWindow(dc);
      RestoreDC(dc, saved);
    }
    // Graphic children are not painted if painting the window destroyed this control.
    if (!guard.Destroyed()) PaintControls(dc, nullptr);
  } catch (...) {
    if (message.DC() == 0) EndPaint(0, ps);
    throw;
  }
  if (message.DC() == 0) EndPaint(0, ps);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  size_t start = 0;
  if (first != nullptr) {
    auto it = std::find(fControls.begin(), fControls.end(), first);
    start = it == fControls.end() ? 0 : static_cast<size_t>(it - fControls.begin());
  }
  // A copy from first onward is walked, and each child's membership is rechecked, since painting
  // can remove children. An unknown first paints them all.
  std::vector<TControl*> list(fControls.begin() + static_cast<std::ptrdiff_t>(start), fControls.end());
  TObjectGuard guard(this);
  for (TControl* c : list) {
    if (guard.Destroyed()) return;
    if (std::find(fControls.begin(), fControls.end(), c) == fControls.end()) continue;
    if (!(c->Visible() || (c->Designing() && !c->ControlStyle().Contains(csNoDesignVisible)))) continue;
    if (!RectVisible(dc, c->BoundsRect())) continue;
    int saved = SaveDC(dc);
    // Each child paints with the origin at its top-left and clipped to its size. The DC state is
    // restored even if the child throws.
    MoveWindowOrg(dc, c->Left(), c->Top());
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    try {
      c->Perform(WM_PAINT, dc, 0);
    } catch (...) {
      RestoreDC(dc, saved);
      throw;
    }
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintTo(HDC dc, int32_t x, int32_t y) {
  HandleNeeded();
  int saved = SaveDC(dc);
  MoveWindowOrg(dc, x, y);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  // A non-zero left or top inset draws a sunken edge over the whole bounds. The client area is
  // then erased and painted, and visible windowed children recurse at their positions.
  TRect in = GetNonClientInsets(fHandle);
  if (in.Left > 0 || in.Top > 0) {
    TDCCanvas canvas(dc);
    TRect r{0, 0, Width(), Height()};
    canvas.DrawEdge(r, EDGE_SUNKEN, BF_RECT);
  }
  MoveWindowOrg(dc, in.Left, in.Top);
  TRect client = ClientRect();
  IntersectClipRect(dc, 0, 0, client.Right, client.Bottom);
  Perform(WM_ERASEBKGND, dc, dc);
  Perform(WM_PAINT, dc, 0);
  for (TWinControl* c : fWinControls)
    if (c->Visible()) c->PaintTo(dc, c->Left(), c->Top());
  RestoreDC(dc, saved);
}

void TWinControl::ScrollBy(int32_t dx, int32_t dy) {
  // Every child moves with alignment held off. At most one realign follows, if one was requested.
  DisableAlign();
  try {
    for (int i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    }
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
  Invalidate();
}

}  // namespace plat
