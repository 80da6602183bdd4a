// TDataSet: the record-oriented view of a table or query that data sources,
// data links and data-aware controls work with.
//
// Design note
// -----------
// * State machine (TDataSetState): inactive -> browse on Open; browse ->
//   edit (Edit), insert (Insert, Append), set-key (the tables' SetKey and
//   EditKey) and back by Post or Cancel; calc-fields and filter are
//   temporary states while OnCalcFields or OnFilterRecord run. Every change
//   of state is announced to the data sources (deUpdateState), which tell
//   their links (ActiveChanged, EditingChanged) and fire OnStateChange.
// * Record buffers: the dataset keeps a window of BufferCount records (the
//   largest BufferCount any link asks for, at least 1) plus a spare. The
//   active record is one of them; links see the window through
//   TDataLink::ActiveRecord, BufferCount and RecordCount, and scrolls are
//   reported as deDataSetScroll with the number of records the window moved.
// * Events run in the classic order, e.g. Post: UpdateRecord
//   (deUpdateRecord), deCheckBrowseMode, BeforePost, the write, state browse,
//   resync (deDataSetChange), AfterPost. A failing write goes through
//   OnPostError (daFail re-raises, daAbort aborts silently, daRetry retries)
//   and leaves the dataset in its edit state with the user's values.
// * BOF and EOF: an empty dataset is at both; First sets BOF, Last sets EOF,
//   a move that could not go further sets the flag of its direction.
// * DisableControls/EnableControls nest; while disabled, links hear nothing,
//   and the last EnableControls sends one deDataSetChange (or deLayoutChange
//   after a layout change; deUpdateState first if the state changed).
// * The cursor below is provided by a subclass through the Internal...
//   hooks (TBDEDataSet for the engine's cursors).
// * Registrations are undone by whoever goes first, however it goes: the
//   datasets (with their database, data sources and master links), data
//   sources (with their links), databases and sessions may be declared as
//   local variables or members, not only made with new and freed by delete
//   or their owner. Their destructors run FinishDestruction, so an open
//   dataset that leaves scope closes and leaves its database through its own
//   overrides; links and fields unregister in their destructors.
// * Bookmarks: CompareBookmarks orders two bookmarks by the dataset's order;
//   no bookmark (nullptr) sorts after every bookmark.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/db/Cursor.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DBTypes.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"

namespace plat {

class TDataSet;
class TDataSource;
class TStrings;

KIV_ENUM(TDataAction, daFail, daAbort, daRetry)

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;

// A field reference as data links pass it with FocusControl: the control
// that takes the focus sets it to nullptr.
using TFieldRef = TField**;

// One record buffer: the values of the data fields (by FieldNo - 1), of the
// calculated and lookup fields, and where the record is.
struct TRecordBuffer {
  std::vector<TDbValue> Values;
  std::vector<TDbValue> Calc;
  TCursorBookmark Bookmark;
  TBookmarkFlag Flag = bfCurrent;
};

// A bookmark made by GetBookmark; free it with FreeBookmark.
struct TBookmarkData {
  TCursorBookmark Mark;
};
using TBookmark = TBookmarkData*;
// The bookmark as a value (the Bookmark property); empty for none.
using TBookmarkStr = std::string;

class TDataSet : public TComponent {
  KIV_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;
  void BeforeDestruction() override;

  // Opening and state.
  bool Active() const { return fState != dsInactive; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return fState; }
  bool Modified() const { return fModified; }
  bool BOF() const { return fBOF; }
  bool Eof() const { return fEOF; }
  bool IsEmpty() const { return Active() && fRecordCount == 0 && fState != dsInsert; }
  virtual bool CanModify() const { return true; }
  // Records in the view (the range and filters apply).
  virtual int32_t RecordCount();
  // 1-based number of the current record where the cursor knows it, else -1.
  virtual int32_t RecNo();
  virtual void SetRecNo(int32_t value);
  virtual int32_t RecordSize() const;
  bool DefaultFields() const { return fDefaultFields; }
  bool AutoCalcFields() const { return fAutoCalcFields; }
  void SetAutoCalcFields(bool value) { fAutoCalcFields = value; }
  bool Filtered() const { return fFiltered; }
  void SetFiltered(bool value);
  // The filter expression (ExprParser.h) and its options; while filtered, a
  // text that does not parse raises and leaves the old filter in place.
  const std::string& Filter() const { return fFilterText; }
  void SetFilter(const std::string& value);
  TFilterOptions FilterOptions() const { return fFilterOptions; }
  void SetFilterOptions(TFilterOptions value);

