// Kivnpedt: the find and replace button, the blob edit button and the
// data-source edit button of the navigation panel.
//
// Design note
// -----------
// * The button owns the search; its dialog (TkivsfDBFindReplace, Kivffind.h)
//   only relays texts, options and clicks. The button owns the dialog and
//   hears when it is freed, so it never holds a freed dialog.
// * Find, Replace and ReplaceAll act only while the button's enable rule
//   holds at that moment (dataset open and not empty, an active field of a
//   searchable type). The dialog can stay open over a dataset that was closed
//   or a field that went away; a click there does nothing and returns False
//   (ReplaceAll 0) instead of searching a missing field.
// * The fields that follow the start field in the start record are tested
//   once, before the first move; the records visited later are tested in
//   full, so testing them again would find nothing new.
// * The dataset's controls are disabled for the search and enabled again
//   exactly once on every path: FocusField enables them early (so the found
//   field shows) and the end of the search does not enable them a second
//   time. The bookmark taken at the start is freed on every path, errors of
//   the dataset (a refused Edit or Post) included; those pass to the caller.
// * Find and replace texts are plain text: a "%s" in the find text shows
//   literally in the not-found warning.
// * A box closed without a choice counts as No: the search stops silently.
// * The blob edit button opens the memo and graphic editors through their
//   launchers (Kivfdbme, Kivfdbim). Their owner is the focused data-aware
//   control (the notifier's ActiveControl, which the notifier forgets when
//   it is freed); with no such control the button itself owns them, so an
//   editor never waits for an owner that does not exist. A second click
//   brings the editor the owner already has forward instead of opening
//   another.
// * The data-source edit button finds an application view by the class
//   name "T" + FormName among the classes registered with RegisterAutoForm
//   (the class registry plus the view's builder); the four library views are
//   registered that way too. A view form in the class registry without a
//   builder is refused with an error that says so, as C++ cannot build it
//   from its class alone. A view the button built for a modal run never
//   outlives the click: when its modal run raises, it is freed before the
//   error passes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "data/Kivdbaut.h"
#include "foundation/Kivforms.h"
#include "navpanel/Kivnp.h"
#include "navpanel/Kivnpbtn.h"
#include "platform/core/Set.h"

namespace plat {
struct TBookmarkData;
}

namespace kiv {

class TkivsfDBFindReplace;

KIV_ENUM(TnpFindAction, nfaFind, nfaReplace)
KIV_ENUM(TnpFindOption, nfrMatchCase, nfrWholeField, nfrAllFields, nfrDown, nfrHideMatchCase, nfrHideWholeField,
         nfrHideAllFields, nfrHideUpDown, nfrDisableMatchCase, nfrDisableWholeField, nfrDisableAllFields,
         nfrDisableUpDown, nfrShowHelp, nfrShowProgress, nfrFocusField)
using TnpFindOptions = plat::TSet<TnpFindOption>;
KIV_ENUM(TnpReplaceOption, nfrShowReplace, nfrShowReplaceAll, nfrReplacePost, nfrReplaceFindNext)
using TnpReplaceOptions = plat::TSet<TnpReplaceOption>;

// Whether a field of this type can be searched: the platform types 1 to 12
// (string to bytes); never memo, graphic or other blob fields.
bool npSearchableFieldType(plat::TField* field);

class TnpFindReplace : public TnpActiveFieldBtn {
  KIV_CLASS(TnpFindReplace, TnpActiveFieldBtn)
public:
  explicit TnpFindReplace(plat::TComponent* owner);
  ~TnpFindReplace() override;

  TnpFindAction Action() const { return fAction; }
  void SetAction(TnpFindAction value) { fAction = value; }
  const std::string& FindText() const { return fFindText; }
  // A different value also sets the text-changed flag.
  void SetFindText(const std::string& value);
  const std::string& ReplaceText() const { return fReplaceText; }
  void SetReplaceText(const std::string& value) { fReplaceText = value; }
  TnpFindOptions OptionsFind() const { return fOptionsFind; }
  void SetOptionsFind(TnpFindOptions value) { fOptionsFind = value; }
  TnpReplaceOptions OptionsReplace() const { return fOptionsReplace; }
  // Finding on after a replacement implies posting it: nfrReplaceFindNext
  // brings nfrReplacePost.
  void SetOptionsReplace(TnpReplaceOptions value);
  TnpFieldEvent OnFind() const { return fOnFind; }
  void SetOnFind(TnpFieldEvent value) { fOnFind = std::move(value); }
  TnpFieldEvent OnReplace() const { return fOnReplace; }
  void SetOnReplace(TnpFieldEvent value) { fOnReplace = std::move(value); }

