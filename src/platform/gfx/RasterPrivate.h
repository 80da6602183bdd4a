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
// and start of the right one (for a thin, 8-connected outline).
struct TShapeRows {
  int32_t Top = 0;
  std::vector<int32_t> Left, Right, LeftRunEnd, RightRunStart;
  int32_t Rows() const { return static_cast<int32_t>(Left.size()); }
};

inline TShapeRows ShapeRows(int32_t l, int32_t t, int32_t r, int32_t b, int32_t ew, int32_t eh) {
  TShapeRows s;
  s.Top = t;
  int32_t w = r - l, h = b - t;
  if (w <= 0 || h <= 0) return s;
  ew = std::clamp(ew, 0, w);
  eh = std::clamp(eh, 0, h);
  s.Left.assign(static_cast<size_t>(h), l);
  s.Right.assign(static_cast<size_t>(h), r - 1);
  s.LeftRunEnd.assign(static_cast<size_t>(h), l);
  s.RightRunStart.assign(static_cast<size_t>(h), r - 1);
  if (ew >= 2 && eh >= 2) {
    double a = (ew - 1) / 2.0, bb = (eh - 1) / 2.0;
    int32_t maxK = static_cast<int32_t>(std::floor(a));
    for (int32_t i = 0; i < h; ++i) {
      int32_t d = std::min(i, h - 1 - i);  // rows from the nearest edge
      if (2 * d >= eh) continue;            // straight part
      double dy = bb - d;
      double q = 1.0 - (dy / bb) * (dy / bb);
      double hw = a * std::sqrt(std::max(0.0, q));
      int32_t k = static_cast<int32_t>(std::ceil(a - hw - 0.5));
      k = std::clamp(k, 0, maxK);
      s.Left[static_cast<size_t>(i)] = l + k;
      s.Right[static_cast<size_t>(i)] = r - 1 - k;
    }
  }
  // Thin outline: each row's run on the left reaches to just before the
  // boundary of the neighbouring row that is nearer to the top or bottom edge.
  for (int32_t i = 0; i < h; ++i) {
    size_t ui = static_cast<size_t>(i);
    int32_t d = std::min(i, h - 1 - i);
    if (d == 0) {
      s.LeftRunEnd[ui] = s.Right[ui];
      s.RightRunStart[ui] = s.Left[ui];
      continue;
    }
    size_t outer = static_cast<size_t>(i < h - 1 - i ? i - 1 : i + 1);
    s.LeftRunEnd[ui] = std::max(s.Left[ui], s.Left[outer] - 1);
    s.RightRunStart[ui] = std::min(s.Right[ui], s.Right[outer] + 1);
    if (s.LeftRunEnd[ui] >= s.RightRunStart[ui]) {
      s.LeftRunEnd[ui] = s.Right[ui];
      s.RightRunStart[ui] = s.Left[ui];
    }
  }
  return s;
}

}  // namespace plat::raster
