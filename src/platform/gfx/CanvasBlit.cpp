// TCanvas pixel copies: BitBlt, StretchBlt, PatBlt, masked and transparent
// copies, and drawing graphics.
#include <algorithm>
#include <cstring>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/Graphic.h"

namespace plat {

namespace {

// Describes one copy in device coordinates: the destination box, the source rectangle, whether to
// mirror, the one-byte raster code and the optional brush, mask or transparent key. Mask and
// Transparent take over from the raster code when set.
struct TBlitJob {
  TRect Dest;            // device, normalised
  const TSurface* Src = nullptr;
  TRect SrcRect;         // source pixels, normalised
  bool MirrorX = false, MirrorY = false;
  uint8_t Rop = 0xCC;
  const TBrushPaint* Brush = nullptr;
  const TSurface* Mask = nullptr;  // black = copy
  int Transparent = -1;            // source pixel that is left out
  uint32_t SrcBk = kPixelWhite;    // source background (colour to monochrome)
};

// Paints `j` into the painter's surface row by row, calling the lambda only for the clipped spans
// that ForClip yields. `textPix` and `bkPix` are the destination pixels that black and white
// monochrome source pixels become.
void RunBlit(TCanvasPainter& p, const TBlitJob& j, uint32_t textPix, uint32_t bkPix) {
  TSurface* D = p.S;
  int32_t W = j.Dest.Width(), H = j.Dest.Height();
  if (W <= 0 || H <= 0) return;
  bool useSrc = RopUsesSource(j.Rop) || j.Mask || j.Transparent >= 0;
  bool usePat = RopUsesPattern(j.Rop);
  TSurface copy;
  const TSurface* src = j.Src;
  TRect sr = j.SrcRect;
  // A raster code that reads the source, but has no source or an empty source rectangle, paints
  // nothing.
  if (useSrc && (!src || sr.Empty())) return;
  // When source and destination are the same surface, work from a private copy rebased to (0, 0).
  // Otherwise rows written early in an overlapping copy would be read again as source.
  if (useSrc && src == D) {
    // Copy the source first so that overlapping copies read unchanged pixels.
    copy = TSurface(sr.Width(), sr.Height(), 0);
    copy.CopyFrom(*src, sr, 0, 0);
    copy.SetMonochrome(src->Monochrome());
    src = &copy;
    sr = {0, 0, sr.Width(), sr.Height()};
  }
  int32_t SW = sr.Width(), SH = sr.Height();
  // Mirroring always takes the per-pixel mapping path, even at 1:1 size.
  bool stretch = useSrc && (SW != W || SH != H || j.MirrorX || j.MirrorY);
  bool srcMono = useSrc && src->Monochrome();
  bool dstMono = D->Monochrome();
  bool convert = useSrc && srcMono != dstMono;
  // Code 0xCC is the byte SRCCOPY carries at bits 16–23. Only an unmirrored, unconverted, unmasked
  // copy at the same size may use memmove.
  bool plainCopy = j.Rop == 0xCC && !stretch && !convert && !j.Mask && j.Transparent < 0;
  // Maps a destination column to a source column by integer scaling. With W = 4 and SW = 2,
  // offsets 0..3 give k = 0,0,1,1, and mirroring turns these into 1,1,0,0. The 64-bit product
  // keeps large sizes from overflowing.
  auto mapX = [&](int32_t x) {
    int32_t i = x - j.Dest.Left;
    int32_t k = static_cast<int32_t>(static_cast<int64_t>(i) * SW / W);
    return sr.Left + (j.MirrorX ? SW - 1 - k : k);
  };
  // Rows are clamped to the surface here. Columns are clamped later by the clip spans.
  int32_t y0 = std::max(j.Dest.Top, 0), y1 = std::min(j.Dest.Bottom, D->Height());
  if (plainCopy && p.ClipIsRect()) {
    // Whole rows of equal layout: one block copy (the common full-surface
    // blit of back buffers).
    const TRect& c = p.ClipBox();
    int32_t top = std::max(y0, c.Top), bottom = std::min(y1, c.Bottom);
    int32_t sy0 = sr.Top + (top - j.Dest.Top);
    // The single memmove needs both surfaces tightly packed (stride equal to width), a full-width
    // copy starting at column 0, a clip that covers every column, and source rows that exist for
    // the whole band. If any test fails, control falls through to the row loop.
    if (j.Dest.Left == 0 && sr.Left == 0 && W == D->Width() && W == src->Width() && D->Stride() == W &&
        src->Stride() == W && c.Left <= 0 && c.Right >= W && sy0 >= 0 && sy0 + (bottom - top) <= src->Height()) {
      if (bottom > top)
        std::memmove(D->Row(top), src->Row(sy0), static_cast<size_t>(bottom - top) * static_cast<size_t>(W) * 4);
      return;
    }
  }
  for (int32_t y = y0; y < y1; ++y) {
    int32_t sy = 0;
    if (useSrc) {
      int32_t i = y - j.Dest.Top;
      int32_t k = static_cast<int32_t>(static_cast<int64_t>(i) * SH / H);
      sy = sr.Top + (j.MirrorY ? SH - 1 - k : k);
      // Destination rows whose mapped source row lies outside the source stay unchanged.
      if (sy < 0 || sy >= src->Height()) continue;
    }
    p.ForClip(y, j.Dest.Left, j.Dest.Right, [&](int32_t a, int32_t e) {
      uint32_t* drow = D->Row(y);
      if (plainCopy) {
        int32_t sx0 = sr.Left + (a - j.Dest.Left);
        // Trims the span to source columns that exist, shifting the destination start by the same
        // amount.
        int32_t lo = std::max(sx0, 0), hi = std::min(sx0 + (e - a), src->Width());
        if (hi > lo) std::memmove(drow + a + (lo - sx0), src->Row(sy) + lo, static_cast<size_t>(hi - lo) * 4);
        return;
      }
      const uint32_t* srow = useSrc ? src->Row(sy) : nullptr;
      const uint32_t* mrow = nullptr;
      if (j.Mask) {
        // Mask rows past the mask's height leave the span unchanged.
        if (sy >= j.Mask->Height()) return;
        mrow = j.Mask->Row(sy);
      }
      for (int32_t x = a; x < e; ++x) {
        uint32_t s = 0;
        if (useSrc) {
          int32_t sx = stretch ? mapX(x) : sr.Left + (x - j.Dest.Left);
          if (sx < 0 || sx >= src->Width()) continue;
          s = srow[sx];
          if (j.Transparent >= 0 && s == static_cast<uint32_t>(j.Transparent)) continue;
          // The pixel is copied only where the mask has a black pixel at the same source position.
          // A mask narrower than the source skips the extra columns.
          if (mrow && (sx >= j.Mask->Width() || mrow[sx] != kPixelBlack)) continue;
          // A monochrome source maps black to the text pixel and anything else to the background
          // pixel. A colour source going to a monochrome surface becomes white where it equals
          // SrcBk and black elsewhere.
          if (convert) s = srcMono ? (s == kPixelBlack ? textPix : bkPix) : (s == j.SrcBk ? kPixelWhite : kPixelBlack);
        }
        uint32_t pat = 0;
        // Where the brush paints nothing at (x, y), the destination pixel is kept.
        if (usePat && j.Brush && !j.Brush->At(x, y, pat)) continue;
        uint32_t& d = drow[x];
        // Masked and transparent copies write the source pixel directly and ignore the raster
        // code.
        d = (j.Mask || j.Transparent >= 0) ? s : ApplyRop3(j.Rop, pat, s, d);
      }
    });
  }
}

// Snapshots the part of `s` inside `r` for the recorder, clipped to the surface bounds. A
// rectangle entirely outside gives an empty surface.
std::shared_ptr<const TSurface> CopyPart(const TSurface& s, const TRect& r) {
  TRect c;
  IntersectRect(c, NormalizeRect(r), s.BoundsRect());
  auto out = std::make_shared<TSurface>(c.Width(), c.Height(), 0);
  out->CopyFrom(s, c, 0, 0);
  out->SetMonochrome(s.Monochrome());
  return out;
}

}  // namespace

bool TCanvas::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
                     TCopyMode rop) {
  // A 1:1 copy is a StretchBlt with the source size equal to the destination size.
  return StretchBlt(x, y, w, h, source, sx, sy, w, h, rop);
}

