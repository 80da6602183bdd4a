// Message dialogs, message boxes and input queries as real forms: the
// classic layout in dialog units of the form's font, the icon of each
// dialog type drawn with the canvas, push buttons with default and cancel
// keys, a one-line edit for input queries, and the scripted answers they
// accept.
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Screen.h"

namespace plat {

namespace {

int32_t Mul(int32_t value, int32_t numerator, int32_t denominator) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator);
}

// The average character size of a font in the classic dialog-unit sense.
TPoint AveCharSize(TCanvas& canvas) {
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  TSize size = canvas.TextExtent(letters);
  return {size.cx / 52, size.cy};
}

// A push button of the dialogs: raised face, default frame, focus rectangle,
// click on release inside or on Space, Return when it is the default button
// and Escape when it is the cancel button; sets its form's ModalResult.
class TDialogButton : public TCustomControl {
  KIV_CLASS(TDialogButton, TCustomControl)
public:
  explicit TDialogButton(TComponent* owner) : TCustomControl(owner) {
    fControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    SetColor(clBtnFace);
    SetParentColor(false);
  }
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  bool Default() const { return fDefault; }
  void SetDefault(bool value) {
    fDefault = value;
    Invalidate();
  }
  bool Cancel() const { return fCancel; }
  void SetCancel(bool value) { fCancel = value; }

  void Click() override {
    TObjectGuard guard(this);
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && fModalResult != mrNone) form->SetModalResult(fModalResult);
    if (guard.Destroyed()) return;
    TCustomControl::Click();
  }

protected:
  void Paint() override {
    TRect r = ClientRect();
    TCanvas& c = *Canvas();
    bool focused = Focused();
    bool active = focused || (fDefault && !AnotherButtonFocused());
    if (active) {
      c.Brush()->SetColor(clWindowFrame);
      c.FrameRect(r);
      InflateRect(r, -1, -1);
    }
    c.Brush()->SetColor(clBtnFace);
    if (fPressed) {
      c.Brush()->SetColor(clBtnShadow);
      c.FrameRect(r);
      InflateRect(r, -1, -1);
      c.Brush()->SetColor(clBtnFace);
      c.FillRect(r);
    } else {
      c.DrawEdge(r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    }
    c.Brush()->SetStyle(bsClear);
    c.Font()->Assign(Font());
    TRect text = ClientRect();
    if (fPressed) OffsetRect(text, 1, 1);
    if (!Enabled()) {
      c.Font()->SetColor(clBtnHighlight);
      TRect shadow = text;
      OffsetRect(shadow, 1, 1);
      c.DrawText(Caption(), shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      c.Font()->SetColor(clBtnShadow);
    } else {
      c.Font()->SetColor(clBtnText);
    }
    c.DrawText(Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
      TRect f = ClientRect();
      InflateRect(f, -4, -4);
      c.Brush()->SetStyle(bsSolid);
      c.Brush()->SetColor(clBtnFace);
      c.Font()->SetColor(clBlack);
      c.DrawFocusRect(f);
    }
  }

  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (button == mbLeft) SetPressed(true);
    TCustomControl::MouseDown(button, shift, x, y);
  }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override {
    if (MouseCapture()) SetPressed(PtInRect(ClientRect(), {x, y}));
    TCustomControl::MouseMove(shift, x, y);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (button == mbLeft) SetPressed(false);
    TCustomControl::MouseUp(button, shift, x, y);
  }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    if (key == VK_SPACE) SetPressed(true);
    TCustomControl::KeyDown(key, shift);
  }
  void KeyUp(uint16_t& key, TShiftState shift) override {
    TObjectGuard guard(this);
    TCustomControl::KeyUp(key, shift);
    if (guard.Destroyed()) return;
    if (key == VK_SPACE && fPressed) {
      SetPressed(false);
      Click();
    }
  }

  void WMGetDlgCode(TMessage& m) { m.Result = DLGC_BUTTON | (fDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); }
  void CMDialogKey(TWMKey& m) {
    bool isReturn = m.CharCode() == VK_RETURN && (Focused() || (fDefault && !AnotherButtonFocused()));
    bool isEscape = m.CharCode() == VK_ESCAPE && fCancel;
    if ((isReturn || isEscape) && KeyDataToShiftState(m.KeyData()).Empty() && CanFocus()) {
      Click();
      m.Result = 1;
      return;
    }
    DispatchInherited(TDialogButton::StaticClass(), m);
  }
  void CMDialogChar(TWMKey& m) {
    if (IsAccel(static_cast<char32_t>(m.WParam), Caption()) && CanFocus()) {
      Click();
      m.Result = 1;
      return;
    }
    DispatchInherited(TDialogButton::StaticClass(), m);
  }
  void CMFocusLook(TMessage& m) {
    DispatchInherited(TDialogButton::StaticClass(), m);
    // The default frame moves with the focus between buttons.
    if (Parent() != nullptr) Parent()->Invalidate();
  }

