// TDBListBox and TDBComboBox: the list and combo boxes bound to one field.
#include "platform/dbctrls/DBLists.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/ui/MessageRecords.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Registers the list box's data properties, republishes inherited members, gives TabStop a true
// default and routes three messages to the data-aware handlers.
KIV_BEGIN_CLASS(TDBListBox)
  b.Prop("DataField", &TDBListBox::DataField, &TDBListBox::SetDataField);
  b.Prop("DataSource", &TDBListBox::DataSource, &TDBListBox::SetDataSource);
  b.Prop("ReadOnly", &TDBListBox::ReadOnly, &TDBListBox::SetReadOnly).Default(false);
  for (const char* name :
       {"Align",          "BorderStyle",    "Color",      "Ctl3D",      "DragCursor",    "DragMode",    "Enabled",
        "Font",           "IntegralHeight", "ItemHeight", "Items",      "ParentColor",   "ParentCtl3D", "ParentFont",
        "ParentShowHint", "PopupMenu",      "ShowHint",   "Style",      "TabOrder",      "TabStop",     "Visible",
        "OnClick",        "OnDblClick",     "OnDragDrop", "OnDragOver", "OnDrawItem",    "OnEndDrag",   "OnEnter",
        "OnExit",         "OnKeyDown",      "OnKeyPress", "OnKeyUp",    "OnMeasureItem", "OnMouseDown", "OnMouseMove",
        "OnMouseUp",      "OnStartDrag"})
    b.Publish(name);
  b.Publish("TabStop").Default(true);
  b.Message(CM_EXIT, &TDBListBox::CMExit);
  b.Message(CM_GETDATALINK, &TDBListBox::CMGetDataLink);
  b.Message(WM_LBUTTONDOWN, &TDBListBox::WMLButtonDown);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBComboBox)
  b.Prop("DataField", &TDBComboBox::DataField, &TDBComboBox::SetDataField);
  // The combo box has the same data properties as the list box. It routes only the exit and
  // data-link messages; its mouse clicks are left to the base class.
  b.Prop("DataSource", &TDBComboBox::DataSource, &TDBComboBox::SetDataSource);
  b.Prop("ReadOnly", &TDBComboBox::ReadOnly, &TDBComboBox::SetReadOnly).Default(false);
  for (const char* name :
       {"Style",       "Color",      "Ctl3D",          "DragCursor", "DragMode",      "DropDownCount",
        "Enabled",     "Font",       "ItemHeight",     "Items",      "MaxLength",     "ParentColor",
        "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu",  "ShowHint",      "Sorted",
        "TabOrder",    "TabStop",    "Visible",        "OnChange",   "OnClick",       "OnDblClick",
        "OnDragDrop",  "OnDragOver", "OnDrawItem",     "OnDropDown", "OnEndDrag",     "OnEnter",
        "OnExit",      "OnKeyDown",  "OnKeyPress",     "OnKeyUp",    "OnMeasureItem", "OnStartDrag"})
    b.Publish(name);
  b.Publish("TabStop").Default(true);
  b.Message(CM_EXIT, &TDBComboBox::CMExit);
  b.Message(CM_GETDATALINK, &TDBComboBox::CMGetDataLink);
KIV_END_CLASS

namespace {

// The keys that move a list's selection.
bool IsMoveKey(uint16_t key) {
  // Only these keys are checked against the field in KeyDown. Typed characters, which also move a
  // list's selection, are checked in KeyPress.
  switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TDBListBox.

TDBListBox::TDBListBox(TComponent* owner) : TCustomListBox(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  // DataChange refreshes the selection from the field, and UpdateData stores the selection back;
  // the middle handler stays empty.
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBListBox::DataChange), {},
                    TNotifyEvent(this, &TDBListBox::UpdateData));
}

// The link is unhooked before the data link member is destroyed.
TDBListBox::~TDBListBox() { dbctrls::UnwireLink(*fDataLink); }