bool TCanvas::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
                         int32_t sw, int32_t sh, TCopyMode rop) {
  // Only bits 16–23 of the copy mode are used. For example, SRCCOPY 0x00CC0020 gives code 0xCC.
  uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  bool needSrc = RopUsesSource(code);
  // Failing here means no recording is made for the call.
  if (needSrc && (!source || !source->fSurface)) return false;
  TCanvasScope scope(*this);
  // The source rectangle is normalised in the source's logical coordinates, then moved by the
  // source canvas's origin into its device coordinates.
  TRect srcDev = NormalizeRect({sx, sy, sx + sw, sy + sh});
  if (needSrc) OffsetRect(srcDev, source->fOrigin.X, source->fOrigin.Y);
  if (scope.Recording()) {
    // The call is recorded as a BitBlt only when the sizes match exactly, including their signs.
    TCanvasCall call = MakeCall(w == sw && h == sh ? coBitBlt : coStretchBlt);
    call.Args = {x, y, w, h, sx, sy, sw, sh};
    call.Flags = rop;
    if (needSrc) {
      call.Image = CopyPart(*source->fSurface, srcDev);
      call.ImageMonochrome = source->fSurface->Monochrome();
    }
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect({x, y, x + w, y + h});
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = needSrc ? source->fSurface : nullptr;
    j.SrcRect = srcDev;
    // A sign differing between destination and source size mirrors that axis. For example, w = -10
    // with sw = 10 flips horizontally.
    j.MirrorX = (w < 0) != (sw < 0);
    j.MirrorY = (h < 0) != (sh < 0);
    j.Rop = code;
    TBrushPaint b = p.CurrentBrush();
    j.Brush = &b;
    // The colour-to-monochrome key is the source canvas's background colour.
    if (needSrc) j.SrcBk = ColorToPixel(source->fBkColor);
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
  return true;
}

bool TCanvas::PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCopyMode rop) {
  uint8_t code = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // PatBlt rejects raster codes that read a source.
  if (RopUsesSource(code)) return false;
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coPatBlt);
    call.Args = {x, y, w, h};
    call.Flags = rop;
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect({x, y, x + w, y + h});
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Rop = code;
    TBrushPaint b = p.CurrentBrush();
    j.Brush = &b;
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
  return true;
}

