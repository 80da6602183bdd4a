// The glyph engine: what a picture implies, the state images (colours,
// masks, embossing), the layout of glyph and caption in every layout, the
// face edges of every style, and the shared lists and patterns.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/RecordingCanvas.h"

using namespace plat;
using namespace kiv;
using namespace buttontest;

namespace {

class GlyphTest : public ButtonsTest {};

// The pixel (x, y) of the image a glyph built for `state`.
TColor ImagePixel(TkivButtonGlyph& glyph, TButtonState state, int32_t x, int32_t y) {
  // The index is a slot in the glyph list shared through the cache, or negative when nothing can
  // be built. In that case -1 is returned as the colour, so it never equals a real one.
  int index = glyph.CreateButtonGlyph(state);
  if (index < 0) return -1;
  TBitmap image;
  glyph.GlyphList()->GetBitmap(index, &image);
  return PixelToRGB(image.Surface()->Pixel(x, y));
}

}  // namespace

TEST_F(GlyphTest, ThePictureImpliesTheGlyphCountAndTransparentColour) {
  struct Case {
    int32_t width, height;
    TNumGlyphs expected;
  };
  // Worked counts: widths 64, 48 and 32 at height 16 give 4, 3 and 2 glyphs. Width 80 (five
  // squares), width 16 and width 8 all give 1.
  const Case cases[] = {{64, 16, 4}, {80, 16, 1}, {32, 16, 2}, {48, 16, 3}, {16, 16, 1}, {8, 16, 1}};
  for (const Case& c : cases) {
    TkivButtonGlyph glyph;
    TBitmap bitmap(c.width, c.height);
    // The bottom-left pixel decides the transparent colour. A colour derived this way is not
    // marked as stored.
    bitmap.Surface()->SetPixel(0, c.height - 1, RGBToPixel(clTeal));
    std::unique_ptr<TPicture> picture = PictureOf(&bitmap);
    glyph.SetPicture(picture.get());
    EXPECT_EQ(glyph.NumGlyphs(), c.expected) << c.width << "x" << c.height;
    EXPECT_EQ(glyph.TransparentColor(), clTeal);
    EXPECT_FALSE(glyph.IsTransColorStored());
  }
  // An icon keeps fuchsia unless the colour is set.
  TkivButtonGlyph glyph;
  TSurface image(16, 16);
  image.Fill(RGBToPixel(clBlue));
  TIcon icon;
  icon.SetImage(image, nullptr);
  TPicture picture;
  picture.SetIcon(&icon);
  // An explicit colour is marked stored, but assigning an icon afterwards resets it to fuchsia and
  // clears the mark.
  glyph.SetTransparentColor(clLime);
  EXPECT_TRUE(glyph.IsTransColorStored());
  glyph.SetPicture(&picture);
  EXPECT_EQ(glyph.NumGlyphs(), 1);
  EXPECT_EQ(glyph.TransparentColor(), 0x00FF00FF);
  EXPECT_FALSE(glyph.IsTransColorStored());
  EXPECT_EQ(glyph.GlyphSize().X, 16);
  // 0 and negative counts are ignored; a new count drops the images.
  glyph.SetNumGlyphs(0);
  EXPECT_EQ(glyph.NumGlyphs(), 1);
  EXPECT_GE(glyph.CreateButtonGlyph(bsUp), 0);
  glyph.SetNumGlyphs(2);
  // The count of 2 splits the 16-pixel icon into glyphs 8 wide and drops the up image built just
  // before.
  EXPECT_EQ(glyph.ImageIndex(bsUp), -1);
  EXPECT_EQ(glyph.GlyphSize().X, 8);
  // Without a picture there is nothing to build.
  TkivButtonGlyph empty;
  EXPECT_EQ(empty.CreateButtonGlyph(bsUp), -1);
  EXPECT_EQ(empty.GlyphSize().X, 0);
}

