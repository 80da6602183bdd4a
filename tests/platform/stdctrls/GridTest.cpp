// The general grid driven through real keys and mouse: the cursor reaching
// every edge, selection across fixed cells with the timed scroll, sizing
// and moving columns, the in-place editor (Escape puts the cell back), the
// scroll bars and the wheel; string grid content across count changes and
// moves; the bad-input errors; painting of fixed cells, lines and the focus
// rectangle; and a huge grid streamed without a cost per cell.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/Grids.h"
#include "platform/ui/WindowManager.h"

using namespace plat;
using namespace stdtest;

namespace {

// Cells of 64 x 24 with one-pixel lines: column c starts at 65 * c, row r at 25 * r.
constexpr int32_t kPitchX = 65;
constexpr int32_t kPitchY = 25;

class GridTest : public StdCtrlsTest {
protected:
  template <class G = TStringGrid>
  G* NewGrid(int32_t cols, int32_t rows, TGridOptions extra = {}) {
    TForm* form = NewForm(420, 320);
    G* grid = Make<G>(form, 10, 10, 300, 200);
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetOptions(grid->Options() + extra);
    form->Show();
    grid->SetFocus();
    input::Settle();
    return grid;
  }
  // A client point inside cell (col, row) while nothing is scrolled.
  static TPoint In(int32_t col, int32_t row) { return {col * kPitchX + 10, row * kPitchY + 10}; }
  void ClickCell(TControl* grid, int32_t col, int32_t row, TShiftState shift = {}) {
    TPoint p = In(col, row);
    Click(grid, p.X, p.Y, shift);
  }
  void DragInGrid(TControl* grid, TPoint from, TPoint to) {
    Clock().Advance(1000);
    input::Drag(input::ScreenPoint(grid, from.X, from.Y), input::ScreenPoint(grid, to.X, to.Y));
  }
  static bool InView(TCustomGrid* g) { return !g->CellRect(g->Col(), g->Row()).Empty(); }
};

}  // namespace

TEST_F(GridTest, KeysTakeTheCursorToEveryEdgeAndKeepItInView) {
  TStringGrid* grid = NewGrid(10, 100, {goTabs});
  struct Step {
    uint16_t Key;
    TShiftState Shift;
    int32_t Col, Row;
  };
  const Step steps[] = {
      {VK_UP, {}, 1, 1},           // the fixed row is never entered
      {VK_LEFT, {}, 1, 1},         // nor the fixed column
      {VK_END, {}, 9, 1},          // last column
      {VK_RIGHT, {}, 9, 1},        // stays at the right edge
      {VK_HOME, {}, 1, 1},         // first scrolling column
      {VK_END, {ssCtrl}, 9, 99},   // last cell
      {VK_DOWN, {}, 9, 99},        // stays at the bottom edge
      {VK_NEXT, {}, 9, 99},        // a page down at the end stays
      {VK_PRIOR, {}, 9, 92},       // a page is the 7 rows that fit
      {VK_HOME, {ssCtrl}, 1, 1},   // first cell
      {VK_NEXT, {}, 1, 8},         // a page down
      {VK_DOWN, {}, 1, 9},
      {VK_TAB, {}, 2, 9},
      {VK_END, {}, 9, 9},
      {VK_TAB, {}, 1, 10},         // Tab wraps to the next row
      {VK_TAB, {ssShift}, 9, 9},   // and Shift+Tab back
  };
  for (const Step& s : steps) {
    Press(s.Key, s.Shift);
    EXPECT_EQ(grid->Col(), s.Col) << "key " << s.Key;
    EXPECT_EQ(grid->Row(), s.Row) << "key " << s.Key;
    EXPECT_TRUE(InView(grid)) << "key " << s.Key;
  }
  Press(VK_END, {ssCtrl});
  EXPECT_EQ(grid->TopRow(), 93);  // 99 is the last of the 7 rows shown
  EXPECT_EQ(grid->LeftCol(), 7);  // columns 7 to 9 fit in the 235 pixels after the fixed one
  EXPECT_EQ(grid->VisibleRowCount(), 7);
  EXPECT_EQ(grid->Selection(), (TGridRect{9, 99, 9, 99}));
}

