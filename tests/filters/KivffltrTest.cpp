// The filter dialogs: the condition builder as a table, the dialogs driven by
// clicks with scripted answers (warnings, open and save), the entry routines'
// errors, setting and switching a filter from the dialog, the modal OK/Cancel
// dialog of TDBDataSetFilter, printing and the bottom panel's layout.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filters/Kivfcond.h"
#include "filters/Kivfflds.h"
#include "filters/Kivffltr.h"
#include "filters/Kivfiltr.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/drivers/SQLiteDriver.h"
#include "platform/gfx/Printer.h"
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
#include "platform/ui/Automation.h"
#include "support/TestSupport.h"

using namespace plat;
using namespace kiv;

namespace {

using Lines = std::vector<std::string>;

// Lines are read one by one so tests compare whole lines, including the " AND " or " OR " that the
// condition buttons leave at the end of each line.
Lines MemoLines(TkivafCustomFilter& d) {
  Lines lines;
  for (int i = 0; i < d.memExpr->Lines()->Count(); ++i) lines.push_back(d.memExpr->Lines()->Strings(i));
  return lines;
}

// Picks a field (by its label), an operator and a value as the person would.
void Choose(TkivafCustomFilter& d, const std::string& field, int32_t op, const std::string& value) {
  // An empty name sets index -1, so no field is chosen (the "Field required" case); other names
  // are looked up by the label the combo shows, so "Town" rather than "City".
  d.cboField->SetItemIndex(field.empty() ? -1 : d.cboField->Items()->IndexOf(field));
  d.cboOperator->SetItemIndex(op);
  // The change handler is called directly so the dialog reacts as to a person's choice; it is what
  // disables the value box and its label for operators such as fopIsTrue.
  d.cboOperatorChange(d.cboOperator);
  d.edValue->SetText(value);
}

// Automation is reset on both sides, so scripted answers and modal-form handlers from one test
// never reach the next.
class DialogDb : public dbtest::DbTest {
protected:
  void SetUp() override {
    dbtest::DbTest::SetUp();
    // When the base fixture skips, there is no database and nothing more to set up.
    if (IsSkipped()) return;
    Automation().Reset();
  }
  void TearDown() override {
    Automation().Reset();
    dbtest::DbTest::TearDown();
  }
  TTable* Customers() {
    // Four customers: CustNo 1001 to 1004, Amount 50, 100, 150, 200, Since the first of months 1
    // to 4 of 2020, Paid true for 1001 and 1003. The Notes memo is there so the dialog can be
    // checked to leave it out.
    MakeTable("cust",
              {"CustNo:Integer", "Name:String:30", "City:String:20", "Amount:Float", "Since:Date", "Paid:Boolean",
               "Notes:Memo"},
              {":CustNo:P"});
    TTable* t = NewTable("cust");
    t->Open();
    const char* names[] = {"Smith", "O'Brien", "Dupont", "Martin"};
    const char* cities[] = {"London", "Dublin", "Paris", "Paris"};
    for (int i = 0; i < 4; ++i) {
      t->Append();
      t->FieldByName("CustNo")->SetAsInteger(1001 + i);
      t->FieldByName("Name")->SetAsString(names[i]);
      t->FieldByName("City")->SetAsString(cities[i]);
      t->FieldByName("Amount")->SetAsFloat(50.0 * (i + 1));
      t->FieldByName("Since")->SetAsDateTime(EncodeDate(2020, 1 + i, 1));
      t->FieldByName("Paid")->SetAsBoolean(i % 2 == 0);
      t->Post();
    }
    t->First();
    // The label differs from the field name: the dialog lists "Town", while the conditions it
    // builds use the field name, as in "( [City] = 'Paris' ) ".
    t->FieldByName("City")->SetDisplayLabel("Town");
    return t;
  }
  // Both the data source and the filter are owned by fOwner, so they go with the fixture.
  TDBFilter* FilterOn(TDataSet* ds) {
    auto* source = new TDataSource(fOwner.get());
    source->SetDataSet(ds);
    auto* filter = new TDBFilter(fOwner.get());
    filter->SetDataSource(source);
    return filter;
  }
  // Opens the filter dialog modally on `filter`, runs `action` in it, then Close.
  void WithFilterDialog(TDBFilter* filter, const std::function<void(TkivafFilter&)>& action) {
    // The flag proves the handler ran, so a test whose dialog never opened fails instead of
    // passing with no checks. Clicking Close after the action is what lets Edit return.
    bool ran = false;
    Automation().OnModalForm("TkivafFilter", [&](TCustomForm& form) {
      ran = true;
      auto& d = static_cast<TkivafFilter&>(form);
      action(d);
      d.CloseBtn->Click();
    });
    filter->Edit(true, false);
    EXPECT_TRUE(ran);
  }
};

// Only the standard driver.
INSTANTIATE_TEST_SUITE_P(Local, DialogDb, testing::Values(std::string(StandardDriverName)));

}  // namespace

