// TMciDevice: the commands every device shares (play, stop, pause, resume,
// seek, status, set, capabilities, info), playback on the platform clock and
// the notification rules.
//
// A play records the tick it started at and the positions it runs between;
// the position is computed from the clock whenever it is asked for, and a
// window-manager timer on the device's hidden window ends the play when it
// is due (so under a virtual clock, advancing the clock ends it). Every
// command first settles the state to the current tick, so a play that ended
// between two commands is seen as ended by the second one, and its
// notification is posted before the second command's.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/Clock.h"
#include "platform/mm/MciPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {
// Timer id of the one-shot timer that ends a play or record; WndProc acts only on WM_TIMER with
// this id.
constexpr uintptr_t kEndTimer = 1;
// fEndPos value for a motion with no end: ArmTimer then arms nothing, Update never finds it due,
// and StartMotion refuses it together with MCI_WAIT.
constexpr uint64_t kNoEnd = UINT64_MAX;
}  // namespace

// Returns at once when `tick` has passed; under a virtual clock it moves the clock forward to
// `tick` instead of sleeping, so a waited play finishes without real delay.
void WaitForTick(uint64_t tick) {
  uint64_t now = GetTickCount64();
  if (tick <= now) return;
  if (TVirtualClock* clock = CurrentVirtualClock()) {
    clock->SetTick(tick);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(tick - now));
}

// The hidden window sends its messages to WndProc through a lambda holding `this`, so the window
// has to be released before the device goes away, as the destructor does.
TMciDevice::TMciDevice(uint32_t deviceType, std::string typeName)
    : DeviceType(deviceType), TypeName(std::move(typeName)) {
  fWindow = AllocateHWnd(TWndMethod([this](TMessage& message) { WndProc(message); }));
}

TMciDevice::~TMciDevice() {
  if (fWindow != 0) {
    KillTimer(fWindow, kEndTimer);
    DeallocateHWnd(fWindow);
  }
}

// Settles to the current tick first, so a play that already ended posts MCI_NOTIFY_SUCCESSFUL;
// BeforeCommand with interrupts set then turns a notification that is still pending into
// MCI_NOTIFY_ABORTED, and Halt stops output or finishes a recording.
void TMciDevice::Shutdown() {
  Update();
  BeforeCommand(0, 0, true);
  Halt();
}

// The end timer is handled as a one-shot: it is killed, the state is settled, and if the motion is
// still running with an end (the clock has not yet reached it) the timer is armed again for the
// remaining time.
void TMciDevice::WndProc(TMessage& message) {
  if (message.Msg != WM_TIMER || message.WParam != kEndTimer) {
    message.Result = DefWindowProc(fWindow, message.Msg, message.WParam, message.LParam);
    return;
  }
  KillTimer(fWindow, kEndTimer);
  Update();
  if ((fMode == MCI_MODE_PLAY || fMode == MCI_MODE_RECORD) && fEndPos != kNoEnd) ArmTimer();
}

// The end tick is fStartTick plus the length of the range in milliseconds. For example, a start at
// tick 1000, a 500 ms range and now at 1200 give a wait of 300. A motion already past due still
// gets a 1 ms wait so the timer fires, and the wait is capped to fit SetTimer's 32-bit interval.
void TMciDevice::ArmTimer() {
  if (fWindow == 0) return;
  KillTimer(fWindow, kEndTimer);
  if (fEndPos == kNoEnd) return;
  uint64_t end = fStartTick + UnitsToMs(fEndPos - fStartPos, true);
  uint64_t now = GetTickCount64();
  uint64_t wait = end > now ? end - now : 1;
  SetTimer(fWindow, kEndTimer, static_cast<uint32_t>(std::min<uint64_t>(wait, 0x7FFFFFFF)));
}

// A zero window means nobody asked for the notification; lParam carries the device id.
void TMciDevice::Post(HWND window, WPARAM code) {
  if (window != 0) PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(Id));
}

// Posts the pending notification once with `code` and clears it; when none is pending only the
// timer is killed.
void TMciDevice::Complete(WPARAM code) {
  if (fWindow != 0) KillTimer(fWindow, kEndTimer);
  if (!fNotifyPending) return;
  fNotifyPending = false;
  Post(fNotifyWindow, code);
}

// An interrupting command aborts the pending notification whatever its flags are. A
// non-interrupting command supersedes it only if it asks for a notification of its own; otherwise
// it stays pending.
void TMciDevice::BeforeCommand(uint32_t flags, uintptr_t, bool interrupts) {
  if (!fNotifyPending) return;
  if (interrupts) {
    fNotifyPending = false;
    Post(fNotifyWindow, MCI_NOTIFY_ABORTED);
  } else if ((flags & MCI_NOTIFY) != 0) {
    fNotifyPending = false;
    Post(fNotifyWindow, MCI_NOTIFY_SUPERSEDED);
  }
}

