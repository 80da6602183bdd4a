// Datasets on engine cursors: record reads, writes and positioning through
// the cursor, and the opening of the database a dataset names.
#include "platform/db/BDEDataSet.h"

#include "platform/db/Database.h"
#include "platform/db/Engine.h"
#include "platform/db/ExprParser.h"
#include "platform/db/Session.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TBDEDataSet)

TBDEDataSet::TBDEDataSet(TComponent* owner) : TDataSet(owner) {}
TBDEDataSet::~TBDEDataSet() { FinishDestruction(); }

// Modification needs an open cursor that allows it.
bool TBDEDataSet::CanModify() const { return fHandle && fHandle->CanModify(); }

int32_t TBDEDataSet::RecordCount() {
  CheckActive();
  int64_t n = fHandle->RecordCount();
  // The cursor count is 64-bit; anything above INT32_MAX is clamped to it.
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

int32_t TBDEDataSet::RecNo() {
  CheckActive();
  if (State() == dsInsert) return -1;
  // The cursor is first moved onto the active record so SeqNo refers to it; a sequence number of 0
  // or less gives -1.
  UpdateCursorPos();
  int64_t n = fHandle->SeqNo();
  return n > 0 ? static_cast<int32_t>(n) : -1;
}

void TBDEDataSet::SetRecNo(int32_t value) {
  CheckBrowseMode();
  int32_t current = RecNo();
  // Without a record number the dataset goes to its first record and counts as record 1; from
  // record 3, a value of 7 then gives MoveBy(4).
  if (current < 0) {
    First();
    current = 1;
  }
  if (value != current) MoveBy(value - current);
}

void TBDEDataSet::FieldDefsFromCursor(const TEngineCursor& cursor) {
  FieldDefs().Clear();
  for (auto& c : cursor.Columns()) {
    TFieldDef* d = FieldDefs().Add(c.Name, c.Type, c.Size, c.Required);
    d->SetPrecision(c.Precision);
  }
}

// The order matters: a cursor, then field definitions from its columns, then the default fields,
// then binding.
void TBDEDataSet::InternalOpen() {
  fHandle = CreateHandle();
  FieldDefsFromCursor(*fHandle);
  if (DefaultFields()) CreateDefaultFields();
  BindFields(true);
}

void TBDEDataSet::DestroyHandle() { fHandle.reset(); }

void TBDEDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyDefaultFields();
  // Filter handles belong to the cursor, so they are cleared before the handle goes.
  fExprFilter = fFuncFilter = 0;
  DestroyHandle();
}

void TBDEDataSet::InternalInitFieldDefs() {
  if (fHandle) {
    FieldDefsFromCursor(*fHandle);
    return;
  }
  // A closed dataset reads definitions through a temporary cursor, which is released when this
  // method ends.
  auto cursor = CreateHandle();
  FieldDefsFromCursor(*cursor);
}

TGetResult TBDEDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode, bool) {
  TCursorRow row;
  bool ok = false;
  switch (mode) {
    case gmNext: ok = fHandle->Next(row); break;
    case gmPrior: ok = fHandle->Prior(row); break;
    case gmCurrent: ok = fHandle->Current(row); break;
  }
  // A failed read maps to grEOF for gmNext, grBOF for gmPrior and grError for gmCurrent.
  if (!ok) return mode == gmNext ? grEOF : mode == gmPrior ? grBOF : grError;
  buffer.Values = std::move(row.Values);
  // The bookmark is taken after the move so it names the row just read.
  buffer.Bookmark = fHandle->Bookmark();
  buffer.Flag = bfCurrent;
  CalculateFields(buffer);
  return grOK;
}

void TBDEDataSet::InternalFirst() { fHandle->SetToBegin(); }
void TBDEDataSet::InternalLast() { fHandle->SetToEnd(); }

void TBDEDataSet::InternalSetToRecord(const TRecordBuffer& buffer) {
  switch (buffer.Flag) {
    case bfBOF: fHandle->SetToBegin(); break;
    case bfEOF: fHandle->SetToEnd(); break;
    default:
      if (!fHandle->SetToBookmark(buffer.Bookmark)) {
        // The record is gone (deleted elsewhere): stand where it was.
        TCursorRow ghost;
        ghost.RowId = buffer.Bookmark.RowId;
        ghost.Values = buffer.Values;
        // The ghost row carries the lost record's id and values so the cursor can stand where that
        // record was.
        fHandle->SetToCrack(ghost);
      }
  }
}

void TBDEDataSet::InternalEdit() {
  // Read the record again: another user may have changed or deleted it.
  TRecordBuffer* buf = ActiveBuffer();
  fHandle->Refresh();
  if (!fHandle->SetToBookmark(buf->Bookmark))
    throw EDBEngineError(DBIERR_RECDELETED, "Record deleted by another user" +
                                                (fHandle->TableName().empty() ? std::string()
                                                                              : " (table " + fHandle->TableName() + ")"));
  TCursorRow row;
  if (fHandle->Current(row)) buf->Values = std::move(row.Values);
  // These values, as just read, are passed with RecordCheck to Modify when the edit is posted.
  fEditOriginal = buf->Values;
}

