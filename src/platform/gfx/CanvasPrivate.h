// Pixel kernels of the canvas: raster operations and the painter that
// applies pens and brushes to clipped spans.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gfx/Canvas.h"

namespace plat {

// Binary raster operation of a pen mode on pen pixel p and destination d.
inline uint32_t ApplyRop2(int mode, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (mode) {
    case pmBlack: r = 0; break;
    case pmWhite: r = kPixelMask; break;
    case pmNop: r = d; break;
    case pmNot: r = ~d; break;
    case pmCopy: r = p; break;
    case pmNotCopy: r = ~p; break;
    case pmMergePenNot: r = p | ~d; break;
    case pmMaskPenNot: r = p & ~d; break;
    case pmMergeNotPen: r = ~p | d; break;
    case pmMaskNotPen: r = ~p & d; break;
    case pmMerge: r = p | d; break;
    case pmNotMerge: r = ~(p | d); break;
    case pmMask: r = p & d; break;
    case pmNotMask: r = ~(p & d); break;
    case pmXor: r = p ^ d; break;
    default: r = ~(p ^ d); break;
  }
  return r & kPixelMask;
}

// Ternary raster operation (the index byte of a ROP code) on pattern,
// source and destination.
inline uint32_t ApplyRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d & kPixelMask;
    case 0x33: return ~s & kPixelMask;
    case 0x11: return ~(s | d) & kPixelMask;
    case 0xC0: return p & s;
    case 0xBB: return (~s | d) & kPixelMask;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d & kPixelMask;
    case 0x00: return 0;
    case 0xFF: return kPixelMask;
    case 0xAA: return d;
    case 0x22: return ~s & d & kPixelMask;
    case 0xB8: return ((p ^ d) & s) ^ p;  // pattern where source is black
    case 0xE2: return ((p ^ d) & s) ^ d;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    uint32_t t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    r |= t;
  }
  return r & kPixelMask;
}

inline bool RopUsesPattern(uint8_t c) { return (((c >> 4) ^ c) & 0x0F) != 0; }
inline bool RopUsesSource(uint8_t c) { return (((c >> 2) ^ c) & 0x33) != 0; }
inline bool RopUsesDest(uint8_t c) { return (((c >> 1) ^ c) & 0x55) != 0; }

inline int32_t PosMod(int32_t v, int32_t m) {
  int32_t r = v % m;
  return r < 0 ? r + m : r;
}

// Everything a fill with the current brush needs, resolved once per call.
struct TBrushPaint {
  enum TKind { kNone, kSolid, kHatch, kPattern } Kind = kNone;
  uint32_t Color = 0;
  uint32_t Bk = 0;
  uint32_t Text = 0;
  bool Opaque = false;
  const uint8_t* Hatch = nullptr;
  const TSurface* Pat = nullptr;
  bool PatMono = false;
  TPoint Org;

  // Pixel of the brush at device (x, y); false where nothing is painted.
  bool At(int32_t x, int32_t y, uint32_t& out) const {
    switch (Kind) {
      case kSolid: out = Color; return true;
      case kHatch: {
        uint8_t bits = Hatch[PosMod(y - Org.Y, 8)];
        if ((bits >> (7 - PosMod(x - Org.X, 8))) & 1) {
          out = Color;
          return true;
        }
        if (!Opaque) return false;
        out = Bk;
        return true;
      }
      case kPattern: {
        uint32_t v = Pat->Row(PosMod(y - Org.Y, Pat->Height()))[PosMod(x - Org.X, Pat->Width())];
        if (PatMono) v = v == kPixelBlack ? Text : Bk;
        out = v;
        return true;
      }
      default: return false;
    }
  }
};

// Applies colours to the canvas's surface through its clip.
struct TCanvasPainter {
  TCanvas& C;
  TSurface* S;
  explicit TCanvasPainter(TCanvas& c) : C(c), S(c.fSurface) {}

  bool ClipIsRect() const { return C.fClipIsRect; }
  // The canvas's brush, background mode and colours, resolved for one fill.
  TBrushPaint CurrentBrush() const;
  const TRect& ClipBox() const { return C.fClipRect; }
  bool Active() const { return S != nullptr && !S->Empty() && !(C.fClipIsRect && C.fClipRect.Empty()); }

