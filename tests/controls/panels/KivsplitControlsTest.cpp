// Split containers and the split bar as controls: defaults, positions and
// their events, the pane list, pane events, painting of the bars and their
// junctions, dragging with injected mouse input (screen feedback and live),
// locks, keys, design time with a fake designer, synchronised scrolling,
// streaming with its checks, and the split bar's windows and clamps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/panels/Kivsplit.h"
#include "platform/backends/Backend.h"
#include "platform/backends/Headless.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Stream.h"
#include "platform/core/TextForm.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/StdCtrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/WindowManager.h"
#include "support/UiTestSupport.h"

using namespace kiv;
using plat::Bounds;
using plat::TColor;
using plat::TPoint;
using plat::TRect;

namespace {

// Exercises the split controls through a fixture whose form shows a 400 by 300 client area, with a
// virtual clock and automation state reset around each test and the mouse parked well away from
// the form at the start. Mouse input reaches a control in one of two ways: as a message sent with
// Perform, or as raw moves and button changes queued on the window manager's sink and delivered
// together by input::Settle, so a drag arrives as one unbroken sequence. Pixel checks set
// kivtest::ControlPixel against RawPixel to tell drag feedback on the screen apart from painted
// bars. TCounter records how often a notify event fired and with which sender, THitTestDesigner
// stands in for a designer, and FillSplits and CheckSplits build and verify one set of properties
// for each streaming route.
struct TCounter {
  int Count = 0;
  std::vector<plat::TObject*> Senders;
  void Notify(plat::TObject* sender) {
    ++Count;
    Senders.push_back(sender);
  }
};

// The pixel of `control`'s client point on its form's surface as it is now,
// without painting first (the feedback bands live only there).
TColor RawPixel(plat::TControl* control, int32_t x, int32_t y) {
  // Samples the form's surface, not the control's own, because the feedback bands are drawn there.
  // The control's client point is converted to screen coordinates and then offset by the form
  // window's outer top-left corner, so this relies on the surface's origin being that corner.
  plat::TCustomForm* form = plat::GetParentForm(control);
  plat::TSurface* surface = plat::GetWindowSurface(form->Handle());
  TRect outer;
  plat::GetWindowRect(form->Handle(), outer);
  const TPoint p = control->ClientToScreen({x, y});
  // PixelToRGB turns the raw surface value into a TColor, so it can be compared with Rgb results
  // and with inverted colours such as before ^ 0xFFFFFF.
  return plat::PixelToRGB(surface->Pixel(p.X - outer.Left, p.Y - outer.Top));
}

// System colours such as clBtnHighlight and clBtnShadow are not plain RGB values; converting them
// here lets them be compared with pixels read back from the surface.
TColor Rgb(TColor color) { return plat::ColorToRGB(color); }

// A designer that passes a mouse message to a control only when the control
// answers CM_DESIGNHITTEST, and counts Modified.
struct THitTestDesigner : plat::TDesignerHook {
  // Counts mouse messages that the hit test let through to the control.
  int PassedThrough = 0;
  // Counts calls to Modified, which the split and the split bar make once for each completed move
  // at design time.
  int Modifications = 0;
  // Returning true keeps the message for the designer; returning false lets the control handle it.
  // Only messages in the mouse range are examined, so keys and every other message always reach
  // the control.
  bool IsDesignMsg(plat::TControl* sender, plat::TMessage& message) override {
    if (message.Msg < plat::WM_MOUSEFIRST || message.Msg > plat::WM_MOUSELAST) return false;
    // A non-zero CM_DESIGNHITTEST answer means the control wants the mouse at this point; the
    // message's own WParam and LParam are passed on, so the control sees the same position the
    // designer does.
    if (sender->Perform(plat::CM_DESIGNHITTEST, message.WParam, message.LParam) != 0) {
      ++PassedThrough;
      return false;
    }
    return true;
  }
  void Modified() override { ++Modifications; }
  void Notification(plat::TComponent*, plat::TOperation) override {}
  void PaintGrid() override {}
  void ValidateRename(plat::TComponent*, const std::string&, const std::string&) override {}
};

class SplitsOnForm : public ::testing::Test {
protected:
  // Automation state is reset before anything else, so nothing left over from another test can
  // reach the new form.
  void SetUp() override {
    plat::Automation().Reset();
    plat::SetApplicationForeground(true);
    // Parks the pointer far from the form, which spans roughly 100 to 500 across and 100 to 400
    // down, so no control starts the test under the mouse.
    plat::input::MoveTo(1000, 740);
    fForm = std::make_unique<plat::TForm>(nullptr);
    fForm->SetName("SplitForm");
    // The outer size is set first and the client size afterwards, so the client area comes out at
    // exactly 400 by 300 whatever the frame takes; the pixel and bar-position numbers in the tests
    // depend on this.
    fForm->SetBounds(100, 100, 100, 100);
    fForm->SetClientWidth(400);
    fForm->SetClientHeight(300);
    fForm->Show();
  }
  void TearDown() override {
    // The designer is detached before the form goes, because some tests keep it on their stack and
    // it would otherwise outlive its use.
    fForm->SetDesigner(nullptr);
    fForm.reset();
    // Settle delivers input that is still queued, and ReleaseCapture then drops a capture a failed
    // drag may have left, before the automation state is reset for the next test.
    plat::input::Settle();
    plat::ReleaseCapture();
    plat::Automation().Reset();
  }
  template <class T>
  T* Make(plat::TWinControl* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Each control gets the form as owner; `parent` can be a different container, as the split-bar
    // tests do with a panel as host.
    auto* c = new T(fForm.get());
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }
  TPoint Screen(plat::TControl* c, int32_t x, int32_t y) { return c->ClientToScreen({x, y}); }
  // Presses at `from`, moves along `path` and releases at its last point,
  // all queued before the program handles any of it.
  void Drag(TPoint from, const std::vector<TPoint>& path) {
    // Moves the virtual clock on by 1000 before the press, so this press is timed well apart from
    // any earlier input.
    fClock.Clock().Advance(1000);
    plat::TBackendSink& sink = plat::WindowManagerSink();
    sink.MouseMove(from.X, from.Y);
    sink.MouseButton(plat::bbLeft, true, from.X, from.Y);
    for (TPoint p : path) sink.MouseMove(p.X, p.Y);
    // With an empty path the button comes up where it went down, which makes a click on the bar
    // with no movement.
    const TPoint last = path.empty() ? from : path.back();
    sink.MouseButton(plat::bbLeft, false, last.X, last.Y);
    plat::input::Settle();
  }

  // Declared before fForm, so under C++ member order the clock scope outlives the form even if
  // TearDown never ran.
  plat::TVirtualClockScope fClock;
  std::unique_ptr<plat::TForm> fForm;
};

}  // namespace

// ---------------------------------------------------------------------------
// Defaults and the pane list.

