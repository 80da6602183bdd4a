// Fonts and text: metrics against the installed face, the classic dialog
// font sizes, rotation, styles, DrawText flags, tabs and the built-in font.
#include <gtest/gtest.h>

#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "GfxTestSupport.h"
#include "platform/gfx/FontEngine.h"

using namespace plat;
using gfxtest::TPaper;

namespace {

// An empty mapping for Arial means no font files were found, and the font-dependent tests skip.
bool HaveFonts() { return !MappedFontFamily("Arial").empty(); }

// Forces the built-in font for its scope and clears the flag in the destructor, so an ASSERT that
// returns early does not leave later tests on the built-in font.
class BuiltinFontScope {
public:
  BuiltinFontScope() { SetBuiltinFontForced(true); }
  ~BuiltinFontScope() { SetBuiltinFontForced(false); }
};

}  // namespace

TEST(Fonts, FamiliesMapToTheInstalledFaces) {
  if (!HaveFonts()) GTEST_SKIP() << "no font files installed";
  // Each requested family resolves to an installed one; MS Sans Serif shares the face of Arial.
  EXPECT_EQ(MappedFontFamily("Arial"), "Liberation Sans");
  EXPECT_EQ(MappedFontFamily("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(MappedFontFamily("Courier New"), "Liberation Mono");
  EXPECT_EQ(MappedFontFamily("MS Sans Serif"), "Liberation Sans");
  TFont f;
  f.SetName("Courier New");
  f.SetSize(10);
  // Instance() resolves the font to a concrete face whose name is the mapped family.
  EXPECT_EQ(f.Instance().FaceName(), "Liberation Mono");
}

TEST(Fonts, DialogFontHasTheClassicCell) {
  if (!HaveFonts()) GTEST_SKIP() << "no font files installed";
  TPaper p;
  // TPaper's canvas starts with the dialog font: 8 points gives 8 × 96 / 72 = 10.67, rounded to 11
  // and negative as a character height.
  EXPECT_EQ(p.c->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(p.c->Font()->Size(), 8);
  EXPECT_EQ(p.c->Font()->Height(), -11);
  // The cell is ascent 11 plus descent 2 = 13; taking away the internal leading of 2 gives the
  // character height 11 again.
  EXPECT_EQ(p.c->TextHeight("Hg"), 13);
  TTextMetric tm;
  p.c->GetTextMetrics(tm);
  EXPECT_EQ(tm.tmAscent, 11);
  EXPECT_EQ(tm.tmDescent, 2);
  EXPECT_EQ(tm.tmInternalLeading, 2);
  EXPECT_GE(tm.tmAveCharWidth, 5);
  EXPECT_LE(tm.tmAveCharWidth, 6);
  p.c->Font()->SetSize(10);
  EXPECT_EQ(p.c->TextHeight("Hg"), 16);
}

TEST(Fonts, MetricsMatchTheFace) {
  if (!HaveFonts()) GTEST_SKIP() << "no font files installed";
  TFont f;
  f.SetName("Arial");
  f.SetHeight(-20);
  TFontInstance& inst = f.Instance();
  ASSERT_FALSE(inst.IsBuiltin());
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, inst.FileName().c_str(), 0, &face), 0);
  FT_Set_Pixel_Sizes(face, 0, 20);
  ASSERT_EQ(FT_Load_Char(face, 'W', FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO), 0);
  // advance.x is in 26.6 fixed point; adding 32 before shifting by 6 rounds to the nearest pixel,
  // e.g. 1184 (18.5 px) becomes 1216 >> 6 = 19. Loading for the mono target matches the unsmoothed
  // default rendering.
  int32_t expectW = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  TPaper p;
  p.c->Font()->Assign(&f);
  EXPECT_EQ(p.c->TextWidth("W"), expectW);
  // Widths add up: three W's measure exactly three rounded advances.
  EXPECT_EQ(p.c->TextWidth("WWW"), 3 * expectW);
  TTextMetric tm;
  p.c->GetTextMetrics(tm);
  // tmHeight is ascent plus descent only, with no external leading.
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);  // negative height = character height
  // Positive height is the cell height.
  p.c->Font()->SetHeight(24);
  EXPECT_EQ(p.c->TextHeight("x"), 24);
}

