// The lookup list shared by the lookup controls (see DBLookupPrivate.h).
#include "platform/dbctrls/DBLookupPrivate.h"

#include <algorithm>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat::dbctrls {

// Hears the list dataset open, close and change; scrolling it changes
// nothing in the list.
class TLookupList::TListLink : public TDataLink {
public:
  // Only open, close, data and layout changes reach Reload; the keys and texts do not depend on
  // which record is current, so a move of the list dataset's cursor needs no reload.
  explicit TListLink(TLookupList* owner) : fOwner(owner) {}

protected:
  void ActiveChanged() override { fOwner->Reload(); }
  void DataSetChanged() override { fOwner->Reload(); }
  void LayoutChanged() override { fOwner->Reload(); }
  void DataSetScrolled(int32_t) override {}
  // A change that names no field is ignored; a change to one field of the current record may alter
  // a key or a list text, so the list is read again.
  void RecordChanged(TField* field) override {
    if (field != nullptr) fOwner->Reload();
  }

private:
  TLookupList* fOwner;
};

// TLookupList is not a component, so the control that owns it receives the free notifications and
// passes them on through Notification.
TLookupList::TLookupList(TComponent* control, std::function<void()> changed)
    : fControl(control),
      fChanged(std::move(changed)),
      fDataLink(std::make_unique<TFieldDataLink>()),
      fListLink(std::make_unique<TListLink>(this)),
      fLookupSource(std::make_unique<TDataSource>(nullptr)) {
  // Only the data change and update handlers are wired; the editing-change slot stays empty,
  // because a lookup control has no read-only text to switch.
  WireLink(*fDataLink, control, TNotifyEvent(this, &TLookupList::DataChange), {},
           TNotifyEvent(this, &TLookupList::UpdateData));
}

TLookupList::~TLookupList() {
  // fChanged is cleared first, so that detaching the links below cannot call back into a control
  // that is being destroyed.
  fChanged = nullptr;
  UnwireLink(*fDataLink);
  fListLink->SetDataSource(nullptr);
  fDataLink->SetDataSource(nullptr);
}

void TLookupList::SetListSource(TDataSource* value) {
  if (fListSource == value) return;
  // The notification is registered for fControl and not for this object; the control forwards
  // opRemove here, and the list source is then dropped.
  if (fListSource != nullptr) fListSource->RemoveFreeNotification(fControl);
  fListSource = value;
  if (value != nullptr) value->FreeNotification(fControl);
  // DataChange moves the list link to the new source and reads the shown key again.
  DataChange(nullptr);
}

void TLookupList::SetKeyField(const std::string& value) {
  if (fKeyField == value) return;
  fKeyField = value;
  Reload();
}

void TLookupList::SetListField(const std::string& value) {
  if (fListField == value) return;
  fListField = value;
  Reload();
}

void TLookupList::SetKeyValue(const std::string& value) {
  // Only the shown key changes here; the field is written later, by UpdateData.
  if (fKeyValue == value) return;
  fKeyValue = value;
  if (fChanged) fChanged();
}

void TLookupList::Notification(TComponent* component, TOperation operation) {
  if (operation != opRemove || component == nullptr) return;
  ForgetLinkSource(*fDataLink, component, operation);
  if (component == fListSource) {
    fListSource = nullptr;
    DataChange(nullptr);
  }
}

// A lookup field brings its own list; otherwise the list source's dataset.
TDataSet* TLookupList::ListDataSet() const {
  TField* field = fDataLink->Field();
  if (field != nullptr && field->Lookup()) return field->LookupDataSet();
  return fListSource != nullptr ? fListSource->DataSet() : nullptr;
}

// The field the chosen key goes to.
TField* TLookupList::KeyTarget() const {
  TField* field = fDataLink->Field();
  if (field != nullptr && field->Lookup() && field->DataSet() != nullptr)
    return field->DataSet()->FindField(field->KeyFields());
  return field;
}

// The search is linear and returns the first match. With keys {"1","2","3"} and fKeyValue "2" the
// result is 1. An empty fKeyValue means no key, so it gives -1 even when some record's key is
// empty.
int32_t TLookupList::KeyIndex() const {
  if (fKeyValue.empty()) return -1;
  auto it = std::find(fKeys.begin(), fKeys.end(), fKeyValue);
  return it == fKeys.end() ? -1 : static_cast<int32_t>(it - fKeys.begin());
}

std::string TLookupList::KeyText() const {
  int32_t index = KeyIndex();
  return index >= 0 ? fTexts[static_cast<size_t>(index)] : std::string();
}

void TLookupList::Reload() {
  // Walking the list dataset with First and Next can raise link events that lead back here, and
  // this flag stops that re-entry.
  if (fLoading) return;
  fKeys.clear();
  fTexts.clear();
  TDataSet* list = ListDataSet();
  TField* field = fDataLink->Field();
  const bool lookupField = field != nullptr && field->Lookup();
  // A lookup field supplies its own key name, and also its result field when ListField is empty.
  // Only the first name of a list is used, so "Name;City" gives "Name", and an empty name falls
  // back to the key field.
  const std::string keyName = lookupField ? field->LookupKeyFields() : fKeyField;
  std::string listName = lookupField && fListField.empty() ? field->LookupResultField() : fListField;
  listName = listName.substr(0, listName.find(';'));
  if (listName.empty()) listName = keyName;
  // A list dataset being edited keeps its record: the list waits for the post.
  if (list != nullptr && list->Active() && list->State() == dsBrowse && !keyName.empty()) {
    TField* key = list->FieldByName(keyName);
    TField* text = list->FieldByName(listName);
    fLoading = true;
    list->DisableControls();
    TBookmark mark = nullptr;
    try {
      // The bookmark puts the list dataset back on the record it was on before the walk, so other
      // controls that use it stay where they were.
      mark = list->GetBookmark();
      for (list->First(); !list->Eof(); list->Next()) {
        fKeys.push_back(key->AsString());
        fTexts.push_back(text->DisplayText());
      }
      if (mark != nullptr) list->GotoBookmark(mark);
    } catch (...) {
      // On an error the bookmark is freed and the controls and the flag are restored before the
      // exception goes on, so a later Reload can still run.
      if (mark != nullptr) list->FreeBookmark(mark);
      list->EnableControls();
      fLoading = false;
      throw;
    }
    if (mark != nullptr) list->FreeBookmark(mark);
    list->EnableControls();
    fLoading = false;
  }
  // The callback runs even when nothing was read (no active list, a missing key name, or a dataset
  // in edit state), and the control then shows the cleared lists.
  if (fChanged) fChanged();
}

