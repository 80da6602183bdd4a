// TRegion: banded pixel sets and the boolean operations on them.
#include "platform/gfx/Region.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/gfx/RasterPrivate.h"

namespace plat {

namespace {

// Regions are built row by row: a shape may span at most this many rows.
constexpr int64_t kMaxRegionRows = int64_t(1) << 24;

// Guards the per-row vectors built below against huge shapes; for example, a polygon from y = 0 to
// y = 20000000 throws EOutOfResources.
void CheckRows(int64_t top, int64_t bottom) {
  if (bottom - top > kMaxRegionRows)
    throw EOutOfResources("Region of " + std::to_string(bottom - top) + " rows is too large");
}

// Boolean operation on two sorted span lists.
std::vector<int32_t> CombineSpans(const std::vector<int32_t>* a, const std::vector<int32_t>* b, int mode) {
  // A missing list counts as empty, so a band present in only one region is combined with nothing.
  static const std::vector<int32_t> none;
  const std::vector<int32_t>& A = a ? *a : none;
  const std::vector<int32_t>& B = b ? *b : none;
  std::vector<int32_t> out;
  size_t ia = 0, ib = 0;
  bool inA = false, inB = false, inOut = false;
  // Sweeps the boundary x values of both sorted start/end lists (ends exclusive) in order. It
  // toggles each side's inside flag at its boundaries and emits a result boundary whenever the
  // combined state changes.
  while (ia < A.size() || ib < B.size()) {
    int32_t xa = ia < A.size() ? A[ia] : INT32_MAX;
    int32_t xb = ib < B.size() ? B[ib] : INT32_MAX;
    int32_t x = std::min(xa, xb);
    // When both lists have a boundary at the same x, both flags toggle in one step, so coinciding
    // edges produce a single change in the result.
    if (xa == x) {
      inA = !inA;
      ++ia;
    }
    if (xb == x) {
      inB = !inB;
      ++ib;
    }
    bool now = false;
    switch (mode) {
      case RGN_AND: now = inA && inB; break;
      case RGN_OR: now = inA || inB; break;
      case RGN_XOR: now = inA != inB; break;
      case RGN_DIFF: now = inA && !inB; break;
      // Any other mode keeps a unchanged.
      default: now = inA; break;
    }
    if (now != inOut) {
      // A span that would start and end at the same x is removed instead of emitted. Likewise, a
      // span that ends where the next one starts is joined to it; for example, [0,5) and [5,9)
      // become [0,9).
      if (!out.empty() && !now && out.back() == x) {
        out.pop_back();  // empty span
      } else if (now && !out.empty() && out.back() == x) {
        out.pop_back();  // touching spans merge
      } else {
        out.push_back(x);
      }
      inOut = now;
    }
  }
  return out;
}

}  // namespace

// An empty rectangle gives the empty region; any other gives one band with a single span.
TRegion::TRegion(const TRect& r) {
  if (!r.Empty()) fBands.push_back({r.Top, r.Bottom, {r.Left, r.Right}});
}

// Empty span lists and empty row ranges are skipped, so no band is ever empty. A band directly
// below one with identical spans extends that band instead of adding a new one.
void TRegion::AppendBand(int32_t top, int32_t bottom, std::vector<int32_t>&& spans) {
  if (spans.empty() || bottom <= top) return;
  if (!fBands.empty() && fBands.back().Bottom == top && fBands.back().Spans == spans) {
    fBands.back().Bottom = bottom;
    return;
  }
  fBands.push_back({top, bottom, std::move(spans)});
}

// Each input row is a flat list of x1, x2 pairs for one pixel row, counted from top. The pairs are
// sorted, and overlapping or touching ones are merged; for example, {5,8, 0,6} becomes {0,8}.
TRegion TRegion::FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows) {
  TRegion r;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Normalise each row through a union with nothing (sorts out overlaps).
    std::vector<int32_t> row = rows[i];
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Pairs with x2 <= x1 are dropped, and an odd trailing value is ignored.
    for (size_t k = 0; k + 1 < row.size(); k += 2)
      if (row[k + 1] > row[k]) pairs.push_back({row[k], row[k + 1]});
    std::sort(pairs.begin(), pairs.end());
    std::vector<int32_t> merged;
    for (auto& p : pairs) {
      if (!merged.empty() && p.first <= merged.back())
        merged.back() = std::max(merged.back(), p.second);
      else {
        merged.push_back(p.first);
        merged.push_back(p.second);
      }
    }
    int32_t y = top + static_cast<int32_t>(i);
    // Consecutive rows with identical spans merge into one band through AppendBand.
    r.AppendBand(y, y + 1, std::move(merged));
  }
  return r;
}

