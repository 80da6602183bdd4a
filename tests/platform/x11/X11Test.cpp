// The X11 back end under a real X server (Xvfb from scripts/run-tests, its
// display in KIV_TEST_DISPLAY): forms as X windows, real X input through
// XTest compared with the same input injected headless, the pixels on the
// screen against the form's surface, window-manager requests (close, move,
// resize), hints, cursors, the clipboard selection and questions the person
// answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "X11TestDisplay.h"
#include "platform/backends/Headless.h"
#include "platform/backends/X11Backend.h"
#include "platform/core/Clipboard.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Png.h"
#include "platform/stdctrls/OpenDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Automation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowManager.h"

using namespace plat;
using x11test::TTestDisplay;
using Log = std::vector<std::string>;

namespace {

// Formats like the ui support Join: entries are separated by ", " and an empty log gives an empty
// string.
std::string Join(const Log& log) {
  std::string out;
  for (size_t i = 0; i < log.size(); ++i) out += (i ? ", " : "") + log[i];
  return out;
}

// A button-like window control: clicks, focus and keys.
class TProbeButton : public TCustomControl {
  KIV_CLASS(TProbeButton, TCustomControl)
public:
  explicit TProbeButton(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 100, 30);
    SetTabStop(true);
    // These styles are added to the inherited set so presses produce Click, keep the mouse and can
    // form double clicks; the mouse tests below depend on all three.
    SetControlStyle(ControlStyle() + TControlStyle{csClickEvents, csCaptureMouse, csDoubleClicks});
  }
  Log* Out = nullptr;
  TColor Fill = clSilver;

protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    // The button is logged as its number (0 for the left button in the expected strings), followed
    // by the control's own coordinates.
    if (Out) Out->push_back(Name() + " down " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y) +
                            (shift.Contains(ssDouble) ? " double" : ""));
    TCustomControl::MouseDown(button, shift, x, y);
  }
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override {
    if (Out) Out->push_back(Name() + " up " + std::to_string(x) + "," + std::to_string(y));
    TCustomControl::MouseUp(button, shift, x, y);
  }
  void Click() override {
    if (Out) Out->push_back(Name() + " click");
    TCustomControl::Click();
  }
  void DblClick() override {
    if (Out) Out->push_back(Name() + " dblclick");
    TCustomControl::DblClick();
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(Fill);
    Canvas()->FillRect(ClientRect());
    Canvas()->TextOut(4, 4, Caption());
  }
  // Crossing, focus and wheel messages are logged here by message number, and every message then
  // goes on unchanged to the inherited WndProc.
  void WndProc(TMessage& m) override {
    if (Out) {
      if (m.Msg == CM_ENTER) Out->push_back(Name() + " enter");
      if (m.Msg == CM_EXIT) Out->push_back(Name() + " exit");
      if (m.Msg == CM_MOUSEENTER) Out->push_back(Name() + " mouseenter");
      if (m.Msg == CM_MOUSELEAVE) Out->push_back(Name() + " mouseleave");
      // The wheel delta is the signed high word of WParam: 120 per notch up and -120 per notch
      // down in the wheel test.
      if (m.Msg == WM_MOUSEWHEEL) Out->push_back(Name() + " wheel " + std::to_string(static_cast<int16_t>(HIWORD(m.WParam))));
      // Moves are logged only while LogMoves is set, which keeps the many pointer moves out of
      // other tests' logs.
      if (m.Msg == WM_MOUSEMOVE && LogMoves)
        Out->push_back(Name() + " move " + std::to_string(GET_X_LPARAM(m.LParam)) + "," + std::to_string(GET_Y_LPARAM(m.LParam)));
    }
    TCustomControl::WndProc(m);
  }

public:
  // This flag is public so the capture test can turn move logging on and off.
  bool LogMoves = false;
};
KIV_IMPLEMENT_CLASS(TProbeButton)

// A one-line edit: keeps what is typed and logs keys.
class TProbeEdit : public TCustomControl {
  KIV_CLASS(TProbeEdit, TCustomControl)
public:
  explicit TProbeEdit(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 150, 24);
    SetTabStop(true);
    SetColor(clWindow);
  }
  Log* Out = nullptr;
  std::string Text;

protected:
  void KeyDown(uint16_t& key, TShiftState shift) override {
    // A held Shift adds " shift", so the shifted key cases log differently from the plain ones.
    if (Out) Out->push_back(Name() + " keydown " + std::to_string(key) + (shift.Contains(ssShift) ? " shift" : ""));
    TCustomControl::KeyDown(key, shift);
  }
  void KeyPress(char32_t& key) override {
    if (Out) Out->push_back(Name() + " char " + std::to_string(static_cast<uint32_t>(key)));
    // Characters below 0x20, such as the 1 from Ctrl+A, are logged but never added to Text.
    if (key >= 0x20) {
      // As UTF-8.
      char32_t c = key;
      // UTF-8 is written out by hand, up to three bytes. The eacute key gives 0xE9, which is below
      // 0x800, so it becomes 0xC0 | (0xE9 >> 6) = 0xC3 followed by 0x80 | (0xE9 & 0x3F) = 0xA9,
      // the bytes the input method test expects.
      if (c < 0x80) {
        Text += static_cast<char>(c);
      } else if (c < 0x800) {
        Text += static_cast<char>(0xC0 | (c >> 6));
        Text += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        Text += static_cast<char>(0xE0 | (c >> 12));
        Text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (c & 0x3F));
      }
      Invalidate();
    }
    TCustomControl::KeyPress(key);
  }
  void KeyUp(uint16_t& key, TShiftState shift) override {
    if (Out) Out->push_back(Name() + " keyup " + std::to_string(key));
    TCustomControl::KeyUp(key, shift);
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(clWindow);
    Canvas()->FillRect(ClientRect());
    Canvas()->TextOut(2, 4, Text);
  }
  void WndProc(TMessage& m) override {
    if (Out && m.Msg == CM_ENTER) Out->push_back(Name() + " enter");
    if (Out && m.Msg == CM_EXIT) Out->push_back(Name() + " exit");
    // WM_GETDLGCODE is answered here without the inherited handling, asking for characters and
    // arrow keys; Tab is not asked for, and the scenario relies on Tab moving focus to Edit2.
    if (m.Msg == WM_GETDLGCODE) {
      m.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
      return;
    }
    TCustomControl::WndProc(m);
  }
};
KIV_IMPLEMENT_CLASS(TProbeEdit)

