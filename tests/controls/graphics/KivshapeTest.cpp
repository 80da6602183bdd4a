// Shapes, lines and frames: the line and shape geometry on given sizes, the
// mouse region and real clicks with ClipMouse, the setters' ranges and
// repaint rules, CornerWidth limits, the recorded paint steps of lines,
// shapes and captions, pixels painted on a form, and form round trips in
// text and binary form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/graphics/Kivshape.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/CanvasRecord.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace kiv;
using plat::TCanvasCall;
using plat::TPoint;
using plat::TRect;

namespace {

// A control whose Paint the tests call, and whose canvas they record.
template <class C>
class TRecorded : public C, private plat::TCanvasRecorder {
public:
  using C::C;

  // Captures every canvas call made by one Paint. The list is emptied, and this object is attached
  // as the canvas's recorder so the private Record overload below receives each step. Paint then
  // runs directly, without a window or form, and the recorder is detached again so later painting
  // is not captured. Each call therefore returns a fresh list for the control's present settings.
  std::vector<TCanvasCall> Record() {
    fCalls.clear();
    this->Canvas()->SetRecorder(this);
    this->Paint();
    this->Canvas()->SetRecorder(nullptr);
    return fCalls;
  }
  // Paints once more through Record and keeps only the calls of one operation, in painted order. A
  // test can then index the n-th arc or polygon without counting the other steps.
  std::vector<TCanvasCall> RecordOf(plat::TCanvasOp op) {
    std::vector<TCanvasCall> out;
    for (auto& call : Record())
      if (call.Op == op) out.push_back(call);
    return out;
  }

private:
  // Called by the canvas for each drawing step while this object is attached. It shares its name
  // with the public Record() but takes one call, so the two are overloads.
  void Record(const TCanvasCall& call) override { fCalls.push_back(call); }
  std::vector<TCanvasCall> fCalls;
};

// A control that counts its invalidations.
template <class C>
class TCounted : public C {
public:
  using C::C;
  // The tests reset this to zero before each setter they check, so the value counts the repaints
  // caused by that one call.
  int Invalidations = 0;
  // Counts the call, then forwards to the base so the control's own invalidation still happens.
  void Invalidate() override {
    ++Invalidations;
    C::Invalidate();
  }
};

// One counter that serves as a notify handler or as a mouse handler; both signatures add one. The
// same type can therefore be bound to clicks, presses, releases and resizes.
struct TCounter {
  int Count = 0;
  void Notify(plat::TObject*) { ++Count; }
  void Mouse(plat::TObject*, plat::TMouseButton, plat::TShiftState, int32_t, int32_t) { ++Count; }
};

// Forms on the screen, real input, virtual time.
class ShapesOnForm : public ::testing::Test {
protected:
  // The virtual clock is installed first and released last in TearDown, so every timed input in
  // between, including ClickAt's advances, runs on virtual time.
  void SetUp() override {
    fClock = std::make_unique<plat::TVirtualClockScope>();
    plat::Automation().Reset();
    plat::SetApplicationForeground(true);
    // Parks the pointer at (1000, 740), outside the form that SetBounds below puts at (100, 100)
    // with a 400 by 300 client area. No control starts under the mouse.
    plat::input::MoveTo(1000, 740);
    fForm = std::make_unique<plat::TForm>(nullptr);
    fForm->SetName("ShapeForm");
    fForm->SetBounds(100, 100, 100, 100);
    fForm->SetClientWidth(400);
    fForm->SetClientHeight(300);
    fForm->SetColor(plat::clYellow);
  }
  // The form goes first, taking with it every control that Make created. Pending input is then
  // settled and any capture left by a press test is released, before the automation state is reset
  // and the clock dropped.
  void TearDown() override {
    fForm.reset();
    plat::input::Settle();
    plat::ReleaseCapture();
    plat::Automation().Reset();
    fClock.reset();
  }
  template <class T>
  T* Make(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Nothing here deletes the control. It is created with the form as owner and then given the
    // form as parent, and the test keeps only the raw pointer.
    auto* c = new T(fForm.get());
    c->SetParent(fForm.get());
    c->SetBounds(x, y, w, h);
    return c;
  }
  // A click a second after the last input (never part of a double click).
  void ClickAt(plat::TControl* c, int32_t x, int32_t y) {
    fClock->Clock().Advance(1000);
    plat::input::ClickControl(c, x, y);
  }
  // Callers compare the result with ColorToRGB values, not with colour constants.
  plat::TColor Pixel(plat::TControl* c, int32_t x, int32_t y) { return kivtest::ControlPixel(c, x, y); }

  std::unique_ptr<plat::TVirtualClockScope> fClock;
  std::unique_ptr<plat::TForm> fForm;
};

}  // namespace

// ---------------------------------------------------------------------------
// Line geometry.

TEST(LineGeometry, PointsPerDirection) {
  // Start and End are the tips. P1 and P2 are the base corners of the head at Start, and P3 and P4
  // those of the head at End, as the paint test's head point lists confirm.
  struct Case {
    const char* what;
    int32_t w, h, arrowSize;
    TDirection direction;
    TPoint start, end, p1, p2, p3, p4;
  };
  // In the default case, a 100 by 20 control with arrow size 10, the line runs along row 10 (half
  // the height) from column 0 to column 99 (width minus one). The start head's base stands at
  // column 10, rows 5 and 15. With arrow size 7 the base rows become 10 - 7/2 = 7 and 7 + 7 = 14,
  // so an odd size puts the extra pixel below the line. Vertical lines run from the bottom row up
  // to row 0.
  const Case cases[] = {
      {"default line", 100, 20, 10, diHorizontal, {0, 10}, {99, 10}, {10, 5}, {10, 15}, {90, 5}, {90, 15}},
      {"odd arrow size", 100, 20, 7, diHorizontal, {0, 10}, {99, 10}, {7, 7}, {7, 14}, {93, 7}, {93, 14}},
      {"odd height", 60, 9, 4, diHorizontal, {0, 4}, {59, 4}, {4, 2}, {4, 6}, {56, 2}, {56, 6}},
      {"vertical runs upward", 20, 100, 10, diVertical, {10, 99}, {10, 0}, {5, 90}, {15, 90}, {5, 10}, {15, 10}},
      {"vertical, odd arrow size", 21, 50, 5, diVertical, {10, 49}, {10, 0}, {8, 45}, {13, 45}, {8, 5}, {13, 5}},
      // 45 degrees: the heads' axes lie on the diagonal.
      {"square, top to bottom", 100, 100, 10, diToptoBottom, {0, 0}, {99, 99}, {25, 18}, {18, 25}, {82, 75},
       {75, 82}},
      {"square, bottom to top", 100, 100, 10, diBottomtoTop, {0, 99}, {99, 0}, {18, 75}, {25, 82}, {75, 18},
       {82, 25}},
      // A steep diagonal: the tips stay at the corners, the heads grow long.
      {"steep, top to bottom", 40, 100, 10, diToptoBottom, {0, 0}, {39, 99}, {21, 39}, {12, 43}, {28, 57},
       {19, 61}},
      {"steep, bottom to top", 40, 100, 10, diBottomtoTop, {0, 99}, {39, 0}, {12, 57}, {21, 61}, {19, 39},
       {28, 43}},
  };
  // Each point is compared on its own, so a failure names the point that differs along with the
  // case label.
  for (const Case& c : cases) {
    const TLineGeometry g = LineGeometry(c.w, c.h, c.direction, c.arrowSize);
    EXPECT_EQ(g.Start, c.start) << c.what;
    EXPECT_EQ(g.End, c.end) << c.what;
    EXPECT_EQ(g.P1, c.p1) << c.what;
    EXPECT_EQ(g.P2, c.p2) << c.what;
    EXPECT_EQ(g.P3, c.p3) << c.what;
    EXPECT_EQ(g.P4, c.p4) << c.what;
  }
}

// On square controls, each head of the rising diagonal must be the reflection of the falling
// diagonal's head about row h/2. P1 and P2 (and P3 and P4) trade places, because reflection
// reverses their order.
TEST(LineGeometry, TheTwoDiagonalsTurnTheHeadsInOppositeDirections) {
  // Turned the other way, each head comes out as the mirror image of the
  // other diagonal's head across the horizontal centre line.
  for (int32_t size : {30, 64, 100, 201}) {
    for (int32_t arrowSize : {2, 9, 10, 50}) {
      const TLineGeometry down = LineGeometry(size, size, diToptoBottom, arrowSize);
      const TLineGeometry up = LineGeometry(size, size, diBottomtoTop, arrowSize);
      const int32_t h = size;
      // The reflection is computed in integers as 2*(h/2) - y, so for size 201 the axis is row
      // 100.
      auto mirrored = [&](TPoint p) { return TPoint{p.X, 2 * (h / 2) - p.Y}; };
      // Only where the unturned heads lie symmetric about the centre row.
      if (2 * (h / 2) != 2 * ((h - arrowSize) / 2) + arrowSize) continue;
      EXPECT_EQ(up.P1, mirrored(down.P2)) << size << " " << arrowSize;
      EXPECT_EQ(up.P2, mirrored(down.P1)) << size << " " << arrowSize;
      EXPECT_EQ(up.P3, mirrored(down.P4)) << size << " " << arrowSize;
      EXPECT_EQ(up.P4, mirrored(down.P3)) << size << " " << arrowSize;
      // A square's diagonal lies at 45 degrees, so its Sine and Cosine fields are expected to be
      // equal.
      EXPECT_DOUBLE_EQ(down.Sine, down.Cosine);
    }
  }
}