void TDBListBox::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBListBox::Notification(TComponent* component, TOperation operation) {
  TCustomListBox::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBListBox::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

void TDBListBox::DataChange(TObject*) {
  TField* field = fDataLink->Field();
  // With no field the index is -1, which clears the selection. Otherwise the selected item is the
  // one whose text equals the field's text.
  SetItemIndex(field != nullptr ? Items()->IndexOf(field->Text()) : -1);
}

void TDBListBox::UpdateData(TObject*) {
  TField* field = fDataLink->Field();
  if (field == nullptr) return;
  // With nothing selected the field gets empty text; otherwise it gets the selected item's string.
  field->SetText(ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : std::string());
}

void TDBListBox::Click() {
  TObjectGuard guard(this);
  // Edit is asked before the inherited Click, so OnClick runs only for a selection the field can
  // take.
  if (!fDataLink->Edit()) {
    // The selection moved in a field that cannot change: show the field again.
    if (guard.Destroyed()) return;
    MessageBeep(0);
    // The selection has already moved in the list. Reset sets it back to match the field.
    fDataLink->Reset();
    return;
  }
  if (guard.Destroyed()) return;
  TCustomListBox::Click();
  // Marking the record modified is what later makes the link call UpdateData to store the new
  // item.
  if (!guard.Destroyed()) fDataLink->Modified();
}

void TDBListBox::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  TCustomListBox::KeyDown(key, shift);
  // The inherited handler, and with it OnKeyDown, runs first. Keys that do not move the selection
  // are not checked.
  if (guard.Destroyed() || !IsMoveKey(key)) return;
  if (!fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    // Zeroing the key stops the move when Edit fails.
    key = 0;
  }
}

void TDBListBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomListBox::KeyPress(key);
  if (guard.Destroyed()) return;
  // Characters from 32 up select items by typing, so they need Edit. Control characters other than
  // Escape pass through unchanged.
  if (key >= 32 && !fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    key = 0;
  } else if (key == 27) {
    fDataLink->Reset();
  }
}

// A click in a list whose field cannot change only takes the focus.
void TDBListBox::WMLButtonDown(TWMMouse& message) {
  TObjectGuard guard(this);
  // When Edit succeeds, the inherited handler selects the clicked item normally.
  if (fDataLink->Edit()) {
    if (!guard.Destroyed()) DispatchInherited(TDBListBox::StaticClass(), message);
    return;
  }
  if (guard.Destroyed()) return;
  // When Edit fails, the default handling is skipped so the selection stays. Focus is still taken,
  // and MouseDown is called directly so OnMouseDown still fires with the click's buttons and
  // position.
  if (CanFocus()) SetFocus();
  if (guard.Destroyed()) return;
  MessageBeep(0);
  MouseDown(mbLeft, KeysToShiftState(message.Keys()), message.XPos(), message.YPos());
}

void TDBListBox::CMExit(TMessage& message) {
  // As in TDBImage, the exit is passed on only when UpdateOnExit returns true.
  if (dbctrls::UpdateOnExit(this, *fDataLink)) DispatchInherited(TDBListBox::StaticClass(), message);
}

// ---------------------------------------------------------------------------
// TDBComboBox.

TDBComboBox::TDBComboBox(TComponent* owner) : TCustomComboBox(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBComboBox::DataChange), {},
                    TNotifyEvent(this, &TDBComboBox::UpdateData));
}

TDBComboBox::~TDBComboBox() { dbctrls::UnwireLink(*fDataLink); }

