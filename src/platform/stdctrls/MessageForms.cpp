// The message and input-query forms (MessageForms.h): the classic layout in
// dialog units of the form's font, the icon of each dialog type drawn with
// the canvas, the real push buttons, label and edit, the scripted answers
// they accept, and their installation as the ui layer's dialog forms.
#include "platform/stdctrls/MessageForms.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Text.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace plat {

namespace {

int32_t Mul(int32_t value, int32_t numerator, int32_t denominator) {
  // Multiplies in 64 bits before dividing so large values don't overflow. The result truncates
  // toward zero: Mul(50, 7, 4) gives 87.
  return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator);
}

// The average character size of a font in the classic dialog-unit sense.
TPoint AveCharSize(TCanvas& canvas) {
  std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  TSize size = canvas.TextExtent(letters);
  // The width of the 52 letters divided by 52 is the average character width. Four horizontal and
  // eight vertical dialog units span one character, hence the /4 and /8 in every Mul below.
  return {size.cx / 52, size.cy};
}

// The icon of a dialog type, drawn in 32 x 32 pixels.
class TMessageIcon : public TGraphicControl {
  KIV_CLASS(TMessageIcon, TGraphicControl)
public:
  TMessageIcon(TComponent* owner, TMsgDlgType type) : TGraphicControl(owner), fType(type) { SetBounds(0, 0, 32, 32); }

protected:
  // Each dialog type draws its own shape and mark. mtCustom draws nothing.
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
        // The cross is drawn with a 3-pixel pen, and the width is set back to 1 afterwards.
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
    // A negative height asks for that character height in pixels.
    c.Font()->SetHeight(-height);
    c.Font()->SetColor(color);
    // A clear brush keeps the letter from painting a background over the shape beneath it.
    c.Brush()->SetStyle(bsClear);
    TRect r{0, 4, 32, 30};
    c.DrawText(letter, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  TMsgDlgType fType;
};
KIV_IMPLEMENT_CLASS(TMessageIcon)

// Finds the enabled button that a scripted answer names and presses it.
bool PressButton(TCustomForm& form, const TScriptedAnswer& answer) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* button = ObjectCast<TButton>(form.Components(i));
    if (button == nullptr || !button->Enabled()) continue;
    // Button answers match the caption without hotkey marks and ignoring case. Result and Input
    // answers match the button's modal result. The first enabled match in component order is
    // clicked.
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
    if (auto* button = ObjectCast<TButton>(form.Components(i))) list.push_back(StripHotkey(button->Caption()));
  return list;
}

// A push button of the forms, placed and given its role.
TButton* AddButton(TCustomForm* form, const std::string& name, const std::string& caption, TModalResult result,
                   const TRect& bounds) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetCaption(caption);
  button->SetModalResult(result);
  button->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return button;
}

// A label of the forms showing `text` in `bounds` (word-wrapped when asked).
TLabel* AddLabel(TCustomForm* form, const std::string& name, const std::string& text, bool wordWrap,
                 const TRect& bounds) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetWordWrap(wordWrap);
  label->SetCaption(text);
  label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return label;
}

TCustomForm* CreateMessageForm(const TMessageFormParams& params) { return TMessageForm::Build(params); }

// value is written only when the form closes with mrOk.
bool RunInputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  auto form = std::make_unique<TInputQueryForm>(caption, prompt, value);
  if (form->ShowModal() != mrOk) return false;
  value = form->Edit->Text();
  return true;
}

}  // namespace

// -- TMessageForm ------------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TMessageForm)