private:
  bool AnotherButtonFocused() const {
    HWND focus = GetFocus();
    TWinControl* c = FindControl(focus);
    return c != nullptr && c != this && c->Is<TDialogButton>();
  }
  void SetPressed(bool value) {
    if (fPressed == value) return;
    fPressed = value;
    Repaint();
  }
  TModalResult fModalResult = mrNone;
  bool fDefault = false;
  bool fCancel = false;
  bool fPressed = false;
};

KIV_BEGIN_CLASS(TDialogButton)
  b.Message(WM_GETDLGCODE, &TDialogButton::WMGetDlgCode);
  b.Message(CM_DIALOGKEY, &TDialogButton::CMDialogKey);
  b.Message(CM_DIALOGCHAR, &TDialogButton::CMDialogChar);
  b.Message(WM_SETFOCUS, &TDialogButton::CMFocusLook);
  b.Message(WM_KILLFOCUS, &TDialogButton::CMFocusLook);
KIV_END_CLASS

// A one-line edit for input queries: caret, selection, typing, Backspace and
// Delete, arrows, Home and End (with Shift to select).
class TDialogEdit : public TCustomControl {
  KIV_CLASS(TDialogEdit, TCustomControl)
public:
  explicit TDialogEdit(TComponent* owner) : TCustomControl(owner) {
    fControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetBounds(0, 0, 121, 21);
  }
  void SelectAll() {
    fSelStart = 0;
    fCaret = GetText().size();
    Invalidate();
  }
  size_t SelStart() const { return std::min(fSelStart, fCaret); }
  size_t SelLength() const { return std::max(fSelStart, fCaret) - SelStart(); }

protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  void Paint() override {
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    c.Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
    c.FillRect(r);
    c.Font()->Assign(Font());
    std::string text = GetText();
    int32_t y = (r.Height() - c.TextHeight("Xy")) / 2;
    int32_t x = 2;
    bool focused = Focused();
    size_t a = SelStart(), n = SelLength();
    c.Brush()->SetStyle(bsClear);
    c.TextOut(x, y, text.substr(0, a));
    int32_t selLeft = x + c.TextWidth(text.substr(0, a));
    if (focused && n > 0) {
      int32_t selRight = selLeft + c.TextWidth(text.substr(a, n));
      c.Brush()->SetStyle(bsSolid);
      c.Brush()->SetColor(clHighlight);
      c.FillRect({selLeft, y, selRight, y + c.TextHeight("Xy")});
      c.Brush()->SetStyle(bsClear);
      c.Font()->SetColor(clHighlightText);
      c.TextOut(selLeft, y, text.substr(a, n));
      c.Font()->SetColor(Font()->Color());
      c.TextOut(selRight, y, text.substr(a + n));
    } else {
      c.TextOut(selLeft, y, text.substr(a));
    }
    if (focused) {
      int32_t cx = x + c.TextWidth(text.substr(0, fCaret));
      c.Pen()->SetColor(clWindowText);
      c.MoveTo(cx, y);
      c.LineTo(cx, y + c.TextHeight("Xy"));
    }
  }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    TObjectGuard guard(this);
    TCustomControl::KeyDown(key, shift);
    if (guard.Destroyed() || key == 0) return;
    std::string text = GetText();
    bool extend = shift.Contains(ssShift);
    size_t caret = fCaret;
    switch (key) {
      case VK_LEFT: caret = PrevPos(text, caret); break;
      case VK_RIGHT: caret = NextPos(text, caret); break;
      case VK_HOME: caret = 0; break;
      case VK_END: caret = text.size(); break;
      case VK_DELETE:
        if (SelLength() == 0) fCaret = NextPos(text, fCaret);
        ReplaceSelection("");
        return;
      default: return;
    }
    fCaret = caret;
    if (!extend) fSelStart = caret;
    Invalidate();
  }
  void KeyPress(char32_t& key) override {
    TObjectGuard guard(this);
    TCustomControl::KeyPress(key);
    if (guard.Destroyed() || key == 0) return;
    if (key == 8) {
      if (SelLength() == 0) fSelStart = PrevPos(GetText(), fCaret);
      ReplaceSelection("");
    } else if (key >= 32 && key != 127) {
      ReplaceSelection(Utf8Encode(key));
    }
  }
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (button == mbLeft) {
      fCaret = fSelStart = PosAt(x);
      Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
  }
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override {
    if (MouseCapture()) {
      fCaret = PosAt(x);
      Invalidate();
    }
    TCustomControl::MouseMove(shift, x, y);
  }
  void WMGetDlgCode(TMessage& m) { m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL; }
  void WMSetFocus(TMessage& m) {
    DispatchInherited(TDialogEdit::StaticClass(), m);
    SelectAll();
  }
  void WMKillFocus(TMessage& m) {
    DispatchInherited(TDialogEdit::StaticClass(), m);
    Invalidate();
  }
  void CMTextChanged(TMessage& m) {
    DispatchInherited(TDialogEdit::StaticClass(), m);
    fCaret = std::min(fCaret, GetText().size());
    fSelStart = std::min(fSelStart, GetText().size());
    Invalidate();
  }

