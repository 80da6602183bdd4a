// The user-interaction interface: every question the program asks a person.
//
// Design note
// -----------
// Message boxes, message dialogs, input queries, popup menus, modal forms
// and (through them) the common dialogs all go through UserInteraction():
// * a modal form that has just shown is handed to ModalFormShown; a person
//   (interactive back end) answers it by using the form, the script answers
//   it by running the action registered for the form's class, or by applying
//   the next queued answer when the form is a message or input dialog;
// * a popup or drop-down menu is handed to ChooseMenuItem.
// Every question is recorded first, whoever answers: its kind, caption,
// text, dialog type, buttons or items, the form class, and the answer given.
//
// Headless (the default) the script answers. A question with no answer
// waiting raises EUnansweredQuestion naming the question; a modal form whose
// action did not close it raises the same, so nothing ever waits for a
// person who is not there. Tests and batch programs set the script up before
// the question comes:
//
//   Automation().AnswerWith(mrYes);                        // next dialog: the Yes button
//   Automation().AnswerInput("Smith");                     // next input query: type, OK
//   Automation().AnswerMenu("Copy");                       // next popup menu: click Copy
//   Automation().AnswerDialog(mrOk, {{"FileName", "a.txt"}}); // next common dialog: fill in, OK
//   Automation().OnModalForm("TMyDialog", [](TCustomForm& f) {
//     ...set values, click buttons...; f.SetModalResult(mrOk);
//   });
//   ... ShowModal() returns mrOk ...
//   Automation().Questions()                               // what was asked
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Exceptions.h"

namespace plat {

class TCustomForm;
class TMenuItem;

KIV_DECLARE_EXCEPTION(EUnansweredQuestion, Exception);

KIV_ENUM(TQuestionKind, qkMessageBox, qkMessageDialog, qkInputQuery, qkModalForm, qkPopupMenu)
const char* QuestionKindName(TQuestionKind kind);

// One question as it was asked (and answered).
struct TQuestion {
  TQuestionKind Kind = qkModalForm;
  std::string Caption;
  std::string Text;
  std::string DialogType;            // "Warning", "Error", "Information", "Confirmation", "Custom" or ""
  std::vector<std::string> Buttons;  // button captions without '&', in order
  std::vector<std::string> Items;    // menu items (without '&'), in order
  std::string FormClass;
  std::string Answer;  // the button, item or value chosen; empty when dismissed
  // "kind "text" (caption), buttons" for messages.
  std::string Describe() const;
};

// A queued answer.
struct TScriptedAnswer {
  enum Kind : uint8_t { Result, Button, Input, Menu, Dialog } Type = Result;
  int32_t ModalResult = 0;  // Result: the button with this modal result; Input, Dialog: OK or Cancel
  std::string Text;         // Button: its caption; Input: the value; Menu: the item path ("Sub/Item");
                            // Dialog: the caption of the button to press instead of OK/Cancel
  // Dialog: the values to fill in, by the names the dialog documents
  // ("FileName", "FindText", "Color", ...), in order.
  std::vector<std::pair<std::string, std::string>> Values;
  std::string Describe() const;
};

using TModalFormAction = std::function<void(TCustomForm& form)>;

class TUserInteraction {
public:
  virtual ~TUserInteraction() = default;
  // True when a person answers (the modal loop then waits for them).
  virtual bool Interactive() const = 0;
  // A modal form has just shown (its OnShow and activation ran).
  virtual void ModalFormShown(TCustomForm& form, TQuestion& question) = 0;
  // The item chosen from the sub-items of `items` (shown at a screen point),
  // nullptr when dismissed.
  virtual TMenuItem* ChooseMenuItem(TMenuItem& items, int32_t x, int32_t y, TQuestion& question) = 0;
};

// The headless answers: a queue of answers, actions per form class, the record.
class TAutomationScript final : public TUserInteraction {
public:
  bool Interactive() const override { return false; }
  void ModalFormShown(TCustomForm& form, TQuestion& question) override;
  TMenuItem* ChooseMenuItem(TMenuItem& items, int32_t x, int32_t y, TQuestion& question) override;

  // Answers, taken in order by the questions that need one.
  void AnswerWith(int32_t modalResult);
  void AnswerWithButton(const std::string& caption);
  void AnswerInput(const std::string& value, bool ok = true);
  // The item to click in the next popup or drop-down menu; "Sub/Item" walks
  // into sub-menus; an empty path dismisses the menu.
  void AnswerMenu(const std::string& itemPath);
  // The next common dialog: fills in `values` and presses OK (mrOk) or
  // Cancel (mrCancel); a dialog refuses a value name it does not know.
  void AnswerDialog(int32_t modalResult, std::vector<std::pair<std::string, std::string>> values = {});
  // As AnswerDialog, pressing the button captioned `button` ("Find Next",
  // "Replace All", ...).
  void AnswerDialogButton(const std::string& button, std::vector<std::pair<std::string, std::string>> values = {});
  // The next answer when it is a Dialog answer (taken from the queue), for
  // dialogs that are not modal forms; false otherwise.
  bool TakeDialogAnswer(TScriptedAnswer& answer);
  // Runs `action` when a modal form of the class shows (once, or every time).
  void OnModalForm(const std::string& formClass, TModalFormAction action, bool everyTime = false);

  const std::vector<TQuestion>& Questions() const { return fQuestions; }
  const TQuestion* LastQuestion() const { return fQuestions.empty() ? nullptr : &fQuestions.back(); }
  size_t PendingAnswers() const { return fAnswers.size(); }
  size_t PendingActions() const;
  // Forgets answers, actions and the record.
  void Reset();
  // Records a question (called for every question, also when a person
  // answers); returns its index in Questions().
  size_t Record(const TQuestion& question);
  void SetAnswer(size_t index, const std::string& answer);

private:
  struct Action {
    TModalFormAction Run;
    bool EveryTime = false;
  };
  std::deque<TScriptedAnswer> fAnswers;
  std::map<std::string, std::deque<Action>> fActions;
  std::vector<TQuestion> fQuestions;
};

// The script (always there; it also keeps the record).
TAutomationScript& Automation();
// Who answers now: the script headless; with an interactive back end the
// person, unless a program forced the script (ForceScript).
TUserInteraction& UserInteraction();
// Installs another interaction (nullptr = the default rule); not owned.
void SetUserInteraction(TUserInteraction* interaction);
// Makes the script answer even with an interactive back end (tests under X11).
void ForceScript(bool value);

}  // namespace plat
