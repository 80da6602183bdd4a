// Edge, speed and drag panels and the hint bar: the grid arithmetic and the
// drag panel's hit-test filter and move clamp as tables, the speed panel's
// arrangement on a form, edge panel pixels and caption placement, drag
// panel limits and real moves and resizes with injected mouse input, hint
// bars coming and going in any order, and form round trips.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/Kivpanel.h"
#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/CanvasRecord.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace kiv;
using plat::TPoint;
using plat::TRect;

namespace {

// A form on the screen, freed after the test.
class PanelsOnForm : public ::testing::Test {
protected:
  // Resets automation state, makes the application foreground and parks the mouse at (1000, 740),
  // away from the form, before showing a form whose client area is 400 x 300.
  void SetUp() override {
    plat::Automation().Reset();
    plat::SetApplicationForeground(true);
    plat::input::MoveTo(1000, 740);
    fForm = std::make_unique<plat::TForm>(nullptr);
    fForm->SetName("PanelForm");
    // The position is set first; the client sizes then decide the outer size, so the drag tests
    // can clamp against a 400-wide client.
    fForm->SetBounds(100, 100, 100, 100);
    fForm->SetClientWidth(400);
    fForm->SetClientHeight(300);
    fForm->Show();
  }
  // Freeing the form frees every component it owns. Settling input and releasing capture
  // afterwards keeps an interrupted drag from reaching the next test.
  void TearDown() override {
    fForm.reset();
    plat::input::Settle();
    plat::ReleaseCapture();
    plat::Automation().Reset();
  }
  // The form always owns the control, while the parent can be another control. Children placed
  // inside a panel are therefore still freed with the form.
  template <class T>
  T* Make(plat::TWinControl* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* c = new T(fForm.get());
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }
  std::unique_ptr<plat::TForm> fForm;
};

// Counts notifications. When Log is set it also appends Name, so several handlers can show the
// order in which they ran.
struct TCounter {
  int Count = 0;
  std::vector<std::string>* Log = nullptr;
  std::string Name;
  void Notify(plat::TObject*) {
    ++Count;
    if (Log) Log->push_back(Name);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Grid arithmetic.

TEST(SpeedPanelGrid, CasesAndEveryChildHasACell) {
  // count is the number of children, and dimension is both the requested line length and, after
  // the call, the length actually used. rows and cols are the expected return value and the
  // adjusted dimension.
  struct Case {
    int32_t count, dimension;
    bool grow;
    int32_t rows, cols;
  };
  const Case cases[] = {
      {7, 3, false, 3, 3},
      {7, 3, true, 3, 3},
      {7, 5, false, 2, 4},
      {7, 5, true, 1, 7},
      {6, 4, false, 2, 3},
      {5, 9, false, 1, 5},
      {5, 9, true, 1, 5},
      {0, 4, false, 0, 0},
      {0, 4, true, 0, 0},
      {4, 0, false, 4, 1},
      // Growing keeps a cell for every child (one line less, longer lines).
      {9, 4, true, 2, 5},
      {11, 5, true, 2, 6},
      {13, 6, true, 2, 7},
      {15, 7, true, 2, 8},
  };
  for (const Case& c : cases) {
    int32_t d = c.dimension;
    // Examples from the table: 7 in 5 without growing gives 2 lines of 4, 7 in 5 growing gives 1
    // line of 7, 4 in 0 gives 4 lines of 1, and 0 children give 0 and 0.
    EXPECT_EQ(SpeedPanelGrid(c.count, d, c.grow), c.rows) << c.count << " in " << c.dimension << " grow " << c.grow;
    EXPECT_EQ(d, c.cols) << c.count << " in " << c.dimension << " grow " << c.grow;
  }
  // Every pair of count 1 to 40 and requested length 0 to 41 must give lines times length of at
  // least the count. The product is formed in 64 bits, so a huge result cannot wrap and pass.
  for (int32_t n = 1; n <= 40; ++n)
    for (int32_t d0 = 0; d0 <= 41; ++d0)
      for (bool grow : {false, true}) {
        int32_t d = d0;
        const int32_t other = SpeedPanelGrid(n, d, grow);
        EXPECT_GE(int64_t{other} * d, n) << n << " in " << d0 << " grow " << grow;
      }
}

TEST(SpeedPanelCells, HiddenChildrenShareTheNextCellAndTheExtentSaturates) {
  TSpeedPanelLayout layout;
  layout.Cols = 2;
  layout.MarginCol = 3;
  layout.MarginRow = 4;
  layout.OriginX = 6;
  layout.OriginY = 7;
  // Cells step by 24 + 3 = 27 across and 24 + 4 = 28 down from (6, 7), two per line.
  const std::vector<TPoint> all = SpeedPanelCells(layout, {true, false, true, true}, false);
  EXPECT_EQ(all, (std::vector<TPoint>{{6, 7}, {33, 7}, {6, 35}, {33, 35}}));
  // Counting visible children only, the hidden second child takes no cell of its own: it gets the
  // same position as the third child, and the fourth moves up to the third cell.
  const std::vector<TPoint> visibleOnly = SpeedPanelCells(layout, {true, false, true, true}, true);
  EXPECT_EQ(visibleOnly, (std::vector<TPoint>{{6, 7}, {33, 7}, {33, 7}, {6, 35}}));
  // With 2 as the second argument, X is two cells of 24, one column margin of 3 and twice 11; Y is
  // two cells, one row margin of 4 and twice 12.
  EXPECT_EQ(SpeedPanelExtent(layout, 2, {11, 12}), (TPoint{24 * 2 + 3 + 22, 24 * 2 + 4 + 24}));
  layout.CellWidth = INT32_MAX;
  layout.Cols = 4;
  // Four columns of INT32_MAX pixels give INT32_MAX rather than a wrapped value.
  EXPECT_EQ(SpeedPanelExtent(layout, 1, {0, 0}).X, INT32_MAX);
}

// ---------------------------------------------------------------------------
// Speed panel.

TEST_F(PanelsOnForm, SpeedPanelArrangesItsChildrenAndSizesItself) {
  struct Case {
    const char* what;
    int hidden;  // index of a hidden child, -1 none
    bool visibleOnly;
    int32_t marginCol, marginRow;
    plat::TAlign align;
    TPoint size;
    std::vector<TPoint> cells;
  };
  // With the defaults each cell is 24 wide and the edge margin 6, so two cells take 2 x 24 + 2 x 6
  // = 60.
  const Case cases[] = {
      {"defaults, two columns", -1, false, 0, 0, plat::alNone, {60, 60}, {{6, 6}, {30, 6}, {6, 30}, {30, 30}}},
      {"hidden child counts", 1, false, 0, 0, plat::alNone, {60, 60}, {{6, 6}, {30, 6}, {6, 30}, {30, 30}}},
      {"hidden child shares the next cell", 1, true, 0, 0, plat::alNone, {60, 60}, {{6, 6}, {30, 6}, {30, 6}, {6, 30}}},
      {"column and row margins", -1, false, 4, 2, plat::alNone, {64, 62}, {{6, 6}, {34, 6}, {6, 32}, {34, 32}}},
      {"aligned top keeps the width", -1, false, 0, 0, plat::alTop, {400, 60}, {{6, 6}, {30, 6}, {6, 30}, {30, 30}}},
  };
  for (const Case& c : cases) {
    // Each case builds a new panel and deletes it at the end, so no setting carries over to the
    // next case.
    auto* panel = Make<TSpeedPanel>(fForm.get(), 10, 10, 200, 100);
    // Sorting is off, so the children keep their creation order regardless of position.
    panel->SetSorted(false);
    std::vector<plat::TPanel*> children;
    for (int i = 0; i < 4; ++i) {
      children.push_back(Make<plat::TPanel>(panel, 0, 0, 10, 10));
      if (i == c.hidden) children.back()->SetVisible(false);
    }
    panel->SetCtrlCols(2);
    panel->SetSizeVisibleOnly(c.visibleOnly);
    panel->SetMarginCol(c.marginCol);
    panel->SetMarginRow(c.marginRow);
    panel->SetAutoSize(true);
    // Aligned to the top, the panel takes the form's client width of 400, and auto-size sets only
    // the height.
    panel->SetAlign(c.align);
    EXPECT_EQ((TPoint{panel->Width(), panel->Height()}), c.size) << c.what;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ((TPoint{children[i]->Left(), children[i]->Top()}), c.cells[i]) << c.what << " child " << i;
      // Every child is stretched to the cell width of 24, whatever width it was created with.
      EXPECT_EQ(children[i]->Width(), 24) << c.what;
    }
    delete panel;
  }
}

// The children are created out of order, the rightmost first, so sorting visibly changes the list.
TEST_F(PanelsOnForm, SpeedPanelSortsByPositionAndColsRowsCountEveryChild) {
  auto* panel = Make<TSpeedPanel>(fForm.get(), 10, 10, 200, 100);
  auto* right = Make<plat::TPanel>(panel, 50, 0, 10, 10);
  auto* left = Make<plat::TPanel>(panel, 0, 0, 10, 10);
  auto* below = Make<plat::TPanel>(panel, 0, 30, 10, 10);
  below->SetVisible(false);
  panel->SetAutoSize(true);
  // Sorted: rows from the top, left to right; no columns asked: one column.
  EXPECT_EQ(panel->Controls(0), left);
  EXPECT_EQ(panel->Controls(1), right);
  EXPECT_EQ(panel->Controls(2), below);
  EXPECT_EQ(panel->CtrlCols(), 1);
  EXPECT_EQ(panel->CtrlRows(), 3);
  // The right child is now second and moves into the second row: 6 + 24 = 30.
  EXPECT_EQ(right->Top(), 30);

  // CtrlCols / CtrlRows count hidden children too and grow when larger.
  panel->SetCtrlCols(2);
  EXPECT_EQ(panel->CtrlRows(), 2);
  EXPECT_EQ(panel->Height(), 2 * 24 + 2 * 6);
  // Asking for 3 rows brings the columns back to 1.
  panel->SetCtrlRows(3);
  EXPECT_EQ(panel->CtrlCols(), 1);
  EXPECT_EQ(panel->CtrlRows(), 3);
  EXPECT_THROW(panel->SetCtrlCols(-1), plat::ERangeError);
  EXPECT_THROW(panel->SetCtrlWidth(-5), plat::ERangeError);
}

namespace {

// A speed panel whose sorting can be made to lose a child.
class TBrokenSortPanel : public TSpeedPanel {
public:
  using TSpeedPanel::TSpeedPanel;
  // When set, the sorted list loses its last child, so it no longer covers every child.
  bool Lose = false;

protected:
  std::vector<plat::TControl*> SortedOrder(const std::vector<plat::TControl*>& children) const override {
    std::vector<plat::TControl*> list = TSpeedPanel::SortedOrder(children);
    if (Lose && !list.empty()) list.pop_back();
    return list;
  }
};

}  // namespace

// Checks that a failed arrangement does not leave the panel unable to arrange again.
TEST_F(PanelsOnForm, SpeedPanelArrangesAgainAfterListInvalid) {
  auto* panel = new TBrokenSortPanel(fForm.get());
  panel->SetParent(fForm.get());
  for (int i = 0; i < 3; ++i) Make<plat::TPanel>(panel, i * 30, 0, 10, 10);
  panel->SetCtrlCols(3);
  panel->Lose = true;
  // Arranging with a list shorter than the children raises an Exception whose message is "List
  // Invalid".
  try {
    panel->SetAutoSize(true);
    FAIL() << "no error";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(), "List Invalid");
  }
  panel->Lose = false;
  panel->SetMarginH(1);  // any change arranges again
  // With MarginH 1 the third child starts at 2 + 2 x 24 = 50.
  EXPECT_EQ(panel->Width(), 3 * 24 + 2 * (1 + 1));
  EXPECT_EQ(panel->Controls(2)->Left(), 2 + 2 * 24);
  // The platform's realignment arranges too (the flags were cleared).
  panel->Controls(0)->SetBounds(300, 300, 5, 5);
  panel->Realign();
  EXPECT_EQ(panel->Controls(2)->Left(), 2 + 2 * 24);
  EXPECT_EQ(panel->Controls(2)->Width(), 24);
}

// ---------------------------------------------------------------------------
// Edge panel.

TEST_F(PanelsOnForm, EdgePanelStartsWithoutCaptionAndWithAllEdgesPaintsLikeThePlatformPanel) {
  // Starts with all edges and matching bevel and border settings on an edge panel and a platform
  // panel, then compares every pixel.
  auto* edge = Make<TEdgePanel>(fForm.get(), 10, 10, 120, 50);
  edge->SetName("Edge1");
  // The edge panel starts with an empty caption.
  EXPECT_EQ(edge->Caption(), "");
  auto* plain = Make<plat::TPanel>(fForm.get(), 150, 10, 120, 50);
  for (auto* p : {static_cast<plat::TCustomPanel*>(edge), static_cast<plat::TCustomPanel*>(plain)}) {
    p->SetBevelInner(plat::bvLowered);
    p->SetBevelWidth(2);
    p->SetBorderWidth(3);
  }
  edge->SetCaption("Panel");
  plain->SetCaption("Panel");
  // ASSERT stops at the first differing pixel, so one mismatch does not print thousands of
  // failures.
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 120; ++x)
      ASSERT_EQ(kivtest::ControlPixel(edge, x, y), kivtest::ControlPixel(plain, x, y)) << x << "," << y;
}

