// The data grid on real tables, driven by key and mouse messages: its
// window of rows follows the dataset through keys, clicks and the wheel;
// a cell is edited and posted; Down at the end appends and Escape takes
// back first the cell and then the record; Ctrl+Delete asks with the
// script's answer; a rejected value keeps the typed text; columns are
// defined, moved and sized with the mouse; chosen records are deleted
// together; a form file names the grid and its columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBGridTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBGrids.h"

using namespace plat;
using namespace dbctrlstest;

namespace {

// Records which records a paint showed, by the first column's text.
struct TPaintProbe {
  std::vector<std::string> Ids;
  void Draw(TObject*, const TRect&, int32_t dataCol, TColumn* column, TGridDrawState) {
    if (dataCol == 0 && column->Field() != nullptr) Ids.push_back(column->Field()->AsString());
  }
};

struct TCounter {
  int Count = 0;
  void Notify(TObject*) { ++Count; }
  TNotifyEvent Event() { return TNotifyEvent(this, &TCounter::Notify); }
};

struct TClickProbe {
  std::vector<std::string> Titles, Cells;
  int ColEnters = 0;
  void Title(TColumn* column) { Titles.push_back(column->FieldName()); }
  void Cell(TColumn* column) { Cells.push_back(column->FieldName()); }
  void Enter(TObject*) { ++ColEnters; }
};

class DBGridTest : public DataControlTest {
protected:
  TDBGrid* NewGrid(TDataSet* dataSet) {
    TForm* form = NewForm(420, 320);
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(ssNone);
    grid->SetBounds(10, 10, 300, 200);
    grid->SetDataSource(NewSource(dataSet));
    form->Show();
    grid->SetFocus();
    input::Settle();
    return grid;
  }
  static std::string Current(TDataSet* ds, const char* field = "Id") { return ds->FieldByName(field)->AsString(); }
  // The ids the grid paints, top to bottom.
  std::vector<std::string> Shown(TDBGrid* grid) {
    TPaintProbe probe;
    grid->SetOnDrawColumnCell(TDrawColumnCellEvent(&probe, &TPaintProbe::Draw));
    grid->Invalidate();
    input::Settle();
    grid->SetOnDrawColumnCell({});
    return probe.Ids;
  }
  static std::vector<std::string> Range(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back(std::to_string(i));
    return ids;
  }
  TPoint CellCenter(TDBGrid* grid, int32_t col, int32_t row) {
    TRect r = grid->CellRect(col, row);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

TEST_P(DBGridTest, TheWindowOfRowsFollowsTheDatasetThroughKeysClicksAndTheWheel) {
  TTable* people = People(100);
  TDBGrid* grid = NewGrid(people);
  ASSERT_EQ(grid->FieldCount(), 3);
  EXPECT_EQ(grid->Fields(1)->FieldName(), "Name");
  EXPECT_EQ(grid->Columns()->State(), csDefault);
  EXPECT_EQ(grid->Columns()->Items(2)->Title()->Caption(), "Amount");
  const int page = grid->RowCount() - 1;  // data rows on screen
  ASSERT_GT(page, 3);
  ASSERT_LT(page, 20);
  EXPECT_EQ(Shown(grid), Range(1, page));

  struct Step {
    uint16_t Key;
    TShiftState Shift;
    int Id;   // the dataset's current record afterwards
    int Row;  // the grid's current row afterwards
    int Top;  // the record of the first row shown
  };
  const Step steps[] = {
      {VK_DOWN, {}, 2, 2, 1},
      {VK_NEXT, {}, 2 + page, page, 3},
      {VK_END, {ssCtrl}, 100, page, 101 - page},
      {VK_PRIOR, {}, 100 - page, 1, 100 - page},
      {VK_UP, {}, 99 - page, 1, 99 - page},
      {VK_HOME, {ssCtrl}, 1, 1, 1},
      {VK_UP, {}, 1, 1, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE("key " + std::to_string(s.Key));
    Press(s.Key, s.Shift);
    EXPECT_EQ(Current(people), std::to_string(s.Id));
    EXPECT_EQ(grid->Row(), s.Row);
    EXPECT_EQ(Shown(grid), Range(s.Top, s.Top + page - 1));
  }

  // A click on the third data row, then a notch of the wheel towards the person.
  TPoint p = CellCenter(grid, 2, 3);
  Click(grid, p.X, p.Y);
  EXPECT_EQ(Current(people), "3");
  EXPECT_EQ(grid->Col(), 2);
  input::MoveOver(grid, p.X, p.Y);
  input::Wheel(-120);
  input::Settle();
  EXPECT_EQ(Current(people), "4");
  EXPECT_EQ(grid->Row(), 4);
  // The dataset moved by code: the grid follows.
  people->Last();
  input::Settle();
  EXPECT_EQ(grid->Row(), page);
  EXPECT_EQ(Shown(grid), Range(101 - page, 100));

  // The vertical bar moves the dataset, not the grid's rows.
  struct Bar {
    uint16_t Code;
    int Id;
  };
  const Bar bar[] = {{SB_TOP, 1}, {SB_LINEDOWN, 2}, {SB_PAGEDOWN, 2 + page}, {SB_BOTTOM, 100}, {SB_LINEUP, 99}};
  for (const Bar& b : bar) {
    SendMessage(grid->Handle(), WM_VSCROLL, b.Code, 0);
    EXPECT_EQ(Current(people), std::to_string(b.Id)) << "scroll code " << b.Code;
    EXPECT_EQ(grid->TopRow(), 1);
  }
}

TEST_P(DBGridTest, TypingIntoACellEditsTheRecordAndMovingOnStoresIt) {
  TTable* people = People(3);
  TDBGrid* grid = NewGrid(people);
  TClickProbe probe;
  grid->SetOnColEnter(TNotifyEvent(&probe, &TClickProbe::Enter));
  Press(VK_RIGHT);
  EXPECT_EQ(probe.ColEnters, 1);
  ASSERT_NE(grid->SelectedField(), nullptr);
  EXPECT_EQ(grid->SelectedField()->FieldName(), "Name");
  EXPECT_EQ(grid->SelectedIndex(), 1);
  Type("Zed");
  EXPECT_EQ(people->State(), dsEdit);
  ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->Visible());
  EXPECT_EQ(grid->InplaceEditor()->Text(), "Zed");
  Press(VK_RETURN);
  EXPECT_EQ(Current(people, "Name"), "Zed");
  EXPECT_EQ(people->State(), dsEdit);
  Press(VK_DOWN);
  EXPECT_EQ(people->State(), dsBrowse);
  EXPECT_EQ(Current(people), "2");
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Zed", "N2", "N3"}));

  // The field's own limit holds in the editor: a 20-character name.
  Type(std::string(25, 'x'));
  Press(VK_DOWN);
  EXPECT_EQ(StoredNames()[1], std::string(20, 'x'));
}

TEST_P(DBGridTest, DownAtTheEndAppendsAndEscapeTakesBackTheCellThenTheRecord) {
  TTable* people = People(3);
  TDBGrid* grid = NewGrid(people);
  // Escape once puts the cell back; the record is still being edited until
  // the second Escape.
  Press(VK_RIGHT);
  Type("Q");
  EXPECT_EQ(grid->InplaceEditor()->Text(), "Q");
  Press(VK_ESCAPE);
  EXPECT_EQ(grid->InplaceEditor()->Text(), "N1");
  EXPECT_EQ(people->State(), dsEdit);
  Press(VK_ESCAPE);
  EXPECT_EQ(people->State(), dsBrowse);

  // Down on the last record appends an empty row; Escape drops it again.
  Press(VK_END, {ssCtrl});
  Press(VK_DOWN);
  EXPECT_EQ(people->State(), dsInsert);
  EXPECT_EQ(grid->Row(), 4);
  Press(VK_DOWN);  // an untouched new row stays where it is
  EXPECT_EQ(people->State(), dsInsert);
  Press(VK_ESCAPE);
  EXPECT_EQ(people->State(), dsBrowse);
  EXPECT_EQ(StoredNames().size(), 3u);

  // Typed values go in with the record when the person moves away.
  Press(VK_DOWN);
  Press(VK_HOME);  // the first column
  Type("4\tNew");
  Press(VK_UP);
  EXPECT_EQ(people->State(), dsBrowse);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"N1", "N2", "N3", "New"}));

