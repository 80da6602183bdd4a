// The font engine on FreeType and fontconfig, with the built-in bitmap font
// as the last resort. See FontEngine.h for the mapping rules.
#include "platform/gfx/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/core/Text.h"

namespace plat {

namespace {

// ---------------------------------------------------------------------------
// The built-in 5 x 7 font: five column bytes per character 32..126, bit 0 at
// the top.
const uint8_t kFont5x7[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};

// Rotates a coverage image placed at (left, top) relative to the origin by
// `angle` radians counter-clockwise on screen (nearest neighbour).
TGlyphImage RotateImage(const TGlyphImage& src, double angle) {
  TGlyphImage out;
  out.Advance = src.Advance;
  if (src.Width == 0 || src.Height == 0) return out;
  double c = std::cos(angle), s = std::sin(angle);
  // Screen rotation counter-clockwise: x' = x c + y s, y' = -x s + y c.
  double xs[4] = {double(src.Left), double(src.Left + src.Width), double(src.Left), double(src.Left + src.Width)};
  double ys[4] = {double(src.Top), double(src.Top), double(src.Top + src.Height), double(src.Top + src.Height)};
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i] * c + ys[i] * s, y = -xs[i] * s + ys[i] * c;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  out.Left = static_cast<int32_t>(std::floor(minX));
  out.Top = static_cast<int32_t>(std::floor(minY));
  out.Width = static_cast<int32_t>(std::ceil(maxX)) - out.Left;
  out.Height = static_cast<int32_t>(std::ceil(maxY)) - out.Top;
  out.Coverage.assign(static_cast<size_t>(out.Width * out.Height), 0);
  for (int32_t y = 0; y < out.Height; ++y)
    for (int32_t x = 0; x < out.Width; ++x) {
      double px = out.Left + x + 0.5, py = out.Top + y + 0.5;
      // Inverse rotation.
      double ux = px * c - py * s, uy = px * s + py * c;
      int32_t sx = static_cast<int32_t>(std::floor(ux)) - src.Left;
      int32_t sy = static_cast<int32_t>(std::floor(uy)) - src.Top;
      if (sx >= 0 && sy >= 0 && sx < src.Width && sy < src.Height)
        out.Coverage[static_cast<size_t>(y * out.Width + x)] = src.Coverage[static_cast<size_t>(sy * src.Width + sx)];
    }
  return out;
}

// The glyphs an instance has rendered and the advances it has measured.
// Code points below 256 (nearly all text of the user interface) sit in
// direct slots; the rest in hash maps. Glyphs are never moved once cached,
// so references to them stay valid for the instance's life.
class TGlyphTable {
public:
  const TGlyphImage* Find(char32_t ch) const {
    if (ch < kDirect) return fDirect[ch];
    auto it = fOthers.find(ch);
    return it == fOthers.end() ? nullptr : &it->second;
  }
  const TGlyphImage& Add(char32_t ch, TGlyphImage g) {
    const TGlyphImage& kept = fOthers.emplace(ch, std::move(g)).first->second;
    if (ch < kDirect) fDirect[ch] = &kept;
    return kept;
  }
  bool FindAdvance(char32_t ch, int32_t& advance) const {
    if (ch < kDirect) {
      advance = fDirectAdvance[ch];
      return advance != kUnknown;
    }
    auto it = fAdvances.find(ch);
    if (it == fAdvances.end()) return false;
    advance = it->second;
    return true;
  }
  void AddAdvance(char32_t ch, int32_t advance) {
    if (ch < kDirect)
      fDirectAdvance[ch] = advance;
    else
      fAdvances.emplace(ch, advance);
  }

private:
  static constexpr char32_t kDirect = 256;
  static constexpr int32_t kUnknown = std::numeric_limits<int32_t>::min();

