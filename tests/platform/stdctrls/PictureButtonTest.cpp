// Bit buttons and speed buttons: the layout of glyph and caption, the
// standard kinds, owner drawing with the glyph and the focus rectangle,
// speed button groups, Down and AllowAllUp, the flat look, and streaming.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/stdctrls/Buttons.h"
#include "platform/stdctrls/StdEdit.h"

using namespace plat;
using namespace stdtest;

namespace {

class PictureButtonTest : public StdCtrlsTest {};

// A strip of `n` square pictures of `size`, each filled with its colour,
// on a fuchsia corner (the transparent colour).
std::unique_ptr<TBitmap> Strip(int n, int32_t size, std::initializer_list<TColor> colors) {
  auto b = std::make_unique<TBitmap>(n * size, size);
  int i = 0;
  for (TColor c : colors) {
    b->Canvas()->Brush()->SetColor(c);
    b->Canvas()->FillRect({i * size, 0, (i + 1) * size, size});
    ++i;
  }
  b->Surface()->SetPixel(0, size - 1, RGBToPixel(clFuchsia));
  return b;
}

}  // namespace

TEST_F(PictureButtonTest, GlyphAndCaptionAreLaidOutAsTheMarginAndSpacingSay) {
  TButtonGlyph glyph;
  std::unique_ptr<TBitmap> strip = Strip(1, 16, {clRed});
  glyph.SetGlyph(strip.get());
  TRecordingCanvas canvas;
  int32_t tw = canvas.TextWidth("Caption");
  struct Case {
    TButtonLayout layout;
    int32_t margin, spacing;
    int32_t glyphX, textX;
  };
  const int32_t w = 100;
  const Case cases[] = {
      {blGlyphLeft, -1, -1, (w - 16 - tw) / 3, (w - 16 - tw) / 3 * 2 + 16},
      {blGlyphLeft, -1, 4, (w - (16 + 4 + tw) + 1) / 2, (w - (16 + 4 + tw) + 1) / 2 + 20},
      {blGlyphLeft, 5, 4, 5, 25},
      {blGlyphRight, 5, 4, w - 5 - 16, w - 5 - 16 - 4 - tw},
      {blGlyphLeft, 5, -1, 5, 5 + 16 + ((w - 21) - tw) / 2},
  };
  for (const Case& c : cases) {
    TPoint pos;
    TRect text;
    glyph.CalcLayout(canvas, {0, 0, w, 30}, {0, 0}, "Caption", c.layout, c.margin, c.spacing, pos, text);
    EXPECT_EQ(pos.X, c.glyphX) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(text.Left, c.textX) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(pos.Y, (30 - 16 + 1) / 2);
  }
  // Without a caption the spacing does not count: the glyph alone is centred.
  TPoint pos;
  TRect text;
  glyph.CalcLayout(canvas, {0, 0, w, 30}, {0, 0}, "", blGlyphLeft, -1, 4, pos, text);
  EXPECT_EQ(pos.X, (w - 16 + 1) / 2);
  // A strip of square pictures counts them; NumGlyphs is clamped.
  std::unique_ptr<TBitmap> four = Strip(4, 16, {clRed, clGreen, clBlue, clYellow});
  glyph.SetGlyph(four.get());
  EXPECT_EQ(glyph.NumGlyphs(), 4);
  glyph.SetNumGlyphs(9);
  EXPECT_EQ(glyph.NumGlyphs(), 4);
}

TEST_F(PictureButtonTest, StandardKindsBringCaptionResultGlyphAndDefault) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TBitBtn* ok = Make<TBitBtn>(form, 10, 10);
  ok->SetName("Ok");
  ok->SetKind(bkOK);
  EXPECT_EQ(ok->Caption(), "OK");
  EXPECT_EQ(ok->ModalResult(), mrOk);
  EXPECT_TRUE(ok->Default());
  EXPECT_EQ(ok->NumGlyphs(), 2);
  EXPECT_EQ(ok->Glyph()->Width(), 36);
  TBitBtn* cancel = Make<TBitBtn>(form, 100, 10);
  cancel->SetName("Cancel");
  cancel->SetKind(bkCancel);
  EXPECT_TRUE(cancel->Cancel());
  EXPECT_EQ(cancel->ModalResult(), mrCancel);
  // A standard button stores its kind and nothing the kind gives it.
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Kind = bkOK"), std::string::npos) << text;
  EXPECT_EQ(text.find("Caption = 'OK'"), std::string::npos) << text;
  EXPECT_EQ(text.find("Glyph.Data"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* ok2 = copy->FindComponentOf<TBitBtn>("Ok");
  ASSERT_NE(ok2, nullptr);
  EXPECT_EQ(ok2->Kind(), bkOK);
  EXPECT_EQ(ok2->Caption(), "OK");
  EXPECT_EQ(ok2->ModalResult(), mrOk);
  // Changing what the kind gave makes a custom button.
  ok->SetModalResult(mrYes);
  EXPECT_EQ(ok->Kind(), bkCustom);
  // Close closes the form.
  TBitBtn* close = Make<TBitBtn>(form, 10, 50);
  close->SetKind(bkClose);
  EXPECT_EQ(close->Caption(), "&Close");
  form->Show();
  bool closed = false;
  form->SetOnClose([&closed](TObject*, TCloseAction&) { closed = true; });
  Click(close);
  EXPECT_TRUE(closed);
}

TEST_F(PictureButtonTest, BitButtonsPaintTheGlyphBesideTheCaptionAndTheFocus) {
  TForm* form = NewForm();
  TEdit* first = Make<TEdit>(form, 10, 100);  // takes the focus when the form shows
  TBitBtn* button = Make<TBitBtn>(form, 10, 10, 100, 30);
  std::unique_ptr<TBitmap> red = Strip(1, 12, {clRed});
  button->SetGlyph(red.get());
  button->SetCaption("Go");
  button->SetMargin(4);
  form->Show();
  // The glyph at the margin inside the face's edge, vertically centred;
  // its transparent corner shows the face.
  int32_t left = 2 + 4, top = 2 + (26 - 12 + 1) / 2;
  EXPECT_TRUE(PixelIs(button, left + 6, top + 6, clRed));
  EXPECT_TRUE(PixelIs(button, left + 11, top + 11, clRed));
  EXPECT_TRUE(PixelIs(button, left, top + 11, clBtnFace));
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnHighlight));
  EXPECT_TRUE(first->Focused());
  button->SetFocus();
  EXPECT_TRUE(PixelIs(button, 0, 0, clWindowFrame));
  bool dotted = !PixelIs(button, 4, 4, clBtnFace) || !PixelIs(button, 5, 4, clBtnFace);
  EXPECT_TRUE(dotted);
  // Focused the face is inside the frame; pressed, everything moves one
  // pixel down and right.
  input::MoveOver(button);
  input::MouseDown();
  EXPECT_TRUE(PixelIs(button, 1 + 4 + 1 + 11, 1 + (28 - 12 + 1) / 2 + 1 + 11, clRed));
  EXPECT_TRUE(PixelIs(button, 1, 1, clBtnShadow));
  input::MouseUp();
  // Disabled: the picture is embossed in the system's colours.
  button->SetEnabled(false);
  TRect area{4, top - 1, 4 + 15, top + 14};
  EXPECT_EQ(CountPixels(button, area, clRed), 0);
  EXPECT_GT(CountPixels(button, area, clBtnShadow), 20);
}