// Rules the table shows: values are trimmed, single quotes are doubled, numbers go unquoted, dates
// and times are quoted, boolean operators ignore the value, blank tests compare with NULL, and
// every condition ends with a space.
TEST(Kivfcond, EachOperatorOnEachFieldKindBuildsItsCondition) {
  TFormatSettingsGuard keep;
  // The expected date text is built with DateToStr, so it matches whatever date format is active.
  std::string date = DateToStr(EncodeDate(2021, 3, 4));
  struct Case {
    const char* field;
    TFieldType type;
    int32_t op;
    std::string value;
    std::string expected;
  } cases[] = {
      {"NAME", ftString, fopIsBlank, "ignored", "( [NAME] = NULL ) "},
      {"NAME", ftString, fopIsNotBlank, "", "( [NAME] <> NULL ) "},
      {"NAME", ftString, fopEqual, "  Smith  ", "( [NAME] = 'Smith' ) "},
      {"NAME", ftString, fopNotEqual, "O'Brien", "( [NAME] <> 'O''Brien' ) "},
      {"NAME", ftString, fopLess, "M", "( [NAME] < 'M' ) "},
      {"Last Name", ftString, fopGreaterEqual, "''", "( [Last Name] >= '''''' ) "},
      {"QTY", ftSmallint, fopLessEqual, " 12 ", "( [QTY] <= 12 ) "},
      {"QTY", ftInteger, fopGreater, "-7", "( [QTY] > -7 ) "},
      {"QTY", ftWord, fopEqual, "65535", "( [QTY] = 65535 ) "},
      {"AMOUNT", ftFloat, fopGreaterEqual, "1.5", "( [AMOUNT] >= 1.5 ) "},
      {"AMOUNT", ftCurrency, fopLess, "100", "( [AMOUNT] < 100 ) "},
      {"AMOUNT", ftBCD, fopNotEqual, "2.25", "( [AMOUNT] <> 2.25 ) "},
      {"SINCE", ftDate, fopGreater, " " + date + " ", "( [SINCE] > '" + date + "' ) "},
      {"AT", ftTime, fopLess, "10:30", "( [AT] < '10:30' ) "},
      {"STAMP", ftDateTime, fopEqual, date + " 10:30", "( [STAMP] = '" + date + " 10:30' ) "},
      {"PAID", ftBoolean, fopIsTrue, "", "( [PAID] ) "},
      {"PAID", ftBoolean, fopIsNotTrue, "", "( NOT [PAID] ) "},
      {"PAID", ftBoolean, fopEqual, " True ", "( [PAID] = True ) "},
      {"PAID", ftBoolean, fopIsBlank, "", "( [PAID] = NULL ) "},
  };
  for (auto& c : cases)
    EXPECT_EQ(kivFilterCondition(c.field, c.type, c.op, c.value), c.expected) << c.field << " " << c.op;

  // Values that do not convert to their field's type raise EConvertError instead of giving a
  // condition; an empty Smallint is refused too.
  struct Bad {
    TFieldType type;
    const char* value;
  } bad[] = {{ftInteger, "12a"},    {ftSmallint, ""},  {ftFloat, "x"},      {ftCurrency, "1..2"},
             {ftDate, "31/31/31x"}, {ftTime, "25:99"}, {ftDateTime, "soon"}};
  // The field name plays no part in these refusals, so "F" serves for all of them.
  for (auto& b : bad) EXPECT_THROW(kivFilterCondition("F", b.type, fopEqual, b.value), EConvertError) << b.value;
}

