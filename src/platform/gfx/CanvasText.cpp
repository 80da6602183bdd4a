// TCanvas text: TextOut, TextRect, measuring, DrawText and TabbedTextOut.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/RasterPrivate.h"

namespace plat {

namespace {

// Sums the per-character advances with no tab or line-break handling. An empty string gives 0. The
// result sets both the alignment offsets and the pen position after TextOut.
int32_t Width(TFontInstance& f, const std::u32string& s) {
  int32_t w = 0;
  for (char32_t c : s) w += f.Advance(c);
  return w;
}

// Temporarily narrows the canvas clip to a device rectangle.
class TClipNarrowing {
public:
  // When narrow is null, nothing is saved or changed and the destructor does nothing. Otherwise
  // the region, the rectangular flag and the bounds are saved, and the region is intersected with
  // the device rectangle. The flag and the bounds are then recomputed from the result, so code
  // reading fClipIsRect and fClipRect sees the narrowed clip.
  TClipNarrowing(TRegion& clip, bool& isRect, TRect& rect, const TRect* narrow)
      : fClip(clip), fIsRect(isRect), fRect(rect), fActive(narrow != nullptr) {
    if (!fActive) return;
    fSavedClip = clip;
    fSavedIsRect = isRect;
    fSavedRect = rect;
    clip.Combine(clip, TRegion(*narrow), RGN_AND);
    isRect = clip.Kind() != COMPLEXREGION;
    rect = clip.Bounds();
  }
  // Restores all three fields together so they stay consistent, including when the caller returns
  // early.
  ~TClipNarrowing() {
    if (!fActive) return;
    fClip = std::move(fSavedClip);
    fIsRect = fSavedIsRect;
    fRect = fSavedRect;
  }

private:
  // References into the canvas's own clip state, so the object must not outlive the canvas.
  TRegion& fClip;
  bool& fIsRect;
  TRect& fRect;
  bool fActive;
  TRegion fSavedClip;
  bool fSavedIsRect = true;
  TRect fSavedRect;
};

}  // namespace

// Draws one line of text with its top-left reference at (x, y) (logical;
// TextAlign applied), rotated by the font's escapement. `underlineIndex`
// marks one character (prefix underline); `clip` narrows the clip (device).
void TCanvas::DrawTextLine(int32_t x, int32_t y, const std::u32string& text, int32_t underlineIndex, bool opaque,
                           const TRect* clip) {
  TCanvasPainter p(*this);
  if (!p.Active()) return;
  TClipNarrowing narrowing(fClip, fClipIsRect, fClipRect, clip);
  if (!p.Active()) return;
  TFontInstance& f = FontInstance();
  const TTextMetric& tm = f.Metrics();
  int32_t W = Width(f, text);
  // Escapement is in tenths of a degree: 900 gives 90 degrees, or a = pi/2.
  double a = fFont->Escapement() * M_PI / 1800.0;
  double c = std::cos(a), s = std::sin(a);
  // Exact multiples of 90 degrees are snapped to exact cosine and sine, so the axis-aligned path
  // in fillTextRect (s == 0, c == ±1) is taken at 0 and 180 degrees. Negative remainders from %
  // are matched too: -2700 % 3600 is -2700, which is treated like 900 (c = 0, s = 1).
  if (fFont->Escapement() % 3600 == 0) {
    c = 1;
    s = 0;
  } else if (fFont->Escapement() % 3600 == 900 || fFont->Escapement() % 3600 == -2700) {
    c = 0;
    s = 1;
  } else if (std::abs(fFont->Escapement() % 3600) == 1800) {
    c = -1;
    s = 0;
  } else if (fFont->Escapement() % 3600 == 2700 || fFont->Escapement() % 3600 == -900) {
    c = 0;
    s = -1;
  }
  // Offsets of the reference point in text space (x along the baseline, y down).
  double ox = 0, oy = tm.tmAscent;
  // TA_CENTER covers both horizontal bits. W / 2 is integer division: W = 7 gives ox = -3.
  uint32_t h = fTextAlign & TA_CENTER;
  if (h == TA_CENTER)
    ox = -(W / 2);
  else if (h == TA_RIGHT)
    ox = -W;
  // With the default top alignment, oy stays at the ascent, so the baseline lies ascent pixels
  // below the reference point. TA_BOTTOM puts it descent pixels above.
  uint32_t v = fTextAlign & TA_BASELINE;
  if (v == TA_BASELINE)
    oy = 0;
  else if (v == TA_BOTTOM)
    oy = -tm.tmDescent;
  double dx = x + fOrigin.X, dy = y + fOrigin.Y;
  // Baseline start in device space.
  double bx = dx + ox * c + oy * s, by = dy - ox * s + oy * c;
  // Maps a text-space point, with tx along the baseline and ty below it, to device space from the
  // baseline start. Device y grows downward, hence the -tx * s term.
  auto toDevice = [&](double tx, double ty) {
    return raster::TPointF{bx + tx * c + ty * s, by - tx * s + ty * c};
  };
  // At 0 and 180 degrees, the rounded corners are filled as rows [t, b) × [l, r). At any other
  // angle, the four rotated corners are filled as a polygon limited to the clip's vertical extent.
  // Both paths write through PenSpan in copy mode.
  auto fillTextRect = [&](double tx0, double ty0, double tx1, double ty1, uint32_t pix) {
    if (s == 0 && (c == 1 || c == -1)) {
      raster::TPointF p0 = toDevice(tx0, ty0), p1 = toDevice(tx1, ty1);
      int32_t l = static_cast<int32_t>(std::lround(std::min(p0.X, p1.X)));
      int32_t r = static_cast<int32_t>(std::lround(std::max(p0.X, p1.X)));
      int32_t t = static_cast<int32_t>(std::lround(std::min(p0.Y, p1.Y)));
      int32_t b = static_cast<int32_t>(std::lround(std::max(p0.Y, p1.Y)));
      for (int32_t yy = t; yy < b; ++yy) p.PenSpan(yy, l, r, pix, pmCopy);
      return;
    }
    std::vector<raster::TPointF> poly = {toDevice(tx0, ty0), toDevice(tx1, ty0), toDevice(tx1, ty1), toDevice(tx0, ty1)};
    raster::FillPolygon(poly, false, fClipRect.Top, fClipRect.Bottom,
                        [&](int32_t yy, int32_t l, int32_t r) { p.PenSpan(yy, l, r, pix, pmCopy); });
  };
  // The background covers the whole cell, from ascent above to descent below the baseline, across
  // the advance width. It is painted before the glyphs so they land on top of it.
  if (opaque) fillTextRect(0, -tm.tmAscent, W, tm.tmDescent, p.Pix(fBkColor));
  uint32_t textPix = p.Pix(fTextColor);
  bool smooth = fFont->Request().Smooth;
  double pen = 0;
  // underlineX stays -1 when underlineIndex is -1 or outside the text, so no prefix underline is
  // drawn.
  int32_t underlineX = -1, underlineW = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    const TGlyphImage& g = f.Glyph(ch);
    if (static_cast<int32_t>(i) == underlineIndex) {
      underlineX = static_cast<int32_t>(pen);
      underlineW = g.Advance;
    }
    // The glyph origin is the rotated pen position rounded to whole pixels, plus the glyph's
    // bitmap offsets. The bitmap itself is placed unrotated.
    raster::TPointF o = toDevice(pen, 0);
    int32_t gx = static_cast<int32_t>(std::lround(o.X)) + g.Left;
    int32_t gy = static_cast<int32_t>(std::lround(o.Y)) + g.Top;
    const TRect& cr = fClipRect;
    // Fast path: the font is not smoothed, the clip is a rectangle, and the whole glyph box lies
    // inside it. Rows are then written without per-span clipping, and any nonzero coverage counts
    // as a full pixel.
    if (!smooth && fClipIsRect && gx >= cr.Left && gy >= cr.Top && gx + g.Width <= cr.Right &&
        gy + g.Height <= cr.Bottom) {
      // The whole glyph is inside a rectangular clip: its covered pixels
      // are written straight into the rows.
      for (int32_t row = 0; row < g.Height; ++row) {
        uint32_t* dst = fSurface->Row(gy + row) + gx;
        const uint8_t* cov = g.Coverage.data() + static_cast<size_t>(row * g.Width);
        for (int32_t xx = 0; xx < g.Width; ++xx)
          if (cov[xx]) dst[xx] = textPix;
      }
      pen += g.Advance;
      continue;
    }
    // Each row is split into runs of nonzero coverage. For example, coverage 0,0,9,200,0,255 gives
    // the spans [2,4) and [5,6).
    for (int32_t row = 0; row < g.Height; ++row) {
      int32_t yy = gy + row;
      const uint8_t* cov = g.Coverage.data() + static_cast<size_t>(row * g.Width);
      // Runs of covered pixels go through the clip as spans.
      int32_t col = 0;
      while (col < g.Width) {
        while (col < g.Width && cov[col] == 0) ++col;
        int32_t start = col;
        while (col < g.Width && cov[col] != 0) ++col;
        // An empty run means the rest of the row has no coverage.
        if (start == col) break;
        if (!smooth) {
          p.PenSpan(yy, gx + start, gx + col, textPix, pmCopy);
        } else {
          // The clip hands back device-x sub-spans, so coverage is indexed by xx - gx.
          p.ForClip(yy, gx + start, gx + col, [&](int32_t l, int32_t r) {
            uint32_t* dst = fSurface->Row(yy);
            for (int32_t xx = l; xx < r; ++xx) {
              uint32_t al = cov[xx - gx];
              if (al == 255) {
                dst[xx] = textPix;
                continue;
              }
              uint32_t d = dst[xx], res = 0;
              // Blends the three low bytes with rounding, and the top byte of the result stays
              // zero. For example, tc = 255, dc = 0 and al = 128 give (32640 + 127) / 255 = 128.
              for (int sh = 0; sh < 24; sh += 8) {
                uint32_t dc = (d >> sh) & 0xFF, tc = (textPix >> sh) & 0xFF;
                res |= ((tc * al + dc * (255 - al) + 127) / 255) << sh;
              }
              dst[xx] = res;
            }
          });
        }
      }
    }
    pen += g.Advance;
  }
  // The font's underline and strike-out span the whole advance width W, while the prefix underline
  // spans only the marked character's advance. Their offsets are measured from the baseline.
  int32_t thick = f.LineThickness();
  if (fFont->Style().Contains(fsUnderline))
    fillTextRect(0, f.UnderlineOffset(), W, f.UnderlineOffset() + thick, textPix);
  if (fFont->Style().Contains(fsStrikeOut))
    fillTextRect(0, f.StrikeOutOffset(), W, f.StrikeOutOffset() + thick, textPix);
  if (underlineX >= 0 && underlineW > 0)
    fillTextRect(underlineX, f.UnderlineOffset(), underlineX + underlineW, f.UnderlineOffset() + thick, textPix);
}

