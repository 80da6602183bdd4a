// Colours, the system palette, colour names, geometry routines and regions.
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Region.h"

using namespace plat;

TEST(Color, LayoutAndSystemPalette) {
  // RGB packs red into the low byte, green into the next and blue into the third, so RGB(1, 2, 3)
  // is 0x030201.
  EXPECT_EQ(RGB(1, 2, 3), 0x030201);
  // A system colour keeps its palette index in the low bits under the top bit, so ColorToRGB has
  // to resolve it through the system palette before it can be compared.
  EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0x8000000Fu);
  struct {
    TColor sys, rgb;
  } defaults[] = {{clBtnFace, RGB(192, 192, 192)},   {clBtnShadow, RGB(128, 128, 128)},
                  {clBtnHighlight, RGB(255, 255, 255)}, {cl3DDkShadow, RGB(0, 0, 0)},
                  {cl3DLight, RGB(192, 192, 192)},   {clHighlight, RGB(0, 0, 128)},
                  {clHighlightText, clWhite},        {clWindow, clWhite},
                  {clWindowText, clBlack},           {clGrayText, RGB(128, 128, 128)},
                  {clWindowFrame, clBlack},          {clActiveCaption, RGB(0, 0, 128)},
                  {clCaptionText, clWhite},          {clInfoBk, RGB(255, 255, 225)}};
  // Each system colour resolves to its default RGB, and the colour's streamed name is printed when
  // one does not match.
  for (auto& d : defaults) EXPECT_EQ(ColorToRGB(d.sys), d.rgb) << ColorToString(d.sys);
  EXPECT_EQ(ColorToRGB(clRed), clRed);
  // clDefault has no RGB of its own and resolves to white.
  EXPECT_EQ(ColorToRGB(clDefault), clWhite);
  // Pixels keep red in the high byte: clRed is 0x0000FF as a TColor and 0x00FF0000 as a pixel, and
  // PixelToRGB reverses the swap.
  EXPECT_EQ(ColorToPixel(clRed), 0x00FF0000u);
  EXPECT_EQ(PixelToRGB(0x00112233u), RGB(0x11, 0x22, 0x33));

  // SetSysColor changes the shared palette that every later ColorToRGB of clBtnFace reads.
  SetSysColor(COLOR_BTNFACE, RGB(1, 2, 3));
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(1, 2, 3));
  // The defaults are restored so that other tests see the classic colours again.
  ResetSysColors();
  EXPECT_EQ(ColorToRGB(clBtnFace), RGB(192, 192, 192));
  // An index outside the system palette throws instead of writing.
  EXPECT_THROW(SetSysColor(99, clRed), ERangeError);
}

TEST(Color, NamesForStreaming) {
  // Plain, system and special colours all stream as "cl" names and read back to the same value.
  for (TColor c : {clBlack, clFuchsia, clBtnFace, cl3DDkShadow, clInfoBk, clNone, clDefault}) {
    std::string name = ColorToString(c);
    EXPECT_EQ(name.substr(0, 2), "cl");
    EXPECT_EQ(StringToColor(name), c);
  }
  // A colour without a name streams as "$" followed by eight hex digits of its value.
  EXPECT_EQ(ColorToString(RGB(1, 2, 3)), "$00030201");
  EXPECT_EQ(StringToColor("$00030201"), RGB(1, 2, 3));
  // Names are matched without regard to case.
  EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
  // A plain decimal number is taken as the value: 255 is 0x0000FF, which is clRed.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clNoSuchColour"), EConvertError);
  // A "$" with no digits fails to convert.
  EXPECT_THROW(StringToColor("$"), EConvertError);
  const TIdentMap& map = ColorIdents();
  std::string ident;
  ASSERT_TRUE(map.IntToIdent(clWindow, ident));
  EXPECT_EQ(ident, "clWindow");
  int64_t v = 0;
  ASSERT_TRUE(map.IdentToInt("clGrayText", v));
  EXPECT_EQ(v, clGrayText);
  // IntToIdent reports false for a value that has no name.
  EXPECT_FALSE(map.IntToIdent(RGB(1, 2, 3), ident));
}

