// Colours: TColor values, the system colour palette and colour names.
//
// Design note
// -----------
// A TColor is a 32-bit value in the classic layout 0x00BBGGRR. System colours
// carry the flag 0x80 in the high byte and the palette index in the low byte
// (clBtnFace = 0x8000000F); ColorToRGB resolves them through one process-wide
// palette of named roles, initialised with the classic default scheme and
// changeable with SetSysColor (the ui layer broadcasts the change). clNone and
// clDefault are special values that are not colours; ColorToRGB maps them to
// black and to the window colour respectively, but painters test for them
// first.
//
// Surfaces store pixels as 0x00RRGGBB (see Surface.h); RGBToPixel and
// PixelToRGB convert between the two layouts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/TypeInfo.h"

namespace plat {

using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
constexpr uint8_t GetRValue(TColor c) { return static_cast<uint8_t>(uint32_t(c) & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return static_cast<uint8_t>((uint32_t(c) >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return static_cast<uint8_t>((uint32_t(c) >> 16) & 0xFF); }

// Indexes of the system palette (classic COLOR_* numbers).
enum : int {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  COLOR_SYSCOUNT = 25,
};

constexpr TColor SysColor(int index) { return static_cast<TColor>(0x80000000u | uint32_t(index)); }
constexpr bool IsSysColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0x80000000u; }

constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The RGB value of a colour: system colours through the palette, clDefault
// as the window colour, clNone as black; other values keep their low 24 bits.
TColor ColorToRGB(TColor color);
// Current value of a system palette entry (index 0 .. COLOR_SYSCOUNT-1);
// out-of-range indexes give black.
TColor GetSysColor(int index);
// Changes a palette entry (raises ERangeError for a bad index or a value
// that is itself a system colour).
void SetSysColor(int index, TColor rgb);
// Puts the whole palette back to the classic defaults.
void ResetSysColors();

// Colour names as the form streams write them ("clBtnFace"); other values
// as "$00BBGGRR" hexadecimal.
std::string ColorToString(TColor color);
// Accepts a name (case-insensitive), "$hex" or a decimal number; raises
// EConvertError otherwise.
TColor StringToColor(const std::string& text);
bool ColorToIdent(TColor color, std::string& ident);
bool IdentToColor(const std::string& ident, TColor& color);
// The name map for colour properties: b.Prop(...).Idents(ColorIdents()).
const TIdentMap& ColorIdents();

// Pixel layout of surfaces (0x00RRGGBB) from and to RGB colours.
constexpr uint32_t RGBToPixel(TColor rgb) {
  return ((uint32_t(rgb) & 0xFF) << 16) | (uint32_t(rgb) & 0xFF00) | ((uint32_t(rgb) >> 16) & 0xFF);
}
constexpr TColor PixelToRGB(uint32_t pixel) {
  return static_cast<TColor>(((pixel >> 16) & 0xFF) | (pixel & 0xFF00) | ((pixel & 0xFF) << 16));
}
// Pixel value of any colour (system colours resolved).
inline uint32_t ColorToPixel(TColor color) { return RGBToPixel(ColorToRGB(color)); }

}  // namespace plat