// When the canvas is recording, the call is emitted with the UTF-8 text and the text is still
// drawn. Afterwards the pen moves right by the advance width, whatever the TextAlign or
// escapement.
void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coTextOut);
    call.Args = {x, y};
    call.Text = text;
    Emit(std::move(call));
  }
  std::u32string u = Utf8ToUtf32(text);
  // Without a rectangle the text flags have nothing to fill or clip to: the
  // background mode alone decides.
  DrawTextLine(x, y, u, -1, fBkMode == OPAQUE, nullptr);
  fPenPos = {x + Width(FontInstance(), u), y};
  scope.Done();
}

void TCanvas::TextRect(const TRect& r, int32_t x, int32_t y, const std::string& text) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coTextRect);
    call.Rect = r;
    call.Args = {x, y};
    call.Text = text;
    Emit(std::move(call));
  }
  // r is logical, so it is moved into device space by the origin. The same rectangle bounds both
  // the background fill and the text clip.
  TRect d = r;
  OffsetRect(d, fOrigin.X, fOrigin.Y);
  // Unless the brush is clear, the background colour fills the rectangle, limited to the current
  // clip intersected with the rectangle. The text is then drawn transparently over it.
  if (fBrush->Style() != bsClear && !d.Empty()) {
    TCanvasPainter p(*this);
    if (p.Active()) {
      TClipNarrowing narrowing(fClip, fClipIsRect, fClipRect, &d);
      uint32_t bk = p.Pix(fBkColor);
      for (int32_t yy = d.Top; yy < d.Bottom; ++yy) p.PenSpan(yy, d.Left, d.Right, bk, pmCopy);
    }
  }
  DrawTextLine(x, y, Utf8ToUtf32(text), -1, false, &d);
  scope.Done();
}

