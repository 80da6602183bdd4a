// TTable: opening a table in an index order, key buffers and searches,
// ranges, master/detail, and creating, emptying and indexing tables.
#include "platform/db/Table.h"

#include <algorithm>

#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/drivers/SQLiteDriver.h"

namespace plat {

namespace {

// A database opened through the session for one operation of an inactive
// table, closed again on every way out. An active table's own database is
// borrowed and left open. Close() reports a failure to close on the normal
// path; the destructor closes quietly after a failure.
class TDatabaseUse {
public:
  // When `borrowed` is null the database is opened through the session and fOpened records that
  // this object must close it. When it is not null, that database is only used and never closed
  // here.
  TDatabaseUse(TSession* session, TDatabase* borrowed, const std::string& name)
      : fSession(session), fDb(borrowed ? borrowed : session->OpenDatabase(name)), fOpened(borrowed == nullptr) {}
  // The destructor closes only a database this object opened and that Close() has not already
  // closed. A close error is swallowed, so an exception already unwinding is not replaced.
  ~TDatabaseUse() {
    if (!fOpened) return;
    try {
      fSession->CloseDatabase(fDb);
    } catch (...) {
    }
  }
  TDatabaseUse(const TDatabaseUse&) = delete;
  TDatabaseUse& operator=(const TDatabaseUse&) = delete;
  TDatabase* operator->() const { return fDb; }
  // fOpened is cleared before the call, so if CloseDatabase throws here the destructor does not
  // try a second close.
  void Close() {
    if (!fOpened) return;
    fOpened = false;
    fSession->CloseDatabase(fDb);
  }

private:
  TSession* fSession;
  TDatabase* fDb;
  bool fOpened;
};

// Runs `work` on table `name` while holding its exclusive lock; `what` names
// the operation in the busy error ("deleted", "emptied", "replaced").
template <class Conn, class Work>
void WithExclusiveLock(Conn& conn, const std::string& name, const char* what, Work&& work) {
  // The second argument asks for an exclusive lock. When the lock cannot be had, nothing runs and
  // the busy error names the table and the operation.
  if (!conn.LockTable(name, true))
    throw EDBEngineError(DBIERR_FILEBUSY, "Table is busy: " + name + " is open and cannot be " + what);
  // This guard releases the lock whether `work` returns or throws. Unlock errors are swallowed, so
  // an exception from `work` is the one that escapes.
  struct Unlock {
    Conn& C;
    const std::string& N;
    ~Unlock() {
      try {
        C.UnlockTable(N);
      } catch (...) {
      }
    }
  } unlock{conn, name};
  // `work` runs entirely under the lock. The lock is released after it, when `unlock` goes out of
  // scope.
  work();
}

// Puts two strings back as they were unless Keep() is called: a failed
// index switch restores both index properties.
class TRestoreOnFailure {
public:
  // Copies of both values are taken now. The caller may then overwrite the referenced strings
  // freely before calling Keep().
  TRestoreOnFailure(std::string& a, std::string& b) : fA(a), fB(b), fOldA(a), fOldB(b) {}
  // Unless Keep() was reached, the saved copies are swapped back. This undoes both assignments
  // made before the throw.
  ~TRestoreOnFailure() {
    if (fKeep) return;
    fA.swap(fOldA);
    fB.swap(fOldB);
  }
  TRestoreOnFailure(const TRestoreOnFailure&) = delete;
  TRestoreOnFailure& operator=(const TRestoreOnFailure&) = delete;
  void Keep() { fKeep = true; }

private:
  std::string& fA;
  std::string& fB;
  std::string fOldA, fOldB;
  bool fKeep = false;
};

}  // namespace

// ---------------------------------------------------------------------------
// TMasterDataLink

KIV_IMPLEMENT_CLASS(TMasterDataLink)

void TMasterDataLink::SetFieldNames(const std::string& value) {
  // Setting the same text again does nothing, which spares a repositioning of the detail table.
  if (fFieldNames == value) return;
  fFieldNames = value;
  UpdateFields();
  // The field list is re-resolved first, so MasterChanged sees the new master fields. An inactive
  // table only stores the names.
  if (fTable->Active()) fTable->MasterChanged();
}

// The list is rebuilt from scratch and stays empty while the link or its dataset is missing.
// FieldByName decides what happens for a name the master lacks.
void TMasterDataLink::UpdateFields() {
  fFields.clear();
  if (!Active() || DataSet() == nullptr) return;
  for (auto& name : SplitFieldNames(fFieldNames)) fFields.push_back(DataSet()->FieldByName(name));
}

void TMasterDataLink::ActiveChanged() {
  UpdateFields();
  // The Destroyed check keeps a master going inactive during teardown from repositioning a table
  // that is being destroyed.
  if (fTable->Active() && !fTable->Destroyed()) fTable->MasterChanged();
}

void TMasterDataLink::CheckBrowseMode() {
  if (fTable->Active()) fTable->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { UpdateFields(); }

// Changes are ignored while the master edits a search key, or when no master fields are linked. A
// null field stands for a change to the whole record.
void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource() == nullptr || DataSource()->State() == dsSetKey || !Active() || fFields.empty()) return;
  if (field == nullptr || std::find(fFields.begin(), fFields.end(), field) != fFields.end()) fTable->MasterChanged();
}

