// TCanvas lines and shapes: pens (cosmetic dashes, wide pens with round
// ends), lines and polylines, fills with solid, hatched and pattern brushes,
// rectangles, polygons, ellipses, rounded rectangles, arcs, pies, chords and
// flood fill. Device state, clipping and recording live in Canvas.cpp.
#include <algorithm>
#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/RasterPrivate.h"

namespace plat {

namespace {

// Cosmetic dash patterns: on, off, on, off ... in pixels.
struct TDash {
  // Number of leading Len entries in use; entries alternate on, off, on, off, starting with an
  // "on" run.
  int Count;
  int Len[6];
  // Period of the pattern and the sum of the used Len entries; DashOn wraps positions by it, e.g.
  // the dash row repeats every 18 + 6 = 24 pixels.
  int Total;
};
// Looked up as kDashes[style], so the rows must stay in the order of the pen style values.
constexpr TDash kDashes[] = {
    {0, {}, 0},                   // solid
    {2, {18, 6}, 24},             // dash
    {2, {3, 3}, 6},               // dot
    {4, {9, 6, 3, 6}, 24},        // dash-dot
    {6, {9, 3, 3, 3, 3, 3}, 24},  // dash-dot-dot
};

// Whether position `pos` of a dash pattern is "on".
bool DashOn(const TDash& d, int32_t pos) {
  // PosMod keeps p in [0, Total) even for negative positions, e.g. dash-dot with pos 30 gives 30
  // mod 24 = 6, inside the first 9-pixel run, so it is on.
  int32_t p = PosMod(pos, d.Total);
  // Walks the runs, subtracting each length until p falls inside one; even run indices are on.
  // Dash-dot with p = 12: 12 >= 9 leaves 3, which is below 6 in run 1, so it is off.
  for (int i = 0; i < d.Count; ++i) {
    if (p < d.Len[i]) return (i & 1) == 0;
    p -= d.Len[i];
  }
  // Reached only when p is not below the sum of the used lengths; such positions count as on.
  return true;
}

// The six classic hatches: one byte per row, bit 7 = leftmost pixel.
constexpr uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal "/"
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// Calls plot(x, y) for each pixel of the line from (x0, y0) towards (x1, y1);
// the end point is included only when `last` is set.
template <class Plot>
void Bresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool last, Plot&& plot) {
  // 64-bit differences so that endpoints far apart in int32 range cannot overflow.
  int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
  int32_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  int32_t x = x0, y = y0;
  // X-major lines plot one pixel per column, y-major lines one per row.
  if (dx >= dy) {
    int64_t e = 2 * dy - dx;
    // dx pixels, or dx + 1 with the end point. From (0,0) to (4,2) without `last` this plots x =
    // 0..3.
    int64_t n = dx + (last ? 1 : 0);
    for (int64_t i = 0; i < n; ++i) {
      plot(x, y);
      // On a tie (e == 0) the minor step is taken only when moving in the positive direction, so
      // the pixel choice depends on direction. (0,0)->(4,2) plots (0,0),(1,1),(2,1),(3,2); the
      // reverse walk from (4,2) plots (4,2),(3,2),(2,1),(1,1).
      if (e > 0 || (e == 0 && sx > 0 && dy != 0)) {
        y += sy;
        e -= 2 * dx;
      }
      e += 2 * dy;
      x += sx;
    }
  } else {
    // Mirror of the x-major branch with the roles of x and y swapped.
    int64_t e = 2 * dx - dy;
    int64_t n = dy + (last ? 1 : 0);
    for (int64_t i = 0; i < n; ++i) {
      plot(x, y);
      if (e > 0 || (e == 0 && sy > 0 && dx != 0)) {
        x += sx;
        e -= 2 * dy;
      }
      e += 2 * dx;
      y += sy;
    }
  }
}

// Region covered by a wide pen along a segment (round ends), device coordinates.
void AddCapsule(std::vector<raster::TPointF>& poly, double x0, double y0, double x1, double y1, double r) {
  // Cleared first so one buffer can be reused for each segment.
  poly.clear();
  double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  // A zero-length segment keeps angle 0, and the two half circles then form a full circle around
  // the point.
  double a = len > 0 ? std::atan2(dy, dx) : 0.0;
  // At least 8 steps per half circle, more for wide pens: r = 5 gives 10 steps, so 11 points per
  // half.
  const int steps = std::max(8, static_cast<int>(r * 2));
  // Half circle around the start point, from a + 90° to a + 270°, facing away from the end point.
  for (int i = 0; i <= steps; ++i) {
    double t = a + M_PI / 2 + M_PI * i / steps;
    poly.push_back({x0 + r * std::cos(t), y0 + r * std::sin(t)});
  }
  // Half circle around the end point, from a - 90° to a + 90°; the closing edges between the
  // halves are the straight sides of the stroke.
  for (int i = 0; i <= steps; ++i) {
    double t = a - M_PI / 2 + M_PI * i / steps;
    poly.push_back({x1 + r * std::cos(t), y1 + r * std::sin(t)});
  }
}

// Horizontal spans collected per row, stored relative to Top as [x1, x2) pairs, then turned into a
// region.
struct TRowSet {
  int32_t Top = 0;
  std::vector<std::vector<int32_t>> Rows;
  void Add(int32_t y, int32_t x1, int32_t x2) {
    // Empty or inverted spans are dropped, so a span clamped entirely outside the clip adds
    // nothing.
    if (x2 <= x1) return;
    if (Rows.empty()) Top = y;
    // A row above the current Top prepends empty rows: with Top = 10 and y = 7, three rows are
    // inserted and Top becomes 7.
    if (y < Top) {
      Rows.insert(Rows.begin(), static_cast<size_t>(Top - y), {});
      Top = y;
    }
    size_t i = static_cast<size_t>(y - Top);
    if (i >= Rows.size()) Rows.resize(i + 1);
    // Spans are appended in arrival order and are neither sorted nor merged here.
    Rows[i].push_back(x1);
    Rows[i].push_back(x2);
  }
  TRegion Region() const { return TRegion::FromRows(Top, Rows); }
};

}  // namespace

