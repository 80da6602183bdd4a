// The database login dialog and its installation as the database layer's
// login prompt.
#include "platform/stdctrls/LoginDialog.h"

#include <memory>

#include "platform/db/Database.h"
#include "platform/stdctrls/CommonDialog.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"

namespace plat {

// The login form.
class TLoginDialogForm : public TDialogForm {
  KIV_CLASS(TLoginDialogForm, TDialogForm)
public:
  // Lays out a fixed 284 x 146 client area: a captionless group box holding the database label,
  // the database name in bold, and the user-name and password edits, with OK and Cancel below it.
  // The form is owned by Application, but LoginDialog also holds it in a unique_ptr.
  explicit TLoginDialogForm(const std::string& databaseName) : TDialogForm(Application) {
    DialogKind = "Database Login";
    SetCaption("Database Login");
    SetClientWidth(284);
    SetClientHeight(146);
    auto* group = new TGroupBox(this);
    group->SetName("LoginGroup");
    group->SetParent(this);
    group->SetCaption("");
    group->SetBounds(8, 8, 268, 100);
    AddLabel("DatabaseLabel", "Database:", 12, 20, group);
    TLabel* name = AddLabel("DatabaseName", databaseName, 96, 20, group);
    name->Font()->SetStyle({fsBold});
    AddLabel("UserNameLabel", "&User Name:", 12, 46, group);
    AddLabel("PasswordLabel", "&Password:", 12, 72, group);
    UserName = AddEdit("UserNameEdit", 96, 42, 160, group);
    Password = AddEdit("PasswordEdit", 96, 68, 160, group);
    // The password edit shows '*' for each character typed.
    Password->SetPasswordChar('*');
    TButton* ok = AddButton("OKButton", "OK", 116, 116, mrOk);
    ok->SetDefault(true);
    TButton* cancel = AddButton("CancelButton", "Cancel", 200, 116, mrCancel);
    cancel->SetCancel(true);
    // Registers the names "UserName" and "Password" so the values of a scripted answer are written
    // into the two edits.
    AddValue("UserName", [this](const std::string& v) { UserName->SetText(v); });
    AddValue("Password", [this](const std::string& v) { Password->SetText(v); });
  }

  TEdit* UserName = nullptr;
  TEdit* Password = nullptr;
};
KIV_IMPLEMENT_CLASS(TLoginDialogForm)

namespace {

// Gives the prompt its own address in this file, so LoginDialogShutDown can tell whether the
// installed prompt is still this one.
bool LoginPrompt(const std::string& databaseName, std::string& userName, std::string& password) {
  return LoginDialog(databaseName, userName, password);
}

}  // namespace

bool LoginDialog(const std::string& databaseName, std::string& userName, std::string& password) {
  // The unique_ptr destroys the form on every return path, whether OK or Cancel was pressed.
  auto form = std::make_unique<TLoginDialogForm>(databaseName);
  form->UserName->SetText(userName);
  // A known user name sends the caret to the password: called with userName "clerk", the form
  // opens with Password focused.
  form->SetFirstFocus(userName.empty() ? form->UserName : form->Password);
  // Any result other than mrOk returns before the outputs are written, so both strings keep their
  // values.
  if (form->ShowModal() != mrOk) return false;
  userName = form->UserName->Text();
  password = form->Password->Text();
  return true;
}

void LoginDialogStartUp() {
  // Installs the prompt only when no other prompt is set, so a program's own prompt stays.
  if (LoginPromptFunc() == nullptr) SetLoginPromptFunc(&LoginPrompt);
}

void LoginDialogShutDown() {
  // Removes the prompt only while it is still this one, leaving any later replacement in place.
  if (LoginPromptFunc() == &LoginPrompt) SetLoginPromptFunc(nullptr);
}

}  // namespace plat