  // Whether the next Find tests the current record's field first.
  bool TextChanged() const { return fTextChanged; }
  // The open dialog, nullptr when there is none.
  TkivsfDBFindReplace* Dialog() const { return fDialog; }
  // The records visited by the last search operation.
  int32_t ProgressCount() const { return fProgress; }

  void CheckEnabled() override;
  // Searches on and goes to the record found; whether something was found.
  virtual bool DoFindNext(plat::TBookmarkData*& bookmark, plat::TField*& field, bool& aborted, bool modifiableOnly,
                          bool includeStart);
  // Shows `field` in the control that displays it, the found text selected.
  virtual void FocusField(plat::TField* field);
  // Whether `field` of the current record holds the find text.
  virtual bool MatchField(plat::TField* field, bool modifiableOnly);
  // Closes the dialog when it is open.
  virtual void Close();
  virtual bool Find();
  virtual bool Replace();
  // The number of replacements.
  virtual int32_t ReplaceAll();

protected:
  void ValidClick() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void CDActiveChangedFR(plat::TMessage& message);
  void CDDataSetScrolledFR(plat::TMessage& message);

private:
  friend class TFindScope;
  bool EnableRule() const;
  void ProgressTick();
  void StartProgress();
  void EndProgress();
  void NotFound();
  void ReplaceIn(plat::TField* field);
  void ReleaseControls();

  TnpFindAction fAction = nfaFind;
  std::string fFindText;
  bool fTextChanged = false;
  TkivsfDBFindReplace* fDialog = nullptr;
  TnpFieldEvent fOnFind;
  TnpFieldEvent fOnReplace;
  TnpFindOptions fOptionsFind;
  TnpReplaceOptions fOptionsReplace;
  std::string fReplaceText;
  // Only compared, never used: the dataset of the previous CheckEnabled.
  const void* fLastDataSet = nullptr;
  int32_t fProgress = 0;
  // The dataset whose controls the running search disabled (nullptr once
  // they are enabled again).
  plat::TDataSet* fDisabled = nullptr;
};

// Opens the editor of the blob field that has the focus: memo, graphic or
// the application's own.
class TnpBlobEdit : public TnpActiveFieldBtn {
  KIV_CLASS(TnpBlobEdit, TnpActiveFieldBtn)
public:
  explicit TnpBlobEdit(plat::TComponent* owner);

  TEditFieldOptions AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(TEditFieldOptions value);
  TEditBlobOption EditBlobAs() const { return fEditBlobAs; }
  void SetEditBlobAs(TEditBlobOption value) { fEditBlobAs = value; }
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  void SetPopupFormStyle(TkivPopupFormStyle value) { fPopupFormStyle = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  TFieldCheckEnabledEvent OnCheckEnabled() const { return fOnCheckEnabled; }
  void SetOnCheckEnabled(TFieldCheckEnabledEvent value);
  TkivCustomFieldEditEvent OnCustomBlobEdit() const { return fOnCustomBlobEdit; }
  void SetOnCustomBlobEdit(TkivCustomFieldEditEvent value) { fOnCustomBlobEdit = std::move(value); }

  // The panel's data source when the button sits on a navigation panel.
  plat::TDataSource* DataSource() const;
  // The owner of the editors the button opens: the focused data-aware
  // control, else the button.
  // The editors act on the field the button follows; with none they do
  // nothing.
  plat::TComponent* EditorOwner();

  void CheckEnabled() override;
  virtual void EditBlob();
  virtual void EditCustomBlob();
  virtual void EditGraphic();
  virtual void EditMemo();

protected:
  void ValidClick() override;
  void CDActiveChangedBE(plat::TMessage& message);

private:
  TEditFieldOptions fAutoEdit;
  TEditBlobOption fEditBlobAs = ebCustom;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
  bool fReadOnly = false;
  TFieldCheckEnabledEvent fOnCheckEnabled;
  TkivCustomFieldEditEvent fOnCustomBlobEdit;
};

// Builds an application view form: the arguments of TnpAutoForm's
// constructor after the form class.
using TnpAutoFormFactory =
    std::function<TnpAutoForm*(plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                               TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost,
                               int32_t helpContext, const TnpAfterFormCreateEvent& afterFormCreate)>;
// Registers `formClass` with the class registry and its builder, so that a
// data-source edit button can open it by FormName.
void RegisterAutoFormClass(const plat::TClassInfo& formClass, TnpAutoFormFactory factory);
void UnRegisterAutoFormClass(const plat::TClassInfo& formClass);
template <class F>
void RegisterAutoForm() {
  RegisterAutoFormClass(F::StaticClass(),
                        [](plat::TComponent* owner, TCustomNavPanel* navPanel, plat::TDataSource* dataSource,
                           TkivPopupFormStyle style, bool readOnly, bool modalAutoPost, int32_t helpContext,
                           const TnpAfterFormCreateEvent& afterFormCreate) -> TnpAutoForm* {
                          return new F(owner, navPanel, dataSource, style, readOnly, modalAutoPost, helpContext,
                                       afterFormCreate);
                        });
}

// The picture button that opens a view of a data source. It takes no part in
// the panel's broadcasts.
class TnpCustomDataSourceEdit : public TPicSpeedBtn {
  KIV_CLASS(TnpCustomDataSourceEdit, TPicSpeedBtn)
public:
  explicit TnpCustomDataSourceEdit(plat::TComponent* owner);
  ~TnpCustomDataSourceEdit() override;