  // Navigation.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records; returns how far it moved (negative backwards).
  int32_t MoveBy(int32_t distance);
  // Move to the records Filter and OnFilterRecord accept, also while not
  // Filtered; false (and the position kept) when there is none.
  bool FindFirst() { return FindFilteredRecord(true, true); }
  bool FindLast() { return FindFilteredRecord(true, false); }
  bool FindNext() { return FindFilteredRecord(false, true); }
  bool FindPrior() { return FindFilteredRecord(false, false); }
  bool Found() const { return fFound; }

  // Editing.
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();
  void CheckBrowseMode();
  // Asks the links to put pending control edits into the record (deUpdateRecord).
  void UpdateRecord();
  // Brings the cursor to the active record / forgets where the cursor is.
  void UpdateCursorPos();
  void CursorPosChanged() { fCurrentRecord = -1; }
  // Re-reads the window around the cursor (rmExact: the current record
  // must exist; rmCenter: put it in the middle of the window).
  void Resync(TResyncMode mode);
  // Copies the values into a new record and posts it (classic InsertRecord).
  void InsertRecord(const std::vector<TDbValue>& values);
  void AppendRecord(const std::vector<TDbValue>& values);

  // Bookmarks.
  TBookmark GetBookmark();
  void GotoBookmark(TBookmark bookmark);
  void FreeBookmark(TBookmark bookmark);
  // Order of two bookmarks in the dataset's order; nullptr sorts last.
  int32_t CompareBookmarks(TBookmark a, TBookmark b);
  bool BookmarkValid(TBookmark bookmark);
  TBookmarkStr Bookmark();
  void SetBookmark(const TBookmarkStr& value);

  // Searching. Values are given per key field (`keyFields` separated by ';').
  // loCaseInsensitive and loPartialKey apply to string and memo fields;
  // other fields compare by value, a text key converted to the field's type
  // first (EConvertError when it does not convert).
  bool LocateValues(const std::string& keyFields, const std::vector<TDbValue>& values, TLocateOptions options);
  // The values of `resultFields` in the first record matching, without moving;
  // false (and no values) when none matches.
  bool LookupValues(const std::string& keyFields, const std::vector<TDbValue>& values,
                    const std::string& resultFields, std::vector<TDbValue>& result);

  // Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return fDisableCount != 0; }

  // Fields.
  TFields& Fields() const { return *fFields; }
  TField* Fields(int index) const { return fFields->Fields(index); }
  int FieldCount() const { return fFields->Count(); }
  TField* FieldByName(const std::string& name) const { return fFields->FieldByName(name); }
  TField* FindField(const std::string& name) const { return fFields->FindField(name); }
  TField* FieldByNumber(int fieldNo) const { return fFields->FieldByNumber(fieldNo); }
  void GetFieldNames(TStrings& list) const { fFields->GetFieldNames(list); }
  TFieldDefs& FieldDefs() const { return *fFieldDefs; }
  // Whether `field` is one of the fields of the current index.
  virtual bool IsIndexField(const TField* field) const;