// --- Lines -------------------------------------------------------------------

namespace {

// Draws one segment with the current pen (device coordinates) and carries
// the style position.
void PenSegment(TCanvasPainter& p, const TPen& pen, int bkMode, uint32_t bkPix, int32_t x0, int32_t y0, int32_t x1,
                int32_t y1, int32_t& stylePos) {
  // A clear pen draws nothing and leaves stylePos unchanged.
  if (pen.Style() == psClear) return;
  uint32_t pix = p.Pix(pen.Color());
  int mode = pen.Mode();
  // Widths 0 and 1 both take the one-pixel path.
  if (pen.Width() <= 1) {
    int style = pen.Style();
    if (style == psSolid || style == psInsideFrame) {
      // The end pixel is excluded in both directions: x0 = 5, x1 = 2 covers [3, 6), pixels 3, 4
      // and 5.
      if (y0 == y1 && x0 != x1) {  // horizontal fast path
        if (x1 > x0)
          p.PenSpan(y0, x0, x1, pix, mode);
        else
          p.PenSpan(y0, x1 + 1, x0 + 1, pix, mode);
        return;
      }
      // Lines inside a rectangular clip are drawn without per-pixel tests.
      const TRect& cr = p.ClipBox();
      // Both endpoints inside the clip rectangle imply every pixel of the line is inside it,
      // because a Bresenham line stays within its endpoints' bounding box.
      if (p.ClipIsRect() && std::min(x0, x1) >= cr.Left && std::max(x0, x1) < cr.Right && std::min(y0, y1) >= cr.Top &&
          std::max(y0, y1) < cr.Bottom) {
        uint32_t* base = p.S->Data();
        // Stride is used as a count of uint32_t elements per row, so y * stride + x addresses a
        // pixel.
        int64_t stride = p.S->Stride();
        if (mode == pmCopy) {
          // The same steps as Bresenham(), walking a pointer.
          int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
          // A y step moves the pointer by a whole row, hence ±stride.
          int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? stride : -stride;
          bool xMajor = dx >= dy;
          int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
          int64_t stepMajor = xMajor ? sx : sy, stepMinor = xMajor ? sy : sx;
          // Reproduces Bresenham's tie rule; threshold -1 turns `e > threshold` into `e >= 0` when
          // ties step the minor axis.
          bool tieSteps = xMajor ? (x1 >= x0 && dy != 0) : (y1 >= y0 && dx != 0);
          int64_t threshold = tieSteps ? -1 : 0, e = 2 * minor - major;
          uint32_t* ptr = base + y0 * stride + x0;
          // Branch-free steps: the minor step of a short line of any slope
          // is not predictable, and a mispredicted branch costs more than
          // the masked additions.
          const int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
          // major pixels, end excluded, matching Bresenham() with last == false.
          for (int64_t i = 0; i < major; ++i) {
            *ptr = pix;
            // Mask is all ones when a minor step is due and zero otherwise.
            int64_t step = -static_cast<int64_t>(e > threshold);  // all ones or zero
            ptr += (stepMinor & step) + stepMajor;
            // Same update as Bresenham(): add 2·minor and subtract 2·major only on a minor step.
            e += twoMinor - (twoMajor & step);
          }
        } else
          Bresenham(x0, y0, x1, y1, false, [&](int32_t x, int32_t y) {
            // Modes other than copy combine with the current destination pixel.
            uint32_t& d = base[y * stride + x];
            d = ApplyRop2(mode, pix, d);
          });
        return;
      }
      // Non-rectangular clip or a line leaving the clip rectangle: each pixel is tested by
      // PenPixel.
      Bresenham(x0, y0, x1, y1, false, [&](int32_t x, int32_t y) { p.PenPixel(x, y, pix, mode); });
      return;
    }
    // Dashed and dotted thin pens.
    const TDash& d = kDashes[style];
    Bresenham(x0, y0, x1, y1, false, [&](int32_t x, int32_t y) {
      if (DashOn(d, stylePos))
        p.PenPixel(x, y, pix, mode);
      else if (bkMode == OPAQUE)
        p.PenPixel(x, y, bkPix, mode);
      // Counts every pixel, on or off; being a reference, it carries the pattern into the next
      // segment or LineTo.
      ++stylePos;
    });
    return;
  }
  // Wide pens: round-ended stroke.
  std::vector<raster::TPointF> poly;
  // Radius is half the width, e.g. width 3 gives 1.5.
  double r = pen.Width() / 2.0;
  // The +0.5 centres the stroke on pixel centres.
  AddCapsule(poly, x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5, r);
  TRowSet rows;
  // Only rows inside the clip rectangle are scanned, and each span is clamped to its sides.
  raster::FillPolygon(poly, true, p.ClipBox().Top, p.ClipBox().Bottom, [&](int32_t y, int32_t a, int32_t b) {
    rows.Add(y, std::max(a, p.ClipBox().Left), std::min(b, p.ClipBox().Right));
  });
  p.PaintRegion(rows.Region(), pix, mode);
}

// The pixels a thin line adds to an outline (end excluded).
void CollectSegment(TRowSet& rows, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TRect& clip) {
  // The end point is excluded, so around a closed outline each vertex comes once, from the segment
  // that starts there.
  Bresenham(x0, y0, x1, y1, false, [&](int32_t x, int32_t y) {
    if (PtInRect(clip, {x, y})) rows.Add(y, x, x + 1);
  });
}

// Union of round-ended strokes over all segments, with logical points shifted by org. An open
// outline of one point has no segment and yields an empty region.
TRegion WideOutline(const TPoint* pts, int count, bool closed, int32_t width, TPoint org, const TRect& clip) {
  TRowSet rows;
  std::vector<raster::TPointF> poly;
  double r = width / 2.0;
  int segs = closed ? count : count - 1;
  for (int i = 0; i < segs; ++i) {
    const TPoint& a = pts[i];
    // The modulo wraps the closing segment back to the first point.
    const TPoint& b = pts[(i + 1) % count];
    AddCapsule(poly, a.X + org.X + 0.5, a.Y + org.Y + 0.5, b.X + org.X + 0.5, b.Y + org.Y + 0.5, r);
    raster::FillPolygon(poly, true, clip.Top, clip.Bottom, [&](int32_t y, int32_t x1, int32_t x2) {
      rows.Add(y, std::max(x1, clip.Left), std::min(x2, clip.Right));
    });
  }
  return rows.Region();
}

}  // namespace

