// Message dialogs, message boxes and input queries: the buttons each call
// asks for, with their captions, results and default and cancel roles, the
// form builders the standard controls install, and the modal runs.
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"

namespace plat {

namespace {

// The builder table is a function-local static that starts with both pointers null and stays so
// until SetDialogForms fills it; every call in this file reads it here.
TDialogForms& Installed() {
  static TDialogForms forms;
  return forms;
}

// A program without the standard controls has no builders installed.
[[noreturn]] void NoDialogForms() {
  throw EInvalidOperation(
      "No dialog forms are installed: message dialogs and input queries need the standard controls "
      "(link plat_stdctrls)");
}

// Callers get either a non-null form they own or an exception: one error when no builder is
// installed, another naming the message text when the builder returns null.
TCustomForm* CreateMessageForm(const TMessageFormParams& params) {
  if (Installed().CreateMessageForm == nullptr) NoDialogForms();
  TCustomForm* form = Installed().CreateMessageForm(params);
  if (form == nullptr) throw EInvalidOperation("The message form for \"" + params.Text + "\" could not be built");
  return form;
}

// Component names indexed by the TMsgDlgBtn value, from mbYes at 0 to mbHelp at 10, so the order
// must match the enumeration.
const char* kButtonNames[] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                              "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// The unique_ptr deletes the form once ShowModal returns or throws, and the caller gets only the
// modal result.
TModalResult RunMessageForm(const TMessageFormParams& params) {
  std::unique_ptr<TCustomForm> form(CreateMessageForm(params));
  return form->ShowModal();
}

}  // namespace

// The table is copied whole, so passing a default-constructed TDialogForms clears both builders
// and the calls raise EInvalidOperation again.
void SetDialogForms(const TDialogForms& forms) { Installed() = forms; }

const TDialogForms& DialogForms() { return Installed(); }

// mtCustom falls out of the switch to the application's title, or to an empty string when there is
// no Application.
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
  // Indexed by the TMsgDlgBtn value, like kButtonNames; the & marks the accelerator letter.
  static const char* captions[] = {"&Yes",   "&No",    "OK",         "Cancel",      "&Abort", "&Retry",
                                   "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
  return captions[button];
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn button) {
  // The Help button maps to mrNone, so it carries no modal result of its own.
  static const TModalResult results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                         mrAll, mrNoToAll, mrYesToAll, mrNone};
  return results[button];
}

TCustomForm* CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
  // The Enter button is OK, else Yes, else Retry. For mbAbortRetryIgnore that gives Retry; for
  // {mbNo, mbCancel} Retry is not in the set, so the loop marks no button Default.
  TMsgDlgBtn defaultButton = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : mbRetry;
  // The Escape button is Cancel, else No, else OK: mbYesNoCancel gives Cancel, {mbYes, mbNo} gives
  // No, and {mbOK} gives OK.
  TMsgDlgBtn cancelButton = buttons.Contains(mbCancel) ? mbCancel : buttons.Contains(mbNo) ? mbNo : mbOK;
  TMessageFormParams params;
  params.Text = msg;
  params.Caption = MsgDlgTypeCaption(type);
  params.HasIcon = type != mtCustom;
  params.IconType = type;
  // Buttons are added in enumeration order, not set order, so {mbCancel, mbOK} still shows OK
  // before Cancel.
  for (int b = mbYes; b <= mbHelp; ++b) {
    auto button = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(button)) continue;
    // The fields in order are Name, Caption, Result, Default, Cancel and Help; only mbHelp gets
    // the Help role.
    params.Buttons.push_back({kButtonNames[b], MsgDlgButtonCaption(button), MsgDlgButtonResult(button),
                              button == defaultButton, button == cancelButton, button == mbHelp});
  }
  // Indexed by the TMsgDlgType value; the DialogType string goes into the question record.
  static const char* typeNames[] = {"Warning", "Error", "Information", "Confirmation", "Custom"};
  params.Kind = qkMessageDialog;
  params.DialogType = typeNames[type];
  return CreateMessageForm(params);
}