  std::array<const TGlyphImage*, kDirect> fDirect{};
  std::array<int32_t, kDirect> fDirectAdvance = [] {
    std::array<int32_t, kDirect> a{};
    a.fill(kUnknown);
    return a;
  }();
  std::unordered_map<char32_t, TGlyphImage> fOthers;
  std::unordered_map<char32_t, int32_t> fAdvances;
};

class TBuiltinFont final : public TFontInstance {
public:
  explicit TBuiltinFont(const TFontRequest& req) : fSpec(req) {
    int32_t h = req.Height < 0 ? -req.Height : req.Height > 0 ? req.Height * 8 / 10 : 11;
    fScale = std::max(1, static_cast<int>(std::lround(h / 8.0)));
    fMetric.tmAscent = 8 * fScale;
    fMetric.tmDescent = 2 * fScale;
    fMetric.tmHeight = 10 * fScale;
    fMetric.tmInternalLeading = 2 * fScale;
    fMetric.tmAveCharWidth = 6 * fScale;
    fMetric.tmMaxCharWidth = 6 * fScale + (req.Bold ? 1 : 0);
    fMetric.tmWeight = req.Bold ? 700 : 400;
    fMetric.tmItalic = req.Italic;
    fMetric.tmFirstChar = 32;
    fMetric.tmLastChar = 126;
    fMetric.tmPitchAndFamily = 0;  // fixed pitch (classic: the bit clear)
  }
  const TTextMetric& Metrics() const override { return fMetric; }
  int32_t Advance(char32_t) override { return 6 * fScale; }
  const TGlyphImage& Glyph(char32_t ch) override {
    if (const TGlyphImage* cached = fGlyphs.Find(ch)) return *cached;
    TGlyphImage g;
    g.Advance = 6 * fScale;
    int idx = ch >= 32 && ch <= 126 ? static_cast<int>(ch - 32) : ('?' - 32);
    int s = fScale;
    g.Left = 0;
    g.Top = -7 * s;
    g.Width = 5 * s + (fSpec.Bold ? 1 : 0) + (fSpec.Italic ? 3 * s : 0);
    g.Height = 7 * s;
    g.Coverage.assign(static_cast<size_t>(g.Width * g.Height), 0);
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 7; ++row) {
        if (!(kFont5x7[idx][col] >> row & 1)) continue;
        for (int dy = 0; dy < s; ++dy)
          for (int dx = 0; dx < s; ++dx) {
            int y = row * s + dy;
            int slant = fSpec.Italic ? (7 * s - 1 - y) / 2 : 0;
            int x = col * s + dx + slant;
            g.Coverage[static_cast<size_t>(y * g.Width + x)] = 255;
            if (fSpec.Bold) g.Coverage[static_cast<size_t>(y * g.Width + x + 1)] = 255;
          }
      }
    if (fSpec.Escapement % 3600 != 0) g = RotateImage(g, fSpec.Escapement * M_PI / 1800.0);
    return fGlyphs.Add(ch, std::move(g));
  }
  int32_t UnderlineOffset() const override { return fScale; }
  int32_t StrikeOutOffset() const override { return -3 * fScale; }
  int32_t LineThickness() const override { return fScale; }
  const std::string& FaceName() const override { return fName; }
  const std::string& FileName() const override { return fFile; }

private:
  TFontRequest fSpec;
  int fScale = 1;
  TTextMetric fMetric;
  TGlyphTable fGlyphs;
  std::string fName = "built-in";
  std::string fFile;
};

// ---------------------------------------------------------------------------
// FreeType faces.

// FreeType and fontconfig for the whole process. Every face keeps the system
// alive, so the library is released (and fontconfig shut down, which frees
// its caches) only after the last face, at the latest at exit.
struct TFontSystem {
  FT_Library Lib = nullptr;
  bool FontConfig = false;
  TFontSystem() {
    if (FT_Init_FreeType(&Lib) != 0) Lib = nullptr;
    FontConfig = FcInit() == FcTrue;
  }
  ~TFontSystem() {
    if (Lib) FT_Done_FreeType(Lib);
    if (FontConfig) FcFini();
  }
  TFontSystem(const TFontSystem&) = delete;
  TFontSystem& operator=(const TFontSystem&) = delete;
};

const std::shared_ptr<TFontSystem>& System() {
  static const std::shared_ptr<TFontSystem> system = std::make_shared<TFontSystem>();
  return system;
}

