// The common dialogs' base: the dialog form with its scripted values and
// buttons, and TCommonDialog's modal and modeless runs.
#include "platform/stdctrls/CommonDialog.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/core/Text.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace plat {

// Holds what the common dialogs share. TDialogForm is a screen-centred dialog form with helpers
// that create named buttons, edits and labels, plus a table of named setters that scripted answers
// fill in before pressing a button. TCommonDialog runs a form modally with OnShow and OnClose
// around it, or keeps one for modeless use and forgets it when it is destroyed elsewhere. Free
// helpers parse scripted flags, numbers and colours, and convert colours to and from six-digit
// hex.
KIV_IMPLEMENT_CLASS(TDialogForm)
KIV_IMPLEMENT_CLASS(TCommonDialog)

namespace {

// Joins with ", " and no trailing separator; an empty list gives an empty string.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

// -- TDialogForm -------------------------------------------------------------------------

TDialogForm::TDialogForm(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  Font()->SetName("MS Sans Serif");
  Font()->SetSize(8);
}

// Setters keep their order; a name added twice is shadowed by the first, as ApplyValue stops at
// the first case-insensitive match.
void TDialogForm::AddValue(const std::string& name, std::function<void(const std::string&)> apply) {
  fValues.emplace_back(name, std::move(apply));
}

std::vector<std::string> TDialogForm::ValueNames() const {
  std::vector<std::string> names;
  for (const auto& [name, apply] : fValues) names.push_back(name);
  return names;
}

// Unknown names throw, listing the names this form accepts.
void TDialogForm::ApplyValue(const std::string& name, const std::string& value) {
  for (const auto& [known, apply] : fValues)
    if (SameText(known, name)) {
      apply(value);
      return;
    }
  throw EUnansweredQuestion("The " + DialogKind + " dialog has no value \"" + name +
                            "\" (its values: " + JoinNames(ValueNames()) + ")");
}

// Clicks the first enabled, visible button in component order whose caption matches, ignoring case
// and '&' hotkey marks, so "add to custom colors" finds "&Add to Custom Colors". Returns false if
// none matches.
bool TDialogForm::PressButton(const std::string& caption) {
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* button = ObjectCast<TButton>(Components(i));
    if (button == nullptr || !button->Enabled() || !button->Visible()) continue;
    if (SameText(StripHotkey(button->Caption()), StripHotkey(caption))) {
      button->Click();
      return true;
    }
  }
  return false;
}

TButton* TDialogForm::FindButton(const std::string& name) const { return ObjectCast<TButton>(FindComponent(name)); }

// The form owns each control it creates; the parent defaults to the form, and buttons are 75 by 23
// pixels unless moved.
TButton* TDialogForm::AddButton(const std::string& name, const std::string& caption, int32_t x, int32_t y,
                                TModalResult result, TWinControl* parent) {
  auto* button = new TButton(this);
  button->SetName(name);
  button->SetParent(parent ? parent : this);
  button->SetCaption(caption);
  button->SetModalResult(result);
  button->SetBounds(x, y, 75, 23);
  return button;
}

TEdit* TDialogForm::AddEdit(const std::string& name, int32_t x, int32_t y, int32_t width, TWinControl* parent) {
  auto* edit = new TEdit(this);
  edit->SetName(name);
  edit->SetParent(parent ? parent : this);
  edit->SetText("");
  edit->SetBounds(x, y, width, 21);
  return edit;
}

TLabel* TDialogForm::AddLabel(const std::string& name, const std::string& caption, int32_t x, int32_t y,
                              TWinControl* parent) {
  auto* label = new TLabel(this);
  label->SetName(name);
  label->SetParent(parent ? parent : this);
  label->SetAutoSize(true);
  label->SetCaption(caption);
  label->SetLeft(x);
  label->SetTop(y);
  return label;
}

// Lists each visible button with hotkey marks removed, including disabled ones.
void TDialogForm::DescribeQuestion(TQuestion& question) const {
  TForm::DescribeQuestion(question);
  question.Text = DialogKind;
  question.Buttons.clear();
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* button = ObjectCast<TButton>(Components(i)); button && button->Visible())
      question.Buttons.push_back(StripHotkey(button->Caption()));
}

// Non-empty text must name a button, or it throws. Otherwise mrOk picks the default button,
// mrCancel the cancel button, and any other result the button whose ModalResult equals it; returns
// false when no enabled, visible button fits.
bool TDialogForm::Press(const TScriptedAnswer& answer) {
  if (!answer.Text.empty()) {
    if (PressButton(answer.Text)) return true;
    throw EUnansweredQuestion("The " + DialogKind + " dialog has no enabled button \"" + answer.Text + "\"");
  }
  // OK is the default button, Cancel the cancel button; a plain modal result
  // picks the button that closes with it.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* button = ObjectCast<TButton>(Components(i));
    if (button == nullptr || !button->Enabled() || !button->Visible()) continue;
    bool match = answer.ModalResult == mrOk       ? button->Default()
                 : answer.ModalResult == mrCancel ? button->Cancel()
                                                  : button->ModalResult() == answer.ModalResult;
    if (match) {
      button->Click();
      return true;
    }
  }
  return false;
}

