// The database exception handlers on real tables (local store: Paradox and
// dBase tables; server: SQL tables with primary keys): messages from the
// message table or query, every column of the log row, the settings a row
// decides, failures that never escape and always leave a record, the table
// creation with its statement rewrite, and emptying the log table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dblog/Kivdbexc.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/TextForm.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Engine.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/TestSupport.h"

using namespace kiv;
using plat::Application;
using plat::Automation;
using plat::Exception;
using plat::TObject;

namespace {

class EAmountError : public Exception {
public:
  using Exception::Exception;
  // The class name is what the handler matches against ERR_CLASS in the message rows and writes to
  // the log row.
  const char* ClassName() const override { return "EAmountError"; }

protected:
  const char* ParentClassName(int depth) const override {
    // Depth 0 is this class itself; any deeper level is asked of Exception one level shallower, so
    // the ancestor chain continues through the base.
    return depth == 0 ? "EAmountError" : Exception::ParentClassName(depth - 1);
  }
};

// A class name longer than the 63 characters of its column.
class ELong : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const override {
    // Used to check that the class column keeps only its first 63 characters.
    return "EAnExceptionClassWithAVeryLongNameThatDoesNotFitIntoItsColumnAtAll";
  }
};

// A window control whose click runs a handler that raises.
class TRaisingPanel : public plat::TCustomControl {
  KIV_CLASS(TRaisingPanel, TCustomControl)
public:
  explicit TRaisingPanel(plat::TComponent* owner) : TCustomControl(owner) {
    // Mouse capture and click events let the simulated click reach the OnClick handler that
    // ClickRaising installs.
    SetControlStyle({plat::csCaptureMouse, plat::csClickEvents});
  }
};

KIV_BEGIN_CLASS(TRaisingPanel)
KIV_END_CLASS

enum TVariant { vTable, vQuery };

// One way of keeping the tables: the kind and the names the handler is given.
struct TStore {
  // The kind of store the handler is set to; the names are passed as given to the handler and to
  // the test tables.
  TAppExcTableType Type;
  std::string LogName, MsgName;
};

