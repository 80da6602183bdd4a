// Kivdbaut: the auto-edit field. Its double click picks the field editor for
// the field's type (the memo and graphic editors of Kivfdbme and Kivfdbim,
// or the application's own for blobs) and keeps the dialog it opened, so a
// second double click brings that dialog forward.
#include "data/Kivdbaut.h"

#include "data/Kivfdbim.h"
#include "data/Kivfdbme.h"
#include "platform/core/TypeInfo.h"
#include "platform/ui/Messages.h"

namespace kiv {

using namespace plat;

// The declared defaults equal the values the constructor and the member initializers leave in the
// fields: memo and graphic fields open a dialog, a blob goes to the application's handler, and the
// dialog is shown in the normal style.
KIV_BEGIN_CLASS(TCustomDBAutoEdit)
  using C = TCustomDBAutoEdit;
  b.Declare("PopupAutoEdit", &C::PopupAutoEdit, &C::SetPopupAutoEdit).Default(TEditFieldOptions{efMemo, efGraphic});
  b.Declare("PopupEditBlobAs", &C::PopupEditBlobAs, &C::SetPopupEditBlobAs).Default(ebCustom);
  b.Declare("PopupFormStyle", &C::PopupFormStyle, &C::SetPopupFormStyle).Default(pfsNormal);
  b.Declare("OnCustomBlobEdit", &C::OnCustomBlobEdit, &C::SetOnCustomBlobEdit);
  b.Message(CM_LOSTFOCUS, &C::CMLostFocus);
KIV_END_CLASS

KIV_BEGIN_CLASS(TDBAutoEdit)
  for (const char* name : {"PopupAutoEdit", "PopupEditBlobAs", "PopupFormStyle", "OnCustomBlobEdit"}) b.Publish(name);
KIV_END_CLASS

TCustomDBAutoEdit::TCustomDBAutoEdit(TComponent* owner) : TDBEdit(owner) {
  fPopupAutoEdit = {efMemo, efGraphic};
  fPopupFormStyle = pfsNormal;
}

// `form` is cleared first, so every false return leaves it nullptr. For example, a memo field with
// efMemo in Options opens the memo editor and returns true, while a blob field without efBlob
// returns false and opens nothing.
bool kivLaunchFieldEditor(const TFieldEditLaunch& l, TForm*& form) {
  form = nullptr;
  if (l.Field == nullptr) return false;
  // Both lambdas store what the launcher returns (nullptr after a modal launch) and report a
  // launch either way.
  auto memo = [&] {
    form = ExeckivafMemoFieldEdit(l.Owner, l.DataSet, l.Field, l.HelpContext, l.ReadOnly, l.Style);
    return true;
  };
  auto graphic = [&] {
    form = ExeckivafGraphicFieldEdit(l.Owner, l.DataSet, l.Field, l.HelpContext, l.ReadOnly, l.Style);
    return true;
  };
  switch (l.Field->DataType()) {
    case ftBlob:
      // The default options hold no efBlob, so by default a blob field opens nothing, whatever
      // BlobAs says.
      if (!l.Options.Contains(efBlob)) return false;
      switch (l.BlobAs) {
        case ebMemo: return memo();
        case ebGraphic: return graphic();
        case ebCustom:
          // Without a handler nothing is launched; with one, the launch counts whatever the
          // handler leaves in `form`.
          if (!l.OnCustomBlobEdit) return false;
          l.OnCustomBlobEdit(l.Sender, l.Owner, l.DataSet, l.Field, l.Style, l.ReadOnly, l.HelpContext, form);
          return true;
      }
      // Reached only for a BlobAs value outside the three handled above.
      return false;
    // The && short-circuits, so the editor is built only when the option is set.
    case ftMemo: return l.Options.Contains(efMemo) && memo();
    case ftGraphic: return l.Options.Contains(efGraphic) && graphic();
    default: return false;
  }
}

// Setting the same form does nothing. Otherwise the old form stops notifying this edit before the
// new one starts, so only the kept form can clear the reference.
void TCustomDBAutoEdit::SetPopupForm(TForm* form) {
  if (fPopupForm == form) return;
  if (fPopupForm != nullptr) fPopupForm->RemoveFreeNotification(this);
  fPopupForm = form;
  if (fPopupForm != nullptr) fPopupForm->FreeNotification(this);
}

void TCustomDBAutoEdit::Notification(TComponent* component, TOperation operation) {
  TDBEdit::Notification(component, operation);
  // Dropping the reference when the dialog is freed is what lets DblClick tell a live dialog from
  // a gone one.
  if (operation == opRemove && component == fPopupForm) fPopupForm = nullptr;
}

void TCustomDBAutoEdit::DblClick() {
  // Show, the launchers and the handler may run code that frees this edit, so each Destroyed check
  // returns before any member is touched.
  TObjectGuard guard(this);
  if (fPopupForm != nullptr) {
    // Still alive (a freed dialog has cleared the reference): bring it forward.
    fPopupForm->Show();
    if (guard.Destroyed()) return;
    // Checked again because showing the dialog may have led to its removal, and Notification then
    // cleared the reference.
    if (fPopupForm != nullptr) fPopupForm->BringToFront();
  } else if (TField* field = Field()) {
    const TFieldType type = field->DataType();
    // The ordinary types end the double click here, without OnDblClick.
    if (type < ftAutoInc) return;
    // With no data source the editors get a null data set.
    TDataSet* dataSet = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    TForm* form = nullptr;
    // The edit is both Sender and Owner, so it owns a modeless dialog it opened and hears when
    // that dialog is removed.
    bool launched = kivLaunchFieldEditor({this, this, dataSet, field, HelpContext(), ReadOnly(), fPopupFormStyle,
                                          fPopupAutoEdit, fPopupEditBlobAs, fOnCustomBlobEdit},
                                         form);
    if (guard.Destroyed()) return;
    // After a modal launch `form` is nullptr, so nothing is kept.
    if (launched) SetPopupForm(form);
  }
  // Runs after the dialog step, also when an existing dialog was only brought forward.
  TDBEdit::DblClick();
}

// Runs the inherited handling first, then repaints the edit, unless that handling destroyed it.
void TCustomDBAutoEdit::CMLostFocus(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TCustomDBAutoEdit::StaticClass(), message);
  if (!guard.Destroyed()) Invalidate();
}

}  // namespace kiv

namespace kiv {

// Registers the published class by its class info; shutdown unregisters the same class.
void KivdbautStartUp() { plat::RegisterClass(TDBAutoEdit::StaticClass()); }
void KivdbautShutDown() { plat::UnRegisterClass(TDBAutoEdit::StaticClass()); }

}  // namespace kiv
