// TTimer: a window-manager timer on a hidden window of its own.
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowManager.h"

namespace plat {

// The defaults here (true, 1000) match the field initializers in the header.
KIV_BEGIN_CLASS(TTimer)
  b.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  b.Prop("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  b.Prop("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
KIV_END_CLASS

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  // The hidden window sends its messages to WndProc.
  fWindow = AllocateHWnd(TWndMethod(this, &TTimer::WndProc));
}

// A timer that was not freed with delete (a local or member object) still
// gives its window back.
TTimer::~TTimer() { ReleaseWindow(); }

// Releases the window before the component teardown. ReleaseWindow zeroes fWindow, so the later
// call from the destructor does nothing more.
void TTimer::BeforeDestruction() {
  ReleaseWindow();
  TComponent::BeforeDestruction();
}

void TTimer::ReleaseWindow() {
  fEnabled = false;
  if (fWindow != 0) {
    KillTimer(fWindow, 1);
    DeallocateHWnd(fWindow);
    fWindow = 0;
  }
  fRunning = false;
}

// Always kills timer 1 first. It restarts only when every condition holds, and Running records
// whether SetTimer succeeded.
void TTimer::UpdateTimer() {
  if (fWindow == 0) return;
  KillTimer(fWindow, 1);
  fRunning = false;
  if (fInterval != 0 && fEnabled && fOnTimer && !Designing() && !Loading()) fRunning = SetTimer(fWindow, 1, fInterval) != 0;
}

void TTimer::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t value) {
  if (fInterval == value) return;
  fInterval = value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent value) {
  fOnTimer = std::move(value);
  UpdateTimer();
}

// UpdateTimer does not start a timer while loading, so the timer starts here once all properties
// are set.
void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer() {
  if (fOnTimer) fOnTimer(this);
}

// Messages other than WM_TIMER go to DefWindowProc. An exception from OnTimer goes to
// Application->HandleException, or is rethrown when there is no Application.
void TTimer::WndProc(TMessage& message) {
  if (message.Msg != WM_TIMER) {
    message.Result = DefWindowProc(fWindow, message.Msg, message.WParam, message.LParam);
    return;
  }
  TObjectGuard guard(this);
  try {
    Timer();
  } catch (...) {
    if (Application == nullptr) throw;
    Application->HandleException(this);
  }
}

}  // namespace plat
