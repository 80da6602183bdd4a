// TDBCheckBox: the check box bound to one field.
#include "platform/dbctrls/DBCheckBox.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// DataField, DataSource and ReadOnly read and write the field link, and ValueChecked and
// ValueUnchecked write the two lists. The loop makes inherited check-box properties and events
// public by name.
KIV_BEGIN_CLASS(TDBCheckBox)
  b.Prop("DataField", &TDBCheckBox::DataField, &TDBCheckBox::SetDataField);
  b.Prop("DataSource", &TDBCheckBox::DataSource, &TDBCheckBox::SetDataSource);
  b.Prop("ReadOnly", &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly).Default(false);
  b.Prop("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked);
  b.Prop("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked);
  for (const char* name :
       {"Alignment",   "AllowGrayed", "Caption",     "Color",       "Ctl3D",      "DragCursor",     "DragMode",
        "Enabled",     "Font",        "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",
        "ShowHint",    "TabOrder",    "TabStop",     "Visible",     "OnClick",    "OnDragDrop",     "OnDragOver",
        "OnEndDrag",   "OnEnter",     "OnExit",      "OnKeyDown",   "OnKeyPress", "OnKeyUp",        "OnMouseDown",
        "OnMouseMove", "OnMouseUp",   "OnStartDrag"})
    b.Publish(name);
  // TabStop is published a second time so that it gets the default true, which the loop above
  // gives it without.
  b.Publish("TabStop").Default(true);
  // CM_EXIT writes the pending state to the record as the focus leaves. CM_GETDATALINK answers
  // with the field link.
  b.Message(CM_EXIT, &TDBCheckBox::CMExit);
  b.Message(CM_GETDATALINK, &TDBCheckBox::CMGetDataLink);
KIV_END_CLASS

TDBCheckBox::TDBCheckBox(TComponent* owner) : TCustomCheckBox(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  fControlStyle += csReplicatable;
  // The box starts unchecked and shows the field's state only after the first DataChange.
  SetState(cbUnchecked);
  // The editing-change slot is left empty, so only data changes and update requests reach the box.
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBCheckBox::DataChange), {},
                    TNotifyEvent(this, &TDBCheckBox::UpdateData));
}

// The handlers are cut in the destructor body, before the unique_ptr member frees the link, so the
// link cannot call back into a box that is being taken apart.
TDBCheckBox::~TDBCheckBox() { dbctrls::UnwireLink(*fDataLink); }

void TDBCheckBox::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

// A changed list re-reads the field at once, so a value that matched the old list may now show
// checked, unchecked or grayed.
void TDBCheckBox::SetValueChecked(const std::string& value) {
  fValueCheck = value;
  DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const std::string& value) {
  fValueUncheck = value;
  DataChange(this);
}

void TDBCheckBox::Notification(TComponent* component, TOperation operation) {
  TCustomCheckBox::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBCheckBox::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

// With ValueChecked "Yes;Y", the field text "y" matches the second entry regardless of letter case
// and shows checked. The text "maybe" matches neither list and shows grayed. A Boolean field
// ignores both lists.
TCheckBoxState TDBCheckBox::FieldState() const {
  TField* field = fDataLink->Field();
  if (field == nullptr || field->IsNull()) return cbGrayed;
  if (field->DataType() == ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
  const std::string text = field->Text();
  // The checked list is tested first, so a value that appears in both lists shows checked.
  if (dbctrls::ValueMatch(fValueCheck, text)) return cbChecked;
  if (dbctrls::ValueMatch(fValueUncheck, text)) return cbUnchecked;
  return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*) { SetState(FieldState()); }

// Grayed clears the field to null. Otherwise a Boolean field takes Checked(), and any other field
// takes the first entry of the matching list, so "Yes;Y" writes "Yes".
void TDBCheckBox::UpdateData(TObject*) {
  TField* field = fDataLink->Field();
  if (field == nullptr) return;
  if (State() == cbGrayed) {
    field->Clear();
  } else if (field->DataType() == ftBoolean) {
    field->SetAsBoolean(Checked());
  } else {
    field->SetText(dbctrls::FirstValue(Checked() ? fValueCheck : fValueUncheck));
  }
}

// A click or Space changes the box only when the field can be edited.
void TDBCheckBox::Toggle() {
  // The guard tells whether Edit or the inherited Toggle freed the box. After that no member may
  // be touched, not even to beep.
  TObjectGuard guard(this);
  if (!fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  TCustomCheckBox::Toggle();
  // Marking the link modified makes UpdateData run when the record is updated, which writes the
  // new state.
  if (!guard.Destroyed()) fDataLink->Modified();
}

void TDBCheckBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomCheckBox::KeyPress(key);
  if (guard.Destroyed()) return;
  // Escape is handled after the inherited key handling, and only if the box still exists; the
  // link's Reset then drops the pending change.
  if (key == 27) fDataLink->Reset();
}

void TDBCheckBox::CMExit(TMessage& message) {
  // The inherited exit handling runs only when the record was written and the box still exists. A
  // refused value throws out of UpdateOnExit before this point.
  if (dbctrls::UpdateOnExit(this, *fDataLink)) DispatchInherited(TDBCheckBox::StaticClass(), message);
}

}  // namespace plat
