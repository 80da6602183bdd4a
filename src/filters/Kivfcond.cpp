// Kivfcond: the condition text, the shared dialog form and its handlers (see
// the design note in Kivfcond.h).
#include "filters/Kivfcond.h"

#include <string>

#include "filters/Kivfiltr.h"
#include "foundation/Kivutilf.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Text.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdComboBox.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdGroupBox.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/stdctrls/StdMemo.h"
#include "platform/ui/Dialogs.h"

namespace kiv {

using namespace plat;

namespace {

// The glyphs of the small picture buttons (bitmap resources of KIVDB30).
void LoadGlyph(TSpeedButton* button, const char* resourceName) {
  // A button that was not bound (nullptr) simply gets no glyph.
  if (button == nullptr) return;
  button->Glyph()->LoadFromResourceName(resourceName);
}

}  // namespace

// The type test depends on the order of TFieldType: every type from ftString to ftDateTime counts.
// Calculated fields and fields of any kind other than fkData are left out.
bool kivFilterableField(const TField& field) {
  return !field.Calculated() && field.FieldKind() == fkData && field.DataType() >= ftString &&
         field.DataType() <= ftDateTime;
}

// For example, O'Brien gives 'O''Brien'. An empty value gives two quotes, ''.
std::string kivQuoteFilterValue(const std::string& value) {
  std::string result = "'";
  for (char c : value) {
    if (c == '\'') result += '\'';
    result += c;
  }
  return result + "'";
}

// kOperators is indexed by op. Both blank tests use " = " or " <> " with NULL. The two true tests
// have no operator and no value, so they give "( [ACTIVE] ) " or "( NOT [ACTIVE] ) ". For example,
// fopLess on an ftInteger field QTY with " 42 " trims to 42, passes StrToInt and gives "( [QTY] <
// 42 ) ".
std::string kivFilterCondition(const std::string& fieldName, TFieldType type, int32_t op, const std::string& value) {
  static const char* const kOperators[] = {" = ", " <> ", "", "", " = ", " <> ", " < ", " <= ", " > ", " >= "};
  // The range check runs before kOperators is indexed, so its ten entries are never read out of
  // bounds.
  if (op < fopIsBlank || op > fopGreaterEqual) throw EInvalidFilterOperation("Unknown condition operator");
  std::string v;
  if (op == fopIsBlank || op == fopIsNotBlank) {
    v = "NULL";
  } else if (op > fopIsNotTrue) {
    v = Trim(value);
    switch (type) {
      case ftString: v = kivQuoteFilterValue(v); break;
      case ftSmallint:
      case ftInteger:
      // The converted result is thrown away. The call is made only so that bad input raises
      // EConvertError.
      case ftWord: (void)StrToInt(v); break;
      case ftFloat:
      case ftCurrency:
      case ftBCD: (void)StrToFloat(v); break;
      case ftDate:
        (void)StrToDate(v);
        v = kivQuoteFilterValue(v);
        break;
      case ftTime:
        (void)StrToTime(v);
        v = kivQuoteFilterValue(v);
        break;
      case ftDateTime:
        (void)StrToDateTime(v);
        v = kivQuoteFilterValue(v);
        break;
      default: break;  // Boolean: as typed
    }
  }
  std::string condition = "( ";
  if (op == fopIsNotTrue) condition += "NOT ";
  condition += "[" + fieldName + "]";
  condition += kOperators[op];
  condition += v;
  condition += " ) ";
  return condition;
}

// The null check comes first because the two checks after it dereference the dataset.
void kivCheckFilterDataSet(TDataSet* dataSet) {
  if (dataSet == nullptr) throw EInvalidFilterOperation("Cannot edit filter. DataSet unavailable");
  if (!dataSet->Active()) throw EInvalidFilterOperation("Cannot edit filter. DataSet inactive");
  if (dataSet->FieldCount() == 0) throw EInvalidFilterOperation("Cannot edit filter. DataSet has no fields");
}

// Each try builds the suffix from the original name. If the owner already holds "Flt" and "Flt_1",
// the dialog becomes "Flt_2". An empty name skips the loop and is inserted as it is.
void kivAdoptFilterDialog(TComponent* owner, TComponent* dialog) {
  if (owner == nullptr) return;
  const std::string name = dialog->Name();
  std::string unique = name;
  for (int i = 1; !unique.empty() && owner->FindComponent(unique) != nullptr; ++i)
    unique = name + "_" + std::to_string(i);
  dialog->SetName(unique);
  owner->InsertComponent(dialog);
}

// -- TkivafCustomFilter ------------------------------------------------------

KIV_BEGIN_CLASS(TkivafCustomFilter)
  b.Method("cboOperatorChange", &TkivafCustomFilter::cboOperatorChange);
  b.Method("btnAddExprClick", &TkivafCustomFilter::btnAddExprClick);
  b.Method("btnAndCondClick", &TkivafCustomFilter::btnAndCondClick);
  b.Method("btnOrCondClick", &TkivafCustomFilter::btnOrCondClick);
  b.Method("btnClearExprClick", &TkivafCustomFilter::btnClearExprClick);
  b.Method("btnLoadClick", &TkivafCustomFilter::btnLoadClick);
  b.Method("btnSaveClick", &TkivafCustomFilter::btnSaveClick);
  b.Method("btnPrintClick", &TkivafCustomFilter::btnPrintClick);
  b.Method("pnlBottomResize", &TkivafCustomFilter::pnlBottomResize);
KIV_END_CLASS

TkivafCustomFilter::TkivafCustomFilter(TComponent* owner, const TClassInfo& formClass)
    : TkivApplicationForm(owner, formClass) {
  // Each field is looked up by its name in the dialog's form resource. This must happen before
  // LoadGlyph, which works on the bound buttons.
  BindComponent(grpCondition, "grpCondition");
  BindComponent(cboField, "cboField");
  BindComponent(cboOperator, "cboOperator");
  BindComponent(lblValue, "lblValue");
  BindComponent(edValue, "edValue");
  BindComponent(btnAddExpr, "btnAddExpr");
  BindComponent(btnAndCond, "btnAndCond");
  BindComponent(btnOrCond, "btnOrCond");
  BindComponent(grpExpression, "grpExpression");
  BindComponent(memExpr, "memExpr");
  BindComponent(chkCaseInsens, "chkCaseInsens");
  BindComponent(chkPartial, "chkPartial");
  BindComponent(btnLoad, "btnLoad");
  BindComponent(btnSave, "btnSave");
  BindComponent(btnPrint, "btnPrint");
  BindComponent(btnClearExpr, "btnClearExpr");
  BindComponent(pnlBottom, "pnlBottom");
  BindComponent(HelpBtn, "HelpBtn");
  BindComponent(OpenDialog, "OpenDialog");
  BindComponent(SaveDialog, "SaveDialog");
  LoadGlyph(btnLoad, "KIVFLTLOAD");
  LoadGlyph(btnSave, "KIVFLTSAVE");
  LoadGlyph(btnPrint, "KIVFLTPRINT");
  LoadGlyph(btnClearExpr, "KIVFLTCLEAR");
}

// dataSet is dereferenced without a check, so callers first run kivCheckFilterDataSet. The field
// list shows display labels, and BuildCondition maps a label back to its field. If no field can be
// filtered, the exception comes before fDataSet is set, so no dataset and no free notification is
// left behind.
void TkivafCustomFilter::SetUpFor(TDataSet* dataSet, bool showHelp, uint16_t helpContext) {
  auto* table = ObjectCast<TTable>(dataSet);
  SetCaption("Edit Filter on " + (table != nullptr ? table->TableName() : dataSet->Name()));
  cboField->Items()->Clear();
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    TField* field = dataSet->Fields()[i];
    if (kivFilterableField(*field)) cboField->Items()->Add(field->DisplayLabel());
  }
  if (cboField->Items()->Count() == 0)
    throw EInvalidFilterOperation("Cannot edit filter. DataSet has no fields that can be filtered");
  fDataSet = dataSet;
  // Asks to be told when the dataset is destroyed, so that Notification can clear fDataSet.
  dataSet->FreeNotification(this);
  HelpBtn->SetVisible(showHelp);
  SetHelpContext(helpContext);
  memExpr->SetMaxLength(0);
  // The resize handler is called once by hand so the bottom buttons are placed before the first
  // resize.
  pnlBottomResize(pnlBottom);
}

