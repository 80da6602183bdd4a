// The find and replace button and its dialog on a navigation panel, on the
// local store and the server: a table of searches over twenty records, the
// wrap-around questions and the not-found warnings, replacing one value and
// all of them, the focus after a find, the dialog's controls and life, the
// enable rule, and the search over a dataset that went away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "foundation/Kivconst.h"
#include "grids/Kivhgrid.h"
#include "navpanel/Kivffind.h"
#include "navpanel/Kivnpedt.h"
#include "platform/core/TextForm.h"
#include "platform/db/Fields.h"
#include "platform/db/Table.h"
#include "platform/dbctrls/DBEdit.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBMemo.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/stdctrls/StdLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

using namespace plat;
using namespace kiv;

namespace {

// Record i gets kCities[(i - 1) % 5]: 1 Berlin, 2 Paris, 3 Rome, 4 Bern, 5 Oslo, 6 Berlin and so
// on, giving Paris at 2, 7 and 12, Oslo at 5, 10, 15 and 20, and Rome at 3, 8 and 18.
const char* const kCities[] = {"Berlin", "Paris", "Rome", "Bern", "Oslo"};

// Fixture for the find and replace button: the panel and button are built here, but the table, the
// edits and showing the form are left to each test, through ShowOn or by hand.
class FindDb : public navtest::NavDb {
protected:
  void SetUp() override {
    navtest::NavDb::SetUp();
    if (IsSkipped()) return;
    fForm = fUi->Keep(new navtest::TTestNpForm(nullptr));
    fForm->SetBounds(50, 50, 640, 400);
    Application->SetMainForm(fForm);
    fSource = new TDataSource(fForm);
    // The panel has no data source until ShowOn or the test sets one, which the enable-rule test
    // relies on.
    fPanel = new TNavPanel(fForm);
    fPanel->SetName("Nav");
    fPanel->SetParent(fForm);
    fPanel->SetHeight(30);
    // The panel follows the focused field, which the button searches.
    fPanel->SetAutoField(true);
    fFind = new TnpFindReplace(fForm);
    fFind->SetName("Find");
    fFind->SetLeft(30);
    fFind->SetTop(2);
    fFind->SetParent(fPanel);
  }

  // Twenty records; City cycles through kCities except 13 "paris" and 17 "Parisienne".
  TTable* Places(const std::string& name = "places", int rows = 20) {
    MakeTable(name, {"Id:Integer", "Name:String:20", "City:String:20"}, {":Id:P"});
    TTable* t = NewTable(name);
    t->Open();
    for (int i = 1; i <= rows; ++i) {
      // Record 13 would be Rome and record 17 Paris by the cycle; the overrides add a lower-case
      // whole-field match and a longer text that only contains "Paris".
      std::string city = i == 13 ? "paris" : i == 17 ? "Parisienne" : kCities[(i - 1) % 5];
      t->AppendRecord({dbtest::I(i), dbtest::S("Name " + std::to_string(i)), dbtest::S(city)});
    }
    t->First();
    return t;
  }

  // Each edit is bound to the shared source, so clicking one gives its field the focus and the
  // panel makes it the searched field.
  TDBEdit* EditFor(const std::string& field, int32_t top) {
    auto* e = new TDBEdit(fForm);
    e->SetParent(fForm);
    e->SetBounds(10, top, 150, 22);
    e->SetDataSource(fSource);
    e->SetDataField(field);
    return e;
  }

  // Shows the form with an edit for each field over `table`.
  void ShowOn(TTable* table) {
    fTable = table;
    fSource->SetDataSet(table);
    fPanel->SetDataSource(fSource);
    fId = EditFor("Id", 60);
    fName = EditFor("Name", 90);
    fCity = EditFor("City", 120);
    fForm->Show();
    input::Settle();
  }

  void Activate(TWinControl* control) {
    input::ClickControl(control, 5, 5);
    input::Settle();
  }

  // Walks from the first record; for an id that is not there it stops at Eof on the last record.
  void GoTo(int id) {
    fTable->First();
    while (!fTable->Eof() && fTable->FieldByName("Id")->AsInteger() != id) fTable->Next();
  }

  int CurrentId() { return fTable->FieldByName("Id")->AsInteger(); }