void TMciDevice::NotifyDone(uint32_t flags, uintptr_t callback) {
  if ((flags & MCI_NOTIFY) != 0) Post(static_cast<HWND>(callback), MCI_NOTIFY_SUCCESSFUL);
}

// Shared tail of commands that finish at once and do not interrupt: the SUPERSEDED of the old
// notification is posted before the SUCCESSFUL of this command.
MCIERROR TMciDevice::Done(uint32_t flags, uintptr_t callback) {
  BeforeCommand(flags, callback, false);
  NotifyDone(flags, callback);
  return 0;
}

// While playing or recording, the position is derived from the clock and capped at fEndPos. For
// example, from fStartPos 100 after 250 ms it is 100 + MsToUnits(250), but at most fEndPos.
uint64_t TMciDevice::CurrentPosition() {
  if (fMode != MCI_MODE_PLAY && fMode != MCI_MODE_RECORD) return fPosition;
  uint64_t elapsed = GetTickCount64() - fStartTick;
  uint64_t pos = fStartPos + MsToUnits(elapsed);
  return fEndPos == kNoEnd ? pos : std::min(pos, fEndPos);
}

// Due is tested before lost output, so a play that reached its end counts as successful even if
// its output was taken. A play that loses its output early stops at its clock position with
// MCI_NOTIFY_FAILURE. A recording that is not due pulls captured data up to the current position.
// A due motion ends exactly at fEndPos.
void TMciDevice::Update() {
  if (fMode != MCI_MODE_PLAY && fMode != MCI_MODE_RECORD) return;
  bool due = fEndPos != kNoEnd && GetTickCount64() >= fStartTick + UnitsToMs(fEndPos - fStartPos, true);
  if (!due && fMode == MCI_MODE_PLAY && OutputLost()) {
    fPosition = CurrentPosition();
    fMode = MCI_MODE_STOP;
    fMotionMode = 0;
    Complete(MCI_NOTIFY_FAILURE);
    return;
  }
  if (!due) {
    if (fMode == MCI_MODE_RECORD) RecordUpTo(CurrentPosition());
    return;
  }
  if (fMode == MCI_MODE_RECORD) {
    RecordUpTo(fEndPos);
    EndRecording();
  } else {
    StopOutput();
  }
  fPosition = fEndPos;
  fMode = MCI_MODE_STOP;
  fMotionMode = 0;
  Complete(MCI_NOTIFY_SUCCESSFUL);
}

// Freezes the position at its clock value and ends output or recording. It leaves fNotifyPending,
// fNotifyWindow and fEndPos untouched; callers deal with notifications before calling it.
void TMciDevice::Halt() {
  if (fMode == MCI_MODE_PLAY || fMode == MCI_MODE_RECORD) {
    fPosition = CurrentPosition();
    if (fMode == MCI_MODE_RECORD) {
      RecordUpTo(fPosition);
      EndRecording();
    } else {
      StopOutput();
    }
  }
  if (fWindow != 0) KillTimer(fWindow, kEndTimer);
  fMode = MCI_MODE_STOP;
  fMotionMode = 0;
}

// MCI_WAIT without an end would block forever, so the pair is refused. If StartOutput fails, the
// device stays stopped (from Halt) at `from`, and the error names input for a record and output
// for a play.
MCIERROR TMciDevice::StartMotion(uint32_t mode, uint64_t from, uint64_t to, uint32_t flags, uintptr_t callback) {
  if ((flags & MCI_WAIT) != 0 && to == kNoEnd) return MCIERR_FLAGS_NOT_COMPATIBLE;
  Halt();
  fPosition = from;
  fMotionMode = mode;
  fStartPos = from;
  fEndPos = to;
  std::string problem;
  if (!StartOutput(from, to, problem)) {
    fMotionMode = 0;
    return mode == MCI_MODE_RECORD ? MCIERR_WAVE_INPUTSUNSUITABLE : MCIERR_WAVE_OUTPUTSUNSUITABLE;
  }
  fMode = mode;
  // The start tick is taken only after output has started, so the time StartOutput spends is not
  // counted as played.
  fStartTick = GetTickCount64();
  if ((flags & MCI_NOTIFY) != 0) {
    fNotifyWindow = static_cast<HWND>(callback);
    fNotifyPending = true;
  }
  // An empty range (for example a play at the end with no range, from = to = length) is due at
  // once: Update ends it and posts SUCCESSFUL before this returns.
  if (to != kNoEnd && from >= to) {
    Update();
  } else if ((flags & MCI_WAIT) != 0) {
    WaitForTick(fStartTick + UnitsToMs(to - from, true));
    Update();
  } else {
    ArmTimer();
  }
  return 0;
}