// Rasterises the polygon by sampling pixel centres into one span list per row, from the lowest to
// the highest vertex y, then builds bands from those lists. Fewer than three points give an empty
// region.
TRegion TRegion::FromPolygon(const TPoint* points, int count, int fillMode) {
  std::vector<raster::TPointF> pts;
  for (int i = 0; i < count; ++i) pts.push_back({double(points[i].X), double(points[i].Y)});
  if (pts.size() < 3) return {};
  int32_t minY = points[0].Y, maxY = points[0].Y;
  for (int i = 0; i < count; ++i) {
    minY = std::min(minY, points[i].Y);
    maxY = std::max(maxY, points[i].Y);
  }
  // The row count is checked in 64 bits before the row vectors are allocated.
  CheckRows(minY, int64_t(maxY) + 1);
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(maxY - minY + 1));
  // Only WINDING selects the nonzero rule; any other fill mode uses even-odd.
  raster::FillPolygon(pts, fillMode == WINDING, minY, maxY + 1, [&](int32_t y, int32_t x1, int32_t x2) {
    auto& row = rows[static_cast<size_t>(y - minY)];
    row.push_back(x1);
    row.push_back(x2);
  });
  return FromRows(minY, rows);
}

TRegion TRegion::FromRoundRect(const TRect& box, int32_t ew, int32_t eh) {
  TRect r = NormalizeRect(box);
  CheckRows(r.Top, r.Bottom);
  raster::TShapeRows s = raster::ShapeRows(r.Left, r.Top, r.Right, r.Bottom, ew, eh);
  std::vector<std::vector<int32_t>> rows;
  // ShapeRows gives the leftmost and rightmost covered pixel of each row, both inclusive; the +1
  // turns the right one into an exclusive span end.
  for (int32_t i = 0; i < s.Rows(); ++i) rows.push_back({s.Left[size_t(i)], s.Right[size_t(i)] + 1});
  return FromRows(r.Top, rows);
}

TRegion TRegion::FromEllipse(const TRect& box) {
  TRect r = NormalizeRect(box);
  // An ellipse is a round rectangle whose corner ellipse is the whole box.
  return FromRoundRect(r, r.Width(), r.Height());
}

// SIMPLEREGION means one band with one span, that is, a rectangle.
int TRegion::Kind() const {
  if (fBands.empty()) return NULLREGION;
  if (fBands.size() == 1 && fBands[0].Spans.size() == 2) return SIMPLEREGION;
  return COMPLEXREGION;
}

TRect TRegion::Bounds() const {
  if (fBands.empty()) return {};
  // Top and bottom come from the first and last bands, which are kept in order. Left and right are
  // the extremes of each band's first and last span.
  TRect b{INT32_MAX, fBands.front().Top, INT32_MIN, fBands.back().Bottom};
  for (const auto& band : fBands) {
    b.Left = std::min(b.Left, band.Spans.front());
    b.Right = std::max(b.Right, band.Spans.back());
  }
  return b;
}

const TRegion::Band* TRegion::BandAt(int32_t y) const {
  // Finds the first band with Bottom > y, then checks that y is not above that band's Top, so a y
  // in a gap between bands gives null.
  auto it = std::upper_bound(fBands.begin(), fBands.end(), y, [](int32_t v, const Band& b) { return v < b.Bottom; });
  if (it == fBands.end() || y < it->Top) return nullptr;
  return &*it;
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  const Band* b = BandAt(y);
  if (!b) return false;
  auto it = std::upper_bound(b->Spans.begin(), b->Spans.end(), x);
  // The count of span boundaries at or left of x is odd exactly when x is inside a span. For
  // example, with spans {2,5}, x = 4 has one boundary (inside) and x = 5 has two (outside, since
  // ends are exclusive).
  return ((it - b->Spans.begin()) & 1) == 1;
}