  navtest::TTestNpForm* fForm = nullptr;
  TDataSource* fSource = nullptr;
  TNavPanel* fPanel = nullptr;
  TnpFindReplace* fFind = nullptr;
  TTable* fTable = nullptr;
  TDBEdit* fId = nullptr;
  TDBEdit* fName = nullptr;
  TDBEdit* fCity = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Drivers, FindDb, testing::ValuesIn(dbtest::TestDrivers()));

// Each row sets the focused field, start record, text, options, number of presses and queued Yes
// answers, then checks the record reached, the edit focused and that exactly that many wrap
// questions were asked.
TEST_P(FindDb, ATableOfSearchesLandsOnTheExpectedRecordAndField) {
  ShowOn(Places());
  struct Case {
    const char* Field;  // the active field at the start
    int Start;
    const char* Text;
    TnpFindOptions Options;
    int Presses;  // the first tests the start record (text changed), the next move on
    int WrapYes;  // wrap-around questions answered Yes
    int Id;
    const char* Found;
  };
  // up is simply the absence of nfrDown; both keep nfrFocusField so the found field's control
  // takes the focus.
  const TnpFindOptions down{nfrDown, nfrFocusField};
  const TnpFindOptions up{nfrFocusField};
  auto with = [](TnpFindOptions o, std::initializer_list<TnpFindOption> more) {
    for (TnpFindOption f : more) o.Include(f);
    return o;
  };
  // Traced: City from 12 down, two presses, finds 12 then 13, since "paris" matches without case;
  // MatchCase skips 13 for the 17 substring; adding WholeField leaves nothing after 12, so one Yes
  // wraps to 2; "20" over all fields from 1 lands on record 20 in Id, the first field holding it.
  const Case cases[] = {
      {"City", 1, "Paris", down, 1, 0, 2, "City"},
      {"City", 2, "Paris", down, 1, 0, 2, "City"},
      {"City", 2, "Paris", down, 2, 0, 7, "City"},
      {"City", 12, "Paris", down, 2, 0, 13, "City"},
      {"City", 12, "Paris", with(down, {nfrMatchCase}), 2, 0, 17, "City"},
      {"City", 12, "Paris", with(down, {nfrMatchCase, nfrWholeField}), 2, 1, 2, "City"},
      {"City", 9, "Bern", with(up, {nfrWholeField}), 2, 0, 4, "City"},
      {"City", 7, "ber", up, 1, 0, 6, "City"},
      {"City", 20, "Berlin", down, 1, 1, 1, "City"},
      {"City", 1, "Oslo", up, 1, 1, 20, "City"},
      {"Name", 3, "Oslo", with(down, {nfrAllFields}), 1, 0, 5, "City"},
      {"Name", 5, "Oslo", with(down, {nfrAllFields}), 1, 0, 5, "City"},
      {"Name", 9, "Oslo", with(up, {nfrAllFields}), 1, 0, 5, "City"},
      {"Name", 1, "20", with(down, {nfrAllFields}), 1, 0, 20, "Id"},
      {"Name", 4, "Name 4", with(down, {nfrWholeField}), 2, 1, 4, "Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " from " + std::to_string(c.Start) + " x" + std::to_string(c.Presses));
    Activate(std::string(c.Field) == "Name" ? fName : fCity);
    GoTo(c.Start);
    fFind->SetOptionsFind(c.Options);
    // Clearing and then setting the text marks it changed, so the first press tests the start
    // record itself.
    fFind->SetFindText("");
    fFind->SetFindText(c.Text);
    ASSERT_TRUE(fFind->Enabled());
    size_t asked = Automation().Questions().size();
    // Answers are queued before pressing; the later count checks that each queued answer was used
    // by exactly one question.
    for (int i = 0; i < c.WrapYes; ++i) Automation().AnswerWith(mrYes);
    bool found = false;
    for (int i = 0; i < c.Presses; ++i) found = fFind->Find();
    input::Settle();
    EXPECT_TRUE(found);
    EXPECT_EQ(CurrentId(), c.Id);
    TWinControl* expected = std::string(c.Found) == "Id" ? fId : std::string(c.Found) == "Name" ? fName : fCity;
    EXPECT_EQ(Screen->ActiveControl(), expected);
    EXPECT_EQ(Automation().Questions().size() - asked, static_cast<size_t>(c.WrapYes));
    EXPECT_EQ(Automation().PendingAnswers(), 0u);
    // Whatever the search did to the dataset's controls while scanning, they must be enabled again
    // afterwards.
    EXPECT_FALSE(fTable->ControlsDisabled());
  }
}

// The wrap questions for each direction and the not-found warnings, for the current field and for
// all fields, with their exact texts, dialog types and buttons, and a search with no text.
TEST_P(FindDb, WrapAroundQuestionsAndNotFoundWarningsShowTheirTexts) {
  ShowOn(Places());
  Activate(fCity);
  fTable->Last();
  fFind->SetOptionsFind({nfrDown});
  fFind->SetFindText("Oslo");
  ASSERT_TRUE(fFind->Find());  // the last record holds it
  // Searching down from the last record asks at once; No stays silently.
  Automation().AnswerWith(mrNo);
  size_t asked = Automation().Questions().size();
  EXPECT_FALSE(fFind->Find());
  ASSERT_EQ(Automation().Questions().size(), asked + 1);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Last record reached.  Continue searching from first record?");
  EXPECT_EQ(Automation().LastQuestion()->DialogType, "Confirmation");
  EXPECT_EQ(Automation().LastQuestion()->Buttons, (std::vector<std::string>{"Yes", "No"}));
  // Answering No leaves the cursor on record 20.
  EXPECT_EQ(CurrentId(), 20);
  // Up from the first record asks the other question.
  fTable->First();
  // Empty options mean searching up, so from the first record the question offers to go on from
  // the last.
  fFind->SetOptionsFind({});
  Automation().AnswerWith(mrNo);
  EXPECT_FALSE(fFind->Find());
  EXPECT_EQ(Automation().LastQuestion()->Text, "First record reached.  Continue searching from last record?");
  EXPECT_EQ(CurrentId(), 1);

  // A missing text: once round, then the warning filled with the text as typed.
  struct Missing {
    TnpFindOptions Options;
    const char* Text;
  };
  // The percent sign in the text appears as typed in the warning.
  for (const Missing& m : {Missing{{nfrDown}, "'50%s off' not found in current field."},
                           Missing{{nfrDown, nfrAllFields}, "'50%s off' not found."}}) {
    SCOPED_TRACE(m.Text);
    GoTo(8);
    fFind->SetOptionsFind(m.Options);
    fFind->SetFindText("50%s off");
    // Yes answers the wrap question, and OK the warning that follows the full circle.
    Automation().AnswerWith(mrYes);
    Automation().AnswerWith(mrOk);
    EXPECT_FALSE(fFind->Find());
    ASSERT_NE(Automation().LastQuestion(), nullptr);
    EXPECT_EQ(Automation().LastQuestion()->Text, m.Text);
    EXPECT_EQ(Automation().LastQuestion()->DialogType, "Warning");
    EXPECT_EQ(Automation().LastQuestion()->Buttons, (std::vector<std::string>{"OK"}));
    // A search that finds nothing leaves the cursor where it started.
    EXPECT_EQ(CurrentId(), 8);
    EXPECT_FALSE(fTable->ControlsDisabled());
  }

  // An empty text neither moves nor asks.
  asked = Automation().Questions().size();
  fFind->SetFindText("");
  EXPECT_FALSE(fFind->Find());
  EXPECT_EQ(CurrentId(), 8);
  EXPECT_EQ(Automation().Questions().size(), asked);
}

// With one record, a second press on the unchanged text wraps, asks once, and finds the same
// record again, raising OnFind with the matched field.
TEST_P(FindDb, OnOneRecordTheUnchangedTextAsksAndFindsTheSameRecord) {
  ShowOn(Places("single", 1));
  Activate(fName);
  fFind->SetFindText("Name 1");
  ASSERT_TRUE(fFind->Find());  // changed: the record itself
  size_t asked = Automation().Questions().size();
  Automation().AnswerWith(mrYes);
  std::vector<std::string> found;
  fFind->SetOnFind([&](TObject* sender, TField* field) {
    EXPECT_EQ(sender, fFind);
    found.push_back(field->FieldName());
  });
  EXPECT_TRUE(fFind->Find());
  EXPECT_EQ(Automation().Questions().size(), asked + 1);
  EXPECT_EQ(found, (std::vector<std::string>{"Name"}));
  EXPECT_EQ(CurrentId(), 1);
}

// Replace changes only the first occurrence in the field and posts it; ReplaceAll over whole-field
// matches reports how many it replaced and posts each.
TEST_P(FindDb, ReplacingChangesTheFirstOccurrenceAndReplaceAllPostsEveryOne) {
  TTable* t = Places();
  t->First();
  t->Edit();
  t->FieldByName("Name")->SetAsString("banana");
  t->Post();
  ShowOn(t);
  Activate(fName);
  fTable->First();
  fFind->SetOptionsFind({nfrDown});
  fFind->SetOptionsReplace({nfrReplacePost});
  fFind->SetFindText("a");
  fFind->SetReplaceText("b");
  std::vector<std::string> replaced;
  // OnReplace sees the field after the replacement.
  fFind->SetOnReplace([&](TObject*, TField* field) { replaced.push_back(field->AsString()); });
  EXPECT_TRUE(fFind->Replace());
  // Only the first "a" of "banana" becomes "b", giving "bbnana".
  EXPECT_EQ(fTable->FieldByName("Name")->AsString(), "bbnana");
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(replaced, (std::vector<std::string>{"bbnana"}));
  // Finding on after a replacement brings posting with it.
  fFind->SetOptionsReplace({nfrReplaceFindNext});
  // Asking for find-next after replacing also switches posting on.
  EXPECT_TRUE(fFind->OptionsReplace().Contains(nfrReplacePost));

  // Every "Paris" (any case, whole field) becomes "Lyon", counted and posted.
  Activate(fCity);
  GoTo(5);
  fFind->SetOptionsFind({nfrDown, nfrWholeField});
  fFind->SetOptionsReplace({nfrReplacePost});
  fFind->SetFindText("paris");
  fFind->SetReplaceText("Lyon");
  // 7, 12 and 13; at the end on from the first: 2; at the end again on
  // round to 2, the last one replaced, whose field is not tested again.
  Automation().AnswerWith(mrYes);
  Automation().AnswerWith(mrYes);
  EXPECT_EQ(fFind->ReplaceAll(), 4);
  EXPECT_EQ(Automation().PendingAnswers(), 0u);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_FALSE(fTable->ControlsDisabled());
  // Closing and reopening reads the rows back, so the checks see what was posted.
  fTable->Close();
  fTable->Open();
  std::vector<std::string> cities = Column(fTable, "City");
  ASSERT_EQ(cities.size(), 20u);
  // Column is zero-based, hence i - 1; 17 "Parisienne" is no whole-field match and is left alone.
  for (int i : {2, 7, 12, 13}) EXPECT_EQ(cities[i - 1], "Lyon") << i;
  EXPECT_EQ(cities[16], "Parisienne");
  EXPECT_EQ(Column(fTable, "Name")[0], "bbnana");
}

// Replace mode raises before any dialog is made when the table is read-only, or when the focused
// field is read-only and the search covers only the current field.
TEST_P(FindDb, ReplaceModeOnAReadOnlyTableOrFieldRaisesBeforeTheDialogOpens) {
  TTable* t = Places();
  t->Close();
  t->SetReadOnly(true);
  t->Open();
  ShowOn(t);
  Activate(fCity);
  fFind->SetAction(nfaReplace);
  try {
    fFind->Click();
    ADD_FAILURE() << "no exception";
  } catch (const ENavPanelEditException& e) {
    // The message is compared exactly.
    EXPECT_STREQ(e.what(), "Cannot replace records in read only DataSet");
  }
  EXPECT_EQ(fFind->Dialog(), nullptr);

  t->Close();
  t->SetReadOnly(false);
  t->Open();
  fTable->FieldByName("City")->SetReadOnly(true);
  Activate(fCity);
  EXPECT_THROW(fFind->Click(), ENavPanelEditException);
  EXPECT_EQ(fFind->Dialog(), nullptr);
  // Searching all fields, the read-only City no longer blocks replace mode, so the dialog opens.
  fFind->SetOptionsFind({nfrDown, nfrAllFields});
  fFind->Click();
  EXPECT_NE(fFind->Dialog(), nullptr);
}

// After a find, an edit selects the found text when its case matches, and a grid moves its
// selected field to the matching column.
TEST_P(FindDb, AFoundTextIsSelectedInItsEditOrTheGridSelectsTheField) {
  ShowOn(Places());
  Activate(fCity);
  fFind->SetOptionsFind({nfrDown, nfrFocusField});
  // From 3 down, the changed text tests record 3 first, and "rom" matches "Rome" there without
  // case.
  fFind->SetFindText("rom");  // case differs: the edit shows no selection
  ASSERT_TRUE(fFind->Find());
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Screen->ActiveControl(), fCity);
  EXPECT_EQ(fCity->SelLength(), 0);
  fFind->SetFindText("ris");
  ASSERT_TRUE(fFind->Find());
  EXPECT_EQ(CurrentId(), 7);
  // "ris" sits at offset 2 of "Paris" with length 3, in record 7, the first match from 3 down.
  EXPECT_EQ(fCity->SelStart(), 2);
  EXPECT_EQ(fCity->SelLength(), 3);

  auto* grid = new TDBGrid(fForm);
  grid->SetParent(fForm);
  grid->SetBounds(200, 60, 400, 120);
  grid->SetDataSource(fSource);
  auto* hgrid = new THDBGrid(fForm);
  hgrid->SetParent(fForm);
  hgrid->SetBounds(200, 200, 400, 120);
  hgrid->SetDataSource(fSource);
  input::Settle();
  for (TWinControl* g : {static_cast<TWinControl*>(grid), static_cast<TWinControl*>(hgrid)}) {
    SCOPED_TRACE(g->ClassName());
    // Focusing the Name edit before the grid makes the grid's activation a real focus change the
    // panel sees.
    Activate(fName);
    Activate(g);
    fFind->SetOptionsFind({nfrDown, nfrFocusField, nfrAllFields});
    fFind->SetFindText("");
    // The text is cleared and set again so the search tests record 1 first; Oslo first appears in
    // City at record 5.
    fFind->SetFindText("Oslo");
    GoTo(1);
    ASSERT_TRUE(fFind->Find());
    EXPECT_EQ(CurrentId(), 5);
    TField* selected = g == grid ? grid->SelectedField() : hgrid->SelectedField();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->FieldName(), "City");
    EXPECT_EQ(Screen->ActiveControl(), g);
  }
}

