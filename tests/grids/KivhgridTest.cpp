// The horizontal record grid on real tables (local store and server): the
// key table driven by real key messages, editing in place and posting, the
// record scroll bar, the record-column widths of every sizing mode, the
// painted indicator, selection and fixed-cell lines, the field limit and a
// form round trip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grids/Kivhgrid.h"
#include "platform/core/Clock.h"
#include "platform/core/TextForm.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DbTestSupport.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/FontEngine.h"
#include "platform/stdctrls/StdEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace plat;
using namespace kiv;

namespace {

constexpr int kFields = 8;

// Forms, a virtual clock and answers for the questions of one test.
class UiScope {
public:
  UiScope() {
    Automation().Reset();
    input::MoveTo(1000, 740);
  }
  ~UiScope() {
    for (uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
      if (GetKeyState(key) < 0) input::KeyUp(key);
    for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
    input::Settle();
    Automation().Reset();
    ReleaseCapture();
  }
  TForm* NewForm(int32_t width, int32_t height) {
    auto* form = new TForm(nullptr);
    form->SetName("GridForm" + std::to_string(fForms.size()));
    form->SetBounds(100, 100, 100, 100);
    form->SetClientWidth(width);
    form->SetClientHeight(height);
    fForms.push_back(form);
    return form;
  }

private:
  TVirtualClockScope fClock;
  std::vector<TForm*> fForms;
};

// A grid on its own form, shown; `ds` (may be null) through a data source.
THDBGrid* GridOnForm(UiScope& ui, TDataSet* ds, int32_t width, int32_t height, int32_t numCols = 3) {
  TForm* form = ui.NewForm(width + 40, height + 60);
  auto* grid = new THDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, width, height);
  grid->SetNumCols(numCols);
  if (ds != nullptr) {
    auto* source = new TDataSource(form);
    source->SetDataSet(ds);
    grid->SetDataSource(source);
  }
  form->Show();
  grid->SetFocus();
  input::Settle();
  return grid;
}

class HGridDb : public dbtest::DbTest {
protected:
  void SetUp() override {
    dbtest::DbTest::SetUp();
    if (IsSkipped()) return;
    fUi = std::make_unique<UiScope>();
  }
  void TearDown() override {
    fUi.reset();
    dbtest::DbTest::TearDown();
  }
  // A customers table of `rows` records and 8 fields, open at the first.
  TTable* Customers(int rows = 30) {
    MakeTable("customer",
              {"Id:Integer", "Name:String:20", "City:String:20", "Qty:Integer", "Note1:String:10", "Note2:String:10",
               "Note3:String:10", "Note4:String:10"},
              {":Id:P"});
    TTable* t = NewTable("customer");
    t->Open();
    for (int i = 1; i <= rows; ++i)
      t->AppendRecord({dbtest::I(i), dbtest::S("Name " + std::to_string(i)), dbtest::S("City"), dbtest::I(i * 10),
                       dbtest::S("a"), dbtest::S("b"), dbtest::S("c"), dbtest::S("d")});
    t->First();
    return t;
  }
  THDBGrid* Grid(TDataSet* ds, int32_t width = 454, int32_t height = 300) {
    return GridOnForm(*fUi, ds, width, height);
  }
  static int32_t Id(TDataSet* ds) { return ds->FieldByName("Id")->AsInteger(); }

  std::unique_ptr<UiScope> fUi;
};

INSTANTIATE_TEST_SUITE_P(Drivers, HGridDb, testing::ValuesIn(dbtest::TestDrivers()));

}  // namespace

