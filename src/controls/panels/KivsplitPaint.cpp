// Painting of the split containers' bars and the inverted bands drawn on the
// screen while a bar is dragged.
//
// The bi split's lines are fixed: the first colour runs along the low edge
// over the whole length, the second colour along the high edge from the far
// end back, leaving the first pixel of that edge unpainted. The other
// layouts paint every bar that way and join them: a bar that ends at the
// crossing bar stops at its near edge, and the crossing bar's edge line
// leaves out the rows (or columns) where the shorter bar joins, so the two
// read as one continuous bar.
#include <algorithm>

#include "controls/panels/Kivsplit.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using plat::TCanvas;
using plat::TColor;
using plat::TPoint;
using plat::TRect;

namespace {

// Inclusive runs of pixels.
void VLine(TCanvas& c, int32_t x, int32_t y0, int32_t y1, TColor color) {
  if (y1 < y0) return;
  c.Pen()->SetColor(color);
  c.MoveTo(x, y0);
  c.LineTo(x, y1 + 1);
}

void HLine(TCanvas& c, int32_t y, int32_t x0, int32_t x1, TColor color) {
  if (x1 < x0) return;
  c.Pen()->SetColor(color);
  c.MoveTo(x0, y);
  c.LineTo(x1 + 1, y);
}

// A vertical edge line over [y0, y1] that leaves out the rows [gap0, gap1].
void VLineWithGap(TCanvas& c, int32_t x, int32_t y0, int32_t y1, int32_t gap0, int32_t gap1, TColor color) {
  VLine(c, x, y0, std::min(y1, gap0 - 1), color);
  VLine(c, x, std::max(y0, gap1 + 1), y1, color);
}

void HLineWithGap(TCanvas& c, int32_t y, int32_t x0, int32_t x1, int32_t gap0, int32_t gap1, TColor color) {
  HLine(c, y, x0, std::min(x1, gap0 - 1), color);
  HLine(c, y, std::max(x0, gap1 + 1), x1, color);
}

// Which bars a layout has and how far they reach.
struct TBars {
  bool vertical = false, horizontal = false;
  bool vFull = true, hFull = true;
  bool hRight = false;   // a partial horizontal bar lies right of the vertical one
  bool vBottom = false;  // a partial vertical bar lies below the horizontal one
};

TBars BarsOf(TMultiSplitLayout layout) {
  TBars b;
  switch (layout) {
    case mslVert: b.vertical = true; break;
    case mslHorz: b.horizontal = true; break;
    case mslLeftTopBottom: b = {true, true, true, false, true, false}; break;
    case mslRightTopBottom: b = {true, true, true, false, false, false}; break;
    case mslLeftRightBottom: b = {true, true, false, true, false, false}; break;
    case mslTopLeftRight: b = {true, true, false, true, false, true}; break;
    case mslFourWay: b = {true, true, true, true, false, false}; break;
  }
  return b;
}

}  // namespace

void TCustomSplit::Paint() {
  TCanvas& c = *Canvas();
  c.Pen()->SetWidth(1);
  c.Pen()->SetMode(plat::pmCopy);
  c.Pen()->SetColor(plat::clBlack);
  TCustomEdgePanel::Paint();
  TRect r = ClientRect();
  plat::InflateRect(r, -fFrameInset, -fFrameInset);
  const bool raised = fSplitBevel == plat::bsRaised;
  DoPaintSplitLines(&c, r, raised ? plat::clBtnHighlight : plat::clBtnShadow,
                    raised ? plat::clBtnShadow : plat::clBtnHighlight);
}

void TCustomSplit::DoPaintSplitLines(TCanvas*, const TRect&, TColor, TColor) {}

