// Split geometry: the bar bands, the clamp of a split position with its edges
// and limits, the percentage conversions and their rounding, the bi split's
// pane bounds, and the split bar's clamp and limits, as tables.
#include <gtest/gtest.h>

#include <string>

#include "controls/panels/Kivsplit.h"
#include "platform/core/Exceptions.h"

using namespace kiv;
using plat::Bounds;

TEST(KivsplitGeometry, BandCoversThicknessPlusTwoEdgeLines) {
  EXPECT_EQ(SplitBand(50, 2), (TSplitBand{48, 51}));
  EXPECT_EQ(SplitBand(50, 3), (TSplitBand{48, 52}));
  EXPECT_EQ(SplitBand(50, 1), (TSplitBand{49, 51}));
  // Checks every thickness the range checks accept (1 to 10): the width is always t + 2, and the
  // position never lands on either end of the band.
  for (TThickness t = 1; t <= 10; ++t) {
    const TSplitBand band = SplitBand(40, t);
    EXPECT_EQ(band.Max - band.Min + 1, t + 2) << "thickness " << t;
    EXPECT_TRUE(band.Min < 40 && 40 < band.Max) << "thickness " << t;
  }
}

// Both ends of the band count as on the bar: 48 and 51 hit, while 47 and 52 are one column
// outside.
TEST(KivsplitGeometry, MouseLimits) {
  const TSplitBand band{48, 51};
  const struct {
    int32_t x;
    bool on;
  } rows[] = {{47, false}, {48, true}, {50, true}, {51, true}, {52, false}};
  for (const auto& r : rows) EXPECT_EQ(BetweenMouseLimits(r.x, band), r.on) << r.x;
  // A band not laid out yet (Max 0) reaches to the far side.
  EXPECT_TRUE(BetweenMouseLimits(1000, TSplitBand{5, 0}));
  // With Max 0 only the low end is tested, so 4 (below Min 5) misses while any x from 5 upward
  // hits.
  EXPECT_FALSE(BetweenMouseLimits(4, TSplitBand{5, 0}));
}

// A TSplitAxis is built as {extent, frame inset, thickness, limitMin, limitMax, single border}.
// The empty {} is the default 100-wide axis with inset 1 and thickness 2, whose edges are 3 and
// 97. A limit of 0 sets no bound. A limit outside the edges yields to the edge, and when value,
// Min and Max conflict, Min wins (10 with Min 20 and Max 30 gives 20). A single border takes two
// columns from the extent, and an odd thickness moves the high edge down one column. With extent 4
// the low edge passes the high one, and the high edge (1) wins.
TEST(KivsplitGeometry, ClampSplitCoordEdgesWinOverLimits) {
  const struct {
    const char* name;
    int32_t value;
    TSplitAxis axis;
    int32_t expected;
  } rows[] = {
      {"below the low edge", 0, {}, 3},
      {"negative request", -5, {}, 3},
      {"beyond the width", 200, {}, 97},
      {"inside", 50, {}, 50},
      {"on the edges", 97, {}, 97},
      {"odd thickness keeps one more on the high edge", 200, {100, 1, 3}, 96},
      {"single border and odd thickness", 200, {100, 1, 3, 0, 0, true}, 94},
      {"single border, even thickness", 200, {100, 1, 2, 0, 0, true}, 95},
      {"wider frame", 0, {100, 3, 4}, 6},
      {"max limit", 50, {100, 1, 2, 0, 30}, 30},
      {"min limit", 10, {100, 1, 2, 60, 0}, 60},
      {"min applies when max does not", 10, {100, 1, 2, 20, 30}, 20},
      {"max beyond the high edge", 150, {100, 1, 2, 0, 200}, 97},
      {"min below the low edge", 0, {100, 1, 2, 1, 0}, 3},
      {"min beyond the high edge", 10, {100, 1, 2, 99, 0}, 97},
      {"too small a split: the high edge wins", 2, {4, 1, 2}, 1},
  };
  for (const auto& r : rows) EXPECT_EQ(ClampSplitCoord(r.value, r.axis), r.expected) << r.name;
  // Each coordinate is clamped against its own axis: x 200 against the default axis gives 97, and
  // y 0 against the bordered odd-thickness axis gives its low edge 3.
  EXPECT_EQ(ClampSplitPoint({200, 0}, {}, {100, 1, 3, 0, 0, true}), (plat::TPoint{97, 3}));
}