private:
  static size_t NextPos(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
  }
  static size_t PrevPos(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
  }
  size_t PosAt(int32_t x) const {
    std::string text = GetText();
    size_t best = 0;
    for (size_t i = 0; i <= text.size(); i = NextPos(text, i)) {
      if (2 + Canvas()->TextWidth(text.substr(0, i)) <= x) best = i;
      if (i == text.size()) break;
    }
    return best;
  }
  void ReplaceSelection(const std::string& with) {
    std::string text = GetText();
    size_t a = SelStart(), n = SelLength();
    text.replace(a, n, with);
    fCaret = fSelStart = a + with.size();
    SetText(text);
    Invalidate();
  }
  size_t fSelStart = 0;
  size_t fCaret = 0;
};

KIV_BEGIN_CLASS(TDialogEdit)
  b.Message(WM_GETDLGCODE, &TDialogEdit::WMGetDlgCode);
  b.Message(WM_SETFOCUS, &TDialogEdit::WMSetFocus);
  b.Message(WM_KILLFOCUS, &TDialogEdit::WMKillFocus);
  b.Message(CM_TEXTCHANGED, &TDialogEdit::CMTextChanged);
KIV_END_CLASS

// The icon of a dialog type, drawn in 32 x 32 pixels.
class TMessageIcon : public TGraphicControl {
  KIV_CLASS(TMessageIcon, TGraphicControl)
public:
  TMessageIcon(TComponent* owner, TMsgDlgType type) : TGraphicControl(owner), fType(type) { SetBounds(0, 0, 32, 32); }

protected:
  void Paint() override {
    TCanvas& c = *Canvas();
    c.Font()->SetName("Times New Roman");
    c.Font()->SetStyle({fsBold});
    c.Brush()->SetStyle(bsSolid);
    c.Pen()->SetColor(clBlack);
    switch (fType) {
      case mtWarning: {
        c.Brush()->SetColor(clYellow);
        c.Polygon({{15, 1}, {30, 29}, {1, 29}});
        Letter(c, "!", clBlack, 20);
        break;
      }
      case mtError:
        c.Brush()->SetColor(clRed);
        c.Pen()->SetColor(clMaroon);
        c.Ellipse(1, 1, 31, 31);
        c.Pen()->SetColor(clWhite);
        c.Pen()->SetWidth(3);
        c.MoveTo(10, 10);
        c.LineTo(22, 22);
        c.MoveTo(22, 10);
        c.LineTo(10, 22);
        c.Pen()->SetWidth(1);
        break;
      case mtInformation:
      case mtConfirmation:
        c.Brush()->SetColor(clWhite);
        c.Ellipse(1, 1, 31, 31);
        Letter(c, fType == mtInformation ? "i" : "?", clBlue, 20);
        break;
      case mtCustom: break;
    }
  }

private:
  void Letter(TCanvas& c, const std::string& letter, TColor color, int32_t height) {
    c.Font()->SetHeight(-height);
    c.Font()->SetColor(color);
    c.Brush()->SetStyle(bsClear);
    TRect r{0, 4, 32, 30};
    c.DrawText(letter, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  TMsgDlgType fType;
};
KIV_IMPLEMENT_CLASS(TMessageIcon)

// The message text, word-wrapped.
class TMessageText : public TGraphicControl {
  KIV_CLASS(TMessageText, TGraphicControl)
public:
  explicit TMessageText(TComponent* owner) : TGraphicControl(owner) {}

protected:
  void Paint() override {
    TCanvas& c = *Canvas();
    c.Font()->Assign(Font());
    c.Brush()->SetStyle(bsClear);
    TRect r = ClientRect();
    c.DrawText(Caption(), r, DT_EXPANDTABS | DT_WORDBREAK | DT_LEFT);
  }
};
KIV_IMPLEMENT_CLASS(TMessageText)

// Finds the dialog button that a scripted answer names and presses it.
bool PressButton(TCustomForm& form, const TScriptedAnswer& answer) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* button = ObjectCast<TDialogButton>(form.Components(i));
    if (button == nullptr || !button->Enabled()) continue;
    bool match = answer.Type == TScriptedAnswer::Button
                     ? SameText(StripHotkey(button->Caption()), StripHotkey(answer.Text))
                     : (answer.Type == TScriptedAnswer::Result || answer.Type == TScriptedAnswer::Input) &&
                           button->ModalResult() == answer.ModalResult;
    if (match) {
      button->Click();
      return true;
    }
  }
  return false;
}

