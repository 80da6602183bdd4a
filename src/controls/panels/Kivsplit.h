// Split containers: the geometry they are built on.
//
// Design note
// -----------
// A split container holds two to four panes separated by movable bars; the
// stand-alone split bar resizes two sibling windows. Everything these
// controls decide about positions is plain integer arithmetic, kept here as
// free functions so that the controls only store results and the tests check
// the rules without windows:
//
// - SplitBand gives the columns (or rows) a bar covers around its position:
//   an edge line, Thickness pixels of interior, an edge line.
// - ClampSplitPoint limits a requested position. The limits are applied
//   first, the edges of the control last, so the edges always win.
// - SplitPercent, SplitPosFromPercent and ScaledSplitPos convert between
//   positions and percentages, rounding halves to the even neighbour, in the
//   operand order the controls have always used (so stored forms keep their
//   positions). An extent of 0 never divides.
// - SplitMinFor and SplitMaxFor decide what a split stores for a new limit.
// - SplitPaneBounds lays out the panes of every layout around the bars from
//   the inset client rectangle and the bars' bands; SplitHitTest,
//   LockSplitHit and SplitMovePos decide what the mouse over a bar moves.
//   The bi, tri and quad layouts are the multi split's layouts with fewer
//   panes (ToMultiLayout).
// - ClampBarPos, BarMinFor, BarMaxFor, BarPercent and BarPosFromPercent are
//   the split bar's rules. ClampBarPos always ends inside the parent's client
//   rectangle, whatever the limits say, so neither window gets a negative
//   size.
//
// All coordinates are signed 32-bit pixels; intermediate sums are 64-bit.
#pragma once

#include <array>
#include <cstdint>

#include "controls/panels/Kivpanel.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Controls.h"