// Ties go to the even neighbour: 1/8 = 12.5 gives 12 and 3/8 = 37.5 gives 38. A zero or negative
// extent gives 0 instead of dividing.
TEST(KivsplitGeometry, PercentagesRoundHalfToEvenInTheirOperandOrder) {
  const struct {
    int32_t pos, extent;
    TPercent percent;
  } toPercent[] = {{50, 100, 50}, {3, 100, 3}, {97, 100, 97}, {1, 8, 12}, {3, 8, 38}, {10, 0, 0}, {10, -5, 0}};
  for (const auto& r : toPercent) EXPECT_EQ(SplitPercent(r.pos, r.extent), r.percent) << r.pos << "/" << r.extent;

  const struct {
    TPercent percent;
    int32_t extent, pos;
  } fromPercent[] = {{100, 137, 137},
                     {25, 100, 25},
                     {50, 5, 2},
                     {50, 7, 4},
                     {0, 100, 0},
                     {30, 0, 0},
                     // percent * 0.01 * extent comes out above the half here.
                     {7, 150, 11}};
  // 50 % of 5 (2.5) gives 2 and 50 % of 7 (3.5) gives 4, the same half-to-even rule in the other
  // direction, and 100 % returns the extent itself.
  for (const auto& r : fromPercent)
    EXPECT_EQ(SplitPosFromPercent(r.percent, r.extent), r.pos) << r.percent << "% of " << r.extent;

  const struct {
    int32_t extent;
    TPercent percent;
    int32_t pos;
  } scaled[] = {{200, 25, 50},
                {5, 50, 2},
                {7, 50, 4},
                {0, 40, 0},
                // extent * 0.01 * percent comes out above the half here.
                {70, 15, 11}};
  // ScaledSplitPos multiplies in the order extent, 0.01, percent, so 70 * 0.01 * 15 lands just
  // above 10.5 and yields 11 rather than the 10 that an exact tie would round to.
  for (const auto& r : scaled)
    EXPECT_EQ(ScaledSplitPos(r.extent, r.percent), r.pos) << r.percent << "% of " << r.extent;
}

// A position kept as a percentage survives a resize: 25 on a 100-wide axis reads 25 %, which
// scales to 50 once the axis is 200 wide. The clamp still applies afterwards, so 100 % (200) falls
// to the high edge 197.
TEST(KivsplitGeometry, ScaledSplitKeepsItsPercentageWhenWidened) {
  TSplitAxis axis;  // 100 wide, FrameInset 1, Thickness 2
  const int32_t pos = ClampSplitCoord(25, axis);
  const TPercent percent = SplitPercent(pos, axis.extent);
  ASSERT_EQ(percent, 25);
  axis.extent = 200;
  EXPECT_EQ(ClampSplitCoord(ScaledSplitPos(axis.extent, percent), axis), 50);
  // 100 % asks for the width itself; the clamp puts the bar on the high edge.
  EXPECT_EQ(ClampSplitCoord(SplitPosFromPercent(100, axis.extent), axis), 197);
}