std::vector<std::string> ButtonCaptions(const TCustomForm& form) {
  std::vector<std::string> list;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* button = ObjectCast<TDialogButton>(form.Components(i))) list.push_back(StripHotkey(button->Caption()));
  return list;
}

}  // namespace

// The form MessageDlg, ShowMessage and MessageBox show.
class TMessageForm : public TForm {
  KIV_CLASS(TMessageForm, TForm)
public:
  explicit TMessageForm(TComponent* owner) : TForm(owner) {}
  std::string MessageText;
  std::string DialogType;
  TQuestionKind Kind = qkMessageDialog;

  void DescribeQuestion(TQuestion& q) const override {
    q.Kind = Kind;
    q.Caption = Caption();
    q.Text = MessageText;
    q.DialogType = DialogType;
    q.FormClass = ClassName();
    q.Buttons = ButtonCaptions(*this);
  }
  bool ApplyScriptedAnswer(const TScriptedAnswer& answer) override {
    if (answer.Type == TScriptedAnswer::Input) return false;
    return PressButton(*this, answer);
  }
  void HelpButtonClick(TObject*) {
    if (Application) Application->HelpContext(HelpContext());
  }
};
KIV_IMPLEMENT_CLASS(TMessageForm)

// The form InputQuery shows.
class TInputQueryForm : public TForm {
  KIV_CLASS(TInputQueryForm, TForm)
public:
  explicit TInputQueryForm(TComponent* owner) : TForm(owner) {}
  TDialogEdit* Edit = nullptr;
  std::string Prompt;

  void DescribeQuestion(TQuestion& q) const override {
    q.Kind = qkInputQuery;
    q.Caption = Caption();
    q.Text = Prompt;
    q.FormClass = ClassName();
    q.Buttons = ButtonCaptions(*this);
  }
  bool ApplyScriptedAnswer(const TScriptedAnswer& answer) override {
    if (answer.Type == TScriptedAnswer::Input && Edit != nullptr) Edit->SetText(answer.Text);
    return PressButton(*this, answer);
  }
};
KIV_IMPLEMENT_CLASS(TInputQueryForm)

// ---------------------------------------------------------------------------

std::string MsgDlgTypeCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirmation";
    case mtCustom: break;
  }
  return Application ? Application->Title() : std::string();
}

std::string MsgDlgButtonCaption(TMsgDlgBtn button) {
  static const char* captions[] = {"&Yes",   "&No",    "OK",         "Cancel",      "&Abort", "&Retry",
                                   "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
  return captions[button];
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn button) {
  static const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                         mrAll, mrNoToAll, mrYesToAll, mrNone};
  return results[button];
}

namespace {

const char* kButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll",
                              "Help"};

struct ButtonSpec {
  std::string Name;
  std::string Caption;
  TModalResult Result;
  bool Default;
  bool Cancel;
  bool Help;
};