void TDBComboBox::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBComboBox::Notification(TComponent* component, TOperation operation) {
  TCustomComboBox::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBComboBox::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

std::string TDBComboBox::ComboText() const {
  // In styles with an edit box (csDropDown, csSimple) the typed text counts. In list-only styles
  // it is the selected item's text, or empty when nothing is selected.
  if (Style() == csDropDown || Style() == csSimple) return Text();
  return ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : std::string();
}

// The matching item is selected in every style; a combo with an edit shows
// the value even when no item has it.
void TDBComboBox::SetComboText(const std::string& value) {
  // When the text already matches, the method returns early, so neither the selection nor the text
  // is touched.
  if (value == ComboText()) return;
  // While the flag is set, Change and Click treat the update as coming from the field: they skip
  // Edit and do not mark the record modified.
  fSettingText = true;
  try {
    // Empty text clears the selection instead of looking for an empty item.
    SetItemIndex(value.empty() ? -1 : Items()->IndexOf(value));
    if ((Style() == csDropDown || Style() == csSimple) && Text() != value) SetText(value);
  } catch (...) {
    fSettingText = false;
    throw;
  }
  fSettingText = false;
}

void TDBComboBox::DataChange(TObject*) {
  // While the list is dropped down a record change does not overwrite the text, so the user's
  // choice in progress is kept.
  if (DroppedDown()) return;
  TField* field = fDataLink->Field();
  // With no field the combo shows its component name at design time and empty text otherwise.
  SetComboText(field != nullptr ? field->Text() : Designing() ? Name() : std::string());
}

void TDBComboBox::UpdateData(TObject*) {
  // The combo's text is stored through SetText, so the field converts it from text the same way it
  // does for typed input.
  if (TField* field = fDataLink->Field()) field->SetText(ComboText());
}

void TDBComboBox::Change() {
  TObjectGuard guard(this);
  // Only user changes mark the record modified. This happens before the inherited Change, so
  // OnChange sees the record already modified.
  if (!fSettingText) fDataLink->Modified();
  if (!guard.Destroyed()) TCustomComboBox::Change();
}

// A choice from the list edits the field, or is taken back when the field
// cannot change.
void TDBComboBox::Click() {
  TObjectGuard guard(this);
  // A change coming from SetComboText skips Edit, so loading a record never beeps because of it.
  if (!fSettingText && !fDataLink->Edit()) {
    if (guard.Destroyed()) return;
    MessageBeep(0);
    fDataLink->Reset();
    return;
  }
  if (guard.Destroyed()) return;
  TCustomComboBox::Click();
  // The record is marked modified only for a user's choice, and only after OnClick has run.
  if (!guard.Destroyed() && !fSettingText) fDataLink->Modified();
}

void TDBComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  TCustomComboBox::KeyDown(key, shift);
  if (guard.Destroyed()) return;
  // Backspace and Delete change the text, and Up or Down without Alt move the selection.
  // Alt+Up/Down only opens or closes the list and is let through.
  const bool changes =
      key == VK_BACK || key == VK_DELETE || ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssAlt));
  // The inherited handler has already run, so zeroing the key here stops the default change but
  // not OnKeyDown.
  if (changes && !fDataLink->Edit()) {
    if (guard.Destroyed()) return;
    MessageBeep(0);
    key = 0;
  }
}

void TDBComboBox::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TCustomComboBox::KeyPress(key);
  if (guard.Destroyed()) return;
  TField* field = fDataLink->Field();
  // A character above 0x7F is tested as '\x80', so one check stands for all non-ASCII characters:
  // 'é' (0xE9) is checked as '\x80'. A refused character is dropped without calling Edit.
  if (key >= 32 && field != nullptr && !field->IsValidChar(key < 0x80 ? static_cast<char>(key) : '\x80')) {
    MessageBeep(0);
    key = 0;
    return;
  }
  // Escape puts the field's value back, selects all the text and is consumed so the base class
  // does not act on it.
  if (key == 27) {
    fDataLink->Reset();
    SelectAll();
    key = 0;
    return;
  }
  // Any other character that edits needs Edit; when Edit fails the character is dropped with a
  // beep.
  if (dbctrls::IsEditingChar(key) && !fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    key = 0;
  }
}

// As in TDBImage, the exit is passed on only when UpdateOnExit returns true.
void TDBComboBox::CMExit(TMessage& message) {
  if (dbctrls::UpdateOnExit(this, *fDataLink)) DispatchInherited(TDBComboBox::StaticClass(), message);
}

}  // namespace plat