// The dialog takes its state from the button's options, writes its controls back into the button,
// survives a closed dataset, and is freed when the panel's dataset changes, by Close, or with the
// button.
TEST_P(FindDb, TheDialogMirrorsTheOptionsRelaysAndClosesWithTheDataSet) {
  ShowOn(Places());
  Activate(fCity);
  // Each option shows on the dialog: MatchCase checks its box, DisableWholeField greys its box,
  // HideAllFields hides its box, ShowHelp shows Help; with no nfrDown the direction group selects
  // 0.
  fFind->SetOptionsFind({nfrMatchCase, nfrDisableWholeField, nfrHideAllFields, nfrShowHelp});
  fFind->SetFindText("Rome");
  fFind->SetHelpContext(77);
  fFind->Click();
  TkivsfDBFindReplace* d = fFind->Dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Caption(), "Find");
  // The dialog's client size is fixed at these values.
  EXPECT_EQ(d->ClientWidth(), 351);
  EXPECT_EQ(d->ClientHeight(), 148);
  EXPECT_EQ(d->FormStyle(), fsStayOnTop);
  EXPECT_EQ(d->HelpContext(), 77);
  EXPECT_EQ(d->edtFind->Text(), "Rome");
  EXPECT_TRUE(d->btnFindNext->Enabled());
  EXPECT_TRUE(d->chkMatchCase->Checked());
  EXPECT_FALSE(d->chkMatchWholeField->Enabled());
  EXPECT_FALSE(d->chkSearchAllFields->Visible());
  EXPECT_EQ(d->rgDirection->ItemIndex(), 0);
  EXPECT_TRUE(d->btnHelp->Visible());
  EXPECT_FALSE(d->edtReplace->Visible());
  EXPECT_FALSE(d->btnReplaceAll->Visible());
  EXPECT_TRUE(d->btnReplace->Visible());
  EXPECT_EQ(d->btnReplace->Caption(), "&Replace...");
  // The dialog opens with its top-left at the button's bottom-left corner, in screen coordinates.
  TPoint corner = fFind->ClientToScreen(TPoint{0, fFind->Height()});
  EXPECT_EQ(d->Left(), corner.X);
  EXPECT_EQ(d->Top(), corner.Y);
  // A second click brings the same dialog forward.
  fFind->Click();
  EXPECT_EQ(fFind->Dialog(), d);

  // The controls write back into the button.
  d->edtFind->SetText("Oslo");
  EXPECT_EQ(fFind->FindText(), "Oslo");
  EXPECT_TRUE(fFind->TextChanged());
  d->chkMatchCase->SetChecked(false);
  // Direction item 1 adds nfrDown; unchecking MatchCase removes it, and the other options stay.
  d->rgDirection->SetItemIndex(1);
  EXPECT_EQ(fFind->OptionsFind(), (TnpFindOptions{nfrDisableWholeField, nfrHideAllFields, nfrShowHelp, nfrDown}));
  d->edtFind->SetText("");
  // Find Next is disabled while the search text is empty.
  EXPECT_FALSE(d->btnFindNext->Enabled());
  d->edtFind->SetText("Oslo");
  d->btnFindNext->Click();
  EXPECT_EQ(CurrentId(), 5);
  // Records 2 to 5 were visited; the progress line shows only while searching.
  EXPECT_EQ(fFind->ProgressCount(), 4);
  EXPECT_FALSE(d->lblSearching->Visible());

  // Switching to replace mode leaves the button's Action alone.
  d->btnReplace->Click();
  EXPECT_EQ(d->Caption(), "Replace");
  EXPECT_TRUE(d->edtReplace->Visible());
  EXPECT_TRUE(d->btnReplaceAll->Visible());
  EXPECT_EQ(d->btnReplace->Caption(), "&Replace");
  EXPECT_EQ(Screen->ActiveControl(), d->edtReplace);
  EXPECT_EQ(fFind->Action(), nfaFind);
  d->edtReplace->SetText("Bergen");
  EXPECT_EQ(fFind->ReplaceText(), "Bergen");

  // A closed dataset under the open dialog: Find Next does nothing.
  GoTo(6);
  fTable->Close();
  // With the dataset closed the button turns off but the dialog stays open, and every search call
  // reports nothing done.
  EXPECT_FALSE(fFind->Enabled());
  EXPECT_EQ(fFind->Dialog(), d);
  EXPECT_FALSE(fFind->Find());
  EXPECT_FALSE(fFind->Replace());
  EXPECT_EQ(fFind->ReplaceAll(), 0);
  // Find Next on the open dialog over a closed dataset must neither move nor raise.
  d->btnFindNext->Click();
  fTable->Open();

  // Another dataset on the panel closes and frees the dialog.
  TTable* other = Places("others", 3);
  fSource->SetDataSet(other);
  input::Settle();
  navtest::ProcessReleases();
  EXPECT_EQ(fFind->Dialog(), nullptr);
  // The search text outlives the dialog.
  EXPECT_EQ(fFind->FindText(), "Oslo");

  // Replace mode opens with its controls; Close closes.
  fSource->SetDataSet(fTable);
  // Focusing Name and then City makes the panel take City as the field again after the source
  // change.
  Activate(fName);
  Activate(fCity);
  fFind->SetAction(nfaReplace);
  fFind->SetOptionsFind({nfrDown});
  fFind->SetOptionsReplace({nfrReplacePost});
  fFind->Click();
  d = fFind->Dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Caption(), "Replace");
  EXPECT_TRUE(d->lblReplace->Visible());
  // OptionsReplace holds only nfrReplacePost, so Replace All stays hidden, and Help stays hidden
  // without nfrShowHelp.
  EXPECT_FALSE(d->btnReplaceAll->Visible());
  EXPECT_FALSE(d->btnHelp->Visible());
  d->btnClose->Click();
  navtest::ProcessReleases();
  EXPECT_EQ(fFind->Dialog(), nullptr);

  // The dialog goes with its button.
  fFind->Click();
  // The guard reports when the dialog is destroyed, without the test holding the freed pointer.
  TObjectGuard dialogGuard(fFind->Dialog());
  delete fFind;
  // Nulling the member keeps later code from using the freed button.
  fFind = nullptr;
  navtest::ProcessReleases();
  EXPECT_TRUE(dialogGuard.Destroyed());
}

