// TApplication: the loop (ProcessMessage with OnMessage, menu shortcuts and
// key reflection), the idle step (mouse enter/leave, hints, OnIdle),
// exception handling, the application's hidden window (activation), hints
// and the virtual-clock hook. Also creates the Application and Screen
// objects when the library loads.
#include "platform/ui/Application.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/ui/Automation.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// Set while the library is loaded and cleared on unload; the clock hook installed by the
// constructor checks it for null before forwarding.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// The only timer id used on the application window; fHintTimerMode tells what it is waiting for: 1
// means show a hint, 2 means hide the shown hint, 0 means nothing.
constexpr uintptr_t kHintTimer = 1;

// The Application and Screen objects live as long as the library.
struct UiModule {
  // Screen is created first and destroyed last, so Application's teardown (ControlDestroyed calls
  // Screen->ControlGone) still finds it.
  UiModule() {
    Screen = new TScreen(nullptr);
    Application = new TApplication(nullptr);
  }
  ~UiModule() {
    // The global stays set while the object is deleted, so code reached during its destruction
    // still finds the application; it is cleared only afterwards.
    TApplication* app = Application;
    delete app;
    Application = nullptr;
    TScreen* screen = Screen;
    delete screen;
    Screen = nullptr;
  }
};
UiModule gUiModule;

// Walks from the control up through its parents and returns the first non-empty Hint; empty for
// nullptr or when no control in the chain has one.
std::string GetHintOf(TControl* control) {
  while (control != nullptr) {
    if (!control->Hint().empty()) return control->Hint();
    control = control->Parent();
  }
  return {};
}

// The control itself or its nearest parent with ShowHint set; nullptr when none has it or that
// control is at design time.
TControl* GetHintControl(TControl* control) {
  while (control != nullptr && !control->ShowHint()) control = control->Parent();
  if (control != nullptr && control->Designing()) return nullptr;
  return control;
}

}  // namespace

// Text before the first '|': "Save|Saves the file" gives "Save"; a hint without '|' is returned
// whole.
std::string GetShortHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

// Text after the first '|': "Save|Saves the file" gives "Saves the file", "a|b|c" gives "b|c";
// without '|' the whole hint is returned.
std::string GetLongHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

KIV_BEGIN_CLASS(TApplication)
  b.Prop("Title", &TApplication::Title, &TApplication::SetTitle);
  b.Prop("HelpFile", &TApplication::HelpFile, &TApplication::SetHelpFile);
  b.Prop("Hint", &TApplication::Hint, &TApplication::SetHint);
  b.Prop("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint).Default(true);
KIV_END_CLASS

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // The bottom of each hook chain: the classic property, else the default.
  fExceptionHooks.Add([this](TObject* sender, const Exception& e) {
    // Without an OnException handler the error is shown in a message box by ShowException.
    if (fOnException)
      fOnException(sender, e);
    else
      ShowException(e);
  });
  fHintHooks.Add([this](TObject* sender) {
    if (fOnHint) fOnHint(sender);
  });
  fIdleHooks.Add([this](TObject* sender, bool& done) {
    if (fOnIdle) fOnIdle(sender, done);
  });
  fActivateHooks.Add([this](TObject* sender) {
    if (fOnActivate) fOnActivate(sender);
  });
  fDeactivateHooks.Add([this](TObject* sender) {
    if (fOnDeactivate) fOnDeactivate(sender);
  });
  fMessageHooks.Add([this](TMsg& msg, bool& handled) {
    if (fOnMessage) fOnMessage(msg, handled);
  });
  // The hook goes through the global rather than this, and the previous hook is kept so
  // BeforeDestruction can put it back.
  fPreviousClockHook = SetClockAdvanceHook([](uint64_t target) {
    if (Application != nullptr) Application->AdvanceTime(target);
  });
}

TApplication::~TApplication() = default;

// The hint is cancelled while the window still exists so its timer can be killed, and the clock
// hook is restored so the virtual clock stops calling into this object.
void TApplication::BeforeDestruction() {
  Destroying();
  CancelHint();
  SetClockAdvanceHook(std::move(fPreviousClockHook));
  // The forms first (they may still use the application), then the window.
  DestroyComponents();
  // fHandle is zeroed before DestroyWindow, so code run during the destroy sees no window and
  // skips KillTimer and SetWindowText.
  if (fHandle != 0) {
    HWND h = fHandle;
    fHandle = 0;
    DestroyWindow(h);
  }
  TComponent::BeforeDestruction();
}