// ---------------------------------------------------------------------------
// The mouse region.

TEST(LineMouseRegion, BandsAndHeads) {
  // The inside and outside points are in control coordinates. The loop below builds each case's
  // geometry with arrow size 10.
  struct Case {
    const char* what;
    int32_t w, h, lineWidth;
    TDirection direction;
    TArrows arrows;
    std::vector<TPoint> inside, outside;
  };
  // On a 20-pixel-high control, width 1 covers rows 9 and 10, and widths 3 and 4 both cover rows 8
  // to 11. An odd width is rounded up to an even count of rows, split evenly about row 10. Column
  // 100 lies past the last column, 99. In the heads case, (8, 7) lies in the start head, whose tip
  // is (0, 10) and whose base runs from (10, 5) to (10, 15); at column 8 it spans rows 6 to 14.
  // (12, 7) is past the base and off the band.
  const Case cases[] = {
      {"width 1: two rows", 100, 20, 1, diHorizontal, arNone, {{50, 9}, {50, 10}, {0, 9}, {99, 10}},
       {{50, 8}, {50, 11}, {100, 10}}},
      {"width 4: four rows", 100, 20, 4, diHorizontal, arNone, {{50, 8}, {50, 11}}, {{50, 7}, {50, 12}}},
      {"width 3 rounds up", 100, 20, 3, diHorizontal, arNone, {{50, 8}, {50, 11}}, {{50, 7}, {50, 12}}},
      {"heads join the band", 100, 20, 1, diHorizontal, arBoth, {{8, 7}, {8, 13}, {92, 7}, {50, 10}},
       {{50, 7}, {12, 7}, {88, 7}}},
      {"only the start head", 100, 20, 1, diHorizontal, arStart, {{8, 7}}, {{92, 7}}},
      {"only the end head", 100, 20, 1, diHorizontal, arEnd, {{92, 7}}, {{8, 7}}},
      {"width 0: no band", 100, 20, 0, diHorizontal, arBoth, {{8, 7}}, {{50, 10}, {50, 9}}},
      {"negative width: no band", 100, 20, -7, diHorizontal, arNone, {}, {{50, 10}, {50, 13}, {50, 7}, {50, 0}}},
      {"vertical band", 20, 100, 4, diVertical, arNone, {{8, 50}, {11, 50}}, {{7, 50}, {12, 50}}},
      {"diagonal band", 100, 100, 4, diToptoBottom, arNone, {{50, 50}, {51, 50}, {50, 51}, {0, 0}},
       {{60, 40}, {53, 50}, {19, 15}}},
      {"diagonal head", 100, 100, 4, diToptoBottom, arStart, {{19, 15}, {15, 19}}, {{60, 40}}},
      {"rising band", 100, 100, 4, diBottomtoTop, arNone, {{50, 49}, {0, 99}}, {{50, 60}, {40, 40}}},
  };
  for (const Case& c : cases) {
    const TLineGeometry g = LineGeometry(c.w, c.h, c.direction, 10);
    const plat::TRegion rgn = LineMouseRegion(g, c.w, c.h, c.direction, c.arrows, c.lineWidth);
    for (TPoint p : c.inside) EXPECT_TRUE(rgn.Contains(p.X, p.Y)) << c.what << " (" << p.X << ", " << p.Y << ")";
    for (TPoint p : c.outside) EXPECT_FALSE(rgn.Contains(p.X, p.Y)) << c.what << " (" << p.X << ", " << p.Y << ")";
  }
  // A negative width never turns into a band: with no heads nothing takes the mouse.
  const TLineGeometry g = LineGeometry(100, 20, diHorizontal, 10);
  // INT32_MIN has no positive counterpart in 32 bits, yet with no heads the region must still be
  // empty.
  for (int32_t lineWidth : {0, -1, -4, INT32_MIN}) {
    EXPECT_TRUE(LineMouseRegion(g, 100, 20, diHorizontal, arNone, lineWidth).Empty()) << lineWidth;
  }
  // The largest width must still produce a band, one reaching both row 0 and row 19 of the
  // 20-pixel control.
  const plat::TRegion widest = LineMouseRegion(g, 100, 20, diHorizontal, arNone, INT32_MAX);
  EXPECT_TRUE(widest.Contains(50, 0));
  EXPECT_TRUE(widest.Contains(50, 19));
}

// ---------------------------------------------------------------------------
// The line control.

TEST(Line, DefaultsRangesAndTheCanvasPen) {
  // Constructed with no owner, so the defaults and the geometry are checked without any window.
  TLine line(nullptr);
  EXPECT_EQ(line.Width(), 100);
  EXPECT_EQ(line.Height(), 20);
  EXPECT_EQ(line.Arrows(), arBoth);
  EXPECT_EQ(line.ArrowSize(), 10);
  EXPECT_EQ(line.ArrowStyle(), ahSolid);
  EXPECT_FALSE(line.ClipMouse());
  EXPECT_EQ(line.Color(), plat::clBlack);
  EXPECT_EQ(line.Direction(), diHorizontal);
  EXPECT_EQ(line.LineStyle(), plat::psSolid);
  EXPECT_EQ(line.LineWidth(), 1);
  // The geometry already matches the default 100 by 20 size: P3 = (90, 5), as in the LineGeometry
  // default case.
  EXPECT_EQ(line.Geometry().P3, (TPoint{90, 5}));
  EXPECT_EQ(line.MouseClipRgn(), nullptr);

  // Sizes below 2 and above 50 are refused with ERangeError, including 256 and 266, and the stored
  // size stays 10 after every refusal.
  for (int32_t bad : {1, 51, 0, -10, 256, 266}) EXPECT_THROW(line.SetArrowSize(bad), plat::ERangeError) << bad;
  EXPECT_EQ(line.ArrowSize(), 10);
  line.SetArrowSize(50);
  // Heads may reach past the control. With arrow size 50 on a 20-pixel height, the base corner
  // lies at row 10 - 25 = -15.
  EXPECT_EQ(line.Geometry().P1, (TPoint{50, -15}));
  line.SetArrowSize(2);
  EXPECT_EQ(line.Geometry().P1, (TPoint{2, 9}));

  // The width and colour setters are expected to show directly on the control's canvas pen.
  line.SetLineWidth(5);
  line.SetColor(plat::clRed);
  EXPECT_EQ(line.Canvas()->Pen()->Width(), 5);
  EXPECT_EQ(line.Canvas()->Pen()->Color(), plat::clRed);

  // The geometry follows the size and the direction.
  line.SetDirection(diVertical);
  // After turning vertical and resizing to 20 by 100, the line starts at the bottom centre (10,
  // 99). The arrow size is still 2 from above, so the start head's corner is at (9, 98).
  line.SetBounds(0, 0, 20, 100);
  EXPECT_EQ(line.Geometry().Start, (TPoint{10, 99}));
  EXPECT_EQ(line.Geometry().P1, (TPoint{9, 98}));
}

// MouseClipRgn exists only while ClipMouse is true.
TEST(Line, TheMouseRegionIsKeptOnlyWhileClipping) {
  TLine line(nullptr);
  line.SetArrows(arNone);
  line.SetClipMouse(true);
  ASSERT_NE(line.MouseClipRgn(), nullptr);
  // Right and bottom are exclusive, so {0, 9, 100, 11} covers rows 9 and 10: the two-row band of
  // width 1, with no heads.
  EXPECT_EQ(line.MouseClipRgn()->Bounds(), (TRect{0, 9, 100, 11}));
  // Rebuilt by every change of the geometry.
  line.SetLineWidth(4);
  EXPECT_EQ(line.MouseClipRgn()->Bounds(), (TRect{0, 8, 100, 12}));
  line.SetBounds(0, 0, 60, 40);
  // On a 60 by 40 control the middle row is 20, so the width-4 band covers rows 18 to 21.
  EXPECT_EQ(line.MouseClipRgn()->Bounds(), (TRect{0, 18, 60, 22}));
  line.SetDirection(diVertical);
  // Turned vertical, the band is centred on column 30 of 60, covering columns 28 to 31 over the
  // full height.
  EXPECT_EQ(line.MouseClipRgn()->Bounds(), (TRect{28, 0, 32, 40}));
  line.SetArrows(arEnd);
  EXPECT_TRUE(line.MouseClipRgn()->Contains(27, 7));  // the end head at the top, off the band
  line.SetClipMouse(false);
  EXPECT_EQ(line.MouseClipRgn(), nullptr);
}