// A form that logs the window manager's size and move messages.
class TProbeForm : public TForm {
  KIV_CLASS(TProbeForm, TForm)
public:
  explicit TProbeForm(TComponent* owner) : TForm(owner) {}
  Log* Out = nullptr;

protected:
  void WndProc(TMessage& m) override {
    // WM_SIZE packs the client width in the low word and the height in the high word, read
    // unsigned; WM_MOVE packs the client origin, read signed so positions off the left or top of
    // the screen stay negative.
    if (Out && m.Msg == WM_SIZE)
      Out->push_back("size " + std::to_string(LOWORD(static_cast<uintptr_t>(m.LParam))) + "x" +
                     std::to_string(HIWORD(static_cast<uintptr_t>(m.LParam))));
    if (Out && m.Msg == WM_MOVE)
      Out->push_back("move " + std::to_string(GET_X_LPARAM(m.LParam)) + "," + std::to_string(GET_Y_LPARAM(m.LParam)));
    TForm::WndProc(m);
  }
};
KIV_IMPLEMENT_CLASS(TProbeForm)

class X11Test : public ::testing::Test {
protected:
  void SetUp() override {
    const char* display = std::getenv("KIV_TEST_DISPLAY");
    // GTEST_SKIP returns from SetUp, so fX stays null and TearDown stops after freeing the forms.
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "No X display for the X11 tests: KIV_TEST_DISPLAY is not set "
                      "(scripts/run-tests starts Xvfb and sets it when Xvfb is installed)";
    fDisplayName = display;
    std::string error;
    fX = TTestDisplay::Open(fDisplayName, error);
    if (!fX) GTEST_SKIP() << "No X display for the X11 tests: " << error;
    Automation().Reset();
    // The script is forced on for every test here; the question tests turn it off themselves, and
    // TearDown turns it off again.
    ForceScript(true);
    Application->ResetTerminated();
    fX->MoveTo(1270, 1010);  // away from every window
    UseX11();
  }

  void TearDown() override {
    // The forms are freed while the X11 back end is still installed; only afterwards is the
    // headless back end put back, so later tests do not use the X server.
    for (auto it = fForms.rbegin(); it != fForms.rend(); ++it) delete *it;
    fForms.clear();
    if (!fX) return;
    Application->ProcessMessages();
    ReleaseCapture();
    ForceScript(false);
    Automation().Reset();
    // Caps Lock is a state of the X server that outlives the test, so leaving it on would change
    // the letters the next test types.
    if (fX->CapsLockOn()) fX->Tap("Caps_Lock");
    SetBackend(std::make_unique<THeadlessBackend>());
    // fBackend pointed into the back end that was just replaced, so it is cleared along with it.
    fBackend = nullptr;
  }

  void UseX11(TX11Options options = {}) {
    options.Display = fDisplayName;
    // xfAuto becomes the platform's own frame because no window manager is running; a test that
    // wants the window manager's frame has to pass it.
    if (options.Frames == xfAuto) options.Frames = xfPlatform;  // no window manager runs under the tests
    auto backend = std::make_unique<TX11Backend>(options);
    // The raw pointer is taken before ownership moves into SetBackend, and it stays valid only
    // until the next SetBackend call.
    fBackend = backend.get();
    SetBackend(std::move(backend));
  }

  void UseHeadless() {
    fBackend = nullptr;
    SetBackend(std::make_unique<THeadlessBackend>());
  }

  // Lets the program handle everything the display has for it.
  void Settle() {
    // Each round flushes the test's connection and the back end, then handles the queue, the idle
    // step and the queue again; three rounds let work that one round sends to the server come back
    // as events and be handled.
    for (int i = 0; i < 3; ++i) {
      fX->Sync();
      if (fBackend) fBackend->Sync();
      Application->ProcessMessages();
      Application->DoIdle();
      Application->ProcessMessages();
    }
  }