TEST(KivsplitKeys, ArrowKeysEachFamilyTakes) {
  using namespace plat;
  // Each row names a layout, the two locks and whether Left/Right and Up/Down are wanted. Reading
  // the rows: a horizontal lock removes Left/Right and a vertical lock removes Up/Down, so
  // mslFourWay with only the vertical lock still takes Left/Right, and with both locks takes
  // neither.
  const struct {
    TMultiSplitLayout layout;
    bool hLock, vLock;
    bool left, up;  // Left/Right taken, Up/Down taken
  } rows[] = {
      {mslVert, false, false, true, false},         {mslVert, true, false, false, false},
      {mslHorz, false, false, false, true},         {mslHorz, false, true, false, false},
      {mslLeftTopBottom, false, false, true, true}, {mslTopLeftRight, true, false, false, true},
      {mslFourWay, false, true, true, false},       {mslFourWay, true, true, false, false},
  };
  for (const auto& r : rows) {
    // The streamed layout value is printed with each failure to identify the row, because the
    // table has no name column.
    EXPECT_EQ(SplitWantsKey(r.layout, VK_LEFT, r.hLock, r.vLock), r.left) << int(r.layout);
    EXPECT_EQ(SplitWantsKey(r.layout, VK_RIGHT, r.hLock, r.vLock), r.left) << int(r.layout);
    EXPECT_EQ(SplitWantsKey(r.layout, VK_UP, r.hLock, r.vLock), r.up) << int(r.layout);
    EXPECT_EQ(SplitWantsKey(r.layout, VK_DOWN, r.hLock, r.vLock), r.up) << int(r.layout);
    // Tab is refused under every row, so focus moving with Tab is never stopped by a split.
    EXPECT_FALSE(SplitWantsKey(r.layout, VK_TAB, r.hLock, r.vLock));
  }
  // SplitCursorHit maps a displayed cursor, given the control's own cursor, to the move it stands
  // for; crDefault as the own cursor lets the two move cursors be recognised.
  EXPECT_EQ(SplitCursorHit(crHSplit, crDefault), TSplitHit::MoveH);
  EXPECT_EQ(SplitCursorHit(crSplitFourWay, crDefault), TSplitHit::MoveBoth);
  EXPECT_EQ(SplitCursorHit(crDefault, crDefault), TSplitHit::None);
  // An own cursor that happens to be a move cursor moves nothing.
  EXPECT_EQ(SplitCursorHit(crVSplit, crVSplit), TSplitHit::None);
}

TEST_F(SplitsOnForm, NewSplitsAndBarsHaveTheirDefaults) {
  // Created without SetBounds, so the 100 by 100 checked next is the split's own default size.
  auto* bi = new TBiSplit(fForm.get());
  bi->SetParent(fForm.get());
  EXPECT_EQ(bi->Width(), 100);
  EXPECT_EQ(bi->Height(), 100);
  EXPECT_EQ(bi->FrameInset(), 1);
  EXPECT_EQ(bi->SplitHPos(), 50);
  EXPECT_EQ(bi->SplitVPos(), 50);
  EXPECT_EQ(bi->SplitHPercent(), 50);
  EXPECT_EQ(bi->SplitVPercent(), 50);
  EXPECT_EQ(bi->Thickness(), 2);
  EXPECT_EQ(bi->KeyIncrement(), 10);
  EXPECT_EQ(bi->XMouseMin(), 48);
  EXPECT_EQ(bi->XMouseMax(), 51);
  EXPECT_TRUE(bi->Caption().empty());
  ASSERT_EQ(bi->PaneListCount(), 2);
  ASSERT_NE(bi->GetSplitPane(0), nullptr);
  // Traced with the values above: frame inset 1 puts pane 0 at 1, and it runs 47 wide up to the
  // bar's first column 48; pane 1 starts at 52, one past XMouseMax 51, and 52 + 47 reaches 99, one
  // short of the width. Both are 98 high, the height less two insets.
  EXPECT_EQ(bi->GetPane(0)->BoundsRect(), Bounds(1, 1, 47, 98));
  EXPECT_EQ(bi->GetPane(1)->BoundsRect(), Bounds(52, 1, 47, 98));
  bi->SetLayout(bslHorz);
  // The same numbers turned through ninety degrees: the bar now occupies rows 48 to 51.
  EXPECT_EQ(bi->GetPane(0)->BoundsRect(), Bounds(1, 1, 98, 47));
  EXPECT_EQ(bi->GetPane(1)->BoundsRect(), Bounds(1, 52, 98, 47));

  // The later splits and the bar are never parented; their defaults are read without a window.
  auto* sbi = new TSBiSplit(fForm.get());
  EXPECT_NE(sbi->GetScrollPane(1), nullptr);
  EXPECT_TRUE(sbi->AutoScroll());
  auto* tri = new TTriSplit(fForm.get());
  EXPECT_EQ(tri->PaneListCount(), 3);
  EXPECT_EQ(tri->Layout(), tslLeftTopBottom);
  auto* multi = new TSMultiSplit(fForm.get());
  EXPECT_EQ(multi->PaneListCount(), 4);
  EXPECT_EQ(multi->Layout(), mslFourWay);
  EXPECT_NE(multi->GetScrollPane(3), nullptr);

  // The split bar's defaults differ from the splits': it is 4 thick and 200 high.
  auto* bar = new TSplitBar(fForm.get());
  EXPECT_EQ(bar->Width(), 4);
  EXPECT_EQ(bar->Height(), 200);
  EXPECT_EQ(bar->Thickness(), 4);
  EXPECT_EQ(bar->Layout(), bslVert);

  // The four-way cursor is the module's own, installed as screen cursor -18.
  const plat::HCURSOR cursor = plat::Screen->Cursors(crSplitFourWay);
  ASSERT_NE(cursor, 0u);
  ASSERT_NE(plat::CursorShape(cursor), nullptr);
}

TEST_F(SplitsOnForm, PositionsAreClampedAndRaiseTheirEvents) {
  // Defaults apply here: width 100 and Thickness 2, which is why the clamp bounds below are 3 and
  // 97.
  auto* split = Make<TBiSplit>(fForm.get(), 10, 10, 100, 100);
  TCounter moves;
  split->SetOnSplitMoveH(plat::TNotifyEvent(&moves, &TCounter::Notify));
  const struct {
    int32_t value, expected;
  } rows[] = {{0, 3}, {200, 97}, {-40, 3}, {INT32_MIN, 3}, {INT32_MAX, 97}, {60, 60}};
  for (const auto& r : rows) {
    split->SetSplitHPos(r.value);
    EXPECT_EQ(split->SplitHPos(), r.expected) << r.value;
  }
  // Every request that differs is announced, even when the clamp keeps the place.
  const int before = moves.Count;
  split->SetSplitHPos(97);
  // The position is already 97 after the row loop ends with 60 and the first call; 97 and then 150
  // are both new requests, and both are announced even though the second is clamped back to 97.
  split->SetSplitHPos(150);
  EXPECT_EQ(split->SplitHPos(), 97);
  EXPECT_EQ(moves.Count, before + 2);
  // ApplySplitPos announces real changes only.
  split->ApplySplitPos({150, split->SplitVPos()});
  EXPECT_EQ(moves.Count, before + 2);

  // A Max below the position pulls it there with one event.
  split->SetSplitHPos(50);
  moves.Count = 0;
  split->SetSplitHMax(30);
  EXPECT_EQ(split->SplitHPos(), 30);
  EXPECT_EQ(moves.Count, 1);
  // A Max of 0 is set back before the percent checks, and SetSplitHPercent(100) then reaches 97
  // again, so 0 leaves the upper bound to the width.
  split->SetSplitHMax(0);

  // 100 percent of width 100 clamps to 97 like any other position; 25 percent lands exactly on 25.
  split->SetSplitHPercent(100);
  EXPECT_EQ(split->SplitHPos(), 97);
  split->SetSplitHPercent(25);
  EXPECT_EQ(split->SplitHPos(), 25);
  // With scaling on, doubling the width to 200 doubles the position from 25 to 50 while the
  // percent stays 25.
  split->SetSplitHScaled(true);
  split->SetWidth(200);
  EXPECT_EQ(split->SplitHPos(), 50);
  EXPECT_EQ(split->SplitHPercent(), 25);

  // Thickness 3 with a single border: the largest position is 94.
  split->SetWidth(100);
  split->SetThickness(3);
  split->SetBorderStyle(plat::bsSingle);
  split->SetSplitHPos(1000);
  EXPECT_EQ(split->SplitHPos(), 94);
  // A single border takes one pixel on each side, so the client width drops from 100 to 98 and the
  // largest position with Thickness 3 falls to 94.
  EXPECT_EQ(split->ClientWidth(), 98);

  // Thickness must lie between 1 and 10 and percents between 0 and 100; a failed setter leaves the
  // old Thickness 3, as the last check shows.
  EXPECT_THROW(split->SetThickness(0), plat::ERangeError);
  EXPECT_THROW(split->SetThickness(11), plat::ERangeError);
  EXPECT_THROW(split->SetSplitVPercent(101), plat::ERangeError);
  EXPECT_THROW(split->SetSplitHPercent(-1), plat::ERangeError);
  EXPECT_EQ(split->Thickness(), 3);
}

