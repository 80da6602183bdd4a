// The navigator on real tables: its buttons enabled by the dataset's state
// and position, clicks that move and edit with their events and the delete
// question answered by script, Prior and Next repeating while held under
// virtual time, the size rule and the hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBGridTestSupport.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBNavigator.h"

using namespace plat;
using namespace dbctrlstest;

namespace {

struct TNavProbe {
  std::vector<std::string> Log;
  void Before(TObject*, TNavigateBtn button) { Log.push_back("before " + std::to_string(button)); }
  void Clicked(TObject*, TNavigateBtn button) { Log.push_back("click " + std::to_string(button)); }
};

class DBNavigatorTest : public DataControlTest {
protected:
  TDBNavigator* NewNavigator(TDataSet* dataSet) {
    TForm* form = NewForm(425, 120);
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(10, 10, 241, 25);
    if (dataSet != nullptr) nav->SetDataSource(NewSource(dataSet));
    form->Show();
    input::Settle();
    return nav;
  }
  // The buttons' enabled states in button order, as a row of 1 and 0.
  static std::string Enabled(TDBNavigator* nav) {
    std::string s;
    for (int i = 0; i < 10; ++i) s += nav->Buttons(static_cast<TNavigateBtn>(i))->Enabled() ? '1' : '0';
    return s;
  }
  void ClickButton(TDBNavigator* nav, TNavigateBtn button) { Click(nav->Buttons(button), -1, -1); }
  static std::string Id(TDataSet* ds) { return ds->FieldByName("Id")->AsString(); }
};

TEST_P(DBNavigatorTest, ButtonsAreEnabledByTheDatasetsStateAndPosition) {
  TTable* people = People(3);
  TDBNavigator* nav = NewNavigator(people);
  //                                      F P N L I D E P C R
  EXPECT_EQ(Enabled(nav), "0011111001");  // at the first record
  people->Next();
  EXPECT_EQ(Enabled(nav), "1111111001");
  people->Last();
  EXPECT_EQ(Enabled(nav), "1100111001");
  people->Edit();
  EXPECT_EQ(Enabled(nav), "1100110111");
  people->Cancel();  // back in browse state, no longer known to be at the end
  EXPECT_EQ(Enabled(nav), "1111111001");
  people->Last();
  nav->SetEnabled(false);
  EXPECT_EQ(Enabled(nav), "0000000000");
  nav->SetEnabled(true);
  EXPECT_EQ(Enabled(nav), "1100111001");
  people->Close();
  EXPECT_EQ(Enabled(nav), "0000000000");
  // An empty table: nothing to move to or delete.
  Exec("DELETE FROM \"people.db\"");
  people->Open();
  EXPECT_EQ(Enabled(nav), "0000101001");
}

TEST_P(DBNavigatorTest, ClicksMoveAndEditWithTheirEventsAndTheDeleteQuestion) {
  TTable* people = People(3);
  TDBNavigator* nav = NewNavigator(people);
  TNavProbe probe;
  nav->SetBeforeAction(ENavClick(&probe, &TNavProbe::Before));
  nav->SetOnClick(ENavClick(&probe, &TNavProbe::Clicked));
  ClickButton(nav, nbLast);
  EXPECT_EQ(Id(people), "3");
  ClickButton(nav, nbPrior);
  EXPECT_EQ(Id(people), "2");
  EXPECT_EQ(probe.Log, (std::vector<std::string>{"before 3", "click 3", "before 1", "click 1"}));

  ClickButton(nav, nbEdit);
  people->FieldByName("Name")->SetAsString("Two");
  ClickButton(nav, nbPost);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"N1", "Two", "N3"}));

  // The answer Cancel keeps the record; OnClick runs all the same.
  probe.Log.clear();
  Automation().AnswerWith(mrCancel);
  ClickButton(nav, nbDelete);
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Delete record?");
  EXPECT_EQ(StoredNames().size(), 3u);
  EXPECT_EQ(probe.Log, (std::vector<std::string>{"before 5", "click 5"}));
  Automation().AnswerWith(mrOk);
  ClickButton(nav, nbDelete);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"N1", "N3"}));
  // Without ConfirmDelete nothing is asked.
  nav->SetConfirmDelete(false);
  size_t asked = Automation().Questions().size();
  ClickButton(nav, nbDelete);
  EXPECT_EQ(Automation().Questions().size(), asked);
  EXPECT_EQ(StoredNames().size(), 1u);

  ClickButton(nav, nbInsert);
  EXPECT_EQ(people->State(), dsInsert);
  ClickButton(nav, nbCancel);
  EXPECT_EQ(people->State(), dsBrowse);
}

TEST_P(DBNavigatorTest, AHeldNextButtonRepeatsOnTheTimer) {
  TTable* people = People(30);
  TDBNavigator* nav = NewNavigator(people);
  TNavButton* next = nav->Buttons(nbNext);
  Clock().Advance(1000);
  input::MoveOver(next);
  input::MouseDown();
  Clock().Advance(399);
  EXPECT_EQ(Id(people), "1");  // nothing before the first pause
  Clock().Advance(1);
  EXPECT_EQ(Id(people), "2");
  Clock().Advance(99);
  EXPECT_EQ(Id(people), "2");
  Clock().Advance(1);
  EXPECT_EQ(Id(people), "3");
  Clock().Advance(300);
  EXPECT_EQ(Id(people), "6");
  input::MouseUp();  // the release is a click of its own
  EXPECT_EQ(Id(people), "7");
  Clock().Advance(1000);
  EXPECT_EQ(Id(people), "7");
  // Prior repeats the same way.
  people->Last();
  Clock().Advance(1000);
  input::MoveOver(nav->Buttons(nbPrior));
  input::MouseDown();
  Clock().Advance(400 + 100 * 4);
  input::MouseUp();
  EXPECT_EQ(Id(people), "24");
}

TEST_P(DBNavigatorTest, TheButtonsShareTheWidthAndCarryTheirHints) {
  TDBNavigator* nav = NewNavigator(nullptr);
  EXPECT_EQ(nav->Width(), 240);  // a whole number of buttons
  EXPECT_EQ(nav->Buttons(nbRefresh)->Left(), 216);
  EXPECT_EQ(nav->Buttons(nbRefresh)->Width(), 24);
  nav->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast});
  EXPECT_EQ(nav->Buttons(nbLast)->Width(), 60);
  EXPECT_FALSE(nav->Buttons(nbInsert)->Visible());
  // Aligned, the spare pixels go to buttons spread along the bar.
  nav->SetVisibleButtons(kAllNavButtons);
  nav->SetAlign(alTop);
  EXPECT_EQ(nav->Width(), 425);
  int total = 0, wide = 0;
  for (int i = 0; i < 10; ++i) {
    total += nav->Buttons(static_cast<TNavigateBtn>(i))->Width();
    if (nav->Buttons(static_cast<TNavigateBtn>(i))->Width() == 43) ++wide;
  }
  EXPECT_EQ(total, 425);
  EXPECT_EQ(wide, 5);
  EXPECT_EQ(nav->Buttons(nbDelete)->Hint(), "Delete record");
  EXPECT_EQ(nav->Buttons(nbRefresh)->Hint(), "Refresh data");
  nav->Hints()->Add("");
  nav->Hints()->Add("Back");
  nav->SetHints(nav->Hints());
  EXPECT_EQ(nav->Buttons(nbPrior)->Hint(), "Back");
  EXPECT_EQ(nav->Buttons(nbFirst)->Hint(), "First record");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBNavigatorTest, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