TMessageForm* BuildMessageForm(const std::string& msg, const std::string& caption, bool icon, TMsgDlgType iconType,
                               const std::vector<ButtonSpec>& buttons) {
  auto* form = new TMessageForm(Application);
  try {
    form->SetBorderStyle(bsDialog);
    form->Canvas()->Font()->Assign(form->Font());
    TPoint du = AveCharSize(*form->Canvas());
    int32_t horzMargin = Mul(8, du.X, 4), vertMargin = Mul(8, du.Y, 8);
    int32_t horzSpacing = Mul(10, du.X, 4), vertSpacing = Mul(10, du.Y, 8);
    int32_t buttonWidth = Mul(50, du.X, 4);
    for (const ButtonSpec& b : buttons) {
      TRect r{0, 0, 0, 0};
      form->Canvas()->DrawText(b.Caption, r, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
      buttonWidth = std::max(buttonWidth, r.Width() + 8);
    }
    int32_t buttonHeight = Mul(14, du.Y, 8), buttonSpacing = Mul(4, du.X, 4);
    TRect textRect{0, 0, Screen ? Screen->Width() / 2 : 512, 0};
    form->Canvas()->DrawText(msg, textRect, DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
    int32_t iconTextWidth = textRect.Right, iconTextHeight = textRect.Bottom;
    if (icon) {
      iconTextWidth += 32 + horzSpacing;
      if (iconTextHeight < 32) iconTextHeight = 32;
    }
    int32_t count = static_cast<int32_t>(buttons.size());
    int32_t groupWidth = count ? buttonWidth * count + buttonSpacing * (count - 1) : 0;
    form->SetClientWidth(std::max(iconTextWidth, groupWidth) + horzMargin * 2);
    form->SetClientHeight(iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2);
    int32_t sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
    form->SetLeft(sw / 2 - form->Width() / 2);
    form->SetTop(sh / 2 - form->Height() / 2);
    form->SetCaption(caption);
    form->MessageText = msg;
    if (icon) {
      auto* image = new TMessageIcon(form, iconType);
      image->SetName("Image");
      image->SetParent(form);
      image->SetBounds(horzMargin, vertMargin, 32, 32);
    }
    auto* text = new TMessageText(form);
    text->SetName("Message");
    text->SetParent(form);
    text->SetCaption(msg);
    text->SetBounds(iconTextWidth - textRect.Right + horzMargin, vertMargin, textRect.Right, textRect.Bottom);
    int32_t x = (form->ClientWidth() - groupWidth) / 2;
    for (const ButtonSpec& b : buttons) {
      auto* button = new TDialogButton(form);
      button->SetName(b.Name);
      button->SetParent(form);
      button->SetCaption(b.Caption);
      button->SetModalResult(b.Result);
      button->SetDefault(b.Default);
      button->SetCancel(b.Cancel);
      if (b.Help) button->SetOnClick(TNotifyEvent(form, &TMessageForm::HelpButtonClick));
      button->SetBounds(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
      x += buttonWidth + buttonSpacing;
    }
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* button = ObjectCast<TDialogButton>(form->Components(i)); button && button->Default()) {
        // The default button has the focus when the dialog shows.
        form->SetFirstFocus(button);
        break;
      }
  } catch (...) {
    delete form;
    throw;
  }
  return form;
}

TModalResult RunMessageForm(TCustomForm* form) {
  std::unique_ptr<TCustomForm> owned(form);
  TModalResult result = form->ShowModal();
  return result;
}

}  // namespace

TCustomForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
  std::vector<ButtonSpec> specs;
  for (int b = mbYes; b <= mbHelp; ++b) {
    auto button = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(button)) continue;
    specs.push_back({kButtonNames[b], MsgDlgButtonCaption(button), MsgDlgButtonResult(button), button == defaultButton,
                     button == cancelButton, button == mbHelp});
  }
  static const char* typeNames[] = {"Warning", "Error", "Information", "Confirmation", "Custom"};
  TMessageForm* form = BuildMessageForm(msg, MsgDlgTypeCaption(type), type != mtCustom, type, specs);
  form->DialogType = typeNames[type];
  return form;
}

TModalResult MessageDlgPos(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                           int32_t x, int32_t y) {
  TCustomForm* form = CreateMessageDialog(msg, type, buttons);
  form->SetHelpContext(helpContext);
  if (x >= 0) form->SetLeft(x);
  if (y >= 0) form->SetTop(y);
  return RunMessageForm(form);
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext) {
  return MessageDlgPos(msg, type, buttons, helpContext, -1, -1);
}