TEST(Line, PaintsTheLineInItsStyleAndTheHeadsSolid) {
  // The default 100 by 20 line with solid heads at both ends. The shaft's MoveTo and LineTo are
  // expected as the first two calls, before any head.
  TRecorded<TLine> line(nullptr);
  line.SetColor(plat::clNavy);
  line.SetLineStyle(plat::psDash);
  line.SetLineWidth(2);
  auto calls = line.Record();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0].Op, plat::coMoveTo);
  EXPECT_EQ(calls[0].Args, (std::vector<int32_t>{0, 10}));
  EXPECT_EQ(calls[1].Op, plat::coLineTo);
  EXPECT_EQ(calls[1].Args, (std::vector<int32_t>{99, 10}));
  EXPECT_EQ(calls[1].Pen.Style, plat::psDash);
  EXPECT_EQ(calls[1].Pen.Color, plat::clNavy);
  EXPECT_EQ(calls[1].Pen.Width, 2);
  // The shaft is drawn with a clear brush and a transparent background, so the gaps of the dashed
  // pen show what lies beneath.
  EXPECT_EQ(calls[1].Brush.Style, plat::bsClear);
  EXPECT_EQ(calls[1].BkMode, plat::TRANSPARENT);

  struct Case {
    TArrowStyle style;
    TArrows arrows;
    plat::TCanvasOp op;
    std::vector<std::vector<TPoint>> heads;
  };
  // These are the points of the default geometry with arrow size 10, used to spell out each head's
  // expected point list.
  const TPoint s{0, 10}, e{99, 10}, p1{10, 5}, p2{10, 15}, p3{90, 5}, p4{90, 15};
  // Solid heads are filled polygons: tip, base, base. Line heads are open polylines: base, tip,
  // base, forming a V. Box heads are polylines that return to the tip, closing the outline without
  // a fill.
  const Case cases[] = {
      {ahSolid, arBoth, plat::coPolygon, {{s, p1, p2}, {e, p3, p4}}},
      {ahLine, arBoth, plat::coPolyline, {{p1, s, p2}, {p3, e, p4}}},
      {ahBox, arBoth, plat::coPolyline, {{s, p1, p2, s}, {e, p3, p4, e}}},
      {ahSolid, arStart, plat::coPolygon, {{s, p1, p2}}},
      {ahBox, arEnd, plat::coPolyline, {{e, p3, p4, e}}},
      {ahSolid, arNone, plat::coPolygon, {}},
  };
  for (const Case& c : cases) {
    line.SetArrowStyle(c.style);
    line.SetArrows(c.arrows);
    auto heads = line.RecordOf(c.op);
    // With arNone no head is expected, so the list must be empty.
    ASSERT_EQ(heads.size(), c.heads.size()) << int(c.style) << " " << int(c.arrows);
    for (size_t i = 0; i < heads.size(); ++i) {
      EXPECT_EQ(heads[i].Points, c.heads[i]) << int(c.style) << " " << i;
      // Heads use a solid pen and a solid brush in the line colour whatever the line style, so a
      // dashed line still gets solid heads.
      EXPECT_EQ(heads[i].Pen.Style, plat::psSolid);
      EXPECT_EQ(heads[i].Pen.Color, plat::clNavy);
      EXPECT_EQ(heads[i].Brush.Style, plat::bsSolid);
      EXPECT_EQ(heads[i].Brush.Color, plat::clNavy);
    }
    // The other kind of head is never drawn.
    const plat::TCanvasOp other = c.op == plat::coPolygon ? plat::coPolyline : plat::coPolygon;
    EXPECT_TRUE(line.RecordOf(other).empty()) << int(c.style);
  }
}

// The line sits at (20, 20), 100 by 20, on a form already shown, so ClickAt sends real input
// through the window manager.
TEST_F(ShapesOnForm, ClipMouseLetsOnlyTheLineAndItsHeadsTakeClicks) {
  fForm->Show();
  auto* line = Make<TLine>(20, 20, 100, 20);
  TCounter clicks, downs, ups, moves;
  line->SetOnClick(plat::TNotifyEvent(&clicks, &TCounter::Notify));
  line->SetOnMouseDown(plat::TMouseEvent(&downs, &TCounter::Mouse));
  line->SetOnMouseUp(plat::TMouseEvent(&ups, &TCounter::Mouse));
  line->SetOnMouseMove(
      plat::TMouseMoveEvent([&moves](plat::TObject*, plat::TShiftState, int32_t, int32_t) { ++moves.Count; }));

  // Without clipping the whole control takes the mouse.
  ClickAt(line, 50, 2);
  EXPECT_EQ(clicks.Count, 1);

  // From here the region decides. At this size the band covers rows 9 and 10, and the heads are
  // the triangles of the default geometry.
  line->SetClipMouse(true);
  clicks.Count = downs.Count = ups.Count = moves.Count = 0;
  // Row 2 is above the band and outside both heads. No press and no move are reported either, not
  // just no click.
  ClickAt(line, 50, 2);  // the empty corner
  EXPECT_EQ(clicks.Count, 0);
  EXPECT_EQ(downs.Count, 0);
  EXPECT_EQ(moves.Count, 0);
  ClickAt(line, 50, 10);  // on the line
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(downs.Count, 1);
  // As in the region test, at column 8 the start head spans rows 6 to 14.
  ClickAt(line, 8, 7);  // on the start head, off the band
  EXPECT_EQ(clicks.Count, 2);
  // The end head's tip is (99, 10) and its base runs from (90, 5) to (90, 15). At column 92 it
  // spans rows 7 to 13.
  ClickAt(line, 92, 13);  // on the end head
  EXPECT_EQ(clicks.Count, 3);
  fClock->Clock().Advance(1000);
  // A double click at (50, 3), off the band, must add no click. The clock advance keeps it from
  // pairing with the previous click.
  plat::input::DoubleClick(line->ClientToScreen({50, 3}).X, line->ClientToScreen({50, 3}).Y);
  EXPECT_EQ(clicks.Count, 3);

  // Pressed on the line and released over the empty area: the release still arrives.
  fClock->Clock().Advance(1000);
  // The press lands on the band and the release over row 1 lies outside the region, yet exactly
  // one release is expected.
  const int before = ups.Count;
  plat::input::MoveOver(line, 50, 10);
  plat::input::MouseDown();
  plat::input::MoveOver(line, 50, 1);
  plat::input::MouseUp();
  EXPECT_EQ(ups.Count, before + 1);

  // The region follows the bounds: the band moves to the new middle.
  line->SetBounds(20, 20, 100, 40);
  clicks.Count = 0;
  ClickAt(line, 50, 10);
  EXPECT_EQ(clicks.Count, 0);
  ClickAt(line, 50, 20);
  EXPECT_EQ(clicks.Count, 1);
}

namespace {

// A designer that takes every mouse message of the designed controls.
struct TMouseTakingDesigner : plat::TDesignerHook {
  int Taken = 0;
  // Claims every message from WM_MOUSEFIRST to WM_MOUSELAST and counts it. All other messages are
  // left to the control.
  bool IsDesignMsg(plat::TControl*, plat::TMessage& message) override {
    if (message.Msg < plat::WM_MOUSEFIRST || message.Msg > plat::WM_MOUSELAST) return false;
    ++Taken;
    return true;
  }
  // The remaining hook members do nothing, since only IsDesignMsg matters here.
  void Modified() override {}
  void Notification(plat::TComponent*, plat::TOperation) override {}
  void PaintGrid() override {}
  void ValidateRename(plat::TComponent*, const std::string&, const std::string&) override {}
};

}  // namespace

TEST_F(ShapesOnForm, TheDesignerSeesClicksBesideAClippedLine) {
  // At design time the whole control can be picked, whatever ClipMouse says.
  TMouseTakingDesigner designer;
  auto* line = Make<TLine>(20, 20, 100, 20);
  line->SetClipMouse(true);
  // The designer is attached to the form and the line is marked as designing before the messages
  // are sent. Both points, (50, 2) and (50, 3), lie outside the clipped region, yet the designer
  // is expected to take both.
  fForm->SetDesigner(&designer);
  line->SetDesigning(true);
  line->Perform(plat::WM_LBUTTONDOWN, 0, plat::MAKELPARAM(50, 2));
  line->Perform(plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(50, 3));
  EXPECT_EQ(designer.Taken, 2);
  // Detached before the local designer goes out of scope, because the form lives on until
  // TearDown.
  fForm->SetDesigner(nullptr);
}

// ---------------------------------------------------------------------------
// Shape geometry.

