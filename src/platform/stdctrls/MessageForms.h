// The forms of the message dialogs, message boxes and input queries
// (Dialogs.h): TMessageForm and TInputQueryForm, built from the real push
// buttons, labels and edits, in the classic layout measured in dialog units
// of the form's font.
//
// The standard controls install them as the ui layer's dialog forms when
// they load (SetDialogForms in Dialogs.h), so MessageDlg, ShowMessage,
// MessageBox and InputQuery show these. Headless the script answers them
// like every dialog: Automation().AnswerWith(mrYes) presses the button that
// closes with that result, AnswerWithButton("Retry") the one so captioned,
// AnswerInput("Smith") types the text and presses OK.
#pragma once

#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace plat {

class TEdit;

// The form MessageDlg, ShowMessage and MessageBox show: an icon (named
// "Image"), the word-wrapped text (a label named "Message") and a row of
// buttons named after their role ("OK", "Cancel", "Yes", ...).
class TMessageForm : public TForm {
  KIV_CLASS(TMessageForm, TForm)
public:
  explicit TMessageForm(TComponent* owner) : TForm(owner) {}
  // Builds the form `params` describe, owned by the application.
  static TMessageForm* Build(const TMessageFormParams& params);

  std::string MessageText;
  std::string DialogType;
  TQuestionKind Kind = qkMessageDialog;

  void DescribeQuestion(TQuestion& question) const override;
  bool ApplyScriptedAnswer(const TScriptedAnswer& answer) override;
  // The Help button: shows the help topic of the form's HelpContext.
  void HelpButtonClick(TObject* sender);
};

// The form InputQuery shows: the prompt (a label named "Prompt"), a one-line
// edit named "Edit" holding the value, all of it selected, and OK and Cancel
// ("OKButton", "CancelButton").
class TInputQueryForm : public TForm {
  KIV_CLASS(TInputQueryForm, TForm)
public:
  TInputQueryForm(const std::string& caption, const std::string& prompt, const std::string& value);

  TEdit* Edit = nullptr;
  std::string Prompt;

  void DescribeQuestion(TQuestion& question) const override;
  bool ApplyScriptedAnswer(const TScriptedAnswer& answer) override;
};

// Module steps of the standard controls: install the forms as the ui
// layer's dialog forms, and take them out again.
void MessageFormsStartUp();
void MessageFormsShutDown();

}  // namespace plat