TEST_F(GlyphTest, StateImagesComeFromTheirColumnWithTheFaceBehindTheTransparentPixels) {
  // Four 8-pixel squares give a 32x8 strip. The expectations read the columns as up (red),
  // disabled (gray), down (blue) and stay-down (green).
  std::unique_ptr<TBitmap> strip = Strip(8, {clRed, clGray, clBlue, clGreen});
  std::unique_ptr<TPicture> picture = PictureOf(strip.get());
  // The constructor argument is the face colour painted behind transparent pixels.
  TkivButtonGlyph glyph(clYellow);
  glyph.SetPicture(picture.get());
  ASSERT_EQ(glyph.NumGlyphs(), 4);
  EXPECT_EQ(ImagePixel(glyph, bsUp, 4, 4), clRed);
  EXPECT_EQ(ImagePixel(glyph, bsUp, 0, 7), clYellow);  // the transparent corner shows the face
  EXPECT_EQ(ImagePixel(glyph, bsDown, 4, 4), clBlue);
  EXPECT_EQ(ImagePixel(glyph, bsExclusive, 4, 4), clGreen);
  EXPECT_NE(glyph.ImageIndex(bsDown), glyph.ImageIndex(bsUp));

  // Two images (up and disabled): pressed shows the up image, stay-down the
  // up image masked.
  std::unique_ptr<TBitmap> two = Strip(8, {clRed, clGray});
  std::unique_ptr<TPicture> twoPicture = PictureOf(two.get());
  glyph.SetPicture(twoPicture.get());
  ASSERT_EQ(glyph.NumGlyphs(), 2);
  // With two glyphs, pressed has no column of its own, so it gets the very slot of the up image.
  EXPECT_EQ(glyph.CreateButtonGlyph(bsDown), glyph.CreateButtonGlyph(bsUp));
  EXPECT_EQ(ImagePixel(glyph, bsExclusive, 4, 4), clRed);
  // The stay-down image is masked: its transparent pixels let the background through.
  TBitmap mask;
  // In the up image the transparent corner was already filled with the face, so its mask matches
  // the solid centre. In the stay-down image the corner stays masked out.
  glyph.GlyphList()->GetMask(glyph.ImageIndex(bsExclusive), &mask);
  EXPECT_NE(mask.Surface()->Pixel(0, 7), mask.Surface()->Pixel(4, 4));
  glyph.GlyphList()->GetMask(glyph.ImageIndex(bsUp), &mask);
  EXPECT_EQ(mask.Surface()->Pixel(0, 7), mask.Surface()->Pixel(4, 4));
}

TEST_F(GlyphTest, OneGlyphIsEmbossedWhenDisabled) {
  // Black pixels only count: the red one vanishes, the transparent ones too.
  TBitmap bitmap(8, 8);
  bitmap.Surface()->Fill(RGBToPixel(clFuchsia));
  bitmap.Surface()->SetPixel(2, 2, RGBToPixel(clBlack));
  bitmap.Surface()->SetPixel(5, 5, RGBToPixel(clRed));
  std::unique_ptr<TPicture> picture = PictureOf(&bitmap);
  TkivButtonGlyph glyph(clBtnFace);
  glyph.SetPicture(picture.get());
  // System colours are compared through ColorToRGB because built images hold resolved RGB values.
  const TColor face = ColorToRGB(clBtnFace);
  // Embossing: the black pixel at (2,2) becomes shadow and its copy one pixel down and right, at
  // (3,3), becomes highlight. (1,1) has no black pixel above-left of it, so it stays face.
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 2, 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 3, 3), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 5, 5), face);
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 0, 7), face);
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 1, 1), face);
}

