// The print and printer set-up dialogs' forms, and what their OK gives the
// printer.
#include "platform/stdctrls/PrintDialog.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/gfx/Printer.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/Spin.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace plat {

// The set-up dialog registers no properties of its own; what it chooses is written straight to the
// printer by Execute.
KIV_BEGIN_CLASS(TPrinterSetupDialog)
KIV_END_CLASS

KIV_BEGIN_CLASS(TPrintDialog)
  b.Prop("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate).Default(false);
  // Each default matches the member's initial value in the class, and a Copies of 0 makes the form
  // start from the printer's own copy count.
  b.Prop("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies).Default(0);
  b.Prop("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage).Default(0);
  b.Prop("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage).Default(0);
  b.Prop("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage).Default(0);
  b.Prop("Options", &TPrintDialog::Options, &TPrintDialog::SetOptions).Default(TPrintDialogOptions{});
  b.Prop("PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange).Default(prAllPages);
  b.Prop("PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile).Default(false);
  b.Prop("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage).Default(0);
KIV_END_CLASS

namespace {

// The item index of the paper combo is used as the TPaperSize value in both directions (the form's
// constructor and TPrinterSetupDialog::Execute), so this order must follow that enumeration.
const char* const kPaperNames[] = {"A4", "Letter", "Legal", "A5", "A3"};

// Picks the item of `group` named by a script value; EUnansweredQuestion otherwise.
void PickItem(TStrings* items, const std::string& name, const std::string& value, const std::function<void(int)>& set) {
  // The script value is compared, ignoring case, with each caption as StripHotkey leaves it, so
  // "landscape" picks "&Landscape"; the first match wins and `set` gets its index.
  for (int i = 0; i < items->Count(); ++i)
    if (SameText(StripHotkey(items->Strings(i)), value)) return set(i);
  // No caption matched: the exception lists every caption that was offered, e.g. "Portrait,
  // Landscape", so the script's author sees the valid answers.
  std::string list;
  for (int i = 0; i < items->Count(); ++i) list += (i ? ", " : "") + StripHotkey(items->Strings(i));
  throw EUnansweredQuestion("The scripted value " + name + "=\"" + value + "\" is none of " + list);
}

// Adds a "Printer:" label and a label with the first printer's name, followed by the output file
// name or "PDF file" when none is set; the name label is returned.
TLabel* AddPrinterLine(TDialogForm& form, TWinControl* parent) {
  form.AddLabel("PrinterLabel", "Printer:", 10, 20, parent);
  TPrinter* printer = Printer();
  std::string where = printer->OutputFileName().empty() ? "PDF file" : printer->OutputFileName();
  return form.AddLabel("PrinterName", printer->Printers().front() + " (" + where + ")", 64, 20, parent);
}

}  // namespace

// -- The set-up form ---------------------------------------------------------------------

class TPrinterSetupForm : public TDialogForm {
  KIV_CLASS(TPrinterSetupForm, TDialogForm)
public:
  // The form has Application as its owner, but Execute holds it in a unique_ptr and deletes it
  // when Execute returns.
  TPrinterSetupForm() : TDialogForm(Application) {
    DialogKind = "Print Setup";
    SetCaption("Print Setup");
    SetClientWidth(372);
    SetClientHeight(156);
    auto* printerBox = new TGroupBox(this);
    printerBox->SetName("PrinterGroup");
    printerBox->SetParent(this);
    printerBox->SetCaption("Printer");
    printerBox->SetBounds(8, 8, 270, 48);
    AddPrinterLine(*this, printerBox);
    Orientation = new TRadioGroup(this);
    Orientation->SetName("OrientationGroup");
    Orientation->SetParent(this);
    Orientation->SetCaption("Orientation");
    Orientation->SetBounds(8, 64, 130, 80);
    Orientation->Items()->Add("P&ortrait");
    Orientation->Items()->Add("&Landscape");
    // Only poLandscape selects item 1; any other orientation shows as Portrait.
    Orientation->SetItemIndex(Printer()->Orientation() == poLandscape ? 1 : 0);
    auto* paperBox = new TGroupBox(this);
    paperBox->SetName("PaperGroup");
    paperBox->SetParent(this);
    paperBox->SetCaption("Paper");
    paperBox->SetBounds(148, 64, 130, 80);
    AddLabel("SizeLabel", "Si&ze:", 10, 22, paperBox);
    Paper = new TComboBox(this);
    Paper->SetName("PaperCombo");
    Paper->SetParent(paperBox);
    Paper->SetStyle(csDropDownList);
    Paper->SetBounds(10, 40, 110, 21);
    for (const char* name : kPaperNames) Paper->Items()->Add(name);
    // A paper size with no matching entry in kPaperNames has no item, and Execute then leaves the
    // printer's size as it was.
    Paper->SetItemIndex(Printer()->PaperSize());
    AddButton("OKButton", "OK", 290, 12, mrOk)->SetDefault(true);
    AddButton("CancelButton", "Cancel", 290, 40, mrCancel)->SetCancel(true);
    // Script answers go through PickItem, so an unknown orientation or paper name throws
    // EUnansweredQuestion and nothing is selected.
    AddValue("Orientation", [this](const std::string& v) {
      PickItem(Orientation->Items(), "Orientation", v, [this](int i) { Orientation->SetItemIndex(i); });
    });
    AddValue("PaperSize", [this](const std::string& v) {
      PickItem(Paper->Items(), "PaperSize", v, [this](int i) { Paper->SetItemIndex(i); });
    });
  }

  // Both pointers are read by TPrinterSetupDialog::Execute after the modal run, while the form
  // still exists.
  TRadioGroup* Orientation = nullptr;
  TComboBox* Paper = nullptr;
};
KIV_IMPLEMENT_CLASS(TPrinterSetupForm)

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : TCommonDialog(owner) {}

// On Cancel it returns false and leaves the printer untouched; on OK it writes the orientation
// and, when a paper item is selected, the paper size.
bool TPrinterSetupDialog::Execute() {
  auto form = std::make_unique<TPrinterSetupForm>();
  if (!RunModal(form.get())) return false;
  Printer()->SetOrientation(form->Orientation->ItemIndex() == 1 ? poLandscape : poPortrait);
  // The cast depends on kPaperNames following the order of TPaperSize, e.g. item 1 "Letter"
  // becomes the paper size with value 1.
  if (form->Paper->ItemIndex() >= 0) Printer()->SetPaperSize(static_cast<TPaperSize>(form->Paper->ItemIndex()));
  return true;
}

// -- The print form ------------------------------------------------------------------------

class TPrintDialogForm : public TDialogForm {
  KIV_CLASS(TPrintDialogForm, TDialogForm)
public:
  // The form reads the dialog's options and values when it is built, and its OK handler checks
  // pages against the dialog's MinPage and MaxPage.
  explicit TPrintDialogForm(TPrintDialog& dialog);

  // Range, Copies, Collate, ToFile, From and To are public so that TPrintDialog::Execute can read
  // the result after the modal run.
  TRadioGroup* Range = nullptr;
  TSpinEdit* Copies = nullptr;
  TCheckBox* Collate = nullptr;
  TCheckBox* ToFile = nullptr;
  // These hold the checked page numbers after OK; when the range is not Pages they keep the
  // dialog's earlier FromPage and ToPage.
  int32_t From = 0;
  int32_t To = 0;

private:
  void OkClick(TObject*);
  void SetupClick(TObject*);
  void PageChange(TObject*);
  bool ReadPage(TEdit* edit, int32_t& page);

  // The dialog outlives the form, because the form exists only during TPrintDialog::Execute.
  TPrintDialog& fDialog;
  TEdit* fFrom = nullptr;
  TEdit* fTo = nullptr;
};
KIV_IMPLEMENT_CLASS(TPrintDialogForm)

TPrintDialogForm::TPrintDialogForm(TPrintDialog& dialog) : TDialogForm(Application), fDialog(dialog) {
  DialogKind = "Print";
  SetCaption("Print");
  SetClientWidth(372);
  SetClientHeight(196);
  TPrintDialogOptions options = dialog.Options();
  auto* printerBox = new TGroupBox(this);
  printerBox->SetName("PrinterGroup");
  printerBox->SetParent(this);
  printerBox->SetCaption("Printer");
  printerBox->SetBounds(8, 8, 270, 48);
  AddPrinterLine(*this, printerBox);
  ToFile = new TCheckBox(this);
  ToFile->SetName("PrintToFileCheck");
  ToFile->SetParent(this);
  ToFile->SetCaption("Print to fi&le");
  ToFile->SetBounds(290, 100, 80, 17);
  // The print-to-file box appears only with poPrintToFile and is greyed out with
  // poDisablePrintToFile.
  ToFile->SetVisible(options.Contains(poPrintToFile));
  ToFile->SetEnabled(!options.Contains(poDisablePrintToFile));
  ToFile->SetChecked(dialog.PrintToFile());

  Range = new TRadioGroup(this);
  Range->SetName("RangeGroup");
  Range->SetParent(this);
  Range->SetCaption("Print range");
  Range->SetBounds(8, 64, 160, 96);
  Range->Items()->Add("&All");
  Range->Items()->Add("S&election");
  Range->Items()->Add("&Pages");
  // The TPrintRange value is used directly as the item index, so the items must stay in the order
  // All, Selection, Pages.
  Range->SetItemIndex(dialog.PrintRange());
  Range->Buttons(1)->SetEnabled(options.Contains(poSelection));
  Range->Buttons(2)->SetEnabled(options.Contains(poPageNums));
  AddLabel("FromLabel", "&from:", 176, 84);
  fFrom = AddEdit("FromEdit", 208, 80, 40);
  AddLabel("ToLabel", "&to:", 176, 112);
  fTo = AddEdit("ToEdit", 208, 108, 40);
  // Zero or negative pages leave the edits empty; the texts are set before the OnChange handlers
  // are attached, so filling them does not switch the range to Pages.
  if (dialog.FromPage() > 0) fFrom->SetText(std::to_string(dialog.FromPage()));
  if (dialog.ToPage() > 0) fTo->SetText(std::to_string(dialog.ToPage()));
  fFrom->SetEnabled(options.Contains(poPageNums));
  fTo->SetEnabled(options.Contains(poPageNums));
  fFrom->SetOnChange(TNotifyEvent(this, &TPrintDialogForm::PageChange));
  fTo->SetOnChange(TNotifyEvent(this, &TPrintDialogForm::PageChange));

  AddLabel("CopiesLabel", "&Copies:", 8, 172);
  Copies = new TSpinEdit(this);
  Copies->SetName("CopiesEdit");
  Copies->SetParent(this);
  Copies->SetBounds(60, 168, 50, 21);
  Copies->SetMinValue(1);
  Copies->SetMaxValue(999);
  // A dialog Copies of 0 takes the printer's count, and the spin edit then clamps the result to
  // 1..999.
  Copies->SetValue(dialog.Copies() > 0 ? dialog.Copies() : Printer()->Copies());
  Collate = new TCheckBox(this);
  Collate->SetName("CollateCheck");
  Collate->SetParent(this);
  Collate->SetCaption("C&ollate copies");
  Collate->SetBounds(124, 170, 110, 17);
  Collate->SetChecked(dialog.Collate());

  // OK has no modal result of its own: OkClick checks the page range first and closes the form
  // only by setting mrOk.
  TButton* ok = AddButton("OKButton", "OK", 290, 12);
  ok->SetDefault(true);
  ok->SetOnClick(TNotifyEvent(this, &TPrintDialogForm::OkClick));
  AddButton("CancelButton", "Cancel", 290, 40, mrCancel)->SetCancel(true);
  AddButton("SetupButton", "&Setup...", 290, 68)->SetOnClick(TNotifyEvent(this, &TPrintDialogForm::SetupClick));
  AddButton("HelpButton", "&Help", 290, 128)->SetVisible(options.Contains(poHelp));
  SetFirstFocus(ok);

  // "Pages" or "PageNums" become "Pages" and "AllPages" becomes "All"; any other value, such as
  // "Selection", is matched against the captions as typed.
  AddValue("PrintRange", [this](const std::string& v) {
    std::string name = SameText(v, "Pages") || SameText(v, "PageNums") ? "Pages" : v;
    PickItem(Range->Items(), "PrintRange", SameText(name, "AllPages") ? "All" : name, [this, v](int i) {
      // As for a person: a range the options do not offer cannot be chosen.
      if (!Range->Buttons(i)->Enabled())
        throw EUnansweredQuestion("The scripted value PrintRange=\"" + v +
                                  "\" names a range the dialog does not offer");
      Range->SetItemIndex(i);
    });
  });
  // Page values are not checked here; they go into the edits, which also switches the range to
  // Pages, and OK validates them like typed text.
  AddValue("FromPage", [this](const std::string& v) { fFrom->SetText(v); });
  AddValue("ToPage", [this](const std::string& v) { fTo->SetText(v); });
  // The number goes through SetValue, so a scripted "5000" is clamped to 999.
  AddValue("Copies", [this](const std::string& v) { Copies->SetValue(ScriptNumber("Copies", v)); });
  AddValue("Collate", [this](const std::string& v) { Collate->SetChecked(ScriptFlag(v)); });
  AddValue("PrintToFile", [this](const std::string& v) { ToFile->SetChecked(ScriptFlag(v)); });
}

// The range changes only when the Pages button is enabled, that is with poPageNums; otherwise
// typed text leaves the range alone.
void TPrintDialogForm::PageChange(TObject*) {
  // Typing a page number chooses the page range.
  if (Range->Buttons(2)->Enabled()) Range->SetItemIndex(prPageNums);
}

// Returns false and shows a warning unless the trimmed text is 1 to 9 digits; nine digits always
// fit in int32 for std::stoi. Non-numbers set page to -1.
bool TPrintDialogForm::ReadPage(TEdit* edit, int32_t& page) {
  std::string text = Trim(edit->Text());
  bool number = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
  page = number ? std::stoi(text) : -1;
  int32_t lo = fDialog.MinPage(), hi = fDialog.MaxPage();
  // Limits apply when MinPage or MaxPage is non-zero. With 1..10, "12" fails with "between 1 and
  // 10"; without limits, "0" fails because a page must be at least 1.
  bool limited = lo != 0 || hi != 0;
  if (number && page >= 1 && (!limited || (page >= lo && page <= hi))) return true;
  std::string text2 = limited ? "This value is not within the page range.\nEnter a number between " +
                                    std::to_string(lo) + " and " + std::to_string(hi) + "."
                              : "Enter a page number of 1 or more.";
  MessageDlg(text2, mtWarning, {mbOK}, 0);
  return false;
}

// The checks run only for the Pages range; the other ranges close at once and keep the dialog's
// stored page numbers.
void TPrintDialogForm::OkClick(TObject*) {
  From = fDialog.FromPage();
  To = fDialog.ToPage();
  if (Range->ItemIndex() == prPageNums) {
    TObjectGuard guard(this);
    // Each warning runs a modal message loop during which the form may be freed, so the guard is
    // checked before any further member is touched; the first failure stops the remaining checks.
    if (!ReadPage(fFrom, From) || guard.Destroyed() || !ReadPage(fTo, To) || guard.Destroyed()) return;
    if (From > To) {
      MessageDlg("The first page of the range comes after its last page.", mtWarning, {mbOK}, 0);
      return;
    }
  }
  SetModalResult(mrOk);
}

// The set-up dialog writes its choices to the printer itself, so its result is not needed here.
void TPrintDialogForm::SetupClick(TObject*) {
  TPrinterSetupDialog setup(nullptr);
  setup.Execute();
}

TPrintDialog::TPrintDialog(TComponent* owner) : TCommonDialog(owner) {}

// Returns false on Cancel and leaves every property unchanged; on OK it copies the form's values
// into the dialog and passes the copy count to the printer.
bool TPrintDialog::Execute() {
  auto form = std::make_unique<TPrintDialogForm>(*this);
  if (!RunModal(form.get())) return false;
  // With no range item selected (index -1) the result is prAllPages.
  fPrintRange = static_cast<TPrintRange>(std::max(form->Range->ItemIndex(), 0));
  fFromPage = form->From;
  fToPage = form->To;
  fCopies = form->Copies->Value();
  fCollate = form->Collate->Checked();
  // Without poPrintToFile the box is hidden, so its checked state is ignored and PrintToFile
  // becomes false.
  fPrintToFile = fOptions.Contains(poPrintToFile) && form->ToFile->Checked();
  Printer()->SetCopies(fCopies);
  return true;
}

}  // namespace plat