// Refusals are checked from the outermost out: nil filter, no data source, no dataset, closed
// dataset, a dataset with no filterable field.
TEST_P(DialogDb, TheEntryRoutinesRefuseWhatCannotBeEdited) {
  // Returns the error's message, or "no error" so a missing exception shows as a plain mismatch.
  auto message = [](const std::function<void()>& call) {
    try {
      call();
    } catch (EInvalidFilterOperation& e) {
      return e.Message();
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { ExeckivafFilter(nullptr, nullptr, true, false, 0); }), "Cannot edit filter.  Filter is nil");
  auto* filter = new TDBFilter(fOwner.get());
  EXPECT_EQ(message([&] { filter->Edit(true, false); }), "Cannot edit filter. DataSource unavailable");
  auto* source = new TDataSource(fOwner.get());
  filter->SetDataSource(source);
  EXPECT_EQ(message([&] { filter->Edit(true, false); }), "Cannot edit filter. DataSet unavailable");
  TTable* t = Customers();
  source->SetDataSet(t);
  // Closing the table gives the "inactive" case; t stays around for the ExeckivafDatasetFilter
  // check below.
  t->Close();
  EXPECT_EQ(message([&] { filter->Edit(true, false); }), "Cannot edit filter. DataSet inactive");

  // Memo and Graphic fields only, so nothing can be filtered.
  MakeTable("blobs", {"Notes:Memo", "Picture:Graphic"});
  TTable* blobs = NewTable("blobs");
  blobs->Open();
  source->SetDataSet(blobs);
  EXPECT_EQ(message([&] { filter->Edit(true, false); }),
            "Cannot edit filter. DataSet has no fields that can be filtered");

  std::string text;
  bool ci = false, partial = false;
  EXPECT_EQ(message([&] { ExeckivafDatasetFilter(nullptr, text, ci, partial, false, 0); }),
            "Cannot edit filter. DataSet unavailable");
  EXPECT_EQ(message([&] { ExeckivafDatasetFilter(t, text, ci, partial, false, 0); }),
            "Cannot edit filter. DataSet inactive");
  EXPECT_EQ(message([&] { ExeckivafDatasetFilter(blobs, text, ci, partial, false, 0); }),
            "Cannot edit filter. DataSet has no fields that can be filtered");
  // No refusal showed a message box.
  EXPECT_TRUE(Automation().Questions().empty());  // nothing was shown
}

TEST_P(DialogDb, TheDialogOpensWithTheFiltersSettingsAndLaysOutItsButtons) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  // With AutoActivate off, SetFilter only prepares the filter, so the dialog opens with Activate
  // enabled and Deactivate disabled.
  f->SetAutoActivate(false);
  // Only foNoPartialCompare, so both boxes open unchecked: Partial shows the opposite of
  // foNoPartialCompare, Case Insensitive shows foCaseInsensitive.
  f->SetFilterOptions({foNoPartialCompare});
  f->SetFilter("CustNo > 1001");
  WithFilterDialog(f, [&](TkivafFilter& d) {
    EXPECT_EQ(d.Caption(), "Edit Filter on cust");
    EXPECT_EQ(d.ClientWidth(), 544);
    EXPECT_EQ(d.ClientHeight(), 411);
    std::vector<std::string> fields;
    for (int i = 0; i < d.cboField->Items()->Count(); ++i) fields.push_back(d.cboField->Items()->Strings(i));
    // Display labels in table order.
    EXPECT_EQ(fields, (Lines{"CustNo", "Name", "Town", "Amount", "Since", "Paid"}));  // no memo
    ASSERT_EQ(d.cboOperator->Items()->Count(), 10);
    EXPECT_EQ(d.cboOperator->Items()->Strings(0), "Field Is Blank");
    EXPECT_EQ(d.cboOperator->Items()->Strings(9), "Greater Than or Equal To");
    EXPECT_EQ(d.edValue->MaxLength(), 200);
    EXPECT_EQ(d.memExpr->MaxLength(), 0);
    EXPECT_FALSE(d.chkCaseInsens->Checked());
    EXPECT_FALSE(d.chkPartial->Checked());
    EXPECT_EQ(d.memExpr->Text(), "CustNo > 1001");
    EXPECT_FALSE(d.ExpressionModified());
    EXPECT_FALSE(d.HelpBtn->Visible());
    EXPECT_TRUE(d.btnActivate->Enabled());
    EXPECT_FALSE(d.btnDeActivate->Enabled());
    EXPECT_EQ(d.btnLoad->Hint(), "Load From File...");
    EXPECT_EQ(d.btnClearExpr->Hint(), "Clear Expression");
    // Close alone at the right edge; with Help shown, Help there and Close left of it.
    EXPECT_EQ(d.CloseBtn->Left() + d.CloseBtn->Width(), d.pnlBottom->ClientWidth() - 8);
    d.HelpBtn->SetVisible(true);
    // The resize handler is called directly to lay out again after Help is shown; buttons keep an
    // 8-pixel gap from the edge and from each other.
    d.pnlBottomResize(d.pnlBottom);
    EXPECT_EQ(d.HelpBtn->Left() + d.HelpBtn->Width(), d.pnlBottom->ClientWidth() - 8);
    EXPECT_EQ(d.CloseBtn->Left() + d.CloseBtn->Width(), d.HelpBtn->Left() - 8);
  });
}

