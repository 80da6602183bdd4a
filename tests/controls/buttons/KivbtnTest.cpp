// Picture buttons driven by real mouse input under virtual time: pressing,
// moving off and back, releasing, cancelled presses and clicks, groups and
// AllowAllUp, auto-repeat, toggle buttons, the hover look, the stay-down
// pattern, streaming, and buttons freed inside their own handlers.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "platform/core/TextForm.h"
#include "platform/ui/WindowManager.h"

using namespace plat;
using namespace kiv;
using namespace buttontest;

namespace {

class SpeedBtnTest : public ButtonsTest {};

// A speed button whose ValidClick leaves a mark in a shared log.
class TLoggingBtn : public TPicSpeedBtn {
public:
  using TPicSpeedBtn::TPicSpeedBtn;
  std::string* Log = nullptr;

protected:
  void ValidClick() override {
    if (Log) *Log += "valid ";
  }
};

// Moves to a point of `control`'s client area that may lie outside it.
void MoveRelative(TControl* control, int32_t x, int32_t y) {
  TPoint p = control->ClientToScreen({x, y});
  input::MoveTo(p.X, p.Y);
}

void PressAt(TControl* control, int32_t x = -1, int32_t y = -1) {
  input::MoveOver(control, x, y);
  input::MouseDown();
}

}  // namespace

TEST_F(SpeedBtnTest, APressFollowsThePointerAndClicksOnlyWhenReleasedInside) {
  TForm* form = NewForm();
  auto* button = Make<TPicSpeedBtn>(form, 20, 20, 40, 30);
  TCounter clicks, ups;
  button->SetOnClick(clicks.Event());
  button->SetOnMouseUp([&ups](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups.Count; });
  form->Show();
  EXPECT_EQ(button->Width(), 40);
  PressAt(button);
  EXPECT_EQ(button->State(), bsDown);
  input::MoveOver(button, 60, 10);  // off to the right
  EXPECT_EQ(button->State(), bsUp);
  input::MoveOver(button, 10, 30);  // the bottom row counts as inside
  EXPECT_EQ(button->State(), bsDown);
  input::MoveOver(button, 10, 31);
  EXPECT_EQ(button->State(), bsUp);
  input::MoveOver(button, 5, 5);
  input::MouseUp();
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(ups.Count, 1);
  EXPECT_EQ(button->State(), bsUp);
  EXPECT_FALSE(button->Down());
  // Released outside: no click.
  Clock().Advance(1000);
  PressAt(button);
  MoveRelative(button, -5, 5);
  input::MouseUp();
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(button->State(), bsUp);
  // Only the left button presses.
  Clock().Advance(1000);
  input::MoveOver(button);
  input::MouseDown(mbRight);
  EXPECT_EQ(button->State(), bsUp);
  input::MouseUp(mbRight);
  EXPECT_EQ(clicks.Count, 1);
}

TEST_F(SpeedBtnTest, BeforeMouseDownCancelsThePressAndItsRelease) {
  TForm* form = NewForm();
  auto* button = Make<TPicSpeedBtn>(form, 20, 20);
  TCounter clicks, downs, ups;
  button->SetOnClick(clicks.Event());
  button->SetOnMouseDown([&downs](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++downs.Count; });
  button->SetOnMouseUp([&ups](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++ups.Count; });
  bool cancel = true;
  TMouseButton seenButton = mbRight;
  TShiftState seenShift;
  button->SetBeforeMouseDown([&](TObject*, TMouseButton b, TShiftState s, int32_t, int32_t, bool& c) {
    seenButton = b;
    seenShift = s;
    c = cancel;
  });
  form->Show();
  Click(button);
  EXPECT_EQ(seenButton, mbLeft);
  EXPECT_TRUE(seenShift.Contains(ssLeft));
  EXPECT_EQ(downs.Count, 0);
  EXPECT_EQ(ups.Count, 0);
  EXPECT_EQ(clicks.Count, 0);
  EXPECT_EQ(button->State(), bsUp);
  // A press that goes through works as usual.
  cancel = false;
  Click(button);
  EXPECT_EQ(downs.Count, 1);
  EXPECT_EQ(ups.Count, 1);
  EXPECT_EQ(clicks.Count, 1);
  // A cancelled double click.
  cancel = true;
  Clock().Advance(1000);
  input::DoubleClick(input::ScreenPoint(button).X, input::ScreenPoint(button).Y);
  EXPECT_TRUE(seenShift.Contains(ssDouble));
  EXPECT_EQ(clicks.Count, 1);
  EXPECT_EQ(downs.Count, 1);
}

