// TDBEdit: the masked edit bound to one field through a TFieldDataLink.
#include "platform/dbctrls/DBEdit.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"
#include "platform/gfx/Canvas.h"
#include "platform/stdctrls/EditEngine.h"
#include "platform/ui/WindowManager.h"

namespace plat {

KIV_BEGIN_CLASS(TDBEdit)
  b.Prop("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
  b.Prop("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
  b.Prop("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly).Default(false);
  for (const char* name :
       {"AutoSelect",  "AutoSize",   "BorderStyle",    "CharCase",      "Color",      "Ctl3D",      "DragCursor",
        "DragMode",    "Enabled",    "Font",           "HideSelection", "MaxLength",  "OEMConvert", "ParentColor",
        "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar",  "PopupMenu",  "ShowHint",   "TabOrder",
        "TabStop",     "Visible",    "OnChange",       "OnClick",       "OnDblClick", "OnDragDrop", "OnDragOver",
        "OnEndDrag",   "OnEnter",    "OnExit",         "OnKeyDown",     "OnKeyPress", "OnKeyUp",    "OnMouseDown",
        "OnMouseMove", "OnMouseUp",  "OnStartDrag"})
    b.Publish(name);
  b.Publish("ParentColor").Default(false);
  b.Publish("TabStop").Default(true);
  b.Message(CM_ENTER, &TDBEdit::CMEnter);
  b.Message(CM_EXIT, &TDBEdit::CMExit);
  b.Message(CM_GETDATALINK, &TDBEdit::CMGetDataLink);
  b.Message(WM_CUT, &TDBEdit::WMCut);
  b.Message(WM_PASTE, &TDBEdit::WMPaste);
KIV_END_CLASS

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  fControlStyle += csReplicatable;
  TCustomEdit::SetReadOnly(true);
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBEdit::DataChange),
                    TNotifyEvent(this, &TDBEdit::EditingChange), TNotifyEvent(this, &TDBEdit::UpdateData));
}

TDBEdit::~TDBEdit() { dbctrls::UnwireLink(*fDataLink); }

void TDBEdit::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  if (Designing()) DataChange(this);
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
  TCustomMaskEdit::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBEdit::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

// -- Field to edit ---------------------------------------------------------------

void TDBEdit::EditingChange(TObject*) { SetEditReadOnly(); }

// The edit window takes typing only while the field is being edited; the
// first change asks the link to edit (EditCanModify, KeyPress). A new field
// or a closed dataset reaches here too, so the link's active-change event is
// left free for the control's owner (a labelled control captions itself
// from it).
void TDBEdit::SetEditReadOnly() { TCustomEdit::SetReadOnly(!fDataLink->Editing()); }

void TDBEdit::DataChange(TObject*) {
  TObjectGuard guard(this);
  TField* field = fDataLink->Field();
  if (field == nullptr) {
    fAlignment = taLeftJustify;
    SetEditMask("");
    SetText(Designing() ? Name() : std::string());
    return;
  }
  fAlignment = field->Alignment();
  SetEditMask(field->EditMask());
  if (guard.Destroyed()) return;
  if (!Designing() && field->DataType() == ftString && MaxLength() == 0) SetMaxLength(field->Size());
  if (fFocused && fDataLink->CanModify()) {
    SetText(field->Text());
  } else {
    SetEditText(field->DisplayText());
    if (guard.Destroyed()) return;
    if (fDataLink->Editing() && fDataLink->IsModified()) SetModified(true);
  }
  if (!guard.Destroyed()) Invalidate();
}

// -- Edit to field ---------------------------------------------------------------

void TDBEdit::UpdateData(TObject*) {
  ValidateEdit();
  if (TField* field = fDataLink->Field()) field->SetText(Text());
}

void TDBEdit::Change() {
  fDataLink->Modified();
  TCustomMaskEdit::Change();
}

bool TDBEdit::EditCanModify() { return fDataLink->Edit(); }

void TDBEdit::Reset() {
  fDataLink->Reset();
  SelectAll();
}

void TDBEdit::KeyDown(uint16_t& key, TShiftState shift) {
  TObjectGuard guard(this);
  if (key == VK_DELETE || (key == VK_INSERT && shift.Contains(ssShift))) {
    if (!fDataLink->Edit()) {
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMaskEdit::KeyDown(key, shift);
}

void TDBEdit::KeyPress(char32_t& key) {
  TObjectGuard guard(this);
  TField* field = fDataLink->Field();
  // A character beyond ASCII is checked as its lead byte: text fields take
  // it, number fields do not.
  if (key >= 32 && field != nullptr && !field->IsValidChar(key < 0x80 ? static_cast<char>(key) : '\x80')) {
    MessageBeep(0);
    key = 0;
    return;
  }
  if (key == 27) {
    // The field's value comes back, also when the mask edit saw no change.
    TCustomEdit::KeyPress(key);
    if (guard.Destroyed() || key == 0) return;
    Reset();
    key = 0;
    return;
  }
  if (dbctrls::IsEditingChar(key) && key != 3) {
    if (!fDataLink->Edit()) {
      if (guard.Destroyed()) return;
      MessageBeep(0);
      key = 0;
      return;
    }
    if (guard.Destroyed()) return;
  }
  TCustomMaskEdit::KeyPress(key);
}

void TDBEdit::WMCut(TMessage& message) {
  TObjectGuard guard(this);
  fDataLink->Edit();
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEdit::StaticClass(), message);
}

void TDBEdit::WMPaste(TMessage& message) {
  TObjectGuard guard(this);
  if (!fDataLink->Edit()) {
    if (!guard.Destroyed()) MessageBeep(0);
    return;
  }
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEdit::StaticClass(), message);
}

// -- Focus -----------------------------------------------------------------------

void TDBEdit::SetFocused(bool value) {
  if (fFocused == value) return;
  fFocused = value;
  if (fAlignment != taLeftJustify || !IsMasked()) Invalidate();
  fDataLink->Reset();
}

void TDBEdit::CMEnter(TMessage& message) {
  TObjectGuard guard(this);
  SetFocused(true);
  if (guard.Destroyed()) return;
  DispatchInherited(TDBEdit::StaticClass(), message);
}

// Leaving writes the text to the field; a value the field refuses keeps the
// focus here with the person's text, and the error goes on to the caller.
void TDBEdit::CMExit(TMessage& message) {
  (void)message;
  TObjectGuard guard(this);
  try {
    fDataLink->UpdateRecord();
  } catch (...) {
    if (!guard.Destroyed()) {
      SelectAll();
      if (CanFocus()) SetFocus();
    }
    throw;
  }
  if (guard.Destroyed()) return;
  SetFocused(false);
  if (guard.Destroyed()) return;
  CheckCursor();
  DoExit();
}

// Unfocused, a field aligned right or centred shows its text that way.
void TDBEdit::PaintWindow(HDC dc) {
  if (fFocused || fAlignment == taLeftJustify || PasswordChar() != '\0') {
    TCustomMaskEdit::PaintWindow(dc);
    return;
  }
  TDCCanvas canvas(dc);
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(ClientRect());
  canvas.Font()->Assign(Font());
  canvas.Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  TRect r = Engine().FormatRect();
  std::string text = EditText();
  int32_t width = canvas.TextWidth(text);
  int32_t x = fAlignment == taRightJustify ? r.Right - width : r.Left + (r.Width() - width) / 2;
  if (x < r.Left) x = r.Left;
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextRect(r, x, r.Top, text);
}

}  // namespace plat