TEST(Text, TextOutDrawsInTheCellAndMovesThePen) {
  TPaper p(100, 30);
  p.c->Brush()->SetStyle(bsClear);
  p.c->Font()->SetColor(clBlack);
  p.c->TextOut(10, 5, "Hello");
  TRect ink = p.Ink();
  int32_t w = p.c->TextWidth("Hello"), h = p.c->TextHeight("Hello");
  EXPECT_GE(ink.Left, 10);
  EXPECT_GE(ink.Top, 5);
  // The right edge allows one pixel of overhang beyond the advance width.
  EXPECT_LE(ink.Right, 10 + w + 1);
  EXPECT_LE(ink.Bottom, 5 + h);
  // The pen ends at the right end of the advance, at the starting y.
  EXPECT_EQ(p.c->PenPos(), (TPoint{10 + w, 5}));
  // Unsmoothed by default: only the font colour and the background.
  EXPECT_EQ(p.Count(clBlack) + p.Count(clWhite), 100 * 30);
  // Opaque background fills the text cell.
  TPaper q(100, 30);
  q.c->Brush()->SetColor(clYellow);
  q.c->TextOut(10, 5, "Hello");
  // With an opaque brush, yellow plus black equals exactly the cell area w × h: the whole cell is
  // painted and no pixel outside it changes.
  EXPECT_EQ(q.Count(clYellow) + q.Count(clBlack), w * h);
  // Smoothed text on request has in-between shades.
  TPaper s(100, 30);
  s.c->Brush()->SetStyle(bsClear);
  s.c->Font()->SetName("Arial");
  s.c->Font()->SetSize(14);
  s.c->Font()->SetQuality(fqAntialiased);
  s.c->TextOut(2, 2, "Smooth");
  // In-between shades are demanded only when HaveFonts finds installed faces.
  if (HaveFonts()) {
    EXPECT_LT(s.Count(clBlack) + s.Count(clWhite), 100 * 30);
  }
}

TEST(Text, TextRectFillsAndClipsToItsRectangle) {
  TPaper p(100, 30);
  p.c->Brush()->SetColor(clYellow);
  p.c->TextRect({10, 5, 20, 25}, 12, 5, "WWWWWWWW");
  // Text starting at (12, 5) overruns the 10-pixel-wide rectangle; the ink box equals the
  // rectangle because the brush fills all of it and the text is clipped to it.
  EXPECT_EQ(p.Ink(), (TRect{10, 5, 20, 25}));  // nothing outside the rectangle
  EXPECT_GT(p.Count(clBlack), 0);
  // Right and bottom are exclusive, so (10, 24) is the first pixel of the last filled row.
  EXPECT_EQ(p.At(10, 24), clYellow);           // filled with the brush
  TPaper q(100, 30);
  q.c->Brush()->SetStyle(bsClear);
  q.c->TextRect({10, 5, 20, 25}, 12, 5, "WWWWWWWW");
  // A clear brush draws no background, and the text still stops at the right edge.
  EXPECT_EQ(q.Count(clYellow), 0);
  EXPECT_LE(q.Ink().Right, 20);
}

TEST(Text, UnderlineAndStrikeOutAreDrawnAcrossTheText) {
  TPaper p(100, 30);
  p.c->Brush()->SetStyle(bsClear);
  p.c->Font()->SetName("Arial");
  p.c->Font()->SetHeight(-16);
  p.c->Font()->SetStyle({fsUnderline});
  p.c->TextOut(0, 0, "ij ij");
  int32_t w = p.c->TextWidth("ij ij");
  // A full-width row of ink below the baseline.
  bool full = false;
  TTextMetric tm;
  p.c->GetTextMetrics(tm);
  // Scans the rows from the baseline to the cell bottom for one with all w pixels black; the blank
  // in "ij ij" means only an underline can fill a whole row.
  for (int y = tm.tmAscent; y < tm.tmHeight; ++y) full = full || p.Count(clBlack, {0, y, w, y + 1}) == w;
  EXPECT_TRUE(full);
  TPaper s(100, 30);
  s.c->Brush()->SetStyle(bsClear);
  s.c->Font()->SetName("Arial");
  s.c->Font()->SetHeight(-16);
  s.c->Font()->SetStyle({fsStrikeOut});
  // Only blanks are drawn, so any ink is the strike line; its bottom must lie above the baseline
  // taken from the same font on the first paper.
  s.c->TextOut(0, 0, "    ");
  EXPECT_GT(s.Count(clBlack), 0);
  EXPECT_LT(s.Ink().Bottom, tm.tmAscent);
}