TEST_F(SpeedBtnTest, BeforeClickMayCancelAndValidClickComesBeforeOnClick) {
  TForm* form = NewForm();
  auto* button = Make<TLoggingBtn>(form, 20, 20);
  std::string log;
  bool cancel = false;
  button->Log = &log;
  button->SetBeforeClick([&](TObject*, bool& c) {
    log += "before ";
    c = cancel;
  });
  button->SetOnClick([&](TObject*) { log += "click "; });
  form->Show();
  Click(button);
  EXPECT_EQ(log, "before valid click ");
  log.clear();
  cancel = true;
  Click(button);
  EXPECT_EQ(log, "before ");
  // The accelerator clicks too.
  log.clear();
  cancel = false;
  button->SetCaption("&Go");
  form->Perform(CM_DIALOGCHAR, 'g', 0);
  input::Settle();
  TWMKey key;
  key.Msg = CM_DIALOGCHAR;
  key.WParam = 'g';
  button->Perform(key);
  EXPECT_EQ(key.Result, 1);
  EXPECT_NE(log.find("before valid click "), std::string::npos);
}

TEST_F(SpeedBtnTest, AGroupKeepsOneMemberDownAndSharesAllowAllUp) {
  TForm* form = NewForm();
  TPicSpeedBtn* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = Make<TPicSpeedBtn>(form, 10 + 30 * i, 10);
    b[i]->SetGroupIndex(1);
  }
  TPicSpeedBtn* other = Make<TPicSpeedBtn>(form, 10, 50);
  other->SetGroupIndex(2);
  other->SetDown(true);
  TCounter clicks;
  b[0]->SetOnClick(clicks.Event());
  form->Show();
  Click(b[0]);
  EXPECT_TRUE(b[0]->Down());
  EXPECT_EQ(b[0]->State(), bsExclusive);
  EXPECT_EQ(clicks.Count, 1);
  Click(b[1]);
  EXPECT_TRUE(b[1]->Down());
  // The released member clears its Down as well as its look.
  EXPECT_FALSE(b[0]->Down());
  EXPECT_EQ(b[0]->State(), bsUp);
  EXPECT_TRUE(other->Down());  // another group is left alone
  // Pressing the down member again leaves it down.
  Click(b[1]);
  EXPECT_TRUE(b[1]->Down());
  EXPECT_EQ(b[1]->State(), bsExclusive);
  // The programmatic way releases the others too.
  b[2]->SetDown(true);
  EXPECT_FALSE(b[1]->Down());
  EXPECT_TRUE(b[2]->Down());
  // AllowAllUp set on one member is taken by the group.
  b[0]->SetAllowAllUp(true);
  EXPECT_TRUE(b[1]->AllowAllUp());
  EXPECT_TRUE(b[2]->AllowAllUp());
  Click(b[2]);
  EXPECT_FALSE(b[2]->Down());
  EXPECT_EQ(b[2]->State(), bsUp);
  // Without a group a button never stays down.
  auto* loose = Make<TPicSpeedBtn>(form, 200, 10);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down());
}

