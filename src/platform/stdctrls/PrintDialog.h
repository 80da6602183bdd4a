// The print and printer set-up dialogs, for the printer of the process
// (Printer(): the PDF printer).
//
// Design note
// -----------
// * The print dialog shows the printer, the print range (all pages, the
//   selection with poSelection, pages from..to with poPageNums), the number
//   of copies, collation and, with poPrintToFile, "Print to file". OK
//   refuses a page range outside MinPage..MaxPage or reversed with a
//   message; it sets the printer's Copies. Setup... opens the set-up dialog.
// * The set-up dialog chooses the orientation and the paper size of the
//   printer; OK sets them on the printer.
// * Script values: print dialog PrintRange ("All", "Selection", "Pages"),
//   FromPage, ToPage, Copies, Collate, PrintToFile; set-up dialog
//   Orientation ("Portrait", "Landscape"), PaperSize ("A4", "Letter",
//   "Legal", "A5", "A3").
#pragma once

#include <cstdint>

#include "platform/core/EnumInfo.h"
#include "platform/core/Set.h"
#include "platform/stdctrls/CommonDialog.h"

namespace plat {

KIV_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
KIV_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
using TPrintDialogOptions = TSet<TPrintDialogOption>;

class TPrinterSetupDialog : public TCommonDialog {
  KIV_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
  explicit TPrinterSetupDialog(TComponent* owner);
  bool Execute() override;
};

class TPrintDialog : public TCommonDialog {
  KIV_CLASS(TPrintDialog, TCommonDialog)
public:
  explicit TPrintDialog(TComponent* owner);

  bool Collate() const { return fCollate; }
  void SetCollate(bool value) { fCollate = value; }
  int32_t Copies() const { return fCopies; }
  void SetCopies(int32_t value) { fCopies = value; }
  int32_t FromPage() const { return fFromPage; }
  void SetFromPage(int32_t value) { fFromPage = value; }
  int32_t ToPage() const { return fToPage; }
  void SetToPage(int32_t value) { fToPage = value; }
  int32_t MinPage() const { return fMinPage; }
  void SetMinPage(int32_t value) { fMinPage = value; }
  int32_t MaxPage() const { return fMaxPage; }
  void SetMaxPage(int32_t value) { fMaxPage = value; }
  TPrintDialogOptions Options() const { return fOptions; }
  void SetOptions(TPrintDialogOptions value) { fOptions = value; }
  TPrintRange PrintRange() const { return fPrintRange; }
  void SetPrintRange(TPrintRange value) { fPrintRange = value; }
  bool PrintToFile() const { return fPrintToFile; }
  void SetPrintToFile(bool value) { fPrintToFile = value; }

  bool Execute() override;

private:
  friend class TPrintDialogForm;
  bool fCollate = false;
  int32_t fCopies = 0;  // 0: the printer's
  int32_t fFromPage = 0;
  int32_t fToPage = 0;
  int32_t fMinPage = 0;
  int32_t fMaxPage = 0;
  TPrintDialogOptions fOptions;
  TPrintRange fPrintRange = prAllPages;
  bool fPrintToFile = false;
};

}  // namespace plat