// Clears the pointers kept to the main form and to the hint window, which ActivateHint registers
// with FreeNotification.
void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fMainForm) fMainForm = nullptr;
  if (component == fHintWindow) fHintWindow = nullptr;
}

TCustomForm* TApplication::CreateForm(const TClassInfo& formClass) {
  auto* form = CheckedCast<TCustomForm>(formClass.Create(this));
  FormCreated(form);
  return form;
}

void TApplication::FormCreated(TCustomForm* form) {
  // Only the first form created becomes the main form; later forms replace it only through
  // SetMainForm.
  if (fMainForm == nullptr && form != nullptr) fMainForm = form;
  TObjectGuard guard(form);
  form->AfterConstruction();
}

void TApplication::SetMainForm(TCustomForm* form) { fMainForm = form; }

void TApplication::FormDestroyed(TCustomForm* form) {
  if (fMainForm == form) fMainForm = nullptr;
}

// -- The loop ---------------------------------------------------------------

void TApplication::Run() {
  // Without a main form Run returns at once; otherwise it loops until a WM_QUIT sets fTerminated.
  fRunning = true;
  if (fMainForm != nullptr) {
    fMainForm->Show();
    while (!fTerminated) HandleMessage();
  }
  fRunning = false;
}

// Drains the queue without running the idle step.
void TApplication::ProcessMessages() {
  TMsg msg;
  while (ProcessMessage(msg)) {
  }
}

void TApplication::HandleMessage() {
  TMsg msg;
  // One message, or, when the queue is empty, an idle step that may block until the next message
  // arrives.
  if (!ProcessMessage(msg)) Idle(true);
}

void TApplication::DoIdle() { Idle(false); }

bool TApplication::ProcessMessage(TMsg& msg) {
  if (!PeekMessage(msg, 0, true)) return false;
  // WM_QUIT is not dispatched; it ends Run's loop. Terminate posts it.
  if (msg.message == WM_QUIT) {
    fTerminated = true;
    return true;
  }
  if (msg.message == WM_PAINT && msg.hwnd == 0) return true;  // the paint pass ran inside
  // An exception from a hook or from dispatch goes to HandleException, and the message still
  // counts as processed so ProcessMessages keeps draining.
  try {
    bool handled = false;
    // OnMessage hooks see each message first; setting handled skips everything below, including
    // the hint cancel.
    fMessageHooks.Call(msg, handled);
    if (handled) return true;
    // Always returns false; it only cancels the shown or pending hint on keys, presses and the
    // wheel.
    IsHintMsg(msg);
    // A press inside an MDI child activates it.
    switch (msg.message) {
      case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
        if (fMainForm != nullptr && fMainForm->FormStyle() == fsMDIForm) {
          HWND h = msg.hwnd;
          while (h != 0 && FindControl(h) == nullptr) h = GetParent(h);
          TCustomForm* form = h ? GetParentForm(FindControl(h)) : nullptr;
          if (form != nullptr && form->FormStyle() == fsMDIChild && fMainForm->ActiveMDIChild() != form)
            fMainForm->ActivateMDIChild(form);
        }
        break;
    }
    // Ctrl+F4, Ctrl+F6 and Ctrl+Tab go to the MDI form, then key messages are reflected to their
    // control; either one consumes the message before translation and dispatch.
    if (IsMDIMsg(msg) || IsKeyMsg(msg)) return true;
    TranslateMessage(msg);
    DispatchMessage(msg);
  } catch (...) {
    HandleException(this);
  }
  return true;
}

bool TApplication::IsHintMsg(TMsg& msg) {
  if (fHintWindow == nullptr) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_MOUSEWHEEL:
      CancelHint();
      break;
  }
  return false;
}

bool TApplication::IsMDIMsg(TMsg& msg) {
  if (fMainForm == nullptr || fMainForm->FormStyle() != fsMDIForm) return false;
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  TCustomForm* child = fMainForm->ActiveMDIChild();
  // A negative key state means the key is down, so these shortcuts need Ctrl held; Shift reverses
  // the cycling order.
  if (child == nullptr || GetKeyState(VK_CONTROL) >= 0) return false;
  if (msg.wParam == VK_F4) {
    child->Close();
    return true;
  }
  if (msg.wParam == VK_F6 || msg.wParam == VK_TAB) {
    if (GetKeyState(VK_SHIFT) < 0)
      fMainForm->Previous();
    else
      fMainForm->Next();
    return true;
  }
  return false;
}

