// Panels, bevels, shapes, images and radio groups: the classic painting of
// bevels and frames, alignment inside the bevels, pictures drawn stretched,
// centred and sized, and radio groups keeping one item checked by mouse,
// keys and code, in form streams too.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Icon.h"
#include "platform/stdctrls/ComCtrls.h"
#include "platform/stdctrls/ExtCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

class ExtCtrlsTest : public StdCtrlsTest {};

std::unique_ptr<TBitmap> SolidBitmap(int32_t w, int32_t h, TColor color) {
  auto b = std::make_unique<TBitmap>(w, h);
  b->Canvas()->Brush()->SetColor(color);
  b->Canvas()->FillRect({0, 0, w, h});
  return b;
}

}  // namespace

TEST_F(ExtCtrlsTest, ARaisedPanelHasHighlightAboveShadowBelowAndCentresItsCaption) {
  TForm* form = NewForm();
  TPanel* panel = Make<TPanel>(form, 10, 10);
  panel->SetName("Panel1");
  EXPECT_EQ(panel->Caption(), "Panel1");  // a new panel shows its name
  EXPECT_EQ(panel->Width(), 185);
  EXPECT_EQ(panel->Height(), 41);
  form->Show();
  // Frame3D: the top and left lines in the top colour, then the right and
  // bottom ones (corners included) in the bottom colour.
  EXPECT_TRUE(PixelIs(panel, 0, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(panel, 183, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(panel, 0, 39, clBtnHighlight));
  EXPECT_TRUE(PixelIs(panel, 184, 0, clBtnShadow));
  EXPECT_TRUE(PixelIs(panel, 184, 40, clBtnShadow));
  EXPECT_TRUE(PixelIs(panel, 0, 40, clBtnShadow));
  EXPECT_TRUE(PixelIs(panel, 1, 1, clBtnFace));
  // The caption's ink sits in the middle.
  EXPECT_GT(CountPixels(panel, {60, 10, 125, 31}, clBtnText), 10);
  EXPECT_EQ(CountPixels(panel, {2, 2, 40, 39}, clBtnText), 0);
  panel->SetAlignment(taLeftJustify);
  EXPECT_GT(CountPixels(panel, {2, 2, 60, 39}, clBtnText), 10);
  // Lowered outside, raised inside, two pixels wide, a border between.
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelInner(bvRaised);
  panel->SetBevelWidth(2);
  panel->SetBorderWidth(3);
  EXPECT_TRUE(PixelIs(panel, 0, 0, clBtnShadow));
  EXPECT_TRUE(PixelIs(panel, 1, 1, clBtnShadow));
  EXPECT_TRUE(PixelIs(panel, 184, 40, clBtnHighlight));
  EXPECT_TRUE(PixelIs(panel, 3, 3, clBtnFace));   // the border
  EXPECT_TRUE(PixelIs(panel, 5, 5, clBtnHighlight));  // the inner bevel
  EXPECT_TRUE(PixelIs(panel, 6, 6, clBtnHighlight));
  EXPECT_TRUE(PixelIs(panel, 178, 34, clBtnShadow));
  // Children align inside bevels and border.
  TPanel* inner = Make<TPanel>(panel, 0, 0);
  inner->SetAlign(alClient);
  EXPECT_EQ(inner->BoundsRect(), (TRect{7, 7, 178, 34}));
  TCounter clicks;
  panel->SetOnClick(clicks.Event());
  Click(panel, 3, 3);
  EXPECT_EQ(clicks.Count, 1);
}

TEST_F(ExtCtrlsTest, BevelsDrawTheirShapeInTheirStyle) {
  TForm* form = NewForm();
  TBevel* box = Make<TBevel>(form, 10, 10);
  TBevel* line = Make<TBevel>(form, 100, 10, 80, 20);
  line->SetShape(bsTopLine);
  line->SetStyle(bsRaised);
  form->Show();
  EXPECT_EQ(box->Width(), 50);
  EXPECT_TRUE(PixelIs(box, 0, 0, clBtnShadow));
  EXPECT_TRUE(PixelIs(box, 49, 49, clBtnHighlight));
  EXPECT_TRUE(PixelIs(box, 25, 25, clBtnFace));  // the form shows through
  EXPECT_TRUE(PixelIs(line, 40, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(line, 40, 1, clBtnShadow));
  EXPECT_TRUE(PixelIs(line, 40, 10, clBtnFace));
  box->SetShape(bsFrame);
  EXPECT_TRUE(PixelIs(box, 0, 0, clBtnShadow));
  EXPECT_TRUE(PixelIs(box, 1, 1, clBtnHighlight));
}

TEST_F(ExtCtrlsTest, ShapesFillWithTheBrushAndOutlineWithThePen) {
  TForm* form = NewForm();
  TShape* shape = Make<TShape>(form, 10, 10, 80, 40);
  shape->Brush()->SetColor(clRed);
  shape->Pen()->SetColor(clBlue);
  form->Show();
  EXPECT_TRUE(PixelIs(shape, 0, 0, clBlue));
  EXPECT_TRUE(PixelIs(shape, 79, 39, clBlue));
  EXPECT_TRUE(PixelIs(shape, 40, 20, clRed));
  shape->SetShape(stCircle);
  EXPECT_TRUE(PixelIs(shape, 40, 20, clRed));
  EXPECT_TRUE(PixelIs(shape, 2, 20, clBtnFace));  // outside the circle of 40
  EXPECT_TRUE(PixelIs(shape, 20, 20, clBlue));    // its left edge
  shape->Pen()->SetWidth(3);
  shape->SetShape(stRectangle);
  EXPECT_TRUE(PixelIs(shape, 2, 20, clBlue));
  EXPECT_TRUE(PixelIs(shape, 4, 20, clRed));
}

TEST_F(ExtCtrlsTest, ImagesDrawTheirPictureStretchedCentredOrSized) {
  TForm* form = NewForm();
  TImage* image = Make<TImage>(form, 10, 10);
  EXPECT_EQ(image->Width(), 105);
  std::unique_ptr<TBitmap> red = SolidBitmap(20, 10, clRed);
  image->Picture()->SetBitmap(red.get());
  form->Show();
  EXPECT_TRUE(PixelIs(image, 0, 0, clRed));
  EXPECT_TRUE(PixelIs(image, 19, 9, clRed));
  EXPECT_TRUE(PixelIs(image, 30, 30, clBtnFace));
  image->SetCenter(true);
  EXPECT_TRUE(PixelIs(image, 52, 52, clRed));
  EXPECT_TRUE(PixelIs(image, 0, 0, clBtnFace));
  image->SetStretch(true);
  EXPECT_TRUE(PixelIs(image, 0, 0, clRed));
  EXPECT_TRUE(PixelIs(image, 104, 104, clRed));
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 20);
  EXPECT_EQ(image->Height(), 10);
  // Drawing on an image draws on its bitmap.
  TImage* pad = Make<TImage>(form, 200, 10, 30, 30);
  pad->Canvas()->Brush()->SetColor(clLime);
  pad->Canvas()->FillRect({0, 0, 30, 30});
  EXPECT_EQ(pad->Picture()->Width(), 30);
  EXPECT_TRUE(PixelIs(pad, 15, 15, clLime));
  TIcon icon;
  pad->Picture()->SetIcon(&icon);
  EXPECT_THROW(pad->Canvas(), EInvalidOperation);
}

TEST_F(ExtCtrlsTest, ARadioGroupKeepsOneItemChecked) {
  TForm* form = NewForm();
  TRadioGroup* group = Make<TRadioGroup>(form, 10, 10);
  group->SetCaption("Speed");
  group->Items()->SetCommaText("Slow,Medium,Fast");
  TCounter clicks;
  group->SetOnClick(clicks.Event());
  form->Show();
  ASSERT_NE(group->Buttons(2), nullptr);
  EXPECT_EQ(group->Buttons(1)->Caption(), "Medium");
  EXPECT_EQ(group->ItemIndex(), -1);
  group->SetItemIndex(1);
  EXPECT_TRUE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks.Count, 1);  // the classic group clicks for code too
  Click(group->Buttons(2));
  EXPECT_EQ(group->ItemIndex(), 2);
  EXPECT_TRUE(group->Buttons(2)->Checked());
  EXPECT_FALSE(group->Buttons(1)->Checked());
  EXPECT_EQ(clicks.Count, 2);
  Press(VK_UP);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_TRUE(group->Buttons(1)->Focused());
  int checked = 0;
  for (int i = 0; i < 3; ++i) checked += group->Buttons(i)->Checked() ? 1 : 0;
  EXPECT_EQ(checked, 1);
  // Columns lay the buttons out side by side.
  group->SetColumns(2);
  EXPECT_EQ(group->Buttons(0)->Left(), 8);
  EXPECT_EQ(group->Buttons(2)->Left(), 8 + (185 - 10) / 2);
  EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
  // Fewer items: the index stays within them.
  group->Items()->Delete(2);
  group->Items()->Delete(1);
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_EQ(group->Buttons(1), nullptr);
}

TEST_F(ExtCtrlsTest, PanelsAndRadioGroupsStream) {
  TForm* form = NewForm();
  form->SetName("Holder");
  TPanel* panel = Make<TPanel>(form, 5, 5);
  panel->SetName("Top");
  panel->SetBevelInner(bvLowered);
  panel->SetBorderWidth(2);
  TRadioGroup* group = Make<TRadioGroup>(panel, 5, 5);
  group->SetName("Choice");
  group->Items()->SetCommaText("one,two,three");
  group->SetItemIndex(2);
  group->SetColumns(3);
  TShape* shape = Make<TShape>(form, 100, 100);
  shape->SetName("Dot");
  shape->SetShape(stEllipse);
  shape->Brush()->SetColor(clYellow);
  std::string text = ComponentToText(form);
  EXPECT_EQ(text.find("TGroupButton"), std::string::npos) << text;  // the group's buttons are its own
  EXPECT_NE(text.find("ItemIndex = 2"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* panel2 = copy->FindComponentOf<TPanel>("Top");
  auto* group2 = copy->FindComponentOf<TRadioGroup>("Choice");
  auto* shape2 = copy->FindComponentOf<TShape>("Dot");
  ASSERT_TRUE(panel2 && group2 && shape2);
  EXPECT_EQ(panel2->BevelInner(), bvLowered);
  EXPECT_EQ(panel2->BorderWidth(), 2);
  EXPECT_EQ(group2->Parent(), panel2);
  EXPECT_EQ(group2->Items()->Count(), 3);
  EXPECT_EQ(group2->ItemIndex(), 2);
  ASSERT_NE(group2->Buttons(2), nullptr);
  EXPECT_TRUE(group2->Buttons(2)->Checked());
  EXPECT_EQ(shape2->Shape(), stEllipse);
  EXPECT_EQ(shape2->Brush()->Color(), clYellow);
}

// The passive controls take the mouse like any control: presses and clicks
// reach the one under the mouse, in its own client coordinates, and a
// control inside a panel is hit before the panel.
TEST_F(ExtCtrlsTest, PanelsShapesImagesAndStatusBarsTakeTheMouse) {
  TForm* form = NewForm();
  TPanel* panel = Make<TPanel>(form, 10, 10, 180, 100);
  TShape* shape = Make<TShape>(panel, 20, 20, 40, 30);
  TImage* image = Make<TImage>(form, 220, 10, 60, 60);
  TStatusBar* bar = Make<TStatusBar>(form, 0, 0);
  bar->SetSimplePanel(true);
  std::vector<std::string> log;
  auto note = [&log](const char* what) {
    return [&log, what](TObject*, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
      log.push_back(std::string(what) + (button == mbRight ? " right " : " ") + std::to_string(x) + "," +
                    std::to_string(y) + (shift.Contains(ssShift) ? " shift" : ""));
    };
  };
  auto clicked = [&log](const char* what) { return [&log, what](TObject*) { log.push_back(std::string(what) + " click"); }; };
  panel->SetOnMouseDown(note("panel down"));
  panel->SetOnClick(clicked("panel"));
  shape->SetOnMouseDown(note("shape down"));
  shape->SetOnMouseUp(note("shape up"));
  image->SetOnMouseDown(note("image down"));
  image->SetOnClick(clicked("image"));
  image->SetOnDblClick(clicked("image double"));
  bar->SetOnClick(clicked("bar"));
  form->Show();

  Click(panel, 150, 70);
  Click(shape, 5, 6, TShiftState{ssShift});
  Click(image, 30, 40);
  Click(bar, 20, 10);
  input::ClickControl(image, 1, 2, mbRight);
  EXPECT_EQ(log, (std::vector<std::string>{"panel down 150,70", "panel click", "shape down 5,6 shift",
                                           "shape up 5,6 shift", "image down 30,40", "image click", "bar click",
                                           "image down right 1,2"}));
  log.clear();
  DoubleClick(image, 3, 3);
  EXPECT_EQ(log, (std::vector<std::string>{"image down 3,3", "image click", "image double click", "image down 3,3"}));
  // A hidden shape lets the press through to its panel.
  log.clear();
  shape->SetVisible(false);
  Click(panel, 25, 25);
  EXPECT_EQ(log, (std::vector<std::string>{"panel down 25,25", "panel click"}));
}