TEST_F(PanelsOnForm, EdgePanelWithTopAndBottomPaintsOnlyThoseBevelRows) {
  // Colours are compared as RGB, because the pixels hold RGB values rather than system colour
  // names.
  const plat::TColor face = plat::ColorToRGB(plat::clBtnFace);
  const plat::TColor light = plat::ColorToRGB(plat::clBtnHighlight);
  const plat::TColor dark = plat::ColorToRGB(plat::clBtnShadow);
  for (plat::TPanelBevel bevel : {plat::bvRaised, plat::bvLowered}) {
    auto* edge = Make<TEdgePanel>(fForm.get(), 10, 10, 80, 40);
    edge->SetBevelEdges({beTop, beBottom});
    edge->SetBevelOuter(bevel);
    edge->SetBorderWidth(2);
    // A raised bevel is light on top and dark at the bottom; lowered swaps the two.
    const plat::TColor top = bevel == plat::bvRaised ? light : dark;
    const plat::TColor bottom = bevel == plat::bvRaised ? dark : light;
    for (int32_t x : {0, 1, 40, 78}) EXPECT_EQ(kivtest::ControlPixel(edge, x, 0), top) << x;
    for (int32_t x : {0, 1, 40, 78, 79}) {
      EXPECT_EQ(kivtest::ControlPixel(edge, x, 39), bottom) << x;
      // Rows 1 and 38 are inside the one-pixel bevel, where the border width of 2 is painted in
      // the face colour.
      EXPECT_EQ(kivtest::ControlPixel(edge, x, 1), face) << x;
      EXPECT_EQ(kivtest::ControlPixel(edge, x, 38), face) << x;
    }
    // Without left and right edges, the outer columns show the face colour instead of a bevel.
    for (int32_t y : {1, 20, 38}) {
      EXPECT_EQ(kivtest::ControlPixel(edge, 0, y), face) << y;
      EXPECT_EQ(kivtest::ControlPixel(edge, 79, y), face) << y;
    }
    delete edge;
  }
}

