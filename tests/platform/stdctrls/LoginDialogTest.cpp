// The database login dialog: its scripted answers, and a database that
// asks it before connecting to a server (PostgreSQL when the test command
// started one).
#include <cstdlib>
#include <memory>

#include "StdCtrlsTestSupport.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/drivers/Driver.h"
#include "platform/stdctrls/LoginDialog.h"

using namespace plat;
using namespace stdtest;

namespace {

using LoginDialogTest = StdCtrlsTest;

TEST_F(LoginDialogTest, AnswersTheValuesTypedAndChangesNothingOnCancel) {
  // The user name starts filled in and the password starts empty.
  std::string user = "clerk", password;
  // The scripted answer fills only Password. UserName keeps its initial text, so `user` stays
  // "clerk".
  Automation().AnswerDialog(mrOk, {{"Password", "s3cret"}});
  ASSERT_TRUE(LoginDialog("ORDERS", user, password));
  EXPECT_EQ(user, "clerk");
  EXPECT_EQ(password, "s3cret");
  const TQuestion* q = Automation().LastQuestion();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->FormClass, "TLoginDialogForm");
  EXPECT_EQ(q->Caption, "Database Login");

  // On Cancel the typed values are discarded, and both out parameters keep what they held.
  Automation().AnswerDialog(mrCancel, {{"UserName", "other"}, {"Password", "x"}});
  EXPECT_FALSE(LoginDialog("ORDERS", user, password));
  EXPECT_EQ(user, "clerk");
  EXPECT_EQ(password, "s3cret");
}

TEST_F(LoginDialogTest, TheStandardControlsInstallTheDialogAsTheDatabasePrompt) {
  // A non-null prompt function shows that the standard controls installed the login prompt for
  // databases.
  ASSERT_NE(LoginPromptFunc(), nullptr);
  // Cancelling stops the connection before the server is asked anything.
  TDatabase db(nullptr);
  db.SetDatabaseName("REMOTE");
  db.SetDriverName("POSTGRESQL");
  // The server name points at a folder that does not exist. The cancel message shows that Open
  // stopped before any connection was attempted.
  db.Params()->Add("SERVER NAME=/nonexistent-socket-folder");
  Automation().AnswerDialog(mrCancel);
  try {
    db.Open();
    FAIL() << "connected";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Cannot connect to database 'REMOTE': the login was cancelled");
  }
  EXPECT_FALSE(db.Connected());
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->FormClass, "TLoginDialogForm");

  // No prompt: with a password, an OnLogin handler, or LoginPrompt off.
  struct Case {
    const char* Name;
    bool Prompt;
    bool Password;
    bool Handler;
  };
  // Each case avoids the prompt in a different way. Open still throws because no server is there,
  // and an empty question list shows that the dialog never appeared.
  for (const Case& c : {Case{"password given", true, true, false}, Case{"handler", true, false, true},
                        Case{"prompt off", false, false, false}}) {
    // Reset clears the earlier questions, so each case is judged only by its own Open.
    Automation().Reset();
    TDatabase other(nullptr);
    other.SetDatabaseName("REMOTE2");
    other.SetDriverName("POSTGRESQL");
    other.Params()->Add("SERVER NAME=/nonexistent-socket-folder");
    other.Params()->Add("CONNECT TIMEOUT=1");
    if (c.Password) other.Params()->Add("PASSWORD=pw");
    other.SetLoginPrompt(c.Prompt);
    if (c.Handler) other.SetOnLogin(TLoginEvent([](TObject*, TStrings*) {}));
    EXPECT_THROW(other.Open(), EDatabaseError) << c.Name;  // no server there
    EXPECT_TRUE(Automation().Questions().empty()) << c.Name;
  }
}

TEST_F(LoginDialogTest, PostgreSqlDatabaseConnectsWithTheAnsweredUser) {
  // The test is skipped unless the PostgreSQL driver is built in and KIV_PG_CONNINFO gives a
  // server to connect to.
  if (FindDbDriver("POSTGRESQL") == nullptr) GTEST_SKIP() << "the POSTGRESQL driver is not built in";
  const char* conninfo = std::getenv("KIV_PG_CONNINFO");
  if (conninfo == nullptr)
    GTEST_SKIP() << "KIV_PG_CONNINFO is not set (scripts/run-tests starts a throwaway server and sets it)";
  // A role with a password, made through a connection that needs no prompt.
  TDatabase admin(nullptr);
  admin.SetDatabaseName("ADMIN");
  admin.SetDriverName("POSTGRESQL");
  admin.Params()->Add(std::string("CONNINFO=") + conninfo);
  admin.SetLoginPrompt(false);
  admin.Open();
  // The role is dropped before it is created, so a leftover role cannot make CREATE ROLE fail.
  admin.Handle()->Connection().Execute("DROP ROLE IF EXISTS kiv_login_clerk");
  admin.Handle()->Connection().Execute("CREATE ROLE kiv_login_clerk LOGIN PASSWORD 'clerk-pw'");

  {
    TDatabase db(nullptr);
    db.SetDatabaseName("ORDERS");
    db.SetDriverName("POSTGRESQL");
    db.Params()->Add(std::string("CONNINFO=") + conninfo);
    // The preset user "nobody" is replaced by the answered user, as the current_user query below
    // shows.
    db.Params()->Add("USER NAME=nobody");
    Automation().AnswerDialog(mrOk, {{"UserName", "kiv_login_clerk"}, {"Password", "clerk-pw"}});
    db.Open();
    ASSERT_TRUE(db.Connected());
    // No pending answers remain, which shows that Open showed the dialog and consumed the scripted
    // answer.
    EXPECT_EQ(Automation().PendingAnswers(), 0u);
    TQuery q(nullptr);
    q.SetDatabaseName("ORDERS");
    q.SQL()->SetText("SELECT current_user AS who");
    q.Open();
    EXPECT_EQ(q.FieldByName("who")->AsString(), "kiv_login_clerk");
    q.Close();

    // A user the server does not know fails with the server's message.
    TDatabase wrong(nullptr);
    // An unknown role fails on the server with an EDBEngineError whose message names the role.
    wrong.SetDatabaseName("WRONG");
    wrong.SetDriverName("POSTGRESQL");
    wrong.Params()->Add(std::string("CONNINFO=") + conninfo);
    Automation().AnswerDialog(mrOk, {{"UserName", "kiv_no_such_role"}, {"Password", "x"}});
    try {
      wrong.Open();
      FAIL() << "connected";
    } catch (const EDBEngineError& e) {
      EXPECT_NE(e.Message().find("kiv_no_such_role"), std::string::npos) << e.Message();
    }
  }
  // Dropping the role here removes it from the server.
  admin.Handle()->Connection().Execute("DROP ROLE IF EXISTS kiv_login_clerk");
}

}  // namespace
