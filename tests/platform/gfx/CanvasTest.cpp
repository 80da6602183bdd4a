// Canvas pixel rules: end points, fills, outlines, pen styles and modes,
// brushes, polygons, arcs, focus rectangles, clipping and the state stack.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"
#include "platform/gfx/RecordingCanvas.h"

using namespace plat;
using gfxtest::TPaper;

TEST(CanvasLines, LineToExcludesTheEndPointAndMovesThePen) {
  TPaper p;
  p.c->MoveTo(2, 5);
  p.c->LineTo(10, 5);
  EXPECT_EQ(p.At(2, 5), clBlack);
  EXPECT_EQ(p.At(9, 5), clBlack);
  EXPECT_EQ(p.At(10, 5), clWhite);
  EXPECT_EQ(p.c->PenPos(), (TPoint{10, 5}));
  p.c->LineTo(10, 9);  // continues from the pen position, including (10, 5)
  EXPECT_EQ(p.At(10, 5), clBlack);
  EXPECT_EQ(p.At(10, 8), clBlack);
  EXPECT_EQ(p.At(10, 9), clWhite);
  // Diagonal and reversed lines.
  p.c->MoveTo(20, 20);
  p.c->LineTo(25, 25);
  EXPECT_EQ(p.Count(clBlack, {20, 20, 26, 26}), 5);
  EXPECT_EQ(p.At(25, 25), clWhite);
  p.c->MoveTo(35, 30);
  p.c->LineTo(30, 30);
  EXPECT_EQ(p.At(35, 30), clBlack);
  EXPECT_EQ(p.At(30, 30), clWhite);
  EXPECT_EQ(p.Count(clBlack, {0, 30, 40, 31}), 5);
}

TEST(CanvasLines, ClippedLinesKeepTheirPixels) {
  // A clip changes which pixels are painted, never where the line runs.
  const TPoint ends[][2] = {{{1, 2}, {37, 29}}, {{38, 1}, {3, 17}}, {{5, 39}, {9, 0}}, {{0, 20}, {39, 21}}};
  for (auto& e : ends) {
    TPaper whole, clipped;
    whole.c->MoveTo(e[0].X, e[0].Y);
    whole.c->LineTo(e[1].X, e[1].Y);
    clipped.c->IntersectClipRect(10, 5, 30, 35);
    clipped.c->MoveTo(e[0].X, e[0].Y);
    clipped.c->LineTo(e[1].X, e[1].Y);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        bool inside = x >= 10 && x < 30 && y >= 5 && y < 35;
        EXPECT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : clWhite) << x << "," << y;
      }
  }
}

