// Kivffltr: the filter dialog that edits a TDBFilter in place.
//
// The person builds or types the expression, sets it on the filter ("Set
// Filter") and switches the filter on and off while the dialog is open;
// closing the dialog frees it. Opened by ExeckivafFilter (TDBFilter::Edit
// uses it), modally or not.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/Kivfcond.h"

namespace kiv {

class TDBFilter;

class TkivafFilter : public TkivafCustomFilter {
  KIV_CLASS(TkivafFilter, TkivafCustomFilter)
public:
  explicit TkivafFilter(plat::TComponent* owner);
  // The dialog on `filter`, set up as ExeckivafFilter shows it but not yet
  // shown (raises as ExeckivafFilter does). Closing a shown dialog frees it.
  static TkivafFilter* CreateFor(plat::TComponent* owner, TDBFilter* filter, bool showHelp, uint16_t helpContext);

  // The filter the dialog edits (nullptr once it was freed).
  TDBFilter* EditedFilter() const { return fFilter; }
  // Whether the memo or an option changed since the filter last took them.
  bool ExpressionModified() const { return fModified; }

  // Handlers bound by the form resource.
  void memExprChange(plat::TObject* sender);
  void chkOptionClick(plat::TObject* sender);
  void btnSetFilterClick(plat::TObject* sender);
  void btnActivateClick(plat::TObject* sender);
  void btnDeActivateClick(plat::TObject* sender);
  void CloseBtnClick(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);

  plat::TButton* btnSetFilter = nullptr;
  plat::TButton* btnActivate = nullptr;
  plat::TButton* btnDeActivate = nullptr;
  plat::TBitBtn* CloseBtn = nullptr;

protected:
  std::vector<plat::TControl*> BottomButtons() const override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

private:
  void UpdateButtons();

  TDBFilter* fFilter = nullptr;
  bool fModified = false;
};

// Opens the filter dialog on `filter` (owned by `owner`), modally or not;
// the dialog applies its changes to the filter itself. Raises
// EInvalidFilterOperation when the filter has nothing that can be edited.
void ExeckivafFilter(plat::TComponent* owner, TDBFilter* filter, bool modal, bool showHelp, uint16_t helpContext);

}  // namespace kiv