TEST_F(GridTest, ShiftWithArrowsExtendsTheSelectionAndSelectCellCanRefuse) {
  TStringGrid* grid = NewGrid(6, 12);
  Press(VK_RIGHT, {ssShift});
  Press(VK_DOWN, {ssShift});
  Press(VK_DOWN, {ssShift});
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 3}));
  Press(VK_DOWN);
  EXPECT_EQ(grid->Selection(), (TGridRect{2, 4, 2, 4}));
  grid->SetOnSelectCell([](TObject*, int32_t col, int32_t, bool& can) { can = col != 3; });
  Press(VK_RIGHT);
  EXPECT_EQ(grid->Col(), 2);  // refused
  ClickCell(grid, 3, 2);
  EXPECT_EQ(grid->Col(), 2);
  ClickCell(grid, 4, 2);
  EXPECT_EQ(grid->Col(), 4);
  EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, MouseSelectsCellsButNotFixedOnesAndScrollsWhileDraggedPastThem) {
  TStringGrid* grid = NewGrid(8, 60);
  ClickCell(grid, 2, 3);
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 3);
  ClickCell(grid, 0, 0);  // the fixed corner
  ClickCell(grid, 0, 5);  // a fixed column cell
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 3);
  DragInGrid(grid, In(1, 2), In(3, 5));
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 3, 5}));
  ClickCell(grid, 2, 4, {ssShift});
  EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 2, 4}));

  // Dragged up over the fixed row, the grid scrolls up on its timer and the
  // selection follows the rows that come into view.
  grid->SetTopRow(20);
  grid->SetRow(22);
  input::Settle();
  int topLefts = 0;
  grid->SetOnTopLeftChanged([&](TObject*) { ++topLefts; });
  Clock().Advance(1000);
  input::MoveOver(grid, In(2, 2).X, In(2, 2).Y);
  input::MouseDown();
  TPoint above = input::ScreenPoint(grid, In(2, 0).X, 5);
  input::MoveTo(above.X, above.Y);
  for (int i = 0; i < 5; ++i) {
    Clock().Advance(60);
    input::Settle();
  }
  input::MouseUp();
  EXPECT_EQ(topLefts, 5);
  EXPECT_EQ(grid->TopRow(), 15);
  EXPECT_EQ(grid->Selection().Top, 15);
  EXPECT_EQ(grid->Selection().Bottom, 21);  // the press was on row 21 (TopRow 20 + 1)
  Clock().Advance(600);
  input::Settle();
  EXPECT_EQ(grid->TopRow(), 15);  // the timer stopped with the button
  // Up to the first row, never past the fixed one.
  Clock().Advance(1000);
  input::MoveOver(grid, In(2, 1).X, In(2, 1).Y);
  input::MouseDown();
  input::MoveTo(above.X, above.Y);
  for (int i = 0; i < 30; ++i) {
    Clock().Advance(60);
    input::Settle();
  }
  input::MouseUp();
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->Selection().Top, 1);
}