TEST_F(SpeedBtnTest, SettersIgnoreValuesOutOfRange) {
  TForm* form = NewForm();
  auto* button = Make<TPicSpeedBtn>(form, 10, 10);
  button->SetMargin(3);
  button->SetMargin(-2);
  EXPECT_EQ(button->Margin(), 3);
  button->SetMargin(-1);
  EXPECT_EQ(button->Margin(), -1);
  button->SetNumGlyphs(9);
  EXPECT_EQ(button->NumGlyphs(), 4);
  button->SetNumGlyphs(0);
  EXPECT_EQ(button->NumGlyphs(), 4);
  // The documented initial values.
  EXPECT_EQ(button->Width(), 25);
  EXPECT_EQ(button->Height(), 25);
  EXPECT_EQ(button->Spacing(), 4);
  EXPECT_EQ(button->Style(), absThin);
  EXPECT_TRUE(button->Popup());
  EXPECT_EQ(button->Color(), clBtnFace);
  EXPECT_FALSE(button->ParentColor());
  EXPECT_TRUE(button->ParentFont());
}

TEST_F(SpeedBtnTest, ARepeatButtonFiresWhileHeldAtItsPauses) {
  TForm* form = NewForm();
  auto* button = Make<TRepSpeedBtn>(form, 20, 20);
  TCounter ticks, clicks;
  button->SetOnTimer(ticks.Event());
  button->SetOnClick(clicks.Event());
  form->Show();
  EXPECT_EQ(button->RepeatTimer(), nullptr);
  Clock().Advance(1000);
  PressAt(button);
  Clock().Advance(399);
  EXPECT_EQ(ticks.Count, 0);
  Clock().Advance(1);
  EXPECT_EQ(ticks.Count, 1);
  Clock().Advance(99);
  EXPECT_EQ(ticks.Count, 1);
  Clock().Advance(1);
  EXPECT_EQ(ticks.Count, 2);
  Clock().Advance(300);
  EXPECT_EQ(ticks.Count, 5);
  // Off the button the repetition stops for the rest of the press.
  input::MoveOver(button, 40, 5);
  Clock().Advance(100);
  EXPECT_EQ(ticks.Count, 5);
  input::MoveOver(button);
  Clock().Advance(500);
  EXPECT_EQ(ticks.Count, 5);
  input::MouseUp();
  EXPECT_EQ(clicks.Count, 1);
  // Released: nothing more; a short press clicks without a repeat.
  Clock().Advance(1000);
  EXPECT_EQ(ticks.Count, 5);
  Click(button);
  EXPECT_EQ(clicks.Count, 2);
  EXPECT_EQ(ticks.Count, 5);
  // RepeatPause 0 gives a single repeat.
  button->SetRepeatPause(0);
  button->SetRepeatInitialPause(200);
  Clock().Advance(1000);
  PressAt(button);
  Clock().Advance(1000);
  EXPECT_EQ(ticks.Count, 6);
  input::MouseUp();
  // Not enabled: no timer at all.
  button->SetRepeatEnabled(false);
  Clock().Advance(1000);
  PressAt(button);
  Clock().Advance(1000);
  input::MouseUp();
  EXPECT_EQ(ticks.Count, 6);
}

TEST_F(SpeedBtnTest, ToggleButtonsAreGroupsOfTheirOwnEvenWhenMadeInOneMillisecond) {
  // Tick 0 and no time passing between the buttons.
  fClock.reset();
  fClock = std::make_unique<TVirtualClockScope>(0);
  TForm* form = NewForm();
  auto* a = Make<TToggleBtn>(form, 10, 10);
  auto* b = Make<TToggleBtn>(form, 40, 10);
  EXPECT_NE(a->GroupIndex(), 0);
  EXPECT_NE(a->GroupIndex(), b->GroupIndex());
  EXPECT_TRUE(a->AllowAllUp());
  EXPECT_FALSE(a->Popup());
  a->SetHintUp("Switch on");
  a->SetHintDown("Switch off");
  EXPECT_EQ(a->Hint(), "Switch on");
  TCounter downs, ups;
  a->SetOnClickDown(downs.Event());
  a->SetOnClickUp(ups.Event());
  form->Show();
  Click(a);
  Click(b);
  EXPECT_TRUE(a->Down());
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(a->Hint(), "Switch off");
  EXPECT_EQ(downs.Count, 1);
  Click(a);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(a->Hint(), "Switch on");
  EXPECT_EQ(ups.Count, 1);
  // A new hint for the current state shows at once; the other waits.
  a->SetHintUp("On");
  EXPECT_EQ(a->Hint(), "On");
  a->SetHintDown("Off");
  EXPECT_EQ(a->Hint(), "On");
}

