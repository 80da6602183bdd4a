// TnpAutoForm: the base of the record view forms — construction on a data
// source, the state caption, the chained state-change handler and the modal
// run (see the design note of Kivnp.h).
#include <algorithm>
#include <vector>

#include "data/Kivutild.h"
#include "navpanel/Kivnp.h"
#include "platform/db/DataSet.h"

namespace kiv {

using plat::TComponent;
using plat::TDataSource;
using plat::TModalResult;
using plat::TObject;

KIV_IMPLEMENT_CLASS(TnpAutoForm)

namespace {

// The view forms whose state-change handler sits in a data source's chain.
std::vector<TnpAutoForm*>& InstalledForms() {
  static std::vector<TnpAutoForm*> forms;
  return forms;
}

// Runs the data source checks before the platform form is built.
TComponent* CheckedOwner(TComponent* owner, TDataSource* dataSource) {
  TnpAutoForm::CheckDataSource(dataSource);
  return owner;
}

}  // namespace

TnpAutoForm::TnpAutoForm(TComponent* owner, TCustomNavPanel* navPanel, TDataSource* dataSource,
                         TkivPopupFormStyle popupFormStyle, bool readOnly, bool modalAutoPost, int32_t helpContext,
                         const TnpAfterFormCreateEvent& afterFormCreate, const plat::TClassInfo& formClass,
                         TnpAutoFormCaptionStyle captionStyle)
    : TnpApplicationForm(CheckedOwner(owner, dataSource), formClass) {
  // The derived view forms call AfterFormCreate as their last step.
  (void)afterFormCreate;
  fPopupFormStyle = popupFormStyle;
  fDataSource = dataSource;
  dataSource->FreeNotification(this);
  plat::TDataSet* dataSet = dataSource->DataSet();
  fDataSetDesc = kivGetDataSetDesc(dataSet);
  fNavPanel = navPanel;
  if (navPanel != nullptr) navPanel->FreeNotification(this);
  fReadOnly = readOnly || kivDataSetReadOnly(dataSet);
  fModalAutoPost = modalAutoPost;
  SetHelpContext(helpContext);
  fCaptionStyle = captionStyle;
  ApplyCaptionStyle();
  switch (popupFormStyle) {
    case pfsNormal:
    case pfsModal: SetFormStyle(plat::fsNormal); break;
    case pfsMDIChild:
      // Not checked against the main form: showing the form without an MDI
      // main form raises the platform's error.
      SetFormStyle(plat::fsMDIChild);
      SetPosition(plat::poDefault);
      break;
    case pfsStayOnTop: SetFormStyle(plat::fsStayOnTop); break;
  }
  // Installed last, so nothing that can fail comes after it.
  fKeptStateChange = dataSource->OnStateChange();
  dataSource->SetOnStateChange(plat::TNotifyEvent(this, &TnpAutoForm::DataSourceStateChange));
  fStateHandlerInstalled = true;
  InstalledForms().push_back(this);
}

TnpAutoForm::~TnpAutoForm() {
  FinishDestruction();
  RemoveStateHandler();
}

void TnpAutoForm::BeforeDestruction() {
  RemoveStateHandler();
  TnpApplicationForm::BeforeDestruction();
}

void TnpAutoForm::RemoveStateHandler() {
  if (!fStateHandlerInstalled) return;
  fStateHandlerInstalled = false;
  auto& forms = InstalledForms();
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  const plat::TNotifyEvent mine(this, &TnpAutoForm::DataSourceStateChange);
  if (fDataSource != nullptr) {
    if (fDataSource->OnStateChange() == mine) {
      fDataSource->SetOnStateChange(fKeptStateChange);
    } else {
      // Another form's handler sits above this one: that form now calls
      // what this one called.
      for (TnpAutoForm* form : forms)
        if (form->fDataSource == fDataSource && form->fKeptStateChange == mine)
          form->fKeptStateChange = fKeptStateChange;
    }
  }
  fKeptStateChange = nullptr;
}

void TnpAutoForm::Notification(TComponent* component, plat::TOperation operation) {
  TnpApplicationForm::Notification(component, operation);
  if (operation != plat::opRemove || component == nullptr) return;
  if (component == fDataSource) {
    // The data source takes its handlers with it.
    fStateHandlerInstalled = false;
    auto& forms = InstalledForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    fKeptStateChange = nullptr;
    fDataSource = nullptr;
  }
  if (component == fNavPanel) fNavPanel = nullptr;
}

void TnpAutoForm::CheckDataSource(TDataSource* dataSource) {
  if (dataSource == nullptr) throw ENavPanelException("datasource is nil");
  if (dataSource->DataSet() == nullptr) throw ENavPanelException("dataset is nil");
  if (!dataSource->DataSet()->Active()) throw ENavPanelException("dataset inactive");
}

void TnpAutoForm::ValidateDataSource() { CheckDataSource(fDataSource); }

std::string TnpAutoForm::StateCaption() const {
  if (fDataSource == nullptr) return "Nil DataSource";
  switch (fDataSource->State()) {
    case plat::dsInactive: return fDataSetDesc + " - Inactive";
    case plat::dsBrowse: return fDataSetDesc + " - Browse";
    case plat::dsEdit: return fDataSetDesc + "- Edit";
    case plat::dsInsert: return fDataSetDesc + "- Insert";
    case plat::dsSetKey: return fDataSetDesc + "- Set Key";
    case plat::dsCalcFields: return fDataSetDesc + "- Calculating Fields";
    default: return fDataSetDesc;
  }
}

void TnpAutoForm::SetCaptionStyle(TnpAutoFormCaptionStyle value) {
  if (fCaptionStyle == value) return;
  fCaptionStyle = value;
  ApplyCaptionStyle();
}

void TnpAutoForm::ApplyCaptionStyle() {
  switch (fCaptionStyle) {
    case afcDataSetState: SetCaption(StateCaption()); break;
    case afcDataSet: SetCaption(fDataSetDesc); break;
    case afcNoChange: break;
  }
}

void TnpAutoForm::OnDataSourceStateChange(TObject* sender) {
  (void)sender;
  if (fCaptionStyle != afcDataSetState) return;
  SetCaption(StateCaption());
}

void TnpAutoForm::DataSourceStateChange(TObject* sender) {
  plat::TObjectGuard guard(this);
  OnDataSourceStateChange(sender);
  if (guard.Destroyed()) return;
  plat::TNotifyEvent kept = fKeptStateChange;
  if (kept) kept(sender);
}

TModalResult TnpAutoForm::ExecModal(const TnpAfterShowModalEvent& afterShowModal) {
  plat::TObjectGuard guard(this);
  TModalResult result = plat::mrNone;
  try {
    result = ShowModal();
    if (!guard.Destroyed() && afterShowModal) afterShowModal(this, result);
    if (!guard.Destroyed() && fModalAutoPost && !fReadOnly && fDataSource != nullptr &&
        fDataSource->DataSet() != nullptr) {
      plat::TDataSet* dataSet = fDataSource->DataSet();
      if (result == plat::mrOk && (dataSet->State() == plat::dsEdit || dataSet->State() == plat::dsInsert))
        dataSet->Post();
      else if (result == plat::mrCancel)
        dataSet->Cancel();
    }
  } catch (...) {
    if (!guard.Destroyed()) Release();
    throw;
  }
  if (!guard.Destroyed()) Release();
  return result;
}

}  // namespace kiv