void TkivafCustomFilter::Notification(TComponent* component, TOperation operation) {
  TkivApplicationForm::Notification(component, operation);
  // Only the removal of the dataset in use matters here. Other components pass through to the base
  // class alone.
  if (operation == opRemove && component != nullptr && component == fDataSet) fDataSet = nullptr;
}

void TkivafCustomFilter::FocusOn(TWinControl* control) {
  if (control == nullptr) return;
  // A dialog that is not showing, or a control that cannot take the focus, gets the control as its
  // active control instead. The focus then lands on it when the dialog shows.
  if (Visible() && control->CanFocus())
    control->SetFocus();
  else
    SetActiveControl(control);
}

bool TkivafCustomFilter::Warn(const char* text, TWinControl* focus) {
  MessageDlg(text, mtWarning, {mbOK}, 0);
  FocusOn(focus);
  // Always false, so callers can write `return Warn(...)` as their failure result.
  return false;
}

bool TkivafCustomFilter::BuildCondition(std::string& condition) {
  int32_t fieldIndex = cboField->ItemIndex();
  if (fieldIndex < 0) return Warn("Field required for Condition.", cboField);
  int32_t op = cboOperator->ItemIndex();
  if (op < 0) return Warn("Operator required for Condition.", cboOperator);
  // The checks run in order: field, operator, dataset, the field behind the label, value, Boolean
  // fit. The first failing check decides the warning and where the focus goes.
  if (fDataSet == nullptr) throw EInvalidFilterOperation("Cannot edit filter. DataSet unavailable");
  // The first field, in field order, whose display label is the chosen text.
  const std::string label = cboField->Items()->Strings(fieldIndex);
  TField* field = nullptr;
  for (int i = 0; i < fDataSet->FieldCount() && field == nullptr; ++i)
    if (fDataSet->Fields()[i]->DisplayLabel() == label) field = fDataSet->Fields()[i];
  if (field == nullptr) throw EInvalidFilterOperation("Cannot edit filter. DataSet has no fields that can be filtered");
  // Only operators above fopIsNotTrue need a value. The blank and true tests accept an empty box.
  if (op > fopIsNotTrue && edValue->Text().empty()) return Warn("Value required for Condition.", edValue);
  // "Is True" and "Is Not True" are accepted only on ftBoolean fields. The focus goes back to the
  // field list, since the field is what must change.
  if ((op == fopIsTrue || op == fopIsNotTrue) && field->DataType() != ftBoolean)
    return Warn("Operator cannot be used on this field.", cboField);
  // `condition` is assigned only on success. Any exception other than EConvertError passes on
  // without moving the focus.
  try {
    condition = kivFilterCondition(field->FieldName(), field->DataType(), op, edValue->Text());
  } catch (EConvertError&) {
    FocusOn(edValue);
    throw;
  }
  return true;
}