TEST(Text, RotatedTextKeepsItsUnrotatedTopLeftAtTheOrigin) {
  struct {
    int32_t esc;
    const char* where;
  } cases[] = {{0, "right-down"}, {900, "up-right"}, {1800, "left-up"}, {2700, "down-left"}, {450, "up-right-diag"}};
  for (auto& c : cases) {
    TPaper p(200, 200);
    p.c->Brush()->SetStyle(bsClear);
    p.c->Font()->SetName("Arial");
    p.c->Font()->SetHeight(-20);
    p.c->Font()->SetEscapement(c.esc);
    p.c->TextOut(100, 100, "HHHHH");
    TRect ink = p.Ink();
    // w is the length of the run and h one cell; the bounds below allow a pixel of rounding.
    int32_t w = p.c->TextWidth("HHHHH"), h = p.c->TextHeight("H");
    SCOPED_TRACE(c.where);
    ASSERT_FALSE(ink.Empty());
    switch (c.esc) {
      case 0:
        EXPECT_GE(ink.Left, 100);
        EXPECT_GE(ink.Top, 100);
        EXPECT_GT(ink.Width(), ink.Height());
        break;
      case 900:  // reads upwards, the cell lies to the right of the origin
        EXPECT_GE(ink.Left, 100);
        EXPECT_LE(ink.Right, 100 + h + 1);
        EXPECT_LE(ink.Bottom, 101);
        EXPECT_GE(ink.Top, 100 - w - 1);
        EXPECT_GT(ink.Height(), ink.Width());
        break;
      case 1800:  // upside down, to the left and above
        EXPECT_LE(ink.Right, 101);
        EXPECT_LE(ink.Bottom, 101);
        EXPECT_GT(ink.Width(), ink.Height());
        break;
      case 2700:  // reads downwards, the cell lies to the left
        EXPECT_LE(ink.Right, 101);
        EXPECT_GE(ink.Top, 99);
        EXPECT_GT(ink.Height(), ink.Width());
        break;
      default:  // 45 degrees: up and to the right, about as tall as wide
        EXPECT_GE(ink.Left, 99);
        // At 45 degrees the run rises by about 0.71 × w, more than w / 2; the cell height widens
        // both extents, so width and height may differ by up to h + 4.
        EXPECT_LT(ink.Top, 100 - w / 2);
        EXPECT_NEAR(ink.Width(), ink.Height(), h + 4);
        break;
    }
  }
}

