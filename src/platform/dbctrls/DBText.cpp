// TDBText: the label whose caption is its field's display text.
#include "platform/dbctrls/DBText.h"

#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrlsPrivate.h"

namespace plat {

// AutoSize is published a second time with default false, matching the constructor's
// SetAutoSize(false).
KIV_BEGIN_CLASS(TDBText)
  b.Prop("DataField", &TDBText::DataField, &TDBText::SetDataField);
  b.Prop("DataSource", &TDBText::DataSource, &TDBText::SetDataSource);
  for (const char* name :
       {"Align",       "Alignment",   "AutoSize",   "Color",          "DragCursor", "DragMode",   "Enabled",
        "Font",        "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",  "ShowHint",   "Transparent",
        "Visible",     "WordWrap",    "OnClick",    "OnDblClick",     "OnDragDrop", "OnDragOver", "OnEndDrag",
        "OnMouseDown", "OnMouseMove", "OnMouseUp",  "OnStartDrag"})
    b.Publish(name);
  b.Publish("AutoSize").Default(false);
  b.Message(CM_GETDATALINK, &TDBText::CMGetDataLink);
KIV_END_CLASS

TDBText::TDBText(TComponent* owner) : TCustomLabel(owner), fDataLink(std::make_unique<TFieldDataLink>()) {
  // Replicatable copies are painted through GetLabelText's csPaintCopy branch.
  fControlStyle += csReplicatable;
  SetAutoSize(false);
  // Field text is shown literally, so an '&' in it is not turned into an accelerator.
  SetShowAccelChar(false);
  // Only a data-change handler is wired, because the label reads the field and never writes to it.
  dbctrls::WireLink(*fDataLink, this, TNotifyEvent(this, &TDBText::DataChange), {}, {});
}

TDBText::~TDBText() { dbctrls::UnwireLink(*fDataLink); }

void TDBText::SetDataSource(TDataSource* value) { dbctrls::SetLinkSource(*fDataLink, this, value); }

void TDBText::Loaded() {
  TCustomLabel::Loaded();
  // At design time the caption is filled right after loading, which shows the component's name
  // when no field is bound.
  if (Designing()) DataChange(this);
}

void TDBText::Notification(TComponent* component, TOperation operation) {
  TCustomLabel::Notification(component, operation);
  if (fDataLink) dbctrls::ForgetLinkSource(*fDataLink, component, operation);
}

void TDBText::CMGetDataLink(TMessage& message) { dbctrls::AnswerDataLink(message, fDataLink.get()); }

std::string TDBText::FieldText() const {
  if (TField* field = fDataLink->Field()) return field->DisplayText();
  // With no field, the text is the component's name at design time and empty at run time.
  return Designing() ? Name() : std::string();
}

void TDBText::DataChange(TObject*) { SetCaption(FieldText()); }

// A replicated copy (a control grid's row) paints its own record's text.
std::string TDBText::GetLabelText() {
  // A copy reads the field directly rather than the shared Caption, which holds the current
  // record's text.
  if (ControlState().Contains(csPaintCopy)) return FieldText();
  return Caption();
}

}  // namespace plat