FT_Library Library() { return System()->Lib; }

struct TFaceFile {
  std::string File;
  int Index = 0;
  std::string Family;
  bool IsBold = false;
  bool IsItalic = false;
};

bool gForced = [] {
  const char* v = std::getenv("KIV_BUILTIN_FONT");
  return v && *v && std::string(v) != "0";
}();

// Classic bitmap sizes of the dialog fonts: character height, cell height, ascent.
struct TClassicSize {
  int32_t CharHeight, Cell, Ascent;
};
constexpr TClassicSize kSansSerifSizes[] = {{11, 13, 11}, {13, 16, 13}, {16, 20, 16},
                                            {19, 24, 19}, {24, 29, 23}, {32, 37, 29}};
constexpr TClassicSize kSystemSize = {13, 16, 13};

// Family to ask fontconfig for; `classic` tells which classic size table applies.
std::string MapFamily(const std::string& name, int& classic) {
  std::string n = LowerCase(name);
  classic = 0;
  if (n == "ms sans serif" || n == "ms shell dlg" || n == "ms shell dlg 2") {
    classic = 1;
    return "Liberation Sans";
  }
  if (n == "system") {
    classic = 2;
    return "Liberation Sans";
  }
  if (n == "arial" || n == "helvetica" || n == "tahoma" || n == "verdana" || n == "small fonts") return "Liberation Sans";
  if (n == "times new roman" || n == "times" || n == "ms serif") return "Liberation Serif";
  if (n == "courier new" || n == "courier" || n == "fixedsys" || n == "terminal") return "Liberation Mono";
  if (n.empty() || n == "default") return "Liberation Sans";
  return name;
}

bool FindFaceFile(const std::string& family, bool bold, bool italic, TFaceFile& out) {
  static std::map<std::string, std::pair<bool, TFaceFile>> cache;
  std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
  auto it = cache.find(key);
  if (it != cache.end()) {
    out = it->second.second;
    return it->second.first;
  }
  bool found = false;
  // Names come from outside data too (metafiles): keep the cache bounded.
  if (cache.size() > 512) cache.clear();
  if (System()->FontConfig) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out.File = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
          out.Family = reinterpret_cast<const char*>(fam);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        out.Index = index;
        out.IsBold = weight >= FC_WEIGHT_DEMIBOLD;
        out.IsItalic = slant != FC_SLANT_ROMAN;
        found = true;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = {found, out};
  return found;
}

int32_t Ceil26(double v) { return static_cast<int32_t>(std::ceil(v - 1e-6)); }

class TFreeTypeFont final : public TFontInstance {
public:
  static std::shared_ptr<TFontInstance> Open(const TFontRequest& req) {
    int classic = 0;
    std::string family = MapFamily(req.Name, classic);
    bool bold = req.Bold || classic == 2;
    TFaceFile ff;
    if (!Library() || !FindFaceFile(family, bold, req.Italic, ff)) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), ff.File.c_str(), ff.Index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    auto font = std::shared_ptr<TFreeTypeFont>(new TFreeTypeFont(req, face, ff, classic, bold));
    return font;
  }
  ~TFreeTypeFont() override { FT_Done_Face(fFace); }

  const TTextMetric& Metrics() const override { return fMetric; }
  int32_t UnderlineOffset() const override { return fUnderline; }
  int32_t StrikeOutOffset() const override { return fStrike; }
  int32_t LineThickness() const override { return fThickness; }
  const std::string& FaceName() const override { return fFile.Family; }
  const std::string& FileName() const override { return fFile.File; }

  int32_t Advance(char32_t ch) override {
    int32_t adv = 0;
    if (fGlyphs.FindAdvance(ch, adv)) return adv;
    SetTransform(false);
    if (LoadGlyph(ch)) adv = static_cast<int32_t>((fFace->glyph->advance.x + 32) >> 6);
    fGlyphs.AddAdvance(ch, adv);
    return adv;
  }

  const TGlyphImage& Glyph(char32_t ch) override {
    if (const TGlyphImage* cached = fGlyphs.Find(ch)) return *cached;
    TGlyphImage g;
    g.Advance = Advance(ch);
    SetTransform(true);
    if (LoadGlyph(ch) && FT_Render_Glyph(fFace->glyph, fSpec.Smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = fFace->glyph->bitmap;
      g.Left = fFace->glyph->bitmap_left;
      g.Top = -fFace->glyph->bitmap_top;
      g.Width = static_cast<int32_t>(bm.width);
      g.Height = static_cast<int32_t>(bm.rows);
      g.Coverage.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height), 0);
      for (int32_t y = 0; y < g.Height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int32_t x = 0; x < g.Width; ++x) {
          uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
          g.Coverage[static_cast<size_t>(y * g.Width + x)] = v;
        }
      }
    }
    return fGlyphs.Add(ch, std::move(g));
  }

