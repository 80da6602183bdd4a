// TDataSet: the state machine, the record buffer window, navigation, editing
// and bookmarks (see DataSet.h). Searching lives in DataSetSearch.cpp, the
// fields, controls and notifications in DataSetFields.cpp, filters in
// DataSetFilter.cpp.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cctype>

#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DataSource.h"

namespace plat {

// Registers the streamable properties with their getters and setters. Active is among them, so
// reading a form reaches SetActive while csReading or csLoading is set, and the open waits for
// Loaded.
KIV_BEGIN_CLASS(TDataSet)
  b.Prop("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
  b.Prop("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
  b.Prop("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  b.Prop("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
  b.Prop("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions).Default(TFilterOptions{});
  b.Prop("BeforeOpen", &TDataSet::BeforeOpen, &TDataSet::SetBeforeOpen);
  b.Prop("AfterOpen", &TDataSet::AfterOpen, &TDataSet::SetAfterOpen);
  b.Prop("BeforeClose", &TDataSet::BeforeClose, &TDataSet::SetBeforeClose);
  b.Prop("AfterClose", &TDataSet::AfterClose, &TDataSet::SetAfterClose);
  b.Prop("BeforeInsert", &TDataSet::BeforeInsert, &TDataSet::SetBeforeInsert);
  b.Prop("AfterInsert", &TDataSet::AfterInsert, &TDataSet::SetAfterInsert);
  b.Prop("BeforeEdit", &TDataSet::BeforeEdit, &TDataSet::SetBeforeEdit);
  b.Prop("AfterEdit", &TDataSet::AfterEdit, &TDataSet::SetAfterEdit);
  b.Prop("BeforePost", &TDataSet::BeforePost, &TDataSet::SetBeforePost);
  b.Prop("AfterPost", &TDataSet::AfterPost, &TDataSet::SetAfterPost);
  b.Prop("BeforeCancel", &TDataSet::BeforeCancel, &TDataSet::SetBeforeCancel);
  b.Prop("AfterCancel", &TDataSet::AfterCancel, &TDataSet::SetAfterCancel);
  b.Prop("BeforeDelete", &TDataSet::BeforeDelete, &TDataSet::SetBeforeDelete);
  b.Prop("AfterDelete", &TDataSet::AfterDelete, &TDataSet::SetAfterDelete);
  b.Prop("BeforeScroll", &TDataSet::BeforeScroll, &TDataSet::SetBeforeScroll);
  b.Prop("AfterScroll", &TDataSet::AfterScroll, &TDataSet::SetAfterScroll);
  b.Prop("OnCalcFields", &TDataSet::OnCalcFields, &TDataSet::SetOnCalcFields);
  b.Prop("OnDeleteError", &TDataSet::OnDeleteError, &TDataSet::SetOnDeleteError);
  b.Prop("OnEditError", &TDataSet::OnEditError, &TDataSet::SetOnEditError);
  b.Prop("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
  b.Prop("OnNewRecord", &TDataSet::OnNewRecord, &TDataSet::SetOnNewRecord);
  b.Prop("OnPostError", &TDataSet::OnPostError, &TDataSet::SetOnPostError);
KIV_END_CLASS

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fFields(std::make_unique<TFields>(this)), fFieldDefs(std::make_unique<TFieldDefs>(this)) {
  // fBuffers always holds fBufferCount window buffers plus one spare at the end. GetRecord fills
  // the spare first, and then it is moved into the window. With a count of 0 the spare is the only
  // buffer.
  fBuffers.push_back(std::make_unique<TRecordBuffer>());  // the spare
}

TDataSet::~TDataSet() { FinishDestruction(); }

void TDataSet::BeforeDestruction() {
  // Close while the whole object (and its subclass) still exists; a failure
  // while closing must not escape a destructor path.
  try {
    if (Active()) SetActive(false);
  } catch (...) {
  }
  // The loop ends only because SetDataSet(nullptr) takes the source out of fDataSources; it
  // handles back() each time.
  while (!fDataSources.empty()) {
    TDataSource* source = fDataSources.back();
    source->SetDataSet(nullptr);
  }
  // Persistent fields owned elsewhere forget this dataset.
  for (TField* f : std::vector<TField*>(fFields->fList)) {
    f->fDataSet = nullptr;
    if (f->Owner() != this) RemoveFreeNotification(f);
  }
  fFields->fList.clear();
  TComponent::BeforeDestruction();
}

void TDataSet::CallEvent(const TDataSetNotifyEvent& event) {
  if (event) event(this);
}

void TDataSet::CheckActive() const {
  // The dataset name is appended only when set, as in "Cannot perform this operation on a closed
  // dataset (Orders)".
  if (!Active()) DatabaseError(std::string(dbmsg::DataSetClosed) + (Name().empty() ? "" : " (" + Name() + ")"));
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(std::string(dbmsg::DataSetOpen) + (Name().empty() ? "" : " (" + Name() + ")"));
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(dbmsg::DataSetReadOnly);
}

void TDataSet::CheckBiDirectional() const {
  if (!BiDirectional()) DatabaseError(dbmsg::UniDirectional);
}

// --- opening and closing -------------------------------------------------

void TDataSet::SetActive(bool value) {
  // While streaming, only the wish is stored. Loaded opens the dataset after every property has
  // been read.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    fStreamedActive = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    DoBeforeOpen();
    // If OpenCursor fails, a cursor that did get open is closed again, and a failure of that close
    // is swallowed so the original exception propagates. The state stays dsInactive and AfterOpen
    // never fires.
    try {
      OpenCursor();
    } catch (...) {
      if (IsCursorOpen()) {
        try {
          CloseCursor();
        } catch (...) {
        }
      }
      throw;
    }
    // The state turns dsBrowse only after OpenCursor has filled the window, so deUpdateState
    // listeners already see the records. AfterScroll fires on open only when there is a record.
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    // When destroyed, the Before and After events are skipped. The state goes inactive before the
    // cursor closes, so links see the change before the buffers go.
    if (!Destroyed()) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if (!Destroyed()) DoAfterClose();
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (fStreamedActive) {
    fStreamedActive = false;
    SetActive(true);
  }
}

// fDefaultFields records whether no fields existed before InternalOpen. fInternalOpenComplete is
// false only while InternalOpen runs.
void TDataSet::OpenCursor() {
  fInternalOpenComplete = false;
  fDefaultFields = FieldCount() == 0;
  InternalOpen();
  fInternalOpenComplete = true;
  UpdateRecordFilter();
  ClearBuffers();
  UpdateBufferCount();
  // The window always has at least one buffer, so a dataset with no linked controls still holds
  // its current record. It is then filled from the first record. fEOF is set only when nothing was
  // read.
  if (fBufferCount == 0) SetBufferCount(1);
  InternalFirst();
  GetNextRecords();
  fBOF = true;
  fEOF = fRecordCount == 0;
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  SetBufferCount(0);
  InternalClose();
  fInternalOpenComplete = false;
}

void TDataSet::CreateDefaultFields() {
  for (int i = 0; i < fFieldDefs->Count(); ++i) {
    TFieldDef* def = fFieldDefs->Items(i);
    // Definitions without a field class get no field.
    if (def->FieldClass() != nullptr) def->CreateField(this, this);
  }
}

void TDataSet::DestroyDefaultFields() {
  // Default fields are owned by the dataset; persistent fields stay.
  for (TField* f : std::vector<TField*>(fFields->fList))
    if (f->Owner() == this) delete f;
  fDefaultFields = false;
}

// Unbinding resets every field to fFieldNo 0 and fOffset -1. Binding matches data fields to
// definitions by name and raises if the name is missing, or if neither class inherits from the
// other. Calculated and lookup fields take consecutive Calc slots: with fields [Id data, Total
// calc, Name data, Cust lookup], Total gets 0, Cust gets 1 and fCalcCount ends at 2.
void TDataSet::BindFields(bool binding) {
  fCalcCount = 0;
  for (TField* f : fFields->fList) {
    if (!binding) {
      f->fFieldNo = 0;
      f->fOffset = -1;
      continue;
    }
    if (f->FieldKind() == fkData) {
      int index = fFieldDefs->IndexOf(f->FieldName());
      if (index < 0) DatabaseError(dbmsg::FieldNotFound(f->FieldName()) + (Name().empty() ? "" : " (" + Name() + ")"));
      TFieldDef* def = fFieldDefs->Items(index);
      const TClassInfo* want = def->FieldClass();
      if (want && !f->InheritsFrom(*want) && !(want->InheritsFrom(f->ClassType())))
        DatabaseError("Type mismatch for field '" + f->DisplayName() + "', expecting: " + FieldTypeName(f->DataType()) +
                      " actual: " + FieldTypeName(def->DataType()));
      f->fFieldNo = def->FieldNo();
    } else {
      f->fFieldNo = 0;
      f->fOffset = fCalcCount++;
    }
  }
}

// --- state -----------------------------------------------------------------

void TDataSet::SetState(TDataSetState value) {
  // Setting the same state returns with no event and leaves fModified alone. A real change always
  // clears fModified and sends deUpdateState.
  if (fState == value) return;
  fState = value;
  fModified = false;
  DataEvent(deUpdateState, 0);
}

// Switches the state without an event and without touching fModified. Pass the returned state to
// RestoreState afterwards.
TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState old = fState;
  fState = value;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) { fState = value; }

// --- the record buffers --------------------------------------------------

TRecordBuffer* TDataSet::ActiveBuffer() const {
  if (fBuffers.empty()) return nullptr;
  // The index is clamped to the last entry of fBuffers, which counts the spare. With 3 window
  // buffers, an fActiveRecord of 5 yields buffer 3, the spare.
  return fBuffers[static_cast<size_t>(std::min<int32_t>(fActiveRecord, static_cast<int32_t>(fBuffers.size()) - 1))]
      .get();
}

TRecordBuffer* TDataSet::CurrentRecBuf() const {
  // Chooses the buffer that field reads and writes use in each state. In browse or edit on an
  // empty window there is none, but insert always has its new record.
  switch (fState) {
    case dsCalcFields: return fCalcTarget;
    case dsFilter: return const_cast<TRecordBuffer*>(&fFilterBuffer);
    case dsSetKey: return const_cast<TDataSet*>(this)->KeyBuffer();
    case dsInactive: return nullptr;
    default:
      if (fRecordCount == 0 && fState != dsInsert) return nullptr;
      return ActiveBuffer();
  }
}

void TDataSet::SetBufferCount(int32_t value) {
  if (value < 0) value = 0;
  if (value == fBufferCount) return;
  if (value < fBufferCount && fRecordCount > 0) {
    // Keep the active record inside the smaller window.
    int32_t drop = fActiveRecord - value + 1;
    for (int32_t i = 0; i < drop; ++i) {
      MoveBuffer(0, fBufferCount);
      --fActiveRecord;
      --fRecordCount;
      if (fCurrentRecord >= 0) --fCurrentRecord;
    }
    if (fRecordCount > value) fRecordCount = value;
  }
  int32_t old = fBufferCount;
  // The spare (last) buffer stays last.
  auto spare = std::move(fBuffers.back());
  fBuffers.pop_back();
  fBuffers.resize(static_cast<size_t>(value));
  for (auto& b : fBuffers)
    if (!b) b = std::make_unique<TRecordBuffer>();
  fBuffers.push_back(spare ? std::move(spare) : std::make_unique<TRecordBuffer>());
  fBufferCount = value;
  // -1 marks the cursor position as unknown, so the next SetCurrentRecord positions the cursor
  // again.
  if (fCurrentRecord >= fBufferCount) fCurrentRecord = -1;
  if (value > old && Active() && fRecordCount > 0) {
    GetNextRecords();
    GetPriorRecords();
  }
}

// The window is as large as the largest buffer count among the data links of all attached sources,
// and at least 1.
void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  int32_t count = 1;
  for (TDataSource* s : fDataSources)
    for (TDataLink* l : s->fDataLinks) count = std::max(count, l->fBufferCount);
  SetBufferCount(count);
}

// Erases and then inserts, so newIndex counts after the removal. With window [A,B,C] and spare S,
// MoveBuffer(3,1) gives window [A,S,B] and makes C the spare.
void TDataSet::MoveBuffer(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex) return;
  auto item = std::move(fBuffers[static_cast<size_t>(curIndex)]);
  fBuffers.erase(fBuffers.begin() + curIndex);
  fBuffers.insert(fBuffers.begin() + newIndex, std::move(item));
}

// Resets only the counters; the buffers and their contents stay for reuse.
void TDataSet::ClearBuffers() {
  fRecordCount = 0;
  fActiveRecord = 0;
  fCurrentRecord = -1;
  fBOF = true;
  fEOF = true;
}

void TDataSet::ActivateBuffers() {
  fRecordCount = 1;
  fActiveRecord = 0;
  fCurrentRecord = 0;
  fBOF = false;
  fEOF = false;
}

// fCurrentRecord caches which buffer the engine cursor sits on. The cursor is moved only when the
// index differs, and -1 always forces the move.
void TDataSet::SetCurrentRecord(int32_t index) {
  if (fCurrentRecord != index) {
    InternalSetToRecord(*fBuffers[static_cast<size_t>(index)]);
    fCurrentRecord = index;
  }
}

void TDataSet::UpdateCursorPos() {
  if (fRecordCount > 0) SetCurrentRecord(fActiveRecord);
}

// Reads the record after the last buffered one into the spare. An empty window takes it at slot 0,
// a partly filled one appends it, and a full one drops its front. For example, [A,B,C] with D in
// the spare becomes [B,C,D] with A as the spare. fActiveRecord is left for the caller to adjust.
bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (fRecordCount > 0) {
    SetCurrentRecord(fRecordCount - 1);
    // In insert mode, when the last buffered record is the active one and is flagged bfCurrent,
    // the read uses gmCurrent and fetches the record at the cursor instead of the one after it.
    if (fState == dsInsert && fCurrentRecord == fActiveRecord && ActiveBuffer()->Flag == bfCurrent) mode = gmCurrent;
  }
  auto& spare = *fBuffers[static_cast<size_t>(fBufferCount)];
  bool ok = GetRecord(spare, mode, true) == grOK;
  if (ok) {
    if (fRecordCount == 0) {
      MoveBuffer(fBufferCount, 0);
      ActivateBuffers();
    } else if (fRecordCount < fBufferCount) {
      MoveBuffer(fBufferCount, fRecordCount);
      ++fRecordCount;
    } else {
      MoveBuffer(0, fBufferCount);
    }
    fCurrentRecord = fRecordCount - 1;
  } else {
    CursorPosChanged();
  }
  return ok;
}

// The record before the first buffered one goes to the front. When the window is not full, the
// count and the active index grow so the active index keeps its record. When it is full, [A,B,C]
// with Z read becomes [Z,A,B] with C as the spare, and the active index is unchanged.
bool TDataSet::GetPriorRecord() {
  CheckBiDirectional();
  if (fRecordCount > 0) SetCurrentRecord(0);
  auto& spare = *fBuffers[static_cast<size_t>(fBufferCount)];
  bool ok = GetRecord(spare, gmPrior, true) == grOK;
  if (ok) {
    if (fRecordCount == 0) {
      MoveBuffer(fBufferCount, 0);
      ActivateBuffers();
    } else {
      MoveBuffer(fBufferCount, 0);
      if (fRecordCount < fBufferCount) {
        ++fRecordCount;
        ++fActiveRecord;
      }
    }
    fCurrentRecord = 0;
  } else {
    CursorPosChanged();
  }
  return ok;
}

int32_t TDataSet::GetNextRecords() {
  int32_t n = 0;
  while (fRecordCount < fBufferCount && GetNextRecord()) ++n;
  return n;
}

int32_t TDataSet::GetPriorRecords() {
  int32_t n = 0;
  // A unidirectional dataset reads nothing backwards and reports 0.
  if (!BiDirectional()) return 0;
  while (fRecordCount < fBufferCount && GetPriorRecord()) ++n;
  return n;
}

void TDataSet::Resync(TResyncMode mode) {
  auto& spare = *fBuffers[static_cast<size_t>(fBufferCount)];
  // rmExact demands that the current record can be read again, or RecordNotFound is raised.
  // Otherwise the current record, then the next, then (bidirectional only) the prior is tried. If
  // none is found, the window empties and only deDataSetChange is sent.
  if (mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(dbmsg::RecordNotFound);
  } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
             (!BiDirectional() || GetRecord(spare, gmPrior, false) != grOK)) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of records to place before the found one: rmCenter gives (fBufferCount-1)/2, so 7
  // buffers give 3; otherwise the record keeps its former slot. deDataSetChange is sent even when
  // the refill throws.
  int32_t count = mode.Contains(rmCenter) ? (fBufferCount - 1) / 2 : fActiveRecord;
  MoveBuffer(fBufferCount, 0);
  ActivateBuffers();
  try {
    if (BiDirectional())
      while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

// --- navigation --------------------------------------------------------------

void TDataSet::First() {
  // Pending edits are posted or cancelled first. fBOF and deDataSetChange are set and sent even
  // when the reads fail, but AfterScroll fires only on success.
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    fBOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  fBOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  // A unidirectional dataset raises before any event or state change.
  CheckBiDirectional();
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    fEOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  fEOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int32_t TDataSet::MoveBy(int32_t distance) {
  CheckBrowseMode();
  int32_t result = 0;
  // Nothing happens, not even scroll events, when moving forward at EOF or backward at BOF. The
  // result is the signed count of records actually moved.
  if ((distance > 0 && !fEOF) || (distance < 0 && !fBOF)) {
    DoBeforeScroll();
    fBOF = false;
    fEOF = false;
    int32_t scrolled = 0;  // how far the records moved in the buffers
    try {
      UpdateCursorPos();
      while (distance > 0) {
        if (fActiveRecord < fRecordCount - 1) {
          ++fActiveRecord;
        } else {
          // `scrolled` drops by 1 for each forward read into a full window, since the buffers
          // shifted up. With 3 full buffers, the active record at 2 and MoveBy(2), two reads give
          // scrolled -2, the active record stays at 2, and the result is 2.
          bool full = fRecordCount >= fBufferCount;
          if (!GetNextRecord()) {
            fEOF = true;
            break;
          }
          if (full)
            --scrolled;
          else
            ++fActiveRecord;
        }
        --distance;
        ++result;
      }
      while (distance < 0) {
        if (fActiveRecord > 0) {
          --fActiveRecord;
        } else {
          if (!GetPriorRecord()) {
            fBOF = true;
            break;
          }
          // The new record went in front; the active record index points
          // at it after undoing the shift of a window that was not full.
          fActiveRecord = 0;
          ++scrolled;
        }
        ++distance;
        --result;
      }
    } catch (...) {
      DataEvent(deDataSetScroll, scrolled);
      throw;
    }
    DataEvent(deDataSetScroll, scrolled);
    DoAfterScroll();
  }
  return result;
}

// --- editing -------------------------------------------------------------------

void TDataSet::InternalInitRecord(TRecordBuffer& buffer) {
  // One null value per field definition and one per calculated slot counted by BindFields.
  buffer.Values.assign(static_cast<size_t>(fFieldDefs->Count()), TDbValue());
  buffer.Calc.assign(static_cast<size_t>(fCalcCount), TDbValue());
}

void TDataSet::InitRecord(TRecordBuffer& buffer) {
  InternalInitRecord(buffer);
  buffer.Bookmark = TCursorBookmark();
  buffer.Flag = bfInserted;
  CalculateFields(buffer);
}

// Pending edits are settled and BeforeInsert and BeforeScroll run before any buffer changes, so a
// failure there leaves the window intact.
void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

// If OnNewRecord throws, the insert is undone (cursor back, InternalCancel, browse, resync) and
// the exception rethrown. fModified is cleared after OnNewRecord, so defaults set there alone make
// CheckBrowseMode cancel the record instead of posting it.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  fModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  TCursorBookmark oldCurrent;
  bool hasCurrent = fRecordCount > 0;
  if (hasCurrent) oldCurrent = ActiveBuffer()->Bookmark;
  // The spare moves into the active slot, the records from there on shift down one, and a full
  // window drops its last record into the spare. The new record takes the former active record's
  // bookmark as its position, or bfBOF when the window was empty.
  MoveBuffer(fBufferCount, fActiveRecord);
  TRecordBuffer& buffer = *ActiveBuffer();
  InitRecord(buffer);
  if (hasCurrent) {
    buffer.Bookmark = oldCurrent;
  } else {
    buffer.Flag = bfBOF;
  }
  if (fRecordCount < fBufferCount) ++fRecordCount;
  // Buffers from the active slot on changed contents, so a cached cursor index there is no longer
  // valid.
  if (fCurrentRecord >= fActiveRecord) fCurrentRecord = -1;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer& buffer = *fBuffers[0];
  InitRecord(buffer);
  buffer.Flag = bfEOF;
  fRecordCount = 1;
  // The cursor is told where the new record goes; then the records before
  // it fill the window.
  InternalSetToRecord(buffer);
  fCurrentRecord = 0;
  // GetPriorRecord adds each earlier record at the front and advances fActiveRecord, so the
  // appended record ends in the last filled slot.
  GetPriorRecords();
  // The appended record stands after the last one: at the end, not at the
  // start, until it is posted or cancelled.
  fBOF = false;
  fEOF = true;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Edit() {
  // Already editing is a no-op, and an empty dataset inserts instead. The engine edit goes through
  // CheckOperation, so OnEditError may retry it.
  if (fState == dsEdit || fState == dsInsert) return;
  if (fRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(&TDataSet::DoInternalEdit, fOnEditError);
  CalculateFields(*ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fFields->fList) {
    // Read-only, calculated, lookup and auto-increment fields are skipped. The first null required
    // field, in field-list order, gets focus and raises.
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->DataType() != ftAutoInc && f->IsNull()) {
      f->FocusControl();
      DatabaseError(dbmsg::FieldRequired(f->DisplayName()));
    }
  }
}

void TDataSet::Post() {
  // deUpdateRecord lets controls write their pending text into fields first. This raises
  // NotEditing outside dsEdit, dsInsert and dsSetKey.
  UpdateRecord();
  switch (fState) {
    case dsEdit:
    case dsInsert:
      DataEvent(deCheckBrowseMode, 0);
      // If BeforePost throws, the dataset stays in its edit state. A failed post can be retried
      // through OnPostError via CheckOperation.
      DoBeforePost();
      CheckOperation(&TDataSet::DoInternalPost, fOnPostError);
      SetState(dsBrowse);
      Resync({});
      DoAfterPost();
      break;
    case dsSetKey: PostKeyBuffer(true); break;
    default: break;
  }
}

void TDataSet::Cancel() {
  switch (fState) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeCancel();
      // Only a cancelled insert removes a row from the window, so only it sends the scroll events.
      bool scrollEvents = fState == dsInsert;
      if (scrollEvents) DoBeforeScroll();
      UpdateCursorPos();
      InternalCancel();
      SetState(dsBrowse);
      Resync({});
      DoAfterCancel();
      if (scrollEvents) DoAfterScroll();
      break;
    }
    case dsSetKey: PostKeyBuffer(false); break;
    default: break;
  }
}

// Here the flag is not used; both post and cancel of the key buffer just return to browse.
void TDataSet::PostKeyBuffer(bool) {
  DataEvent(deCheckBrowseMode, 0);
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Delete() {
  CheckActive();
  // A new record or key buffer is simply cancelled. An empty dataset raises before any event.
  if (fState == dsInsert || fState == dsSetKey) {
    Cancel();
    return;
  }
  if (fRecordCount == 0) DatabaseError(dbmsg::DataSetEmpty);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::DoInternalDelete, fOnDeleteError);
  SetState(dsBrowse);
  // The resync moves the window onto a neighbour of the deleted record, or empties it.
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  UpdateCursorPos();
  // The window is resynced even when the refresh throws, so it matches the cursor again.
  try {
    InternalRefresh();
  } catch (...) {
    Resync({});
    throw;
  }
  Resync({});
}

// Navigation calls this so moving never leaves pending edits: a modified record is posted, an
// unmodified one cancelled, and a key buffer posted.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (fState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (fModified)
        Post();
      else
        Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditMode(fState)) DatabaseError(dbmsg::NotEditing);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  // Only EDatabaseError is caught. daFail rethrows and daAbort calls Abort. Any other action
  // repositions the cursor and runs the operation again, for as long as the handler keeps asking.
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::InsertRecord(const std::vector<TDbValue>& values) {
  Insert();
  // Values are matched to Fields by position. Nulls and non-data fields are skipped and extra
  // values ignored, so {1, null, "x"} sets fields 0 and 2.
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(FieldCount()); ++i)
    if (!values[i].IsNull() && Fields(static_cast<int>(i))->FieldKind() == fkData)
      Fields(static_cast<int>(i))->SetData(values[i]);
  Post();
}