// The default starts no output, so such a device plays on the clock alone.
bool TMciDevice::StartOutput(uint64_t, uint64_t, std::string&) { return true; }

// The default time format is milliseconds, in both directions.
uint64_t TMciDevice::FormatToUnits(uint64_t value) const { return MsToUnits(value); }

uint64_t TMciDevice::UnitsToFormat(uint64_t units) const { return UnitsToMs(units, false); }

// Defaults: the device can play, has audio, uses files and is compound; it cannot record, eject or
// save and has no video. An unknown item returns false, which Command reports as
// MCIERR_UNSUPPORTED_FUNCTION.
bool TMciDevice::Capability(uint32_t item, uint32_t& value) {
  switch (item) {
    case MCI_GETDEVCAPS_CAN_PLAY: value = 1; return true;
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_CAN_SAVE:
    case MCI_GETDEVCAPS_HAS_VIDEO: value = 0; return true;
    case MCI_GETDEVCAPS_HAS_AUDIO:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE: value = 1; return true;
    case MCI_GETDEVCAPS_DEVICE_TYPE: value = DeviceType; return true;
    default: return false;
  }
}

bool TMciDevice::ExtraStatus(uint32_t, uintptr_t&) { return false; }

MCIERROR TMciDevice::OtherCommand(uint32_t, uint32_t, void*) { return MCIERR_UNSUPPORTED_FUNCTION; }

// Exactly one target is allowed: targets & (targets - 1) is nonzero when two bits are set. For
// example, TO_START|TO = 0x108 and 0x108 & 0x107 = 0x100, which is refused. TO_START leaves the
// target at 0. All checks come before BeforeCommand, so a refused seek does not abort a pending
// play.
MCIERROR TMciDevice::Seek(uint32_t flags, TMCISeekParms* p) {
  uint32_t targets = flags & (MCI_SEEK_TO_START | MCI_SEEK_TO_END | MCI_TO);
  if (targets == 0) return MCIERR_MISSING_PARAMETER;
  if ((targets & (targets - 1)) != 0) return MCIERR_FLAGS_NOT_COMPATIBLE;
  uint64_t length = LengthUnits();
  uint64_t target = 0;
  if ((flags & MCI_SEEK_TO_END) != 0) {
    target = length;
  } else if ((flags & MCI_TO) != 0) {
    if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    target = FormatToUnits(p->dwTo);
    if (target > length) return MCIERR_OUTOFRANGE;
  }
  BeforeCommand(flags, p != nullptr ? p->dwCallback : 0, true);
  Halt();
  fPosition = target;
  NotifyDone(flags, p != nullptr ? p->dwCallback : 0);
  return 0;
}