private:
  TFreeTypeFont(const TFontRequest& req, FT_Face face, TFaceFile ff, int classic, bool bold)
      : fSpec(req), fFace(face), fFile(std::move(ff)) {
    fLoadFlags = FT_LOAD_DEFAULT | (req.Smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    fSynthBold = bold && !fFile.IsBold;
    fSynthItalic = req.Italic && !fFile.IsItalic;
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double winAsc = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    double winDesc = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
    TClassicSize cs{0, 0, 0};
    if (classic == 1) {
      int32_t want = req.Height < 0 ? -req.Height : req.Height;
      bool byCell = req.Height > 0;
      if (req.Height == 0) want = 11;
      cs = kSansSerifSizes[0];
      for (const auto& c : kSansSerifSizes)
        if (std::abs((byCell ? c.Cell : c.CharHeight) - want) < std::abs((byCell ? cs.Cell : cs.CharHeight) - want)) cs = c;
    } else if (classic == 2) {
      cs = kSystemSize;
    }
    int32_t ppem;
    if (cs.CharHeight)
      ppem = cs.CharHeight;
    else if (req.Height < 0)
      ppem = -req.Height;
    else if (req.Height > 0)
      ppem = std::max<int32_t>(1, static_cast<int32_t>(std::lround(req.Height * upem / (winAsc + winDesc))));
    else
      ppem = 11;
    ppem = std::clamp(ppem, 1, 2000);
    double scale = ppem / upem;
    bool cellHeight = !cs.CharHeight && req.Height > 0;
    if (cellHeight) {
      // A cell height: scale the face so that its ascent and descent fill
      // exactly that many pixels.
      double cell = std::min<double>(req.Height, 2000);
      scale = cell / (winAsc + winDesc);
      FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(scale * upem * 64)), 72, 72);
    } else {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    }
    if (cs.CharHeight) {
      fMetric.tmHeight = cs.Cell;
      fMetric.tmAscent = cs.Ascent;
    } else if (cellHeight) {
      fMetric.tmHeight = static_cast<int32_t>(std::min<double>(req.Height, 2000));
      fMetric.tmAscent = static_cast<int32_t>(std::lround(winAsc * scale));
    } else {
      fMetric.tmAscent = Ceil26(winAsc * scale);
      fMetric.tmHeight = fMetric.tmAscent + Ceil26(winDesc * scale);
    }
    fMetric.tmDescent = fMetric.tmHeight - fMetric.tmAscent;
    fMetric.tmInternalLeading = std::max(0, fMetric.tmHeight - static_cast<int32_t>(std::lround(scale * upem)));
    double lineGap = face->height - (face->ascender - face->descender);
    double extra = lineGap - ((winAsc + winDesc) - (face->ascender - face->descender));
    fMetric.tmExternalLeading = cs.CharHeight ? 0 : std::max(0, static_cast<int32_t>(std::lround(extra * scale)));
    double avg = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth * scale : 0;
    fMetric.tmAveCharWidth = avg > 0 ? static_cast<int32_t>(std::lround(avg)) : Advance('x');
    fMetric.tmMaxCharWidth = Ceil26(face->max_advance_width * scale);
    fMetric.tmWeight = bold ? 700 : 400;
    fMetric.tmItalic = req.Italic;
    fMetric.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face) ? 0x06 : 0x07;  // TrueType | vector, variable pitch bit
    if (fSynthBold) {
      int32_t extraW = std::max(1, ppem / 24);
      fMetric.tmAveCharWidth += extraW;
      fMetric.tmMaxCharWidth += extraW;
      fMetric.tmOverhang = 0;
    }
    fThickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(face->underline_thickness * scale)));
    fUnderline = std::max<int32_t>(1, static_cast<int32_t>(std::lround(-face->underline_position * scale)));
    if (fUnderline + fThickness > fMetric.tmDescent) fUnderline = std::max(1, fMetric.tmDescent - fThickness);
    double strike = os2 && os2->yStrikeoutPosition ? os2->yStrikeoutPosition * scale : fMetric.tmAscent / 3.0;
    fStrike = -static_cast<int32_t>(std::lround(strike));
  }

  void SetTransform(bool rotated) {
    double shear = fSynthItalic ? 0.2 : 0.0;
    double a = rotated ? fSpec.Escapement * M_PI / 1800.0 : 0.0;
    double c = std::cos(a), s = std::sin(a);
    // FreeType works with y up: rotation by +a counter-clockwise, after the shear.
    FT_Matrix m;
    m.xx = static_cast<FT_Fixed>(std::lround(c * 65536));
    m.xy = static_cast<FT_Fixed>(std::lround((c * shear - s) * 65536));
    m.yx = static_cast<FT_Fixed>(std::lround(s * 65536));
    m.yy = static_cast<FT_Fixed>(std::lround((s * shear + c) * 65536));
    FT_Set_Transform(fFace, &m, nullptr);
  }

  bool LoadGlyph(char32_t ch) {
    FT_UInt index = FT_Get_Char_Index(fFace, ch);
    if (index == 0 && ch != 0xFFFD) index = FT_Get_Char_Index(fFace, 0xFFFD);
    if (FT_Load_Glyph(fFace, index, fLoadFlags) != 0) return false;
    if (fSynthBold) FT_GlyphSlot_Embolden(fFace->glyph);
    return true;
  }

  std::shared_ptr<TFontSystem> fSystem = System();  // outlives fFace
  TFontRequest fSpec;
  FT_Face fFace;
  TFaceFile fFile;
  bool fSynthBold = false;
  bool fSynthItalic = false;
  FT_Int32 fLoadFlags = FT_LOAD_DEFAULT;
  TTextMetric fMetric;
  int32_t fUnderline = 1, fStrike = -3, fThickness = 1;
  TGlyphTable fGlyphs;
};