// ---------------------------------------------------------------------------
// TTable

KIV_BEGIN_CLASS(TTable)
  b.Prop("Exclusive", &TTable::Exclusive, &TTable::SetExclusive).Default(false);
  b.Prop("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
  b.Prop("IndexName", &TTable::IndexName, &TTable::SetIndexName);
  b.Prop("MasterFields", &TTable::MasterFields, &TTable::SetMasterFields);
  b.Prop("MasterSource", &TTable::MasterSource, &TTable::SetMasterSource);
  b.Prop("ReadOnly", &TTable::ReadOnly, &TTable::SetReadOnly).Default(false);
  b.Prop("TableName", &TTable::TableName, &TTable::SetTableName);
  b.Prop("TableType", &TTable::TableType, &TTable::SetTableType).Default(ttDefault);
  b.Prop("UpdateMode", &TTable::UpdateMode, &TTable::SetUpdateMode).Default(upWhereAll);
KIV_END_CLASS

TTable::TTable(TComponent* owner)
    : TDBDataSet(owner), fIndexDefs(std::make_unique<TIndexDefs>(this)),
      fMasterLink(std::make_unique<TMasterDataLink>(this)) {}

TTable::~TTable() { FinishDestruction(); }

// Closing errors are swallowed so destruction continues. The master link is detached before the
// base class runs, so no master event reaches a half-destroyed table.
void TTable::BeforeDestruction() {
  try {
    if (Active()) Close();
  } catch (...) {
  }
  fMasterLink->SetDataSource(nullptr);
  TDBDataSet::BeforeDestruction();
}

// Renaming needs a closed table. The index definitions are cleared because they described the
// previous table.
void TTable::SetTableName(const std::string& value) {
  if (value == fTableName) return;
  CheckInactive();
  fTableName = value;
  fIndexDefs->Clear();
  DataEvent(dePropertyChange, 0);
}

void TTable::SetTableType(TTableType value) {
  CheckInactive();
  fTableType = value;
}

void TTable::SetReadOnly(bool value) {
  CheckInactive();
  fReadOnly = value;
}

void TTable::SetExclusive(bool value) {
  CheckInactive();
  fExclusive = value;
}

bool TTable::CanModify() const { return !fReadOnly && TDBDataSet::CanModify(); }

// A name for which TableTypeOfName reports a type other than ttDefault is used as is. Otherwise an
// extension follows TableType: "CUSTOMER" with ttDBase gives "CUSTOMER.dbf", and with ttDefault it
// gives "CUSTOMER.db". An empty name gives an empty result.
std::string TTable::FullTableName() const {
  if (fTableName.empty()) return {};
  if (TableTypeOfName(fTableName) != ttDefault) return fTableName;
  switch (fTableType) {
    case ttDBase: return fTableName + ".dbf";
    case ttASCII: return fTableName + ".txt";
    default: return fTableName + ".db";
  }
}

TTableDesc TTable::Describe() {
  // The component's Name, when set, is added in parentheses to tell which table lacked a name.
  if (fTableName.empty()) DatabaseError(std::string(dbmsg::NoTableName) + (Name().empty() ? "" : " (" + Name() + ")"));
  TEngineDatabase* db = DBHandle();
  return db->DescribeTable(FullTableName());
}

// IndexName takes precedence over IndexFieldNames. With field names, the first index whose leading
// columns equal the listed columns in order is chosen. For example, fields "CITY;NAME" as columns
// [2,1] match an index on [2,1,0] but not one on [1,2]. A null result means neither property is
// set. `fields` receives the columns only on the no-index failure path.
const TIndexDesc* TTable::CurrentIndex(const TTableDesc& desc, std::vector<int>* fields) const {
  if (!fIndexName.empty()) {
    const TIndexDesc* ix = desc.FindIndex(fIndexName);
    if (ix == nullptr)
      throw EDBEngineError(DBIERR_NOSUCHINDEX, dbmsg::IndexNotFound(fIndexName, desc.Name));
    return ix;
  }
  if (!fIndexFieldNames.empty()) {
    auto names = SplitFieldNames(fIndexFieldNames);
    std::vector<int> cols;
    for (auto& n : names) {
      int c = desc.ColumnIndex(n);
      if (c < 0) throw EDBEngineError(DBIERR_NOSUCHFIELD, "Field '" + n + "' not found (table " + desc.Name + ")");
      cols.push_back(c);
    }
    for (auto& ix : desc.Indexes) {
      // An index shorter than the requested field list can never cover it, so it is skipped.
      if (ix.Columns.size() < cols.size()) continue;
      if (std::equal(cols.begin(), cols.end(), ix.Columns.begin())) return &ix;
    }
    if (fields) *fields = cols;
    throw EDBEngineError(DBIERR_NOSUCHINDEX, "No index for fields '" + fIndexFieldNames + "' (table " + desc.Name + ")");
  }
  return nullptr;
}

std::unique_ptr<TEngineCursor> TTable::CreateHandle() {
  // fDesc is kept while the table is open. SwitchIndex and EmptyTable rely on it rather than
  // describing the table again.
  fDesc = Describe();
  auto cursor = OpenTableCursor(*DBHandle(), fDesc, fExclusive, fReadOnly);
  cursor->SwitchToIndex(CurrentIndex(fDesc, nullptr), {});
  return cursor;
}

void TTable::InternalOpen() {
  TDBDataSet::InternalOpen();
  // Every key buffer and the user range are discarded on open, so searches never reuse keys from
  // an earlier opening.
  for (auto& k : fKeys) k = TKeyBuffer();
  fRangeActive = false;
  UpdateIndexDefs();
  // This runs last because the master range needs the cursor and its index order to exist.
  CheckMasterRange();
}

void TTable::InternalClose() {
  TDBDataSet::InternalClose();
  for (auto& k : fKeys) k = TKeyBuffer();
  fRangeActive = false;
}

void TTable::UpdateIndexDefs() {
  TTableDesc desc;
  // An open table describes itself through its own handle and refreshes fDesc. A closed one
  // borrows a database from the session only for this description.
  if (Active()) {
    desc = fDesc = DBHandle()->DescribeTable(FullTableName());
  } else {
    TDatabaseUse db(DBSession(), nullptr, DatabaseName());
    desc = db->Handle()->DescribeTable(FullTableName());
    // Closing explicitly lets a close failure propagate here, rather than being swallowed by the
    // destructor.
    db.Close();
  }
  fIndexDefs->Clear();
  for (auto& ix : desc.Indexes) {
    std::string fields;
    // The column numbers become a ';'-separated list. For example, columns [0,2] of (ID, NAME,
    // CITY) give "ID;CITY".
    for (int c : ix.Columns) fields += (fields.empty() ? "" : ";") + desc.Columns[static_cast<size_t>(c)].Name;
    fIndexDefs->Add(ix.Name, fields, ix.Options)->SetExpression(ix.Expression);
  }
}

void TIndexDefs::Update() {
  if (auto* table = ObjectCast<TTable>(fDataSet)) table->UpdateIndexDefs();
}

void TTable::GetIndexNames(TStrings& list) {
  UpdateIndexDefs();
  list.BeginUpdate();
  list.Clear();
  for (int i = 0; i < fIndexDefs->Count(); ++i) list.Add(fIndexDefs->Items(i)->Name());
  list.EndUpdate();
}

void TTable::SwitchIndex() {
  // On a closed table only the properties change, and CreateHandle applies them on the next open.
  if (!Active()) return;
  CheckBrowseMode();
  UpdateCursorPos();
  // CurrentIndex may throw for an unknown index or field. The setters below restore the old
  // properties when that happens.
  Handle()->SwitchToIndex(CurrentIndex(fDesc, nullptr), {});
  // The buffers from kiLookup through kiSave are reset, because key values were laid out for the
  // old index order.
  for (int k = kiLookup; k <= kiSave; ++k) fKeys[k] = TKeyBuffer();
  fRangeActive = false;
  CheckMasterRange();
  Resync({});
}

void TTable::SetIndexName(const std::string& value) {
  // IndexName and IndexFieldNames exclude each other. Setting one clears the other, and the call
  // is skipped only when nothing would change.
  if (value == fIndexName && fIndexFieldNames.empty()) return;
  TRestoreOnFailure restore(fIndexName, fIndexFieldNames);
  fIndexName = value;
  fIndexFieldNames.clear();
  SwitchIndex();
  // Keep() is reached only after SwitchIndex succeeded. Otherwise both properties return to their
  // earlier values.
  restore.Keep();
}

void TTable::SetIndexFieldNames(const std::string& value) {
  if (value == fIndexFieldNames && fIndexName.empty()) return;
  TRestoreOnFailure restore(fIndexName, fIndexFieldNames);
  fIndexFieldNames = value;
  fIndexName.clear();
  SwitchIndex();
  restore.Keep();
}

// The count comes from the open cursor's order columns, so a closed table reports 0.
int TTable::IndexFieldCount() const { return Handle() ? static_cast<int>(Handle()->OrderColumns().size()) : 0; }

TField* TTable::IndexFields(int index) const {
  if (!Handle()) return nullptr;
  auto cols = Handle()->OrderColumns();
  if (index < 0 || index >= static_cast<int>(cols.size())) DatabaseError(dbmsg::FieldIndexError());
  // Order columns are zero-based while FieldByNumber is one-based, hence the +1. An out-of-range
  // index raises an error.
  return FieldByNumber(cols[static_cast<size_t>(index)] + 1);
}

bool TTable::IsIndexField(const TField* field) const {
  // A field without a positive field number has no column, so it never counts as an index field.
  if (!Handle() || field == nullptr || field->FieldNo() <= 0) return false;
  auto cols = Handle()->OrderColumns();
  return std::find(cols.begin(), cols.end(), field->FieldNo() - 1) != cols.end();
}

// --- keys -------------------------------------------------------------------

TRecordBuffer* TTable::KeyBuffer() { return &fKeys[fKeyIndex].Record; }

void TTable::CheckSetKeyMode() const {
  // Key properties are only meaningful between SetKey/SetRange… and Post or Cancel.
  if (State() != dsSetKey) DatabaseError(dbmsg::NotEditing);
}

bool TTable::KeyExclusive() const {
  CheckSetKeyMode();
  return fKeys[fKeyIndex].Exclusive;
}

void TTable::SetKeyExclusive(bool value) {
  CheckSetKeyMode();
  fKeys[fKeyIndex].Exclusive = value;
}

int TTable::KeyFieldCount() const {
  CheckSetKeyMode();
  return fKeys[fKeyIndex].FieldCount;
}

void TTable::SetKeyFieldCount(int value) {
  CheckSetKeyMode();
  fKeys[fKeyIndex].FieldCount = value;
}

// Searching needs an index order. A clearing call, or a first use, gives the buffer one empty
// value per field definition. The buffer is copied to kiSave so that a cancel can restore it, and
// the table then enters dsSetKey.
void TTable::SetKeyBuffer(TKeyIndex index, bool clear) {
  CheckBrowseMode();
  if (IndexFieldCount() == 0) DatabaseError(std::string(dbmsg::NoFieldIndexes) + " (table " + FullTableName() + ")");
  fKeyIndex = index;
  TKeyBuffer& key = fKeys[index];
  if (clear || key.Record.Values.empty()) {
    key = TKeyBuffer();
    key.Record.Values.assign(static_cast<size_t>(FieldDefs().Count()), TDbValue());
  }
  fKeys[kiSave] = key;
  SetState(dsSetKey);
  SetModified(false);
  DataEvent(deDataSetChange, 0);
}

void TTable::PostKeyBuffer(bool commit) {
  // A commit only ever adds to the buffer's Modified flag. A cancel puts back the copy taken in
  // SetKeyBuffer.
  if (commit)
    fKeys[fKeyIndex].Modified = fKeys[fKeyIndex].Modified || Modified();
  else
    fKeys[fKeyIndex] = fKeys[kiSave];
  TDBDataSet::PostKeyBuffer(commit);
}

// The Set… forms start from an empty buffer. The Edit… forms keep the earlier values for further
// changes.
void TTable::SetKey() { SetKeyBuffer(kiLookup, true); }
void TTable::EditKey() { SetKeyBuffer(kiLookup, false); }
void TTable::SetRangeStart() { SetKeyBuffer(kiRangeStart, true); }
void TTable::SetRangeEnd() { SetKeyBuffer(kiRangeEnd, true); }
void TTable::EditRangeStart() { SetKeyBuffer(kiRangeStart, false); }
void TTable::EditRangeEnd() { SetKeyBuffer(kiRangeEnd, false); }

// Values are taken in index order. A positive FieldCount limits how many are used: with order
// columns [3,1,4] and FieldCount 2, the values of columns 3 and 1 are returned. A column past the
// buffer's end yields a null value, and partialLength is always 0 here.
std::vector<TDbValue> TTable::KeyValues(const TKeyBuffer& key, int& partialLength) const {
  partialLength = 0;
  auto cols = Handle()->OrderColumns();
  size_t n = cols.size();
  if (key.FieldCount > 0 && static_cast<size_t>(key.FieldCount) < n) n = static_cast<size_t>(key.FieldCount);
  std::vector<TDbValue> values;
  for (size_t i = 0; i < n; ++i) {
    size_t c = static_cast<size_t>(cols[i]);
    values.push_back(c < key.Record.Values.size() ? key.Record.Values[c] : TDbValue());
  }
  return values;
}

bool TTable::SeekBuffer(TKeySearch search) {
  int partial = 0;
  auto values = KeyValues(fKeys[kiLookup], partial);
  // An exclusive lookup key turns "at least" into "strictly after".
  if (search == ksGreaterEqual && fKeys[kiLookup].Exclusive) search = ksGreater;
  return Handle()->SeekKey(search, values, partial);
}

bool TTable::GotoKey() {
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  // On a miss the cursor is put back to its earlier record and the after-scroll event does not
  // fire.
  if (!SeekBuffer(ksEqual)) {
    UpdateCursorPos();
    return false;
  }
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

void TTable::GotoNearest() {
  CheckBrowseMode();
  DoBeforeScroll();
  CursorPosChanged();
  // The seek result is ignored: the table shows whatever record the seek reached.
  SeekBuffer(ksGreaterEqual);
  Resync({rmCenter});
  DoAfterScroll();
}

// There may be fewer values than index fields but not more. Text values go through SetAsString for
// non-string fields, so they are converted. FieldCount becomes the number given, so with an index
// on (CITY, NAME) and values {"Oslo"} only CITY is searched.
void TTable::AssignKeyValues(const std::vector<TDbValue>& values) {
  auto cols = Handle()->OrderColumns();
  if (values.size() > cols.size())
    DatabaseError("Too many key values for the index (table " + FullTableName() + ")");
  for (size_t i = 0; i < values.size(); ++i) {
    TField* f = FieldByNumber(cols[i] + 1);
    if (f == nullptr) continue;
    const TDbValue& v = values[i];
    if (v.Kind == dvText && f->DataType() != ftString)
      f->SetAsString(v.Bytes);
    else
      f->SetData(v);
  }
  fKeys[fKeyIndex].FieldCount = static_cast<int>(values.size());
}

bool TTable::FindKey(const std::vector<TDbValue>& keyValues) {
  CheckBrowseMode();
  SetKey();
  AssignKeyValues(keyValues);
  return GotoKey();
}

void TTable::FindNearest(const std::vector<TDbValue>& keyValues) {
  CheckBrowseMode();
  SetKey();
  AssignKeyValues(keyValues);
  GotoNearest();
}

// --- ranges -----------------------------------------------------------------

void TTable::ApplyCursorRange() {
  auto trim = [](std::vector<TDbValue> v) {
    // Fields left empty at the end of a range key do not limit the range.
    while (!v.empty() && v.back().IsNull()) v.pop_back();
    return v;
  };
  int partial = 0;
  const TKeyBuffer& lo = fKeys[kiCurRangeStart];
  const TKeyBuffer& hi = fKeys[kiCurRangeEnd];
  // A buffer that was never posted with changes gives an empty vector for that end.
  std::vector<TDbValue> low = lo.Modified ? trim(KeyValues(lo, partial)) : std::vector<TDbValue>();
  std::vector<TDbValue> high = hi.Modified ? trim(KeyValues(hi, partial)) : std::vector<TDbValue>();
  // An exclusive buffer makes its end of the range open; otherwise the bound is included.
  Handle()->SetRange(low, !lo.Exclusive, high, !hi.Exclusive);
}

void TTable::ApplyRange() {
  CheckBrowseMode();
  // The edited buffers are copied to the current-range slots, so later range edits do not affect
  // the applied range until the next ApplyRange.
  fKeys[kiCurRangeStart] = fKeys[kiRangeStart];
  fKeys[kiCurRangeEnd] = fKeys[kiRangeEnd];
  ApplyCursorRange();
  fRangeActive = true;
  First();
}

void TTable::CancelRange() {
  CheckBrowseMode();
  UpdateCursorPos();
  fKeys[kiCurRangeStart] = TKeyBuffer();
  fKeys[kiCurRangeEnd] = TKeyBuffer();
  // The range state is read before the reset, since only a range that existed needs a resync.
  bool had = fRangeActive || Handle()->HasRange();
  fRangeActive = false;
  Handle()->ResetRange();
  // With a linked master, dropping the user range falls back to the master's range through
  // MasterChanged instead of showing every record.
  if (fMasterLink->Active() && !fMasterLink->Fields().empty()) {
    MasterChanged();
    return;
  }
  if (had) Resync({});
}

void TTable::SetRange(const std::vector<TDbValue>& startValues, const std::vector<TDbValue>& endValues) {
  CheckBrowseMode();
  // Each end is filled through key mode and committed with Post. This sets its Modified flag,
  // which ApplyCursorRange checks.
  SetRangeStart();
  AssignKeyValues(startValues);
  Post();
  SetRangeEnd();
  AssignKeyValues(endValues);
  Post();
  ApplyRange();
}

// --- master/detail ------------------------------------------------------------

void TTable::SetMasterSource(TDataSource* value) {
  // A table cannot be its own master.
  if (value && value->DataSet() == this) DatabaseError(dbmsg::CircularDataLink);
  // Free notification moves to the new source, so a destroyed master can be detached in
  // Notification.
  if (fMasterLink->DataSource()) fMasterLink->DataSource()->RemoveFreeNotification(this);
  fMasterLink->SetDataSource(value);
  if (value) value->FreeNotification(this);
  if (Active()) MasterChanged();
}

void TTable::SetMasterFields(const std::string& value) { fMasterLink->SetFieldNames(value); }

void TTable::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
  // A master source being freed is unlinked here, so the link never keeps a dangling pointer.
  if (operation == opRemove && fMasterLink && component == fMasterLink->DataSource()) fMasterLink->SetDataSource(nullptr);
}

// The master values become both bounds, inclusive. For example, master CUSTNO 1221 on an index led
// by CUSTNO limits the table to rows with 1221. More master fields than index fields raises an
// error.
void TTable::CheckMasterRange() {
  if (!fMasterLink->Active() || fMasterLink->Fields().empty()) return;
  auto cols = Handle()->OrderColumns();
  if (fMasterLink->Fields().size() > cols.size())
    DatabaseError("The index of " + FullTableName() + " has fewer fields than MasterFields '" +
                  fMasterLink->FieldNames() + "'");
  std::vector<TDbValue> values;
  for (TField* f : fMasterLink->Fields()) {
    TDbValue v;
    f->GetData(v);
    values.push_back(v);
  }
  Handle()->SetRange(values, true, values, true);
}

void TTable::MasterChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  // A range set by the user with ApplyRange takes precedence over the master range and is left in
  // place.
  if (!fMasterLink->Active() || fMasterLink->Fields().empty()) {
    if (!fRangeActive) Handle()->ResetRange();
  } else if (!fRangeActive) {
    CheckMasterRange();
  }
  First();
}