bool TApplication::IsKeyMsg(TMsg& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  // The capture window gets the reflected key; otherwise the MDI client is mapped to the main
  // form, else the nearest window owned by a control, falling back to the original target.
  HWND wnd = GetCapture();
  if (wnd == 0) {
    wnd = msg.hwnd;
    if (fMainForm != nullptr && fMainForm->ClientHandle() != 0 && wnd == fMainForm->ClientHandle()) {
      wnd = fMainForm->Handle();
    } else {
      while (wnd != 0 && FindControl(wnd) == nullptr) wnd = GetParent(wnd);
      if (wnd == 0) wnd = msg.hwnd;
    }
  }
  // The control answers CN_BASE plus the message; a nonzero result means it used the key.
  return SendMessage(wnd, CN_BASE + msg.message, msg.wParam, msg.lParam) != 0;
}

void TApplication::Idle(bool wait) {
  TControl* control = DoMouseIdle();
  // A hint is cancelled as soon as the mouse is over no control.
  if (fShowHint && fMouseControl == nullptr) CancelHint();
  // The Application hint becomes the long part of the hint under the mouse; SetHint fires OnHint
  // only when the text changes.
  SetHint(GetLongHint(GetHintOf(control)));
  // Idle hooks may set done to false; then no wait happens and the loop idles again right away.
  bool done = true;
  try {
    fIdleHooks.Call(this, done);
  } catch (...) {
    HandleException(this);
  }
  FreeDeviceContexts();
  if (done && wait && !fTerminated) WaitMessage(-1);
}

TControl* TApplication::DoMouseIdle() {
  // The control under the cursor, with design-time controls ignored.
  TControl* result = FindDragTarget(GetCursorPos(), true);
  if (result != nullptr && result->Designing()) result = nullptr;
  TControl* capture = GetCaptureControl();
  if (fMouseControl != result) {
    // Leave and enter go out only when no control holds the capture or the control is the capture
    // control; while another control captures the mouse neither is sent.
    if ((fMouseControl != nullptr && capture == nullptr) || (capture != nullptr && fMouseControl == capture)) {
      TControl* old = fMouseControl;
      old->Perform(CM_MOUSELEAVE, 0, 0);
    }
    fMouseControl = result;
    if ((fMouseControl != nullptr && capture == nullptr) || (capture != nullptr && fMouseControl == capture))
      fMouseControl->Perform(CM_MOUSEENTER, 0, 0);
  }
  return fMouseControl;
}

void TApplication::Terminate() { PostQuitMessage(0); }

// Steps the virtual clock from timer to timer, draining messages after each step so timers fire in
// order. Example: timers due at 100 and 250, target 200: tick becomes 100, messages run, 250
// exceeds 200 so the loop stops, then tick becomes 200 and one idle step runs.
void TApplication::AdvanceTime(uint64_t target) {
  TVirtualClock* clock = CurrentVirtualClock();
  if (clock == nullptr) return;
  ProcessMessages();
  uint64_t due;
  while (NextTimerDue(due) && due <= target) {
    // A due tick already passed never moves the clock backwards.
    if (due > clock->Tick()) clock->SetTick(due);
    ProcessMessages();
  }
  clock->SetTick(target);
  ProcessMessages();
  Idle(false);
  ProcessMessages();
}

// -- Exceptions -------------------------------------------------------------

void TApplication::HandleException(TObject* sender) {
  std::exception_ptr current = std::current_exception();
  // Only meaningful inside a catch; called without an active exception it does nothing.
  if (!current) return;
  // The outer exception is restored by Restore's destructor, also when EUnansweredQuestion is
  // rethrown, so nested handling leaves fCurrentException as it was.
  std::exception_ptr saved = fCurrentException;
  fCurrentException = current;
  struct Restore {
    TApplication* app;
    std::exception_ptr saved;
    ~Restore() { app->fCurrentException = saved; }
  } restore{this, saved};
  try {
    std::rethrow_exception(current);
  } catch (EUnansweredQuestion&) {
    // A question nobody answers is the caller's error, never shown as one.
    throw;
  } catch (EAbort&) {
    // EAbort is silent: no hook sees it.
    return;
  } catch (Exception& e) {
    fExceptionHooks.Call(sender, e);
  } catch (std::exception& e) {
    // Non-library exceptions are wrapped so every hook receives an Exception.
    Exception wrapped(e.what());
    fExceptionHooks.Call(sender, wrapped);
  } catch (...) {
    Exception wrapped("Unknown exception");
    fExceptionHooks.Call(sender, wrapped);
  }
}