std::map<std::string, std::shared_ptr<TFontInstance>>& Cache() {
  static std::map<std::string, std::shared_ptr<TFontInstance>> cache;
  return cache;
}

}  // namespace

std::shared_ptr<TFontInstance> AcquireFont(const TFontRequest& req) {
  std::string key = LowerCase(req.Name) + "|" + std::to_string(req.Height) + "|" + (req.Bold ? "b" : "") +
                    (req.Italic ? "i" : "") + (req.Smooth ? "s" : "") + "|" + std::to_string(req.Escapement % 3600);
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() > 256) cache.clear();
  std::shared_ptr<TFontInstance> font;
  TFontRequest s = req;
  s.Escapement %= 3600;
  if (s.Escapement < 0) s.Escapement += 3600;
  if (!gForced) font = TFreeTypeFont::Open(s);
  if (!font) font = std::make_shared<TBuiltinFont>(s);
  cache[key] = font;
  return font;
}

void SetBuiltinFontForced(bool forced) {
  gForced = forced;
  Cache().clear();
}

bool BuiltinFontForced() { return gForced; }

void ClearFontCache() { Cache().clear(); }

std::string MappedFontFamily(const std::string& name, bool bold, bool italic) {
  if (gForced) return {};
  int classic = 0;
  TFaceFile ff;
  if (!FindFaceFile(MapFamily(name, classic), bold, italic, ff)) return {};
  return ff.Family;
}

}  // namespace plat