void TCanvas::MoveTo(int32_t x, int32_t y) {
  if (Recording()) {
    TCanvasCall call = MakeCall(coMoveTo);
    call.Args = {x, y};
    Emit(std::move(call));
  }
  // Kept in logical coordinates; drawing calls add fOrigin.
  fPenPos = {x, y};
  // A new path restarts the dash pattern.
  fStylePos = 0;
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coLineTo);
    call.Args = {x, y};
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  // Solid pens never read the background pixel in PenSegment, so its lookup is skipped for them.
  if (p.Active())
    PenSegment(p, *fPen, fBkMode, fPen->Style() == psSolid ? 0 : p.Pix(fBkColor), fPenPos.X + fOrigin.X,
               fPenPos.Y + fOrigin.Y, x + fOrigin.X, y + fOrigin.Y, fStylePos);
  // The pen position advances even when nothing could be painted.
  fPenPos = {x, y};
  scope.Done();
}

void TCanvas::Polyline(const TPoint* points, int count) {
  // Returns before the scope, so an empty call fires no change events and is not recorded.
  if (count <= 0) return;
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coPolyline);
    call.Points.assign(points, points + count);
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    // Wide pens paint the whole polyline as one region; the pen style is not applied to them.
    if (fPen->Width() > 1 && fPen->Style() != psClear) {
      p.PaintRegion(WideOutline(points, count, false, fPen->Width(), fOrigin, fClipRect), p.Pix(fPen->Color()),
                    fPen->Mode());
    } else {
      // The dash position starts at 0 for each call and runs across segments. Segments exclude
      // their ends, so inner vertices are drawn once and the last point not at all.
      int32_t style = 0;
      uint32_t bk = p.Pix(fBkColor);
      for (int i = 0; i + 1 < count; ++i)
        PenSegment(p, *fPen, fBkMode, bk, points[i].X + fOrigin.X, points[i].Y + fOrigin.Y, points[i + 1].X + fOrigin.X,
                   points[i + 1].Y + fOrigin.Y, style);
    }
  }
  scope.Done();
}

// --- Brush -------------------------------------------------------------------

TBrushPaint TCanvasPainter::CurrentBrush() const {
  const TBrush& brush = *C.fBrush;
  TBrushPaint b;
  // At() subtracts this origin, which anchors hatch and pattern tiles.
  b.Org = C.fBrushOrigin;
  b.Bk = Pix(C.fBkColor);
  b.Text = Pix(C.fTextColor);
  b.Opaque = C.fBkMode == OPAQUE;
  // A pattern surface takes precedence over the brush style and colour.
  if (brush.Pattern()) {
    b.Kind = TBrushPaint::kPattern;
    b.Pat = brush.Pattern().get();
    // Monochrome patterns are recoloured in At(): black becomes the text colour, anything else the
    // background colour.
    b.PatMono = b.Pat->Monochrome();
    return b;
  }
  b.Color = Pix(brush.Color());
  switch (brush.Style()) {
    case bsSolid: b.Kind = TBrushPaint::kSolid; break;
    case bsClear: b.Kind = TBrushPaint::kNone; break;
    default:
      b.Kind = TBrushPaint::kHatch;
      // Relies on the hatch styles following bsHorizontal in the same order as kHatches.
      b.Hatch = kHatches[brush.Style() - bsHorizontal];
      break;
  }
  return b;
}