TEST(CanvasLines, PolylineJoinsPaintEachPixelOnce) {
  TPaper p;
  p.c->Pen()->SetMode(pmXor);
  p.c->Pen()->SetColor(clWhite);
  p.c->Polyline({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
  // Xor with white makes black exactly where painted an odd number of times.
  EXPECT_EQ(p.At(15, 5), clBlack);
  EXPECT_EQ(p.Count(clBlack), 30);
  EXPECT_EQ(p.At(5, 15), clWhite);
}

TEST(CanvasLines, CosmeticDashPatterns) {
  struct {
    TPenStyle style;
    const char* row;
  } cases[] = {
      {psDot, "###...###...###."},
      {psDash, "##################......"},
      {psDashDot, "#########......###......"},
      {psDashDotDot, "#########...###...###..."},
  };
  for (auto& c : cases) {
    TPaper p(40, 4);
    p.c->Brush()->SetStyle(bsClear);  // transparent background: gaps untouched
    p.c->Pen()->SetStyle(c.style);
    p.c->MoveTo(0, 1);
    p.c->LineTo(40, 1);
    std::string row = p.Picture(clBlack, {0, 1, static_cast<int32_t>(strlen(c.row)), 2});
    EXPECT_EQ(row, std::string(c.row) + "\n") << EnumInfoOf(static_cast<TPenStyle*>(nullptr)).Name(c.style);
  }
  // Opaque background paints the gaps in the background colour.
  TPaper q(30, 3);
  q.c->Brush()->SetColor(clRed);
  q.c->Pen()->SetStyle(psDot);
  q.c->MoveTo(0, 1);
  q.c->LineTo(12, 1);
  EXPECT_EQ(q.At(3, 1), clRed);
  EXPECT_EQ(q.At(0, 1), clBlack);
  // Wide pens are solid.
  TPaper w(30, 10);
  w.c->Pen()->SetStyle(psDash);
  w.c->Pen()->SetWidth(3);
  w.c->MoveTo(2, 5);
  w.c->LineTo(28, 5);
  EXPECT_EQ(w.At(20, 5), clBlack);
  EXPECT_EQ(w.At(20, 4), clBlack);
  EXPECT_EQ(w.At(20, 6), clBlack);
  EXPECT_EQ(w.At(20, 8), clWhite);
}

TEST(CanvasLines, AllSixteenPenModes) {
  // Pen 0x0000FF00 (green) over destination 0x00FF00FF (fuchsia), as pixels.
  const uint32_t P = 0x00FF00, D = 0xFF00FF, M = 0xFFFFFF;
  struct {
    TPenMode mode;
    uint32_t result;
  } cases[] = {
      {pmBlack, 0},           {pmWhite, M},           {pmNop, D},
      {pmNot, ~D & M},        {pmCopy, P},            {pmNotCopy, ~P & M},
      {pmMergePenNot, (P | ~D) & M}, {pmMaskPenNot, P & ~D & M}, {pmMergeNotPen, (~P | D) & M},
      {pmMaskNotPen, ~P & D & M},    {pmMerge, P | D},           {pmNotMerge, ~(P | D) & M},
      {pmMask, P & D},        {pmNotMask, ~(P & D) & M}, {pmXor, P ^ D},
      {pmNotXor, ~(P ^ D) & M},
  };
  for (auto& c : cases) {
    TPaper p(4, 3, PixelToRGB(D));
    p.c->Pen()->SetColor(PixelToRGB(P));
    p.c->Pen()->SetMode(c.mode);
    p.c->MoveTo(0, 1);
    p.c->LineTo(3, 1);
    EXPECT_EQ(p.bmp.Surface()->Pixel(1, 1), c.result) << EnumInfoOf(static_cast<TPenMode*>(nullptr)).Name(c.mode);
    EXPECT_EQ(p.bmp.Surface()->Pixel(1, 0), D);
  }
}

TEST(CanvasFills, RightAndBottomAreExcluded) {
  TPaper p;
  p.c->Brush()->SetColor(clRed);
  p.c->FillRect({2, 2, 6, 5});
  EXPECT_EQ(p.Count(clRed), 12);
  EXPECT_EQ(p.Ink(), (TRect{2, 2, 6, 5}));
  p.c->Brush()->SetColor(clBlue);
  p.c->FrameRect({10, 10, 15, 14});
  EXPECT_EQ(p.Count(clBlue), 14);
  EXPECT_EQ(p.At(14, 13), clBlue);
  EXPECT_EQ(p.At(15, 13), clWhite);
  EXPECT_EQ(p.At(12, 12), clWhite);
  p.c->InvertRect({2, 2, 4, 4});
  EXPECT_EQ(p.At(2, 2), clAqua);  // inverted red
  EXPECT_EQ(p.At(4, 4), clRed);
}

TEST(CanvasShapes, RectangleOutlineAndInterior) {
  TPaper p;
  p.c->Pen()->SetColor(clBlack);
  p.c->Brush()->SetColor(clRed);
  p.c->Rectangle(2, 2, 8, 7);
  EXPECT_EQ(p.Ink(), (TRect{2, 2, 8, 7}));
  EXPECT_EQ(p.At(7, 6), clBlack);
  EXPECT_EQ(p.At(3, 3), clRed);
  EXPECT_EQ(p.Count(clRed), 4 * 3);
  // Reversed corners give the same rectangle.
  TPaper q;
  q.c->Brush()->SetColor(clRed);
  q.c->Rectangle(8, 7, 2, 2);
  EXPECT_TRUE(q.bmp.Surface()->SameContent(*p.bmp.Surface()));
  // A clear pen fills one pixel less to the right and bottom.
  TPaper r;
  r.c->Pen()->SetStyle(psClear);
  r.c->Brush()->SetColor(clRed);
  r.c->Rectangle(2, 2, 8, 7);
  EXPECT_EQ(r.Ink(), (TRect{2, 2, 7, 6}));
  // Inside-frame wide pens stay in the box; normal wide pens are centred.
  TPaper s;
  s.c->Pen()->SetStyle(psInsideFrame);
  s.c->Pen()->SetWidth(3);
  s.c->Brush()->SetStyle(bsClear);
  s.c->Rectangle(5, 5, 20, 20);
  EXPECT_EQ(s.Ink(), (TRect{5, 5, 20, 20}));
  EXPECT_EQ(s.At(7, 10), clBlack);
  EXPECT_EQ(s.At(8, 10), clWhite);
  TPaper t;
  t.c->Pen()->SetWidth(3);
  t.c->Brush()->SetStyle(bsClear);
  t.c->Rectangle(5, 5, 20, 20);
  EXPECT_EQ(t.Ink(), (TRect{4, 4, 21, 21}));
}

TEST(CanvasShapes, EllipseAndRoundRectStayInTheirBox) {
  for (TRect box : {TRect{2, 3, 30, 20}, TRect{5, 5, 16, 16}, TRect{1, 1, 4, 30}}) {
    TPaper p;
    p.c->Brush()->SetColor(clRed);
    p.c->Ellipse(box);
    EXPECT_EQ(p.Ink(), box);
    int mx = (box.Left + box.Right - 1) / 2, my = (box.Top + box.Bottom - 1) / 2;
    EXPECT_EQ(p.At(box.Left, box.Top), clWhite);  // corners cut
    EXPECT_EQ(p.At(box.Left, my), clBlack);       // extremes touched
    EXPECT_EQ(p.At(box.Right - 1, my), clBlack);
    EXPECT_EQ(p.At(mx, box.Top), clBlack);
    EXPECT_EQ(p.At(mx, box.Bottom - 1), clBlack);
    if (box.Width() > 4) {
      EXPECT_EQ(p.At(mx, my), clRed);
    }
  }
  TPaper r;
  r.c->Brush()->SetStyle(bsClear);
  r.c->RoundRect(2, 2, 30, 20, 10, 8);
  EXPECT_EQ(r.Ink(), (TRect{2, 2, 30, 20}));
  EXPECT_EQ(r.At(2, 2), clWhite);
  EXPECT_EQ(r.At(15, 2), clBlack);
  EXPECT_EQ(r.At(2, 10), clBlack);
  // The outline is thin: one pixel per row on the straight sides.
  EXPECT_EQ(r.Count(clBlack, {0, 10, 40, 11}), 2);
}

TEST(CanvasShapes, ArcsRunCounterClockwiseAndAcceptReversedBoxes) {
  // Quarter from the right radial to the top radial: the upper-right quarter.
  TPaper p;
  p.c->Arc(0, 0, 21, 21, 20, 10, 10, 0);
  TRect ink = p.Ink();
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Bottom, 11);
  EXPECT_EQ(p.At(20, 10), clBlack);
  EXPECT_EQ(p.At(10, 0), clBlack);
  // The other way round gives the remaining three quarters.
  TPaper q;
  q.c->Arc(0, 0, 21, 21, 10, 0, 20, 10);
  EXPECT_EQ(q.At(0, 10), clBlack);
  EXPECT_EQ(q.At(10, 20), clBlack);
  EXPECT_EQ(q.Count(clBlack, {12, 0, 21, 9}), 0);
  // Reversed box corners select the same ellipse.
  TPaper r;
  r.c->Arc(21, 21, 0, 0, 20, 10, 10, 0);
  EXPECT_TRUE(r.bmp.Surface()->SameContent(*p.bmp.Surface()));
  // Pie and chord fill their areas.
  TPaper s;
  s.c->Brush()->SetColor(clRed);
  s.c->Pie(0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(s.At(14, 6), clRed);
  EXPECT_EQ(s.At(6, 14), clWhite);
  EXPECT_EQ(s.At(10, 5), clBlack);  // the radial to the top
  TPaper t;
  t.c->Brush()->SetColor(clRed);
  t.c->Chord(0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(t.At(16, 4), clRed);
  EXPECT_EQ(t.At(12, 8), clWhite);  // the centre side of the chord stays empty
}

TEST(CanvasShapes, StyledPensDashCurves) {
  TPaper solid, dotted;
  for (TPaper* p : {&solid, &dotted}) p->c->Brush()->SetStyle(bsClear);
  dotted.c->Pen()->SetStyle(psDot);
  solid.c->Ellipse(2, 2, 38, 30);
  dotted.c->Ellipse(2, 2, 38, 30);
  int all = solid.Count(clBlack), dots = dotted.Count(clBlack);
  // Dots of three on, three off: about half the outline, only on the outline.
  EXPECT_GT(dots, all * 4 / 10);
  EXPECT_LT(dots, all * 6 / 10);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (dotted.At(x, y) == clBlack) {
        EXPECT_EQ(solid.At(x, y), clBlack) << x << "," << y;
      }
}

TEST(CanvasShapes, HugeShapesAreClippedCheaply) {
  // Shapes far larger than the surface cost in proportion to what is visible.
  TPaper p;
  p.c->Brush()->SetColor(clRed);
  p.c->Ellipse(-2000000, -2000000, 2000000, 2000000);
  EXPECT_EQ(p.Count(clRed), 40 * 40);
  p.c->Pen()->SetWidth(9);
  p.c->Arc(-2000000, 0, 2000000, 4000000, 2000000, 2000000, -2000000, 2000000);
  EXPECT_EQ(p.At(20, 2), clBlack);
  p.c->Polyline({{-3000000, 30}, {3000000, 30}});
  EXPECT_EQ(p.At(0, 30), clBlack);
  p.c->Chord(-1000000, -1000000, 1000000, 1000000, 0, -1000000, -1000000, 0);
}

TEST(CanvasShapes, PolygonFillModes) {
  TPoint star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  TPaper a, w;
  a.c->Pen()->SetStyle(psClear);
  a.c->Brush()->SetColor(clRed);
  a.c->Polygon(star, 5);
  w.c->Pen()->SetStyle(psClear);
  w.c->Brush()->SetColor(clRed);
  w.c->SetPolyFillMode(WINDING);
  w.c->Polygon(star, 5);
  EXPECT_EQ(a.At(20, 22), clWhite);
  EXPECT_EQ(w.At(20, 22), clRed);
  EXPECT_EQ(a.At(20, 8), clRed);
  // With a pen the outline closes and includes every vertex.
  TPaper o;
  o.c->Brush()->SetStyle(bsClear);
  o.c->Polygon({{2, 2}, {10, 2}, {10, 10}});
  EXPECT_EQ(o.At(2, 2), clBlack);
  EXPECT_EQ(o.At(10, 2), clBlack);
  EXPECT_EQ(o.At(10, 10), clBlack);
}

TEST(CanvasBrushes, HatchesAndPatternsAlignToTheSurface) {
  TPaper p(16, 16);
  p.c->Brush()->SetStyle(bsCross);
  p.c->Brush()->SetColor(clBlue);
  EXPECT_EQ(p.c->BkMode(), TRANSPARENT);  // hatched brushes leave the background
  p.c->FillRect({0, 0, 16, 16});
  EXPECT_EQ(p.Picture(clBlue, {0, 0, 8, 8}),
            "....#...\n....#...\n....#...\n########\n....#...\n....#...\n....#...\n....#...\n");
  // A fill starting at an odd offset still lines up with the surface origin.
  TPaper q(16, 16);
  q.c->Brush()->SetStyle(bsFDiagonal);
  q.c->Brush()->SetColor(clBlue);
  q.c->FillRect({3, 3, 16, 16});
  for (int i = 3; i < 16; ++i) EXPECT_EQ(q.At(i, i), clBlue) << i;
  EXPECT_EQ(q.At(4, 3), clWhite);
  // Opaque background paints the rest in the background colour.
  TPaper r(8, 8);
  r.c->Brush()->SetStyle(bsHorizontal);
  r.c->Brush()->SetColor(clBlue);
  r.c->SetBkMode(OPAQUE);
  r.c->SetBkColor(clYellow);
  r.c->FillRect({0, 0, 8, 8});
  EXPECT_EQ(r.At(0, 3), clBlue);
  EXPECT_EQ(r.At(0, 0), clYellow);
  // An 8 x 8 checkerboard pattern bitmap, tiled from the brush origin.
  TBitmap pat(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pat.Canvas()->SetPixels(x, y, (x + y) % 2 ? clBlack : clWhite);
  TPaper s(16, 16, clRed);
  s.c->Brush()->SetBitmap(&pat);
  s.c->FillRect({0, 0, 16, 16});
  EXPECT_EQ(s.At(0, 0), clWhite);
  EXPECT_EQ(s.At(1, 0), clBlack);
  EXPECT_EQ(s.At(9, 8), clBlack);
  s.c->SetBrushOrigin({1, 0});
  s.c->FillRect({0, 0, 16, 16});
  EXPECT_EQ(s.At(0, 0), clBlack);
  // The brush copied the pattern: later changes to the bitmap do not show.
  pat.Canvas()->SetPixels(0, 0, clGreen);
  s.c->SetBrushOrigin({0, 0});
  s.c->FillRect({0, 0, 16, 16});
  EXPECT_EQ(s.At(0, 0), clWhite);
}

TEST(CanvasFocus, DottedXorFrameUndoesItself) {
  TPaper p(20, 20, clBtnFace);
  p.c->Brush()->SetColor(clBtnFace);
  p.c->Font()->SetColor(clBlack);
  TSurface before = *p.bmp.Surface();
  p.c->DrawFocusRect({2, 2, 12, 8});
  // Every other pixel along the frame is inverted against the face colour.
  EXPECT_EQ(p.Picture(clBlack, {2, 2, 12, 3}), "#.#.#.#.#.\n");
  EXPECT_EQ(p.Picture(clBlack, {2, 2, 3, 8}), "#\n.\n#\n.\n#\n.\n");
  EXPECT_EQ(p.At(5, 5), ColorToRGB(clBtnFace));
  EXPECT_FALSE(p.bmp.Surface()->SameContent(before));
  p.c->DrawFocusRect({2, 2, 12, 8});
  EXPECT_TRUE(p.bmp.Surface()->SameContent(before));
}

TEST(CanvasClip, RegionsRectanglesAndTheStateStack) {
  TPaper p;
  TRegion rgn = CreateRectRgn(0, 0, 10, 10);
  TRegion other = CreateRectRgn(20, 20, 30, 30);
  CombineRgn(rgn, rgn, other, RGN_OR);
  {
    TCanvasStateGuard guard(*p.c);
    EXPECT_EQ(p.c->SelectClipRgn(&rgn), COMPLEXREGION);
    TRect box;
    EXPECT_EQ(p.c->GetClipBox(box), COMPLEXREGION);
    EXPECT_EQ(box, (TRect{0, 0, 30, 30}));
    EXPECT_TRUE(p.c->PtVisible(25, 25));
    EXPECT_FALSE(p.c->PtVisible(15, 15));
    p.c->Brush()->SetColor(clRed);
    p.c->FillRect({0, 0, 40, 40});
    p.c->Pen()->SetColor(clBlue);
    p.c->MoveTo(0, 35);
    p.c->LineTo(40, 35);
  }
  EXPECT_EQ(p.Count(clRed), 200);
  EXPECT_EQ(p.Count(clBlue), 0);
  EXPECT_EQ(p.At(15, 15), clWhite);
  // After the guard the clip, pen and brush are back.
  EXPECT_EQ(p.c->Brush()->Color(), clWhite);
  EXPECT_EQ(p.c->Pen()->Color(), clBlack);
  TRect box;
  EXPECT_EQ(p.c->GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{0, 0, 40, 40}));
  // Logical clip rectangles follow the origin.
  p.c->SetOrigin({5, 5});
  p.c->IntersectClipRect(0, 0, 4, 4);
  p.c->ExcludeClipRect(1, 1, 3, 3);
  p.c->Brush()->SetColor(clGreen);
  p.c->FillRect({-10, -10, 50, 50});
  EXPECT_EQ(p.Count(clGreen), 12);
  EXPECT_EQ(p.At(5, 5), clGreen);
  EXPECT_EQ(p.At(6, 6), clRed);  // excluded: still the earlier fill
  EXPECT_EQ(p.c->Pixels(1, 1), -1);
  EXPECT_EQ(p.c->Pixels(0, 0), clGreen);
  EXPECT_EQ(p.c->Pixels(20, 20), -1);  // outside the clip
  // Nested saves restore by level.
  int l1 = p.c->SaveDC();
  p.c->Pen()->SetWidth(5);
  p.c->SaveDC();
  p.c->Pen()->SetWidth(7);
  EXPECT_TRUE(p.c->RestoreDC(l1));
  EXPECT_EQ(p.c->Pen()->Width(), 1);
  EXPECT_FALSE(p.c->RestoreDC(5));
}

TEST(CanvasState, BrushAndFontSetTheBackgroundAndTextColours) {
  TPaper p;
  p.c->Brush()->SetColor(clRed);
  EXPECT_EQ(p.c->BkColor(), clRed);
  EXPECT_EQ(p.c->BkMode(), OPAQUE);
  p.c->Brush()->SetStyle(bsClear);
  EXPECT_EQ(p.c->BkMode(), TRANSPARENT);
  p.c->Brush()->SetColor(clBlue);  // a colour makes a clear brush solid again
  EXPECT_EQ(p.c->Brush()->Style(), bsSolid);
  p.c->Font()->SetColor(clGreen);
  EXPECT_EQ(p.c->TextColor(), clGreen);
  p.c->SetTextColor(clRed);
  EXPECT_EQ(p.c->TextColor(), clRed);
  int changes = 0, changing = 0;
  p.c->SetOnChange([&](TObject*) { ++changes; });
  p.c->SetOnChanging([&](TObject*) { ++changing; });
  TRect r{0, 0, 20, 20};
  p.c->DrawText("x", r, 0);  // one notification for the whole call
  p.c->FillRect({0, 0, 1, 1});
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changing, 2);
}

TEST(CanvasFloodFill, SurfaceAndBorderStyles) {
  TPaper p;
  p.c->Brush()->SetStyle(bsClear);
  p.c->Rectangle(5, 5, 15, 15);
  p.c->Brush()->SetColor(clRed);
  p.c->FloodFill(8, 8, clBlack, fsBorder);
  EXPECT_EQ(p.Count(clRed), 64);
  p.c->Brush()->SetColor(clBlue);
  p.c->FloodFill(0, 0, clWhite, fsSurface);
  EXPECT_EQ(p.Count(clWhite), 0);
  EXPECT_EQ(p.Count(clRed), 64);
}

TEST(RecordingCanvas, LogsEachCallWithItsToolState) {
  TRecordingCanvas rc;
  rc.Pen()->SetColor(clRed);
  rc.Pen()->SetWidth(2);
  rc.Brush()->SetStyle(bsClear);
  rc.Rectangle(1, 2, 3, 4);
  rc.Font()->SetName("Arial");
  rc.Font()->SetStyle({fsBold});
  TRect r{0, 0, 100, 20};
  rc.DrawText("Hello", r, DT_SINGLELINE | DT_CENTER);
  rc.MoveTo(0, 0);
  rc.LineTo(5, 5);
  ASSERT_EQ(rc.Calls().size(), 4u);  // DrawText's own lines are not logged
  const TCanvasCall& rect = rc.Calls()[0];
  EXPECT_EQ(rect.Op, coRectangle);
  EXPECT_EQ(rect.Args, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(rect.Pen.Color, clRed);
  EXPECT_EQ(rect.Pen.Width, 2);
  EXPECT_EQ(rect.Brush.Style, bsClear);
  const TCanvasCall text = rc.CallsOf(coDrawText).at(0);
  EXPECT_EQ(text.Text, "Hello");
  EXPECT_EQ(text.Flags, DT_SINGLELINE | DT_CENTER);
  EXPECT_EQ(text.Font.Name, "Arial");
  EXPECT_TRUE(text.Font.Style.Contains(fsBold));
  EXPECT_EQ(rc.Calls()[3].PenPos, (TPoint{0, 0}));
  EXPECT_NE(rc.Log().find("Rectangle(1,2,3,4) pen=clRed/2/psSolid/pmCopy brush=clWhite/bsClear"), std::string::npos)
      << rc.Log();
  // With a surface it paints as well.
  TBitmap b(10, 10);
  TRecordingCanvas painted(b.Surface());
  painted.Brush()->SetColor(clRed);
  painted.FillRect({0, 0, 5, 5});
  EXPECT_EQ(PixelToRGB(b.Surface()->Pixel(4, 4)), clRed);
  EXPECT_EQ(painted.Calls().size(), 1u);
}