  // Insert puts a new record before the current one.
  Press(VK_INSERT);
  EXPECT_EQ(people->State(), dsInsert);
  Press(VK_ESCAPE);
  EXPECT_EQ(people->State(), dsBrowse);
}

TEST_P(DBGridTest, CtrlDeleteDeletesAfterTheAnswerTheScriptGives) {
  struct Case {
    bool Confirm;
    int Answer;  // 0: no question expected
    size_t Left;
  };
  const Case cases[] = {{true, mrCancel, 3}, {true, mrOk, 2}, {false, 0, 2}};
  TTable* people = People(3);
  TDBGrid* grid = NewGrid(people);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Confirm ? "confirm" : "no confirm");
    Automation().Reset();
    people->Close();
    RefillPeople(3);
    people->Open();
    TDBGridOptions options = grid->Options() + dgConfirmDelete;
    if (!c.Confirm) options -= dgConfirmDelete;
    grid->SetOptions(options);
    Press(VK_DOWN);
    if (c.Answer != 0) Automation().AnswerWith(c.Answer);
    Press(VK_DELETE, {ssCtrl});
    if (c.Answer != 0) {
      ASSERT_NE(Automation().LastQuestion(), nullptr);
      EXPECT_EQ(Automation().LastQuestion()->Text, "Delete record?");
    } else {
      EXPECT_TRUE(Automation().Questions().empty());
    }
    std::vector<std::string> names = StoredNames();
    EXPECT_EQ(names.size(), c.Left);
    if (c.Left == 2) {
      EXPECT_EQ(names, (std::vector<std::string>{"N1", "N3"}));
    }
  }
}

