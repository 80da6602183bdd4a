// The system colour palette and the colour names used by form streams.
#include "platform/gfx/Color.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"

namespace plat {

namespace {

// The classic default scheme.
constexpr std::array<TColor, COLOR_SYSCOUNT> kDefaultScheme = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application work space
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};

// One mutable, process-wide copy of the palette, initialised from the default scheme on first use.
// SetSysColor and ResetSysColors write it, and GetSysColor reads it.
std::array<TColor, COLOR_SYSCOUNT>& Palette() {
  static std::array<TColor, COLOR_SYSCOUNT> palette = kDefaultScheme;
  return palette;
}

struct ColorName {
  TColor Value;
  const char* Name;
};

// Searched linearly in this order, and the first match wins in both directions.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Adapts the colour lookups to the int64_t signature TIdentMap expects. The value is narrowed to
// TColor.
bool IntToIdentThunk(int64_t value, std::string& ident) { return ColorToIdent(static_cast<TColor>(value), ident); }
bool IdentToIntThunk(const std::string& ident, int64_t& value) {
  TColor c;
  if (!IdentToColor(ident, c)) return false;
  value = c;
  return true;
}

}  // namespace

// An out-of-range index yields clBlack rather than an error.
TColor GetSysColor(int index) {
  if (index < 0 || index >= COLOR_SYSCOUNT) return clBlack;
  return Palette()[static_cast<size_t>(index)];
}

// System-colour values are rejected so every entry holds a plain RGB. The top byte is cleared
// before storing.
void SetSysColor(int index, TColor rgb) {
  if (index < 0 || index >= COLOR_SYSCOUNT) throw ERangeError("System colour index " + std::to_string(index) + " out of range");
  if (IsSysColor(rgb)) throw ERangeError("A system colour entry needs an RGB value");
  Palette()[static_cast<size_t>(index)] = rgb & 0xFFFFFF;
}

void ResetSysColors() { Palette() = kDefaultScheme; }

// For a system colour, the low byte is the palette index. clDefault maps to the window colour and
// clNone to black. Any other value keeps its low three bytes.
TColor ColorToRGB(TColor color) {
  if (IsSysColor(color)) return GetSysColor(static_cast<int>(uint32_t(color) & 0xFF));
  if (color == clDefault) return GetSysColor(COLOR_WINDOW);
  if (color == clNone) return clBlack;
  return color & 0xFFFFFF;
}

bool ColorToIdent(TColor color, std::string& ident) {
  for (const auto& n : kColorNames)
    if (n.Value == color) {
      ident = n.Name;
      return true;
    }
  return false;
}

// Names are compared case-insensitively through SameText, so "CLRED" gives clRed.
bool IdentToColor(const std::string& ident, TColor& color) {
  for (const auto& n : kColorNames)
    if (SameText(n.Name, ident)) {
      color = n.Value;
      return true;
    }
  return false;
}

// An unnamed value is written as $ plus 8 hex digits: 0x00123456 gives "$00123456", which
// StringToColor reads back.
std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

// Names are tried first, then $hex or decimal. The whole string must be consumed, and values from
// INT32_MIN to UINT32_MAX wrap into 32 bits, so "-1" gives 0xFFFFFFFF. An empty string or "$"
// alone throws.
TColor StringToColor(const std::string& text) {
  TColor c;
  if (IdentToColor(text, c)) return c;
  if (!text.empty()) {
    char* end = nullptr;
    errno = 0;
    long long v = text[0] == '$' ? std::strtoll(text.c_str() + 1, &end, 16) : std::strtoll(text.c_str(), &end, 10);
    bool digits = text[0] == '$' ? text.size() > 1 : true;
    if (digits && end && *end == 0 && errno == 0 && v >= INT32_MIN && v <= UINT32_MAX)
      return static_cast<TColor>(static_cast<uint32_t>(v));
  }
  throw EConvertError("'" + text + "' is not a valid colour");
}

const TIdentMap& ColorIdents() {
  // Built once on first call and shared by every caller.
  static const TIdentMap map{&IntToIdentThunk, &IdentToIntThunk};
  return map;
}

}  // namespace plat