// --- Shapes ------------------------------------------------------------------

void TCanvas::FillRect(const TRect& rect) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coFillRect);
    call.Rect = rect;
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active() && !rect.Empty()) {
    TBrushPaint b = p.CurrentBrush();
    TRect d = rect;
    OffsetRect(d, fOrigin.X, fOrigin.Y);
    // Solid brush in a rectangular clip: a single surface fill of the intersection, with no
    // per-row clipping.
    if (fClipIsRect && b.Kind == TBrushPaint::kSolid) {
      TRect c;
      if (IntersectRect(c, d, fClipRect)) fSurface->Fill(c, b.Color);
    } else {
      // Rows outside fClipRect are skipped; BrushSpan handles horizontal and band clipping.
      int32_t top = std::max(d.Top, fClipRect.Top), bottom = std::min(d.Bottom, fClipRect.Bottom);
      for (int32_t y = top; y < bottom; ++y) p.BrushSpan(b, y, d.Left, d.Right, pmCopy);
    }
  }
  scope.Done();
}

void TCanvas::FrameRect(const TRect& rect) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coFrameRect);
    call.Rect = rect;
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active() && !rect.Empty()) {
    TBrushPaint b = p.CurrentBrush();
    TRect d = rect;
    OffsetRect(d, fOrigin.X, fOrigin.Y);
    // The top row is not checked against the clip here; ForClip discards it when outside.
    p.BrushSpan(b, d.Top, d.Left, d.Right, pmCopy);
    // Bottom row only when the height exceeds 1, so a one-row frame is not painted twice.
    if (d.Bottom - 1 > d.Top) p.BrushSpan(b, d.Bottom - 1, d.Left, d.Right, pmCopy);
    // Side pixels run between the top and bottom rows only.
    for (int32_t y = std::max(d.Top + 1, fClipRect.Top); y < std::min(d.Bottom - 1, fClipRect.Bottom); ++y) {
      p.BrushSpan(b, y, d.Left, d.Left + 1, pmCopy);
      if (d.Right - 1 > d.Left) p.BrushSpan(b, y, d.Right - 1, d.Right, pmCopy);
    }
  }
  scope.Done();
}

