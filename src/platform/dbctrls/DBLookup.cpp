// The lookup list and combo boxes (see DBLookup.h); the list itself is
// TLookupList in DBLookupPrivate.cpp.
#include "platform/dbctrls/DBLookup.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/dbctrls/DBLookupPrivate.h"

namespace plat {

// Registers the lookup list box: the data field and source say where the key is stored, while
// KeyField, ListField and ListSource say which rows are offered.
KIV_BEGIN_CLASS(TDBLookupListBox)
  b.Prop("DataField", &TDBLookupListBox::DataField, &TDBLookupListBox::SetDataField);
  b.Prop("DataSource", &TDBLookupListBox::DataSource, &TDBLookupListBox::SetDataSource);
  b.Prop("KeyField", &TDBLookupListBox::KeyField, &TDBLookupListBox::SetKeyField);
  b.Prop("ListField", &TDBLookupListBox::ListField, &TDBLookupListBox::SetListField);
  b.Prop("ListSource", &TDBLookupListBox::ListSource, &TDBLookupListBox::SetListSource);
  b.Prop("ReadOnly", &TDBLookupListBox::ReadOnly, &TDBLookupListBox::SetReadOnly).Default(false);
  for (const char* name :
       {"Align",      "BorderStyle",    "Color",       "Ctl3D",       "DragCursor",  "DragMode",   "Enabled",
        "Font",       "IntegralHeight", "ItemHeight",  "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
        "PopupMenu",  "ShowHint",       "TabOrder",    "TabStop",     "Visible",     "OnClick",    "OnDblClick",
        "OnDragDrop", "OnDragOver",     "OnEndDrag",   "OnEnter",     "OnExit",      "OnKeyDown",  "OnKeyPress",
        "OnKeyUp",    "OnMouseDown",    "OnMouseMove", "OnMouseUp",   "OnStartDrag"})
    b.Publish(name);
  b.Publish("TabStop").Default(true);
  b.Message(CM_EXIT, &TDBLookupListBox::CMExit);
  b.Message(CM_GETDATALINK, &TDBLookupListBox::CMGetDataLink);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBLookupComboBox)
  b.Prop("DataField", &TDBLookupComboBox::DataField, &TDBLookupComboBox::SetDataField);
  b.Prop("DataSource", &TDBLookupComboBox::DataSource, &TDBLookupComboBox::SetDataSource);
  b.Prop("DropDownRows", &TDBLookupComboBox::DropDownRows, &TDBLookupComboBox::SetDropDownRows).Default(8);
  b.Prop("KeyField", &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField);
  b.Prop("ListField", &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField);
  b.Prop("ListSource", &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource);
  b.Prop("ReadOnly", &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly).Default(false);
  for (const char* name :
       {"Color",       "Ctl3D",      "DragCursor",     "DragMode",   "Enabled",    "Font",      "ParentColor",
        "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",  "ShowHint",   "TabOrder",  "TabStop",
        "Visible",     "OnClick",    "OnDragDrop",     "OnDragOver", "OnDropDown", "OnEndDrag", "OnEnter",
        "OnExit",      "OnKeyDown",  "OnKeyPress",     "OnKeyUp",    "OnStartDrag"})
    b.Publish(name);
  b.Publish("TabStop").Default(true);
  b.Message(CM_EXIT, &TDBLookupComboBox::CMExit);
  b.Message(CM_GETDATALINK, &TDBLookupComboBox::CMGetDataLink);
KIV_END_CLASS

// The older classes name the list properties the older way.
KIV_BEGIN_CLASS(TDBLookupList)
  b.Prop("LookupDisplay", &TDBLookupList::ListField, &TDBLookupList::SetListField);
  b.Prop("LookupField", &TDBLookupList::KeyField, &TDBLookupList::SetKeyField);
  b.Prop("LookupSource", &TDBLookupList::ListSource, &TDBLookupList::SetListSource);
  // Their forms keep the older names only.
  for (const char* name : {"KeyField", "ListField", "ListSource"}) b.Publish(name).Stored(false);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBLookupCombo)
  b.Prop("LookupDisplay", &TDBLookupCombo::ListField, &TDBLookupCombo::SetListField);
  b.Prop("LookupField", &TDBLookupCombo::KeyField, &TDBLookupCombo::SetKeyField);
  b.Prop("LookupSource", &TDBLookupCombo::ListSource, &TDBLookupCombo::SetListSource);
  // Their forms keep the older names only.
  for (const char* name : {"KeyField", "ListField", "ListSource"}) b.Publish(name).Stored(false);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TDBLookupListBox.