// The inset rect runs from 1 to 99 with an exclusive right and bottom, and Bounds takes left, top,
// width, height. The first pane ends just before the band's Min 48 (width 47). The second starts
// after the band's Max 51, at 52, and reaches 99 (width 47). The vertical layout cuts along x and
// the horizontal one along y.
TEST(KivsplitGeometry, BiSplitPaneBounds) {
  const plat::TRect inset{1, 1, 99, 99};  // 100 x 100, FrameInset 1
  const TSplitBand at50 = SplitBand(50, 2);
  const struct {
    TBiSplitLayout layout;
    plat::TRect pane0, pane1;
  } rows[] = {
      {bslVert, Bounds(1, 1, 47, 98), Bounds(52, 1, 47, 98)},
      {bslHorz, Bounds(1, 1, 98, 47), Bounds(1, 52, 98, 47)},
  };
  for (const auto& r : rows) {
    const auto panes = BiSplitPaneBounds(r.layout, inset, 1, at50, at50);
    EXPECT_EQ(panes[0], r.pane0) << static_cast<int>(r.layout);
    EXPECT_EQ(panes[1], r.pane1) << static_cast<int>(r.layout);
  }
  // A split too small for its bar gives empty panes, never negative ones.
  const auto tiny = BiSplitPaneBounds(bslVert, {1, 1, 3, 3}, 1, SplitBand(1, 2), {});
  EXPECT_EQ(tiny[0], Bounds(1, 1, 0, 2));
  EXPECT_EQ(tiny[1], Bounds(3, 1, 0, 2));
}

// At the extreme positions the clamp allows, the pane on that side is exactly
// empty: the edges fit the bar for every thickness, frame and border.
TEST(KivsplitGeometry, ClampedExtremesLeaveExactlyEmptyPanes) {
  // Covers each thickness 1 to 10, frame insets 0, 1 and 3, and both border settings on a 120-wide
  // axis. The inset is rebuilt from the client width the border leaves, the same reduction the
  // clamp applies.
  for (TThickness t = 1; t <= 10; ++t)
    for (int32_t frame : {0, 1, 3})
      for (bool border : {false, true}) {
        const TSplitAxis axis{120, frame, t, 0, 0, border};
        const int32_t client = axis.extent - (border ? 2 : 0);
        const plat::TRect inset{frame, frame, client - frame, client - frame};
        // -50 clamps to the low edge and 500 to the high edge. The band placed there must touch
        // the inset exactly, leaving a zero-width pane on that side.
        const auto low = BiSplitPaneBounds(bslVert, inset, frame, SplitBand(ClampSplitCoord(-50, axis), t), {});
        const auto high = BiSplitPaneBounds(bslVert, inset, frame, SplitBand(ClampSplitCoord(500, axis), t), {});
        const std::string where =
            "thickness " + std::to_string(t) + " frame " + std::to_string(frame) + (border ? " border" : "");
        EXPECT_EQ(low[0].Width(), 0) << where;
        EXPECT_EQ(high[1].Width(), 0) << where;
        EXPECT_EQ(high[1].Right, inset.Right) << where;
      }
}

