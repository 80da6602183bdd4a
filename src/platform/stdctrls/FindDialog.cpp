// The find and replace dialogs: their modeless form, the flags each button
// sets and the events it fires.
#include "platform/stdctrls/FindDialog.h"

#include "platform/core/Text.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Options defaults to frDown alone, the same set fOptions starts with.
KIV_BEGIN_CLASS(TFindDialog)
  b.Prop("FindText", &TFindDialog::FindText, &TFindDialog::SetFindText);
  b.Prop("Options", &TFindDialog::Options, &TFindDialog::SetOptions).Default(TFindOptions{frDown});
  b.Prop("OnFind", &TFindDialog::OnFind, &TFindDialog::SetOnFind);
KIV_END_CLASS

KIV_BEGIN_CLASS(TReplaceDialog)
  b.Prop("ReplaceText", &TReplaceDialog::ReplaceText, &TReplaceDialog::SetReplaceText);
  b.Prop("OnReplace", &TReplaceDialog::OnReplace, &TReplaceDialog::SetOnReplace);
KIV_END_CLASS

// The form of both dialogs (the replace dialog adds its edit and buttons).
class TFindDialogForm : public TDialogForm {
  KIV_CLASS(TFindDialogForm, TDialogForm)
public:
  // replace picks the layout: the replace edit with Replace and Replace All, or the Up and Down
  // group; the pointers of controls that are not built stay null, and Load and Store test them
  // before use.
  TFindDialogForm(TFindDialog& dialog, bool replace);

  // Shows the dialog's values in the controls.
  void Load();

private:
  // Which button called Store; it decides which one of frFindNext, frReplace and frReplaceAll is
  // set and whether Find or Replace fires.
  enum TAction { aFind, aReplace, aReplaceAll };
  void Store(TAction action);
  void FindClick(TObject*) { Store(aFind); }
  void ReplaceClick(TObject*) { Store(aReplace); }
  void ReplaceAllClick(TObject*) { Store(aReplaceAll); }
  void CancelClick(TObject*) { fDialog.CloseDialog(); }
  void TextChange(TObject*);

  TFindDialog& fDialog;
  bool fReplace;
  TEdit* fFindEdit = nullptr;
  TEdit* fReplaceEdit = nullptr;
  TCheckBox* fWholeWord = nullptr;
  TCheckBox* fMatchCase = nullptr;
  TGroupBox* fDirection = nullptr;
  TRadioButton* fUp = nullptr;
  TRadioButton* fDown = nullptr;
  // Find Next and, on the replace form, Replace and Replace All; TextChange enables or disables
  // them together, while Cancel and Help are left out.
  std::vector<TButton*> fActionButtons;
};
KIV_IMPLEMENT_CLASS(TFindDialogForm)

