/*
 * Implements the shared fixture. TNotifyLog's hidden window records the wParam code and lParam
 * device of each MM_MCINOTIFY it receives. MMTest installs a virtual clock, a capture sink and
 * recorded player calls. TearDown closes every device and stops the player, then pumps messages
 * before it drops the clock. Advance moves the virtual clock and then pumps messages, so
 * notifications posted at a tick reach the log before the test reads it.
 */
#include "MMTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/WindowManager.h"

namespace mmtest {

TNotifyLog::TNotifyLog() {
  fWindow = AllocateHWnd(TWndMethod([this](TMessage& m) {
    // Every other message is ignored.
    if (m.Msg == MM_MCINOTIFY) fCodes.emplace_back(m.WParam, m.LParam);
  }));
}

TNotifyLog::~TNotifyLog() { DeallocateHWnd(fWindow); }

std::string TNotifyLog::Text() const {
  std::string s;
  for (const auto& [code, device] : fCodes) {
    if (!s.empty()) s += ", ";
    switch (code) {
      case MCI_NOTIFY_SUCCESSFUL: s += "successful"; break;
      case MCI_NOTIFY_SUPERSEDED: s += "superseded"; break;
      case MCI_NOTIFY_ABORTED: s += "aborted"; break;
      case MCI_NOTIFY_FAILURE: s += "failure"; break;
      // Codes outside the four known ones are shown as a number.
      default: s += "code " + std::to_string(code);
    }
  }
  return s;
}

void MMTest::SetUp() {
  // The play tests expect 10000 as the tick at which their first stream starts.
  fClock = std::make_unique<TVirtualClockScope>(10000);
  fSink = &UseCaptureSink();
  SoundPlayer().SetRecordCalls(true);
  SetRecordSource(nullptr);
}

void MMTest::TearDown() {
  mciSendCommand(MCI_ALL_DEVICE_ID, MCI_CLOSE, 0, nullptr);
  SoundPlayer().Stop();
  SoundPlayer().SetRecordCalls(false);
  // Runs while the clock scope and the log windows still exist, so anything posted by the close
  // and stop is delivered now.
  Application->ProcessMessages();
  fClock.reset();
}

void MMTest::Advance(uint64_t ms) {
  fClock->Clock().Advance(ms);
  Application->ProcessMessages();
}

// Reads the system tick count, which under the virtual clock scope follows Advance and waiting
// commands.
uint64_t MMTest::Now() const { return GetTickCount64(); }

}  // namespace mmtest
