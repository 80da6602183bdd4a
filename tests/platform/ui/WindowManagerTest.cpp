// The window manager: dispatch through class tables, sending and posting
// (dropped for windows that are gone), hook chains, hidden windows, timers
// under virtual time, the packing of coordinates and the keyboard table.
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/core/Clock.h"
#include "platform/ui/Timer.h"

using namespace plat;
using namespace uitest;

namespace {

// This is a private message number; TReceiver's class table maps it to Ping, while kPing + 1 is
// left unmapped on purpose.
constexpr uint32_t kPing = WM_USER + 1;

// A hidden-window owner whose class table handles one message.
class TReceiver : public TComponent {
  KIV_CLASS(TReceiver, TComponent)
public:
  // The hidden window sends each of its messages to WndProc on this object, so Handle must be
  // freed before the object itself is freed.
  explicit TReceiver(TComponent* owner) : TComponent(owner) { Handle = AllocateHWnd(TWndMethod(this, &TReceiver::WndProc)); }
  void BeforeDestruction() override {
    // The window is freed before the base teardown; the posted-message test relies on IsWindow
    // failing for the old handle once the receiver is deleted.
    DeallocateHWnd(Handle);
    TComponent::BeforeDestruction();
  }
  HWND Handle = 0;
  TLog Log;
  // Dispatch looks the message up in the class table, where kPing goes to Ping, and sends anything
  // unmapped to DefaultHandler.
  void WndProc(TMessage& m) { Dispatch(m); }

protected:
  void Ping(TMessage& m) {
    Log.push_back("ping " + std::to_string(m.WParam));
    // SendMessage returns 42 to its caller; the CallNextWindowHook test expects this value and
    // adds 1 to it.
    m.Result = 42;
  }
  void DefaultHandler(TMessage& m) override { m.Result = DefWindowProc(Handle, m.Msg, m.WParam, m.LParam); }
};

KIV_BEGIN_CLASS(TReceiver)
  b.Message(kPing, &TReceiver::Ping);
KIV_END_CLASS

class WindowManagerTest : public UiTest {};

}  // namespace

TEST_F(WindowManagerTest, CoordinatesPackIntoSignedWords) {
  struct Case {
    int x, y;
  } cases[] = {{0, 0}, {5, 7}, {-1, -2}, {32767, -32768}, {-300, 400}};
  for (const Case& c : cases) {
    // MAKELPARAM keeps the low 16 bits of each coordinate and GET_X/Y_LPARAM sign-extend them, so
    // -1 comes back as -1 and {32767, -32768} checks both ends of the signed word range.
    LPARAM lp = MAKELPARAM(c.x, c.y);
    EXPECT_EQ(GET_X_LPARAM(lp), c.x);
    EXPECT_EQ(GET_Y_LPARAM(lp), c.y);
    // TWMMouse reads the same packed LParam, so its XPos and YPos must agree with the macros.
    TWMMouse m;
    m.LParam = lp;
    EXPECT_EQ(m.XPos(), c.x);
    EXPECT_EQ(m.YPos(), c.y);
  }
  // LOWORD and HIWORD take the unsigned halves: 0x12345678 splits into a low 0x5678 and a high
  // 0x1234.
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
}

TEST_F(WindowManagerTest, SendReachesTheClassTableAndDefaultHandling) {
  TReceiver r(nullptr);
  // WParam 7 reaches Ping, which logs it and answers 42 through SendMessage.
  EXPECT_EQ(SendMessage(r.Handle, kPing, 7, 0), 42);
  EXPECT_EQ(Join(r.Log), "ping 7");
  // No handler: DefWindowProc answers (0 for a user message).
  EXPECT_EQ(SendMessage(r.Handle, kPing + 1, 0, 0), 0);
  // A null handle also gives 0.
  EXPECT_EQ(SendMessage(0, kPing, 0, 0), 0);
}