class DbExcTest : public dbtest::DbTest {
protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skipped driver returns before the form exists; TearDown copes through its null check on
    // fForm.
    if (IsSkipped()) return;
    // AppException is global, so a handler left behind by an earlier test would take over this
    // test's exceptions.
    ASSERT_EQ(AppException, nullptr) << "a handler survived another test";
    Automation().Reset();
    Application->ResetTerminated();
    Application->SetTitle("Ledger");
    Application->SetExeName("/opt/ledger/ledger.bin");
    // A virtual clock makes Now() controllable, so tests can advance it between exceptions or set
    // it back to an earlier instant.
    fClock = std::make_unique<plat::TVirtualClockScope>(1000, 46000.25);
    fForm = new plat::TForm(nullptr);
    fForm->SetName("MainForm");
    fForm->SetBounds(100, 100, 300, 200);
    // The form owns the panel, so deleting the form in TearDown frees it too.
    fPanel = new TRaisingPanel(fForm);
    fPanel->SetName("Panel1");
    fPanel->SetParent(fForm);
    fPanel->SetBounds(10, 10, 120, 60);
    fForm->Show();
    // Lets the shown form settle before any click is simulated on the panel.
    plat::input::Settle();
  }
  void TearDown() override {
    if (fForm != nullptr) {
      // Handlers are created with the form as owner; deleting the form also covers handlers a
      // failed test did not delete.
      delete fForm;
      plat::input::Settle();
      plat::ReleaseCapture();
    }
    fClock.reset();
    Automation().Reset();
    Application->ResetTerminated();
    Application->SetExeName("");
    // No handler may still be registered once the form and everything it owns are gone.
    EXPECT_EQ(AppException, nullptr);
    DbTest::TearDown();
  }

  // The stores a variant is tried on with this driver.
  std::vector<TStore> Stores(TVariant variant) const {
    // A server driver has one SQL store. Locally, the query variant learns the kind from the
    // extension (see kivAppExcTableTypeOfName below), so its names carry .DB or .DBF; the table
    // variant is given the kind directly and uses bare names.
    if (IsServer()) return {{etSQL, "ERRLOG", "ERRMSG"}};
    if (variant == vQuery) return {{etParadox, "ERRLOG.DB", "ERRMSG.DB"}, {etDBase, "ERRLOG.DBF", "ERRMSG.DBF"}};
    return {{etParadox, "errlog", "errmsg"}, {etDBase, "errlog", "errmsg"}};
  }
  static void AnswerOk(int count) {
    // Each call queues one answer, used by the next dialog in order.
    for (int i = 0; i < count; ++i) Automation().AnswerWith(plat::mrOk);
  }
  // The notes the creation shows, and the question before it.
  static int CreationNotes(TAppExcTableType type) { return type == etSQL ? 5 : 3; }

  // A handler of `variant` on freshly made tables of `store`, opened.
  TAppException* NewHandler(TVariant variant, const TStore& store) {
    // The Yes answer goes to the overwrite question and the OK answers to the notes, in that
    // order. Only the table variant is activated here; the query variant is used straight after
    // creation.
    TAppException* handler;
    if (variant == vTable) {
      auto* h = new TDBAppException(fForm);
      h->SetDatabaseName("TESTDB");
      h->SetTableType(store.Type);
      h->SetLogTableName(store.LogName);
      h->SetMsgTableName(store.MsgName);
      Automation().AnswerWith(plat::mrYes);
      AnswerOk(CreationNotes(store.Type));
      EXPECT_TRUE(kivCreateDBAppExceptionTables(h));
      h->SetActive(true);
      EXPECT_TRUE(h->Active());
      handler = h;
    } else {
      auto* h = new TDBQryAppException(fForm);
      h->SetDatabaseName("TESTDB");
      Automation().AnswerWith(plat::mrYes);
      AnswerOk(CreationNotes(store.Type));
      EXPECT_TRUE(kivCreateDBQryAppExceptionTables(h, store.LogName, store.MsgName));
      handler = h;
    }
    // Logging failures go to this text log; several tests check that it was never created when the
    // log row was written.
    handler->ExcepLog()->SetFileName(TextLogPath());
    handler->ExcepLog()->SetUserName("clerk");
    // Clears the creation dialogs so each test counts only the questions its own exceptions raise.
    Automation().Reset();
    return handler;
  }
  std::string TextLogPath() const { return kivtest::TestPath("ledger.log"); }

  // A table on the store's message or log table, as the handler names it.
  plat::TTable* StoreTable(const TStore& store, bool log) {
    plat::TTable* t = NewTable(log ? store.LogName : store.MsgName);
    // The handler's kind is converted to the platform table type so the test reads the same files
    // the handler writes.
    t->SetTableType(kivAppExcPlatformTableType(store.Type));
    return t;
  }
  void AddMessageRow(const TStore& store, const std::string& errClass, int msgType, bool log, bool terminate,
                     const std::string& lines) {
    plat::TTable* t = StoreTable(store, false);
    t->Open();
    t->Append();
    t->FieldByName("ERR_CLASS")->SetAsString(errClass);
    t->FieldByName("MSG_TYPE")->SetAsInteger(msgType);
    t->FieldByName("LOG")->SetAsBoolean(log);
    t->FieldByName("TERMINATE")->SetAsBoolean(terminate);
    t->FieldByName("ERR_MSG")->SetAsString(lines);
    t->Post();
    t->Close();
  }
  // The log rows, oldest first, as column name -> text.
  std::vector<std::map<std::string, std::string>> LogRows(const TStore& store) {
    plat::TTable* t = StoreTable(store, true);
    t->Open();
    std::vector<std::map<std::string, std::string>> rows;
    for (t->First(); !t->Eof(); t->Next()) {
      std::map<std::string, std::string> row;
      for (int i = 0; i < t->FieldCount(); ++i) row[t->Fields(i)->FieldName()] = t->Fields(i)->AsString();
      // ERR_TIME# holds the time as a number (std::to_string prints six decimals), so tests
      // compare it with EXPECT_NEAR instead of formatted text.
      row["ERR_TIME#"] = std::to_string(t->FieldByName("ERR_TIME")->AsDateTime());
      rows.push_back(row);
    }
    t->Close();
    return rows;
  }
  // Raises E in the panel's click handler, with `answers` answers ready.
  template <class E>
  void ClickRaising(const E& raise, int answers = 1) {
    // Answers go first because the dialog opens during the click itself.
    AnswerOk(answers);
    fPanel->SetOnClick([raise](TObject*) { throw raise; });
    plat::input::ClickControl(fPanel);
    // Advancing the clock gives the next exception a different ERR_TIME; the log's unique key
    // would otherwise refuse its row.
    fClock->Clock().Advance(10);
  }
  // Hands E to the application's exception handling with `sender`.
  template <class E>
  void Handle(const E& raise, TObject* sender, int answers = 1) {
    AnswerOk(answers);
    try {
      // Throwing and catching makes the exception current, so HandleException sees it together
      // with the given sender.
      throw raise;
    } catch (...) {
      Application->HandleException(sender);
    }
    // Advanced for the same reason as in ClickRaising.
    fClock->Clock().Advance(10);
  }
  std::vector<std::string> QuestionTexts() const {
    std::vector<std::string> texts;
    for (auto& q : Automation().Questions()) texts.push_back(q.Text);
    return texts;
  }
  // The class column of the text log's records (fields may be quoted and
  // span lines, as the CSV rule allows).
  std::vector<std::string> TextLogClasses() const {
    std::vector<std::string> classes;
    // No file means nothing was logged to text, so the list is empty.
    if (!kivtest::FileExists(TextLogPath())) return classes;
    std::string text = kivtest::ReadFile(TextLogPath());
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (quoted) {
        // Inside quotes a doubled quote stands for one quote character; a single quote ends the
        // quoted part, and commas and line breaks are kept as text.
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (c == '"') {
          quoted = false;
        } else {
          field += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        row.push_back(field);
        field.clear();
      } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        row.push_back(field);
        field.clear();
        classes.push_back(row.size() > 2 ? row[2] : "");
        row.clear();
        ++i;
      } else {
        field += c;
      }
    }
    if (!classes.empty()) classes.erase(classes.begin());  // the header line
    return classes;
  }

  std::unique_ptr<plat::TVirtualClockScope> fClock;
  plat::TForm* fForm = nullptr;
  TRaisingPanel* fPanel = nullptr;
};

bool IsUpperHex8(const std::string& s) {
  // Exactly eight characters of 0-9 or upper-case A-F; lower-case hex fails.
  return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
         });
}

// Every TEST_P below runs once for each driver in dbtest::TestDrivers().
INSTANTIATE_TEST_SUITE_P(Drivers, DbExcTest, testing::ValuesIn(dbtest::TestDrivers()));

// -- One exception, end to end ----------------------------------------------------

