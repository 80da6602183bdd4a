// mciSendString: command strings parsed into mciSendCommand calls, and the
// replies written as text ("playing", "true", "1500", "0 0 320 240").
//
// A string is a verb, a device name (an alias, a file name or a device type;
// "all" for close and sysinfo) and keywords with their arguments; "notify"
// and "wait" may stand anywhere after the device. Arguments may be quoted.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/mm/MciPrivate.h"

namespace plat {

// Declared here and defined elsewhere; this file calls it to learn through `known` whether a name
// is a device type, and uses its count for "sysinfo … quantity" and for "sysinfo <type> name".
uint32_t MciQuantity(const std::string& typeName, bool openOnly, bool& known);

namespace {

// The words of one command string and a cursor over them. mciSendString guarantees at least two
// words, so At starts past Words[0] (the verb) and Words[1] (the device). Flags starts with
// MCI_NOTIFY/MCI_WAIT from TakeNotifyWait, and each handler adds its own flags to it.
struct TParsed {
  std::vector<std::string> Words;
  size_t At = 2;  // after the verb and the device
  uint32_t Flags = 0;

  bool More() const { return At < Words.size(); }
  // Takes `word` when it is next.
  bool Take(const char* word) {
    // The cursor moves only on a match, so a failed Take leaves At alone and the next alternative
    // in an if/else chain can be tried.
    if (At < Words.size() && SameText(Words[At], word)) {
      ++At;
      return true;
    }
    return false;
  }
  // Takes `a b` when they are next.
  bool Take(const char* a, const char* b) {
    // Both words must be present (At + 1 < size), so "status s start" with nothing after it does
    // not match and does not move At.
    if (At + 1 < Words.size() && SameText(Words[At], a) && SameText(Words[At + 1], b)) {
      At += 2;
      return true;
    }
    return false;
  }
};

// Splits at spaces, tabs and line breaks. A word that opens with a double quote runs to the next
// quote, so file names may contain spaces: `open "my song.wav" alias s` gives open, my song.wav,
// alias, s. A quote inside an unquoted word is kept as a character, and "" gives an empty word. On
// a missing closing quote, `words` may be partly filled, but the caller drops it.
MCIERROR Tokenize(const char* command, std::vector<std::string>& words) {
  const char* p = command;
  while (*p != '\0') {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') break;
    std::string word;
    if (*p == '"') {
      const char* end = std::strchr(p + 1, '"');
      if (end == nullptr) return MCIERR_NO_CLOSING_QUOTE;
      word.assign(p + 1, end);
      p = end + 1;
    } else {
      while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') word += *p++;
    }
    words.push_back(word);
  }
  return 0;
}

// "notify" and "wait" may appear anywhere after the device name.
void TakeNotifyWait(TParsed& c) {
  // Keeps the verb and the device word, clamped to the word count, then moves every later "notify"
  // or "wait" into Flags. Quoted or not, such a word can therefore never be an argument such as a
  // file or alias name.
  std::vector<std::string> kept(c.Words.begin(), c.Words.begin() + static_cast<ptrdiff_t>(std::min(c.At, c.Words.size())));
  for (size_t i = c.At; i < c.Words.size(); ++i) {
    if (SameText(c.Words[i], "notify")) c.Flags |= MCI_NOTIFY;
    else if (SameText(c.Words[i], "wait")) c.Flags |= MCI_WAIT;
    else kept.push_back(c.Words[i]);
  }
  c.Words = std::move(kept);
}

// Reads the word at the cursor as plain decimal digits with no sign. At most 10 digits keeps the
// 64-bit sum far from overflow, and the UINT32_MAX check rejects values such as 4294967296. The
// cursor advances only on success, and a missing word is also MCIERR_BAD_INTEGER.
MCIERROR Number(TParsed& c, uint32_t& value) {
  if (!c.More()) return MCIERR_BAD_INTEGER;
  const std::string& w = c.Words[c.At];
  if (w.empty() || w.size() > 10) return MCIERR_BAD_INTEGER;
  uint64_t v = 0;
  for (char ch : w) {
    if (ch < '0' || ch > '9') return MCIERR_BAD_INTEGER;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (v > UINT32_MAX) return MCIERR_BAD_INTEGER;
  value = static_cast<uint32_t>(v);
  ++c.At;
  return 0;
}

MCIERROR SignedNumber(TParsed& c, int32_t& value) {
  // Strips a leading '-' from the stored word itself, then reads the rest with Number. For
  // example, "-15" becomes 15 and then -15. A lone "-" leaves an empty word, which Number rejects.
  bool negative = c.More() && !c.Words[c.At].empty() && c.Words[c.At][0] == '-';
  if (negative) c.Words[c.At].erase(0, 1);
  uint32_t v = 0;
  if (MCIERROR r = Number(c, v); r != 0) return r;
  // The magnitude is capped at 0x7FFFFFFF, so -2147483648 is refused even though it fits in
  // int32_t.
  if (v > 0x7FFFFFFF) return MCIERR_BAD_INTEGER;
  value = negative ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
  return 0;
}

// Text for a "status mode" reply. Any mode not listed reads "not ready".
const char* ModeWord(uintptr_t mode) {
  switch (mode) {
    case MCI_MODE_STOP: return "stopped";
    case MCI_MODE_PLAY: return "playing";
    case MCI_MODE_RECORD: return "recording";
    case MCI_MODE_SEEK: return "seeking";
    case MCI_MODE_PAUSE: return "paused";
    case MCI_MODE_OPEN: return "open";
    default: return "not ready";
  }
}

const char* FormatWord(uintptr_t format) {
  switch (format) {
    case MCI_FORMAT_MILLISECONDS: return "milliseconds";
    case MCI_FORMAT_FRAMES: return "frames";
    case MCI_FORMAT_BYTES: return "bytes";
    case MCI_FORMAT_SAMPLES: return "samples";
    case MCI_FORMAT_TMSF: return "tmsf";
    default: return "unknown";
  }
}

// "ms" is accepted as a short form of "milliseconds". Any other word is not a format, and
// SetCommand turns that into MCIERR_BAD_TIME_FORMAT.
std::optional<uint32_t> FormatFromWord(const std::string& w) {
  if (SameText(w, "ms") || SameText(w, "milliseconds")) return MCI_FORMAT_MILLISECONDS;
  if (SameText(w, "frames")) return MCI_FORMAT_FRAMES;
  if (SameText(w, "bytes")) return MCI_FORMAT_BYTES;
  if (SameText(w, "samples")) return MCI_FORMAT_SAMPLES;
  if (SameText(w, "tmsf")) return MCI_FORMAT_TMSF;
  return std::nullopt;
}

// Text for a device type reply, for example MCI_DEVTYPE_SEQUENCER gives "sequencer". Unlisted
// types read "other".
const char* DeviceTypeWord(uintptr_t type) {
  switch (type) {
    case MCI_DEVTYPE_WAVEFORM_AUDIO: return "waveaudio";
    case MCI_DEVTYPE_SEQUENCER: return "sequencer";
    case MCI_DEVTYPE_DIGITAL_VIDEO: return "digitalvideo";
    case MCI_DEVTYPE_CD_AUDIO: return "cdaudio";
    case MCI_DEVTYPE_VIDEODISC: return "videodisc";
    case MCI_DEVTYPE_VCR: return "vcr";
    case MCI_DEVTYPE_ANIMATION: return "animation";
    default: return "other";
  }
}

// The keywords type, alias and shareable may come in any order. A repeated keyword overwrites the
// earlier value, and any other word stops the command.
MCIERROR OpenCommand(TParsed& c, HWND callback, std::string& reply) {
  TMCIOpenParms p;
  p.dwCallback = callback;
  std::string name = c.Words[1];
  std::string type;
  std::string alias;
  bool shareable = false;
  while (c.More()) {
    if (c.Take("type")) {
      if (!c.More()) return MCIERR_MISSING_STRING_ARGUMENT;
      type = c.Words[c.At++];
    } else if (c.Take("alias")) {
      if (!c.More()) return MCIERR_MISSING_STRING_ARGUMENT;
      alias = c.Words[c.At++];
    } else if (c.Take("shareable")) {
      shareable = true;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  uint32_t flags = c.Flags;
  std::string element;
  // The device word has three forms. "waveaudio!ding.wav" (only without a type keyword) splits
  // into type and element. With a type keyword, the word is the element, and "new" stands for an
  // empty element. Otherwise, a known type name opens the bare device, and anything else is opened
  // as a file with no type. With both a '!' and a type keyword, the whole word, '!' included, is
  // the element.
  if (size_t bang = name.find('!'); bang != std::string::npos && type.empty()) {
    type = name.substr(0, bang);
    element = name.substr(bang + 1);
    flags |= MCI_OPEN_ELEMENT;
  } else if (!type.empty()) {
    element = SameText(name, "new") ? std::string() : name;
    flags |= MCI_OPEN_ELEMENT;
  } else {
    bool known = false;
    MciQuantity(name, false, known);
    if (known) type = name;
    else {
      element = name;
      flags |= MCI_OPEN_ELEMENT;
    }
  }
  // Each string is flagged only when non-empty, so an absent keyword sends no pointer the device
  // must read.
  if (!type.empty()) flags |= MCI_OPEN_TYPE;
  if (!alias.empty()) flags |= MCI_OPEN_ALIAS;
  if (shareable) flags |= MCI_OPEN_SHAREABLE;
  // "open new type waveaudio" needs an alias to be reachable by name.
  if (SameText(name, "new") && alias.empty()) return MCIERR_MISSING_PARAMETER;
  p.lpstrDeviceType = type.c_str();
  p.lpstrElementName = element.c_str();
  p.lpstrAlias = alias.c_str();
  // The open goes to device id 0. The string pointers point into locals that outlive this call. On
  // success the reply is the new id in decimal, for example "1".
  MCIERROR r = mciSendCommand(0, MCI_OPEN, flags, &p);
  if (r == 0) reply = std::to_string(p.wDeviceID);
  return r;
}

MCIERROR SysInfoCommand(TParsed& c, std::string& reply) {
  const std::string& name = c.Words[1];
  // "sysinfo waveaudio quantity open" counts open devices of that type. Without "open", the count
  // is not limited to open devices. Words after that are refused, and an unknown name is
  // MCIERR_INVALID_DEVICE_NAME.
  if (c.Take("quantity")) {
    bool open = c.Take("open");
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    bool known = false;
    uint32_t n = MciQuantity(name, open, known);
    if (!known) return MCIERR_INVALID_DEVICE_NAME;
    reply = std::to_string(n);
    return 0;
  }
  if (c.Take("name")) {
    uint32_t number = 0;
    if (MCIERROR r = Number(c, number); r != 0) return r;
    TMCISysInfoParms p;
    // The reply for "all" comes back in this 64-byte buffer. dwRetSize tells mciSendCommand its
    // size.
    char buffer[64] = {};
    p.lpstrReturn = buffer;
    p.dwRetSize = sizeof buffer;
    p.dwNumber = number;
    if (!SameText(name, "all")) {
      bool known = false;
      MciQuantity(name, false, known);
      if (!known) return MCIERR_INVALID_DEVICE_NAME;
      // Only the installed type itself answers to its own name.
      if (number != 1 || MciQuantity(name, false, known) == 0) return MCIERR_OUTOFRANGE;
      reply = LowerCase(name);
      return 0;
    }
    MCIERROR r = mciSendCommand(0, MCI_SYSINFO, MCI_SYSINFO_NAME, &p);
    if (r == 0) reply = buffer;
    return r;
  }
  // Neither "quantity" nor "name" followed the device, as in plain "sysinfo all".
  return MCIERR_MISSING_PARAMETER;
}

MCIERROR StatusCommand(MCIDEVICEID id, TParsed& c, HWND callback, std::string& reply) {
  TMCIStatusParms p;
  p.dwCallback = callback;
  // One item, an optional "track n", and nothing else. `kind` only chooses how the returned number
  // is written as text.
  uint32_t flags = c.Flags | MCI_STATUS_ITEM;
  enum { kNumber, kMode, kFormat, kBool, kType } kind = kNumber;
  if (c.Take("mode")) { p.dwItem = MCI_STATUS_MODE; kind = kMode; }
  else if (c.Take("length")) p.dwItem = MCI_STATUS_LENGTH;
  else if (c.Take("position")) p.dwItem = MCI_STATUS_POSITION;
  else if (c.Take("start", "position")) { p.dwItem = MCI_STATUS_POSITION; flags |= MCI_STATUS_START; }
  else if (c.Take("number", "of")) { if (!c.Take("tracks")) return MCIERR_UNRECOGNIZED_KEYWORD; p.dwItem = MCI_STATUS_NUMBER_OF_TRACKS; }
  else if (c.Take("time", "format")) { p.dwItem = MCI_STATUS_TIME_FORMAT; kind = kFormat; }
  else if (c.Take("ready")) { p.dwItem = MCI_STATUS_READY; kind = kBool; }
  else if (c.Take("media", "present")) { p.dwItem = MCI_STATUS_MEDIA_PRESENT; kind = kBool; }
  else if (c.Take("current", "track")) p.dwItem = MCI_STATUS_CURRENT_TRACK;
  else if (c.Take("tempo")) p.dwItem = MCI_SEQ_STATUS_TEMPO;
  else if (c.Take("samplespersec")) p.dwItem = MCI_WAVE_STATUS_SAMPLESPERSEC;
  else if (c.Take("channels")) p.dwItem = MCI_WAVE_STATUS_CHANNELS;
  else if (c.Take("bitspersample")) p.dwItem = MCI_WAVE_STATUS_BITSPERSAMPLE;
  else if (c.Take("bytespersec")) p.dwItem = MCI_WAVE_STATUS_AVGBYTESPERSEC;
  else if (c.Take("alignment")) p.dwItem = MCI_WAVE_STATUS_BLOCKALIGN;
  else if (c.Take("format", "tag")) p.dwItem = MCI_WAVE_STATUS_FORMATTAG;
  else return c.More() ? MCIERR_UNRECOGNIZED_KEYWORD : MCIERR_MISSING_PARAMETER;
  // "status s length track 2" asks for the length of track 2. The track number is read with
  // Number, so it must be unsigned decimal.
  if (c.Take("track")) {
    if (MCIERROR r = Number(c, p.dwTrack); r != 0) return r;
    flags |= MCI_TRACK;
  }
  if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
  MCIERROR r = mciSendCommand(id, MCI_STATUS, flags, &p);
  if (r != 0) return r;
  // For example, MCI_MODE_PLAY becomes "playing", a true ready flag becomes "true", and a length
  // becomes decimal text such as "1500".
  switch (kind) {
    case kMode: reply = ModeWord(p.dwReturn); break;
    case kFormat: reply = FormatWord(p.dwReturn); break;
    case kBool: reply = p.dwReturn != 0 ? "true" : "false"; break;
    case kType: reply = DeviceTypeWord(p.dwReturn); break;
    default: reply = std::to_string(p.dwReturn); break;
  }
  return 0;
}

MCIERROR CapabilityCommand(MCIDEVICEID id, TParsed& c, HWND callback, std::string& reply) {
  TMCIGetDevCapsParms p;
  p.dwCallback = callback;
  bool isType = false;
  // Every item answers true or false except "device type", which answers with a type word through
  // DeviceTypeWord.
  if (c.Take("can", "play")) p.dwItem = MCI_GETDEVCAPS_CAN_PLAY;
  else if (c.Take("can", "record")) p.dwItem = MCI_GETDEVCAPS_CAN_RECORD;
  else if (c.Take("can", "eject")) p.dwItem = MCI_GETDEVCAPS_CAN_EJECT;
  else if (c.Take("can", "save")) p.dwItem = MCI_GETDEVCAPS_CAN_SAVE;
  else if (c.Take("has", "audio")) p.dwItem = MCI_GETDEVCAPS_HAS_AUDIO;
  else if (c.Take("has", "video")) p.dwItem = MCI_GETDEVCAPS_HAS_VIDEO;
  else if (c.Take("uses", "files")) p.dwItem = MCI_GETDEVCAPS_USES_FILES;
  else if (c.Take("compound", "device")) p.dwItem = MCI_GETDEVCAPS_COMPOUND_DEVICE;
  else if (c.Take("device", "type")) { p.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE; isType = true; }
  else return c.More() ? MCIERR_UNRECOGNIZED_KEYWORD : MCIERR_MISSING_PARAMETER;
  if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
  MCIERROR r = mciSendCommand(id, MCI_GETDEVCAPS, c.Flags | MCI_GETDEVCAPS_ITEM, &p);
  if (r == 0) reply = isType ? DeviceTypeWord(p.dwReturn) : (p.dwReturn != 0 ? "true" : "false");
  return r;
}

MCIERROR SetCommand(MCIDEVICEID id, TParsed& c, HWND callback) {
  // One wave-set record carries every setting, so one string may set several, for example "set s
  // time format ms channels 2". Each setting adds its flag and fills its field.
  TMCIWaveSetParms p;
  p.dwCallback = callback;
  uint32_t flags = c.Flags;
  while (c.More()) {
    if (c.Take("time", "format")) {
      if (!c.More()) return MCIERR_MISSING_PARAMETER;
      std::optional<uint32_t> f = FormatFromWord(c.Words[c.At]);
      if (!f) return MCIERR_BAD_TIME_FORMAT;
      ++c.At;
      p.dwTimeFormat = *f;
      flags |= MCI_SET_TIME_FORMAT;
    } else if (c.Take("door", "open")) {
      flags |= MCI_SET_DOOR_OPEN;
    } else if (c.Take("door", "closed")) {
      flags |= MCI_SET_DOOR_CLOSED;
    } else if (c.Take("audio", "all")) {
      // "audio all" must be followed by "on" or "off". Without either, the command fails.
      flags |= MCI_SET_AUDIO;
      if (c.Take("on")) flags |= MCI_SET_ON;
      else if (c.Take("off")) flags |= MCI_SET_OFF;
      else return MCIERR_MISSING_PARAMETER;
    } else {
      uint32_t value = 0;
      uint32_t flag = 0;
      if (c.Take("samplespersec")) flag = MCI_WAVE_SET_SAMPLESPERSEC;
      else if (c.Take("channels")) flag = MCI_WAVE_SET_CHANNELS;
      else if (c.Take("bitspersample")) flag = MCI_WAVE_SET_BITSPERSAMPLE;
      else if (c.Take("bytespersec")) flag = MCI_WAVE_SET_AVGBYTESPERSEC;
      else if (c.Take("alignment")) flag = MCI_WAVE_SET_BLOCKALIGN;
      else if (c.Take("format", "tag")) {
        flag = MCI_WAVE_SET_FORMATTAG;
        // "format tag pcm" is the one named tag. It sets WAVE_FORMAT_PCM, and `continue` skips the
        // number read below.
        if (c.Take("pcm")) {
          p.wFormatTag = WAVE_FORMAT_PCM;
          flags |= flag;
          continue;
        }
      } else return MCIERR_UNRECOGNIZED_KEYWORD;
      if (MCIERROR r = Number(c, value); r != 0) return r;
      flags |= flag;
      // Channels, bits, alignment and tag keep only the low 16 bits of the number; for example,
      // 70000 channels becomes 4464.
      switch (flag) {
        case MCI_WAVE_SET_SAMPLESPERSEC: p.nSamplesPerSec = value; break;
        case MCI_WAVE_SET_CHANNELS: p.nChannels = static_cast<uint16_t>(value); break;
        case MCI_WAVE_SET_BITSPERSAMPLE: p.wBitsPerSample = static_cast<uint16_t>(value); break;
        case MCI_WAVE_SET_AVGBYTESPERSEC: p.nAvgBytesPerSec = value; break;
        case MCI_WAVE_SET_BLOCKALIGN: p.nBlockAlign = static_cast<uint16_t>(value); break;
        default: p.wFormatTag = static_cast<uint16_t>(value); break;
      }
    }
  }
  // At least one setting is required. "set s notify" alone is a missing parameter.
  if ((flags & ~(MCI_NOTIFY | MCI_WAIT)) == 0) return MCIERR_MISSING_PARAMETER;
  return mciSendCommand(id, MCI_SET, flags, &p);
}

MCIERROR DeviceCommand(const std::string& verb, MCIDEVICEID id, TParsed& c, HWND callback, std::string& reply) {
  // Play and record share the parsing. "from" and "to" are unsigned numbers passed to the device
  // unchanged. "insert" and "overwrite" are words only for record, and the record parameters are
  // then built from the same callback, from and to.
  if (SameText(verb, "play") || SameText(verb, "record")) {
    TMCIPlayParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    while (c.More()) {
      if (c.Take("from")) {
        if (MCIERROR r = Number(c, p.dwFrom); r != 0) return r;
        flags |= MCI_FROM;
      } else if (c.Take("to")) {
        if (MCIERROR r = Number(c, p.dwTo); r != 0) return r;
        flags |= MCI_TO;
      } else if (SameText(verb, "record") && c.Take("insert")) {
        flags |= MCI_RECORD_INSERT;
      } else if (SameText(verb, "record") && c.Take("overwrite")) {
        flags |= MCI_RECORD_OVERWRITE;
      } else {
        return MCIERR_UNRECOGNIZED_KEYWORD;
      }
    }
    if (SameText(verb, "play")) return mciSendCommand(id, MCI_PLAY, flags, &p);
    TMCIRecordParms r{p.dwCallback, p.dwFrom, p.dwTo};
    return mciSendCommand(id, MCI_RECORD, flags, &r);
  }
  TMCIGenericParms generic{callback};
  // These four verbs take no arguments. Close is the only one that can reach here with the
  // all-device id ("close all").
  if (SameText(verb, "stop") || SameText(verb, "pause") || SameText(verb, "resume") || SameText(verb, "close")) {
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    uint32_t message = SameText(verb, "stop") ? MCI_STOP : SameText(verb, "pause") ? MCI_PAUSE
                       : SameText(verb, "resume") ? MCI_RESUME : MCI_CLOSE;
    return mciSendCommand(id, message, c.Flags, &generic);
  }
  if (SameText(verb, "seek")) {
    TMCISeekParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    // "to start" and "to end" are tried before plain "to", so "start" and "end" are never read as
    // numbers. Exactly one target is required.
    if (c.Take("to", "start")) flags |= MCI_SEEK_TO_START;
    else if (c.Take("to", "end")) flags |= MCI_SEEK_TO_END;
    else if (c.Take("to")) {
      if (MCIERROR r = Number(c, p.dwTo); r != 0) return r;
      flags |= MCI_TO;
    } else return MCIERR_MISSING_PARAMETER;
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return mciSendCommand(id, MCI_SEEK, flags, &p);
  }
  if (SameText(verb, "status")) return StatusCommand(id, c, callback, reply);
  if (SameText(verb, "capability")) return CapabilityCommand(id, c, callback, reply);
  if (SameText(verb, "set")) return SetCommand(id, c, callback);
  if (SameText(verb, "save")) {
    TMCISaveParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    std::string file;
    // The file name is optional. Without it, MCI_SAVE_FILE is not set, and `file` keeps the name
    // alive until mciSendCommand returns.
    if (c.More()) {
      file = c.Words[c.At++];
      p.lpfilename = file.c_str();
      flags |= MCI_SAVE_FILE;
    }
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return mciSendCommand(id, MCI_SAVE, flags, &p);
  }
  if (SameText(verb, "step")) {
    TMCIStepParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    // "by n" and "reverse" may come in either order. With neither, the flags carry no step count,
    // and the video device steps one frame forward.
    while (c.More()) {
      if (c.Take("by")) {
        if (MCIERROR r = Number(c, p.dwFrames); r != 0) return r;
        flags |= MCI_ANIM_STEP_FRAMES;
      } else if (c.Take("reverse")) {
        flags |= MCI_ANIM_STEP_REVERSE;
      } else {
        return MCIERR_UNRECOGNIZED_KEYWORD;
      }
    }
    return mciSendCommand(id, MCI_STEP, flags, &p);
  }
  if (SameText(verb, "window")) {
    TMCIWindowParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    // "handle default" sets the flag and leaves hWnd as the record holds it. On the video device,
    // a handle of 0 means the device's own window. With no "handle" keyword, no window flag is
    // sent.
    if (c.Take("handle", "default")) {
      flags |= MCI_ANIM_WINDOW_HWND;
    } else if (c.Take("handle")) {
      uint32_t handle = 0;
      if (MCIERROR r = Number(c, handle); r != 0) return r;
      p.hWnd = handle;
      flags |= MCI_ANIM_WINDOW_HWND;
    }
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return mciSendCommand(id, MCI_WINDOW, flags, &p);
  }
  if (SameText(verb, "where")) {
    TMCIRectParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    if (c.Take("source")) flags |= MCI_ANIM_WHERE_SOURCE;
    else if (c.Take("destination")) flags |= MCI_ANIM_WHERE_DESTINATION;
    else return MCIERR_MISSING_PARAMETER;
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    MCIERROR r = mciSendCommand(id, MCI_WHERE, flags, &p);
    // The four numbers are joined by spaces, for example "0 0 320 240". The video device fills
    // them as left, top, width and height.
    if (r == 0)
      reply = std::to_string(p.rc.Left) + " " + std::to_string(p.rc.Top) + " " + std::to_string(p.rc.Right) + " " +
              std::to_string(p.rc.Bottom);
    return r;
  }
  if (SameText(verb, "put")) {
    TMCIRectParms p;
    p.dwCallback = callback;
    uint32_t flags = c.Flags;
    if (!c.Take("destination")) return MCIERR_MISSING_PARAMETER;
    flags |= MCI_ANIM_PUT_DESTINATION;
    // "put s destination at 10 20 320 240" gives four signed numbers. Without "at", no
    // MCI_ANIM_RECT is sent, and the video device resets the destination to the source rectangle.
    if (c.Take("at")) {
      int32_t v[4];
      for (int32_t& each : v)
        if (MCIERROR r = SignedNumber(c, each); r != 0) return r;
      p.rc = {v[0], v[1], v[2], v[3]};  // left, top, width, height
      flags |= MCI_ANIM_RECT;
    }
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    return mciSendCommand(id, MCI_PUT, flags, &p);
  }
  if (SameText(verb, "info")) {
    TMCIInfoParms p;
    p.dwCallback = callback;
    // Product or file text comes back here, limited by dwRetSize to 512 bytes including the
    // terminator.
    char buffer[512] = {};
    p.lpstrReturn = buffer;
    p.dwRetSize = sizeof buffer;
    uint32_t flags = c.Flags;
    if (c.Take("product")) flags |= MCI_INFO_PRODUCT;
    else if (c.Take("file")) flags |= MCI_INFO_FILE;
    else return MCIERR_MISSING_PARAMETER;
    if (c.More()) return MCIERR_UNRECOGNIZED_KEYWORD;
    MCIERROR r = mciSendCommand(id, MCI_INFO, flags, &p);
    if (r == 0) reply = buffer;
    return r;
  }
  // Any verb not handled above ends here.
  return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace

MCIERROR mciSendString(const char* command, char* returnString, uint32_t returnLength, HWND callback) {
  // The return string is cleared first, so every failure leaves the caller an empty string.
  if (returnString != nullptr && returnLength > 0) returnString[0] = '\0';
  if (command == nullptr) return MCIERR_MISSING_COMMAND_STRING;
  TParsed c;
  if (MCIERROR r = Tokenize(command, c.Words); r != 0) return r;
  if (c.Words.empty()) return MCIERR_MISSING_COMMAND_STRING;
  if (c.Words.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
  // This must run before the verb handlers, because they refuse any word they do not know,
  // including "notify" and "wait".
  TakeNotifyWait(c);
  const std::string verb = c.Words[0];
  std::string reply;
  MCIERROR r;
  if (SameText(verb, "open")) {
    r = OpenCommand(c, callback, reply);
  } else if (SameText(verb, "sysinfo")) {
    r = SysInfoCommand(c, reply);
  } else {
    // Open and sysinfo name a type or file rather than an open device. Every other verb needs a
    // name that resolves to an id, and the all-device id is accepted only for close.
    MCIDEVICEID id = mciGetDeviceID(c.Words[1].c_str());
    if (id == 0) return MCIERR_INVALID_DEVICE_NAME;
    if (id == MCI_ALL_DEVICE_ID && !SameText(verb, "close")) return MCIERR_INVALID_DEVICE_NAME;
    r = DeviceCommand(verb, id, c, callback, reply);
  }
  if (r != 0) return r;
  if (returnString != nullptr && returnLength > 0) {
    // The reply is cut to returnLength - 1 characters plus the terminator. With reply "1500" and
    // returnLength 3, the caller gets "15" and MCIERR_PARAM_OVERFLOW. A null string or a length of
    // 0 gets nothing, and the command still succeeds.
    size_t n = std::min<size_t>(reply.size(), returnLength - 1);
    std::memcpy(returnString, reply.data(), n);
    returnString[n] = '\0';
    if (reply.size() > n) return MCIERR_PARAM_OVERFLOW;
  }
  return 0;
}

}  // namespace plat