TEST_P(HGridDb, KeysMoveBetweenFieldsAndRecords) {
  TTable* t = Customers();
  THDBGrid* grid = Grid(t);
  ASSERT_EQ(grid->FieldCount(), kFields);
  ASSERT_EQ(grid->DataLink()->BufferCount(), 3);  // three record columns
  struct Step {
    uint16_t Key;
    TShiftState Shift;
    int32_t Field, Id;
  };
  // clang-format off
  const Step steps[] = {
      {VK_DOWN, {}, 1, 1},
      {VK_DOWN, {ssCtrl}, 7, 1},   // last field
      {VK_DOWN, {}, 7, 1},         // stays there
      {VK_TAB, {}, 0, 2},          // wraps to the next record
      {VK_TAB, {ssShift}, 7, 1},   // and back
      {VK_UP, {}, 6, 1},
      {VK_UP, {ssCtrl}, 0, 1},
      {VK_RIGHT, {}, 0, 2},
      {VK_RIGHT, {}, 0, 3},
      {VK_LEFT, {}, 0, 2},
      {VK_NEXT, {}, 7, 2},         // a page of fields, clamped to the last
      {VK_NEXT, {}, 7, 3},         // at the last field: the next record
      {VK_PRIOR, {}, 0, 3},        // a page of fields back
      {VK_PRIOR, {}, 0, 2},        // at the first field: the prior record
      {VK_END, {}, 7, 2},          // last field,
      {VK_END, {}, 7, 30},         // then last record
      {VK_HOME, {}, 0, 30},        // first field,
      {VK_HOME, {}, 0, 1},         // then first record
      {VK_END, {ssCtrl}, 7, 30},
      {VK_HOME, {ssCtrl}, 0, 1},
      {VK_TAB, {ssShift}, 7, 1},   // nothing before the first record
      {VK_RIGHT, {ssCtrl}, 7, 3},  // last visible record
      {VK_LEFT, {ssCtrl}, 7, 1},   // first visible record
  };
  // clang-format on
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.Key << " to field " << s.Field << ", record " << s.Id);
    input::PressKey(s.Key, s.Shift);
    EXPECT_EQ(grid->SelectedIndex(), s.Field);
    EXPECT_EQ(Id(t), s.Id);
    EXPECT_EQ(grid->Col(), grid->DataLink()->ActiveRecord() + 1);
  }
  EXPECT_EQ(t->State(), dsBrowse);
}

TEST_P(HGridDb, StepPastTheLastRecordAppendsOnlyWhenWritable) {
  TTable* t = Customers(5);
  THDBGrid* grid = Grid(t);
  struct Case {
    bool ReadOnly;
    uint16_t Key;
    TShiftState Shift;
  };
  const Case cases[] = {{false, VK_NEXT, {}}, {false, VK_TAB, {}}, {false, VK_RIGHT, {}},
                        {true, VK_NEXT, {}},  {true, VK_TAB, {}},  {true, VK_RIGHT, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "read-only " << c.ReadOnly << ", key " << c.Key);
    grid->SetReadOnly(c.ReadOnly);
    input::PressKey(VK_END, {ssCtrl});
    ASSERT_EQ(Id(t), 5);
    ASSERT_EQ(grid->SelectedIndex(), kFields - 1);
    input::PressKey(c.Key, c.Shift);
    EXPECT_EQ(t->State(), c.ReadOnly ? dsBrowse : dsInsert);
    if (!c.ReadOnly) {
      // Again at the end: nothing more is appended; Escape drops the empty record.
      input::PressKey(VK_RIGHT);
      EXPECT_EQ(t->State(), dsInsert);
      input::PressKey(VK_ESCAPE);
      EXPECT_EQ(t->State(), dsBrowse);
    }
    EXPECT_EQ(t->RecordCount(), 5);
  }
  // A read-only grid neither inserts nor deletes.
  input::PressKey(VK_INSERT);
  input::PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 5);
  EXPECT_TRUE(Automation().Questions().empty());
}