TFindDialogForm::TFindDialogForm(TFindDialog& dialog, bool replace)
    : TDialogForm(Application), fDialog(dialog), fReplace(replace) {
  DialogKind = replace ? "Replace" : "Find";
  SetCaption(replace ? "Replace" : "Find");
  SetClientWidth(352);
  SetClientHeight(replace ? 124 : 84);
  SetPosition(poDesigned);

  AddLabel("FindLabel", "Fi&nd what:", 8, 12);
  fFindEdit = AddEdit("FindEdit", 84, 8, 176);
  fFindEdit->SetOnChange(TNotifyEvent(this, &TFindDialogForm::TextChange));
  // Top of the two check boxes: 36, just under the find edit, or 72 when the replace row takes 36;
  // the client height grows from 84 to 124 to match.
  int32_t y = 36;
  if (replace) {
    AddLabel("ReplaceLabel", "Re&place with:", 8, 40);
    fReplaceEdit = AddEdit("ReplaceEdit", 84, 36, 176);
    y = 72;
  }
  fWholeWord = new TCheckBox(this);
  fWholeWord->SetName("WholeWordCheck");
  fWholeWord->SetParent(this);
  fWholeWord->SetCaption("Match &whole word only");
  fWholeWord->SetBounds(8, y, 150, 17);
  fMatchCase = new TCheckBox(this);
  fMatchCase->SetName("MatchCaseCheck");
  fMatchCase->SetParent(this);
  fMatchCase->SetCaption("Match &case");
  fMatchCase->SetBounds(8, y + 22, 150, 17);
  // Only the find form gets a direction; on the replace form frDown is neither shown nor changed
  // by Store.
  if (!replace) {
    fDirection = new TGroupBox(this);
    fDirection->SetName("DirectionGroup");
    fDirection->SetParent(this);
    fDirection->SetCaption("Direction");
    fDirection->SetBounds(164, 34, 96, 44);
    fUp = new TRadioButton(this);
    fUp->SetName("UpRadio");
    fUp->SetParent(fDirection);
    fUp->SetCaption("&Up");
    fUp->SetBounds(8, 18, 40, 17);
    fDown = new TRadioButton(this);
    fDown->SetName("DownRadio");
    fDown->SetParent(fDirection);
    fDown->SetCaption("&Down");
    fDown->SetBounds(48, 18, 46, 17);
  }
  TButton* next = AddButton("FindNextButton", "&Find Next", 270, 8);
  next->SetDefault(true);
  next->SetOnClick(TNotifyEvent(this, &TFindDialogForm::FindClick));
  fActionButtons.push_back(next);
  // Top of Cancel: 36, under Find Next, or 92 on the replace form, under Replace at 36 and Replace
  // All at 64; Help goes 28 below Cancel.
  int32_t by = 36;
  if (replace) {
    TButton* one = AddButton("ReplaceButton", "&Replace", 270, 36);
    one->SetOnClick(TNotifyEvent(this, &TFindDialogForm::ReplaceClick));
    TButton* all = AddButton("ReplaceAllButton", "Replace &All", 270, 64);
    all->SetOnClick(TNotifyEvent(this, &TFindDialogForm::ReplaceAllClick));
    fActionButtons.push_back(one);
    fActionButtons.push_back(all);
    by = 92;
  }
  TButton* cancel = AddButton("CancelButton", "Cancel", 270, by);
  cancel->SetCancel(true);
  cancel->SetOnClick(TNotifyEvent(this, &TFindDialogForm::CancelClick));
  TButton* help = AddButton("HelpButton", "&Help", 270, by + 28);
  help->SetVisible(false);

  // The values a headless answer may set through ApplyValue; they only fill controls, so the
  // dialog's fields change only when a button is pressed afterwards.
  AddValue("FindText", [this](const std::string& v) { fFindEdit->SetText(v); });
  if (replace) AddValue("ReplaceText", [this](const std::string& v) { fReplaceEdit->SetText(v); });
  AddValue("MatchCase", [this](const std::string& v) { fMatchCase->SetChecked(ScriptFlag(v)); });
  AddValue("WholeWord", [this](const std::string& v) { fWholeWord->SetChecked(ScriptFlag(v)); });
  if (!replace)
    AddValue("Down", [this](const std::string& v) {
      fDown->SetChecked(ScriptFlag(v));
      fUp->SetChecked(!ScriptFlag(v));
    });
  SetFirstFocus(fFindEdit);
}

// Copies FindText, ReplaceText and Options into the controls; it runs when the form is built and
// again on each SetFindText or SetReplaceText while a form exists, so it also resets check boxes
// the person changed but has not stored.
void TFindDialogForm::Load() {
  TFindOptions o = fDialog.Options();
  fFindEdit->SetText(fDialog.FindText());
  if (fReplaceEdit) fReplaceEdit->SetText(fDialog.fReplaceText);
  fMatchCase->SetChecked(o.Contains(frMatchCase));
  fMatchCase->SetVisible(!o.Contains(frHideMatchCase));
  fMatchCase->SetEnabled(!o.Contains(frDisableMatchCase));
  fWholeWord->SetChecked(o.Contains(frWholeWord));
  fWholeWord->SetVisible(!o.Contains(frHideWholeWord));
  fWholeWord->SetEnabled(!o.Contains(frDisableWholeWord));
  if (fDirection) {
    fDown->SetChecked(o.Contains(frDown));
    fUp->SetChecked(!o.Contains(frDown));
    fDirection->SetVisible(!o.Contains(frHideUpDown));
    fDirection->SetEnabled(!o.Contains(frDisableUpDown));
    fUp->SetEnabled(!o.Contains(frDisableUpDown));
    fDown->SetEnabled(!o.Contains(frDisableUpDown));
  }
  FindButton("HelpButton")->SetVisible(o.Contains(frShowHelp));
  TextChange(nullptr);
}

void TFindDialogForm::TextChange(TObject*) {
  // Enabled exactly when the find edit holds any text; the text is not trimmed, so a single space
  // enables them.
  for (TButton* button : fActionButtons) button->SetEnabled(!fFindEdit->Text().empty());
}

// Starts from the current Options so the hide, disable and help flags survive; e.g. {frDown,
// frReplace} followed by Find Next with Down checked gives {frDown, frFindNext}.
void TFindDialogForm::Store(TAction action) {
  TFindOptions o = fDialog.Options();
  o -= frFindNext;
  o -= frReplace;
  o -= frReplaceAll;
  o += action == aFind ? frFindNext : action == aReplace ? frReplace : frReplaceAll;
  auto set = [&o](TFindOption option, bool on) {
    if (on)
      o += option;
    else
      o -= option;
  };
  set(frMatchCase, fMatchCase->Checked());
  set(frWholeWord, fWholeWord->Checked());
  if (fDirection) set(frDown, fDown->Checked());
  // Text and options are written before the event fires so the handler reads what the form showed.
  fDialog.fFindText = fFindEdit->Text();
  if (fReplaceEdit) fDialog.fReplaceText = fReplaceEdit->Text();
  fDialog.fOptions = o;
  // Replace and Replace All both reach Replace; the handler tells them apart by frReplace or
  // frReplaceAll in Options.
  if (action == aFind)
    fDialog.Find();
  else
    fDialog.Replace();
}

