// TQuery and TStoredProc.
#include "platform/db/Query.h"

#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"

namespace plat {

// ---------------------------------------------------------------------------
// TQueryDataLink

KIV_IMPLEMENT_CLASS(TQueryDataLink)

void TQueryDataLink::ActiveChanged() {
  // Reopens the query so its parameters pick up the master's values. It does so only while the
  // query is open and not being destroyed.
  if (fQuery->Active() && !fQuery->Destroyed()) fQuery->RefreshParams();
}

void TQueryDataLink::RecordChanged(TField* field) {
  // Only a call with no field reopens the query; an edit of a single master field does not.
  if (field == nullptr && fQuery->Active()) fQuery->RefreshParams();
}

void TQueryDataLink::CheckBrowseMode() {
  if (fQuery->Active()) fQuery->CheckBrowseMode();
}

// ---------------------------------------------------------------------------
// TQuery

KIV_BEGIN_CLASS(TQuery)
  b.Prop("Constrained", &TQuery::Constrained, &TQuery::SetConstrained).Default(false);
  b.Prop("DataSource", &TQuery::DataSource, &TQuery::SetDataSource);
  b.Prop("RequestLive", &TQuery::RequestLive, &TQuery::SetRequestLive).Default(false);
  b.Prop("SQL", &TQuery::SQL, &TQuery::SetSQL);
  b.Prop("UniDirectional", &TQuery::UniDirectional, &TQuery::SetUniDirectional).Default(false);
  b.Prop("UpdateMode", &TQuery::UpdateMode, &TQuery::SetUpdateMode).Default(upWhereAll);
KIV_END_CLASS

TQuery::TQuery(TComponent* owner)
    : TDBDataSet(owner), fSQL(std::make_unique<TStringList>()), fParams(std::make_unique<TParams>()),
      fDataLink(std::make_unique<TQueryDataLink>(this)) {
  // Any edit to the SQL text goes to QueryChanged, which closes, unprepares and reparses.
  fSQL->SetOnChange(TNotifyEvent(this, &TQuery::QueryChanged));
}

TQuery::~TQuery() { FinishDestruction(); }

// Errors while closing are swallowed. The SQL handler and the data link are detached before the
// base class runs, so nothing calls back into a half-destroyed query.
void TQuery::BeforeDestruction() {
  try {
    if (Active()) Close();
  } catch (...) {
  }
  fSQL->SetOnChange(nullptr);
  fDataLink->SetDataSource(nullptr);
  TDBDataSet::BeforeDestruction();
}

void TQuery::SetSQL(TStrings* value) {
  if (value)
    fSQL->Assign(value);
  else
    fSQL->Clear();
}

void TQuery::QueryChanged(TObject*) {
  if (Active()) Close();
  UnPrepare();
  ParseParams();
}

// The old list is copied because Clear destroys the parameters. A name that appears several times
// in the SQL gets one parameter. fParsed is replaced only after the new list is built.
void TQuery::ParseParams() {
  TParsedSQL parsed = ParseSQLParams(fSQL->Text());
  // Keep the values of parameters that are still there.
  TParams old;
  old.Assign(*fParams);
  fParams->Clear();
  for (auto& name : parsed.Names)
    if (!fParams->FindParam(name)) fParams->CreateParam(ftUnknown, name, ptInput);
  fParams->AssignValues(old);
  fParsed = std::move(parsed);
}

void TQuery::SetDataSource(TDataSource* value) {
  // A query cannot take its parameters from a data source over itself.
  if (value && value->DataSet() == this) DatabaseError(dbmsg::CircularDataLink);
  // The free notification moves from the old source to the new one, so Notification can drop the
  // link when the source is destroyed.
  if (fDataLink->DataSource()) fDataLink->DataSource()->RemoveFreeNotification(this);
  fDataLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TQuery::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
  if (operation == opRemove && fDataLink && component == fDataLink->DataSource()) fDataLink->SetDataSource(nullptr);
}

void TQuery::SetRequestLive(bool value) {
  // Both settings may change only while the query is closed.
  CheckInactive();
  fRequestLive = value;
}

void TQuery::SetUniDirectional(bool value) {
  CheckInactive();
  fUniDirectional = value;
}

bool TQuery::Local() const {
  TDatabase* db = Database();
  // No database counts as local.
  return db == nullptr || !db->IsSQLBased();
}

void TQuery::Prepare() {
  // Blank or whitespace-only SQL is rejected, with the query's name added when it has one.
  if (Trim(fSQL->Text()).empty()) DatabaseError(std::string(dbmsg::NoSQLStatement) + (Name().empty() ? "" : " (" + Name() + ")"));
  // Preparing checks the statement against the database (syntax, tables).
  OpenDatabaseForCursor();
  try {
    DBHandle()->Connection().Prepare(fParsed.Text);
  } catch (...) {
    // An open query keeps its hold on the database; a closed one gives it back, on failure as on
    // success. On failure fPrepared is left unchanged.
    if (!Active()) CloseDatabaseForCursor();
    throw;
  }
  if (!Active()) CloseDatabaseForCursor();
  fPrepared = true;
}

void TQuery::UnPrepare() { fPrepared = false; }

void TQuery::SetPrepared(bool value) {
  if (value)
    Prepare();
  else
    UnPrepare();
}

// Returns one value per '?' in order, so a repeated name gives its value twice. A bound parameter
// wins. An unbound one takes the same-named field of the open master's current record, or raises
// an error.
std::vector<TDbValue> TQuery::ParamValues() {
  TDataSet* master = fDataLink->DataSet();
  std::vector<TDbValue> values;
  for (auto& name : fParsed.Names) {
    TParam* p = fParams->ParamByName(name);
    if (!p->Bound() && master && master->Active()) {
      if (TField* f = master->FindField(name)) {
        TDbValue v;
        f->GetData(v);
        values.push_back(v);
        continue;
      }
    }
    if (!p->Bound()) DatabaseError("No value for parameter '" + name + "'");
    values.push_back(p->RawValue());
  }
  return values;
}

std::unique_ptr<TEngineCursor> TQuery::CreateHandle() {
  if (Trim(fSQL->Text()).empty()) DatabaseError(std::string(dbmsg::NoSQLStatement) + (Name().empty() ? "" : " (" + Name() + ")"));
  // The cursor uses the text with '?' markers, not the raw SQL.
  return OpenQueryCursor(*DBHandle(), fParsed.Text, ParamValues(), fRequestLive, fUniDirectional);
}

void TQuery::InternalOpen() {
  TDBDataSet::InternalOpen();
  // Opening prepares the query implicitly.
  fPrepared = true;
}

void TQuery::RefreshParams() {
  // Controls are re-enabled on both the success and the failure path, and the error is then
  // rethrown.
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TQuery::ExecSQL() {
  CheckInactive();
  if (Trim(fSQL->Text()).empty()) DatabaseError(std::string(dbmsg::NoSQLStatement) + (Name().empty() ? "" : " (" + Name() + ")"));
  // Values are gathered before the database is opened, so a missing parameter fails without
  // touching the connection.
  auto values = ParamValues();
  OpenDatabaseForCursor();
  try {
    auto stmt = DBHandle()->Connection().Prepare(fParsed.Text);
    // Binding is 1-based. Values beyond the statement's ParamCount are dropped.
    for (size_t i = 0; i < values.size() && static_cast<int>(i) < stmt->ParamCount(); ++i)
      stmt->Bind(static_cast<int>(i) + 1, values[i]);
    // Steps through every row so the statement runs to the end before RowsAffected is read. The
    // count is narrowed to 32 bits.
    while (stmt->Step()) {
    }
    fRowsAffected = static_cast<int32_t>(stmt->RowsAffected());
    // What this connection changed is what its other cursors must see.
    DBHandle()->RefreshCursors();
  } catch (...) {
    CloseDatabaseForCursor();
    throw;
  }
  CloseDatabaseForCursor();
}

// ---------------------------------------------------------------------------
// TStoredProc

KIV_BEGIN_CLASS(TStoredProc)
  b.Prop("Overload", &TStoredProc::Overload, &TStoredProc::SetOverload).Default(0);
  b.Prop("ParamBindMode", &TStoredProc::ParamBindMode, &TStoredProc::SetParamBindMode).Default(pbByName);
  b.Prop("StoredProcName", &TStoredProc::StoredProcName, &TStoredProc::SetStoredProcName);
KIV_END_CLASS

TStoredProc::TStoredProc(TComponent* owner) : TDBDataSet(owner), fParams(std::make_unique<TParams>()) {}
TStoredProc::~TStoredProc() { FinishDestruction(); }

void TStoredProc::SetStoredProcName(const std::string& value) {
  CheckInactive();
  fStoredProcName = value;
  // A new name clears the prepared state, so the next execution describes the procedure again.
  fPrepared = false;
}

void TStoredProc::NoProcedures() {
  // "(local)" stands in the message when no database name is set.
  std::string db = DatabaseName().empty() ? std::string("(local)") : DatabaseName();
  throw EDBEngineError(DBIERR_NOSTOREDPROC, "The database " + db + " has no stored procedures" +
                                                (fStoredProcName.empty() ? "" : " (" + fStoredProcName + ")"));
}

bool TStoredProc::DescriptionsAvailable() {
  TDatabase* db = Database();
  // Needs a connected, SQL-based database; nothing is opened to find out.
  return db && db->Connected() && db->IsSQLBased();
}

// Reads the procedure's parameters from the server; values already given to
// parameters of the same names are kept.
void TStoredProc::Prepare() {
  OpenDatabaseForCursor();
  TProcDesc desc;
  bool sql = false, found = false;
  try {
    auto& conn = DBHandle()->Connection();
    sql = conn.IsSQLBased();
    if (sql) found = conn.DescribeStoredProc(fStoredProcName, fOverload, desc);
  } catch (...) {
    CloseDatabaseForCursor();
    throw;
  }
  // The database is released before the not-SQL and not-found errors are raised.
  CloseDatabaseForCursor();
  if (!sql) NoProcedures();
  if (!found)
    throw EDBEngineError(DBIERR_NOSTOREDPROC, "Stored procedure not found: " + fStoredProcName + " (database " +
                                                  DatabaseName() + ")");
  TParams old;
  old.Assign(*fParams);
  fParams->Clear();
  // The list is rebuilt in the server's order, and AssignValues then puts back values given
  // earlier under the same names.
  for (auto& p : desc.Params) fParams->CreateParam(p.Type, p.Name, p.Kind);
  fParams->AssignValues(old);
  fCallSql = desc.CallSql;
  fPrepared = true;
}

std::vector<TDbValue> TStoredProc::InputValues() const {
  std::vector<TDbValue> values;
  for (int i = 0; i < fParams->Count(); ++i) {
    TParam* p = fParams->Items(i);
    // Only input and in/out parameters are sent, in list order.
    if (p->ParamType() == ptInput || p->ParamType() == ptInputOutput) values.push_back(p->RawValue());
  }
  return values;
}

void TStoredProc::ExecProc() {
  CheckInactive();
  if (!fPrepared) Prepare();
  auto values = InputValues();
  OpenDatabaseForCursor();
  try {
    auto stmt = DBHandle()->Connection().Prepare(fCallSql);
    for (size_t i = 0; i < values.size(); ++i) stmt->Bind(static_cast<int>(i) + 1, values[i]);
    // The first row's columns fill every non-input parameter in list order, keeping each one's
    // type. Remaining rows are stepped through and discarded. If there is no row, those parameters
    // keep their values.
    if (stmt->Step()) {
      int column = 0;
      for (int i = 0; i < fParams->Count() && column < stmt->ColumnCount(); ++i) {
        TParam* p = fParams->Items(i);
        if (p->ParamType() == ptInput) continue;
        p->SetRawValue(stmt->Column(column++), p->DataType());
      }
      while (stmt->Step()) {
      }
    }
    DBHandle()->RefreshCursors();
  } catch (...) {
    CloseDatabaseForCursor();
    throw;
  }
  CloseDatabaseForCursor();
}

std::unique_ptr<TEngineCursor> TStoredProc::CreateHandle() {
  if (!fPrepared) Prepare();
  // The procedure is prepared on demand, and the cursor is opened with the live and one-way
  // options both off.
  return OpenQueryCursor(*DBHandle(), fCallSql, InputValues(), false, false);
}

}  // namespace plat
