// The rotated label: the layout step on given text sizes, the style objects,
// auto-sizing through every path of the platform label, the order and
// offsets of the caption copies and border lines per angle sector, pixels of
// a painted turned label, and a round trip through a form.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "controls/labels/Kivlabel.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasRecord.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowManager.h"

using namespace kiv;
using plat::TPoint;

namespace {

// Converts degrees to radians before taking the sine, so Sin(90) is 1 and Sin(45) is about 0.7071;
// Sin(180) comes out as a tiny nonzero double rather than exactly 0, so the layout has to give the
// same whole-pixel result for such values.
double Sin(int degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
// Cosine counterpart of Sin; Cos(90) and Cos(270) are likewise tiny nonzero values rather than
// exactly 0.
double Cos(int degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

// A label whose Paint the tests call, and whose canvas they record.
class TTestRotLabel : public TRotLabel, private plat::TCanvasRecorder {
public:
  using TRotLabel::TRotLabel;
  using TRotLabel::Paint;

  // Clears the list, attaches this object as the canvas recorder for one Paint, then detaches it.
  // The result therefore holds only the calls of that paint, and paints outside Record add
  // nothing.
  std::vector<plat::TCanvasCall> Record() {
    fCalls.clear();
    Canvas()->SetRecorder(this);
    Paint();
    Canvas()->SetRecorder(nullptr);
    return fCalls;
  }
  // Keeps only the calls of one operation from a fresh paint, in the order they were drawn; the
  // sector tests rely on that order to tell highlight, shadow and face apart.
  std::vector<plat::TCanvasCall> RecordOf(plat::TCanvasOp op) {
    std::vector<plat::TCanvasCall> out;
    for (auto& call : Record())
      if (call.Op == op) out.push_back(call);
    return out;
  }

private:
  // Called by the canvas for each drawing call while this object is its recorder; it appends the
  // call so the public Record can return the list.
  void Record(const plat::TCanvasCall& call) override { fCalls.push_back(call); }
  std::vector<plat::TCanvasCall> fCalls;
};

}  // namespace

// ---------------------------------------------------------------------------
// The layout step.

TEST(RotLabelLayout, WorkedCases) {
  // One row per setting: the angle in degrees, the caption effect and offset, the border effect
  // and width, and the expected control Width, Height and text origin for a 10 x 16 text.
  struct Case {
    int angle;
    TCaptionEffect caption;
    int32_t offset;
    TBorderEffect border;
    int32_t width;
    int32_t w, h;
    TPoint text;
  };
  // Text 10 x 16.
  const Case cases[] = {
      {0, ceNormal, 1, beNone, 1, 10, 16, {0, 0}},
      {90, ceNormal, 1, beNone, 1, 16, 10, {0, 10}},
      {180, ceNormal, 1, beNone, 1, 10, 16, {10, 16}},
      {270, ceNormal, 1, beNone, 1, 16, 10, {16, 0}},
      {0, ceRaised, 1, beNone, 1, 14, 20, {2, 2}},
      {0, ceShadowed, 3, beNone, 1, 16, 22, {3, 3}},
      {0, ceNormal, 1, beLine, 1, 15, 19, {3, 1}},
      {90, ceNormal, 1, beLine, 1, 19, 15, {1, 11}},
      {0, ceNormal, 1, beFrameRaised, 2, 27, 31, {7, 5}},   // margin 2 x 2 + 1
      {0, ceLowered, 2, beRaised, 5, 29, 33, {9, 7}},       // margins 4 and 5 div 2 + 1
      {0, ceNormal, 7, beLine, 1, 15, 19, {3, 1}},          // the offset counts only with an effect
  };
  // Trace for the beRaised-with-ceLowered row: caption margin 2 x 2 = 4 and border margin 5 div 2
  // + 1 = 3 each go on every side, plus 2 more on the left and 3 more for the pen. That gives
  // width 10 + 8 + 6 + 2 + 3 = 29, height 16 + 8 + 6 + 3 = 33, and text at (4 + 3 + 2, 4 + 3) =
  // (9, 7).
  for (const Case& c : cases) {
    TkivCaptionStyle caption;
    caption.SetEffect(c.caption);
    caption.SetOffset(c.offset);
    TkivBorderStyle border;
    border.SetEffect(c.border);
    border.SetWidth(c.width);
    // The layout takes the sine and cosine rather than the angle, so the same function serves the
    // label and these direct table checks.
    TRotLabelLayout l = RotLabelLayout({10, 16}, Sin(c.angle), Cos(c.angle), caption, border);
    EXPECT_EQ(l.Width, c.w) << "angle " << c.angle << " caption " << int(c.caption) << " border " << int(c.border);
    EXPECT_EQ(l.Height, c.h) << "angle " << c.angle << " caption " << int(c.caption) << " border " << int(c.border);
    EXPECT_EQ(l.TextPos, c.text) << "angle " << c.angle << " caption " << int(c.caption) << " border "
                                 << int(c.border);
    // The outline holds five points with the last equal to the first, so a polyline or polygon
    // over it draws a closed shape.
    EXPECT_EQ(l.Outline[4], l.Outline[0]);
  }
}

// The 90 degree call below passes sine 1 and cosine 0 exactly, so no rounding of Sin or Cos enters
// the expected corners.
TEST(RotLabelLayout, OutlineTurnsWithTheText) {
  TkivCaptionStyle caption;
  TkivBorderStyle border;
  border.SetEffect(beLine);
  // At 90 degrees the rectangle (-3, -1, 11, 17) turns to stand upright; the
  // corner that was top-left is now bottom-left.
  TRotLabelLayout l = RotLabelLayout({10, 16}, 1.0, 0.0, caption, border);
  // The corners run top-left, top-right, bottom-right, bottom-left of the unturned rectangle. At
  // 90 degrees top-left lands at (0, 14) and top-right at (0, 0), inside the 19 x 15 bounds that
  // the table gives for a line border at 90 degrees.
  const TPoint expected[5] = {{0, 14}, {0, 0}, {18, 0}, {18, 14}, {0, 14}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l.Outline[i], expected[i]) << i;
  // At 45 degrees the outline is a diamond inside the bounds.
  l = RotLabelLayout({40, 10}, Sin(45), Cos(45), caption, border);
  // Every outline point must lie within the control, including the far corner, which would
  // otherwise fall one pixel outside.
  for (const TPoint& p : l.Outline) {
    EXPECT_GE(p.X, 0);
    EXPECT_GE(p.Y, 0);
    EXPECT_LT(p.X, l.Width);
    EXPECT_LT(p.Y, l.Height);
  }
  EXPECT_EQ(l.Outline[0].X, 0);  // the left corner starts the outline
}

// With the largest border width and both extreme offsets, the margins far exceed the int32 range.
// The checks require a positive size no larger than 8 * kMaxLayoutExtent, so the layout must limit
// the sum rather than let it wrap negative.
TEST(RotLabelLayout, ExtremeMarginsDoNotOverflow) {
  TkivCaptionStyle caption;
  caption.SetEffect(ceRaised);
  TkivBorderStyle border;
  border.SetEffect(beFrameLowered);
  border.SetWidth(INT32_MAX);
  for (int32_t offset : {INT32_MAX, INT32_MIN}) {
    caption.SetOffset(offset);
    for (int angle : {0, 45, 90, 359}) {
      TRotLabelLayout l = RotLabelLayout({10, 16}, Sin(angle), Cos(angle), caption, border);
      EXPECT_GT(l.Width, 0);
      EXPECT_GT(l.Height, 0);
      EXPECT_LE(l.Width, 8 * kMaxLayoutExtent);
      EXPECT_LE(l.Height, 8 * kMaxLayoutExtent);
    }
  }
}

// ---------------------------------------------------------------------------
// Style objects.

TEST(RotLabelStyles, MarginsChangeEventsAndAssign) {
  // Counts OnChange notifications so the test can tell which setter calls fire the event.
  struct Counter {
    int n = 0;
    void Hit(plat::TObject*) { ++n; }
  } counter;
  TkivCaptionStyle caption;
  caption.SetOnChange(plat::TNotifyEvent(&counter, &Counter::Hit));
  // With offset 3 the raised, lowered and emboss effects take twice the offset (6), shadowed takes
  // the offset once (3), and normal takes none.
  const std::pair<TCaptionEffect, int64_t> captionMargins[] = {{ceNormal, 0},       {ceRaised, 6},
                                                               {ceLowered, 6},      {ceEmbossRaised, 6},
                                                               {ceEmbossLowered, 6}, {ceShadowed, 3}};
  // Setting the offset before the loop is the first notification; the loop's first
  // SetEffect(ceNormal) repeats the current value and adds none.
  caption.SetOffset(3);
  for (auto [effect, margin] : captionMargins) {
    caption.SetEffect(effect);
    EXPECT_EQ(caption.Margin(), margin) << int(effect);
  }
  EXPECT_EQ(counter.n, 6);  // offset, then five changes of effect (ceNormal was already set)
  caption.SetOffset(3);
  caption.SetEffect(ceShadowed);
  caption.SetColorShadow(plat::clBtnShadow);
  EXPECT_EQ(counter.n, 6);  // equal values fire nothing
  // A colour change fires the event even though it leaves the margin unchanged.
  caption.SetColorHighlight(plat::clYellow);
  EXPECT_EQ(counter.n, 7);

  TkivBorderStyle border;
  // With width 5, line, raised and lowered borders give 5 div 2 + 1 = 3, and the two frames give 2
  // x 5 + 1 = 11.
  const std::pair<TBorderEffect, int64_t> borderMargins[] = {{beNone, 0},    {beLine, 3},        {beRaised, 3},
                                                             {beLowered, 3}, {beFrameRaised, 11}, {beFrameLowered, 11}};
  border.SetWidth(5);
  for (auto [effect, margin] : borderMargins) {
    border.SetEffect(effect);
    EXPECT_EQ(border.Margin(), margin) << int(effect);
  }
  border.SetWidth(INT32_MAX);
  // The last effect set in the loop is beFrameLowered, so the margin is 2 x 2147483647 + 1 =
  // 4294967295, which fits only in the 64-bit result.
  EXPECT_EQ(border.Margin(), 2 * int64_t{INT32_MAX} + 1);
  // Zero and negative widths throw, and the earlier width survives both refusals.
  EXPECT_THROW(border.SetWidth(0), plat::ERangeError);
  EXPECT_THROW(border.SetWidth(-4), plat::ERangeError);
  EXPECT_EQ(border.Width(), INT32_MAX);

  // Assign copies the settings (not the event) and fires the target's event.
  TkivCaptionStyle copy;
  // The copy gets its own counter, so a notification fired on the copy cannot be mistaken for one
  // fired on the source.
  Counter copyCounter;
  copy.SetOnChange(plat::TNotifyEvent(&copyCounter, &Counter::Hit));
  copy.Assign(&caption);
  EXPECT_EQ(copyCounter.n, 1);
  EXPECT_EQ(copy.Effect(), ceShadowed);
  EXPECT_EQ(copy.Offset(), 3);
  EXPECT_EQ(copy.ColorHighlight(), plat::clYellow);
  // The margin follows from the copied settings: shadowed with offset 3 gives 3.
  EXPECT_EQ(copy.Margin(), 3);
  EXPECT_EQ(counter.n, 7);
  // Assign between a caption style and a border style throws EConvertError in both directions.
  EXPECT_THROW(copy.Assign(&border), plat::EConvertError);
  EXPECT_THROW(border.Assign(&caption), plat::EConvertError);
}

// ---------------------------------------------------------------------------
// The label.

TEST(RotLabel, DefaultsAndAngleRange) {
  // The label is built without an owner or parent and is measured without being shown.
  TRotLabel label(nullptr);
  EXPECT_EQ(label.Angle(), 0);
  EXPECT_TRUE(label.AutoSize());
  EXPECT_TRUE(label.RotateCenter());
  EXPECT_FALSE(label.ShowAccelChar());
  EXPECT_FALSE(label.ParentFont());
  // The label sets its own font (Arial, size 10) rather than taking its parent's, which is why
  // ParentFont is false.
  EXPECT_EQ(label.Font()->Name(), "Arial");
  EXPECT_EQ(label.Font()->Size(), 10);
  EXPECT_EQ(label.CaptionStyle()->Effect(), ceNormal);
  EXPECT_EQ(label.BorderStyle()->Effect(), beNone);
  // An empty caption is measured as one blank: the label never collapses.
  EXPECT_GT(label.Width(), 0);
  EXPECT_GT(label.Height(), 0);
  // 360 is refused, so the valid range is 0 to 359. The far values make sure large and negative
  // inputs are refused rather than reduced.
  for (int bad : {-1, 360, 65536, INT32_MIN}) EXPECT_THROW(label.SetAngle(bad), plat::ERangeError) << bad;
  // The refused calls leave the angle at its previous value.
  EXPECT_EQ(label.Angle(), 0);
  label.SetAngle(359);
  EXPECT_EQ(label.Angle(), 359);
}

TEST(RotLabel, RotateCenterKeepsTheCentre) {
  TRotLabel label(nullptr);
  label.SetCaption("Quarterly totals");
  const int32_t w = label.Width(), h = label.Height();
  // The caption must be wider than tall, so the swap of width and height at 90 degrees is visible.
  ASSERT_GT(w, h);
  label.SetBounds(50, 50, w, h);
  label.SetAngle(90);
  EXPECT_EQ(label.Width(), h);
  EXPECT_EQ(label.Height(), w);
  // The centre stays put, with integer halves: for example w = 100 and h = 16 give Left = 50 + 50
  // - 8 = 92 and Top = 50 + 8 - 50 = 8.
  EXPECT_EQ(label.Left(), 50 + w / 2 - h / 2);
  EXPECT_EQ(label.Top(), 50 + h / 2 - w / 2);
  // Without RotateCenter the top-left corner stays.
  label.SetRotateCenter(false);
  // The bounds are reset to the upright shape, so the turn back to 0 starts from a known corner.
  label.SetBounds(50, 50, h, w);
  label.SetAngle(0);
  EXPECT_EQ(label.Left(), 50);
  EXPECT_EQ(label.Top(), 50);
  EXPECT_EQ(label.Width(), w);
  EXPECT_EQ(label.Height(), h);
  // Without AutoSize the bounds stay, the layout follows.
  label.SetAutoSize(false);
  label.SetAngle(90);
  EXPECT_EQ(label.Width(), w);
  // The control keeps width w while the layout computes the turned size. TextPos (0, w) puts the
  // text origin at the bottom-left, since text at 90 degrees runs upwards.
  EXPECT_EQ(label.Layout().Width, h);
  EXPECT_EQ(label.Layout().TextPos, (TPoint{0, w}));
  // Turning AutoSize back on sizes to the turned text.
  label.SetAutoSize(true);
  EXPECT_EQ(label.Width(), h);
  EXPECT_EQ(label.Height(), w);
}

TEST(RotLabel, EveryResizePathSizesTheTurnedText) {
  TRotLabel label(nullptr);
  label.SetCaption("Sideways");
  label.SetAngle(90);
  // Upright means taller than wide, and the control's width equals the layout's. That shows the
  // platform label's own auto-size, which sizes unturned text, was replaced each time.
  auto upright = [&] { return label.Height() > label.Width() && label.Width() == label.Layout().Width; };
  ASSERT_TRUE(upright());
  // Paths of the platform label that re-size it.
  label.SetShowAccelChar(true);
  EXPECT_TRUE(upright());
  label.SetWordWrap(true);
  EXPECT_TRUE(upright());
  const int32_t before = label.Height();
  // The font is changed through its own object, not through a label setter, so the label must
  // react to the font's change notification.
  label.Font()->SetSize(20);
  EXPECT_TRUE(upright());
  EXPECT_GT(label.Height(), before);
  label.SetCaption("Sideways and longer");
  EXPECT_TRUE(upright());
  EXPECT_GT(label.Height(), before);
  // Colours repaint only; offsets, widths and effects re-size.
  const int32_t w = label.Width(), h = label.Height();
  label.CaptionStyle()->SetColorShadow(plat::clRed);
  label.BorderStyle()->SetColorHighlight(plat::clRed);
  EXPECT_EQ(label.Width(), w);
  EXPECT_EQ(label.Height(), h);
  // ceRaised with the default offset 1 adds a margin of 2 on every side, so the width grows by 4.
  label.CaptionStyle()->SetEffect(ceRaised);
  EXPECT_EQ(label.Width(), w + 4);
  // Offset 2 raises the margin to 4 per side: w + 8.
  label.CaptionStyle()->SetOffset(2);
  EXPECT_EQ(label.Width(), w + 8);
  label.BorderStyle()->SetEffect(beLine);
  EXPECT_EQ(label.Height(), h + 8 + 2 + 2 + 1);  // margin 1 on both sides, 2 more on the left, 1 for the pen
  // Width 4 gives margin 4 div 2 + 1 = 3. At 90 degrees the extra 2 of the left side and the 3 for
  // the pen both land on the height.
  label.BorderStyle()->SetWidth(4);
  EXPECT_EQ(label.Height(), h + 8 + 6 + 2 + 3);
  // Assigning a style object copies it and keeps the label listening.
  TkivBorderStyle none;
  // The style's settings are copied in. Its beNone effect drops the border, leaving only the
  // caption margins.
  label.SetBorderStyle(&none);
  EXPECT_EQ(label.Height(), h + 8);
  // The label's own style object still notifies the label after SetBorderStyle, so the label
  // re-sizes again.
  label.BorderStyle()->SetEffect(beLine);
  EXPECT_EQ(label.Height(), h + 8 + 2 + 2 + 1);
}

TEST(RotLabel, MeasuresTheWholeCaption) {
  TRotLabel label(nullptr);
  const std::string caption = std::string(300, 'W') + "&end";
  label.SetCaption(caption);
  // A separate canvas given the label's font measures the same string, so the label's size must
  // equal that measurement exactly.
  plat::TCanvas measure;
  measure.Font()->Assign(label.Font());
  EXPECT_EQ(label.Width(), measure.TextWidth(caption));  // all 304 characters, the & included
  EXPECT_EQ(label.Height(), measure.TextHeight(caption));
}

TEST(RotLabel, CaptionCopiesPerSector) {
  TTestRotLabel label(nullptr);
  label.SetCaption("Abc");
  label.Font()->SetColor(plat::clNavy);
  label.CaptionStyle()->SetColorHighlight(plat::clWhite);
  label.CaptionStyle()->SetColorShadow(plat::clGray);
  // With the offset at 1, the highlight and shadow copies sit one pixel either side of the face.
  label.CaptionStyle()->SetEffect(ceRaised);
  struct Case {
    int angle;
    int sx, sy;  // sign of the shadow copy's displacement
  };
  // The shadow direction changes between 45 and 46, 135 and 136, 225 and 226, and 315 and 316.
  // Each boundary angle belongs to the lower sector.
  const Case cases[] = {{0, 1, 1},   {45, 1, 1},    {46, 1, -1},   {135, 1, -1}, {136, -1, -1},
                        {180, -1, -1}, {225, -1, -1}, {226, -1, 1}, {315, -1, 1}, {316, 1, 1}};
  for (const Case& c : cases) {
    label.SetAngle(c.angle);
    const TPoint p = label.Layout().TextPos;
    // Three TextOut calls in paint order: highlight, shadow, then the face on top.
    auto texts = label.RecordOf(plat::coTextOut);
    ASSERT_EQ(texts.size(), 3u) << c.angle;
    // Args 0 and 1 of a TextOut call are its x and y.
    const TPoint at[3] = {{texts[0].Args[0], texts[0].Args[1]},
                          {texts[1].Args[0], texts[1].Args[1]},
                          {texts[2].Args[0], texts[2].Args[1]}};
    EXPECT_EQ(at[0], (TPoint{p.X - c.sx, p.Y - c.sy})) << c.angle;  // highlight
    EXPECT_EQ(at[1], (TPoint{p.X + c.sx, p.Y + c.sy})) << c.angle;  // shadow
    EXPECT_EQ(at[2], p) << c.angle;                                 // face
    EXPECT_EQ(texts[0].Font.Color, plat::clWhite);
    EXPECT_EQ(texts[1].Font.Color, plat::clGray);
    EXPECT_EQ(texts[2].Font.Color, plat::clNavy);
    for (auto& t : texts) {
      // Escapement is in tenths of a degree, so 135 degrees becomes 1350.
      EXPECT_EQ(t.Font.Escapement, c.angle * 10);
      EXPECT_EQ(t.Font.Name, "Arial");
      EXPECT_EQ(t.Text, "Abc");
      // The text is drawn with a clear brush, so no copy paints a background over the one drawn
      // before it.
      EXPECT_EQ(t.Brush.Style, plat::bsClear);
    }
  }
  // Lowered turns the displacement round; shadowed draws no highlight.
  label.SetAngle(0);
  label.CaptionStyle()->SetOffset(2);
  label.CaptionStyle()->SetEffect(ceLowered);
  TPoint p = label.Layout().TextPos;
  auto texts = label.RecordOf(plat::coTextOut);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ((TPoint{texts[0].Args[0], texts[0].Args[1]}), (TPoint{p.X + 2, p.Y + 2}));
  EXPECT_EQ((TPoint{texts[1].Args[0], texts[1].Args[1]}), (TPoint{p.X - 2, p.Y - 2}));
  // Shadowed draws two calls, the shadow at (+2, +2) and then the face.
  label.CaptionStyle()->SetEffect(ceShadowed);
  p = label.Layout().TextPos;
  texts = label.RecordOf(plat::coTextOut);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Font.Color, plat::clGray);
  EXPECT_EQ((TPoint{texts[0].Args[0], texts[0].Args[1]}), (TPoint{p.X + 2, p.Y + 2}));
  EXPECT_EQ((TPoint{texts[1].Args[0], texts[1].Args[1]}), p);
  // Emboss faces take the label's colour; a disabled face is grey text
  // while the copies keep their colours.
  label.SetColor(plat::clYellow);
  label.CaptionStyle()->SetEffect(ceEmbossRaised);
  texts = label.RecordOf(plat::coTextOut);
  ASSERT_EQ(texts.size(), 3u);
  // The emboss face takes the label's colour (yellow), not the font's navy.
  EXPECT_EQ(texts[2].Font.Color, plat::clYellow);
  // Disabling changes only the face's colour; the highlight and shadow copies keep theirs.
  label.SetEnabled(false);
  texts = label.RecordOf(plat::coTextOut);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Font.Color, plat::clWhite);
  EXPECT_EQ(texts[1].Font.Color, plat::clGray);
  EXPECT_EQ(texts[2].Font.Color, plat::clGrayText);
}

