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
// - BiSplitPaneBounds lays out the two panes around the bar from the inset
//   client rectangle and the bar's bands.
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

// The bounds of the two panes of a bi split inside the client rectangle
// shrunk by `frameInset` (`inset`), around a vertical bar at `x`
// (bslVert) or a horizontal bar at `y` (bslHorz). Sizes never go negative.
std::array<plat::TRect, 2> BiSplitPaneBounds(TBiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                             TSplitBand x, TSplitBand y);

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