namespace {

class TRecordedEdgePanel : public TEdgePanel, private plat::TCanvasRecorder {
public:
  using TEdgePanel::TEdgePanel;
  // Measures "W" with the panel's own font on its canvas, the same height the caption is placed
  // by.
  int32_t HeightOfW() {
    Canvas()->Font()->Assign(Font());
    return Canvas()->TextHeight("W");
  }
  // Records one Paint and keeps only the DrawText calls, so the test sees the caption's rectangle,
  // text and flags.
  std::vector<plat::TCanvasCall> DrawTexts() {
    fCalls.clear();
    Canvas()->SetRecorder(this);
    Paint();
    Canvas()->SetRecorder(nullptr);
    std::vector<plat::TCanvasCall> out;
    for (auto& call : fCalls)
      if (call.Op == plat::coDrawText) out.push_back(call);
    return out;
  }

private:
  void Record(const plat::TCanvasCall& call) override { fCalls.push_back(call); }
  std::vector<plat::TCanvasCall> fCalls;
};

}  // namespace

TEST_F(PanelsOnForm, EdgePanelCaptionSitsOnTheHeightOfWAndKeepsWholeCharacters) {
  auto* edge = new TRecordedEdgePanel(fForm.get());
  edge->SetParent(fForm.get());
  edge->SetBounds(10, 10, 200, 61);
  edge->SetBevelEdges({beLeft});
  edge->Font()->SetSize(12);
  // The caption holds a tab and the descending letters g and y, so its placement cannot rest on
  // the letters' own height.
  edge->SetCaption("g\ty");
  const int32_t h = edge->HeightOfW();
  auto calls = edge->DrawTexts();
  ASSERT_EQ(calls.size(), 1u);
  // Outer bevel of 1 on the left only: the rectangle lost one row top and bottom.
  const int32_t top = (1 + 60 - h) / 2;
  EXPECT_EQ(calls[0].Rect.Top, top);
  EXPECT_EQ(calls[0].Rect.Bottom, top + h);
  // The DrawText call asks for tabs to be expanded.
  EXPECT_NE(calls[0].Flags & plat::DT_EXPANDTABS, 0u);

  std::string longCaption;
  for (int i = 0; i < 300; ++i) longCaption += "\xC3\xA9";  // 300 two-byte characters
  for (TBevelEdges edges : {TBevelEdges{beLeft}, TBevelEdges{beLeft, beTop, beRight, beBottom}}) {
    edge->SetBevelEdges(edges);
    edge->SetCaption(longCaption);
    calls = edge->DrawTexts();
    ASSERT_EQ(calls.size(), 1u);
    // 510 bytes are 255 whole two-byte characters, so the cut falls between characters and none is
    // split, with one edge or with all four.
    EXPECT_EQ(calls[0].Text, longCaption.substr(0, 510));
  }
}

