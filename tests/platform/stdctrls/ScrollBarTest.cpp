// Scroll bars driven by the mouse and keys: arrows, pages and the thumb,
// auto-repeat while held under virtual time, OnScroll with the classic
// codes, OnChange, the range rules, and scroll bars in form streams.
#include <gtest/gtest.h>

#include "StdCtrlsTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/StdCtrls.h"

using namespace plat;
using namespace stdtest;

namespace {

class ScrollBarTest : public StdCtrlsTest {
protected:
  TScrollBar* NewBar(TForm*& form) {
    form = NewForm();
    TScrollBar* bar = Make<TScrollBar>(form, 20, 20, 200, 17);
    bar->SetOnChange(fChanges.Event());
    bar->SetOnScroll([this](TObject*, TScrollCode code, int32_t& pos) {
      fCodes.push_back(code);
      fPositions.push_back(pos);
    });
    form->Show();
    return bar;
  }
  TCounter fChanges;
  std::vector<TScrollCode> fCodes;
  std::vector<int32_t> fPositions;
};

}  // namespace

TEST_F(ScrollBarTest, ArrowsStepPagesJumpAndEveryMoveEndsWithEndScroll) {
  TForm* form;
  TScrollBar* bar = NewBar(form);
  bar->SetLargeChange(10);
  EXPECT_EQ(bar->Height(), 17);
  Click(bar, 195, 8);  // the right arrow
  EXPECT_EQ(bar->Position(), 1);
  EXPECT_EQ(fCodes, (std::vector<TScrollCode>{scLineDown, scEndScroll}));
  EXPECT_EQ(fPositions[0], 1);
  EXPECT_EQ(fChanges.Count, 1);
  Click(bar, 150, 8);  // the track right of the thumb
  EXPECT_EQ(bar->Position(), 11);
  Click(bar, 4, 8);  // the left arrow
  EXPECT_EQ(bar->Position(), 10);
  bar->SetFocus();
  fCodes.clear();
  Press(VK_END);
  EXPECT_EQ(bar->Position(), 100);
  Press(VK_HOME);
  EXPECT_EQ(bar->Position(), 0);
  Press(VK_RIGHT);
  Press(VK_NEXT);
  EXPECT_EQ(bar->Position(), 11);
  EXPECT_EQ(fCodes, (std::vector<TScrollCode>{scBottom, scEndScroll, scTop, scEndScroll, scLineDown, scEndScroll,
                                              scPageDown, scEndScroll}));
  // OnScroll may change the position about to be taken.
  bar->SetOnScroll([](TObject*, TScrollCode, int32_t& pos) { pos = 42; });
  Press(VK_RIGHT);
  EXPECT_EQ(bar->Position(), 42);
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAndTheThumbDrags) {
  TForm* form;
  TScrollBar* bar = NewBar(form);
  Clock().Advance(1000);
  input::MoveOver(bar, 195, 8);
  input::MouseDown();
  EXPECT_EQ(bar->Position(), 1);
  Application->ProcessMessages();
  Clock().Advance(400);
  input::Settle();
  EXPECT_EQ(bar->Position(), 2);
  Clock().Advance(50);
  input::Settle();
  Clock().Advance(50);
  input::Settle();
  EXPECT_EQ(bar->Position(), 4);
  input::MouseUp();
  Clock().Advance(500);
  input::Settle();
  EXPECT_EQ(bar->Position(), 4);
  // Dragging the thumb tracks, then sets the position on release.
  fCodes.clear();
  bar->SetPosition(0);
  Clock().Advance(1000);
  input::Drag(bar->ClientToScreen({24, 8}), bar->ClientToScreen({24 + 75, 8}));
  ASSERT_GE(fCodes.size(), 3u);
  EXPECT_EQ(fCodes.front(), scTrack);
  EXPECT_EQ(fCodes[fCodes.size() - 2], scPosition);
  EXPECT_EQ(fCodes.back(), scEndScroll);
  // The track is 200 - 2 * 17 wide, less the thumb: 75 pixels are about half of it.
  EXPECT_NEAR(bar->Position(), 75 * 100 / (200 - 34 - 17), 2);
}

TEST_F(ScrollBarTest, RangesAreCheckedOutsideStreaming) {
  TForm* form;
  TScrollBar* bar = NewBar(form);
  EXPECT_THROW(bar->SetPosition(101), EInvalidOperation);
  EXPECT_THROW(bar->SetMin(50), EInvalidOperation);  // above the position
  bar->SetParams(60, 50, 80);
  EXPECT_EQ(bar->Position(), 60);
  EXPECT_EQ(fChanges.Count, 1);
  bar->SetKind(sbVertical);
  EXPECT_EQ(bar->Width(), 17);
  EXPECT_EQ(bar->Height(), 200);
  form->SetName("Holder");
  bar->SetName("Bar");
  std::string text = ComponentToText(form);
  auto* copy = new TForm(nullptr);
  fForms.push_back(copy);
  TextToComponent(text, copy);
  auto* bar2 = copy->FindComponentOf<TScrollBar>("Bar");
  ASSERT_NE(bar2, nullptr);
  EXPECT_EQ(bar2->Kind(), sbVertical);
  EXPECT_EQ(bar2->Min(), 50);
  EXPECT_EQ(bar2->Max(), 80);
  EXPECT_EQ(bar2->Position(), 60);
}
