// Kivffind: the find and replace dialog; it relays to its button.
#include "navpanel/Kivffind.h"

#include "data/Kivutild.h"
#include "navpanel/Kivnpedt.h"
#include "platform/db/Fields.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"

namespace kiv {

using namespace plat;

namespace {
// btnReplaceClick tells the two modes apart by this caption. Once SwitchToReplace has set it, a
// click replaces; while the button shows any other caption, a click first switches the dialog to
// replace mode.
const char* const kReplaceCaption = "&Replace";
const char* const kReplaceMoreCaption = "&Replace...";
}  // namespace

// Registers each event handler under its own name, so that it can be found by that name.
KIV_BEGIN_CLASS(TkivsfDBFindReplace)
  using C = TkivsfDBFindReplace;
  b.Method("edtFindChange", &C::edtFindChange);
  b.Method("edtReplaceChange", &C::edtReplaceChange);
  b.Method("chkMatchCaseClick", &C::chkMatchCaseClick);
  b.Method("chkMatchWholeFieldClick", &C::chkMatchWholeFieldClick);
  b.Method("chkSearchAllFieldsClick", &C::chkSearchAllFieldsClick);
  b.Method("rgDirectionClick", &C::rgDirectionClick);
  b.Method("btnFindNextClick", &C::btnFindNextClick);
  b.Method("btnCloseClick", &C::btnCloseClick);
  b.Method("btnReplaceClick", &C::btnReplaceClick);
  b.Method("btnReplaceAllClick", &C::btnReplaceAllClick);
  b.Method("btnHelpClick", &C::btnHelpClick);
  b.Method("FormClose", &C::FormClose);
KIV_END_CLASS

TkivsfDBFindReplace::TkivsfDBFindReplace(TnpFindReplace* button)
    : TkivSystemForm(button, StaticClass()), fButton(button) {
  // Each control field is bound to its form component by name. The setup below dereferences every
  // one of them, so binding has to come first.
  BindComponent(lblFind, "lblFind");
  BindComponent(edtFind, "edtFind");
  BindComponent(lblReplace, "lblReplace");
  BindComponent(edtReplace, "edtReplace");
  BindComponent(chkMatchCase, "chkMatchCase");
  BindComponent(chkMatchWholeField, "chkMatchWholeField");
  BindComponent(chkSearchAllFields, "chkSearchAllFields");
  BindComponent(rgDirection, "rgDirection");
  BindComponent(btnFindNext, "btnFindNext");
  BindComponent(btnClose, "btnClose");
  BindComponent(btnReplace, "btnReplace");
  BindComponent(btnReplaceAll, "btnReplaceAll");
  BindComponent(btnHelp, "btnHelp");
  BindComponent(lblSearching, "lblSearching");

  // Setting texts, checks and the direction can fire the change and click handlers. fLoading,
  // cleared only at the end, makes them return without writing back to the button.
  edtFind->SetText(button->FindText());
  edtReplace->SetText(button->ReplaceText());
  // The same rule as edtFindChange: Find Next is enabled only while the find text is not empty.
  btnFindNext->SetEnabled(!edtFind->Text().empty());

  // Each option box gets three flags from the options: one sets its state, one disables it and one
  // hides it.
  TnpFindOptions o = button->OptionsFind();
  chkMatchCase->SetChecked(o.Contains(nfrMatchCase));
  chkMatchCase->SetEnabled(!o.Contains(nfrDisableMatchCase));
  chkMatchCase->SetVisible(!o.Contains(nfrHideMatchCase));
  chkMatchWholeField->SetChecked(o.Contains(nfrWholeField));
  chkMatchWholeField->SetEnabled(!o.Contains(nfrDisableWholeField));
  chkMatchWholeField->SetVisible(!o.Contains(nfrHideWholeField));
  chkSearchAllFields->SetChecked(o.Contains(nfrAllFields));
  chkSearchAllFields->SetEnabled(!o.Contains(nfrDisableAllFields));
  chkSearchAllFields->SetVisible(!o.Contains(nfrHideAllFields));
  // Index 0 means up and 1 means down; rgDirectionClick maps index 1 back to nfrDown.
  rgDirection->SetItemIndex(o.Contains(nfrDown) ? 1 : 0);
  rgDirection->SetEnabled(!o.Contains(nfrDisableUpDown));
  rgDirection->SetVisible(!o.Contains(nfrHideUpDown));

  SetHelpContext(button->HelpContext());
  btnHelp->SetVisible(o.Contains(nfrShowHelp));

  // Outside replace mode, the Replace button is shown only to switch into that mode. It appears
  // only when replace is offered, the data set can be written and a field can change. For example,
  // with no field and nfrAllFields off, it stays hidden.
  if (button->Action() == nfaReplace) {
    SwitchToReplace();
  } else {
    TField* field = button->Field();
    bool canModify = o.Contains(nfrAllFields) || (field != nullptr && field->CanModify());
    btnReplace->SetVisible(button->OptionsReplace().Contains(nfrShowReplace) &&
                           !kivDataSetReadOnly(button->DataSet()) && canModify);
  }

  lblSearching->SetTransparent(false);
  lblSearching->SetColor(clActiveCaption);
  lblSearching->Font()->SetColor(clCaptionText);

  // Top-left corner at the button's bottom-left corner, size kept.
  TPoint corner = button->ClientToScreen(TPoint{0, button->Height()});
  // The client point (0, Height) maps to the screen. For a 25-pixel-high button whose client
  // origin is at (100, 200), the form's top-left corner goes to (100, 225).
  SetBounds(corner.X, corner.Y, Width(), Height());
  fLoading = false;
}

void TkivsfDBFindReplace::SwitchToReplace() {
  fReplaceMode = true;
  SetCaption("Replace");
  lblReplace->SetVisible(true);
  edtReplace->SetVisible(true);
  btnReplace->SetCaption(kReplaceCaption);
  btnReplace->SetVisible(true);
  // Replace All is shown only when the button has it in OptionsReplace.
  btnReplaceAll->SetVisible(fButton != nullptr && fButton->OptionsReplace().Contains(nfrShowReplaceAll));
}

void TkivsfDBFindReplace::StartProgress() {
  lblSearching->SetCaption("Searching: ");
  lblSearching->SetVisible(true);
}

void TkivsfDBFindReplace::EndProgress() { lblSearching->SetVisible(false); }

// Repaint draws the new count straight away instead of waiting for a later paint.
void TkivsfDBFindReplace::ShowProgress(int32_t count) {
  lblSearching->SetCaption("Searching: " + std::to_string(count));
  lblSearching->Repaint();
}

// Changes one option by reading, changing and writing back the button's whole option set. Nothing
// happens while loading or without a button.
void TkivsfDBFindReplace::SetOption(int option, bool on) {
  if (fLoading || fButton == nullptr) return;
  TnpFindOptions o = fButton->OptionsFind();
  if (on)
    o.Include(static_cast<TnpFindOption>(option));
  else
    o.Exclude(static_cast<TnpFindOption>(option));
  fButton->SetOptionsFind(o);
}

void TkivsfDBFindReplace::edtFindChange(TObject*) {
  if (fLoading || fButton == nullptr) return;
  fButton->SetFindText(edtFind->Text());
  btnFindNext->SetEnabled(!edtFind->Text().empty());
}

void TkivsfDBFindReplace::edtReplaceChange(TObject*) {
  if (fLoading || fButton == nullptr) return;
  fButton->SetReplaceText(edtReplace->Text());
}

void TkivsfDBFindReplace::chkMatchCaseClick(TObject*) { SetOption(nfrMatchCase, chkMatchCase->Checked()); }
void TkivsfDBFindReplace::chkMatchWholeFieldClick(TObject*) { SetOption(nfrWholeField, chkMatchWholeField->Checked()); }
void TkivsfDBFindReplace::chkSearchAllFieldsClick(TObject*) { SetOption(nfrAllFields, chkSearchAllFields->Checked()); }
// Index 1 includes nfrDown; index 0 excludes it.
void TkivsfDBFindReplace::rgDirectionClick(TObject*) { SetOption(nfrDown, rgDirection->ItemIndex() == 1); }

void TkivsfDBFindReplace::btnFindNextClick(TObject*) {
  if (fButton != nullptr) fButton->Find();
}

// Without a button, the form closes itself.
void TkivsfDBFindReplace::btnCloseClick(TObject*) {
  if (fButton != nullptr)
    fButton->Close();
  else
    Close();
}

void TkivsfDBFindReplace::btnReplaceClick(TObject*) {
  if (fButton == nullptr) return;
  if (btnReplace->Caption() == kReplaceCaption) {
    fButton->Replace();
    return;
  }
  SwitchToReplace();
  // Focus goes to the replace box when find text is already entered, otherwise to the find box. It
  // moves only if that control can take focus.
  TEdit* target = !edtFind->Text().empty() ? edtReplace : edtFind;
  if (target->CanFocus()) target->SetFocus();
}

void TkivsfDBFindReplace::btnReplaceAllClick(TObject*) {
  if (fButton != nullptr) fButton->ReplaceAll();
}

void TkivsfDBFindReplace::btnHelpClick(TObject*) { Application->HelpContext(HelpContext()); }

// caFree frees the form once it is closed, whatever the reason for closing.
void TkivsfDBFindReplace::FormClose(TObject*, TCloseAction& action) { action = caFree; }

}  // namespace kiv