namespace kiv {

// A percentage of a width or height (0 to 100).
using TPercent = int32_t;
// The width of a bar's interior (1 to 10 pixels).
using TThickness = int32_t;
// Raise ERangeError naming `what` when `value` is outside the type's range.
void CheckPercent(int64_t value, const char* what);
void CheckThickness(int64_t value, const char* what);

// bslVert: panes side by side with a vertical bar; bslHorz: panes stacked
// with a horizontal bar.
KIV_ENUM(TBiSplitLayout, bslVert, bslHorz)
KIV_ENUM(TTriSplitLayout, tslLeftTopBottom, tslRightTopBottom, tslLeftRightBottom, tslTopLeftRight)
KIV_ENUM(TMultiSplitLayout, mslVert, mslHorz, mslLeftTopBottom, mslRightTopBottom, mslLeftRightBottom, mslTopLeftRight,
         mslFourWay)

// The columns (or rows) covered by a bar centred on a position: the two edge
// lines are at Min and Max, the interior lies between them.
struct TSplitBand {
  int32_t Min = 0;
  int32_t Max = 0;
  constexpr bool operator==(const TSplitBand&) const = default;
};

TSplitBand SplitBand(int32_t pos, TThickness thickness);
// Whether a mouse coordinate lies on the band; a band whose Max is 0 (not yet
// laid out) reaches to the far side.
bool BetweenMouseLimits(int32_t value, TSplitBand band);

// One direction of a split: its size along that direction and what limits a
// position in it. `limitMin`/`limitMax` of 0 mean no limit.
struct TSplitAxis {
  int32_t extent = 100;
  int32_t frameInset = 1;
  TThickness thickness = 2;
  TPosInt limitMin = 0;
  TPosInt limitMax = 0;
  bool singleBorder = false;
};

// Limits one coordinate: first to the frame and to the limits, then to the
// low and high edges, which win over the limits. The high edge keeps 2 more
// pixels for a single border and 1 more for an odd thickness.
int32_t ClampSplitCoord(int32_t value, const TSplitAxis& axis);
plat::TPoint ClampSplitPoint(plat::TPoint p, const TSplitAxis& horz, const TSplitAxis& vert);

// The position as a percentage of the extent, nearest(100 * pos / extent);
// 0 when the extent is not positive.
TPercent SplitPercent(int32_t pos, int32_t extent);
// The position a percentage asks for: the extent itself for 100, else
// nearest(percent * 0.01 * extent).
int32_t SplitPosFromPercent(TPercent percent, int32_t extent);
// The position that keeps a percentage after a resize:
// nearest(extent * 0.01 * percent).
int32_t ScaledSplitPos(int32_t extent, TPercent percent);

// The Min or Max a split stores when asked for `value` (0 removes the
// limit). A Min not below the extent or above a non-zero Max is ignored, as
// is a Max below Min; a Max beyond the extent becomes the extent. An ignored
// value leaves `current`.
TPosInt SplitMinFor(int64_t value, TPosInt current, TPosInt limitMax, int32_t extent);
TPosInt SplitMaxFor(int64_t value, TPosInt current, TPosInt limitMin, int32_t extent);

// The layouts of the bi, tri and quad splits among the multi split's.
constexpr TMultiSplitLayout ToMultiLayout(TBiSplitLayout layout) { return layout == bslVert ? mslVert : mslHorz; }
constexpr TMultiSplitLayout ToMultiLayout(TTriSplitLayout layout) {
  return static_cast<TMultiSplitLayout>(static_cast<int>(layout) + static_cast<int>(mslLeftTopBottom));
}
// The number of panes a layout shows (2, 3 or 4); they are the first ones.
int SplitPaneCount(TMultiSplitLayout layout);

// The bounds of the panes inside the client rectangle shrunk by
// `frameInset` (`inset`), around the vertical bar's band `x` and the
// horizontal bar's band `y`, in pane order (four-pane layouts clockwise from
// the top left). Panes the layout does not show get (0, 0, 0, 0). Sizes never
// go negative.
std::array<plat::TRect, 4> SplitPaneBounds(TMultiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                           TSplitBand x, TSplitBand y);
std::array<plat::TRect, 2> BiSplitPaneBounds(TBiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                             TSplitBand x, TSplitBand y);

// What the mouse over a split moves: the horizontal position (over the
// vertical bar), the vertical position (over the horizontal bar) or both
// (over a crossing).
enum class TSplitHit { None, MoveH, MoveV, MoveBoth };
// The screen cursor shown over a crossing of two bars; the split module puts
// its four-way cursor in this slot of the screen's cursor table.
constexpr plat::TCursor crSplitFourWay = -18;
TSplitHit SplitHitTest(TMultiSplitLayout layout, int32_t x, int32_t y, TSplitBand bandX, TSplitBand bandY);
// The hit once the locked directions are taken out.
TSplitHit LockSplitHit(TSplitHit hit, bool hLock, bool vLock);
// The cursor shown for a hit: the horizontal-move (-14), vertical-move (-15)
// or four-way cursor, or the split's own cursor.
plat::TCursor SplitHitCursor(TSplitHit hit, plat::TCursor ownCursor);
// The split point a drag to `p` asks for; the direction not moved keeps
// `current`.
plat::TPoint SplitMovePos(TSplitHit hit, plat::TPoint p, plat::TPoint current);

// The split bar's position along its moving direction, in the parent's
// client coordinates: the limits first (`barMin`, and `barMax` unless 0),
// then always inside [clientLow, clientHigh - barSize - 1]; when the parent
// is narrower than the bar, clientLow wins.
int32_t ClampBarPos(int32_t value, TPosInt barMin, TPosInt barMax, int32_t clientLow, int32_t clientHigh,
                    int32_t barSize);
// The Min a split bar stores when asked for `value`: a Min above a non-zero
// Max becomes Max - thickness; never negative.
TPosInt BarMinFor(int64_t value, TPosInt barMax, TThickness thickness);
// The Max a split bar stores when asked for `value`: 0 removes the limit,
// otherwise at least Min + thickness.
TPosInt BarMaxFor(int64_t value, TPosInt barMin, TThickness thickness);
// The bar's position as a percentage of the parent's client extent: 100 once
// the bar reaches the far side, 0 for an empty parent.
TPercent BarPercent(int32_t barPos, int32_t barSize, int32_t clientExtent);
// nearest(clientExtent * percent * 0.01).
int32_t BarPosFromPercent(int32_t clientExtent, TPercent percent);

}  // namespace kiv