  // Pixel value of a colour on this surface (black or white on monochrome ones).
  uint32_t Pix(TColor c) const {
    // Plain RGB values (high byte zero) need no palette lookup: drawing calls
    // resolve their colours on every call.
    uint32_t p = (uint32_t(c) >> 24) == 0 ? RGBToPixel(c) : ColorToPixel(c);
    if (S && S->Monochrome()) {
      uint32_t lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
      p = lum >= 128 * 100 ? kPixelWhite : kPixelBlack;
    }
    return p;
  }

  template <class F>
  void ForClip(int32_t y, int32_t x1, int32_t x2, F&& f) const {
    if (C.fClipIsRect) {
      const TRect& r = C.fClipRect;
      if (y < r.Top || y >= r.Bottom) return;
      if (x1 < r.Left) x1 = r.Left;
      if (x2 > r.Right) x2 = r.Right;
      if (x1 < x2) f(x1, x2);
      return;
    }
    const TRegion::Band* b = C.fClip.BandAt(y);
    if (!b) return;
    for (size_t i = 0; i + 1 < b->Spans.size(); i += 2) {
      int32_t a = std::max(x1, b->Spans[i]), e = std::min(x2, b->Spans[i + 1]);
      if (a < e) f(a, e);
    }
  }

  bool Visible(int32_t x, int32_t y) const {
    if (C.fClipIsRect) {
      const TRect& r = C.fClipRect;
      return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
    }
    return C.fClip.Contains(x, y);
  }

  // Device coordinates from here on.
  void PenSpan(int32_t y, int32_t x1, int32_t x2, uint32_t pix, int mode) {
    ForClip(y, x1, x2, [&](int32_t a, int32_t e) {
      uint32_t* row = S->Row(y);
      if (mode == pmCopy) {
        FillPixels(row + a, e - a, pix);
      } else {
        for (int32_t x = a; x < e; ++x) row[x] = ApplyRop2(mode, pix, row[x]);
      }
    });
  }

  void PenPixel(int32_t x, int32_t y, uint32_t pix, int mode) {
    if (!Visible(x, y)) return;
    uint32_t& d = S->Row(y)[x];
    d = mode == pmCopy ? pix : ApplyRop2(mode, pix, d);
  }

  void BrushSpan(const TBrushPaint& b, int32_t y, int32_t x1, int32_t x2, int mode) {
    if (b.Kind == TBrushPaint::kNone) return;
    if (b.Kind == TBrushPaint::kSolid) {
      PenSpan(y, x1, x2, b.Color, mode);
      return;
    }
    ForClip(y, x1, x2, [&](int32_t a, int32_t e) {
      uint32_t* row = S->Row(y);
      uint32_t v;
      for (int32_t x = a; x < e; ++x)
        if (b.At(x, y, v)) row[x] = mode == pmCopy ? v : ApplyRop2(mode, v, row[x]);
    });
  }

  void PaintRegion(const TRegion& rgn, uint32_t pix, int mode) {
    for (const auto& band : rgn.Bands())
      for (int32_t y = band.Top; y < band.Bottom; ++y)
        for (size_t i = 0; i + 1 < band.Spans.size(); i += 2) PenSpan(y, band.Spans[i], band.Spans[i + 1], pix, mode);
  }

  void BrushRegion(const TBrushPaint& b, const TRegion& rgn, int mode) {
    for (const auto& band : rgn.Bands())
      for (int32_t y = band.Top; y < band.Bottom; ++y)
        for (size_t i = 0; i + 1 < band.Spans.size(); i += 2) BrushSpan(b, y, band.Spans[i], band.Spans[i + 1], mode);
  }
};

// A drawing call in progress: counts nesting, fires OnChanging/OnChange for
// the outermost call.
class TCanvasScope {
public:
  explicit TCanvasScope(TCanvas& c) : fC(c), fTop(c.fDepth == 0) {
    if (fTop) fC.Changing();
    ++fC.fDepth;
  }
  // True when this is an outermost call and a recorder listens.
  bool Recording() const { return fTop && fC.fRecorder != nullptr; }
  ~TCanvasScope() { --fC.fDepth; }
  void Done() {
    if (fC.fDepth == 1) fC.Changed();
  }

private:
  TCanvas& fC;
  bool fTop;
};

}  // namespace plat