// The button is off while there is no focused field or no record, and off on a memo field, where
// Find also returns false.
TEST_P(FindDb, TheButtonIsDisabledWithoutRecordsActiveFieldOrOnAMemo) {
  MakeTable("notes", {"Id:Integer", "Title:String:20", "Body:Memo"}, {":Id:P"});
  TTable* notes = NewTable("notes");
  notes->Open();
  fSource->SetDataSet(notes);
  fPanel->SetDataSource(fSource);
  auto* title = EditFor("Title", 60);
  auto* body = new TDBMemo(fForm);
  body->SetParent(fForm);
  body->SetBounds(10, 100, 200, 60);
  body->SetDataSource(fSource);
  body->SetDataField("Body");
  fForm->Show();
  input::Settle();
  EXPECT_FALSE(fFind->Enabled());  // no field yet, no records
  Activate(title);
  EXPECT_FALSE(fFind->Enabled());  // no records
  notes->AppendRecord({dbtest::I(1), dbtest::S("Hello"), dbtest::S("World")});
  input::Settle();
  EXPECT_TRUE(fFind->Enabled());
  Activate(body);
  EXPECT_FALSE(fFind->Enabled());
  EXPECT_FALSE(fFind->Find());
  Activate(title);
  EXPECT_TRUE(fFind->Enabled());
}

