// Data sources and data links: the classic notification protocol between a
// dataset and the controls that show it (see DataSource.h).
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/db/DataSet.h"

namespace plat {

// ---------------------------------------------------------------------------
// TDataSource

KIV_BEGIN_CLASS(TDataSource)
  b.Prop("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
  b.Prop("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  b.Prop("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
  b.Prop("OnStateChange", &TDataSource::OnStateChange, &TDataSource::SetOnStateChange);
  b.Prop("OnDataChange", &TDataSource::OnDataChange, &TDataSource::SetOnDataChange);
  b.Prop("OnUpdateData", &TDataSource::OnUpdateData, &TDataSource::SetOnUpdateData);
KIV_END_CLASS

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() { FinishDestruction(); }

// The handlers are cleared first, so that detaching the dataset and the links fires none of them.
void TDataSource::BeforeDestruction() {
  fOnStateChange = nullptr;
  fOnDataChange = nullptr;
  fOnUpdateData = nullptr;
  try {
    // An error while leaving the dataset is swallowed so that destruction goes on.
    SetDataSet(nullptr);
  } catch (...) {
  }
  while (!fDataLinks.empty()) {
    TDataLink* link = fDataLinks.back();
    fDataLinks.pop_back();
    // The link's source pointer is cleared before UpdateState, so the link turns inactive and its
    // destructor does not call back into this source.
    link->fDataSource = nullptr;
    link->UpdateState();
  }
  TComponent::BeforeDestruction();
}

void TDataSource::SetDataSet(TDataSet* value) {
  if (value == fDataSet) return;
  // A dataset that already lists this source among its sources is refused.
  if (value && IsLinkedTo(value)) DatabaseError(dbmsg::CircularDataLink);
  if (fDataSet) {
    fDataSet->RemoveDataSource(this);
    fDataSet->RemoveFreeNotification(this);
    // As with classic sources, the links hear the old dataset go before the
    // new one comes, even when both are open.
    if (value) {
      // While switching datasets, the links first see dsInactive. If those notifications destroyed
      // the new dataset, the source stays without one.
      fDataSet = nullptr;
      UpdateState();
      if (value->Destroyed()) return;
    }
  }
  fDataSet = value;
  if (value) {
    // FreeNotification makes Notification clear fDataSet when the dataset is removed.
    value->FreeNotification(this);
    value->AddDataSource(this);
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool value) {
  fEnabled = value;
  UpdateState();
}

void TDataSource::Edit() {
  // Only browse state starts editing; in edit, insert or other states this does nothing.
  if (fAutoEdit && fState == dsBrowse && fDataSet) fDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet) const {
  // A dataset fed (as detail) by a link on this source would loop; the
  // master/detail links publish themselves as links of the master's source.
  if (dataSet == nullptr) return false;
  // Only the dataset's own list of sources is searched for this one; a null dataset never counts
  // as linked.
  for (TDataSource* s : dataSet->fDataSources) {
    if (s == this) return true;
  }
  return false;
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == fDataSet) {
    // The owner may announce the dataset's removal before the dataset's own
    // clean-up runs (when something watches the dataset): leave its list of
    // sources too, or that clean-up would wait for this source forever.
    fDataSet->RemoveDataSource(this);
    fDataSet = nullptr;
    UpdateState();
  }
}

void TDataSource::UpdateState() {
  if (fEnabled && fDataSet)
    SetState(fDataSet->State());
  else
    SetState(dsInactive);
}

// Example: going from dsInactive to dsBrowse, the links hear deUpdateState, then OnStateChange
// fires, then OnDataChange with a null field. Going from dsBrowse to dsEdit fires no OnDataChange.
void TDataSource::SetState(TDataSetState value) {
  if (fState == value) return;
  TDataSetState prior = fState;
  fState = value;
  TObjectGuard guard(this);
  NotifyDataLinks(deUpdateState, 0);
  // The call stops when a link freed the source or the source is already being destroyed.
  if (guard.Destroyed() || Destroyed()) return;
  if (fOnStateChange) fOnStateChange(this);
  if (guard.Destroyed()) return;
  if (prior == dsInactive && fOnDataChange) fOnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
  // A state event recomputes the state, and SetState passes it on only if it changed.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  // A disabled or detached source drops every other event.
  if (fState == dsInactive) return;
  TObjectGuard guard(this);
  NotifyDataLinks(event, info);
  if (guard.Destroyed()) return;
  switch (event) {
    case deFieldChange:
      // For deFieldChange, info carries the changed TField pointer.
      if (fOnDataChange) fOnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (fOnDataChange) fOnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (fOnUpdateData) fOnUpdateData(this);
      break;
    default: break;
  }
}

void TDataSource::NotifyDataLinks(TDataEvent event, intptr_t info) {
  // A link may leave (or the source be freed) while it is told something.
  TObjectGuard guard(this);
  // The loop walks a copy. Links removed during a callback are skipped, and it stops if the source
  // was freed.
  for (TDataLink* link : std::vector<TDataLink*>(fDataLinks)) {
    if (guard.Destroyed()) return;
    if (std::find(fDataLinks.begin(), fDataLinks.end(), link) == fDataLinks.end()) continue;
    link->DataEvent(event, info);
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  fDataLinks.push_back(link);
  link->fDataSource = this;
  // The dataset is asked to resize its buffers so they cover the new link's window.
  if (fDataSet) fDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  fDataLinks.erase(std::remove(fDataLinks.begin(), fDataLinks.end(), link), fDataLinks.end());
  link->fDataSource = nullptr;
  // The buffers are not resized while the dataset itself is being destroyed.
  if (fDataSet && !fDataSet->Destroyed()) fDataSet->UpdateBufferCount();
}

// ---------------------------------------------------------------------------
// TDataLink

KIV_IMPLEMENT_CLASS(TDataLink)

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (fDataSource) fDataSource->RemoveDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return fDataSource ? fDataSource->DataSet() : nullptr; }

void TDataLink::SetDataSource(TDataSource* value) {
  if (value == fDataSource) return;
  // A fixed link raises DataSourceChange, even when the new value is null.
  if (fDataSourceFixed) DatabaseError(dbmsg::DataSourceChange);
  if (fDataSource) {
    fDataSource->RemoveDataLink(this);
    // Moving from one source to another reports the old one gone first, as
    // classic links do: a link whose old and new sources are both active
    // would otherwise report nothing, and its owner would go on with the old
    // dataset.
    if (value) UpdateState();
  }
  if (value) value->AddDataLink(this);
  UpdateState();
}

void TDataLink::SetReadOnly(bool value) {
  if (fReadOnly == value) return;
  fReadOnly = value;
  UpdateState();
}

void TDataLink::UpdateState() {
  // Editing needs the source in an edit-mode state and the link not read-only. A link without a
  // source is neither active nor editing.
  SetActive(fDataSource != nullptr && fDataSource->State() != dsInactive);
  SetEditing(fDataSource != nullptr && IsEditMode(fDataSource->State()) && !fReadOnly);
}

void TDataLink::SetActive(bool value) {
  if (fActive == value) return;
  fActive = value;
  // On activation the window is clamped around the active record; on deactivation it goes back to
  // row 0.
  if (value)
    UpdateRange();
  else
    fFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (fEditing == value) return;
  fEditing = value;
  EditingChanged();
}

// Example: active record 7, link window 3, dataset buffers 10. min = 5 and max = min(7, 7) = 7, so
// a window starting at 0 moves to 5, putting the active record on row 2.
void TDataLink::UpdateRange() {
  TDataSet* ds = DataSet();
  if (ds == nullptr) return;
  int32_t active = ds->fActiveRecord;
  int32_t min = std::max(0, active - fBufferCount + 1);
  int32_t max = std::min(active, std::max(0, ds->fBufferCount - fBufferCount));
  if (fFirstRecord < min) fFirstRecord = min;
  if (fFirstRecord > max) fFirstRecord = max;
  if (fFirstRecord < 0) fFirstRecord = 0;
}

int32_t TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  // Inactive links, links without a dataset and the dsSetKey state all report row 0.
  if (!fActive || ds == nullptr || fDataSource->State() == dsSetKey) return 0;
  return ds->fActiveRecord - fFirstRecord;
}

void TDataLink::SetActiveRecord(int32_t value) {
  TDataSet* ds = DataSet();
  if (!fActive || ds == nullptr || fDataSource->State() == dsSetKey) return;
  int32_t index = value + fFirstRecord;
  // Out-of-range rows are ignored. max(1, ...) still allows row 0 when the dataset holds no
  // records.
  if (index < 0 || index >= std::max(1, ds->fRecordCount)) return;
  ds->fActiveRecord = index;
}

void TDataLink::SetBufferCount(int32_t value) {
  // Values below 1 become 1. A new size makes the dataset resize its buffers and an active window
  // clamp again.
  if (value < 1) value = 1;
  if (fBufferCount == value) return;
  fBufferCount = value;
  TDataSet* ds = DataSet();
  if (ds) {
    ds->UpdateBufferCount();
    if (fActive) UpdateRange();
  }
}

int32_t TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!fActive || ds == nullptr) return 0;
  // Example: 5 records, window starting at 3, window size 4: min(2, 4) = 2 rows hold records.
  return std::min(std::max(0, ds->fRecordCount - fFirstRecord), fBufferCount);
}