TEST(DrawText, CalcRectSingleLineAndWordBreak) {
  TPaper p(200, 100);
  int32_t h = p.c->TextHeight("x");
  TRect r{10, 10, 200, 100};
  // DT_CALCRECT returns the text height and moves the right and bottom to the measured extent,
  // keeping left and top, without drawing.
  EXPECT_EQ(p.c->DrawText("Hello world", r, DT_CALCRECT | DT_SINGLELINE), h);
  EXPECT_EQ(r, (TRect{10, 10, 10 + p.c->TextWidth("Hello world"), 10 + h}));
  EXPECT_EQ(p.Count(clWhite), 200 * 100);  // nothing drawn
  int32_t wordW = p.c->TextWidth("Hello");
  TRect narrow{0, 0, wordW + 2, 0};
  // The rectangle is only 2 pixels wider than one word, so no two words fit on a line: 3 lines of
  // h, and Right shrinks to the widest line, wordW.
  EXPECT_EQ(p.c->DrawText("Hello Hello Hello", narrow, DT_CALCRECT | DT_WORDBREAK), 3 * h);
  EXPECT_EQ(narrow.Right, wordW);
  EXPECT_EQ(narrow.Bottom, 3 * h);
  // A word wider than the rectangle stays whole.
  TRect tiny{0, 0, 5, 0};
  // Words are never split: Right grows from 5 to the width of the word.
  p.c->DrawText("Hello", tiny, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(tiny.Right, wordW);
  // Empty text measures as nothing; a blank as one line.
  TRect none{5, 5, 100, 100};
  // Empty text gives 0 and collapses the rectangle to its top-left corner.
  EXPECT_EQ(p.c->DrawText("", none, DT_CALCRECT), 0);
  EXPECT_EQ(none, (TRect{5, 5, 5, 5}));
  TRect blank{0, 0, 100, 100};
  EXPECT_EQ(p.c->DrawText(" ", blank, DT_CALCRECT), h);
  // Explicit line breaks count without DT_SINGLELINE.
  TRect lines{0, 0, 100, 0};
  // CR LF and a lone LF both break lines, giving 3; with DT_SINGLELINE the same text is one line.
  EXPECT_EQ(p.c->DrawText("a\r\nb\nc", lines, DT_CALCRECT), 3 * h);
  EXPECT_EQ(p.c->DrawText("a\r\nb\nc", lines, DT_CALCRECT | DT_SINGLELINE), h);
}

TEST(DrawText, AlignmentAndClipping) {
  TPaper p(100, 40);
  p.c->Brush()->SetStyle(bsClear);
  TRect r{0, 0, 100, 40};
  int32_t w = p.c->TextWidth("Hi"), h = p.c->TextHeight("Hi");
  p.c->DrawText("Hi", r, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  TRect ink = p.Ink();
  EXPECT_LE(ink.Right, 100);
  EXPECT_GE(ink.Left, 100 - w);
  EXPECT_GE(ink.Top, 40 - h);
  TPaper c(100, 40);
  c.c->Brush()->SetStyle(bsClear);
  c.c->DrawText("Hi", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  TRect ci = c.Ink();
  // Centring puts the left edge at (100 - w) / 2, e.g. w = 12 gives 44, with one pixel of rounding
  // allowed on the right.
  EXPECT_GE(ci.Left, (100 - w) / 2);
  EXPECT_LE(ci.Right, (100 - w) / 2 + w + 1);
  EXPECT_GE(ci.Top, (40 - h) / 2);
  // Text is clipped to the rectangle unless DT_NOCLIP.
  TPaper k(100, 40);
  k.c->Brush()->SetStyle(bsClear);
  TRect small{0, 0, 4, 40};
  k.c->DrawText("WWWW", small, DT_SINGLELINE);
  // Without DT_NOCLIP no ink passes x = 4; with it the W's run on beyond.
  EXPECT_LE(k.Ink().Right, 4);
  TPaper n(100, 40);
  n.c->Brush()->SetStyle(bsClear);
  n.c->DrawText("WWWW", small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(n.Ink().Right, 4);
}

TEST(DrawText, RectanglesSpanningTheCoordinateRangeDoNotOverflow) {
  // A rectangle wider than the 32-bit range can express (a control with huge
  // insets): every alignment places the text far away, draws nothing here,
  // and measures without wrapping around.
  TPaper p(100, 40);
  // Here right - left = (INT32_MAX - 10) - (INT32_MIN + 10) = 2^32 - 21, beyond the int32 range;
  // for every format the paper has to stay white.
  const int32_t big = std::numeric_limits<int32_t>::max() - 10, low = std::numeric_limits<int32_t>::min() + 10;
  for (uint32_t format : {DT_SINGLELINE | DT_CENTER | DT_VCENTER, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM,
                          DT_WORDBREAK | DT_CENTER, DT_EXPANDTABS | DT_SINGLELINE | DT_CENTER}) {
    TRect r{low, low, big, big};
    p.c->DrawText("Hi\tthere you", r, format);
  }
  EXPECT_EQ(p.Count(clWhite), 100 * 40);
  const int32_t top = std::numeric_limits<int32_t>::max() - 5;
  TRect far{top, top, top, top};
  p.c->DrawText("Hello", far, DT_CALCRECT | DT_SINGLELINE);
  // Starting 5 below INT32_MAX, left plus width and top plus height pass the maximum, and the
  // results are clamped to INT32_MAX instead of wrapping negative.
  EXPECT_EQ(far.Right, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(far.Bottom, std::numeric_limits<int32_t>::max());
}

TEST(DrawText, PrefixCharactersAndTabs) {
  TPaper plain(120, 20), pre(120, 20), amp(120, 20), nopre(120, 20);
  for (TPaper* p : {&plain, &pre, &amp, &nopre}) p->c->Brush()->SetStyle(bsClear);
  TRect r{0, 0, 120, 20};
  plain.c->DrawText("File", r, DT_SINGLELINE);
  pre.c->DrawText("&File", r, DT_SINGLELINE);
  // The prefixed text is the same text plus an underline under the "F" only.
  int32_t fw = plain.c->TextWidth("F");
  int diff = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x)
      if (plain.At(x, y) != pre.At(x, y)) {
        ++diff;
        EXPECT_LT(x, fw + 1) << "underline beyond the first letter";
        EXPECT_GE(y, plain.c->Font()->Instance().Metrics().tmAscent) << "underline above the baseline";
      }
  EXPECT_GT(diff, 0);
  TRect calc{0, 0, 0, 0};
  // A doubled ampersand draws one literal "&", so the width is that of "A&B".
  amp.c->DrawText("A&&B", calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.Right, amp.c->TextWidth("A&B"));
  TRect calc2{0, 0, 0, 0};
  // With DT_NOPREFIX the single ampersand stays and is drawn as text.
  nopre.c->DrawText("A&B", calc2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc2.Right, nopre.c->TextWidth("A&B"));
  // Tabs expand to stops every 8 average character widths.
  TPaper t(200, 20);
  TTextMetric tm;
  t.c->GetTextMetrics(tm);
  TRect tr{0, 0, 200, 20};
  t.c->DrawText("a\tb", tr, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The tab after "a" jumps to the first stop at 8 × tmAveCharWidth, e.g. 8 × 5 = 40, and "b"
  // follows, so Right is 40 plus the width of "b".
  EXPECT_EQ(tr.Right, 8 * tm.tmAveCharWidth + t.c->TextWidth("b"));
  TPaper u(200, 20);
  u.c->Brush()->SetStyle(bsClear);
  TRect ur{0, 0, 200, 20};
  u.c->DrawText("\tX", ur, DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_GE(u.Ink().Left, 8 * tm.tmAveCharWidth);
}

TEST(TabbedText, StopsFromTheOrigin) {
  TPaper p(300, 20);
  p.c->Brush()->SetStyle(bsClear);
  TTextMetric tm;
  p.c->GetTextMetrics(tm);
  // An empty stop list uses default stops every 8 average widths; the returned size is the extent,
  // one cell high.
  TSize s = p.c->TabbedTextOut(0, 0, "a\tb", {}, 0);
  EXPECT_EQ(s.cx, 8 * tm.tmAveCharWidth + p.c->TextWidth("b"));
  EXPECT_EQ(s.cy, tm.tmHeight);
  // A single stop of 50 puts "b" at 50; with {30, 100} the second tab goes to 100.
  EXPECT_EQ(p.c->GetTabbedTextExtent("a\tb", {50}).cx, 50 + p.c->TextWidth("b"));
  EXPECT_EQ(p.c->GetTabbedTextExtent("a\tb\tc", {30, 100}).cx, 100 + p.c->TextWidth("c"));
  // A negative stop right-aligns the next piece at it.
  EXPECT_EQ(p.c->GetTabbedTextExtent("a\tbb", {-80, 200}).cx, 80);
  TPaper q(300, 20);
  q.c->Brush()->SetStyle(bsClear);
  // With x and origin both 10, the first stop of 40 lands at 50; the upper bound leaves room for
  // the glyph's side bearing.
  q.c->TabbedTextOut(10, 0, "\tX", {40, 120}, 10);
  EXPECT_GE(q.Ink().Left, 50);
  EXPECT_LT(q.Ink().Left, 60);
}

TEST(BuiltinFont, PaintsWithoutFontFiles) {
  BuiltinFontScope forced;
  TPaper p(100, 30);
  p.c->Brush()->SetStyle(bsClear);
  // Under the scope even the default font resolves to the built-in bitmap font.
  EXPECT_TRUE(p.c->Font()->Instance().IsBuiltin());
  // Each of these built-in glyphs advances by exactly tmAveCharWidth, so "abc" is three of them.
  EXPECT_EQ(p.c->TextWidth("abc"), 3 * p.c->Font()->Instance().Metrics().tmAveCharWidth);
  p.c->TextOut(2, 2, "Hi");
  EXPECT_GT(p.Count(clBlack), 10);
  TRect ink = p.Ink();
  EXPECT_GE(ink.Left, 2);
  EXPECT_LE(ink.Bottom, 2 + p.c->TextHeight("Hi"));
  // Rotation works on the bitmap font too.
  TPaper r(100, 100);
  r.c->Brush()->SetStyle(bsClear);
  r.c->Font()->SetEscapement(900);
  r.c->TextOut(50, 50, "HHHH");
  EXPECT_GT(r.Ink().Height(), r.Ink().Width());
  // At escapement 900 the run rises from the origin: taller than wide and ending at y = 51 at
  // most.
  EXPECT_LE(r.Ink().Bottom, 51);
}