void ShowMessage(const std::string& msg) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, -1, -1); }

void ShowMessagePos(const std::string& msg, int32_t x, int32_t y) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, x, y); }

int MessageBox(HWND, const std::string& text, const std::string& caption, uint32_t flags) {
  struct Btn {
    const char* Name;
    const char* Caption;
    int Id;
  };
  std::vector<Btn> list;
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: list = {{"OK", "OK", IDOK}, {"Cancel", "Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: list = {{"Abort", "&Abort", IDABORT}, {"Retry", "&Retry", IDRETRY}, {"Ignore", "&Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: list = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}, {"Cancel", "Cancel", IDCANCEL}}; break;
    case MB_YESNO: list = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}}; break;
    case MB_RETRYCANCEL: list = {{"Retry", "&Retry", IDRETRY}, {"Cancel", "Cancel", IDCANCEL}}; break;
    default: list = {{"OK", "OK", IDOK}}; break;
  }
  size_t defIndex = ((flags & MB_DEFMASK) >> 8);
  if (defIndex >= list.size()) defIndex = 0;
  bool hasCancel = std::any_of(list.begin(), list.end(), [](const Btn& b) { return b.Id == IDCANCEL; });
  std::vector<ButtonSpec> specs;
  for (size_t i = 0; i < list.size(); ++i) {
    bool cancel = hasCancel ? list[i].Id == IDCANCEL : (list.size() == 1);
    specs.push_back({list[i].Name, list[i].Caption, list[i].Id, i == defIndex, cancel, false});
  }
  bool icon = true;
  TMsgDlgType type = mtCustom;
  std::string typeName;
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: type = mtError; typeName = "Error"; break;
    case MB_ICONQUESTION: type = mtConfirmation; typeName = "Confirmation"; break;
    case MB_ICONEXCLAMATION: type = mtWarning; typeName = "Warning"; break;
    case MB_ICONASTERISK: type = mtInformation; typeName = "Information"; break;
    default: icon = false;
  }
  TMessageForm* form = BuildMessageForm(text, caption, icon, type, specs);
  form->Kind = qkMessageBox;
  form->DialogType = typeName;
  return RunMessageForm(form);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  auto* form = new TInputQueryForm(Application);
  std::unique_ptr<TCustomForm> owned(form);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(caption);
  form->Prompt = prompt;
  form->Canvas()->Font()->Assign(form->Font());
  TPoint du = AveCharSize(*form->Canvas());
  form->SetClientWidth(Mul(180, du.X, 4));
  form->SetClientHeight(Mul(63, du.Y, 8));
  form->SetPosition(poScreenCenter);
  auto* label = new TMessageText(form);
  label->SetName("Prompt");
  label->SetParent(form);
  label->SetCaption(prompt);
  TRect r{0, 0, Mul(164, du.X, 4), 0};
  form->Canvas()->DrawText(prompt, r, DT_CALCRECT | DT_SINGLELINE);
  label->SetBounds(Mul(8, du.X, 4), Mul(8, du.Y, 8), r.Width(), r.Height());
  auto* edit = new TDialogEdit(form);
  edit->SetName("Edit");
  edit->SetParent(form);
  edit->SetBounds(Mul(8, du.X, 4), Mul(19, du.Y, 8), Mul(164, du.X, 4), form->Canvas()->TextHeight("Xy") + 8);
  edit->SetText(value);
  form->Edit = edit;
  int32_t top = Mul(41, du.Y, 8), width = Mul(50, du.X, 4), height = Mul(14, du.Y, 8);
  auto* ok = new TDialogButton(form);
  ok->SetName("OKButton");
  ok->SetParent(form);
  ok->SetCaption("OK");
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  ok->SetBounds(Mul(38, du.X, 4), top, width, height);
  auto* cancel = new TDialogButton(form);
  cancel->SetName("CancelButton");
  cancel->SetParent(form);
  cancel->SetCaption("Cancel");
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  cancel->SetBounds(Mul(92, du.X, 4), top, width, height);
  form->SetFirstFocus(edit);
  edit->SelectAll();
  if (form->ShowModal() != mrOk) return false;
  value = edit->Text();
  return true;
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  std::string value = defaultValue;
  InputQuery(caption, prompt, value);
  return value;
}

}  // namespace plat