bool TDataLink::Edit() {
  if (!fReadOnly && fDataSource) fDataSource->Edit();
  return fEditing;
}

void TDataLink::UpdateRecord() {
  // While fUpdating is set, field and record change events do not reach RecordChanged, so the
  // control is not reloaded during its own write. The flag is cleared on both paths.
  fUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    fUpdating = false;
    throw;
  }
  fUpdating = false;
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!fActive) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!fUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int32_t count = 0;
      TDataSet* ds = DataSet();
      if (fDataSource->State() != dsSetKey && ds) {
        int32_t active = ds->fActiveRecord;
        // A scroll first shifts the window by info. Example: first row 2, size 3, info -1 gives
        // rows 1 to 3; with active record 5, count is 2, the window starts at 3, and
        // DataSetScrolled receives 2.
        int32_t first = fFirstRecord + (event == deDataSetScroll ? static_cast<int32_t>(info) : 0);
        int32_t last = first + fBufferCount - 1;
        if (active > last)
          count = active - last;
        else if (active < first)
          count = active - first;
        fFirstRecord = first + count;
        // Change and layout events also clamp the window to the dataset's buffers.
        if (event != deDataSetScroll) UpdateRange();
      }
      if (event == deDataSetChange)
        DataSetChanged();
      else if (event == deDataSetScroll)
        DataSetScrolled(count);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    // For focus requests, info carries a TField** that the handler may clear.
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(info)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// TFieldDataLink