// Tracks are numbered 1 to Tracks(). A position with START or TRACK is reported as 0, and the
// current track is always 1.
MCIERROR TMciDevice::Status(uint32_t flags, TMCIStatusParms* p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  if ((flags & MCI_STATUS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
  const bool track = (flags & MCI_TRACK) != 0;
  if (track && (p->dwTrack < 1 || p->dwTrack > Tracks())) return MCIERR_OUTOFRANGE;
  uintptr_t value = 0;
  switch (p->dwItem) {
    case MCI_STATUS_LENGTH: value = UnitsToFormat(track ? TrackLengthUnits(p->dwTrack) : LengthUnits()); break;
    case MCI_STATUS_POSITION:
      value = ((flags & (MCI_STATUS_START | MCI_TRACK)) != 0) ? UnitsToFormat(0) : UnitsToFormat(CurrentPosition());
      break;
    case MCI_STATUS_NUMBER_OF_TRACKS: value = Tracks(); break;
    case MCI_STATUS_MODE: value = fMode; break;
    case MCI_STATUS_MEDIA_PRESENT:
    case MCI_STATUS_READY: value = 1; break;
    case MCI_STATUS_TIME_FORMAT: value = fTimeFormat; break;
    case MCI_STATUS_CURRENT_TRACK: value = 1; break;
    default:
      if (!ExtraStatus(p->dwItem, value)) return MCIERR_UNSUPPORTED_FUNCTION;
  }
  p->dwReturn = value;
  return Done(flags, p->dwCallback);
}

// Update runs first so that a motion that ended since the last command posts its notification
// before this command's. MCI_NOTIFY without a parameter record is refused.
MCIERROR TMciDevice::Command(uint32_t message, uint32_t flags, void* params) {
  Update();
  if ((flags & MCI_NOTIFY) != 0 && params == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  const uintptr_t callback = CallbackOf(params);
  switch (message) {
    case MCI_PLAY: {
      auto* p = static_cast<TMCIPlayParms*>(params);
      if ((flags & (MCI_FROM | MCI_TO)) != 0 && p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
      uint64_t length = LengthUnits();
      // Without MCI_FROM the play continues from the current position; without MCI_TO it runs to
      // the length. The range is checked before BeforeCommand, so a bad range leaves the pending
      // notification alone.
      uint64_t from = (flags & MCI_FROM) != 0 ? FormatToUnits(p->dwFrom) : CurrentPosition();
      uint64_t to = (flags & MCI_TO) != 0 ? FormatToUnits(p->dwTo) : length;
      // Playing at the end without a range plays nothing and ends at once.
      if (from > length || to > length || from > to) return MCIERR_OUTOFRANGE;
      BeforeCommand(flags, callback, true);
      return StartMotion(MCI_MODE_PLAY, from, to, flags, callback);
    }
    case MCI_STOP:
      BeforeCommand(flags, callback, true);
      Halt();
      NotifyDone(flags, callback);
      return 0;
    // Pause does not interrupt the pending notification. fMotionMode is saved because Halt clears
    // it, and RESUME needs it to know whether to play or record again. Pausing a device that is
    // not moving only notifies.
    case MCI_PAUSE:
      BeforeCommand(flags, callback, false);
      if (fMode == MCI_MODE_PLAY || fMode == MCI_MODE_RECORD) {
        uint32_t motion = fMotionMode;
        uint64_t end = fEndPos;
        bool pending = fNotifyPending;
        Halt();
        fNotifyPending = pending;
        fMotionMode = motion;
        fEndPos = end;
        fMode = MCI_MODE_PAUSE;
      }
      NotifyDone(flags, callback);
      return 0;
    // Resume restarts from the frozen position to the saved end, with MCI_WAIT dropped. A resume
    // that asks for a notification replaces the old one, which BeforeCommand has already
    // superseded.
    case MCI_RESUME: {
      if (fMode != MCI_MODE_PAUSE) return MCIERR_NONAPPLICABLE_FUNCTION;
      BeforeCommand(flags, callback, false);
      // The resumed play keeps the pending notification of the play it continues.
      bool pending = fNotifyPending;
      HWND window = fNotifyWindow;
      fNotifyPending = false;
      MCIERROR r = StartMotion(fMotionMode, fPosition, fEndPos, flags & ~MCI_WAIT, callback);
      if (r == 0 && (flags & MCI_NOTIFY) == 0 && pending) {
        fNotifyPending = true;
        fNotifyWindow = window;
      }
      return r;
    }
    case MCI_SEEK: return Seek(flags, static_cast<TMCISeekParms*>(params));
    case MCI_STATUS: return Status(flags, static_cast<TMCIStatusParms*>(params));
    // Flags in the high 16 bits, such as the wave format flags, go to OtherCommand first, and its
    // error ends the command before the time format is touched.
    case MCI_SET: {
      auto* p = static_cast<TMCISetParms*>(params);
      if ((flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED)) != 0) return MCIERR_UNSUPPORTED_FUNCTION;
      if ((flags & 0xFFFF0000u) != 0) {
        MCIERROR r = OtherCommand(message, flags, params);
        if (r != 0) return r;
      }
      if ((flags & MCI_SET_TIME_FORMAT) != 0) {
        if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        if (!TimeFormatAccepted(p->dwTimeFormat)) return MCIERR_BAD_TIME_FORMAT;
        fTimeFormat = p->dwTimeFormat;
      }
      return Done(flags, callback);
    }
    case MCI_GETDEVCAPS: {
      auto* p = static_cast<TMCIGetDevCapsParms*>(params);
      if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
      if ((flags & MCI_GETDEVCAPS_ITEM) == 0) return MCIERR_MISSING_PARAMETER;
      uint32_t value = 0;
      if (!Capability(p->dwItem, value)) return MCIERR_UNSUPPORTED_FUNCTION;
      p->dwReturn = value;
      return Done(flags, callback);
    }
    // When both flags are given, MCI_INFO_FILE wins. The text and its terminating zero must fit,
    // so a 10-character text needs a dwRetSize of at least 11.
    case MCI_INFO: {
      auto* p = static_cast<TMCIInfoParms*>(params);
      if (p == nullptr || p->lpstrReturn == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
      std::string text;
      if ((flags & MCI_INFO_FILE) != 0) text = Element;
      else if ((flags & MCI_INFO_PRODUCT) != 0) text = "KIV " + TypeName + " device";
      else return MCIERR_MISSING_PARAMETER;
      if (text.size() + 1 > p->dwRetSize) return MCIERR_PARAM_OVERFLOW;
      std::memcpy(p->lpstrReturn, text.c_str(), text.size() + 1);
      return Done(flags, callback);
    }
    // Every message not handled above goes to the device-specific OtherCommand, which by default
    // reports MCIERR_UNSUPPORTED_FUNCTION.
    default: return OtherCommand(message, flags, params);
  }
}

}  // namespace plat