bool TCanvas::MaskBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
                      const TSurface& mask) {
  if (!source || !source->fSurface) return false;
  TCanvasScope scope(*this);
  // The source rectangle has the destination's size, so a masked copy never stretches. The mask is
  // indexed with the same source pixel offsets.
  TRect srcDev = NormalizeRect({sx, sy, sx + w, sy + h});
  OffsetRect(srcDev, source->fOrigin.X, source->fOrigin.Y);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coMaskBlt);
    call.Args = {x, y, w, h, sx, sy};
    call.Image = CopyPart(*source->fSurface, srcDev);
    call.Mask = CopyPart(mask, srcDev);
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect({x, y, x + w, y + h});
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = source->fSurface;
    j.SrcRect = srcDev;
    j.Mask = &mask;
    j.SrcBk = ColorToPixel(source->fBkColor);
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
  return true;
}

bool TCanvas::TransparentBlt(int32_t x, int32_t y, int32_t w, int32_t h, TCanvas* source, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh, TColor transparent) {
  if (!source || !source->fSurface) return false;
  TCanvasScope scope(*this);
  TRect srcDev = NormalizeRect({sx, sy, sx + sw, sy + sh});
  OffsetRect(srcDev, source->fOrigin.X, source->fOrigin.Y);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coTransparentBlt);
    call.Args = {x, y, w, h, sx, sy, sw, sh, transparent};
    call.Image = CopyPart(*source->fSurface, srcDev);
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect({x, y, x + w, y + h});
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = source->fSurface;
    j.SrcRect = srcDev;
    // Source pixels equal to this key are skipped, so the destination shows through.
    j.Transparent = static_cast<int>(ColorToPixel(transparent));
    j.SrcBk = ColorToPixel(source->fBkColor);
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
  return true;
}

void TCanvas::StretchSurface(const TRect& dest, const TSurface& source, const TRect& sourceRect, TCopyMode rop) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(coStretchBlt);
    // The recorded source position is 0, 0 because the recorded image is already cut to
    // `sourceRect`.
    call.Args = {dest.Left, dest.Top, dest.Width(), dest.Height(), 0, 0, sourceRect.Width(), sourceRect.Height()};
    call.Flags = rop;
    call.Image = CopyPart(source, sourceRect);
    call.ImageMonochrome = source.Monochrome();
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect(dest);
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = &source;
    j.SrcRect = NormalizeRect(sourceRect);
    j.MirrorX = (dest.Width() < 0) != (sourceRect.Width() < 0);
    j.MirrorY = (dest.Height() < 0) != (sourceRect.Height() < 0);
    j.Rop = static_cast<uint8_t>((rop >> 16) & 0xFF);
    TBrushPaint b = p.CurrentBrush();
    j.Brush = &b;
    // With a bare surface there is no source canvas, so this canvas's background colour is the
    // monochrome key.
    j.SrcBk = ColorToPixel(fBkColor);
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
}