TEST_F(GlyphTest, ADrawnDisabledImageTakesTheSystemColours) {
  // Column 1 holds white, grey 128, the transparent colour and a plain colour.
  TBitmap bitmap(16, 8);
  bitmap.Surface()->Fill(RGBToPixel(clFuchsia));
  bitmap.Surface()->SetPixel(9, 1, RGBToPixel(clWhite));
  // x 9 to 11 lie in the second 8-pixel column, so they appear in the disabled image at x 1 to 3.
  bitmap.Surface()->SetPixel(10, 1, RGBToPixel(0x808080));
  bitmap.Surface()->SetPixel(11, 1, RGBToPixel(clRed));
  std::unique_ptr<TPicture> picture = PictureOf(&bitmap);
  TkivButtonGlyph glyph(clAqua);
  glyph.SetPicture(picture.get());
  ASSERT_EQ(glyph.NumGlyphs(), 2);
  // White maps to highlight and grey 128 to shadow; red is kept. The fuchsia pixel at (5,5) shows
  // the aqua face.
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 1, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 2, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 3, 1), clRed);
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 5, 5), clAqua);
  // A new face colour drops the images and builds them in the new colour.
  glyph.SetFaceColor(clLime);
  EXPECT_EQ(glyph.ImageIndex(bsDisabled), -1);
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 5, 5), clLime);
  // So does an explicit transparent colour (red is now transparent).
  glyph.SetTransparentColor(clRed);
  EXPECT_EQ(ImagePixel(glyph, bsDisabled, 3, 1), clLime);
}

