// Kivdbaut: the auto-edit field, a data-aware single-line edit that opens a
// field editor dialog when it is double-clicked on a memo, graphic or blob
// field, and the vocabulary the field editor launchers share.
//
// Design note
// -----------
// * The edit owns the dialog it opened (the launchers make their owner the
//   dialog's owner) and keeps one reference to it. The reference is cleared
//   in Notification when the dialog is removed, which is how the edit learns
//   that a dialog it opened was closed and freed; a form the application's
//   OnCustomBlobEdit handler made (owned by anyone) is watched with a free
//   notification. Nothing compares addresses with the owned components, so a
//   new dialog that happens to reuse a freed one's address is never taken
//   for it.
// * A modal launch returns nullptr (the dialog was freed when it closed), so
//   a modal dialog is never kept as the popup form.
// * Ordinary field types (those before the auto-increment type) end the
//   double click at once: the edit runs no OnDblClick for them, as it always
//   has; every other type runs the inherited handling after the dialog step.
#pragma once

#include <cstdint>

#include "foundation/Kivforms.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/ui/Forms.h"

namespace kiv {

// Which field kinds open a dialog on double click (ordinals 0 to 2).
KIV_ENUM(TEditFieldOption, efMemo, efGraphic, efBlob)
using TEditFieldOptions = plat::TSet<TEditFieldOption>;
// How a field of the generic blob type is edited (ordinals 0 to 2).
KIV_ENUM(TEditBlobOption, ebCustom, ebMemo, ebGraphic)

// The application's own blob editor: it creates and shows its dialog and
// stores it in Form.
using TkivCustomFieldEditEvent =
    plat::TEvent<void(plat::TObject* Sender, plat::TComponent* Owner, plat::TDataSet* Dataset, plat::TField* Field,
                      TkivPopupFormStyle PopupFormStyle, bool ReadOnly, int32_t HelpContext, plat::TForm*& Form)>;

// One double click on a field of an editor host (the auto-edit, an editor
// of the edit window): what to open and for whom.
struct TFieldEditLaunch {
  plat::TObject* Sender = nullptr;    // passed to OnCustomBlobEdit
  plat::TComponent* Owner = nullptr;  // owns a modeless dialog
  plat::TDataSet* DataSet = nullptr;
  plat::TField* Field = nullptr;
  int32_t HelpContext = 0;
  bool ReadOnly = false;
  TkivPopupFormStyle Style = pfsNormal;
  TEditFieldOptions Options;
  TEditBlobOption BlobAs = ebMemo;
  TkivCustomFieldEditEvent OnCustomBlobEdit;
};

// Opens the field editor the field's type and the options call for: the
// memo editor, the graphic editor or the application's blob editor. True
// when one was launched; `form` is then the dialog to watch (nullptr after
// a modal launch, whose dialog is gone). The ordinary types open nothing.
bool kivLaunchFieldEditor(const TFieldEditLaunch& launch, plat::TForm*& form);

class TCustomDBAutoEdit : public plat::TDBEdit {
  KIV_CLASS(TCustomDBAutoEdit, plat::TDBEdit)
public:
  explicit TCustomDBAutoEdit(plat::TComponent* owner);

  TEditFieldOptions PopupAutoEdit() const { return fPopupAutoEdit; }
  void SetPopupAutoEdit(TEditFieldOptions value) { fPopupAutoEdit = value; }
  TEditBlobOption PopupEditBlobAs() const { return fPopupEditBlobAs; }
  void SetPopupEditBlobAs(TEditBlobOption value) { fPopupEditBlobAs = value; }
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  void SetPopupFormStyle(TkivPopupFormStyle value) { fPopupFormStyle = value; }
  // The dialog opened last while it is alive, else nullptr.
  plat::TForm* PopupForm() const { return fPopupForm; }

  TkivCustomFieldEditEvent OnCustomBlobEdit() const { return fOnCustomBlobEdit; }
  void SetOnCustomBlobEdit(TkivCustomFieldEditEvent value) { fOnCustomBlobEdit = std::move(value); }

protected:
  void DblClick() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CMLostFocus(plat::TMessage& message);

private:
  // Remembers `form` (nullptr: none) and watches it being freed.
  void SetPopupForm(plat::TForm* form);

  TkivCustomFieldEditEvent fOnCustomBlobEdit;
  plat::TForm* fPopupForm = nullptr;
  TEditFieldOptions fPopupAutoEdit{efMemo, efGraphic};
  TEditBlobOption fPopupEditBlobAs = ebCustom;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
};

// The published form.
class TDBAutoEdit : public TCustomDBAutoEdit {
  KIV_CLASS(TDBAutoEdit, TCustomDBAutoEdit)
public:
  explicit TDBAutoEdit(plat::TComponent* owner) : TCustomDBAutoEdit(owner) {}
};

}  // namespace kiv