TEST_P(DbExcTest, AnExceptionIsShownFromItsRowAndLoggedWithEveryColumn) {
  for (TVariant variant : {vTable, vQuery}) {
    for (const TStore& store : Stores(variant)) {
      SCOPED_TRACE(std::string(variant == vTable ? "table " : "query ") + store.LogName + " " +
                   std::to_string(store.Type));
      TAppException* handler = NewHandler(variant, store);
      EXPECT_EQ(AppException, handler);
      handler->ExcepMsg()->SetTitle("Ledger problem");
      AddMessageRow(store, "EAmountError", 1, true, false, "The amount is wrong.\r\nPlease check the entry.");
      // Taken before the click; the virtual clock moves only after the dialog, so the logged time
      // must match this instant.
      double before = plat::Now();

      ClickRaising(EAmountError("Amount 12,50 exceeds the limit"));

      ASSERT_EQ(Automation().Questions().size(), 1u);
      const plat::TQuestion& q = Automation().Questions()[0];
      // The row's lines, CRLF, then the exception's own message.
      EXPECT_EQ(q.Text, "The amount is wrong.\r\nPlease check the entry.\r\nAmount 12,50 exceeds the limit");
      EXPECT_EQ(q.DialogType, "Error");
      EXPECT_EQ(q.Caption, "Ledger problem");
      auto rows = LogRows(store);
      ASSERT_EQ(rows.size(), 1u);
      auto& r = rows[0];
      EXPECT_NEAR(std::stod(r["ERR_TIME#"]), before, 1e-6);
      EXPECT_EQ(r["USER_NAME"], "clerk");
      EXPECT_EQ(r["ERR_CLASS"], "EAmountError");
      EXPECT_EQ(r["ERR_MSG"], "Amount 12,50 exceeds the limit");
      EXPECT_EQ(r["EXE_NAME"], "/opt/ledger/ledger.bin");
      EXPECT_EQ(r["APP_NAME"], "Ledger");
      EXPECT_EQ(r["SNDR_CLASS"], "TRaisingPanel");
      EXPECT_EQ(r["SNDR_NAME"], "Panel1");
      EXPECT_TRUE(IsUpperHex8(r["ERR_ADDR"])) << r["ERR_ADDR"];
      std::string address = handler->ExceptionAddress();
      // ERR_ADDR keeps only the last eight characters of the handler's address text.
      EXPECT_EQ(r["ERR_ADDR"], address.substr(address.size() - 8));
      // No system error was raised, so all three system columns stay empty.
      EXPECT_EQ(r["SYS_CLASS"], "");
      EXPECT_EQ(r["SYS_MSG"], "");
      EXPECT_EQ(r["SYS_ADDR"], "");
      // The row was written, so nothing went to the text log.
      EXPECT_FALSE(kivtest::FileExists(TextLogPath()));
      delete handler;
    }
  }
}

TEST_P(DbExcTest, LogSettingsDecideTheColumns) {
  std::string netUser;
  // When no user name is set, the row carries the network user name, or an empty one if the engine
  // cannot supply it.
  if (plat::DbiGetNetUserName(netUser) != plat::DBIERR_NONE) netUser.clear();
  // Not a component: its class can be logged but it has no name, so SNDR_NAME stays empty.
  plat::TStringList plainSender;  // an object that is not a component
  struct Case {
    const char* name;
    bool logDebug, logSender, logExeName, logAppTitle, componentSender, sysError;
    const char* userName;
  } const cases[] = {
      {"all off", false, false, false, false, true, true, "clerk"},
      {"debug with a system error", true, true, true, true, true, true, "clerk"},
      {"plain sender", true, true, true, true, false, false, "clerk"},
      {"no sender", true, true, true, true, false, false, ""},
  };
  for (TVariant variant : {vTable, vQuery}) {
    TStore store = Stores(variant)[0];
    TAppException* handler = NewHandler(variant, store);
    // One handler per variant serves every case, so rows accumulate and each case checks the
    // newest.
    size_t expectedRows = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(variant == vTable ? "table: " : "query: ") + c.name);
      TExcepLog* log = handler->ExcepLog();
      log->SetLogDebug(c.logDebug);
      log->SetLogSender(c.logSender);
      log->SetLogExeName(c.logExeName);
      log->SetLogAppTitle(c.logAppTitle);
      log->SetUserName(c.userName);
      TObject* sender = c.componentSender ? static_cast<TObject*>(fPanel) : nullptr;
      if (std::string(c.name) == "plain sender") sender = &plainSender;
      // Its address is passed as the system error's address; SYS_ADDR must be the last eight
      // characters of that pointer printed with %p.
      int marker = 0x1234ABCD;
      if (c.sysError)
        Handle(EOverrideSysError(plat::EConvertError("'x' is not a number"), "Please type a number", &marker), sender);
      else
        Handle(EAmountError("plain"), sender);
      auto rows = LogRows(store);
      ASSERT_EQ(rows.size(), ++expectedRows);
      auto& r = rows.back();
      EXPECT_EQ(r["USER_NAME"], *c.userName ? c.userName : netUser);
      EXPECT_EQ(r["EXE_NAME"], c.logExeName ? "/opt/ledger/ledger.bin" : "");
      EXPECT_EQ(r["APP_NAME"], c.logAppTitle ? "Ledger" : "");
      std::string senderClass = sender == nullptr ? "" : sender->ClassName();
      EXPECT_EQ(r["SNDR_CLASS"], c.logSender ? senderClass : "");
      EXPECT_EQ(r["SNDR_NAME"], c.logSender && c.componentSender ? "Panel1" : "");
      // The error address is written only with LogDebug on.
      EXPECT_EQ(IsUpperHex8(r["ERR_ADDR"]), c.logDebug) << r["ERR_ADDR"];
      // System columns need both: "all off" raises a system error but, with debug off, leaves them
      // empty.
      bool sys = c.logDebug && c.sysError;
      EXPECT_EQ(r["SYS_CLASS"], sys ? "EConvertError" : "");
      EXPECT_EQ(r["SYS_MSG"], sys ? "'x' is not a number" : "");
      std::string sysAddr = plat::Format("%p", static_cast<const void*>(&marker));
      EXPECT_EQ(r["SYS_ADDR"], sys ? sysAddr.substr(sysAddr.size() - 8) : "");
    }
    delete handler;
  }
}

