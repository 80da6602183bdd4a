// Kivutilg: point and polygon arithmetic, rotations and the 3-D frame
// painters used by the rotated label, the shapes and the edge panels.
#include "foundation/Kivutilg.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Canvas.h"

namespace kiv {

using plat::TCanvas;
using plat::TColor;
using plat::TPoint;
using plat::TRect;

namespace {

// Nearest integer, halves to even (the default floating-point rounding mode),
// range-checked before the conversion.
int32_t Nearest(double v) {
  // nearbyint follows the current rounding mode, so in the default mode 2.5 gives 2 and 3.5 gives
  // 4.
  double r = std::nearbyint(v);
  // Written as a negated range test, so a NaN result fails it too.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) throw plat::ERangeError("Rotated coordinate out of range");
  return static_cast<int32_t>(r);
}

}  // namespace

void OffsetPoint(TPoint& p, int32_t dx, int32_t dy) {
  p.X += dx;
  p.Y += dy;
}

void OffsetPoints(std::span<TPoint> points, int32_t dx, int32_t dy) {
  for (TPoint& p : points) OffsetPoint(p, dx, dy);
}

void SetRectPoints(const TRect& r, std::span<TPoint> points) {
  // Only the first four slots are written; a longer span keeps its other points.
  if (points.size() < 4) throw plat::ERangeError("SetRectPoints needs room for four points");
  points[0] = {r.Left, r.Top};
  points[1] = {r.Right, r.Top};
  points[2] = {r.Right, r.Bottom};
  points[3] = {r.Left, r.Bottom};
}

TRect GetPolygonBounds(std::span<const TPoint> points) {
  if (points.empty()) throw plat::ERangeError("GetPolygonBounds needs at least one point");
  TRect b{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (const TPoint& p : points) {
    b.Left = std::min(b.Left, p.X);
    b.Top = std::min(b.Top, p.Y);
    b.Right = std::max(b.Right, p.X);
    b.Bottom = std::max(b.Bottom, p.Y);
  }
  return b;
}

void RotatePoint(const TPoint& centre, TPoint& p, double sine, double cosine) {
  double dx = static_cast<double>(p.X) - centre.X, dy = static_cast<double>(p.Y) - centre.Y;
  // The usual rotation with y growing upward: with sine 1 and cosine 0, a point 10 to the right of
  // the centre moves to 10 below it on a screen whose y grows downward.
  int32_t x = Nearest(dx * cosine - dy * sine), y = Nearest(dx * sine + dy * cosine);
  p = {centre.X + x, centre.Y + y};
}

void RotatePolygon(const TPoint& centre, std::span<TPoint> points, double sine, double cosine) {
  // Points equal to the centre are skipped; rotating them would give the same point.
  for (TPoint& p : points)
    if (!(p == centre)) RotatePoint(centre, p, sine, cosine);
}

void RotateRect(const TPoint& centre, const TRect& r, std::span<TPoint> points, double sine, double cosine) {
  SetRectPoints(r, points);
  RotatePolygon(centre, points.first(4), sine, cosine);
}

void RotateRectBounds(const TPoint& centre, TRect& r, double sine, double cosine) {
  // The corners go into a local array, so the caller needs no buffer; the result is the upright
  // rectangle that encloses the rotated one.
  TPoint pts[4];
  RotateRect(centre, r, pts, sine, cosine);
  r = GetPolygonBounds(pts);
}

void RotateWinPoint(const TPoint& centre, TPoint& p, double sine, double cosine) {
  double dx = static_cast<double>(p.X) - centre.X, dy = static_cast<double>(p.Y) - centre.Y;
  // Mirrors y around the centre before and after rotating: with sine 1 and cosine 0, a point 10 to
  // the right of the centre moves to 10 above it, the opposite turn of RotatePoint on screen.
  int32_t x = Nearest(dx * cosine + dy * sine), y = Nearest(dx * sine - dy * cosine);
  p = {centre.X + x, centre.Y - y};
}

void RotateWinPolygon(const TPoint& centre, std::span<TPoint> points, double sine, double cosine) {
  for (TPoint& p : points)
    if (!(p == centre)) RotateWinPoint(centre, p, sine, cosine);
}

void RotateWinRect(const TPoint& centre, const TRect& r, std::span<TPoint> points, double sine, double cosine) {
  SetRectPoints(r, points);
  RotateWinPolygon(centre, points.first(4), sine, cosine);
}

void RotateWinRectBounds(const TPoint& centre, TRect& r, double sine, double cosine) {
  TPoint pts[4];
  RotateWinRect(centre, r, pts, sine, cosine);
  r = GetPolygonBounds(pts);
}

namespace {

// The frame shared by the painters: pen width 1, Right/Bottom moved onto the
// last painted column and row, `width` rings each followed by a one-pixel
// shrink, then Right/Bottom moved back out.
template <class Ring>
void Frame(TCanvas* canvas, TRect& r, int32_t width, Ring&& ring) {
  canvas->Pen()->SetWidth(1);
  // Right and Bottom are exclusive, so they move onto the last pixel column and row before the
  // rings are drawn.
  --r.Right;
  --r.Bottom;
  for (int32_t i = 0; i < width; ++i) {
    ring(r.Left, r.Top, r.Right, r.Bottom);
    // Each ring sits one pixel inside the previous one: r {0,0,10,10} with width 2 draws rings
    // (0,0,9,9) and (1,1,8,8) and returns r as {2,2,8,8}, the area inside the frame.
    plat::InflateRect(r, -1, -1);
  }
  ++r.Right;
  ++r.Bottom;
}

}  // namespace

void EdgeFrame3D(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int32_t width, TBevelEdges edges) {
  Frame(canvas, r, width, [&](int32_t L, int32_t T, int32_t R, int32_t B) {
    canvas->Pen()->SetColor(topLeft);
    canvas->MoveTo(L, B);
    // A missing edge still moves the pen to its end point, so the following edges start at the
    // right corner.
    if (edges.Contains(beLeft))
      canvas->LineTo(L, T);
    else
      canvas->MoveTo(L, T);
    if (edges.Contains(beTop))
      canvas->LineTo(R, T);
    else
      canvas->MoveTo(R, T);
    canvas->Pen()->SetColor(bottomRight);
    if (edges.Contains(beRight))
      canvas->LineTo(R, B);
    else
      canvas->MoveTo(R, B);
    // LineTo leaves out its end pixel, so the bottom edge runs to L - 1 to include the corner at
    // L.
    if (edges.Contains(beBottom))
      canvas->LineTo(L - 1, B);
    else
      canvas->MoveTo(L - 1, B);
  });
}

void RoundFrame3D(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int32_t width, int32_t radius) {
  int32_t q = radius;
  Frame(canvas, r, width, [&](int32_t L, int32_t T, int32_t R, int32_t B) {
    canvas->Pen()->SetColor(topLeft);
    canvas->MoveTo(L, B - q);
    canvas->LineTo(L, T + q - 1);
    canvas->MoveTo(L + q, T);
    canvas->LineTo(R - q, T);
    // With radius 0, only the four straight edges are drawn.
    if (q != 0) {
      canvas->Arc(L, B - 2 * q, L + 2 * q + 1, B, L, B - q, L + q, B);
      canvas->Arc(L, T, L + 2 * q, T + 2 * q, L + q, T, L, T + q);
    }
    canvas->Pen()->SetColor(bottomRight);
    canvas->MoveTo(R, T + q);
    canvas->LineTo(R, B - q);
    canvas->MoveTo(R - q, B);
    canvas->LineTo(L + q, B);
    if (q != 0) {
      canvas->Arc(R + 1, B + 1, R - 2 * q, B - 2 * q, R - q, B, R, B - q);
      canvas->Arc(R - 2 * q - 1, T, R + 1, T + 2 * q, R, T + q, R - q, T);
    }
  });
}

void EllipseFrame3D(TCanvas* canvas, TRect& r, TColor topLeft, TColor bottomRight, int32_t width) {
  Frame(canvas, r, width, [&](int32_t L, int32_t T, int32_t R, int32_t B) {
    canvas->Pen()->SetColor(topLeft);
    // Both arcs use the ring's full bounding box and split the ellipse at the top-right and
    // bottom-left radial points, the first half in topLeft and the second in bottomRight.
    canvas->Arc(L, T, R + 1, B + 1, R, T, L, B + 1);
    canvas->Pen()->SetColor(bottomRight);
    canvas->Arc(L, T, R + 1, B + 1, L, B, R, T - 1);
  });
}

}  // namespace kiv