void TkivafCustomFilter::cboOperatorChange(TObject*) {
  int32_t op = cboOperator->ItemIndex();
  // The value box stays enabled while no operator is chosen. It is disabled only for the four
  // operators that take no value.
  bool valued = op < 0 || op > fopIsNotTrue;
  lblValue->SetEnabled(valued);
  edValue->SetEnabled(valued);
}

void TkivafCustomFilter::btnAddExprClick(TObject*) {
  std::string condition;
  // Add replaces the whole memo with the new condition, unlike And and Or, which append.
  if (BuildCondition(condition)) memExpr->SetText(condition);
}

void TkivafCustomFilter::JoinCondition(const char* joiner) {
  std::string condition;
  if (!BuildCondition(condition)) return;
  TStrings* lines = memExpr->Lines();
  // Both tests are made because a memo whose text is empty can still report one empty line. In
  // either case the condition is written alone.
  if (memExpr->Text().empty() || lines->Count() == 0) {
    memExpr->SetText(condition);
    return;
  }
  int last = lines->Count() - 1;
  // The joiner goes at the end of the last line, and the condition starts a new line. For example,
  // "( [A] = 1 ) " becomes "( [A] = 1 ) OR " with the new condition on the line below.
  lines->SetStrings(last, lines->Strings(last) + joiner);
  lines->Add(condition);
}

void TkivafCustomFilter::btnAndCondClick(TObject*) { JoinCondition("AND "); }

void TkivafCustomFilter::btnOrCondClick(TObject*) { JoinCondition("OR "); }

void TkivafCustomFilter::btnClearExprClick(TObject*) { memExpr->Clear(); }

void TkivafCustomFilter::btnSaveClick(TObject*) {
  if (!SaveDialog->Execute()) return;
  memExpr->Lines()->SaveToFile(SaveDialog->FileName());
  // The saved name becomes the open dialog's default, so the next load offers the same file. The
  // load handler does the reverse.
  OpenDialog->SetFileName(SaveDialog->FileName());
}

void TkivafCustomFilter::btnLoadClick(TObject*) {
  if (!OpenDialog->Execute()) return;
  memExpr->Lines()->LoadFromFile(OpenDialog->FileName());
  SaveDialog->SetFileName(OpenDialog->FileName());
}

void TkivafCustomFilter::btnPrintClick(TObject*) {
  TStringList lines;
  // The printout holds the upper-cased caption, the expression lines as they stand, and one line
  // that reads both option boxes.
  lines.Add(UpperCase(Caption()));
  lines.Add("");
  lines.Add("EXPRESSION:");
  lines.Add("");
  for (int i = 0; i < memExpr->Lines()->Count(); ++i) lines.Add(memExpr->Lines()->Strings(i));
  lines.Add("");
  lines.Add("OPTIONS:");
  lines.Add("");
  lines.Add(std::string(chkCaseInsens->Checked() ? "Case Insensitive; " : "Case Sensitive; ") +
            (chkPartial->Checked() ? "Partial Compare." : "No Partial Compare."));
  kivPrintStringsFormat(lines, 20, 60);
}

void TkivafCustomFilter::pnlBottomResize(TObject*) {
  if (pnlBottom == nullptr) return;
  // Buttons are placed from the right with a gap of 8 at the edge and between buttons. Hidden or
  // unbound buttons take no room. For example, with ClientWidth 400 and buttons 75 wide, the lefts
  // are 317, then 234.
  int32_t right = pnlBottom->ClientWidth() - 8;
  for (TControl* button : BottomButtons()) {
    if (button == nullptr || !button->Visible()) continue;
    button->SetLeft(right - button->Width());
    right = button->Left() - 8;
  }
}

}  // namespace kiv
