// TTimer: a component that fires OnTimer every Interval milliseconds.
//
// It owns a hidden window (AllocateHWnd) and a window-manager timer on it, so
// it ticks from the message loop, and under a virtual clock when the clock
// is advanced. The timer runs while Enabled, Interval > 0 and OnTimer is
// assigned (and not at design time); changing any of them restarts it.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Messages.h"

namespace plat {

class TTimer : public TComponent {
  KIV_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  void BeforeDestruction() override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  uint32_t Interval() const { return fInterval; }
  void SetInterval(uint32_t value);
  TNotifyEvent OnTimer() const { return fOnTimer; }
  void SetOnTimer(TNotifyEvent value);
  // True while a window-manager timer is running.
  bool Running() const { return fRunning; }

protected:
  virtual void Timer();
  void Loaded() override;

private:
  void UpdateTimer();
  void ReleaseWindow();
  void WndProc(TMessage& message);

  bool fEnabled = true;
  uint32_t fInterval = 1000;
  TNotifyEvent fOnTimer;
  HWND fWindow = 0;
  bool fRunning = false;
};

}  // namespace plat
