// Kivnpedt: the blob edit button; it opens the memo, graphic or custom
// editor of the focused blob field (the launchers of Kivfdbme and Kivfdbim).
#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/ui/Forms.h"

namespace kiv {

using namespace plat;

// Each property named here maps onto a getter and setter of TnpBlobEdit. The AutoEdit default of
// memo and graphic matches what the constructor stores in fAutoEdit, so a button that is never
// configured leaves plain blob fields disabled.
KIV_BEGIN_CLASS(TnpBlobEdit)
  using C = TnpBlobEdit;
  b.Prop("AutoEdit", &C::AutoEdit, &C::SetAutoEdit).Default(TEditFieldOptions{efMemo, efGraphic});
  b.Prop("EditBlobAs", &C::EditBlobAs, &C::SetEditBlobAs).Default(ebCustom);
  // The control's own help context, passed on to the editors.
  b.Publish("HelpContext");
  b.Prop("PopupFormStyle", &C::PopupFormStyle, &C::SetPopupFormStyle).Default(pfsNormal);
  b.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(false);
  b.Prop("OnCheckEnabled", &C::OnCheckEnabled, &C::SetOnCheckEnabled);
  b.Prop("OnCustomBlobEdit", &C::OnCustomBlobEdit, &C::SetOnCustomBlobEdit);
  // CD_ACTIVECHANGED goes to CDActiveChangedBE, which lets the base button handle it and then may
  // re-run CheckEnabled.
  b.Message(CD_ACTIVECHANGED, &C::CDActiveChangedBE);
KIV_END_CLASS

namespace {

// The editor of class E that `owner` already owns, nullptr when none.
template <class E>
E* OwnedEditor(TComponent* owner) {
  // Components are scanned in order and the first one of class E wins, so at most one editor of
  // each class is reused per owner.
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* editor = dynamic_cast<E*>(owner->Components(i))) return editor;
  return nullptr;
}

// A minimised editor is restored before Show and BringToFront, so bringing it forward always
// leaves it visible.
void BringForward(TCustomForm* form) {
  if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
  form->Show();
  form->BringToFront();
}

}  // namespace

TnpBlobEdit::TnpBlobEdit(TComponent* owner) : TnpActiveFieldBtn(owner) {
  // efBlob is left out, so a field of type ftBlob keeps the button disabled until AutoEdit is
  // given efBlob.
  fAutoEdit = TEditFieldOptions{efMemo, efGraphic};
}

void TnpBlobEdit::SetAutoEdit(TEditFieldOptions value) {
  if (value == fAutoEdit) return;
  fAutoEdit = value;
  CheckEnabled();
}

void TnpBlobEdit::SetOnCheckEnabled(TFieldCheckEnabledEvent value) {
  fOnCheckEnabled = std::move(value);
  CheckEnabled();
}

// With no panel there is no data source, and nullptr comes back.
TDataSource* TnpBlobEdit::DataSource() const { return fPanel != nullptr ? fPanel->DataSource() : nullptr; }

// Editors are created with the result as their owner, so OwnedEditor finds an editor already open
// for the same focused control, or for the button itself when no such control exists.
TComponent* TnpBlobEdit::EditorOwner() {
  // The focused control counts only while the notifier found a data source
  // for it: a form or a plain edit holding the focus is no field's control.
  if (NavPanelNotifier != nullptr && NavPanelNotifier->ActiveDataSource() != nullptr)
    if (TWinControl* control = NavPanelNotifier->ActiveControl()) return control;
  return this;
}

void TnpBlobEdit::CheckEnabled() {
  // A field left over from another data set disables the button, as does an inactive button or a
  // missing field.
  bool enable = Active() && fField != nullptr && fField->DataSet() == fDataSet;
  if (enable) {
    // With AutoEdit {efMemo, efGraphic}, an ftMemo field enables the button, an ftBlob field
    // disables it, and any other type always disables it.
    switch (fField->DataType()) {
      case ftBlob: enable = fAutoEdit.Contains(efBlob); break;
      case ftMemo: enable = fAutoEdit.Contains(efMemo); break;
      case ftGraphic: enable = fAutoEdit.Contains(efGraphic); break;
      default: enable = false; break;
    }
  }
  // The handler may overwrite `enable` through its reference argument. It may also free the
  // button, so the guard stops SetEnabled from touching a destroyed object.
  if (fOnCheckEnabled) {
    TObjectGuard guard(this);
    fOnCheckEnabled(this, fField, enable);
    if (guard.Destroyed()) return;
  }
  SetEnabled(enable);
}

void TnpBlobEdit::CDActiveChangedBE(TMessage& message) {
  TCustomnpBtn::CDActiveChanged(message);
  // Only a message whose WParam is 0 re-checks the enabled state.
  if (message.WParam == 0) CheckEnabled();
}

void TnpBlobEdit::ValidClick() {
  if (fField == nullptr || fDataSet == nullptr) return;
  // A memo field whose AutoEdit lacks efMemo, or a graphic field whose AutoEdit lacks efGraphic,
  // falls through to EditBlob and is opened as EditBlobAs says.
  if (dynamic_cast<TMemoField*>(fField) != nullptr && fAutoEdit.Contains(efMemo))
    EditMemo();
  else if (dynamic_cast<TGraphicField*>(fField) != nullptr && fAutoEdit.Contains(efGraphic))
    EditGraphic();
  else
    EditBlob();
}

void TnpBlobEdit::EditBlob() {
  // With the default ebCustom and no OnCustomBlobEdit handler, a click does nothing.
  switch (fEditBlobAs) {
    case ebCustom: EditCustomBlob(); break;
    case ebMemo: EditMemo(); break;
    case ebGraphic: EditGraphic(); break;
  }
}

void TnpBlobEdit::EditMemo() {
  if (fField == nullptr || fDataSet == nullptr) return;
  TComponent* owner = EditorOwner();
  // An editor already owned by the same owner is brought forward instead of opening a second one.
  if (auto* editor = OwnedEditor<TkivafMemoFieldEdit>(owner)) {
    BringForward(editor);
    return;
  }
  // The new editor receives the control's help context, the ReadOnly flag and the popup style.
  ExeckivafMemoFieldEdit(owner, fDataSet, fField, HelpContext(), fReadOnly, fPopupFormStyle);
}

void TnpBlobEdit::EditGraphic() {
  if (fField == nullptr || fDataSet == nullptr) return;
  TComponent* owner = EditorOwner();
  if (auto* editor = OwnedEditor<TkivafGraphicFieldEdit>(owner)) {
    BringForward(editor);
    return;
  }
  ExeckivafGraphicFieldEdit(owner, fDataSet, fField, HelpContext(), fReadOnly, fPopupFormStyle);
}

void TnpBlobEdit::EditCustomBlob() {
  // Nothing happens without a handler, field and data set. The handler is given `form` as an out
  // argument, and the button does not use it afterwards.
  if (!fOnCustomBlobEdit || fField == nullptr || fDataSet == nullptr) return;
  TForm* form = nullptr;
  fOnCustomBlobEdit(this, EditorOwner(), fDataSet, fField, fPopupFormStyle, fReadOnly, HelpContext(), form);
}

}  // namespace kiv