// ---------------------------------------------------------------------------
// Drag panel: hit test, clamp and limits.

TEST(DragPanelHitTest, FrameZonesPerAlignmentOptionsAndLock) {
  using namespace plat;
  const TSizeMoveOptions all{smMove, smMoveInParent, smSizeLeft, smSizeRight, smSizeTop, smSizeBottom};
  // Zones in the order L, R, T, B, TL, TR, BL, BR.
  const LRESULT zones[] = {HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT};
  struct Case {
    const char* what;
    TAlign align;
    TSizeMoveOptions options;
    bool locked;
    LRESULT expected[8];
  };
  // Shortens the table rows; C stands for the plain client result.
  const LRESULT C = HTCLIENT;
  const Case cases[] = {
      {"free",
       alNone,
       all,
       false,
       {HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT}},
      {"aligned left", alLeft, all, false, {C, HTRIGHT, C, C, C, HTRIGHT, C, HTRIGHT}},
      {"aligned right", alRight, all, false, {HTLEFT, C, C, C, HTLEFT, C, HTLEFT, C}},
      {"aligned top", alTop, all, false, {C, C, C, HTBOTTOM, C, C, HTBOTTOM, HTBOTTOM}},
      {"aligned bottom", alBottom, all, false, {C, C, HTTOP, C, HTTOP, HTTOP, C, C}},
      {"aligned client", alClient, all, false, {C, C, C, C, C, C, C, C}},
      {"locked", alNone, all, true, {C, C, C, C, C, C, C, C}},
      {"only left and top", alNone, {smSizeLeft, smSizeTop}, false, {HTLEFT, C, HTTOP, C, HTTOPLEFT, HTTOP, HTLEFT, C}},
      {"no sizing", alNone, {smMove}, false, {C, C, C, C, C, C, C, C}},
  };
  // Aligned left, only the right edge and the right corners remain sizing zones. With only left
  // and top allowed, the top-right corner gives HTTOP, bottom-left gives HTLEFT and bottom-right
  // gives client.
  for (const Case& c : cases) {
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(DragPanelHitTest(zones[i], c.align, c.options, c.locked), c.expected[i]) << c.what << " zone " << i;
    // Other results pass, except where the panel is only client area.
    const bool clientOnly = c.locked || c.align == alClient;
    // HTCAPTION passes through unless the panel is locked or fills its parent, in which case it
    // becomes client area.
    EXPECT_EQ(DragPanelHitTest(HTCAPTION, c.align, c.options, c.locked), clientOnly ? HTCLIENT : HTCAPTION) << c.what;
    EXPECT_EQ(DragPanelHitTest(HTCLIENT, c.align, c.options, c.locked), HTCLIENT) << c.what;
  }
}

TEST(DragPanelClampMove, LimitsAndTheParent) {
  // The proposed top-left, the limits (minimum left and top, maximum left and top, whether to stay
  // in the parent, and the parent's size) and the expected top-left for a 100 x 50 panel.
  struct Case {
    const char* what;
    TPoint proposed;
    TDragMoveLimits limits;
    TPoint expected;
  };
  const Case cases[] = {
      {"within the limits", {-50, 500}, {-100, -100, 0, 0, false, 0, 0}, {-50, 500}},
      {"minimum", {5, 5}, {10, 20, 0, 0, false, 0, 0}, {10, 20}},
      {"maximum", {90, 95}, {0, 0, 60, 70, false, 0, 0}, {60, 70}},
      {"inside the parent", {-5, 280}, {-100, -100, 0, 0, true, 300, 300}, {0, 250}},
      {"wider than the parent pins to 0", {30, 10}, {0, 0, 0, 0, true, 80, 300}, {0, 10}},
  };
  // Inside a 300 x 300 parent, a 50-tall panel can go down to 250, so (-5, 280) becomes (0, 250).
  // A parent only 80 wide cannot hold 100, so the left is pinned to 0.
  for (const Case& c : cases) EXPECT_EQ(DragPanelClampMove(c.proposed, 100, 50, c.limits), c.expected) << c.what;
}