  // Settles until `done` holds; false after `ms` milliseconds.
  bool SettleUntil(const std::function<bool()>& done, int ms = 4000) {
    // The steady clock keeps the deadline from following changes to wall time; done is tried after
    // a Settle, so even ms 0 checks it once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      Settle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // F lets a test create a TForm subclass such as TProbeForm. Names come from the list size, so
  // they start again at Form1 after a test clears fForms.
  template <class F = TForm>
  F* NewForm(const std::string& caption, TRect bounds = Bounds(100, 100, 400, 300)) {
    auto* form = new F(nullptr);
    form->SetName("Form" + std::to_string(fForms.size() + 1));
    form->SetCaption(caption);
    // Bounds is given as a rectangle, while SetBounds takes left, top, width and height.
    form->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    fForms.push_back(form);
    return form;
  }

  // With the headless back end there is no X window, so this gives 0.
  uint64_t XidOf(TCustomForm* form) { return fBackend ? fBackend->NativeWindow(form->Handle()) : 0; }

  // Shows the form and waits until the X server shows it.
  uint64_t ShowAndWait(TCustomForm* form) {
    form->Show();
    uint64_t xid = XidOf(form);
    EXPECT_NE(xid, 0u);
    // MapState 2 is the viewable state, and 0 is used elsewhere for unmapped; the extra Settle
    // afterwards lets the first paint reach the window.
    EXPECT_TRUE(SettleUntil([&] { return fX->MapState(xid) == 2; })) << "the form's window was not mapped";
    Settle();
    return xid;
  }

  // The part of the form's surface the X window shows.
  TSurface ShownSurface(TCustomForm* form) {
    TSurface* surface = GetWindowSurface(form->Handle());
    // The insets are the parts of the form's own frame that the X window does not show, all zero
    // with the platform frame. With insets 4, 23, 4, 4, for example, a 400 x 300 surface gives a
    // 392 x 273 part copied from (4, 23).
    TRect d = fBackend->DecorationInsets(form->Handle());
    TSurface part(surface->Width() - d.Left - d.Right, surface->Height() - d.Top - d.Bottom, 0);
    part.CopyFrom(*surface, {d.Left, d.Top, surface->Width() - d.Right, surface->Height() - d.Bottom}, 0, 0);
    return part;
  }

  // Where on the screen the pixels of the window's surface point are.
  int CountDifferences(const TSurface& a, const TSurface& b) {
    // Different sizes give -1, so a mismatch never passes as 0; bits outside kPixelMask are
    // ignored in the comparison.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int n = 0;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if ((a.Pixel(x, y) & kPixelMask) != (b.Pixel(x, y) & kPixelMask)) ++n;
    return n;
  }

  std::string fDisplayName;
  std::unique_ptr<TTestDisplay> fX;
  TX11Backend* fBackend = nullptr;
  std::vector<TCustomForm*> fForms;
};

// -- The same input headless and through the X server -----------------------

// How the scenario plays the person's input.
struct Player {
  // Each member plays one kind of input, so RunScenario runs unchanged both headless and on the X
  // server.
  std::function<void(TPoint)> Click;
  std::function<void(const std::string&)> Type;
  std::function<void()> Tab;
  std::function<void()> Settle;
};

struct ScenarioResult {
  // This holds every line the three probes logged during the scenario, in order.
  Log Events;
  std::string Text1, Text2;
  std::string Focused;
};

// A button and two edits are built and the form is shown through show. The scenario then clicks
// the button, clicks into Edit1, types, tabs and types again. The logs are attached only after
// showing, so showing and first focus are not part of the comparison.
ScenarioResult RunScenario(TForm* form, Player& play, const std::function<void()>& show) {
  ScenarioResult result;
  auto* button = new TProbeButton(form);
  button->SetName("Button");
  button->SetParent(form);
  button->SetBounds(20, 20, 100, 30);
  auto* edit1 = new TProbeEdit(form);
  edit1->SetName("Edit1");
  edit1->SetParent(form);
  edit1->SetBounds(20, 70, 150, 24);
  auto* edit2 = new TProbeEdit(form);
  edit2->SetName("Edit2");
  edit2->SetParent(form);
  edit2->SetBounds(20, 110, 150, 24);
  show();
  button->Out = edit1->Out = edit2->Out = &result.Events;
  // ScreenPoint of the button alone is its centre: the expected log has 50,15 for the 100 x 30
  // button.
  play.Click(input::ScreenPoint(button));
  play.Click(input::ScreenPoint(edit1, 10, 10));
  play.Type("Hi, X!");
  play.Tab();
  play.Type("ok");
  play.Settle();
  // The probes outlive this call while the log lives in result, so they are detached before
  // returning.
  button->Out = edit1->Out = edit2->Out = nullptr;
  result.Text1 = edit1->Text;
  result.Text2 = edit2->Text;
  // The name is empty when no control is active.
  result.Focused = Screen->ActiveControl() ? Screen->ActiveControl()->Name() : "";
  return result;
}

TEST_F(X11Test, RealInputGivesTheSameEventsAsInjectedInput) {
  // Headless, with input injected through the window manager's sink.
  UseHeadless();
  Player headless{[](TPoint p) { input::Click(p.X, p.Y); }, [](const std::string& s) { input::TypeText(s); },
                  [] { input::PressKey(VK_TAB); }, [] { input::Settle(); }};
  TForm* a = NewForm("Injected");
  ScenarioResult injected = RunScenario(a, headless, [&] { a->Show(); input::Settle(); });
  // The headless form is deleted and the list cleared so TearDown does not free it a second time.
  delete a;
  fForms.clear();
  input::MoveTo(1270, 1010);

  // Under X, with the same input played on the X server.
  UseX11();
  // Each step is followed by a Settle, so the program has handled one X event before the next one
  // arrives.
  Player real{[&](TPoint p) {
                fX->MoveTo(p.X, p.Y);
                Settle();
                fX->Button(1, true);
                Settle();
                fX->Button(1, false);
                Settle();
              },
              [&](const std::string& s) { fX->TypeText(s); Settle(); },
              [&] { fX->Tap("Tab"); Settle(); }, [&] { Settle(); }};
  TForm* b = NewForm("Real");
  ScenarioResult x = RunScenario(b, real, [&] { ShowAndWait(b); });

  EXPECT_EQ(injected.Text1, "Hi, X!");
  EXPECT_EQ(injected.Text2, "ok");
  EXPECT_EQ(injected.Focused, "Edit2");
  // The expected order puts click before up: the click arrives before the probe's MouseUp override
  // has run.
  EXPECT_NE(Join(injected.Events).find("Button down 0 50,15, Button click, Button up 50,15"), std::string::npos)
      << Join(injected.Events);
  // The whole event sequence, not only its outcome, must match the headless run.
  EXPECT_EQ(Join(x.Events), Join(injected.Events));
  EXPECT_EQ(x.Text1, injected.Text1);
  EXPECT_EQ(x.Text2, injected.Text2);
  EXPECT_EQ(x.Focused, injected.Focused);
}

// -- Windows and pixels -----------------------------------------------------

TEST_F(X11Test, TheWindowShowsTheFormsSurfacePixelForPixel) {
  // There are four runs: shared-memory and plain image transfer, each with the platform's own
  // frame and with the window manager's frame.
  for (bool shm : {true, false}) {
    for (TX11Frames frames : {xfPlatform, xfWindowManager}) {
      SCOPED_TRACE(std::string(shm ? "shared memory" : "plain requests") +
                   (frames == xfPlatform ? ", platform frame" : ", window manager's frame"));
      TX11Options options;
      options.SharedMemory = shm;
      options.Frames = frames;
      UseX11(options);
      TForm* form = NewForm("Pixels");
      // The main menu lets the window-manager-frame case check that the menu bar stays inside the
      // X window.
      auto* menu = new TMainMenu(form);
      auto* item = new TMenuItem(form);
      item->SetCaption("&File");
      menu->Items()->Add(item);
      form->SetMenu(menu);
      auto* button = new TProbeButton(form);
      button->SetParent(form);
      button->SetBounds(30, 40, 120, 40);
      button->SetCaption("Pixels");
      button->Fill = clTeal;
      uint64_t xid = ShowAndWait(form);
      if (!shm) {
        // Only the request to go without shared memory is checked.
        EXPECT_FALSE(fBackend->UsesSharedMemory());
      }
      TRect d = fBackend->DecorationInsets(form->Handle());
      if (frames == xfPlatform) {
        EXPECT_EQ(d.Left + d.Top + d.Right + d.Bottom, 0);
      } else {
        // The caption and border go; the menu bar stays in the window.
        TRect in = GetNonClientInsets(form->Handle());
        EXPECT_EQ(d.Left, in.Left);
        // With the window manager's frame, only the caption part of the top inset is cut off: the
        // non-client top minus the menu height, because the menu bar is drawn in the window.
        EXPECT_EQ(d.Top, in.Top - GetSystemMetrics(SM_CYMENU));
      }
      TRect geometry = fX->Geometry(xid);
      // The X window sits at the form's position moved in by the insets, and is narrower by the
      // left and right insets.
      EXPECT_EQ(geometry.Left, form->Left() + d.Left);
      EXPECT_EQ(geometry.Top, form->Top() + d.Top);
      EXPECT_EQ(geometry.Width(), form->Width() - d.Left - d.Right);
      EXPECT_EQ(CountDifferences(fX->Image(xid), ShownSurface(form)), 0);

      // A partial repaint reaches the screen where it was made.
      button->Fill = clMaroon;
      button->Invalidate();
      Settle();
      EXPECT_EQ(CountDifferences(fX->Image(xid), ShownSurface(form)), 0);

      // Exposed parts are shown again from the surface.
      fX->Scribble(xid);
      EXPECT_TRUE(SettleUntil([&] { return CountDifferences(fX->Image(xid), ShownSurface(form)) == 0; }));
      delete form;
      fForms.clear();
    }
  }
}

TEST_F(X11Test, TitleStylesAndHintsReachTheWindowManager) {
  // The options are an empty display name, which UseX11 replaces, a true flag and the window
  // manager's frame.
  UseX11({"", true, xfWindowManager});
  // The caption is non-ASCII UTF-8, so the title the server reports shows whether the bytes arrive
  // unchanged.
  TForm* main = NewForm("Main form \xC3\xA9");
  uint64_t mainX = ShowAndWait(main);
  EXPECT_EQ(fX->FindByTitle("Main form \xC3\xA9"), mainX);
  main->SetCaption("Renamed");
  Settle();
  EXPECT_EQ(fX->Utf8Property(mainX, "_NET_WM_NAME"), "Renamed");
  // The icon, its transparent half without alpha.
  TSurface picture(16, 16, 0x00FF0000), mask(16, 16, kPixelBlack);
  mask.Fill({0, 0, 8, 16}, kPixelWhite);
  TIcon icon;
  icon.SetImage(picture, &mask);
  main->SetIcon(&icon);
  Settle();
  std::vector<long> iconData = fX->CardinalProperty(mainX, "_NET_WM_ICON");
  // _NET_WM_ICON holds the width, the height and then one ARGB value per pixel, hence 2 + 256
  // entries.
  ASSERT_EQ(iconData.size(), 2u + 16 * 16);
  EXPECT_EQ(iconData[0], 16);
  EXPECT_EQ(iconData[1], 16);
  EXPECT_EQ(static_cast<uint32_t>(iconData[2]) >> 24, 0u);
  EXPECT_EQ(static_cast<uint32_t>(iconData[2 + 8]), 0xFFFF0000u);
  std::vector<std::string> protocols = fX->AtomNames(mainX, "WM_PROTOCOLS");
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), "WM_DELETE_WINDOW"), protocols.end());
  int w = 0, h = 0;
  // FixedSize is false for a sizeable form; for a fixed one it also reports the size, which must
  // equal the window's geometry.
  EXPECT_FALSE(fX->FixedSize(mainX, w, h)) << "a sizeable form can be resized";
  std::vector<long> motif = fX->CardinalProperty(mainX, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  // Field 2 of _MOTIF_WM_HINTS holds the decorations and bit 8 is the title bar; bsNone must leave
  // the field at 0.
  EXPECT_NE(motif[2] & 8, 0) << "a captioned form has a title bar";

  struct Case {
    TFormBorderStyle Border;
    const char* Type;
    bool Fixed;
    bool Decorated;
  } cases[] = {
      {bsSingle, "_NET_WM_WINDOW_TYPE_NORMAL", true, true},
      {bsDialog, "_NET_WM_WINDOW_TYPE_DIALOG", true, true},
      {bsToolWindow, "_NET_WM_WINDOW_TYPE_UTILITY", true, true},
      {bsSizeToolWin, "_NET_WM_WINDOW_TYPE_UTILITY", false, true},
      {bsNone, "_NET_WM_WINDOW_TYPE_NORMAL", true, false},
  };
  for (const Case& c : cases) {
    // The border style is traced by its numeric value.
    SCOPED_TRACE(std::to_string(c.Border));
    TForm* form = NewForm("Styled", Bounds(300, 200, 240, 160));
    form->SetBorderStyle(c.Border);
    uint64_t xid = ShowAndWait(form);
    std::vector<std::string> type = fX->AtomNames(xid, "_NET_WM_WINDOW_TYPE");
    ASSERT_EQ(type.size(), 1u);
    EXPECT_EQ(type[0], c.Type);
    EXPECT_EQ(fX->FixedSize(xid, w, h), c.Fixed);
    if (c.Fixed) {
      EXPECT_EQ(w, fX->Geometry(xid).Width());
      EXPECT_EQ(h, fX->Geometry(xid).Height());
    }
    motif = fX->CardinalProperty(xid, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[2] != 0, c.Decorated);
    EXPECT_EQ(CountDifferences(fX->Image(xid), ShownSurface(form)), 0);
  }

  // Stay on top.
  TForm* top = NewForm("On top", Bounds(500, 100, 200, 120));
  top->SetFormStyle(fsStayOnTop);
  uint64_t topX = ShowAndWait(top);
  std::vector<std::string> state = fX->AtomNames(topX, "_NET_WM_STATE");
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end());

  // Hidden and shown again.
  top->Hide();
  // Hiding unmaps the window (state 0), and showing maps it again (state 2).
  EXPECT_TRUE(SettleUntil([&] { return fX->MapState(topX) == 0; }));
  top->Show();
  EXPECT_TRUE(SettleUntil([&] { return fX->MapState(topX) == 2; }));
}