TModalResult MessageDlgPos(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext,
                           int32_t x, int32_t y) {
  std::unique_ptr<TCustomForm> form(CreateMessageDialog(msg, type, buttons));
  form->SetHelpContext(helpContext);
  // A negative coordinate leaves that axis wherever the builder placed the form; each axis is
  // checked on its own.
  if (x >= 0) form->SetLeft(x);
  if (y >= 0) form->SetTop(y);
  return form->ShowModal();
}

TModalResult MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int32_t helpContext) {
  return MessageDlgPos(msg, type, buttons, helpContext, -1, -1);
}

// mtCustom gives the application title and no icon; the modal result is discarded.
void ShowMessage(const std::string& msg) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, -1, -1); }

void ShowMessagePos(const std::string& msg, int32_t x, int32_t y) { MessageDlgPos(msg, mtCustom, {mbOK}, 0, x, y); }

int MessageBox(HWND, const std::string& text, const std::string& caption, uint32_t flags) {
  struct Btn {
    const char* Name;
    const char* Caption;
    int Id;
  };
  std::vector<Btn> list;
  // Any button type not listed, including MB_OK, falls to a single OK button.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: list = {{"OK", "OK", IDOK}, {"Cancel", "Cancel", IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: list = {{"Abort", "&Abort", IDABORT}, {"Retry", "&Retry", IDRETRY}, {"Ignore", "&Ignore", IDIGNORE}}; break;
    case MB_YESNOCANCEL: list = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}, {"Cancel", "Cancel", IDCANCEL}}; break;
    case MB_YESNO: list = {{"Yes", "&Yes", IDYES}, {"No", "&No", IDNO}}; break;
    case MB_RETRYCANCEL: list = {{"Retry", "&Retry", IDRETRY}, {"Cancel", "Cancel", IDCANCEL}}; break;
    default: list = {{"OK", "OK", IDOK}}; break;
  }
  // The default-button bits shifted down by 8 are used as a zero-based index into list; an index
  // past the end, such as a third-button flag with two buttons, falls back to the first.
  size_t defIndex = ((flags & MB_DEFMASK) >> 8);
  if (defIndex >= list.size()) defIndex = 0;
  bool hasCancel = std::any_of(list.begin(), list.end(), [](const Btn& b) { return b.Id == IDCANCEL; });
  TMessageFormParams params;
  params.Text = text;
  params.Caption = caption;
  for (size_t i = 0; i < list.size(); ++i) {
    // The Escape role goes to the Cancel button when there is one; otherwise only a lone button
    // gets it. So MB_YESNO and MB_ABORTRETRYIGNORE have no Escape button.
    bool cancel = hasCancel ? list[i].Id == IDCANCEL : (list.size() == 1);
    // The button's result is the ID itself, and the mr constants equal the ID values, so
    // ShowModal's result comes back as IDOK, IDYES and so on.
    params.Buttons.push_back({list[i].Name, list[i].Caption, list[i].Id, i == defIndex, cancel, false});
  }
  params.HasIcon = true;
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      params.IconType = mtError;
      params.DialogType = "Error";
      break;
    case MB_ICONQUESTION:
      params.IconType = mtConfirmation;
      params.DialogType = "Confirmation";
      break;
    case MB_ICONEXCLAMATION:
      params.IconType = mtWarning;
      params.DialogType = "Warning";
      break;
    case MB_ICONASTERISK:
      params.IconType = mtInformation;
      params.DialogType = "Information";
      break;
    default: params.HasIcon = false;
  }
  params.Kind = qkMessageBox;
  return RunMessageForm(params);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  // Raises EInvalidOperation when no input-query runner is installed, before anything is shown.
  if (Installed().RunInputQuery == nullptr) NoDialogForms();
  return Installed().RunInputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  // InputQuery's boolean result is ignored; the function returns whatever value holds afterwards,
  // and value starts as defaultValue.
  std::string value = defaultValue;
  InputQuery(caption, prompt, value);
  return value;
}

}  // namespace plat
