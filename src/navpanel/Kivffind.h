// Kivffind: the find and replace dialog of TnpFindReplace.
//
// A stay-on-top, modeless dialog built from its form resource
// (TKIVSFDBFINDREPLACE). It mirrors the button's texts and options into its
// controls, writes every change straight back into the button, and relays
// its clicks to the button, which owns the search. Closing it frees it; the
// button hears that and forgets it.
#pragma once

#include "foundation/Kivforms.h"

namespace plat {
class TLabel;
class TEdit;
class TCheckBox;
class TRadioGroup;
class TButton;
}  // namespace plat

namespace kiv {

class TnpFindReplace;

class TkivsfDBFindReplace : public TkivSystemForm {
  KIV_CLASS(TkivsfDBFindReplace, TkivSystemForm)
public:
  // The dialog of `button` (its owner), set up from the button's texts and
  // options and placed below the button's bottom-left corner; not yet shown.
  explicit TkivsfDBFindReplace(TnpFindReplace* button);

  TnpFindReplace* Button() const { return fButton; }
  // Whether the dialog shows its replace controls.
  bool ReplaceMode() const { return fReplaceMode; }
  // Switches the open dialog to replace mode (the button's Action stays).
  void SwitchToReplace();
  // Shows "Searching: <count>" at once when the label is shown.
  void ShowProgress(int32_t count);
  void StartProgress();
  void EndProgress();

  // Handlers bound by the form resource.
  void edtFindChange(plat::TObject* sender);
  void edtReplaceChange(plat::TObject* sender);
  void chkMatchCaseClick(plat::TObject* sender);
  void chkMatchWholeFieldClick(plat::TObject* sender);
  void chkSearchAllFieldsClick(plat::TObject* sender);
  void rgDirectionClick(plat::TObject* sender);
  void btnFindNextClick(plat::TObject* sender);
  void btnCloseClick(plat::TObject* sender);
  void btnReplaceClick(plat::TObject* sender);
  void btnReplaceAllClick(plat::TObject* sender);
  void btnHelpClick(plat::TObject* sender);
  void FormClose(plat::TObject* sender, plat::TCloseAction& action);

  plat::TLabel* lblFind = nullptr;
  plat::TEdit* edtFind = nullptr;
  plat::TLabel* lblReplace = nullptr;
  plat::TEdit* edtReplace = nullptr;
  plat::TCheckBox* chkMatchCase = nullptr;
  plat::TCheckBox* chkMatchWholeField = nullptr;
  plat::TCheckBox* chkSearchAllFields = nullptr;
  plat::TRadioGroup* rgDirection = nullptr;
  plat::TButton* btnFindNext = nullptr;
  plat::TButton* btnClose = nullptr;
  plat::TButton* btnReplace = nullptr;
  plat::TButton* btnReplaceAll = nullptr;
  plat::TButton* btnHelp = nullptr;
  plat::TLabel* lblSearching = nullptr;

private:
  void SetOption(int option, bool on);

  TnpFindReplace* fButton = nullptr;
  bool fReplaceMode = false;
  // Set while the constructor fills the controls, so their change handlers
  // do not write the same values back (nor set the text-changed flag).
  bool fLoading = true;
};

}  // namespace kiv
