// The database login dialog: the database's name, the user name and the
// password, OK and Cancel.
//
// The standard controls install it as the database layer's login prompt
// when they load (SetLoginPromptFunc in Database.h), so a TDatabase whose
// LoginPrompt is set, that has no password and no OnLogin handler asks the
// person. Headless the script answers it like every dialog:
//   Automation().AnswerDialog(mrOk, {{"UserName", "clerk"}, {"Password", "secret"}});
#pragma once

#include <string>

namespace plat {

// Shows the dialog for `databaseName` with `userName` filled in; true and
// the values typed when OK was pressed, false (nothing changed) on Cancel.
bool LoginDialog(const std::string& databaseName, std::string& userName, std::string& password);

// Module steps of the standard controls: install and remove the prompt.
void LoginDialogStartUp();
void LoginDialogShutDown();

}  // namespace plat