TEST_P(DbExcTest, LongValuesAreCutToTheirColumnsAndTheRowIsKept) {
  for (TVariant variant : {vTable, vQuery}) {
    for (const TStore& store : Stores(variant)) {
      SCOPED_TRACE(std::string(variant == vTable ? "table " : "query ") + store.LogName);
      TAppException* handler = NewHandler(variant, store);
      // Multi-byte characters across the cut stay whole.
      std::string message = std::string(250, 'x') + "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4" + std::string(40, 'y');
      Handle(ELong(message), fPanel);
      auto rows = LogRows(store);
      ASSERT_EQ(rows.size(), 1u);
      size_t longText = store.Type == etDBase ? 254 : 255;
      std::string expected = message.substr(0, longText);
      // With 255: byte 255 is a continuation byte, so the cut drops byte 254 and keeps two whole
      // characters. With dBase's 254: byte 254 starts a character, so all 254 bytes stay.
      if ((static_cast<unsigned char>(message[longText]) & 0xC0) == 0x80) expected.pop_back();
      EXPECT_EQ(rows[0]["ERR_MSG"], expected);
      // The class column holds 63 characters.
      EXPECT_EQ(rows[0]["ERR_CLASS"], std::string(ELong("").ClassName()).substr(0, 63));
      delete handler;
    }
  }
}

// -- What a row decides ---------------------------------------------------------------

TEST_P(DbExcTest, RowsDecideKindLoggingAndTermination) {
  for (TVariant variant : {vTable, vQuery}) {
    SCOPED_TRACE(variant == vTable ? "table" : "query");
    TStore store = Stores(variant)[0];
    TAppException* handler = NewHandler(variant, store);
    // The kind used when no row matches the class.
    handler->ExcepMsg()->SetMsgType(plat::mtInformation);
    // Rows give MSG_TYPE 3 with LOG off, 9 (outside 0..4), and 2 with TERMINATE on.
    AddMessageRow(store, "EAmountError", 3, false, false, "Not logged:");
    AddMessageRow(store, "EConvertError", 9, true, false, "Odd kind");
    AddMessageRow(store, "EDatabaseError", 2, true, true, "Closing down");

    // A class without a row: the base settings, and a row.
    Handle(Exception("no row"), fPanel);
    ASSERT_EQ(Automation().Questions().size(), 1u);
    // Without a row the text is the bare message and the kind is the base Information.
    EXPECT_EQ(Automation().Questions()[0].Text, "no row");
    EXPECT_EQ(Automation().Questions()[0].DialogType, "Information");
    EXPECT_EQ(LogRows(store).size(), 1u);

    // LOG False: shown as a confirmation, no row.
    Automation().Reset();
    Handle(EAmountError("not logged"), fPanel);
    EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"Not logged:\r\nnot logged"});
    EXPECT_EQ(Automation().Questions()[0].DialogType, "Confirmation");
    EXPECT_EQ(LogRows(store).size(), 1u);

    // A kind outside 0..4 keeps the kind of the row before.
    Automation().Reset();
    // Depends on order: the previous dialog was Confirmation, so the odd kind shows as
    // Confirmation again.
    Handle(plat::EConvertError("odd"), fPanel);
    EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"Odd kind\r\nodd"});
    EXPECT_EQ(Automation().Questions()[0].DialogType, "Confirmation");
    EXPECT_EQ(LogRows(store).size(), 2u);

    // ExcepLog disabled: shown from the row, never logged.
    Automation().Reset();
    // Disabled, the log is skipped although the row says LOG is on; re-enabled after.
    handler->ExcepLog()->SetEnabled(false);
    Handle(plat::EConvertError("odd again"), fPanel);
    EXPECT_EQ(QuestionTexts().size(), 1u);
    EXPECT_EQ(LogRows(store).size(), 2u);
    handler->ExcepLog()->SetEnabled(true);

    // OnException cancelling: nothing shown, logged or ended.
    Automation().Reset();
    int calls = 0;
    handler->SetOnException([&](TObject*, const Exception&, bool& cancel) {
      ++calls;
      cancel = true;
    });
    // Zero answers, since cancelling must show nothing.
    Handle(plat::EDatabaseError("cancelled"), fPanel, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Automation().Questions().empty());
    EXPECT_EQ(LogRows(store).size(), 2u);
    // Messages are processed so a posted termination would take effect before Terminated() is
    // read.
    Application->ProcessMessages();
    EXPECT_FALSE(Application->Terminated());
    handler->SetOnException(nullptr);

    // TERMINATE True: shown, logged, the application ends; Terminate stays.
    Automation().Reset();
    Handle(plat::EDatabaseError("fatal"), fPanel);
    EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"Closing down\r\nfatal"});
    EXPECT_EQ(LogRows(store).size(), 3u);
    Application->ProcessMessages();
    // TERMINATE ends the application once messages run, and the handler's Terminate stays set
    // afterwards.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(handler->Terminate());
    // Cleared so the next variant and TearDown start with a running application.
    Application->ResetTerminated();
    delete handler;
  }
}

TEST_P(DbExcTest, TheQueryVariantInactiveLeavesTheExceptionToTheApplication) {
  TStore store = Stores(vQuery)[0];
  auto* handler = static_cast<TDBQryAppException*>(NewHandler(vQuery, store));
  handler->SetActive(false);
  ClickRaising(EAmountError("left to the application"));
  ASSERT_EQ(Automation().Questions().size(), 1u);
  const plat::TQuestion& q = Automation().Questions()[0];
  // The application's own handling adds a full stop and uses the application title as caption; no
  // row and no text log are written.
  EXPECT_EQ(q.Text, "left to the application.");
  EXPECT_EQ(q.Caption, "Ledger");
  EXPECT_TRUE(LogRows(store).empty());
  EXPECT_FALSE(kivtest::FileExists(TextLogPath()));
  // Active again: its own handling.
  Automation().Reset();
  handler->SetActive(true);
  ClickRaising(EAmountError("mine again"));
  EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"mine again"});
  EXPECT_EQ(LogRows(store).size(), 1u);
  delete handler;
}

