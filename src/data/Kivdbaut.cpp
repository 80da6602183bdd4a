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

void TCustomDBAutoEdit::SetPopupForm(TForm* form) {
  if (fPopupForm == form) return;
  if (fPopupForm != nullptr) fPopupForm->RemoveFreeNotification(this);
  fPopupForm = form;
  if (fPopupForm != nullptr) fPopupForm->FreeNotification(this);
}

void TCustomDBAutoEdit::Notification(TComponent* component, TOperation operation) {
  TDBEdit::Notification(component, operation);
  if (operation == opRemove && component == fPopupForm) fPopupForm = nullptr;
}

void TCustomDBAutoEdit::DblClick() {
  TObjectGuard guard(this);
  if (fPopupForm != nullptr) {
    // Still alive (a freed dialog has cleared the reference): bring it forward.
    fPopupForm->Show();
    if (guard.Destroyed()) return;
    if (fPopupForm != nullptr) fPopupForm->BringToFront();
  } else if (TField* field = Field()) {
    const TFieldType type = field->DataType();
    // The ordinary types end the double click here, without OnDblClick.
    if (type < ftAutoInc) return;
    TDataSet* dataSet = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    TForm* form = nullptr;
    bool launched = false;
    auto memo = [&] {
      form = ExeckivafMemoFieldEdit(this, dataSet, field, HelpContext(), ReadOnly(), fPopupFormStyle);
      launched = true;
    };
    auto graphic = [&] {
      form = ExeckivafGraphicFieldEdit(this, dataSet, field, HelpContext(), ReadOnly(), fPopupFormStyle);
      launched = true;
    };
    switch (type) {
      case ftBlob:
        if (fPopupAutoEdit.Contains(efBlob)) {
          switch (fPopupEditBlobAs) {
            case ebMemo: memo(); break;
            case ebGraphic: graphic(); break;
            case ebCustom:
              if (fOnCustomBlobEdit) {
                fOnCustomBlobEdit(this, this, dataSet, field, fPopupFormStyle, ReadOnly(), HelpContext(), form);
                launched = true;
              }
              break;
          }
        }
        break;
      case ftMemo:
        if (fPopupAutoEdit.Contains(efMemo)) memo();
        break;
      case ftGraphic:
        if (fPopupAutoEdit.Contains(efGraphic)) graphic();
        break;
      default: break;
    }
    if (guard.Destroyed()) return;
    if (launched) SetPopupForm(form);
  }
  TDBEdit::DblClick();
}

void TCustomDBAutoEdit::CMLostFocus(TMessage& message) {
  TObjectGuard guard(this);
  DispatchInherited(TCustomDBAutoEdit::StaticClass(), message);
  if (!guard.Destroyed()) Invalidate();
}

}  // namespace kiv

namespace kiv {

void KivdbautStartUp() { plat::RegisterClass(TDBAutoEdit::StaticClass()); }
void KivdbautShutDown() { plat::UnRegisterClass(TDBAutoEdit::StaticClass()); }

}  // namespace kiv