TEST_F(PanelsOnForm, DragPanelLimitsFollowTheBounds) {
  auto* panel = Make<TDragPanel>(fForm.get(), 80, 60, 120, 90);
  // A drag panel starts with no outer or inner bevel.
  EXPECT_EQ(panel->BevelOuter(), plat::bvNone);
  EXPECT_EQ(panel->BevelInner(), plat::bvNone);
  struct Case {
    const char* what;
    // Member pointers let one table row name any limit's setter and getter.
    void (TCustomDragPanel::*set)(int32_t);
    int32_t (TCustomDragPanel::*get)() const;
    int32_t value, stored;
  };
  const Case cases[] = {
      {"MoveMaxLeft below Left", &TCustomDragPanel::SetMoveMaxLeft, &TCustomDragPanel::MoveMaxLeft, 50, 80},
      {"MoveMaxLeft 0 is no limit", &TCustomDragPanel::SetMoveMaxLeft, &TCustomDragPanel::MoveMaxLeft, 0, 0},
      {"MoveMaxTop above Top", &TCustomDragPanel::SetMoveMaxTop, &TCustomDragPanel::MoveMaxTop, 100, 100},
      {"MoveMinLeft above Left", &TCustomDragPanel::SetMoveMinLeft, &TCustomDragPanel::MoveMinLeft, 90, 80},
      {"MoveMinTop below Top", &TCustomDragPanel::SetMoveMinTop, &TCustomDragPanel::MoveMinTop, 10, 10},
      {"SizeMaxWidth below Width", &TCustomDragPanel::SetSizeMaxWidth, &TCustomDragPanel::SizeMaxWidth, 100, 120},
      {"SizeMaxHeight", &TCustomDragPanel::SetSizeMaxHeight, &TCustomDragPanel::SizeMaxHeight, 95, 95},
      {"SizeMinWidth above Width", &TCustomDragPanel::SetSizeMinWidth, &TCustomDragPanel::SizeMinWidth, 130, 120},
      {"SizeMinHeight", &TCustomDragPanel::SetSizeMinHeight, &TCustomDragPanel::SizeMinHeight, 40, 40},
  };
  // The cases run on one panel in order, so each stored limit remains in force for the later rows
  // and the bounds checks below.
  for (const Case& c : cases) {
    (panel->*c.set)(c.value);
    EXPECT_EQ((panel->*c.get)(), c.stored) << c.what;
  }
  // A bounds change widens the limits the new bounds would break.
  panel->SetMoveMaxLeft(100);
  panel->SetMoveMinTop(50);
  panel->SetSizeMaxWidth(150);
  panel->SetSizeMinHeight(40);
  // Bounds (130, 20, 20, 30): MaxLeft 100 rises to 130, MinTop 50 falls to 20, MinWidth 120 falls
  // to 20 and MinHeight 40 falls to 30.
  panel->SetBounds(130, 20, 20, 30);
  EXPECT_EQ(panel->MoveMaxLeft(), 130);
  EXPECT_EQ(panel->MoveMinTop(), 20);
  EXPECT_EQ(panel->SizeMinWidth(), 20);
  EXPECT_EQ(panel->SizeMinHeight(), 30);
  // A width of 200 raises SizeMaxWidth from 150 to 200.
  panel->SetBounds(10, 20, 200, 30);
  EXPECT_EQ(panel->SizeMaxWidth(), 200);
  // Not while locked or filling the parent.
  panel->SetMSLocked(true);
  panel->SetBounds(5, 5, 10, 10);
  // While locked the limits stay: SizeMinWidth remains 20 and MoveMinLeft remains the 10 set by
  // the previous SetBounds.
  EXPECT_EQ(panel->SizeMinWidth(), 20);
  EXPECT_EQ(panel->MoveMinLeft(), 10);

  panel->SetOptions({smMoveInParent, smSizeLeft});
  // smMoveInParent brings smMove in with it.
  EXPECT_EQ(panel->Options(), (TSizeMoveOptions{smMove, smMoveInParent, smSizeLeft}));
  panel->SetOptions({smSizeLeft});
  // Without smMoveInParent, smMove is not added.
  EXPECT_EQ(panel->Options(), TSizeMoveOptions{smSizeLeft});
}

// ---------------------------------------------------------------------------
// Drag panel: moves and resizes by the user.

namespace {

class DragPanelTest : public PanelsOnForm {
protected:
  void SetUp() override {
    PanelsOnForm::SetUp();
    // The panel sits at (100, 80) and is 120 x 90, and every drag test starts from there.
    fPanel = Make<TDragPanel>(fForm.get(), 100, 80, 120, 90);
    fPanel->SetName("Drag");
    // Separate counters for OnMove and OnSize, so each test can check how often each fired.
    fPanel->SetOnMove(plat::TNotifyEvent(&fMoves, &TCounter::Notify));
    fPanel->SetOnSize(plat::TNotifyEvent(&fSizes, &TCounter::Notify));
    // The panel needs a window handle before a hook can be attached to it.
    fPanel->HandleNeeded();
    // Records the window bounds at every WM_MOVE and WM_SIZE, so the tests can check every
    // intermediate step and not only where the drag ends.
    fHook = plat::AddWindowHook(fPanel->Handle(), plat::TWindowHook([this](plat::TMessage& m) {
                                  if (m.Msg == plat::WM_MOVE || m.Msg == plat::WM_SIZE) {
                                    plat::TRect r;
                                    plat::GetWindowBounds(fPanel->Handle(), r);
                                    fSteps.push_back(r);
                                  }
                                  return false;
                                }));
    plat::input::Settle();
  }
  // Queues a press at `from` (screen), the moves and the release at the last
  // point, all before the program handles any of it.
  void Drag(TPoint from, const std::vector<TPoint>& path, bool escape = false) {
    fClock.Clock().Advance(1000);  // never the second click of a double click
    // Events go straight into the window manager's sink. Nothing is handled until Settle, so the
    // whole gesture is queued before the program sees any of it.
    plat::TBackendSink& sink = plat::WindowManagerSink();
    sink.MouseMove(from.X, from.Y);
    sink.MouseButton(plat::bbLeft, true, from.X, from.Y);
    for (TPoint p : path) sink.MouseMove(p.X, p.Y);
    if (escape) sink.Key(plat::VK_ESCAPE, true, "");
    // With no moves, the release happens at the press point, which makes a plain click.
    const TPoint last = path.empty() ? from : path.back();
    sink.MouseButton(plat::bbLeft, false, last.X, last.Y);
    // The Esc key is released after the button, so the cancel happened during the drag.
    if (escape) sink.Key(plat::VK_ESCAPE, false, "");
    plat::input::Settle();
  }
  // Turns an offset from the window's outer top-left into screen coordinates. On the 120 x 90
  // panel, (118, 45) lies on the right frame and (60, 45) inside it.
  TPoint Outer(int32_t x, int32_t y) {
    plat::TRect r;
    plat::GetWindowRect(fPanel->Handle(), r);
    return {r.Left + x, r.Top + y};
  }

  // A virtual clock for the test's lifetime, which Drag advances between gestures.
  plat::TVirtualClockScope fClock;
  TDragPanel* fPanel = nullptr;
  TCounter fMoves, fSizes;
  std::vector<plat::TRect> fSteps;
  int fHook = 0;
};

}  // namespace

