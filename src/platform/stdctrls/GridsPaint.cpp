// Painting of TCustomGrid in the classic look: black lines between the
// fixed cells (raised 3-D edges inside them when Ctl3D), silver lines
// between the others, selected cells in the highlight colours, and a dotted
// focus rectangle around the current cell while the grid has the focus.
// Only the cells that meet the area being painted are drawn, so a paint
// costs what is on screen whatever the size of the grid.
#include <algorithm>

#include "platform/stdctrls/Grids.h"
#include "platform/ui/WindowManager.h"

namespace plat {

void TCustomGrid::DrawCell(int32_t col, int32_t row, TRect rect, TGridDrawState state) {
  if (fOnDrawCell) fOnDrawCell(this, col, row, rect, state);
}

void TCustomGrid::DrawLines(TCanvas& canvas, const TGridDrawInfo& info, bool doHorz, bool doVert, int32_t col,
                            int32_t row, int32_t lastX, int32_t lastY, TColor color) {
  // The area starts where cell (col, row) starts: at the fixed boundary for
  // a scrolling cell, at 0 for a fixed one.
  int32_t x0 = col < fFixedCols ? 0 : info.Horz.FixedBoundary;
  int32_t y0 = row < fFixedRows ? 0 : info.Vert.FixedBoundary;
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(color);
  int32_t lw = info.Horz.EffectiveLineWidth;
  if (doVert && lw > 0) {
    int32_t x = x0;
    for (int32_t c = col; c < fColCount && x < lastX; ++c) {
      x += Extent(true, c);
      canvas.FillRect({x, y0, std::min(x + lw, lastX), lastY});
      x += lw;
    }
  }
  lw = info.Vert.EffectiveLineWidth;
  if (doHorz && lw > 0) {
    int32_t y = y0;
    for (int32_t r = row; r < fRowCount && y < lastY; ++r) {
      y += Extent(false, r);
      canvas.FillRect({x0, y, lastX, std::min(y + lw, lastY)});
      y += lw;
    }
  }
}

void TCustomGrid::DrawCells(TCanvas& canvas, int32_t aCol, int32_t aRow, int32_t startX, int32_t startY,
                            int32_t stopX, int32_t stopY, TColor color, bool fixed) {
  TGridDrawInfo info;
  CalcDrawInfo(info);
  TRect clip = canvas.ClipRect();
  TGridRect sel = Selection();
  bool fixed3D = fixed && Ctl3D() && fOptions.Contains(goFixedVertLine) && fOptions.Contains(goFixedHorzLine);
  int32_t y = startY;
  TObjectGuard guard(this);
  for (int32_t row = aRow; row < fRowCount && y < stopY; ++row) {
    int32_t h = Extent(false, row);
    if (y + h < clip.Top || y >= clip.Bottom) {
      y += h + info.Vert.EffectiveLineWidth;
      continue;
    }
    int32_t x = startX;
    for (int32_t col = aCol; col < fColCount && x < stopX; ++col) {
      int32_t w = Extent(true, col);
      TRect where{x, y, x + w, y + h};
      x += w + info.Horz.EffectiveLineWidth;
      TRect visible;
      if (!IntersectRect(visible, where, clip)) continue;
      TGridDrawState state;
      bool focused = false, selected = false;
      if (fixed) {
        state += gdFixed;
      } else {
        focused = row == fCurrent.Y && (col == fCurrent.X || fOptions.Contains(goRowSelect));
        selected = col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom;
        if (focused) state += gdFocused;
        if (selected && (!focused || fOptions.Contains(goDrawFocusSelected) || fOptions.Contains(goRowSelect)))
          state += gdSelected;
      }
      canvas.Font()->Assign(Font());
      canvas.Brush()->SetStyle(bsSolid);
      if (state.Contains(gdSelected)) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
      } else {
        canvas.Brush()->SetColor(color);
      }
      if (fDefaultDrawing) canvas.FillRect(where);
      DrawCell(col, row, where, state);
      if (guard.Destroyed()) return;
      if (fDefaultDrawing && fixed3D) {
        TRect edge = where;
        canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
        edge = where;
        canvas.DrawEdge(edge, BDR_RAISEDINNER, BF_TOPLEFT);
      }
    }
    y += h + info.Vert.EffectiveLineWidth;
  }
}

