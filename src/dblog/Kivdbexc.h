// Kivdbexc: the application exception handler variants that keep their data
// in a database: a message table says, per exception class, what to show and
// whether to log and terminate; a log table receives one row per exception.
//
// Design note
// -----------
// * TDBAppException reaches the two tables through two owned TTables;
//   TDBQryAppException through two owned TQuerys whose statements the
//   application may rewrite. Both derive from TAppException and use its
//   ExcepMsg and ExcepLog for everything the tables do not say, and its hook
//   in the application's exception chain.
// * The handlers never let a failure of their own escape to the message
//   loop. When the message table or query cannot be read, the user is told
//   ("Error message DB error: ...") and then sees the exception itself with
//   the base settings, so what happened is never hidden behind the database
//   failure. When the log row cannot be written, the user is told ("Error
//   writing to error log: ..."), and the text log of ExcepLog receives the
//   exception first and the database failure after it; a text log that cannot
//   be written either is reported by TAppException's guarded logging and
//   goes no further. A pending log row that failed to post is cancelled, so
//   the next exception starts with a fresh append.
// * ERR_ADDR and SYS_ADDR hold the low 32 bits of the noted address as 8
//   upper-case hexadecimal digits, so they fit their 9 characters on a 64-bit
//   system. Other text longer than its column is cut at the column's size (at
//   a character boundary): a long message never costs its row.
// * With Active False, TDBQryAppException hands each exception to the hook
//   below its own in the application's chain (another handler, or the
//   application's own display); nothing is raised out of the message loop.
// * A row's TERMINATE stays in Terminate for the exceptions that follow, and
//   a MSG_TYPE outside 0..4 keeps the kind of the previous row: other
//   programs fill these tables and rely on that. A NULL LOG or TERMINATE
//   reads as False, a NULL MSG_TYPE keeps the previous kind and a NULL
//   ERR_MSG gives no lines. LogExtraInfo is not consulted: the table has no
//   columns for extra values.
// * EmptyLogTable puts Exclusive and the open state back on every path; its
//   own failure goes to the caller.
// * The table layouts and their creation (kivCreateExceptionTables and the
//   two routines the component editors run) live here, so that tests, the
//   demo and the editors make the same tables. Renaming the tables in the
//   query variant's statements replaces the name after "into" and "from" in
//   their first lines, whatever it is, so running it again keeps the
//   statements whole.
#pragma once

#include <memory>
#include <string>

#include "platform/core/TypeInfo.h"
#include "platform/db/DataSet.h"
#include "services/Kivexcep.h"

namespace plat {
class TField;
class TQuery;
class TStrings;
class TTable;
}  // namespace plat

namespace kiv {

// The kind of database that holds the two tables.
KIV_ENUM(TAppExcTableType, etSQL, etParadox, etDBase)

// The platform's table type of a kind: etSQL ttDefault, etParadox ttParadox,
// etDBase ttDBase.
plat::TTableType kivAppExcPlatformTableType(TAppExcTableType value);

class TDBAppException : public TAppException {
  KIV_CLASS(TDBAppException, TAppException)
public:
  explicit TDBAppException(plat::TComponent* owner);
  ~TDBAppException() override;
  void BeforeDestruction() override;
  void Loaded() override;

  // Reading: whether the log table is open. Writing True opens both tables
  // (failures are shown, never raised); False closes them.
  bool Active() const;
  void SetActive(bool value);
  std::string MsgTableName() const;
  void SetMsgTableName(const std::string& value);
  std::string LogTableName() const;
  void SetLogTableName(const std::string& value);
  std::string DatabaseName() const;
  void SetDatabaseName(const std::string& value);
  TAppExcTableType TableType() const { return fTableType; }
  void SetTableType(TAppExcTableType value);
  plat::TDataSetNotifyEvent BeforePost() const;
  void SetBeforePost(plat::TDataSetNotifyEvent value);
  std::string SessionName() const;
  void SetSessionName(const std::string& value);

  plat::TTable* MsgTable() const { return fMsgTable; }
  plat::TTable* LogTable() const { return fLogTable; }

  // Empties the log table (opened exclusively for the time it takes).
  void EmptyLogTable();

  void ApplicationExceptionHandler(plat::TObject* Sender, const plat::Exception& E) override;
  // Shows E from its message row (or with ExcepMsg); DoLog tells whether the
  // row asks for a log row. False when reading the table failed.
  virtual bool DBShowExceptionMsg(plat::TObject* Sender, const plat::Exception& E, bool& DoLog);
  // Appends and posts the log row of E. False when that failed (the failure
  // and E then went to the text log).
  virtual bool DBLogException(plat::TObject* Sender, const plat::Exception& E);

private:
  void OpenTables();

