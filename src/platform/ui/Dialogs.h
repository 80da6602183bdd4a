// Message dialogs, message boxes and input queries.
//
// Each is a real form (TMessageForm, TInputQueryForm): an icon, the text and
// buttons laid out and painted like the classic dialogs, shown modally. So a
// headless program can save them as pictures, and they are answered through
// the user-interaction interface like every modal form (Automation.h):
// Automation().AnswerWith(mrYes) presses the Yes button of the next one.
// An unscripted one raises EUnansweredQuestion naming its text.
#pragma once

#include <string>
#include <vector>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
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

}  // namespace plat
