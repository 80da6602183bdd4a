// TDBMemo: the memo bound to one field.
#include "platform/dbctrls/DBMemo.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/ui/MessageRecords.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// AutoDisplay defaults to true, and ParentColor and TabStop are published again after the loop to
// give them their own defaults. The enter, exit, cut, paste and double-click messages are routed
// to handlers below.
KIV_BEGIN_CLASS(TDBMemo)
  b.Prop("AutoDisplay", &TDBMemo::AutoDisplay, &TDBMemo::SetAutoDisplay).Default(true);
  b.Prop("DataField", &TDBMemo::DataField, &TDBMemo::SetDataField);
  b.Prop("DataSource", &TDBMemo::DataSource, &TDBMemo::SetDataSource);
  b.Prop("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly).Default(false);
  for (const char* name :
       {"Align",       "Alignment",  "BorderStyle", "Color",       "Ctl3D",       "DragCursor", "DragMode",
        "Enabled",     "Font",       "MaxLength",   "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint",
        "PopupMenu",   "ScrollBars", "ShowHint",    "TabOrder",    "TabStop",     "Visible",    "WantReturns",
        "WantTabs",    "WordWrap",   "OnChange",    "OnClick",     "OnDblClick",  "OnDragDrop", "OnDragOver",
        "OnEndDrag",   "OnEnter",    "OnExit",      "OnKeyDown",   "OnKeyPress",  "OnKeyUp",    "OnMouseDown",
        "OnMouseMove", "OnMouseUp",  "OnStartDrag"})
    b.Publish(name);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
  b.Message(CM_ENTER, &TDBMemo::CMEnter);
  b.Message(CM_EXIT, &TDBMemo::CMExit);
  b.Message(CM_GETDATALINK, &TDBMemo::CMGetDataLink);
  b.Message(WM_CUT, &TDBMemo::WMCut);
  b.Message(WM_PASTE, &TDBMemo::WMPaste);
  b.Message(WM_LBUTTONDBLCLK, &TDBMemo::WMLButtonDblClk);
KIV_END_CLASS

TDBMemo::TDBMemo(TComponent* owner) : TCustomMemo(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  fControlStyle += csReplicatable;
  // The memo starts read-only; EditingChange lifts this only while the link is editing and the
  // text has been loaded.
  TCustomEdit::SetReadOnly(true);
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBMemo::DataChange),
                    TNotifyEvent(this, &TDBMemo::EditingChange), TNotifyEvent(this, &TDBMemo::UpdateData));
}

TDBMemo::~TDBMemo() { dbctrls::UnwireLink(*fDataLink); }

void TDBMemo::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBMemo::SetAutoDisplay(bool value) {
  if (fAutoDisplay == value) return;
  fAutoDisplay = value;
  // Turning AutoDisplay on reads the text at once; turning it off leaves the text already shown.
  if (value) LoadMemo();
}

void TDBMemo::Loaded() {
  TCustomMemo::Loaded();
  // In design mode this shows the component's name when no field is bound.
  if (Designing()) DataChange(this);
}

void TDBMemo::Notification(TComponent* component, TOperation operation) {
  TCustomMemo::Notification(component, operation);
  // This is skipped while fDataLink is null.
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBMemo::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

bool TDBMemo::IsBlobField() const { return dynamic_cast<TBlobField*>(fDataLink->Field()) != nullptr; }

void TDBMemo::LoadMemo() {
  // Only TBlobField values are loaded on demand; any other field is read in full on every
  // DataChange.
  if (fMemoLoaded || !IsBlobField()) return;
  TObjectGuard guard(this);
  // fMemoLoaded is still false while the text is set, so the Change this causes does not mark the
  // record modified. SetText can also run events that free the memo, hence the guard.
  SetText(fDataLink->Field()->AsString());
  if (guard.Destroyed()) return;
  fMemoLoaded = true;
  EditingChange(this);
}

void TDBMemo::DataChange(TObject*) {
  TObjectGuard guard(this);
  TField* field = fDataLink->Field();
  if (field == nullptr) {
    fMemoLoaded = false;
    SetText(Designing() ? Name() : std::string());
  } else if (IsBlobField()) {
    // While editing, a text once read stays shown.
    const bool wasLoaded = fMemoLoaded;
    // The flag is cleared before loading, or LoadMemo would return at once on a text that is
    // already loaded.
    fMemoLoaded = false;
    // With AutoDisplay off, the text is read again only when the record is being edited and the
    // text had already been loaded; otherwise the display label is shown, e.g. "(Notes)".
    if (fAutoDisplay || (fDataLink->Editing() && wasLoaded)) {
      LoadMemo();
    } else {
      SetText("(" + field->DisplayLabel() + ")");
    }
  } else {
    // With focus and a modifiable field the memo shows the field's editing text; otherwise it
    // shows the display text.
    SetText(fFocused && fDataLink->CanModify() ? field->Text() : field->DisplayText());
    if (guard.Destroyed()) return;
    fMemoLoaded = true;
  }
  if (guard.Destroyed()) return;
  EditingChange(this);
}

// The memo accepts typing only when the link is editing and the real text, rather than the
// "(label)" placeholder, is shown.
void TDBMemo::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!(fDataLink->Editing() && fMemoLoaded)); }