TEST_F(GridTest, DraggingAColumnBorderInTheFixedRowSizesTheColumn) {
  TStringGrid* grid = NewGrid(6, 6, {goColSizing, goRowSizing});
  EXPECT_TRUE(grid->ColWidthsDefault());
  // The border after column 1 is at x = 65 + 64.
  DragInGrid(grid, {129, 10}, {159, 12});
  EXPECT_EQ(grid->ColWidths(1), 94);
  EXPECT_EQ(grid->ColWidths(2), 64);
  EXPECT_FALSE(grid->ColWidthsDefault());
  EXPECT_EQ(grid->CellRect(2, 1).Left, 65 + 94 + 1);
  // A press inside a fixed cell, away from a border, sizes nothing.
  DragInGrid(grid, {100, 10}, {140, 10});
  EXPECT_EQ(grid->ColWidths(1), 94);
  // Row borders in the fixed column.
  DragInGrid(grid, {10, 49}, {10, 59});
  EXPECT_EQ(grid->RowHeights(1), 34);
  // Without the option the border is an ordinary press.
  grid->SetOptions(grid->Options() - goColSizing);
  DragInGrid(grid, {224, 10}, {260, 10});
  EXPECT_EQ(grid->ColWidths(2), 64);

  // Only changed extents are written, and they come back.
  grid->SetName("Grid");
  grid->Owner()->SetName("Holder");
  std::string text = ComponentToText(grid->Owner());
  EXPECT_NE(text.find("ColWidths = ("), std::string::npos);
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* grid2 = copy->FindComponentOf<TStringGrid>("Grid");
  ASSERT_NE(grid2, nullptr);
  EXPECT_EQ(grid2->ColWidths(1), 94);
  EXPECT_EQ(grid2->RowHeights(1), 34);
  EXPECT_EQ(grid2->ColWidths(3), 64);
  grid2->SetColWidths(1, 64);
  grid2->SetRowHeights(1, 24);
  grid2->SetDefaultColWidth(64);
  grid2->SetDefaultRowHeight(30);
  EXPECT_TRUE(grid2->ColWidthsDefault());
  EXPECT_EQ(ComponentToText(copy).find("ColWidths"), std::string::npos);
  EXPECT_EQ(ComponentToText(copy).find("RowHeights"), std::string::npos);
}

TEST_F(GridTest, DraggingAFixedCellMovesTheWholeColumnOrRowWithItsCells) {
  TStringGrid* grid = NewGrid(6, 6, {goColMoving, goRowMoving});
  for (int c = 0; c < 6; ++c) grid->SetCells(c, 2, "c" + std::to_string(c));
  for (int r = 0; r < 6; ++r) grid->SetCells(3, r, "r" + std::to_string(r));
  grid->SetColWidths(1, 40);
  std::vector<std::pair<int, int>> colMoves, rowMoves;
  grid->SetOnColumnMoved([&](TObject*, int32_t from, int32_t to) { colMoves.emplace_back(from, to); });
  grid->SetOnRowMoved([&](TObject*, int32_t from, int32_t to) { rowMoves.emplace_back(from, to); });
  // Column 1 (40 wide) dragged by its heading onto column 3 (at 41 + 65 + 65 + ...).
  DragInGrid(grid, {80, 10}, {41 + 65 + 65 + 20, 10});
  ASSERT_EQ(colMoves.size(), 1u);
  EXPECT_EQ(colMoves[0], std::make_pair(1, 3));
  EXPECT_EQ(grid->Cells(1, 2), "c2");
  EXPECT_EQ(grid->Cells(2, 2), "r2");  // the marked column's cell
  EXPECT_EQ(grid->Cells(3, 2), "c1");
  EXPECT_EQ(grid->Cells(2, 4), "r4");  // the marked column went one to the left
  EXPECT_EQ(grid->ColWidths(3), 40);   // its width went with it
  EXPECT_EQ(grid->ColWidths(1), 64);
  // Row 4 dragged by its fixed cell onto row 1.
  DragInGrid(grid, {10, 4 * kPitchY + 10}, {10, kPitchY + 10});
  ASSERT_EQ(rowMoves.size(), 1u);
  EXPECT_EQ(rowMoves[0], std::make_pair(4, 1));
  EXPECT_EQ(grid->Cells(2, 1), "r4");
  EXPECT_EQ(grid->Cells(1, 3), "c2");  // row 2 moved down by one
  EXPECT_THROW(grid->MoveColumn(0, 6), EInvalidGridOperation);
}