TEST_P(DialogDb, ConditionsReplaceOrJoinTheExpressionWithAndOr) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  WithFilterDialog(f, [&](TkivafFilter& d) {
    // Or Condition on an empty memo is Set Expression.
    Choose(d, "Town", fopEqual, "Paris");
    d.btnOrCond->Click();
    EXPECT_EQ(MemoLines(d), (Lines{"( [City] = 'Paris' ) "}));
    Choose(d, "Amount", fopGreater, "100");
    d.btnAndCond->Click();
    // fopIsTrue takes no value, so the value box and its label are disabled.
    Choose(d, "Paid", fopIsTrue, "");
    EXPECT_FALSE(d.edValue->Enabled());
    EXPECT_FALSE(d.lblValue->Enabled());
    d.btnOrCond->Click();
    EXPECT_EQ(MemoLines(d), (Lines{"( [City] = 'Paris' ) AND ", "( [Amount] > 100 ) OR ", "( [Paid] ) "}));
    // Set Expression replaces everything.
    Choose(d, "Name", fopEqual, "O'Brien");
    EXPECT_TRUE(d.edValue->Enabled());
    d.btnAddExpr->Click();
    EXPECT_EQ(MemoLines(d), (Lines{"( [Name] = 'O''Brien' ) "}));
    d.btnClearExpr->Click();
    EXPECT_TRUE(d.memExpr->Text().empty());
  });
}

TEST_P(DialogDb, WarningsLeaveTheMemoAndPutTheFocusWhereThePersonMustAct) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  WithFilterDialog(f, [&](TkivafFilter& d) {
    // A known line, so each case can check that a warning left the memo as it was.
    d.memExpr->SetText("( [CustNo] = 1 ) ");
    struct Case {
      const char* field;
      int32_t op;
      const char* value;
      const char* warning;
      TWinControl* focus;
    } cases[] = {
        {"", fopEqual, "x", "Field required for Condition.", d.cboField},
        {"Name", -1, "x", "Operator required for Condition.", d.cboOperator},
        {"Name", fopEqual, "", "Value required for Condition.", d.edValue},
        {"Name", fopIsTrue, "", "Operator cannot be used on this field.", d.cboField},
        {"Amount", fopIsNotTrue, "", "Operator cannot be used on this field.", d.cboField},
    };
    // The last two cases refuse the true/not-true operators on a String and a Float field.
    for (auto& c : cases) {
      Choose(d, c.field, c.op, c.value);
      // Focus goes to the memo first, so the focus check proves the warning moved it.
      d.memExpr->SetFocus();
      // The scripted OK answers the warning box, so the click returns.
      Automation().AnswerWith(mrOk);
      d.btnAndCond->Click();
      const TQuestion* q = Automation().LastQuestion();
      ASSERT_NE(q, nullptr);
      EXPECT_EQ(q->Text, c.warning);
      EXPECT_EQ(q->DialogType, "Warning");
      EXPECT_EQ(q->Buttons, (std::vector<std::string>{"OK"}));
      EXPECT_EQ(d.ActiveControl(), c.focus) << c.warning;
      EXPECT_EQ(MemoLines(d), (Lines{"( [CustNo] = 1 ) "})) << c.warning;
    }
    // A value that does not convert: the focus goes to it and the error passes on.
    size_t asked = Automation().Questions().size();
    Choose(d, "CustNo", fopGreater, "12a");
    d.memExpr->SetFocus();
    // The conversion error from building the condition passes out of the click.
    EXPECT_THROW(d.btnAddExpr->Click(), EConvertError);
    EXPECT_EQ(d.ActiveControl(), d.edValue);
    EXPECT_EQ(Automation().Questions().size(), asked);
    EXPECT_EQ(MemoLines(d), (Lines{"( [CustNo] = 1 ) "}));
  });
}

