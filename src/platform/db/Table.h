// TTable: a dataset on one table, in the order of one of its indexes, with
// keys, ranges and master/detail links.
//
// Keys and ranges are given through key buffers: SetKey (or SetRangeStart,
// SetRangeEnd) puts the table in set-key state, the index fields are
// assigned as usual, and GotoKey / GotoNearest / ApplyRange use them. Only
// the first KeyFieldCount index fields count (all of them when it is 0), and
// a partial last string value matches by its start where the search allows.
// An empty upper end leaves the range open at that end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/db/BDEDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"

namespace plat {

class TTable;

// The key buffers of a table.
KIV_ENUM(TKeyIndex, kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave)

// The link of a detail table to its master's data source.
class TMasterDataLink : public TDataLink {
  KIV_CLASS(TMasterDataLink, TDataLink)
public:
  explicit TMasterDataLink(TTable* table) : fTable(table) {}
  const std::string& FieldNames() const { return fFieldNames; }
  void SetFieldNames(const std::string& value);
  // The master's fields named by FieldNames (empty while inactive).
  const std::vector<TField*>& Fields() const { return fFields; }

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

private:
  void UpdateFields();
  TTable* fTable;
  std::string fFieldNames;
  std::vector<TField*> fFields;
};

class TTable : public TDBDataSet {
  KIV_CLASS(TTable, TDBDataSet)
public:
  explicit TTable(TComponent* owner);
  ~TTable() override;
  void BeforeDestruction() override;

  const std::string& TableName() const { return fTableName; }
  void SetTableName(const std::string& value);
  TTableType TableType() const { return fTableType; }
  void SetTableType(TTableType value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  bool Exclusive() const { return fExclusive; }
  void SetExclusive(bool value);
  bool CanModify() const override;

  // Index selection.
  const std::string& IndexName() const { return fIndexName; }
  void SetIndexName(const std::string& value);
  std::string IndexFieldNames() const { return fIndexFieldNames; }
  void SetIndexFieldNames(const std::string& value);
  int IndexFieldCount() const;
  TField* IndexFields(int index) const;
  TIndexDefs* IndexDefs() const { return fIndexDefs.get(); }
  void GetIndexNames(TStrings& list);
  bool IsIndexField(const TField* field) const override;

  // Master/detail.
  TDataSource* MasterSource() const { return fMasterLink->DataSource(); }
  void SetMasterSource(TDataSource* value);
  const std::string& MasterFields() const { return fMasterLink->FieldNames(); }
  void SetMasterFields(const std::string& value);

  // Keys. KeyExclusive and KeyFieldCount belong to the key buffer being
  // edited and need the set-key state.
  bool KeyExclusive() const;
  void SetKeyExclusive(bool value);
  int KeyFieldCount() const;
  void SetKeyFieldCount(int value);
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<TDbValue>& keyValues);
  void FindNearest(const std::vector<TDbValue>& keyValues);

  // Ranges.
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<TDbValue>& startValues, const std::vector<TDbValue>& endValues);

  // Table maintenance.
  void CreateTable();
  void DeleteTable();
  void EmptyTable();
  void AddIndex(const std::string& name, const std::string& fields, TIndexOptions options);
  void DeleteIndex(const std::string& name);
  // The table's name with its extension ("customer.db").
  std::string FullTableName() const;

protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void InternalOpen() override;
  void InternalClose() override;
  TRecordBuffer* KeyBuffer() override;
  void PostKeyBuffer(bool commit) override;
  bool FindRecord(const std::vector<TField*>& fields, const std::vector<TDbValue>& values, TLocateOptions options,
                  TCursorBookmark& found) override;
  void DoOnNewRecord() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TMasterDataLink;
  friend class TIndexDefs;
  struct TKeyBuffer {
    TRecordBuffer Record;
    bool Modified = false;
    bool Exclusive = false;
    int FieldCount = 0;
  };
  void UpdateIndexDefs();
  TTableDesc Describe();
  void SwitchIndex();
  const TIndexDesc* CurrentIndex(const TTableDesc& desc, std::vector<int>* fields) const;
  void SetKeyBuffer(TKeyIndex index, bool clear);
  std::vector<TDbValue> KeyValues(const TKeyBuffer& key, int& partialLength) const;
  void ApplyCursorRange();
  void MasterChanged();
  void CheckMasterRange();
  void CheckSetKeyMode() const;
  void AssignKeyValues(const std::vector<TDbValue>& values);
  bool SeekBuffer(TKeySearch search);

  std::string fTableName;
  TTableType fTableType = ttDefault;
  bool fReadOnly = false;
  bool fExclusive = false;
  std::string fIndexName;
  std::string fIndexFieldNames;
  std::unique_ptr<TIndexDefs> fIndexDefs;
  std::unique_ptr<TMasterDataLink> fMasterLink;
  TKeyBuffer fKeys[6];
  TKeyIndex fKeyIndex = kiLookup;
  bool fRangeActive = false;
  TTableDesc fDesc;  // while open
};

}  // namespace plat