TEST(ShapeLayout, OutlineFrameAndInterior) {
  // Each case gives the control size, shape, pen width, corner width and borders, and lists the
  // expected Outline, Frame, Interior and effective Corner.
  struct Case {
    const char* what;
    int32_t w, h;
    plat::TShapeType shape;
    int32_t pen, corner;
    TShapeBorders borders;
    TRect outline, frame, interior;
    int32_t c;
  };
  const TShapeBorders plain;  // raised outer, lowered inner, width 1, no ring
  // Square and circle take a centred box of side min(w, h): with 41 on 185, the left edge is
  // (185-41)/2 = 72. The interior is the frame inset on each side by outer bevel + ring + inner
  // bevel + 1, where bvNone and negative widths count as zero. Plain gives 1+0+1+1 = 3 (frame 1,
  // interior 4), wide bevels 4+3+4+1 = 12 (1 to 13), and the thick pen 0+2+1+1 = 4 (4 to 8). The
  // rounded square's corner drops to 15, half of 30.
  const Case cases[] = {
      {"rectangle", 185, 41, plat::stRectangle, 1, 20, plain, {0, 0, 185, 41}, {1, 1, 183, 39}, {4, 4, 180, 36}, 20},
      {"square", 185, 41, plat::stSquare, 1, 20, plain, {72, 0, 113, 41}, {73, 1, 111, 39}, {76, 4, 108, 36}, 20},
      {"circle", 185, 41, plat::stCircle, 1, 20, plain, {72, 0, 113, 41}, {73, 1, 111, 39}, {81, 9, 103, 31}, 20},
      {"ellipse", 185, 41, plat::stEllipse, 1, 20, plain, {0, 0, 185, 41}, {1, 1, 183, 39}, {30, 9, 154, 31}, 20},
      {"rounded", 185, 41, plat::stRoundRect, 1, 20, plain, {0, 0, 185, 41}, {1, 1, 183, 39}, {10, 10, 174, 30},
       20},
      {"rounded, small corner", 185, 41, plat::stRoundRect, 1, 3, plain, {0, 0, 185, 41}, {1, 1, 183, 39},
       {5, 5, 179, 35}, 3},
      {"rounded square limits the corner", 185, 30, plat::stRoundSquare, 1, 20, plain, {77, 0, 107, 30},
       {78, 1, 105, 28}, {85, 8, 98, 21}, 15},
      {"thick pen, ring, no outer bevel", 185, 41, plat::stRectangle, 3, 20, {plat::bvNone, plat::bvRaised, 1, 2},
       {1, 1, 184, 40}, {4, 4, 180, 36}, {8, 8, 176, 32}, 19},
      {"wide bevels", 185, 41, plat::stRectangle, 1, 20, {plat::bvLowered, plat::bvLowered, 4, 3}, {0, 0, 185, 41},
       {1, 1, 183, 39}, {13, 13, 171, 27}, 20},
      {"negative widths paint and take nothing", 185, 41, plat::stRectangle, 1, 20,
       {plat::bvRaised, plat::bvRaised, -3, -9}, {0, 0, 185, 41}, {1, 1, 183, 39}, {2, 2, 182, 38}, 20},
  };
  // Each rectangle is compared separately so a failure names it.
  for (const Case& c : cases) {
    const TShapeLayout l = ShapeLayout(c.w, c.h, c.shape, c.pen, c.corner, c.borders);
    EXPECT_EQ(l.Outline, c.outline) << c.what;
    EXPECT_EQ(l.Frame, c.frame) << c.what;
    EXPECT_EQ(l.Interior, c.interior) << c.what;
    EXPECT_EQ(l.Corner, c.c) << c.what;
  }
}

TEST(ShapeCaptionRect, PlacementOfWrappedText) {
  struct Case {
    const char* what;
    TRect interior;
    plat::TSize text;
    int32_t height;
    plat::TAlignment align;
    TVerticalAlign valign;
    TRect expected;
  };
  // The interior is 100 by 40 at (10, 10). The height argument is the control's, used for vertical
  // centring.
  const TRect r{10, 10, 110, 50};
  // Top alignment starts one row below the interior top, at 11. Right alignment ends at 110,
  // giving left 70. Centring splits the 60 spare columns to give left 40, and an odd spare of 59
  // rounds down to 29, giving left 39. Bottom is 50 - 16 = 34. Vertical centring uses the control
  // height: (60-16)/2 = 22 and (61-15)/2 = 23. Pushed down, the text starts at 30 and ends at 46;
  // with height 30 it would end at 60, so it is cut at 50.
  const Case cases[] = {
      {"top left, one pixel down", r, {40, 16}, 60, plat::taLeftJustify, vaTop, {10, 11, 50, 27}},
      {"top right", r, {40, 16}, 60, plat::taRightJustify, vaTop, {70, 11, 110, 27}},
      {"top centre", r, {40, 16}, 60, plat::taCenter, vaTop, {40, 11, 80, 27}},
      {"centre odd spare", r, {41, 16}, 60, plat::taCenter, vaCenter, {39, 22, 80, 38}},
      {"bottom", r, {40, 16}, 60, plat::taLeftJustify, vaBottom, {10, 34, 50, 50}},
      // Centred on the control, not on an interior that sits low.
      {"centre of the control", {10, 20, 110, 58}, {40, 16}, 60, plat::taLeftJustify, vaCenter, {10, 22, 50, 38}},
      {"odd heights", {10, 20, 110, 58}, {40, 15}, 61, plat::taLeftJustify, vaCenter, {10, 23, 50, 38}},
      // Pushed down to the interior's top keeping its height, then cut at its bottom.
      {"pushed down", {10, 30, 110, 50}, {40, 16}, 60, plat::taLeftJustify, vaCenter, {10, 30, 50, 46}},
      {"pushed down and cut", {10, 30, 110, 50}, {40, 30}, 60, plat::taLeftJustify, vaCenter, {10, 30, 50, 50}},
      {"taller than the interior", r, {40, 70}, 60, plat::taLeftJustify, vaBottom, {10, 10, 50, 50}},
      {"top, cut", r, {40, 40}, 60, plat::taLeftJustify, vaTop, {10, 11, 50, 50}},
      // Wider than the interior: limited, never moved.
      {"too wide", r, {150, 16}, 60, plat::taRightJustify, vaTop, {10, 11, 110, 27}},
  };
  // Rectangles are compared whole, with the case label on failure.
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeCaptionRect(c.interior, c.text, c.height, c.align, c.valign), c.expected) << c.what;
  }
}

TEST(ShapeCaptionText, AtMost255WholeCharacters) {
  const std::string e = "\xC3\xA9";              // two bytes
  const std::string clef = "\xF0\x9D\x84\x9E";   // four bytes
  // Concatenates n copies of s.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string caption, expected;
  };
  // The limit counts characters, not bytes. 255 two-byte characters (510 bytes) and 255 four-byte
  // ones (1020 bytes) are kept whole. The four-byte sequence survives as the 255th character but
  // is dropped entirely as the 256th.
  const Case cases[] = {
      {"", ""},
      {"Short", "Short"},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), std::string(255, 'x')},
      {repeat(e, 300), repeat(e, 255)},
      {std::string(254, 'x') + clef + "tail", std::string(254, 'x') + clef},
      {std::string(255, 'x') + clef, std::string(255, 'x')},
      {repeat(clef, 255) + "x", repeat(clef, 255)},
  };
  // The failure message reports the input's byte length.
  for (const Case& c : cases) EXPECT_EQ(ShapeCaptionText(c.caption), c.expected) << c.caption.size();
}

// ---------------------------------------------------------------------------
// The shape and the frame as controls.