TEST(Geometry, RectangleRoutines) {
  TRect r{0, 0, 10, 10};
  // OffsetRect moves all four edges: {0,0,10,10} moved by (2,3) gives {2,3,12,13}.
  OffsetRect(r, 2, 3);
  EXPECT_EQ(r, (TRect{2, 3, 12, 13}));
  // InflateRect pushes each side outward by dx and dy, and a negative value pulls it in: Left 2-1,
  // Top 3+2, Right 12+1, Bottom 13-2.
  InflateRect(r, 1, -2);
  EXPECT_EQ(r, (TRect{1, 5, 13, 11}));
  TRect i;
  EXPECT_TRUE(IntersectRect(i, {0, 0, 10, 10}, {5, 5, 20, 20}));
  EXPECT_EQ(i, (TRect{5, 5, 10, 10}));
  EXPECT_FALSE(IntersectRect(i, {0, 0, 10, 10}, {10, 0, 20, 10}));  // touching only
  // A failed intersection resets the output to the empty rectangle.
  EXPECT_EQ(i, TRect{});
  TRect u;
  EXPECT_TRUE(UnionRect(u, {0, 0, 1, 1}, {5, 5, 6, 8}));
  EXPECT_EQ(u, (TRect{0, 0, 6, 8}));
  // An empty rectangle adds nothing to a union.
  EXPECT_TRUE(UnionRect(u, {}, {5, 5, 6, 8}));
  EXPECT_EQ(u, (TRect{5, 5, 6, 8}));
  EXPECT_TRUE(PtInRect({0, 0, 10, 10}, {0, 0}));
  EXPECT_TRUE(PtInRect({0, 0, 10, 10}, {9, 9}));
  // Right and bottom edges are exclusive, so x 10 and y 10 lie outside.
  EXPECT_FALSE(PtInRect({0, 0, 10, 10}, {10, 5}));
  EXPECT_FALSE(PtInRect({0, 0, 10, 10}, {5, 10}));
  // NormalizeRect swaps edges so that Left <= Right and Top <= Bottom.
  EXPECT_EQ(NormalizeRect({10, 8, 2, 1}), (TRect{2, 1, 10, 8}));
}

TEST(Region, RectanglesCombineAndTest) {
  // The squares overlap in the 5 x 5 block from (5,5) to (10,10), which gives the table's areas:
  // AND 25, OR 100+100-25 = 175, XOR 175-25 = 150, DIFF 100-25 = 75.
  TRegion a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), r;
  struct {
    int mode;
    int kind;
    TPoint in, out;
    int area;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}, 25},
      {RGN_OR, COMPLEXREGION, {2, 2}, {12, 2}, 175},
      {RGN_XOR, COMPLEXREGION, {12, 7}, {7, 7}, 150},
      {RGN_DIFF, COMPLEXREGION, {2, 7}, {7, 7}, 75},
  };
  for (auto& c : cases) {
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    EXPECT_TRUE(PtInRegion(r, c.in.X, c.in.Y)) << c.mode;
    EXPECT_FALSE(PtInRegion(r, c.out.X, c.out.Y)) << c.mode;
    int area = 0;
    // The sum equals the area only because the region's rectangles do not overlap.
    for (const TRect& x : r.Rects()) area += x.Width() * x.Height();
    EXPECT_EQ(area, c.area) << c.mode;
  }
  EXPECT_EQ(CombineRgn(r, a, b, 99), ERROR_REGION);
  // Combining with itself and regaining the original.
  TRegion u;
  CombineRgn(u, a, b, RGN_OR);
  // The destination is also a source here, and (a OR b) minus b leaves a minus b.
  CombineRgn(u, u, b, RGN_DIFF);
  TRegion expect;
  CombineRgn(expect, a, b, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(u, expect));
  TRect box;
  // a minus b is an L shape and so complex, yet its box is still a's whole square.
  EXPECT_EQ(GetRgnBox(u, box), COMPLEXREGION);
  EXPECT_EQ(box, (TRect{0, 0, 10, 10}));
  OffsetRgn(u, 100, 0);
  EXPECT_TRUE(PtInRegion(u, 100, 0));
  EXPECT_TRUE(RectInRegion(u, {105, 0, 106, 1}));
  // This rectangle lies wholly in the corner that b removed, shifted by 100.
  EXPECT_FALSE(RectInRegion(u, {105, 5, 110, 10}));
  // A zero-width rectangle gives an empty region.
  EXPECT_EQ(CreateRectRgn(5, 5, 5, 9).Kind(), NULLREGION);
}

TEST(Region, PolygonFillRules) {
  // A pentagram: its centre is outside under the alternate rule, inside under winding.
  TPoint star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  TRegion alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
  // The outline crosses around the centre twice, an even count under the alternate rule but a
  // nonzero winding; the top tip at (20,8) is enclosed once, so it is inside under both rules.
  EXPECT_FALSE(alt.Contains(20, 20));
  EXPECT_TRUE(wind.Contains(20, 20));
  EXPECT_TRUE(alt.Contains(20, 8));
  // A square polygon covers exactly its pixels (right and bottom excluded).
  TPoint sq[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  TRegion s = CreatePolygonRgn(sq, 4, ALTERNATE);
  EXPECT_TRUE(EqualRgn(s, CreateRectRgn(0, 0, 10, 10)));
  TRegion e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(e.Contains(5, 5));
  // The ellipse leaves out the corners of its bounding box.
  EXPECT_FALSE(e.Contains(0, 0));
  EXPECT_EQ(e.Bounds(), (TRect{0, 0, 10, 10}));
}
