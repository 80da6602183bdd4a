// TDataSource, TDataLink and TFieldDataLink: how controls hear about a
// dataset.
//
// Design note
// -----------
// A dataset sends each TDataEvent to its data sources; an enabled data source
// passes it to its links in the order they were attached, then fires its own
// OnDataChange / OnUpdateData; state changes reach the links as
// ActiveChanged and EditingChanged and then fire OnStateChange (and
// OnDataChange when the source leaves the inactive state).
//
// A link sees a window of BufferCount records of the dataset's buffers:
// ActiveRecord is the active record's place in that window and RecordCount
// how many of its rows hold records. When the dataset scrolls, the window
// follows the active record and DataSetScrolled(distance) tells how many rows
// the window moved (0 when only the active row changed within it).
//
// Any callback may free the link, its data source or its control: the
// notifying loops hold guards and stop when their object is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/db/DBTypes.h"

namespace plat {

class TDataLink;
class TDataSet;
class TDataSource;
class TField;

using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
  KIV_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return fDataSet; }
  void SetDataSet(TDataSet* value);
  bool AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(bool value) { fAutoEdit = value; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  // The dataset's state while enabled, else dsInactive.
  TDataSetState State() const { return fState; }
  // Puts the dataset in edit state when AutoEdit allows it.
  void Edit();
  // True when this source feeds `dataSet`, directly or through masters.
  bool IsLinkedTo(TDataSet* dataSet) const;
  int LinkCount() const { return static_cast<int>(fDataLinks.size()); }

  TNotifyEvent OnStateChange() const { return fOnStateChange; }
  void SetOnStateChange(TNotifyEvent value) { fOnStateChange = value; }
  TDataChangeEvent OnDataChange() const { return fOnDataChange; }
  void SetOnDataChange(TDataChangeEvent value) { fOnDataChange = value; }
  TNotifyEvent OnUpdateData() const { return fOnUpdateData; }
  void SetOnUpdateData(TNotifyEvent value) { fOnUpdateData = value; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent event, intptr_t info);
  void NotifyDataLinks(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetState(TDataSetState value);
  void AddDataLink(TDataLink* link);
  void RemoveDataLink(TDataLink* link);

  TDataSet* fDataSet = nullptr;
  bool fAutoEdit = true;
  bool fEnabled = true;
  TDataSetState fState = dsInactive;
  std::vector<TDataLink*> fDataLinks;
  TNotifyEvent fOnStateChange;
  TDataChangeEvent fOnDataChange;
  TNotifyEvent fOnUpdateData;
};

class TDataLink : public TPersistent {
  KIV_CLASS(TDataLink, TPersistent)
public:
  TDataLink();
  ~TDataLink() override;

  TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(TDataSource* value);
  // A fixed link refuses a new data source (EDatabaseError).
  bool DataSourceFixed() const { return fDataSourceFixed; }
  void SetDataSourceFixed(bool value) { fDataSourceFixed = value; }
  TDataSet* DataSet() const;
  bool Active() const { return fActive; }
  bool Editing() const { return fEditing; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  // The active record's row in the link's window; setting it selects that
  // row's record as the dataset's active record (for painting rows).
  int32_t ActiveRecord() const;
  void SetActiveRecord(int32_t value);
  int32_t BufferCount() const { return fBufferCount; }
  void SetBufferCount(int32_t value);
  // Rows of the window that hold records.
  int32_t RecordCount() const;
  // Puts the dataset in edit state (unless read-only); true when editing.
  bool Edit();
  // Asks the link's control for its pending edit (UpdateData).
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int32_t distance) {
    (void)distance;
    DataSetChanged();
  }
  virtual void FocusControl(TField** field) { (void)field; }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* field) { (void)field; }
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent event, intptr_t info);
  void UpdateState();
  void SetActive(bool value);
  void SetEditing(bool value);
  void UpdateRange();

  TDataSource* fDataSource = nullptr;
  bool fDataSourceFixed = false;
  bool fActive = false;
  bool fEditing = false;
  bool fReadOnly = false;
  bool fUpdating = false;
  int32_t fBufferCount = 1;
  int32_t fFirstRecord = 0;
};

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
  KIV_CLASS(TFieldDataLink, TDataLink)
public:
  TFieldDataLink() = default;

  TField* Field() const { return fField; }
  const std::string& FieldName() const { return fFieldName; }
  void SetFieldName(const std::string& value);
  // The control the link serves (takes the focus on FocusControl).
  TComponent* Control() const { return fControl; }
  void SetControl(TComponent* value) { fControl = value; }
  bool Editing() const { return fEditing; }
  bool CanModify() const;
  // True after Modified until the change was handed on (UpdateData) or reset.
  bool IsModified() const { return fModified; }
  bool Edit();
  // The control's text was changed by the user.
  void Modified() { fModified = true; }
  // Discards the control's change: the control shows the field again.
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange() const { return fOnDataChange; }
  void SetOnDataChange(TNotifyEvent value) { fOnDataChange = value; }
  TNotifyEvent OnEditingChange() const { return fOnEditingChange; }
  void SetOnEditingChange(TNotifyEvent value) { fOnEditingChange = value; }
  TNotifyEvent OnUpdateData() const { return fOnUpdateData; }
  void SetOnUpdateData(TNotifyEvent value) { fOnUpdateData = value; }
  TNotifyEvent OnActiveChange() const { return fOnActiveChange; }
  void SetOnActiveChange(TNotifyEvent value) { fOnActiveChange = value; }

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void SetField(TField* value);
  void SetEditingState(bool value);
  void UpdateField();

  TField* fField = nullptr;
  std::string fFieldName;
  TComponent* fControl = nullptr;
  bool fEditing = false;
  bool fModified = false;
  TNotifyEvent fOnDataChange, fOnEditingChange, fOnUpdateData, fOnActiveChange;
};

// How the control layer gives a control the focus when a field asks for it
// (TFieldDataLink::FocusControl); returns whether the control took it. The
// control layer installs it; without it no control takes the focus.
using TControlFocusHandler = std::function<bool(TComponent* control)>;
TControlFocusHandler SetControlFocusHandler(TControlFocusHandler handler);

}  // namespace plat