TEST(Shape, DefaultsAndCornerWidth) {
  TkivShape shape(nullptr);
  EXPECT_EQ(shape.Width(), 185);
  EXPECT_EQ(shape.Height(), 41);
  EXPECT_EQ(shape.Brush()->Color(), plat::clBtnFace);
  EXPECT_EQ(shape.Alignment(), plat::taCenter);
  EXPECT_EQ(shape.AlignVertical(), vaCenter);
  EXPECT_EQ(shape.BevelInner(), plat::bvLowered);
  EXPECT_EQ(shape.BevelOuter(), plat::bvRaised);
  EXPECT_EQ(shape.BevelWidth(), 1);
  EXPECT_EQ(shape.BorderWidth(), 0);
  EXPECT_TRUE(shape.WordWrap());
  EXPECT_EQ(shape.CornerWidth(), 20);
  // All four of these control styles must be set on a new shape.
  for (auto style : {plat::csCaptureMouse, plat::csClickEvents, plat::csSetCaption, plat::csDoubleClicks})
    EXPECT_TRUE(shape.ControlStyle().Contains(style)) << int(style);

  // The corner is limited to half the smaller side: on 185 by 41 that is 41/2 = 20, so a request
  // of 50 yields 20. Growing to 185 by 100 keeps 20, because the request is not kept. Setting 50
  // again now succeeds (100/2 = 50), and shrinking to 60 by 100 lowers it to 60/2 = 30.
  shape.SetCornerWidth(50);
  EXPECT_EQ(shape.CornerWidth(), 20);
  shape.SetBounds(0, 0, 185, 100);
  EXPECT_EQ(shape.CornerWidth(), 20);  // the wider radius is not remembered
  shape.SetCornerWidth(50);
  EXPECT_EQ(shape.CornerWidth(), 50);
  shape.SetBounds(0, 0, 60, 100);
  EXPECT_EQ(shape.CornerWidth(), 30);
  shape.SetCornerWidth(0);
  EXPECT_EQ(shape.CornerWidth(), 0);
  // Negative values throw and leave the last value, 0, in place.
  EXPECT_THROW(shape.SetCornerWidth(-1), plat::ERangeError);
  EXPECT_THROW(shape.SetCornerWidth(INT32_MIN), plat::ERangeError);
  EXPECT_EQ(shape.CornerWidth(), 0);

  // Unlike the shape, the frame is not opaque and takes no caption.
  TFrame frame(nullptr);
  EXPECT_EQ(frame.CornerWidth(), 20);
  EXPECT_EQ(frame.Width(), 185);
  EXPECT_EQ(frame.Color(), plat::clBtnFace);
  EXPECT_FALSE(frame.ParentColor());
  EXPECT_EQ(frame.BorderStyle(), plat::bsNone);
  EXPECT_FALSE(frame.ControlStyle().Contains(plat::csOpaque));
  EXPECT_FALSE(frame.ControlStyle().Contains(plat::csSetCaption));
  frame.SetCornerWidth(50);
  EXPECT_EQ(frame.CornerWidth(), 20);
  // On 30 by 10 the limit is 10/2 = 5.
  frame.SetBounds(0, 0, 30, 10);
  EXPECT_EQ(frame.CornerWidth(), 5);
  EXPECT_THROW(frame.SetCornerWidth(-5), plat::ERangeError);
  frame.SetBorderStyle(plat::bsSingle);
  // bsSizeable is refused and the style stays bsSingle. Only bsNone and bsSingle are set
  // successfully in this file.
  EXPECT_THROW(frame.SetBorderStyle(plat::bsSizeable), plat::ERangeError);
  EXPECT_EQ(frame.BorderStyle(), plat::bsSingle);
}

TEST(Shape, SettersRepaintAlwaysOrOnlyOnAChange) {
  // Alignment, the bevels and the border width repaint even when unchanged;
  // the others only when the value changes.
  TCounted<TkivShape> shape(nullptr);
  // same sets the property's present value and changed sets a different one. always says whether
  // the unchanged call must repaint too.
  struct Case {
    const char* what;
    std::function<void()> same, changed;
    bool always;
  };
  const Case cases[] = {
      {"Alignment", [&] { shape.SetAlignment(plat::taCenter); }, [&] { shape.SetAlignment(plat::taLeftJustify); },
       true},
      {"BevelInner", [&] { shape.SetBevelInner(plat::bvLowered); }, [&] { shape.SetBevelInner(plat::bvNone); }, true},
      {"BevelOuter", [&] { shape.SetBevelOuter(plat::bvRaised); }, [&] { shape.SetBevelOuter(plat::bvNone); }, true},
      {"BevelWidth", [&] { shape.SetBevelWidth(1); }, [&] { shape.SetBevelWidth(2); }, true},
      {"BorderWidth", [&] { shape.SetBorderWidth(0); }, [&] { shape.SetBorderWidth(3); }, true},
      {"AlignVertical", [&] { shape.SetAlignVertical(vaCenter); }, [&] { shape.SetAlignVertical(vaTop); }, false},
      {"ColorHighlight", [&] { shape.SetColorHighlight(plat::clBtnHighlight); },
       [&] { shape.SetColorHighlight(plat::clWhite); }, false},
      {"ColorShadow", [&] { shape.SetColorShadow(plat::clBtnShadow); }, [&] { shape.SetColorShadow(plat::clGray); },
       false},
      {"WordWrap", [&] { shape.SetWordWrap(true); }, [&] { shape.SetWordWrap(false); }, false},
  };
  // All cases share one shape. Each case touches a different property, so a changed value left
  // behind does not alter a later case's same call.
  for (const Case& c : cases) {
    shape.Invalidations = 0;
    c.same();
    EXPECT_EQ(shape.Invalidations, c.always ? 1 : 0) << c.what;
    shape.Invalidations = 0;
    c.changed();
    EXPECT_EQ(shape.Invalidations, 1) << c.what;
  }
  shape.Invalidations = 0;
  shape.SetCaption("Now");
  // Caption and font changes must repaint at least once; the exact count is not fixed.
  EXPECT_GE(shape.Invalidations, 1);
  shape.Invalidations = 0;
  shape.Font()->SetSize(14);
  EXPECT_GE(shape.Invalidations, 1);

  TCounted<TFrame> frame(nullptr);
  // On the frame, these two setters are expected to repaint once each. The shadow and border style
  // setters below, given these values, must not repaint; bsNone is the frame's default.
  frame.SetBevelWidth(1);
  frame.SetBorderWidth(0);
  EXPECT_EQ(frame.Invalidations, 2);
  frame.Invalidations = 0;
  frame.SetColorShadow(plat::clBtnShadow);
  frame.SetBorderStyle(plat::bsNone);
  EXPECT_EQ(frame.Invalidations, 0);
}

// Only size changes fire OnResize. A move, a repeated identical SetBounds and SetLeft do not;
// SetWidth and SetHeight each fire once.
TEST(Shape, OnResizeOncePerSizeChange) {
  TkivShape shape(nullptr);
  TFrame frame(nullptr);
  TCounter shapeResized, frameResized;
  shape.SetOnResize(plat::TNotifyEvent(&shapeResized, &TCounter::Notify));
  frame.SetOnResize(plat::TNotifyEvent(&frameResized, &TCounter::Notify));
  shape.SetBounds(0, 0, 100, 100);
  frame.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(shapeResized.Count, 1);
  EXPECT_EQ(frameResized.Count, 1);
  shape.SetBounds(5, 5, 100, 100);  // moved only
  shape.SetBounds(5, 5, 100, 100);
  frame.SetLeft(7);
  EXPECT_EQ(shapeResized.Count, 1);
  EXPECT_EQ(frameResized.Count, 1);
  shape.SetWidth(90);
  frame.SetHeight(90);
  EXPECT_EQ(shapeResized.Count, 2);
  EXPECT_EQ(frameResized.Count, 2);
}

// ---------------------------------------------------------------------------
// Painting, recorded.

