#include "controls/panels/Kivsplit.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/MathUtils.h"

namespace kiv {

namespace {

void CheckRange(int64_t value, int64_t low, int64_t high, const char* what) {
  if (value < low || value > high)
    throw plat::ERangeError(std::string(what) + " " + std::to_string(value) + " is out of range (" +
                            std::to_string(low) + " to " + std::to_string(high) + ")");
}

int32_t ToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

TPercent ToPercent(int64_t value) { return static_cast<TPercent>(std::clamp<int64_t>(value, 0, 100)); }

}  // namespace

void CheckPercent(int64_t value, const char* what) { CheckRange(value, 0, 100, what); }

void CheckThickness(int64_t value, const char* what) { CheckRange(value, 1, 10, what); }

// ---------------------------------------------------------------------------
// Split containers.

TSplitBand SplitBand(int32_t pos, TThickness thickness) {
  return {ToInt32(int64_t{pos} - 1 - thickness / 2), ToInt32(int64_t{pos} + (thickness + 1) / 2)};
}

bool BetweenMouseLimits(int32_t value, TSplitBand band) {
  return value >= band.Min && (value <= band.Max || band.Max == 0);
}

int32_t ClampSplitCoord(int32_t value, const TSplitAxis& axis) {
  int64_t x = value;
  const int64_t extent = axis.extent;
  if (x > extent - axis.frameInset) x = extent - axis.frameInset;
  if (axis.limitMax != 0 && x > axis.limitMax)
    x = axis.limitMax;
  else if (x < axis.limitMin)
    x = axis.limitMin;
  int64_t edge = int64_t{axis.thickness / 2} + axis.frameInset + 1;
  if (x < edge) x = edge;
  if (axis.singleBorder) edge += 2;
  if (axis.thickness % 2 != 0) edge += 1;
  if (x > extent - edge) x = extent - edge;
  return ToInt32(x);
}

plat::TPoint ClampSplitPoint(plat::TPoint p, const TSplitAxis& horz, const TSplitAxis& vert) {
  return {ClampSplitCoord(p.X, horz), ClampSplitCoord(p.Y, vert)};
}

TPercent SplitPercent(int32_t pos, int32_t extent) {
  if (extent <= 0) return 0;
  return ToPercent(plat::RoundHalfEven(100.0 * pos / extent));
}

int32_t SplitPosFromPercent(TPercent percent, int32_t extent) {
  if (percent == 100) return extent;
  return ToInt32(plat::RoundHalfEven(percent * 0.01 * extent));
}

int32_t ScaledSplitPos(int32_t extent, TPercent percent) {
  return ToInt32(plat::RoundHalfEven(extent * 0.01 * percent));
}

TPosInt SplitMinFor(int64_t value, TPosInt current, TPosInt limitMax, int32_t extent) {
  if (value == 0) return 0;
  if (value < 0 || value >= extent || (limitMax != 0 && value > limitMax)) return current;
  return static_cast<TPosInt>(value);
}

TPosInt SplitMaxFor(int64_t value, TPosInt current, TPosInt limitMin, int32_t extent) {
  if (value == 0) return 0;
  if (value < 0 || value < limitMin) return current;
  return ToInt32(std::min<int64_t>(value, extent));
}

int SplitPaneCount(TMultiSplitLayout layout) {
  switch (layout) {
    case mslVert:
    case mslHorz: return 2;
    case mslFourWay: return 4;
    default: return 3;
  }
}

std::array<plat::TRect, 4> SplitPaneBounds(TMultiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                           TSplitBand x, TSplitBand y) {
  const auto size = [](int64_t v) { return ToInt32(std::max<int64_t>(0, v)); };
  const int32_t l = inset.Left, t = inset.Top;
  const int32_t w = size(inset.Width()), h = size(inset.Height());
  // The columns left and right of the vertical bar, the rows above and
  // below the horizontal one.
  const int32_t leftW = size(int64_t{x.Min} - frameInset), rightL = x.Max + 1;
  const int32_t rightW = size(int64_t{inset.Right} - x.Max - 1);
  const int32_t topH = size(int64_t{y.Min} - frameInset), bottomT = y.Max + 1;
  const int32_t bottomH = size(int64_t{inset.Bottom} - y.Max - 1);
  using plat::Bounds;
  switch (layout) {
    case mslVert: return {Bounds(l, t, leftW, h), Bounds(rightL, t, rightW, h)};
    case mslHorz: return {Bounds(l, t, w, topH), Bounds(l, bottomT, w, bottomH)};
    case mslLeftTopBottom:
      return {Bounds(l, t, leftW, h), Bounds(rightL, t, rightW, topH), Bounds(rightL, bottomT, rightW, bottomH)};
    case mslRightTopBottom:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, h), Bounds(l, bottomT, leftW, bottomH)};
    case mslLeftRightBottom:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, topH), Bounds(l, bottomT, w, bottomH)};
    case mslTopLeftRight:
      return {Bounds(l, t, w, topH), Bounds(rightL, bottomT, rightW, bottomH), Bounds(l, bottomT, leftW, bottomH)};
    case mslFourWay:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, topH), Bounds(rightL, bottomT, rightW, bottomH),
              Bounds(l, bottomT, leftW, bottomH)};
  }
  return {};
}