TEST_F(GlyphTest, EveryLayoutPlacesGlyphAndCaption) {
  std::unique_ptr<TBitmap> strip = Strip(16, {clRed});
  std::unique_ptr<TPicture> picture = PictureOf(strip.get());
  TkivButtonGlyph glyph;
  glyph.SetPicture(picture.get());
  TRecordingCanvas canvas;
  const std::string caption = "Caption";
  // Measuring with DT_CALCRECT yields the caption size tw x th on which every expected position
  // below depends.
  TRect measured{0, 0, 100, 0};
  canvas.DrawText(caption, measured, DT_CALCRECT);
  const int32_t tw = measured.Width(), th = measured.Height();
  ASSERT_GT(tw, 0);
  // Client 100 x 40 placed at (10, 20).
  const TRect client{10, 20, 110, 60};
  struct Case {
    TkivButtonLayout layout;
    int32_t margin, spacing;
    TPoint glyph, text;  // relative to the client's corner
  };
  // Centring rounds up: a 16-pixel glyph in 100 gives (100 - 16 + 1) / 2 = 42, the same value the
  // caption-less check expects.
  const int32_t cx = (100 - 16 + 1) / 2, cy = (40 - 16 + 1) / 2;  // glyph centred
  const int32_t tx = (100 - tw + 1) / 2, ty = (40 - th + 1) / 2;  // caption centred
  // Margin and spacing both -1 split the free width into three equal gaps: before the glyph,
  // between glyph and caption, and after the caption.
  const int32_t m1 = (100 - (16 + tw)) / 3;
  // Spacing 4 with margin -1 centres the whole group of glyph, gap and caption, rounding up.
  const int32_t m2 = (100 - (16 + 4 + tw) + 1) / 2;
  // Margin 5 with spacing -1 splits what is left after margin, glyph and caption evenly between
  // the gap and the far side.
  const int32_t s3 = ((100 - (5 + 16)) - tw) / 2;
  // These two are the vertical forms of the group-centring and three-gap rules, using heights
  // instead of widths.
  const int32_t m4 = (40 - (16 + 4 + th) + 1) / 2;
  const int32_t m5 = (40 - (16 + th)) / 3;
  // Right and bottom layouts count the margin from the far edge. For example, margin 5 puts the
  // glyph at 100 - 5 - 16 = 79, and the caption ends 4 pixels before it.
  const Case cases[] = {
      {ablGlyphLeft, -1, -1, {m1, cy}, {m1 + 16 + m1, ty}},
      {ablGlyphLeft, -1, 4, {m2, cy}, {m2 + 20, ty}},
      {ablGlyphLeft, 5, -1, {5, cy}, {5 + 16 + s3, ty}},
      {ablGlyphRight, 5, 4, {100 - 5 - 16, cy}, {100 - 5 - 16 - 4 - tw, ty}},
      {ablGlyphRight, -1, 4, {100 - m2 - 16, cy}, {100 - m2 - 16 - 4 - tw, ty}},
      {ablGlyphTop, -1, 4, {cx, m4}, {tx, m4 + 20}},
      {ablGlyphTop, -1, -1, {cx, m5}, {tx, m5 + 16 + m5}},
      {ablGlyphBottom, 3, 2, {cx, 40 - 3 - 16}, {tx, 40 - 3 - 16 - 2 - th}},
      {ablGlyphCenter, -1, 4, {cx, cy}, {tx, ty}},
      {ablGlyphTiled, 7, 4, {0, 0}, {tx, ty}},
  };
  for (const Case& c : cases) {
    TPoint pos;
    TRect text;
    // Both results are in canvas coordinates, so each expectation adds the client corner (10, 20).
    glyph.CalcLayout(canvas, client, caption, c.layout, c.margin, c.spacing, pos, text);
    SCOPED_TRACE(testing::Message() << "layout " << int(c.layout) << " margin " << c.margin << " spacing "
                                    << c.spacing);
    EXPECT_EQ(pos.X, 10 + c.glyph.X);
    EXPECT_EQ(pos.Y, 20 + c.glyph.Y);
    EXPECT_EQ(text.Left, 10 + c.text.X);
    EXPECT_EQ(text.Top, 20 + c.text.Y);
    EXPECT_EQ(text.Width(), tw);
    EXPECT_EQ(text.Height(), th);
    // Painting puts the image and the caption exactly there.
    canvas.ClearCalls();
    glyph.Draw(canvas, client, client, caption, c.layout, c.margin, c.spacing, bsUp, false, tsNormal);
    std::vector<TCanvasCall> blits = canvas.CallsOf(coStretchBlt);
    ASSERT_FALSE(blits.empty());
    EXPECT_EQ(blits[0].Args[0], pos.X);
    EXPECT_EQ(blits[0].Args[1], pos.Y);
    if (c.layout == ablGlyphTiled) {
      // Tiled: from the corner in steps of the glyph until the client is covered.
      EXPECT_EQ(blits.size(), size_t((100 + 15) / 16) * size_t((40 + 15) / 16));
      EXPECT_EQ(blits.back().Args[0], 10 + 96);
      EXPECT_EQ(blits.back().Args[1], 20 + 32);
    } else {
      EXPECT_EQ(blits.size(), 1u);
    }
    std::vector<TCanvasCall> texts = canvas.CallsOf(coDrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Rect, text);
    EXPECT_EQ(texts[0].Flags, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  // Without a caption the spacing does not count: the glyph alone is centred.
  TPoint pos;
  TRect text;
  glyph.CalcLayout(canvas, {0, 0, 100, 40}, "", ablGlyphLeft, -1, 4, pos, text);
  EXPECT_EQ(pos.X, 42);
  EXPECT_TRUE(IsRectEmpty(text));
}

TEST_F(GlyphTest, CaptionsTakeTheColoursOfStateAndTextStyle) {
  TkivButtonGlyph glyph;
  TRecordingCanvas canvas;
  // Navy is the caption's plain colour. Every styled copy must leave it in place, as the final
  // check shows.
  canvas.Font()->SetColor(clNavy);
  const TRect r{5, 5, 60, 25};
  struct Case {
    TButtonState state;
    bool shadow;
    TTextStyle style;
    std::vector<std::pair<TColor, TPoint>> expected;  // colour and offset of each copy
    uint32_t format;
  };
  // Raised draws a shadow copy at (1,1), a highlight copy at (-1,-1), then the font colour in
  // place; lowered swaps the two system colours. A disabled caption is left-top aligned. With the
  // shadow flag it is white at (1,1) under grey, and without it a single shadow-coloured copy.
  const Case cases[] = {
      {bsUp, false, tsNormal, {{clNavy, {0, 0}}}, DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {bsUp, false, tsRaised, {{clBtnShadow, {1, 1}}, {clBtnHighlight, {-1, -1}}, {clNavy, {0, 0}}},
       DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {bsDown, false, tsLowered, {{clBtnHighlight, {1, 1}}, {clBtnShadow, {-1, -1}}, {clNavy, {0, 0}}},
       DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {bsDisabled, true, tsRaised, {{clWhite, {1, 1}}, {0x808080, {0, 0}}}, DT_LEFT | DT_TOP},
      {bsDisabled, false, tsNormal, {{clBtnShadow, {0, 0}}}, DT_LEFT | DT_TOP},
  };
  for (const Case& c : cases) {
    canvas.ClearCalls();
    glyph.DrawCaption(canvas, "Go", r, c.state, c.shadow, c.style);
    std::vector<TCanvasCall> texts = canvas.CallsOf(coDrawText);
    ASSERT_EQ(texts.size(), c.expected.size()) << int(c.state);
    for (size_t i = 0; i < texts.size(); ++i) {
      TRect moved = r;
      OffsetRect(moved, c.expected[i].second.X, c.expected[i].second.Y);
      EXPECT_EQ(texts[i].Font.Color, c.expected[i].first) << int(c.state) << " copy " << i;
      EXPECT_EQ(texts[i].Rect, moved) << int(c.state) << " copy " << i;
      EXPECT_EQ(texts[i].Flags, c.format);
      EXPECT_EQ(texts[i].Brush.Style, bsClear);
    }
  }
  EXPECT_EQ(canvas.Font()->Color(), clNavy);
}

TEST_F(GlyphTest, FacesDrawTheEdgesOfTheirStyle) {
  struct Edge {
    uint32_t edge, flags;
  };
  struct Case {
    TkivButtonStyle style;
    bool focused, down, hot, flat;
    std::vector<Edge> edges;
  };
  // BF_ADJUST on every edge makes each DrawEdge shrink the rectangle, which is why the returned
  // interior narrows.
  const uint32_t A = BF_ADJUST;
  // Each case lists the DrawEdge calls in order. Focus adds a mono outer frame first, and a
  // pressed focused new-style face replaces its sunken edge with a flat one. The old look draws a
  // flat mono outer edge, then further edges.
  const Case cases[] = {
      {absThin, false, false, false, false, {{BDR_RAISEDINNER, BF_RECT | A}}},
      {absThin, false, true, false, false, {{BDR_SUNKENOUTER, BF_RECT | A}}},
      {absThinBlack, false, false, false, false, {{BDR_RAISEDOUTER, BF_RECT | BF_SOFT | A}}},
      {absThinBlack, false, true, false, false, {{BDR_SUNKENOUTER, BF_RECT | BF_SOFT | A}}},
      {absNew, false, false, false, false,
       {{BDR_RAISEDOUTER, BF_RECT | BF_SOFT | A}, {BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_SOFT | A}}},
      {absNew, true, false, false, false,
       {{BDR_RAISEDOUTER, BF_RECT | BF_MONO | A},
        {BDR_RAISEDOUTER, BF_RECT | BF_SOFT | A},
        {BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_SOFT | A}}},
      {absNew, false, true, false, false, {{EDGE_SUNKEN, BF_RECT | BF_SOFT | A}}},
      {absNew, true, true, false, false,
       {{BDR_RAISEDOUTER, BF_RECT | BF_MONO | A}, {BDR_RAISEDOUTER, BF_RECT | BF_FLAT | A}}},
      {absAutoDetect, false, true, false, false, {{EDGE_SUNKEN, BF_RECT | BF_SOFT | A}}},
      {absWin31, false, false, false, false,
       {{BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO | A},
        {BDR_RAISEDINNER, BF_RECT | A},
        {BDR_RAISEDINNER, BF_RECT | A}}},
      {absWin31, true, true, false, false,
       {{BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO | A},
        {BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO | A},
        {BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_SOFT | A}}},
      // Flat: edges only when hot, down or focused.
      {absThin, false, false, false, true, {}},
      {absThin, false, false, true, true, {{BDR_RAISEDINNER, BF_RECT | A}}},
  };
  for (const Case& c : cases) {
    TRecordingCanvas canvas;
    TkivFaceStates states;
    if (c.focused) states.Include(kfsFocused);
    if (c.down) states.Include(kfsDown);
    if (c.hot) states.Include(kfsHot);
    if (c.flat) states.Include(kfsFlat);
    // With no pattern and a solid fill, every case must paint exactly one FillRect, whatever its
    // edges.
    TRect inside = kivDrawButtonFace(canvas, {0, 0, 30, 20}, c.style, nullptr, clBtnFace, kivFillSolid, states);
    std::vector<TCanvasCall> edges = canvas.CallsOf(coDrawEdge);
    SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " focused " << c.focused << " down " << c.down);
    ASSERT_EQ(edges.size(), c.edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
      EXPECT_EQ(edges[i].Flags, c.edges[i].edge) << i;
      EXPECT_EQ(edges[i].Flags2, c.edges[i].flags) << i;
    }
    if (c.edges.empty()) EXPECT_EQ(inside, (TRect{0, 0, 30, 20}));
    else EXPECT_LT(inside.Width(), 30);
    ASSERT_EQ(canvas.CallsOf(coFillRect).size(), 1u);
  }
  // Rounded old-look faces put the face colour into the four corners; no
  // fill leaves the background alone.
  TBitmap target(30, 20);
  TRecordingCanvas canvas(target.Surface());
  // With no fill there is no FillRect. Rounding repaints only the corner pixels (0,0) and (29,19)
  // in the face colour, while (1,0) beside the corner keeps the frame's black.
  kivDrawButtonFace(canvas, {0, 0, 30, 20}, absWin31, nullptr, clLime, kivFillNone, {kfsRounded});
  EXPECT_TRUE(canvas.CallsOf(coFillRect).empty());
  EXPECT_EQ(PixelToRGB(target.Surface()->Pixel(0, 0)), clLime);
  EXPECT_EQ(PixelToRGB(target.Surface()->Pixel(29, 19)), clLime);
  EXPECT_EQ(PixelToRGB(target.Surface()->Pixel(1, 0)), clBlack);
}

TEST_F(GlyphTest, PatternsAreSharedPerColourAndFreedWithTheirLastUser) {
  const int before = TBrushPattern::LiveCount();
  // Patterns are shared per face colour and reference counted. Two acquisitions of one colour
  // return one object with count 2, and LiveCount grows only by the distinct colours.
  TBrushPattern* a = TBrushPattern::Acquire(clBtnFace);
  TBrushPattern* b = TBrushPattern::Acquire(clBtnFace);
  TBrushPattern* c = TBrushPattern::Acquire(clRed);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a->RefCount(), 2);
  EXPECT_EQ(TBrushPattern::LiveCount(), before + 2);
  // The checkerboard starts with the highlight at (0, 0).
  const TSurface& s = *c->Bitmap()->Surface();
  EXPECT_EQ(PixelToRGB(s.Pixel(0, 0)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelToRGB(s.Pixel(1, 1)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelToRGB(s.Pixel(1, 0)), clRed);
  EXPECT_EQ(PixelToRGB(s.Pixel(6, 7)), clRed);
  // Releasing one of two references keeps the pattern alive; only the last release frees it.
  a->Release();
  EXPECT_EQ(TBrushPattern::LiveCount(), before + 2);
  b->Release();
  c->Release();
  EXPECT_EQ(TBrushPattern::LiveCount(), before);
  // A colour whose pattern went is made afresh.
  TBrushPattern* again = TBrushPattern::Acquire(clRed);
  EXPECT_EQ(again->RefCount(), 1);
  again->Release();
}

TEST_F(GlyphTest, APatternHeldAcrossASystemColourChangeIsNotHandedOutAgain) {
  const TColor highlight = ColorToRGB(clBtnHighlight);
  // A pattern is also tied to the highlight colour in force when it was made. After the change,
  // Acquire makes a fresh yellow one, while the held one keeps its old pixels.
  TBrushPattern* old = TBrushPattern::Acquire(clBtnFace);
  SetSysColor(COLOR_BTNHIGHLIGHT, clYellow);
  TBrushPattern* fresh = TBrushPattern::Acquire(clBtnFace);
  // The system colour is restored at once so the rest of the suite sees the original highlight.
  SetSysColor(COLOR_BTNHIGHLIGHT, highlight);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(PixelToRGB(fresh->Bitmap()->Surface()->Pixel(0, 0)), clYellow);
  EXPECT_EQ(PixelToRGB(old->Bitmap()->Surface()->Pixel(0, 0)), highlight);  // its holder still paints with it
  fresh->Release();
  // Back to the old colours, the old pattern serves again.
  TBrushPattern* back = TBrushPattern::Acquire(clBtnFace);
  // The old pattern is still cached because it was never released. Acquiring it again raises its
  // count, so it is released twice.
  EXPECT_EQ(back, old);
  back->Release();
  old->Release();
}

TEST_F(GlyphTest, GlyphsOfOneSizeShareAListAndTheCacheGoesWithTheLastGlyph) {
  // The Instance checks below assume the cache starts absent, which fails if a glyph leaked from
  // an earlier test.
  ASSERT_EQ(TGlyphCache::Instance(), nullptr) << "a glyph of another test is still alive";
  std::unique_ptr<TBitmap> red = Strip(8, {clRed});
  std::unique_ptr<TBitmap> big = Strip(12, {clBlue});
  std::unique_ptr<TPicture> redPicture = PictureOf(red.get()), bigPicture = PictureOf(big.get());
  auto a = std::make_unique<TkivButtonGlyph>();
  auto b = std::make_unique<TkivButtonGlyph>();
  auto c = std::make_unique<TkivButtonGlyph>();
  a->SetPicture(redPicture.get());
  b->SetPicture(redPicture.get());
  c->SetPicture(bigPicture.get());
  // The cache is made lazily by the first image build, not by assigning a picture.
  EXPECT_EQ(TGlyphCache::Instance(), nullptr);  // nothing built yet
  int ia = a->CreateButtonGlyph(bsUp);
  int ib = b->CreateButtonGlyph(bsUp);
  c->CreateButtonGlyph(bsUp);
  ASSERT_NE(TGlyphCache::Instance(), nullptr);
  // Lists are keyed by glyph size: both 8-pixel glyphs use one list, in different slots, and the
  // 12-pixel glyph gets its own.
  EXPECT_EQ(a->GlyphList(), b->GlyphList());
  EXPECT_NE(a->GlyphList(), c->GlyphList());
  EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 2);
  EXPECT_NE(ia, ib);
  // A freed slot is reused.
  TGlyphList* list = a->GlyphList();
  // ReleaseImages frees a's slot, leaving only b's image in use. b's next image then takes the
  // freed index.
  a->ReleaseImages();
  EXPECT_EQ(list->UsedCount(), 1);
  EXPECT_EQ(b->CreateButtonGlyph(bsDisabled), ia);
  EXPECT_EQ(list->UsedCount(), 2);
  // The list of the big glyph goes with its last image.
  c.reset();
  EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 1);
  b->ReleaseImages();
  EXPECT_EQ(TGlyphCache::Instance()->ListCount(), 0);
  // The cache itself outlives its empty lists while any glyph object exists, and goes only with
  // the last glyph.
  EXPECT_NE(TGlyphCache::Instance(), nullptr);  // glyphs are still alive
  b.reset();
  a.reset();
  EXPECT_EQ(TGlyphCache::Instance(), nullptr);
}
