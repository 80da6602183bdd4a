// Kivffltr: the filter dialog on a TDBFilter and its entry routine.
#include "filters/Kivffltr.h"

#include <memory>

#include "filters/Kivfiltr.h"
#include "platform/db/BDEDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdMemo.h"
#include "platform/ui/Application.h"

namespace kiv {

using namespace plat;

// Publishes the handlers by name so the form resource can bind its events to them.
KIV_BEGIN_CLASS(TkivafFilter)
  b.Method("memExprChange", &TkivafFilter::memExprChange);
  b.Method("chkOptionClick", &TkivafFilter::chkOptionClick);
  b.Method("btnSetFilterClick", &TkivafFilter::btnSetFilterClick);
  b.Method("btnActivateClick", &TkivafFilter::btnActivateClick);
  b.Method("btnDeActivateClick", &TkivafFilter::btnDeActivateClick);
  b.Method("CloseBtnClick", &TkivafFilter::CloseBtnClick);
  b.Method("FormClose", &TkivafFilter::FormClose);
KIV_END_CLASS

TkivafFilter::TkivafFilter(TComponent* owner) : TkivafCustomFilter(owner, StaticClass()) {
  BindComponent(btnSetFilter, "btnSetFilter");
  BindComponent(btnActivate, "btnActivate");
  BindComponent(btnDeActivate, "btnDeActivate");
  BindComponent(CloseBtn, "CloseBtn");
}

// Only Help and Close sit at the bottom: the filter is changed by Set Filter and the activation
// buttons, not by an OK result.
std::vector<TControl*> TkivafFilter::BottomButtons() const { return {HelpBtn, CloseBtn}; }

void TkivafFilter::Notification(TComponent* component, TOperation operation) {
  TkivafCustomFilter::Notification(component, operation);
  // The pointer is cleared before anything else, so no later handler or UpdateButtons reaches the
  // freed filter; Release is skipped when the dialog is already being destroyed.
  if (operation == opRemove && component != nullptr && component == fFilter) {
    // The dialog has nothing left to edit.
    fFilter = nullptr;
    if (!Destroyed()) Release();
  }
}

void TkivafFilter::UpdateButtons() {
  // Exactly one of the two buttons is enabled; with no filter Activate stays enabled, and its
  // handler then returns at once.
  bool active = fFilter != nullptr && fFilter->Active();
  btnActivate->SetEnabled(!active);
  btnDeActivate->SetEnabled(active);
}

// Any edit marks the memo and options as not yet given to the filter, so btnActivateClick applies
// them before switching on.
void TkivafFilter::memExprChange(TObject*) { fModified = true; }

void TkivafFilter::chkOptionClick(TObject*) { fModified = true; }

void TkivafFilter::btnSetFilterClick(TObject*) {
  if (fFilter == nullptr) return;
  // An empty memo first gets an expression from the add-expression handler; if it is still empty,
  // nothing is set and only the buttons are refreshed.
  if (memExpr->Text().empty()) btnAddExprClick(btnAddExpr);
  if (!memExpr->Text().empty()) {
    // The text first: options set while the filter still holds an invalid
    // expression would re-prepare that one and fail before the new text
    // could replace it.
    fFilter->SetFilter(memExpr->Text());
    // Each option is changed on the filter's current set and written back on its own, so the other
    // flags in FilterOptions are kept; the set is read again before the second write because the
    // first write may re-prepare the filter.
    TFilterOptions options = fFilter->FilterOptions();
    if (chkCaseInsens->Checked())
      options.Include(foCaseInsensitive);
    else
      options.Exclude(foCaseInsensitive);
    fFilter->SetFilterOptions(options);
    options = fFilter->FilterOptions();
    // The checkbox means partial compare and the flag means the opposite: checked excludes
    // foNoPartialCompare.
    if (chkPartial->Checked())
      options.Exclude(foNoPartialCompare);
    else
      options.Include(foNoPartialCompare);
    fFilter->SetFilterOptions(options);
    // Cleared only when the memo text actually reached the filter.
    fModified = false;
  }
  UpdateButtons();
}

void TkivafFilter::btnActivateClick(TObject*) {
  if (fFilter == nullptr) return;
  if (fFilter->Filter().empty() || fModified) btnSetFilterClick(btnSetFilter);
  // fFilter is tested again because applying the text runs filter code in between; an empty filter
  // is never switched on.
  if (fFilter != nullptr && !fFilter->Filter().empty()) {
    fFilter->SetActive(true);
    UpdateButtons();
  }
}

void TkivafFilter::btnDeActivateClick(TObject*) {
  if (fFilter == nullptr) return;
  fFilter->SetActive(false);
  UpdateButtons();
}

void TkivafFilter::CloseBtnClick(TObject*) {
  // Shown modally the button's modal result (OK) ends the dialog.
  if (!FormState().Contains(fsModal)) Close();
}

void TkivafFilter::FormClose(TObject*, TCloseAction& action) { action = caFree; }

TkivafFilter* TkivafFilter::CreateFor(TComponent* owner, TDBFilter* filter, bool showHelp, uint16_t helpContext) {
  // The checks run in order (no filter, no data source, then the dataset check), all before a
  // dialog exists.
  if (filter == nullptr) throw EInvalidFilterOperation("Cannot edit filter.  Filter is nil");
  TDataSource* source = filter->DataSource();
  if (source == nullptr) throw EInvalidFilterOperation("Cannot edit filter. DataSource unavailable");
  TDataSet* dataSet = source->DataSet();
  kivCheckFilterDataSet(dataSet);
  // The unique_ptr frees the dialog if any setup step throws; release hands it to the caller only
  // at the end.
  auto dialog = std::make_unique<TkivafFilter>(nullptr);
  kivAdoptFilterDialog(owner, dialog.get());
  dialog->SetUpFor(dataSet, showHelp, helpContext);
  dialog->chkCaseInsens->SetChecked(filter->FilterOptions().Contains(foCaseInsensitive));
  dialog->chkPartial->SetChecked(!filter->FilterOptions().Contains(foNoPartialCompare));
  dialog->memExpr->SetText(filter->Filter());
  // The filter is attached and fModified is reset only after the memo and checkboxes are filled,
  // so whatever their setters fired does not count as an edit.
  dialog->fFilter = filter;
  // With the free notification, Notification clears fFilter and releases the dialog if the filter
  // is freed first.
  filter->FreeNotification(dialog.get());
  dialog->fModified = false;
  dialog->UpdateButtons();
  return dialog.release();
}

void ExeckivafFilter(TComponent* owner, TDBFilter* filter, bool modal, bool showHelp, uint16_t helpContext) {
  // If Show throws, the unique_ptr still frees the dialog; it is released only after Show returns.
  std::unique_ptr<TkivafFilter> dialog(TkivafFilter::CreateFor(owner, filter, showHelp, helpContext));
  if (modal) {
    dialog->ShowModal();
    return;  // the dialog goes here
  }
  dialog->Show();
  dialog.release();  // frees itself when closed (or with its owner)
}

}  // namespace kiv
