// The button window (press by mouse or Space, BN_CLICKED on release, the
// check state, the BM_ messages, the push, check box and radio looks and the
// owner-draw request) and the framework classes on it: TButton with
// Default, Cancel and ModalResult, TCustomCheckBox / TCheckBox and
// TRadioButton.
#include "platform/stdctrls/StdButtons.h"

#include <algorithm>

#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TButtonControl)
  b.Message(CM_ENABLEDCHANGED, &TButtonControl::CMEnabledChanged);
  // Enabled, text and font all feed into PaintPush and PaintCheck, so each of these changes passes
  // on to the inherited handling and then marks the whole button for repainting.
  b.Message(CM_TEXTCHANGED, &TButtonControl::CMTextChanged);
  b.Message(CM_FONTCHANGED, &TButtonControl::CMFontChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TButton)
  b.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  for (const char* name : {"Caption"}) b.Publish(name);
  b.Prop("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  for (const char* name : {"DragCursor", "DragMode", "Enabled", "Font"}) b.Publish(name);
  b.Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  for (const char* name :
       {"ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick",
        "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
        "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  // TabStop is listed a second time to give it a default of true, matching the SetTabStop(true) in
  // the constructor.
  b.Publish("TabStop").Default(true);
  b.Message(CN_COMMAND, &TButton::CNCommand);
  b.Message(CM_DIALOGKEY, &TButton::CMDialogKey);
  b.Message(CM_DIALOGCHAR, &TButton::CMDialogChar);
  b.Message(CM_FOCUSCHANGED, &TButton::CMFocusChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomCheckBox)
  b.Declare("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(taRightJustify);
  b.Declare("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
  b.Declare("Checked", &TCustomCheckBox::GetChecked, &TCustomCheckBox::SetChecked).Default(false);
  b.Declare("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
  b.Message(CN_COMMAND, &TCustomCheckBox::CNCommand);
  b.Message(CM_DIALOGCHAR, &TCustomCheckBox::CMDialogChar);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCheckBox)
  for (const char* name :
       {"Alignment", "AllowGrayed", "Caption", "Checked", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled",
        "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "State",
        "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
        "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

KIV_BEGIN_CLASS(TRadioButton)
  b.Prop("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
  b.Publish("Caption");
  b.Prop("Checked", &TRadioButton::GetChecked, &TRadioButton::SetChecked).Default(false);
  // TRadioButton gives TabStop no default of true: its constructor does not set TabStop, and
  // SetChecked makes a radio button a tab stop only while it is checked.
  for (const char* name :
       {"Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick",
        "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
        "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  b.Message(CN_COMMAND, &TRadioButton::CNCommand);
  b.Message(CM_DIALOGCHAR, &TRadioButton::CMDialogChar);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TButtonControl: the button window.

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

void TButtonControl::CreateWindowHandle(const TCreateParams& params) {
  fStyle = params.Style;
  TWinControl::CreateWindowHandle(params);
}

// With a window, the live style is read, so a BM_SETSTYLE change shows at once; without one, the
// creation parameters are built again and masked. For example, a TButton with Default set and no
// window yields BS_DEFPUSHBUTTON.
uint32_t TButtonControl::ButtonType() const {
  if (HandleAllocated()) return static_cast<uint32_t>(GetWindowLong(const_cast<TButtonControl*>(this)->Handle(), GWL_STYLE)) & BS_TYPEMASK;
  TCreateParams params;
  const_cast<TButtonControl*>(this)->CreateParamsForMetrics(params);
  return params.Style & BS_TYPEMASK;
}

// Both setters return early on an unchanged value, so repeated mouse moves inside a held button
// cause no extra painting.
void TButtonControl::SetCheckState(uint32_t value) {
  if (fCheck == value) return;
  fCheck = value;
  Invalidate();
}

void TButtonControl::SetPressed(bool value) {
  if (fPressed == value) return;
  fPressed = value;
  Repaint();
}

void TButtonControl::ReleaseButton(bool click) {
  // wasPressed is read before SetPressed(false) clears it. A release after the pointer was dragged
  // off the button finds fPressed false, so it gives no click and no check change.
  bool wasPressed = fPressed;
  fTracking = false;
  fSpaceDown = false;
  SetPressed(false);
  if (!click || !wasPressed) return;
  // Only the auto types change their own check state, and BS_AUTO3STATE cycles from unchecked to
  // checked to indeterminate and back. The plain types leave the check to whoever handles
  // BN_CLICKED, which is then sent for every type.
  switch (ButtonType()) {
    case BS_AUTOCHECKBOX: SetCheckState(fCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case BS_AUTO3STATE:
      SetCheckState(fCheck == BST_UNCHECKED ? BST_CHECKED : fCheck == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED);
      break;
    case BS_AUTORADIOBUTTON: SetCheckState(BST_CHECKED); break;
    default: break;
  }
  stdctrls::NotifyParent(this, BN_CLICKED);
}

void TButtonControl::WndProc(TMessage& message) {
  // A press first moves the focus to the button; while the focus arrives
  // that way, a change of the check state fires no Click.
  if ((message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) && !Designing() && !Focused() &&
      HandleAllocated()) {
    // SetFocus can run enter and exit handlers that free this control, and the guard stops the
    // code before it touches any member after that.
    TObjectGuard guard(this);
    fClicksDisabled = true;
    plat::SetFocus(Handle());
    if (guard.Destroyed()) return;
    fClicksDisabled = false;
    // If the focus went elsewhere, the press is dropped: the message never reaches
    // TWinControl::WndProc, so no capture and no pressed look start.
    if (!Focused()) return;
  }
  TWinControl::WndProc(message);
}

void TButtonControl::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!HandleAllocated()) break;
      uint32_t type = ButtonType();
      // A double click on a radio or owner-draw button first sends BN_DOUBLECLICKED. A false
      // result from NotifyParent, or the control being freed, ends the handling with no press.
      // Other types treat the second click as a new press.
      if (m.Msg == WM_LBUTTONDBLCLK && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW)) {
        TObjectGuard guard(this);
        if (!stdctrls::NotifyParent(this, BN_DOUBLECLICKED) || guard.Destroyed()) return;
      }
      // The capture keeps mouse moves and the release coming here even outside the button, so the
      // pressed look can follow the pointer.
      SetCapture(Handle());
      fTracking = true;
      SetPressed(true);
      return;
    }
    case WM_MOUSEMOVE:
      // Dragging off the button shows it raised and dragging back shows it pressed again;
      // fTracking stays set throughout.
      if (fTracking) SetPressed(PtInRect(ClientRect(), {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}));
      return;
    case WM_LBUTTONUP:
      if (fTracking) {
        if (GetCapture() == Handle()) ReleaseCapture();
        ReleaseButton(PtInRect(ClientRect(), {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}));
      }
      return;
    case WM_CANCELMODE:
      // A cancelled press drops the button with no click, and the inherited handling still runs
      // afterwards.
      if (fTracking || fSpaceDown) {
        if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
        ReleaseButton(false);
      }
      TWinControl::DefaultHandler(m);
      return;
    case WM_KEYDOWN:
      // Space is ignored while the mouse holds the button, and other keys fall through to the
      // inherited handling.
      if (m.WParam == VK_SPACE && !fTracking) {
        // Auto-repeat of a key that is held does not press again.
        if (!fSpaceDown) {
          fSpaceDown = true;
          SetPressed(true);
        }
        return;
      }
      break;
    case WM_KEYUP:
      // Only a Space press that started here releases with a click; a key-up with no matching
      // key-down goes to the inherited handling.
      if (m.WParam == VK_SPACE && fSpaceDown) {
        ReleaseButton(true);
        return;
      }
      break;
    case WM_SETFOCUS: {
      Invalidate();
      // GetKeyState is negative while the left button is down, so a mouse press or capture skips
      // this path and leaves the click to the release. A plain BS_RADIOBUTTON only notifies, and
      // TRadioButton then checks itself from CNCommand.
      uint32_t type = ButtonType();
      // A radio button reached by the keyboard checks itself.
      if ((type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) && fCheck != BST_CHECKED &&
          GetKeyState(VK_LBUTTON) >= 0 && GetCapture() != Handle()) {
        if (type == BS_AUTORADIOBUTTON) SetCheckState(BST_CHECKED);
        stdctrls::NotifyParent(this, BN_CLICKED);
      }
      return;
    }
    case WM_KILLFOCUS:
      // Losing focus while Space holds the button drops the press with no click; a mouse press is
      // left to its capture.
      if (fSpaceDown) ReleaseButton(false);
      Invalidate();
      return;
    case WM_GETDLGCODE: {
      uint32_t type = ButtonType();
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
        m.Result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      else if (type == BS_DEFPUSHBUTTON)
        m.Result = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        m.Result = DLGC_BUTTON | DLGC_RADIOBUTTON;
      else
        m.Result = DLGC_BUTTON;
      return;
    }
    case BM_GETCHECK:
      m.Result = static_cast<LRESULT>(fCheck);
      return;
    case BM_SETCHECK:
      // Only the checked and indeterminate bits are kept, so BST_PUSHED or BST_FOCUS in the value
      // are dropped. Setting the check this way sends no BN_CLICKED, so TCustomCheckBox::SetState
      // does not start a toggle through it.
      SetCheckState(static_cast<uint32_t>(m.WParam) & (BST_CHECKED | BST_INDETERMINATE));
      return;
    case BM_GETSTATE:
      m.Result = static_cast<LRESULT>(fCheck | (fPressed ? BST_PUSHED : 0) | (Focused() ? BST_FOCUS : 0));
      return;
    case BM_SETSTATE:
      SetPressed(m.WParam != 0);
      return;
    case BM_SETSTYLE:
      if (HandleAllocated()) {
        auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
        // The low 16 bits of the style are replaced by the new button style, while the higher
        // window-style bits are kept. A nonzero LParam asks for a repaint, which is what
        // TButton::SetButtonStyle sends.
        style = (style & ~0xFFFFu) | (static_cast<uint32_t>(m.WParam) & 0xFFFFu);
        SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(style));
        if (m.LParam != 0) Invalidate();
      }
      return;
    case BM_CLICK: {
      // A disabled button ignores BM_CLICK. fPressed is set directly, without painting, so the
      // wasPressed check in ReleaseButton passes and the message gives the same check change and
      // BN_CLICKED as a mouse click.
      if (!Enabled()) return;
      fPressed = true;
      ReleaseButton(true);
      return;
    }
    default:
      break;
  }
  TWinControl::DefaultHandler(m);
}

void TButtonControl::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TButtonControl::StaticClass(), message);
  Invalidate();
}

void TButtonControl::CMTextChanged(TMessage& message) {
  DispatchInherited(TButtonControl::StaticClass(), message);
  Invalidate();
}

void TButtonControl::CMFontChanged(TMessage& message) {
  DispatchInherited(TButtonControl::StaticClass(), message);
  Invalidate();
}

// -- Painting ----------------------------------------------------------------------------

void TButtonControl::PaintWindow(HDC dc) {
  // An owner-draw button paints nothing itself: the parent gets a draw request carrying the
  // pressed, focus, disabled and checked states.
  if (ButtonType() == BS_OWNERDRAW) {
    uint32_t state = (fPressed ? ODS_SELECTED : 0) | (Focused() ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED) |
                     ((fCheck & BST_CHECKED) ? ODS_CHECKED : 0);
    stdctrls::SendDrawItem(this, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, dc, ClientRect(), 0);
    return;
  }
  TDCCanvas canvas(dc);
  PaintButton(canvas);
}

void TButtonControl::PaintButton(TCanvas& canvas) {
  switch (ButtonType()) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_USERBUTTON: PaintPush(canvas); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: PaintCheck(canvas, true); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: PaintCheck(canvas, false); break;
    default:
      canvas.Brush()->SetColor(Color());
      canvas.FillRect(ClientRect());
      break;
  }
}

void TButtonControl::PaintPush(TCanvas& c) {
  TRect r = ClientRect();
  bool focused = Focused();
  bool isDefault = ButtonType() == BS_DEFPUSHBUTTON;
  c.Brush()->SetColor(clBtnFace);
  c.Brush()->SetStyle(bsSolid);
  c.FillRect(r);
  c.Pen()->SetWidth(1);
  c.Pen()->SetStyle(psSolid);
  // A focused button gets the same dark frame as the default one, and the face then shrinks by one
  // pixel on each side.
  if (isDefault || focused) {
    // The default button has a frame of its own around the face.
    c.Pen()->SetColor(clWindowFrame);
    c.Brush()->SetStyle(bsClear);
    c.Rectangle(r);
    InflateRect(r, -1, -1);
  }
  // While pressed, the face is drawn flat with a shadow outline instead of raised.
  if (fPressed) {
    c.Pen()->SetColor(clBtnShadow);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.Rectangle(r);
  } else {
    stdctrls::DrawButtonFace(c, r, false);
  }
  TRect text = ClientRect();
  // The caption uses the full client area rather than the shrunk face, and it moves one pixel
  // right and down while pressed.
  if (fPressed) OffsetRect(text, 1, 1);
  c.Font()->Assign(Font());
  c.Brush()->SetStyle(bsClear);
  c.SetBkMode(TRANSPARENT);
  uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (Enabled())
    c.DrawText(Caption(), text, format);
  else
    stdctrls::DrawDisabledText(c, Caption(), text, format);
  if (focused) {
    TRect f = ClientRect();
    // The focus rectangle sits four pixels inside the client edge; on the default 75 by 25 button
    // it runs from 4,4 to 71,21.
    InflateRect(f, -4, -4);
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.Font()->SetColor(clBtnText);
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(f);
  }
}

void TButtonControl::PaintCheck(TCanvas& c, bool radio) {
  TRect client = ClientRect();
  c.Brush()->SetStyle(bsSolid);
  c.Brush()->SetColor(Color());
  c.FillRect(client);
  const int32_t box = 13;
  bool leftText = HandleAllocated() ? (GetWindowLong(Handle(), GWL_STYLE) & BS_LEFTTEXT) != 0 : false;
  // The 13-pixel box is centred vertically, so a client height of 17 gives a top of 2. With
  // BS_LEFTTEXT, the box sits at the right edge and the caption lies to its left.
  int32_t top = (client.Height() - box) / 2;
  int32_t left = leftText ? client.Right - box : 0;
  TRect b{left, top, left + box, top + box};
  bool enabled = Enabled();
  bool grayed = (fCheck & BST_INDETERMINATE) != 0;
  // The well takes the button face colour while disabled, pressed or grayed, and the mark takes
  // the shadow colour while disabled or grayed.
  TColor well = !enabled || fPressed || grayed ? clBtnFace : clWindow;
  TColor mark = !enabled || grayed ? clBtnShadow : clWindowText;
  c.Pen()->SetWidth(1);
  c.Pen()->SetStyle(psSolid);
  if (radio) {
    TRect o{b.Left, b.Top, b.Left + 12, b.Top + 12};
    c.Brush()->SetColor(well);
    c.Pen()->SetColor(well);
    c.Ellipse(o.Left + 2, o.Top + 2, o.Right - 2, o.Bottom - 2);
    // Outer ring: shadow above and left, highlight below and right; inner ring darker and lighter.
    auto ring = [&c](TRect r, TColor topLeft, TColor bottomRight) {
      c.Pen()->SetColor(topLeft);
      // Arc draws counter-clockwise from the start point to the end point, so the first call
      // covers the upper-left half of the circle and the second the lower-right half.
      c.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Right, r.Top, r.Left, r.Bottom);
      c.Pen()->SetColor(bottomRight);
      c.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Bottom, r.Right, r.Top);
    };
    ring(o, clBtnShadow, clBtnHighlight);
    ring({o.Left + 1, o.Top + 1, o.Right - 1, o.Bottom - 1}, cl3DDkShadow, cl3DLight);
    if (fCheck & BST_CHECKED) {
      c.Brush()->SetColor(mark);
      c.Pen()->SetColor(mark);
      c.Ellipse(o.Left + 4, o.Top + 4, o.Left + 8, o.Top + 8);
    }
  } else {
    TRect r = b;
    // BF_ADJUST shrinks r to the inside of the sunken edge, so only the interior gets the well
    // colour.
    c.DrawEdge(r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c.Brush()->SetColor(well);
    c.FillRect(r);
    // The grayed state draws the same tick as the checked state, in the mark colour chosen above.
    if (fCheck & (BST_CHECKED | BST_INDETERMINATE)) {
      c.Pen()->SetColor(mark);
      // Three strokes one pixel apart give a tick three pixels thick, running from (3,5) down to
      // (5,7) and up to (10,2) relative to the box.
      for (int32_t i = 0; i < 3; ++i) {
        c.MoveTo(b.Left + 3, b.Top + 5 + i);
        c.LineTo(b.Left + 5, b.Top + 7 + i);
        c.LineTo(b.Left + 10, b.Top + 2 + i);
      }
    }
  }
  // The caption beside the box, with the focus rectangle around it.
  c.Font()->Assign(Font());
  c.Brush()->SetStyle(bsClear);
  c.SetBkMode(TRANSPARENT);
  TRect text = leftText ? TRect{client.Left, client.Top, b.Left - 4, client.Bottom}
                        : TRect{b.Right + 4, client.Top, client.Right, client.Bottom};
  uint32_t format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
  std::string caption = Caption();
  if (enabled)
    c.DrawText(caption, text, format);
  else
    stdctrls::DrawDisabledText(c, caption, text, format);
  if (Focused() && !caption.empty()) {
    TRect calc = text;
    // DT_CALCRECT only measures, filling calc with the caption's size. The focus rectangle then
    // rings the text by one pixel, centred vertically and no wider than the text area; a text
    // height of 13 in a 17-pixel area puts its top at 1.
    c.DrawText(caption, calc, format | DT_CALCRECT);
    int32_t h = calc.Height();
    TRect f{text.Left - 1, text.Top + (text.Height() - h) / 2 - 1, std::min(text.Right, calc.Right) + 1, 0};
    f.Bottom = f.Top + h + 2;
    c.SetTextColor(clBlack);
    c.SetBkColor(clWhite);
    c.DrawFocusRect(f);
  }
}

// ---------------------------------------------------------------------------
// TButton.

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csOpaque, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool value) {
  if (fDefault == value) return;
  fDefault = value;
  // Without a window the flag is enough, because CreateParams and CreateWnd read it. With a
  // window, the form is asked to repeat the focus change for its active control, so CMFocusChanged
  // can work out again which button Enter presses.
  if (HandleAllocated()) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr) form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
  }
}