void TBDEDataSet::InternalPost() {
  CheckRequiredFields();
  TRecordBuffer* buf = ActiveBuffer();
  TCursorRow row;
  row.Values = buf->Values;
  // The buffer values are padded or cut to the cursor's column count before they are written.
  row.Values.resize(fHandle->Columns().size());
  if (State() == dsEdit) {
    row.RowId = buf->Bookmark.RowId;
    fHandle->Modify(row, fEditOriginal, RecordCheck());
  } else {
    fHandle->Insert(row);
  }
}

void TBDEDataSet::InternalDelete() {
  TRecordBuffer* buf = ActiveBuffer();
  fHandle->Delete(buf->Bookmark.RowId);
}

void TBDEDataSet::InternalRefresh() { fHandle->Refresh(); }

bool TBDEDataSet::InternalGotoBookmark(const TCursorBookmark& mark) {
  // The position is marked changed first because the cursor is about to move off the active
  // record.
  CursorPosChanged();
  return fHandle->SetToBookmark(mark);
}

int TBDEDataSet::CompareCursorBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) {
  return fHandle->CompareBookmarks(a, b);
}

bool TBDEDataSet::CursorBookmarkValid(const TCursorBookmark& mark) {
  CursorPosChanged();
  // Testing a bookmark moves the cursor, so UpdateCursorPos puts it back on the active record
  // afterward.
  bool ok = fHandle->SetToBookmark(mark);
  UpdateCursorPos();
  return ok;
}

// Without an open cursor the dataset reports itself bidirectional.
bool TBDEDataSet::BiDirectional() const { return !fHandle || fHandle->BiDirectional(); }

void TBDEDataSet::UpdateRecordFilter() {
  if (!fHandle) return;
  if (Filtered()) {
    InstallFilters();
  } else {
    DropFilters();
  }
}

int16_t TBDEDataSet::RecordFilterCallback(uintptr_t clientData, const TCursorRow* record, int32_t) {
  // clientData is the dataset pointer given to DbiAddFilter in InstallFilters; a nonzero result
  // accepts the row.
  return reinterpret_cast<TBDEDataSet*>(clientData)->FilterRow(*record) ? 1 : 0;
}

bool TBDEDataSet::QueryCursor() const { return fHandle->SeqNumKind() == 2; }

void TBDEDataSet::InstallFilters() {
  // Parse first: a text that does not parse leaves the installed filters.
  std::unique_ptr<TExprParser> parser;
  if (!Filter().empty()) parser = std::make_unique<TExprParser>(this, Filter(), FilterOptions());
  DropFilters();
  // Both handles stay zero until added. On failure only the filters added here are dropped, so no
  // filter is left installed.
  hDBIFilter expr = 0, func = 0;
  try {
    if (parser) {
      Check(DbiAddFilter(fHandle.get(), 0, 0, false, parser->FilterData(), nullptr, expr));
      Check(DbiActivateFilter(fHandle.get(), expr));
    }
    if (OnFilterRecord()) {
      Check(DbiAddFilter(fHandle.get(), reinterpret_cast<uintptr_t>(this), 1, false, nullptr, RecordFilterCallback,
                         func));
      Check(DbiActivateFilter(fHandle.get(), func));
    }
  } catch (...) {
    if (expr) DbiDropFilter(fHandle.get(), expr);
    if (func) DbiDropFilter(fHandle.get(), func);
    throw;
  }
  // The handles are stored only once both filters are active, which DropFilters relies on.
  fExprFilter = expr;
  fFuncFilter = func;
}

void TBDEDataSet::DropFilters() {
  if (fExprFilter) DbiDropFilter(fHandle.get(), fExprFilter);
  if (fFuncFilter) DbiDropFilter(fHandle.get(), fFuncFilter);
  fExprFilter = fFuncFilter = 0;
}

bool TBDEDataSet::FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                             TLocateOptions options, TCursorBookmark& found) {
  // Query results number their rows among those the filters accept, so a
  // filter added for the search would change what the bookmark names.
  std::unique_ptr<TFilterExpr> search = QueryCursor() ? nullptr : LocateExpr(fields, values, options);
  if (!search) return TDataSet::FindRecord(fields, values, options, found);
  // Asked after every other filter, so it joins their SQL when they are in it.
  hDBIFilter filter = 0;
  Check(DbiAddFilter(fHandle.get(), 0, UINT16_MAX, false, search.get(), nullptr, filter));
  bool hit = false;
  try {
    Check(DbiActivateFilter(fHandle.get(), filter));
    // The filter hides all other rows, so the first row from the start is the match.
    fHandle->SetToBegin();
    TCursorRow row;
    hit = fHandle->Next(row);
    if (hit) found = fHandle->Bookmark();
  } catch (...) {
    DbiDropFilter(fHandle.get(), filter);
    CursorPosChanged();
    throw;
  }
  // The search filter is dropped and the position marked changed on both the success and the
  // exception path, since the cursor has moved.
  DbiDropFilter(fHandle.get(), filter);
  CursorPosChanged();
  return hit;
}