TEST_F(X11Test, TheCloseBoxRunsTheFormsClosePath) {
  TForm* form = NewForm("Closing");
  Log log;
  bool allow = false;
  // canClose follows allow, so the first close request is refused and the second accepted.
  form->SetOnCloseQuery([&](TObject*, bool& canClose) {
    log.push_back("closequery");
    canClose = allow;
  });
  form->SetOnClose([&](TObject*, TCloseAction& action) {
    log.push_back("close " + std::to_string(action));
  });
  uint64_t xid = ShowAndWait(form);
  fX->SendClose(xid);
  // The close request comes through the server, so the test waits for the first log line before
  // checking.
  EXPECT_TRUE(SettleUntil([&] { return !log.empty(); }));
  EXPECT_EQ(Join(log), "closequery");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(fX->MapState(xid), 2);

  allow = true;
  fX->SendClose(xid);
  EXPECT_TRUE(SettleUntil([&] { return log.size() == 3; }));
  // The second request runs the query again and then OnClose with the action caHide; the form is
  // hidden, not freed.
  EXPECT_EQ(Join(log), "closequery, closequery, close " + std::to_string(caHide));
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(SettleUntil([&] { return fX->MapState(xid) == 0; }));
}

TEST_F(X11Test, MovesAndResizesByTheWindowManagerArriveAsSizeAndMoveMessages) {
  for (TX11Frames frames : {xfPlatform, xfWindowManager}) {
    SCOPED_TRACE(frames == xfPlatform ? "platform frame" : "window manager's frame");
    UseX11({"", true, frames});
    auto* form = NewForm<TProbeForm>("Moving");
    auto* button = new TProbeButton(form);
    button->SetParent(form);
    // alClient makes the button fill the client area, so its width shows whether the new size
    // reached the alignment.
    button->SetAlign(alClient);
    int resizes = 0;
    form->SetOnResize([&](TObject*) { ++resizes; });
    uint64_t xid = ShowAndWait(form);
    TRect d = fBackend->DecorationInsets(form->Handle());
    TRect in = GetNonClientInsets(form->Handle());
    Log log;
    form->Out = &log;
    // The requested geometry belongs to the X window, while the form's bounds include the insets,
    // so the form ends up at 150 - d.Left and 320 + d.Left + d.Right wide.
    fX->MoveResize(xid, 150, 130, 320, 240);
    EXPECT_TRUE(SettleUntil([&] { return form->Left() == 150 - d.Left && form->Width() == 320 + d.Left + d.Right; }));
    form->Out = nullptr;
    EXPECT_EQ(form->Left(), 150 - d.Left);
    EXPECT_EQ(form->Top(), 130 - d.Top);
    EXPECT_EQ(form->Width(), 320 + d.Left + d.Right);
    EXPECT_EQ(form->Height(), 240 + d.Top + d.Bottom);
    int clientW = form->Width() - in.Left - in.Right, clientH = form->Height() - in.Top - in.Bottom;
    // The log must hold exactly one size and one move: the client size, and the client origin on
    // screen, both derived from the non-client insets.
    EXPECT_EQ(Join(log), "size " + std::to_string(clientW) + "x" + std::to_string(clientH) + ", move " +
                             std::to_string(form->Left() + in.Left) + "," + std::to_string(form->Top() + in.Top));
    EXPECT_GE(resizes, 1);
    EXPECT_EQ(button->Width(), clientW) << "the aligned control follows the new size";
    EXPECT_EQ(CountDifferences(fX->Image(xid), ShownSurface(form)), 0);

    // The program moving its form moves the window.
    form->SetBounds(200, 180, 300, 220);
    Settle();
    TRect g = fX->Geometry(xid);
    EXPECT_EQ(g.Left, 200 + d.Left);
    EXPECT_EQ(g.Top, 180 + d.Top);
    EXPECT_EQ(g.Width(), 300 - d.Left - d.Right);
    // The form keeps exactly the bounds it set; the answer to its own request does not move it
    // again.
    EXPECT_EQ(form->Left(), 200) << "its own change does not come back changed";
    delete form;
    fForms.clear();
  }
}