// -- Failures ---------------------------------------------------------------------------

TEST_P(DbExcTest, AFailedLogRowSendsTheExceptionAndTheFailureToTheTextLog) {
  for (TVariant variant : {vTable, vQuery}) {
    SCOPED_TRACE(variant == vTable ? "table" : "query");
    TStore store = Stores(variant)[0];
    TAppException* handler = NewHandler(variant, store);
    // Two exceptions in the same instant: the unique key refuses the second.
    double first = plat::Now();
    Handle(EAmountError("first"), fPanel);
    // Setting the clock back gives the second exception the same ERR_TIME, so the unique key
    // refuses its row.
    fClock->Clock().SetNow(first);
    // Two answers: the exception itself, then the note about the failed write.
    Handle(EAmountError("second"), fPanel, 2);
    auto texts = QuestionTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "second");
    // rfind(prefix, 0) == 0 checks that the text starts with the prefix.
    EXPECT_EQ(texts[2].rfind("Error writing to error log: ", 0), 0u) << texts[2];
    EXPECT_EQ(LogRows(store).size(), 1u);
    auto classes = TextLogClasses();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0], "EAmountError");
    // The text log receives the exception, then the engine error that refused the row.
    EXPECT_EQ(classes[1], "EDBEngineError");
    // The next exception is logged again: the refused row did not stay pending.
    Handle(EAmountError("third"), fPanel);
    EXPECT_EQ(LogRows(store).size(), 2u);
    EXPECT_EQ(TextLogClasses().size(), 2u);
    delete handler;
    // Removed so the next variant starts without a text log.
    plat::DeleteFile(TextLogPath());
    Automation().Reset();
  }
}

TEST_P(DbExcTest, ClosedLogTableBrokenStatementsAndAnUnwritableTextLogNeverEscape) {
  TStore tableStore = Stores(vTable)[0];
  auto* table = static_cast<TDBAppException*>(NewHandler(vTable, tableStore));
  // A message table without the columns of its layout: the note, then the
  // exception itself with the base settings; the row is still logged.
  MakeTable("badmsg", {"ERR_CLASS:String:63:R"}, {":ERR_CLASS:P"});
  plat::TTable* bad = NewTable("badmsg");
  bad->SetTableType(kivAppExcPlatformTableType(tableStore.Type));
  bad->Open();
  bad->AppendRecord({dbtest::S("EAmountError")});
  bad->Close();
  // The handler is deactivated around the rename and then reopened on the new table.
  table->SetActive(false);
  table->SetMsgTableName("badmsg");
  table->SetActive(true);
  // Two answers: the note about the message table, then the exception with the base settings.
  Handle(EAmountError("from a broken table"), fPanel, 2);
  auto notes = QuestionTexts();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].rfind("Error message DB error: ", 0), 0u) << notes[0];
  EXPECT_EQ(notes[1], "from a broken table");
  EXPECT_EQ(LogRows(tableStore).size(), 1u);
  Automation().Reset();
  // The log table closed: every exception goes to the text log, with the failure.
  table->SetActive(false);
  EXPECT_FALSE(table->Active());
  Handle(EAmountError("while closed"), fPanel, 2);
  EXPECT_EQ(QuestionTexts().at(1).rfind("Error writing to error log: ", 0), 0u);
  EXPECT_EQ(TextLogClasses(), (std::vector<std::string>{"EAmountError", "EDatabaseError"}));
  // ... and when the text log cannot be written either, that is reported.
  Automation().Reset();
  // A folder that does not exist, so the text log cannot be written either.
  table->ExcepLog()->SetFileName(kivtest::TestPath("no/such/folder/ledger.log"));
  // Four answers: the exception, the database failure, the text log failure and one more note;
  // only the third is checked.
  Handle(EAmountError("nowhere to go"), fPanel, 4);
  auto texts = QuestionTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2].rfind("The exception could not be written to the log.", 0), 0u) << texts[2];
  delete table;
  plat::DeleteFile(TextLogPath());

  // A message statement that cannot run: the note, then the exception itself;
  // the row is still logged.
  Automation().Reset();
  TStore store = Stores(vQuery)[0];
  auto* query = static_cast<TDBQryAppException*>(NewHandler(vQuery, store));
  plat::TStringList broken;
  broken.Add("Select * from NO_SUCH_TABLE");
  broken.Add("where ERR_CLASS = :pErrClass");
  // The statement still has the :pErrClass parameter but names a table that does not exist, so
  // only running it fails.
  query->SetMsgSQL(&broken);
  Handle(EAmountError("what happened"), fPanel, 2);
  texts = QuestionTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("Error message DB error: ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1], "what happened");
  EXPECT_EQ(LogRows(store).size(), 1u);

  // A log statement without the twelve parameters is a logging failure.
  Automation().Reset();
  plat::TStringList noParams;
  // With one parameter the handler cannot fill its twelve values, so the insert fails and goes to
  // the text log like a refused row.
  noParams.Add("Insert into ERRLOG(ERR_TIME) values(:When)");
  query->SetLogSQL(&noParams);
  Handle(EAmountError("parameters?"), fPanel, 3);
  texts = QuestionTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2].rfind("Error writing to error log: ", 0), 0u) << texts[2];
  EXPECT_EQ(TextLogClasses(), (std::vector<std::string>{"EAmountError", "EDatabaseError"}));
  delete query;
}