// -- TFindDialog ---------------------------------------------------------------------------

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner) {}

TFindDialog::~TFindDialog() {
  // No events now; the form may be inside one of its handlers, so it goes
  // once its messages are done.
  if (TDialogForm* form = DetachForm()) {
    // Anything Hide or Release throws is dropped, since an exception leaving a destructor would
    // end the program.
    try {
      form->Hide();
      form->Release();
    } catch (...) {
    }
  }
}

void TFindDialog::SetFindText(const std::string& value) {
  fFindText = value;
  if (auto* form = ObjectCast<TFindDialogForm>(Form())) form->Load();
}

// While the form shows, its live corner; otherwise the stored one, which CloseDialog updates when
// the form closes, or (-1, -1).
TPoint TFindDialog::Position() const {
  if (Form() != nullptr && Form()->Visible()) return {Form()->Left(), Form()->Top()};
  return fPosition;
}

void TFindDialog::SetPosition(const TPoint& value) {
  fPosition = value;
  // A negative coordinate is stored but moves nothing; e.g. SetLeft(-1) leaves (-1, Top), and the
  // next Execute centres the form.
  if (Form() != nullptr && value.X >= 0 && value.Y >= 0)
    Form()->SetBounds(value.X, value.Y, Form()->Width(), Form()->Height());
}

bool TFindDialog::Execute() {
  if (auto* form = Form(); form != nullptr && form->Visible()) {
    // Already open: to the top, the active window stays active.
    form->HandleNeeded();
    // SWP_NOMOVE and SWP_NOSIZE keep its place and size; SWP_NOACTIVATE leaves the focus where it
    // was.
    SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
  }
  auto* form = new TFindDialogForm(*this, IsReplaceDialog());
  KeepForm(form);
  form->SetHelpContext(HelpContext());
  form->Load();
  if (fPosition.X >= 0 && fPosition.Y >= 0) {
    form->SetBounds(fPosition.X, fPosition.Y, form->Width(), form->Height());
  } else {
    form->SetPosition(poScreenCenter);
  }
  // OnShow may free the dialog or close the form; then Execute returns true without showing
  // anything.
  TObjectGuard guard(this);
  if (OnShow()) OnShow()(this);
  if (guard.Destroyed() || Form() != form) return true;
  form->Show();
  TScriptedAnswer answer;
  // Headless only: the queued answer's values go into the controls, then the button its text names
  // is pressed, and a missing or disabled button throws; a Cancel answer without a button text
  // closes the dialog unless the form is already gone.
  if (!UserInteraction().Interactive() && Automation().TakeDialogAnswer(answer)) {
    TObjectGuard formGuard(form);
    for (const auto& [name, value] : answer.Values) form->ApplyValue(name, value);
    if (!answer.Text.empty()) {
      if (!form->PressButton(answer.Text))
        throw EUnansweredQuestion("The " + form->DialogKind + " dialog has no enabled button \"" + answer.Text + "\"");
    } else if (answer.ModalResult == mrCancel && !formGuard.Destroyed()) {
      CloseDialog();
    }
  }
  return true;
}

void TFindDialog::CloseDialog() {
  TDialogForm* form = Form();
  if (form == nullptr) return;
  // A form never shown or already hidden is released at once, without OnClose.
  if (!form->Visible()) {
    ReleaseForm();
    return;
  }
  // Freed once the messages it is handling are done: CloseDialog may come
  // from one of its own buttons.
  fPosition = {form->Left(), form->Top()};
  // The corner saved just above lets the next Execute reopen the form where it was; the guard
  // stops the method if hiding or OnClose freed the dialog.
  TObjectGuard guard(this);
  form->Hide();
  if (guard.Destroyed()) return;
  if (OnClose()) OnClose()(this);
  if (guard.Destroyed()) return;
  // OnClose may have released the form or opened a new one through Execute; only the same form is
  // detached and released.
  if (Form() == form) DetachForm()->Release();
}

// The handlers run on copies: one may free the dialog.
void TFindDialog::Find() {
  if (TNotifyEvent event = fOnFind) event(this);
}

// Does nothing: the find form has no Replace buttons, and TReplaceDialog overrides it to fire
// OnReplace.
void TFindDialog::Replace() {}

TReplaceDialog::TReplaceDialog(TComponent* owner) : TFindDialog(owner) {}

void TReplaceDialog::SetReplaceText(const std::string& value) {
  fReplaceText = value;
  if (auto* form = ObjectCast<TFindDialogForm>(Form())) form->Load();
}

void TReplaceDialog::Replace() {
  if (TNotifyEvent event = fOnReplace) event(this);
}

}  // namespace plat