TEST_P(DialogDb, SetFilterActivateAndDeactivateDriveTheFilter) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  // Set Filter then applies the text without switching the filter on.
  f->SetAutoActivate(false);
  WithFilterDialog(f, [&](TkivafFilter& d) {
    // Set Filter on an empty memo builds the condition first.
    Choose(d, "Town", fopEqual, "Paris");
    d.btnSetFilter->Click();
    EXPECT_EQ(f->Filter(), "( [City] = 'Paris' ) ");
    EXPECT_FALSE(f->Active());
    EXPECT_TRUE(d.btnActivate->Enabled());
    EXPECT_FALSE(d.ExpressionModified());
    // Typing, then Activate: the typed text is applied first, with the options.
    EXPECT_FALSE(d.chkCaseInsens->Checked());  // as the filter's options say
    // Typing marks the expression changed, so Activate applies the memo and the options before
    // switching on.
    d.memExpr->SetText("Name = 'o*'");
    EXPECT_TRUE(d.ExpressionModified());
    d.chkCaseInsens->SetChecked(true);
    d.btnActivate->Click();
    EXPECT_EQ(f->Filter(), "Name = 'o*'");
    EXPECT_TRUE(f->FilterOptions().Contains(foCaseInsensitive));
    EXPECT_FALSE(f->FilterOptions().Contains(foNoPartialCompare));
    EXPECT_TRUE(f->Active());
    // Case-insensitive with partial compare, 'o*' matches only O'Brien, 1002.
    EXPECT_EQ(Column(t, "CustNo"), (Lines{"1002"}));
    EXPECT_FALSE(d.btnActivate->Enabled());
    EXPECT_TRUE(d.btnDeActivate->Enabled());
    d.btnDeActivate->Click();
    EXPECT_FALSE(f->Active());
    EXPECT_TRUE(d.btnActivate->Enabled());
    EXPECT_FALSE(d.btnDeActivate->Enabled());
    EXPECT_EQ(Column(t, "CustNo").size(), 4u);
    // Options alone mark the expression changed.
    d.chkPartial->SetChecked(false);
    EXPECT_TRUE(d.ExpressionModified());
    d.btnActivate->Click();
    EXPECT_TRUE(f->FilterOptions().Contains(foNoPartialCompare));
    EXPECT_TRUE(Column(t, "CustNo").empty());  // 'o*' is now a plain value
    d.btnDeActivate->Click();

    // An invalid text fails; the corrected one replaces it.
    d.memExpr->SetText("City = ");
    EXPECT_THROW(d.btnSetFilter->Click(), EDatabaseError);
    EXPECT_EQ(f->Filter(), "City = ");
    d.chkCaseInsens->SetChecked(false);
    d.memExpr->SetText("City = 'Dublin'");
    // The text changed, so Activate applies the corrected one before switching on.
    d.btnActivate->Click();
    EXPECT_EQ(f->Filter(), "City = 'Dublin'");
    EXPECT_FALSE(f->FilterOptions().Contains(foCaseInsensitive));
    EXPECT_TRUE(f->Active());
    EXPECT_EQ(Column(t, "CustNo"), (Lines{"1002"}));
  });
  EXPECT_TRUE(f->Active());  // the dialog leaves the filter as it set it
}

TEST_P(DialogDb, ADateAndABooleanConditionFilterThroughTheDialog) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  WithFilterDialog(f, [&](TkivafFilter& d) {
    // Since on or after 1 February 2020 keeps 1002 to 1004, Paid keeps 1001 and 1003; together
    // only 1003. The rows are checked after the dialog closed, with the filter still active.
    Choose(d, "Since", fopGreaterEqual, DateToStr(EncodeDate(2020, 2, 1)));
    d.btnAddExpr->Click();
    Choose(d, "Paid", fopIsTrue, "");
    d.btnAndCond->Click();
    d.btnActivate->Click();
  });
  EXPECT_EQ(Column(t, "CustNo"), (Lines{"1003"}));
}