int32_t TCanvas::TextWidth(const std::string& text) const { return Width(FontInstance(), Utf8ToUtf32(text)); }
// The height is the font's tmHeight whatever the text, including empty text.
int32_t TCanvas::TextHeight(const std::string&) const { return FontInstance().Metrics().tmHeight; }
TSize TCanvas::TextExtent(const std::string& text) const { return {TextWidth(text), TextHeight(text)}; }
void TCanvas::GetTextMetrics(TTextMetric& metrics) const { metrics = FontInstance().Metrics(); }

// --- DrawText ----------------------------------------------------------------

namespace {

// One paragraph, or one wrapped line of it. Width is filled in only after word breaking.
struct TTextLine {
  std::u32string Text;
  int32_t Underline = -1;  // index of the prefix-underlined character
  int32_t Width = 0;
};

// Width with tabs expanded from the start of the line.
int32_t ExpandedWidth(TFontInstance& f, const std::u32string& s, int32_t tabWidth, bool tabs) {
  int32_t w = 0;
  for (char32_t c : s) {
    if (c == '\t' && tabs) {
      w = tabWidth > 0 ? (w / tabWidth + 1) * tabWidth : w;
      continue;
    }
    w += f.Advance(c);
  }
  return w;
}

}  // namespace

namespace {

// Rectangle arithmetic of DrawText in 64 bits, brought back into the 32-bit
// range: a rectangle spanning most of the coordinate range (a control with
// huge insets) must give far-away positions, never an overflow.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Layout runs in three passes: splitting paragraphs while handling prefixes, word breaking, then
// ellipsis. The result is either measured into r or drawn line by line. With DT_CALCRECT nothing
// is drawn, so nothing is recorded. The return value is the text height.
int32_t TCanvas::DrawText(const std::string& textUtf8, TRect& r, uint32_t format) {
  TCanvasScope scope(*this);
  if (scope.Recording() && !(format & DT_CALCRECT)) {
    TCanvasCall call = MakeCall(coDrawText);
    call.Rect = r;
    call.Text = textUtf8;
    call.Flags = format;
    Emit(std::move(call));
  }
  TFontInstance& f = FontInstance();
  const TTextMetric& tm = f.Metrics();
  int32_t lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  bool tabs = (format & DT_EXPANDTABS) != 0;
  // With DT_TABSTOP, bits 8–15 of format give the tab size in average character widths, and zero
  // falls back to 8. For example, 0x0400 gives 4 × tmAveCharWidth.
  int32_t tabChars = (format & DT_TABSTOP) ? static_cast<int32_t>((format >> 8) & 0xFF) : 8;
  if (tabChars <= 0) tabChars = 8;
  int32_t tabWidth = tabChars * tm.tmAveCharWidth;
  bool single = (format & DT_SINGLELINE) != 0;
  bool prefix = !(format & DT_NOPREFIX);

  // 1. Prefix characters and explicit line breaks.
  std::u32string src = Utf8ToUtf32(textUtf8);
  std::vector<TTextLine> paragraphs(1);
  for (size_t i = 0; i < src.size(); ++i) {
    char32_t c = src[i];
    // A CR LF pair counts as one break, and a lone CR or LF counts as one break each. Every break
    // starts a paragraph, so "a\n\nb" gives three paragraphs with an empty middle one.
    if (!single && (c == '\r' || c == '\n')) {
      if (c == '\r' && i + 1 < src.size() && src[i + 1] == '\n') ++i;
      paragraphs.emplace_back();
      continue;
    }
    if (single && (c == '\r' || c == '\n')) continue;
    // "&&" yields a literal &. A single & is dropped and marks the next character for underlining,
    // and a later & replaces an earlier mark. A trailing & is simply dropped. "&File" gives "File"
    // with underline index 0. DT_HIDEPREFIX drops the & without marking.
    if (prefix && c == '&') {
      if (i + 1 < src.size() && src[i + 1] == '&') {
        paragraphs.back().Text.push_back('&');
        ++i;
        continue;
      }
      if (i + 1 < src.size() && !(format & DT_HIDEPREFIX))
        paragraphs.back().Underline = static_cast<int32_t>(paragraphs.back().Text.size());
      continue;
    }
    // Tabs are kept only with DT_EXPANDTABS.
    if (c == '\t' && !tabs) continue;
    paragraphs.back().Text.push_back(c);
  }

  // 2. Word breaking.
  int32_t avail = Saturate(int64_t{r.Right} - r.Left);
  std::vector<TTextLine> lines;
  for (auto& para : paragraphs) {
    if (!(format & DT_WORDBREAK) || single) {
      lines.push_back(std::move(para));
      continue;
    }
    const std::u32string& t = para.Text;
    size_t start = 0;
    if (t.empty()) {
      lines.push_back(std::move(para));
      continue;
    }
    size_t n = t.size();
    // Each candidate line, spaces included, is measured from start to the end of the next word.
    // The first word is always taken, even when too wide. Only spaces break lines; tabs do not.
    // For example, with avail 50, words of width 20 and spaces of width 5, "aa bb" (45) fits but
    // "aa bb cc" (70) does not, so the line is "aa bb".
    while (start < n) {
      // Take words while they fit; a single word wider than the rectangle
      // stays whole on its own line.
      size_t lineEnd = std::u32string::npos, cur = start;
      while (true) {
        size_t wEnd = cur;
        while (wEnd < n && t[wEnd] != ' ') ++wEnd;
        int32_t ww = ExpandedWidth(f, t.substr(start, wEnd - start), tabWidth, tabs);
        if (lineEnd != std::u32string::npos && ww > avail) break;
        lineEnd = wEnd;
        size_t next = wEnd;
        while (next < n && t[next] == ' ') ++next;
        if (next >= n || ww > avail) break;
        cur = next;
      }
      TTextLine line;
      line.Text = t.substr(start, lineEnd - start);
      // The underline index is made relative to the line. A mark on a space dropped between lines
      // is lost.
      if (para.Underline >= static_cast<int32_t>(start) && para.Underline < static_cast<int32_t>(lineEnd))
        line.Underline = para.Underline - static_cast<int32_t>(start);
      lines.push_back(std::move(line));
      start = lineEnd;
      while (start < n && t[start] == ' ') ++start;
    }
  }
  // Empty text has no line at all (measuring "" gives an empty rectangle).
  if (src.empty()) lines.clear();
  for (auto& l : lines) l.Width = ExpandedWidth(f, l.Text, tabWidth, tabs);

  // 3. Ellipsis for single lines that do not fit.
  if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && !(format & DT_CALCRECT)) {
    for (auto& l : lines) {
      if (l.Width <= avail) continue;
      std::u32string dots = U"...";
      int32_t dw = ExpandedWidth(f, dots, tabWidth, tabs);
      std::u32string t = l.Text;
      while (!t.empty() && ExpandedWidth(f, t, tabWidth, tabs) + dw > avail) t.pop_back();
      l.Text = t + dots;
      // A mark beyond the kept characters would otherwise underline a dot.
      if (l.Underline >= static_cast<int32_t>(t.size())) l.Underline = -1;
      l.Width = ExpandedWidth(f, l.Text, tabWidth, tabs);
    }
  }