bool TDialogForm::ApplyScriptedAnswer(const TScriptedAnswer& answer) {
  if (answer.Type == TScriptedAnswer::Menu || answer.Type == TScriptedAnswer::Input) return false;
  TObjectGuard guard(this);
  TScriptedAnswer current = answer;
  for (;;) {
    if (current.Type == TScriptedAnswer::Button) {
      if (!PressButton(current.Text)) return false;
    } else {
      for (const auto& [name, value] : current.Values) ApplyValue(name, value);
      if (!Press(current)) return false;
    }
    // Done once the form is destroyed or closing with a modal result.
    if (guard.Destroyed() || ModalResult() != mrNone) return true;
    // A check kept the form open: the next dialog answer tries again.
    if (!Automation().TakeDialogAnswer(current)) return true;
  }
}

// -- TCommonDialog -----------------------------------------------------------------------

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}

// Frees a form still kept by KeepForm.
TCommonDialog::~TCommonDialog() { ReleaseForm(); }

// The guard covers OnShow or the modal loop destroying this dialog: members are then left
// untouched and the result is false. fForm points at the form only during the run, and the result
// is true only for mrOk.
bool TCommonDialog::RunModal(TDialogForm* form) {
  TObjectGuard guard(this);
  form->SetHelpContext(fHelpContext);
  fForm = form;
  TModalResult result = mrCancel;
  try {
    if (TNotifyEvent event = fOnShow) event(this);
    if (!guard.Destroyed()) result = form->ShowModal();
  } catch (...) {
    if (!guard.Destroyed()) fForm = nullptr;
    throw;
  }
  if (guard.Destroyed()) return false;
  fForm = nullptr;
  if (TNotifyEvent event = fOnClose) event(this);
  return result == mrOk;
}

// For modeless forms: frees any earlier kept form, takes this one and asks to be told when it is
// destroyed, so Notification can clear fForm.
void TCommonDialog::KeepForm(TDialogForm* form) {
  ReleaseForm();
  fForm = form;
  form->FreeNotification(this);
}

void TCommonDialog::ReleaseForm() { delete DetachForm(); }

// Hands the form back to the caller without freeing it, and cancels the destruction notice.
TDialogForm* TCommonDialog::DetachForm() {
  TDialogForm* form = fForm;
  fForm = nullptr;
  if (form != nullptr) form->RemoveFreeNotification(this);
  return form;
}

void TCommonDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fForm) fForm = nullptr;
}

// Case-insensitive; anything other than 1, true, yes or on, including empty text, is false.
bool ScriptFlag(const std::string& value) {
  return SameText(value, "1") || SameText(value, "true") || SameText(value, "yes") || SameText(value, "on");
}

// The whole text must parse as an int32. std::stoll skips leading spaces and takes a sign, so "
// -5" gives -5, while "5x", "" or 3000000000 throw EUnansweredQuestion.
int32_t ScriptNumber(const std::string& name, const std::string& value) {
  try {
    size_t used = 0;
    long long n = std::stoll(value, &used);
    if (used == value.size() && n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
  } catch (const std::exception&) {
  }
  throw EUnansweredQuestion("The scripted value " + name + "=\"" + value + "\" is no whole number");
}

// Red first, upper case: RGB(255, 128, 0) gives "FF8000"; the 8-byte buffer holds the six digits
// and the terminator.
std::string ColorToHex(TColor color) {
  TColor rgb = ColorToRGB(color);
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
  return text;
}

// Accepts an optional '#' and exactly six hex digits, red first, so "#FF8000" gives red 255, green
// 128, blue 0. Anything else returns false and leaves color untouched.
bool HexToColor(const std::string& text, TColor& color) {
  std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (hex.size() != 6) return false;
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  unsigned long v = std::stoul(hex, nullptr, 16);
  color = RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
  return true;
}

// Tries hex, then a colour identifier, then StringToColor, and throws only when all three fail.
TColor ScriptColor(const std::string& name, const std::string& value) {
  TColor color = clBlack;
  if (HexToColor(value, color) || IdentToColor(value, color)) return color;
  try {
    return StringToColor(value);
  } catch (const Exception&) {
  }
  throw EUnansweredQuestion("The scripted value " + name + "=\"" + value +
                            "\" is no colour (a name such as clRed, or RRGGBB in hex)");
}

}  // namespace plat