void TDataSet::AppendRecord(const std::vector<TDbValue>& values) {
  Append();
  for (size_t i = 0; i < values.size() && i < static_cast<size_t>(FieldCount()); ++i)
    if (!values[i].IsNull() && Fields(static_cast<int>(i))->FieldKind() == fkData)
      Fields(static_cast<int>(i))->SetData(values[i]);
  Post();
}

// --- counts ------------------------------------------------------------------

int32_t TDataSet::RecordCount() { return -1; }
// -1 means the count or position is not known here; SetRecNo does nothing.
int32_t TDataSet::RecNo() { return -1; }
void TDataSet::SetRecNo(int32_t) {}
// Sums DataSize over data fields only; calculated and lookup fields add nothing.
int32_t TDataSet::RecordSize() const {
  int32_t n = 0;
  for (TField* f : fFields->fList)
    if (f->FieldKind() == fkData) n += f->DataSize();
  return n;
}

// --- bookmarks -------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
  // nullptr when inactive, empty, or when the active buffer is not a real record (bfBOF, bfEOF or
  // bfInserted). The caller owns the result and frees it with FreeBookmark.
  if (!Active() || fRecordCount == 0 || ActiveBuffer()->Flag != bfCurrent) return nullptr;
  auto* b = new TBookmarkData();
  b->Mark = ActiveBuffer()->Bookmark;
  return b;
}