void TCanvas::InvertRect(const TRect& rect) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coInvertRect);
    call.Rect = rect;
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active() && !rect.Empty()) {
    TRect d = rect;
    OffsetRect(d, fOrigin.X, fOrigin.Y);
    for (int32_t y = std::max(d.Top, fClipRect.Top); y < std::min(d.Bottom, fClipRect.Bottom); ++y)
      p.PenSpan(y, d.Left, d.Right, 0, pmNot);
  }
  scope.Done();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coDrawFocusRect);
    call.Rect = rect;
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active() && !rect.Empty()) {
    TRect d = rect;
    OffsetRect(d, fOrigin.X, fOrigin.Y);
    // The pixels are XORed with the background colour on even (x + y) and with the text colour on
    // odd, giving a dotted frame that a second identical call removes.
    uint32_t on = p.Pix(fBkColor), off = p.Pix(fTextColor);
    auto dot = [&](int32_t x, int32_t y) {
      if (!p.Visible(x, y)) return;
      // Writes straight to the surface; Visible() supplies the clip test that PenPixel would.
      fSurface->Row(y)[x] ^= ((x + y) & 1) == 0 ? on : off;
    };
    for (int32_t x = std::max(d.Left, fClipRect.Left); x < std::min(d.Right, fClipRect.Right); ++x) {
      dot(x, d.Top);
      // Skipped for a one-row rect, where a second XOR would erase the top row.
      if (d.Bottom - 1 > d.Top) dot(x, d.Bottom - 1);
    }
    // The sides exclude the corner rows so no pixel is toggled twice.
    for (int32_t y = std::max(d.Top + 1, fClipRect.Top); y < std::min(d.Bottom - 1, fClipRect.Bottom); ++y) {
      dot(d.Left, y);
      if (d.Right - 1 > d.Left) dot(d.Right - 1, y);
    }
  }
  scope.Done();
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coRectangle);
    call.Args = {x1, y1, x2, y2};
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  // Normalised so either corner order works; right and bottom are exclusive.
  TRect r = NormalizeRect({x1, y1, x2, y2});
  OffsetRect(r, fOrigin.X, fOrigin.Y);
  if (p.Active() && !r.Empty()) {
    int mode = fPen->Mode();
    TBrushPaint b = p.CurrentBrush();
    int32_t w = fPen->Width();
    if (fPen->Style() == psClear) {
      // Without a pen, the brush covers one pixel less on the right and bottom: (0,0,10,10) fills
      // columns and rows 0..8.
      for (int32_t y = std::max(r.Top, fClipRect.Top); y < std::min(r.Bottom - 1, fClipRect.Bottom); ++y)
        p.BrushSpan(b, y, r.Left, r.Right - 1, mode);
    } else if (w <= 1) {
      // Thin pen: the brush fills inside the one-pixel border.
      for (int32_t y = std::max(r.Top + 1, fClipRect.Top); y < std::min(r.Bottom - 1, fClipRect.Bottom); ++y)
        p.BrushSpan(b, y, r.Left + 1, r.Right - 1, mode);
      // A box this thin has no interior. Drawn as four segments, a one-row box would get its row
      // from both the top and bottom segments, so the pen colour is spanned over the whole box
      // once instead; the dash style is not applied.
      if (r.Width() <= 2 || r.Height() <= 2) {
        // Degenerate boxes: the outline covers everything once.
        for (int32_t y = std::max(r.Top, fClipRect.Top); y < std::min(r.Bottom, fClipRect.Bottom); ++y)
          p.PenSpan(y, r.Left, r.Right, p.Pix(fPen->Color()), mode);
      } else {
        // One dash position across the four sides keeps dashes continuous at the corners; each
        // segment excludes its end, so each corner is drawn once.
        int32_t style = 0;
        uint32_t bk = p.Pix(fBkColor);
        TPoint c[5] = {{r.Left, r.Top},
                       {r.Right - 1, r.Top},
                       {r.Right - 1, r.Bottom - 1},
                       {r.Left, r.Bottom - 1},
                       {r.Left, r.Top}};
        for (int i = 0; i < 4; ++i) PenSegment(p, *fPen, fBkMode, bk, c[i].X, c[i].Y, c[i + 1].X, c[i + 1].Y, style);
      }
    } else {
      TRect outer = r;
      // Except for inside-frame pens, the pen is centred on the edge. A 10-wide box with w = 3
      // grows by 1 per side to 12; inner shrinks by 3 per side to 6, leaving a 3-pixel ring.
      if (fPen->Style() != psInsideFrame) InflateRect(outer, (w - 1) / 2, (w - 1) / 2);
      TRect inner = outer;
      InflateRect(inner, -w, -w);
      TRegion ring(outer);
      // With no inner part the ring is the whole outer box.
      if (!inner.Empty()) ring.Combine(ring, TRegion(inner), RGN_DIFF);
      if (!inner.Empty())
        for (int32_t y = std::max(inner.Top, fClipRect.Top); y < std::min(inner.Bottom, fClipRect.Bottom); ++y)
          p.BrushSpan(b, y, inner.Left, inner.Right, mode);
      // Wide outlines ignore the dash style.
      p.PaintRegion(ring, p.Pix(fPen->Color()), mode);
    }
  }
  scope.Done();
}

void TCanvas::Polygon(const TPoint* points, int count) {
  if (count <= 0) return;
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coPolygon);
    call.Points.assign(points, points + count);
    call.Flags = static_cast<uint32_t>(fPolyFillMode);
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    int mode = fPen->Mode();
    std::vector<raster::TPointF> pts;
    // Converted to device coordinates as doubles for the scan converter.
    for (int i = 0; i < count; ++i) pts.push_back({double(points[i].X + fOrigin.X), double(points[i].Y + fOrigin.Y)});
    TRowSet fill;
    // Winding or alternate filling, chosen by the canvas's poly fill mode.
    raster::FillPolygon(pts, fPolyFillMode == WINDING, fClipRect.Top, fClipRect.Bottom,
                        [&](int32_t y, int32_t a, int32_t b) { fill.Add(y, a, b); });
    TRegion interior = fill.Region();
    bool pen = fPen->Style() != psClear;
    TRegion outline;
    if (pen) {
      if (fPen->Width() > 1) {
        outline = WideOutline(points, count, true, fPen->Width(), fOrigin, fClipRect);
      } else {
        TRowSet rows;
        for (int i = 0; i < count; ++i) {
          const TPoint& a = points[i];
          const TPoint& b = points[(i + 1) % count];
          CollectSegment(rows, a.X + fOrigin.X, a.Y + fOrigin.Y, b.X + fOrigin.X, b.Y + fOrigin.Y, fClipRect);
        }
        outline = rows.Region();
      }
      // Pen pixels are removed from the brush area so no pixel gets two operations under a
      // non-copy mode.
      interior.Combine(interior, outline, RGN_DIFF);
    }
    // The brush uses the pen mode here, unlike FillRect.
    p.BrushRegion(p.CurrentBrush(), interior, mode);
    if (pen) {
      // Wide, solid and inside-frame outlines are painted as one region; dashed ones are walked
      // edge by edge with one running dash position. Their gaps in transparent mode keep the
      // destination, since the brush was kept off the outline.
      if (fPen->Width() > 1 || fPen->Style() == psSolid || fPen->Style() == psInsideFrame) {
        p.PaintRegion(outline, p.Pix(fPen->Color()), mode);
      } else {
        int32_t style = 0;
        uint32_t bk = p.Pix(fBkColor);
        for (int i = 0; i < count; ++i) {
          const TPoint& a = points[i];
          const TPoint& b = points[(i + 1) % count];
          PenSegment(p, *fPen, fBkMode, bk, a.X + fOrigin.X, a.Y + fOrigin.Y, b.X + fOrigin.X, b.Y + fOrigin.Y, style);
        }
      }
    }
  }
  scope.Done();
}