TEST_F(GridTest, InplaceEditorEditsTheCellAndEscapePutsItBack) {
  TStringGrid* grid = NewGrid(5, 5, {goEditing});
  grid->SetCells(2, 2, "old");
  std::vector<std::string> setTexts;
  grid->SetOnSetEditText([&](TObject*, int32_t, int32_t, const std::string& v) { setTexts.push_back(v); });
  ClickCell(grid, 2, 2);
  EXPECT_FALSE(grid->EditorMode());
  Press(VK_F2);
  ASSERT_TRUE(grid->EditorMode());
  TInplaceEdit* editor = grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(editor->Text(), "old");
  EXPECT_EQ(editor->BoundsRect(), grid->CellRect(2, 2));
  EXPECT_TRUE(editor->Focused());
  Press(VK_F2);  // from all selected to the caret at the end
  Type("er");
  EXPECT_EQ(grid->Cells(2, 2), "older");
  EXPECT_EQ(setTexts.back(), "older");
  Press(VK_ESCAPE);
  EXPECT_EQ(grid->Cells(2, 2), "old");
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_FALSE(editor->Visible());
  EXPECT_TRUE(grid->Focused());

  // Typing on the grid opens the editor with what was typed; Enter keeps it.
  Type("new");
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(grid->Cells(2, 2), "new");
  Type("\r");
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(grid->Cells(2, 2), "new");
  // An arrow in the editor moves the grid; the editor follows to the new cell.
  Press(VK_F2);
  Press(VK_DOWN);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(editor->BoundsRect(), grid->CellRect(2, 3));
  EXPECT_EQ(editor->Text(), "");
  // Without goEditing nothing opens.
  Press(VK_ESCAPE);
  grid->SetOptions(grid->Options() - goEditing);
  Press(VK_F2);
  Type("x");
  EXPECT_FALSE(editor->Visible());
  EXPECT_EQ(grid->Cells(2, 3), "");
}

TEST_F(GridTest, EditMaskAndRefusedModificationReachTheEditor) {
  struct MaskGrid : TStringGrid {
    using TStringGrid::TStringGrid;
    bool allow = true;
    std::string GetEditMask(int32_t, int32_t) override { return "00;0;_"; }
    bool CanEditModify() override { return allow; }
  };
  auto* grid = NewGrid<MaskGrid>(4, 4, {goEditing});
  Press(VK_F2);
  Type("4x2");
  EXPECT_EQ(grid->Cells(1, 1), "42");
  Press(VK_ESCAPE);
  grid->allow = false;
  Press(VK_F2);
  Type("7");
  EXPECT_EQ(grid->Cells(1, 1), "");
}

TEST_F(GridTest, StringGridKeepsTheRemainingCellsAcrossCountChanges) {
  TStringGrid* grid = NewGrid(4, 4);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) grid->SetCells(c, r, std::to_string(c) + "," + std::to_string(r));
  TObject marker;
  grid->SetObjects(1, 1, &marker);
  grid->SetColCount(7);
  grid->SetRowCount(9);
  EXPECT_EQ(grid->Cells(3, 3), "3,3");
  EXPECT_EQ(grid->Cells(6, 8), "");
  grid->SetColCount(2);
  grid->SetRowCount(3);
  EXPECT_EQ(grid->Cells(1, 2), "1,2");
  EXPECT_EQ(grid->Objects(1, 1), &marker);
  EXPECT_EQ(grid->StoredCellCount(), 6u);
  grid->SetColCount(4);
  EXPECT_EQ(grid->Cells(3, 0), "");  // what was dropped does not come back
  // Columns and rows as lists.
  TStrings* col = grid->Cols(1);
  EXPECT_EQ(col->Count(), 3);
  EXPECT_EQ(col->Strings(2), "1,2");
  grid->Rows(2)->SetStrings(3, "set by row");
  EXPECT_EQ(grid->Cells(3, 2), "set by row");
  TStringList list;
  list.SetText("a\r\nb\r\n");
  grid->SetCols(0, &list);
  EXPECT_EQ(grid->Cells(0, 0), "a");
  EXPECT_EQ(grid->Cells(0, 1), "b");
  EXPECT_EQ(grid->Cells(0, 2), "");
  EXPECT_THROW(col->Insert(0, "x"), EInvalidGridOperation);
  EXPECT_THROW(col->Delete(0), EInvalidGridOperation);
}