TEST_F(SpeedBtnTest, TheHoverLookFollowsThePointerOnlyInTheForeground) {
  TForm* form = NewForm();
  auto* button = Make<TPicSpeedBtn>(form, 20, 20, 40, 30);
  TCounter enters, leaves;
  button->SetOnMouseEnter(enters.Event());
  button->SetOnMouseLeave(leaves.Event());
  form->Show();
  input::Settle();
  // Idle and enabled: no border.
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnFace));
  EXPECT_TRUE(PixelIs(button, 39, 29, clBtnFace));
  input::MoveOver(button);
  EXPECT_TRUE(button->MouseInControl());
  EXPECT_EQ(enters.Count, 1);
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnHighlight));
  EXPECT_TRUE(PixelIs(button, 39, 29, clBtnShadow));
  input::MoveTo(5, 5);
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(leaves.Count, 1);
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnFace));
  // Another program is active: passing over does not raise it.
  SetApplicationForeground(false);
  EXPECT_FALSE(kivForegroundTask());
  input::MoveOver(button);
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(enters.Count, 1);
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnFace));
  input::MoveTo(5, 5);
  SetApplicationForeground(true);
  EXPECT_TRUE(kivForegroundTask());
  // Without the popup look the border is always there.
  button->SetPopup(false);
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnHighlight));
}

TEST_F(SpeedBtnTest, AButtonThatStaysDownShowsTheCheckerboardAndItsGlyphMoved) {
  TForm* form = NewForm();
  form->SetColor(clBtnFace);
  auto* button = Make<TPicSpeedBtn>(form, 20, 20, 40, 30);
  std::unique_ptr<TBitmap> strip = Strip(10, {clRed});
  std::unique_ptr<TPicture> picture = PictureOf(strip.get());
  button->SetPicture(picture.get());
  button->SetGroupIndex(5);
  button->SetPopup(false);
  form->Show();
  // Up: the glyph centred inside the 1-pixel edge: 1 + (38 - 10 + 1) / 2 = 15
  // across, 1 + (28 - 10 + 1) / 2 = 10 down.
  const int32_t gx = 15, gy = 10;
  EXPECT_TRUE(PixelIs(button, gx, gy, clRed));
  EXPECT_FALSE(PixelIs(button, gx - 1, gy, clRed));
  EXPECT_TRUE(PixelIs(button, gx, gy + 9, clBtnFace));  // the transparent corner shows the face
  EXPECT_EQ(button->FacePattern(), nullptr);
  const int patternsBefore = TBrushPattern::LiveCount();
  button->SetDown(true);
  EXPECT_EQ(button->State(), bsExclusive);
  EXPECT_TRUE(PixelIs(button, gx + 1, gy + 1, clRed));
  EXPECT_FALSE(PixelIs(button, gx, gy, clRed));
  EXPECT_TRUE(PixelIs(button, 0, 0, clBtnShadow));  // sunken
  // Away from the glyph the face is the checkerboard of face and highlight.
  auto checker = [&](int32_t x, int32_t y) { return PixelIs(button, x, y, clBtnHighlight); };
  for (int32_t x = 3; x < 9; ++x) {
    EXPECT_TRUE(PixelIs(button, x, 4, clBtnHighlight) || PixelIs(button, x, 4, clBtnFace));
    EXPECT_NE(checker(x, 4), checker(x + 1, 4));
    EXPECT_EQ(checker(x, 4), checker(x + 1, 5));
  }
  // The transparent corner of the stay-down image shows the pattern.
  EXPECT_FALSE(PixelIs(button, gx + 1, gy + 10, clRed));
  EXPECT_NE(checker(gx + 1, gy + 10), checker(gx, gy + 10));
  ASSERT_NE(button->FacePattern(), nullptr);
  EXPECT_EQ(TBrushPattern::LiveCount(), patternsBefore + 1);
  // A colour change lets the pattern go; freeing the button releases a new one.
  button->SetColor(clSilver);
  EXPECT_EQ(button->FacePattern(), nullptr);
  EXPECT_EQ(TBrushPattern::LiveCount(), patternsBefore);
  input::Settle();
  EXPECT_EQ(TBrushPattern::LiveCount(), patternsBefore + 1);
  delete button;
  EXPECT_EQ(TBrushPattern::LiveCount(), patternsBefore);
}