TEST_F(DragPanelTest, DraggingIsClampedAtEveryStepAndFiresOnMoveOnce) {
  fPanel->SetMoveMinLeft(40);
  fPanel->SetMoveMaxTop(120);
  const TPoint from = Outer(60, 45);
  // Left beyond the minimum, down beyond the maximum, right beyond the parent.
  Drag(from, {{from.X - 100, from.Y + 10}, {from.X + 10, from.Y + 200}, {from.X + 500, from.Y - 20}});
  ASSERT_FALSE(fSteps.empty());
  // Every recorded step must respect the minimum left of 40, the maximum top of 120 and the
  // parent's 400-pixel client width.
  for (const plat::TRect& r : fSteps) {
    EXPECT_GE(r.Left, 40);
    EXPECT_LE(r.Top, 120);
    EXPECT_GE(r.Left, 0);
    EXPECT_LE(r.Right, 400);
  }
  // The last point ends 500 to the right and 20 up, so the left is clamped to 400 - 120 = 280 and
  // the top goes from 80 to 60.
  EXPECT_EQ(fPanel->BoundsRect(), plat::Bounds(400 - 120, 60, 120, 90));
  // OnMove fires once for the whole drag, not at each step, and a move fires no OnSize.
  EXPECT_EQ(fMoves.Count, 1);
  EXPECT_EQ(fSizes.Count, 0);
  EXPECT_FALSE(fPanel->Moving());
  // A later programmatic change is not clamped and fires nothing.
  fPanel->SetBounds(5, 200, 120, 90);
  EXPECT_EQ(fPanel->BoundsRect(), plat::Bounds(5, 200, 120, 90));
  EXPECT_EQ(fMoves.Count, 1);
}

TEST_F(DragPanelTest, SizingByTheFrameKeepsTheSizeLimitsAndFiresOnSizeOnce) {
  fPanel->SetSizeMaxWidth(160);
  fPanel->SetSizeMinHeight(50);
  const TPoint right = Outer(118, 45);
  // Dragging the right frame 100 pixels would make the panel 220 wide; it stops at the maximum of
  // 160.
  Drag(right, {{right.X + 20, right.Y}, {right.X + 100, right.Y}});
  EXPECT_EQ(fPanel->Width(), 160);
  EXPECT_EQ(fSizes.Count, 1);
  // (60, 88) lies on the bottom frame of the 90-tall panel.
  const TPoint bottom = Outer(60, 88);
  // Dragging the bottom up 80 would leave 10; the minimum height keeps it at 50.
  Drag(bottom, {{bottom.X, bottom.Y - 80}});
  EXPECT_EQ(fPanel->Height(), 50);
  EXPECT_EQ(fSizes.Count, 2);
  for (const plat::TRect& r : fSteps) {
    EXPECT_LE(r.Width(), 160);
    EXPECT_GE(r.Height(), 50);
  }
  EXPECT_EQ(fMoves.Count, 0);
  EXPECT_FALSE(fPanel->Sizing());
}

TEST_F(DragPanelTest, HoverClickAndEscapeFireNothing) {
  // The mouse passes over the frame; a later SetBounds is the program's.
  plat::input::MoveTo(Outer(118, 45).X, Outer(118, 45).Y);
  plat::input::MoveTo(Outer(1, 1).X, Outer(1, 1).Y);
  // The program sets the bounds after the hover; that must fire no event, as the counters show at
  // the end.
  fPanel->SetBounds(10, 10, 100, 100);
  // A press without a move, on the client area and on the frame.
  Drag(Outer(50, 50), {});
  // On the panel, now 100 wide, (98, 45) lies on the right frame, so this is a click on the frame
  // without a move.
  Drag(Outer(98, 45), {});
  // A drag cancelled with Esc goes back.
  const TPoint from = Outer(50, 50);
  Drag(from, {{from.X + 30, from.Y + 30}}, /*escape=*/true);
  EXPECT_EQ(fPanel->BoundsRect(), plat::Bounds(10, 10, 100, 100));
  EXPECT_EQ(fMoves.Count, 0);
  EXPECT_EQ(fSizes.Count, 0);
  EXPECT_FALSE(fPanel->Moving());
  EXPECT_FALSE(fPanel->Sizing());
  // A locked panel neither moves nor offers its frame.
  fPanel->SetMSLocked(true);
  // A locked panel is dragged both from inside and from the frame; neither changes the bounds.
  Drag(Outer(50, 50), {{Outer(50, 50).X + 40, Outer(50, 50).Y}});
  Drag(Outer(98, 45), {{Outer(98, 45).X + 40, Outer(98, 45).Y}});
  EXPECT_EQ(fPanel->BoundsRect(), plat::Bounds(10, 10, 100, 100));
}

// ---------------------------------------------------------------------------
// Hint bar.

namespace {

class HintBarTest : public PanelsOnForm {
protected:
  // Clears the application's hint handler and hint before the form goes, so later tests start
  // without them.
  void TearDown() override {
    plat::Application->SetOnHint(nullptr);
    plat::Application->SetHint("");
    PanelsOnForm::TearDown();
  }
};

}  // namespace