void TCustomSplit::PaintSplitLinesFor(TMultiSplitLayout layout, TCanvas* canvas, const TRect& rect, TColor first,
                                      TColor second) {
  TCanvas& c = *canvas;
  const TBars bars = BarsOf(layout);
  const int32_t l = rect.Left, t = rect.Top, rt = rect.Right, b = rect.Bottom;
  const int32_t x0 = fXBand.Min, x1 = fXBand.Max, y0 = fYBand.Min, y1 = fYBand.Max;
  const bool fill = fSplitColor != Color();
  c.Brush()->SetStyle(plat::bsSolid);
  c.Brush()->SetColor(fSplitColor);

  // The vertical bar: full height, or from its end at the horizontal bar.
  if (bars.vertical) {
    int32_t top = t, bottom = b;  // rows [top, bottom)
    if (!bars.vFull) {
      if (bars.vBottom)
        top = y1 + 1;
      else
        bottom = y0;
    }
    // Where a horizontal bar joins from one side, that side's line opens.
    const bool joinsLeft = bars.horizontal && bars.vFull && (!bars.hFull ? !bars.hRight : true);
    const bool joinsRight = bars.horizontal && bars.vFull && (!bars.hFull ? bars.hRight : true);
    if (joinsLeft)
      VLineWithGap(c, x0, top, bottom - 1, y0 + 1, y1 - 1, first);
    else
      VLine(c, x0, top, bottom - 1, first);
    // The second line runs from the far end back and leaves its first pixel
    // where the bar starts at the frame.
    const int32_t from = top == t ? top + 1 : top;
    if (joinsRight)
      VLineWithGap(c, x1, from, bottom - 1, y0 + 1, y1 - 1, second);
    else
      VLine(c, x1, from, bottom - 1, second);
    if (fill) c.FillRect({x0 + 1, top, x1, bottom});
  }

  // The horizontal bar: full width, or from its end at the vertical bar.
  if (bars.horizontal) {
    int32_t left = l, right = rt;  // columns [left, right)
    if (!bars.hFull) {
      if (bars.hRight)
        left = x1 + 1;
      else
        right = x0;
    }
    const bool joinsTop = bars.vertical && bars.hFull && (!bars.vFull ? !bars.vBottom : true);
    const bool joinsBottom = bars.vertical && bars.hFull && (!bars.vFull ? bars.vBottom : true);
    if (joinsTop || (bars.vFull && bars.hFull && bars.vertical))
      HLineWithGap(c, y0, left, right - 1, x0 + 1, x1 - 1, first);
    else
      HLine(c, y0, left, right - 1, first);
    const int32_t from = left == l ? left + 1 : left;
    if (joinsBottom || (bars.vFull && bars.hFull && bars.vertical))
      HLineWithGap(c, y1, from, right - 1, x0 + 1, x1 - 1, second);
    else
      HLine(c, y1, from, right - 1, second);
    if (fill) {
      // A partial bar's fill reaches into the gap of the crossing bar's line.
      int32_t fillLeft = left, fillRight = right;
      if (!bars.hFull) {
        if (bars.hRight)
          fillLeft = x1;
        else
          fillRight = x0 + 1;
      }
      c.FillRect({fillLeft, y0 + 1, fillRight, y1});
    }
  }

  // A partial vertical bar's fill reaches into the horizontal bar's gap.
  if (bars.vertical && !bars.vFull && fill) {
    if (bars.vBottom)
      c.FillRect({x0 + 1, y1, x1, y1 + 1});
    else
      c.FillRect({x0 + 1, y0, x1, y0 + 1});
  }
}

void TCustomBiSplit::DoPaintSplitLines(TCanvas* canvas, const TRect& rect, TColor first, TColor second) {
  PaintSplitLinesFor(ToMultiLayout(fLayout), canvas, rect, first, second);
}

// -- Drag feedback -----------------------------------------------------------------

void TCustomSplit::DrawDragFeedback(TPoint p) {
  p = ClampSplitPoint(p);
  if (!fFirstDraw && p == fLastDragPoint) return;
  plat::HDC dc = plat::GetDC(0);
  if (dc == 0) return;
  fPainting = true;
  if (!fFirstDraw) DrawDragLinesAt(dc, fLastDragPoint);
  DrawDragLinesAt(dc, p);
  fLastDragPoint = p;
  fFirstDraw = false;
  fPainting = false;
  plat::ReleaseDC(0, dc);
}

void TCustomSplit::EraseDragFeedback() {
  if (fFirstDraw) return;
  plat::HDC dc = plat::GetDC(0);
  if (dc == 0) return;
  fPainting = true;
  DrawDragLinesAt(dc, fLastDragPoint);
  fPainting = false;
  fFirstDraw = true;
  plat::ReleaseDC(0, dc);
}