TEST_P(HGridDb, EscapeRestoresTheEditorThenCancelsAndDeleteAsks) {
  TTable* t = Customers(5);
  THDBGrid* grid = Grid(t);
  input::PressKey(VK_INSERT);
  ASSERT_EQ(t->State(), dsInsert);
  input::PressKey(VK_DOWN);  // Name
  input::TypeText("Zed");
  TInplaceEdit* editor = grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), "Zed");
  input::PressKey(VK_ESCAPE);
  EXPECT_EQ(editor->Text(), "");
  EXPECT_EQ(t->State(), dsInsert);
  input::PressKey(VK_ESCAPE);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecordCount(), 5);
  // Ctrl+Delete asks; Cancel keeps the record, OK deletes it.
  input::PressKey(VK_HOME, {ssCtrl});
  Automation().AnswerWith(mrCancel);
  input::PressKey(VK_DELETE, {ssCtrl});
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_NE(Automation().LastQuestion()->Describe().find(dbconsts::SDeleteRecordQuestion), std::string::npos);
  EXPECT_EQ(t->RecordCount(), 5);
  EXPECT_EQ(Id(t), 1);
  Automation().AnswerWith(mrOk);
  input::PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(t->RecordCount(), 4);
  EXPECT_EQ(Id(t), 2);
  // Without the option nothing is asked.
  grid->SetOptions(grid->Options() - hdgConfirmDelete);
  size_t asked = Automation().Questions().size();
  input::PressKey(VK_DELETE, {ssCtrl});
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(Automation().Questions().size(), asked);
}

TEST_P(HGridDb, TypedValuesAreWrittenAndPosted) {
  TTable* t = Customers(5);
  THDBGrid* grid = Grid(t);
  auto* other = new TEdit(grid->Owner());
  other->SetParent(grid->Parent());
  other->SetBounds(10, 330, 100, 20);
  grid->SetFocus();
  input::PressKey(VK_DOWN);  // Name of record 1
  input::TypeText("Zed");
  input::PressKey(VK_DOWN);  // moving on writes it
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Zed");
  input::TypeText("Paris");
  input::PressKey(VK_RIGHT, {ssCtrl});  // editor at its end: the grid moves on, posting
  EXPECT_EQ(t->State(), dsBrowse);
  // On record 3 now: type, then leave the grid; the text reaches the field.
  input::TypeText("Rome");
  other->SetFocus();
  input::Settle();
  EXPECT_EQ(t->State(), dsEdit);
  EXPECT_EQ(t->FieldByName("City")->AsString(), "Rome");
  t->Post();
  t->Close();
  t->Open();
  EXPECT_EQ(Column(t, "Name")[0], "Zed");
  EXPECT_EQ(Column(t, "City")[0], "Paris");
  EXPECT_EQ(Column(t, "City")[2], "Rome");
}

TEST_P(HGridDb, RefusedValueRaisesAndKeepsTheEditorText) {
  TTable* t = Customers(3);
  THDBGrid* grid = Grid(t);
  grid->SetSelectedIndex(3);  // Qty
  input::TypeText("1-2");
  TInplaceEdit* editor = grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), "1-2");
  EXPECT_ANY_THROW(grid->SetSelectedIndex(4));
  EXPECT_EQ(grid->SelectedIndex(), 3);
  EXPECT_EQ(editor->Text(), "1-2");
  EXPECT_EQ(t->FieldByName("Qty")->AsInteger(), 10);
  t->Cancel();
  EXPECT_EQ(Column(t, "Qty")[0], "10");
}