// An exception from BeforePost or BeforeEdit passes out of Replace or ReplaceAll, and the
// dataset's controls are enabled again afterwards.
TEST_P(FindDb, ARefusedPostPassesToTheCallerWithTheControlsEnabled) {
  ShowOn(Places());
  Activate(fCity);
  fFind->SetOptionsFind({nfrDown, nfrFocusField});
  fFind->SetOptionsReplace({nfrReplacePost});
  fFind->SetFindText("Rome");
  fFind->SetReplaceText("Roma");
  fTable->SetBeforePost([](TDataSet*) { throw EDatabaseError("refused"); });
  EXPECT_THROW(fFind->Replace(), EDatabaseError);
  EXPECT_FALSE(fTable->ControlsDisabled());
  // The refused post leaves the record in edit state; Cancel returns it to browse before the next
  // call.
  fTable->Cancel();
  fTable->SetBeforeEdit([](TDataSet*) { throw EDatabaseError("no edit"); });
  EXPECT_THROW(fFind->ReplaceAll(), EDatabaseError);
  EXPECT_FALSE(fTable->ControlsDisabled());
  fTable->SetBeforeEdit(nullptr);
  fTable->SetBeforePost(nullptr);
  // 3, 8 and 18, then once round to 3, which is not replaced again.
  Automation().AnswerWith(mrYes);
  // Rome sits at 3, 8 and 18, so ReplaceAll reports three.
  EXPECT_EQ(fFind->ReplaceAll(), 3);
  EXPECT_EQ(Automation().PendingAnswers(), 0u);
}

}  // namespace