TEST_F(X11Test, MinimisingAndRestoringShowsAndHidesTheWindow) {
  TForm* form = NewForm("Minimised");
  uint64_t xid = ShowAndWait(form);
  // Minimizing unmaps the X window while the form reports wsMinimized; restoring maps it again.
  form->SetWindowState(wsMinimized);
  EXPECT_TRUE(SettleUntil([&] { return fX->MapState(xid) == 0; }));
  EXPECT_EQ(form->WindowState(), wsMinimized);
  form->SetWindowState(wsNormal);
  EXPECT_TRUE(SettleUntil([&] { return fX->MapState(xid) == 2; }));
  EXPECT_EQ(form->WindowState(), wsNormal);
}

// -- Mouse ------------------------------------------------------------------

TEST_F(X11Test, DoubleClicksWheelCaptureAndCrossings) {
  TForm* form = NewForm("Mouse");
  auto* button = new TProbeButton(form);
  button->SetName("B");
  button->SetParent(form);
  button->SetBounds(40, 40, 120, 40);
  Log log;
  ShowAndWait(form);
  button->Out = &log;
  // p is the button's centre, 60,20 in its own coordinates for a 120 x 40 button.
  TPoint p = input::ScreenPoint(button);

  // Entering and leaving, once per crossing.
  fX->MoveTo(p.X, p.Y);
  Settle();
  fX->MoveTo(p.X + 2, p.Y + 1);
  Settle();
  fX->MoveTo(1200, 900);  // over nothing of the program
  Settle();
  // The small move inside the button crosses nothing, so only one enter and one leave are logged.
  EXPECT_EQ(Join(log), "B mouseenter, B mouseleave");
  log.clear();

  // Two presses within the interval and the box make a double click; a
  // second press 3 pixels away does not.
  fX->Click(p.X, p.Y);
  fX->Click(p.X + 2, p.Y + 2);
  Settle();
  EXPECT_NE(Join(log).find("B down 0 62,22 double"), std::string::npos) << Join(log);
  EXPECT_NE(Join(log).find("B dblclick"), std::string::npos) << Join(log);
  log.clear();
  // Waiting longer than the double-click time keeps earlier presses from pairing with the next
  // one.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  fX->Click(p.X, p.Y);
  fX->Click(p.X + 3, p.Y);
  Settle();
  EXPECT_EQ(Join(log).find("double"), std::string::npos) << Join(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  fX->Click(p.X, p.Y);
  Settle();
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  fX->Click(p.X, p.Y);
  Settle();
  EXPECT_EQ(Join(log).find("double"), std::string::npos) << "presses further apart than the interval: " << Join(log);
  log.clear();

  // The wheel reaches the focused control, a notch as 120.
  button->SetFocus();
  fX->MoveTo(p.X, p.Y);
  // X buttons 4 and 5 are the wheel's up and down; each press and release pair is one notch.
  fX->Button(4, true);
  fX->Button(4, false);
  fX->Button(5, true);
  fX->Button(5, false);
  Settle();
  EXPECT_EQ(Join(log), "B wheel 120, B wheel -120");
  log.clear();

  // A press captures the mouse: the release far outside the form still
  // comes to the control, in its coordinates.
  fX->MoveTo(p.X, p.Y);
  fX->Button(1, true);
  fX->MoveTo(p.X + 600, p.Y + 500);
  fX->Button(1, false);
  Settle();
  // The release is 600,500 beyond the centre at 60,20, which gives 660,520 in the button's
  // coordinates.
  EXPECT_NE(Join(log).find("B up 660,520"), std::string::npos) << Join(log);
  log.clear();

  // Capture without a pressed button grabs the pointer.
  button->LogMoves = true;
  // With no button down, capture makes a move far outside the form reach the button: 700 + 60, 300
  // + 20 gives 760,320. After release, the next move is not logged.
  button->SetMouseCapture(true);
  Settle();
  fX->MoveTo(p.X + 700, p.Y + 300);
  Settle();
  button->SetMouseCapture(false);
  Settle();
  fX->MoveTo(p.X + 710, p.Y + 310);
  Settle();
  button->LogMoves = false;
  EXPECT_EQ(Join(log), "B move 760,320") << "moves reach the capturing control only while it captures";
}

TEST_F(X11Test, ADisabledWindowTakesNoInput) {
  TForm* form = NewForm("Disabled");
  auto* button = new TProbeButton(form);
  button->SetName("B");
  button->SetParent(form);
  button->SetBounds(40, 40, 120, 40);
  Log log;
  uint64_t xid = ShowAndWait(form);
  button->Out = &log;
  form->SetEnabled(false);
  Settle();
  // Once the form is disabled its X window no longer takes input, and a real click produces no log
  // at all.
  EXPECT_FALSE(fX->TakesInput(xid));
  TPoint p = input::ScreenPoint(button);
  fX->Click(p.X, p.Y);
  Settle();
  EXPECT_EQ(Join(log), "");
  form->SetEnabled(true);
  Settle();
  EXPECT_TRUE(fX->TakesInput(xid));
  fX->Click(p.X, p.Y);
  Settle();
  EXPECT_NE(Join(log).find("B click"), std::string::npos);
}

// -- Keyboard ---------------------------------------------------------------

TEST_F(X11Test, KeySymbolsBecomeTheClassicVirtualKeysAndCharacters) {
  // Each key as X reports it, against the same key injected headless.
  struct Case {
    // KeySym and Modifiers drive the X server; Key and Shift drive the headless injection of the
    // same key.
    const char* KeySym;
    std::vector<std::string> Modifiers;
    uint16_t Key;
    TShiftState Shift;
  } cases[] = {
      {"a", {}, 'A', {}},
      {"a", {"Shift_L"}, 'A', {ssShift}},
      {"a", {"Control_L"}, 'A', {ssCtrl}},
      {"7", {}, '7', {}},
      {"semicolon", {}, 0xBA, {}},
      {"slash", {"Shift_L"}, 0xBF, {ssShift}},
      {"F5", {}, VK_F5, {}},
      {"Home", {}, VK_HOME, {}},
      {"Delete", {}, VK_DELETE, {}},
      {"BackSpace", {}, VK_BACK, {}},
      {"Escape", {}, VK_ESCAPE, {}},
      {"Left", {}, VK_LEFT, {}},
      {"space", {}, VK_SPACE, {}},
  };
  // run builds a fresh form with one focused edit and logs each case on its own, returning one
  // joined log per case.
  auto run = [&](bool real) {
    std::vector<std::string> logs;
    TForm* form = NewForm("Keys");
    auto* edit = new TProbeEdit(form);
    edit->SetName("E");
    edit->SetParent(form);
    edit->SetBounds(20, 20, 200, 24);
    if (real) {
      ShowAndWait(form);
    } else {
      form->Show();
      input::Settle();
    }
    edit->SetFocus();
    for (const Case& c : cases) {
      Log log;
      edit->Out = &log;
      if (real) {
        fX->Tap(c.KeySym, c.Modifiers);
        Settle();
      } else {
        input::PressKey(c.Key, c.Shift);
      }
      edit->Out = nullptr;
      logs.push_back(Join(log));
    }
    delete form;
    fForms.clear();
    return logs;
  };
  // The headless run goes first and the X run second; each frees its own form, so the runs share
  // no controls.
  UseHeadless();
  std::vector<std::string> injected = run(false);
  UseX11();
  std::vector<std::string> real = run(true);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(real[i], injected[i]) << cases[i].KeySym;
  // The mapping itself, for a few.
  EXPECT_EQ(real[0], "E keydown 65, E char 97, E keyup 65");
  EXPECT_EQ(real[2], "E keydown 17, E keydown 65, E char 1, E keyup 65, E keyup 17");
  // The semicolon maps to key 0xBA (186) and types character 59.
  EXPECT_EQ(real[4], "E keydown 186, E char 59, E keyup 186");
  EXPECT_EQ(real[8], "E keydown 46, E keyup 46") << "Delete types nothing";
}

TEST_F(X11Test, KeypadKeysFollowNumLock) {
  TForm* form = NewForm("Keypad");
  auto* edit = new TProbeEdit(form);
  edit->SetName("E");
  edit->SetParent(form);
  ShowAndWait(form);
  edit->SetFocus();
  Settle();
  Log log;
  edit->Out = &log;
  // These first taps set up the Num Lock state, and their log lines are discarded.
  fX->Tap("KP_Add");
  fX->Tap("Num_Lock");
  Settle();
  log.clear();
  fX->Tap("KP_1");
  Settle();
  std::string on = Join(log);
  log.clear();
  fX->Tap("Num_Lock");
  Settle();
  log.clear();
  fX->Tap("KP_1");
  Settle();
  std::string off = Join(log);
  edit->Out = nullptr;
  // With Num Lock on, KP_1 is key 97 and types 49; with it off, KP_1 is key 35 and types nothing.
  EXPECT_EQ(on, "E keydown 97, E char 49, E keyup 97") << "VK_NUMPAD1 typing 1";
  EXPECT_EQ(off, "E keydown 35, E keyup 35") << "VK_END";
}

TEST_F(X11Test, LockKeysFeedTheKeyboardStateTable) {
  TForm* form = NewForm("Locks");
  auto* edit = new TProbeEdit(form);
  edit->SetParent(form);
  ShowAndWait(form);
  edit->SetFocus();
  Settle();
  // TearDown leaves the server's Caps Lock off, so the toggle bit starts at 0 here too.
  ASSERT_FALSE(fX->CapsLockOn());
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  fX->Tap("Caps_Lock");
  Settle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  fX->TypeText("b");
  Settle();
  // With Caps Lock on, typing b gives B.
  EXPECT_EQ(edit->Text, "B");
  fX->Tap("Caps_Lock");
  Settle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);

  // Switched while another program had the keyboard: the state comes with the focus.
  uint64_t other = fX->CreateWindow(800, 600, 100, 100);
  fX->Focus(other);
  Settle();
  fX->Tap("Caps_Lock");
  Settle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0) << "the program did not see the key";
  form->SetFocus();
  // When the form gets the focus back, the key-state table takes the lock state from the server.
  fBackend->ActivateWindow(form->Handle());
  EXPECT_TRUE(SettleUntil([&] { return (GetKeyState(VK_CAPITAL) & 1) == 1; }));
  // This last tap turns Caps Lock off again for later tests.
  fX->Tap("Caps_Lock");
  Settle();
  fX->DestroyWindow(other);
}