TEST_F(SplitsOnForm, ThePaneListIsNeverIndexedOutsideItself) {
  auto* quad = Make<TQuadSplit>(fForm.get(), 10, 10, 200, 200);
  // Indexes outside 0 to 3 read as nullptr instead of throwing, while Exchange with either index
  // out of range throws.
  EXPECT_EQ(quad->GetPane(-1), nullptr);
  EXPECT_EQ(quad->GetPane(4), nullptr);
  EXPECT_THROW(quad->Exchange(0, 4), plat::EListError);
  EXPECT_THROW(quad->Exchange(-1, 0), plat::EListError);
  // A bare TCustomSplit has no panes, so Rotate in either direction and GetPane(0) must cope with
  // an empty list.
  auto empty = std::make_unique<TCustomSplit>(nullptr);
  EXPECT_EQ(empty->PaneListCount(), 0);
  empty->Rotate(true);
  empty->Rotate(false);
  EXPECT_EQ(empty->GetPane(0), nullptr);
}

TEST_F(SplitsOnForm, RotateAndExchangeMoveThePanesWithTheirContents) {
  auto* quad = Make<TQuadSplit>(fForm.get(), 10, 10, 200, 200);
  quad->SetName("Quad");
  // Keeps the original pane objects, so their movement can be followed by identity after Rotate
  // and Exchange.
  std::vector<plat::TWinControl*> panes;
  for (int i = 0; i < 4; ++i) {
    panes.push_back(quad->GetPane(i));
    auto* label = new plat::TLabel(fForm.get());
    label->SetName("Content" + std::to_string(i));
    // Each label is a child of one pane, so the checks below can confirm that contents travel with
    // their pane rather than stay at a place.
    label->SetParent(panes.back());
  }
  const TRect topLeft = panes[0]->BoundsRect(), topRight = panes[1]->BoundsRect();
  const TRect bottomRight = panes[2]->BoundsRect();
  // Rotating forward moves the pane at index 0 to index 1 and gives it the top-right bounds;
  // rotating back restores index 0.
  quad->Rotate(true);
  EXPECT_EQ(quad->GetPane(1), panes[0]);
  EXPECT_EQ(panes[0]->BoundsRect(), topRight);
  EXPECT_EQ(fForm->FindComponentOf<plat::TLabel>("Content0")->Parent(), panes[0]);
  quad->Rotate(false);
  EXPECT_EQ(quad->GetPane(0), panes[0]);
  // Exchange swaps the two panes' places and bounds, so pane 0 ends up bottom right and pane 2 top
  // left, each still with its own label.
  quad->Exchange(0, 2);
  EXPECT_EQ(panes[0]->BoundsRect(), bottomRight);
  EXPECT_EQ(panes[2]->BoundsRect(), topLeft);
  EXPECT_EQ(fForm->FindComponentOf<plat::TLabel>("Content2")->Parent(), quad->GetPane(0));
  // Renaming after the moves gives every place its name without a clash.
  quad->SetName("Renamed");
  // Names follow the place index, RenamedPane0 to RenamedPane3, not each pane's original name.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quad->GetPane(i)->Name(), "RenamedPane" + std::to_string(i));
}

TEST_F(SplitsOnForm, MultiSplitHidesThePanesItsLayoutDoesNotUse) {
  // Positions are set before the layout changes so the pane bounds below are known: 100 with
  // Thickness 2 puts the bars at 98 to 101 and the panes beyond them at 102.
  auto* multi = Make<TMultiSplit>(fForm.get(), 10, 10, 200, 200);
  multi->SetSplitHPos(100);
  multi->SetSplitVPos(100);
  multi->SetLayout(mslVert);
  EXPECT_FALSE(multi->GetPane(2)->Visible());
  EXPECT_FALSE(multi->GetPane(3)->Visible());
  // In the vertical layout pane 1 takes the full height 198, the 200 high split less two insets,
  // because no horizontal bar divides it.
  EXPECT_EQ(multi->GetPane(1)->Height(), 198);
  multi->SetLayout(mslLeftTopBottom);
  EXPECT_TRUE(multi->GetPane(2)->Visible());
  EXPECT_FALSE(multi->GetPane(3)->Visible());
  multi->SetLayout(mslFourWay);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(multi->GetPane(i)->Visible()) << i;
  // In the four-way layout pane 2 is bottom right and pane 3 bottom left; both are 97 wide or
  // high, from 102 to 199.
  EXPECT_EQ(multi->GetPane(2)->BoundsRect(), Bounds(102, 102, 97, 97));
  EXPECT_EQ(multi->GetPane(3)->BoundsRect(), Bounds(1, 102, 97, 97));
}

TEST_F(SplitsOnForm, PanesPassTheirEventsToTheSplitWithThemselvesAsSender) {
  auto* split = Make<TBiSplit>(fForm.get(), 10, 10, 200, 100);
  TCounter clicks, resizes;
  split->SetOnClick(plat::TNotifyEvent(&clicks, &TCounter::Notify));
  split->SetOnResize(plat::TNotifyEvent(&resizes, &TCounter::Notify));
  // Settle and the clock step keep earlier queued input and timing from affecting the click.
  plat::input::Settle();
  fClock.Clock().Advance(1000);
  // The click lands on pane 1, not on the split, yet the split's OnClick fires with the pane as
  // sender.
  plat::input::ClickControl(split->GetPane(1), 10, 10);
  ASSERT_EQ(clicks.Count, 1);
  EXPECT_EQ(clicks.Senders[0], split->GetPane(1));
  resizes.Senders.clear();
  // Moving the bar resizes both panes, and OnResize reports them in pane order, pane 0 first.
  split->SetSplitHPos(80);
  ASSERT_EQ(resizes.Senders.size(), 2u);
  EXPECT_EQ(resizes.Senders[0], split->GetPane(0));
  EXPECT_EQ(resizes.Senders[1], split->GetPane(1));
}

TEST_F(SplitsOnForm, HintsAndTheOwnCursorReachEveryPane) {
  auto* tri = Make<TTriSplit>(fForm.get(), 10, 10, 200, 100);
  // Only two hints for three panes: pane 2 is left with an empty hint.
  plat::TStringList hints;
  hints.Add("left");
  hints.Add("top");
  tri->SetHints(&hints);
  EXPECT_EQ(tri->GetPane(1)->Hint(), "top");
  EXPECT_EQ(tri->GetPane(2)->Hint(), "");
  // The caller owns the returned list, which always has one entry per pane, 3 here, even though
  // only two hints were given.
  std::unique_ptr<plat::TStringList> read = tri->HintList();
  ASSERT_EQ(read->Count(), 3);
  EXPECT_EQ(read->Strings(0), "left");
  // The split's cursor is copied to every pane and also kept by the split itself.
  tri->SetCursor(plat::crHandPoint);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tri->GetPane(i)->Cursor(), plat::crHandPoint);
  EXPECT_EQ(tri->Cursor(), plat::crHandPoint);
}

TEST_F(SplitsOnForm, PanesRefuseTheDesignersDeleteAndAFreedPaneIsReplaced) {
  auto* split = Make<TSBiSplit>(fForm.get(), 10, 10, 200, 100);
  split->SetName("Split1");
  // Synchronised scrolling is on before the pane is freed, so the replacement's scroll hook shows
  // that the setting is reapplied to a new pane.
  split->SetSyncVScroll(true);
  auto* pane = split->GetScrollPane(0);
  // CanDestroy false is how both panes refuse deletion by a designer.
  EXPECT_FALSE(pane->CanDestroy());
  EXPECT_FALSE(split->GetScrollPane(1)->CanDestroy());
  // Freed from code anyway: a fresh pane takes the place and the name.
  delete pane;
  ASSERT_EQ(split->PaneListCount(), 2);
  auto* fresh = split->GetScrollPane(0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->OnVScrollHook(), plat::TScrollEvent());
  EXPECT_EQ(fresh->Name(), "Split1Pane0");
  EXPECT_EQ(fresh->Parent(), split);
  // The replacement takes pane 0's default bounds and the name derived from the split's name, so
  // nothing marks the place as changed.
  EXPECT_EQ(fresh->BoundsRect(), Bounds(1, 1, 47, 98));
  // Delivers whatever the replacement queued before TearDown frees the form.
  plat::input::Settle();
}

// ---------------------------------------------------------------------------
// Painting.

TEST_F(SplitsOnForm, BiSplitBarsArePaintedPixelExact) {
  auto* split = Make<TBiSplit>(fForm.get(), 10, 10, 100, 100);
  // A red bar makes the fill columns easy to tell from the bevel lines on either side.
  split->SetSplitColor(plat::clRed);
  const TColor hi = Rgb(plat::clBtnHighlight), lo = Rgb(plat::clBtnShadow), red = Rgb(plat::clRed);
  for (bool lowered : {false, true}) {
    split->SetSplitBevel(lowered ? plat::bsLowered : plat::bsRaised);
    // A raised bevel puts the highlight first, on the left or top, and the shadow second; lowered
    // swaps them, and the same pixel checks serve both.
    const TColor first = lowered ? lo : hi, second = lowered ? hi : lo;
    split->SetLayout(bslVert);
    // X0 48, X1 51, rows 1 to 98.
    for (int32_t y : {1, 50, 98}) {
      EXPECT_EQ(kivtest::ControlPixel(split, 48, y), first) << "vert " << lowered << " row " << y;
      EXPECT_EQ(kivtest::ControlPixel(split, 49, y), red) << "vert fill row " << y;
      EXPECT_EQ(kivtest::ControlPixel(split, 50, y), red) << "vert fill row " << y;
    }
    // The second line is checked from row 2, because row 1 of column 51 is expected to differ, as
    // the next check asserts.
    for (int32_t y : {2, 50, 98}) EXPECT_EQ(kivtest::ControlPixel(split, 51, y), second) << "vert row " << y;
    EXPECT_NE(kivtest::ControlPixel(split, 51, 1), second);
    split->SetLayout(bslHorz);
    for (int32_t x : {1, 50, 98}) {
      EXPECT_EQ(kivtest::ControlPixel(split, x, 48), first) << "horz " << lowered << " column " << x;
      EXPECT_EQ(kivtest::ControlPixel(split, x, 49), red);
    }
    // Likewise the bottom line of the horizontal bar is expected from column 2, not at column 1.
    for (int32_t x : {2, 50, 98}) EXPECT_EQ(kivtest::ControlPixel(split, x, 51), second) << "horz column " << x;
    EXPECT_NE(kivtest::ControlPixel(split, 1, 51), second);
  }
  // Without its own colour the bar shows the split's.
  split->SetSplitColor(split->Color());
  // Setting SplitColor to the split's own Color is the "no own colour" case; the fill then reads
  // back as that colour.
  EXPECT_EQ(kivtest::ControlPixel(split, 50, 49), Rgb(split->Color()));
}

TEST_F(SplitsOnForm, JunctionsReadAsOneContinuousBar) {
  const TColor hi = Rgb(plat::clBtnHighlight), lo = Rgb(plat::clBtnShadow), red = Rgb(plat::clRed);
  // 100 x 100: vertical bar columns 48 to 51, horizontal bar rows 28 to 31.
  auto* tri = Make<TTriSplit>(fForm.get(), 10, 10, 100, 100);
  // Each split has its own 100 by 100 area side by side, so their pixels never overlap.
  auto* quad = Make<TQuadSplit>(fForm.get(), 130, 10, 100, 100);
  auto* multi = Make<TMultiSplit>(fForm.get(), 250, 10, 100, 100);
  // The multi split is switched to a layout whose horizontal bar runs full width, which the last
  // block checks.
  multi->SetLayout(mslLeftRightBottom);
  for (TCustomSplit* s : std::initializer_list<TCustomSplit*>{tri, quad, multi}) {
    s->SetSplitColor(plat::clRed);
    // VPos 30 with Thickness 2 puts every horizontal bar at rows 28 to 31.
    s->SetSplitVPos(30);
  }
  // Left-top-bottom: the horizontal bar joins the vertical one from the
  // right; the vertical bar's right line opens there, its left line does not.
  for (int32_t y : {29, 30}) {
    EXPECT_EQ(kivtest::ControlPixel(tri, 51, y), red) << y;
    EXPECT_EQ(kivtest::ControlPixel(tri, 48, y), hi) << y;
    EXPECT_EQ(kivtest::ControlPixel(tri, 60, y), red) << y;
  }
  // Away from the junction the horizontal bar keeps both bevel lines, highlight at row 28 and
  // shadow at row 31.
  EXPECT_EQ(kivtest::ControlPixel(tri, 60, 28), hi);
  EXPECT_EQ(kivtest::ControlPixel(tri, 60, 31), lo);
  // Below the junction the vertical bar's right line is the shadow again.
  EXPECT_EQ(kivtest::ControlPixel(tri, 51, 60), lo);
  // Quad: both bars open at the crossing, whose centre is bar colour.
  for (int32_t y : {29, 30}) {
    EXPECT_EQ(kivtest::ControlPixel(quad, 48, y), red) << y;
    EXPECT_EQ(kivtest::ControlPixel(quad, 51, y), red) << y;
  }
  for (int32_t x : {49, 50}) {
    EXPECT_EQ(kivtest::ControlPixel(quad, x, 28), red) << x;
    EXPECT_EQ(kivtest::ControlPixel(quad, x, 31), red) << x;
  }
  // Outside the crossing both bars keep their highlight lines.
  EXPECT_EQ(kivtest::ControlPixel(quad, 20, 28), hi);
  EXPECT_EQ(kivtest::ControlPixel(quad, 48, 80), hi);
  // Left-right-bottom: the vertical bar ends on the full horizontal bar,
  // whose top line opens where it joins and whose bottom line runs through.
  for (int32_t x : {49, 50}) {
    EXPECT_EQ(kivtest::ControlPixel(multi, x, 28), red) << x;
    EXPECT_EQ(kivtest::ControlPixel(multi, x, 31), lo) << x;
    // Above the horizontal bar the vertical bar's fill is red from the top.
    EXPECT_EQ(kivtest::ControlPixel(multi, x, 10), red) << x;
  }
  // The vertical bar's left line is highlight above the junction.
  EXPECT_EQ(kivtest::ControlPixel(multi, 48, 10), hi);
  EXPECT_NE(kivtest::ControlPixel(multi, 49, 60), red);  // no bar below
}

// ---------------------------------------------------------------------------
// Mouse, cursors and keys.

TEST_F(SplitsOnForm, ADragShowsBandsOnTheScreenAndRestoresItBeforeThePanesMove) {
  auto* split = Make<TBiSplit>(fForm.get(), 20, 20, 200, 150);
  // The bar is red and moved to 100, so column 149 lies on the left pane's background before any
  // drag.
  split->SetSplitColor(plat::clRed);
  split->SetSplitHPos(100);
  plat::input::Settle();
  // The band for 150 covers columns 149 and 150 (Thickness 2 from 150 - 1).
  const TColor before = kivtest::ControlPixel(split, 149, 60);
  std::vector<TColor> atMove;
  TCounter moves;
  // The handler samples the screen at the moment of the move, while the panes have not yet been
  // laid out again, to prove the bands are gone by then.
  split->SetOnSplitMoveH(plat::TNotifyEvent([&](plat::TObject*) {
    ++moves.Count;
    atMove.push_back(RawPixel(split, 149, 60));
    atMove.push_back(RawPixel(split, 130, 60));
  }));
  fClock.Clock().Advance(1000);
  plat::TBackendSink& sink = plat::WindowManagerSink();
  const TPoint from = Screen(split, 100, 60);
  sink.MouseMove(from.X, from.Y);
  // The move alone is delivered first so the hover cursor can be checked before the press.
  plat::input::Settle();
  EXPECT_EQ(split->DisplayedCursor(), plat::crHSplit);
  // Press and two moves are queued together; the move to +30 draws a band at 130 that the move to
  // +50 must erase.
  sink.MouseButton(plat::bbLeft, true, from.X, from.Y);
  sink.MouseMove(from.X + 30, from.Y);
  sink.MouseMove(from.X + 50, from.Y);
  plat::input::Settle();
  EXPECT_TRUE(split->Dragging());
  // Without MoveImmediate the position stays at 100 during the drag; only the screen shows the
  // band.
  EXPECT_EQ(split->SplitHPos(), 100);
  // XOR with 0xFFFFFF inverts every colour channel, which is how the band shows; column 151 lies
  // just past a 2-wide band and is untouched.
  EXPECT_EQ(RawPixel(split, 149, 60), before ^ 0xFFFFFF);
  EXPECT_EQ(RawPixel(split, 150, 60), before ^ 0xFFFFFF);
  EXPECT_EQ(RawPixel(split, 151, 60), before);
  EXPECT_EQ(RawPixel(split, 130, 60), before);  // the band at 130 was erased
  sink.MouseButton(plat::bbLeft, false, from.X + 50, from.Y);
  plat::input::Settle();
  EXPECT_FALSE(split->Dragging());
  EXPECT_EQ(split->SplitHPos(), 150);
  // One press-and-release is one move event, however many mouse moves came between.
  EXPECT_EQ(moves.Count, 1);
  ASSERT_EQ(atMove.size(), 2u);
  EXPECT_EQ(atMove[0], before);
  EXPECT_EQ(atMove[1], before);
  // After the drop the split shows its own cursor again.
  EXPECT_EQ(split->DisplayedCursor(), split->Cursor());
}

TEST_F(SplitsOnForm, WithMoveImmediateThePanesFollowEveryMove) {
  auto* split = Make<TBiSplit>(fForm.get(), 20, 20, 200, 150);
  // Panes follow each mouse move instead of waiting for the release.
  split->SetMoveImmediate(true);
  split->SetSplitHPos(100);
  std::vector<int32_t> seen;
  split->SetOnSplitMoveH(plat::TNotifyEvent([&](plat::TObject*) { seen.push_back(split->SplitHPos()); }));
  const TPoint from = Screen(split, 100, 60);
  // Trace: +10 gives 110; the next point changes only y, which cannot move a vertical bar, so no
  // event; +40 gives 140; -500 is clamped to 3. The release repeats the last point and adds
  // nothing.
  Drag(from, {{from.X + 10, from.Y}, {from.X + 10, from.Y + 5}, {from.X + 40, from.Y}, {from.X - 500, from.Y}});
  EXPECT_EQ(seen, (std::vector<int32_t>{110, 140, 3}));
  // At position 3 the bar begins at column 1, so pane 0, which starts there, has no width left.
  EXPECT_EQ(split->GetPane(0)->Width(), 0);
}

TEST_F(SplitsOnForm, LocksDecideTheCursorTheDragAndTheKeys) {
  auto* quad = Make<TQuadSplit>(fForm.get(), 20, 20, 200, 200);
  // Both positions are set to 100, so the crossing of the bars is at (100, 100).
  quad->ApplySplitPos({100, 100});
  quad->SetSplitHLock(true);
  const TPoint crossing = Screen(quad, 100, 100);
  plat::input::MoveTo(crossing.X, crossing.Y);
  // With the horizontal position locked, the crossing offers only the vertical move.
  EXPECT_EQ(quad->DisplayedCursor(), plat::crVSplit);
  Drag(crossing, {{crossing.X + 30, crossing.Y + 20}});
  EXPECT_EQ(quad->SplitHPos(), 100);
  // The drag moves both ways, but only the unlocked vertical position follows, from 100 to 120.
  EXPECT_EQ(quad->SplitVPos(), 120);

  // tslLeftTopBottom: the horizontal bar's row left of the vertical bar is
  // no bar, under every combination of locks.
  auto* tri = Make<TTriSplit>(fForm.get(), 240, 20, 100, 100);
  for (bool h : {false, true})
    for (bool v : {false, true}) {
      tri->SetSplitHLock(h);
      tri->SetSplitVLock(v);
      const struct {
        int32_t x, y;
        plat::TCursor expected;
      } rows[] = {{50, 50, h && v ? plat::crDefault : (h ? plat::crVSplit : (v ? plat::crHSplit : crSplitFourWay))},
                  {20, 50, plat::crDefault},
                  {80, 50, v ? plat::crDefault : plat::crVSplit},
                  {50, 80, h ? plat::crDefault : plat::crHSplit}};
      // Sent to the split itself: over the panes the mouse never reaches it.
      for (const auto& r : rows) {
        tri->Perform(plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(r.x, r.y));
        EXPECT_EQ(tri->DisplayedCursor(), r.expected) << r.x << "," << r.y << " locks " << h << v;
      }
    }

  quad->SetSplitVLock(true);
  plat::input::MoveTo(crossing.X, crossing.Y + 20);
  // With both locks the pointer on the bar shows the split's own cursor, and the drag below moves
  // nothing.
  EXPECT_EQ(quad->DisplayedCursor(), quad->Cursor());
  Drag(Screen(quad, 100, 120), {Screen(quad, 150, 150)});
  EXPECT_EQ(quad->SplitHPos(), 100);
  EXPECT_EQ(quad->SplitVPos(), 120);
  // With both locks no arrow key is wanted, so the keys stay with the dialog's navigation.
  for (uint16_t key : {plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN})
    EXPECT_EQ(quad->Perform(plat::CM_WANTSPECIALKEY, key, 0), 0) << key;
}

TEST_F(SplitsOnForm, ArrowKeysMoveTheBarsThroughTheClamp) {
  auto* bi = Make<TBiSplit>(fForm.get(), 20, 20, 200, 150);
  // TabStop is needed so SetFocus can focus the split and the pressed keys reach it.
  bi->SetTabStop(true);
  bi->SetSplitHPos(100);
  // A vertical bi-split wants Left/Right but not Up/Down.
  EXPECT_NE(bi->Perform(plat::CM_WANTSPECIALKEY, plat::VK_RIGHT, 0), 0);
  EXPECT_EQ(bi->Perform(plat::CM_WANTSPECIALKEY, plat::VK_DOWN, 0), 0);
  bi->SetFocus();
  plat::input::PressKey(plat::VK_RIGHT);
  // Trace: 100 plus the default KeyIncrement 10 gives 110; with 25, Left gives 85.
  EXPECT_EQ(bi->SplitHPos(), 110);
  bi->SetKeyIncrement(25);
  plat::input::PressKey(plat::VK_LEFT);
  EXPECT_EQ(bi->SplitHPos(), 85);
  plat::input::PressKey(plat::VK_RIGHT, {plat::ssShift});
  // Shift sends the bar to the end of its range: 197 on this 200-wide split, and 3 at the other
  // end.
  EXPECT_EQ(bi->SplitHPos(), 197);
  plat::input::PressKey(plat::VK_LEFT, {plat::ssShift});
  EXPECT_EQ(bi->SplitHPos(), 3);

  auto* multi = Make<TMultiSplit>(fForm.get(), 240, 20, 100, 100);
  multi->SetLayout(mslHorz);
  // A horizontal multi split wants only Up/Down.
  EXPECT_EQ(multi->Perform(plat::CM_WANTSPECIALKEY, plat::VK_LEFT, 0), 0);
  EXPECT_NE(multi->Perform(plat::CM_WANTSPECIALKEY, plat::VK_UP, 0), 0);
  // The three-pane layout has bars in both directions, so it wants all four arrows.
  auto* tri = Make<TTriSplit>(fForm.get(), 240, 140, 100, 100);
  for (uint16_t key : {plat::VK_LEFT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN})
    EXPECT_NE(tri->Perform(plat::CM_WANTSPECIALKEY, key, 0), 0) << key;
}

TEST_F(SplitsOnForm, TheDesignerPassesBarDragsThroughAndHearsOfThem) {
  THitTestDesigner designer;
  auto* split = Make<TBiSplit>(fForm.get(), 20, 20, 200, 150);
  split->SetSplitHPos(100);
  // The designer is set before designing is turned on, so every message from then on goes through
  // it.
  fForm->SetDesigner(&designer);
  fForm->SetDesigning(true);
  plat::input::Settle();
  // Off the bar the designer keeps the mouse.
  EXPECT_EQ(split->Perform(plat::CM_DESIGNHITTEST, 0, plat::MAKELPARAM(20, 20)), 0);
  // The vertical bar covers x = 100 at any height, so the hit test answers there and not at (20,
  // 20).
  EXPECT_NE(split->Perform(plat::CM_DESIGNHITTEST, 0, plat::MAKELPARAM(100, 20)), 0);
  const TPoint from = Screen(split, 100, 60);
  Drag(from, {{from.X + 20, from.Y}, {from.X + 40, from.Y}});
  EXPECT_EQ(split->SplitHPos(), 140);
  // Two moves in one drag bring one Modified call, made once the drag ends at 140.
  EXPECT_EQ(designer.Modifications, 1);
  // The mouse messages reached the split only because the hit test answered for the bar.
  EXPECT_GT(designer.PassedThrough, 0);

  // Both locks: nothing reaches the split.
  split->SetSplitHLock(true);
  split->SetSplitVLock(true);
  designer.PassedThrough = 0;
  // With both locks the hit test answers zero even on the bar, so the designer keeps every message
  // and the split stays at 140.
  Drag(Screen(split, 140, 60), {Screen(split, 170, 60)});
  EXPECT_EQ(designer.PassedThrough, 0);
  EXPECT_EQ(split->SplitHPos(), 140);
  EXPECT_EQ(designer.Modifications, 1);
  fForm->SetDesigning(false);
}

TEST_F(SplitsOnForm, AtDesignTimeTheSplitShowsTheMoveCursorOfTheLastHitTest) {
  // A designer that keeps every mouse message: the split's own mouse
  // handling never runs, only the hit test tells it where the mouse is.
  struct TKeepingDesigner : THitTestDesigner {
    bool IsDesignMsg(plat::TControl*, plat::TMessage& message) override {
      return message.Msg >= plat::WM_MOUSEFIRST && message.Msg <= plat::WM_MOUSELAST;
    }
  } designer;
  auto* quad = Make<TQuadSplit>(fForm.get(), 20, 20, 200, 200);
  quad->ApplySplitPos({100, 100});
  fForm->SetDesigner(&designer);
  fForm->SetDesigning(true);
  plat::input::Settle();
  // The headless backend records the cursor each window shows, which is the only place the
  // design-time cursor appears.
  auto& backend = static_cast<plat::THeadlessBackend&>(plat::Backend());
  const struct {
    int32_t x, y;
    plat::TCursor expected;
  } rows[] = {{100, 100, crSplitFourWay}, {100, 150, plat::crHSplit}, {150, 100, plat::crVSplit}};
  for (const auto& r : rows) {
    const TPoint p = Screen(quad, r.x, r.y);
    plat::input::MoveTo(p.X, p.Y);
    // Each point sets the window's cursor from the hit test alone: the crossing shows four-way,
    // the vertical bar below it the horizontal-move cursor, the horizontal bar to its right the
    // vertical-move cursor.
    EXPECT_EQ(backend.FindWindow(fForm->Handle())->Cursor, r.expected) << r.x << "," << r.y;
  }
  // The split's own displayed cursor is not changed at design time; only the window cursor shows
  // the move.
  EXPECT_EQ(quad->DisplayedCursor(), quad->Cursor());
  quad->SetSplitVLock(true);
  // One row below the crossing is still the crossing; with the vertical position locked only the
  // horizontal move remains.
  plat::input::MoveTo(Screen(quad, 100, 101).X, Screen(quad, 100, 101).Y);
  EXPECT_EQ(backend.FindWindow(fForm->Handle())->Cursor, plat::crHSplit);
  fForm->SetDesigning(false);
}

// ---------------------------------------------------------------------------
// Scrolling panes.

TEST_F(SplitsOnForm, SynchronisedPanesScrollTogetherOnceWithoutEcho) {
  auto* split = Make<TSBiSplit>(fForm.get(), 20, 20, 300, 200);
  for (int i = 0; i < 2; ++i) {
    // Each pane gets an 800-high panel inside a 200-high split, so both panes have room to scroll
    // to 40 and 70.
    auto* tall = new plat::TPanel(fForm.get());
    tall->SetParent(split->GetScrollPane(i));
    tall->SetBounds(0, 0, 100, 800);
  }
  plat::input::Settle();
  split->SetSyncVScroll(true);
  std::vector<plat::TObject*> senders;
  // The handler runs once per pane that scrolls and checks that the second pane is told the same
  // code and position as the first.
  split->SetOnScrollV(plat::TScrollEvent([&](plat::TObject* sender, plat::TScrollCode code, int32_t& pos) {
    EXPECT_EQ(code, plat::scPosition);
    EXPECT_EQ(pos, 40);
    senders.push_back(sender);
  }));
  // WM_VSCROLL with SB_THUMBPOSITION and 40 in the high word scrolls pane 0 directly, as a scroll
  // bar would.
  split->GetScrollPane(0)->Perform(plat::WM_VSCROLL, plat::MAKEWPARAM(plat::SB_THUMBPOSITION, 40), 0);
  EXPECT_EQ(split->GetScrollPane(0)->ScrollPos(plat::sbVertical), 40);
  EXPECT_EQ(split->GetScrollPane(1)->ScrollPos(plat::sbVertical), 40);
  ASSERT_EQ(senders.size(), 2u);
  // The second pane's event comes first because it is scrolled inside pane 0's hook, before pane
  // 0's own event; two events in all show the second pane does not echo back to the first.
  EXPECT_EQ(senders[0], split->GetScrollPane(1));  // the other pane scrolls first, inside the hook
  EXPECT_EQ(senders[1], split->GetScrollPane(0));
  // Unsynchronised, only the pane itself scrolls; AutoScroll resets every pane.
  split->SetSyncVScroll(false);
  split->SetOnScrollV(nullptr);
  split->GetScrollPane(1)->Perform(plat::WM_VSCROLL, plat::MAKEWPARAM(plat::SB_THUMBPOSITION, 70), 0);
  EXPECT_EQ(split->GetScrollPane(0)->ScrollPos(plat::sbVertical), 40);
  EXPECT_EQ(split->GetScrollPane(1)->ScrollPos(plat::sbVertical), 70);
  // Positions 40 and 70 are both set back to 0 when AutoScroll is turned on.
  split->SetAutoScroll(true);
  EXPECT_EQ(split->GetScrollPane(0)->ScrollPos(plat::sbVertical), 0);
  EXPECT_EQ(split->GetScrollPane(1)->ScrollPos(plat::sbVertical), 0);
}

// ---------------------------------------------------------------------------
// Streaming.

namespace {

void FillSplits(plat::TForm* form) {
  // Every value set here differs from the defaults seen in the other tests, so a property that
  // fails to stream makes CheckSplits fail.
  auto* bi = new TBiSplit(form);
  bi->SetName("Bi");
  bi->SetParent(form);
  bi->SetBounds(0, 0, 200, 120);
  bi->SetLayout(bslHorz);
  bi->SetSplitVPos(70);
  bi->SetThickness(4);
  bi->SetSplitColor(plat::clNavy);
  bi->SetSplitBevel(plat::bsLowered);
  bi->SetSplitHLock(true);
  bi->SetKeyIncrement(7);
  bi->SetMoveImmediate(true);
  bi->SetSplitVScaled(true);
  bi->SetBorderStyle(plat::bsSingle);
  bi->SetCursor(plat::crHandPoint);
  bi->GetPane(1)->SetHint("lower");
  auto* edit = new plat::TEdit(form);
  edit->SetName("Inside");
  // The edit sits in pane 1, so it proves a pane's own children are written and read back into
  // that pane.
  edit->SetParent(bi->GetPane(1));

  auto* quad = new TQuadSplit(form);
  quad->SetName("Quad");
  quad->SetParent(form);
  quad->SetBounds(0, 130, 200, 200);
  for (int i = 0; i < 4; ++i) {
    auto* label = new plat::TLabel(form);
    label->SetName("Mark" + std::to_string(i));
    label->SetParent(quad->GetPane(i));
  }
  // The quad is rotated after the labels are placed, so the stream must keep both the moved pane
  // order and each label's parent.
  quad->Rotate(true);
  quad->SetSplitHMin(40);
  quad->SetSplitVMax(150);

  auto* multi = new TSMultiSplit(form);
  multi->SetName("Multi");
  multi->SetParent(form);
  multi->SetBounds(210, 0, 150, 150);
  multi->SetLayout(mslTopLeftRight);
  multi->SetSyncHScroll(true);
  // AutoScroll is turned off because TSMultiSplit starts with it on.
  multi->SetAutoScroll(false);

  auto* left = new plat::TPanel(form);
  left->SetName("Left");
  left->SetParent(form);
  auto* right = new plat::TPanel(form);
  right->SetName("Right");
  right->SetParent(form);
  auto* bar = new TSplitBar(form);
  bar->SetName("Bar");
  bar->SetParent(form);
  // The bar gets both windows, so the stream must hold references to the two panels, which are
  // written earlier in the form.
  bar->SetMax(300);
  bar->SetWindowA(left);
  bar->SetWindowB(right);
}

void CheckSplits(plat::TForm* form, const char* how) {
  // The trace label tells which route, original, text or binary, a failing check came from.
  SCOPED_TRACE(how);
  auto* bi = form->FindComponentOf<TBiSplit>("Bi");
  ASSERT_NE(bi, nullptr);
  EXPECT_EQ(bi->Layout(), bslHorz);
  EXPECT_EQ(bi->SplitVPos(), 70);
  EXPECT_EQ(bi->Thickness(), 4);
  EXPECT_EQ(bi->SplitColor(), plat::clNavy);
  EXPECT_EQ(bi->SplitBevel(), plat::bsLowered);
  EXPECT_TRUE(bi->SplitHLock());
  EXPECT_EQ(bi->KeyIncrement(), 7);
  EXPECT_TRUE(bi->MoveImmediate());
  EXPECT_TRUE(bi->SplitVScaled());
  EXPECT_EQ(bi->BorderStyle(), plat::bsSingle);
  EXPECT_EQ(bi->Cursor(), plat::crHandPoint);
  ASSERT_EQ(bi->PaneListCount(), 2);
  EXPECT_EQ(bi->GetPane(1)->Name(), "BiPane1");
  EXPECT_EQ(bi->GetPane(1)->Hint(), "lower");
  auto* edit = form->FindComponentOf<plat::TEdit>("Inside");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), bi->GetPane(1));
  // The horizontal split has a single border and Thickness 4, and VPos 70 must have survived for
  // pane 0 to have these bounds.
  EXPECT_EQ(bi->GetPane(0)->BoundsRect(), Bounds(1, 1, 196, 66));

  auto* quad = form->FindComponentOf<TQuadSplit>("Quad");
  ASSERT_NE(quad, nullptr);
  ASSERT_EQ(quad->PaneListCount(), 4);
  // Rotated: the pane that was first is now second (top right), with its mark.
  EXPECT_EQ(quad->GetPane(1)->Name(), "QuadPane0");
  EXPECT_EQ(form->FindComponent("Mark0")->GetParentComponent(), quad->GetPane(1));
  // Pane 1 starts just past the vertical bar's last column, so the read-back split was laid out
  // again with the stored positions.
  EXPECT_EQ(quad->GetPane(1)->Left(), quad->XMouseMax() + 1);
  EXPECT_EQ(quad->GetPane(1)->Top(), 1);
  EXPECT_EQ(quad->SplitHMin(), 40);
  EXPECT_EQ(quad->SplitVMax(), 150);

  auto* multi = form->FindComponentOf<TSMultiSplit>("Multi");
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(multi->Layout(), mslTopLeftRight);
  EXPECT_TRUE(multi->SyncHScroll());
  EXPECT_FALSE(multi->AutoScroll());
  ASSERT_NE(multi->GetScrollPane(0), nullptr);
  // The synchronised-scroll hook is installed on the panes after reading, which the property value
  // alone would not do.
  EXPECT_NE(multi->GetScrollPane(2)->OnHScrollHook(), plat::TScrollEvent());
  // The top-left-right layout uses three panes, so pane 3 is hidden.
  EXPECT_FALSE(multi->GetPane(3)->Visible());

  auto* bar = form->FindComponentOf<TSplitBar>("Bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Max(), 300);
  EXPECT_EQ(bar->WindowA(), form->FindComponent("Left"));
  EXPECT_EQ(bar->WindowB(), form->FindComponent("Right"));
}

}  // namespace

TEST(SplitStreaming, EveryPublishedPropertySurvivesARoundTrip) {
  auto form = std::make_unique<plat::TForm>(nullptr);
  form->SetName("SplitsForm");
  form->SetBounds(0, 0, 500, 400);
  FillSplits(form.get());
  CheckSplits(form.get(), "original");
  const std::string text = plat::ComponentToText(form.get());
  // Percents, hints and the split bar's Pos must not be written; the positions and the panes' own
  // hints carry the same information.
  EXPECT_EQ(text.find("Percent"), std::string::npos) << text;
  EXPECT_EQ(text.find("Hints"), std::string::npos) << text;
  EXPECT_EQ(text.find("  Pos ="), std::string::npos) << text;

  auto fromText = std::make_unique<plat::TForm>(nullptr);
  // Reads into a fresh, unnamed form, so every component and reference must come from the text.
  plat::TextToComponent(text, fromText.get());
  CheckSplits(fromText.get(), "text");

  plat::TMemoryStream binary;
  plat::WriteComponentToStream(binary, form.get());
  binary.SetPosition(0);
  auto fromBinary = std::make_unique<plat::TForm>(nullptr);
  plat::ReadComponentFromStream(binary, fromBinary.get());
  CheckSplits(fromBinary.get(), "binary");
  // Reading from binary and writing as text must reproduce the original text exactly, so both
  // routes keep the same properties.
  EXPECT_EQ(plat::ComponentToText(fromBinary.get()), text);
}

TEST(SplitStreaming, AStreamWithoutTheRightPanesFailsWithAClearError) {
  // Each stream is this header, one row's children and the closing lines, for a TBiSplit named S1
  // that expects exactly two TSplitPane children.
  const std::string head = "object F: TForm\n  object S1: TBiSplit\n";
  const struct {
    const char* what;
    std::string children;
    const char* message;
  } rows[] = {
      {"too few panes", "    object S1Pane0: TSplitPane\n    end\n", "holds 1 panes instead of 2"},
      {"no panes", "", "holds 0 panes instead of 2"},
      {"too many panes",
       "    object A: TSplitPane\n    end\n    object B: TSplitPane\n    end\n    object C: TSplitPane\n    end\n",
       "holds 3 panes instead of 2"},
      {"another class", "    object A: TSplitPane\n    end\n    object B: TPanel\n    end\n",
       "is a TPanel, not a TSplitPane"},
      {"the scrolling pane class", "    object A: TSplitPane\n    end\n    object B: TScrollingSplitPane\n    end\n",
       "not a TSplitPane"},
  };
  // Every malformed stream must fail with EReadError naming S1 and the row's problem; reading
  // without an error counts as a failure.
  for (const auto& r : rows) {
    const std::string text = head + r.children + "  end\nend\n";
    auto form = std::make_unique<plat::TForm>(nullptr);
    try {
      plat::TextToComponent(text, form.get());
      ADD_FAILURE() << r.what << " was read";
    } catch (const plat::EReadError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("S1"), std::string::npos) << r.what << ": " << message;
      EXPECT_NE(message.find(r.message), std::string::npos) << r.what << ": " << message;
    }
  }
  // The right panes read fine, named as stored.
  auto form = std::make_unique<plat::TForm>(nullptr);
  // Two TSplitPane children with any names are accepted, and the stored names replace the
  // generated ones.
  plat::TextToComponent(head + "    object P: TSplitPane\n    end\n    object Q: TSplitPane\n    end\n  end\nend\n",
                        form.get());
  auto* split = form->FindComponentOf<TBiSplit>("S1");
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(split->PaneListCount(), 2);
  EXPECT_EQ(split->GetPane(1)->Name(), "Q");
}

// ---------------------------------------------------------------------------
// Split bar.

TEST_F(SplitsOnForm, SplitBarArrangesItsWindowsAndMovesWithinLimits) {
  // With the outer bevel off, the host's client area is the whole 302 by 202 the positions below
  // are measured in.
  auto* host = Make<plat::TPanel>(fForm.get(), 10, 10, 302, 202);
  host->SetBevelOuter(plat::bvNone);
  auto* a = Make<plat::TPanel>(host, 0, 0, 50, 50);
  auto* b = Make<plat::TPanel>(host, 0, 0, 50, 50);
  auto* bar = Make<TSplitBar>(host, 0, 0, 4, 200);
  TCounter moves;
  bar->SetOnSplitMove(plat::TNotifyEvent(&moves, &TCounter::Notify));
  bar->SetWindowA(a);
  // With one window only the bar cannot move: SetPos(30) raises no event and, as the bounds below
  // show, leaves no trace.
  EXPECT_FALSE(bar->CanMove());
  EXPECT_EQ(bar->DisplayedCursor(), bar->Cursor());
  bar->SetPos(30);
  EXPECT_EQ(moves.Count, 0);
  // The second window arranges all three: A takes half of 302, 151 wide, the 4-wide bar follows at
  // 151 and B begins at 155; the bar also takes the host's full 202 height.
  bar->SetWindowB(b);
  EXPECT_TRUE(bar->CanMove());
  EXPECT_EQ(bar->DisplayedCursor(), plat::crHSplit);
  EXPECT_EQ(a->BoundsRect(), Bounds(0, 0, 151, 202));
  EXPECT_EQ(bar->BoundsRect(), Bounds(151, 0, 4, 202));
  EXPECT_EQ(b->Left(), 155);

  bar->SetPos(100);
  EXPECT_EQ(a->Width(), 100);
  EXPECT_EQ(bar->Left(), 100);
  // 100 of 302 is 33 percent, truncated; 50 percent brings the position back to 151.
  EXPECT_EQ(bar->Percent(), 33);
  EXPECT_EQ(moves.Count, 1);
  bar->SetPercent(50);
  EXPECT_EQ(bar->Pos(), 151);

  // Min beyond the far edge: every move ends inside the parent.
  bar->SetMin(500);
  // Min 500 lies past the host, so the position stops at 297, where the bar still ends inside the
  // client width; arrow keys with and without Shift cannot push it further.
  EXPECT_EQ(bar->Pos(), 297);
  bar->SetTabStop(true);
  bar->SetFocus();
  for (plat::TShiftState shift : {plat::TShiftState{}, plat::TShiftState{plat::ssShift}}) {
    plat::input::PressKey(plat::VK_RIGHT, shift);
    EXPECT_EQ(bar->Pos(), 297);
    EXPECT_LE(bar->BoundsRect().Right, host->ClientWidth());
  }
  bar->SetMin(0);
  // Max beyond the far edge and a drag past it.
  bar->SetMax(1000);
  bar->SetPos(100);
  const TPoint from = bar->ClientToScreen({2, 50});
  fClock.Clock().Advance(1000);
  // A 900-pixel drag past Max 1000 still ends at 297, and B keeps a width that is not negative.
  Drag(from, {{from.X + 100, from.Y}, {from.X + 900, from.Y}});
  EXPECT_EQ(bar->Pos(), 297);
  EXPECT_GE(b->Width(), 0);
  EXPECT_LE(bar->BoundsRect().Right, host->ClientWidth());
  // Min above a non-zero Max becomes Max - Thickness.
  bar->SetMax(50);
  bar->SetMin(60);
  EXPECT_EQ(bar->Min(), 46);

  // A window that goes clears the reference and the bar stops moving.
  delete b;
  // Freeing window B clears the bar's reference to it, drops the bar's alignment to alNone and
  // gives back its own cursor.
  EXPECT_EQ(bar->WindowB(), nullptr);
  EXPECT_FALSE(bar->CanMove());
  EXPECT_EQ(bar->Align(), plat::alNone);
  EXPECT_EQ(bar->DisplayedCursor(), bar->Cursor());
  EXPECT_THROW(bar->SetThickness(11), plat::ERangeError);
  EXPECT_THROW(bar->SetPercent(101), plat::ERangeError);
}

TEST_F(SplitsOnForm, SplitBarDragDrawsFeedbackAndTellsTheDesigner) {
  auto* a = Make<plat::TPanel>(fForm.get(), 0, 0, 50, 50);
  auto* b = Make<plat::TPanel>(fForm.get(), 0, 0, 50, 50);
  auto* bar = Make<TSplitBar>(fForm.get(), 0, 0, 4, 200);
  // A horizontal bar with both windows sits at half of the 300-high client, rows 150 to 153, full
  // width.
  bar->SetLayout(bslHorz);
  bar->SetWindowA(a);
  bar->SetWindowB(b);
  EXPECT_EQ(bar->BoundsRect(), Bounds(0, 150, 400, 4));
  EXPECT_EQ(bar->DisplayedCursor(), plat::crVSplit);
  plat::input::Settle();
  const TColor before = kivtest::ControlPixel(fForm.get(), 200, 103);
  fClock.Clock().Advance(1000);
  plat::TBackendSink& sink = plat::WindowManagerSink();
  // The press is at the bar's row 2, form row 152; moving up 50 takes the mouse to row 102.
  const TPoint from = bar->ClientToScreen({200, 2});
  sink.MouseMove(from.X, from.Y);
  sink.MouseButton(plat::bbLeft, true, from.X, from.Y);
  sink.MouseMove(from.X, from.Y - 50);
  plat::input::Settle();
  // The bar's top goes where the mouse is: row 102, the band covers 102 to 105.
  EXPECT_EQ(RawPixel(fForm.get(), 200, 103), before ^ 0xFFFFFF);
  // Row 106 lies past the 4-row band, so raw and painted pixels still agree there.
  EXPECT_EQ(RawPixel(fForm.get(), 200, 106), kivtest::ControlPixel(fForm.get(), 200, 106));
  // During the drag only the band moves; window A keeps its height 150 until the release.
  EXPECT_EQ(a->Height(), 150);
  sink.MouseButton(plat::bbLeft, false, from.X, from.Y - 50);
  plat::input::Settle();
  EXPECT_EQ(a->Height(), 102);
  EXPECT_EQ(bar->Top(), 102);
  // After the drop the screen at row 140, where nothing is drawn now, matches a fresh paint, so no
  // band is left behind.
  EXPECT_EQ(RawPixel(fForm.get(), 200, 140), kivtest::ControlPixel(fForm.get(), 200, 140));

  THitTestDesigner designer;
  fForm->SetDesigner(&designer);
  bar->SetDesigning(true);
  // At design time a position change made from code also calls Modified once.
  bar->SetPos(120);
  EXPECT_EQ(designer.Modifications, 1);
  bar->SetDesigning(false);
}