TEST(ShapePaint, OutlineAndRingsPerForm) {
  TRecorded<TkivShape> shape(nullptr);
  // Distinct highlight, shadow and brush colours let each recorded arc or line be told apart by
  // its pen colour.
  shape.SetColorHighlight(plat::clWhite);
  shape.SetColorShadow(plat::clGray);
  shape.Brush()->SetColor(plat::clAqua);

  // A circle: the outline is centred, the bevels are elliptic arcs on its box.
  shape.SetShape(plat::stCircle);
  auto ellipses = shape.RecordOf(plat::coEllipse);
  ASSERT_EQ(ellipses.size(), 1u);
  // The outline is the same centred 41-pixel box that ShapeLayout gives a circle on 185 by 41.
  EXPECT_EQ(ellipses[0].Args, (std::vector<int32_t>{72, 0, 113, 41}));
  auto arcs = shape.RecordOf(plat::coArc);
  ASSERT_EQ(arcs.size(), 4u);  // two halves per ring, outer and inner bevel
  EXPECT_EQ(arcs[0].Args, (std::vector<int32_t>{73, 1, 111, 39, 110, 1, 73, 39}));
  EXPECT_EQ(arcs[0].Pen.Color, plat::clWhite);  // raised outer bevel: highlight on the upper left
  EXPECT_EQ(arcs[1].Pen.Color, plat::clGray);
  // The inner bevel's arcs sit one pixel further in than the outer ones, on {74, 2, 110, 38}.
  EXPECT_EQ(arcs[2].Args, (std::vector<int32_t>{74, 2, 110, 38, 109, 2, 74, 38}));
  EXPECT_EQ(arcs[2].Pen.Color, plat::clGray);  // lowered inner bevel: colours exchanged
  EXPECT_EQ(arcs[3].Pen.Color, plat::clWhite);

  // A rectangle: straight rings only, outer bevel, ring in the brush colour, inner bevel.
  shape.SetShape(plat::stRectangle);
  shape.SetBorderWidth(2);
  shape.SetBevelInner(plat::bvRaised);
  EXPECT_TRUE(shape.RecordOf(plat::coArc).empty());
  auto rects = shape.RecordOf(plat::coRectangle);
  ASSERT_EQ(rects.size(), 1u);
  // The outline covers the whole control and is filled in the brush colour.
  EXPECT_EQ(rects[0].Args, (std::vector<int32_t>{0, 0, 185, 41}));
  EXPECT_EQ(rects[0].Brush.Color, plat::clAqua);
  std::vector<plat::TColor> ringColors;
  auto calls = shape.Record();
  // Runs of equal pen colour are collapsed, giving one entry per coloured side: the raised outer
  // bevel (white then gray), the two-pixel ring in aqua, and the raised inner bevel. Every ring
  // line is one pixel wide and solid.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].Op != plat::coLineTo) continue;
    if (ringColors.empty() || ringColors.back() != calls[i].Pen.Color) ringColors.push_back(calls[i].Pen.Color);
    EXPECT_EQ(calls[i].Pen.Width, 1);
    EXPECT_EQ(calls[i].Pen.Style, plat::psSolid);
  }
  const std::vector<plat::TColor> expected = {plat::clWhite, plat::clGray, plat::clAqua, plat::clWhite,
                                              plat::clGray};
  EXPECT_EQ(ringColors, expected);
  // Four rings (1 + 2 + 1), the left edge of each one pixel further in.
  std::vector<int32_t> leftEdges;
  // Picks vertical lines drawn upward, where the LineTo on the same column ends above its MoveTo.
  // One such line per one-pixel ring is expected, from outside in.
  for (size_t i = 1; i < calls.size(); ++i)
    if (calls[i].Op == plat::coLineTo && calls[i - 1].Op == plat::coMoveTo && calls[i].Args[0] == calls[i - 1].Args[0])
      if (calls[i].Args[1] < calls[i - 1].Args[1]) leftEdges.push_back(calls[i].Args[0]);
  EXPECT_EQ(leftEdges, (std::vector<int32_t>{1, 2, 3, 4}));

  // Rounded forms: arcs with the corner radius limited by the shape.
  shape.SetShape(plat::stRoundRect);
  shape.SetBorderWidth(0);
  shape.SetCornerWidth(8);
  auto rounds = shape.RecordOf(plat::coRoundRect);
  ASSERT_EQ(rounds.size(), 1u);
  // The rounded outline takes the corner as a diameter: 2 * 8 = 16.
  EXPECT_EQ(rounds[0].Args, (std::vector<int32_t>{0, 0, 185, 41, 16, 16}));
  arcs = shape.RecordOf(plat::coArc);
  ASSERT_EQ(arcs.size(), 8u);  // four corners per ring
  // The bottom-left corner of the outer ring: box (L, B - 2r, L + 2r + 1, B).
  EXPECT_EQ(arcs[0].Args, (std::vector<int32_t>{1, 22, 18, 38, 1, 30, 9, 38}));
  EXPECT_EQ(arcs[0].Pen.Color, plat::clWhite);
  // The third recorded arc of the outer ring is expected in the shadow colour.
  EXPECT_EQ(arcs[2].Pen.Color, plat::clGray);

  // No bevels: only the outline and the ring painter's zero rings.
  shape.SetBevelInner(plat::bvNone);
  shape.SetBevelOuter(plat::bvNone);
  EXPECT_TRUE(shape.RecordOf(plat::coArc).empty());
  EXPECT_TRUE(shape.RecordOf(plat::coLineTo).empty());
}

TEST(ShapePaint, HugeWidthsPaintOnlyWhatTheControlCanShow) {
  // Rings beyond the control's width plus height land outside it; they are
  // not painted one by one, and the interior is simply empty.
  TRecorded<TkivShape> shape(nullptr);
  shape.SetCaption("Hidden");
  shape.SetBevelWidth(INT32_MAX);
  shape.SetBorderWidth(INT32_MAX);
  auto lines = shape.RecordOf(plat::coLineTo);
  // 3 * (185 + 41 + 2) * 4 = 2736 lines. The count is fixed by the control's size, not by
  // INT32_MAX.
  EXPECT_EQ(lines.size(), 3u * (185 + 41 + 2) * 4);  // three painters, four edges a ring
  const TRect interior = shape.Layout().Interior;
  // With widths this large the interior inverts: left lies beyond right and top beyond bottom.
  EXPECT_GT(interior.Left, interior.Right);
  EXPECT_GT(interior.Top, interior.Bottom);

  TRecorded<TFrame> frame(nullptr);
  frame.SetBounds(0, 0, 20, 10);
  frame.SetBevelWidth(INT32_MAX);
  frame.SetBorderWidth(1000000);
  // On 20 by 10 the count is 3 * 32 * 4 = 384; a border of a million is capped the same way.
  EXPECT_EQ(frame.RecordOf(plat::coLineTo).size(), 3u * (20 + 10 + 2) * 4);
}

TEST(ShapePaint, CaptionPlacement) {
  TRecorded<TkivShape> shape(nullptr);
  shape.SetBounds(0, 0, 185, 60);
  shape.SetCaption("Total\tdue");
  shape.Font()->SetName("Arial");
  shape.Font()->SetSize(10);
  const TRect interior = shape.Layout().Interior;
  // On 185 by 60 the default borders leave the interior {4, 4, 180, 55}.
  ASSERT_EQ(interior, (TRect{4, 4, 180, 55}));
  // A separate canvas with the same font measures the caption with the wrapping flags. This gives
  // tw and th for the expected rectangles.
  plat::TCanvas measure;
  measure.Font()->Assign(shape.Font());
  TRect calc{0, 0, 1000, 1000};
  measure.DrawText("Total\tdue", calc, plat::DT_EXPANDTABS | plat::DT_CALCRECT | plat::DT_WORDBREAK);
  const int32_t tw = calc.Right, th = calc.Bottom;
  ASSERT_GT(tw, 20);

  struct Case {
    bool wrap;
    plat::TAlignment align;
    TVerticalAlign valign;
    uint32_t flags;  // beside DT_EXPANDTABS
    TRect rect;
  };
  // Without wrapping, the whole interior is passed and the alignment travels in single-line flags.
  // With wrapping, the rectangle follows the ShapeCaptionRect placement. The top is 4 + 1 = 5.
  // Centring uses the control height 60. The bottom ends at the interior's 55. Centred columns
  // start at 4 + (176 - tw)/2, where 176 is the interior width.
  const Case cases[] = {
      {false, plat::taLeftJustify, vaTop, plat::DT_SINGLELINE | plat::DT_LEFT, interior},
      {false, plat::taCenter, vaCenter, plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER, interior},
      {false, plat::taRightJustify, vaBottom, plat::DT_SINGLELINE | plat::DT_RIGHT | plat::DT_BOTTOM, interior},
      {true, plat::taLeftJustify, vaTop, plat::DT_WORDBREAK | plat::DT_LEFT, {4, 5, 4 + tw, 5 + th}},
      {true, plat::taRightJustify, vaCenter, plat::DT_WORDBREAK | plat::DT_RIGHT,
       {180 - tw, (60 - th) / 2, 180, (60 + th) / 2}},
      {true, plat::taCenter, vaBottom, plat::DT_WORDBREAK | plat::DT_CENTER,
       {4 + (176 - tw) / 2, 55 - th, 4 + (176 - tw) / 2 + tw, 55}},
  };
  for (const Case& c : cases) {
    shape.SetWordWrap(c.wrap);
    shape.SetAlignment(c.align);
    shape.SetAlignVertical(c.valign);
    auto texts = shape.RecordOf(plat::coDrawText);
    // Exactly one DrawText per paint in every mode.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Flags, c.flags | plat::DT_EXPANDTABS) << c.wrap << int(c.align) << int(c.valign);
    EXPECT_EQ(texts[0].Rect, c.rect) << c.wrap << int(c.align) << int(c.valign);
    EXPECT_EQ(texts[0].Text, "Total\tdue");
    EXPECT_EQ(texts[0].Font.Name, "Arial");
    EXPECT_EQ(texts[0].BkMode, plat::TRANSPARENT);
  }
  // Long captions are cut to 255 characters; an empty one draws nothing.
  shape.SetCaption(std::string(300, 'W'));
  // 300 characters are drawn as 255.
  auto texts = shape.RecordOf(plat::coDrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, std::string(255, 'W'));
  shape.SetCaption("");
  EXPECT_TRUE(shape.RecordOf(plat::coDrawText).empty());
}