void TButton::Click() {
  TCustomForm* form = GetParentForm(this);
  // The form's ModalResult is set before the inherited Click runs, even when the button's value is
  // mrNone; without a parent form, only the click happens.
  if (form != nullptr) form->SetModalResult(fModalResult);
  TButtonControl::Click();
}

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= fDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  fActive = fDefault;
}

void TButton::SetButtonStyle(bool isDefault) {
  if (!HandleAllocated()) return;
  uint32_t style = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // BM_SETSTYLE is sent only when the type really changes, so focus moves that keep the style
  // cause no repaint.
  if ((static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE)) & BS_TYPEMASK) != style)
    SendMessage(Handle(), BM_SETSTYLE, style, 1);
}

void TButton::CNCommand(TWMCommand& message) {
  if (message.NotifyCode() == BN_CLICKED) Click();
}

void TButton::CMDialogKey(TWMKey& message) {
  uint16_t key = message.CharCode();
  // Enter presses the active button and Escape the Cancel button, but only with no shift-state
  // keys held and only if the button can take focus; Result 1 marks the key as used.
  if (((key == VK_RETURN && fActive) || (key == VK_ESCAPE && fCancel)) &&
      KeyDataToShiftState(message.KeyData()).Empty() && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  DispatchInherited(TButton::StaticClass(), message);
}

void TButton::CMDialogChar(TWMKey& message) {
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  DispatchInherited(TButton::StaticClass(), message);
}

void TButton::CMFocusChanged(TCMFocusChanged& message) {
  // If the newly focused control is a button, that button alone is active; otherwise the default
  // button is. For example, moving focus from a button to an edit makes the Default button the one
  // Enter presses again.
  if (auto* button = ObjectCast<TButton>(message.Sender()))
    fActive = button == this;
  else
    fActive = fDefault;
  SetButtonStyle(fActive);
  DispatchInherited(TButton::StaticClass(), message);
}

// ---------------------------------------------------------------------------
// TCustomCheckBox.

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  // BS_LEFTTEXT is set only in CreateParams, so the window must be recreated for a new alignment
  // to show.
  RecreateWnd();
}