TEST_F(WindowManagerTest, PostedMessageToAWindowGoneBeforeDeliveryIsDropped) {
  auto* r = new TReceiver(nullptr);
  HWND h = r->Handle;
  // Both posts are made while the window exists, so they are queued; the third post, after the
  // delete, is refused at once.
  EXPECT_TRUE(PostMessage(h, kPing, 1, 0));
  EXPECT_TRUE(PostMessage(h, kPing, 2, 0));
  TComponent* component = r;
  delete component;
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, kPing, 3, 0));
  // Delivery finds the window gone and drops both (sanitizers see no use of the freed object).
  Application->ProcessMessages();
  // Delivery has used up the two queued messages rather than keeping them for a window that is
  // gone.
  EXPECT_EQ(PostedMessageCount(), 0);

  // The same for a control's window and a deferred free of a form.
  TForm* form = NewForm();
  auto* control = new TLogWinControl(form);
  control->SetParent(form);
  form->Show();
  HWND ch = control->Handle();
  // The key message is posted and the control is deleted before the queue is pumped, so delivery
  // has to find the control's handle gone.
  PostMessage(ch, WM_KEYDOWN, 'A', 0);
  delete control;
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindow(ch));
}

TEST_F(WindowManagerTest, PostedMessagesArriveInOrder) {
  TReceiver r(nullptr);
  // Posting only queues the messages, so the log stays empty until ProcessMessages delivers them
  // in the order they were posted.
  for (int i = 1; i <= 3; ++i) PostMessage(r.Handle, kPing, static_cast<WPARAM>(i), 0);
  EXPECT_TRUE(r.Log.empty());
  Application->ProcessMessages();
  EXPECT_EQ(Join(r.Log), "ping 1, ping 2, ping 3");
}

TEST_F(WindowManagerTest, HooksRemovedOutOfOrderLeaveTheChainIntact) {
  TReceiver r(nullptr);
  TLog log;
  auto hook = [&log](const std::string& name, bool handle) {
    return TWindowHook([&log, name, handle](TMessage& m) {
      if (m.Msg != kPing) return false;
      log.push_back(name);
      return handle;
    });
  };
  // Hooks run newest first: a, b and c added in that order run as c, b, a, and the class table
  // runs after them because none of the hooks handles the message.
  int a = AddWindowHook(r.Handle, hook("a", false));
  int b = AddWindowHook(r.Handle, hook("b", false));
  int c = AddWindowHook(r.Handle, hook("c", false));
  SendMessage(r.Handle, kPing, 1, 0);
  EXPECT_EQ(Join(log) + " | " + Join(r.Log), "c, b, a | ping 1");
  // The middle one goes first, then the first one.
  log.clear();
  r.Log.clear();
  // Removing the middle hook by its id must leave c linked straight to a.
  RemoveWindowHook(r.Handle, b);
  SendMessage(r.Handle, kPing, 2, 0);
  EXPECT_EQ(Join(log) + " | " + Join(r.Log), "c, a | ping 2");
  RemoveWindowHook(r.Handle, a);
  log.clear();
  r.Log.clear();
  SendMessage(r.Handle, kPing, 3, 0);
  EXPECT_EQ(Join(log) + " | " + Join(r.Log), "c | ping 3");
  RemoveWindowHook(r.Handle, c);

  // A hook that handles stops the chain; one that removes itself while it runs is fine.
  log.clear();
  r.Log.clear();
  AddWindowHook(r.Handle, hook("low", false));
  // Added after "low", "stop" runs first and returns true, so neither "low" nor the class table
  // sees kPing.
  AddWindowHook(r.Handle, hook("stop", true));
  int self = 0;
  // self is captured by reference and assigned when AddWindowHook returns, so the id the hook
  // removes is the one it was given.
  self = AddWindowHook(r.Handle, TWindowHook([&](TMessage&) {
    log.push_back("self");
    RemoveWindowHook(r.Handle, self);
    return false;
  }));
  // The first send runs "self" and then "stop". "self" has removed itself by then, so the second
  // send starts at "stop". That gives "self, stop, stop" and leaves the receiver's log empty.
  SendMessage(r.Handle, kPing, 4, 0);
  SendMessage(r.Handle, kPing, 5, 0);
  EXPECT_EQ(Join(log), "self, stop, stop");
  EXPECT_TRUE(r.Log.empty());
}