TEST_F(X11Test, ModifiersHeldWhenTheFocusLeavesAreReleased) {
  TForm* form = NewForm("Stuck keys");
  auto* edit = new TProbeEdit(form);
  edit->SetParent(form);
  ShowAndWait(form);
  edit->SetFocus();
  Settle();
  uint64_t other = fX->CreateWindow(800, 600, 100, 100);
  // Alt goes down while the form has the focus and is released only after the focus has moved, so
  // the program never sees the release and must clear Alt when it loses the focus.
  fX->Key("Alt_L", true);
  Settle();
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  fX->Focus(other);
  fX->Key("Alt_L", false);
  Settle();
  EXPECT_GE(GetKeyState(VK_MENU), 0) << "Alt stays down after the focus went to another program";
  fX->DestroyWindow(other);
}

TEST_F(X11Test, CharactersBeyondTheKeyboardComeFromTheInputMethod) {
  TForm* form = NewForm("Input method");
  auto* edit = new TProbeEdit(form);
  edit->SetParent(form);
  ShowAndWait(form);
  edit->SetFocus();
  Settle();
  // The symbol is bound to an unused key code, and 0 means no code was free; RestoreKey gives the
  // code back so later tests see the original mapping.
  unsigned code = fX->MapSpareKey("eacute");
  if (code == 0) GTEST_SKIP() << "no spare key code on this X server";
  Settle();
  fX->Sync();
  // The key code has a symbol now: press it by code through its symbol.
  fX->Tap("eacute");
  Settle();
  fX->RestoreKey(code);
  // The typed character arrives as 0xE9 and is stored as its two UTF-8 bytes.
  EXPECT_EQ(edit->Text, "\xC3\xA9");
}

