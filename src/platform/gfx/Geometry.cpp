// The classic rectangle routines.
#include "platform/gfx/Geometry.h"

#include <algorithm>

namespace plat {

void SetRect(TRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom) { r = {left, top, right, bottom}; }
void SetRectEmpty(TRect& r) { r = {}; }

void OffsetRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

void InflateRect(TRect& r, int32_t dx, int32_t dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

bool IntersectRect(TRect& dest, const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
  // Without overlap the max/min edges cross, e.g. (0,0,10,10) and (20,0,30,10) give (20,0,10,10);
  // that is replaced by the all-zero rectangle, so callers never get the crossed one.
  if (r.Empty()) r = {};
  dest = r;
  return !r.Empty();
}

bool UnionRect(TRect& dest, const TRect& a, const TRect& b) {
  // An empty input does not stretch the result: an all-zero a with b = (5,5,8,8) gives (5,5,8,8),
  // not (0,0,8,8).
  if (a.Empty()) {
    dest = b.Empty() ? TRect{} : b;
  } else if (b.Empty()) {
    dest = a;
  } else {
    dest = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
  }
  return !dest.Empty();
}

bool PtInRect(const TRect& r, const TPoint& p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

bool IsRectEmpty(const TRect& r) { return r.Empty(); }
bool EqualRect(const TRect& a, const TRect& b) { return a == b; }

TRect NormalizeRect(const TRect& r) {
  return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Halves the width and height, not the sum of the edges: (0,0,5,5) gives (2,2), and (-5,-5,0,0)
// gives (-3,-3).
TPoint CenterPoint(const TRect& r) { return {r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2}; }

}  // namespace plat