TEST_F(HintBarTest, ConstructionAndTextCases) {
  auto* bar = new THintBar(fForm.get());
  bar->SetParent(fForm.get());
  // A new hint bar is 20 high, uses MS Sans Serif 8 rather than the parent's font, and shows a
  // single simple panel.
  EXPECT_EQ(bar->Height(), 20);
  EXPECT_EQ(bar->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(bar->Font()->Size(), 8);
  EXPECT_FALSE(bar->ParentFont());
  EXPECT_TRUE(bar->SimplePanel());

  auto* edit = new plat::TEdit(fForm.get());
  edit->SetParent(fForm.get());
  // The text before the bar is the short hint and the text after it the long one.
  edit->SetHint("Short|The long text");
  auto* other = new plat::TEdit(fForm.get());
  other->SetParent(fForm.get());
  other->SetTop(40);
  other->SetHint("No bar");
  // Each case runs an action and then checks the bar's text. The cases share one bar and run in
  // order, so each starts from the state the earlier ones left.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string expected;
  };
  const Case cases[] = {
      {"application hint with prefix and suffix",
       [&] {
         bar->SetHintPrefix("[");
         bar->SetHintSuffix("]");
         plat::Application->SetHint("Hello");
       },
       "[Hello]"},
      {"empty hint", [&] { plat::Application->SetHint(""); }, ""},
      {"empty hint shown", [&] { bar->SetShowEmpty(true); }, "[]"},
      {"disabled bar shows only with ShowEmpty",
       [&] {
         bar->SetShowEmpty(false);
         plat::Application->SetHint("Hi");
         bar->SetEnabled(false);
       },
       ""},
      {"enabled again", [&] { bar->SetEnabled(true); }, "[Hi]"},
      {"focused control, ShowActiveControl switched on: whole hint",
       [&] {
         edit->SetFocus();
         bar->SetShowActiveControl(true);
       },
       "[Short|The long text]"},
      {"focus change: the part after the bar", [&] { other->SetFocus(); }, "[No bar]"},
      {"focus back: the long text", [&] { edit->SetFocus(); }, "[The long text]"},
      {"application hints are ignored meanwhile", [&] { plat::Application->SetHint("Other"); }, "[The long text]"},
      {"switched off: the application's hint", [&] { bar->SetShowActiveControl(false); }, "[Other]"},
  };
  // The actions run in table order; reordering the rows would change what each one expects.
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(bar->SimpleText(), c.expected) << c.what;
  }
}

TEST_F(HintBarTest, BarsFreedInAnyOrderLeaveNothingDanglingAndKeepTheCallOrder) {
  std::vector<std::string> log;
  // The program's handler logs "program", so its place among the bars' handlers is visible.
  TCounter program{0, &log, "program"};
  // The program's handler is installed before either bar exists.
  plat::Application->SetOnHint(plat::TNotifyEvent(&program, &TCounter::Notify));
  auto second = std::make_unique<plat::TForm>(nullptr);
  second->SetBounds(500, 100, 300, 200);
  auto* bar1 = new THintBar(fForm.get());
  bar1->SetParent(fForm.get());
  // The second bar lives on a second form, so two bars are active at once.
  auto* bar2 = new THintBar(second.get());
  bar2->SetParent(second.get());
  TCounter own1{0, &log, "bar1"}, own2{0, &log, "bar2"};
  bar1->SetOnHint(plat::TNotifyEvent(&own1, &TCounter::Notify));
  bar2->SetOnHint(plat::TNotifyEvent(&own2, &TCounter::Notify));
  plat::Application->SetHint("One");
  // Newest first; each bar updates its text before passing the call on, and
  // runs its own handler after the older ones.
  EXPECT_EQ(log, (std::vector<std::string>{"program", "bar1", "bar2"}));
  EXPECT_EQ(bar1->SimpleText(), "One");
  EXPECT_EQ(bar2->SimpleText(), "One");

  // The bars are freed oldest first; afterwards a hint reaches only the program's handler.
  delete bar1;
  delete bar2;
  log.clear();
  plat::Application->SetHint("Two");
  EXPECT_EQ(log, (std::vector<std::string>{"program"}));
  // A focus change after both bars are gone must not reach either freed bar.
  auto* edit = new plat::TEdit(fForm.get());
  edit->SetParent(fForm.get());
  edit->SetFocus();
  // The second form is freed last, after its bar.
  second.reset();
}

// ---------------------------------------------------------------------------
// Streaming.

TEST(PanelStreaming, TheLoadedPackageRegistersThePublishedClasses) {
  // Each published class must be found by name, and its class record must carry that same name.
  for (const char* name : {"TEdgePanel", "TSpeedPanel", "TDragPanel", "THintBar"}) {
    const plat::TClassInfo* cls = plat::GetClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_STREQ(cls->Name, name);
  }
}