void TDataSet::FreeBookmark(TBookmark bookmark) { delete bookmark; }

// nullptr is ignored. An unknown bookmark raises after BeforeScroll has already fired. A found one
// is centered in the window.
void TDataSet::GotoBookmark(TBookmark bookmark) {
  if (bookmark == nullptr) return;
  CheckBrowseMode();
  DoBeforeScroll();
  if (!InternalGotoBookmark(bookmark->Mark)) DatabaseError(dbmsg::BookmarkInvalid);
  Resync({rmCenter});
  DoAfterScroll();
}

int32_t TDataSet::CompareBookmarks(TBookmark a, TBookmark b) {
  // No bookmark sorts after every bookmark.
  if (a == b) return 0;
  if (a == nullptr) return 1;
  if (b == nullptr) return -1;
  // Both present: the order is the cursor's order of the two marks.
  return CompareCursorBookmarks(a->Mark, b->Mark);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) {
  if (bookmark == nullptr || !Active()) return false;
  return CursorBookmarkValid(bookmark->Mark);
}

TBookmarkStr TDataSet::Bookmark() {
  if (!Active() || fRecordCount == 0 || ActiveBuffer()->Flag != bfCurrent) return {};
  const auto& m = ActiveBuffer()->Bookmark;
  // 16 bytes with RowId in bytes 0 to 7 and Ordinal in bytes 8 to 15, lowest byte first: a RowId
  // of 0x0102 starts with bytes 0x02, 0x01.
  std::string s(16, '\0');
  for (int i = 0; i < 8; ++i) {
    s[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint64_t>(m.RowId) >> (8 * i)) & 0xFF);
    s[static_cast<size_t>(8 + i)] = static_cast<char>((static_cast<uint64_t>(m.Ordinal) >> (8 * i)) & 0xFF);
  }
  return s;
}

void TDataSet::SetBookmark(const TBookmarkStr& value) {
  // An empty string is ignored, and any length but 16 raises BookmarkInvalid. Bytes are read from
  // highest to lowest, so each shift rebuilds the value written by Bookmark().
  if (value.empty()) return;
  if (value.size() != 16) DatabaseError(dbmsg::BookmarkInvalid);
  TBookmarkData b;
  uint64_t row = 0, ord = 0;
  for (int i = 7; i >= 0; --i) {
    row = (row << 8) | static_cast<unsigned char>(value[static_cast<size_t>(i)]);
    ord = (ord << 8) | static_cast<unsigned char>(value[static_cast<size_t>(8 + i)]);
  }
  b.Mark.RowId = static_cast<int64_t>(row);
  b.Mark.Ordinal = static_cast<int64_t>(ord);
  GotoBookmark(&b);
}

}  // namespace plat
