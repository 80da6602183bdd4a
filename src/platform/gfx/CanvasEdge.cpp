// TCanvas::DrawEdge: 3-D frames with the classic colour tables.
#include <algorithm>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasPrivate.h"

namespace plat {

namespace {

constexpr int N = -1;
constexpr int L = COLOR_3DLIGHT, S = COLOR_BTNSHADOW, H = COLOR_BTNHIGHLIGHT, D = COLOR_3DDKSHADOW;
// Indexed by the edge bits (raised outer 1, sunken outer 2, raised inner 4,
// sunken inner 8). An edge with only an inner or only an outer part is drawn
// as one ring; contradictory combinations draw nothing.
constexpr int kLTOuter[16] = {N, L, S, N, H, L, S, N, D, L, S, N, N, L, S, N};
constexpr int kLTInner[16] = {N, N, N, N, N, H, H, N, N, D, D, N, N, N, N, N};
constexpr int kRBOuter[16] = {N, D, H, N, S, D, H, N, L, D, H, N, N, D, H, N};
constexpr int kRBInner[16] = {N, N, N, N, N, S, S, N, N, L, L, N, N, N, N, N};
// Soft edges swap the top-left colours of the two rings.
constexpr int kLTOuterSoft[16] = {N, H, D, N, L, H, D, N, S, H, D, N, N, H, D, N};
constexpr int kLTInnerSoft[16] = {N, N, N, N, N, L, L, N, N, S, S, N, N, N, N, N};

bool HasOuter(int e) { return kLTOuter[e] != N; }
bool HasInner(int e) { return kLTInner[e] != N; }

}  // namespace

bool TCanvas::DrawEdge(TRect& rect, uint32_t edge, uint32_t flags) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coDrawEdge);
    call.Rect = rect;
    call.Flags = edge;
    call.Flags2 = flags;
    Emit(std::move(call));
  }
  int e = static_cast<int>(edge & 0x0F);
  int ltOuter, ltInner, rbOuter, rbInner;
  if (flags & BF_MONO) {
    ltOuter = rbOuter = HasOuter(e) ? COLOR_WINDOWFRAME : N;
    ltInner = rbInner = HasInner(e) ? COLOR_WINDOW : N;
  } else if (flags & BF_FLAT) {
    ltOuter = rbOuter = HasOuter(e) ? COLOR_BTNSHADOW : N;
    ltInner = rbInner = HasInner(e) ? COLOR_BTNFACE : N;
  } else if (flags & BF_SOFT) {
    ltOuter = kLTOuterSoft[e];
    ltInner = kLTInnerSoft[e];
    rbOuter = kRBOuter[e];
    rbInner = kRBInner[e];
  } else {
    ltOuter = kLTOuter[e];
    ltInner = kLTInner[e];
    rbOuter = kRBOuter[e];
    rbInner = kRBInner[e];
  }
  TCanvasPainter p(*this);
  TRect r = rect;
  bool paint = p.Active();
  auto pix = [&](int index) { return p.Pix(GetSysColor(index)); };
  auto hspan = [&](int32_t y, int32_t x1, int32_t x2, int color) {
    if (paint && color != N && x2 > x1) p.PenSpan(y + fOrigin.Y, x1 + fOrigin.X, x2 + fOrigin.X, pix(color), pmCopy);
  };
  auto vspan = [&](int32_t x, int32_t y1, int32_t y2, int color) {
    if (!paint || color == N) return;
    uint32_t v = pix(color);
    // Only the rows inside the clip (device coordinates).
    int64_t from = std::max<int64_t>(int64_t(y1) + fOrigin.Y, fClipRect.Top);
    int64_t to = std::min<int64_t>(int64_t(y2) + fOrigin.Y, fClipRect.Bottom);
    for (int64_t y = from; y < to; ++y)
      p.PenSpan(static_cast<int32_t>(y), x + fOrigin.X, x + fOrigin.X + 1, v, pmCopy);
  };

  if (flags & BF_DIAGONAL) {
    // A diagonal edge across the rectangle, from the corner opposite the end
    // corner the flags name to that corner. "/" lines (ending top-right or
    // bottom-left) take the top-left colours, "\\" lines the bottom-right
    // ones; the inner ring runs one pixel further right. BF_MIDDLE fills the
    // part below the line with the face colour.
    if (!r.Empty() && paint) {
      bool slash = (flags & (BF_TOP | BF_RIGHT)) == (BF_TOP | BF_RIGHT) ||
                   (flags & (BF_BOTTOM | BF_LEFT)) == (BF_BOTTOM | BF_LEFT);
      int outer = slash ? ltOuter : rbOuter, inner = slash ? ltInner : rbInner;
      int32_t w = r.Width(), h = r.Height();
      // x of the line on row y (relative to the rectangle).
      auto lineX = [&](int32_t y) {
        int32_t t = slash ? (h - 1 - y) : y;
        return h > 1 ? static_cast<int32_t>((static_cast<int64_t>(t) * (w - 1) + (h - 1) / 2) / (h - 1)) : 0;
      };
      if (flags & BF_MIDDLE) {
        uint32_t face = pix((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
        for (int32_t y = 0; y < h; ++y)
          p.PenSpan(r.Top + y + fOrigin.Y, r.Left + lineX(y) + 1 + fOrigin.X, r.Right + fOrigin.X, face, pmCopy);
      }
      auto line = [&](int ring, int color) {
        if (color == N) return;
        uint32_t v = pix(color);
        for (int32_t y = 0; y < h; ++y) {
          // Each row runs up to the next row's pixel, so wide rectangles get a connected line.
          int32_t next = slash ? y - 1 : y + 1;
          int32_t x0 = lineX(y), x1 = next >= 0 && next < h ? std::max(x0, lineX(next) - 1) : x0;
          int32_t from = r.Left + x0 + ring, to = std::min(r.Left + x1 + ring + 1, r.Right);
          if (from < to) p.PenSpan(r.Top + y + fOrigin.Y, from + fOrigin.X, to + fOrigin.X, v, pmCopy);
        }
      };
      line(0, outer);
      line(1, inner);
    }
    scope.Done();
    return true;
  }

  auto ring = [&](int lt, int rb) {
    if (lt == N && rb == N) return;
    if (r.Empty()) return;
    if (flags & BF_LEFT) vspan(r.Left, r.Top, (flags & BF_BOTTOM) ? r.Bottom - 1 : r.Bottom, lt);
    if (flags & BF_TOP) hspan(r.Top, r.Left, (flags & BF_RIGHT) ? r.Right - 1 : r.Right, lt);
    if (flags & BF_RIGHT) vspan(r.Right - 1, r.Top, r.Bottom, rb);
    if (flags & BF_BOTTOM) hspan(r.Bottom - 1, r.Left, r.Right, rb);
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
  };
  ring(ltOuter, rbOuter);
  ring(ltInner, rbInner);
  if ((flags & BF_MIDDLE) && !r.Empty() && paint) {
    uint32_t face = pix((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    for (int32_t y = std::max(r.Top, fClipRect.Top - fOrigin.Y); y < std::min(r.Bottom, fClipRect.Bottom - fOrigin.Y); ++y)
      p.PenSpan(y + fOrigin.Y, r.Left + fOrigin.X, r.Right + fOrigin.X, face, pmCopy);
  }
  if (flags & BF_ADJUST) rect = r;
  scope.Done();
  return true;
}

}  // namespace plat