namespace {

// The defaults listed first stay out of a changed button's text; the changed action, texts, help
// number and options come back in the copy, with the percent sign in the search text unchanged.
TEST_P(FindDb, AFormRoundTripKeepsTheTextsOptionsAndAction) {
  EXPECT_EQ(fFind->Action(), nfaFind);
  EXPECT_EQ(fFind->OptionsFind(), (TnpFindOptions{nfrDown, nfrShowProgress, nfrFocusField}));
  EXPECT_EQ(fFind->OptionsReplace(),
            (TnpReplaceOptions{nfrShowReplace, nfrShowReplaceAll, nfrReplacePost, nfrReplaceFindNext}));
  fFind->SetAction(nfaReplace);
  fFind->SetFindText("it's 100%s");
  fFind->SetReplaceText("Lyon");
  fFind->SetHelpContext(42);
  fFind->SetOptionsFind({nfrMatchCase, nfrAllFields, nfrHideUpDown});
  fFind->SetOptionsReplace({nfrShowReplace});
  std::string text = ComponentToText(fForm);
  auto* copy = fUi->Keep(new TForm(nullptr));
  TextToComponent(text, copy);
  auto* copied = copy->FindComponentOf<TnpFindReplace>("Find");
  ASSERT_NE(copied, nullptr) << text;
  EXPECT_EQ(copied->Action(), nfaReplace);
  EXPECT_EQ(copied->FindText(), "it's 100%s");
  EXPECT_EQ(copied->ReplaceText(), "Lyon");
  EXPECT_EQ(copied->HelpContext(), 42);
  EXPECT_EQ(copied->OptionsFind(), (TnpFindOptions{nfrMatchCase, nfrAllFields, nfrHideUpDown}));
  EXPECT_EQ(copied->OptionsReplace(), TnpReplaceOptions{nfrShowReplace});
}

}  // namespace