void TCustomGrid::Paint() {
  TCanvas& canvas = *Canvas();
  TGridDrawInfo info;
  CalcDrawInfo(info);
  const int32_t fbx = info.Horz.FixedBoundary, fby = info.Vert.FixedBoundary;
  const int32_t gbx = info.Horz.GridBoundary, gby = info.Vert.GridBoundary;
  const int32_t fixedLast = std::min(fbx, gbx), fixedLastY = std::min(fby, gby);
  const bool fixedVert = fOptions.Contains(goFixedVertLine), fixedHorz = fOptions.Contains(goFixedHorzLine);
  const bool vert = fOptions.Contains(goVertLine), horz = fOptions.Contains(goHorzLine);
  // Lines first, cells over the rest.
  DrawLines(canvas, info, fixedHorz, fixedVert, 0, 0, gbx, fixedLastY, clBlack);
  DrawLines(canvas, info, fixedHorz, fixedVert, 0, fTopLeft.Y, fixedLast, gby, clBlack);
  DrawLines(canvas, info, horz, vert, fTopLeft.X, fTopLeft.Y, gbx, gby, clSilver);
  TObjectGuard guard(this);
  DrawCells(canvas, 0, 0, 0, 0, fbx, fby, fFixedColor, true);
  if (guard.Destroyed()) return;
  DrawCells(canvas, fTopLeft.X, 0, fbx, 0, gbx, fby, fFixedColor, true);
  if (guard.Destroyed()) return;
  DrawCells(canvas, 0, fTopLeft.Y, 0, fby, fbx, gby, fFixedColor, true);
  if (guard.Destroyed()) return;
  DrawCells(canvas, fTopLeft.X, fTopLeft.Y, fbx, fby, gbx, gby, Color(), false);
  if (guard.Destroyed()) return;
  // What lies beyond the last cell.
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Color());
  if (gbx < ClientWidth()) canvas.FillRect({gbx, 0, ClientWidth(), ClientHeight()});
  if (gby < ClientHeight()) canvas.FillRect({0, gby, gbx, ClientHeight()});
  // The focus rectangle of the current cell (of its row with goRowSelect).
  bool editing = fInplaceEdit != nullptr && fInplaceEdit->Visible();
  if (fDefaultDrawing && !editing && HandleAllocated() && GetFocus() == Handle()) {
    TRect focus = CellRect(fCurrent.X, fCurrent.Y);
    if (fOptions.Contains(goRowSelect)) {
      TRect row = CellRect(fTopLeft.X, fCurrent.Y);
      if (!row.Empty()) focus = {fbx, row.Top, gbx, row.Bottom};
    }
    if (!focus.Empty()) {
      canvas.SetTextColor(clBlack);
      canvas.SetBkColor(clWhite);
      canvas.DrawFocusRect(focus);
    }
  }
}

void TCustomGrid::DrawSizingLine(const TGridDrawInfo& info) {
  TCanvas& canvas = *Canvas();
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetMode(pmNot);
  canvas.Pen()->SetWidth(1);
  if (fGridState == gsColSizing) {
    canvas.MoveTo(fSizingPos, 0);
    canvas.LineTo(fSizingPos, info.Vert.GridExtent);
  } else if (fGridState == gsRowSizing) {
    canvas.MoveTo(0, fSizingPos);
    canvas.LineTo(info.Horz.GridExtent, fSizingPos);
  }
  canvas.Pen()->SetMode(pmCopy);
}

}  // namespace plat