TDBLookupListBox::TDBLookupListBox(TComponent* owner)
    : TCustomListBox(owner), fLookup(std::make_unique<dbctrls::TLookupList>(this, [this] { ListChanged(); })) {}

// fLookup is reset in the body, before the base class is torn down. ListChanged and Notification
// check for null, so any callback after that point returns at once.
TDBLookupListBox::~TDBLookupListBox() { fLookup.reset(); }

// The data link and the key and list settings all live in the shared TLookupList; these accessors
// only forward to it.
const std::string& TDBLookupListBox::DataField() const { return fLookup->DataLink().FieldName(); }
void TDBLookupListBox::SetDataField(const std::string& value) { fLookup->DataLink().SetFieldName(value); }
TDataSource* TDBLookupListBox::DataSource() const { return fLookup->DataLink().DataSource(); }
// The data source goes through the same link helper as the other data controls, while the list
// source is handed to the lookup itself.
void TDBLookupListBox::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(fLookup->DataLink(), this, value); }
TDataSource* TDBLookupListBox::ListSource() const { return fLookup->ListSource(); }
void TDBLookupListBox::SetListSource(TDataSource* value) { fLookup->SetListSource(value); }
const std::string& TDBLookupListBox::KeyField() const { return fLookup->KeyField(); }
void TDBLookupListBox::SetKeyField(const std::string& value) { fLookup->SetKeyField(value); }
const std::string& TDBLookupListBox::ListField() const { return fLookup->ListField(); }
void TDBLookupListBox::SetListField(const std::string& value) { fLookup->SetListField(value); }
bool TDBLookupListBox::ReadOnly() const { return fLookup->DataLink().ReadOnly(); }
void TDBLookupListBox::SetReadOnly(bool value) { fLookup->DataLink().SetReadOnly(value); }
const std::string& TDBLookupListBox::KeyValue() const { return fLookup->KeyValue(); }
// Setting the key value goes to the lookup, which reports back through ListChanged.
void TDBLookupListBox::SetKeyValue(const std::string& value) { fLookup->SetKeyValue(value); }
std::string TDBLookupListBox::SelectedText() const { return fLookup->KeyText(); }
TField* TDBLookupListBox::Field() const { return fLookup->DataLink().Field(); }

void TDBLookupListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  // The check is needed because the destructor has already cleared fLookup by the time the base
  // class can still send notifications.
  if (fLookup) fLookup->Notification(component, operation);
}

void TDBLookupListBox::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, &fLookup->DataLink()); }

void TDBLookupListBox::CMExit(TMessage& message) {
  // The exit uses the lookup's data link, so the key is stored through UpdateOnExit like the other
  // controls' values.
  if (dbctrls::UpdateOnExit(this, fLookup->DataLink())) DispatchInherited(TDBLookupListBox::StaticClass(), message);
}

void TDBLookupListBox::ListChanged() {
  if (!fLookup) return;
  // ListChanged is the callback given to TLookupList in the constructor. It copies the lookup's
  // texts into Items and then selects KeyIndex.
  dbctrls::SyncItems(*Items(), fLookup->Texts());
  // The selection is set after the items, so the index refers to the new list.
  SetItemIndex(fLookup->KeyIndex());
}

// A choice that cannot be stored is taken back.
void TDBLookupListBox::Click() {
  TObjectGuard guard(this);
  // AcceptChoice receives the clicked index. On refusal the selection returns to KeyIndex, the
  // same index ListChanged selects, and OnClick does not fire.
  if (!fLookup->AcceptChoice(ItemIndex())) {
    if (!guard.Destroyed()) SetItemIndex(fLookup->KeyIndex());
    return;
  }
  // The inherited Click, and OnClick with it, runs only for an accepted choice.
  if (!guard.Destroyed()) TCustomListBox::Click();
}

void TDBLookupListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // Unlike TDBListBox, the lookup is asked before the inherited handler. A refused key becomes 0,
  // so neither the list nor OnKeyDown sees it.
  if (!fLookup->AcceptKey(key, shift)) key = 0;
  if (!guard.Destroyed() && key != 0) TCustomListBox::KeyDown(key, shift);
}

void TDBLookupListBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  // Characters are filtered the same way: a refused character never reaches the base class or
  // OnKeyPress.
  if (!fLookup->AcceptChar(key)) key = 0;
  if (!guard.Destroyed() && key != 0) TCustomListBox::KeyPress(key);
}

// ---------------------------------------------------------------------------
// TDBLookupComboBox.

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner)
    : TCustomComboBox(owner), fLookup(std::make_unique<dbctrls::TLookupList>(this, [this] { ListChanged(); })) {
  // csDropDownList has no edit box, so the shown text is always one of the items filled in by
  // ListChanged.
  SetStyle(csDropDownList);
}

// As in the list box, fLookup is reset before base destruction so late callbacks find it null.
TDBLookupComboBox::~TDBLookupComboBox() { fLookup.reset(); }

const std::string& TDBLookupComboBox::DataField() const { return fLookup->DataLink().FieldName(); }
void TDBLookupComboBox::SetDataField(const std::string& value) { fLookup->DataLink().SetFieldName(value); }
TDataSource* TDBLookupComboBox::DataSource() const { return fLookup->DataLink().DataSource(); }
void TDBLookupComboBox::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(fLookup->DataLink(), this, value); }
TDataSource* TDBLookupComboBox::ListSource() const { return fLookup->ListSource(); }
void TDBLookupComboBox::SetListSource(TDataSource* value) { fLookup->SetListSource(value); }
const std::string& TDBLookupComboBox::KeyField() const { return fLookup->KeyField(); }
void TDBLookupComboBox::SetKeyField(const std::string& value) { fLookup->SetKeyField(value); }
const std::string& TDBLookupComboBox::ListField() const { return fLookup->ListField(); }
void TDBLookupComboBox::SetListField(const std::string& value) { fLookup->SetListField(value); }
bool TDBLookupComboBox::ReadOnly() const { return fLookup->DataLink().ReadOnly(); }
void TDBLookupComboBox::SetReadOnly(bool value) { fLookup->DataLink().SetReadOnly(value); }
const std::string& TDBLookupComboBox::KeyValue() const { return fLookup->KeyValue(); }
void TDBLookupComboBox::SetKeyValue(const std::string& value) { fLookup->SetKeyValue(value); }
std::string TDBLookupComboBox::SelectedText() const { return fLookup->KeyText(); }
TField* TDBLookupComboBox::Field() const { return fLookup->DataLink().Field(); }

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (fLookup) fLookup->Notification(component, operation);
}

// The combo answers with the lookup's data link, the same one its DataSource and DataField
// accessors use.
void TDBLookupComboBox::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, &fLookup->DataLink()); }

void TDBLookupComboBox::CMExit(TMessage& message) {
  if (dbctrls::UpdateOnExit(this, fLookup->DataLink())) DispatchInherited(TDBLookupComboBox::StaticClass(), message);
}

void TDBLookupComboBox::ListChanged() {
  if (!fLookup) return;
  // This is the same refresh as the list box: the lookup's texts become Items, then the current
  // key's index is selected.
  dbctrls::SyncItems(*Items(), fLookup->Texts());
  SetItemIndex(fLookup->KeyIndex());
}

// A choice that cannot be stored is taken back.
void TDBLookupComboBox::Click() {
  TObjectGuard guard(this);
  // A refused choice snaps the combo back to KeyIndex without firing OnClick.
  if (!fLookup->AcceptChoice(ItemIndex())) {
    if (!guard.Destroyed()) SetItemIndex(fLookup->KeyIndex());
    return;
  }
  if (!guard.Destroyed()) TCustomComboBox::Click();
}

void TDBLookupComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // The lookup filters keys before the base class, so a refused key never opens the list or moves
  // the selection.
  if (!fLookup->AcceptKey(key, shift)) key = 0;
  if (!guard.Destroyed() && key != 0) TCustomComboBox::KeyDown(key, shift);
}

void TDBLookupComboBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  // A refused character is zeroed before the base class could use it to jump to a matching item.
  if (!fLookup->AcceptChar(key)) key = 0;
  if (!guard.Destroyed() && key != 0) TCustomComboBox::KeyPress(key);
}

}  // namespace plat
