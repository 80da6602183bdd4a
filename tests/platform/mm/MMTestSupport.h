// Shared fixture of the multimedia tests: a virtual clock and a capture
// sink, and a hidden window that logs the MM_MCINOTIFY messages it receives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/mm/Mci.h"
#include "platform/mm/SoundPlayer.h"
#include "MMTestData.h"
#include "platform/ui/Messages.h"

namespace mmtest {

using namespace plat;

// A hidden window that logs the notifications it gets as "code@device".
class TNotifyLog {
public:
  TNotifyLog();
  ~TNotifyLog();
  TNotifyLog(const TNotifyLog&) = delete;
  TNotifyLog& operator=(const TNotifyLog&) = delete;
  HWND Window() const { return fWindow; }
  // "successful", "superseded", "aborted", "failure" per message, comma-separated.
  std::string Text() const;
  void Clear() { fCodes.clear(); }
  std::vector<std::pair<WPARAM, LPARAM>> Codes() const { return fCodes; }

private:
  HWND fWindow = 0;
  std::vector<std::pair<WPARAM, LPARAM>> fCodes;
};

// Virtual clock, capture sink, recorded calls, no record source; everything
// the test opened is closed afterwards.
class MMTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  // Advances the virtual clock (timers fire, posted messages are delivered).
  void Advance(uint64_t ms);
  uint64_t Now() const;
  std::unique_ptr<TVirtualClockScope> fClock;
  TCaptureSink* fSink = nullptr;
};

}  // namespace mmtest