// -- Cursors ----------------------------------------------------------------

TEST_F(X11Test, CursorsOfControlsAndRegisteredCursorsShowOverTheWindow) {
  TSurface probe;
  TPoint hot;
  if (!fX->CursorImage(probe, hot)) GTEST_SKIP() << "the X server cannot tell its cursor (no XFixes)";
  // The font cursor an I-beam should be, as this server draws it.
  uint64_t other = fX->CreateWindow(900, 700, 60, 60);
  // The reference cursors come from this server's own cursor font, so the comparison does not
  // depend on how a given server draws them.
  fX->DefineFontCursor(other, 152 /* XC_xterm */);
  fX->MoveTo(930, 730);
  TSurface xterm;
  fX->CursorImage(xterm, hot);
  fX->DefineFontCursor(other, 68 /* XC_left_ptr */);
  Settle();
  TSurface arrow;
  fX->CursorImage(arrow, hot);
  fX->DestroyWindow(other);
  // The two reference images must differ, or matching the I-beam would prove nothing.
  ASSERT_NE(CountDifferences(xterm, arrow), 0);

  TForm* form = NewForm("Cursors");
  auto* beam = new TProbeButton(form);
  beam->SetParent(form);
  beam->SetBounds(20, 20, 80, 40);
  beam->SetCursor(crIBeam);
  auto* custom = new TProbeButton(form);
  custom->SetParent(form);
  custom->SetBounds(120, 20, 80, 40);
  // A registered cursor: an 8 x 8 black square with a white centre, its
  // right half transparent, hot spot (1, 2).
  TSurface image(8, 8, kPixelBlack), mask(8, 8, kPixelBlack);
  image.Fill({2, 2, 6, 6}, kPixelWhite);
  mask.Fill({4, 0, 8, 8}, kPixelWhite);
  // The cursor is registered at index 5 of Screen's cursor table, so SetCursor(5) selects it.
  Screen->SetCursors(5, CreateCursorFromImage(image, &mask, {1, 2}));
  custom->SetCursor(5);
  ShowAndWait(form);

  TPoint p = input::ScreenPoint(beam);
  fX->MoveTo(p.X, p.Y);
  Settle();
  TSurface shown;
  ASSERT_TRUE(fX->CursorImage(shown, hot));
  EXPECT_EQ(CountDifferences(shown, xterm), 0) << "crIBeam shows the I-beam";

  p = input::ScreenPoint(custom);
  fX->MoveTo(p.X, p.Y);
  Settle();
  ASSERT_TRUE(fX->CursorImage(shown, hot));
  ASSERT_EQ(shown.Width(), 8);
  ASSERT_EQ(shown.Height(), 8);
  EXPECT_EQ(hot.X, 1);
  EXPECT_EQ(hot.Y, 2);
  // (0, 0) lies in the opaque black border, (3, 3) in the white centre, and (5, 3) in the masked
  // right half.
  EXPECT_EQ(shown.Pixel(0, 0), 0xFF000000u);  // opaque black
  EXPECT_EQ(shown.Pixel(3, 3), 0xFFFFFFFFu);  // opaque white
  EXPECT_EQ(shown.Pixel(5, 3) >> 24, 0u);     // transparent
}

// -- Clipboard --------------------------------------------------------------

// Pixels that do not compress: their PNG goes in increments.
TSurface Noise(int32_t width, int32_t height) {
  TSurface s(width, height, 0);
  // A fixed seed gives the same pixels every run; each pixel takes the top 24 bits of the
  // generator's state.
  uint32_t seed = 12345;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      s.SetPixel(x, y, seed >> 8);
    }
  return s;
}