// The current master values are copied into the leading index fields before the user's handler
// runs, which may overwrite them. Null master values are left out.
void TTable::DoOnNewRecord() {
  if (fMasterLink->Active() && !fMasterLink->Fields().empty()) {
    auto cols = Handle()->OrderColumns();
    const auto& masters = fMasterLink->Fields();
    for (size_t i = 0; i < masters.size() && i < cols.size(); ++i) {
      TField* f = FieldByNumber(cols[i] + 1);
      TDbValue v;
      masters[i]->GetData(v);
      if (f && !v.IsNull()) f->SetData(v);
    }
  }
  TDBDataSet::DoOnNewRecord();
}

bool TTable::FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                        TLocateOptions options, TCursorBookmark& found) {
  return TDBDataSet::FindRecord(fields, values, options, found);
}

// --- maintenance ----------------------------------------------------------------

void TTable::CreateTable() {
  // The table must be closed. The description is built fully, including resolving every index
  // field name, before any database is opened.
  CheckInactive();
  TTableDesc desc;
  desc.Name = FullTableName();
  if (desc.Name.empty()) DatabaseError(dbmsg::NoTableName);
  desc.Type = TableTypeOfName(desc.Name);
  // The ttParadox fallback is used when TableTypeOfName reports no type for the name.
  if (desc.Type == ttDefault) desc.Type = ttParadox;
  if (FieldDefs().Count() == 0) {
    // Persistent fields describe the table when no definitions were given.
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      if (f->FieldKind() == fkData) FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required());
    }
  }
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    TFieldDef* d = FieldDefs().Items(i);
    desc.Columns.push_back({d->Name(), d->DataType(), d->Size(), d->Precision(), d->Required()});
  }
  for (int i = 0; i < fIndexDefs->Count(); ++i) {
    TIndexDef* d = fIndexDefs->Items(i);
    TIndexDesc ix;
    ix.Name = d->Name();
    ix.Options = d->Options();
    ix.Expression = d->Expression();
    for (auto& n : SplitFieldNames(d->Fields())) {
      int c = desc.ColumnIndex(n);
      if (c < 0) throw EDBEngineError(DBIERR_NOSUCHFIELD, "Field '" + n + "' of index " + d->Name() + " not found (table " + desc.Name + ")");
      ix.Columns.push_back(c);
    }
    desc.Indexes.push_back(std::move(ix));
  }
  TDatabaseUse db(DBSession(), nullptr, DatabaseName());
  auto& conn = db->Handle()->Connection();
  TTableDesc existing;
  // An existing table of that name is deleted under an exclusive lock before being created again.
  // If someone has it open, the create fails with the busy error and the old table stays.
  if (conn.DescribeTable(desc.Name, existing))
    WithExclusiveLock(conn, existing.Name, "replaced", [&] { conn.DeleteTable(existing.Name); });
  conn.CreateTable(desc);
  db.Close();
}