  TnpAfterFormCreateEvent AfterFormCreate() const { return fAfterFormCreate; }
  void SetAfterFormCreate(TnpAfterFormCreateEvent value) { fAfterFormCreate = std::move(value); }
  TnpAfterShowModalEvent AfterShowModal() const { return fAfterShowModal; }
  void SetAfterShowModal(TnpAfterShowModalEvent value) { fAfterShowModal = std::move(value); }
  TCancelEvent BeforeShowForm() const { return fBeforeShowForm; }
  void SetBeforeShowForm(TCancelEvent value) { fBeforeShowForm = std::move(value); }
  plat::TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(plat::TDataSource* value);
  const std::string& FormName() const { return fFormName; }
  void SetFormName(const std::string& value) { fFormName = value; }
  TnpDataView DataView() const { return fDataView; }
  // Only the record view is shown modally: another view resets pfsModal.
  void SetDataView(TnpDataView value);
  TnpModalFormAction ModalAction() const { return fModalAction; }
  // mfaNone makes the view read-only, any other action writable.
  void SetModalAction(TnpModalFormAction value);
  bool ModalAutoPost() const { return fModalAutoPost; }
  void SetModalAutoPost(bool value) { fModalAutoPost = value; }
  TkivPopupFormStyle PopupFormStyle() const { return fPopupFormStyle; }
  void SetPopupFormStyle(TkivPopupFormStyle value) { fPopupFormStyle = value; }
  bool ReadOnly() const { return fReadOnly; }
  // True also clears the modal action.
  void SetReadOnly(bool value);
  int32_t ModalResult() const { return fModalResult; }

  // Whether the view last opened modelessly still exists.
  bool FormExists() const;
  TnpAutoForm* Form();

  void SetParent(plat::TWinControl* parent) override;
  virtual void ShowForm();
  virtual void ShowCustomForm();
  virtual void ShowDefaultForm();

protected:
  void ValidClick() override { ShowForm(); }
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

private:
  TNavPanel* Panel() const;

  TnpAfterFormCreateEvent fAfterFormCreate;
  TnpAfterShowModalEvent fAfterShowModal;
  TCancelEvent fBeforeShowForm;
  plat::TDataSource* fDataSource = nullptr;
  TnpAutoForm* fForm = nullptr;
  std::string fFormName;
  TnpDataView fDataView = npvGrid;
  TnpModalFormAction fModalAction = mfaNone;
  bool fModalAutoPost = true;
  int32_t fModalResult = 0;
  TkivPopupFormStyle fPopupFormStyle = pfsNormal;
  bool fReadOnly = false;
};

class TnpDataSourceEdit : public TnpCustomDataSourceEdit {
  KIV_CLASS(TnpDataSourceEdit, TnpCustomDataSourceEdit)
public:
  using TnpCustomDataSourceEdit::TnpCustomDataSourceEdit;
};

void KivnpedtStartUp();
void KivnpedtShutDown();

}  // namespace kiv
