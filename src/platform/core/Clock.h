// The one clock of the platform: the millisecond tick and the current date
// and time. Tests (and batch jobs that replay time) switch to a virtual clock
// whose time moves only when told to; moving it lets the timer queue fire
// what falls due, in order.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

class TClockSource {
public:
  virtual ~TClockSource() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t Tick() const = 0;
  // Local date and time as days since 1899-12-30.
  virtual double Now() const = 0;
};

// Milliseconds of the current clock (the classic 32-bit tick wraps; this one does not).
uint64_t GetTickCount64();
uint32_t GetTickCount();
// Local date and time of the current clock.
double ClockNow();

// A clock that moves only when Advance is called.
class TVirtualClock final : public TClockSource {
public:
  // Starts at `startTick` milliseconds and at local time `startNow`.
  explicit TVirtualClock(uint64_t startTick = 1000, double startNow = 45000.5);
  uint64_t Tick() const override { return fTick; }
  double Now() const override;
  // Moves the time forward by `milliseconds`. The advance hook (the timer
  // queue) steps the clock through each due time on the way and fires what is due.
  void Advance(uint64_t milliseconds);
  // Moves the time forward to `tick` without running the hook (used by the hook).
  void SetTick(uint64_t tick);
  void SetNow(double now);

private:
  uint64_t fTick;
  uint64_t fStartTick;
  double fStartNow;
};

// Installs a virtual clock for the lifetime of the scope; the real clock returns after it.
class TVirtualClockScope {
public:
  explicit TVirtualClockScope(uint64_t startTick = 1000, double startNow = 45000.5);
  ~TVirtualClockScope();
  TVirtualClockScope(const TVirtualClockScope&) = delete;
  TVirtualClockScope& operator=(const TVirtualClockScope&) = delete;
  TVirtualClock& Clock() { return fClock; }

private:
  TVirtualClock fClock;
  TClockSource* fPrevious;
};

// The current clock source (never null) and the virtual clock when one is installed.
TClockSource& CurrentClock();
TVirtualClock* CurrentVirtualClock();
// Installs `source` (nullptr = the real clock); returns the previous one.
TClockSource* SetClockSource(TClockSource* source);

// Called by TVirtualClock::Advance with the target tick; the timer queue
// installs it to fire due timers on the way. Returns the previous hook.
using TClockAdvanceHook = std::function<void(uint64_t targetTick)>;
TClockAdvanceHook SetClockAdvanceHook(TClockAdvanceHook hook);

}  // namespace plat