TEST_F(WindowManagerTest, CallNextWindowHookRunsTheRestFirst) {
  TReceiver r(nullptr);
  TLog log;
  int id = 0;
  id = AddWindowHook(r.Handle, TWindowHook([&](TMessage& m) {
    if (m.Msg != kPing) return false;
    // The rest of the chain, here only the class table, runs before this hook goes on, so m.Result
    // already holds Ping's 42 and the hook turns it into 43.
    CallNextWindowHook(r.Handle, id, m);
    log.push_back("after, result " + std::to_string(m.Result));
    m.Result += 1;
    return true;
  }));
  EXPECT_EQ(SendMessage(r.Handle, kPing, 9, 0), 43);
  EXPECT_EQ(Join(r.Log) + " | " + Join(log), "ping 9 | after, result 42");
}

TEST_F(WindowManagerTest, TimersFireInOrderUnderVirtualTime) {
  // The virtual clock starts at 10000; the logged times subtract that start, so they read as
  // milliseconds since the timers began.
  TVirtualClockScope clock(10000);
  TLog log;
  TTimer fast(nullptr), slow(nullptr);
  fast.SetInterval(30);
  slow.SetInterval(50);
  fast.SetOnTimer([&](TObject*) { log.push_back("fast@" + std::to_string(GetTickCount64() - 10000)); });
  slow.SetOnTimer([&](TObject*) { log.push_back("slow@" + std::to_string(GetTickCount64() - 10000)); });
  clock.Clock().Advance(29);
  EXPECT_TRUE(log.empty());
  // Advancing to 150 ms fires fast at every multiple of 30 and slow at every multiple of 50; at
  // 150 both are due, and slow is logged first.
  clock.Clock().Advance(121);
  EXPECT_EQ(Join(log), "fast@30, slow@50, fast@60, fast@90, slow@100, fast@120, slow@150, fast@150");
  // A disabled timer stops; the clock ends where it was sent.
  log.clear();
  fast.SetEnabled(false);
  // With fast disabled, the next 60 ms (150 to 210) bring only slow at 200, and the clock ends at
  // 10000 + 29 + 121 + 60 = 10210.
  clock.Clock().Advance(60);
  EXPECT_EQ(Join(log), "slow@200");
  EXPECT_EQ(GetTickCount64(), 10210u);
}

TEST_F(WindowManagerTest, TimerOfAWindowThatIsGoneNeverFires) {
  TVirtualClockScope clock;
  auto* timer = new TTimer(nullptr);
  int fired = 0;
  timer->SetInterval(20);
  timer->SetOnTimer([&](TObject*) { ++fired; });
  // 25 ms with a 20 ms interval fires once, at 20.
  clock.Clock().Advance(25);
  EXPECT_EQ(fired, 1);
  delete timer;
  // Five ticks would fall within these 100 ms, yet fired stays at 1 because the timer is gone.
  clock.Clock().Advance(100);
  EXPECT_EQ(fired, 1);
  // A timer event that frees its own timer stops cleanly.
  auto* selfFreeing = new TTimer(nullptr);
  selfFreeing->SetInterval(10);
  // The first tick, at 10 ms, deletes the timer from inside its own event; the remaining 90 ms
  // fire nothing more, so the count rises only from 1 to 2.
  selfFreeing->SetOnTimer([&](TObject* sender) {
    ++fired;
    delete sender;
  });
  clock.Clock().Advance(100);
  EXPECT_EQ(fired, 2);
}

TEST_F(WindowManagerTest, AdvancingTheClockRunsTheIdleStep) {
  TVirtualClockScope clock;
  int idles = 0;
  // The handler reads hook, which is captured by reference and set before any Advance runs the
  // idle step; CallBelow passes the call on to the idle hooks below this one.
  int hook = Application->IdleHooks().Add([&](TObject* sender, bool& done) {
    ++idles;
    Application->IdleHooks().CallBelow(hook, sender, done);
  });
  clock.Clock().Advance(5);
  EXPECT_GE(idles, 1);
  // The hook is removed here because it captures locals that end with the test.
  Application->IdleHooks().Remove(hook);
}