TEST_P(DBGridTest, ARejectedValueLeavesTheTypedTextInTheEditor) {
  TTable* people = People(2);
  TDBGrid* grid = NewGrid(people);
  grid->SetSelectedIndex(2);  // Amount
  // A letter never reaches an integer cell.
  Type("7x");
  EXPECT_FALSE(MessageBeepLog().empty());
  EXPECT_EQ(grid->InplaceEditor()->Text(), "7");
  Type("-2");
  Automation().AnswerWith(mrOk);
  Press(VK_RETURN);
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_NE(Automation().LastQuestion()->Text.find("7-2"), std::string::npos);
  ASSERT_TRUE(grid->InplaceEditor()->Visible());
  EXPECT_EQ(grid->InplaceEditor()->Text(), "7-2");
  EXPECT_EQ(GetFocus(), grid->InplaceEditor()->Handle());
  EXPECT_EQ(people->State(), dsEdit);
  // Mended, it goes in.
  Press(VK_END);
  Press(VK_BACK);
  Press(VK_BACK);
  Press(VK_DOWN);
  EXPECT_EQ(people->State(), dsBrowse);
  people->First();
  EXPECT_EQ(Current(people, "Amount"), "7");
}

TEST_P(DBGridTest, DefinedColumnsAreMovedSizedAndClickedWithTheMouse) {
  TTable* people = People(3);
  TDBGrid* grid = NewGrid(people);
  TColumn* name = grid->Columns()->Add();
  EXPECT_EQ(grid->Columns()->State(), csCustomized);
  EXPECT_EQ(grid->Columns()->Count(), 1);  // the made columns gave way
  name->SetFieldName("Name");
  name->Title()->SetCaption("Who");
  name->SetWidth(80);
  TColumn* amount = grid->Columns()->Add();
  amount->SetFieldName("Amount");
  amount->SetReadOnly(true);
  input::Settle();
  ASSERT_EQ(grid->ColCount(), 3);
  EXPECT_EQ(grid->ColWidths(1), 80);
  EXPECT_EQ(grid->Fields(0)->FieldName(), "Name");

  TClickProbe probe;
  grid->SetOnTitleClick(TDBGridClickEvent(&probe, &TClickProbe::Title));
  grid->SetOnCellClick(TDBGridClickEvent(&probe, &TClickProbe::Cell));
  TPoint title = CellCenter(grid, 2, 0);
  Click(grid, title.X, title.Y);
  TPoint cell = CellCenter(grid, 1, 2);
  Click(grid, cell.X, cell.Y);
  EXPECT_EQ(probe.Titles, std::vector<std::string>{"Amount"});
  EXPECT_EQ(probe.Cells, std::vector<std::string>{"Name"});
  EXPECT_EQ(Current(people), "2");

  // The title of Amount dragged onto Name's puts Amount first.
  Clock().Advance(1000);
  input::Drag(input::ScreenPoint(grid, title.X, title.Y), input::ScreenPoint(grid, cell.X, title.Y));
  input::Settle();
  EXPECT_EQ(grid->Columns()->Items(0)->FieldName(), "Amount");
  EXPECT_EQ(grid->Fields(1)->FieldName(), "Name");
  EXPECT_EQ(grid->ColWidths(2), 80);
  EXPECT_TRUE(probe.Titles.size() == 1);  // a drag is no click

  // The right border of Name's title dragged 30 pixels further.
  TRect r = grid->CellRect(2, 0);
  Clock().Advance(1000);
  input::Drag(input::ScreenPoint(grid, r.Right, title.Y), input::ScreenPoint(grid, r.Right + 30, title.Y));
  input::Settle();
  EXPECT_EQ(grid->Columns()->Items(1)->Width(), 110);

  // A column with an ellipsis button reports clicks on it and Ctrl+Enter;
  // the editor leaves the button free.
  TCounter buttons;
  grid->SetOnEditButtonClick(buttons.Event());
  grid->Columns()->Items(1)->SetButtonStyle(cbsEllipsis);
  grid->SetSelectedIndex(1);
  input::Settle();
  TRect current = grid->CellRect(grid->Col(), grid->Row());
  Click(grid, current.Right - 5, current.Top + 5);
  EXPECT_EQ(buttons.Count, 1);
  EXPECT_EQ(Current(people), "2");
  Press(VK_F2);
  ASSERT_TRUE(grid->InplaceEditor()->Visible());
  EXPECT_EQ(grid->InplaceEditor()->Width(), current.Width() - 16);
  Press(VK_RETURN, {ssCtrl});
  EXPECT_EQ(buttons.Count, 2);
  Press(VK_ESCAPE);

  // A read-only column beeps at a key and keeps its value.
  grid->SetSelectedIndex(0);
  ClearMessageBeepLog();
  Type("5");
  EXPECT_EQ(people->State(), dsBrowse);
  EXPECT_FALSE(MessageBeepLog().empty());
}

