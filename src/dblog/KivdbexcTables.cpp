// Kivdbexc: the layouts of the log and message tables and the steps that
// create them, for Paradox, dBase and SQL databases, with the surrounding
// steps the component editors of the two handlers run.
#include <cctype>
#include <functional>
#include <memory>

#include "dblog/Kivdbexc.h"
#include "dblog/KivdbexcPrivate.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Fields.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

namespace kiv {

using namespace dbexc;
using plat::Exception;

// The extension is upper-cased before the comparison, so "log.db" and "LOG.Db" both give
// etParadox, and "ERRLOG.dbf" gives etDBase. Any other extension, or no extension at all (e.g.
// "ERRLOG"), falls through to etSQL.
TAppExcTableType kivAppExcTableTypeOfName(const std::string& tableName) {
  std::string ext = plat::UpperCase(plat::ExtractFileExt(tableName));
  if (ext == ".DB") return etParadox;
  if (ext == ".DBF") return etDBase;
  return etSQL;
}

namespace {

// The key index of a table on `field`: Paradox's primary index, dBase's
// unique index "PRIMARYKEY"; SQL tables get their primary key afterwards.
void DefineKeyIndex(plat::TTable* table, TAppExcTableType type, const std::string& field) {
  // The old index definitions are cleared first, so a table object that is defined again keeps no
  // index from its earlier layout. For etSQL both branches below are skipped, which leaves the
  // table with no index here.
  table->IndexDefs()->Clear();
  // The primary index of a Paradox table has no name of its own (the
  // engine keeps it nameless), so it is defined without "PRIMARYKEY".
  if (type == etParadox) table->IndexDefs()->Add("", field, {plat::ixPrimary, plat::ixUnique});
  if (type == etDBase) table->IndexDefs()->Add("PRIMARYKEY", field, {plat::ixUnique});
}

}  // namespace

// Only ERR_TIME is a required field, and it is also the key. Every log row therefore needs an
// ERR_TIME that no other row has.
void kivDefineLogTable(plat::TTable* table, TAppExcTableType type) {
  // Text columns of 255 characters get 254 for dBase and 255 for Paradox and SQL. kName and
  // kAddress columns are the same size in every layout.
  int longText = type == etDBase ? kDBaseLongText : kLongText;
  plat::TFieldDefs& defs = table->FieldDefs();
  defs.Clear();
  defs.Add("ERR_TIME", plat::ftDateTime, 0, true);
  defs.Add("USER_NAME", plat::ftString, longText, false);
  defs.Add("ERR_CLASS", plat::ftString, kName, false);
  defs.Add("ERR_MSG", plat::ftString, longText, false);
  defs.Add("EXE_NAME", plat::ftString, longText, false);
  defs.Add("APP_NAME", plat::ftString, longText, false);
  defs.Add("SNDR_CLASS", plat::ftString, kName, false);
  defs.Add("SNDR_NAME", plat::ftString, kName, false);
  defs.Add("ERR_ADDR", plat::ftString, kAddress, false);
  defs.Add("SYS_CLASS", plat::ftString, kName, false);
  defs.Add("SYS_MSG", plat::ftString, longText, false);
  defs.Add("SYS_ADDR", plat::ftString, kAddress, false);
  DefineKeyIndex(table, type, "ERR_TIME");
}

// Unlike the log table, every column here is required. The ERR_CLASS key allows one message row
// per error class.
void kivDefineMsgTable(plat::TTable* table, TAppExcTableType type) {
  plat::TFieldDefs& defs = table->FieldDefs();
  defs.Clear();
  defs.Add("ERR_CLASS", plat::ftString, kName, true);
  defs.Add("MSG_TYPE", plat::ftSmallint, 0, true);
  defs.Add("LOG", plat::ftBoolean, 0, true);
  defs.Add("TERMINATE", plat::ftBoolean, 0, true);
  defs.Add("ERR_MSG", plat::ftMemo, kMsgLines, true);
  DefineKeyIndex(table, type, "ERR_CLASS");
}

// The order is fixed: both table types are set, then the log table is defined and created, then
// the message table. The SQL keys come last because ALTER TABLE needs both tables to exist.
// Failures are not caught here and reach the caller. When showSteps is true, a message box follows
// each step.
void kivCreateExceptionTables(plat::TTable* logTable, plat::TTable* msgTable, TAppExcTableType type, bool showSteps) {
  auto step = [showSteps](const char* text) {
    if (showSteps) plat::ShowMessage(text);
  };
  logTable->SetTableType(kivAppExcPlatformTableType(type));
  msgTable->SetTableType(kivAppExcPlatformTableType(type));
  kivDefineLogTable(logTable, type);
  logTable->CreateTable();
  // Only SQL tables are closed right after creation. Paradox and dBase tables stay as CreateTable
  // leaves them, and CreateTablesReported closes all of them at the end.
  if (type == etSQL) logTable->Close();
  step("Log table created.");
  kivDefineMsgTable(msgTable, type);
  msgTable->CreateTable();
  if (type == etSQL) msgTable->Close();
  step("Message table created.");
  if (type != etSQL) return;
  // SQL servers take the keys as primary key constraints.
  plat::TQuery query(nullptr);
  query.SetSessionName(msgTable->SessionName());
  query.SetDatabaseName(msgTable->DatabaseName());
  query.SQL()->Add("ALTER TABLE " + logTable->TableName());
  query.SQL()->Add("ADD PRIMARY KEY (ERR_TIME)");
  query.ExecSQL();
  step("Log table primary key added.");
  // Clearing the SQL text keeps the second ALTER TABLE from being added after the first one.
  query.SQL()->Clear();
  query.SQL()->Add("ALTER TABLE " + msgTable->TableName());
  query.SQL()->Add("ADD PRIMARY KEY (ERR_CLASS)");
  query.ExecSQL();
  step("Message table primary key added.");
}

namespace {

// Returns true only when Yes is chosen. Closing the box or choosing No cancels the create.
bool ConfirmOverwrite() {
  return plat::MessageDlg(
             "If tables already exist they will be overwritten.\r\n\r\n Are you sure you want to continue?",
             plat::mtWarning, plat::TMsgDlgButtons{plat::mbYes, plat::mbNo}, 0) == plat::mrYes;
}

// Step 4 and its failure report: two fresh tables on the component's session
// and database, the branch of `type`, "Tables completed."; `after` runs last
// (the statement rewrite of the query variant). The tables go in every case.
bool CreateTablesReported(const std::string& session, const std::string& database, const std::string& logName,
                          const std::string& msgName, TAppExcTableType type, const std::function<void()>& after) {
  // Returns true only when every step, including `after`, finished. Any failure is shown as "Error
  // in Create Tables: <message>" and gives false. The unique_ptrs free both tables on either path.
  return Guarded(
      [&] {
        auto logTable = std::make_unique<plat::TTable>(nullptr);
        auto msgTable = std::make_unique<plat::TTable>(nullptr);
        for (plat::TTable* table : {logTable.get(), msgTable.get()}) {
          table->SetSessionName(session);
          table->SetDatabaseName(database);
          table->FieldDefs().Clear();
          table->IndexDefs()->Clear();
        }
        logTable->SetTableName(logName);
        msgTable->SetTableName(msgName);
        // If this call fails, the tables created before the failure stay in the database. The
        // statement lines are left as they were because `after` never runs.
        kivCreateExceptionTables(logTable.get(), msgTable.get(), type);
        plat::ShowMessage("Tables completed.");
        logTable->Close();
        msgTable->Close();
        // The statement rewrite runs only after both tables exist and are closed. A failure inside
        // it is reported in the same box as a create failure.
        if (after) after();
      },
      [](const Exception& failure) { ShowNote("Error in Create Tables: " + failure.Message()); });
}

}  // namespace

bool kivCreateDBAppExceptionTables(TDBAppException* component) {
  if (component->DatabaseName().empty() || component->LogTableName().empty() || component->MsgTableName().empty()) {
    plat::ShowMessage("DatabaseName, LogTableName, MsgTableName and TableType required.");
    return false;
  }
  // The overwrite question is asked only after the required names are known to be present.
  if (!ConfirmOverwrite()) return false;
  return CreateTablesReported(component->SessionName(), component->DatabaseName(), component->LogTableName(),
                              component->MsgTableName(), component->TableType(), nullptr);
}

bool kivCreateDBQryAppExceptionTables(TDBQryAppException* component, const std::string& logTableName,
                                      const std::string& msgTableName) {
  if (component->DatabaseName().empty()) {
    plat::ShowMessage("DatabaseName required.");
    return false;
  }
  if (logTableName.empty() || msgTableName.empty()) {
    plat::ShowMessage("Log Table Name and Message Table Name required.");
    return false;
  }
  if (!ConfirmOverwrite()) return false;
  // The log name decides for both: its kind, and whether the names are
  // quoted in the statements (names with an extension need the quotes).
  bool quoted = !plat::ExtractFileExt(logTableName).empty();
  auto inStatement = [&](const std::string& name) { return quoted ? "\"" + name + "\"" : name; };
  return CreateTablesReported(component->SessionName(), component->DatabaseName(), logTableName, msgTableName,
                              kivAppExcTableTypeOfName(logTableName), [&] {
                                plat::TStrings* log = component->LogSQL();
                                plat::TStrings* msg = component->MsgSQL();
                                // An empty statement gives an empty line. kivReplaceTableAfter
                                // then finds no table and raises an error, which is reported after
                                // the tables already exist.
                                std::string logLine = log->Count() > 0 ? log->Strings(0) : std::string();
                                std::string msgLine = msg->Count() > 0 ? msg->Strings(0) : std::string();
                                // Both lines are checked before either changes.
                                logLine = kivReplaceTableAfter(logLine, "into", inStatement(logTableName));
                                msgLine = kivReplaceTableAfter(msgLine, "from", inStatement(msgTableName));
                                // The lines are written back only when both rewrites succeeded. A
                                // failure on the message line therefore leaves the log line
                                // unchanged too.
                                log->SetStrings(0, logLine);
                                msg->SetStrings(0, msgLine);
                              });
}

// Searches the upper-cased copy for the first whole-word keyword. The text after it, past blanks,
// is taken as the table: a quoted name through its closing quote (or to the end of the line if it
// is never closed), or a run that stops at a blank, '(', ',' or ';'. For "insert into ERRLOG
// (ERR_TIME)" with "into", the match is at 7, the name spans 12..18, and the result is "insert
// into NEWNAME (ERR_TIME)".
std::string kivReplaceTableAfter(const std::string& line, const std::string& keyword, const std::string& tableName) {
  std::string upper = plat::UpperCase(line), key = plat::UpperCase(keyword);
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  size_t at = 0;
  // A match inside a longer word, such as "INTO_X" or "XINTO", is stepped over. The search then
  // goes on after that match.
  for (;; at += key.size()) {
    at = upper.find(key, at);
    if (at == std::string::npos) break;
    bool starts = at == 0 || !isWordChar(upper[at - 1]);
    // A keyword that ends the line counts as ending a word.
    bool ends = at + key.size() >= upper.size() || !isWordChar(upper[at + key.size()]);
    if (starts && ends) break;
  }
  size_t start = at == std::string::npos ? std::string::npos : at + key.size();
  if (start != std::string::npos)
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
  size_t end = start;
  if (start != std::string::npos && start < line.size()) {
    if (line[start] == '"') {
      end = line.find('"', start + 1);
      end = end == std::string::npos ? line.size() : end + 1;
    } else {
      while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '(' &&
             line[end] != ',' && line[end] != ';')
        ++end;
    }
  }
  // A missing keyword, or a keyword with no name after it (line end, '(', ',' or ';' directly
  // following), is reported through plat::DatabaseError.
  if (start == std::string::npos || end == start)
    plat::DatabaseError("The first line of the statement names no table after \"" + keyword + "\": " + line);
  // Only the name is replaced. The keyword, its own case and the blanks before the name are kept
  // from the original line.
  return line.substr(0, start) + tableName + line.substr(end);
}

}  // namespace kiv