TEST_P(HGridDb, RecordScrollBarFollowsAndMovesTheDataset) {
  TTable* t = Customers();
  THDBGrid* grid = Grid(t);
  HWND h = grid->Handle();
  int32_t low = -1, high = -1;
  ASSERT_TRUE(GetScrollRange(h, SB_HORZ, low, high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 4);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);
  t->MoveBy(10);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 2);
  t->Last();
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 4);
  // Every code from record 15: the window shows 3 records, so a page is 3.
  struct Case {
    uint16_t Code;
    uint16_t Pos;
    int32_t Id;  // 0: one before (-1) or after (+1) the visible records
  };
  const Case cases[] = {{SB_PAGEUP, 0, 12},        {SB_PAGEDOWN, 0, 18},      {SB_TOP, 0, 1},
                        {SB_BOTTOM, 0, 30},        {SB_THUMBPOSITION, 0, 1},  {SB_THUMBPOSITION, 1, 12},
                        {SB_THUMBPOSITION, 2, 15}, {SB_THUMBPOSITION, 3, 18}, {SB_THUMBPOSITION, 4, 30},
                        {SB_LINEUP, 0, -1},        {SB_LINEDOWN, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.Code << ", pos " << c.Pos);
    t->First();
    t->MoveBy(14);
    ASSERT_EQ(Id(t), 15);
    int32_t active = grid->DataLink()->ActiveRecord();
    int32_t firstShown = 15 - active, lastShown = firstShown + grid->DataLink()->RecordCount() - 1;
    SendMessage(h, WM_HSCROLL, MAKEWPARAM(c.Code, c.Pos), 0);
    int32_t expected = c.Id == -1 ? firstShown - 1 : c.Id == 1 && c.Code == SB_LINEDOWN ? lastShown + 1 : c.Id;
    EXPECT_EQ(Id(t), expected);
  }
}

TEST_P(HGridDb, FieldWidthsAndTheFieldLimit) {
  SetBuiltinFontForced(true);
  struct Restore {
    ~Restore() { SetBuiltinFontForced(false); }
  } restore;
  TTable* t = Customers(3);
  t->FieldByName("Name")->SetDisplayWidth(12);
  THDBGrid* grid = Grid(t, 600, 300);
  grid->SetColSizing(csField);
  TBitmap probe;
  probe.Canvas()->Font()->Assign(grid->Font());
  int32_t digit = probe.Canvas()->TextWidth("0");
  probe.Canvas()->Font()->Assign(grid->TitleFont());
  int32_t label = probe.Canvas()->TextWidth("Note1");  // the widest label in this font
  for (const char* name : {"Id", "Name", "City", "Qty", "Note2"})
    ASSERT_LE(probe.Canvas()->TextWidth(name), label) << name;
  // The widest field: Name and City both 20 wide, Name set to 12.
  EXPECT_EQ(grid->DefaultColWidth(), digit * 20 + 4);
  EXPECT_EQ(grid->ColWidths(0), label + 4);
  // Dragging the first record column sets every field's display width.
  grid->SetColWidths(1, digit * 7 + 3);
  EXPECT_EQ(t->FieldByName("Name")->DisplayWidth(), 7);
  EXPECT_EQ(grid->DefaultColWidth(), digit * 7 + 4);

  // The 16380th mapped field is refused.
  THGridDataLink* link = grid->DataLink();
  link->ClearMapping();
  EXPECT_FALSE(link->AddMapping("NoSuchField"));
  EXPECT_EQ(link->FieldCount(), 0);
  for (int i = 0; i < THGridDataLink::kMaxMappedFields; ++i) ASSERT_TRUE(link->AddMapping("Id"));
  try {
    link->AddMapping("Id");
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGridOperation& e) {
    EXPECT_EQ(e.Message(), dbconsts::STooManyColumns);
  }
  EXPECT_EQ(link->FieldCount(), THGridDataLink::kMaxMappedFields);
}

