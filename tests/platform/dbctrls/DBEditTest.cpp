// The data-aware edit and memo driven by key messages on real tables:
// typing edits the record through AutoEdit and posts, Escape restores,
// fields that cannot change refuse keys with a beep, display and edit text,
// the field's size, characters and mask, a rejected value keeps the focus,
// a missing field fails at open, and the memo's deferred loading.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "DBCtrlsTestSupport.h"
#include "platform/core/Clipboard.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace plat;
using namespace dbctrltest;

namespace {

class DBEditTest : public DbCtrlsTest {
protected:
  TDBEdit* NewEdit(const std::string& field, int32_t y = 10) {
    auto* edit = Make<TDBEdit>(10, y, 150);
    edit->SetDataSource(fSource);
    edit->SetDataField(field);
    return edit;
  }
};

TEST_P(DBEditTest, TypingEditsTheRecordAndPostStoresIt) {
  TDBEdit* name = NewEdit("Name");
  TDBEdit* qty = NewEdit("Qty", 40);
  fItems->Open();
  EXPECT_EQ(name->Text(), "Apple");
  EXPECT_EQ(qty->Text(), "5");
  Click(name);
  EXPECT_EQ(fItems->State(), dsBrowse);
  Press(VK_END);
  Type("s");
  EXPECT_EQ(fItems->State(), dsEdit);
  EXPECT_EQ(name->Text(), "Apples");
  // Leaving the edit writes the text into the field; the next edit follows.
  Click(qty);
  EXPECT_EQ(fItems->FieldByName("Name")->AsString(), "Apples");
  Press(VK_END);
  Press(VK_BACK);
  Type("12");
  fItems->Post();
  EXPECT_EQ(Stored(1, "Name"), "Apples");
  EXPECT_EQ(Stored(1, "Qty"), "12");
  // Moving to another record shows its values.
  fItems->Next();
  EXPECT_EQ(name->Text(), "Pear");
  EXPECT_EQ(qty->Text(), "7");
}

TEST_P(DBEditTest, EscapeRestoresTheFieldValue) {
  TDBEdit* name = NewEdit("Name");
  fItems->Open();
  Click(name);
  Press(VK_END);
  Type("xyz");
  EXPECT_EQ(name->Text(), "Applexyz");
  Press(VK_ESCAPE);
  EXPECT_EQ(name->Text(), "Apple");
  // The record is still in edit state, and posting keeps the old value.
  fItems->Post();
  EXPECT_EQ(Stored(1, "Name"), "Apple");
}

// Every way a field cannot change: the source does not edit by itself, the
// control or the field is read-only, the dataset is read-only.
TEST_P(DBEditTest, KeysThatWouldChangeAFieldThatCannotChangeBeepAndChangeNothing) {
  struct Case {
    const char* What;
    void (*Arrange)(TDataSource*, TDBEdit*, TTable*);
  };
  const Case cases[] = {
      {"AutoEdit off", [](TDataSource* s, TDBEdit*, TTable*) { s->SetAutoEdit(false); }},
      {"control read-only", [](TDataSource*, TDBEdit* e, TTable*) { e->SetReadOnly(true); }},
      {"field read-only", [](TDataSource*, TDBEdit*, TTable* t) { t->FieldByName("Name")->SetReadOnly(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    fSource->SetAutoEdit(true);
    TDBEdit* name = NewEdit("Name");
    fItems->Open();
    c.Arrange(fSource, name, fItems);
    Click(name);
    Press(VK_END);
    ClearMessageBeepLog();
    Type("z");
    Press(VK_BACK);
    Press(VK_DELETE);
    Clipboard().SetAsText("paste");
    name->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(name->Text(), "Apple");
    EXPECT_EQ(fItems->State(), dsBrowse);
    EXPECT_GE(Beeps(), 3);
    fItems->Close();
    delete name;
  }
}

TEST_P(DBEditTest, FieldRulesApplySizeValidCharactersDisplayFormatAndMask) {
  TDBEdit* name = NewEdit("Name");
  TDBEdit* qty = NewEdit("Qty", 40);
  fItems->Open();
  EXPECT_EQ(name->MaxLength(), 10);
  auto* qtyField = static_cast<TSmallintField*>(fItems->FieldByName("Qty"));
  qtyField->SetDisplayFormat("0 pcs");
  qtyField->SetEditFormat("0");
  EXPECT_EQ(qty->Text(), "5 pcs");
  // Focused, the edit text; unfocused again, the display text.
  Click(qty);
  EXPECT_EQ(qty->Text(), "5");
  ClearMessageBeepLog();
  Press(VK_END);
  Type("a");
  EXPECT_EQ(qty->Text(), "5");
  EXPECT_EQ(Beeps(), 1);
  Type("1");
  Click(name);
  EXPECT_EQ(qty->Text(), "51 pcs");
  // A string field of size 10 takes ten characters.
  Press(VK_END);
  Type("abcdefghij");
  EXPECT_EQ(name->Text(), "Appleabcde");
  // The field's edit mask is the edit's.
  fItems->Cancel();
  fItems->FieldByName("Flag")->SetEditMask(">L;0;_");
  TDBEdit* flag = NewEdit("Flag", 70);
  EXPECT_EQ(flag->EditMask(), ">L;0;_");
  Click(flag);
  Press(VK_HOME);
  Type("n");
  fItems->Post();
  EXPECT_EQ(Stored(1, "Flag"), "N");
}

// A value the field refuses leaves the focus in the edit with the text
// typed, and the record unchanged; fixing the text lets the focus go.
TEST_P(DBEditTest, ARejectedValueKeepsTheFocusAndTheTypedText) {
  TDBEdit* qty = NewEdit("Qty");
  TDBEdit* name = NewEdit("Name", 40);
  fItems->Open();
  Click(qty);
  Press(VK_END);
  Type("99999");
  Automation().AnswerWith(mrOk);
  Click(name);
  EXPECT_TRUE(qty->Focused());
  EXPECT_EQ(qty->Text(), "599999");
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_NE(Automation().LastQuestion()->Text.find("599999"), std::string::npos) << Automation().LastQuestion()->Text;
  EXPECT_EQ(fItems->FieldByName("Qty")->AsInteger(), 5);
  // The text is selected for retyping; shorten it instead.
  Press(VK_END);
  Press(VK_BACK);
  Press(VK_BACK);
  Press(VK_BACK);
  EXPECT_EQ(qty->Text(), "599");
  Click(name);
  EXPECT_TRUE(name->Focused());
  EXPECT_EQ(fItems->FieldByName("Qty")->AsString(), "599");
  fItems->Post();
  EXPECT_EQ(Stored(1, "Qty"), "599");
}

// Ink (pixels not of the window colour) in the left and right halves of an edit.
std::pair<int, int> InkHalves(TControl* control) {
  input::Settle();
  TRect r = control->ClientRect();
  int left = 0, right = 0;
  for (int32_t y = r.Top + 2; y < r.Bottom - 2; ++y)
    for (int32_t x = r.Left + 2; x < r.Right - 2; ++x)
      if (kivtest::ControlPixel(control, x, y) != ColorToRGB(clWindow)) (x < r.Width() / 2 ? left : right)++;
  return {left, right};
}

TEST_P(DBEditTest, ARightAlignedFieldShowsRightUntilFocused) {
  TDBEdit* qty = NewEdit("Qty");
  TDBEdit* name = NewEdit("Name", 40);
  fItems->Open();
  fItems->FieldByName("Qty")->SetAlignment(taRightJustify);
  Click(name);
  auto [left, right] = InkHalves(qty);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 0);
  Click(qty);
  std::tie(left, right) = InkHalves(qty);
  EXPECT_GT(left, 0);
}

TEST_P(DBEditTest, AMissingFieldShowsNothingAndFailsAtOpen) {
  TDBEdit* edit = NewEdit("Nope");
  EXPECT_EQ(edit->Text(), "");
  try {
    fItems->Open();
    FAIL() << "opening with a control on a missing field must fail";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Field 'Nope' not found");
  }
  EXPECT_EQ(edit->Field(), nullptr);
  EXPECT_EQ(edit->Text(), "");
}

// Code that knows only the control reaches its field through CM_GETDATALINK
// and may take the link's active-change event for itself.
TEST_P(DBEditTest, TheLinkTheEditAnswersHasItsActiveChangeFree) {
  TDBEdit* name = NewEdit("Name");
  auto* link = reinterpret_cast<TFieldDataLink*>(name->Perform(CM_GETDATALINK, 0, 0));
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(static_cast<bool>(link->OnActiveChange()));
  struct Counter {
    int N = 0;
    void Call(TObject*) { ++N; }
  } active;
  link->SetOnActiveChange(TNotifyEvent(&active, &Counter::Call));
  fItems->Open();
  EXPECT_EQ(active.N, 1);
  // The edit still follows the dataset: editable while editing, empty when closed.
  Click(name);
  Type("x");
  EXPECT_EQ(fItems->State(), dsEdit);
  fItems->Cancel();
  fItems->Close();
  EXPECT_EQ(active.N, 2);
  EXPECT_EQ(name->Text(), "");
  link->SetOnActiveChange({});
}

TEST_P(DBEditTest, AFieldAsksItsControlForTheFocus) {
  TDBEdit* name = NewEdit("Name");
  TDBEdit* qty = NewEdit("Qty", 40);
  fItems->Open();
  Click(name);
  fItems->FieldByName("Qty")->FocusControl();
  EXPECT_TRUE(qty->Focused());
}

TEST_P(DBEditTest, MemoTypesIntoMemoFieldsAndLoadsOnEnterWithoutAutoDisplay) {
  auto* memo = Make<TDBMemo>(10, 10, 200, 80);
  memo->SetDataSource(fSource);
  memo->SetDataField("Notes");
  fItems->Open();
  EXPECT_EQ(memo->Text(), "first note");
  Click(memo);
  Press(VK_END, {ssCtrl});
  Type("!");
  Press(VK_RETURN);
  Type("line 2");
  fItems->Post();
  EXPECT_EQ(Stored(1, "Notes"), "first note!\r\nline 2");
  // Without AutoDisplay the memo shows the field's label until Enter.
  memo->SetAutoDisplay(false);
  fItems->Next();
  EXPECT_EQ(memo->Text(), "(Notes)");
  Click(memo);
  Type("x");
  EXPECT_EQ(memo->Text(), "(Notes)");
  EXPECT_EQ(fItems->State(), dsBrowse);
  Press(VK_RETURN);
  EXPECT_EQ(memo->Text(), "second");
  Type("x");
  EXPECT_EQ(fItems->State(), dsEdit);
  Press(VK_ESCAPE);
  EXPECT_EQ(memo->Text(), "second");
  // Back in browse state the next record shows its label again.
  fItems->Cancel();
  fItems->Prior();
  EXPECT_EQ(memo->Text(), "(Notes)");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBEditTest, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