void TTable::DeleteTable() {
  CheckInactive();
  std::string name = FullTableName();
  if (name.empty()) DatabaseError(dbmsg::NoTableName);
  TDatabaseUse db(DBSession(), nullptr, DatabaseName());
  auto& conn = db->Handle()->Connection();
  TTableDesc desc = db->Handle()->DescribeTable(name);
  // DescribeTable runs first, so the lock and the delete use the name the database reports.
  WithExclusiveLock(conn, desc.Name, "deleted", [&] { conn.DeleteTable(desc.Name); });
  db.Close();
}

void TTable::EmptyTable() {
  std::string name = FullTableName();
  // An open table can be emptied only when opened exclusively. Its cursor is refreshed and moved
  // to the first record afterwards.
  if (Active()) {
    CheckBrowseMode();
    if (!fExclusive)
      throw EDBEngineError(DBIERR_FILEBUSY, "Table must be opened exclusively to be emptied: " + name);
    DBHandle()->Connection().EmptyTable(fDesc.Name);
    Handle()->Refresh();
    First();
    return;
  }
  TDatabaseUse db(DBSession(), nullptr, DatabaseName());
  auto& conn = db->Handle()->Connection();
  TTableDesc desc = db->Handle()->DescribeTable(name);
  // A closed table is emptied under a temporary exclusive lock, which fails while others have it
  // open.
  WithExclusiveLock(conn, desc.Name, "emptied", [&] { conn.EmptyTable(desc.Name); });
  db.Close();
}