TEST_P(DialogDb, AModelessDialogClosesAndFreesItself) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  // The dialog does not take this value unchanged: 0x12345 shows in it as 0x2345.
  f->SetHelpContext(0x12345);
  int before = f->ComponentCount();
  // A modeless dialog becomes a component of the filter, hence the count going up by one.
  f->Edit(false, true);
  ASSERT_EQ(f->ComponentCount(), before + 1);
  auto* d = ObjectCast<TkivafFilter>(f->Components(before));
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->Visible());
  EXPECT_TRUE(d->HelpBtn->Visible());
  EXPECT_EQ(d->HelpContext(), 0x2345);
  EXPECT_EQ(d->EditedFilter(), f);
  d->CloseBtn->Click();
  // The dialog is only gone after queued messages run, so they are processed before the count is
  // checked.
  Application->ProcessMessages();
  EXPECT_EQ(f->ComponentCount(), before);

  // Two dialogs on one filter may be open at once; one open when its filter
  // goes is freed with it.
  f->Edit(false, false);
  f->Edit(false, false);
  EXPECT_EQ(f->ComponentCount(), before + 2);
  // The filter owns both open dialogs, so deleting it frees them too.
  delete f;
}

TEST_P(DialogDb, TheDataSetFilterDialogReturnsOnOkAndChangesNothingOnCancel) {
  TTable* t = Customers();
  auto* f = new TDBDataSetFilter(fOwner.get());
  f->SetDataSet(t);
  // Only foCaseInsensitive, so both boxes start checked.
  f->SetFilterOptions({foCaseInsensitive});
  f->SetHelpContext(77);
  Automation().OnModalForm("TkivafDatasetFilter", [&](TCustomForm& form) {
    auto& d = static_cast<TkivafDatasetFilter&>(form);
    EXPECT_EQ(d.Caption(), "Edit Filter on cust");
    EXPECT_TRUE(d.HelpBtn->Visible());
    EXPECT_EQ(d.HelpContext(), 77);
    EXPECT_TRUE(d.chkCaseInsens->Checked());
    EXPECT_TRUE(d.chkPartial->Checked());
    // Help at the right edge, Cancel left of it, OK left of Cancel, each with an 8-pixel gap.
    EXPECT_EQ(d.HelpBtn->Left() + d.HelpBtn->Width(), d.pnlBottom->ClientWidth() - 8);
    EXPECT_EQ(d.CancelBtn->Left() + d.CancelBtn->Width(), d.HelpBtn->Left() - 8);
    EXPECT_EQ(d.OKBtn->Left() + d.OKBtn->Width(), d.CancelBtn->Left() - 8);
    // Lower-case "paris" matches both Paris rows, 1003 and 1004, because the search ignores case.
    Choose(d, "Town", fopEqual, "paris");
    d.btnAddExpr->Click();
    // Unchecking Partial adds foNoPartialCompare to the options applied on OK.
    d.chkPartial->SetChecked(false);
    d.OKBtn->Click();
  });
  // OK makes Edit return true, after setting the text and options and switching the filter on.
  EXPECT_TRUE(f->Edit());
  EXPECT_EQ(f->Filter(), "( [City] = 'paris' ) ");
  EXPECT_EQ(f->FilterOptions(), (TFilterOptions{foCaseInsensitive, foNoPartialCompare}));
  EXPECT_TRUE(f->Active());
  EXPECT_EQ(Column(t, "CustNo"), (Lines{"1003", "1004"}));

  // Cancel makes Edit return false and keeps the filter's text and options, though the memo and a
  // box were changed.
  Automation().OnModalForm("TkivafDatasetFilter", [&](TCustomForm& form) {
    auto& d = static_cast<TkivafDatasetFilter&>(form);
    d.memExpr->SetText("CustNo = 1");
    d.chkCaseInsens->SetChecked(false);
    d.CancelBtn->Click();
  });
  EXPECT_FALSE(f->Edit());
  EXPECT_EQ(f->Filter(), "( [City] = 'paris' ) ");
  EXPECT_EQ(f->FilterOptions(), (TFilterOptions{foCaseInsensitive, foNoPartialCompare}));

  // Text and options are passed by reference; with a help context of 0 the Help button is hidden,
  // and on cancel all three keep their values.
  std::string text = "kept";
  bool ci = true, partial = false;
  Automation().OnModalForm("TkivafDatasetFilter", [&](TCustomForm& form) {
    auto& d = static_cast<TkivafDatasetFilter&>(form);
    EXPECT_FALSE(d.HelpBtn->Visible());
    EXPECT_EQ(d.memExpr->Text(), "kept");
    d.memExpr->SetText("other");
    d.chkCaseInsens->SetChecked(false);
    d.chkPartial->SetChecked(true);
    // Setting the modal result directly has the same effect as clicking Cancel.
    d.SetModalResult(mrCancel);
  });
  EXPECT_FALSE(ExeckivafDatasetFilter(t, text, ci, partial, false, 0));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(ci);
  EXPECT_FALSE(partial);
}