void TDBMemo::UpdateData(TObject*) {
  if (TField* field = fDataLink->Field()) field->SetAsString(Text());
}

void TDBMemo::Change() {
  // Text changes made before loading, such as the placeholder or the loading itself, are not
  // reported to the link as edits.
  if (fMemoLoaded) fDataLink->Modified();
  TCustomMemo::Change();
}

void TDBMemo::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  // While the placeholder is shown, Enter loads the text and is consumed. fLoadedByReturn lets
  // KeyPress drop the character that the same keystroke produces.
  if (!fMemoLoaded && key == VK_RETURN && IsBlobField()) {
    // Until the text is read the memo shows its label: Enter reads it.
    LoadMemo();
    if (guard.Destroyed()) return;
    fLoadedByReturn = true;
    key = 0;
    return;
  }
  // Delete and Shift+Insert change the text, so the record must go to edit state first; if it
  // cannot, the key beeps and is dropped.
  if (fMemoLoaded && (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift)))) {
    if (!fDataLink->Edit()) {
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMemo::KeyDown(key, shift);
}

void TDBMemo::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  // The character of the Enter that loaded the text is not typed.
  const bool loadingReturn = fLoadedByReturn && (key == '\r' || key == '\n');
  fLoadedByReturn = false;
  // Before loading, no character may reach the placeholder.
  if (!fMemoLoaded || loadingReturn) {
    key = 0;
    return;
  }
  TField* field = fDataLink->Field();
  // A printable character that the field rejects beeps and is dropped.
  if (key >= 32 && field != nullptr && !field->IsValidChar(key < 0x80 ? static_cast<char>(key) : '\x80')) {
    MessageBeep(0);
    key = 0;
    return;
  }
  if (key == 27) {
    fDataLink->Reset();
    key = 0;
    return;
  }
  // Tab and Enter need edit state only when they would be typed into the text. For example, Tab
  // with WantTabs off gives changes false, so no edit is asked for and Tab goes on to move the
  // focus.
  if (dbctrls::IsEditingChar(key) || key == '\t' || key == '\r' || key == '\n') {
    // Tab and Enter change the text only where the memo wants them.
    bool changes = dbctrls::IsEditingChar(key) || (key == '\t' && WantTabs()) || (key != '\t' && WantReturns());
    if (changes && !fDataLink->Edit()) {
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMemo::KeyPress(key);
}

void TDBMemo::WMLButtonDblClk(TWMMouse& message) {
  // A double click on an unloaded blob loads the text instead of selecting a word.
  if (!fMemoLoaded && IsBlobField()) {
    LoadMemo();
    return;
  }
  DispatchInherited(TDBMemo::StaticClass(), message);
}

void TDBMemo::WMCut(TMessage& message) {
  TObjectGuard guard(this);
  if (fMemoLoaded) fDataLink->Edit();
  if (guard.Destroyed()) return;
  DispatchInherited(TDBMemo::StaticClass(), message);
}

void TDBMemo::WMPaste(TMessage& message) {
  TObjectGuard guard(this);
  // Pasting into the placeholder, or into a record that cannot be edited, beeps and drops the
  // message.
  if (!fMemoLoaded || !fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  DispatchInherited(TDBMemo::StaticClass(), message);
}

void TDBMemo::SetFocused(bool value) {
  if (fFocused == value) return;
  fFocused = value;
  if (!IsBlobField()) fDataLink->Reset();
}

void TDBMemo::CMEnter(TMessage& message) {
  TObjectGuard guard(this);
  SetFocused(true);
  if (guard.Destroyed()) return;
  DispatchInherited(TDBMemo::StaticClass(), message);
}

void TDBMemo::CMExit(TMessage& message) {
  TObjectGuard guard(this);
  try {
    // Leaving writes the text to the field. If the field refuses it, the focus comes back to the
    // memo before the error goes on, so the value can still be corrected.
    fDataLink->UpdateRecord();
  } catch (...) {
    if (!guard.Destroyed() && CanFocus()) SetFocus();
    throw;
  }
  if (guard.Destroyed()) return;
  // The focus is marked lost only after a successful write.
  SetFocused(false);
  if (guard.Destroyed()) return;
  DispatchInherited(TDBMemo::StaticClass(), message);
}

}  // namespace plat