TEST_F(GridTest, BadIndexesAndCountsRaiseWithTheGridTexts) {
  TStringGrid* grid = NewGrid(5, 5);
  struct Case {
    const char* What;
    std::function<void()> Do;
    const char* Text;
  };
  const Case cases[] = {
      {"negative ColCount", [&] { grid->SetColCount(-1); }, "Grid index out of range"},
      {"negative RowCount", [&] { grid->SetRowCount(-3); }, "Grid index out of range"},
      {"FixedCols = ColCount", [&] { grid->SetFixedCols(5); }, "Fixed column count must be less than column count"},
      {"FixedRows > RowCount", [&] { grid->SetFixedRows(9); }, "Fixed row count must be less than row count"},
      {"negative FixedCols", [&] { grid->SetFixedCols(-1); }, "Grid index out of range"},
      {"Cells column", [&] { grid->Cells(5, 0); }, "Grid index out of range"},
      {"Cells row", [&] { grid->SetCells(0, -1, "x"); }, "Grid index out of range"},
      {"ColWidths", [&] { grid->ColWidths(5); }, "Grid index out of range"},
      {"RowHeights", [&] { grid->SetRowHeights(-1, 3); }, "Grid index out of range"},
      {"Cols", [&] { grid->Cols(7); }, "Grid index out of range"},
      {"Objects", [&] { grid->Objects(0, 5); }, "Grid index out of range"},
  };
  for (const Case& c : cases) {
    try {
      c.Do();
      ADD_FAILURE() << c.What << " raised nothing";
    } catch (const EInvalidGridOperation& e) {
      EXPECT_EQ(e.Message(), c.Text) << c.What;
    }
  }
  EXPECT_EQ(grid->ColCount(), 5);
  EXPECT_EQ(grid->FixedCols(), 1);
  // Shrinking below the fixed cells takes them down with it.
  grid->SetColCount(1);
  EXPECT_EQ(grid->FixedCols(), 0);
  EXPECT_EQ(grid->Col(), 0);
}