TEST(FramePaint, RingsInOrderAndNothingFilled) {
  TRecorded<TFrame> frame(nullptr);
  frame.SetColorHighlight(plat::clWhite);
  frame.SetColorShadow(plat::clGray);
  frame.SetColor(plat::clRed);
  frame.SetBorderWidth(1);
  frame.SetBorderStyle(plat::bsSingle);
  frame.SetBevelOuter(plat::bvLowered);
  // Every recorded step is checked, so no fill of any kind may appear.
  auto calls = frame.Record();
  std::vector<plat::TColor> colors;
  for (auto& call : calls) {
    EXPECT_NE(call.Op, plat::coFillRect);
    EXPECT_NE(call.Op, plat::coPolygon);
    EXPECT_NE(call.Op, plat::coRoundRect);
    // Arcs and straight lines are collapsed into one colour sequence.
    if (call.Op == plat::coArc || call.Op == plat::coLineTo)
      if (colors.empty() || colors.back() != call.Pen.Color) colors.push_back(call.Pen.Color);
  }
  // Black border; outer bevel lowered; the ring in Color; inner bevel lowered.
  const std::vector<plat::TColor> expected = {plat::clBlack, plat::clGray, plat::clWhite, plat::clRed, plat::clGray,
                                              plat::clWhite};
  EXPECT_EQ(colors, expected);
  // Every ring has the corner radius: the first corner arc of the border.
  auto arcs = frame.RecordOf(plat::coArc);
  // Four rings (border, outer bevel, colour ring, inner bevel) with four corners each; each ring
  // keeps the 20 corner. In the first arc, L = 0, B = 40 and r = 20 give the box {0, 40 - 40, 0 +
  // 40 + 1, 40}, running from (0, 20) to (20, 40).
  ASSERT_EQ(arcs.size(), 16u);
  EXPECT_EQ(arcs[0].Args, (std::vector<int32_t>{0, 0, 41, 40, 0, 20, 20, 40}));
}

// ---------------------------------------------------------------------------
// Pixels on a form.

TEST_F(ShapesOnForm, CircleIsCentredAndTheFrameShowsWhatLiesBeneath) {
  auto* shape = Make<TkivShape>(10, 10, 185, 41);
  shape->SetShape(plat::stCircle);
  shape->SetBevelInner(plat::bvNone);
  shape->SetBevelOuter(plat::bvNone);
  shape->Brush()->SetColor(plat::clWhite);
  auto* frame = Make<TFrame>(10, 100, 185, 41);
  frame->SetBorderStyle(plat::bsSingle);
  frame->SetBorderWidth(2);
  frame->SetColor(plat::clRed);
  frame->SetColorHighlight(plat::clWhite);
  frame->SetColorShadow(plat::clGray);
  frame->SetCornerWidth(4);
  // The form is shown only after all settings, so the pixels read below reflect them.
  fForm->Show();

  const plat::TColor yellow = plat::ColorToRGB(plat::clYellow), black = plat::ColorToRGB(plat::clBlack),
                     white = plat::ColorToRGB(plat::clWhite), red = plat::ColorToRGB(plat::clRed),
                     gray = plat::ColorToRGB(plat::clGray);
  // The circle: 41 pixels across, from x = 72 to 112, on the form's colour.
  EXPECT_EQ(Pixel(shape, 71, 20), yellow);
  EXPECT_EQ(Pixel(shape, 72, 20), black);
  EXPECT_EQ(Pixel(shape, 112, 20), black);
  EXPECT_EQ(Pixel(shape, 113, 20), yellow);
  EXPECT_EQ(Pixel(shape, 92, 0), black);
  EXPECT_EQ(Pixel(shape, 92, 40), black);
  EXPECT_EQ(Pixel(shape, 92, 20), white);
  EXPECT_EQ(Pixel(shape, 5, 5), yellow);

  // The frame along its middle row: black border, raised outer bevel, two
  // rings of red, lowered inner bevel, then the form.
  const plat::TColor row[] = {black, white, red, red, gray, yellow, yellow};
  for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(Pixel(frame, x, 20), row[x]) << x;
  // The frame fills nothing, so its middle shows the form.
  EXPECT_EQ(Pixel(frame, 92, 20), yellow);
  EXPECT_EQ(Pixel(frame, 184, 20), black);
  EXPECT_EQ(Pixel(frame, 92, 2), red);
}

// ---------------------------------------------------------------------------
// Streaming.

namespace {

// Sets many properties of a shape, a line and a frame to values a round trip must preserve. The
// two plain controls added at the end are left at their defaults.
void FillForRoundTrip(plat::TForm* form) {
  auto* shape = new TkivShape(form);
  shape->SetParent(form);
  shape->SetName("Shape1");
  shape->SetBounds(10, 10, 150, 80);
  shape->SetShape(plat::stRoundSquare);
  shape->Pen()->SetWidth(3);
  shape->Pen()->SetColor(plat::clNavy);
  shape->Brush()->SetColor(plat::clAqua);
  shape->Brush()->SetStyle(plat::bsDiagCross);
  shape->SetAlignment(plat::taRightJustify);
  shape->SetAlignVertical(vaBottom);
  shape->SetBevelInner(plat::bvRaised);
  shape->SetBevelOuter(plat::bvLowered);
  shape->SetBevelWidth(2);
  shape->SetBorderWidth(3);
  shape->SetColorHighlight(plat::clYellow);
  shape->SetColorShadow(plat::clMaroon);
  shape->SetCornerWidth(15);
  shape->SetWordWrap(false);
  // The caption includes a two-byte UTF-8 sequence, so multibyte text must survive both encodings.
  shape->SetCaption("Caption with \xC3\xA9");
  shape->SetHint("A shape");
  shape->Font()->SetSize(14);

  auto* line = new TLine(form);
  line->SetParent(form);
  line->SetName("Line1");
  line->SetBounds(10, 100, 120, 30);
  line->SetArrows(arEnd);
  line->SetArrowSize(7);
  line->SetArrowStyle(ahBox);
  line->SetClipMouse(true);
  line->SetColor(plat::clGreen);
  line->SetDirection(diBottomtoTop);
  line->SetLineStyle(plat::psDot);
  line->SetLineWidth(3);

  auto* frame = new TFrame(form);
  frame->SetParent(form);
  frame->SetName("Frame1");
  frame->SetBounds(10, 140, 100, 50);
  frame->SetBevelInner(plat::bvNone);
  frame->SetBevelOuter(plat::bvLowered);
  frame->SetBevelWidth(3);
  frame->SetBorderWidth(2);
  frame->SetBorderStyle(plat::bsSingle);
  frame->SetColorHighlight(plat::clWhite);
  frame->SetColorShadow(plat::clBlack);
  frame->SetCornerWidth(12);
  frame->SetColor(plat::clTeal);

  // Defaults: a shape writes its corner width anyway, a frame does not.
  auto* plainShape = new TkivShape(form);
  plainShape->SetParent(form);
  plainShape->SetName("PlainShape");
  auto* plainFrame = new TFrame(form);
  plainFrame->SetParent(form);
  plainFrame->SetName("PlainFrame");
}

// An ASSERT failure here returns only from this helper, not from the calling test. The context
// string names the encoding that failed.
void CheckRoundTrip(plat::TForm* copy, const std::string& context) {
  auto* shape = copy->FindComponentOf<TkivShape>("Shape1");
  ASSERT_NE(shape, nullptr) << context;
  // Right and bottom are left plus size: 10 + 150 = 160 and 10 + 80 = 90.
  EXPECT_EQ(shape->BoundsRect(), (TRect{10, 10, 160, 90})) << context;
  EXPECT_EQ(shape->Shape(), plat::stRoundSquare) << context;
  EXPECT_EQ(shape->Pen()->Width(), 3) << context;
  EXPECT_EQ(shape->Pen()->Color(), plat::clNavy) << context;
  EXPECT_EQ(shape->Brush()->Color(), plat::clAqua) << context;
  EXPECT_EQ(shape->Brush()->Style(), plat::bsDiagCross) << context;
  EXPECT_EQ(shape->Alignment(), plat::taRightJustify) << context;
  EXPECT_EQ(shape->AlignVertical(), vaBottom) << context;
  EXPECT_EQ(shape->BevelInner(), plat::bvRaised) << context;
  EXPECT_EQ(shape->BevelOuter(), plat::bvLowered) << context;
  EXPECT_EQ(shape->BevelWidth(), 2) << context;
  EXPECT_EQ(shape->BorderWidth(), 3) << context;
  EXPECT_EQ(shape->ColorHighlight(), plat::clYellow) << context;
  EXPECT_EQ(shape->ColorShadow(), plat::clMaroon) << context;
  EXPECT_EQ(shape->CornerWidth(), 15) << context;
  EXPECT_FALSE(shape->WordWrap()) << context;
  EXPECT_EQ(shape->Caption(), "Caption with \xC3\xA9") << context;
  EXPECT_EQ(shape->Hint(), "A shape") << context;
  EXPECT_EQ(shape->Font()->Size(), 14) << context;

  auto* line = copy->FindComponentOf<TLine>("Line1");
  ASSERT_NE(line, nullptr) << context;
  EXPECT_EQ(line->BoundsRect(), (TRect{10, 100, 130, 130})) << context;
  EXPECT_EQ(line->Arrows(), arEnd) << context;
  EXPECT_EQ(line->ArrowSize(), 7) << context;
  EXPECT_EQ(line->ArrowStyle(), ahBox) << context;
  EXPECT_TRUE(line->ClipMouse()) << context;
  EXPECT_EQ(line->Color(), plat::clGreen) << context;
  EXPECT_EQ(line->Direction(), diBottomtoTop) << context;
  EXPECT_EQ(line->LineStyle(), plat::psDot) << context;
  EXPECT_EQ(line->LineWidth(), 3) << context;
  // The points and the region are those of the loaded size and settings.
  const TLineGeometry expected = LineGeometry(120, 30, diBottomtoTop, 7);
  EXPECT_EQ(line->Geometry().P3, expected.P3) << context;
  ASSERT_NE(line->MouseClipRgn(), nullptr) << context;
  EXPECT_EQ(*line->MouseClipRgn(), LineMouseRegion(expected, 120, 30, diBottomtoTop, arEnd, 3)) << context;

  auto* frame = copy->FindComponentOf<TFrame>("Frame1");
  ASSERT_NE(frame, nullptr) << context;
  EXPECT_EQ(frame->BevelInner(), plat::bvNone) << context;
  EXPECT_EQ(frame->BevelOuter(), plat::bvLowered) << context;
  EXPECT_EQ(frame->BevelWidth(), 3) << context;
  EXPECT_EQ(frame->BorderWidth(), 2) << context;
  EXPECT_EQ(frame->BorderStyle(), plat::bsSingle) << context;
  EXPECT_EQ(frame->ColorHighlight(), plat::clWhite) << context;
  EXPECT_EQ(frame->ColorShadow(), plat::clBlack) << context;
  EXPECT_EQ(frame->CornerWidth(), 12) << context;
  EXPECT_EQ(frame->Color(), plat::clTeal) << context;

  // Both plain controls come back with 20: the shape because it wrote the value, the frame because
  // nothing was written.
  EXPECT_EQ(copy->FindComponentOf<TkivShape>("PlainShape")->CornerWidth(), 20) << context;
  EXPECT_EQ(copy->FindComponentOf<TFrame>("PlainFrame")->CornerWidth(), 20) << context;
}

}  // namespace