// ClampBarPos takes the value, Min, Max, the client's low and high columns, and the bar size. A
// Min or Max of 0 sets no bound. The bar's left may go no further than high - size - 1 (200 - 4 -
// 1 = 195). The client edges beat both limits. When the parent is narrower than the bar, the low
// edge wins and gives 0.
TEST(KivsplitGeometry, SplitBarClampEndsInsideTheParent) {
  // Parent client columns 0 to 200, bar 4 wide: the bar's left runs to 195.
  const struct {
    const char* name;
    int32_t value;
    TPosInt min, max;
    int32_t low, high, size, expected;
  } rows[] = {
      {"inside", 100, 0, 0, 0, 200, 4, 100},
      {"left of the parent", -5, 0, 0, 0, 200, 4, 0},
      {"right of the parent", 300, 0, 0, 0, 200, 4, 195},
      {"below Min", 10, 60, 0, 0, 200, 4, 60},
      {"beyond Max", 80, 0, 50, 0, 200, 4, 50},
      {"Max beyond the parent", 300, 0, 500, 0, 200, 4, 195},
      {"Min beyond the parent", 10, 250, 0, 0, 200, 4, 195},
      {"Min below the client's left", 0, 2, 0, 5, 200, 4, 5},
      {"parent narrower than the bar", 10, 0, 0, 0, 3, 4, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(ClampBarPos(r.value, r.min, r.max, r.low, r.high, r.size), r.expected) << r.name;
}

TEST(KivsplitGeometry, SplitBarLimitsAndPercent) {
  // BarMinFor caps a Min so the bar still fits below the other limit: 60 against 50 with size 4
  // becomes 50 - 4 = 46. An other limit of 0 leaves Min as given, and results below 0 become 0 (9
  // against 3 gives -1, then 0).
  EXPECT_EQ(BarMinFor(60, 50, 4), 46);
  EXPECT_EQ(BarMinFor(30, 50, 4), 30);
  EXPECT_EQ(BarMinFor(60, 0, 4), 60);
  EXPECT_EQ(BarMinFor(-3, 0, 4), 0);
  EXPECT_EQ(BarMinFor(9, 3, 4), 0);
  // BarMaxFor keeps a Max of 0 (no bound) and raises a Max that is too small to the other limit
  // plus the size: 10 against 20 becomes 24.
  EXPECT_EQ(BarMaxFor(0, 20, 4), 0);
  EXPECT_EQ(BarMaxFor(10, 20, 4), 24);
  EXPECT_EQ(BarMaxFor(100, 20, 4), 100);

  const struct {
    int32_t pos, size, extent;
    TPercent percent;
  } rows[] = {{50, 4, 200, 25}, {195, 4, 200, 100}, {194, 4, 200, 97}, {1, 4, 8, 12}, {0, 4, 0, 0}};
  for (const auto& r : rows) EXPECT_EQ(BarPercent(r.pos, r.size, r.extent), r.percent) << r.pos << "/" << r.extent;
  // The inverse takes the extent first: 25 % of 200 is 50, and the ties 2.5 and 3.5 round to the
  // even values 2 and 4.
  EXPECT_EQ(BarPosFromPercent(200, 25), 50);
  EXPECT_EQ(BarPosFromPercent(5, 50), 2);
  EXPECT_EQ(BarPosFromPercent(7, 50), 4);
}

// CheckPercent accepts 0..100 and CheckThickness accepts 1..10. A value outside the range throws
// plat::ERangeError whose message holds the property name, a space and the value, e.g.
// "SplitHPercent 101".
TEST(KivsplitGeometry, RangeChecksNameTheProperty) {
  const struct {
    void (*check)(int64_t, const char*);
    int64_t value;
    bool ok;
  } rows[] = {{CheckPercent, -1, false},  {CheckPercent, 0, true},    {CheckPercent, 100, true},
              {CheckPercent, 101, false}, {CheckThickness, 0, false}, {CheckThickness, 1, true},
              {CheckThickness, 10, true}, {CheckThickness, 11, false}};
  for (const auto& r : rows) {
    if (r.ok) {
      EXPECT_NO_THROW(r.check(r.value, "Thickness")) << r.value;
      continue;
    }
    try {
      r.check(r.value, "SplitHPercent");
      ADD_FAILURE() << r.value << " accepted";
    } catch (const plat::ERangeError& e) {
      EXPECT_NE(std::string(e.what()).find("SplitHPercent " + std::to_string(r.value)), std::string::npos) << e.what();
    }
  }
}

// Arguments are the new value, the current limit, the opposite limit and the extent 100. 0 clears
// either limit. A Min that is negative, at least the extent, or above a set Max is refused and the
// current value stays (100 keeps 10, 40 against Max 30 keeps 10). A Max that is negative or below
// a set Min is also refused. A Max beyond the extent is cut to 100 rather than refused, and a
// limit equal to the opposite one is accepted.
TEST(KivsplitGeometry, SplitLimits) {
  const struct {
    int64_t value;
    TPosInt current, other;
    TPosInt expected;
  } minRows[] = {{0, 20, 0, 0},    {30, 0, 0, 30},   {100, 10, 0, 10}, {99, 10, 0, 99},
                 {40, 10, 30, 10}, {30, 10, 30, 30}, {-5, 10, 0, 10}},
    maxRows[] = {{0, 30, 0, 0}, {30, 0, 0, 30}, {10, 0, 20, 0}, {150, 0, 0, 100}, {20, 40, 20, 20}, {-5, 40, 0, 40}};
  for (const auto& r : minRows)
    EXPECT_EQ(SplitMinFor(r.value, r.current, r.other, 100), r.expected)
        << "Min " << r.value << " with Max " << r.other;
  for (const auto& r : maxRows)
    EXPECT_EQ(SplitMaxFor(r.value, r.current, r.other, 100), r.expected)
        << "Max " << r.value << " with Min " << r.other;

  // A new Max below the position pulls the position to it.
  TSplitAxis axis;
  // The limit only bounds the position on the next clamp; the position 50 itself is not stored on
  // the axis.
  axis.limitMax = SplitMaxFor(30, 0, 0, axis.extent);
  EXPECT_EQ(ClampSplitCoord(50, axis), 30);
}

TEST(KivsplitGeometry, PaneBoundsOfEveryLayout) {
  // The bi and tri layouts convert at compile time to the multi layout of the same shape.
  static_assert(ToMultiLayout(bslHorz) == mslHorz && ToMultiLayout(tslLeftTopBottom) == mslLeftTopBottom &&
                ToMultiLayout(tslTopLeftRight) == mslTopLeftRight);
  // 100 x 100, FrameInset 1, Thickness 2, vertical bar at 50, horizontal at 30.
  const plat::TRect inset{1, 1, 99, 99};
  // The vertical band is 48..51 and the horizontal band 28..31, so top panes have height 27
  // (1..27) and bottom panes start at 32 with height 67. The result always has four rects, and
  // panes a layout does not show are left as an empty TRect. In the four-way layout the panes run
  // from top-left round through top-right and bottom-right to bottom-left.
  const TSplitBand x = SplitBand(50, 2), y = SplitBand(30, 2);
  const plat::TRect hidden{};
  const struct {
    TMultiSplitLayout layout;
    int count;
    plat::TRect panes[4];
  } rows[] = {
      {mslVert, 2, {Bounds(1, 1, 47, 98), Bounds(52, 1, 47, 98), hidden, hidden}},
      {mslHorz, 2, {Bounds(1, 1, 98, 27), Bounds(1, 32, 98, 67), hidden, hidden}},
      {mslLeftTopBottom, 3, {Bounds(1, 1, 47, 98), Bounds(52, 1, 47, 27), Bounds(52, 32, 47, 67), hidden}},
      {mslRightTopBottom, 3, {Bounds(1, 1, 47, 27), Bounds(52, 1, 47, 98), Bounds(1, 32, 47, 67), hidden}},
      {mslLeftRightBottom, 3, {Bounds(1, 1, 47, 27), Bounds(52, 1, 47, 27), Bounds(1, 32, 98, 67), hidden}},
      {mslTopLeftRight, 3, {Bounds(1, 1, 98, 27), Bounds(52, 32, 47, 67), Bounds(1, 32, 47, 67), hidden}},
      {mslFourWay, 4, {Bounds(1, 1, 47, 27), Bounds(52, 1, 47, 27), Bounds(52, 32, 47, 67), Bounds(1, 32, 47, 67)}},
  };
  for (const auto& r : rows) {
    const auto panes = SplitPaneBounds(r.layout, inset, 1, x, y);
    EXPECT_EQ(SplitPaneCount(r.layout), r.count) << static_cast<int>(r.layout);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panes[i], r.panes[i]) << static_cast<int>(r.layout) << " pane " << i;
    // The panes shown never overlap one another.
    for (int i = 0; i < r.count; ++i)
      for (int j = i + 1; j < r.count; ++j) {
        // IntersectRect returns false for each pair of shown panes, so no column or row of the
        // inset belongs to two panes.
        plat::TRect common;
        EXPECT_FALSE(plat::IntersectRect(common, panes[i], panes[j]))
            << static_cast<int>(r.layout) << " panes " << i << " and " << j;
      }
  }
}

// Each bar is hit only where it exists in the layout. In mslLeftRightBottom the vertical bar stops
// at the horizontal one, so (50, 80) below the crossing is None. In mslLeftTopBottom the
// horizontal bar lies only right of the vertical one, so (10, 30) is None. The crossing gives
// MoveBoth only in layouts with both bars; with one bar it reports that bar. MoveH moves the
// vertical bar and MoveV moves the horizontal one.
TEST(KivsplitGeometry, HitTestAndLocks) {
  using H = TSplitHit;
  // Bars: columns 48 to 51, rows 28 to 31. Points: the crossing, on the
  // vertical bar below and above the crossing, on the horizontal bar left
  // and right of the crossing, and off both bars.
  const TSplitBand x{48, 51}, y{28, 31};
  const plat::TPoint points[] = {{50, 30}, {50, 80}, {50, 10}, {10, 30}, {80, 30}, {10, 80}};
  const struct {
    TMultiSplitLayout layout;
    H hits[6];
  } rows[] = {
      {mslVert, {H::MoveH, H::MoveH, H::MoveH, H::None, H::None, H::None}},
      {mslHorz, {H::MoveV, H::None, H::None, H::MoveV, H::MoveV, H::None}},
      {mslLeftTopBottom, {H::MoveBoth, H::MoveH, H::MoveH, H::None, H::MoveV, H::None}},
      {mslRightTopBottom, {H::MoveBoth, H::MoveH, H::MoveH, H::MoveV, H::None, H::None}},
      {mslLeftRightBottom, {H::MoveBoth, H::None, H::MoveH, H::MoveV, H::MoveV, H::None}},
      {mslTopLeftRight, {H::MoveBoth, H::MoveH, H::None, H::MoveV, H::MoveV, H::None}},
      {mslFourWay, {H::MoveBoth, H::MoveH, H::MoveH, H::MoveV, H::MoveV, H::None}},
  };
  for (const auto& r : rows)
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(SplitHitTest(r.layout, points[i].X, points[i].Y, x, y), r.hits[i])
          << static_cast<int>(r.layout) << " at " << points[i].X << "," << points[i].Y;

  const struct {
    H hit;
    bool hLock, vLock;
    H locked;
  } locks[] = {{H::MoveBoth, false, false, H::MoveBoth}, {H::MoveBoth, true, false, H::MoveV},
               {H::MoveBoth, false, true, H::MoveH},     {H::MoveBoth, true, true, H::None},
               {H::MoveH, true, false, H::None},         {H::MoveH, false, true, H::MoveH},
               {H::MoveV, false, true, H::None},         {H::MoveV, true, false, H::MoveV}};
  // A horizontal lock takes MoveH out of a hit and a vertical lock takes MoveV out. MoveBoth keeps
  // whichever direction is still free and becomes None when both are locked. A lock on the other
  // axis leaves a single-direction hit unchanged.
  for (const auto& r : locks)
    EXPECT_EQ(LockSplitHit(r.hit, r.hLock, r.vLock), r.locked)
        << static_cast<int>(r.hit) << " locks " << r.hLock << r.vLock;

  EXPECT_EQ(SplitHitCursor(H::MoveH, 5), plat::crHSplit);
  EXPECT_EQ(SplitHitCursor(H::MoveV, 5), plat::crVSplit);
  EXPECT_EQ(SplitHitCursor(H::MoveBoth, 5), crSplitFourWay);
  // With no hit, the cursor passed in comes back unchanged.
  EXPECT_EQ(SplitHitCursor(H::None, 5), 5);

  // Over the crossing of four panes with the horizontal position locked,
  // a drag moves only the vertical position.
  const H hit = LockSplitHit(SplitHitTest(mslFourWay, 50, 30, x, y), true, false);
  EXPECT_EQ(SplitHitCursor(hit, plat::crDefault), plat::crVSplit);
  // SplitMovePos takes the mouse's x only when the hit moves horizontally and its y only when it
  // moves vertically, keeping the current point's other coordinate. With None it returns the
  // current point.
  EXPECT_EQ(SplitMovePos(hit, {70, 40}, {50, 30}), (plat::TPoint{50, 40}));
  EXPECT_EQ(SplitMovePos(H::MoveH, {70, 40}, {50, 30}), (plat::TPoint{70, 30}));
  EXPECT_EQ(SplitMovePos(H::MoveBoth, {70, 40}, {50, 30}), (plat::TPoint{70, 40}));
  EXPECT_EQ(SplitMovePos(H::None, {70, 40}, {50, 30}), (plat::TPoint{50, 30}));
}