  // Events.
  TDataSetNotifyEvent BeforeOpen() const { return fBeforeOpen; }
  void SetBeforeOpen(TDataSetNotifyEvent v) { fBeforeOpen = v; }
  TDataSetNotifyEvent AfterOpen() const { return fAfterOpen; }
  void SetAfterOpen(TDataSetNotifyEvent v) { fAfterOpen = v; }
  TDataSetNotifyEvent BeforeClose() const { return fBeforeClose; }
  void SetBeforeClose(TDataSetNotifyEvent v) { fBeforeClose = v; }
  TDataSetNotifyEvent AfterClose() const { return fAfterClose; }
  void SetAfterClose(TDataSetNotifyEvent v) { fAfterClose = v; }
  TDataSetNotifyEvent BeforeInsert() const { return fBeforeInsert; }
  void SetBeforeInsert(TDataSetNotifyEvent v) { fBeforeInsert = v; }
  TDataSetNotifyEvent AfterInsert() const { return fAfterInsert; }
  void SetAfterInsert(TDataSetNotifyEvent v) { fAfterInsert = v; }
  TDataSetNotifyEvent BeforeEdit() const { return fBeforeEdit; }
  void SetBeforeEdit(TDataSetNotifyEvent v) { fBeforeEdit = v; }
  TDataSetNotifyEvent AfterEdit() const { return fAfterEdit; }
  void SetAfterEdit(TDataSetNotifyEvent v) { fAfterEdit = v; }
  TDataSetNotifyEvent BeforePost() const { return fBeforePost; }
  void SetBeforePost(TDataSetNotifyEvent v) { fBeforePost = v; }
  TDataSetNotifyEvent AfterPost() const { return fAfterPost; }
  void SetAfterPost(TDataSetNotifyEvent v) { fAfterPost = v; }
  TDataSetNotifyEvent BeforeCancel() const { return fBeforeCancel; }
  void SetBeforeCancel(TDataSetNotifyEvent v) { fBeforeCancel = v; }
  TDataSetNotifyEvent AfterCancel() const { return fAfterCancel; }
  void SetAfterCancel(TDataSetNotifyEvent v) { fAfterCancel = v; }
  TDataSetNotifyEvent BeforeDelete() const { return fBeforeDelete; }
  void SetBeforeDelete(TDataSetNotifyEvent v) { fBeforeDelete = v; }
  TDataSetNotifyEvent AfterDelete() const { return fAfterDelete; }
  void SetAfterDelete(TDataSetNotifyEvent v) { fAfterDelete = v; }
  TDataSetNotifyEvent BeforeScroll() const { return fBeforeScroll; }
  void SetBeforeScroll(TDataSetNotifyEvent v) { fBeforeScroll = v; }
  TDataSetNotifyEvent AfterScroll() const { return fAfterScroll; }
  void SetAfterScroll(TDataSetNotifyEvent v) { fAfterScroll = v; }
  TDataSetNotifyEvent OnNewRecord() const { return fOnNewRecord; }
  void SetOnNewRecord(TDataSetNotifyEvent v) { fOnNewRecord = v; }
  TDataSetNotifyEvent OnCalcFields() const { return fOnCalcFields; }
  void SetOnCalcFields(TDataSetNotifyEvent v) { fOnCalcFields = v; }
  TDataSetErrorEvent OnPostError() const { return fOnPostError; }
  void SetOnPostError(TDataSetErrorEvent v) { fOnPostError = v; }
  TDataSetErrorEvent OnDeleteError() const { return fOnDeleteError; }
  void SetOnDeleteError(TDataSetErrorEvent v) { fOnDeleteError = v; }
  TDataSetErrorEvent OnEditError() const { return fOnEditError; }
  void SetOnEditError(TDataSetErrorEvent v) { fOnEditError = v; }
  TFilterRecordEvent OnFilterRecord() const { return fOnFilterRecord; }
  void SetOnFilterRecord(TFilterRecordEvent v);

  // The record buffer window, as the data links see it.
  int32_t BufferCount() const { return fBufferCount; }
  int32_t ActiveRecord() const { return fActiveRecord; }
  int32_t BufferedRecordCount() const { return fRecordCount; }

