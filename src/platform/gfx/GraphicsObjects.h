// The canvas's drawing tools: TPen, TBrush and TFont.
//
// Design note
// -----------
// The tools are persistent objects with an OnChange event, as in the classic
// model; a canvas owns one of each and repaints nothing itself when they
// change, it only uses their current values at the next call. There are no
// device handles: a brush's pattern bitmap is copied when it is assigned (the
// classic device copies it into the brush too), so the bitmap may change or
// go away afterwards without affecting the brush.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/FontEngine.h"

namespace plat {

class TBitmap;
class TSurface;

KIV_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
KIV_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
         pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
KIV_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)
KIV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
KIV_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
// fqDefault, fqDraft, fqProof and fqNonAntialiased draw unsmoothed text; the
// others smooth it.
KIV_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural)
using TFontCharset = uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// Base of the drawing tools: change notification.
class TGraphicsObject : public TPersistent {
  KIV_CLASS(TGraphicsObject, TPersistent)
public:
  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }

protected:
  virtual void Changed();

private:
  TNotifyEvent fOnChange;
};

class TPen : public TGraphicsObject {
  KIV_CLASS(TPen, TGraphicsObject)
public:
  TPen() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  TPenMode Mode() const { return fMode; }
  void SetMode(TPenMode value);
  TPenStyle Style() const { return fStyle; }
  void SetStyle(TPenStyle value);
  int32_t Width() const { return fWidth; }
  // Widths below 1 count as 1 (the classic cosmetic pen).
  void SetWidth(int32_t value);

private:
  TColor fColor = clBlack;
  TPenMode fMode = pmCopy;
  TPenStyle fStyle = psSolid;
  int32_t fWidth = 1;
};

class TBrush : public TGraphicsObject {
  KIV_CLASS(TBrush, TGraphicsObject)
public:
  TBrush() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return fColor; }
  // Setting a colour on a clear brush makes it solid (the classic rule).
  void SetColor(TColor value);
  TBrushStyle Style() const { return fStyle; }
  void SetStyle(TBrushStyle value);
  // The pattern bitmap the brush was given (not owned); nullptr for none.
  TBitmap* Bitmap() const { return fBitmap; }
  // Copies the bitmap's pixels as the brush pattern, tiled from the brush
  // origin; nullptr removes it.
  void SetBitmap(TBitmap* value);
  // The copied pattern (empty when there is none).
  const std::shared_ptr<const TSurface>& Pattern() const { return fPattern; }

private:
  TColor fColor = clWhite;
  TBrushStyle fStyle = bsSolid;
  TBitmap* fBitmap = nullptr;
  std::shared_ptr<const TSurface> fPattern;
};

class TFont : public TGraphicsObject {
  KIV_CLASS(TFont, TGraphicsObject)
public:
  TFont() = default;
  void Assign(TPersistent* source) override;

  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  // Negative: character height in pixels; positive: cell height.
  int32_t Height() const { return fHeight; }
  void SetHeight(int32_t value);
  // Points at PixelsPerInch (96): Size = -Height * 72 / 96, rounded.
  int32_t Size() const;
  void SetSize(int32_t value);
  const std::string& Name() const { return fName; }
  void SetName(const std::string& value);
  TFontStyles Style() const { return fStyle; }
  void SetStyle(TFontStyles value);
  TFontPitch Pitch() const { return fPitch; }
  void SetPitch(TFontPitch value);
  TFontCharset Charset() const { return fCharset; }
  void SetCharset(TFontCharset value);
  // Rotation of the text in tenths of a degree, counter-clockwise.
  int32_t Escapement() const { return fEscapement; }
  void SetEscapement(int32_t value);
  TFontQuality Quality() const { return fQuality; }
  void SetQuality(TFontQuality value);
  int32_t PixelsPerInch() const { return fPixelsPerInch; }
  void SetPixelsPerInch(int32_t value) { fPixelsPerInch = value > 0 ? value : 96; }

  // What the font engine loads for this font.
  TFontRequest Request() const;
  // The loaded instance (cached; reloaded after a change).
  TFontInstance& Instance() const;

protected:
  void Changed() override;

private:
  TColor fColor = clWindowText;
  int32_t fHeight = -11;
  std::string fName = "MS Sans Serif";
  TFontStyles fStyle;
  TFontPitch fPitch = fpDefault;
  TFontCharset fCharset = DEFAULT_CHARSET;
  int32_t fEscapement = 0;
  TFontQuality fQuality = fqDefault;
  int32_t fPixelsPerInch = 96;
  mutable std::shared_ptr<TFontInstance> fInstance;
};

}  // namespace plat