bool TBDEDataSet::FindFilteredRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  SetFound(false);
  UpdateCursorPos();
  CursorPosChanged();
  // Without Filtered the filters apply for the search only: installed on a
  // table cursor, asked here of each row of a query result (whose row
  // numbers must not change).
  bool borrowed = !Filtered();
  bool perRow = borrowed && QueryCursor();
  std::unique_ptr<TExprParser> parser;
  if (perRow && !Filter().empty()) parser = std::make_unique<TExprParser>(this, Filter(), FilterOptions());
  auto accepts = [&](const TCursorRow& row) {
    if (!perRow) return true;
    if (parser && !parser->Expr().MatchesRow(row)) return false;
    return !OnFilterRecord() || FilterRow(row);
  };
  // On a table cursor the dataset's own filters are installed for this search only and dropped on
  // both paths.
  if (borrowed && !perRow) InstallFilters();
  bool found = false;
  try {
    TCursorRow row;
    if (restart) {
      if (goForward)
        fHandle->SetToBegin();
      else
        fHandle->SetToEnd();
    }
    // Rows are read in the asked direction until one is accepted or the cursor runs out.
    do {
      found = goForward ? fHandle->Next(row) : fHandle->Prior(row);
    } while (found && !accepts(row));
  } catch (...) {
    if (borrowed && !perRow) DropFilters();
    throw;
  }
  if (borrowed && !perRow) DropFilters();
  if (!found) return false;
  // Only a found record resyncs the buffers around it and fires the after-scroll event.
  Resync({rmExact, rmCenter});
  SetFound(true);
  DoAfterScroll();
  return true;
}

// ---------------------------------------------------------------------------

KIV_BEGIN_CLASS(TDBDataSet)
  b.Prop("DatabaseName", &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
  // Unlike DatabaseName, a change of SessionName sends no data event.
  b.Prop("SessionName", &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
KIV_END_CLASS

TDBDataSet::TDBDataSet(TComponent* owner) : TBDEDataSet(owner) {}
TDBDataSet::~TDBDataSet() { FinishDestruction(); }

void TDBDataSet::SetDatabaseName(const std::string& value) {
  if (value == fDatabaseName) return;
  CheckInactive();
  fDatabaseName = value;
  DataEvent(dePropertyChange, 0);
}

void TDBDataSet::SetSessionName(const std::string& value) {
  if (value == fSessionName) return;
  CheckInactive();
  fSessionName = value;
}

// The session is opened by name each time it is asked for.
TSession* TDBDataSet::DBSession() const { return Sessions()->OpenSession(fSessionName); }

TDatabase* TDBDataSet::Database() const {
  // An open dataset uses the database it opened; otherwise the database is only looked up by name.
  if (fDatabase) return fDatabase;
  return DBSession()->FindDatabase(fDatabaseName);
}

TEngineDatabase* TDBDataSet::DBHandle() const { return fDatabase ? fDatabase->Handle() : nullptr; }

void TDBDataSet::OpenDatabaseForCursor() {
  if (fDatabase) return;
  // fDatabase is set only after OpenDatabase returns, so a failed open leaves the dataset without
  // a database.
  TDatabase* db = DBSession()->OpenDatabase(fDatabaseName);
  fDatabase = db;
  db->AddDataSet(this);
}

void TDBDataSet::CloseDatabaseForCursor() {
  if (!fDatabase) return;
  TDatabase* db = fDatabase;
  // fDatabase is cleared first so that nothing reached from RemoveDataSet or CloseDatabase sees it
  // as still open.
  fDatabase = nullptr;
  db->RemoveDataSet(this);
  if (TSession* s = db->Session()) s->CloseDatabase(db);
}

void TDBDataSet::InternalOpen() {
  OpenDatabaseForCursor();
  try {
    TBDEDataSet::InternalOpen();
  } catch (...) {
    // Close errors are swallowed so the original open failure is what the caller receives.
    try {
      TBDEDataSet::InternalClose();
    } catch (...) {
    }
    CloseDatabaseForCursor();
    throw;
  }
}

void TDBDataSet::InternalInitFieldDefs() {
  // With an open cursor, the definitions come from it and no database is opened.
  if (Handle()) {
    TBDEDataSet::InternalInitFieldDefs();
    return;
  }
  // A closed dataset reads its definitions through a cursor of its own.
  OpenDatabaseForCursor();
  try {
    TBDEDataSet::InternalInitFieldDefs();
  } catch (...) {
    CloseDatabaseForCursor();
    throw;
  }
  CloseDatabaseForCursor();
}

void TDBDataSet::InternalClose() {
  // The cursor is closed before its database is released.
  TBDEDataSet::InternalClose();
  CloseDatabaseForCursor();
}

}  // namespace plat