  bool fActive = true;
  bool fCancel = false;
  std::unique_ptr<TExcepMsg> fClassMsg;
  plat::TTable* fMsgTable = nullptr;  // owned as a component
  plat::TTable* fLogTable = nullptr;  // owned as a component
  TAppExcTableType fTableType = etParadox;
};

class TDBQryAppException : public TAppException {
  KIV_CLASS(TDBQryAppException, TAppException)
public:
  explicit TDBQryAppException(plat::TComponent* owner);
  ~TDBQryAppException() override;
  void BeforeDestruction() override;

  bool Active() const { return fActive; }
  void SetActive(bool value) { fActive = value; }
  // Reading gives the query's own list; writing copies the lines.
  plat::TStrings* MsgSQL() const;
  void SetMsgSQL(plat::TStrings* value);
  plat::TStrings* LogSQL() const;
  void SetLogSQL(plat::TStrings* value);
  std::string DatabaseName() const;
  void SetDatabaseName(const std::string& value);
  plat::TDataSetNotifyEvent BeforePost() const;
  void SetBeforePost(plat::TDataSetNotifyEvent value);
  std::string SessionName() const;
  void SetSessionName(const std::string& value);

  plat::TQuery* MsgQuery() const { return fMsgQuery; }
  plat::TQuery* LogQuery() const { return fLogQuery; }

  void ApplicationExceptionHandler(plat::TObject* Sender, const plat::Exception& E) override;
  virtual bool DBShowExceptionMsg(plat::TObject* Sender, const plat::Exception& E, bool& DoLog);
  virtual bool DBLogException(plat::TObject* Sender, const plat::Exception& E);

protected:
  // The message statement (two lines, parameter pErrClass) and the log
  // statement (eight lines, twelve parameters), owned by this component. The
  // constructor makes this class's own; a descendant that supplies other
  // statements overrides these and calls RecreateQueries from its constructor.
  virtual plat::TQuery* CreateMsgQuery();
  virtual plat::TQuery* CreateLogQuery();
  // Frees the two queries and makes them again through the two calls above,
  // keeping the session and database names.
  void RecreateQueries();

private:
  bool fActive = true;
  bool fCancel = false;
  std::unique_ptr<TExcepMsg> fClassMsg;
  plat::TQuery* fMsgQuery = nullptr;  // owned as a component
  plat::TQuery* fLogQuery = nullptr;  // owned as a component
};

// -- The tables ------------------------------------------------------------------

// The kind a table name's extension chooses: ".DB" Paradox, ".DBF" dBase
// (in any case), anything else SQL.
TAppExcTableType kivAppExcTableTypeOfName(const std::string& tableName);

// Defines the log table's columns (and, for Paradox and dBase, its key
// index) on `table`, of the sizes of `type`.
void kivDefineLogTable(plat::TTable* table, TAppExcTableType type);
// The same for the message table.
void kivDefineMsgTable(plat::TTable* table, TAppExcTableType type);

// Creates the log and message tables on two tables already set to their
// session, database and names: sets their table type, defines and creates
// them (replacing tables of those names), and on SQL databases adds both
// primary keys with ALTER TABLE statements. With `showSteps` a message tells
// of each step (the component editors); an application making its tables
// passes false. Failures pass to the caller.
void kivCreateExceptionTables(plat::TTable* logTable, plat::TTable* msgTable, TAppExcTableType type,
                              bool showSteps = true);

// The whole creation for a TDBAppException, as its component editor runs it:
// checks the names, asks before overwriting, creates the tables of its
// TableType and names, and reports the outcome. True when the tables were made.
bool kivCreateDBAppExceptionTables(TDBAppException* component);
// The same for a TDBQryAppException with the two names its editor asked for
// (the log name's extension chooses the kind of both); afterwards the first
// lines of its statements name the new tables.
bool kivCreateDBQryAppExceptionTables(TDBQryAppException* component, const std::string& logTableName,
                                      const std::string& msgTableName);

// `line` with the table name that follows `keyword` ("into", "from", any
// case) replaced by `tableName`; raises EDatabaseError when no table name
// follows the keyword.
std::string kivReplaceTableAfter(const std::string& line, const std::string& keyword, const std::string& tableName);

}  // namespace kiv