TEST_F(WindowManagerTest, KeyboardStateFollowsInjectedKeys) {
  TForm* form = NewForm();
  form->Show();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  input::KeyDown(VK_SHIFT);
  // GetKeyState is negative while the key is down, because the high bit of the 16-bit value is
  // set.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  input::KeyUp(VK_SHIFT);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // Lock keys toggle on each press.
  int16_t before = GetKeyState(VK_CAPITAL) & 1;
  input::PressKey(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before ^ 1);
  input::PressKey(VK_CAPITAL);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before);
  // The whole table can be replaced (what the key-state components do).
  uint8_t table[256];
  GetKeyboardState(table);
  // The Num Lock toggle bit is flipped through the whole-table calls and read back; the second
  // flip restores the table so later tests see the original state.
  table[VK_NUMLOCK] ^= 1;
  SetKeyboardState(table);
  uint8_t again[256];
  GetKeyboardState(again);
  EXPECT_EQ(again[VK_NUMLOCK], table[VK_NUMLOCK]);
  table[VK_NUMLOCK] ^= 1;
  SetKeyboardState(table);
}

TEST_F(WindowManagerTest, MessageBeepIsRecorded) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBeep(MB_OK);
  ASSERT_EQ(MessageBeepLog().size(), 2u);
  EXPECT_EQ(MessageBeepLog()[0], MB_ICONEXCLAMATION);
  EXPECT_EQ(MessageBeepLog()[1], MB_OK);
}

TEST_F(WindowManagerTest, FindWindowByClassAndText) {
  TForm* form = NewForm("FindMe");
  form->SetCaption("Unusual caption 123");
  form->Show();
  EXPECT_EQ(FindWindow("TForm", "Unusual caption 123"), form->Handle());
  // An empty class name matches any class; an unknown class with an empty caption finds nothing
  // and gives 0.
  EXPECT_EQ(FindWindow("", "Unusual caption 123"), form->Handle());
  EXPECT_EQ(FindWindow("TNoSuchClass", ""), 0u);
}

TEST_F(WindowManagerTest, ZOrderAndStayOnTop) {
  TForm* a = NewForm("A");
  TForm* b = NewForm("B");
  TForm* top = NewForm("Top");
  // The stay-on-top form is shown before a and b yet must stay ahead of both; the pos comparisons
  // expect GetTopLevelWindows to list the topmost window first.
  top->SetFormStyle(fsStayOnTop);
  top->Show();
  a->Show();
  b->Show();
  std::vector<HWND> order = GetTopLevelWindows();
  auto pos = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
  // The stay-on-top form stays above the forms shown after it.
  EXPECT_LT(pos(top->Handle()), pos(b->Handle()));
  EXPECT_LT(pos(b->Handle()), pos(a->Handle()));
  // b, the last form shown, is active; showing a again raises it above b but still leaves it below
  // top.
  EXPECT_EQ(GetActiveWindow(), b->Handle());
  a->Show();
  order = GetTopLevelWindows();
  EXPECT_LT(pos(top->Handle()), pos(a->Handle()));
  EXPECT_LT(pos(a->Handle()), pos(b->Handle()));
}

TEST_F(WindowManagerTest, XorDrawingOnTheScreenIsUndoneByDrawingItAgain) {
  TForm* form = NewForm();
  form->Show();
  input::Settle();
  TSurface before = *GetWindowSurface(form->Handle());
  TRect window;
  GetWindowRect(form->Handle(), window);
  TRect feedback{window.Left + 50, window.Top + 40, window.Left + 200, window.Top + 120};
  // Each pass draws a focus rectangle and a white XOR diagonal on the screen DC. After the first
  // pass the form's pixels must differ from the snapshot; drawing both again must bring them back
  // exactly.
  for (int pass = 0; pass < 2; ++pass) {
    HDC dc = GetDC(0);
    {
      TDCCanvas canvas(dc);
      canvas.DrawFocusRect(feedback);
      canvas.Pen()->SetMode(pmXor);
      canvas.Pen()->SetColor(clWhite);
      canvas.MoveTo(feedback.Left, feedback.Top);
      canvas.LineTo(feedback.Right, feedback.Bottom);
    }
    ReleaseDC(0, dc);
    if (pass == 0) {
      EXPECT_FALSE(GetWindowSurface(form->Handle())->SameContent(before));
    }
  }
  EXPECT_TRUE(GetWindowSurface(form->Handle())->SameContent(before));
}