// Ellipses, rounded rectangles, arcs, pies and chords (kind 0 ellipse,
// 1 round rect, 2 arc, 3 pie, 4 chord); coordinates logical.
void TCanvas::ShapeOutline(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                           int32_t y4, int32_t ew, int32_t eh) {
  TCanvasPainter p(*this);
  if (!p.Active()) return;
  TRect box = NormalizeRect({x1, y1, x2, y2});
  OffsetRect(box, fOrigin.X, fOrigin.Y);
  // Checked after normalising, so reversed corners still draw.
  if (box.Empty()) return;
  x3 += fOrigin.X;
  y3 += fOrigin.Y;
  x4 += fOrigin.X;
  y4 += fOrigin.Y;
  bool pen = fPen->Style() != psClear;
  int32_t w = fPen->Width();
  // Ellipses, arcs, pies and chords use the full box as corner size, which makes ShapeRows trace
  // an ellipse; only round rects keep ew and eh.
  if (kind == 0) {
    ew = box.Width();
    eh = box.Height();
  } else if (kind >= 2) {
    ew = box.Width();
    eh = box.Height();
  }
  // Negative corner sizes count by magnitude.
  ew = std::abs(ew);
  eh = std::abs(eh);
  TRowSet outlineRows, interiorRows;
  // Interior and outline for the box.
  // Rows outside the clip (plus one for the outline's neighbours) are skipped.
  int32_t rowFrom = fClipRect.Top - 1, rowTo = fClipRect.Bottom + 1;
  auto shape = [&](const TRect& b, int32_t sw, int32_t sh) {
    return raster::ShapeRows(b.Left, b.Top, b.Right, b.Bottom, sw, sh, rowFrom, rowTo);
  };
  if (!pen) {
    TRect b = box;
    // Without a pen, shapes other than arcs lose one pixel on the right and bottom, like
    // Rectangle, and the corner size is clamped to that box.
    if (kind != 2) {
      b.Right -= 1;
      b.Bottom -= 1;
    }
    auto s = shape(b, std::min(ew, b.Width()), std::min(eh, b.Height()));
    // ShapeRows gives inclusive Left and Right per row, hence the + 1.
    for (int32_t i = 0; i < s.Rows(); ++i) interiorRows.Add(s.Top + i, s.Left[size_t(i)], s.Right[size_t(i)] + 1);
  } else if (w <= 1) {
    auto s = shape(box, ew, eh);
    for (int32_t i = 0; i < s.Rows(); ++i) {
      size_t u = size_t(i);
      int32_t y = s.Top + i;
      // A row whose left run reaches Right is outline throughout, as on the top and bottom rows.
      if (s.LeftRunEnd[u] >= s.Right[u]) {
        outlineRows.Add(y, s.Left[u], s.Right[u] + 1);
      } else {
        outlineRows.Add(y, s.Left[u], s.LeftRunEnd[u] + 1);
        outlineRows.Add(y, s.RightRunStart[u], s.Right[u] + 1);
        // Between the two runs lies the interior.
        interiorRows.Add(y, s.LeftRunEnd[u] + 1, s.RightRunStart[u]);
      }
    }
  } else {
    TRect outer = box;
    if (fPen->Style() != psInsideFrame) InflateRect(outer, (w - 1) / 2, (w - 1) / 2);
    TRect inner = outer;
    InflateRect(inner, -w, -w);
    // Corner sizes grow with the box: w = 5 centred gives outer 2 larger per side, so grow = 4.
    int32_t grow = outer.Width() - box.Width();
    auto so = shape(outer, ew + grow, eh + grow);
    // Inner corners shrink by 2·w, never below 0.
    auto si = shape(inner, std::max(0, ew + grow - 2 * w), std::max(0, eh + grow - 2 * w));
    for (int32_t i = 0; i < so.Rows(); ++i) {
      int32_t y = so.Top + i;
      int32_t k = y - si.Top;
      // Rows crossed by the inner shape split into two outline parts with interior between; others
      // are outline throughout.
      if (!inner.Empty() && k >= 0 && k < si.Rows()) {
        size_t uk = size_t(k);
        outlineRows.Add(y, so.Left[size_t(i)], si.Left[uk]);
        outlineRows.Add(y, si.Right[uk] + 1, so.Right[size_t(i)] + 1);
        interiorRows.Add(y, si.Left[uk], si.Right[uk] + 1);
      } else {
        outlineRows.Add(y, so.Left[size_t(i)], so.Right[size_t(i)] + 1);
      }
    }
  }
  TRegion outline = outlineRows.Region();
  TRegion interior = interiorRows.Region();
  // Limited to the clip rectangle here; BrushSpan and PenSpan clip to bands later.
  TRegion clipBox(fClipRect);
  outline.Combine(outline, clipBox, RGN_AND);
  interior.Combine(interior, clipBox, RGN_AND);
  if (kind >= 2) {
    // Angular selection, counter-clockwise on screen from the start radial.
    double cx = (box.Left + box.Right - 1) / 2.0, cy = (box.Top + box.Bottom - 1) / 2.0;
    double sa = std::atan2(cy - y3, x3 - cx), ea = std::atan2(cy - y4, x4 - cx);
    // Span from start to end in [0, 2π): start 0 and end π/2 give π/2.
    double span = std::fmod(ea - sa + 4 * M_PI, 2 * M_PI);
    // Coinciding radials select a full turn.
    if (span <= 1e-12) span = 2 * M_PI;
    auto inArc = [&](int32_t x, int32_t y) {
      if (x == cx && y == cy) return true;
      double a = std::atan2(cy - y, x - cx);
      double d = std::fmod(a - sa + 4 * M_PI, 2 * M_PI);
      return d <= span + 1e-9;
    };
    // Radii of at least 0.5 keep the divisions defined for one-pixel boxes.
    double rx = std::max(0.5, (box.Width() - 1) / 2.0), ry = std::max(0.5, (box.Height() - 1) / 2.0);
    // Projects a point onto the ellipse along the ray from the centre and rounds. Box 0..11 has cx
    // = 5, rx = 5; (20, 5) gives len 3 and maps to (10, 5).
    auto onEllipse = [&](double px, double py) {
      double ux = px - cx, uy = py - cy;
      double len = std::hypot(ux / rx, uy / ry);
      if (len == 0) return TPoint{static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))};
      return TPoint{static_cast<int32_t>(std::lround(cx + ux / len)), static_cast<int32_t>(std::lround(cy + uy / len))};
    };
    TPoint ps = onEllipse(x3, y3), pe = onEllipse(x4, y4);
    // Filters a region pixel by pixel, rebuilding it from single-pixel spans.
    auto select = [](const TRegion& rgn, auto&& keep) {
      TRowSet rows;
      for (const auto& band : rgn.Bands())
        for (int32_t y = band.Top; y < band.Bottom; ++y)
          for (size_t i = 0; i + 1 < band.Spans.size(); i += 2)
            for (int32_t x = band.Spans[i]; x < band.Spans[i + 1]; ++x)
              if (keep(x, y)) rows.Add(y, x, x + 1);
      return rows.Region();
    };
    outline = select(outline, inArc);
    if (kind == 2) {
      // An arc has no interior.
      interior = TRegion();
    } else {
      TRowSet lines;
      TPoint c{static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))};
      auto addLine = [&](TPoint a, TPoint b) {
        // `last` is set, so both endpoints of each radius or chord line are included.
        Bresenham(a.X, a.Y, b.X, b.Y, true, [&](int32_t x, int32_t y) {
          if (PtInRect(fClipRect, {x, y})) lines.Add(y, x, x + 1);
        });
      };
      if (kind == 3) {
        addLine(c, ps);
        addLine(c, pe);
        // A pie keeps the interior inside the angular range.
        interior = select(interior, inArc);
      } else {
        addLine(ps, pe);
        double dx = pe.X - ps.X, dy = pe.Y - ps.Y;
        bool full = span >= 2 * M_PI - 1e-9;
        // With start (10,5) and end (5,0), dx = dy = -5; (9,1) gives cross 20 - 5 = 15 and is
        // kept, the centre (5,5) gives -25 and is dropped.
        interior = select(interior, [&](int32_t x, int32_t y) {
          if (full) return true;
          // Screen coordinates: the arc side of the chord from start to end.
          double cross = dx * (y - ps.Y) - dy * (x - ps.X);
          return cross >= 0;
        });
      }
      // Pies always get their radii; chords get the chord line only when not a full turn.
      if (pen && (kind == 3 || span < 2 * M_PI - 1e-9)) outline.Combine(outline, lines.Region(), RGN_OR);
    }
  }
  int mode = fPen->Mode();
  interior.Combine(interior, outline, RGN_DIFF);
  p.BrushRegion(p.CurrentBrush(), interior, mode);
  // Without a pen, the radii and chord lines computed above are not drawn.
  if (!pen) return;
  int style = fPen->Style();
  // Dash styles apply only to thin-pen ellipses, round rects and arcs; pies and chords paint their
  // outline as a region.
  if (w > 1 || style == psSolid || style == psInsideFrame || kind > 2) {
    p.PaintRegion(outline, p.Pix(fPen->Color()), mode);
    return;
  }
  // Cosmetic dash patterns along the curve: the outline pixels in path order
  // (by angle, counter-clockwise from the start radial or from the right).
  double cx = (box.Left + box.Right - 1) / 2.0, cy = (box.Top + box.Bottom - 1) / 2.0;
  // Path order starts at the arc's start radial, or at the positive x axis for closed shapes.
  double start = kind == 2 ? std::atan2(cy - y3, x3 - cx) : 0.0;
  struct TPathPixel {
    double Angle;
    int32_t X, Y;
  };
  std::vector<TPathPixel> path;
  for (const auto& band : outline.Bands())
    for (int32_t y = band.Top; y < band.Bottom; ++y)
      for (size_t i = 0; i + 1 < band.Spans.size(); i += 2)
        for (int32_t x = band.Spans[i]; x < band.Spans[i + 1]; ++x)
          path.push_back({std::fmod(std::atan2(cy - y, x - cx) - start + 4 * M_PI, 2 * M_PI), x, y});
  // std::sort is not stable, so pixels at equal angles have no set order.
  std::sort(path.begin(), path.end(), [](const TPathPixel& a, const TPathPixel& b) { return a.Angle < b.Angle; });
  const TDash& d = kDashes[style];
  uint32_t penPix = p.Pix(fPen->Color()), bkPix = p.Pix(fBkColor);
  for (size_t i = 0; i < path.size(); ++i) {
    // The dash position is the pixel's index in the sorted path, from 0 on each call.
    if (DashOn(d, static_cast<int32_t>(i)))
      p.PenPixel(path[i].X, path[i].Y, penPix, mode);
    else if (fBkMode == OPAQUE)
      p.PenPixel(path[i].X, path[i].Y, bkPix, mode);
  }
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coEllipse);
    call.Args = {x1, y1, x2, y2};
    Emit(std::move(call));
  }
  // The corner size is passed as 0; ShapeOutline replaces it with the box size.
  ShapeOutline(0, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0);
  scope.Done();
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coRoundRect);
    call.Args = {x1, y1, x2, y2, x3, y3};
    Emit(std::move(call));
  }
  // x3 and y3 become the corner width and height; the radial points are unused.
  ShapeOutline(1, x1, y1, x2, y2, 0, 0, 0, 0, x3, y3);
  scope.Done();
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coArc);
    call.Args = {x1, y1, x2, y2, x3, y3, x4, y4};
    Emit(std::move(call));
  }
  ShapeOutline(2, x1, y1, x2, y2, x3, y3, x4, y4, 0, 0);
  scope.Done();
}

