// TCustomEdit / TEdit: the framework side (properties, OnChange through
// EN_CHANGE, AutoSelect, AutoSize) and the edit window (the EM_ messages,
// keys, mouse selection, clipboard, scrolling and painting), on top of the
// shared editing engine. TCustomMemo builds on it in StdMemo.cpp.
#include "platform/stdctrls/StdEdit.h"

#include <algorithm>
#include <cstring>

#include "platform/stdctrls/EditEngine.h"
#include "platform/stdctrls/StdCtrlsPrivate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace plat {

using stdctrls::TEditEngine;

// Registers TCustomEdit's properties with their getter, setter and stored default, and routes each
// listed framework or window message to its handler method below.
KIV_BEGIN_CLASS(TCustomEdit)
  b.Declare("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
  b.Declare("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize).Default(true);
  b.Declare("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  b.Declare("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  b.Declare("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true);
  b.Declare("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  b.Declare("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(false);
  b.Declare("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default('\0');
  b.Declare("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false);
  b.Declare("OnChange", &TCustomEdit::OnChange, &TCustomEdit::SetOnChange);
  b.Message(CN_COMMAND, &TCustomEdit::CNCommand);
  b.Message(CM_ENTER, &TCustomEdit::CMEnter);
  b.Message(CM_FONTCHANGED, &TCustomEdit::CMFontChanged);
  b.Message(CM_CTL3DCHANGED, &TCustomEdit::CMCtl3DChanged);
  b.Message(CM_ENABLEDCHANGED, &TCustomEdit::CMEnabledChanged);
  b.Message(CM_COLORCHANGED, &TCustomEdit::CMColorChanged);
  b.Message(WM_ERASEBKGND, &TCustomEdit::WMEraseBkgnd);
KIV_END_CLASS

KIV_BEGIN_CLASS(TEdit)
  for (const char* name :
       {"AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled",
        "Font", "HideSelection", "MaxLength", "OEMConvert", "ParentColor", "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PasswordChar", "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Text",
        "Visible", "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
        "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"})
    b.Publish(name);
  // These two are published again after the loop so they carry defaults that match the
  // constructor's SetParentColor(false) and SetTabStop(true).
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
KIV_END_CLASS

namespace {

// Keeps the low 32 bits of the pointer-sized parameter as a signed value, so an all-ones WPARAM
// reads as -1 on both 32-bit and 64-bit builds.
int32_t SignedParam(uintptr_t v) { return static_cast<int32_t>(static_cast<intptr_t>(v)); }

}  // namespace

// -- Construction -----------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner), fEngine(std::make_unique<TEditEngine>(false)) {
  // csFixedHeight is on from the start; UpdateHeight later adds or removes it depending on
  // AutoSize and BorderStyle.
  fControlStyle = {csCaptureMouse, csDesignInteractive, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  // The 25-pixel height is only a starting value: AdjustHeight below replaces it with one derived
  // from the font.
  SetBounds(0, 0, 121, 25);
  SetTabStop(true);
  SetParentColor(false);
  // The engine needs the font before any format rect is set, because ApplyDefaultRect reads its
  // LineHeight.
  fEngine->SetFont(Font());
  AdjustHeight();
}

// Defined in this file, where EditEngine.h makes TEditEngine a complete type, as destroying the
// std::unique_ptr member requires.
TCustomEdit::~TCustomEdit() = default;

// Const getters reach the engine through here, so any pending style change is pushed into the
// engine before a value is read. The flag is cleared first, so a nested Engine() call during
// ApplyStyle returns the engine instead of applying the style again.
TEditEngine& TCustomEdit::Engine() const {
  if (fStyleDirty) {
    fStyleDirty = false;
    auto* self = const_cast<TCustomEdit*>(this);
    uint32_t style;
    if (HandleAllocated()) {
      // With a window, the live GWL_STYLE is used, so bits changed through SetWindowLong take
      // effect too.
      style = static_cast<uint32_t>(GetWindowLong(self->Handle(), GWL_STYLE));
    } else {
      // Without a window, the style the window would be created with is rebuilt, so properties
      // still reach the engine before any handle exists.
      TCreateParams params;
      self->CreateParamsForMetrics(params);
      style = params.Style;
    }
    self->ApplyStyle(style);
  }
  return *fEngine;
}

// Only marks the style stale; the next Engine() call applies it.
void TCustomEdit::StyleChanged() {
  fStyleDirty = true;
  Invalidate();
}

// Maps window style bits, together with the password, read-only and max-length fields, onto the
// engine's settings.
void TCustomEdit::ApplyStyle(uint32_t style) {
  TEditEngine& e = *fEngine;
  bool multi = (style & ES_MULTILINE) != 0;
  e.SetMultiLine(multi);
  // A multi-line edit wraps its lines when it scrolls neither automatically
  // nor with a horizontal bar.
  e.SetWordWrap(multi && !(style & ES_AUTOHSCROLL) && !(style & WS_HSCROLL));
  // Single-line text is always left-justified; in a multi-line edit ES_RIGHT wins over ES_CENTER.
  e.SetAlignment(!multi ? taLeftJustify : (style & ES_RIGHT) ? taRightJustify : (style & ES_CENTER) ? taCenter
                                                                                                     : taLeftJustify);
  // Going through unsigned char keeps characters above 127 from turning into negative,
  // sign-extended code points.
  char32_t password = static_cast<unsigned char>(fPasswordChar);
  if ((style & ES_PASSWORD) && password == 0) password = '*';
  // Either source turns masking on. ES_PASSWORD with no PasswordChar masks with '*', a
  // PasswordChar of '#' without the bit masks with '#', and with neither the engine gets 0.
  e.SetPasswordChar((style & ES_PASSWORD) || fPasswordChar != '\0' ? password : 0);
  e.SetReadOnly((style & ES_READONLY) != 0 || fReadOnly);
  // The engine's codes are 1 for upper case, 2 for lower case and 0 for none; ES_UPPERCASE wins if
  // both bits are set.
  e.SetCharCase((style & ES_UPPERCASE) ? 1 : (style & ES_LOWERCASE) ? 2 : 0);
  // A MaxLength of zero or below is passed as 0.
  e.SetMaxLength(fMaxLength > 0 ? static_cast<size_t>(fMaxLength) : 0);
  e.SetFont(Font());
  // Runs after the font is set because the default rect depends on the line height.
  ApplyDefaultRect();
}

// Insets the text one pixel from each side of the client area. A single-line edit also drops one
// pixel from the top when it has room: a client 21 high with a line height of 16 gives 21 > 17, so
// Top becomes 1.
void TCustomEdit::ApplyDefaultRect() {
  // A rect set through EM_SETRECT stays until WM_SIZE, CreateWnd or an EM_SETRECT with no rect
  // clears fCustomRect.
  if (fCustomRect) return;
  TRect c = ClientRect();
  int32_t lh = fEngine->LineHeight();
  TRect r{c.Left + 1, c.Top, c.Right - 1, c.Bottom};
  if (!fEngine->MultiLine() && c.Height() > lh + 1) r.Top += 1;
  fEngine->SetFormatRect(r);
}

// -- Properties ----------------------------------------------------------------------

void TCustomEdit::SetAutoSize(bool value) {
  if (fAutoSize == value) return;
  fAutoSize = value;
  UpdateHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  // UpdateHeight runs before the window is rebuilt so the new window is created at the new height.
  UpdateHeight();
  // Marked dirty so the engine reads the style bits of the rebuilt window.
  fStyleDirty = true;
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  if (fCharCase == value) return;
  fCharCase = value;
  fStyleDirty = true;
  RecreateWnd();
  // Applies the new case at once; if no window exists at that point, Engine() takes the style from
  // CreateParamsForMetrics.
  Engine();
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool value) {
  if (fHideSelection == value) return;
  fHideSelection = value;
  fStyleDirty = true;
  RecreateWnd();
  Invalidate();
}

void TCustomEdit::SetMaxLength(int32_t value) {
  if (fMaxLength == value) return;
  fMaxLength = value;
  // The field is stored first, because CreateWnd sends this value again to every new window.
  DoSetMaxLength(value);
}

// Negative lengths are clamped to 0 before EM_LIMITTEXT passes them to the engine.
void TCustomEdit::DoSetMaxLength(int32_t value) { Perform(EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, value)), 0); }

void TCustomEdit::SetOEMConvert(bool value) {
  if (fOEMConvert == value) return;
  fOEMConvert = value;
  fStyleDirty = true;
  RecreateWnd();
}

void TCustomEdit::SetPasswordChar(char value) {
  if (fPasswordChar == value) return;
  fPasswordChar = value;
  // Goes through EM_SETPASSWORDCHAR so both the engine and the ES_PASSWORD style bit change. The
  // unsigned char cast keeps high characters from being sign-extended.
  Perform(EM_SETPASSWORDCHAR, static_cast<unsigned char>(value), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  // EM_SETREADONLY updates both the engine and the ES_READONLY bit, so a later style re-sync keeps
  // the change.
  Perform(EM_SETREADONLY, value ? 1 : 0, 0);
}

// Goes through Engine(), so any pending style sync happens before the flag is read.
bool TCustomEdit::Modified() const { return Engine().Modified(); }

void TCustomEdit::SetModified(bool value) { Perform(EM_SETMODIFY, value ? 1 : 0, 0); }

int32_t TCustomEdit::SelStart() const { return static_cast<int32_t>(Engine().SelStart()); }

void TCustomEdit::SetSelStart(int32_t value) {
  // A negative value reaches EM_SETSEL as -1, which collapses the selection at the current caret.
  // EM_SCROLLCARET then brings the caret into view.
  Perform(EM_SETSEL, static_cast<WPARAM>(value), static_cast<LPARAM>(value));
  Perform(EM_SCROLLCARET, 0, 0);
}

int32_t TCustomEdit::SelLength() const { return static_cast<int32_t>(Engine().SelLength()); }

void TCustomEdit::SetSelLength(int32_t value) {
  int32_t start = SelStart();
  // Keeps the start and moves only the end. Start 3 with length 4 selects 3..7; a negative length
  // gives 3..3.
  Perform(EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + std::max(0, value)));
  Perform(EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::SelText() const { return Engine().SelText(); }

void TCustomEdit::SetSelText(const std::string& value) {
  Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

bool TCustomEdit::CanUndo() const { return Engine().CanUndo(); }

// Goes through WM_SETTEXT rather than the engine, so EN_CHANGE and OnChange fire.
void TCustomEdit::Clear() { Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")); }
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }
void TCustomEdit::Undo() { Perform(WM_UNDO, 0, 0); }
void TCustomEdit::ClearUndo() { Perform(EM_EMPTYUNDOBUFFER, 0, 0); }
// An end of -1 means the end of the text, so this selects everything.
void TCustomEdit::SelectAll() { Perform(EM_SETSEL, 0, -1); }

// Copies at most size-1 bytes without splitting a code point, then writes the terminating NUL, and
// returns the bytes copied. For "aéb" (é is two bytes), size 3 leaves room for 2 bytes, so only
// "a" fits and 1 is returned.
int32_t TCustomEdit::GetSelTextBuf(char* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return 0;
  std::string s = SelText();
  size_t n = stdctrls::FitUtf8(s, static_cast<size_t>(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

// A null buffer replaces the selection with nothing.
void TCustomEdit::SetSelTextBuf(const char* buffer) { Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(buffer ? buffer : "")); }

// Reads the engine directly, so no pending style sync happens here.
std::string TCustomEdit::GetText() const { return fEngine->Text(); }

// -- Height ----------------------------------------------------------------------------

void TCustomEdit::AdjustHeight() {
  // Font height plus four border widths per side with Ctl3D, or three without. A tmHeight of 16
  // with an SM_CYBORDER of 1 under Ctl3D gives 24.
  int32_t th = Font()->Instance().Metrics().tmHeight;
  int32_t extra = (Ctl3D() ? 8 : 6) * GetSystemMetrics(SM_CYBORDER);
  SetHeight(th + extra);
}

void TCustomEdit::UpdateHeight() {
  // The height is fixed to the font only when AutoSize is on and there is a single border;
  // otherwise the user may size it freely.
  if (fAutoSize && fBorderStyle == bsSingle) {
    fControlStyle += csFixedHeight;
    AdjustHeight();
  } else {
    fControlStyle -= csFixedHeight;
  }
}

// -- Window lifecycle ---------------------------------------------------------------------

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The new window starts with the engine's text, so rebuilding the window keeps what was typed.
  params.Caption = fEngine->Text();
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (fBorderStyle == bsSingle) params.Style |= WS_BORDER;
  if (fPasswordChar != '\0') params.Style |= ES_PASSWORD;
  if (fReadOnly) params.Style |= ES_READONLY;
  if (fCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (fCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
  if (!fHideSelection) params.Style |= ES_NOHIDESEL;
  if (fOEMConvert) params.Style |= ES_OEMCONVERT;
  // Under Ctl3D the single border becomes a sunken client edge instead of a flat WS_BORDER.
  if (Ctl3D() && fBorderStyle == bsSingle) {
    params.Style &= ~WS_BORDER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

// fCreating stops EN_CHANGE, both here and in CNCommand, while the base class creates the window
// and sets its caption. The catch clears the flag before rethrowing, so a failed creation does not
// leave notifications off.
void TCustomEdit::CreateWnd() {
  fCreating = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    fCreating = false;
    throw;
  }
  fCreating = false;
  // A new window starts with the default format rect, and its style is re-read through the
  // Engine() call that follows.
  fCustomRect = false;
  fStyleDirty = true;
  Engine();
  // Sent after the style sync, so the max length set through EM_LIMITTEXT is the last value the
  // engine sees.
  DoSetMaxLength(fMaxLength);
  UpdateScrollBars();
  UpdateHeight();
}

void TCustomEdit::DestroyWnd() {
  // A drag that was in progress cannot continue into a new window.
  fMouseSelecting = false;
  TWinControl::DestroyWnd();
}

// -- Framework messages -------------------------------------------------------------

void TCustomEdit::Change() {
  // Changed may free the control, so OnChange runs only if the guard shows it is still alive.
  TObjectGuard guard(this);
  TControl::Changed();
  if (guard.Destroyed()) return;
  if (fOnChange) fOnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& message) {
  // The parent reflects the EN_CHANGE that NotifyChange sent back here as CN_COMMAND.
  if (message.NotifyCode() == EN_CHANGE && !fCreating) Change();
}

void TCustomEdit::CMEnter(TMessage& message) {
  // AutoSelect only selects all in a single-line edit, and not when focus comes from a left-button
  // press, so a click can still place the caret.
  if (fAutoSelect && !fControlState.Contains(csLButtonDown) && !Engine().MultiLine()) SelectAll();
  DispatchInherited(TCustomEdit::StaticClass(), message);
}

// The inherited handler runs first; then the engine font, height, default rect and scroll bars are
// updated in that order, each step using the result of the one before.
void TCustomEdit::CMFontChanged(TMessage& message) {
  DispatchInherited(TCustomEdit::StaticClass(), message);
  fEngine->SetFont(Font());
  // Height is not adjusted while the form is being loaded in the designer.
  if (fControlStyle.Contains(csFixedHeight) && !(Designing() && Loading())) AdjustHeight();
  ApplyDefaultRect();
  UpdateScrollBars();
  Invalidate();
}

void TCustomEdit::CMCtl3DChanged(TMessage& message) {
  // Ctl3D changes the border height and the WS_EX_CLIENTEDGE bit only with a single border, so
  // only then is the window rebuilt.
  if (fBorderStyle == bsSingle) {
    UpdateHeight();
    RecreateWnd();
  }
  DispatchInherited(TCustomEdit::StaticClass(), message);
}

void TCustomEdit::CMEnabledChanged(TMessage& message) {
  DispatchInherited(TCustomEdit::StaticClass(), message);
  Invalidate();
}

void TCustomEdit::CMColorChanged(TMessage& message) {
  DispatchInherited(TCustomEdit::StaticClass(), message);
  Invalidate();
}

// Reports the background as erased because PaintWindow fills the whole client area itself.
void TCustomEdit::WMEraseBkgnd(TWMEraseBkgnd& message) { message.Result = 1; }

// -- Painting ----------------------------------------------------------------------------

void TCustomEdit::PaintWindow(HDC dc) {
  // Paints the background in Color, then lets the engine draw the text. The selection is shown
  // when the control is focused or HideSelection is off.
  TDCCanvas canvas(dc);
  TEditEngine& e = Engine();
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(ClientRect());
  canvas.Font()->Assign(Font());
  TEditEngine::TPaintInfo info;
  info.Focused = Focused();
  info.Enabled = Enabled();
  info.ShowSelection = info.Focused || !fHideSelection;
  info.TextColor = Font()->Color();
  e.Paint(canvas, info);
}

// The fUpdatingBars flag makes a call that arrives while the bars are being set return at once.
void TCustomEdit::UpdateScrollBars() {
  if (!HandleAllocated() || fUpdatingBars) return;
  fUpdatingBars = true;
  TEditEngine& e = Engine();
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  if (style & WS_VSCROLL) {
    TScrollInfo si;
    si.nMin = 0;
    si.nPage = e.VisibleLineCount();
    // The range ends where the last page starts: 30 lines with 10 visible give a maximum of 20.
    si.nMax = std::max(0, e.LineCount() - si.nPage);
    si.nPos = e.FirstVisibleLine();
    SetScrollInfo(Handle(), SB_VERT, si, true);
  }
  if (style & WS_HSCROLL) {
    TScrollInfo si;
    si.nMin = 0;
    si.nPage = std::max(1, e.FormatRect().Width());
    // Measured in pixels. A format width of 100 with a widest line of 250 gives a page of 100 and
    // a maximum of 151.
    si.nMax = std::max(0, e.MaxLineWidth() - si.nPage + 1);
    si.nPos = e.ScrollX();
    SetScrollInfo(Handle(), SB_HORZ, si, true);
  }
  fUpdatingBars = false;
}

// -- The edit window ----------------------------------------------------------------------

void TCustomEdit::NotifyChange() {
  // EN_CHANGE needs a window and is held back while CreateWnd runs.
  if (!HandleAllocated() || fCreating) return;
  stdctrls::NotifyParent(this, EN_CHANGE);
}

// Repaints and updates the bars even when nothing changed, since keys and clicks can move the
// caret or selection. Only a real change refreshes the window's text copy and sends EN_CHANGE.
void TCustomEdit::AfterUserChange(bool changed) {
  Invalidate();
  UpdateScrollBars();
  if (!changed) return;
  // The window keeps a copy of the text for look-ups by window.
  if (HandleAllocated()) DefWindowProc(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fEngine->Text().c_str()));
  NotifyChange();
}

// Keeps GWL_STYLE in step with the engine, so the next style re-sync in Engine() does not undo a
// change made by message.
void TCustomEdit::SetWindowStyleBit(uint32_t bit, bool on) {
  if (!HandleAllocated()) return;
  auto style = static_cast<uint32_t>(GetWindowLong(Handle(), GWL_STYLE));
  SetWindowLong(Handle(), GWL_STYLE, static_cast<int32_t>(on ? style | bit : style & ~bit));
}

// The engine implements the edit window. Cases that end in break, and messages not listed, go on
// to TWinControl::DefaultHandler.
void TCustomEdit::DefaultHandler(TMessage& m) {
  TEditEngine& e = Engine();
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (m.Msg) {
    case WM_GETTEXT: {
      // WParam is the buffer size including the NUL; a zero size or a null buffer copies nothing
      // and returns 0.
      if (m.WParam == 0 || m.LParam == 0) {
        m.Result = 0;
        return;
      }
      const std::string& t = e.Text();
      // Copies up to WParam-1 bytes without splitting a code point; the result counts bytes and
      // excludes the NUL.
      size_t n = stdctrls::FitUtf8(t, m.WParam - 1);
      std::memcpy(reinterpret_cast<char*>(m.LParam), t.data(), n);
      reinterpret_cast<char*>(m.LParam)[n] = '\0';
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH:
      // The length is in bytes of UTF-8, not in characters.
      m.Result = static_cast<LRESULT>(e.Text().size());
      return;
    case WM_SETTEXT: {
      // A null text clears the edit. The base handler then stores the window's copy, and EN_CHANGE
      // goes out through NotifyChange.
      e.SetText(m.LParam ? reinterpret_cast<const char*>(m.LParam) : "");
      TWinControl::DefaultHandler(m);
      m.Result = 1;
      Invalidate();
      UpdateScrollBars();
      NotifyChange();
      return;
    }
    case WM_GETDLGCODE:
      // Only a multi-line edit claims every key, so Enter and Tab stay with dialog navigation in a
      // single-line edit.
      m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | (e.MultiLine() ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Losing focus ends any drag. A repaint is needed either way, since whether the selection
      // shows depends on focus.
      if (m.Msg == WM_KILLFOCUS) fMouseSelecting = false;
      Invalidate();
      stdctrls::NotifyParent(this, m.Msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
      return;
    case WM_KEYDOWN: {
      auto r = e.KeyDown(static_cast<uint16_t>(m.WParam), shift, ctrl);
      // krNone means the key did nothing; any other result repaints, and krChanged also updates
      // the text copy and notifies.
      if (r != TEditEngine::krNone) AfterUserChange(r == TEditEngine::krChanged);
      return;
    }
    case WM_CHAR: {
      auto ch = static_cast<char32_t>(m.WParam);
      if (!e.MultiLine() && (ch == '\r' || ch == '\t')) {
        // A single line takes neither; the classic edit answers with a beep.
        if (ch == '\r') MessageBeep(0);
        return;
      }
      auto r = e.Char(ch);
      if (r != TEditEngine::krNone) AfterUserChange(r == TEditEngine::krChanged);
      return;
    }
    case WM_LBUTTONDOWN: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      // With Shift held, the press extends the selection; either way it starts a drag that
      // WM_MOUSEMOVE continues.
      e.MouseDown(p, (m.WParam & MK_SHIFT) != 0);
      fMouseSelecting = true;
      Invalidate();
      UpdateScrollBars();
      return;
    }
    case WM_LBUTTONDBLCLK: {
      e.SelectWordAt({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
      // Ends the drag so a later move does not change the word selection.
      fMouseSelecting = false;
      Invalidate();
      return;
    }
    case WM_MOUSEMOVE:
      // Moves extend the selection only during a drag and while the left button is still down.
      if (fMouseSelecting && (m.WParam & MK_LBUTTON)) {
        e.MouseMove({GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
        Invalidate();
        UpdateScrollBars();
      }
      return;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      fMouseSelecting = false;
      TWinControl::DefaultHandler(m);
      return;
    case WM_MOUSEWHEEL: {
      // Single-line edits ignore the wheel and leave the result unset.
      if (!e.MultiLine()) return;
      int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // Each 120-unit notch scrolls three lines, with positive deltas scrolling up: a delta of 240
      // scrolls 6 lines up, and a delta of 60 scrolls nothing because of integer division.
      if (e.ScrollBy(0, -delta / 120 * 3)) {
        Invalidate();
        UpdateScrollBars();
      }
      m.Result = 1;
      return;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      // A non-zero LParam means the message comes from a scroll-bar control rather than the
      // window's own bars, so it goes to the base handler.
      if (m.LParam != 0) break;
      bool vertical = m.Msg == WM_VSCROLL;
      uint16_t code = LOWORD(m.WParam);
      int pos = static_cast<int16_t>(HIWORD(m.WParam));
      if (vertical) {
        // A page keeps one line of overlap: 10 visible lines scroll by 9.
        int page = std::max(1, e.VisibleLineCount() - 1);
        switch (code) {
          case SB_LINEUP: e.ScrollBy(0, -1); break;
          case SB_LINEDOWN: e.ScrollBy(0, 1); break;
          case SB_PAGEUP: e.ScrollBy(0, -page); break;
          case SB_PAGEDOWN: e.ScrollBy(0, page); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: e.SetTopLine(pos); break;
          case SB_TOP: e.SetTopLine(0); break;
          case SB_BOTTOM: e.SetTopLine(e.LineCount() - 1); break;
          default: break;
        }
      } else {
        // A line step is the font's average character width; a page is the width of the format
        // rect.
        int32_t step = std::max(1, Font()->Instance().Metrics().tmAveCharWidth);
        int32_t page = std::max(1, e.FormatRect().Width());
        switch (code) {
          case SB_LINELEFT: e.ScrollBy(-step, 0); break;
          case SB_LINERIGHT: e.ScrollBy(step, 0); break;
          case SB_PAGELEFT: e.ScrollBy(-page, 0); break;
          case SB_PAGERIGHT: e.ScrollBy(page, 0); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: e.SetScrollX(pos); break;
          case SB_LEFT: e.SetScrollX(0); break;
          case SB_RIGHT: e.SetScrollX(e.MaxLineWidth()); break;
          default: break;
        }
      }
      Invalidate();
      UpdateScrollBars();
      return;
    }
    case WM_SIZE:
      // Resizing drops any custom format rect and recomputes the default for the new client size.
      fCustomRect = false;
      ApplyDefaultRect();
      UpdateScrollBars();
      Invalidate();
      TWinControl::DefaultHandler(m);
      return;
    case WM_SETCURSOR:
      // The I-beam is shown only over the client area; other hit codes go to the base handler.
      if (static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam))) == HTCLIENT && Screen != nullptr &&
          HandleAllocated()) {
        Screen->ShowCursorOver(Handle(), crIBeam);
        m.Result = 1;
        return;
      }
      break;
    case WM_CUT:
      // The clipboard calls report whether the text changed, which decides if EN_CHANGE is sent.
      AfterUserChange(e.CutToClipboard());
      return;
    case WM_COPY:
      e.CopyToClipboard();
      return;
    case WM_PASTE:
      AfterUserChange(e.PasteFromClipboard());
      return;
    case WM_CLEAR: {
      // Read-only or an empty selection short-circuits, so ReplaceSelection is never called.
      bool changed = !e.ReadOnly() && e.SelLength() > 0 && e.ReplaceSelection("", true, true);
      if (changed) e.ScrollCaret();
      AfterUserChange(changed);
      return;
    }
    case WM_UNDO:
    case EM_UNDO: {
      bool changed = e.Undo();
      if (changed) e.ScrollCaret();
      AfterUserChange(changed);
      // Undo returns 1 only when something was undone.
      m.Result = changed ? 1 : 0;
      return;
    }
    case EM_CANUNDO:
      m.Result = e.CanUndo() ? 1 : 0;
      return;
    case EM_EMPTYUNDOBUFFER:
      e.EmptyUndo();
      return;
    case EM_GETSEL: {
      // The full byte offsets go out through the optional pointers. The packed result clamps each
      // half to 0xFFFF, so a start of 70000 reads 0xFFFF there but 70000 through the pointer.
      auto start = static_cast<uint32_t>(e.SelStart()), end = static_cast<uint32_t>(e.SelEnd());
      if (m.WParam != 0) *reinterpret_cast<uint32_t*>(m.WParam) = start;
      if (m.LParam != 0) *reinterpret_cast<uint32_t*>(m.LParam) = end;
      m.Result = MAKELRESULT(static_cast<int>(std::min<uint32_t>(start, 0xFFFF)),
                             static_cast<int>(std::min<uint32_t>(end, 0xFFFF)));
      return;
    }
    case EM_SETSEL: {
      // A start of -1 collapses the selection at the caret; an end of -1 means the end of the
      // text, so (2, -1) on "hello" selects 2..5.
      int32_t start = SignedParam(m.WParam), end = SignedParam(static_cast<uintptr_t>(m.LParam));
      size_t size = e.Text().size();
      if (start < 0) {
        e.SetSelection(e.Caret(), e.Caret());
      } else {
        size_t a = static_cast<size_t>(start);
        size_t c = end < 0 ? size : static_cast<size_t>(end);
        e.SetSelection(a, c);
      }
      Invalidate();
      return;
    }
    case EM_REPLACESEL: {
      const char* text = m.LParam ? reinterpret_cast<const char*>(m.LParam) : "";
      // The WParam flag is handed on as the engine's second argument.
      bool changed = e.ReplaceSelection(text, m.WParam != 0, true, false);
      if (changed) e.ScrollCaret();
      AfterUserChange(changed);
      return;
    }
    case EM_GETMODIFY:
      m.Result = e.Modified() ? 1 : 0;
      return;
    case EM_SETMODIFY:
      e.SetModified(m.WParam != 0);
      return;
    case EM_LIMITTEXT:
      e.SetMaxLength(m.WParam);
      return;
    case EM_SETREADONLY:
      e.SetReadOnly(m.WParam != 0);
      // The engine and the window style bit are updated together, so a later style re-sync agrees
      // with this setting.
      SetWindowStyleBit(ES_READONLY, m.WParam != 0);
      Invalidate();
      m.Result = 1;
      return;
    case EM_SETPASSWORDCHAR:
      e.SetPasswordChar(static_cast<char32_t>(m.WParam));
      SetWindowStyleBit(ES_PASSWORD, m.WParam != 0);
      Invalidate();
      return;
    case EM_GETPASSWORDCHAR:
      m.Result = static_cast<LRESULT>(e.PasswordChar());
      return;
    case EM_GETLINECOUNT:
      m.Result = e.LineCount();
      return;
    case EM_LINEINDEX: {
      int32_t line = SignedParam(m.WParam);
      // -1 means the line holding the caret; a line the engine cannot find gives npos, which is
      // returned as -1.
      if (line < 0) line = e.LineFromChar(e.Caret());
      size_t index = e.LineIndex(line);
      m.Result = index == std::string::npos ? -1 : static_cast<LRESULT>(index);
      return;
    }
    case EM_LINELENGTH: {
      int32_t index = SignedParam(m.WParam);
      // With -1, counts the unselected bytes on the lines the selection touches. For a line
      // spanning 0..11 with selection 2..5, that is 2 + (11 - 5) = 8.
      if (index < 0) {
        int first = e.LineFromChar(e.SelStart()), last = e.LineFromChar(e.SelEnd());
        m.Result = static_cast<LRESULT>((e.SelStart() - e.Line(first).Start) + (e.Line(last).End - std::min(e.SelEnd(), e.Line(last).End)));
        return;
      }
      // Otherwise returns the length of the line that contains byte index.
      const stdctrls::TEditLine& l = e.Line(e.LineFromChar(static_cast<size_t>(index)));
      m.Result = static_cast<LRESULT>(l.End - l.Start);
      return;
    }
    case EM_LINEFROMCHAR: {
      int32_t index = SignedParam(m.WParam);
      // -1 means the line of the selection start.
      m.Result = e.LineFromChar(index < 0 ? e.SelStart() : static_cast<size_t>(index));
      return;
    }
    // The first two bytes of the buffer hold its size and are read with memcpy, so an unaligned
    // buffer works. No NUL is written; the result is the number of bytes copied.
    case EM_GETLINE: {
      int32_t line = SignedParam(m.WParam);
      auto* buffer = reinterpret_cast<char*>(m.LParam);
      if (buffer == nullptr || line < 0 || line >= e.LineCount()) {
        m.Result = 0;
        return;
      }
      uint16_t room;
      std::memcpy(&room, buffer, sizeof room);
      const stdctrls::TEditLine& l = e.Line(line);
      std::string text = e.Text().substr(l.Start, l.End - l.Start);
      size_t n = stdctrls::FitUtf8(text, room);
      std::memcpy(buffer, text.data(), n);
      m.Result = static_cast<LRESULT>(n);
      return;
    }
    case EM_LINESCROLL: {
      int32_t chars = SignedParam(m.WParam), lines = SignedParam(static_cast<uintptr_t>(m.LParam));
      // Characters become pixels through the average character width: 3 characters at width 7
      // scroll 21 pixels.
      int32_t step = std::max(1, Font()->Instance().Metrics().tmAveCharWidth);
      if (e.ScrollBy(chars * step, lines)) {
        Invalidate();
        UpdateScrollBars();
      }
      m.Result = e.MultiLine() ? 1 : 0;
      return;
    }
    case EM_SCROLL: {
      // The low word of the result is the number of lines actually scrolled: from 5 to 14 gives 9.
      // The high word is 1.
      int before = e.FirstVisibleLine();
      int page = std::max(1, e.VisibleLineCount() - 1);
      switch (m.WParam) {
        case SB_LINEUP: e.ScrollBy(0, -1); break;
        case SB_LINEDOWN: e.ScrollBy(0, 1); break;
        case SB_PAGEUP: e.ScrollBy(0, -page); break;
        case SB_PAGEDOWN: e.ScrollBy(0, page); break;
        default: break;
      }
      Invalidate();
      UpdateScrollBars();
      m.Result = MAKELRESULT(e.FirstVisibleLine() - before, 1);
      return;
    }
    case EM_GETFIRSTVISIBLELINE:
      // A single-line edit returns the index of the character at the top-left of the format rect
      // instead of a line number.
      if (e.MultiLine())
        m.Result = e.FirstVisibleLine();
      else
        m.Result = static_cast<LRESULT>(e.CharFromPos({e.FormatRect().Left, e.FormatRect().Top}));
      return;
    case EM_SCROLLCARET:
      e.ScrollCaret();
      Invalidate();
      UpdateScrollBars();
      m.Result = 1;
      return;
    case EM_GETRECT:
      if (m.LParam != 0) *reinterpret_cast<TRect*>(m.LParam) = e.FormatRect();
      return;
    case EM_SETRECT:
    // A null rect returns to the default. EM_SETRECTNP sets the rect without repainting.
    case EM_SETRECTNP:
      if (m.LParam != 0) {
        fCustomRect = true;
        e.SetFormatRect(*reinterpret_cast<const TRect*>(m.LParam));
      } else {
        fCustomRect = false;
        ApplyDefaultRect();
      }
      if (m.Msg == EM_SETRECT) Invalidate();
      return;
    case EM_POSFROMCHAR: {
      // An index equal to the text size is allowed and gives the position just past the last
      // character; anything larger returns -1.
      if (m.WParam > e.Text().size()) {
        m.Result = -1;
        return;
      }
      TPoint p = e.PosFromChar(m.WParam);
      m.Result = MAKELRESULT(p.X, p.Y);
      return;
    }
    case EM_CHARFROMPOS: {
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      size_t pos = e.CharFromPos(p);
      // The low word is the character index clamped to 0xFFFF; the high word is its line.
      m.Result = MAKELRESULT(static_cast<int>(std::min<size_t>(pos, 0xFFFF)), e.LineFromChar(pos));
      return;
    }
    case EM_SETTABSTOPS: {
      int32_t count = SignedParam(m.WParam);
      auto* stops = reinterpret_cast<const int32_t*>(m.LParam);
      // Stops arrive in dialog units, a quarter of the horizontal base unit each: with a base unit
      // of 8, a stop of 32 becomes 64 pixels.
      int32_t unit = LOWORD(static_cast<uintptr_t>(GetDialogBaseUnits()));
      std::vector<int32_t> px;
      // A single stop is kept at least 1 pixel. A count of 0 or less, or a null array, passes an
      // empty list.
      if (count == 1 && stops != nullptr) {
        px.push_back(std::max(1, stops[0] * unit / 4));
      } else if (count > 1 && stops != nullptr) {
        for (int32_t i = 0; i < count; ++i) px.push_back(stops[i] * unit / 4);
      }
      e.SetTabStops(std::move(px));
      Invalidate();
      m.Result = e.MultiLine() ? 1 : 0;
      return;
    }
    case EM_FMTLINES:
      // Only the flag is echoed back.
      m.Result = static_cast<LRESULT>(m.WParam != 0);
      return;
    default:
      break;
  }
  (void)shift;
  (void)ctrl;
  // Messages the edit window does not handle itself go to the inherited window handling.
  TWinControl::DefaultHandler(m);
}

}  // namespace plat