TEST_F(WindowManagerTest, ADeferredFreeOfAFormAlreadyGoneIsDropped) {
  auto* form = new TForm(nullptr);
  form->Show();
  // Release only queues the deferred free; deleting the form at once leaves that queued message
  // aimed at a window that is gone.
  form->Release();
  delete form;
  Application->ProcessMessages();  // the CM_RELEASE finds no window
  EXPECT_EQ(PostedMessageCount(), 0);
}

TEST_F(WindowManagerTest, RecreatingAWindowKeepsTheControlsState) {
  TForm* form = NewForm();
  auto* w = new TLogWinControl(form);
  w->SetParent(form);
  w->SetCaption("Keep me");
  w->SetBounds(5, 6, 70, 20);
  form->Show();
  HWND first = w->Handle();
  // The old window is destroyed and a new one made; the checks require the caption, bounds and
  // visibility to carry over to the new handle.
  w->RecreateWnd();
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(w->HandleAllocated());
  EXPECT_NE(w->Handle(), first);
  EXPECT_EQ(GetWindowText(w->Handle()), "Keep me");
  // The bounds (5, 6, 70, 20) give Right = 5 + 70 = 75 and Bottom = 6 + 20 = 26.
  EXPECT_EQ(w->BoundsRect(), (TRect{5, 6, 75, 26}));
  EXPECT_TRUE(IsWindowVisible(w->Handle()));
}

TEST_F(WindowManagerTest, MaximizingAsksTheWindowWhereAndHowLarge) {
  // Each case answers WM_GETMINMAXINFO (or leaves the proposal) and expects
  // the maximized window at the answered place with the answered size,
  // kept within the tracking limits.
  struct Case {
    const char* name;
    // answer edits the proposed TMinMaxInfo in place; expected computes the maximized rectangle
    // from the first proposal, before any edit.
    std::function<void(TMinMaxInfo&)> answer;
    std::function<TRect(const TMinMaxInfo&)> expected;
  };
  const Case cases[] = {
      {"proposal kept", [](TMinMaxInfo&) {},
       [](const TMinMaxInfo& p) {
         return Bounds(p.ptMaxPosition.x, p.ptMaxPosition.y, p.ptMaxSize.x, p.ptMaxSize.y);
       }},
      {"place and size answered",
       [](TMinMaxInfo& i) {
         i.ptMaxPosition = {50, 30};
         i.ptMaxSize = {300, 200};
       },
       [](const TMinMaxInfo&) { return TRect{50, 30, 350, 230}; }},
      {"size above the largest tracking size",
       [](TMinMaxInfo& i) {
         i.ptMaxPosition = {0, 0};
         i.ptMaxSize = {900, 700};
         // A 900 x 700 size is capped at the largest tracking size of 500 x 400, so the window
         // ends at (0, 0)-(500, 400).
         i.ptMaxTrackSize = {500, 400};
       },
       [](const TMinMaxInfo&) { return TRect{0, 0, 500, 400}; }},
      {"size below the smallest tracking size",
       [](TMinMaxInfo& i) {
         i.ptMaxPosition = {10, 10};
         i.ptMaxSize = {20, 20};
         // A 20 x 20 size is raised to the smallest tracking size of 150 x 90, so from (10, 10)
         // the window reaches (160, 100).
         i.ptMinTrackSize = {150, 90};
       },
       [](const TMinMaxInfo&) { return TRect{10, 10, 160, 100}; }},
  };
  for (const Case& c : cases) {
    // &c - cases is the index of the case, so the forms are named Max0, Max1 and so on.
    TForm* form = NewForm(std::string("Max") + std::to_string(&c - cases));
    const TRect normal = form->BoundsRect();
    TMinMaxInfo proposal;
    int asked = 0;
    AddWindowHook(form->Handle(), TWindowHook([&](TMessage& m) {
      if (m.Msg != WM_GETMINMAXINFO) return false;
      auto* info = reinterpret_cast<TMinMaxInfo*>(m.LParam);
      // Only the first query's proposal is saved, before answer edits it, because expected is
      // computed from it.
      if (asked++ == 0) proposal = *info;
      c.answer(*info);
      // Returning true ends the hook chain for this message.
      return true;
    }));
    ShowWindow(form->Handle(), SW_MAXIMIZE);
    EXPECT_GE(asked, 1) << c.name;
    EXPECT_TRUE(IsZoomed(form->Handle())) << c.name;
    TRect r;
    ASSERT_TRUE(GetWindowRect(form->Handle(), r));
    EXPECT_EQ(r, c.expected(proposal)) << c.name;
    // Restoring brings back the bounds from before.
    ShowWindow(form->Handle(), SW_RESTORE);
    ASSERT_TRUE(GetWindowRect(form->Handle(), r));
    EXPECT_EQ(r, normal) << c.name;
  }
}