TEST_P(DbExcTest, OpeningFailuresAreShownAndTheLogTableOpensAlone) {
  auto* handler = new TDBAppException(fForm);
  handler->SetDatabaseName("TESTDB");
  handler->SetTableType(IsServer() ? etSQL : etParadox);
  handler->SetLogTableName("missing");
  // One answer for the note that the tables failed to open.
  Automation().AnswerWith(plat::mrOk);
  handler->SetActive(true);
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_EQ(Automation().Questions()[0].Text.rfind("Failed to open DBAppException tables: ", 0), 0u);
  // A failed opening leaves the handler inactive.
  EXPECT_FALSE(handler->Active());
  delete handler;

  // Without a message table name, the log table opens and the base settings show.
  Automation().Reset();
  TStore store = Stores(vTable)[0];
  auto* logOnly = static_cast<TDBAppException*>(NewHandler(vTable, store));
  logOnly->SetActive(false);
  // With no message table name, only the log table opens.
  logOnly->SetMsgTableName("");
  logOnly->SetActive(true);
  EXPECT_TRUE(logOnly->Active());
  EXPECT_FALSE(logOnly->MsgTable()->Active());
  // Ignored: the message table is not open, so the exception shows with the base Warning kind and
  // is still logged.
  AddMessageRow(store, "EAmountError", 1, false, false, "unused");
  Handle(EAmountError("base settings"), fPanel);
  EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"base settings"});
  EXPECT_EQ(Automation().Questions()[0].DialogType, "Warning");
  EXPECT_EQ(LogRows(store).size(), 1u);
  delete logOnly;
}

// -- The tables ------------------------------------------------------------------------

TEST_P(DbExcTest, CreatedTablesHaveTheLayoutsAndKeys) {
  std::vector<TStore> stores = Stores(vTable);
  for (const TStore& s : stores) {
    SCOPED_TRACE(std::to_string(s.Type));
    // Creating the tables is all that is needed; the handler is deleted and the tables remain.
    delete NewHandler(vTable, s);
    plat::TTable* log = StoreTable(s, true);
    plat::TTable* msg = StoreTable(s, false);
    log->FieldDefs().Update();
    msg->FieldDefs().Update();
    int longText = s.Type == etDBase ? 254 : 255;
    struct Column {
      const char* name;
      plat::TFieldType type;
      int size;
    };
    const std::vector<Column> logColumns = {
        {"ERR_TIME", plat::ftDateTime, 0},      {"USER_NAME", plat::ftString, longText},
        {"ERR_CLASS", plat::ftString, 63},      {"ERR_MSG", plat::ftString, longText},
        {"EXE_NAME", plat::ftString, longText}, {"APP_NAME", plat::ftString, longText},
        {"SNDR_CLASS", plat::ftString, 63},     {"SNDR_NAME", plat::ftString, 63},
        {"ERR_ADDR", plat::ftString, 9},        {"SYS_CLASS", plat::ftString, 63},
        {"SYS_MSG", plat::ftString, longText},  {"SYS_ADDR", plat::ftString, 9}};
    ASSERT_EQ(log->FieldDefs().Count(), static_cast<int>(logColumns.size()));
    for (size_t i = 0; i < logColumns.size(); ++i) {
      plat::TFieldDef* d = log->FieldDefs().Items(static_cast<int>(i));
      EXPECT_EQ(d->Name(), logColumns[i].name);
      EXPECT_EQ(d->DataType(), logColumns[i].type) << d->Name();
      if (logColumns[i].size) {
        EXPECT_EQ(d->Size(), logColumns[i].size) << d->Name();
      }
      // Of the log columns only ERR_TIME is required.
      EXPECT_EQ(d->Required(), i == 0) << d->Name();
    }
    const std::vector<Column> msgColumns = {{"ERR_CLASS", plat::ftString, 63},
                                            {"MSG_TYPE", plat::ftSmallint, 0},
                                            {"LOG", plat::ftBoolean, 0},
                                            {"TERMINATE", plat::ftBoolean, 0},
                                            {"ERR_MSG", plat::ftMemo, 0}};
    ASSERT_EQ(msg->FieldDefs().Count(), static_cast<int>(msgColumns.size()));
    for (size_t i = 0; i < msgColumns.size(); ++i) {
      plat::TFieldDef* d = msg->FieldDefs().Items(static_cast<int>(i));
      EXPECT_EQ(d->Name(), msgColumns[i].name);
      EXPECT_EQ(d->DataType(), msgColumns[i].type) << d->Name();
      if (msgColumns[i].size) {
        EXPECT_EQ(d->Size(), msgColumns[i].size) << d->Name();
      }
      // Every message column is required.
      EXPECT_TRUE(d->Required()) << d->Name();
    }
    // The keys: dBase's unique "PRIMARYKEY", else a primary index.
    for (auto [table, field] : {std::pair{log, "ERR_TIME"}, std::pair{msg, "ERR_CLASS"}}) {
      table->IndexDefs()->Update();
      ASSERT_EQ(table->IndexDefs()->Count(), 1);
      plat::TIndexDef* ix = table->IndexDefs()->Items(0);
      EXPECT_EQ(ix->Fields(), field);
      EXPECT_TRUE(ix->Options().Contains(plat::ixUnique));
      if (s.Type == etDBase) {
        EXPECT_EQ(ix->Name(), "PRIMARYKEY");
        EXPECT_FALSE(ix->Options().Contains(plat::ixPrimary));
      } else {
        EXPECT_TRUE(ix->Options().Contains(plat::ixPrimary));
      }
    }
  }
}

