// DrawEdge colour tables and flags; BitBlt raster operations, stretching,
// monochrome expansion and the masked and transparent copies.
#include <gtest/gtest.h>

#include "GfxTestSupport.h"

using namespace plat;
using gfxtest::TPaper;

namespace {

// Expected colours for one edge/flags pair: the outer ring's left/top and right/bottom sides, then
// the inner ring's.
struct EdgeCase {
  const char* name;
  uint32_t edge, flags;
  TColor outerLT, outerRB, innerLT, innerRB;  // clNone: not painted
};

// clNone means "left unpainted", so it maps to the paper's yellow; system colours are resolved to
// RGB so they can be compared with probed pixels.
TColor Sys(TColor c) { return c == clNone ? clYellow : ColorToRGB(c); }

}  // namespace

TEST(DrawEdge, EveryEdgeFamilyWithTheClassicColours) {
  const TColor L = cl3DLight, S = clBtnShadow, H = clBtnHighlight, D = cl3DDkShadow, F = clBtnFace, N = clNone;
  const EdgeCase cases[] = {
      {"raised outer", BDR_RAISEDOUTER, BF_RECT, L, D, N, N},
      {"sunken outer", BDR_SUNKENOUTER, BF_RECT, S, H, N, N},
      {"raised inner alone", BDR_RAISEDINNER, BF_RECT, H, S, N, N},
      {"sunken inner alone", BDR_SUNKENINNER, BF_RECT, D, L, N, N},
      {"raised", EDGE_RAISED, BF_RECT, L, D, H, S},
      {"sunken", EDGE_SUNKEN, BF_RECT, S, H, D, L},
      {"etched", EDGE_ETCHED, BF_RECT, S, H, H, S},
      {"bump", EDGE_BUMP, BF_RECT, L, D, D, L},
      {"soft raised", EDGE_RAISED, BF_RECT | BF_SOFT, H, D, L, S},
      {"soft sunken", EDGE_SUNKEN, BF_RECT | BF_SOFT, D, H, S, L},
      {"soft raised outer", BDR_RAISEDOUTER, BF_RECT | BF_SOFT, H, D, N, N},
      {"flat", EDGE_RAISED, BF_RECT | BF_FLAT, S, S, F, F},
      {"mono", EDGE_SUNKEN, BF_RECT | BF_MONO, clWindowFrame, clWindowFrame, clWindow, clWindow},
      {"flat mono frame", BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO, clWindowFrame, clWindowFrame, N, N},
      {"contradiction", BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT, N, N, N, N},
  };
  for (const auto& c : cases) {
    // A 12 x 12 paper around the 10 x 10 rectangle leaves pixels outside the edge to check.
    TPaper p(12, 12, clYellow);
    TRect r{0, 0, 10, 10};
    // DrawEdge returns true even in the contradiction case, which paints nothing.
    EXPECT_TRUE(p.c->DrawEdge(r, c.edge, c.flags));
    EXPECT_EQ(r, (TRect{0, 0, 10, 10})) << c.name << ": no BF_ADJUST, no change";
    // Column 0 and row 0 belong to the outer light sides, column 9 and row 9 to the outer dark
    // sides, column 1 and row 8 to the inner ring; (5,5) stays yellow because BF_MIDDLE is absent.
    EXPECT_EQ(p.At(0, 5), Sys(c.outerLT)) << c.name << " outer left";
    EXPECT_EQ(p.At(5, 0), Sys(c.outerLT)) << c.name << " outer top";
    EXPECT_EQ(p.At(9, 5), Sys(c.outerRB)) << c.name << " outer right";
    EXPECT_EQ(p.At(5, 9), Sys(c.outerRB)) << c.name << " outer bottom";
    EXPECT_EQ(p.At(1, 5), Sys(c.innerLT)) << c.name << " inner left";
    EXPECT_EQ(p.At(5, 8), Sys(c.innerRB)) << c.name << " inner bottom";
    EXPECT_EQ(p.At(5, 5), clYellow) << c.name << " middle";
    EXPECT_EQ(p.At(10, 10), clYellow) << c.name << " outside";
  }
}