void TTable::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options) {
  // An open table borrows its own database, left open. A closed one opens a database only for this
  // call.
  TDatabaseUse db(DBSession(), Active() ? Database() : nullptr, DatabaseName());
  TTableDesc desc = db->Handle()->DescribeTable(FullTableName());
  TIndexDesc ix;
  ix.Name = name;
  ix.Options = options;
  for (auto& n : SplitFieldNames(fields)) {
    int c = desc.ColumnIndex(n);
    if (c < 0) throw EDBEngineError(DBIERR_NOSUCHFIELD, "Field '" + n + "' not found (table " + desc.Name + ")");
    ix.Columns.push_back(c);
  }
  db->Handle()->Connection().AddIndex(desc, ix);
  db.Close();
  // The definitions are reread after the database use ends, so IndexDefs shows the new index.
  UpdateIndexDefs();
}

void TTable::DeleteIndex(const std::string& name) {
  // Only an index chosen through IndexName is compared here, by name and case-insensitively.
  if (Active() && SameText(name, fIndexName))
    DatabaseError("Cannot delete the index in use: " + name + " (table " + FullTableName() + ")");
  TDatabaseUse db(DBSession(), Active() ? Database() : nullptr, DatabaseName());
  TTableDesc desc = db->Handle()->DescribeTable(FullTableName());
  db->Handle()->Connection().DeleteIndex(desc, name);
  db.Close();
  // IndexDefs is refreshed to drop the deleted entry.
  UpdateIndexDefs();
}

}  // namespace plat