TMessageForm* TMessageForm::Build(const TMessageFormParams& params) {
  // The unique_ptr frees the form if building throws. It is released only at the end.
  auto form = std::make_unique<TMessageForm>(Application);
  form->SetBorderStyle(bsDialog);
  // The canvas takes the form's font so every measurement below uses the font of the dialog.
  form->Canvas()->Font()->Assign(form->Font());
  TPoint du = AveCharSize(*form->Canvas());
  int32_t horzMargin = Mul(8, du.X, 4), vertMargin = Mul(8, du.Y, 8);
  int32_t horzSpacing = Mul(10, du.X, 4), vertSpacing = Mul(10, du.Y, 8);
  int32_t buttonWidth = Mul(50, du.X, 4);
  for (const TMessageButton& b : params.Buttons) {
    TRect r{0, 0, 0, 0};
    form->Canvas()->DrawText(b.Caption, r, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
    // Each button is at least 50 dialog units wide, or its widest caption plus 8 pixels.
    buttonWidth = std::max(buttonWidth, r.Width() + 8);
  }
  int32_t buttonHeight = Mul(14, du.Y, 8), buttonSpacing = Mul(4, du.X, 4);
  // The message wraps at half the screen width, or at 512 pixels with no Screen.
  TRect textRect{0, 0, Screen ? Screen->Width() / 2 : 512, 0};
  form->Canvas()->DrawText(params.Text, textRect, DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK);
  int32_t iconTextWidth = textRect.Right, iconTextHeight = textRect.Bottom;
  // An icon adds 32 pixels and the spacing to the width, and raises the height to at least 32.
  if (params.HasIcon) {
    iconTextWidth += 32 + horzSpacing;
    if (iconTextHeight < 32) iconTextHeight = 32;
  }
  int32_t count = static_cast<int32_t>(params.Buttons.size());
  // A form with no buttons gets a zero group width.
  int32_t groupWidth = count ? buttonWidth * count + buttonSpacing * (count - 1) : 0;
  form->SetClientWidth(std::max(iconTextWidth, groupWidth) + horzMargin * 2);
  form->SetClientHeight(iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2);
  // Centres the form on the screen, or on 1024 x 768 when there is no Screen.
  int32_t sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
  form->SetLeft(sw / 2 - form->Width() / 2);
  form->SetTop(sh / 2 - form->Height() / 2);
  form->SetCaption(params.Caption);
  form->MessageText = params.Text;
  form->Kind = params.Kind;
  form->DialogType = params.DialogType;
  if (params.HasIcon) {
    auto* image = new TMessageIcon(form.get(), params.IconType);
    image->SetName("Image");
    image->SetParent(form.get());
    image->SetBounds(horzMargin, vertMargin, 32, 32);
  }
  // iconTextWidth - textRect.Right is the icon width plus spacing, or 0 without an icon, so the
  // text starts to the right of the icon.
  int32_t textLeft = iconTextWidth - textRect.Right + horzMargin;
  AddLabel(form.get(), "Message", params.Text, true,
           {textLeft, vertMargin, textLeft + textRect.Right, vertMargin + textRect.Bottom});
  // The button row is centred in the client area.
  int32_t x = (form->ClientWidth() - groupWidth) / 2;
  int32_t top = iconTextHeight + vertMargin + vertSpacing;
  TButton* first = nullptr;
  for (const TMessageButton& b : params.Buttons) {
    TButton* button = AddButton(form.get(), b.Name, b.Caption, b.Result, {x, top, x + buttonWidth, top + buttonHeight});
    button->SetDefault(b.Default);
    button->SetCancel(b.Cancel);
    if (b.Help) button->SetOnClick(TNotifyEvent(form.get(), &TMessageForm::HelpButtonClick));
    // The default button has the focus when the dialog shows.
    if (b.Default && first == nullptr) first = button;
    x += buttonWidth + buttonSpacing;
  }
  if (first != nullptr) form->SetFirstFocus(first);
  // The caller owns the returned form.
  return form.release();
}

void TMessageForm::DescribeQuestion(TQuestion& question) const {
  question.Kind = Kind;
  question.Caption = Caption();
  question.Text = MessageText;
  question.DialogType = DialogType;
  question.FormClass = ClassName();
  question.Buttons = ButtonCaptions(*this);
}

bool TMessageForm::ApplyScriptedAnswer(const TScriptedAnswer& answer) {
  // A message form has no edit, so an Input answer is refused and no button is pressed.
  if (answer.Type == TScriptedAnswer::Input) return false;
  return PressButton(*this, answer);
}

void TMessageForm::HelpButtonClick(TObject*) {
  if (Application) Application->HelpContext(HelpContext());
}

// -- TInputQueryForm ---------------------------------------------------------------------

KIV_IMPLEMENT_CLASS(TInputQueryForm)

TInputQueryForm::TInputQueryForm(const std::string& caption, const std::string& prompt, const std::string& value)
    : TForm(Application), Prompt(prompt) {
  SetBorderStyle(bsDialog);
  SetCaption(caption);
  Canvas()->Font()->Assign(Font());
  TPoint du = AveCharSize(*Canvas());
  // Client area is 180 x 63 dialog units. The edit and buttons below are placed on the same grid.
  SetClientWidth(Mul(180, du.X, 4));
  SetClientHeight(Mul(63, du.Y, 8));
  SetPosition(poScreenCenter);
  TRect r{0, 0, Mul(164, du.X, 4), 0};
  // The prompt is measured on a single line, and its label gets exactly that size.
  Canvas()->DrawText(prompt, r, DT_CALCRECT | DT_SINGLELINE);
  int32_t left = Mul(8, du.X, 4);
  AddLabel(this, "Prompt", prompt, false, {left, Mul(8, du.Y, 8), left + r.Width(), Mul(8, du.Y, 8) + r.Height()});
  Edit = new TEdit(this);
  Edit->SetName("Edit");
  Edit->SetParent(this);
  // The edit's height is the font's text height plus 8 pixels.
  Edit->SetBounds(left, Mul(19, du.Y, 8), Mul(164, du.X, 4), Canvas()->TextHeight("Xy") + 8);
  Edit->SetText(value);
  int32_t top = Mul(41, du.Y, 8), width = Mul(50, du.X, 4), height = Mul(14, du.Y, 8);
  int32_t okLeft = Mul(38, du.X, 4), cancelLeft = Mul(92, du.X, 4);
  AddButton(this, "OKButton", "OK", mrOk, {okLeft, top, okLeft + width, top + height})->SetDefault(true);
  AddButton(this, "CancelButton", "Cancel", mrCancel, {cancelLeft, top, cancelLeft + width, top + height})
      ->SetCancel(true);
  SetFirstFocus(Edit);
  // The initial value is selected, so typing replaces it.
  Edit->SelectAll();
}

void TInputQueryForm::DescribeQuestion(TQuestion& question) const {
  question.Kind = qkInputQuery;
  question.Caption = Caption();
  question.Text = Prompt;
  question.FormClass = ClassName();
  question.Buttons = ButtonCaptions(*this);
}

bool TInputQueryForm::ApplyScriptedAnswer(const TScriptedAnswer& answer) {
  // An Input answer's text goes into the edit first. PressButton then clicks the button with the
  // matching modal result.
  if (answer.Type == TScriptedAnswer::Input && Edit != nullptr) Edit->SetText(answer.Text);
  return PressButton(*this, answer);
}

// -- Installation ------------------------------------------------------------------------

// Each builder is installed where none is, and taken out only where it is
// still this one, so a program's own builders stay.
void MessageFormsStartUp() {
  TDialogForms forms = DialogForms();
  if (forms.CreateMessageForm == nullptr) forms.CreateMessageForm = &CreateMessageForm;
  if (forms.RunInputQuery == nullptr) forms.RunInputQuery = &RunInputQuery;
  // The hooks are read, patched and written back together, so a builder another module set stays
  // in place.
  SetDialogForms(forms);
}

void MessageFormsShutDown() {
  TDialogForms forms = DialogForms();
  // Removes each builder only while it is still the one installed here.
  if (forms.CreateMessageForm == &CreateMessageForm) forms.CreateMessageForm = nullptr;
  if (forms.RunInputQuery == &RunInputQuery) forms.RunInputQuery = nullptr;
  SetDialogForms(forms);
}

}  // namespace plat
