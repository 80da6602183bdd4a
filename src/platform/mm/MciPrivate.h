// The device model behind mciSendCommand (private to the multimedia layer).
//
// TMciDevice holds what every device shares: the open element and alias,
// the time format, the mode and position, playback on the platform clock
// (start tick, start and end position; a window-manager timer on the
// device's hidden window fires when playback is due to end), and the one
// pending notification. Positions are kept in the device's own unit (wave
// audio: sample frames, video: frames, sequencer: milliseconds); subclasses
// convert between units, milliseconds and their time formats, and add their
// own commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mm/Mci.h"

namespace plat {

class TMciDevice {
public:
  TMciDevice(uint32_t deviceType, std::string typeName);
  virtual ~TMciDevice();
  TMciDevice(const TMciDevice&) = delete;
  TMciDevice& operator=(const TMciDevice&) = delete;

  // Loads the element `fileName` (empty with `isNew`: a new, empty element).
  virtual MCIERROR Load(const std::string& fileName, bool isNew) = 0;
  // Runs a command other than open and sysinfo.
  MCIERROR Command(uint32_t message, uint32_t flags, void* params);
  // Stops all motion for closing; the pending notification is aborted.
  void Shutdown();

  MCIDEVICEID Id = 0;
  uint32_t DeviceType;     // MCI_DEVTYPE_*
  std::string TypeName;    // "waveaudio", ...
  std::string Element;     // the file opened (empty for a new element)
  std::string Alias;       // the name the string interface uses
  bool Shareable = false;

protected:
  // -- Media in device units ---------------------------------------------------
  virtual uint64_t LengthUnits() = 0;
  virtual uint64_t UnitsToMs(uint64_t units, bool roundUp) const = 0;
  virtual uint64_t MsToUnits(uint64_t ms) const = 0;
  // Tracks: all start at position 0 (a MIDI file's tracks run side by side).
  virtual uint32_t Tracks() { return 1; }
  virtual uint64_t TrackLengthUnits(uint32_t track) {
    (void)track;
    return LengthUnits();
  }
  // Time formats: which are accepted, and conversion of positions.
  virtual bool TimeFormatAccepted(uint32_t format) const = 0;
  virtual uint64_t FormatToUnits(uint64_t value) const;
  virtual uint64_t UnitsToFormat(uint64_t units) const;
  // Device capabilities (MCI_GETDEVCAPS items); false for an unknown item.
  virtual bool Capability(uint32_t item, uint32_t& value);
  // Status items beyond the common ones; false for an unknown item.
  virtual bool ExtraStatus(uint32_t item, uintptr_t& value);
  // Commands beyond the common ones (record, save, step, window, where,
  // put, the device's own set flags).
  virtual MCIERROR OtherCommand(uint32_t message, uint32_t flags, void* params);
  // Output while playing from `from` to `to` (wave audio starts the sound
  // player); false with `problem` when it cannot start.
  virtual bool StartOutput(uint64_t from, uint64_t to, std::string& problem);
  virtual void StopOutput() {}
  // True when the output was lost while playing (another sound took it).
  virtual bool OutputLost() { return false; }
  // Recording: called while recording when the position moved (the wave
  // device pulls what was recorded up to `position`), and when it ends.
  virtual void RecordUpTo(uint64_t position) { (void)position; }
  virtual void EndRecording() {}

  // -- Shared state and helpers for subclasses ----------------------------------
  // The current position in units (moving while playing or recording).
  uint64_t CurrentPosition();
  // Settles the state to the current tick: ends a play or record that is due.
  void Update();
  // Stops playing or recording (position stays where it got to).
  void Halt();
  // The notification rules before a command runs (see Mci.h).
  void BeforeCommand(uint32_t flags, uintptr_t callback, bool interrupts);
  // Posts MCI_NOTIFY_SUCCESSFUL for a command that is done, when asked.
  void NotifyDone(uint32_t flags, uintptr_t callback);
  // The end of a command that does not interrupt a pending play: the
  // notification rules, then success.
  MCIERROR Done(uint32_t flags, uintptr_t callback);
  // The callback window of any parameter record (0 without one).
  static uintptr_t CallbackOf(void* params) {
    return params != nullptr ? static_cast<TMCIGenericParms*>(params)->dwCallback : 0;
  }
  // Starts motion from `from` to `to` (mode play or record) with the
  // notification of `flags`; waits for the end with MCI_WAIT.
  MCIERROR StartMotion(uint32_t mode, uint64_t from, uint64_t to, uint32_t flags, uintptr_t callback);
  void Post(HWND window, WPARAM code);

  uint32_t fTimeFormat = MCI_FORMAT_MILLISECONDS;
  uint32_t fMode = MCI_MODE_STOP;
  uint64_t fPosition = 0;  // while not moving
  // Motion: start tick and positions; fEnd = UINT64_MAX records without end.
  uint32_t fMotionMode = 0;  // MCI_MODE_PLAY / MCI_MODE_RECORD while moving or paused
  uint64_t fStartTick = 0;
  uint64_t fStartPos = 0;
  uint64_t fEndPos = 0;
  // The pending notification.
  HWND fNotifyWindow = 0;
  bool fNotifyPending = false;

private:
  void ArmTimer();
  void WndProc(TMessage& message);
  void Complete(WPARAM code);
  MCIERROR Status(uint32_t flags, TMCIStatusParms* p);
  MCIERROR Seek(uint32_t flags, TMCISeekParms* p);

  HWND fWindow = 0;
};

// The device classes (MciWave.cpp, MciTimed.cpp).
std::unique_ptr<TMciDevice> CreateWaveDevice();
std::unique_ptr<TMciDevice> CreateSequencerDevice();
std::unique_ptr<TMciDevice> CreateVideoDevice();
// Whether wave audio can record (a record source is installed or opens).
bool WaveInputAvailable();

// The open devices (Mci.cpp): lookup by id and by string-interface name.
TMciDevice* FindMciDevice(MCIDEVICEID id);
TMciDevice* FindMciDeviceByName(const std::string& name);

// Blocks until `tick` on the platform clock (moves a virtual clock there).
void WaitForTick(uint64_t tick);

}  // namespace plat