TEST_F(WindowManagerTest, ScrollingPartOfAClientAreaMovesPixelsAndInvalidatesWhatItUncovers) {
  TForm* form = NewForm();
  form->SetClientWidth(300);
  form->SetClientHeight(200);
  form->Show();
  input::Settle();
  HWND h = form->Handle();
  TRect outer;
  GetWindowRect(h, outer);
  // The window surface starts at the outer window rectangle, so a client point converted to screen
  // and offset by outer's top-left indexes the surface.
  auto pixel = [&](int32_t x, int32_t y) {
    TPoint p = form->ClientToScreen({x, y});
    return PixelToRGB(GetWindowSurface(h)->Pixel(p.X - outer.Left, p.Y - outer.Top));
  };
  HDC dc = GetDC(h);
  {
    TDCCanvas canvas(dc);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect({20, 20, 30, 30});
    canvas.FillRect({150, 20, 160, 30});  // outside the scrolled rectangle
  }
  ReleaseDC(h, dc);
  // All invalid area is cleared and then only (5, 5)-(10, 10) is marked, so the update region
  // afterwards comes from that square and the scroll alone.
  ValidateRect(h, nullptr);
  TRect pending{5, 5, 10, 10};
  InvalidateRect(h, &pending, false);
  TRect area{0, 0, 100, 60};
  TRegion uncovered;
  TRect box;
  // The 100 x 60 area moves 30 to the right, clipped to itself. The strip x 0 to 30 is uncovered,
  // and the pending square moves to x 35 to 40. Together they bound (0, 0)-(40, 60) but do not
  // form one rectangle.
  int kind = ScrollWindowEx(h, 30, 0, &area, &area, &uncovered, &box, SW_INVALIDATE);
  // The strip uncovered, and the pending part's new place (its pixels are not worth moving).
  EXPECT_EQ(kind, COMPLEXREGION);
  EXPECT_EQ(box, (TRect{0, 0, 40, 60}));
  EXPECT_TRUE(uncovered.Contains(0, 59));
  EXPECT_TRUE(uncovered.Contains(36, 6));
  // (36, 6) lies in the moved pending square; (36, 20) lies neither in the strip nor in the
  // square.
  EXPECT_FALSE(uncovered.Contains(36, 20));
  EXPECT_EQ(pixel(55, 25), ColorToRGB(clRed));   // moved
  EXPECT_EQ(pixel(155, 25), ColorToRGB(clRed));  // untouched
  EXPECT_NE(pixel(105, 25), ColorToRGB(clRed));  // nothing spills out of the rectangle
  // The uncovered strip and the pending part, moved along, wait for painting.
  TRect update;
  ASSERT_TRUE(GetUpdateRect(h, update));
  EXPECT_EQ(update, (TRect{0, 0, 40, 60}));
  // Scrolling by nothing uncovers nothing; a stale window is an error.
  ValidateRect(h, nullptr);
  // A shift of 0 in both directions uncovers nothing and leaves no update.
  EXPECT_EQ(ScrollWindowEx(h, 0, 0, &area, nullptr, nullptr, nullptr, SW_INVALIDATE), NULLREGION);
  EXPECT_FALSE(GetUpdateRect(h, update));
  // An unknown handle gives ERROR_REGION.
  EXPECT_EQ(ScrollWindowEx(HWND(999999), 5, 0, nullptr, nullptr, nullptr, nullptr, 0), ERROR_REGION);
}