// Returns true as soon as one span overlaps the rectangle with positive area; edges that only
// touch do not count.
bool TRegion::Intersects(const TRect& r) const {
  if (r.Empty()) return false;
  for (const auto& band : fBands) {
    if (band.Bottom <= r.Top || band.Top >= r.Bottom) continue;
    for (size_t i = 0; i + 1 < band.Spans.size(); i += 2)
      if (band.Spans[i] < r.Right && band.Spans[i + 1] > r.Left) return true;
  }
  return false;
}

// Shifts every band top, band bottom and span boundary by the given amounts.
void TRegion::Offset(int32_t dx, int32_t dy) {
  for (auto& band : fBands) {
    band.Top += dy;
    band.Bottom += dy;
    for (auto& x : band.Spans) x += dx;
  }
}

// A mode outside RGN_AND..RGN_COPY returns ERROR_REGION and leaves the region unchanged. Otherwise
// the code splits y at every band top and bottom of both inputs, combines the spans of each slice
// and rebuilds this region at the end, so a or b may be this region itself.
int TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return ERROR_REGION;
  if (mode == RGN_COPY) {
    // Copying a region onto itself is skipped.
    if (this != &a) fBands = a.fBands;
    return Kind();
  }
  std::vector<int32_t> ys;
  for (const auto& band : a.fBands) {
    ys.push_back(band.Top);
    ys.push_back(band.Bottom);
  }
  for (const auto& band : b.fBands) {
    ys.push_back(band.Top);
    ys.push_back(band.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TRegion result;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    int32_t y0 = ys[i], y1 = ys[i + 1];
    while (ia < a.fBands.size() && a.fBands[ia].Bottom <= y0) ++ia;
    while (ib < b.fBands.size() && b.fBands[ib].Bottom <= y0) ++ib;
    const std::vector<int32_t>* sa = ia < a.fBands.size() && a.fBands[ia].Top <= y0 ? &a.fBands[ia].Spans : nullptr;
    const std::vector<int32_t>* sb = ib < b.fBands.size() && b.fBands[ib].Top <= y0 ? &b.fBands[ib].Spans : nullptr;
    // Slices that neither region covers are gaps and produce no band.
    if (!sa && !sb) continue;
    result.AppendBand(y0, y1, CombineSpans(sa, sb, mode));
  }
  fBands = std::move(result.fBands);
  return Kind();
}

// Produces one rectangle per span, band by band from the top.
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const auto& band : fBands)
    for (size_t i = 0; i + 1 < band.Spans.size(); i += 2)
      out.push_back({band.Spans[i], band.Top, band.Spans[i + 1], band.Bottom});
  return out;
}

TRegion CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRegion(NormalizeRect({left, top, right, bottom}));
}
TRegion CreateRectRgnIndirect(const TRect& r) { return TRegion(NormalizeRect(r)); }
TRegion CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  return TRegion::FromPolygon(points, count, fillMode);
}
TRegion CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRegion::FromEllipse({left, top, right, bottom});
}
TRegion CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
  return TRegion::FromRoundRect({left, top, right, bottom}, w, h);
}
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode) { return dest.Combine(a, b, mode); }
bool PtInRegion(const TRegion& rgn, int32_t x, int32_t y) { return rgn.Contains(x, y); }
bool RectInRegion(const TRegion& rgn, const TRect& r) { return rgn.Intersects(r); }
// Like the other wrappers, returns the region kind along with the result.
int GetRgnBox(const TRegion& rgn, TRect& box) {
  box = rgn.Bounds();
  return rgn.Kind();
}
int OffsetRgn(TRegion& rgn, int32_t dx, int32_t dy) {
  rgn.Offset(dx, dy);
  return rgn.Kind();
}
bool EqualRgn(const TRegion& a, const TRegion& b) { return a == b; }

}  // namespace plat