// A split point on the screen, inside the split's window rectangle shrunk by
// the frame (and the border).
void TCustomSplit::DrawDragLinesAt(plat::HDC dc, TPoint p) {
  if (!HandleAllocated()) return;
  TRect window;
  plat::GetWindowRect(Handle(), window);
  const int32_t inset = fFrameInset + (BorderStyle() == plat::bsSingle ? 1 : 0);
  const auto toScreen = [inset](int32_t v, int32_t size, int32_t low, int32_t high) {
    if (v < inset) return low + inset;
    if (v > size - inset) return high - inset;
    return low + v;
  };
  const TPoint s{toScreen(p.X, Width(), window.Left, window.Right), toScreen(p.Y, Height(), window.Top, window.Bottom)};
  TRect inner = window;
  plat::InflateRect(inner, -inset, -inset);
  DoDrawDragLines(dc, inner, inset, s);
}

void TCustomSplit::DoDrawDragLines(plat::HDC, const TRect&, int32_t, TPoint) {}

void TCustomSplit::DrawDragLinesFor(TMultiSplitLayout layout, plat::HDC dc, const TRect& rect, TPoint p) {
  plat::TDCCanvas c(dc);
  const TBars bars = BarsOf(layout);
  const TSplitHit hit = SplitCursorHit(fMoveCursor, fOwnCursor);
  const bool moveH = hit == TSplitHit::MoveH || hit == TSplitHit::MoveBoth;
  const bool moveV = hit == TSplitHit::MoveV || hit == TSplitHit::MoveBoth;
  TRect window;
  plat::GetWindowRect(Handle(), window);
  const int32_t t = fThickness, half = fThickness / 2;
  // Where the bars are now and where the moving ones go, on the screen.
  const int32_t cx = window.Left + fSplitHPos, cy = window.Top + fSplitVPos;
  const int32_t vx = moveH ? p.X : cx, vy = moveV ? p.Y : cy;
  const auto vBand = [&](int32_t x, int32_t from, int32_t to) {
    if (to > from) c.InvertRect({x - half, from, x - half + t, to});
  };
  const auto hBand = [&](int32_t y, int32_t from, int32_t to) {
    if (to > from) c.InvertRect({from, y - half, to, y - half + t});
  };
  // The extent of each bar along its length, given the other bar's place.
  const auto vExtent = [&](int32_t y, int32_t& from, int32_t& to) {
    from = rect.Top;
    to = rect.Bottom;
    if (bars.horizontal && !bars.vFull) {
      if (bars.vBottom)
        from = y - half + t;
      else
        to = y - half;
    }
  };
  const auto hExtent = [&](int32_t x, int32_t& from, int32_t& to) {
    from = rect.Left;
    to = rect.Right;
    if (bars.vertical && !bars.hFull) {
      if (bars.hRight)
        from = x - half + t;
      else
        to = x - half;
    }
  };
  int32_t from = 0, to = 0;
  if (moveH && bars.vertical) {
    vExtent(vy, from, to);
    vBand(vx, from, to);
  }
  if (moveV && bars.horizontal) {
    hExtent(vx, from, to);
    if (moveH && bars.vertical && bars.hFull && bars.vFull) {
      // Both bands cross: the crossing is inverted once.
      hBand(vy, from, vx - half);
      hBand(vy, vx - half + t, to);
    } else {
      hBand(vy, from, to);
    }
  }
  // Only the full bar moves: the partial bar is drawn across the gap that
  // opens between its end and the moving band.
  if (hit == TSplitHit::MoveH && bars.horizontal && !bars.hFull) {
    if (bars.hRight)
      hBand(cy, vx - half + t, cx - half + t);
    else
      hBand(cy, cx - half, vx - half);
  } else if (hit == TSplitHit::MoveV && bars.vertical && !bars.vFull) {
    if (bars.vBottom)
      vBand(cx, vy - half + t, cy - half + t);
    else
      vBand(cx, cy - half, vy - half);
  }
}

void TCustomBiSplit::DoDrawDragLines(plat::HDC dc, const TRect& rect, int32_t, TPoint p) {
  DrawDragLinesFor(ToMultiLayout(fLayout), dc, rect, p);
}

}  // namespace kiv