TEST_F(SpeedBtnTest, ADisabledButtonShowsItsEmbossedGlyph) {
  TForm* form = NewForm();
  auto* button = Make<TPicSpeedBtn>(form, 20, 20, 40, 30);
  TBitmap bitmap(10, 10);
  bitmap.Surface()->Fill(RGBToPixel(clFuchsia));
  bitmap.Surface()->Fill({2, 2, 8, 8}, RGBToPixel(clBlack));
  std::unique_ptr<TPicture> picture = PictureOf(&bitmap);
  button->SetPicture(picture.get());
  button->SetPopup(false);
  form->Show();
  const int32_t gx = 15, gy = 10;  // as in the test above
  EXPECT_TRUE(PixelIs(button, gx + 4, gy + 4, clBlack));
  button->SetEnabled(false);
  EXPECT_EQ(button->State(), bsUp);  // until painted
  EXPECT_TRUE(PixelIs(button, gx + 4, gy + 4, clBtnShadow));
  EXPECT_EQ(button->State(), bsDisabled);
  EXPECT_TRUE(PixelIs(button, gx + 8, gy + 8, clBtnHighlight));
  EXPECT_TRUE(PixelIs(button, gx + 1, gy + 1, clBtnFace));
  // A disabled button does not press.
  Click(button);
  EXPECT_EQ(button->State(), bsDisabled);
}

