// The sequencer and video devices: media whose playback is a clock over a
// parsed file. The sequencer reads a MIDI file for its length, tracks and
// tempo and counts milliseconds; the video device reads an AVI file for its
// frames, frame rate and size, counts frames, steps, and keeps the window
// and the rectangles it is shown in. Neither makes sound or pictures here:
// what they offer is the timing, positions and notifications of playback.
#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/mm/MediaFiles.h"
#include "platform/mm/MciPrivate.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// Loads a media file through `read`, mapping failures to MCI codes.
template <class Info, class Reader>
MCIERROR LoadMedia(const std::string& fileName, Info& info, Reader read) {
  if (fileName.empty()) return MCIERR_FILENAME_REQUIRED;
  try {
    info = read(fileName);
  } catch (const EMMFormatError&) {
    return MCIERR_INVALID_FILE;
  } catch (const EFOpenError&) {
    return MCIERR_FILE_NOT_FOUND;
  } catch (const Exception&) {
    return MCIERR_FILE_READ;
  }
  return 0;
}

uint64_t DivideRounding(uint64_t a, uint64_t b, bool up) { return up ? (a + b - 1) / b : a / b; }

class TSequencerDevice final : public TMciDevice {
public:
  TSequencerDevice() : TMciDevice(MCI_DEVTYPE_SEQUENCER, "sequencer") {}

  MCIERROR Load(const std::string& fileName, bool) override {
    return LoadMedia(fileName, fInfo, [](const std::string& f) { return ReadMidiFile(f); });
  }

protected:
  uint64_t LengthUnits() override { return fInfo.LengthMs; }
  uint64_t UnitsToMs(uint64_t units, bool) const override { return units; }
  uint64_t MsToUnits(uint64_t ms) const override { return ms; }
  bool TimeFormatAccepted(uint32_t format) const override { return format == MCI_FORMAT_MILLISECONDS; }
  uint32_t Tracks() override { return static_cast<uint32_t>(fInfo.TrackLengthsMs.size()); }
  uint64_t TrackLengthUnits(uint32_t track) override { return fInfo.TrackLengthsMs.at(track - 1); }
  bool ExtraStatus(uint32_t item, uintptr_t& value) override {
    if (item != MCI_SEQ_STATUS_TEMPO) return false;
    value = fInfo.TempoBpm();
    return true;
  }

private:
  TMidiInfo fInfo;
};

class TVideoDevice final : public TMciDevice {
public:
  TVideoDevice() : TMciDevice(MCI_DEVTYPE_DIGITAL_VIDEO, "avivideo") { fTimeFormat = MCI_FORMAT_FRAMES; }

  MCIERROR Load(const std::string& fileName, bool) override {
    MCIERROR r = LoadMedia(fileName, fInfo, [](const std::string& f) { return ReadAviFile(f); });
    if (r == 0) fDestination = SourceRect();
    return r;
  }

protected:
  uint64_t LengthUnits() override { return fInfo.TotalFrames; }
  uint64_t UnitsToMs(uint64_t units, bool roundUp) const override {
    return DivideRounding(units * fInfo.MicroSecPerFrame, 1000, roundUp);
  }
  uint64_t MsToUnits(uint64_t ms) const override { return ms * 1000 / std::max<uint32_t>(fInfo.MicroSecPerFrame, 1); }
  bool TimeFormatAccepted(uint32_t format) const override {
    return format == MCI_FORMAT_MILLISECONDS || format == MCI_FORMAT_FRAMES;
  }
  uint64_t FormatToUnits(uint64_t value) const override {
    return fTimeFormat == MCI_FORMAT_FRAMES ? value : MsToUnits(value);
  }
  uint64_t UnitsToFormat(uint64_t units) const override {
    return fTimeFormat == MCI_FORMAT_FRAMES ? units : UnitsToMs(units, false);
  }
  bool Capability(uint32_t item, uint32_t& value) override {
    if (item == MCI_GETDEVCAPS_HAS_VIDEO) {
      value = 1;
      return true;
    }
    return TMciDevice::Capability(item, value);
  }

  MCIERROR OtherCommand(uint32_t message, uint32_t flags, void* params) override {
    const uintptr_t callback = CallbackOf(params);
    switch (message) {
      case MCI_STEP: {
        auto* p = static_cast<TMCIStepParms*>(params);
        uint64_t frames = 1;
        if ((flags & MCI_ANIM_STEP_FRAMES) != 0) {
          if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
          frames = p->dwFrames;
        }
        BeforeCommand(flags, callback, true);
        Halt();
        if ((flags & MCI_ANIM_STEP_REVERSE) != 0)
          fPosition = fPosition > frames ? fPosition - frames : 0;
        else
          fPosition = std::min<uint64_t>(fPosition + frames, LengthUnits());
        NotifyDone(flags, callback);
        return 0;
      }
      case MCI_WINDOW: {
        auto* p = static_cast<TMCIWindowParms*>(params);
        if ((flags & MCI_ANIM_WINDOW_HWND) != 0) {
          if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
          if (p->hWnd != 0 && !IsWindow(p->hWnd)) return MCIERR_NO_WINDOW;
          fDisplay = p->hWnd;
        }
        return Done(flags, callback);
      }
      case MCI_WHERE: {
        auto* p = static_cast<TMCIRectParms*>(params);
        if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
        if ((flags & MCI_ANIM_WHERE_SOURCE) != 0) p->rc = SourceRect();
        else if ((flags & MCI_ANIM_WHERE_DESTINATION) != 0) p->rc = fDestination;
        else return MCIERR_MISSING_PARAMETER;
        return Done(flags, callback);
      }
      case MCI_PUT: {
        auto* p = static_cast<TMCIRectParms*>(params);
        if ((flags & MCI_ANIM_PUT_DESTINATION) == 0) return MCIERR_UNSUPPORTED_FUNCTION;
        if ((flags & MCI_ANIM_RECT) != 0) {
          if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
          fDestination = p->rc;
        } else {
          fDestination = SourceRect();
        }
        return Done(flags, callback);
      }
      default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
  }

private:
  // (left, top, width, height) as the rectangle records carry it.
  TRect SourceRect() const {
    return {0, 0, static_cast<int32_t>(fInfo.Width), static_cast<int32_t>(fInfo.Height)};
  }
  TAviInfo fInfo;
  HWND fDisplay = 0;  // the window shown in (0 = the device's own)
  TRect fDestination;  // left, top, width, height
};

}  // namespace

std::unique_ptr<TMciDevice> CreateSequencerDevice() { return std::make_unique<TSequencerDevice>(); }
std::unique_ptr<TMciDevice> CreateVideoDevice() { return std::make_unique<TVideoDevice>(); }

}  // namespace plat
