// The real clock (monotonic milliseconds, local wall time) and the virtual
// clock that tests move by hand.
#include "platform/core/Clock.h"

#include <sys/time.h>
#include <time.h>

namespace plat {

namespace {

class TRealClock final : public TClockSource {
public:
  uint64_t Tick() const override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
  double Now() const override {
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    tm local;
    localtime_r(&seconds, &local);
    // Days from 1899-12-30 to 1970-01-01 are 25569; shift by the local offset.
    double localSeconds = static_cast<double>(seconds + local.tm_gmtoff) + tv.tv_usec / 1e6;
    return 25569.0 + localSeconds / 86400.0;
  }
};

// Never destroyed: code that runs while the program exits (destructors of
// other statics, shut-down steps of modules) may still read the time.
TRealClock& RealClock() {
  static TRealClock* clock = new TRealClock;
  return *clock;
}

TClockSource* gSource = nullptr;
TVirtualClock* gVirtual = nullptr;
TClockAdvanceHook& AdvanceHook() {
  static TClockAdvanceHook hook;
  return hook;
}

}  // namespace

TClockSource& CurrentClock() { return gSource ? *gSource : RealClock(); }

TVirtualClock* CurrentVirtualClock() { return gVirtual; }

TClockSource* SetClockSource(TClockSource* source) {
  TClockSource* previous = gSource;
  gSource = source;
  gVirtual = dynamic_cast<TVirtualClock*>(source);
  return previous;
}

TClockAdvanceHook SetClockAdvanceHook(TClockAdvanceHook hook) {
  TClockAdvanceHook previous = std::move(AdvanceHook());
  AdvanceHook() = std::move(hook);
  return previous;
}

uint64_t GetTickCount64() { return CurrentClock().Tick(); }
uint32_t GetTickCount() { return static_cast<uint32_t>(CurrentClock().Tick()); }
double ClockNow() { return CurrentClock().Now(); }

TVirtualClock::TVirtualClock(uint64_t startTick, double startNow)
    : fTick(startTick), fStartTick(startTick), fStartNow(startNow) {}

double TVirtualClock::Now() const {
  return fStartNow + static_cast<double>(fTick - fStartTick) / 86400000.0;
}

void TVirtualClock::SetTick(uint64_t tick) {
  if (tick > fTick) fTick = tick;
}

void TVirtualClock::SetNow(double now) {
  fStartNow = now;
  fStartTick = fTick;
}

void TVirtualClock::Advance(uint64_t milliseconds) {
  uint64_t target = fTick + milliseconds;
  // Copy: the hook may replace itself while it runs.
  TClockAdvanceHook hook = AdvanceHook();
  if (hook && gVirtual == this) hook(target);
  SetTick(target);
}

TVirtualClockScope::TVirtualClockScope(uint64_t startTick, double startNow)
    : fClock(startTick, startNow), fPrevious(SetClockSource(&fClock)) {}

TVirtualClockScope::~TVirtualClockScope() { SetClockSource(fPrevious); }

}  // namespace plat