TEST_P(DbExcTest, CreatingTablesForTheQueryVariantRenamesItsStatementsEveryTime) {
  auto* handler = new TDBQryAppException(fForm);
  // Refused without a database, and when the user says No.
  Automation().AnswerWith(plat::mrOk);
  EXPECT_FALSE(kivCreateDBQryAppExceptionTables(handler, "ERRLOG.DB", "ERRMSG.DB"));
  EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"DatabaseName required."});
  handler->SetDatabaseName("TESTDB");
  Automation().Reset();
  Automation().AnswerWith(plat::mrNo);
  EXPECT_FALSE(kivCreateDBQryAppExceptionTables(handler, "ERRLOG.DB", "ERRMSG.DB"));
  ASSERT_EQ(Automation().Questions().size(), 1u);
  EXPECT_EQ(Automation().Questions()[0].Text,
            "If tables already exist they will be overwritten.\r\n\r\n Are you sure you want to continue?");
  EXPECT_EQ(Automation().Questions()[0].DialogType, "Warning");
  // A refused creation leaves the log statement untouched.
  EXPECT_EQ(handler->LogSQL()->Strings(0), "Insert into ERRLOG(");

  struct Run {
    std::string log, msg;
    TAppExcTableType type;
    const char* logLine;
    const char* msgLine;
  };
  std::vector<Run> runs;
  if (IsServer()) {
    // Order matters: each run rewrites the statements left by the run before, for example "Insert
    // into \"ERRLOG.DB\"(" becomes "Insert into \"log_b.dbf\"(". Names with an extension are
    // quoted, SQL names are not.
    runs = {{"ERRLOG", "ERRMSG", etSQL, "Insert into ERRLOG(", "Select * from ERRMSG"},
            {"LOG_B", "MSG_B", etSQL, "Insert into LOG_B(", "Select * from MSG_B"},
            {"ERRLOG.DB", "ERRMSG.DB", etParadox, "Insert into \"ERRLOG.DB\"(", "Select * from \"ERRMSG.DB\""}};
  } else {
    runs = {{"ERRLOG.DB", "ERRMSG.DB", etParadox, "Insert into \"ERRLOG.DB\"(", "Select * from \"ERRMSG.DB\""},
            {"log_b.dbf", "msg_b.DBF", etDBase, "Insert into \"log_b.dbf\"(", "Select * from \"msg_b.DBF\""}};
  }
  for (const Run& run : runs) {
    SCOPED_TRACE(run.log);
    Automation().Reset();
    Automation().AnswerWith(plat::mrYes);
    AnswerOk(CreationNotes(run.type));
    ASSERT_TRUE(kivCreateDBQryAppExceptionTables(handler, run.log, run.msg));
    std::vector<std::string> notes = {"Log table created.", "Message table created."};
    if (run.type == etSQL) {
      notes.push_back("Log table primary key added.");
      notes.push_back("Message table primary key added.");
    }
    notes.push_back("Tables completed.");
    auto texts = QuestionTexts();
    // Question 0 is the overwrite question; the rest are the notes in order.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), notes);
    EXPECT_EQ(handler->LogSQL()->Strings(0), run.logLine);
    EXPECT_EQ(handler->MsgSQL()->Strings(0), run.msgLine);
    // Only the table name changes; the log statement keeps its eight lines.
    EXPECT_EQ(handler->LogSQL()->Count(), 8);
    // The statements work on the new tables.
    TStore store{run.type, run.log, run.msg};
    handler->ExcepLog()->SetFileName(TextLogPath());
    AddMessageRow(store, "EAmountError", 2, true, false, "From " + run.msg);
    Automation().Reset();
    Handle(EAmountError("renamed"), fPanel);
    EXPECT_EQ(QuestionTexts(), std::vector<std::string>{"From " + run.msg + "\r\nrenamed"});
    EXPECT_EQ(LogRows(store).size(), 1u);
    // No text log means the rewritten insert wrote its row.
    EXPECT_FALSE(kivtest::FileExists(TextLogPath()));
  }
  delete handler;
}

TEST_P(DbExcTest, TheTableVariantNeedsItsNamesAndReportsCreationFailures) {
  auto* handler = new TDBAppException(fForm);
  handler->SetDatabaseName("TESTDB");
  handler->SetLogTableName("errlog");
  Automation().AnswerWith(plat::mrOk);
  // TableType and MsgTableName are still unset, so creation is refused with one note.
  EXPECT_FALSE(kivCreateDBAppExceptionTables(handler));
  EXPECT_EQ(QuestionTexts(),
            std::vector<std::string>{"DatabaseName, LogTableName, MsgTableName and TableType required."});
  // A table that cannot be made (open elsewhere exclusively) is reported.
  TStore store = Stores(vTable)[0];
  handler->SetTableType(store.Type);
  handler->SetMsgTableName("errmsg");
  Automation().Reset();
  Automation().AnswerWith(plat::mrYes);
  AnswerOk(CreationNotes(store.Type));
  ASSERT_TRUE(kivCreateDBAppExceptionTables(handler));
  plat::TTable* holder = StoreTable({store.Type, "errlog", "errmsg"}, true);
  // Holding the log table exclusively makes recreating it fail.
  holder->SetExclusive(true);
  holder->Open();
  Automation().Reset();
  Automation().AnswerWith(plat::mrYes);
  AnswerOk(2);
  EXPECT_FALSE(kivCreateDBAppExceptionTables(handler));
  auto texts = QuestionTexts();
  ASSERT_EQ(texts.size(), 2u);
  // Question 0 is the overwrite question; the second is the failure note.
  EXPECT_EQ(texts[1].rfind("Error in Create Tables: ", 0), 0u) << texts[1];
  delete handler;
}

