// Scan conversion shared by the canvas and regions: polygons (with both fill
// rules) and the rows of ellipses and rounded rectangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat::raster {

struct TPointF {
  double X = 0;
  double Y = 0;
};

// Calls emit(y, x1, x2) with x2 exclusive for every run of pixels whose
// centre (x + 0.5, y + 0.5) lies inside the polygon; edges are closed
// implicitly. Rows outside [clipTop, clipBottom) are skipped.
template <class Emit>
void FillPolygon(const std::vector<TPointF>& pts, bool winding, int32_t clipTop, int32_t clipBottom, Emit&& emit) {
  size_t n = pts.size();
  if (n < 3) return;
  double minY = pts[0].Y, maxY = pts[0].Y;
  for (const auto& p : pts) {
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  double y0d = std::max<double>(std::ceil(minY - 0.5), clipTop);
  double y1d = std::min<double>(std::ceil(maxY - 0.5), clipBottom);
  if (y0d >= y1d) return;
  int32_t y0 = static_cast<int32_t>(y0d), y1 = static_cast<int32_t>(y1d);
  struct Cross {
    double X;
    int Dir;
  };
  std::vector<Cross> xs;
  for (int32_t y = y0; y < y1; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      const TPointF& a = pts[i];
      const TPointF& b = pts[(i + 1) % n];
      if (a.Y == b.Y) continue;
      bool down = a.Y < b.Y;
      double ya = down ? a.Y : b.Y, yb = down ? b.Y : a.Y;
      if (yc < ya || yc >= yb) continue;
      double t = (yc - a.Y) / (b.Y - a.Y);
      xs.push_back({a.X + t * (b.X - a.X), down ? 1 : -1});
    }
    if (xs.empty()) continue;
    std::sort(xs.begin(), xs.end(), [](const Cross& l, const Cross& r) { return l.X < r.X; });
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += winding ? xs[i].Dir : 1;
      bool inside = winding ? wind != 0 : (wind & 1) != 0;
      if (!inside) continue;
      double xa = xs[i].X, xb = xs[i + 1].X;
      double l = std::ceil(xa - 0.5), r = std::ceil(xb - 0.5);
      if (l < -1e9) l = -1e9;
      if (r > 1e9) r = 1e9;
      if (r > l) emit(y, static_cast<int32_t>(l), static_cast<int32_t>(r));
    }
  }
}

// Boundary of an ellipse or rounded rectangle occupying the pixels of box
// [l, r) x [t, b) with corner ellipses ew x eh: for every row, the leftmost and
// rightmost covered pixel (inclusive), and the end of the left outline run
// and start of the right one (for a thin, 8-connected outline). Only rows in
// [rowFrom, rowTo) are produced (painters pass their clip rows).
struct TShapeRows {
  int32_t Top = 0;
  std::vector<int32_t> Left, Right, LeftRunEnd, RightRunStart;
  int32_t Rows() const { return static_cast<int32_t>(Left.size()); }
};

inline TShapeRows ShapeRows(int32_t l, int32_t t, int32_t r, int32_t b, int32_t ew, int32_t eh,
                            int32_t rowFrom = INT32_MIN, int32_t rowTo = INT32_MAX) {
  TShapeRows s;
  int64_t w = int64_t(r) - l, h = int64_t(b) - t;
  int32_t from = std::max(t, rowFrom), to = std::min(b, rowTo);
  s.Top = from;
  if (w <= 0 || h <= 0 || from >= to) return s;
  ew = static_cast<int32_t>(std::clamp<int64_t>(ew, 0, w));
  eh = static_cast<int32_t>(std::clamp<int64_t>(eh, 0, h));
  bool curved = ew >= 2 && eh >= 2;
  double a = (ew - 1) / 2.0, bb = (eh - 1) / 2.0;
  int32_t maxK = static_cast<int32_t>(std::floor(a));
  // Inset of row i (0 = top row of the box) from the left and right sides.
  auto inset = [&](int64_t i) -> int32_t {
    if (!curved) return 0;
    int64_t d = std::min(i, h - 1 - i);  // rows from the nearest edge
    if (2 * d >= eh) return 0;           // straight part
    double dy = bb - static_cast<double>(d);
    double q = 1.0 - (dy / bb) * (dy / bb);
    double hw = a * std::sqrt(std::max(0.0, q));
    return std::clamp(static_cast<int32_t>(std::ceil(a - hw - 0.5)), 0, maxK);
  };
  size_t n = static_cast<size_t>(to - from);
  s.Left.resize(n);
  s.Right.resize(n);
  s.LeftRunEnd.resize(n);
  s.RightRunStart.resize(n);
  for (size_t u = 0; u < n; ++u) {
    int64_t i = int64_t(from) + static_cast<int64_t>(u) - t;
    int32_t k = inset(i);
    int32_t left = l + k, right = r - 1 - k;
    s.Left[u] = left;
    s.Right[u] = right;
    int64_t d = std::min(i, h - 1 - i);
    if (d == 0) {
      s.LeftRunEnd[u] = right;
      s.RightRunStart[u] = left;
      continue;
    }
    // Each row's run on the left reaches to just before the boundary of the
    // neighbouring row that is nearer to the top or bottom edge.
    int32_t ko = inset(i < h - 1 - i ? i - 1 : i + 1);
    int32_t runEnd = std::max(left, l + ko - 1), runStart = std::min(right, r - 1 - ko + 1);
    if (runEnd >= runStart) {
      runEnd = right;
      runStart = left;
    }
    s.LeftRunEnd[u] = runEnd;
    s.RightRunStart[u] = runStart;
  }
  return s;
}

}  // namespace plat::raster
