// The font engine: finds font files for family names, scales faces, renders
// and caches glyphs, and reports classic text metrics.
//
// Design note
// -----------
// Family names are mapped to installed faces: "Arial" to Liberation Sans,
// "Times New Roman" to Liberation Serif, "Courier New" to Liberation Mono, and
// "MS Sans Serif" and "System" to a sans face whose cell follows the classic
// bitmap sizes of those fonts (8 pt "MS Sans Serif" has a 13-pixel cell);
// other names go to fontconfig, with DejaVu as the fallback. When no face can
// be loaded (or when the built-in font is forced, for tests) a built-in 5 x 7
// bitmap font, scaled by whole multiples, is used, so text always paints.
//
// A font instance is one face at one pixel size, style and rotation. Its
// glyphs are rendered once (unsmoothed, one coverage byte of 0 or 255 per
// pixel, unless smoothing was asked for) and kept in the instance; instances
// are shared through a small process-wide cache. The engine is meant for the
// user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Classic text metrics, in pixels.
struct TTextMetric {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 400;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 96;
  int32_t tmDigitizedAspectY = 96;
  char32_t tmFirstChar = 32;
  char32_t tmLastChar = 0xFFFF;
  char32_t tmDefaultChar = '?';
  char32_t tmBreakChar = ' ';
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

// What to load: the logical font of a TFont.
struct TFontRequest {
  std::string Name = "MS Sans Serif";
  // Classic convention: negative = character height, positive = cell height,
  // 0 = the default size.
  int32_t Height = -11;
  bool Bold = false;
  bool Italic = false;
  // Tenths of a degree, counter-clockwise on screen.
  int32_t Escapement = 0;
  bool Smooth = false;
  // 0 default, 1 variable, 2 fixed pitch.
  int Pitch = 0;
};

// One rendered glyph, placed relative to the pen position on the baseline
// (y grows downwards).
struct TGlyphImage {
  int32_t Left = 0;  // x of the first bitmap column
  int32_t Top = 0;   // y of the first bitmap row (negative: above the baseline)
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Coverage;  // Width x Height, 0..255
  int32_t Advance = 0;            // unrotated advance in whole pixels
};

class TFontInstance {
public:
  virtual ~TFontInstance() = default;
  virtual const TTextMetric& Metrics() const = 0;
  // The glyph of a code point (a substitute for missing ones), rotated by the
  // instance's escapement.
  virtual const TGlyphImage& Glyph(char32_t ch) = 0;
  // Unrotated advance of a code point in whole pixels.
  virtual int32_t Advance(char32_t ch) = 0;
  // Underline and strike-out bars: offset from the baseline (down positive)
  // and thickness.
  virtual int32_t UnderlineOffset() const = 0;
  virtual int32_t StrikeOutOffset() const = 0;
  virtual int32_t LineThickness() const = 0;
  // The face actually used ("Liberation Sans", or "built-in" for the bitmap font).
  virtual const std::string& FaceName() const = 0;
  virtual const std::string& FileName() const = 0;
  bool IsBuiltin() const { return FileName().empty(); }
};

// The shared instance for a request.
std::shared_ptr<TFontInstance> AcquireFont(const TFontRequest& req);
// Forces the built-in bitmap font for every later AcquireFont (also set by
// the environment variable KIV_BUILTIN_FONT=1). Clears the instance cache.
void SetBuiltinFontForced(bool forced);
bool BuiltinFontForced();
// The installed family a name maps to ("Arial" -> "Liberation Sans"); empty
// when nothing is installed for it.
std::string MappedFontFamily(const std::string& name, bool bold = false, bool italic = false);
// Drops all cached instances and glyphs.
void ClearFontCache();

}  // namespace plat