TEST_F(X11Test, TheClipboardGoesToOtherProgramsAsTextAndPictures) {
  TForm* form = NewForm("Clipboard");
  ShowAndWait(form);
  // pump handles the back end's traffic without the idle step; the test connection calls it while
  // waiting for the answer to a selection request.
  auto pump = [&] {
    if (fBackend) fBackend->Sync();
    Application->ProcessMessages();
  };
  // The text includes a character that has no Latin-1 form, so the STRING conversion has to
  // replace it.
  Clipboard().SetAsText("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  std::vector<std::string> targets = fX->ClipboardTargets(pump);
  for (const char* t : {"UTF8_STRING", "STRING", "TARGETS"})
    EXPECT_NE(std::find(targets.begin(), targets.end(), t), targets.end()) << t;
  std::string type, data;
  ASSERT_TRUE(fX->RequestClipboard("UTF8_STRING", type, data, pump));
  EXPECT_EQ(type, "UTF8_STRING");
  EXPECT_EQ(data, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  ASSERT_TRUE(fX->RequestClipboard("STRING", type, data, pump));
  // Each character with a Latin-1 form becomes one byte, and the last one becomes ?.
  EXPECT_EQ(data, "Gr\xFC\xDF" "e ?") << "Latin-1, with what it cannot say replaced";

  // A picture large enough to go in increments.
  TSurface picture = Noise(400, 300);
  std::string bmp = EncodeBmp(picture, pf24bit);
  // substr(14) drops the 14-byte BMP file header, leaving the DIB that CF_DIB holds.
  Clipboard().SetData(CF_DIB, bmp.substr(14));
  targets = fX->ClipboardTargets(pump);
  EXPECT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end());
  ASSERT_TRUE(fX->RequestClipboard("image/png", type, data, pump, 8000));
  // The INCR: prefix marks a transfer received in increments; the Noise picture makes the PNG too
  // large for a single reply.
  EXPECT_EQ(type, "INCR:image/png");
  TSurface back = DecodePng(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  EXPECT_EQ(CountDifferences(back, picture), 0);
  ASSERT_TRUE(fX->RequestClipboard("image/bmp", type, data, pump, 8000));
  EXPECT_EQ(CountDifferences(DecodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size()).Pixels, picture), 0);
  EXPECT_FALSE(fX->RequestClipboard("application/x-unknown", type, data, pump)) << "unknown targets are refused";
}

TEST_F(X11Test, WhatOtherProgramsPutOnTheClipboardIsReadInTheProcess) {
  TForm* form = NewForm("Clipboard");
  ShowAndWait(form);
  TSurface picture = Noise(300, 200);
  std::string png = EncodePng(picture);
  {
    // A second X client owns the clipboard for this block, offering UTF-8 text and a PNG of the
    // same noise picture.
    x11test::TClipboardOwner owner(fDisplayName, {{"UTF8_STRING", "UTF8_STRING", "from another program \xE2\x9C\x93"},
                                                  {"image/png", "image/png", png}});
    ASSERT_TRUE(owner.Ready());
    EXPECT_EQ(Clipboard().AsText(), "from another program \xE2\x9C\x93");
    uint64_t count = Clipboard().ChangeCount();
    EXPECT_EQ(Clipboard().AsText(), "from another program \xE2\x9C\x93");
    EXPECT_EQ(Clipboard().ChangeCount(), count) << "reading the same contents again is no change";
    std::string dib;
    ASSERT_TRUE(Clipboard().GetData(CF_DIB, dib));
    // The other program's PNG is read back as a DIB and must match the original pixels.
    EXPECT_EQ(CountDifferences(DecodeDib(reinterpret_cast<const uint8_t*>(dib.data()), dib.size()).Pixels, picture), 0);
  }
  // Once this process writes, it owns the clipboard again.
  Clipboard().SetAsText("mine");
  EXPECT_EQ(Clipboard().AsText(), "mine");
}

// -- Questions --------------------------------------------------------------

TEST_F(X11Test, QuestionsAreShownToThePersonWhoAnswersThem) {
  // With the script off, MessageDlg shows a real window and waits for input, and the timer plays
  // the person from inside that modal loop.
  ForceScript(false);
  ASSERT_TRUE(UserInteraction().Interactive());
  TForm* main = NewForm("Asking");
  uint64_t mainX = ShowAndWait(main);
  uint64_t dialog = 0;
  std::string transientOk, ownerDisabled, modalState;
  auto started = std::chrono::steady_clock::now();
  TTimer timer(nullptr);
  timer.SetInterval(20);
  bool pressed = false;
  timer.SetOnTimer([&](TObject*) {
    // The person: looks at the screen and presses Return once the question shows.
    if (pressed) return;
    // After 5 seconds the timer ends any dialog with mrAbort, so a question that never shows
    // cannot hang the test.
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(5)) {
      if (Screen->ActiveCustomForm() && Screen->ActiveCustomForm() != main) Screen->ActiveCustomForm()->SetModalResult(mrAbort);
      return;
    }
    TCustomForm* active = Screen->ActiveCustomForm();
    if (active == nullptr || active == main || !active->HandleAllocated()) return;
    dialog = fBackend->NativeWindow(active->Handle());
    // The hints are read and Return is pressed only once the dialog is mapped and has the X focus;
    // pressed keeps this to a single time.
    if (dialog == 0 || fX->MapState(dialog) != 2 || fX->FocusWindow() != dialog) return;
    transientOk = fX->TransientFor(dialog) == mainX ? "transient" : "not transient";
    ownerDisabled = fX->TakesInput(mainX) ? "owner enabled" : "owner disabled";
    std::vector<std::string> state = fX->AtomNames(dialog, "_NET_WM_STATE");
    modalState = std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL") != state.end() ? "modal" : "not modal";
    pressed = true;
    fX->Tap("Return");
  });
  timer.SetEnabled(true);
  TModalResult answer = MessageDlg("Continue?", mtConfirmation, {mbYes, mbNo}, 0);
  timer.SetEnabled(false);
  EXPECT_TRUE(pressed) << "the question never showed";
  // Return picks the dialog's default answer, which must be Yes.
  EXPECT_EQ(answer, mrYes);
  EXPECT_EQ(transientOk, "transient");
  EXPECT_EQ(ownerDisabled, "owner disabled");
  EXPECT_EQ(modalState, "modal");
  // After the dialog closes, the owner takes input again.
  EXPECT_TRUE(fX->TakesInput(mainX)) << "the owner takes input again";
  ASSERT_FALSE(Automation().Questions().empty());
  // The question is recorded with its answer even though a person answered it.
  EXPECT_EQ(Automation().Questions().back().Answer, "ModalResult " + std::to_string(mrYes));
}

TEST_F(X11Test, ASaveDialogInAWindowTakesTypedKeysAndReturnPressesOk) {
  ForceScript(false);
  ASSERT_TRUE(UserInteraction().Interactive());
  // The folder name includes the process id so concurrent runs do not share files, and it is
  // removed after Execute.
  std::string folder =
      (std::filesystem::temp_directory_path() / ("kiv-x11-dialog-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  TForm* main = NewForm("Editor");
  ShowAndWait(main);
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir(folder);
  dialog.SetDefaultExt("txt");
  dialog.SetOptions({ofNoChangeDir, ofOverwritePrompt});
  dialog.SetTitle("Save the report");
  auto started = std::chrono::steady_clock::now();
  TTimer timer(nullptr);
  timer.SetInterval(20);
  bool typed = false;
  timer.SetOnTimer([&](TObject*) {
    // The person: types the name once the dialog has the keyboard, then Return.
    if (typed) return;
    // Form() is null until Execute has created the dialog's form.
    TCustomForm* form = dialog.Form();
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(5)) {
      if (form) form->SetModalResult(mrAbort);
      return;
    }
    if (form == nullptr || !form->HandleAllocated()) return;
    uint64_t xid = fBackend->NativeWindow(form->Handle());
    if (xid == 0 || fX->MapState(xid) != 2 || fX->FocusWindow() != xid) return;
    typed = true;
    fX->TypeText("report");
    fX->Tap("Return");
  });
  timer.SetEnabled(true);
  bool ok = dialog.Execute();
  timer.SetEnabled(false);
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(typed) << "the dialog never showed";
  EXPECT_TRUE(ok);
  // DefaultExt adds .txt to the typed name, inside the initial folder.
  EXPECT_EQ(dialog.FileName(), folder + "/report.txt");
  ASSERT_FALSE(Automation().Questions().empty());
  EXPECT_EQ(Automation().Questions().back().FormClass, "TOpenDialogForm");
  EXPECT_EQ(Automation().Questions().back().Caption, "Save the report");
}

}  // namespace