TEST_F(GridTest, ScrollBarsStepPageAndTrackOnAScaleForAMillionRows) {
  TStringGrid* grid = NewGrid(5, 1000000);
  grid->SetScrollBars(ssVertical);
  input::Settle();
  HWND h = grid->Handle();
  SendMessage(h, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), 2);
  int page = grid->VisibleRowCount();
  SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(grid->TopRow(), 2 + page);
  EXPECT_EQ(grid->Row(), 1);  // scrolling leaves the current cell
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 64), 0);
  EXPECT_EQ(grid->TopRow(), 2 + page);  // no tracking without goThumbTracking
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 127), 0);
  EXPECT_EQ(grid->TopRow(), 1000000 - page);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 127);
  grid->SetOptions(grid->Options() + goThumbTracking);
  SendMessage(h, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
  EXPECT_EQ(grid->TopRow(), 1);
  SendMessage(h, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(grid->TopRow(), 1000000 - page);
  SendMessage(h, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(grid->TopRow(), 1);
  // The bar itself: its lower arrow steps a line, the track under the thumb a page.
  TPoint arrow = input::ScreenPoint(grid, grid->ClientWidth() + 8, grid->ClientHeight() - 8);
  Clock().Advance(1000);
  input::Click(arrow.X, arrow.Y);
  EXPECT_EQ(grid->TopRow(), 2);
  TPoint track = input::ScreenPoint(grid, grid->ClientWidth() + 8, grid->ClientHeight() - 40);
  Clock().Advance(1000);
  input::Click(track.X, track.Y);
  EXPECT_EQ(grid->TopRow(), 2 + page);
  SendMessage(h, WM_VSCROLL, SB_TOP, 0);
  // The wheel moves the current row.
  input::MoveOver(grid);
  input::Wheel(-120);
  input::Wheel(-120);
  EXPECT_EQ(grid->Row(), 3);
  input::Wheel(120);
  EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridTest, PaintsRaisedFixedCellsLinesSelectionAndTheFocusRectangle) {
  TStringGrid* grid = NewGrid(5, 5);
  grid->SetFixedColor(clBtnFace);
  input::Settle();
  // A fixed cell: face inside, white top-left edge, grey bottom-right edge,
  // black line after it.
  EXPECT_TRUE(PixelIs(grid, 30, 12, clBtnFace));
  EXPECT_TRUE(PixelIs(grid, 30, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(grid, 30, 23, clBtnShadow));
  EXPECT_TRUE(PixelIs(grid, 64, 12, clBlack));
  EXPECT_TRUE(PixelIs(grid, 30, 24, clBlack));
  // Between normal cells: silver lines; cells in the window colour.
  EXPECT_TRUE(PixelIs(grid, 129, 60, clSilver));
  EXPECT_TRUE(PixelIs(grid, 150, 49, clSilver));
  EXPECT_TRUE(PixelIs(grid, 150, 60, clWindow));
  // The focused current cell is not highlighted but framed by a dotted rectangle.
  TRect cell = grid->CellRect(1, 1);
  EXPECT_TRUE(PixelIs(grid, cell.Left + 10, cell.Top + 10, clWindow));
  int dots = 0;
  for (int x = cell.Left; x < cell.Right; ++x)
    if (!PixelIs(grid, x, cell.Top, clWindow)) ++dots;
  EXPECT_GE(dots, cell.Width() / 2 - 1);
  EXPECT_LE(dots, cell.Width() / 2 + 1);
  // Other selected cells are in the highlight colours; the focused one keeps its face.
  Press(VK_RIGHT, {ssShift});
  input::Settle();
  TRect sel = grid->CellRect(1, 1);
  EXPECT_TRUE(PixelIs(grid, sel.Left + 10, sel.Top + 10, clHighlight));
  TRect cur = grid->CellRect(2, 1);
  EXPECT_TRUE(PixelIs(grid, cur.Left + 10, cur.Top + 10, clWindow));
  // Without the focus there is no focus rectangle.
  TEdit* other = Make<TEdit>(GetParentForm(grid), 10, 250);
  other->SetFocus();
  input::Settle();
  EXPECT_EQ(CountPixels(grid, {cur.Left, cur.Top, cur.Right, cur.Top + 1}, clWindow), cur.Width());
  // Without lines the cells touch.
  grid->SetOptions({});
  input::Settle();
  EXPECT_TRUE(PixelIs(grid, 63, 60, clBtnFace));
  EXPECT_TRUE(PixelIs(grid, 64, 60, clWindow));
  EXPECT_EQ(grid->CellRect(1, 1).Left, 64);
}

TEST_F(GridTest, OwnerDrawnCellsGetTheirStateAndOnlyTheCellsOnScreenArePainted) {
  TDrawGrid* grid = NewGrid<TDrawGrid>(50, 1000000);
  std::vector<std::tuple<int, int, TGridDrawState>> drawn;
  grid->SetOnDrawCell([&](TObject*, int32_t c, int32_t r, TRect, TGridDrawState s) { drawn.emplace_back(c, r, s); });
  grid->Invalidate();
  input::Settle();
  // 5 columns (4 and a part) by 8 rows on screen.
  EXPECT_EQ(drawn.size(), 5u * 8u);
  auto stateOf = [&](int c, int r) {
    for (auto& [dc, dr, s] : drawn)
      if (dc == c && dr == r) return s;
    return TGridDrawState{};
  };
  EXPECT_EQ(stateOf(0, 0), TGridDrawState{gdFixed});
  EXPECT_EQ(stateOf(1, 1), TGridDrawState{gdFocused});
  EXPECT_EQ(stateOf(2, 2), TGridDrawState{});
  grid->SetOptions(grid->Options() + goDrawFocusSelected);
  input::Settle();
  drawn.clear();
  Press(VK_END, {ssCtrl});
  input::Settle();
  EXPECT_EQ(grid->TopRow(), 1000000 - 7);
  EXPECT_EQ(stateOf(49, 999999), (TGridDrawState{gdFocused, gdSelected}));
  EXPECT_EQ(drawn.size(), 4u * 8u);  // the fixed column and 47 to 49
}

TEST_F(GridTest, AHugeGridStreamsInWithoutACostPerCell) {
  const char* text =
      "object Holder: TForm\n"
      "  object Big: TStringGrid\n"
      "    Left = 0\n"
      "    Top = 0\n"
      "    Width = 300\n"
      "    Height = 200\n"
      "    ColCount = 10000\n"
      "    RowCount = 10000\n"
      "    FixedCols = 2\n"
      "  end\n"
      "end\n";
  auto* form = new TForm(nullptr);
  fForms.push_back(form);
  TextToComponent(text, form);
  auto* grid = form->FindComponentOf<TStringGrid>("Big");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->ColCount(), 10000);
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(grid->StoredCellCount(), 0u);
  EXPECT_TRUE(grid->ColWidthsDefault());
  EXPECT_TRUE(grid->RowHeightsDefault());
  grid->SetCells(9999, 9999, "corner");
  EXPECT_EQ(grid->StoredCellCount(), 1u);
  EXPECT_EQ(grid->Cols(9999)->Strings(9999), "corner");
  grid->SetCells(9999, 9999, "");
  EXPECT_EQ(grid->StoredCellCount(), 0u);
  EXPECT_EQ(ComponentToText(form).find("ColWidths"), std::string::npos);
}

TEST_F(GridTest, AGridFreedFromItsOwnEventsStopsCleanly) {
  // Each event frees the grid in the middle of the grid's own work; the
  // sanitizers see any use of the freed grid.
  struct Case {
    const char* What;
    std::function<void(TStringGrid*)> Arm;
    std::function<void(TStringGrid*)> Fire;
  };
  const Case cases[] = {
      {"OnSelectCell by key",
       [](TStringGrid* g) { g->SetOnSelectCell([g](TObject*, int32_t, int32_t, bool&) { delete g; }); },
       [](TStringGrid*) { input::PressKey(VK_DOWN); }},
      {"OnTopLeftChanged by the bar",
       [](TStringGrid* g) { g->SetOnTopLeftChanged([g](TObject*) { delete g; }); },
       [](TStringGrid* g) { SendMessage(g->Handle(), WM_VSCROLL, SB_LINEDOWN, 0); }},
      {"OnSetEditText while typing",
       [](TStringGrid* g) {
         g->SetOptions(g->Options() + goEditing);
         g->SetOnSetEditText([g](TObject*, int32_t, int32_t, const std::string&) { delete g; });
       },
       [](TStringGrid*) { input::TypeText("x"); }},
      {"OnDrawCell",
       [](TStringGrid* g) { g->SetOnDrawCell([g](TObject*, int32_t, int32_t, TRect, TGridDrawState) { delete g; }); },
       [](TStringGrid* g) { g->Invalidate(); }},
      {"OnColumnMoved",
       [](TStringGrid* g) { g->SetOnColumnMoved([g](TObject*, int32_t, int32_t) { delete g; }); },
       [](TStringGrid* g) { g->MoveColumn(1, 2); }},
  };
  for (const Case& c : cases) {
    TStringGrid* grid = NewGrid(5, 50);
    TForm* form = static_cast<TForm*>(GetParentForm(grid));
    c.Arm(grid);
    c.Fire(grid);
    input::Settle();
    EXPECT_EQ(form->ComponentCount(), 0) << c.What;
  }
}

TEST_F(GridTest, ClosingTheEditorKeepsTheGridEntered) {
  TStringGrid* grid = NewGrid(5, 5, {goEditing});
  TCounter exits;
  grid->SetOnExit(exits.Event());
  Press(VK_F2);
  ASSERT_NE(grid->InplaceEditor(), nullptr);
  ASSERT_TRUE(grid->InplaceEditor()->Visible());
  EXPECT_EQ(GetFocus(), grid->InplaceEditor()->Handle());
  Press(VK_RETURN);
  EXPECT_FALSE(grid->InplaceEditor()->Visible());
  EXPECT_EQ(GetFocus(), grid->Handle());
  EXPECT_EQ(exits.Count, 0);
}