TEST_P(HGridDb, PaintsIndicatorSelectionAndFixedLines) {
  TTable* t = Customers(5);
  THDBGrid* grid = Grid(t);
  input::PressKey(VK_RIGHT);  // record 2, the second column
  TRect indicator = grid->CellRect(grid->Col(), 0);
  ASSERT_FALSE(indicator.Empty());
  int32_t x0 = (indicator.Left + indicator.Right - 11) / 2, y0 = (indicator.Top + indicator.Bottom - 11) / 2;
  // Points of the 11 x 11 glyphs: inked in one, blank in the others.
  struct Glyph {
    TDataSetState State;
    TPoint Inked, Blank;
  };
  const Glyph glyphs[] = {{dsBrowse, {2, 3}, {3, 1}}, {dsEdit, {3, 1}, {2, 3}}, {dsInsert, {2, 2}, {3, 1}}};
  for (const Glyph& g : glyphs) {
    SCOPED_TRACE(static_cast<int>(g.State));
    if (g.State == dsEdit) t->Edit();
    if (g.State == dsInsert) {
      t->Cancel();
      input::PressKey(VK_INSERT);
      indicator = grid->CellRect(grid->Col(), 0);
      x0 = (indicator.Left + indicator.Right - 11) / 2;
      y0 = (indicator.Top + indicator.Bottom - 11) / 2;
    }
    EXPECT_EQ(kivtest::ControlPixel(grid, x0 + g.Inked.X, y0 + g.Inked.Y), ColorToRGB(clBlack));
    EXPECT_EQ(kivtest::ControlPixel(grid, x0 + g.Blank.X, y0 + g.Blank.Y), ColorToRGB(clBtnFace));
    // No other column carries it.
    TRect other = grid->CellRect(grid->Col() == 1 ? 2 : 1, 0);
    EXPECT_EQ(kivtest::ControlPixel(grid, other.Left + (g.Inked.X + x0 - indicator.Left), y0 + g.Inked.Y),
              ColorToRGB(clBtnFace));
  }
  t->Cancel();
  // The selected cell in highlight colours while the grid has the focus.
  TRect cell = grid->CellRect(grid->Col(), grid->Row());
  EXPECT_EQ(kivtest::ControlPixel(grid, cell.Right - 3, cell.Bottom - 3), ColorToRGB(clHighlight));
  TRect plain = grid->CellRect(grid->Col() + 1, grid->Row());
  EXPECT_EQ(kivtest::ControlPixel(grid, plain.Right - 3, plain.Bottom - 3), ColorToRGB(clWindow));
  // The light lines of the fixed cells need both line options.
  TRect title = grid->CellRect(0, 2);
  EXPECT_EQ(kivtest::ControlPixel(grid, title.Left, title.Top + 3), ColorToRGB(clBtnHighlight));
  grid->SetOptions(grid->Options() - hdgRowLines);
  title = grid->CellRect(0, 2);
  EXPECT_EQ(kivtest::ControlPixel(grid, title.Left, title.Top + 3), ColorToRGB(clBtnFace));
}

TEST_P(HGridDb, ScrolledRecordsLookAsIfPaintedAfresh) {
  TTable* t = Customers(10);
  THDBGrid* grid = Grid(t);
  // Record columns of one width: the buffer scrolls by moving pixels.
  grid->SetColSizing(csExact);
  ASSERT_EQ(grid->ColWidths(1), grid->DefaultColWidth());
  HWND form = GetParentForm(grid)->Handle();
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    input::PressKey(step < 4 ? VK_RIGHT : VK_LEFT);
    input::Settle();
    TSurface scrolled = *GetWindowSurface(form);
    grid->Invalidate();
    input::Settle();
    EXPECT_TRUE(GetWindowSurface(form)->SameContent(scrolled));
  }
  EXPECT_EQ(Id(t), 3);
}

// Records the row events; may move the selection on leaving.
struct RowEvents {
  THDBGrid* Grid = nullptr;
  std::vector<std::string> Log;
  int32_t Redirect = -1;
  void Enter(TObject*) { Log.push_back("enter " + std::to_string(Grid->SelectedIndex())); }
  void Exit(TObject*) {
    Log.push_back("exit " + std::to_string(Grid->SelectedIndex()));
    if (Redirect >= 0) Grid->SetSelectedIndex(std::exchange(Redirect, -1));
  }
};