TEST(RotLabel, BorderLinesPerSector) {
  TTestRotLabel label(nullptr);
  label.SetCaption("Border");
  label.BorderStyle()->SetColorHighlight(plat::clWhite);
  label.BorderStyle()->SetColorShadow(plat::clMaroon);
  label.BorderStyle()->SetWidth(2);
  label.BorderStyle()->SetEffect(beRaised);
  struct Case {
    int angle;
    int first[3];  // outline corners of the highlight line, 0 = top-left before turning
  };
  // The sectors here change at 45, 135, 225 and 315, which belong to the upper sector, unlike the
  // caption copies, where 45 belonged to the lower one.
  const Case cases[] = {{0, {3, 0, 1}},   {44, {3, 0, 1}},  {45, {0, 1, 2}},  {134, {0, 1, 2}}, {135, {1, 2, 3}},
                        {224, {1, 2, 3}}, {225, {2, 3, 0}}, {314, {2, 3, 0}}, {315, {3, 0, 1}}};
  for (const Case& c : cases) {
    label.SetAngle(c.angle);
    const auto& q = label.Layout().Outline;
    auto lines = label.RecordOf(plat::coPolyline);
    ASSERT_EQ(lines.size(), 2u) << c.angle;
    // At 0 degrees the highlight runs from corner 3 through 0 to 1 (left side, then top), and the
    // shadow from 1 through 2 to 3 (right side, then bottom).
    const std::vector<TPoint> first = {q[c.first[0]], q[c.first[1]], q[c.first[2]]};
    // The shadow line continues from the highlight's last corner through the next corner (mod 4)
    // and ends at the highlight's first corner, so the two lines meet at both ends.
    const std::vector<TPoint> second = {q[c.first[2]], q[(c.first[2] + 1) % 4], q[c.first[0]]};
    EXPECT_EQ(lines[0].Points, first) << c.angle;
    EXPECT_EQ(lines[1].Points, second) << c.angle;
    EXPECT_EQ(lines[0].Pen.Color, plat::clWhite) << c.angle;
    EXPECT_EQ(lines[1].Pen.Color, plat::clMaroon) << c.angle;
    // The pen width equals the border width of 2.
    EXPECT_EQ(lines[0].Pen.Width, 2);
  }
  // Lowered swaps the colours.
  label.SetAngle(0);
  label.BorderStyle()->SetEffect(beLowered);
  auto lines = label.RecordOf(plat::coPolyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Pen.Color, plat::clMaroon);
  EXPECT_EQ(lines[1].Pen.Color, plat::clWhite);
  // A line border is the closed outline in the shadow colour, filled with
  // the label's colour unless transparent.
  label.BorderStyle()->SetEffect(beLine);
  label.SetColor(plat::clAqua);
  auto polys = label.RecordOf(plat::coPolygon);
  ASSERT_EQ(polys.size(), 1u);
  const auto& q = label.Layout().Outline;
  // The polygon uses all five outline points, the repeated first point included.
  EXPECT_EQ(polys[0].Points, std::vector<TPoint>(q.begin(), q.end()));
  EXPECT_EQ(polys[0].Pen.Color, plat::clMaroon);
  EXPECT_EQ(polys[0].Brush.Style, plat::bsSolid);
  EXPECT_EQ(polys[0].Brush.Color, plat::clAqua);
  label.SetTransparent(true);
  polys = label.RecordOf(plat::coPolygon);
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].Brush.Style, plat::bsClear);
  EXPECT_TRUE(label.RecordOf(plat::coFillRect).empty());  // a transparent label does not fill
  // Frames: the outline, then the same moved by the width, never filled.
  label.SetTransparent(false);
  // Frames draw two polygons, the first in the shadow colour and the second in the highlight
  // colour, with the second moved by the width of 2.
  label.BorderStyle()->SetEffect(beFrameLowered);
  polys = label.RecordOf(plat::coPolygon);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].Pen.Color, plat::clMaroon);
  EXPECT_EQ(polys[1].Pen.Color, plat::clWhite);
  // Each point of the second polygon is the outline point moved by the border width in both
  // directions.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(polys[1].Points[i], (TPoint{q[i].X + 2, q[i].Y + 2}));
  EXPECT_EQ(polys[0].Brush.Style, plat::bsClear);
  EXPECT_EQ(polys[1].Brush.Style, plat::bsClear);
}