TEST(ShapeStreaming, TheLoadedPackageRegistersThePublishedClasses) {
  for (const char* name : {"TkivShape", "TLine", "TFrame"}) {
    // The loader needs each class to be found by its name.
    const plat::TClassInfo* cls = plat::GetClass(name);
    ASSERT_NE(cls, nullptr) << name;
    EXPECT_STREQ(cls->Name, name);
  }
}

TEST(ShapeStreaming, RoundTripInTextAndBinary) {
  auto form = std::make_unique<plat::TForm>(nullptr);
  form->SetName("ShapesForm");
  FillForRoundTrip(form.get());

  const std::string text = plat::ComponentToText(form.get());
  // CornerWidth: always written by the shape, by the frame only when not 20.
  const size_t plainShape = text.find("object PlainShape: TkivShape");
  const size_t plainFrame = text.find("object PlainFrame: TFrame");
  ASSERT_NE(plainShape, std::string::npos) << text;
  ASSERT_NE(plainFrame, std::string::npos) << text;
  EXPECT_NE(text.find("CornerWidth = 20", plainShape), std::string::npos) << text;
  EXPECT_EQ(text.find("CornerWidth", plainFrame), std::string::npos) << text;
  auto fromText = std::make_unique<plat::TForm>(nullptr);
  plat::TextToComponent(text, fromText.get());
  CheckRoundTrip(fromText.get(), "text");

  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, form.get());
  // The stream is rewound before reading it back.
  binary.SetPosition(0);
  auto fromBinary = std::make_unique<plat::TForm>(nullptr);
  plat::ReadComponentFromStream(binary, fromBinary.get());
  CheckRoundTrip(fromBinary.get(), "binary");

  // Values outside their types are refused, not wrapped or clamped.
  for (auto [from, to] : {std::pair<std::string, std::string>{"ArrowSize = 7", "ArrowSize = 51"},
                          {"ArrowSize = 7", "ArrowSize = 263"},
                          {"CornerWidth = 15", "CornerWidth = -1"},
                          {"BorderStyle = bsSingle", "BorderStyle = bsDialog"}}) {
    // Each broken text is the good one with a single value replaced. 51 lies above the largest
    // accepted arrow size and 263 far beyond it, a corner width may not be negative, and bsDialog
    // is a style the frame refuses.
    std::string bad = text;
    const size_t at = bad.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bad.replace(at, from.size(), to);
    auto broken = std::make_unique<plat::TForm>(nullptr);
    // Any exception is accepted; the test checks only that the load is refused.
    EXPECT_ANY_THROW(plat::TextToComponent(bad, broken.get())) << to;
  }
}

namespace {

// A form whose published methods the controls' events are bound to by name.
class TShapeEventsForm : public plat::TForm {
  KIV_CLASS(TShapeEventsForm, plat::TForm)
public:
  explicit TShapeEventsForm(plat::TComponent* owner) : plat::TForm(owner) {}
  int Resized = 0;
  void ShapeResize(plat::TObject*) { ++Resized; }
  void ShapeClick(plat::TObject*) {}
  void LineDown(plat::TObject*, plat::TMouseButton, plat::TShiftState, int32_t, int32_t) {}
};

// Publishes the three handlers under the names the streamed text uses.
KIV_BEGIN_CLASS(TShapeEventsForm)
  b.Method("ShapeResize", &TShapeEventsForm::ShapeResize);
  b.Method("ShapeClick", &TShapeEventsForm::ShapeClick);
  b.Method("LineDown", &TShapeEventsForm::LineDown);
KIV_END_CLASS

}  // namespace

TEST(ShapeStreaming, EventsAndStatesRoundTripAndNoResizeWhileLoading) {
  // Registered so the loader can find this form class by name, and unregistered at the end of the
  // test.
  plat::RegisterClass(TShapeEventsForm::StaticClass());
  // The handler is bound before the size is read: loading raises no OnResize.
  const std::string text =
      "object EventsForm: TShapeEventsForm\n"
      "  object Shape1: TkivShape\n"
      "    OnResize = ShapeResize\n"
      "    OnClick = ShapeClick\n"
      "    OnDblClick = ShapeClick\n"
      "    Left = 4\n    Top = 4\n    Width = 300\n    Height = 90\n"
      "    Enabled = False\n"
      "  end\n"
      "  object Line1: TLine\n"
      "    OnMouseDown = LineDown\n"
      "    OnClick = ShapeClick\n"
      "    Visible = False\n"
      "    ShowHint = True\n"
      "  end\n"
      "  object Frame1: TFrame\n"
      "    OnResize = ShapeResize\n"
      "    Width = 200\n"
      "    ParentColor = True\n"
      "  end\n"
      "end\n";
  TShapeEventsForm form(nullptr);
  plat::TextToComponent(text, &form);
  // Zero even though OnResize is bound before Width and Height are read.
  EXPECT_EQ(form.Resized, 0);
  auto* shape = form.FindComponentOf<TkivShape>("Shape1");
  auto* line = form.FindComponentOf<TLine>("Line1");
  auto* frame = form.FindComponentOf<TFrame>("Frame1");
  ASSERT_TRUE(shape && line && frame);
  EXPECT_EQ(shape->Width(), 300);
  EXPECT_FALSE(shape->Enabled());
  // OnClick and OnDblClick are both bound to the same published method.
  EXPECT_EQ(shape->OnDblClick(), plat::TNotifyEvent(&form, &TShapeEventsForm::ShapeClick));
  EXPECT_FALSE(line->Visible());
  EXPECT_TRUE(line->ShowHint());
  EXPECT_EQ(line->OnMouseDown(), plat::TMouseEvent(&form, &TShapeEventsForm::LineDown));
  EXPECT_TRUE(frame->ParentColor());
  // After loading, size changes fire: one for the shape and one for the frame.
  shape->SetWidth(250);
  frame->SetHeight(30);
  EXPECT_EQ(form.Resized, 2);

  // Written back, the same text comes out again.
  TShapeEventsForm copy(nullptr);
  // The loaded form is written back and read into a fresh instance, so the handlers must be bound
  // to the copy's methods, not the original's.
  plat::TextToComponent(plat::ComponentToText(&form), &copy);
  auto* shape2 = copy.FindComponentOf<TkivShape>("Shape1");
  ASSERT_NE(shape2, nullptr);
  EXPECT_EQ(shape2->OnResize(), plat::TNotifyEvent(&copy, &TShapeEventsForm::ShapeResize));
  EXPECT_EQ(shape2->OnClick(), plat::TNotifyEvent(&copy, &TShapeEventsForm::ShapeClick));
  EXPECT_EQ(copy.FindComponentOf<TFrame>("Frame1")->OnResize(),
            plat::TNotifyEvent(&copy, &TShapeEventsForm::ShapeResize));
  EXPECT_EQ(copy.FindComponentOf<TLine>("Line1")->OnClick(), plat::TNotifyEvent(&copy, &TShapeEventsForm::ShapeClick));
  // Writing the copy gives the same text as writing the original, so the output is stable across
  // loads.
  EXPECT_EQ(plat::ComponentToText(&copy), plat::ComponentToText(&form));
  plat::UnRegisterClass(TShapeEventsForm::StaticClass());
}