TEST_P(DBGridTest, ChosenRecordsAreDeletedTogether) {
  TTable* people = People(5);
  TDBGrid* grid = NewGrid(people);
  grid->SetOptions(grid->Options() + dgMultiSelect);
  TPoint second = CellCenter(grid, 0, 2), fourth = CellCenter(grid, 0, 4);
  Click(grid, second.X, second.Y);
  Click(grid, fourth.X, fourth.Y, {ssCtrl});
  ASSERT_EQ(grid->SelectedRows()->Count(), 2);
  EXPECT_TRUE(grid->SelectedRows()->CurrentRowSelected());
  Automation().AnswerWith(mrOk);
  Press(VK_DELETE, {ssCtrl});
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text, "Delete all selected records?");
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"N1", "N3", "N5"}));
  EXPECT_EQ(grid->SelectedRows()->Count(), 0);
}

TEST_P(DBGridTest, AFormFileNamesTheGridAndKeepsOnlyDefinedColumns) {
  TTable* people = People(2);
  TDBGrid* grid = NewGrid(people);
  grid->SetName("Grid1");
  std::string text = ComponentToText(grid);
  EXPECT_EQ(text.find("Columns"), std::string::npos) << text;
  // The copy is read onto a form of its own, without the test's data source.
  grid->SetDataSource(nullptr);
  TColumn* column = grid->Columns()->Add();
  column->SetFieldName("Name");
  column->Title()->SetCaption("Who");
  column->SetWidth(90);
  text = ComponentToText(grid);
  EXPECT_NE(text.find("FieldName = 'Name'"), std::string::npos) << text;

  auto* copy = static_cast<TDBGrid*>(TextToComponent(text, nullptr, NewForm()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy->ClassName()), "TDBGrid");
  ASSERT_EQ(copy->Columns()->Count(), 1);
  EXPECT_EQ(copy->Columns()->State(), csCustomized);
  EXPECT_EQ(copy->Columns()->Items(0)->Title()->Caption(), "Who");
  EXPECT_EQ(copy->Columns()->Items(0)->Width(), 90);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBGridTest, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace
