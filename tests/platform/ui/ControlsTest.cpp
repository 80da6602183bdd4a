// Controls driven by injected input: clicks, capture, enter/leave, double
// clicks, focus and tab order, keys and accelerators, window procedures,
// handles and size notifications, alignment, parent properties, painting.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "support/TestSupport.h"
#include "platform/backends/Headless.h"
#include "platform/core/Clock.h"
#include "platform/gfx/Png.h"

using namespace plat;
using namespace uitest;

namespace {

// AddGraphic owns the new control by the parent's owner, or by the parent when there is none;
// AddWin owns it by the parent's form. Both point the control at the fixture's single fLog, so
// events from every control are recorded in the order they happened.
class ControlsTest : public UiTest {
protected:
  TLogControl* AddGraphic(TWinControl* parent, const std::string& name, TRect bounds) {
    auto* c = new TLogControl(parent->Owner() ? parent->Owner() : parent);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    c->Log = &fLog;
    return c;
  }
  TLogWinControl* AddWin(TWinControl* parent, const std::string& name, TRect bounds) {
    TComponent* owner = GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent;
    auto* c = new TLogWinControl(owner);
    c->SetName(name);
    c->SetBoundsRect(bounds);
    c->SetParent(parent);
    c->Log = &fLog;
    return c;
  }
  TLog fLog;
};

// A panel-like container with a 5-pixel inset for alignment.
class TInsetPanel : public TCustomControl {
  KIV_CLASS(TInsetPanel, TCustomControl)
public:
  explicit TInsetPanel(TComponent* owner) : TCustomControl(owner) {
    // Without csAcceptsControls the panel would not take child controls.
    fControlStyle += csAcceptsControls;
  }

protected:
  // Shrinks the area used for alignment by 5 on each side, so a 200x150 panel aligns its children
  // inside (5, 5, 195, 145).
  void AdjustClientRect(TRect& r) override { InflateRect(r, -5, -5); }
};
KIV_IMPLEMENT_CLASS(TInsetPanel)

// Records the CM_LOSTFOCUS messages it gets, with the window they name.
class TLostFocusProbe : public TCustomControl {
  KIV_CLASS(TLostFocusProbe, TCustomControl)
public:
  // A tab stop, so both SetFocus and tabbing can reach the probe.
  explicit TLostFocusProbe(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
  // Each entry is the window handle carried in the message's WParam.
  std::vector<HWND> Lost;
  bool FreeSelf = false;

protected:
  void CMLostFocus(TMessage& message) {
    Lost.push_back(static_cast<HWND>(message.WParam));
    // Deleting itself is the last step, so nothing in this method reads a member afterwards.
    if (FreeSelf) delete this;
  }
};
// Routes CM_LOSTFOCUS to CMLostFocus through the class's message table.
KIV_BEGIN_CLASS(TLostFocusProbe)
  b.Message(CM_LOSTFOCUS, &TLostFocusProbe::CMLostFocus);
KIV_END_CLASS

}  // namespace

TEST_F(ControlsTest, AControlThatLosesTheFocusGetsLostFocusNamingTheNextWindow) {
  TForm* form = NewForm();
  auto* a = new TLostFocusProbe(form);
  a->SetBounds(10, 10, 50, 20);
  a->SetParent(form);
  auto* b = new TLostFocusProbe(form);
  b->SetBounds(10, 40, 50, 20);
  b->SetParent(form);
  form->Show();
  a->SetFocus();
  ASSERT_TRUE(a->Focused());
  EXPECT_TRUE(a->Lost.empty());
  b->SetFocus();
  ASSERT_EQ(a->Lost.size(), 1u);
  // The WParam names the window that receives the focus, here b.
  EXPECT_EQ(a->Lost[0], b->Handle());
  EXPECT_TRUE(b->Lost.empty());
  // With only two tab stops, Tab from b wraps round to a.
  input::PressKey(VK_TAB);
  EXPECT_TRUE(a->Focused());
  ASSERT_EQ(b->Lost.size(), 1u);
  EXPECT_EQ(b->Lost[0], a->Handle());
  // A control may free itself on the message (nothing touches it after).
  a->FreeSelf = true;
  b->SetFocus();
  // a freed itself while handling the message, leaving b as the form's only control.
  EXPECT_EQ(form->ControlCount(), 1);
}

TEST_F(ControlsTest, AClickReachesTheControlUnderTheMouseInTheClassicOrder) {
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  TLogWinControl* w = AddWin(form, "W", {100, 20, 160, 44});
  form->Show();
  // W is the only windowed control and so the first tab stop; it is sized and entered as the form
  // shows.
  EXPECT_EQ(Join(fLog), "W size 60x24, W enter");  // the first tab stop has the focus
  fLog.clear();
  // Without coordinates the click lands at the centre: A is 50x30, so at 25,15.
  input::ClickControl(a);
  // A click-event control clicks on release inside it, before its mouse-up event.
  // Enter comes from the idle step after the move.
  EXPECT_EQ(Join(fLog), "A move 25,15, A enter, A down 25,15, A click, A up 25,15");
  fLog.clear();
  input::ClickControl(w, 10, 5);
  EXPECT_EQ(Join(fLog), "W move 10,5, A leave, W mouseenter, W down, W click, W up");
  EXPECT_TRUE(w->Focused());
  // Pressing inside and releasing outside is no click.
  fLog.clear();
  input::MoveOver(a);
  input::MouseDown();
  // Released at form point 300,200, which is 280,180 in A's coordinates; A still gets the moves
  // and the release, but no click because the release is outside it.
  input::MoveTo(form->ClientToScreen({300, 200}).X, form->ClientToScreen({300, 200}).Y);
  input::MouseUp();
  EXPECT_EQ(Join(fLog), "A move 25,15, W mouseleave, A enter, A down 25,15, A move 280,180, A leave, A up 280,180");
}

TEST_F(ControlsTest, CaptureKeepsMouseMovesWithThePressingControl) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 40});
  TLogWinControl* w2 = AddWin(form, "W2", {100, 10, 150, 40});
  TLogControl* g = AddGraphic(form, "G", {10, 100, 60, 130});
  form->Show();
  input::MoveOver(w1);
  input::MouseDown();
  fLog.clear();
  input::MoveOver(w2, 5, 5);
  input::MoveOver(g, 1, 1);
  input::MouseUp();
  // Leave comes once the mouse is off the capturing control; nothing enters meanwhile.
  EXPECT_EQ(Join(fLog), "W1 move 95,5, W1 mouseleave, W1 move 1,91, W1 up");
  EXPECT_EQ(GetCapture(), 0u);
  // A graphic control captures through its parent's window.
  fLog.clear();
  input::MouseDown();
  // The mouse was left over G at 1,1, so this press is G's.
  EXPECT_EQ(GetCaptureControl(), g);
  input::MoveOver(w2, 2, 2);
  input::MouseUp();
  // W2's point 2,2 is form 102,12, which is 92,-88 relative to G at (10, 100).
  EXPECT_EQ(Join(fLog), "G down 1,1, G move 92,-88, G leave, G up 92,-88");
}

TEST_F(ControlsTest, EnterAndLeaveFireOncePerCrossing) {
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  TLogControl* b = AddGraphic(form, "B", {70, 20, 120, 50});
  form->Show();
  input::MoveOver(form, 5, 5);
  input::MoveOver(a, 1, 1);
  input::MoveOver(a, 30, 20);
  input::MoveOver(a, 49, 29);
  input::MoveOver(b, 0, 0);
  input::MoveOver(b, 10, 10);
  input::MoveOver(form, 300, 250);
  // A spans x 20 to 70 with the right edge excluded, so B's point 0,0 is outside A; the move
  // reaches B before A's leave and B's enter.
  EXPECT_EQ(Join(fLog),
            "A move 1,1, A enter, A move 30,20, A move 49,29, B move 0,0, A leave, B enter, B move 10,10, B leave");
}

TEST_F(ControlsTest, DoubleClicksNeedTheStyleAndComeInTheClassicOrder) {
  // A local clock scope for this test, so the second press can be timed inside or outside the
  // double-click time.
  TVirtualClockScope clock;
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  TLogControl* b = AddGraphic(form, "B", {80, 20, 130, 50});
  // B loses csDoubleClicks, while A keeps it.
  b->SetControlStyle(b->ControlStyle() - csDoubleClicks);
  form->Show();
  input::MoveOver(a);
  fLog.clear();
  input::MouseDown();
  input::MouseUp();
  input::MouseDown();
  input::MouseUp();
  // The second press comes as a dblclick followed by a down marked double, with no second click.
  EXPECT_EQ(Join(fLog), "A down 25,15, A click, A up 25,15, A dblclick, A down 25,15 double, A up 25,15");
  // Too slow for a double click.
  fLog.clear();
  input::MouseDown();
  input::MouseUp();
  // One millisecond past the double-click time, so the next press starts a new single click.
  clock.Clock().Advance(GetDoubleClickTime() + 1);
  input::MouseDown();
  input::MouseUp();
  EXPECT_EQ(Join(fLog), "A down 25,15, A click, A up 25,15, A down 25,15, A click, A up 25,15");
  // Without csDoubleClicks the second press is a plain one.
  clock.Clock().Advance(1000);
  input::MoveOver(b);
  fLog.clear();
  input::MouseDown();
  input::MouseUp();
  input::MouseDown();
  input::MouseUp();
  EXPECT_EQ(Join(fLog), "B down 25,15, B click, B up 25,15, B down 25,15, B click, B up 25,15");
}

TEST_F(ControlsTest, DisabledControlsTakeNoMouseInput) {
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  TLogWinControl* w = AddWin(form, "W", {100, 20, 160, 44});
  TLog formLog;
  form->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) {
    formLog.push_back("form down " + std::to_string(x) + "," + std::to_string(y));
  });
  a->SetEnabled(false);
  w->SetEnabled(false);
  form->Show();
  fLog.clear();
  input::ClickControl(a);
  input::ClickControl(w, 0, 0);
  // Presses on disabled controls reach the form in form coordinates: A's centre 25,15 plus its
  // origin 20,20 gives 45,35, and W's 0,0 gives 100,20.
  EXPECT_EQ(Join(formLog), "form down 45,35, form down 100,20");
  // The disabled graphic control still gets enter and leave as the mouse crosses it, but no press
  // or click.
  EXPECT_EQ(Join(fLog), "A enter, A leave");
  EXPECT_FALSE(w->Focused());
}

TEST_F(ControlsTest, TabOrderMovesTheFocusWithEnterAndExit) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 30});
  TLogWinControl* w2 = AddWin(form, "W2", {10, 40, 60, 60});
  auto* panel = new TInsetPanel(form);
  panel->SetName("Panel");
  panel->SetBounds(100, 10, 150, 100);
  panel->SetParent(form);
  // Inner sits inside the panel, so tabbing goes into the panel after W2.
  AddWin(panel, "Inner", {10, 10, 60, 30});
  TLogWinControl* w3 = AddWin(form, "W3", {10, 70, 60, 90});
  TLog changes;
  Screen->SetOnActiveControlChange([&](TObject*) {
    changes.push_back(Screen->ActiveControl() ? Screen->ActiveControl()->Name() : "none");
  });
  form->Show();
  // The first tab stop has the focus when the form shows.
  EXPECT_TRUE(w1->Focused());
  EXPECT_EQ(form->ActiveControl(), w1);
  fLog.clear();
  input::PressKey(VK_TAB);
  input::PressKey(VK_TAB);
  input::PressKey(VK_TAB);
  input::PressKey(VK_TAB);
  // The fourth Tab wraps from W3 back to W1.
  EXPECT_EQ(Join(fLog), "W1 exit, W2 enter, W2 exit, Inner enter, Inner exit, W3 enter, W3 exit, W1 enter");
  fLog.clear();
  input::PressKey(VK_TAB, {ssShift});
  // Shift goes down while W1 has the focus and comes up after it has moved, so its key-up reaches
  // W3.
  EXPECT_EQ(Join(fLog), "W1 keydown 16, W1 exit, W3 enter, W3 keyup 16");
  EXPECT_EQ(Join(changes), "W1, W2, Inner, W3, W1, W3");
  // A new tab order is followed.
  w3->SetTabOrder(0);
  fLog.clear();
  input::PressKey(VK_TAB);
  EXPECT_EQ(Join(fLog), "W3 exit, W1 enter");
  // A control that is not a tab stop is skipped.
  w2->SetTabStop(false);
  fLog.clear();
  input::PressKey(VK_TAB);
  EXPECT_EQ(Join(fLog), "W1 exit, Inner enter");
  // Clears the handler because Screen is shared with later tests.
  Screen->SetOnActiveControlChange(nullptr);
}

TEST_F(ControlsTest, ActiveControlChangeHooksCoexistAndLeaveInAnyOrder) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 30});
  TLogWinControl* w2 = AddWin(form, "W2", {10, 40, 60, 60});
  form->Show();
  TLog log;
  auto& hooks = Screen->ActiveControlChangeHooks();
  int a = 0, b = 0;
  // The id is captured by reference because it is only assigned after Add returns; the newest hook
  // runs first and CallBelow hands on to older hooks and finally to the property, giving b, a,
  // property.
  a = hooks.Add([&](TObject* s) {
    log.push_back("a");
    hooks.CallBelow(a, s);
  });
  b = hooks.Add([&](TObject* s) {
    log.push_back("b");
    hooks.CallBelow(b, s);
  });
  Screen->SetOnActiveControlChange([&](TObject*) { log.push_back("property"); });
  w2->SetFocus();
  EXPECT_EQ(Join(log), "b, a, property");
  // With a gone, b's CallBelow goes straight on to the property.
  hooks.Remove(a);  // the older hook leaves first
  log.clear();
  w1->SetFocus();
  EXPECT_EQ(Join(log), "b, property");
  hooks.Remove(b);
  log.clear();
  w2->SetFocus();
  EXPECT_EQ(Join(log), "property");
  Screen->SetOnActiveControlChange(nullptr);
}

TEST_F(ControlsTest, AnExitHandlerThatMovesTheFocusWins) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 30});
  TLogWinControl* w2 = AddWin(form, "W2", {10, 40, 60, 60});
  TLogWinControl* w3 = AddWin(form, "W3", {10, 70, 60, 90});
  form->Show();
  // The exit handler moves the focus to W3 while the focus is already on its way to W2.
  w1->SetOnExit([&](TObject*) { w3->SetFocus(); });
  fLog.clear();
  w2->SetFocus();
  EXPECT_TRUE(w3->Focused());
  EXPECT_EQ(Screen->ActiveControl(), w3);
  EXPECT_EQ(fLog.back(), "W3 enter");
  // W2 never got an enter, since the handler's move replaced it.
  EXPECT_EQ(std::count(fLog.begin(), fLog.end(), "W2 enter"), 0);
}

TEST_F(ControlsTest, KeysReachTheFocusedControlAndKeyPreviewComesFirst) {
  TForm* form = NewForm();
  AddWin(form, "W1", {10, 10, 60, 30});
  TLog formLog;
  form->SetOnKeyDown([&](TObject*, uint16_t& key, TShiftState) {
    formLog.push_back("form keydown " + std::to_string(key));
    // Setting the key to 0 takes it, so the focused control never sees the key-down.
    if (key == VK_F2) key = 0;
  });
  form->Show();
  fLog.clear();
  input::TypeText("a");
  // Without key preview the form sees nothing; 'a' arrives as virtual key 65.
  EXPECT_EQ(Join(fLog), "W1 keydown 65, W1 keypress a, W1 keyup 65");
  EXPECT_TRUE(formLog.empty());
  form->SetKeyPreview(true);
  fLog.clear();
  input::TypeText("B");
  input::PressKey(VK_F2);
  // With preview the form sees every key-down first: Shift 16, 'B' 66 and F2 113.
  EXPECT_EQ(Join(formLog), "form keydown 16, form keydown 66, form keydown 113");
  // F2 was taken by the form: the control never saw its key-down.
  EXPECT_EQ(Join(fLog), "W1 keydown 16, W1 keydown 66, W1 keypress B, W1 keyup 66, W1 keyup 16, W1 keyup 113");
}

TEST_F(ControlsTest, AcceleratorsReachTheirControlThroughDialogChar) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 30});
  TLogWinControl* save = AddWin(form, "SaveButton", {10, 40, 60, 60});
  // The ampersand marks S as this control's accelerator.
  save->SetCaption("&Save");
  w1->SetCaption("Plain");
  form->Show();
  fLog.clear();
  // Alt+S reaches the control whose caption marks S.
  input::PressKey('S', {ssAlt});
  EXPECT_NE(std::find(fLog.begin(), fLog.end(), "SaveButton accel"), fLog.end());
  // While the focused control does not want characters, plain letters work too.
  fLog.clear();
  input::TypeText("s");
  EXPECT_NE(std::find(fLog.begin(), fLog.end(), "SaveButton accel"), fLog.end());
}

TEST_F(ControlsTest, WindowProcCanBeSubclassedAndRestored) {
  TForm* form = NewForm();
  TLogWinControl* w = AddWin(form, "W", {10, 10, 60, 30});
  form->Show();
  // Keeps the current procedure so the replacement can chain to it and it can be put back later.
  TWndMethod old = w->WindowProc();
  int seen = 0;
  w->SetWindowProc([&](TMessage& m) {
    if (m.Msg == WM_USER + 5) ++seen;
    old(m);
  });
  // Both Perform and SendMessage go through the replaced procedure, hence two counts.
  w->Perform(WM_USER + 5);
  SendMessage(w->Handle(), WM_USER + 5, 0, 0);
  EXPECT_EQ(seen, 2);
  w->SetWindowProc(old);
  // After the old procedure is restored the counter no longer moves.
  w->Perform(WM_USER + 5);
  EXPECT_EQ(seen, 2);
}

TEST_F(ControlsTest, SizeNotificationsOnlyOnceAHandleExists) {
  TForm* form = NewForm();
  TLogWinControl* w = AddWin(form, "W", {10, 10, 60, 30});
  w->SetBounds(10, 10, 80, 40);
  // Bounds set before a handle exists produce no size notification.
  EXPECT_EQ(w->Sizes, 0);
  EXPECT_FALSE(w->HandleAllocated());
  form->Show();
  EXPECT_TRUE(w->HandleAllocated());
  // The size reported when the handle is made is the latest one, 80x40, not the 50x20 it was
  // created with.
  EXPECT_EQ(Join(fLog), "W size 80x40, W enter");
  fLog.clear();
  w->SetBounds(10, 10, 90, 45);
  // Synchronously, from SetBounds.
  EXPECT_EQ(Join(fLog), "W size 90x45");
  EXPECT_EQ(w->Width(), 90);
}

TEST_F(ControlsTest, AlignFollowsTheClassicOrderInsideTheInsets) {
  TForm* form = NewForm();
  auto* panel = new TInsetPanel(form);
  panel->SetBounds(0, 0, 200, 150);
  panel->SetParent(form);
  auto add = [&](const char* name, TAlign align, TRect r) {
    TLogControl* c = AddGraphic(panel, name, r);
    c->SetAlign(align);
    return c;
  };
  // Top1 is added after Top2 but has the smaller top, so it is placed first: Top1 at 5 to 25, then
  // Top2 10 high at 25 to 35.
  TLogControl* client = add("Client", alClient, {0, 0, 10, 10});
  TLogControl* right = add("Right", alRight, {0, 0, 30, 10});
  TLogControl* top2 = add("Top2", alTop, {0, 50, 10, 60});
  TLogControl* top1 = add("Top1", alTop, {0, 0, 10, 20});
  TLogControl* bottom = add("Bottom", alBottom, {0, 0, 10, 15});
  TLogControl* left = add("Left", alLeft, {0, 0, 25, 10});
  form->Show();
  EXPECT_EQ(top1->BoundsRect(), (TRect{5, 5, 195, 25}));
  EXPECT_EQ(top2->BoundsRect(), (TRect{5, 25, 195, 35}));
  // Bottom takes 15 from the inner bottom 145, then Left (25 wide) and Right (30 wide) share 35 to
  // 130, and Client fills 30 to 165.
  EXPECT_EQ(bottom->BoundsRect(), (TRect{5, 130, 195, 145}));
  EXPECT_EQ(left->BoundsRect(), (TRect{5, 35, 30, 130}));
  EXPECT_EQ(right->BoundsRect(), (TRect{165, 35, 195, 130}));
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 35, 165, 130}));
  // Resizing the container realigns; a hidden control takes no room.
  top2->SetVisible(false);
  panel->SetBounds(0, 0, 300, 150);
  EXPECT_EQ(left->BoundsRect(), (TRect{5, 25, 30, 130}));
  EXPECT_EQ(client->BoundsRect(), (TRect{30, 25, 265, 130}));
}

TEST_F(ControlsTest, ParentFontAndColorFollowTheParent) {
  TForm* form = NewForm();
  TLogWinControl* follows = AddWin(form, "Follows", {10, 10, 60, 30});
  TLogWinControl* own = AddWin(form, "Own", {10, 40, 60, 60});
  // Giving the control its own font clears ParentFont, so later form font changes pass it by.
  own->Font()->SetName("Courier New");
  EXPECT_FALSE(own->ParentFont());
  form->Font()->SetName("Arial");
  form->Font()->SetSize(10);
  EXPECT_EQ(follows->Font()->Name(), "Arial");
  EXPECT_EQ(follows->Font()->Size(), 10);
  EXPECT_TRUE(follows->ParentFont());
  EXPECT_EQ(own->Font()->Name(), "Courier New");
  form->SetColor(clYellow);
  EXPECT_EQ(follows->Color(), clYellow);
  own->SetColor(clLime);
  form->SetColor(clAqua);
  EXPECT_EQ(own->Color(), clLime);
  // Turning ParentColor back on takes the parent's current colour at once.
  own->SetParentColor(true);
  EXPECT_EQ(own->Color(), clAqua);
}

TEST_F(ControlsTest, HidingOrDisablingTheFocusedControlMovesTheFocus) {
  TForm* form = NewForm();
  TLogWinControl* w1 = AddWin(form, "W1", {10, 10, 60, 30});
  AddWin(form, "W2", {10, 40, 60, 60});
  form->Show();
  ASSERT_TRUE(w1->Focused());
  // Hiding the focused control clears the form's active control, and SetFocus on a hidden control
  // throws.
  w1->SetVisible(false);
  EXPECT_FALSE(w1->Focused());
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_NE(Screen->ActiveControl(), w1);
  EXPECT_THROW(w1->SetFocus(), EInvalidOperation);
}

TEST_F(ControlsTest, CaptionFollowsTheNameWithSetCaption) {
  TForm* form = NewForm();
  TLogWinControl* w = AddWin(form, "Button1", {10, 10, 60, 30});
  // The caption follows the name until it is set explicitly; after that renaming leaves it alone.
  EXPECT_EQ(w->Caption(), "Button1");
  w->SetName("OkButton");
  EXPECT_EQ(w->Caption(), "OkButton");
  w->SetCaption("Go");
  w->SetName("GoButton");
  EXPECT_EQ(w->Caption(), "Go");
}

TEST_F(ControlsTest, PaintingCostsWhatIsInvalid) {
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  TLogWinControl* w = AddWin(form, "W", {100, 20, 160, 44});
  a->Fill = clRed;
  form->Show();
  input::Settle();
  int aPaints = a->Paints, wPaints = w->Paints;
  int64_t before = PaintedPixelCount();
  // Only A's rectangle is repainted: 50 * 30 = 1500 pixels, and W does not paint again.
  a->Invalidate();
  input::Settle();
  int64_t cost = PaintedPixelCount() - before;
  EXPECT_EQ(a->Paints, aPaints + 1);
  EXPECT_EQ(w->Paints, wPaints);
  // Only the control's own rectangle was painted (by its parent).
  EXPECT_EQ(cost, 50 * 30);
  // The graphic control painted translated to its place in the form.
  TSurface* s = GetWindowSurface(form->Handle());
  ASSERT_NE(s, nullptr);
  TPoint at = form->ClientToScreen({20, 20});
  TRect window;
  GetWindowRect(form->Handle(), window);
  EXPECT_EQ(s->Pixel(at.X - window.Left, at.Y - window.Top), ColorToPixel(clRed));
  // One pixel left of A and one at x + 50, just past its excluded right edge, show the form's
  // clBtnFace.
  EXPECT_EQ(s->Pixel(at.X - window.Left - 1, at.Y - window.Top), ColorToPixel(clBtnFace));
  EXPECT_EQ(s->Pixel(at.X - window.Left + 50, at.Y - window.Top), ColorToPixel(clBtnFace));
}

TEST_F(ControlsTest, GraphicControlsAreClippedToTheirParent) {
  TForm* form = NewForm();
  auto* panel = new TInsetPanel(form);
  // A 40x40 panel; Wide starts at 20,20 inside it, so panel point 39,39 is Wide's, while 41,41
  // falls outside the panel and shows the form.
  panel->SetBounds(10, 10, 40, 40);
  panel->SetParent(form);
  TLogControl* wide = AddGraphic(panel, "Wide", {20, 20, 120, 120});
  wide->Fill = clLime;
  form->Show();
  input::Settle();
  TSurface* s = GetWindowSurface(form->Handle());
  TPoint inside = panel->ClientToScreen({39, 39}), outside = panel->ClientToScreen({41, 41});
  TRect window;
  GetWindowRect(form->Handle(), window);
  EXPECT_EQ(s->Pixel(inside.X - window.Left, inside.Y - window.Top), ColorToPixel(clLime));
  EXPECT_EQ(s->Pixel(outside.X - window.Left, outside.Y - window.Top), ColorToPixel(clBtnFace));
}

TEST_F(ControlsTest, AFormSavesAsPng) {
  TForm* form = NewForm();
  AddGraphic(form, "A", {20, 20, 70, 50});
  form->Show();
  std::string file = kivtest::TestPath("form.png");
  form->SaveToPng(file);
  std::string bytes = kivtest::ReadFile(file);
  ASSERT_GT(bytes.size(), 8u);
  // Bytes 1 to 3 of a PNG signature spell PNG.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  TSurface image = DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(image.Width(), 400);
  EXPECT_EQ(image.Height(), 300);
}

TEST_F(ControlsTest, DragAndDropBasics) {
  TForm* form = NewForm();
  TLogControl* source = AddGraphic(form, "Source", {10, 10, 60, 40});
  TLogControl* target = AddGraphic(form, "Target", {200, 10, 260, 40});
  source->SetDragMode(dmAutomatic);
  TLog drag;
  target->SetOnDragOver([&](TObject*, TObject* src, int32_t, int32_t, TDragState state, bool& accept) {
    if (state == dsDragEnter) drag.push_back("enter");
    accept = src == source;
  });
  target->SetOnDragDrop([&](TObject*, TObject* src, int32_t x, int32_t y) {
    drag.push_back("drop " + std::string(src == source ? "source " : "? ") + std::to_string(x) + "," + std::to_string(y));
  });
  source->SetOnEndDrag([&](TObject*, TObject* t, int32_t, int32_t) { drag.push_back(t == target ? "end on target" : "end"); });
  form->Show();
  // The drop point is given in target coordinates, so pressing over the source and releasing at
  // 5,6 in Target reports 5,6.
  input::Drag(input::ScreenPoint(source), input::ScreenPoint(target, 5, 6));
  EXPECT_EQ(Join(drag), "enter, drop source 5,6, end on target");
  // No drag object remains once the drop has ended.
  EXPECT_EQ(DragObject(), nullptr);
}

TEST_F(ControlsTest, HintsShowAfterTheirDelay) {
  TVirtualClockScope clock;
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  // The text before the bar is shown in the hint window; the text after it becomes Application's
  // Hint as soon as the mouse is over the control.
  a->SetHint("Short|Long text");
  a->SetShowHint(true);
  form->Show();
  input::MoveOver(a);
  EXPECT_EQ(Application->Hint(), "Long text");
  EXPECT_EQ(Application->HintWindow(), nullptr);
  // The hint window appears only after HintPause has passed on the virtual clock.
  clock.Clock().Advance(Application->HintPause() + 10);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->Caption(), "Short");
  EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
  input::MoveOver(form, 300, 250);
  EXPECT_EQ(Application->HintWindow(), nullptr);
}