TEST_P(HGridDb, RowEventsFieldOrderAndFonts) {
  TTable* t = Customers(3);
  THDBGrid* grid = Grid(t);
  RowEvents events;
  events.Grid = grid;
  grid->SetOnRowEnter(TNotifyEvent(&events, &RowEvents::Enter));
  grid->SetOnRowExit(TNotifyEvent(&events, &RowEvents::Exit));
  grid->SetSelectedField(t->FieldByName("Qty"));
  EXPECT_EQ(events.Log, (std::vector<std::string>{"exit 0", "enter 3"}));
  // A handler that moves the selection itself wins.
  events.Log.clear();
  events.Redirect = 5;
  input::PressKey(VK_DOWN);
  EXPECT_EQ(grid->SelectedIndex(), 5);
  EXPECT_EQ(events.Log, (std::vector<std::string>{"exit 3", "enter 5"}));
  // Dragging a field row re-orders the dataset's fields.
  grid->MoveRow(1 + 1, 3 + 1);  // Name to where Qty is
  EXPECT_EQ(t->FieldByName("Name")->Index(), 3);
  EXPECT_EQ(grid->Fields(3), t->FieldByName("Name"));
  // A hidden field is no row; with none visible one empty row stays.
  t->FieldByName("City")->SetVisible(false);
  EXPECT_EQ(grid->FieldCount(), kFields - 1);
  for (int i = 0; i < t->FieldCount(); ++i) t->Fields(i)->SetVisible(false);
  EXPECT_EQ(grid->FieldCount(), 0);
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->SelectedField(), nullptr);
  // The title font follows the parent's font until it is set itself.
  grid->SetParentFont(true);
  grid->Parent()->Font()->SetSize(14);
  EXPECT_EQ(grid->TitleFont()->Size(), 14);
  EXPECT_TRUE(grid->ParentFont());
  grid->TitleFont()->SetSize(9);
  EXPECT_FALSE(grid->ParentFont());
}

// -- Without a dataset ----------------------------------------------------------------------

TEST(HGrid, RecordColumnWidths) {
  UiScope ui;
  struct Case {
    THDBGridColSizing Sizing;
    int32_t NumCols, ColWidth, Width;
    int32_t Default, First, ColWidthAfter;
  };
  // Available width A = Width - 4 - 100 (titles), no vertical bar.
  const Case cases[] = {
      {csNumCols, 3, 100, 300, 64, 65, 100},  // A 196: 65 each, the first takes the remainder
      {csNumCols, 1, 100, 300, 196, 196, 100}, {csBestFit, 1, 100, 254, 150, 150, 100},  // A 150: one column
      {csBestFit, 1, 100, 354, 100, 150, 100},  // A 250: 100 + 2 + 48 for the first
      {csExact, 1, 100, 354, 100, 100, 100},   {csExact, 1, 200, 254, 150, 150, 150},  // reduced to A
      {csNumCols, 3, 100, 50, 0, 0, 100},  // A -54: nothing negative, ColWidth kept
      {csBestFit, 1, 100, 50, 0, 0, 100},      {csExact, 1, 100, 104, 100, 100, 100},  // A 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sizing " << int(c.Sizing) << ", width " << c.Width);
    THDBGrid* grid = GridOnForm(ui, nullptr, c.Width, 200, c.NumCols);
    grid->SetScrollBars(ssHorizontal);
    grid->SetColWidth(c.ColWidth);
    grid->SetColSizing(c.Sizing);
    EXPECT_EQ(grid->ColWidths(0), 100);
    EXPECT_EQ(grid->DefaultColWidth(), c.Default);
    EXPECT_EQ(grid->ColWidths(1), c.First);
    EXPECT_EQ(grid->ColWidth(), c.ColWidthAfter);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
  }
  // A reduced ColWidth stays reduced.
  THDBGrid* grid = GridOnForm(ui, nullptr, 254, 200, 1);
  grid->SetScrollBars(ssHorizontal);
  grid->SetColSizing(csExact);
  grid->SetColWidth(300);
  grid->SetWidth(600);
  EXPECT_EQ(grid->ColWidth(), 150);
}