void TLookupList::DataChange(TObject*) {
  TField* field = fDataLink->Field();
  TDataSource* source = fListSource;
  // A lookup field has no list source of its own, so its lookup dataset is wrapped in the internal
  // fLookupSource and the list link follows that.
  if (field != nullptr && field->Lookup()) {
    fLookupSource->SetDataSet(field->LookupDataSet());
    source = fLookupSource.get();
  }
  if (fListLink->DataSource() != source) {
    fListLink->SetDataSource(source);  // reloads through ActiveChanged
    // With no source there is no list dataset, so this Reload only empties the keys and texts.
    if (source == nullptr) Reload();
  }
  TField* target = KeyTarget();
  // A missing or null key field gives "", which every other method reads as no key.
  fKeyValue = target != nullptr && !target->IsNull() ? target->AsString() : std::string();
  if (fChanged) fChanged();
}

void TLookupList::UpdateData(TObject*) {
  TField* target = KeyTarget();
  if (target == nullptr) return;
  // The empty key clears the field, so choosing nothing stores null rather than an empty string.
  if (fKeyValue.empty())
    target->Clear();
  else
    target->SetAsString(fKeyValue);
}

// A lookup field cannot be written itself: its key field is, so that field
// decides whether the record may go to edit state.
bool TLookupList::Edit() {
  TField* field = fDataLink->Field();
  // A lookup field cannot be modified itself, so TFieldDataLink::Edit would refuse. The read-only
  // flag and the key field's CanModify are checked here instead, the plain TDataLink::Edit is
  // called, and success is read from the dataset's state.
  if (field == nullptr || !field->Lookup()) return fDataLink->Edit();
  TField* target = KeyTarget();
  if (fDataLink->ReadOnly() || target == nullptr || !target->CanModify()) return false;
  fDataLink->TDataLink::Edit();
  TDataSet* data = fDataLink->DataSet();
  return data != nullptr && (data->State() == dsEdit || data->State() == dsInsert);
}

bool TLookupList::Choose(int32_t index) {
  // An index out of range, or the row of the key already stored, changes nothing and gives false.
  if (index < 0 || index >= static_cast<int32_t>(fKeys.size())) return false;
  if (fKeys[static_cast<size_t>(index)] == fKeyValue) return false;
  // Edit and SetAsString run dataset events that may destroy the control, so the guard is checked
  // after each of them.
  TObjectGuard guard(fControl);
  if (!Edit() || guard.Destroyed()) return false;
  // The key goes to the field at once, so every control on it follows.
  TField* target = KeyTarget();
  if (target == nullptr) return false;
  target->SetAsString(fKeys[static_cast<size_t>(index)]);
  return !guard.Destroyed();
}

bool TLookupList::AcceptChoice(int32_t chosen) {
  // Moving back to the row already shown needs no write, so it is accepted at once.
  if (chosen == KeyIndex()) return true;
  TObjectGuard guard(fControl);
  if (Choose(chosen)) return true;
  if (!guard.Destroyed()) MessageBeep(0);
  return false;
}

bool TLookupList::AcceptKey(uint16_t key, TShiftState shift) {
  // Only keys that move the selection can lead to a new choice, so every other key goes on without
  // asking for edit state.
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: break;
    default: return true;
  }
  // Alt combinations, such as the one that drops down a combo box, go on without asking for edit
  // state.
  if (shift.Contains(ssAlt)) return true;
  TObjectGuard guard(fControl);
  if (Edit()) return true;
  if (!guard.Destroyed()) MessageBeep(0);
  return false;
}

bool TLookupList::AcceptChar(char32_t key) {
  // Escape (27) resets the field link, so the field's stored key is shown again; it never needs
  // edit state.
  if (key == 27) {
    fDataLink->Reset();
    return true;
  }
  // Control characters other than Escape cannot start a search, so they pass without asking for
  // edit state.
  if (key < 32) return true;
  TObjectGuard guard(fControl);
  if (Edit()) return true;
  if (!guard.Destroyed()) MessageBeep(0);
  return false;
}

void SyncItems(TStrings& items, const std::vector<std::string>& texts) {
  // When the items already match the texts one for one, the strings are left as they are, so a
  // reload that finds the same records leaves the control's items untouched.
  bool same = items.Count() == static_cast<int>(texts.size());
  for (size_t i = 0; same && i < texts.size(); ++i) same = items.Strings(static_cast<int>(i)) == texts[i];
  if (same) return;
  items.BeginUpdate();
  try {
    items.Clear();
    for (const std::string& text : texts) items.Add(text);
  } catch (...) {
    // EndUpdate is always paired with BeginUpdate, even when Clear or Add throws.
    items.EndUpdate();
    throw;
  }
  items.EndUpdate();
}

}  // namespace plat::dbctrls