TEST(RotLabel, PaintsTurnedTextInsideItsBorder) {
  TTestRotLabel label(nullptr);
  label.SetCaption("MMMMMM");
  label.Font()->SetColor(plat::clBlack);
  label.SetColor(plat::clWhite);
  label.BorderStyle()->SetColorShadow(plat::clRed);
  label.BorderStyle()->SetEffect(beLine);
  label.SetAngle(45);
  const int32_t w = label.Width(), h = label.Height();
  // The surface is 10 pixels larger than the control and filled with yellow, so any drawing
  // outside the control's bounds would show.
  plat::TSurface surface(w + 10, h + 10, plat::RGBToPixel(plat::clYellow));
  plat::TDeviceContext dc = plat::TDeviceContext::OnSurface(surface);
  // The label's canvas is pointed at the surface's device context, so Paint draws into memory that
  // the test can read pixel by pixel.
  auto* canvas = static_cast<plat::TControlCanvas*>(label.Canvas());
  canvas->SetHandle(dc.Handle());
  label.Paint();
  auto pixel = [&](int32_t x, int32_t y) { return plat::PixelToRGB(surface.Pixel(x, y)); };
  // The corners of the control are filled, the outline's corners are red.
  EXPECT_EQ(pixel(0, 0), plat::ColorToRGB(plat::clWhite));
  EXPECT_EQ(pixel(w - 1, h - 1), plat::ColorToRGB(plat::clWhite));
  for (int i = 0; i < 4; ++i) {
    const TPoint q = label.Layout().Outline[i];
    // The outline polygon is drawn with the shadow pen, so each of its four corner pixels is red.
    EXPECT_EQ(pixel(q.X, q.Y), plat::ColorToRGB(plat::clRed)) << i;
  }
  // Nothing outside the control is touched.
  EXPECT_EQ(pixel(w + 5, h + 5), plat::ColorToRGB(plat::clYellow));
  // The text runs up the diagonal: its ink fills a box about as tall as wide.
  int32_t left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1, ink = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (pixel(x, y) == plat::ColorToRGB(plat::clBlack)) {
        ++ink;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // The handle is detached before the first ASSERT, which can return early, so the canvas never
  // keeps the handle of the local device context.
  canvas->SetHandle(0);
  ASSERT_GT(ink, 50);
  const int32_t inkW = right - left + 1, inkH = bottom - top + 1;
  // At 45 degrees the ink box should be roughly square: the width and height may differ by at most
  // a quarter of the larger.
  EXPECT_NEAR(inkW, inkH, std::max(inkW, inkH) / 4);
  // Six letters at size 10 must span more than 30 pixels across.
  EXPECT_GT(inkW, label.Font()->Size() * 3);
  // The first letter sits low on the left, the last high on the right.
  int32_t lowLeft = 0, highRight = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (pixel(x, y) != plat::ColorToRGB(plat::clBlack)) continue;
      // Counts ink in the left quarter and the lower half, and below it in the right quarter and
      // the upper half. Text rising at 45 degrees puts ink in both.
      if (x < left + inkW / 4 && y > top + inkH / 2) ++lowLeft;
      if (x > right - inkW / 4 && y < bottom - inkH / 2) ++highRight;
    }
  EXPECT_GT(lowLeft, 0);
  EXPECT_GT(highRight, 0);
}

TEST(RotLabel, SurvivesAFormRoundTrip) {
  // Registration lets TextToComponent create the label from its class name.
  plat::RegisterClass(TRotLabel::StaticClass());
  auto form = std::make_unique<plat::TForm>(nullptr);
  form->SetName("RotForm");
  // The form owns the label and frees it with itself.
  auto* label = new TRotLabel(form.get());
  label->SetParent(form.get());
  label->SetName("Turned");
  label->SetCaption("Round trip");
  label->SetAngle(135);
  label->CaptionStyle()->SetEffect(ceEmbossLowered);
  label->CaptionStyle()->SetOffset(2);
  label->BorderStyle()->SetEffect(beFrameRaised);
  label->BorderStyle()->SetWidth(3);
  label->BorderStyle()->SetColorShadow(plat::clNavy);
  label->SetRotateCenter(false);
  const std::string text = plat::ComponentToText(form.get());
  auto copy = std::make_unique<plat::TForm>(nullptr);
  plat::TextToComponent(text, copy.get());
  auto* back = copy->FindComponentOf<TRotLabel>("Turned");
  ASSERT_NE(back, nullptr) << text;
  EXPECT_EQ(back->Angle(), 135);
  EXPECT_EQ(back->CaptionStyle()->Effect(), ceEmbossLowered);
  EXPECT_EQ(back->CaptionStyle()->Offset(), 2);
  EXPECT_EQ(back->BorderStyle()->Effect(), beFrameRaised);
  EXPECT_EQ(back->BorderStyle()->Width(), 3);
  EXPECT_EQ(back->BorderStyle()->ColorShadow(), plat::clNavy);
  EXPECT_FALSE(back->RotateCenter());
  EXPECT_EQ(back->Font()->Name(), "Arial");
  // The loaded label reproduces the bounds, text origin and outline, so loading does not move or
  // re-size it.
  EXPECT_EQ(back->BoundsRect(), label->BoundsRect()) << text;
  EXPECT_EQ(back->Layout().TextPos, label->Layout().TextPos);
  EXPECT_EQ(back->Layout().Outline, label->Layout().Outline);
  // An out-of-range angle in a form is refused, not wrapped.
  std::string bad = text;
  // "Angle = 135" is 11 characters long. 65671 is 65536 + 135, which a 16-bit wrap would turn back
  // into 135.
  bad.replace(bad.find("Angle = 135"), 11, "Angle = 65671");
  auto broken = std::make_unique<plat::TForm>(nullptr);
  EXPECT_ANY_THROW(plat::TextToComponent(bad, broken.get()));
}
