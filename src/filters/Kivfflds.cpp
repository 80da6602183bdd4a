// Kivfflds: the modal filter dialog on a dataset and its entry routine.
#include "filters/Kivfflds.h"

#include <memory>

#include "filters/Kivfiltr.h"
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

// Registers the dialog class with no handler methods of its own; how the dialog ends is read only
// from the result of ShowModal in ExeckivafDatasetFilter.
KIV_IMPLEMENT_CLASS(TkivafDatasetFilter)

TkivafDatasetFilter::TkivafDatasetFilter(TComponent* owner) : TkivafCustomFilter(owner, StaticClass()) {
  // Binds the fields to the form's OK and Cancel buttons by name, so they stay nullptr until the
  // constructor has run.
  BindComponent(OKBtn, "OKBtn");
  BindComponent(CancelBtn, "CancelBtn");
}

// Tells the base dialog which controls form the bottom row, in this order: Help, Cancel, OK.
std::vector<TControl*> TkivafDatasetFilter::BottomButtons() const { return {HelpBtn, CancelBtn, OKBtn}; }

bool ExeckivafDatasetFilter(TDataSet* dataSet, std::string& expression, bool& caseInsensitive, bool& partialCompare,
                            bool showHelp, uint16_t helpContext) {
  // Raises before any dialog is built, so a dataset with nothing to filter leaves no form behind.
  kivCheckFilterDataSet(dataSet);
  // The unique_ptr frees the dialog on every return and on any exception raised while it is set up
  // or shown.
  auto dialog = std::make_unique<TkivafDatasetFilter>(nullptr);
  kivAdoptFilterDialog(Application, dialog.get());
  dialog->SetUpFor(dataSet, showHelp, helpContext);
  dialog->chkCaseInsens->SetChecked(caseInsensitive);
  dialog->chkPartial->SetChecked(partialCompare);
  dialog->memExpr->SetText(expression);
  // Any result other than mrOk returns false and leaves all three in/out arguments untouched.
  if (dialog->ShowModal() != mrOk) return false;
  expression = dialog->memExpr->Text();
  caseInsensitive = dialog->chkCaseInsens->Checked();
  partialCompare = dialog->chkPartial->Checked();
  return true;
}

}  // namespace kiv