KIV_IMPLEMENT_CLASS(TFieldDataLink)

namespace {
TControlFocusHandler& FocusHandler() {
  // The handler lives in one function-local static shared by every field link.
  static TControlFocusHandler handler;
  return handler;
}
}  // namespace

TControlFocusHandler SetControlFocusHandler(TControlFocusHandler handler) {
  // The previous handler is returned so the caller can put it back.
  TControlFocusHandler old = std::move(FocusHandler());
  FocusHandler() = std::move(handler);
  return old;
}

void TFieldDataLink::SetFieldName(const std::string& value) {
  if (fFieldName == value) return;
  fFieldName = value;
  UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && fField != nullptr && fField->CanModify(); }

bool TFieldDataLink::Edit() {
  // The return value is this link's own editing flag, which also requires the field to be
  // modifiable.
  if (CanModify()) TDataLink::Edit();
  return fEditing;
}

void TFieldDataLink::SetEditingState(bool value) {
  if (fEditing == value) return;
  fEditing = value;
  // Entering or leaving editing discards any pending change from the control.
  fModified = false;
  if (fOnEditingChange) fOnEditingChange(this);
}

void TFieldDataLink::UpdateField() {
  TField* field = nullptr;
  // The field is looked up only while the link is active and has a name; otherwise it is cleared.
  if (Active() && !fFieldName.empty() && DataSet()) field = DataSet()->FieldByName(fFieldName);
  SetField(field);
}

void TFieldDataLink::SetField(TField* value) {
  if (fField == value) return;
  fField = value;
  // A new field recomputes editing and makes the control show the new field's value.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (fOnActiveChange) fOnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { SetEditingState(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField** field) {
  if (field == nullptr || *field == nullptr || *field != fField || fControl == nullptr) return;
  auto& handler = FocusHandler();
  // When the control takes the focus, *field is cleared, so the later links in the same
  // notification return at their first check.
  if (handler && handler(fControl)) *field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // A null field means the whole record changed. The control is told to reload, and any pending
  // change is dropped.
  if (field == nullptr || field == fField) {
    if (fOnDataChange) fOnDataChange(this);
    fModified = false;
  }
}

void TFieldDataLink::UpdateData() {
  if (fModified) {
    // The modified flag is cleared even when there is no field or handler, so the change is then
    // lost.
    if (fField && fOnUpdateData) fOnUpdateData(this);
    fModified = false;
  }
}

}  // namespace plat