TEST(HGrid, PropertiesAndOptionsRoundTrip) {
  UiScope ui;
  THDBGrid* grid = GridOnForm(ui, nullptr, 300, 200);
  // NumCols below 1 becomes 1; csNumCols and column resizing exclude each other.
  for (int32_t bad : {0, -5}) {
    grid->SetNumCols(bad);
    EXPECT_EQ(grid->NumCols(), 1);
  }
  EXPECT_TRUE(grid->Options().Contains(hdgColumnResize));
  EXPECT_TRUE(grid->Options().Contains(hdgWordWrap));
  // Another option changed keeps the number of columns.
  grid->SetOptions(grid->Options() + hdgAlwaysShowSelection);
  EXPECT_EQ(grid->ColSizing(), csNumCols);
  grid->SetColSizing(csNumCols);
  EXPECT_FALSE(grid->Options().Contains(hdgColumnResize));
  EXPECT_FALSE(grid->TCustomGrid::Options().Contains(goColSizing));
  grid->SetOptions(grid->Options() + hdgColumnResize);
  EXPECT_EQ(grid->ColSizing(), csExact);
  EXPECT_TRUE(grid->TCustomGrid::Options().Contains(goColSizing));
  // Options of the base grid follow.
  struct Map {
    THDBGridOption Option;
    TGridOption Base;
  };
  const Map maps[] = {{hdgRowResize, goRowSizing},
                      {hdgRowResize, goRowMoving},
                      {hdgColLines, goVertLine},
                      {hdgColLines, goFixedVertLine},
                      {hdgRowLines, goHorzLine},
                      {hdgRowLines, goFixedHorzLine},
                      {hdgTabs, goTabs},
                      {hdgEditing, goEditing},
                      {hdgAlwaysShowEditor, goAlwaysShowEditor}};
  for (const Map& m : maps) {
    SCOPED_TRACE(int(m.Option));
    THDBGridOptions with = grid->Options() + m.Option;
    grid->SetOptions(with);
    EXPECT_TRUE(grid->TCustomGrid::Options().Contains(m.Base));
    grid->SetOptions(with - m.Option);
    EXPECT_FALSE(grid->TCustomGrid::Options().Contains(m.Base));
  }

  // Streamed and read back.
  grid->SetName("Grid");
  grid->SetOptions(THDBGridOptions{hdgTitles, hdgIndicator, hdgColLines, hdgTabs});
  grid->SetColSizing(csBestFit);
  grid->SetColWidth(80);
  grid->SetTitleWidth(90);
  grid->SetNumCols(4);
  grid->SetAlignTitles(taRightJustify);
  grid->SetReadOnly(true);
  grid->SetScrollBars(ssVertical);
  grid->SetDefaultDrawing(false);
  grid->TitleFont()->SetSize(12);
  std::string text = ComponentToText(grid);
  EXPECT_EQ(text.find("ColWidths"), std::string::npos);  // extents are not stored
  std::unique_ptr<TComponent> copy(TextToComponent(text));
  auto* back = dynamic_cast<THDBGrid*>(copy.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Options(), grid->Options());
  EXPECT_EQ(back->ColSizing(), csBestFit);
  EXPECT_EQ(back->ColWidth(), 80);
  EXPECT_EQ(back->TitleWidth(), 90);
  EXPECT_EQ(back->NumCols(), 4);
  EXPECT_EQ(back->AlignTitles(), taRightJustify);
  EXPECT_TRUE(back->ReadOnly());
  EXPECT_EQ(back->ScrollBars(), ssVertical);
  EXPECT_FALSE(back->DefaultDrawing());
  EXPECT_EQ(back->TitleFont()->Size(), 12);
  // A new grid always writes its Options (the default lacks word wrap).
  std::unique_ptr<THDBGrid> fresh(new THDBGrid(nullptr));
  fresh->SetName("Fresh");
  EXPECT_NE(ComponentToText(fresh.get()).find("Options"), std::string::npos);
}