void TApplication::ShowException(const Exception& e) {
  std::string msg = e.Message();
  // Appends a period when the last byte sorts above '.': "Disk full" becomes "Disk full."; text
  // ending in '.' or ')' is left as is.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += '.';
  MessageBox(msg, Title(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  return plat::MessageBox(GetActiveWindow(), text, caption.empty() ? Title() : caption, flags);
}

// -- Identity ---------------------------------------------------------------

std::string TApplication::ExeName() const {
  // A set fExeName wins; readlink does not terminate its buffer, so the returned length bounds the
  // string; a failure gives an empty name.
  if (!fExeName.empty()) return fExeName;
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::string TApplication::Title() const {
  // Default title is the file name without directory and last extension: "/opt/app/editor.bin"
  // gives "editor"; a name like ".tool" whose only dot comes first is kept whole.
  if (fTitleSet) return fTitle;
  std::string exe = ExeName();
  size_t slash = exe.rfind('/');
  std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void TApplication::SetTitle(const std::string& value) {
  fTitle = value;
  fTitleSet = true;
  // Without a window only the field changes; HandleNeeded takes Title as the caption later.
  if (fHandle != 0) SetWindowText(fHandle, value);
}

void TApplication::SetIcon(TIcon* value) {
  // The icon object is created on first use and then takes the given icon's content through
  // Assign.
  if (!fIcon) fIcon = std::make_unique<TIcon>();
  fIcon->Assign(value);
}

void TApplication::HandleNeeded() {
  // Once destroyed, no window is created again, so a late hint cannot undo BeforeDestruction's
  // cleanup.
  if (fHandle != 0 || Destroyed()) return;
  TCreateWindowParams p;
  p.ClassName = "TApplication";
  p.Caption = Title();
  p.Style = WS_POPUP;
  p.Proc = TWndMethod(this, &TApplication::WndProc);
  p.HandleOut = &fHandle;
  fHandle = CreateWindowHandle(p);
}

// Both an active window and the application being in the foreground are needed.
bool TApplication::Active() const { return GetActiveWindow() != 0 && ApplicationForeground(); }

void TApplication::Minimize() {
  std::vector<HWND> tops = GetTopLevelWindows();
  // Only visible top-level windows are minimized, never the hidden application window.
  for (HWND h : tops)
    if (IsWindowVisible(h) && h != fHandle) ShowWindow(h, SW_MINIMIZE);
  if (fOnMinimize) fOnMinimize(this);
}

void TApplication::Restore() {
  std::vector<HWND> tops = GetTopLevelWindows();
  for (HWND h : tops)
    if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  if (fOnRestore) fOnRestore(this);
}

void TApplication::BringToFront() {
  if (fMainForm != nullptr && fMainForm->HandleAllocated()) SetForegroundWindow(fMainForm->Handle());
}

bool TApplication::HelpContext(int32_t context) {
  // Each requested context is recorded; the result is OnHelp's answer, or true when there is no
  // handler.
  fHelpContexts.push_back(context);
  bool callHelp = true;
  if (fOnHelp) return fOnHelp(16 /* HELP_CONTEXT */, context, callHelp);
  return true;
}

bool TApplication::HelpCommand(uint16_t command, intptr_t data) {
  bool callHelp = true;
  if (fOnHelp) return fOnHelp(command, data, callHelp);
  return true;
}

void TApplication::DoActivate(bool active) {
  if (active)
    fActivateHooks.Call(this);
  else
    fDeactivateHooks.Call(this);
}

void TApplication::WndProc(TMessage& message) {
  try {
    switch (message.Msg) {
      case WM_ACTIVATEAPP:
        DoActivate(message.WParam != 0);
        return;
      // Only the hint timer is handled; other timer ids are swallowed without the default
      // procedure.
      case WM_TIMER:
        if (message.WParam == kHintTimer) HintTimerExpired();
        return;
      // Closing the hidden window closes the main form instead.
      case WM_CLOSE:
        if (fMainForm != nullptr) fMainForm->Close();
        return;
      case WM_SETTEXT:
        message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
        return;
    }
    message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
  } catch (...) {
    HandleException(this);
  }
}

// -- Hints ------------------------------------------------------------------

void TApplication::SetHint(const std::string& value) {
  // Setting the same text again fires no hooks.
  if (fHint == value) return;
  fHint = value;
  fHintHooks.Call(this);
}

void TApplication::SetShowHint(bool value) {
  if (fShowHint == value) return;
  fShowHint = value;
  if (!value) CancelHint();
}

THintWindow* TApplication::HintWindow() const { return fHintActive ? fHintWindow : nullptr; }

void TApplication::CancelHint() {
  // Stops any pending timer and hides the hint through ReleaseHandle; the hint window object stays
  // for reuse.
  if (fHintControl != nullptr || fHintTimerMode != 0) {
    if (fHandle != 0) KillTimer(fHandle, kHintTimer);
    fHintTimerMode = 0;
    fHintControl = nullptr;
  }
  if (fHintWindow != nullptr && fHintActive) fHintWindow->ReleaseHandle();
  fHintActive = false;
}

void TApplication::HintMouseMessage(TControl* control, TMessage& message) {
  if (!fShowHint || control == nullptr) return;
  // The message position is client-relative to the control, so it is turned into a screen point
  // first.
  TPoint screen = control->ClientToScreen({GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)});
  TControl* hintControl = GetHintControl(FindDragTarget(screen, true));
  if (hintControl == nullptr || !hintControl->ShowHint()) {
    CancelHint();
    return;
  }
  // The same control keeps its shown hint or running timer.
  if (hintControl == fHintControl) return;
  bool wasActive = fHintActive;
  if (fHintWindow != nullptr && fHintActive) fHintWindow->ReleaseHandle();
  fHintActive = false;
  fHintControl = hintControl;
  HandleNeeded();
  fHintTimerMode = 1;
  // Moving straight from a shown hint to another control waits the short pause, otherwise the full
  // pause.
  SetTimer(fHandle, kHintTimer, static_cast<uint32_t>(wasActive ? fHintShortPause : fHintPause));
}

void TApplication::HintTimerExpired() {
  KillTimer(fHandle, kHintTimer);
  // Mode 2 means the hide delay ran out; mode 1 means show the hint now at the cursor.
  if (fHintTimerMode == 2) {
    CancelHint();
    return;
  }
  fHintTimerMode = 0;
  if (fHintControl == nullptr) return;
  ActivateHint(GetCursorPos());
}

void TApplication::ActivateHint(TPoint cursorPos) {
  TControl* control = fHintControl;
  if (control == nullptr) return;
  THintInfo info;
  info.HintControl = control;
  // Placed 20 pixels below the cursor, no wider than the screen.
  info.HintPos = {cursorPos.X, cursorPos.Y + 20};
  info.HintMaxWidth = Screen->Width();
  info.HintColor = fHintColor;
  info.CursorRect = control->BoundsRect();
  info.CursorPos = control->ScreenToClient(cursorPos);
  std::string hint = GetShortHint(GetHintOf(control));
  // A nonzero CM_HINTSHOW answer vetoes the hint; otherwise OnShowHint may change the text, the
  // veto or the placement.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && fOnShowHint) fOnShowHint(hint, canShow, info);
  if (!canShow || hint.empty()) return;
  // Created on first need and owned by the application; FreeNotification lets Notification clear
  // the pointer when it is freed.
  if (fHintWindow == nullptr) {
    fHintWindow = new THintWindow(this);
    fHintWindow->FreeNotification(this);
  }
  fHintWindow->SetColor(info.HintColor);
  TRect r = fHintWindow->CalcHintRect(info.HintMaxWidth, hint);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  fHintWindow->ActivateHint(r, hint);
  fHintActive = true;
  // Mode 2 makes the next timer expiry hide the hint.
  fHintTimerMode = 2;
  SetTimer(fHandle, kHintTimer, static_cast<uint32_t>(fHintHidePause));
}

// Forgets the control wherever it is cached and stops its hint timer, so no later timer or idle
// step touches a freed control.
void TApplication::ControlDestroyed(TControl* control) {
  if (fMouseControl == control) fMouseControl = nullptr;
  if (fHintControl == control) {
    fHintControl = nullptr;
    if (fHandle != 0) KillTimer(fHandle, kHintTimer);
    fHintTimerMode = 0;
  }
  if (fMainForm == control) fMainForm = nullptr;
  if (Screen != nullptr) Screen->ControlGone(control);
}

}  // namespace plat
