// Integer geometry: points, sizes and rectangles with the classic rules.
//
// A rectangle's Right and Bottom lie one pixel outside the area it covers:
// (0, 0, 10, 10) covers the 100 pixels with x and y in 0..9. A rectangle with
// Right <= Left or Bottom <= Top is empty.
#pragma once

#include <cstdint>

namespace plat {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  constexpr bool operator==(const TSize&) const = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool Empty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(int32_t x, int32_t y) { return {x, y}; }
constexpr TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

// The classic rectangle routines. The Boolean results tell whether the result
// is non-empty (IntersectRect, UnionRect) or whether the point lies inside.
void SetRect(TRect& r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void SetRectEmpty(TRect& r);
void OffsetRect(TRect& r, int32_t dx, int32_t dy);
void InflateRect(TRect& r, int32_t dx, int32_t dy);
// Empty result (all zero) when the two do not overlap.
bool IntersectRect(TRect& dest, const TRect& a, const TRect& b);
// The smallest rectangle holding both; empty inputs are ignored.
bool UnionRect(TRect& dest, const TRect& a, const TRect& b);
// Left/top inclusive, right/bottom exclusive.
bool PtInRect(const TRect& r, const TPoint& p);
bool IsRectEmpty(const TRect& r);
bool EqualRect(const TRect& a, const TRect& b);
// The rectangle with Left <= Right and Top <= Bottom.
TRect NormalizeRect(const TRect& r);
// Centre with halving toward zero.
TPoint CenterPoint(const TRect& r);

}  // namespace plat
