// TControl, TGraphicControl, TCustomControl (Controls.h) and the accelerator
// helpers. TWinControl lives in ControlsWinControl.cpp and ControlsFocus.cpp,
// the drag manager in ControlsDrag.cpp.
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlsPrivate.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_IMPLEMENT_CLASS(TDragObject)

KIV_BEGIN_CLASS(TControl)
  b.Declare("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  b.Prop("Left", &TControl::Left, &TControl::SetLeft).NoDefault();
  b.Prop("Top", &TControl::Top, &TControl::SetTop).NoDefault();
  b.Prop("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  b.Prop("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  b.Declare("Caption", &TControl::Caption, &TControl::SetCaption);
  // Color is written only when IsColorStored agrees, and ColorIdents lets form files use color
  // names instead of numbers.
  b.Declare("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).Idents(ColorIdents())
      .Stored(&TControl::IsColorStored);
  // Cursor and DragCursor go through CursorIdents, so the built-in ids appear in form files as
  // names such as "crHourGlass".
  b.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault).Idents(CursorIdents());
  b.Declare("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag).Idents(CursorIdents());
  b.Declare("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  b.Declare("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  b.Declare("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  b.Declare("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
  b.Declare("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  b.Declare("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  b.Declare("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  b.Declare("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
  b.Declare("Text", &TControl::Text, &TControl::SetText);
  b.Declare("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  b.Declare("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  b.Prop("Hint", &TControl::Hint, &TControl::SetHint);
  b.Declare("OnClick", &TControl::OnClick, &TControl::SetOnClick);
  b.Declare("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
  b.Declare("OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
  b.Declare("OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
  b.Declare("OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
  b.Declare("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
  b.Declare("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
  b.Declare("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
  b.Declare("OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  b.Declare("OnResize", &TControl::OnResize, &TControl::SetOnResize);
  // The mouse and CM_ entries below map messages to the handlers further down; WndProc reaches
  // them through Dispatch.
  b.Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown);
  b.Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown);
  b.Message(WM_MBUTTONDOWN, &TControl::WMMButtonDown);
  b.Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk);
  b.Message(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk);
  b.Message(WM_MBUTTONDBLCLK, &TControl::WMMButtonDblClk);
  b.Message(WM_LBUTTONUP, &TControl::WMLButtonUp);
  b.Message(WM_RBUTTONUP, &TControl::WMRButtonUp);
  b.Message(WM_MBUTTONUP, &TControl::WMMButtonUp);
  b.Message(WM_MOUSEMOVE, &TControl::WMMouseMove);
  b.Message(WM_CANCELMODE, &TControl::WMCancelMode);
  b.Message(CM_VISIBLECHANGED, &TControl::CMVisibleChanged);
  b.Message(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged);
  b.Message(CM_FONTCHANGED, &TControl::CMFontChanged);
  b.Message(CM_COLORCHANGED, &TControl::CMColorChanged);
  b.Message(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged);
  b.Message(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged);
  b.Message(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged);
  b.Message(CM_HITTEST, &TControl::CMHitTest);
  b.Message(CM_DESIGNHITTEST, &TControl::CMDesignHitTest);
KIV_END_CLASS

KIV_BEGIN_CLASS(TGraphicControl)
  b.Message(WM_PAINT, &TGraphicControl::WMPaint);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomControl)
  b.Message(WM_PAINT, &TCustomControl::WMPaint);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// Helpers.

namespace {

// Only ASCII a-z are upper-cased, so accelerators match case-insensitively for those letters
// alone; any other character must match exactly.
char32_t FoldCase(char32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

TControl* gCaptureControl = nullptr;

}  // namespace

// Returns the character after the first single '&', walking UTF-8 one character at a time; "&&" is
// a literal ampersand and is skipped. Examples: "Save &As" gives 'A', "A&&B" gives 0, and a
// trailing "&" gives 0.
char32_t GetHotKey(const std::string& caption) {
  for (size_t i = 0; i < caption.size();) {
    if (caption[i] == '&') {
      ++i;
      if (i >= caption.size()) return 0;
      if (caption[i] == '&') {
        ++i;
        continue;
      }
      return Utf8NextChar(caption, i);
    }
    Utf8NextChar(caption, i);
  }
  return 0;
}

// A caption without a hot key never matches, even when `ch` is 0.
bool IsAccel(char32_t ch, const std::string& caption) {
  char32_t hot = GetHotKey(caption);
  return hot != 0 && FoldCase(hot) == FoldCase(ch);
}

// Drops each single '&' and turns "&&" into '&': "&File && Edit" becomes "File & Edit", and a
// trailing '&' vanishes. Working byte by byte is sound because '&' never occurs inside a multibyte
// UTF-8 sequence.
std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

// nullptr when the window has no object or its object is not a TWinControl.
TWinControl* FindControl(HWND handle) { return ObjectCast<TWinControl>(GetWindowObject(handle)); }

// Climbs from the window under the point to the nearest one owned by a control, then asks that
// control for the child at the point in its client coordinates; with no child there, the window
// control itself is the target.
TControl* FindDragTarget(TPoint screen, bool allowDisabled) {
  HWND h = WindowFromPoint(screen);
  // A window that belongs to no control: its nearest control ancestor.
  while (h != 0 && FindControl(h) == nullptr) h = GetParent(h);
  TWinControl* window = FindControl(h);
  if (window == nullptr) return nullptr;
  TControl* control = window->ControlAtPos(window->ScreenToClient(screen), allowDisabled);
  return control ? control : window;
}

// Walks to the topmost parent; the result is nullptr when that control is not a form, for example
// a control that has no parent yet. A parentless form returns itself.
TCustomForm* GetParentForm(TControl* control) {
  while (control != nullptr && control->Parent() != nullptr) control = control->Parent();
  return ObjectCast<TCustomForm>(control);
}

// As GetParentForm but throws EInvalidOperation instead of returning nullptr; the message names
// the control, or has an empty name for nullptr.
TCustomForm* ValidParentForm(TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (form == nullptr)
    throw EInvalidOperation("Control '" + (control ? control->Name() : std::string()) + "' has no parent window");
  return form;
}

// Capture is held by a window, so a graphic control captures through its parent and
// gCaptureControl remembers which child asked. It is returned only while its parent still holds
// the capture; otherwise it is forgotten and the capturing window's own control, or nullptr, is
// returned.
TControl* GetCaptureControl() {
  HWND capture = GetCapture();
  if (capture == 0) {
    gCaptureControl = nullptr;
    return nullptr;
  }
  if (gCaptureControl != nullptr && gCaptureControl->Parent() != nullptr &&
      gCaptureControl->Parent()->HandleAllocated() && gCaptureControl->Parent()->Handle() == capture)
    return gCaptureControl;
  gCaptureControl = nullptr;
  return FindControl(capture);
}

// The current capture is always released first. A window control captures with its own handle; a
// graphic control captures through its parent and is remembered. A parentless graphic control ends
// up with no capture at all.
void SetCaptureControl(TControl* control) {
  ReleaseCapture();
  gCaptureControl = nullptr;
  if (control == nullptr) return;
  if (auto* win = ObjectCast<TWinControl>(control)) {
    SetCapture(win->Handle());
    return;
  }
  if (control->Parent() == nullptr) return;
  gCaptureControl = control;
  SetCapture(control->Parent()->Handle());
}

// ---------------------------------------------------------------------------
// TControl.

TControl::TControl(TComponent* owner) : TComponent(owner), fFont(std::make_unique<TFont>()) {
  // Every change to the font reaches FontChanged, which drops ParentFont unless the change came
  // from the parent.
  fFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
  // All messages go through fWindowProc, so SetWindowProc can hook them; WndProc is the default.
  fWindowProc = TWndMethod(this, &TControl::WndProc);
}

// A control that was not freed with delete (a local or member object) still
// leaves its parent and is forgotten everywhere.
TControl::~TControl() { Detach(); }

// Detach runs here, before the component's own teardown, and again from the destructor, where
// fDetached makes it a no-op.
void TControl::BeforeDestruction() {
  Detach();
  TComponent::BeforeDestruction();
}

// The application forgets the control first. Then the capture is released if this control holds it
// through its parent, the drag manager forgets it, and only then does it leave its parent.
void TControl::Detach() {
  if (fDetached) return;
  fDetached = true;
  if (Application) Application->ControlDestroyed(this);
  if (gCaptureControl == this) {
    gCaptureControl = nullptr;
    ReleaseCapture();
  }
  TDragManager::Instance().Forget(this);
  SetParent(nullptr);
}

// fParent is not assigned here; the change is left to the old parent's RemoveControl and the new
// parent's InsertControl.
void TControl::SetParent(TWinControl* parent) {
  if (fParent == parent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (fParent != nullptr) fParent->RemoveControl(this);
  if (parent != nullptr) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return fParent; }

// Anything that is not a TWinControl, nullptr included, is ignored, so the parent cannot be
// cleared this way.
void TControl::SetParentComponent(TComponent* value) {
  if (auto* win = ObjectCast<TWinControl>(value)) SetParent(win);
}

// The old rectangle is invalidated before the move and the new one after it, so both areas
// repaint. Alignment follows WM_WINDOWPOSCHANGED. Resize fires only when width or height changed
// outside loading; a pure move never fires OnResize.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == fLeft && top == fTop && width == fWidth && height == fHeight) return;
  bool sized = width != fWidth || height != fHeight;
  InvalidateControl(fVisible, false);
  fLeft = left;
  fTop = top;
  fWidth = width;
  fHeight = height;
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  if (sized && !Loading()) {
    TObjectGuard guard(this);
    Resize();
  }
}

// Keeps the difference between outer and client size: with Width 100, ClientWidth 96 and value
// 200, the new Width is 204.
void TControl::SetClientWidth(int32_t value) { SetBounds(fLeft, fTop, fWidth - ClientWidth() + value, fHeight); }

void TControl::SetClientHeight(int32_t value) { SetBounds(fLeft, fTop, fWidth, fHeight - ClientHeight() + value); }

TRect TControl::GetClientRect() const { return {0, 0, fWidth, fHeight}; }

// Adds Left and Top up the parent chain; a parentless control's own Left and Top are taken as
// screen coordinates.
TPoint TControl::GetClientOrigin() const {
  if (fParent == nullptr) return {fLeft, fTop};
  TPoint p = fParent->ClientOrigin();
  return {p.X + fLeft, p.Y + fTop};
}

TPoint TControl::ClientToScreen(TPoint point) const {
  TPoint o = ClientOrigin();
  return {point.X + o.X, point.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  TPoint o = ClientOrigin();
  return {point.X - o.X, point.Y - o.Y};
}

void TControl::SetAlign(TAlign value) {
  if (fAlign == value) return;
  fAlign = value;
  RequestAlign();
}

void TControl::RequestAlign() {
  if (fParent != nullptr) fParent->AlignControl(this);
}

// VisibleChanging runs while the old value still holds; CM_VISIBLECHANGED carries the new value in
// WParam, and the parent then realigns.
void TControl::SetVisible(bool value) {
  if (fVisible == value) return;
  VisibleChanging();
  fVisible = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
  RequestAlign();
}

// Recurses up the chain, so every ancestor is made visible before this control.
void TControl::Show() {
  // The parents are shown too, so that the control can be seen.
  if (fParent != nullptr) fParent->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// Each control up the chain must be Visible, and the topmost must be a TWinControl that is
// Showing; a chain ending in a parentless graphic control is never visible.
bool TControl::IsVisibleChain() const {
  const TControl* c = this;
  while (c != nullptr) {
    if (!c->Visible()) return false;
    if (c->Parent() == nullptr) {
      if (auto* win = ObjectCast<TWinControl>(const_cast<TControl*>(c))) return win->Showing();
      return false;
    }
    c = c->Parent();
  }
  return false;
}

void TControl::DoSetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// An explicit color turns ParentColor off; CMParentColorChanged turns it back on after using this
// setter.
void TControl::SetColor(TColor value) {
  if (fColor == value) return;
  fColor = value;
  fParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

// While loading, the parent's color is not pulled here; Loaded and ReadState do it once loading
// ends.
void TControl::SetParentColor(bool value) {
  if (fParentColor == value) return;
  fParentColor = value;
  if (fParent != nullptr && !Loading()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(TFont* value) { fFont->Assign(value); }

// fSettingParentFont tells a font handed down from the parent apart from a change made by the
// program, which detaches the control from the parent's font.
void TControl::FontChanged(TObject*) {
  if (!fSettingParentFont) fParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (fParentFont == value) return;
  fParentFont = value;
  if (fParent != nullptr && !Loading()) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// Nothing happens when the text is unchanged. WM_SETTEXT stores the text through the message path,
// so a hooked window procedure sees it, and CM_TEXTCHANGED then reports the change.
void TControl::SetText(const std::string& value) {
  if (GetText() == value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

// Runs even with an equal value while ParentShowHint is on, so setting ShowHint explicitly always
// detaches it from the parent.
void TControl::SetShowHint(bool value) {
  if (fShowHint == value && !fParentShowHint) return;
  fShowHint = value;
  fParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (fParentShowHint == value) return;
  fParentShowHint = value;
  if (fParent != nullptr && !Loading()) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value) {
  if (fCursor == value) return;
  fCursor = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

// The free notification lets Notification clear fPopupMenu when the menu is destroyed, so no
// dangling pointer remains.
void TControl::SetPopupMenu(TPopupMenu* value) {
  if (fPopupMenu == value) return;
  if (fPopupMenu != nullptr) fPopupMenu->RemoveFreeNotification(this);
  fPopupMenu = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fPopupMenu) fPopupMenu = nullptr;
}

void TControl::SetWindowProc(TWndMethod value) {
  // An empty method restores the control's own WndProc.
  fWindowProc = value ? std::move(value) : TWndMethod(this, &TControl::WndProc);
}

LRESULT TControl::Perform(uint32_t msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  return Perform(m);
}

LRESULT TControl::Perform(TMessage& message) {
  // A copy is called, so a handler may replace fWindowProc during the call without destroying the
  // callable that is still running.
  TWndMethod proc = fWindowProc;
  proc(message);
  return message.Result;
}

// The caption follows the name only with csSetCaption, outside loading, while the text still
// equals the old name, and unless the owner is a loading control. Renaming "Button1" with text
// "Button1" to "OK" sets the text to "OK"; text "Save" stays.
void TControl::SetName(const std::string& newName) {
  bool changeText = fControlStyle.Contains(csSetCaption) && !Loading() && Name() == GetText() &&
                    (Owner() == nullptr || !Owner()->Is<TControl>() || !Owner()->Loading());
  TComponent::SetName(newName);
  if (changeText) SetText(newName);
}

// After loading, the parent's color, font and hint are pulled once where the Parent* flags ask for
// them, then alignment is requested.
void TControl::Loaded() {
  TComponent::Loaded();
  if (fParent != nullptr) {
    if (fParentColor) {
      Perform(CM_PARENTCOLORCHANGED, 0, 0);
    }
    if (fParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (fParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
  RequestAlign();
}

// The parent from the reader is set before the properties are read, and csReadingState is cleared
// again even when reading throws.
void TControl::ReadState(TReader& reader) {
  fControlState.Include(csReadingState);
  if (auto* parent = ObjectCast<TWinControl>(reader.Parent())) SetParent(parent);
  try {
    TComponent::ReadState(reader);
  } catch (...) {
    fControlState.Exclude(csReadingState);
    throw;
  }
  fControlState.Exclude(csReadingState);
  if (fParent != nullptr) {
    if (fParentColor) Perform(CM_PARENTCOLORCHANGED, 0, 0);
    if (fParentFont) Perform(CM_PARENTFONTCHANGED, 0, 0);
    if (fParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

// Only a control that is visible, or any control at design time, with a parent window, is
// invalidated. The rectangle is in the parent's client coordinates, and the background is erased
// unless the control or its parent is opaque.
void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  (void)isOpaque;
  if ((isVisible || Designing()) && fParent != nullptr && fParent->HandleAllocated()) {
    TRect r = BoundsRect();
    InvalidateRect(fParent->Handle(), &r, !(isOpaque || fParent->fControlStyle.Contains(csOpaque)));
  }
}

void TControl::Invalidate() { InvalidateControl(fVisible, fControlStyle.Contains(csOpaque)); }

// A control without a window of its own repaints by updating its parent's window.
void TControl::Update() {
  if (fParent != nullptr) fParent->Update();
}

void TControl::Repaint() {
  if ((fVisible || Designing()) && fParent != nullptr && fParent->HandleAllocated()) {
    Invalidate();
    fParent->Update();
  }
}

// The order of the parent's fControls is the z-order, with later entries on top. It is invalidated
// as opaque, so the background is not erased.
void TControl::SetZOrder(bool topMost) {
  if (fParent == nullptr) return;
  auto& list = fParent->fControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (topMost)
    list.push_back(this);
  else
    list.insert(list.begin(), this);
  InvalidateControl(fVisible, true);
}

// Position is clamped to the list after removal: -3 becomes 0, and any value past the end appends.
void TControl::SetZOrderPosition(int position) {
  if (fParent == nullptr) return;
  auto& list = fParent->fControls;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  position = std::clamp(position, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + position, this);
  InvalidateControl(fVisible, true);
}

void TControl::BringToFront() { SetZOrder(true); }

void TControl::SendToBack() { SetZOrder(false); }

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

// No drag starts at design time.
void TControl::BeginDrag(bool immediate, int32_t threshold) {
  if (Designing()) return;
  TDragManager::Instance().Begin(this, immediate, threshold);
}

void TControl::EndDrag(bool drop) {
  if (Dragging()) TDragManager::Instance().Done(drop);
}

bool TControl::Dragging() const {
  TDragObject* o = TDragManager::Instance().Object();
  return o != nullptr && o->Control() == this;
}

// The parent form cancels modes such as capture in other controls; without a form nothing happens.
void TControl::SendCancelMode(TControl* sender) {
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr) form->SendCancelMode(sender);
}

// -- Hooks ------------------------------------------------------------------

void TControl::Click() {
  if (fOnClick) fOnClick(this);
}

void TControl::DblClick() {
  if (fOnDblClick) fOnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (fOnMouseDown) fOnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (fOnMouseMove) fOnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (fOnMouseUp) fOnMouseUp(this, button, shift, x, y);
}

void TControl::Resize() {
  if (fOnResize) fOnResize(this);
}

// Without an OnDragOver handler nothing is accepted; with one, the drop starts as accepted and the
// handler may refuse it.
void TControl::DragOver(TObject* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  accept = false;
  if (fOnDragOver) {
    accept = true;
    fOnDragOver(this, source, x, y, state, accept);
  }
}

void TControl::DragDrop(TObject* source, int32_t x, int32_t y) {
  if (fOnDragDrop) fOnDragDrop(this, source, x, y);
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (fOnStartDrag) fOnStartDrag(this, dragObject);
}

void TControl::DoEndDrag(TObject* target, int32_t x, int32_t y) {
  if (fOnEndDrag) fOnEndDrag(this, target, x, y);
}

void TControl::DoDragOver(TDragObject* source, int32_t x, int32_t y, TDragState state, bool& accept) {
  // Handlers get the dragged control when the drag object has one, otherwise the drag object
  // itself.
  TObject* what = source && source->Control() ? static_cast<TObject*>(source->Control()) : source;
  DragOver(what, x, y, state, accept);
}

// -- Message path -----------------------------------------------------------

void TControl::WndProc(TMessage& message) {
  // At design time the designer may consume the message, and for keys the parent form may take it;
  // a consumed message is never dispatched.
  if (Designing()) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->Designer() != nullptr && form->Designer()->IsDesignMsg(this, message)) return;
  } else if (message.Msg >= WM_KEYFIRST && message.Msg <= WM_KEYLAST) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->WantChildKey(this, message)) return;
  } else if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    // Without csDoubleClicks, double clicks become plain button downs; one offset serves all three
    // buttons because each double-click message sits the same distance after its down message.
    if (!fControlStyle.Contains(csDoubleClicks)) {
      switch (message.Msg) {
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN; break;
      }
    }
    switch (message.Msg) {
      case WM_MOUSEMOVE:
        if (Application) Application->HintMouseMessage(this, message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // In automatic drag mode a left press starts a drag and is not dispatched, so no MouseDown
        // or Click follows.
        if (fDragMode == dmAutomatic) {
          BeginDrag(false);
          return;
        }
        // csLButtonDown marks a held left button for WMCancelMode.
        fControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP: fControlState.Exclude(csLButtonDown); break;
    }
  }
  Dispatch(message);
}

void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    // WParam is the buffer size including the terminator: text "Hello" with WParam 4 gives "Hel"
    // and result 3. A zero size or a null buffer gives 0 and writes nothing.
    case WM_GETTEXT: {
      if (message.WParam == 0 || message.LParam == 0) {
        message.Result = 0;
        return;
      }
      size_t n = std::min<size_t>(fText.size(), message.WParam - 1);
      char* buffer = reinterpret_cast<char*>(message.LParam);
      fText.copy(buffer, n);
      buffer[n] = '\0';
      message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(fText.size()); return;
    case WM_SETTEXT:
      // A null text clears the stored text.
      fText = message.LParam ? reinterpret_cast<const char*>(message.LParam) : "";
      message.Result = 1;
      return;
  }
}

// csNoStdEvents suppresses the mouse events; the extra `shift` (ssDouble) is added to the state
// taken from the message keys.
void TControl::DoMouseDown(TWMMouse& message, TMouseButton button, TShiftState shift) {
  if (fControlStyle.Contains(csNoStdEvents)) return;
  MouseDown(button, KeysToShiftState(message.Keys()) + shift, message.XPos(), message.YPos());
}

void TControl::DoMouseUp(TWMMouse& message, TMouseButton button) {
  if (fControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(button, KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

// SendCancelMode may destroy this control, so the guard is checked before anything else. csClicked
// marks the press that lets the release fire Click.
void TControl::WMLButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  SendCancelMode(this);
  if (guard.Destroyed()) return;
  DispatchInherited(TControl::StaticClass(), message);
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (fControlStyle.Contains(csClickEvents)) fControlState.Include(csClicked);
  DoMouseDown(message, mbLeft, {});
}

void TControl::WMRButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  DoMouseDown(message, mbRight, {});
}

void TControl::WMMButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  DoMouseDown(message, mbMiddle, {});
}

// DblClick fires before MouseDown, which reports ssDouble; a control freed by DblClick gets no
// MouseDown.
void TControl::WMLButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  SendCancelMode(this);
  if (guard.Destroyed()) return;
  DispatchInherited(TControl::StaticClass(), message);
  if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (fControlStyle.Contains(csClickEvents)) {
    DblClick();
    if (guard.Destroyed()) return;
  }
  DoMouseDown(message, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  DoMouseDown(message, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  DoMouseDown(message, mbMiddle, {ssDouble});
}

// The third parameter is unused. Click fires only after a press that set csClicked, and only when
// the release lands inside the client rectangle, so releasing outside cancels the click; MouseUp
// is raised either way.
void TControl::ButtonUp(TWMMouse& message, TMouseButton button, uint16_t) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  if (button == mbLeft) {
    if (fControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (fControlState.Contains(csClicked)) {
      fControlState.Exclude(csClicked);
      TPoint p{message.XPos(), message.YPos()};
      if (PtInRect(ClientRect(), p)) {
        Click();
        if (guard.Destroyed()) return;
      }
    }
  }
  DoMouseUp(message, button);
}

void TControl::WMLButtonUp(TWMMouse& message) { ButtonUp(message, mbLeft, VK_LBUTTON); }

// The popup opens after the release is handled, at the mouse position converted to screen
// coordinates, and only when the menu's AutoPopup is on.
void TControl::WMRButtonUp(TWMMouse& message) {
  TObjectGuard guard(this);
  ButtonUp(message, mbRight, VK_RBUTTON);
  if (guard.Destroyed()) return;
  // The context menu of the control under the mouse.
  if (Designing() || fPopupMenu == nullptr) return;
  TPoint p = ClientToScreen({message.XPos(), message.YPos()});
  TPopupMenu* menu = fPopupMenu;
  if (menu->AutoPopup()) {
    menu->SetPopupComponent(this);
    menu->Popup(p.X, p.Y);
  }
}

void TControl::WMMButtonUp(TWMMouse& message) { ButtonUp(message, mbMiddle, VK_MBUTTON); }

void TControl::WMMouseMove(TWMMouse& message) {
  TObjectGuard guard(this);
  DispatchInherited(TControl::StaticClass(), message);
  if (guard.Destroyed()) return;
  if (!fControlStyle.Contains(csNoStdEvents)) MouseMove(KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

// When capture is lost while the left button is held, capture is released and a WM_LBUTTONUP at
// (-1, -1) is sent with csClicked already cleared, so MouseUp runs but Click does not.
void TControl::WMCancelMode(TMessage& message) {
  DispatchInherited(TControl::StaticClass(), message);
  if (MouseCapture()) {
    SetMouseCapture(false);
    if (fControlState.Contains(csLButtonDown)) {
      fControlState.Exclude(csLButtonDown);
      fControlState.Exclude(csClicked);
      TWMMouse up;
      up.Msg = WM_LBUTTONUP;
      up.LParam = MAKELPARAM(-1, -1);
      Perform(up);
    }
  } else {
    fControlState.Exclude(csLButtonDown);
  }
}

void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, fVisible && fControlStyle.Contains(csOpaque)); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// A nonzero WParam means LParam carries the font to use; otherwise the parent's font is taken.
// fSettingParentFont keeps FontChanged from clearing ParentFont and is reset even when the copy
// throws.
void TControl::CMParentFontChanged(TMessage& message) {
  if (!fParentFont) return;
  fSettingParentFont = true;
  try {
    if (message.WParam != 0)
      SetFont(reinterpret_cast<TFont*>(message.LParam));
    else if (fParent != nullptr)
      SetFont(fParent->Font());
  } catch (...) {
    fSettingParentFont = false;
    throw;
  }
  fSettingParentFont = false;
  fParentFont = true;
}

// SetColor clears fParentColor, so it is set back afterwards; a nonzero WParam means LParam
// carries the color.
void TControl::CMParentColorChanged(TMessage& message) {
  if (!fParentColor) return;
  if (message.WParam != 0)
    SetColor(static_cast<TColor>(message.LParam));
  else if (fParent != nullptr)
    SetColor(fParent->Color());
  fParentColor = true;
}

// fShowHint is assigned directly because SetShowHint would clear ParentShowHint.
void TControl::CMParentShowHintChanged(TMessage&) {
  if (!fParentShowHint || fParent == nullptr) return;
  fShowHint = fParent->ShowHint();
  fParentShowHint = true;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::CMHitTest(TCMHitTest& message) { message.Result = HTCLIENT; }

void TControl::CMDesignHitTest(TMessage& message) { message.Result = 0; }

// ---------------------------------------------------------------------------
// TGraphicControl and TCustomControl.

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), fCanvas(std::make_unique<TControlCanvas>()) {
  fCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

// A zero context is ignored. The canvas is bound only while Paint runs, with its state restored by
// the guard, and it is unbound afterwards, also on exception, unless Paint destroyed the control.
void TGraphicControl::WMPaint(TWMPaint& message) {
  if (message.DC() == 0) return;
  TObjectGuard guard(this);
  fCanvas->SetHandle(message.DC());
  try {
    TCanvasStateGuard state(*fCanvas);
    Paint();
  } catch (...) {
    if (!guard.Destroyed()) fCanvas->SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) fCanvas->SetHandle(0);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), fCanvas(std::make_unique<TControlCanvas>()) {
  fCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

// Same binding rule as TGraphicControl::WMPaint, for the context the window paint code passes in.
void TCustomControl::PaintWindow(HDC dc) {
  TObjectGuard guard(this);
  fCanvas->SetHandle(dc);
  try {
    TCanvasStateGuard state(*fCanvas);
    Paint();
  } catch (...) {
    if (!guard.Destroyed()) fCanvas->SetHandle(0);
    throw;
  }
  if (!guard.Destroyed()) fCanvas->SetHandle(0);
}

// csCustomPaint is set while the inherited WM_PAINT handling runs and is cleared afterwards, also
// on exception, unless the control was destroyed.
void TCustomControl::WMPaint(TWMPaint& message) {
  fControlState.Include(csCustomPaint);
  TObjectGuard guard(this);
  try {
    DispatchInherited(TCustomControl::StaticClass(), message);
  } catch (...) {
    if (!guard.Destroyed()) fControlState.Exclude(csCustomPaint);
    throw;
  }
  if (!guard.Destroyed()) fControlState.Exclude(csCustomPaint);
}

}  // namespace plat