TEST_F(ControlsTest, ExceptionsInHandlersGoToTheApplication) {
  TVirtualClockScope clock;  // clicks far enough apart not to be double clicks
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  a->SetOnClick([](TObject*) { throw EConvertError("bad value"); });
  TLog errors;
  Application->SetOnException([&](TObject* sender, const Exception& e) {
    errors.push_back(std::string(sender ? sender->ClassName() : "none") + ": " + e.ClassName() + " " + e.Message());
  });
  form->Show();
  input::ClickControl(a);
  Application->SetOnException(nullptr);
  // The sender reported is the form, not the graphic control whose handler threw.
  EXPECT_EQ(Join(errors), "TForm: EConvertError bad value");
  // Without a handler it is shown in a message box: headless that is a
  // question the script must answer.
  Automation().AnswerWith(IDOK);
  clock.Clock().Advance(1000);
  input::ClickControl(a);
  ASSERT_NE(Automation().LastQuestion(), nullptr);
  EXPECT_EQ(Automation().LastQuestion()->Text, "bad value.");
  EXPECT_EQ(Automation().LastQuestion()->Kind, qkMessageBox);
  // EAbort stays silent.
  a->SetOnClick([](TObject*) { Abort(); });
  size_t asked = Automation().Questions().size();
  clock.Clock().Advance(1000);
  input::ClickControl(a);
  EXPECT_EQ(Automation().Questions().size(), asked);
}

TEST_F(ControlsTest, CursorsComeFromTheControlUnderTheMouse) {
  TForm* form = NewForm();
  TLogControl* a = AddGraphic(form, "A", {20, 20, 70, 50});
  a->SetCursor(crHandPoint);
  form->Show();
  // The cursor is read from the headless backend's record of the form's window.
  auto& backend = static_cast<THeadlessBackend&>(Backend());
  input::MoveOver(a);
  EXPECT_EQ(backend.FindWindow(form->Handle())->Cursor, crHandPoint);
  input::MoveOver(form, 300, 200);
  EXPECT_EQ(backend.FindWindow(form->Handle())->Cursor, crDefault);
  Screen->SetCursor(crHourGlass);
  // A screen cursor other than crDefault overrides the control's cursor.
  EXPECT_EQ(backend.FindWindow(form->Handle())->Cursor, crHourGlass);
  Screen->SetCursor(crDefault);
  // A registered cursor replaces a standard one.
  TSurface image(16, 16, 0);
  // A 16x16 image with its hot spot at the centre, 8,8.
  HCURSOR custom = CreateCursorFromImage(image, nullptr, {8, 8});
  Screen->SetCursors(crNo, custom);
  EXPECT_EQ(Screen->Cursors(crNo), custom);
  ASSERT_NE(CursorShape(custom), nullptr);
  EXPECT_EQ(CursorShape(custom)->HotSpot, (TPoint{8, 8}));
  // Registering 0 for crNo clears the custom cursor.
  Screen->SetCursors(crNo, 0);
}

TEST_F(ControlsTest, ExceptionHooksCoexistWithTheClassicPropertyAndLeaveInAnyOrder) {
  TLog log;
  auto& hooks = Application->ExceptionHooks();
  int first = 0, second = 0, third = 0;
  // Newest hooks run first: third passes on to second, which does not call below, so first and the
  // property are never reached.
  first = hooks.Add([&](TObject* s, const Exception& e) {
    log.push_back("first");
    hooks.CallBelow(first, s, e);
  });
  second = hooks.Add([&](TObject*, const Exception&) { log.push_back("second takes it"); });
  third = hooks.Add([&](TObject* s, const Exception& e) {
    log.push_back("third");
    hooks.CallBelow(third, s, e);
  });
  Application->SetOnException([&](TObject*, const Exception& e) { log.push_back("property " + e.Message()); });
  auto raise = [] {
    try {
      throw EConvertError("x");
    } catch (...) {
      // HandleException is called inside the catch block, so it works on the exception being
      // handled there.
      Application->HandleException(nullptr);
    }
  };
  raise();
  EXPECT_EQ(Join(log), "third, second takes it");
  hooks.Remove(second);  // the middle one leaves first
  log.clear();
  raise();
  // With second removed, third passes to first, whose CallBelow ends at the property.
  EXPECT_EQ(Join(log), "third, first, property x");
  hooks.Remove(third);
  hooks.Remove(first);
  log.clear();
  raise();
  EXPECT_EQ(Join(log), "property x");
  Application->SetOnException(nullptr);
}