TEST_F(PictureButtonTest, SpeedButtonsInAGroupStayDownOneAtATime) {
  TForm* form = NewForm();
  TSpeedButton* a = Make<TSpeedButton>(form, 10, 10);
  TSpeedButton* b = Make<TSpeedButton>(form, 40, 10);
  TSpeedButton* c = Make<TSpeedButton>(form, 70, 10);
  for (TSpeedButton* s : {a, b, c}) s->SetGroupIndex(1);
  TCounter clicks;
  a->SetOnClick(clicks.Event());
  form->Show();
  EXPECT_EQ(a->Width(), 25);
  Click(a);
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(clicks.Count, 1);
  Click(b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  // The down member cannot go up by itself.
  Click(b);
  EXPECT_TRUE(b->Down());
  // With AllowAllUp (shared by the group) it can.
  a->SetAllowAllUp(true);
  EXPECT_TRUE(c->AllowAllUp());
  Click(b);
  EXPECT_FALSE(b->Down());
  // The stay-down look: the checkerboard of face and highlight.
  c->SetDown(true);
  EXPECT_EQ(c->State(), bsExclusive);
  bool pattern = PixelIs(c, 5, 5, clBtnHighlight) != PixelIs(c, 6, 5, clBtnHighlight);
  EXPECT_TRUE(pattern);
  // A button of no group clicks and comes up again; pressing shows it sunken.
  TSpeedButton* plain = Make<TSpeedButton>(form, 100, 10);
  TCounter plainClicks;
  plain->SetOnClick(plainClicks.Event());
  Clock().Advance(1000);
  input::MoveOver(plain);
  input::MouseDown();
  EXPECT_EQ(plain->State(), bsDown);
  EXPECT_FALSE(PixelIs(plain, 0, 0, clBtnHighlight));
  input::MouseUp();
  EXPECT_EQ(plain->State(), bsUp);
  EXPECT_EQ(plainClicks.Count, 1);
  EXPECT_FALSE(plain->Down());
  EXPECT_TRUE(PixelIs(plain, 0, 0, clBtnHighlight));
}

TEST_F(PictureButtonTest, AFlatSpeedButtonRisesOnlyUnderTheMouse) {
  TForm* form = NewForm();
  TSpeedButton* flat = Make<TSpeedButton>(form, 10, 10);
  flat->SetFlat(true);
  flat->SetCaption("&B");
  TButton* other = Make<TButton>(form, 100, 100);
  TCounter clicks;
  flat->SetOnClick(clicks.Event());
  form->Show();
  EXPECT_TRUE(PixelIs(flat, 0, 0, clBtnFace));
  input::MoveOver(flat);
  EXPECT_TRUE(PixelIs(flat, 0, 0, clBtnHighlight));
  input::MoveOver(other);
  EXPECT_TRUE(PixelIs(flat, 0, 0, clBtnFace));
  // Its accelerator clicks it.
  other->SetFocus();
  Type("b");
  EXPECT_EQ(clicks.Count, 1);
}

TEST_F(PictureButtonTest, SpeedButtonsStreamTheirGroupAndGlyph) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TSpeedButton* s = Make<TSpeedButton>(form, 10, 10);
  s->SetName("Bold");
  s->SetGroupIndex(3);
  s->SetAllowAllUp(true);
  s->SetDown(true);
  std::unique_ptr<TBitmap> strip = Strip(2, 16, {clRed, clGray});
  s->SetGlyph(strip.get());
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("Glyph.Data"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* s2 = copy->FindComponentOf<TSpeedButton>("Bold");
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->GroupIndex(), 3);
  EXPECT_TRUE(s2->AllowAllUp());
  EXPECT_TRUE(s2->Down());
  EXPECT_EQ(s2->NumGlyphs(), 2);
  EXPECT_EQ(s2->Glyph()->Width(), 32);
}