void TCanvas::MaskSurface(const TRect& dest, const TSurface& source, const TRect& sourceRect, const TSurface* mask,
                          int transparentPixel) {
  TCanvasScope scope(*this);
  if (scope.Recording()) {
    TCanvasCall call = MakeCall(mask ? coMaskBlt : coTransparentBlt);
    call.Args = {dest.Left, dest.Top, dest.Width(), dest.Height(), 0, 0, sourceRect.Width(), sourceRect.Height(),
                 transparentPixel >= 0 ? PixelToRGB(static_cast<uint32_t>(transparentPixel)) : -1};
    call.Image = CopyPart(source, sourceRect);
    if (mask) call.Mask = CopyPart(*mask, sourceRect);
    Emit(std::move(call));
  }
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBlitJob j;
    j.Dest = NormalizeRect(dest);
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = &source;
    j.SrcRect = NormalizeRect(sourceRect);
    j.Mask = mask;
    // When a mask is given, it takes precedence and the transparent pixel is ignored.
    j.Transparent = mask ? -1 : transparentPixel;
    j.SrcBk = ColorToPixel(fBkColor);
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
}

void TCanvas::Draw(int32_t x, int32_t y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  // Draws at the graphic's own size, so no scaling takes place.
  StretchDraw({x, y, x + graphic->Width(), y + graphic->Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  TCanvasCall call;
  if (Recording()) {
    call = MakeCall(coDraw);
    call.Rect = r;
    call.Text = graphic->ClassName();
    // If the graphic cannot snapshot itself into the call, nothing is emitted for coDraw.
    if (!graphic->Snapshot(call)) {
      // The graphic records its own calls.
      graphic->Draw(*this, r);
      return;
    }
    Emit(std::move(call));
  }
  // After a snapshot has been emitted, the graphic draws inside a scope. Its own canvas calls are
  // therefore not reported a second time.
  TCanvasScope scope(*this);
  graphic->Draw(*this, r);
  scope.Done();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
  // CopyRect uses the canvas's CopyMode, so with cmSrcCopy it is a plain stretched copy.
  StretchBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), canvas, source.Left, source.Top, source.Width(),
             source.Height(), fCopyMode);
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  TCanvasScope scope(*this);
  // The brush where the bitmap has `color`, the bitmap elsewhere.
  TRect d = dest;
  uint32_t key = ColorToPixel(color);
  TCanvasPainter p(*this);
  if (p.Active()) {
    TBrushPaint b = p.CurrentBrush();
    TBlitJob j;
    j.Dest = NormalizeRect(d);
    OffsetRect(j.Dest, fOrigin.X, fOrigin.Y);
    j.Src = bitmap->Surface();
    j.SrcRect = NormalizeRect(source);
    j.Transparent = static_cast<int>(key);
    j.SrcBk = ColorToPixel(fBkColor);
    int32_t W = j.Dest.Width(), H = j.Dest.Height(), SW = j.SrcRect.Width(), SH = j.SrcRect.Height();
    // First pass: every destination pixel whose mapped source pixel equals `key` receives the
    // brush pixel there. The loop stops at once when the box is empty.
    for (int32_t yy = std::max(j.Dest.Top, 0); yy < std::min(j.Dest.Bottom, fSurface->Height()) && W > 0 && H > 0; ++yy) {
      int32_t sy = j.SrcRect.Top + static_cast<int32_t>(static_cast<int64_t>(yy - j.Dest.Top) * SH / H);
      if (sy < 0 || sy >= bitmap->Height()) continue;
      p.ForClip(yy, j.Dest.Left, j.Dest.Right, [&](int32_t a, int32_t e) {
        for (int32_t xx = a; xx < e; ++xx) {
          int32_t sx = j.SrcRect.Left + static_cast<int32_t>(static_cast<int64_t>(xx - j.Dest.Left) * SW / W);
          if (sx < 0 || sx >= bitmap->Width()) continue;
          if (bitmap->Surface()->Row(sy)[sx] != key) continue;
          uint32_t v;
          if (b.At(xx, yy, v)) fSurface->Row(yy)[xx] = v;
        }
      });
    }
    // Second pass: a transparent copy with the same key. It fills every other pixel from the
    // bitmap, so each destination pixel is painted by exactly one of the two passes.
    RunBlit(p, j, p.Pix(fTextColor), p.Pix(fBkColor));
  }
  scope.Done();
}

}  // namespace plat
