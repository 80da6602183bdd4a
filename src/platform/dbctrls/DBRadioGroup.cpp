// TDBRadioGroup: the radio group bound to one field.
#include "platform/dbctrls/DBRadioGroup.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Registers DataField, DataSource, ReadOnly (default false) and Values as properties and publishes
// the inherited group properties by name. CM_EXIT and CM_GETDATALINK are routed to CMExit and
// CMGetDataLink.
KIV_BEGIN_CLASS(TDBRadioGroup)
  b.Prop("DataField", &TDBRadioGroup::DataField, &TDBRadioGroup::SetDataField);
  b.Prop("DataSource", &TDBRadioGroup::DataSource, &TDBRadioGroup::SetDataSource);
  b.Prop("ReadOnly", &TDBRadioGroup::ReadOnly, &TDBRadioGroup::SetReadOnly).Default(false);
  b.Prop("Values", &TDBRadioGroup::Values, &TDBRadioGroup::SetValues);
  for (const char* name :
       {"Align",      "Caption",   "Color",    "Columns",     "Ctl3D",       "DragCursor", "DragMode",
        "Enabled",    "Font",      "Items",    "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
        "PopupMenu",  "ShowHint",  "TabOrder", "TabStop",     "Visible",     "OnClick",    "OnDragDrop",
        "OnDragOver", "OnEndDrag", "OnEnter",  "OnExit",      "OnStartDrag"})
    b.Publish(name);
  b.Message(CM_EXIT, &TDBRadioGroup::CMExit);
  b.Message(CM_GETDATALINK, &TDBRadioGroup::CMGetDataLink);
KIV_END_CLASS

TDBRadioGroup::TDBRadioGroup(TComponent* owner)
    : TCustomRadioGroup(owner),
      fDataLink(std::make_unique<TFieldDataLink>()),
      fValues(std::make_unique<TStringList>()) {
  // DataChange reselects the item from the field, and UpdateData writes fValue back to it. The
  // middle handler is left empty.
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBRadioGroup::DataChange), {},
                    TNotifyEvent(this, &TDBRadioGroup::UpdateData));
  // New captions or values select the field's item again.
  if (auto* items = dynamic_cast<TStringList*>(Items())) {
    // Keeps the captions list's previous OnChange, so ListChanged can still forward to it and the
    // destructor can put it back.
    fItemsChange = items->OnChange();
    items->SetOnChange(TNotifyEvent(this, &TDBRadioGroup::ListChanged));
  }
  fValues->SetOnChange(TNotifyEvent(this, &TDBRadioGroup::ListChanged));
}

TDBRadioGroup::~TDBRadioGroup() {
  // Restores the captions list's own handler and clears the values list's handler, so neither list
  // calls back into a group that is being destroyed.
  if (auto* items = dynamic_cast<TStringList*>(Items())) items->SetOnChange(fItemsChange);
  fValues->SetOnChange({});
  dbctrls::UnwireLink(*fDataLink);
}

void TDBRadioGroup::ListChanged(TObject* sender) {
  // The forwarded handler may free the group, so DataChange runs only if the group survived.
  TObjectGuard guard(this);
  if (sender == Items() && fItemsChange) fItemsChange(sender);
  if (!guard.Destroyed()) DataChange(this);
}

void TDBRadioGroup::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBRadioGroup::Notification(TComponent* component, TOperation operation) {
  TCustomRadioGroup::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBRadioGroup::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

std::string TDBRadioGroup::ButtonValue(int32_t index) const {
  // Worked example: with Values {"", "Y"} and Items {"Off", "On"}, index 0 gives "Off" and index 1
  // gives "Y". An index past both lists gives "".
  if (index < fValues->Count() && !fValues->Strings(index).empty()) return fValues->Strings(index);
  if (index < Items()->Count()) return Items()->Strings(index);
  return {};
}

void TDBRadioGroup::SetValue(const std::string& value) {
  fValue = value;
  // Stays -1 when no item matches, which clears the selection. When items are duplicated, the
  // first match wins.
  int32_t index = -1;
  for (int32_t i = 0; i < Items()->Count(); ++i)
    if (ButtonValue(i) == value) {
      index = i;
      break;
    }
  // While set, Click returns at once, so a selection made by SetItemIndex is not taken as a user
  // choice. The flag is also reset when SetItemIndex throws.
  fInSetValue = true;
  try {
    SetItemIndex(index);
  } catch (...) {
    fInSetValue = false;
    throw;
  }
  fInSetValue = false;
}

void TDBRadioGroup::DataChange(TObject*) {
  TField* field = fDataLink->Field();
  // Without a field the value is empty. It then selects only an item whose value is itself empty.
  SetValue(field != nullptr ? field->Text() : std::string());
}

void TDBRadioGroup::UpdateData(TObject*) {
  if (TField* field = fDataLink->Field()) field->SetText(fValue);
}

// The buttons ask before they change: only an editable field lets them.
bool TDBRadioGroup::CanModify() {
  TObjectGuard guard(this);
  // Edit asks the link to start editing. If it refuses, the beep is skipped when that call freed
  // the group.
  bool editing = fDataLink->Edit();
  if (!editing && !guard.Destroyed()) MessageBeep(0);
  return editing;
}

void TDBRadioGroup::Click() {
  if (fInSetValue) return;
  TObjectGuard guard(this);
  TCustomRadioGroup::Click();
  if (guard.Destroyed()) return;
  // With no selection, fValue keeps its previous value. The link is marked modified only while the
  // dataset is editing.
  if (ItemIndex() >= 0) fValue = ButtonValue(ItemIndex());
  if (fDataLink->Editing()) fDataLink->Modified();
}

void TDBRadioGroup::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomRadioGroup::KeyPress(key);
  if (guard.Destroyed()) return;
  // Escape (key 27) calls the link's Reset, but only after the inherited handling and only if the
  // group still exists.
  if (key == 27) fDataLink->Reset();
}

void TDBRadioGroup::CMExit(TMessage& message) {
  TObjectGuard guard(this);
  try {
    // If the update fails, focus goes back to the selected button, or to the first when none is
    // selected, and the exception propagates. The inherited CM_EXIT runs only after a successful
    // update.
    fDataLink->UpdateRecord();
  } catch (...) {
    if (!guard.Destroyed()) {
      TRadioButton* button = Buttons(ItemIndex() >= 0 ? ItemIndex() : 0);
      if (button != nullptr && button->CanFocus()) button->SetFocus();
    }
    throw;
  }
  if (!guard.Destroyed()) DispatchInherited(TDBRadioGroup::StaticClass(), message);
}

}  // namespace plat