namespace {

// Sets the published properties of each panel to values that differ from a new panel's, so a lost
// property shows up after loading.
void FillPanels(plat::TForm* form) {
  auto* edge = new TEdgePanel(form);
  edge->SetParent(form);
  edge->SetName("Edge");
  edge->SetBounds(5, 5, 150, 40);
  edge->SetBevelEdges({beTop, beRight});
  edge->SetBevelInner(plat::bvLowered);
  edge->SetBevelWidth(2);
  edge->SetBorderWidth(3);
  edge->SetAlignment(plat::taLeftJustify);
  // The caption ends in a two-byte UTF-8 character, so the form's text and binary formats must
  // keep multi-byte text intact.
  edge->SetCaption("Edge \xC3\xA9");
  edge->SetColor(plat::clTeal);
  edge->SetLocked(true);

  auto* speed = new TSpeedPanel(form);
  speed->SetParent(form);
  speed->SetName("Speed");
  speed->SetBounds(5, 60, 200, 60);
  // The form owns the five children, while the speed panel is their parent.
  for (int i = 0; i < 5; ++i) {
    auto* child = new plat::TPanel(form);
    child->SetParent(speed);
    child->SetName("Cell" + std::to_string(i));
  }
  speed->SetCtrlWidth(30);
  speed->SetCtrlHeight(20);
  speed->SetInsertCols(true);
  speed->SetMarginCol(2);
  speed->SetMarginH(3);
  speed->SetMarginRow(4);
  speed->SetMarginV(6);
  speed->SetSizeVisibleOnly(true);
  speed->SetSorted(false);
  speed->SetCtrlCols(4);  // grid(5, 4, grow): one row of five
  speed->SetBevelEdges({beLeft});

  auto* drag = new TDragPanel(form);
  drag->SetParent(form);
  drag->SetName("Drag");
  drag->SetBounds(220, 60, 100, 80);
  drag->SetMSLocked(true);
  drag->SetMoveMaxLeft(300);
  drag->SetMoveMaxTop(250);
  drag->SetMoveMinLeft(10);
  drag->SetMoveMinTop(20);
  // The options include smMove without smMoveInParent, a set that SetOptions keeps as given.
  drag->SetOptions({smMove, smSizeRight});
  drag->SetSizeMaxHeight(200);
  drag->SetSizeMaxWidth(220);
  drag->SetSizeMinHeight(25);
  drag->SetSizeMinWidth(35);

  auto* bar = new THintBar(form);
  bar->SetParent(form);
  bar->SetName("Bar");
  bar->SetHintPrefix("> ");
  bar->SetHintSuffix(" <");
  bar->SetShowEmpty(true);
  bar->SetSimplePanel(false);
}

// context names the format, so a failure says whether the text or the binary copy lost a property.
void CheckPanels(plat::TForm* copy, const std::string& context) {
  auto* edge = copy->FindComponentOf<TEdgePanel>("Edge");
  ASSERT_NE(edge, nullptr) << context;
  EXPECT_EQ(edge->BevelEdges(), (TBevelEdges{beTop, beRight})) << context;
  EXPECT_EQ(edge->BevelInner(), plat::bvLowered) << context;
  EXPECT_EQ(edge->BevelWidth(), 2) << context;
  EXPECT_EQ(edge->BorderWidth(), 3) << context;
  EXPECT_EQ(edge->Alignment(), plat::taLeftJustify) << context;
  EXPECT_EQ(edge->Caption(), "Edge \xC3\xA9") << context;
  EXPECT_EQ(edge->Color(), plat::clTeal) << context;
  EXPECT_TRUE(edge->Locked()) << context;

  auto* speed = copy->FindComponentOf<TSpeedPanel>("Speed");
  ASSERT_NE(speed, nullptr) << context;
  EXPECT_EQ(speed->ControlCount(), 5) << context;
  // Four columns were asked for, but the stored grid holds one row of five.
  EXPECT_EQ(speed->CtrlCols(), 5) << context;
  EXPECT_EQ(speed->CtrlRows(), 1) << context;
  EXPECT_EQ(speed->CtrlWidth(), 30) << context;
  EXPECT_EQ(speed->CtrlHeight(), 20) << context;
  EXPECT_TRUE(speed->InsertCols()) << context;
  EXPECT_EQ(speed->MarginCol(), 2) << context;
  EXPECT_EQ(speed->MarginH(), 3) << context;
  EXPECT_EQ(speed->MarginRow(), 4) << context;
  EXPECT_EQ(speed->MarginV(), 6) << context;
  EXPECT_TRUE(speed->SizeVisibleOnly()) << context;
  EXPECT_FALSE(speed->Sorted()) << context;
  EXPECT_EQ(speed->BevelEdges(), TBevelEdges{beLeft}) << context;

  auto* drag = copy->FindComponentOf<TDragPanel>("Drag");
  ASSERT_NE(drag, nullptr) << context;
  EXPECT_TRUE(drag->MSLocked()) << context;
  EXPECT_EQ(drag->MoveMaxLeft(), 300) << context;
  EXPECT_EQ(drag->MoveMaxTop(), 250) << context;
  EXPECT_EQ(drag->MoveMinLeft(), 10) << context;
  EXPECT_EQ(drag->MoveMinTop(), 20) << context;
  EXPECT_EQ(drag->Options(), (TSizeMoveOptions{smMove, smSizeRight})) << context;
  EXPECT_EQ(drag->SizeMaxHeight(), 200) << context;
  EXPECT_EQ(drag->SizeMaxWidth(), 220) << context;
  EXPECT_EQ(drag->SizeMinHeight(), 25) << context;
  EXPECT_EQ(drag->SizeMinWidth(), 35) << context;

  auto* bar = copy->FindComponentOf<THintBar>("Bar");
  ASSERT_NE(bar, nullptr) << context;
  EXPECT_EQ(bar->HintPrefix(), "> ") << context;
  EXPECT_EQ(bar->HintSuffix(), " <") << context;
  EXPECT_TRUE(bar->ShowEmpty()) << context;
  EXPECT_FALSE(bar->SimplePanel()) << context;
}

}  // namespace

TEST(PanelStreaming, RoundTripInTextAndBinary) {
  // The hint is cleared first, so the bar's displayed text is empty when the form is written.
  plat::Application->SetHint("");
  auto form = std::make_unique<plat::TForm>(nullptr);
  form->SetName("PanelsForm");
  FillPanels(form.get());
  const std::string text = plat::ComponentToText(form.get());
  // SimpleText is a published property, as the GetPropInfo check shows, yet it is not written to
  // the form text.
  EXPECT_EQ(text.find("SimpleText"), std::string::npos) << text;
  // The written CtrlCols is the adjusted 5, not the 4 that was asked for.
  EXPECT_NE(text.find("CtrlCols = 5"), std::string::npos) << text;
  EXPECT_NE(plat::GetPropInfo(THintBar::StaticClass(), "SimpleText"), nullptr);

  auto fromText = std::make_unique<plat::TForm>(nullptr);
  plat::TextToComponent(text, fromText.get());
  CheckPanels(fromText.get(), "text");

  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, form.get());
  // The stream is rewound, so reading starts at the first written byte.
  binary.SetPosition(0);
  auto fromBinary = std::make_unique<plat::TForm>(nullptr);
  plat::ReadComponentFromStream(binary, fromBinary.get());
  CheckPanels(fromBinary.get(), "binary");

  // Stored CtrlCols / CtrlRows come back as written, without a grid adjustment.
  std::string odd = text;
  const size_t at = odd.find("CtrlCols = 5");
  // "CtrlCols = 5" is 12 characters long.
  odd.replace(at, 12, "CtrlCols = 3");
  // The inserted line goes in before CtrlHeight with the same indentation, so it reads as a
  // property of the speed panel.
  odd.insert(odd.find("CtrlHeight"), "CtrlRows = 7\n    ");
  auto fromOdd = std::make_unique<plat::TForm>(nullptr);
  plat::TextToComponent(odd, fromOdd.get());
  auto* speed = fromOdd->FindComponentOf<TSpeedPanel>("Speed");
  ASSERT_NE(speed, nullptr);
  // 3 columns by 7 rows leave 21 cells for 5 children, but both values load as written.
  EXPECT_EQ(speed->CtrlCols(), 3);
  EXPECT_EQ(speed->CtrlRows(), 7);
}
