// Message dialogs, message boxes and input queries: the calls a program
// makes to ask a person something.
//
// Design note
// -----------
// Each is a real form (TMessageForm, TInputQueryForm): an icon, the text and
// buttons laid out and painted like the classic dialogs, shown modally. So a
// headless program can save them as pictures, and they are answered through
// the user-interaction interface like every modal form (Automation.h):
// Automation().AnswerWith(mrYes) presses the Yes button of the next one.
// An unscripted one raises EUnansweredQuestion naming its text.
//
// The forms are built from the standard controls (their real push buttons,
// labels and edits), which sit a layer above this one. So this layer keeps
// the calls and what they mean (the buttons a call asks for, their captions,
// results, default and cancel roles) and describes the form it wants in a
// TMessageFormParams; the standard controls install the functions that build
// and run the forms when they load (SetDialogForms, from their package's
// start-up step, as their login dialog becomes the database prompt). A
// program that shows dialogs therefore links the standard controls; without
// them the calls raise EInvalidOperation saying so, rather than answer on a
// person's behalf.
#pragma once

#include <string>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"

namespace plat {

KIV_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
KIV_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The caption of a dialog type ("Warning", "Error", "Information",
// "Confirmation"; the application's title for mtCustom).
std::string MsgDlgTypeCaption(TMsgDlgType type);
// The caption of a button ("&Yes", "&No", "OK", "Cancel", ...).
std::string MsgDlgButtonCaption(TMsgDlgBtn button);
TModalResult MsgDlgButtonResult(TMsgDlgBtn button);

// Builds (does not show) the dialog; the caller owns it.
TCustomForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons);
// Shows the dialog and returns the modal result of the button pressed.
TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext);
// As MessageDlg, at a screen position (-1, -1: centred).
TModalResult MessageDlgPos(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                           int32_t x, int32_t y);
// A message with an OK button, captioned with the application title.
void ShowMessage(const std::string& msg);
void ShowMessagePos(const std::string& msg, int32_t x, int32_t y);
// The classic system message box (MB_* flags); returns IDOK, IDYES, ...
int MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t flags);
// Asks for a line of text; true and the new value when OK was pressed.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);
// As InputQuery; returns `defaultValue` when cancelled.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue);

// -- The forms behind the calls --------------------------------------------------------

// One button of a message form, in the order shown.
struct TMessageButton {
  std::string Name;     // the component name ("OK", "Cancel", "Yes", ...)
  std::string Caption;  // with its accelerator mark ("&Yes")
  TModalResult Result = mrNone;
  bool Default = false;  // pressed by Enter, focused when the form shows
  bool Cancel = false;   // pressed by Escape
  bool Help = false;     // shows the help topic of the form's HelpContext
};

// The message form a call wants.
struct TMessageFormParams {
  std::string Text;
  std::string Caption;
  bool HasIcon = false;
  TMsgDlgType IconType = mtCustom;
  std::vector<TMessageButton> Buttons;
  TQuestionKind Kind = qkMessageDialog;  // qkMessageDialog or qkMessageBox
  std::string DialogType;                // for the question record ("Warning", ...)
};

// The functions that build the forms. CreateMessageForm builds (does not
// show) a message form the caller owns; RunInputQuery shows an input query
// and, when OK was pressed, stores the text typed in `value` and returns true.
struct TDialogForms {
  TCustomForm* (*CreateMessageForm)(const TMessageFormParams& params) = nullptr;
  bool (*RunInputQuery)(const std::string& caption, const std::string& prompt, std::string& value) = nullptr;
};

// Installs the form builders (an empty TDialogForms takes them out again).
void SetDialogForms(const TDialogForms& forms);
const TDialogForms& DialogForms();

}  // namespace plat