void TCustomCheckBox::SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }

void TCustomCheckBox::SetState(TCheckBoxState value) {
  if (fState == value) return;
  fState = value;
  // The window learns the state through BM_SETCHECK, which sends no BN_CLICKED. Click then runs
  // here unless the focus is just arriving from a mouse press.
  if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(fState), 0);
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (fState) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, the box
    // only switches between unchecked and checked.
    case cbUnchecked: SetState(fAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Click() {
  // Changed can run handlers that free the box, and the guard stops the inherited Click from
  // running on a freed object.
  TObjectGuard guard(this);
  TControl::Changed();
  if (guard.Destroyed()) return;
  TButtonControl::Click();
}

void TCustomCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // BS_3STATE is a non-auto type, so ReleaseButton leaves the check alone. The state changes only
  // through Toggle or SetState, which update fState and the window together.
  params.Style |= BS_3STATE | (fAlignment == taLeftJustify ? BS_LEFTTEXT : 0);
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // The new window starts unchecked, so the stored state is pushed to it, which sends no
  // BN_CLICKED.
  SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(fState), 0);
}

void TCustomCheckBox::CNCommand(TWMCommand& message) {
  if (message.NotifyCode() == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TWMKey& message) {
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && CanFocus()) {
    // The box takes the focus first and toggles only if the focus really arrived; the character
    // counts as used either way.
    TObjectGuard guard(this);
    SetFocus();
    if (guard.Destroyed()) return;
    if (Focused()) Toggle();
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomCheckBox::StaticClass(), message);
}