TEST_P(DialogDb, PrintWritesTheExpressionAndOptionsSixtyLinesAPage) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  auto* printer = new TRecordingPrinter;
  // SetPrinter returns the printer it replaces; it is held here and put back at the end.
  std::unique_ptr<TPrinter> old(SetPrinter(printer));
  WithFilterDialog(f, [&](TkivafFilter& d) {
    // The CRLF splits the text into two memo lines.
    d.memExpr->SetText("( [City] = 'Paris' ) AND \r\n( [Amount] > 100 ) ");
    d.chkCaseInsens->SetChecked(false);
    d.btnPrint->Click();
    ASSERT_EQ(printer->Pages().size(), 1u);
    Lines text;
    std::vector<int32_t> ys;
    for (const TCanvasCall& call : printer->Pages()[0])
      if (call.Op == coTextOut) {
        text.push_back(call.Text);
        // Every line is at x 20, and y grows by 100 per line: 100, 200, 300 and so on.
        EXPECT_EQ(call.Args[0], 20);
        ys.push_back(call.Args[1]);
      }
    // Eight fixed lines surround the memo: the upper-cased caption, the two headings, the options
    // sentence and four blanks.
    EXPECT_EQ(text, (Lines{"EDIT FILTER ON CUST", "", "EXPRESSION:", "", "( [City] = 'Paris' ) AND ",
                           "( [Amount] > 100 ) ", "", "OPTIONS:", "", "Case Sensitive; Partial Compare."}));
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_EQ(ys[i], static_cast<int32_t>(100 * (i + 1)));

    // 70 memo lines: 78 printed lines, 60 on the first page.
    std::string many;
    // Each condition ends with CRLF, giving 70 memo lines; with the eight fixed lines, 18 spill
    // onto the second page, ending with the options sentence.
    for (int i = 0; i < 70; ++i) many += "( [CustNo] = " + std::to_string(i) + " ) OR \r\n";
    d.memExpr->SetText(many);
    d.chkCaseInsens->SetChecked(true);
    d.chkPartial->SetChecked(false);
    d.btnPrint->Click();
    ASSERT_EQ(printer->Pages().size(), 2u);
    std::vector<std::vector<std::string>> pages;
    for (const auto& page : printer->Pages()) {
      pages.emplace_back();
      for (const TCanvasCall& call : page)
        if (call.Op == coTextOut) pages.back().push_back(call.Text);
    }
    EXPECT_EQ(pages[0].size(), 60u);
    EXPECT_EQ(pages[1].size(), 18u);
    EXPECT_EQ(pages[1].back(), "Case Insensitive; No Partial Compare.");
  });
  // Puts the old printer back and deletes the recording printer that SetPrinter returns.
  delete SetPrinter(old.release());
}

TEST_P(DialogDb, SaveThenLoadGivesTheSameLines) {
  TTable* t = Customers();
  TDBFilter* f = FilterOn(t);
  std::string path = kivtest::TestPath("expr.txt");
  WithFilterDialog(f, [&](TkivafFilter& d) {
    d.memExpr->SetText("( [City] = 'Paris' ) AND \r\n( [Amount] > 100 ) ");
    Lines saved = MemoLines(d);
    // Scripts the save dialog: OK, with the file name set to path.
    Automation().AnswerDialog(mrOk, {{"FileName", path}});
    d.btnSave->Click();
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each memo line is written with CRLF after it, the last one included.
    EXPECT_EQ(bytes, "( [City] = 'Paris' ) AND \r\n( [Amount] > 100 ) \r\n");
    // After a save, the open dialog starts at the file just saved.
    EXPECT_EQ(d.OpenDialog->FileName(), path);
    d.btnClearExpr->Click();
    Automation().AnswerDialog(mrOk, {{"FileName", path}});
    d.btnLoad->Click();
    EXPECT_EQ(MemoLines(d), saved);
    // Cancel changes nothing.
    Automation().AnswerDialog(mrCancel);
    d.btnLoad->Click();
    EXPECT_EQ(MemoLines(d), saved);
  });
}