TEST_F(SpeedBtnTest, NumGlyphsAndTheTransparentColourSurviveAFormRoundTrip) {
  RegisterClasses({&TPicSpeedBtn::StaticClass(), &TPicBtn::StaticClass()});
  TForm* form = NewForm();
  form->SetName("Holder");
  std::unique_ptr<TBitmap> strip = Strip(16, {clRed, clGray, clBlue, clGreen});
  std::unique_ptr<TPicture> picture = PictureOf(strip.get());
  auto* one = Make<TPicSpeedBtn>(form, 10, 10);
  one->SetName("One");
  one->SetPicture(picture.get());
  one->SetNumGlyphs(1);  // the picture implies 4
  auto* implied = Make<TPicSpeedBtn>(form, 40, 10);
  implied->SetName("Implied");
  implied->SetPicture(picture.get());
  implied->SetTransparentColor(clRed);
  auto* push = Make<TPicBtn>(form, 10, 50, 80, 30);
  push->SetName("Push");
  push->SetPicture(picture.get());
  push->SetNumGlyphs(2);
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("NumGlyphs = 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("NumGlyphs = 4"), std::string::npos) << text;
  EXPECT_NE(text.find("TransparentColor = clRed"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* one2 = copy->FindComponentOf<TPicSpeedBtn>("One");
  auto* implied2 = copy->FindComponentOf<TPicSpeedBtn>("Implied");
  auto* push2 = copy->FindComponentOf<TPicBtn>("Push");
  ASSERT_TRUE(one2 && implied2 && push2);
  EXPECT_EQ(one2->NumGlyphs(), 1);
  EXPECT_EQ(one2->Picture()->Width(), 64);
  EXPECT_EQ(one2->TransparentColor(), clFuchsia);
  EXPECT_FALSE(one2->IsTransColorStored());
  EXPECT_EQ(implied2->NumGlyphs(), 4);
  EXPECT_EQ(implied2->TransparentColor(), clRed);
  EXPECT_TRUE(implied2->IsTransColorStored());
  EXPECT_EQ(push2->NumGlyphs(), 2);
}

TEST_F(SpeedBtnTest, AToggleButtonLoadedFromAFormTakesAGroupOfItsOwn) {
  RegisterClass<TToggleBtn>();
  TForm* form = NewForm();
  form->SetName("Holder");
  auto* t = Make<TToggleBtn>(form, 10, 10);
  t->SetName("Toggle");
  auto* shared = Make<TToggleBtn>(form, 40, 10);
  shared->SetName("Shared");
  shared->SetGroupIndex(7);
  std::string text = ComponentToText(form);
  EXPECT_NE(text.find("GroupIndex = 7"), std::string::npos) << text;
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* t2 = copy->FindComponentOf<TToggleBtn>("Toggle");
  ASSERT_NE(t2, nullptr);
  EXPECT_NE(t2->GroupIndex(), t->GroupIndex());
  EXPECT_NE(t2->GroupIndex(), 0);
  EXPECT_EQ(copy->FindComponentOf<TToggleBtn>("Shared")->GroupIndex(), 7);
}

TEST_F(SpeedBtnTest, AButtonFreedInsideItsOwnHandlersLeavesNothingBehind) {
  TForm* form = NewForm();
  auto* clicked = Make<TPicSpeedBtn>(form, 10, 10);
  clicked->SetGroupIndex(3);
  clicked->SetOnClick([clicked](TObject*) { delete clicked; });
  auto* before = Make<TPicSpeedBtn>(form, 40, 10);
  before->SetBeforeClick([before](TObject*, bool&) { delete before; });
  auto* repeat = Make<TRepSpeedBtn>(form, 70, 10);
  repeat->SetOnTimer([repeat](TObject*) { delete repeat; });
  auto* push = Make<TPicBtn>(form, 10, 50, 80, 30);
  push->SetOnClick([push](TObject*) { delete push; });
  form->Show();
  const int count = form->ControlCount();
  Click(clicked);
  Click(before);
  Clock().Advance(1000);
  PressAt(repeat);
  Clock().Advance(500);
  input::MouseUp();
  Click(push);
  EXPECT_EQ(form->ControlCount(), count - 4);
  input::MoveOver(form, 100, 100);
  input::Settle();
}

TEST_F(SpeedBtnTest, APushButtonDrawsItsGlyphAndTreatsADoubleClickAsASecondPress) {
  TForm* form = NewForm();
  auto* first = Make<TPicBtn>(form, 10, 100, 80, 30);  // takes the focus
  auto* button = Make<TPicBtn>(form, 10, 10, 100, 30);
  std::unique_ptr<TBitmap> strip = Strip(12, {clRed});
  std::unique_ptr<TPicture> picture = PictureOf(strip.get());
  button->SetPicture(picture.get());
  button->SetCaption("Go");
  button->SetMargin(4);
  TCounter clicks;
  button->SetOnClick(clicks.Event());
  form->Show();
  EXPECT_EQ(button->Style(), absAutoDetect);
  EXPECT_FALSE(button->Popup());
  // The glyph at the margin inside the inner rectangle, centred vertically.
  const int32_t left = 1 + 4, top = 1 + (28 - 12 + 1) / 2;
  EXPECT_TRUE(PixelIs(button, left + 6, top + 6, clRed));
  EXPECT_TRUE(PixelIs(button, left, top + 11, clBtnFace));
  EXPECT_FALSE(PixelIs(button, left - 1, top + 6, clRed));
  // Pressed it moves one pixel down and right.
  input::MoveOver(button);
  input::MouseDown();
  EXPECT_TRUE(PixelIs(button, left + 12, top + 12, clRed));
  input::MouseUp();
  EXPECT_EQ(clicks.Count, 1);
  (void)first;
  Clock().Advance(1000);
  TPoint p = input::ScreenPoint(button);
  input::DoubleClick(p.X, p.Y);
  EXPECT_EQ(clicks.Count, 3);
  // Focused: the dotted focus rectangle 4 pixels in.
  EXPECT_TRUE(button->Focused());
  int dots = 0;
  for (int32_t x = 4; x < 20; ++x) dots += PixelIs(button, x, 4, clBtnFace) ? 0 : 1;
  EXPECT_GT(dots, 4);
}