  // Field values of the record the state selects (used by TField).
  bool GetFieldValue(const TField* field, TDbValue& value) const;
  void SetFieldValue(TField* field, const TDbValue& value);
  // Direct access to the stored value (blob streams write through it);
  // nullptr when there is no current record.
  TDbValue* FieldValueSlot(const TField* field);
  // Announces a change to the data sources (and handles it first).
  void DataEvent(TDataEvent event, intptr_t info);

protected:
  // --- the cursor below (implemented by TBDEDataSet) -----------------------
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(const TRecordBuffer& buffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer& buffer);
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() = 0;
  virtual bool InternalGotoBookmark(const TCursorBookmark& mark) = 0;
  virtual int CompareCursorBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) = 0;
  virtual bool CursorBookmarkValid(const TCursorBookmark& mark) = 0;
  virtual bool BiDirectional() const { return true; }
  // The buffer edited in set-key state (tables); nullptr elsewhere.
  virtual TRecordBuffer* KeyBuffer() { return nullptr; }
  // Finds the first record with the values; the default reads the dataset
  // from its start (subclasses search by index or SQL).
  virtual bool FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                          TLocateOptions options, TCursorBookmark& found);
  // Installs or removes the filters of Filter and OnFilterRecord as
  // Filtered says; a text that does not parse raises before anything changes.
  virtual void UpdateRecordFilter() {}
  // FindFirst ... FindPrior: from the first or last record (`restart`) or on
  // from the current one; the default (no cursor filters) finds nothing.
  virtual bool FindFilteredRecord(bool restart, bool goForward);
  void SetFound(bool value) { fFound = value; }

  // --- hooks with the classic names -------------------------------------------
  virtual void DoBeforeOpen() { CallEvent(fBeforeOpen); }
  virtual void DoAfterOpen() { CallEvent(fAfterOpen); }
  virtual void DoBeforeClose() { CallEvent(fBeforeClose); }
  virtual void DoAfterClose() { CallEvent(fAfterClose); }
  virtual void DoBeforeInsert() { CallEvent(fBeforeInsert); }
  virtual void DoAfterInsert() { CallEvent(fAfterInsert); }
  virtual void DoBeforeEdit() { CallEvent(fBeforeEdit); }
  virtual void DoAfterEdit() { CallEvent(fAfterEdit); }
  virtual void DoBeforePost() { CallEvent(fBeforePost); }
  virtual void DoAfterPost() { CallEvent(fAfterPost); }
  virtual void DoBeforeCancel() { CallEvent(fBeforeCancel); }
  virtual void DoAfterCancel() { CallEvent(fAfterCancel); }
  virtual void DoBeforeDelete() { CallEvent(fBeforeDelete); }
  virtual void DoAfterDelete() { CallEvent(fAfterDelete); }
  virtual void DoBeforeScroll() { CallEvent(fBeforeScroll); }
  virtual void DoAfterScroll() { CallEvent(fAfterScroll); }
  virtual void DoOnNewRecord() { CallEvent(fOnNewRecord); }
  virtual void DoOnCalcFields() { CallEvent(fOnCalcFields); }

  // Called when the key-buffer state ends (Post or Cancel in dsSetKey).
  virtual void PostKeyBuffer(bool commit);

  void SetState(TDataSetState value);
  // Switches the state without telling anyone (calc-fields, filter).
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  void SetModified(bool value) { fModified = value; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void CheckBiDirectional() const;
  void ClearBuffers();
  void ActivateBuffers();
  void CalculateFields(TRecordBuffer& buffer);
  // Runs OnFilterRecord for a row the cursor offers.
  bool FilterRow(const TCursorRow& row);
  void CreateDefaultFields();
  void DestroyDefaultFields();
  void BindFields(bool binding);
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void SetStreamedActive(bool value) { fStreamedActive = value; }
  TRecordBuffer* ActiveBuffer() const;
  int CalcFieldCount() const { return fCalcCount; }
  // Runs an operation through an error event (OnPostError, ...).
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  void UpdateBufferCount();
  // Installs the changed filters and goes to the first record; on failure
  // `undo` restores the settings.
  void ReinstallFilters(const std::function<void()>& undo);
  // Raises "Field 'X' must have a value" for the first empty required field.
  void CheckRequiredFields();

private:
  friend class TDataSource;
  friend class TDataLink;
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;

  void CallEvent(const TDataSetNotifyEvent& event);
  void OpenCursor();
  void CloseCursor();
  void SetBufferCount(int32_t value);
  void MoveBuffer(int32_t curIndex, int32_t newIndex);
  void SetCurrentRecord(int32_t index);
  bool GetNextRecord();
  bool GetPriorRecord();
  int32_t GetNextRecords();
  int32_t GetPriorRecords();
  void BeginInsertAppend();
  void EndInsertAppend();
  void FreeFieldBuffers() {}
  void InitRecord(TRecordBuffer& buffer);
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  TRecordBuffer* CurrentRecBuf() const;
  void DoInternalPost() { InternalPost(); }
  void DoInternalDelete() { InternalDelete(); }
  void DoInternalEdit() { InternalEdit(); }
  std::vector<TField*> FieldList(const std::string& names) const;
  bool MatchesRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values,
                     TLocateOptions options) const;

  TDataSetState fState = dsInactive;
  bool fModified = false;
  bool fBOF = true, fEOF = true;
  bool fDefaultFields = false;
  bool fAutoCalcFields = true;
  bool fFiltered = false;
  bool fFound = false;
  std::string fFilterText;
  TFilterOptions fFilterOptions;
  bool fStreamedActive = false;
  bool fInternalOpenComplete = false;
  std::unique_ptr<TFields> fFields;
  std::unique_ptr<TFieldDefs> fFieldDefs;
  std::vector<TDataSource*> fDataSources;
  std::vector<std::unique_ptr<TRecordBuffer>> fBuffers;  // fBufferCount + 1 (the spare)
  int32_t fBufferCount = 0;
  int32_t fRecordCount = 0;
  int32_t fActiveRecord = 0;
  int32_t fCurrentRecord = -1;
  int fCalcCount = 0;
  TRecordBuffer fCalcBuffer;    // the record being calculated
  TRecordBuffer fFilterBuffer;  // the record being filtered
  TRecordBuffer* fCalcTarget = nullptr;
  int32_t fDisableCount = 0;
  TDataSetState fDisableState = dsInactive;
  TDataEvent fEnableEvent = deDataSetChange;

  TDataSetNotifyEvent fBeforeOpen, fAfterOpen, fBeforeClose, fAfterClose, fBeforeInsert, fAfterInsert, fBeforeEdit,
      fAfterEdit, fBeforePost, fAfterPost, fBeforeCancel, fAfterCancel, fBeforeDelete, fAfterDelete, fBeforeScroll,
      fAfterScroll, fOnNewRecord, fOnCalcFields;
  TDataSetErrorEvent fOnPostError, fOnDeleteError, fOnEditError;
  TFilterRecordEvent fOnFilterRecord;
};

}  // namespace plat