TEST_P(DbExcTest, EmptyLogTableRestoresExclusiveAndTheOpenStateOnEveryPath) {
  TStore store = Stores(vTable)[0];
  auto* handler = static_cast<TDBAppException*>(NewHandler(vTable, store));
  Handle(EAmountError("one"), fPanel);
  Handle(EAmountError("two"), fPanel);
  ASSERT_EQ(LogRows(store).size(), 2u);
  handler->EmptyLogTable();
  EXPECT_TRUE(LogRows(store).empty());
  EXPECT_TRUE(handler->Active());
  // Emptying must leave the log table shared again.
  EXPECT_FALSE(handler->LogTable()->Exclusive());
  // Closed before: closed after.
  handler->SetActive(false);
  // Two answers: the exception, then the note that writing to the closed table failed.
  Handle(EAmountError("three"), fPanel, 2);
  // Emptying while closed leaves the handler closed.
  handler->EmptyLogTable();
  EXPECT_FALSE(handler->Active());
  // Another user holds the table: the failure reaches the caller, and the
  // table is shared and open as before.
  handler->SetActive(true);
  Handle(EAmountError("four"), fPanel);
  plat::TTable* other = StoreTable(store, true);
  // A second open table keeps the handler from getting exclusive use.
  other->Open();
  EXPECT_ANY_THROW(handler->EmptyLogTable());
  EXPECT_TRUE(handler->Active());
  EXPECT_FALSE(handler->LogTable()->Exclusive());
  // One row: "three" went to the text log while the handler was closed, and only "four" was
  // written after the earlier emptying.
  EXPECT_EQ(LogRows(store).size(), 1u);
  delete handler;
}

TEST_P(DbExcTest, AStreamedHandlerOpensItsTablesOnceLoaded) {
  TStore store = Stores(vTable)[0];
  // Makes the tables so the streamed handler has something to open.
  delete NewHandler(vTable, store);
  auto* handler = new TDBAppException(fForm);
  handler->SetName("ErrorLogger");
  handler->SetDatabaseName("TESTDB");
  handler->SetTableType(store.Type);
  handler->SetLogTableName(store.LogName);
  handler->SetMsgTableName(store.MsgName);
  handler->SetActive(true);
  std::string text = plat::ComponentToText(handler);
  delete handler;
  // The kind is always written; Active only when it is not the default.
  EXPECT_NE(text.find("TableType = " + std::string(store.Type == etDBase ? "etDBase"
                                                   : store.Type == etSQL ? "etSQL"
                                                                         : "etParadox")),
            std::string::npos)
      << text;
  // Active is true, the default, so it is not written.
  EXPECT_EQ(text.find("Active"), std::string::npos) << text;
  auto* loaded = plat::ObjectCast<TDBAppException>(plat::TextToComponent(text, nullptr, fForm));
  ASSERT_NE(loaded, nullptr);
  // Loading registers the new handler as AppException.
  EXPECT_EQ(AppException, loaded);
  EXPECT_TRUE(loaded->Active());
  EXPECT_TRUE(loaded->MsgTable()->Active());
  // The message table is opened read-only, and under dBase through the PRIMARYKEY index.
  EXPECT_TRUE(loaded->MsgTable()->ReadOnly());
  EXPECT_EQ(loaded->MsgTable()->IndexName(), store.Type == etDBase ? "PRIMARYKEY" : "");
  // Streamed closed, it stays closed.
  loaded->SetActive(false);
  text = plat::ComponentToText(loaded);
  // Active false differs from the default, so it is written and restored.
  EXPECT_NE(text.find("Active = False"), std::string::npos) << text;
  delete loaded;
  loaded = plat::ObjectCast<TDBAppException>(plat::TextToComponent(text, nullptr, fForm));
  ASSERT_NE(loaded, nullptr);
  EXPECT_FALSE(loaded->Active());
  delete loaded;
}

// -- Routines ---------------------------------------------------------------------------

TEST(KivdbexcRoutines, TheTableNameAfterTheKeywordIsReplacedWhateverItIs) {
  struct Case {
    const char* line;
    const char* keyword;
    const char* name;
    const char* expected;
  } const cases[] = {
      {"Insert into ERRLOG(", "into", "\"ERRLOG.DB\"", "Insert into \"ERRLOG.DB\"("},
      {"Insert into \"ERRLOG.DB\"(", "into", "\"LOG2.DBF\"", "Insert into \"LOG2.DBF\"("},
      {"Select * from ERRMSG", "from", "\"ERRMSG.DB\"", "Select * from \"ERRMSG.DB\""},
      {"select * FROM  app_msgs where 1=1", "from", "MSGS", "select * FROM  MSGS where 1=1"},
      {"INSERT INTO log_into (", "into", "ERRLOG", "INSERT INTO ERRLOG ("},
  };
  for (const Case& c : cases) EXPECT_EQ(kivReplaceTableAfter(c.line, c.keyword, c.name), c.expected) << c.line;
  // Throws when the keyword is missing or no name follows it.
  EXPECT_THROW(kivReplaceTableAfter("Insert ERRLOG(", "into", "X"), plat::EDatabaseError);
  EXPECT_THROW(kivReplaceTableAfter("Select * from", "from", "X"), plat::EDatabaseError);
  // Extensions are matched regardless of case; no extension or an unknown one means SQL.
  EXPECT_EQ(kivAppExcTableTypeOfName("errlog.dbf"), etDBase);
  EXPECT_EQ(kivAppExcTableTypeOfName("ERRLOG.Db"), etParadox);
  EXPECT_EQ(kivAppExcTableTypeOfName("ERRLOG"), etSQL);
  EXPECT_EQ(kivAppExcTableTypeOfName("ERRLOG.TAB"), etSQL);
}

}  // namespace
