// TBDEDataSet: a dataset on an engine cursor; TDBDataSet: one that opens its
// cursor in a database of a session (the base of tables, queries and stored
// procedures).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Cursor.h"
#include "platform/db/DataSet.h"

namespace plat {

class TDatabase;
class TSession;

class TBDEDataSet : public TDataSet {
  KIV_CLASS(TBDEDataSet, TDataSet)
public:
  explicit TBDEDataSet(TComponent* owner);
  ~TBDEDataSet() override;

  // The engine cursor while open (the classic hDBICur); nullptr when closed.
  TEngineCursor* Handle() const { return fHandle.get(); }
  bool CanModify() const override;
  int32_t RecordCount() override;
  int32_t RecNo() override;
  void SetRecNo(int32_t value) override;

protected:
  // Makes the cursor; called by InternalOpen.
  virtual std::unique_ptr<TEngineCursor> CreateHandle() = 0;
  virtual void DestroyHandle();
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return fHandle != nullptr; }
  void InternalInitFieldDefs() override;
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(const TRecordBuffer& buffer) override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  bool InternalGotoBookmark(const TCursorBookmark& mark) override;
  int CompareCursorBookmarks(const TCursorBookmark& a, const TCursorBookmark& b) override;
  bool CursorBookmarkValid(const TCursorBookmark& mark) override;
  bool BiDirectional() const override;
  void UpdateRecordFilter() override;
  bool FindFilteredRecord(bool restart, bool goForward) override;
  // Locate and Lookup: the search runs as one more filter on the cursor, so
  // a table finds the record inside its SQL where the fields allow.
  bool FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values, TLocateOptions options,
                  TCursorBookmark& found) override;
  // Fills FieldDefs from the cursor's columns.
  void FieldDefsFromCursor(const TEngineCursor& cursor);
  // Which values read at Edit must still be stored when the record is posted.
  virtual TUpdateMode RecordCheck() const { return upWhereAll; }

private:
  // The engine filters of Filter (priority 0) and OnFilterRecord (priority
  // 1) on the cursor; 0 when not installed.
  void InstallFilters();
  void DropFilters();
  // Whether the cursor numbers its rows by position (a query result).
  bool QueryCursor() const;
  static int16_t RecordFilterCallback(uintptr_t clientData, const TCursorRow* record, int32_t phyRecNum);

  std::unique_ptr<TEngineCursor> fHandle;
  intptr_t fExprFilter = 0;
  intptr_t fFuncFilter = 0;
  // The record as read when the edit began (see TEngineCursor::Modify).
  std::vector<TDbValue> fEditOriginal;
};

class TDBDataSet : public TBDEDataSet {
  KIV_CLASS(TDBDataSet, TBDEDataSet)
public:
  explicit TDBDataSet(TComponent* owner);
  ~TDBDataSet() override;

  const std::string& DatabaseName() const { return fDatabaseName; }
  virtual void SetDatabaseName(const std::string& value);
  const std::string& SessionName() const { return fSessionName; }
  void SetSessionName(const std::string& value);
  // The database while open, else the database component of that name (or nullptr).
  TDatabase* Database() const;
  TSession* DBSession() const;
  // The engine's database handle while open.
  TEngineDatabase* DBHandle() const;
  // Which values read at Edit must still be stored when the record is posted
  // (another user's change in between refuses the post instead of being lost).
  TUpdateMode UpdateMode() const { return fUpdateMode; }
  void SetUpdateMode(TUpdateMode value) { fUpdateMode = value; }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  // Opens the database (through the session) before the cursor is made.
  void OpenDatabaseForCursor();
  void CloseDatabaseForCursor();
  TUpdateMode RecordCheck() const override { return fUpdateMode; }

private:
  std::string fDatabaseName, fSessionName;
  TDatabase* fDatabase = nullptr;  // while open
  TUpdateMode fUpdateMode = upWhereAll;
};

}  // namespace plat
