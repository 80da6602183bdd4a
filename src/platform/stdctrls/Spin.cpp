// TTimerSpeedButton, TSpinButton and TSpinEdit: the repeating speed button,
// the up/down pair that reports OnUpClick and OnDownClick (from the mouse,
// held down, or the arrow keys), and the number edit that holds one inside
// its edit rectangle, accepts only what a whole number can have, and keeps
// Value between MinValue and MaxValue.
#include "platform/stdctrls/Spin.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Format.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// TTimerSpeedButton is only created in code by TSpinButton and publishes nothing.
KIV_IMPLEMENT_CLASS(TTimerSpeedButton)

KIV_BEGIN_CLASS(TSpinButton)
  for (const char* name : {"Align", "Ctl3D"}) b.Publish(name);
  b.Prop("DownGlyph", &TSpinButton::DownGlyph, &TSpinButton::SetDownGlyph);
  // A NumGlyphs default of 1 matches what SetUpGlyph and SetDownGlyph set for the generated
  // arrows.
  b.Prop("DownNumGlyphs", &TSpinButton::DownNumGlyphs, &TSpinButton::SetDownNumGlyphs).Default(1);
  for (const char* name : {"DragCursor", "DragMode", "Enabled"}) b.Publish(name);
  b.Prop("FocusControl", &TSpinButton::FocusControl, &TSpinButton::SetFocusControl);
  for (const char* name : {"ParentCtl3D", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop"})
    b.Publish(name);
  b.Prop("UpGlyph", &TSpinButton::UpGlyph, &TSpinButton::SetUpGlyph);
  b.Prop("UpNumGlyphs", &TSpinButton::UpNumGlyphs, &TSpinButton::SetUpNumGlyphs).Default(1);
  b.Publish("Visible");
  b.Prop("OnDownClick", &TSpinButton::OnDownClick, &TSpinButton::SetOnDownClick);
  for (const char* name : {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnStartDrag"})
    b.Publish(name);
  b.Prop("OnUpClick", &TSpinButton::OnUpClick, &TSpinButton::SetOnUpClick);
  // WM_SIZE keeps the two halves of the pair laid out when the window is resized.
  b.Message(WM_SIZE, &TSpinButton::WMSize);
KIV_END_CLASS

KIV_BEGIN_CLASS(TSpinEdit)
  for (const char* name : {"AutoSelect", "AutoSize", "Color", "Ctl3D", "DragCursor", "DragMode"}) b.Publish(name);
  b.Prop("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled).Default(true);
  for (const char* name : {"Enabled", "Font"}) b.Publish(name);
  b.Prop("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement).Default(1);
  b.Publish("MaxLength");
  // MaxValue, MinValue and Value have no default, so they are always streamed.
  b.Prop("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue).NoDefault();
  b.Prop("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue).NoDefault();
  for (const char* name : {"ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ReadOnly",
                           "ShowHint", "TabOrder", "TabStop"})
    b.Publish(name);
  // These two entries repeat names from the loop above in order to give them their own defaults:
  // ParentColor false and TabStop true.
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
  b.Prop("Value", &TSpinEdit::Value, &TSpinEdit::SetValue).NoDefault();
  for (const char* name : {"Visible", "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag",
                           "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                           "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  // Paste and cut are checked against EditorEnabled and ReadOnly, and CM_EXIT clamps the value
  // when the focus leaves.
  b.Message(WM_SIZE, &TSpinEdit::WMSize);
  b.Message(WM_PASTE, &TSpinEdit::WMPaste);
  b.Message(WM_CUT, &TSpinEdit::WMCut);
  b.Message(CM_EXIT, &TSpinEdit::CMExit);
KIV_END_CLASS

namespace {

// The first pause is the delay after pressing before repeats begin; the second is the pause
// between repeats. Both are timer intervals.
constexpr uint32_t kInitRepeatPause = 400;
constexpr uint32_t kRepeatPause = 100;

// The small arrow of a spin button: black on olive, which is transparent.
std::unique_ptr<TBitmap> ArrowGlyph(bool up) {
  // Four horizontal lines narrow by one pixel at each end per step. For the up arrow they run from
  // row 4 (widest) to row 1, and for the down arrow from row 0 (widest) to row 3.
  auto bmp = std::make_unique<TBitmap>(9, 5);
  TCanvas& c = *bmp->Canvas();
  c.Brush()->SetColor(clOlive);
  c.FillRect({0, 0, 9, 5});
  c.Pen()->SetColor(clBlack);
  for (int32_t i = 0; i < 4; ++i) {
    int32_t y = up ? 3 - i : i;
    c.MoveTo(1 + i, y + (up ? 1 : 0));
    c.LineTo(8 - i, y + (up ? 1 : 0));
  }
  bmp->SetTransparentColor(clOlive);
  return bmp;
}

}  // namespace

// -- TTimerSpeedButton ---------------------------------------------------------------

TTimerSpeedButton::TTimerSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

TTimerSpeedButton::~TTimerSpeedButton() = default;

void TTimerSpeedButton::SetTimeBtnState(TTimeBtnState value) {
  if (fTimeBtnState == value) return;
  fTimeBtnState = value;
  Invalidate();
}

// The inherited MouseDown may run handlers that free the button, hence the guard. The timer is
// created on first use and restarted with the long pause on every left press.
void TTimerSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TObjectGuard guard(this);
  TSpeedButton::MouseDown(button, shift, x, y);
  if (guard.Destroyed()) return;
  if (fTimeBtnState.Contains(tbAllowTimer) && button == mbLeft) {
    if (fRepeatTimer == nullptr) {
      fRepeatTimer = new TTimer(this);
      fRepeatTimer->SetOnTimer(TNotifyEvent(this, &TTimerSpeedButton::TimerExpired));
    }
    fRepeatTimer->SetEnabled(false);
    fRepeatTimer->SetInterval(kInitRepeatPause);
    fRepeatTimer->SetEnabled(true);
  }
}

void TTimerSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The timer is stopped before inherited handling, so no repeat click can follow the release.
  if (fRepeatTimer != nullptr) fRepeatTimer->SetEnabled(false);
  TSpeedButton::MouseUp(button, shift, x, y);
}

// After the first firing the interval becomes the short pause. A click is repeated only while the
// button is still down and holds the mouse capture.
void TTimerSpeedButton::TimerExpired(TObject*) {
  fRepeatTimer->SetInterval(kRepeatPause);
  if (fState == bsDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      // If Click throws, the timer is stopped so the same failing click does not repeat, and the
      // exception goes on.
      if (fRepeatTimer != nullptr) fRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

// The focus rectangle sits 3 pixels inside the edges and moves by 1,1 while the button is pressed,
// following the pressed face.
void TTimerSpeedButton::Paint() {
  TSpeedButton::Paint();
  if (fTimeBtnState.Contains(tbFocusRect)) {
    TRect r{3, 3, Width() - 3, Height() - 3};
    if (fState == bsDown || fState == bsExclusive) OffsetRect(r, 1, 1);
    Canvas()->SetTextColor(clBlack);
    Canvas()->SetBkColor(clWhite);
    Canvas()->DrawFocusRect(r);
  }
}

// -- TSpinButton ----------------------------------------------------------------------------

TSpinButton::TSpinButton(TComponent* owner) : TWinControl(owner) {
  // The pair takes no child controls and no caption, and it paints all of its area itself.
  fControlStyle -= csAcceptsControls;
  fControlStyle -= csSetCaption;
  fControlStyle += csFramed;
  fControlStyle += csOpaque;
  fUpButton = CreateButton(true);
  fDownButton = CreateButton(false);
  // A null glyph installs the generated arrow, so both buttons start with arrows.
  SetUpGlyph(nullptr);
  SetDownGlyph(nullptr);
  // SetBounds runs only after both buttons exist, because AdjustSize does nothing while fUpButton
  // is null.
  SetBounds(0, 0, 20, 25);
  fFocusedButton = fUpButton;
}

// Both buttons share BtnClick and BtnMouseDown, which tell them apart by sender; tbAllowTimer
// makes a held press repeat.
TTimerSpeedButton* TSpinButton::CreateButton(bool up) {
  auto* b = new TTimerSpeedButton(this);
  b->SetOnClick(TNotifyEvent(this, &TSpinButton::BtnClick));
  b->SetOnMouseDown(TMouseEvent(this, &TSpinButton::BtnMouseDown));
  b->SetVisible(true);
  b->SetEnabled(true);
  b->SetTimeBtnState({tbAllowTimer});
  b->SetParent(this);
  (void)up;
  return b;
}

// A non-null glyph keeps the button's current NumGlyphs, while the generated arrow resets it to 1.
void TSpinButton::SetUpGlyph(TBitmap* value) {
  if (value != nullptr) {
    fUpButton->SetGlyph(value);
    return;
  }
  std::unique_ptr<TBitmap> arrow = ArrowGlyph(true);
  fUpButton->SetGlyph(arrow.get());
  fUpButton->SetNumGlyphs(1);
}

void TSpinButton::SetDownGlyph(TBitmap* value) {
  if (value != nullptr) {
    fDownButton->SetGlyph(value);
    return;
  }
  std::unique_ptr<TBitmap> arrow = ArrowGlyph(false);
  fDownButton->SetGlyph(arrow.get());
  fDownButton->SetNumGlyphs(1);
}

// The free notification lets Notification clear fFocusControl when that control is destroyed, so
// no dangling pointer remains.
void TSpinButton::SetFocusControl(TWinControl* value) {
  if (fFocusControl == value) return;
  if (fFocusControl != nullptr) fFocusControl->RemoveFreeNotification(this);
  fFocusControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == fFocusControl) fFocusControl = nullptr;
}

// Width is at least 15. The up button gets the top half and the down button starts one pixel
// higher so the borders overlap: a height of 25 gives up 0..12 (12 high) and down from 11 (14
// high).
void TSpinButton::AdjustSize(int32_t& width, int32_t& height) {
  if (fUpButton == nullptr || Loading()) return;
  if (width < 15) width = 15;
  fUpButton->SetBounds(0, 0, width, height / 2);
  fDownButton->SetBounds(0, fUpButton->Height() - 1, width, height - fUpButton->Height() + 1);
}

void TSpinButton::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  AdjustSize(width, height);
  TWinControl::SetBounds(left, top, width, height);
}

void TSpinButton::WMSize(TWMSize& message) {
  DispatchInherited(TSpinButton::StaticClass(), message);
  int32_t w = Width(), h = Height();
  AdjustSize(w, h);
  // Bounds are set again only when AdjustSize changed them, e.g. a width of 10 becoming 15, so a
  // second WM_SIZE finds nothing to change.
  if (w != Width() || h != Height()) TWinControl::SetBounds(Left(), Top(), w, h);
  message.Result = 0;
}

// AdjustSize is skipped while loading, so the layout is done once loading ends.
void TSpinButton::Loaded() {
  TWinControl::Loaded();
  int32_t w = Width(), h = Height();
  AdjustSize(w, h);
  if (w != Width() || h != Height()) TWinControl::SetBounds(Left(), Top(), w, h);
}

// The focus rectangle moves to the new button only while this window has the focus; without a tab
// stop or a handle the focused button is not changed.
void TSpinButton::SetFocusBtn(TTimerSpeedButton* button) {
  if (!TabStop() || !HandleAllocated() || button == fFocusedButton) return;
  fFocusedButton->SetTimeBtnState(fFocusedButton->TimeBtnState() - tbFocusRect);
  fFocusedButton = button;
  if (GetFocus() == Handle()) fFocusedButton->SetTimeBtnState(fFocusedButton->TimeBtnState() + tbFocusRect);
}

// Up and Down select and click their button, and Space clicks the one that has the focus; the
// guard stops inherited handling if a click handler freed the control.
void TSpinButton::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  switch (key) {
    case VK_UP:
      SetFocusBtn(fUpButton);
      fUpButton->Click();
      break;
    case VK_DOWN:
      SetFocusBtn(fDownButton);
      fDownButton->Click();
      break;
    case VK_SPACE: fFocusedButton->Click(); break;
    default: break;
  }
  if (guard.Destroyed()) return;
  TWinControl::KeyDown(key, shift);
}

// Only the left button moves the focus rectangle and the keyboard focus.
void TSpinButton::BtnMouseDown(TObject* sender, TMouseButton button, TShiftState, int32_t, int32_t) {
  if (button != mbLeft) return;
  SetFocusBtn(static_cast<TTimerSpeedButton*>(sender));
  // The edit it serves keeps the focus; a free spin button takes it itself.
  if (fFocusControl != nullptr && fFocusControl->TabStop() && fFocusControl->CanFocus() &&
      (!fFocusControl->HandleAllocated() || GetFocus() != fFocusControl->Handle()))
    fFocusControl->SetFocus();
  else if (TabStop() && HandleAllocated() && GetFocus() != Handle() && CanFocus())
    SetFocus();
}

// Any sender other than the up button counts as the down button.
void TSpinButton::BtnClick(TObject* sender) {
  if (sender == fUpButton) {
    if (fOnUpClick) fOnUpClick(this);
  } else if (fOnDownClick) {
    fOnDownClick(this);
  }
}

// DLGC_WANTARROWS keeps dialog navigation from taking the arrow keys; the focus messages only show
// or hide the rectangle, and these three messages are not passed on.
void TSpinButton::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
      fFocusedButton->SetTimeBtnState(fFocusedButton->TimeBtnState() + tbFocusRect);
      return;
    case WM_KILLFOCUS:
      fFocusedButton->SetTimeBtnState(fFocusedButton->TimeBtnState() - tbFocusRect);
      return;
    default: break;
  }
  TWinControl::DefaultHandler(m);
}

// -- TSpinEdit -------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {
  // With the edit as focus control, clicking the arrows leaves the keyboard focus in the edit.
  fButton = new TSpinButton(this);
  fButton->SetWidth(15);
  fButton->SetHeight(17);
  fButton->SetVisible(true);
  fButton->SetParent(this);
  fButton->SetFocusControl(this);
  fButton->SetOnUpClick(TNotifyEvent(this, &TSpinEdit::UpClick));
  fButton->SetOnDownClick(TNotifyEvent(this, &TSpinEdit::DownClick));
  SetText("0");
  fControlStyle -= csSetCaption;
}

// Reporting no children keeps the inner button out of the stream.
void TSpinEdit::GetChildren(const TGetChildProc&, TComponent*) {
  // The spin button belongs to the edit and is not streamed.
}

// Clamping applies only when MinValue and MaxValue differ. With 1..999, 0 becomes 1 and 1000
// becomes 999; with both at 0 any value passes.
int32_t TSpinEdit::CheckValue(int32_t value) const {
  if (fMaxValue != fMinValue) {
    if (value < fMinValue) return fMinValue;
    if (value > fMaxValue) return fMaxValue;
  }
  return value;
}

// Text that is not a whole number, including empty text, reads as MinValue.
int32_t TSpinEdit::Value() const {
  int32_t v;
  if (!TryStrToInt(Text(), v)) return fMinValue;
  return v;
}

void TSpinEdit::SetValue(int32_t value) { SetText(IntToStr(CheckValue(value))); }

// Accepts digits, signs, the decimal separator and control characters other than Enter. With the
// editor disabled, printable characters, backspace (8) and 127 are also refused.
bool TSpinEdit::IsValidChar(char32_t key) const {
  char decimal = FormatSettings().DecimalSeparator;
  bool result = key == static_cast<char32_t>(static_cast<unsigned char>(decimal)) || key == '+' || key == '-' ||
                (key >= '0' && key <= '9') || (key < 32 && key != '\r');
  if (!fEditorEnabled && result && (key >= 32 || key == 8 || key == 127)) result = false;
  return result;
}

// The step is clamped by SetValue: 998 plus an increment of 5 with MaxValue 999 gives 999.
void TSpinEdit::UpClick(TObject*) {
  if (ReadOnly())
    MessageBeep(0);
  else
    SetValue(Value() + fIncrement);
}

void TSpinEdit::DownClick(TObject*) {
  if (ReadOnly())
    MessageBeep(0);
  else
    SetValue(Value() - fIncrement);
}

// Arrow keys step the value before inherited handling; the guard covers OnChange handlers that
// free the edit.
void TSpinEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  if (key == VK_UP)
    UpClick(this);
  else if (key == VK_DOWN)
    DownClick(this);
  if (guard.Destroyed()) return;
  TCustomEdit::KeyDown(key, shift);
}

// A refused key is zeroed and beeps, and it never reaches the inherited handler.
void TSpinEdit::KeyPress(char32_t& key) {
  if (!IsValidChar(key)) {
    key = 0;
    MessageBeep(0);
  }
  if (key != 0) TCustomEdit::KeyPress(key);
}

void TSpinEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  // WS_CLIPCHILDREN keeps the edit's painting out of the area of the child spin button.
  params.Style |= WS_CLIPCHILDREN;
}

void TSpinEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  SetEditRect();
}

// The formatting rectangle ends 2 pixels left of the button so text does not run underneath it;
// EM_SETRECTNP changes it without redrawing.
void TSpinEdit::SetEditRect() {
  if (!HandleAllocated()) return;
  TRect r;
  Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  r.Right = ClientWidth() - fButton->Width() - 2;
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// Font height plus a quarter of it, four borders and 2 pixels: tmHeight 16 with a border of 1
// gives 16 + 4 + 4 + 2 = 26.
int32_t TSpinEdit::MinHeight() const {
  int32_t h = Font()->Instance().Metrics().tmHeight;
  return h + h / 4 + GetSystemMetrics(SM_CYBORDER) * 4 + 2;
}

void TSpinEdit::WMSize(TWMSize& message) {
  DispatchInherited(TSpinEdit::StaticClass(), message);
  // A too-small height is raised, and the resize that follows places the button on that pass.
  if (Height() < MinHeight()) {
    SetHeight(MinHeight());
    return;
  }
  if (fButton != nullptr) {
    // With Ctl3D the button sits 5 pixels inside the right edge, allowing for the sunken frame;
    // without it, it sits flush right from row 1.
    if (Ctl3D())
      fButton->SetBounds(Width() - fButton->Width() - 5, 0, fButton->Width(), Height() - 5);
    else
      fButton->SetBounds(Width() - fButton->Width(), 1, fButton->Width(), Height() - 3);
    SetEditRect();
  }
}

void TSpinEdit::WMPaste(TMessage& message) {
  // Clipboard edits obey the same rules as typing: nothing changes when the editor is disabled or
  // read-only.
  if (!fEditorEnabled || ReadOnly()) return;
  DispatchInherited(TSpinEdit::StaticClass(), message);
}

void TSpinEdit::WMCut(TMessage& message) {
  if (!fEditorEnabled || ReadOnly()) return;
  DispatchInherited(TSpinEdit::StaticClass(), message);
}

void TSpinEdit::CMExit(TMessage& message) {
  DispatchInherited(TSpinEdit::StaticClass(), message);
  // Out-of-range numbers are written back clamped when the focus leaves. Text that is no number
  // reads as MinValue, which passes the check, so it stays as typed.
  if (CheckValue(Value()) != Value()) SetValue(Value());
}

}  // namespace plat
