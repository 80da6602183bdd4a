// Kivdbexc: the two database exception handlers. TDBAppException reads its
// message table and appends to its log table through two TTables;
// TDBQryAppException runs two statements. The table layouts and their
// creation are in KivdbexcTables.cpp.
#include "dblog/Kivdbexc.h"

#include <cctype>

#include "dblog/KivdbexcPrivate.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Engine.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"

namespace kiv {

using plat::Exception;
using plat::TObject;

namespace dbexc {

// Cuts to at most `size` bytes, stepping back over UTF-8 continuation bytes (10xxxxxx) so no
// character is split. For example, "aé" is 3 bytes (61 C3 A9); with size 2, byte 2 is a
// continuation byte, so the result is "a". A size of 0 or less keeps the whole text.
std::string CutText(const std::string& text, int size) {
  if (size <= 0 || static_cast<int>(text.size()) <= size) return text;
  auto n = static_cast<size_t>(size);
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Keeps only hexadecimal digit characters, upper-cased, then the last 8, left-padded with zeros.
// "0x1f" gives digits "01F" and then "0000001F". "0x7ff6a1b2c3d4" keeps "A1B2C3D4". Empty input
// stays empty rather than becoming eight zeros.
std::string Low32Hex(const std::string& address) {
  if (address.empty()) return {};
  std::string digits;
  for (char c : address)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (digits.size() > 8) digits.erase(0, digits.size() - 8);
  return std::string(8 - digits.size(), '0') + digits;
}

// Fills the row from the ExcepLog switches: each optional column stays empty when its switch is
// off. Afterwards every text is cut, the long ones to `longText` and the class and component names
// to kName.
TLogRow MakeLogRow(const TAppException& handler, TObject* Sender, const Exception& E, int longText) {
  const TExcepLog& log = *handler.ExcepLog();
  TLogRow row;
  row.ErrTime = plat::Now();
  row.UserName = log.UserName();
  // When ExcepLog has no user name, the network user name is asked for; a failed lookup leaves the
  // column empty rather than a partial value.
  if (row.UserName.empty() && plat::DbiGetNetUserName(row.UserName) != plat::DBIERR_NONE) row.UserName.clear();
  row.ErrClass = E.ClassName();
  row.ErrMsg = E.Message();
  if (log.LogExeName()) {
    row.ExeName = plat::Application != nullptr ? plat::Application->ExeName() : std::string();
    // Falls back to the platform's executable name when there is no Application or it reports
    // none.
    if (row.ExeName.empty()) row.ExeName = plat::ExeName();
  }
  if (log.LogAppTitle() && plat::Application != nullptr) row.AppName = plat::Application->Title();
  if (log.LogSender() && Sender != nullptr) {
    row.SndrClass = Sender->ClassName();
    // Only components have a name, so any other sender fills just SndrClass.
    if (auto* component = plat::ObjectCast<plat::TComponent>(Sender)) row.SndrName = component->Name();
  }
  if (log.LogDebug()) {
    row.ErrAddr = Low32Hex(handler.ExceptionAddress());
    // The system columns are filled only for an EOverrideSysError; every other exception leaves
    // them empty.
    if (const auto* sys = dynamic_cast<const EOverrideSysError*>(&E)) {
      row.SysClass = sys->SysClass();
      row.SysMsg = sys->SysMsg();
      row.SysAddr = Low32Hex(sys->SysAddr());
    }
  }
  for (std::string* text : {&row.UserName, &row.ErrMsg, &row.ExeName, &row.AppName, &row.SysMsg})
    *text = CutText(*text, longText);
  for (std::string* text : {&row.ErrClass, &row.SndrClass, &row.SndrName, &row.SysClass}) *text = CutText(*text, kName);
  return row;
}

// Returns true when `body` ran through. EUnansweredQuestion is rethrown so it escapes every
// guarded step. Any other exception, including std and unknown ones, reaches `onFailure` as an
// Exception, and the result is false.
bool Guarded(const std::function<void()>& body, const std::function<void(const Exception&)>& onFailure) {
  try {
    body();
    return true;
  } catch (const plat::EUnansweredQuestion&) {
    throw;
  } catch (const Exception& failure) {
    onFailure(failure);
  } catch (const std::exception& failure) {
    onFailure(Exception(failure.what()));
  } catch (...) {
    onFailure(Exception("Unknown failure"));
  }
  return false;
}

void ShowNote(const std::string& text) {
  // Any failure of showing the note is swallowed, so reporting one failure never raises another.
  Guarded([&] { plat::ShowMessage(text); }, [](const Exception&) {});
}

namespace {

// Takes the settings of one message row into `classMsg` and the handler:
// the base settings the row does not hold, its kind, TERMINATE, LOG and the
// lines.
void ApplyMessageRow(TAppException& handler, TExcepMsg& classMsg, plat::TDataSet& row, bool& DoLog) {
  // The base settings are copied in every time because fClassMsg is shared by all rows; otherwise
  // one row's state would carry into the next exception.
  const TExcepMsg& base = *handler.ExcepMsg();
  classMsg.SetEnabled(base.Enabled());
  classMsg.SetBeep(base.Beep());
  classMsg.SetMsgBox(base.MsgBox());
  classMsg.SetShowDebug(base.ShowDebug());
  classMsg.SetShowExcMsg(base.ShowExcMsg());
  classMsg.SetTitle(base.Title());
  // A kind outside the known ones (or none) keeps the kind of the row before.
  plat::TField* type = row.FieldByName("MSG_TYPE");
  if (!type->IsNull()) {
    int32_t kind = type->AsInteger();
    // Only kinds from mtWarning to mtCustom are taken; a NULL or out-of-range value leaves the
    // kind the previous row set.
    if (kind >= plat::mtWarning && kind <= plat::mtCustom) classMsg.SetMsgType(static_cast<plat::TMsgDlgType>(kind));
  }
  plat::TField* terminate = row.FieldByName("TERMINATE");
  // This is written to the handler, not to classMsg, so it holds for later exceptions until
  // another row changes it.
  handler.SetTerminate(!terminate->IsNull() && terminate->AsBoolean());
  plat::TField* log = row.FieldByName("LOG");
  DoLog = !log->IsNull() && log->AsBoolean();
  plat::TStringList lines;
  lines.SetText(row.FieldByName("ERR_MSG")->AsString());
  classMsg.SetLines(&lines);
}

// The failure path of logging: tell the user, then put E and the failure
// into the text log (each through the handler's guarded logging).
void LogFallback(const std::function<void(TObject*, const Exception&)>& textLog, TObject* Sender, const Exception& E,
                 const Exception& failure) {
  // The order is the note first, then E, then the failure of logging E.
  ShowNote("Error writing to error log: " + failure.Message());
  textLog(Sender, E);
  textLog(Sender, failure);
}

}  // namespace

}  // namespace dbexc

using namespace dbexc;

plat::TTableType kivAppExcPlatformTableType(TAppExcTableType value) {
  switch (value) {
    case etParadox: return plat::ttParadox;
    case etDBase: return plat::ttDBase;
    // etSQL and any other value map to ttDefault.
    default: return plat::ttDefault;
  }
}

// -- TDBAppException ---------------------------------------------------------------

KIV_BEGIN_CLASS(TDBAppException)
  b.Prop("Active", &TDBAppException::Active, &TDBAppException::SetActive).Default(true);
  b.Prop("MsgTableName", &TDBAppException::MsgTableName, &TDBAppException::SetMsgTableName);
  b.Prop("LogTableName", &TDBAppException::LogTableName, &TDBAppException::SetLogTableName);
  b.Prop("DatabaseName", &TDBAppException::DatabaseName, &TDBAppException::SetDatabaseName);
  b.Prop("TableType", &TDBAppException::TableType, &TDBAppException::SetTableType).NoDefault();
  b.Prop("BeforePost", &TDBAppException::BeforePost, &TDBAppException::SetBeforePost);
  b.Prop("SessionName", &TDBAppException::SessionName, &TDBAppException::SetSessionName);
KIV_END_CLASS

TDBAppException::TDBAppException(plat::TComponent* owner) : TAppException(owner) {
  // Both tables are components owned by this handler. Nothing opens here; Loaded opens them after
  // streaming.
  fClassMsg = std::make_unique<TExcepMsg>(this);
  fMsgTable = new plat::TTable(this);
  fLogTable = new plat::TTable(this);
  SetTableType(etParadox);
  fActive = true;
}

TDBAppException::~TDBAppException() = default;

// Each table is closed on its own, so a failure closing one still closes the other. The global
// AppException is cleared only when it points to this handler.
void TDBAppException::BeforeDestruction() {
  // Closing may fail (a lost server); the handler goes all the same.
  for (plat::TTable* table : {fMsgTable, fLogTable}) {
    try {
      if (table != nullptr) table->Close();
    } catch (...) {
    }
  }
  if (AppException == this) AppException = nullptr;
  TAppException::BeforeDestruction();
}

void TDBAppException::Loaded() {
  TAppException::Loaded();
  // SetActive during loading only records the value, so the tables open once all stored
  // properties, such as names and database, are in place.
  if (fActive) OpenTables();
}

// This reads the log table's state, so it can be False after SetActive(true) when opening failed.
bool TDBAppException::Active() const { return fLogTable->Active(); }

void TDBAppException::SetActive(bool value) {
  if (Loading()) {
    fActive = value;
    return;
  }
  fActive = value;
  if (value) {
    OpenTables();
  } else {
    fLogTable->Close();
    fMsgTable->Close();
  }
}

void TDBAppException::OpenTables() {
  // The log table opens first; if it fails, the message table is not tried. The failure is shown,
  // never raised.
  Guarded(
      [&] {
        fLogTable->Open();
        // Without a message table name only the log table opens; DBShowExceptionMsg then finds the
        // message table inactive and uses ExcepMsg.
        if (fMsgTable->TableName().empty()) return;
        if (!fMsgTable->Active()) {
          fMsgTable->SetReadOnly(true);
          fMsgTable->Open();
        }
        // A dBase table has no primary index; its key is the named one.
        if (fTableType == etDBase) fMsgTable->SetIndexName("PRIMARYKEY");
      },
      [](const Exception& failure) { ShowNote("Failed to open DBAppException tables: " + failure.Message()); });
}

std::string TDBAppException::MsgTableName() const { return fMsgTable->TableName(); }

void TDBAppException::SetMsgTableName(const std::string& value) {
  // The name is assigned only when it changes.
  if (value != fMsgTable->TableName()) fMsgTable->SetTableName(value);
}

std::string TDBAppException::LogTableName() const { return fLogTable->TableName(); }

void TDBAppException::SetLogTableName(const std::string& value) {
  if (value != fLogTable->TableName()) fLogTable->SetTableName(value);
}

std::string TDBAppException::DatabaseName() const { return fMsgTable->DatabaseName(); }

void TDBAppException::SetDatabaseName(const std::string& value) {
  // Both tables get the same database, and the getter reads it back from the message table.
  fMsgTable->SetDatabaseName(value);
  fLogTable->SetDatabaseName(value);
}

std::string TDBAppException::SessionName() const { return fMsgTable->SessionName(); }

void TDBAppException::SetSessionName(const std::string& value) {
  fMsgTable->SetSessionName(value);
  fLogTable->SetSessionName(value);
}

void TDBAppException::SetTableType(TAppExcTableType value) {
  fTableType = value;
  // Both tables always share one type, and fTableType also chooses the log text limit and the
  // dBase index.
  fMsgTable->SetTableType(kivAppExcPlatformTableType(value));
  fLogTable->SetTableType(kivAppExcPlatformTableType(value));
}

plat::TDataSetNotifyEvent TDBAppException::BeforePost() const { return fLogTable->BeforePost(); }

// Only the log table's event is involved; it fires before each log row is posted.
void TDBAppException::SetBeforePost(plat::TDataSetNotifyEvent value) { fLogTable->SetBeforePost(std::move(value)); }

void TDBAppException::EmptyLogTable() {
  // The log table must be reopened afterwards only if it was open before the call.
  bool wasOpen = fLogTable->Active();
  try {
    fLogTable->Close();
    // Exclusive can only change while the table is closed, so the order is close, set Exclusive,
    // open.
    fLogTable->SetExclusive(true);
    fLogTable->Open();
    fLogTable->EmptyTable();
    fLogTable->Close();
    fLogTable->SetExclusive(false);
  } catch (...) {
    // Back to the shared table in the state it was in; the failure goes on.
    try {
      fLogTable->Close();
      fLogTable->SetExclusive(false);
      if (wasOpen) fLogTable->Open();
    } catch (...) {
    }
    throw;
  }
  if (wasOpen) fLogTable->Open();
}

void TDBAppException::ApplicationExceptionHandler(TObject* Sender, const Exception& E) {
  // The address is noted first so that MakeLogRow reads this exception's address.
  NoteExceptionAddress(E);
  // Event handlers and the modal loops of the messages may free this
  // handler or the sender.
  plat::TObjectGuard guard(this);
  plat::TObjectGuard senderGuard(Sender);
  fCancel = false;
  // OnException may set fCancel to stop the show, the log and the termination.
  if (TExceptionEvent event = OnException()) {
    event(Sender, E, fCancel);
    if (guard.Destroyed()) return;
  }
  if (fCancel) return;
  bool doLog = true;
  // A destroyed sender is passed as nullptr, so MakeLogRow records no sender.
  DBShowExceptionMsg(senderGuard.Destroyed() ? nullptr : Sender, E, doLog);
  if (guard.Destroyed()) return;
  // doLog starts True and only a matched message row's LOG can turn it off.
  if (doLog && ExcepLog()->Enabled()) DBLogException(senderGuard.Destroyed() ? nullptr : Sender, E);
  if (guard.Destroyed()) return;
  // Terminate may come from this or an earlier message row.
  if (Terminate() && plat::Application != nullptr) plat::Application->Terminate();
}

bool TDBAppException::DBShowExceptionMsg(TObject* Sender, const Exception& E, bool& DoLog) {
  (void)Sender;
  // An unmatched class, or a failed lookup, keeps DoLog True, so the exception is still logged.
  DoLog = true;
  return Guarded(
      [&] {
        // FindKey searches the message table's current index; for dBase that is the PRIMARYKEY
        // index OpenTables chose.
        if (fMsgTable->Active() && fMsgTable->FindKey({plat::TDbValue::Text(E.ClassName())})) {
          ApplyMessageRow(*this, *fClassMsg, *fMsgTable, DoLog);
          fClassMsg->ShowExceptionMsg(E);
        } else {
          // No row for the class, or a closed message table, gives the base ExcepMsg display.
          ExcepMsg()->ShowExceptionMsg(E);
        }
      },
      [&](const Exception& failure) {
        ShowNote("Error message DB error: " + failure.Message());
        // After the database note the exception is still shown with the base settings, and a
        // failure here is swallowed too.
        Guarded([&] { ExcepMsg()->ShowExceptionMsg(E); }, [](const Exception&) {});
      });
}

bool TDBAppException::DBLogException(TObject* Sender, const Exception& E) {
  return Guarded(
      [&] {
        // dBase tables take the shorter kDBaseLongText limit for the long texts.
        TLogRow row = MakeLogRow(*this, Sender, E, fTableType == etDBase ? kDBaseLongText : kLongText);
        fLogTable->Append();
        // Each value is cut to its column as the table has it.
        auto put = [&](const char* name, const std::string& value) {
          plat::TField* field = fLogTable->FieldByName(name);
          // String columns are cut to their real size. For example, a 300-byte message into a
          // 255-character column keeps its first 255 bytes, or fewer if a character would be
          // split. Other columns get the text unchanged.
          field->SetAsString(field->DataType() == plat::ftString ? CutText(value, field->Size()) : value);
        };
        fLogTable->FieldByName("ERR_TIME")->SetAsDateTime(row.ErrTime);
        put("USER_NAME", row.UserName);
        put("ERR_CLASS", row.ErrClass);
        put("ERR_MSG", row.ErrMsg);
        put("EXE_NAME", row.ExeName);
        put("APP_NAME", row.AppName);
        put("SNDR_CLASS", row.SndrClass);
        put("SNDR_NAME", row.SndrName);
        put("ERR_ADDR", row.ErrAddr);
        put("SYS_CLASS", row.SysClass);
        put("SYS_MSG", row.SysMsg);
        put("SYS_ADDR", row.SysAddr);
        fLogTable->Post();
      },
      [&](const Exception& failure) {
        // A row that could not be posted is dropped, so the next exception
        // starts with a fresh append.
        Guarded(
            [&] {
              // The pending append is cancelled only while the table is still in an edit state, so
              // the next exception starts with a fresh append.
              if (plat::IsEditMode(fLogTable->State())) fLogTable->Cancel();
            },
            [](const Exception&) {});
        // Text logging goes through the handler's LogGuarded, so a text log that also fails is
        // reported there and stops.
        LogFallback([this](TObject* s, const Exception& e) { LogGuarded(s, e); }, Sender, E, failure);
      });
}

// -- TDBQryAppException ------------------------------------------------------------

KIV_BEGIN_CLASS(TDBQryAppException)
  b.Prop("Active", &TDBQryAppException::Active, &TDBQryAppException::SetActive).Default(true);
  b.Prop("MsgSQL", &TDBQryAppException::MsgSQL, &TDBQryAppException::SetMsgSQL);
  b.Prop("LogSQL", &TDBQryAppException::LogSQL, &TDBQryAppException::SetLogSQL);
  b.Prop("DatabaseName", &TDBQryAppException::DatabaseName, &TDBQryAppException::SetDatabaseName);
  b.Prop("BeforePost", &TDBQryAppException::BeforePost, &TDBQryAppException::SetBeforePost);
  b.Prop("SessionName", &TDBQryAppException::SessionName, &TDBQryAppException::SetSessionName);
KIV_END_CLASS

namespace {

// The parameter `name` of `query` with its type; the statement's own parse
// made it already when the statement names it.
void DefineParam(plat::TQuery* query, const std::string& name, plat::TFieldType type) {
  // Reuses the parameter the statement's parse made, or creates it. The type and input direction
  // are set in both cases.
  plat::TParam* param = query->Params()->FindParam(name);
  if (param == nullptr) param = query->Params()->CreateParam(type, name, plat::ptInput);
  param->SetDataType(type);
  param->SetParamType(plat::ptInput);
}

}  // namespace

TDBQryAppException::TDBQryAppException(plat::TComponent* owner) : TAppException(owner) {
  fClassMsg = std::make_unique<TExcepMsg>(this);
  // Virtual calls made in a constructor reach this class's CreateMsgQuery and CreateLogQuery, not
  // a descendant's, which is why descendants call RecreateQueries.
  fMsgQuery = CreateMsgQuery();
  fLogQuery = CreateLogQuery();
  fActive = true;
}

TDBQryAppException::~TDBQryAppException() = default;

void TDBQryAppException::BeforeDestruction() {
  try {
    // Only the message query is closed here; the log query runs through ExecSQL and holds no open
    // result.
    if (fMsgQuery != nullptr) fMsgQuery->Close();
  } catch (...) {
  }
  if (AppException == this) AppException = nullptr;
  TAppException::BeforeDestruction();
}

plat::TQuery* TDBQryAppException::CreateMsgQuery() {
  auto* query = new plat::TQuery(this);
  // The table name follows "from" on the first line, where kivReplaceTableAfter rewrites it.
  query->SQL()->Add("Select * from ERRMSG");
  query->SQL()->Add("where ERR_CLASS = :pErrClass");
  DefineParam(query, "pErrClass", plat::ftString);
  return query;
}

plat::TQuery* TDBQryAppException::CreateLogQuery() {
  auto* query = new plat::TQuery(this);
  plat::TStrings* sql = query->SQL();
  // The table name follows "into" on this first line; DBLogException also looks for ".DBF" here.
  sql->Add("Insert into ERRLOG(");
  sql->Add("ERR_TIME, USER_NAME, ERR_CLASS, ERR_MSG,");
  sql->Add("EXE_NAME, APP_NAME, SNDR_CLASS, SNDR_NAME,");
  sql->Add("ERR_ADDR, SYS_CLASS, SYS_MSG, SYS_ADDR)");
  sql->Add("values(");
  sql->Add(":pErrTime, :pUserName, :pErrClass, :pErrMsg,");
  sql->Add(":pExeName, :pAppName, :pSndrClass, :pSndrName, ");
  sql->Add(":pErrAddr, :pSysClass, :pSysMsg, :pSysAddr)");
  DefineParam(query, "pErrTime", plat::ftDateTime);
  for (const char* name : {"pUserName", "pErrClass", "pErrMsg", "pExeName", "pAppName", "pSndrClass", "pSndrName",
                           "pErrAddr", "pSysClass", "pSysMsg", "pSysAddr"})
    DefineParam(query, name, plat::ftString);
  return query;
}

void TDBQryAppException::RecreateQueries() {
  // Database, session and BeforePost are saved before the old queries are freed and are put onto
  // the new ones. Statements set through SetMsgSQL or SetLogSQL are replaced by the ones Create*
  // make.
  std::string database = DatabaseName(), session = SessionName();
  plat::TDataSetNotifyEvent beforePost = BeforePost();
  delete fMsgQuery;
  fMsgQuery = nullptr;
  delete fLogQuery;
  fLogQuery = nullptr;
  fMsgQuery = CreateMsgQuery();
  fLogQuery = CreateLogQuery();
  SetSessionName(session);
  SetDatabaseName(database);
  SetBeforePost(beforePost);
}

// This returns the query's own list, so editing it changes the statement directly.
plat::TStrings* TDBQryAppException::MsgSQL() const { return fMsgQuery->SQL(); }

void TDBQryAppException::SetMsgSQL(plat::TStrings* value) { fMsgQuery->SetSQL(value); }

plat::TStrings* TDBQryAppException::LogSQL() const { return fLogQuery->SQL(); }

void TDBQryAppException::SetLogSQL(plat::TStrings* value) { fLogQuery->SetSQL(value); }

std::string TDBQryAppException::DatabaseName() const { return fMsgQuery->DatabaseName(); }

void TDBQryAppException::SetDatabaseName(const std::string& value) {
  fMsgQuery->SetDatabaseName(value);
  fLogQuery->SetDatabaseName(value);
}

std::string TDBQryAppException::SessionName() const { return fMsgQuery->SessionName(); }

void TDBQryAppException::SetSessionName(const std::string& value) {
  fMsgQuery->SetSessionName(value);
  fLogQuery->SetSessionName(value);
}

plat::TDataSetNotifyEvent TDBQryAppException::BeforePost() const { return fLogQuery->BeforePost(); }

void TDBQryAppException::SetBeforePost(plat::TDataSetNotifyEvent value) { fLogQuery->SetBeforePost(std::move(value)); }

void TDBQryAppException::ApplicationExceptionHandler(TObject* Sender, const Exception& E) {
  NoteExceptionAddress(E);
  plat::TObjectGuard guard(this);
  plat::TObjectGuard senderGuard(Sender);
  fCancel = false;
  if (TExceptionEvent event = OnException()) {
    event(Sender, E, fCancel);
    if (guard.Destroyed()) return;
  }
  if (fCancel) return;
  // While inactive the tables are never touched.
  if (!fActive) {
    // Handed back to the handling below this handler; called directly
    // (not installed), the application shows it.
    if (!PassToHandlerBelow(Sender, E) && plat::Application != nullptr) plat::Application->ShowException(E);
    return;
  }
  bool doLog = true;
  DBShowExceptionMsg(senderGuard.Destroyed() ? nullptr : Sender, E, doLog);
  if (guard.Destroyed()) return;
  if (doLog && ExcepLog()->Enabled()) DBLogException(senderGuard.Destroyed() ? nullptr : Sender, E);
  if (guard.Destroyed()) return;
  if (Terminate() && plat::Application != nullptr) plat::Application->Terminate();
}

bool TDBQryAppException::DBShowExceptionMsg(TObject* Sender, const Exception& E, bool& DoLog) {
  (void)Sender;
  DoLog = true;
  return Guarded(
      [&] {
        // Closing any earlier result makes the new parameter value take effect when the query
        // opens again.
        if (fMsgQuery->Active()) fMsgQuery->Close();
        fMsgQuery->ParamByName("pErrClass")->SetAsString(E.ClassName());
        fMsgQuery->Open();
        // BOF and Eof together mean no row matched the class.
        if (fMsgQuery->BOF() && fMsgQuery->Eof()) {
          ExcepMsg()->ShowExceptionMsg(E);
        } else {
          ApplyMessageRow(*this, *fClassMsg, *fMsgQuery, DoLog);
          fClassMsg->ShowExceptionMsg(E);
        }
        // The query is closed after each use, so the next exception runs it afresh.
        fMsgQuery->Close();
      },
      [&](const Exception& failure) {
        // Closing first, with its own failure ignored, leaves the query ready for the next
        // exception before the user is told.
        Guarded([&] { fMsgQuery->Close(); }, [](const Exception&) {});
        ShowNote("Error message DB error: " + failure.Message());
        Guarded([&] { ExcepMsg()->ShowExceptionMsg(E); }, [](const Exception&) {});
      });
}

bool TDBQryAppException::DBLogException(TObject* Sender, const Exception& E) {
  return Guarded(
      [&] {
        // The long texts fit the layout of the table the statement names.
        std::string first = fLogQuery->SQL()->Count() > 0 ? plat::UpperCase(fLogQuery->SQL()->Strings(0)) : "";
        bool dBase = first.find(".DBF") != std::string::npos;
        TLogRow row = MakeLogRow(*this, Sender, E, dBase ? kDBaseLongText : kLongText);
        fLogQuery->ParamByName("pErrTime")->SetAsDateTime(row.ErrTime);
        fLogQuery->ParamByName("pUserName")->SetAsString(row.UserName);
        fLogQuery->ParamByName("pErrClass")->SetAsString(row.ErrClass);
        fLogQuery->ParamByName("pErrMsg")->SetAsString(row.ErrMsg);
        fLogQuery->ParamByName("pExeName")->SetAsString(row.ExeName);
        fLogQuery->ParamByName("pAppName")->SetAsString(row.AppName);
        fLogQuery->ParamByName("pSndrClass")->SetAsString(row.SndrClass);
        fLogQuery->ParamByName("pSndrName")->SetAsString(row.SndrName);
        fLogQuery->ParamByName("pErrAddr")->SetAsString(row.ErrAddr);
        fLogQuery->ParamByName("pSysClass")->SetAsString(row.SysClass);
        fLogQuery->ParamByName("pSysMsg")->SetAsString(row.SysMsg);
        fLogQuery->ParamByName("pSysAddr")->SetAsString(row.SysAddr);
        // Unlike the table variant, values are cut only by MakeLogRow's limits, since no column
        // sizes are read here.
        fLogQuery->ExecSQL();
      },
      [&](const Exception& failure) {
        // There is no pending row to cancel here; the insert either ran or did not.
        LogFallback([this](TObject* s, const Exception& e) { LogGuarded(s, e); }, Sender, E, failure);
      });
}

// -- Module ---------------------------------------------------------------------

void KivdbexcStartUp() {
  plat::RegisterClass(TDBAppException::StaticClass());
  plat::RegisterClass(TDBQryAppException::StaticClass());
}

void KivdbexcShutDown() {
  // Classes are unregistered in the reverse order of KivdbexcStartUp.
  plat::UnRegisterClass(TDBQryAppException::StaticClass());
  plat::UnRegisterClass(TDBAppException::StaticClass());
}

}  // namespace kiv
