// The window manager's move and size loops, driven by injected mouse and key
// input queued before the loop runs: the message order, the tracking limits
// of child windows, Esc putting the window back, and a loop that ends when
// the injected input is used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/backends/Backend.h"
#include "platform/core/Clock.h"

using namespace plat;
using namespace uitest;

namespace {

// A top-level window holding one sizable child whose messages are logged.
class SizeMoveLoopTest : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    TCreateWindowParams top;
    top.ClassName = "LoopTop";
    top.Style = WS_VISIBLE;
    top.X = 100;
    top.Y = 100;
    top.Width = 400;
    top.Height = 300;
    top.Proc = TWndMethod([this](TMessage& m) { m.Result = DefWindowProc(fTop, m.Msg, m.WParam, m.LParam); });
    top.HandleOut = &fTop;
    CreateWindowHandle(top);
    TCreateWindowParams child;
    child.ClassName = "LoopChild";
    child.Style = WS_CHILD | WS_VISIBLE | WS_THICKFRAME;
    child.X = 50;
    child.Y = 40;
    child.Width = 100;
    child.Height = 80;
    child.Parent = fTop;
    child.Proc = TWndMethod([this](TMessage& m) { ChildProc(m); });
    child.HandleOut = &fChild;
    CreateWindowHandle(child);
    fLog.clear();
  }
  void TearDown() override {
    DestroyWindow(fTop);
    UiTest::TearDown();
  }

  void ChildProc(TMessage& m) {
    switch (m.Msg) {
      case WM_ENTERSIZEMOVE: fLog.push_back("enter"); break;
      case WM_EXITSIZEMOVE: fLog.push_back("exit"); break;
      case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<TWindowPos*>(m.LParam);
        fLog.push_back("changing " + std::to_string(pos->x) + "," + std::to_string(pos->y) + " " +
                       std::to_string(pos->cx) + "x" + std::to_string(pos->cy));
        break;
      }
      case WM_MOVE: fLog.push_back("move"); break;
      case WM_SIZE: fLog.push_back("size"); break;
      case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<TMinMaxInfo*>(m.LParam);
        info->ptMinTrackSize = {60, 50};
        info->ptMaxTrackSize = {150, 120};
        break;
      }
    }
    m.Result = DefWindowProc(fChild, m.Msg, m.WParam, m.LParam);
  }

  TRect ChildBounds() {
    TRect r;
    GetWindowBounds(fChild, r);
    return r;
  }
  // Queues a press at `from`, moves through `path` and (unless `release` is
  // false) a release at the last point, then lets the program handle it all.
  void Drag(TPoint from, const std::vector<TPoint>& path, bool release = true, bool escapeFirst = false) {
    fClock.Clock().Advance(1000);  // never the second click of a double click
    TBackendSink& sink = WindowManagerSink();
    sink.MouseMove(from.X, from.Y);
    sink.MouseButton(bbLeft, true, from.X, from.Y);
    for (TPoint p : path) sink.MouseMove(p.X, p.Y);
    if (escapeFirst) sink.Key(VK_ESCAPE, true, "");
    TPoint last = path.empty() ? from : path.back();
    if (release) sink.MouseButton(bbLeft, false, last.X, last.Y);
    input::Settle();
    if (escapeFirst) input::KeyUp(VK_ESCAPE);
  }

  TVirtualClockScope fClock;
  HWND fTop = 0;
  HWND fChild = 0;
  TLog fLog;
};

}  // namespace

TEST_F(SizeMoveLoopTest, MoveLoopFollowsTheMouseBetweenEnterAndExit) {
  // The move loop starts from a press (the control sends the command from its press).
  const TRect start = ChildBounds();
  TPoint o = ClientToScreen(fChild, {10, 10});
  AddWindowHook(fChild, TWindowHook([&](TMessage& m) {
                  if (m.Msg == WM_LBUTTONDOWN) {
                    SendMessage(fChild, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
                    return true;
                  }
                  return false;
                }));
  Drag(o, {{o.X + 5, o.Y + 3}, {o.X + 20, o.Y - 10}});
  EXPECT_EQ(ChildBounds(), Bounds(start.Left + 20, start.Top - 10, 100, 80));
  ASSERT_GE(fLog.size(), 4u);
  EXPECT_EQ(fLog.front(), "enter");
  EXPECT_EQ(fLog.back(), "exit");
  EXPECT_EQ(fLog[1], "changing 55,43 100x80");
  EXPECT_EQ(std::count(fLog.begin(), fLog.end(), "move"), 2);
  EXPECT_EQ(std::count(fLog.begin(), fLog.end(), "size"), 0);
  EXPECT_EQ(GetCapture(), HWND(0));
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0) << "the release reached the key table";
}

TEST_F(SizeMoveLoopTest, SizeLoopOnAFrameZoneKeepsTheTrackingLimits) {
  struct Case {
    const char* what;
    TPoint grab;  // window coordinates of the press
    TPoint by;    // mouse travel
    TRect expected;
  };
  const Case cases[] = {
      {"right edge, wider than the maximum", {98, 40}, {200, 0}, Bounds(50, 40, 150, 80)},
      {"right edge, narrower than the minimum", {98, 40}, {-90, 0}, Bounds(50, 40, 60, 80)},
      {"left edge keeps the right edge", {1, 40}, {-30, 0}, Bounds(20, 40, 130, 80)},
      {"top-left corner beyond the minimum", {1, 1}, {70, 70}, Bounds(90, 70, 60, 50)},
      {"bottom edge", {50, 78}, {0, 25}, Bounds(50, 40, 100, 105)},
  };
  for (const Case& c : cases) {
    SetWindowPos(fChild, 0, 50, 40, 100, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    fLog.clear();
    TRect outer;
    GetWindowRect(fChild, outer);
    TPoint from{outer.Left + c.grab.X, outer.Top + c.grab.Y};
    Drag(from, {{from.X + c.by.X / 2, from.Y + c.by.Y / 2}, {from.X + c.by.X, from.Y + c.by.Y}});
    EXPECT_EQ(ChildBounds(), c.expected) << c.what;
    ASSERT_FALSE(fLog.empty()) << c.what;
    EXPECT_EQ(fLog.front(), "enter") << c.what;
    EXPECT_EQ(fLog.back(), "exit") << c.what;
  }
}

TEST_F(SizeMoveLoopTest, EscapePutsTheWindowBackAndUsedUpInputEndsTheLoop) {
  TRect outer;
  GetWindowRect(fChild, outer);
  TPoint from{outer.Right - 2, outer.Top + 40};
  Drag(from, {{from.X + 30, from.Y}}, /*release=*/false, /*escapeFirst=*/true);
  EXPECT_EQ(ChildBounds(), Bounds(50, 40, 100, 80));
  ASSERT_FALSE(fLog.empty());
  EXPECT_EQ(fLog.back(), "exit");
  input::MouseUp();

  // Headless, a press whose release never comes: the loop ends where the
  // injected input ends instead of waiting forever.
  fLog.clear();
  Drag(from, {{from.X + 20, from.Y}}, /*release=*/false);
  EXPECT_EQ(ChildBounds(), Bounds(50, 40, 120, 80));
  ASSERT_FALSE(fLog.empty());
  EXPECT_EQ(fLog.back(), "exit");
  EXPECT_EQ(GetCapture(), HWND(0));
  input::MouseUp();
}
