// mciSendCommand: the table of open devices, opening (by type, by element
// and by the extension table of the system profile), closing, system
// information, and the error texts.
//
// Device ids start at 1 and are not reused while the process runs, so a
// stale id never reaches another device. Known device types that this
// platform does not provide ("cdaudio", "videodisc", ...) fail to open with
// MCIERR_DEVICE_NOT_INSTALLED and count 0 in sysinfo.
#include <cstring>
#include <map>
#include <memory>

#include "platform/core/SysUtils.h"
#include "platform/mm/MciPrivate.h"
#include "platform/mm/Profile.h"
#include "platform/ui/WindowManager.h"

namespace plat {

namespace {

// A Create of nullptr marks a type name that is known but not installed here.
struct TDeviceTypeEntry {
  const char* Name;
  uint32_t DevType;
  std::unique_ptr<TMciDevice> (*Create)();
};

// The classic device type names; those with a factory are installed.
const TDeviceTypeEntry kDeviceTypes[] = {
    {"waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO, &CreateWaveDevice},
    {"sequencer", MCI_DEVTYPE_SEQUENCER, &CreateSequencerDevice},
    {"avivideo", MCI_DEVTYPE_DIGITAL_VIDEO, &CreateVideoDevice},
    {"cdaudio", MCI_DEVTYPE_CD_AUDIO, nullptr},
    {"videodisc", MCI_DEVTYPE_VIDEODISC, nullptr},
    {"vcr", MCI_DEVTYPE_VCR, nullptr},
    {"dat", MCI_DEVTYPE_DAT, nullptr},
    {"digitalvideo", MCI_DEVTYPE_DIGITAL_VIDEO, nullptr},
    {"mmmovie", MCI_DEVTYPE_ANIMATION, nullptr},
    {"animation", MCI_DEVTYPE_ANIMATION, nullptr},
    {"other", MCI_DEVTYPE_OTHER, nullptr},
    {"overlay", MCI_DEVTYPE_OVERLAY, nullptr},
    {"scanner", MCI_DEVTYPE_SCANNER, nullptr},
};

// The first entry whose name matches under SameText is returned.
const TDeviceTypeEntry* FindType(const std::string& name) {
  for (const auto& e : kDeviceTypes)
    if (SameText(name, e.Name)) return &e;
  return nullptr;
}

// Makes two passes so that, among entries with the same type id, one with a factory is preferred.
// Only when none has a factory is a factory-less entry returned, and Open then rejects it as not
// installed.
const TDeviceTypeEntry* FindTypeById(uint32_t devType) {
  for (const auto& e : kDeviceTypes)
    if (e.DevType == devType && e.Create != nullptr) return &e;
  for (const auto& e : kDeviceTypes)
    if (e.DevType == devType) return &e;
  return nullptr;
}

// Never destroyed: devices still open when the program ends are not closed
// by static destruction, which may already have taken the window manager
// and the sound player they would call.
std::map<MCIDEVICEID, std::unique_ptr<TMciDevice>>& Devices() {
  static auto* devices = new std::map<MCIDEVICEID, std::unique_ptr<TMciDevice>>();
  return *devices;
}
// The next candidate id. It is advanced by NewDeviceId only.
MCIDEVICEID gNextId = 1;

// Steps the counter through 1..0xFFFE, going back to 1 after 0xFFFE, and skips ids that are still
// open. After 0xFFFF tries without a free id it gives 0, which Open reports as
// MCIERR_OUT_OF_MEMORY.
MCIDEVICEID NewDeviceId() {
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    MCIDEVICEID id = gNextId;
    gNextId = gNextId >= 0xFFFE ? 1 : gNextId + 1;
    if (Devices().count(id) == 0) return id;
  }
  return 0;
}

// Picks the type in one of three ways: by the type id held in the low 16 bits of lpstrDeviceType,
// by the type name, or by the element's extension looked up in the "mci extensions" profile
// section.
MCIERROR Open(uint32_t flags, TMCIOpenParms* p) {
  if (p == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  std::string element;
  bool hasElement = (flags & MCI_OPEN_ELEMENT) != 0;
  if (hasElement && p->lpstrElementName != nullptr) element = p->lpstrElementName;
  const TDeviceTypeEntry* type = nullptr;
  if ((flags & MCI_OPEN_TYPE_ID) != 0) {
    type = FindTypeById(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p->lpstrDeviceType) & 0xFFFF));
    if (type == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  } else if ((flags & MCI_OPEN_TYPE) != 0) {
    if (p->lpstrDeviceType == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    type = FindType(p->lpstrDeviceType);
    if (type == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  } else {
    // An empty element gives MCIERR_DEVICE_TYPE_REQUIRED when MCI_OPEN_ELEMENT was set and
    // MCIERR_MISSING_PARAMETER otherwise.
    if (element.empty()) return hasElement ? MCIERR_DEVICE_TYPE_REQUIRED : MCIERR_MISSING_PARAMETER;
    std::string ext = ExtractFileExt(element);
    // Strips the leading character that ExtractFileExt leaves in front of the extension before the
    // profile lookup.
    if (!ext.empty()) ext.erase(0, 1);
    std::string name = ext.empty() ? std::string() : GetProfileString("mci extensions", ext, "");
    if (name.empty()) return MCIERR_EXTENSION_NOT_FOUND;
    type = FindType(name);
    if (type == nullptr) return MCIERR_INVALID_DEVICE_NAME;
  }
  // Known but uninstalled types reach this point only after the name checks, so they report
  // MCIERR_DEVICE_NOT_INSTALLED rather than an invalid name.
  if (type->Create == nullptr) return MCIERR_DEVICE_NOT_INSTALLED;
  std::string alias;
  if ((flags & MCI_OPEN_ALIAS) != 0) {
    if (p->lpstrAlias == nullptr || *p->lpstrAlias == '\0') return MCIERR_MISSING_STRING_ARGUMENT;
    alias = p->lpstrAlias;
    // Compares the alias against the aliases of all open devices before anything is created.
    if (FindMciDeviceByName(alias) != nullptr) return MCIERR_DUPLICATE_ALIAS;
  }
  std::unique_ptr<TMciDevice> device = type->Create();
  // Load runs before an id is taken. On failure the device is destroyed here and the table and the
  // id counter are left untouched.
  if (MCIERROR r = device->Load(element, element.empty()); r != 0) return r;
  MCIDEVICEID id = NewDeviceId();
  if (id == 0) return MCIERR_OUT_OF_MEMORY;
  device->Id = id;
  device->Element = element;
  device->Shareable = (flags & MCI_OPEN_SHAREABLE) != 0;
  // Falls back from the alias to the element and then to the type name. Opening "waveaudio" twice
  // without an alias gives two devices with the same alias, and lookups by name find the one with
  // the lower id.
  device->Alias = !alias.empty() ? alias : !element.empty() ? element : std::string(type->Name);
  Devices()[id] = std::move(device);
  p->wDeviceID = id;
  // The notification is posted only once the device is in the table, with the new id as lParam.
  if ((flags & MCI_NOTIFY) != 0) PostMessage(static_cast<HWND>(p->dwCallback), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, id);
  return 0;
}

MCIERROR Close(MCIDEVICEID id, uint32_t flags, void* params) {
  // Missing parameters are rejected before any device is closed.
  if ((flags & MCI_NOTIFY) != 0 && params == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  std::vector<MCIDEVICEID> ids;
  // Ids are collected first, so closing devices does not disturb the walk over the map.
  if (id == MCI_ALL_DEVICE_ID) {
    for (const auto& entry : Devices()) ids.push_back(entry.first);
  } else {
    if (FindMciDevice(id) == nullptr) return MCIERR_INVALID_DEVICE_ID;
    ids.push_back(id);
  }
  for (MCIDEVICEID each : ids) {
    auto it = Devices().find(each);
    // Ids that are no longer in the table by the time their turn comes are skipped.
    if (it == Devices().end()) continue;
    std::unique_ptr<TMciDevice> device = std::move(it->second);
    // The device leaves the table before Shutdown runs, so lookups made during Shutdown no longer
    // find it.
    Devices().erase(it);
    device->Shutdown();
    if ((flags & MCI_NOTIFY) != 0)
      PostMessage(static_cast<HWND>(static_cast<TMCIGenericParms*>(params)->dwCallback), MM_MCINOTIFY,
                  MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(each));
  }
  return 0;
}

MCIERROR SysInfo(uint32_t flags, TMCISysInfoParms* p) {
  // Both queries write their answer through lpstrReturn, so a null return buffer fails at once.
  if (p == nullptr || p->lpstrReturn == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
  // Writes a binary uint32 count, which needs dwRetSize of at least 4. With MCI_SYSINFO_OPEN it
  // counts the open devices, and otherwise the installed types. A wDeviceType of 0 counts every
  // type.
  if ((flags & MCI_SYSINFO_QUANTITY) != 0) {
    uint32_t count = 0;
    bool open = (flags & MCI_SYSINFO_OPEN) != 0;
    if (open) {
      for (const auto& entry : Devices())
        if (p->wDeviceType == 0 || entry.second->DeviceType == p->wDeviceType) ++count;
    } else {
      for (const auto& e : kDeviceTypes)
        if (e.Create != nullptr && (p->wDeviceType == 0 || e.DevType == p->wDeviceType)) ++count;
    }
    if (p->dwRetSize < sizeof(uint32_t)) return MCIERR_PARAM_OVERFLOW;
    std::memcpy(p->lpstrReturn, &count, sizeof count);
    return 0;
  }
  if ((flags & MCI_SYSINFO_NAME) != 0) {
    uint32_t n = 0;
    for (const auto& e : kDeviceTypes) {
      if (e.Create == nullptr || (p->wDeviceType != 0 && e.DevType != p->wDeviceType)) continue;
      // dwNumber is a 1-based index among the matching installed types. With type 0, dwNumber 2
      // gives "sequencer", and 0 never matches, which gives MCIERR_OUTOFRANGE.
      if (++n != p->dwNumber) continue;
      size_t len = std::strlen(e.Name);
      // The buffer must also hold the terminator, so "waveaudio" needs a dwRetSize of 10.
      if (len + 1 > p->dwRetSize) return MCIERR_PARAM_OVERFLOW;
      std::memcpy(p->lpstrReturn, e.Name, len + 1);
      return 0;
    }
    return MCIERR_OUTOFRANGE;
  }
  return MCIERR_MISSING_PARAMETER;
}

}  // namespace

TMciDevice* FindMciDevice(MCIDEVICEID id) {
  auto it = Devices().find(id);
  return it == Devices().end() ? nullptr : it->second.get();
}

// Walks the devices in id order, so the first alias that matches under SameText wins.
TMciDevice* FindMciDeviceByName(const std::string& name) {
  for (const auto& entry : Devices())
    if (SameText(entry.second->Alias, name)) return entry.second.get();
  return nullptr;
}

MCIDEVICEID mciGetDeviceID(const char* name) {
  if (name == nullptr) return 0;
  // "all" maps to MCI_ALL_DEVICE_ID, and an unknown name gives 0.
  if (SameText(name, "all")) return MCI_ALL_DEVICE_ID;
  TMciDevice* device = FindMciDeviceByName(name);
  return device != nullptr ? device->Id : 0;
}

// The string interface asks this for "sysinfo <type> quantity [open]".
uint32_t MciQuantity(const std::string& typeName, bool openOnly, bool& known) {
  // `known` turns false only for a name that is neither "all" nor in the type table. An
  // uninstalled type answers 0 with `known` still true, and an installed one answers 1 unless
  // openOnly asks for its open devices.
  known = true;
  if (SameText(typeName, "all")) {
    if (openOnly) return static_cast<uint32_t>(Devices().size());
    uint32_t n = 0;
    for (const auto& e : kDeviceTypes) n += e.Create != nullptr ? 1 : 0;
    return n;
  }
  const TDeviceTypeEntry* type = FindType(typeName);
  if (type == nullptr) {
    known = false;
    return 0;
  }
  if (type->Create == nullptr) return 0;
  if (!openOnly) return 1;
  uint32_t n = 0;
  // Open devices are counted by comparing their TypeName text with the table name.
  for (const auto& entry : Devices()) n += SameText(entry.second->TypeName, type->Name) ? 1 : 0;
  return n;
}

MCIERROR mciSendCommand(MCIDEVICEID device, uint32_t message, uint32_t flags, void* params) {
  // Open, sysinfo and close need no open device. Every other message goes to the device's own
  // Command, and an unknown id gives MCIERR_INVALID_DEVICE_ID.
  switch (message) {
    case MCI_OPEN: return Open(flags, static_cast<TMCIOpenParms*>(params));
    case MCI_SYSINFO: return SysInfo(flags, static_cast<TMCISysInfoParms*>(params));
    case MCI_CLOSE: return Close(device, flags, params);
    default: break;
  }
  TMciDevice* d = FindMciDevice(device);
  if (d == nullptr) return MCIERR_INVALID_DEVICE_ID;
  return d->Command(message, flags, params);
}

std::string mciErrorText(MCIERROR code) {
  switch (code) {
    case 0: return "The command completed successfully.";
    case MCIERR_INVALID_DEVICE_ID: return "Invalid media device ID: use the ID returned when the device was opened.";
    case MCIERR_UNRECOGNIZED_KEYWORD: return "The command string contains a keyword the device does not know.";
    case MCIERR_UNRECOGNIZED_COMMAND: return "Unknown media command.";
    case MCIERR_HARDWARE: return "The media device reports a hardware problem.";
    case MCIERR_INVALID_DEVICE_NAME: return "The device name is not open and is not a known device type.";
    case MCIERR_OUT_OF_MEMORY: return "Not enough memory for the media command.";
    case MCIERR_DEVICE_OPEN: return "The device name is already used by this program; use a unique alias.";
    case MCIERR_MISSING_COMMAND_STRING: return "The command string is empty.";
    case MCIERR_PARAM_OVERFLOW: return "The reply does not fit into the buffer given.";
    case MCIERR_MISSING_STRING_ARGUMENT: return "The command needs a text argument that is missing.";
    case MCIERR_BAD_INTEGER: return "An integer in the command is invalid or missing.";
    case MCIERR_MISSING_PARAMETER: return "The command needs a parameter that is missing.";
    case MCIERR_UNSUPPORTED_FUNCTION: return "The media device does not support this command.";
    case MCIERR_FILE_NOT_FOUND: return "The media file was not found.";
    case MCIERR_DEVICE_NOT_READY: return "The media device is not ready.";
    case MCIERR_INTERNAL: return "An internal error occurred in the media layer.";
    case MCIERR_EXTENSION_NOT_FOUND: return "No device type is registered for the file name extension.";
    case MCIERR_OUTOFRANGE: return "The position or value is outside the range of the media.";
    case MCIERR_FLAGS_NOT_COMPATIBLE: return "The command's flags cannot be used together.";
    case MCIERR_FILE_NOT_SAVED: return "The file was not saved: it could not be written.";
    case MCIERR_DEVICE_TYPE_REQUIRED: return "The device type cannot be determined; give the device type.";
    case MCIERR_DUPLICATE_ALIAS: return "The alias is already in use by this program.";
    case MCIERR_BAD_CONSTANT: return "A constant in the command is not valid.";
    case MCIERR_MISSING_DEVICE_NAME: return "The command needs a device name.";
    case MCIERR_BAD_TIME_FORMAT: return "The device does not support this time format.";
    case MCIERR_NO_CLOSING_QUOTE: return "A quoted argument has no closing quote.";
    case MCIERR_INVALID_FILE: return "The file is not a valid media file of the device's kind.";
    case MCIERR_NULL_PARAMETER_BLOCK: return "The command needs a parameter record that was not given.";
    case MCIERR_NONAPPLICABLE_FUNCTION: return "The command cannot be carried out in the device's present state.";
    case MCIERR_FILENAME_REQUIRED: return "A file name is required.";
    case MCIERR_EXTRA_CHARACTERS: return "The command string holds unexpected characters.";
    case MCIERR_DEVICE_NOT_INSTALLED: return "No such device: the device type is not installed on this system.";
    case MCIERR_WAVE_OUTPUTSUNSUITABLE: return "No sound output can play this wave format.";
    case MCIERR_WAVE_INPUTSUNSUITABLE: return "No wave input device can record in this format.";
    case MCIERR_NO_WINDOW: return "The window given to the media device does not exist.";
    case MCIERR_FILE_READ: return "The media file could not be read.";
    case MCIERR_FILE_WRITE: return "The media file could not be written.";
    // The empty string marks an unknown code, and mciGetErrorString relies on that.
    default: return {};
  }
}

// Truncates to length-1 characters plus a terminator, so a length of 10 keeps the first 9
// characters. A null buffer or a zero length writes nothing. The result still tells whether the
// code is known.
bool mciGetErrorString(MCIERROR code, char* buffer, uint32_t length) {
  std::string text = mciErrorText(code);
  bool known = !text.empty();
  if (!known) text = "Unknown media error code " + std::to_string(code) + ".";
  if (buffer != nullptr && length > 0) {
    size_t n = std::min<size_t>(text.size(), length - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return known;
}

}  // namespace plat