  int32_t maxWidth = 0;
  for (auto& l : lines) maxWidth = std::max(maxWidth, l.Width);
  int32_t total = Saturate(int64_t{lineHeight} * static_cast<int64_t>(lines.size()));
  // Only Right and Bottom change. Three lines of height 16 give Bottom = Top + 48 and a return
  // value of 48.
  if (format & DT_CALCRECT) {
    r.Right = Saturate(int64_t{r.Left} + maxWidth);
    r.Bottom = Saturate(int64_t{r.Top} + total);
    scope.Done();
    return total;
  }

  int32_t y = r.Top;
  // Vertical alignment applies only to single lines. With DT_VCENTER, Top 0, Bottom 100 and
  // lineHeight 16, y = 42.
  if (single) {
    if (format & DT_VCENTER)
      y = Saturate(int64_t{r.Top} + (int64_t{r.Bottom} - r.Top - lineHeight) / 2);
    else if (format & DT_BOTTOM)
      y = Saturate(int64_t{r.Bottom} - lineHeight);
  }
  TRect clip = r;
  OffsetRect(clip, fOrigin.X, fOrigin.Y);
  // With DT_NOCLIP, only the canvas clip applies.
  const TRect* clipPtr = (format & DT_NOCLIP) ? nullptr : &clip;
  // The layout computes top-left positions, so TextAlign must be zero while drawing. It is
  // restored afterwards.
  uint32_t savedAlign = fTextAlign;
  fTextAlign = 0;
  bool opaque = fBkMode == OPAQUE;
  for (auto& l : lines) {
    int32_t x = r.Left;
    // With avail 100 and a line width of 30, centering gives x = Left + 35.
    if (format & DT_CENTER)
      x = Saturate(int64_t{r.Left} + (int64_t{avail} - l.Width) / 2);
    else if (format & DT_RIGHT)
      x = Saturate(int64_t{r.Right} - l.Width);
    // Pieces are drawn separately at their tab stops, so an opaque background leaves the tab gaps
    // unfilled. The underline is remapped per piece, and a tab character is never underlined.
    if (tabs && l.Text.find('\t') != std::u32string::npos) {
      // Draw the tab-separated pieces at their stops.
      int32_t pos = 0;
      size_t s0 = 0;
      int32_t underline = l.Underline;
      while (s0 <= l.Text.size()) {
        size_t tab = l.Text.find('\t', s0);
        size_t e = tab == std::u32string::npos ? l.Text.size() : tab;
        std::u32string piece = l.Text.substr(s0, e - s0);
        int32_t ul = underline >= static_cast<int32_t>(s0) && underline < static_cast<int32_t>(e)
                         ? underline - static_cast<int32_t>(s0)
                         : -1;
        DrawTextLine(Saturate(int64_t{x} + pos), y, piece, ul, opaque, clipPtr);
        pos += ExpandedWidth(f, piece, tabWidth, tabs);
        if (tab == std::u32string::npos) break;
        pos = tabWidth > 0 ? (pos / tabWidth + 1) * tabWidth : pos;
        s0 = tab + 1;
      }
    } else {
      DrawTextLine(x, y, l.Text, l.Underline, opaque, clipPtr);
    }
    y = Saturate(int64_t{y} + lineHeight);
  }
  fTextAlign = savedAlign;
  scope.Done();
  // For a vertically centred or bottom-aligned single line, the return is the offset plus one line
  // height. In the example above that is 42 + 16 = 58.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return Saturate(int64_t{y} - r.Top);
  return total;
}

