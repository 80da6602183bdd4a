// TPen, TBrush and TFont: the canvas's tools and their published properties.
#include "platform/gfx/GraphicsObjects.h"

#include <cmath>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Surface.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TGraphicsObject)

KIV_BEGIN_CLASS(TPen)
  b.Prop("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Idents(ColorIdents());
  b.Prop("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  b.Prop("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  b.Prop("Width", &TPen::Width, &TPen::SetWidth).Default(1);
KIV_END_CLASS

KIV_BEGIN_CLASS(TBrush)
  b.Prop("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Idents(ColorIdents());
  b.Prop("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
KIV_END_CLASS

KIV_BEGIN_CLASS(TFont)
  b.Prop("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
  b.Prop("Color", &TFont::Color, &TFont::SetColor).NoDefault().Idents(ColorIdents());
  b.Prop("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  b.Prop("Name", &TFont::Name, &TFont::SetName);
  b.Prop("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  // Size is computed from Height and PixelsPerInch, so it is marked not stored and Height carries
  // the value.
  b.Prop("Size", &TFont::Size, &TFont::SetSize).Stored(false);
  b.Prop("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
KIV_END_CLASS

void TGraphicsObject::Changed() {
  if (fOnChange) fOnChange(this);
}

// --- TPen --------------------------------------------------------------------

void TPen::Assign(TPersistent* source) {
  // Only another TPen is copied; assigning a pen to itself returns without notifying, and other
  // sources go to the base class. All four fields change under a single Changed call.
  if (auto* p = ObjectCast<TPen>(source)) {
    if (p == this) return;
    fColor = p->fColor;
    fMode = p->fMode;
    fStyle = p->fStyle;
    fWidth = p->fWidth;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value) {
  if (value == fColor) return;
  fColor = value;
  Changed();
}
void TPen::SetMode(TPenMode value) {
  if (value == fMode) return;
  fMode = value;
  Changed();
}
void TPen::SetStyle(TPenStyle value) {
  if (value == fStyle) return;
  fStyle = value;
  Changed();
}
void TPen::SetWidth(int32_t value) {
  // Clamped before the comparison, so SetWidth(0) on a width-1 pen does not notify.
  if (value < 1) value = 1;
  if (value == fWidth) return;
  fWidth = value;
  Changed();
}

// --- TBrush ------------------------------------------------------------------

void TBrush::Assign(TPersistent* source) {
  if (auto* b = ObjectCast<TBrush>(source)) {
    if (b == this) return;
    fColor = b->fColor;
    fStyle = b->fStyle;
    // Both brushes then point at the same bitmap, which neither owns, and share one read-only
    // pattern copy.
    fBitmap = b->fBitmap;
    fPattern = b->fPattern;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor value) {
  // A clear brush always continues, even with the same colour: a bsClear brush with clWhite given
  // SetColor(clWhite) becomes bsSolid and notifies.
  if (value == fColor && fStyle != bsClear) return;
  fColor = value;
  if (fStyle == bsClear) fStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  // The same style still continues while a pattern is set, so setting the current style removes
  // the pattern.
  if (value == fStyle && !fPattern) return;
  fStyle = value;
  // Choosing a style drops a pattern bitmap (the classic brush is one or the other).
  fBitmap = nullptr;
  fPattern.reset();
  Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
  // The pointer is kept even for an empty bitmap, which then gives no pattern. The style is left
  // as it is, and OnChange fires even when the same bitmap is set again, which re-copies its
  // current pixels.
  fBitmap = value;
  if (value && !value->Empty()) {
    auto copy = std::make_shared<TSurface>(*value->Surface());
    copy->SetMonochrome(value->Monochrome());
    fPattern = std::move(copy);
  } else {
    fPattern.reset();
  }
  Changed();
}

// --- TFont -------------------------------------------------------------------

void TFont::Assign(TPersistent* source) {
  // Copies every field including PixelsPerInch; Changed then drops the loaded instance.
  if (auto* f = ObjectCast<TFont>(source)) {
    if (f == this) return;
    fColor = f->fColor;
    fHeight = f->fHeight;
    fName = f->fName;
    fStyle = f->fStyle;
    fPitch = f->fPitch;
    fCharset = f->fCharset;
    fEscapement = f->fEscapement;
    fQuality = f->fQuality;
    fPixelsPerInch = f->fPixelsPerInch;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TFont::Changed() {
  // Dropping the instance makes the next Instance() call acquire one for the new Request().
  fInstance.reset();
  TGraphicsObject::Changed();
}

void TFont::SetColor(TColor value) {
  if (value == fColor) return;
  fColor = value;
  // Colour does not change the glyphs: keep the instance.
  TGraphicsObject::Changed();
}
void TFont::SetHeight(int32_t value) {
  if (value == fHeight) return;
  fHeight = value;
  Changed();
}
int32_t TFont::Size() const {
  // Classic MulDiv rounding (halves away from zero).
  double v = -static_cast<double>(fHeight) * 72.0 / fPixelsPerInch;
  // Example at 96 pixels per inch: Height -11 gives 8.25, so 8; Height -10 gives 7.5, so 8; a
  // positive cell height of 10 gives -7.5, so -8.
  return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}
void TFont::SetSize(int32_t value) {
  double v = static_cast<double>(value) * fPixelsPerInch / 72.0;
  // Example at 96: size 8 gives 10.67, rounded to 11, so Height -11, which Size() turns back into
  // 8.
  SetHeight(-static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)));
}
void TFont::SetName(const std::string& value) {
  // An empty name is ignored and the font keeps its previous name.
  if (value == fName || value.empty()) return;
  fName = value;
  Changed();
}
void TFont::SetStyle(TFontStyles value) {
  if (value == fStyle) return;
  fStyle = value;
  Changed();
}
void TFont::SetPitch(TFontPitch value) {
  if (value == fPitch) return;
  fPitch = value;
  Changed();
}
void TFont::SetCharset(TFontCharset value) {
  if (value == fCharset) return;
  fCharset = value;
  Changed();
}
void TFont::SetEscapement(int32_t value) {
  if (value == fEscapement) return;
  fEscapement = value;
  Changed();
}
void TFont::SetQuality(TFontQuality value) {
  if (value == fQuality) return;
  fQuality = value;
  Changed();
}

TFontRequest TFont::Request() const {
  // Color, underline, strike-out and charset are not part of the request, so they never change
  // which instance is loaded.
  TFontRequest s;
  s.Name = fName;
  s.Height = fHeight;
  s.Bold = fStyle.Contains(fsBold);
  s.Italic = fStyle.Contains(fsItalic);
  s.Escapement = fEscapement;
  s.Smooth = fQuality == fqAntialiased || fQuality == fqClearType || fQuality == fqClearTypeNatural;
  // Passes the ordinal of TFontPitch, whose order fpDefault, fpVariable, fpFixed matches the
  // request's 0, 1 and 2.
  s.Pitch = static_cast<int>(fPitch);
  return s;
}

TFontInstance& TFont::Instance() const {
  // Loaded on first use after each change; the engine may hand the same shared instance to other
  // fonts with an equal request.
  if (!fInstance) fInstance = AcquireFont(Request());
  return *fInstance;
}

}  // namespace plat