std::array<plat::TRect, 2> BiSplitPaneBounds(TBiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                             TSplitBand x, TSplitBand y) {
  const auto panes = SplitPaneBounds(ToMultiLayout(layout), inset, frameInset, x, y);
  return {panes[0], panes[1]};
}

TSplitHit SplitHitTest(TMultiSplitLayout layout, int32_t x, int32_t y, TSplitBand bandX, TSplitBand bandY) {
  const bool onX = BetweenMouseLimits(x, bandX), onY = BetweenMouseLimits(y, bandY);
  switch (layout) {
    case mslVert: return onX ? TSplitHit::MoveH : TSplitHit::None;
    case mslHorz: return onY ? TSplitHit::MoveV : TSplitHit::None;
    case mslLeftTopBottom:
    case mslRightTopBottom: {
      // The horizontal bar runs only beside the full-height pane.
      if (onX) return onY ? TSplitHit::MoveBoth : TSplitHit::MoveH;
      const bool besideStack = layout == mslLeftTopBottom ? x > bandX.Max : x < bandX.Min;
      return onY && besideStack ? TSplitHit::MoveV : TSplitHit::None;
    }
    case mslLeftRightBottom:
    case mslTopLeftRight: {
      // The vertical bar runs only between the side-by-side panes.
      if (onY) return onX ? TSplitHit::MoveBoth : TSplitHit::MoveV;
      const bool besidePair = layout == mslLeftRightBottom ? y < bandY.Min : y > bandY.Max;
      return onX && besidePair ? TSplitHit::MoveH : TSplitHit::None;
    }
    case mslFourWay:
      if (onX) return onY ? TSplitHit::MoveBoth : TSplitHit::MoveH;
      return onY ? TSplitHit::MoveV : TSplitHit::None;
  }
  return TSplitHit::None;
}

TSplitHit LockSplitHit(TSplitHit hit, bool hLock, bool vLock) {
  switch (hit) {
    case TSplitHit::MoveBoth:
      if (hLock && vLock) return TSplitHit::None;
      if (hLock) return TSplitHit::MoveV;
      if (vLock) return TSplitHit::MoveH;
      return hit;
    case TSplitHit::MoveH: return hLock ? TSplitHit::None : hit;
    case TSplitHit::MoveV: return vLock ? TSplitHit::None : hit;
    case TSplitHit::None: return hit;
  }
  return hit;
}

plat::TCursor SplitHitCursor(TSplitHit hit, plat::TCursor ownCursor) {
  switch (hit) {
    case TSplitHit::MoveH: return plat::crHSplit;
    case TSplitHit::MoveV: return plat::crVSplit;
    case TSplitHit::MoveBoth: return crSplitFourWay;
    case TSplitHit::None: return ownCursor;
  }
  return ownCursor;
}

plat::TPoint SplitMovePos(TSplitHit hit, plat::TPoint p, plat::TPoint current) {
  switch (hit) {
    case TSplitHit::MoveBoth: return p;
    case TSplitHit::MoveH: return {p.X, current.Y};
    case TSplitHit::MoveV: return {current.X, p.Y};
    case TSplitHit::None: return current;
  }
  return current;
}

// ---------------------------------------------------------------------------
// Split bar.

int32_t ClampBarPos(int32_t value, TPosInt barMin, TPosInt barMax, int32_t clientLow, int32_t clientHigh,
                    int32_t barSize) {
  int64_t x = value;
  if (x < barMin)
    x = barMin;
  else if (barMax != 0 && x > barMax)
    x = barMax;
  x = std::min<int64_t>(x, int64_t{clientHigh} - barSize - 1);
  x = std::max<int64_t>(x, clientLow);
  return ToInt32(x);
}

TPosInt BarMinFor(int64_t value, TPosInt barMax, TThickness thickness) {
  if (barMax != 0 && value > barMax) value = int64_t{barMax} - thickness;
  return ToInt32(std::max<int64_t>(value, 0));
}

TPosInt BarMaxFor(int64_t value, TPosInt barMin, TThickness thickness) {
  if (value == 0) return 0;
  return ToInt32(std::max<int64_t>(value, int64_t{barMin} + thickness));
}

TPercent BarPercent(int32_t barPos, int32_t barSize, int32_t clientExtent) {
  if (clientExtent <= 0) return 0;
  if (int64_t{barPos} >= int64_t{clientExtent} - barSize - 1) return 100;
  return ToPercent(plat::RoundHalfEven(100.0 * barPos / clientExtent));
}

int32_t BarPosFromPercent(int32_t clientExtent, TPercent percent) {
  return ToInt32(plat::RoundHalfEven(clientExtent * percent * 0.01));
}

}  // namespace kiv
