// Kivfcond: the condition builder that both filter dialogs share, and their
// common form class.
//
// The person picks a field, an operator and a value; the builder makes the
// matching condition and the dialog puts it into its expression memo, alone
// or joined to what is there with AND or OR. The memo can also be typed in,
// cleared, saved to and loaded from a text file and printed.
//
// Design note
// -----------
// * TkivafCustomFilter holds what TkivafFilter (Kivffltr) and
//   TkivafDatasetFilter (Kivfflds) have in common: the controls of the "Add
//   Condition" and "Expression" groups, the open and save dialogs and the
//   bottom panel, bound by name from each dialog's own form resource (the
//   class has no resource of its own), and their handlers.
// * Every condition reads "( ", the bracketed field name (with "NOT " in
//   front for "Field Is Not True"), the operator with one blank on each
//   side, the value, and " ) ": every condition ends with a blank, so a
//   joined line reads "( [CITY] = 'Paris' ) AND ".
// * String and date values are enclosed in single quotes with every quote
//   inside doubled, as the expression syntax reads a literal: a value such
//   as O'Brien stays one value and cannot change the expression around it.
//   Numbers must convert first and are then written as typed; Boolean
//   values are written as typed.
// * Problems with the choice are reported in warning boxes that leave the
//   memo as it was and put the focus where the person must act; a value
//   that does not convert moves the focus to the value box and passes the
//   conversion error on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Kivforms.h"
#include "platform/db/DBTypes.h"

namespace plat {
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TControl;
class TDataSet;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TMemo;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TWinControl;
}  // namespace plat

namespace kiv {

// The operators of the dialogs' operator list, by index.
enum TkivFilterOperator : int32_t {
  fopIsBlank,
  fopIsNotBlank,
  fopIsTrue,
  fopIsNotTrue,
  fopEqual,
  fopNotEqual,
  fopLess,
  fopLessEqual,
  fopGreater,
  fopGreaterEqual,
};

// Whether the dialogs offer `field`: a stored (not calculated) field whose
// type is one of string to date-time.
bool kivFilterableField(const plat::TField& field);
// `value` enclosed in single quotes with each quote inside doubled.
std::string kivQuoteFilterValue(const std::string& value);
// The condition for the field `fieldName` of type `type`, operator `op` and
// (for operators above fopIsNotTrue) the value as typed: blanks around it are
// trimmed, numbers and dates must convert (EConvertError otherwise).
std::string kivFilterCondition(const std::string& fieldName, plat::TFieldType type, int32_t op,
                               const std::string& value);

class TkivafCustomFilter : public TkivApplicationForm {
  KIV_CLASS(TkivafCustomFilter, TkivApplicationForm)
public:
  TkivafCustomFilter(plat::TComponent* owner, const plat::TClassInfo& formClass);

  // The dataset whose fields the conditions use (not owned).
  plat::TDataSet* FilterDataSet() const { return fDataSet; }
  // Builds a condition from the choice; false after a warning. Raises the
  // conversion error of a value that does not convert.
  bool BuildCondition(std::string& condition);

  // Handlers bound by the form resources.
  void cboOperatorChange(plat::TObject* sender);
  void btnAddExprClick(plat::TObject* sender);
  void btnAndCondClick(plat::TObject* sender);
  void btnOrCondClick(plat::TObject* sender);
  void btnClearExprClick(plat::TObject* sender);
  void btnLoadClick(plat::TObject* sender);
  void btnSaveClick(plat::TObject* sender);
  void btnPrintClick(plat::TObject* sender);
  void pnlBottomResize(plat::TObject* sender);

  plat::TGroupBox* grpCondition = nullptr;
  plat::TComboBox* cboField = nullptr;
  plat::TComboBox* cboOperator = nullptr;
  plat::TLabel* lblValue = nullptr;
  plat::TEdit* edValue = nullptr;
  plat::TButton* btnAddExpr = nullptr;
  plat::TButton* btnAndCond = nullptr;
  plat::TButton* btnOrCond = nullptr;
  plat::TGroupBox* grpExpression = nullptr;
  plat::TMemo* memExpr = nullptr;
  plat::TCheckBox* chkCaseInsens = nullptr;
  plat::TCheckBox* chkPartial = nullptr;
  plat::TSpeedButton* btnLoad = nullptr;
  plat::TSpeedButton* btnSave = nullptr;
  plat::TSpeedButton* btnPrint = nullptr;
  plat::TSpeedButton* btnClearExpr = nullptr;
  plat::TPanel* pnlBottom = nullptr;
  plat::TBitBtn* HelpBtn = nullptr;
  plat::TOpenDialog* OpenDialog = nullptr;
  plat::TSaveDialog* SaveDialog = nullptr;

protected:
  // Takes the dataset: the caption, the field list (EInvalidFilterOperation
  // when no field can be filtered), the help button and context; lifts the
  // memo's length limit.
  void SetUpFor(plat::TDataSet* dataSet, bool showHelp, uint16_t helpContext);
  // The buttons of the bottom panel, from the right.
  virtual std::vector<plat::TControl*> BottomButtons() const = 0;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  // Puts the focus on `control` (remembered as the active control while the
  // dialog is not showing).
  void FocusOn(plat::TWinControl* control);

private:
  void JoinCondition(const char* joiner);
  bool Warn(const char* text, plat::TWinControl* focus);

  plat::TDataSet* fDataSet = nullptr;
};

// The checks both entry routines make on the dataset: unavailable (nil),
// inactive, without fields.
void kivCheckFilterDataSet(plat::TDataSet* dataSet);
// Gives a dialog made without owner to `owner` (nothing when nullptr),
// renamed Name_1, Name_2, ... when the owner already holds a component of
// its name, so several dialogs of one kind can be open for one owner.
void kivAdoptFilterDialog(plat::TComponent* owner, plat::TComponent* dialog);

}  // namespace kiv