// ---------------------------------------------------------------------------
// TRadioButton.

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
  fControlStyle = {csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetAlignment(TAlignment value) {
  if (fAlignment == value) return;
  fAlignment = value;
  RecreateWnd();
}

void TRadioButton::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  // Only the checked button of a group is a tab stop.
  SetTabStop(value);
  if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!value) return;
  TObjectGuard guard(this);
  if (Parent() != nullptr) {
    // Every other radio button with the same parent belongs to one group. They are all collected
    // first and then unchecked in a second pass.
    std::vector<TRadioButton*> siblings;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* sibling = ObjectCast<TRadioButton>(Parent()->Controls(i)); sibling != nullptr && sibling != this)
        siblings.push_back(sibling);
    for (TRadioButton* sibling : siblings) {
      // Unchecking returns right after the window update, so the recursion goes one level deep and
      // fires no Changed or Click for the siblings.
      sibling->SetChecked(false);
      if (guard.Destroyed()) return;
    }
  }
  TControl::Changed();
  if (guard.Destroyed()) return;
  // Only checking fires Changed and Click, and the click is held back while the focus arrives from
  // a mouse press.
  if (!ClicksDisabled()) Click();
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  // BS_RADIOBUTTON is a non-auto type, so ReleaseButton never checks it; the button is checked
  // instead when CNCommand turns BN_CLICKED into SetChecked(true).
  params.Style |= BS_RADIOBUTTON | (fAlignment == taLeftJustify ? BS_LEFTTEXT : 0);
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessage(Handle(), BM_SETCHECK, fChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::CNCommand(TWMCommand& message) {
  switch (message.NotifyCode()) {
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
    default: break;
  }
}

void TRadioButton::CMDialogChar(TWMKey& message) {
  if (IsAccel(static_cast<char32_t>(message.CharCode()), Caption()) && CanFocus()) {
    // The accelerator only moves the focus. The check comes from the WM_SETFOCUS handling in
    // DefaultHandler, which sends BN_CLICKED for an unchecked radio button reached this way.
    SetFocus();
    message.Result = 1;
    return;
  }
  DispatchInherited(TRadioButton::StaticClass(), message);
}

}  // namespace plat