TEST(DrawEdge, CornersAdjustMiddleAndPartialSides) {
  TPaper p(12, 12, clYellow);
  TRect r{0, 0, 10, 10};
  p.c->DrawEdge(r, BDR_RAISEDINNER, BF_RECT);
  // Top-left belongs to the light edge; the other three corners to the dark one.
  EXPECT_EQ(p.At(0, 0), clWhite);
  EXPECT_EQ(p.At(9, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(p.At(0, 9), ColorToRGB(clBtnShadow));
  EXPECT_EQ(p.At(9, 9), ColorToRGB(clBtnShadow));

  TPaper q(12, 12, clYellow);
  TRect a{0, 0, 10, 10};
  q.c->DrawEdge(a, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE);
  // Two rings each take one pixel off every side: {0+2, 0+2, 10-2, 10-2}.
  EXPECT_EQ(a, (TRect{2, 2, 8, 8}));
  // BF_MIDDLE fills the interior with the button face colour.
  EXPECT_EQ(q.At(5, 5), ColorToRGB(clBtnFace));

  TPaper s(12, 12, clYellow);
  TRect b{0, 0, 10, 10};
  s.c->DrawEdge(b, EDGE_SUNKEN, BF_LEFT | BF_TOP | BF_ADJUST);
  // BF_ADJUST moves only the sides that were drawn.
  EXPECT_EQ(b, (TRect{2, 2, 10, 10}));
  EXPECT_EQ(s.At(9, 5), clYellow);
  EXPECT_EQ(s.At(5, 9), clYellow);
  EXPECT_EQ(s.At(0, 9), ColorToRGB(clBtnShadow));  // without a bottom edge the left one runs down
  // Likewise the top edge runs to the right end.
  EXPECT_EQ(s.At(9, 0), ColorToRGB(clBtnShadow));

  TPaper d(12, 12, clYellow);
  TRect e{0, 0, 10, 10};
  d.c->DrawEdge(e, BDR_RAISEDOUTER, BF_DIAGONAL_ENDTOPRIGHT);
  // One pixel per row along the "/" diagonal, in the light colour.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(d.At(9 - y, y), ColorToRGB(cl3DLight)) << y;
  // One pixel per row over 10 rows leaves 100 - 10 = 90 yellow pixels.
  EXPECT_EQ(d.Count(clYellow, {0, 0, 10, 10}), 90);
  TPaper m(22, 12, clYellow);
  TRect f{0, 0, 20, 10};
  m.c->DrawEdge(f, EDGE_RAISED, BF_DIAGONAL_ENDBOTTOMRIGHT | BF_MIDDLE);
  EXPECT_EQ(m.At(0, 0), ColorToRGB(cl3DDkShadow));   // a "\\" line takes the bottom-right colours
  EXPECT_EQ(m.At(19, 9), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(m.At(1, 0), ColorToRGB(clBtnShadow));    // inner ring one pixel further right
  EXPECT_EQ(m.At(19, 0), ColorToRGB(clBtnFace));     // the middle right of the line
  EXPECT_EQ(m.At(0, 9), clYellow);
  // Diagonal flags without BF_ADJUST leave the rectangle as it was.
  EXPECT_EQ(f, (TRect{0, 0, 20, 10}));
}

TEST(BitBlt, RasterOperationsOnSourcePatternAndDestination) {
  // Distinct bit patterns give each operation a distinct result; M keeps the low 24 bits, because
  // ~ also sets the top byte, which pixels leave zero.
  const uint32_t S = 0x00F0CC0F, D = 0x0033AA55, Pt = 0x000FF0F0, M = 0xFFFFFF;
  struct {
    const char* name;
    TCopyMode rop;
    uint32_t result;
  } cases[] = {
      {"SRCCOPY", SRCCOPY, S},
      {"SRCAND", SRCAND, S & D},
      {"SRCPAINT", SRCPAINT, S | D},
      {"SRCINVERT", SRCINVERT, S ^ D},
      {"SRCERASE", SRCERASE, S & ~D & M},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S & M},
      {"NOTSRCERASE", NOTSRCERASE, ~(S | D) & M},
      {"MERGECOPY", MERGECOPY, Pt & S},
      {"MERGEPAINT", MERGEPAINT, (~S | D) & M},
      {"PATCOPY", PATCOPY, Pt},
      {"PATPAINT", PATPAINT, (Pt | ~S | D) & M},
      {"PATINVERT", PATINVERT, Pt ^ D},
      {"DSTINVERT", DSTINVERT, ~D & M},
      {"BLACKNESS", BLACKNESS, 0},
      {"WHITENESS", WHITENESS, M},
  };
  for (auto& c : cases) {
    TPaper src(4, 4, PixelToRGB(S)), dst(4, 4, PixelToRGB(D));
    // The pattern is the destination canvas's brush.
    dst.c->Brush()->SetColor(PixelToRGB(Pt));
    // Only the 2 x 2 block at (1,1) is written, so the corners (0,0) and (3,3) must keep D.
    EXPECT_TRUE(dst.c->BitBlt(1, 1, 2, 2, src.c, 0, 0, c.rop));
    EXPECT_EQ(dst.bmp.Surface()->Pixel(1, 1), c.result) << c.name;
    EXPECT_EQ(dst.bmp.Surface()->Pixel(0, 0), D) << c.name;
    EXPECT_EQ(dst.bmp.Surface()->Pixel(3, 3), D) << c.name;
  }
}

TEST(BitBlt, CopiesStretchesAndScrollsWithinOneSurface) {
  TPaper src(4, 4);
  src.c->SetPixels(0, 0, clRed);
  src.c->SetPixels(3, 3, clBlue);
  TPaper dst(20, 20);
  dst.c->BitBlt(10, 10, 4, 4, src.c, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(10, 10), clRed);
  EXPECT_EQ(dst.At(13, 13), clBlue);
  // Scaling 4 to 8 doubles each pixel: red (0,0) covers x and y 0..1, 4 pixels; blue (3,3) covers
  // 6..7; (5,5) comes from the white source pixel (2,2).
  dst.c->StretchBlt(0, 0, 8, 8, src.c, 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(dst.Count(clRed, {0, 0, 8, 8}), 4);
  EXPECT_EQ(dst.At(7, 7), clBlue);
  EXPECT_EQ(dst.At(6, 6), clBlue);
  EXPECT_EQ(dst.At(5, 5), clWhite);
  // Overlapping copy inside one bitmap (scrolling down and right).
  dst.c->BitBlt(11, 11, 4, 4, dst.c, 10, 10, SRCCOPY);
  EXPECT_EQ(dst.At(11, 11), clRed);
  EXPECT_EQ(dst.At(14, 14), clBlue);
  // CopyRect uses the copy mode.
  TPaper inv(4, 4);
  inv.c->SetCopyMode(cmNotSrcCopy);
  inv.c->CopyRect({0, 0, 4, 4}, src.c, {0, 0, 4, 4});
  // The inverse of red (255,0,0) is (0,255,255), which is aqua.
  EXPECT_EQ(inv.At(0, 0), clAqua);
}

TEST(BitBlt, MonochromeSourcesUseTextAndBackgroundColours) {
  TBitmap mono(4, 1);
  mono.SetMonochrome(true);
  mono.Canvas()->SetPixels(0, 0, clBlack);
  mono.Canvas()->SetPixels(1, 0, clWhite);
  ASSERT_TRUE(mono.Monochrome());
  TPaper dst(4, 1);
  dst.c->SetTextColor(clRed);
  dst.c->SetBkColor(clBlue);
  // Black source pixels take the destination's text colour and white ones its background colour.
  dst.c->BitBlt(0, 0, 2, 1, mono.Canvas(), 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), clRed);
  EXPECT_EQ(dst.At(1, 0), clBlue);
  // Colour to monochrome: the source's background colour becomes white.
  TPaper colour(2, 1);
  colour.c->SetPixels(0, 0, clGreen);
  colour.c->SetPixels(1, 0, clRed);
  colour.c->SetBkColor(clGreen);
  TBitmap m2(2, 1);
  m2.SetMonochrome(true);
  m2.Canvas()->BitBlt(0, 0, 2, 1, colour.c, 0, 0, SRCCOPY);
  // Green equals the source's background colour and becomes white; red becomes black.
  EXPECT_EQ(PixelToRGB(m2.Surface()->Pixel(0, 0)), clWhite);
  EXPECT_EQ(PixelToRGB(m2.Surface()->Pixel(1, 0)), clBlack);
  // Drawing colours on a monochrome surface map to black or white.
  m2.Canvas()->Brush()->SetColor(clYellow);
  m2.Canvas()->FillRect({0, 0, 2, 1});
  // Yellow turns white here.
  EXPECT_EQ(PixelToRGB(m2.Surface()->Pixel(1, 0)), clWhite);
}

TEST(BitBlt, MaskedAndTransparentCopies) {
  TPaper src(4, 1);
  // Red at even x, fuchsia at odd x.
  for (int x = 0; x < 4; ++x) src.c->SetPixels(x, 0, x % 2 ? clFuchsia : clRed);
  TSurface mask(4, 1, kPixelWhite);
  mask.SetPixel(0, 0, kPixelBlack);
  mask.SetPixel(3, 0, kPixelBlack);
  TPaper dst(4, 1, clGreen);
  // Black mask pixels copy the source and white ones keep the destination, so x 0 and 3 take the
  // source while x 1 and 2 stay green.
  dst.c->MaskBlt(0, 0, 4, 1, src.c, 0, 0, mask);
  EXPECT_EQ(dst.Picture(clGreen, {0, 0, 4, 1}), ".##.\n");
  EXPECT_EQ(dst.At(0, 0), clRed);
  EXPECT_EQ(dst.At(3, 0), clFuchsia);

  TPaper t(4, 1, clGreen);
  // The fuchsia pixels at x 1 and 3 are skipped and stay green.
  t.c->TransparentBlt(0, 0, 4, 1, src.c, 0, 0, 4, 1, clFuchsia);
  EXPECT_EQ(t.Picture(clGreen, {0, 0, 4, 1}), ".#.#\n");

  // A transparent bitmap drawn leaves out its bottom-left colour.
  TBitmap b(2, 2);
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect({0, 0, 2, 2});
  b.Canvas()->SetPixels(1, 0, clRed);
  // The bottom-left pixel (0,1) is fuchsia.
  EXPECT_EQ(b.TransparentColor(), clFuchsia);
  b.SetTransparent(true);
  TPaper d(2, 2, clGreen);
  d.c->Draw(0, 0, &b);
  // Only the red pixel (1,0) is drawn; the three fuchsia pixels leave the green showing.
  EXPECT_EQ(d.Picture(clGreen, {0, 0, 2, 2}), "#.\n##\n");
  EXPECT_EQ(d.At(1, 0), clRed);
}

TEST(BitBlt, BrushCopyPaintsTheKeyColourWithTheBrush) {
  TBitmap b(3, 1);
  b.Canvas()->SetPixels(0, 0, clFuchsia);
  b.Canvas()->SetPixels(1, 0, clRed);
  b.Canvas()->SetPixels(2, 0, clFuchsia);
  TPaper p(3, 1, clYellow);
  p.c->Brush()->SetColor(clBlue);
  // Pixels of the key colour take the brush colour; the others are copied.
  p.c->BrushCopy({0, 0, 3, 1}, &b, {0, 0, 3, 1}, clFuchsia);
  EXPECT_EQ(p.At(0, 0), clBlue);
  EXPECT_EQ(p.At(1, 0), clRed);
  EXPECT_EQ(p.At(2, 0), clBlue);
}