// --- Tabbed text -------------------------------------------------------------

TSize TCanvas::TabbedText(int32_t x, int32_t y, const std::string& text, const std::vector<int32_t>& tabs,
                          int32_t tabOrigin, bool draw) {
  TFontInstance& f = FontInstance();
  const TTextMetric& tm = f.Metrics();
  std::u32string u = Utf8ToUtf32(text);
  // With no stops, tabs fall every 8 average character widths. A single stop acts as a regular
  // step equal to its absolute value. Several stops are used as a list of positions from
  // tabOrigin.
  int32_t step = tabs.empty() ? 8 * tm.tmAveCharWidth : tabs.size() == 1 ? std::abs(tabs[0]) : 0;
  int32_t pos = x;  // current x of the text
  size_t s0 = 0;
  size_t tabIndex = 0;
  bool rightAlignNext = false;
  int32_t rightEdge = 0;
  bool opaque = fBkMode == OPAQUE;
  while (true) {
    size_t tab = u.find('\t', s0);
    size_t e = tab == std::u32string::npos ? u.size() : tab;
    std::u32string piece = u.substr(s0, e - s0);
    int32_t w = Width(f, piece);
    // A piece after a negative stop is placed so that it ends at rightEdge.
    int32_t at = rightAlignNext ? rightEdge - w : pos;
    // Empty pieces draw nothing, but tab handling still moves the position.
    if (draw && !piece.empty()) DrawTextLine(at, y, piece, -1, opaque, nullptr);
    pos = at + w;
    if (tab == std::u32string::npos) break;
    s0 = tab + 1;
    rightAlignNext = false;
    int32_t rel = pos - tabOrigin;
    if (step > 0) {
      // With tabOrigin 0, step 40 and pos 45, the next piece starts at 80.
      pos = tabOrigin + (rel / step + 1) * step;
    } else {
      while (tabIndex < tabs.size() && std::abs(tabs[tabIndex]) <= rel) ++tabIndex;
      if (tabIndex < tabs.size()) {
        int32_t stop = tabs[tabIndex++];
        if (stop < 0) {
          rightAlignNext = true;
          rightEdge = tabOrigin - stop;
        } else {
          pos = tabOrigin + stop;
        }
      } else {
        // Past the last stop, a tab advances by one space.
        pos += f.Advance(' ');
      }
    }
  }
  // The width runs from x to the end of the last piece, and the height is one font line.
  return {pos - x, tm.tmHeight};
}

// Positions are computed from the left, so TextAlign is zeroed while drawing and restored
// afterwards.
TSize TCanvas::TabbedTextOut(int32_t x, int32_t y, const std::string& text, const std::vector<int32_t>& tabs,
                             int32_t tabOrigin) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coTabbedTextOut);
    call.Args = {x, y, tabOrigin};
    call.Text = text;
    call.Tabs = tabs;
    Emit(std::move(call));
  }
  uint32_t savedAlign = fTextAlign;
  fTextAlign = 0;
  TSize size = TabbedText(x, y, text, tabs, tabOrigin, true);
  fTextAlign = savedAlign;
  scope.Done();
  return size;
}

TSize TCanvas::GetTabbedTextExtent(const std::string& text, const std::vector<int32_t>& tabs) const {
  // Runs the same layout with draw false, so DrawTextLine is never called.
  return const_cast<TCanvas*>(this)->TabbedText(0, 0, text, tabs, 0, false);
}

}  // namespace plat