void TCanvas::Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coPie);
    call.Args = {x1, y1, x2, y2, x3, y3, x4, y4};
    Emit(std::move(call));
  }
  ShapeOutline(3, x1, y1, x2, y2, x3, y3, x4, y4, 0, 0);
  scope.Done();
}

void TCanvas::Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coChord);
    call.Args = {x1, y1, x2, y2, x3, y3, x4, y4};
    Emit(std::move(call));
  }
  ShapeOutline(4, x1, y1, x2, y2, x3, y3, x4, y4, 0, 0);
  scope.Done();
}

void TCanvas::FloodFill(int32_t x, int32_t y, TColor color, TFillStyle style) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coFloodFill);
    call.Args = {x, y, color, static_cast<int32_t>(style)};
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  int32_t dx = x + fOrigin.X, dy = y + fOrigin.Y;
  // The seed must be inside the clip.
  if (p.Active() && p.Visible(dx, dy)) {
    uint32_t target = p.Pix(color);
    auto fillable = [&](int32_t px, int32_t py) {
      uint32_t v = fSurface->Row(py)[px];
      // fsSurface fills the connected area of `color`; the other style fills up to a border of
      // `color`.
      return style == fsSurface ? v == target : v != target;
    };
    // A seed that is not fillable paints nothing.
    if (fillable(dx, dy)) {
      int32_t W = fSurface->Width(), H = fSurface->Height();
      // One byte per surface pixel marks spans already taken.
      std::vector<uint8_t> seen(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
      TRowSet rows;
      // An explicit stack instead of recursion, so large areas cannot exhaust the call stack.
      std::vector<TPoint> stack{{dx, dy}};
      while (!stack.empty()) {
        TPoint s = stack.back();
        stack.pop_back();
        if (seen[size_t(s.Y) * size_t(W) + size_t(s.X)] || !fillable(s.X, s.Y) || !p.Visible(s.X, s.Y)) continue;
        int32_t l = s.X, r = s.X;
        // Extends to the widest run of unseen, fillable and visible pixels on the row.
        while (l > 0 && !seen[size_t(s.Y) * size_t(W) + size_t(l - 1)] && fillable(l - 1, s.Y) && p.Visible(l - 1, s.Y))
          --l;
        while (r + 1 < W && !seen[size_t(s.Y) * size_t(W) + size_t(r + 1)] && fillable(r + 1, s.Y) &&
               p.Visible(r + 1, s.Y))
          ++r;
        for (int32_t i = l; i <= r; ++i) seen[size_t(s.Y) * size_t(W) + size_t(i)] = 1;
        // Spans are collected and painted only after the search, so fillable() always reads the
        // unmodified surface.
        rows.Add(s.Y, l, r + 1);
        // Every unseen pixel above and below the run is pushed (4-connected); each is re-checked
        // when popped.
        for (int32_t ny : {s.Y - 1, s.Y + 1})
          if (ny >= 0 && ny < H)
            for (int32_t i = l; i <= r; ++i)
              if (!seen[size_t(ny) * size_t(W) + size_t(i)]) stack.push_back({i, ny});
      }
      // The fill always uses copy mode with the current brush.
      p.BrushRegion(p.CurrentBrush(), rows.Region(), pmCopy);
    }
  }
  scope.Done();
}

}  // namespace plat
