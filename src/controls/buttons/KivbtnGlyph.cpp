// The glyph engine of the picture buttons: the shared glyph lists and their
// cache, the stay-down patterns, the per-state images of a picture strip,
// the layout of glyph and caption, and the painting of faces, glyphs and
// captions that both button families use.
#include "controls/buttons/KivbtnGlyph.h"

#include <algorithm>
#include <array>

#include "controls/buttons/Kivbtn.h"
#include "platform/gfx/Icon.h"
#include "platform/gfx/Metafile.h"
#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

namespace {

// This platform draws its controls in the new look, so automatic detection
// picks it.
constexpr bool kNewStyleControls = true;

// The cache of the process and the number of glyphs alive (the cache goes
// with the last glyph).
TGlyphCache*& CacheSlot() {
  // The process's glyph cache. CreateButtonGlyph creates it on first need, and the last
  // TkivButtonGlyph destructor deletes it, but only when it holds no lists.
  static TGlyphCache* cache = nullptr;
  return cache;
}

// The number of live TkivButtonGlyph objects. The constructor raises it, and the destructor lowers
// it and frees the cache when it reaches zero.
int& GlyphCount() {
  static int count = 0;
  return count;
}

// The module-wide list of stay-down patterns (see KivbtnStartUp).
std::vector<TBrushPattern*>*& PatternList() {
  // Null until KivbtnStartUp or the first Acquire creates it. KivbtnShutDown deletes the vector
  // and sets it back to null.
  static std::vector<TBrushPattern*>* list = nullptr;
  return list;
}

// Raised by each TBrushPattern constructor and lowered by each destructor; LiveCount reports it.
int& PatternCount() {
  static int count = 0;
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// kivForegroundTask.

bool kivForegroundTask() {
  HWND active = GetActiveWindow();
  // The active window must be non-zero and must be its own top-level ancestor.
  return active != 0 && GetAncestorTopLevel(active) == active;
}

// ---------------------------------------------------------------------------
// TGlyphList.

KIV_IMPLEMENT_CLASS(TGlyphList)

TGlyphList::TGlyphList(int32_t width, int32_t height) : TCustomImageList(nullptr) {
  SetWidth(width);
  SetHeight(height);
  // The list is made masked so that AddMaskedGlyph can store a transparency mask with an image.
  SetMasked(true);
}

int TGlyphList::AllocateSlot() {
  // The first free slot is reused. For example, fUsed = {true, false, true} gives index 1. With no
  // free slot, the index equals the old size and a new entry is appended.
  auto it = std::find(fUsed.begin(), fUsed.end(), false);
  int index = static_cast<int>(it - fUsed.begin());
  if (it == fUsed.end()) fUsed.push_back(true);
  else *it = true;
  // fCount counts slots in use. The image list's own Count() also includes freed slots, whose
  // images stay in place.
  ++fCount;
  return index;
}

int TGlyphList::AddGlyph(TBitmap* image) {
  int index = AllocateSlot();
  // An index below Count() is a freed slot that still holds an old image, so that image is
  // replaced in place. Appending instead would shift later images away from their fUsed entries.
  if (index < Count()) Replace(index, image, nullptr);
  else Add(image, nullptr);
  return index;
}

int TGlyphList::AddMaskedGlyph(TBitmap* image, TColor maskColor) {
  int index = AllocateSlot();
  if (index < Count()) ReplaceMasked(index, image, maskColor);
  else AddMasked(image, maskColor);
  return index;
}

void TGlyphList::RemoveGlyph(int index) {
  // Out-of-range or already free indexes are ignored, so removing a slot twice lowers fCount only
  // once. The image itself stays in the list until its slot is reused.
  if (index < 0 || index >= static_cast<int>(fUsed.size()) || !fUsed[static_cast<size_t>(index)]) return;
  fUsed[static_cast<size_t>(index)] = false;
  --fCount;
}

// ---------------------------------------------------------------------------
// TGlyphCache.

TGlyphCache* TGlyphCache::Instance() { return CacheSlot(); }

TGlyphList* TGlyphCache::GetList(int32_t width, int32_t height) {
  // A list of the requested size is returned if one exists. Otherwise a new one is created, and
  // the cache owns it.
  for (auto it = fLists.rbegin(); it != fLists.rend(); ++it)
    if ((*it)->Width() == width && (*it)->Height() == height) return it->get();
  fLists.push_back(std::make_unique<TGlyphList>(width, height));
  return fLists.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* list) {
  // A list with used slots stays cached, and a pointer the cache does not hold is ignored. An
  // empty list is erased, and erasing it destroys the list.
  if (list == nullptr || list->UsedCount() != 0) return;
  auto it = std::find_if(fLists.begin(), fLists.end(), [list](const auto& l) { return l.get() == list; });
  if (it != fLists.end()) fLists.erase(it);
}

// ---------------------------------------------------------------------------
// TBrushPattern.

TBrushPattern::TBrushPattern(TColor faceColor)
    : fFaceColor(faceColor),
      fFacePixel(ColorToPixel(faceColor)),
      fLightPixel(ColorToPixel(clBtnHighlight)),
      fBitmap(std::make_unique<TBitmap>(8, 8)) {
  // Pixels whose coordinates share parity get the highlight colour: (0,0) and (1,1) are light,
  // while (1,0) and (0,1) show the face.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      fBitmap->Surface()->SetPixel(x, y, (x % 2) == (y % 2) ? fLightPixel : fFacePixel);
  ++PatternCount();
}

TBrushPattern::~TBrushPattern() { --PatternCount(); }

int TBrushPattern::LiveCount() { return PatternCount(); }

TBrushPattern* TBrushPattern::Acquire(TColor faceColor) {
  auto*& list = PatternList();
  // Acquire can run before KivbtnStartUp, so it creates the list itself when needed.
  if (list == nullptr) list = new std::vector<TBrushPattern*>();  // used before the module's start-up
  // A pattern matches only if its face colour and both recorded pixel values equal the current
  // ones. After a system colour change, a new pattern is made, and the old one lives on until its
  // holders release it.
  const uint32_t face = ColorToPixel(faceColor), light = ColorToPixel(clBtnHighlight);
  for (TBrushPattern* p : *list)
    if (p->fFaceColor == faceColor && p->fFacePixel == face && p->fLightPixel == light) {
      ++p->fRefCount;
      return p;
    }
  auto* pattern = new TBrushPattern(faceColor);
  // The new pattern starts with one reference, which belongs to the caller.
  pattern->fRefCount = 1;
  list->push_back(pattern);
  return pattern;
}

void TBrushPattern::Release() {
  // After KivbtnShutDown the list is null, so the last Release skips the erase and only deletes
  // the pattern.
  if (--fRefCount > 0) return;
  if (auto* list = PatternList()) list->erase(std::remove(list->begin(), list->end(), this), list->end());
  delete this;
}

// ---------------------------------------------------------------------------
// TkivButtonGlyph.

TkivButtonGlyph::TkivButtonGlyph(TColor faceColor)
    : fPicture(std::make_unique<TPicture>()), fFaceColor(faceColor) {
  // Any change to the strip goes through PictureChanged, which drops the built images.
  fPicture->SetOnChange(TNotifyEvent(this, &TkivButtonGlyph::PictureChanged));
  ++GlyphCount();
}

TkivButtonGlyph::~TkivButtonGlyph() {
  // The handler is detached first because fPicture is destroyed after this body. Without this, a
  // change notice could reach a half-destroyed glyph.
  fPicture->SetOnChange(nullptr);
  ReleaseImages();
  // The cache is freed only when the last glyph goes and no list is left in it. Otherwise it stays
  // for later glyphs.
  if (--GlyphCount() == 0) {
    TGlyphCache*& cache = CacheSlot();
    if (cache != nullptr && cache->Empty()) {
      delete cache;
      cache = nullptr;
    }
  }
}

void TkivButtonGlyph::Changed() {
  if (fOnChange) fOnChange(nullptr);
}

void TkivButtonGlyph::ReleaseImages() {
  if (fGlyphList == nullptr) {
    // Without a list, no slots are held, so only the indexes are reset.
    std::fill(std::begin(fIndexes), std::end(fIndexes), -1);
    return;
  }
  for (int& index : fIndexes) {
    // Each built image's slot is freed first. ReturnList then drops the shared list once no glyph
    // uses any of its slots.
    if (index >= 0) fGlyphList->RemoveGlyph(index);
    index = -1;
  }
  if (TGlyphCache* cache = CacheSlot()) cache->ReturnList(fGlyphList);
  // Clearing the pointer makes the next CreateButtonGlyph fetch a list from the cache again, which
  // may be a new one.
  fGlyphList = nullptr;
}

bool TkivButtonGlyph::HasGraphic() const { return fPicture->Graphic() != nullptr && !fPicture->Graphic()->Empty(); }

TNumGlyphs TkivButtonGlyph::ImpliedNumGlyphs() const {
  int32_t w = fPicture->Width(), h = fPicture->Height();
  if (fPicture->Graphic() == nullptr || h <= 0) return 1;
  // For example, 64x16 gives 4 and 48x16 gives 3. 80x16 gives 5, which is out of range, so the
  // result is 1; 8x16 gives 0, which also yields 1.
  int32_t n = w / h;
  return n >= 1 && n <= 4 ? n : 1;
}

void TkivButtonGlyph::PictureChanged(TObject*) {
  TGraphic* graphic = fPicture->Graphic();
  // A non-empty bitmap supplies its own transparent colour. Any other graphic gets the default
  // value.
  if (auto* bitmap = ObjectCast<TBitmap>(graphic); bitmap != nullptr && !bitmap->Empty())
    fTransparentColor = bitmap->TransparentColor();
  else
    fTransparentColor = 0x00FF00FF;
  // The flag is cleared so that CreateButtonGlyph may take the colour from the strip's bottom-left
  // pixel again.
  fTransColorSet = false;
  // The image count is recomputed from the new picture, replacing any value set through
  // SetNumGlyphs.
  fNumGlyphs = ImpliedNumGlyphs();
  ReleaseImages();
  Changed();
}

void TkivButtonGlyph::SetPicture(TPicture* value) {
  // The images built from the old strip are dropped before the copy is made.
  ReleaseImages();
  fPicture->Assign(value);
}

void TkivButtonGlyph::SetTransparentColor(TColor value) {
  if (value == fTransparentColor) return;
  // Marking the colour as set stops CreateButtonGlyph from overwriting it with the bottom-left
  // pixel.
  fTransparentColor = value;
  fTransColorSet = true;
  ReleaseImages();
  Changed();
}

void TkivButtonGlyph::SetNumGlyphs(TNumGlyphs value) {
  // Unlike SetTransparentColor, this setter does not call Changed.
  if (value <= 0 || value == fNumGlyphs) return;
  ReleaseImages();
  fNumGlyphs = value;
}

void TkivButtonGlyph::SetFaceColor(TColor value) {
  if (value == fFaceColor) return;
  fFaceColor = value;
  // The face colour is baked into the up, down and single-image disabled images, so those images
  // must be rebuilt.
  ReleaseImages();
}

TPoint TkivButtonGlyph::GlyphSize() const {
  if (fPicture->Graphic() == nullptr || fNumGlyphs <= 0) return {0, 0};
  // Integer division drops leftover columns. For example, a 50-pixel-wide strip with 4 images
  // gives 12-pixel glyphs.
  return {fPicture->Width() / fNumGlyphs, fPicture->Height()};
}

int TkivButtonGlyph::CreateButtonGlyph(TButtonState state) {
  // Strips with one or two images have no down image, so the down state uses the up image and
  // shares its cache entry.
  if (state == bsDown && fNumGlyphs < 3) state = bsUp;
  if (fIndexes[state] != -1) return fIndexes[state];
  TGraphic* graphic = fPicture->Graphic();
  int32_t pw = fPicture->Width(), ph = fPicture->Height();
  TPoint size = GlyphSize();
  // An empty strip, or one too narrow for its image count, yields -1 and builds nothing.
  if (graphic == nullptr || pw <= 0 || ph <= 0 || size.X <= 0 || size.Y <= 0) return -1;

  // The whole strip as pixels.
  TBitmap work(pw, ph);
  bool isIcon = ObjectCast<TIcon>(graphic) != nullptr;
  // An icon is drawn over a fill of the transparent colour, so its see-through areas match the key
  // and take the face colour later.
  if (isIcon) work.Surface()->Fill(ColorToPixel(fTransparentColor));
  work.Canvas()->Draw(0, 0, graphic);
  // For bitmaps and metafiles without an explicit colour, the bottom-left pixel becomes the
  // transparent colour. fTransColorSet stays false, so the colour is read again on each rebuild.
  if (!fTransColorSet && (ObjectCast<TBitmap>(graphic) != nullptr || ObjectCast<TMetafile>(graphic) != nullptr))
    fTransparentColor = PixelToRGB(work.Surface()->Pixel(0, ph - 1));

  const uint32_t key = ColorToPixel(fTransparentColor);
  const uint32_t face = ColorToPixel(fFaceColor);
  // The state's ordinal picks the column when the strip has that many images; otherwise column 0
  // is used. For example, bsExclusive (3) with 2 images uses column 0, and bsDisabled (1) with 2
  // images uses column 1.
  const int column = static_cast<int>(state) < fNumGlyphs ? static_cast<int>(state) : 0;
  const TSurface& src = *work.Surface();
  // For example, column 2 with 16-pixel glyphs starts at x = 32.
  const int32_t sx = column * size.X;
  TBitmap image(size.X, size.Y);
  TSurface& dst = *image.Surface();

  if (fGlyphList == nullptr) {
    TGlyphCache*& cache = CacheSlot();
    if (cache == nullptr) cache = new TGlyphCache();
    // All glyphs of the same size share one list from the cache.
    fGlyphList = cache->GetList(size.X, size.Y);
  }

  int index = -1;
  switch (state) {
    case bsUp:
    case bsDown:
      // Key pixels become the face colour, and the image is stored opaque.
      for (int32_t y = 0; y < size.Y; ++y)
        for (int32_t x = 0; x < size.X; ++x) {
          uint32_t p = src.Pixel(sx + x, y);
          dst.SetPixel(x, y, p == key ? face : p);
        }
      index = fGlyphList->AddGlyph(&image);
      break;
    case bsExclusive:
      // The exclusive image keeps its key pixels and is stored with a mask. DrawGlyph then draws
      // it transparently, so whatever is already on the canvas shows through.
      dst.CopyFrom(src, {sx, 0, sx + size.X, size.Y}, 0, 0);
      index = fGlyphList->AddMaskedGlyph(&image, PixelToRGB(key));
      break;
    case bsDisabled:
      // A single-image strip has no disabled image of its own. Only its black pixels are kept, and
      // everything else becomes the face.
      if (fNumGlyphs == 1) {
        // Embossed: the black pixels of the picture in the highlight colour
        // one pixel down and right, then in the shadow colour in place.
        const uint32_t black = RGBToPixel(clBlack);
        const uint32_t light = ColorToPixel(clBtnHighlight), shadow = ColorToPixel(clBtnShadow);
        dst.Fill(face);
        for (int32_t y = 0; y < size.Y; ++y)
          for (int32_t x = 0; x < size.X; ++x)
            if (src.Pixel(sx + x, y) == black && x + 1 < size.X && y + 1 < size.Y) dst.SetPixel(x + 1, y + 1, light);
        // The shadow pass runs second, so it overwrites the highlight wherever the two overlap.
        for (int32_t y = 0; y < size.Y; ++y)
          for (int32_t x = 0; x < size.X; ++x)
            if (src.Pixel(sx + x, y) == black) dst.SetPixel(x, y, shadow);
      } else {
        // The strip's own disabled image in the system's colours; transparent
        // pixels are not part of the glyph and take the face colour first.
        const uint32_t white = RGBToPixel(clWhite), gray = RGBToPixel(0x808080);
        const uint32_t light = ColorToPixel(clBtnHighlight), shadow = ColorToPixel(clBtnShadow);
        for (int32_t y = 0; y < size.Y; ++y)
          for (int32_t x = 0; x < size.X; ++x) {
            uint32_t p = src.Pixel(sx + x, y);
            // White maps to the highlight colour and 0x808080 to the shadow colour. The key is
            // checked first, so a key that equals white or gray still becomes the face.
            dst.SetPixel(x, y, p == key ? face : p == white ? light : p == gray ? shadow : p);
          }
      }
      index = fGlyphList->AddGlyph(&image);
      break;
  }
  // The slot is stored under the state after remapping, so a down state in a short strip fills the
  // bsUp entry.
  fIndexes[state] = index;
  return index;
}

void TkivButtonGlyph::CalcLayout(TCanvas& canvas, const TRect& client, const std::string& caption,
                                 TkivButtonLayout layout, int32_t margin, int32_t spacing, TPoint& glyphPos,
                                 TRect& textBounds) {
  const TPoint cs{client.Width(), client.Height()};
  const TPoint gs = GlyphSize();
  TPoint ts{0, 0};
  // With an empty caption, ts stays (0, 0) and the bounds stay zero-sized, so the glyph is placed
  // alone.
  textBounds = {0, 0, 0, 0};
  if (!caption.empty()) {
    textBounds = {0, 0, cs.X, 0};
    // DT_CALCRECT measures the caption within the client width and does not draw it.
    canvas.DrawText(caption, textBounds, DT_CALCRECT);
    ts = {textBounds.Width(), textBounds.Height()};
  }
  glyphPos = {0, 0};
  TPoint textPos{0, 0};
  switch (layout) {
    case ablGlyphCenter:
      // The +1 rounds an odd leftover toward the right and bottom. For example, cs.X = 50 and gs.X
      // = 15 gives 18.
      glyphPos = {(cs.X - gs.X + 1) / 2, (cs.Y - gs.Y + 1) / 2};
      textPos = {(cs.X - ts.X + 1) / 2, (cs.Y - ts.Y + 1) / 2};
      break;
    case ablGlyphTiled:
      // The glyph covers the face; only the caption is placed.
      textPos = {(cs.X - ts.X + 1) / 2, (cs.Y - ts.Y + 1) / 2};
      break;
    default: {
      // The first four layouts map by ordinal onto the platform's layouts. Center and tiled are
      // handled above, so the index never goes past 3.
      static constexpr TButtonLayout kPlatformLayout[] = {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom};
      const TGlyphPlaces places = PlaceGlyphAndText(cs, gs, ts, kPlatformLayout[layout], margin, spacing);
      glyphPos = places.Glyph;
      textPos = places.Text;
      break;
    }
  }
  // Positions were computed relative to the client area and are shifted here to canvas
  // coordinates.
  glyphPos = {glyphPos.X + client.Left, glyphPos.Y + client.Top};
  OffsetRect(textBounds, textPos.X + client.Left, textPos.Y + client.Top);
}

void TkivButtonGlyph::DrawGlyph(TCanvas& canvas, TPoint pos, TButtonState state, bool tiled, const TRect& tileRect) {
  const TPoint size = GlyphSize();
  if (size.X <= 0 || size.Y <= 0) return;
  const int index = CreateButtonGlyph(state);
  // -1 means there is no picture or the strip is too narrow, and nothing is drawn.
  if (index < 0 || fGlyphList == nullptr) return;
  // Only the exclusive image is drawn through its mask. The others are drawn opaque with the face
  // colour as background.
  const bool transparent = state == bsExclusive;
  auto drawAt = [&](int32_t x, int32_t y) {
    if (transparent) fGlyphList->DrawEx(&canvas, x, y, index, clNone, clNone, ILD_TRANSPARENT);
    else fGlyphList->DrawEx(&canvas, x, y, index, fFaceColor, clNone, ILD_NORMAL);
  };
  if (!tiled) {
    drawAt(pos.X, pos.Y);
    return;
  }
  // Tiles start at tileRect's top-left corner. The last row and column may reach past its right
  // and bottom edges.
  for (int32_t y = tileRect.Top; y < tileRect.Bottom; y += size.Y)
    for (int32_t x = tileRect.Left; x < tileRect.Right; x += size.X) drawAt(x, y);
}

void TkivButtonGlyph::DrawCaption(TCanvas& canvas, const std::string& caption, const TRect& r, TButtonState state,
                                  bool disabledShadow, TTextStyle textStyle) {
  if (caption.empty()) return;
  TFont* font = canvas.Font();
  const TColor fontColor = font->Color();
  // A clear brush keeps the caption from painting a background over the face or glyph.
  canvas.Brush()->SetStyle(bsClear);
  auto text = [&](TColor color, int32_t dx, int32_t dy, uint32_t format) {
    TRect box = r;
    OffsetRect(box, dx, dy);
    font->SetColor(color);
    canvas.DrawText(caption, box, format);
  };
  // Disabled text uses left/top alignment inside the measured rectangle. With disabledShadow,
  // white text offset by (1,1) lies under gray text, giving an engraved look.
  if (state == bsDisabled) {
    if (disabledShadow) {
      text(clWhite, 1, 1, DT_LEFT | DT_TOP);
      text(0x808080, 0, 0, DT_LEFT | DT_TOP);
    } else {
      text(clBtnShadow, 0, 0, DT_LEFT | DT_TOP);
    }
  } else {
    const uint32_t format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Raised text puts the shadow down-right and the highlight up-left; lowered text does the
    // reverse. Normal text is drawn once in the font colour.
    if (textStyle == tsRaised) {
      text(clBtnShadow, 1, 1, format);
      text(clBtnHighlight, -1, -1, format);
    } else if (textStyle == tsLowered) {
      text(clBtnHighlight, 1, 1, format);
      text(clBtnShadow, -1, -1, format);
    }
    text(fontColor, 0, 0, format);
  }
  // The caller's font colour is restored after the passes changed it.
  font->SetColor(fontColor);
}

TRect TkivButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const TRect& tileRect, const std::string& caption,
                            TkivButtonLayout layout, int32_t margin, int32_t spacing, TButtonState state,
                            bool disabledShadow, TTextStyle textStyle) {
  TPoint glyphPos;
  TRect textBounds;
  CalcLayout(canvas, client, caption, layout, margin, spacing, glyphPos, textBounds);
  // The glyph is tiled only for ablGlyphTiled, and then glyphPos is ignored.
  DrawGlyph(canvas, glyphPos, state, layout == ablGlyphTiled, tileRect);
  DrawCaption(canvas, caption, textBounds, state, disabledShadow, textStyle);
  return textBounds;
}

// ---------------------------------------------------------------------------
// Faces.

TRect kivDrawButtonFace(TCanvas& canvas, const TRect& client, TkivButtonStyle style, TBrushPattern* pattern,
                        TColor faceColor, TkivFaceFill fillMode, TkivFaceStates states) {
  const bool focused = states.Contains(kfsFocused), down = states.Contains(kfsDown);
  const bool rounded = states.Contains(kfsRounded), hot = states.Contains(kfsHot), flat = states.Contains(kfsFlat);
  TRect r = client;
  if (fillMode != kivFillNone) {
    if (fillMode == kivFillPattern && pattern != nullptr) {
      canvas.Brush()->SetBitmap(pattern->Bitmap());
      canvas.FillRect(r);
      // The pattern is removed from the brush so later fills on this canvas do not reuse it.
      canvas.Brush()->SetBitmap(nullptr);
    } else {
      canvas.Brush()->SetStyle(bsSolid);
      canvas.Brush()->SetColor(faceColor);
      canvas.FillRect(r);
    }
  }
  // A flat, idle face gets only its fill, and the client rectangle is returned unshrunk.
  if (flat && !hot && !down && !focused) return r;
  // BF_ADJUST shrinks r by each edge drawn. Later edges therefore nest inside earlier ones, and
  // the returned rectangle lies inside them all.
  auto edge = [&](uint32_t kind, uint32_t flags) { canvas.DrawEdge(r, kind, flags | BF_ADJUST); };
  // With kNewStyleControls true, automatic detection resolves to the new look and never to the old
  // one.
  const bool newLook = style == absNew || (style == absAutoDetect && kNewStyleControls);
  const bool win31 = style == absWin31 || (style == absAutoDetect && !kNewStyleControls);
  if (style == absThin) {
    if (down) edge(BDR_SUNKENOUTER, BF_RECT);
    else edge(BDR_RAISEDINNER, BF_RECT);
  } else if (style == absThinBlack) {
    if (down) edge(BDR_SUNKENOUTER, BF_RECT | BF_SOFT);
    else edge(BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
  } else if (newLook) {
    // Pressed and focused is drawn as a mono frame with a flat edge inside it, not a sunken bevel.
    if (down && focused) {
      edge(BDR_RAISEDOUTER, BF_RECT | BF_MONO);
      edge(BDR_RAISEDOUTER, BF_RECT | BF_FLAT);
    } else if (down) {
      edge(EDGE_SUNKEN, BF_RECT | BF_SOFT);
    } else {
      // Focus adds an outer mono frame, which pushes the raised bevel one pixel inward.
      if (focused) edge(BDR_RAISEDOUTER, BF_RECT | BF_MONO);
      edge(BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
      edge(BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_SOFT);
    }
  } else if (win31) {
    edge(BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO);
    if (rounded) {
      // Rounded corners repaint the four outer corner pixels in the face colour after the outer
      // frame is drawn.
      canvas.SetPixels(client.Left, client.Top, faceColor);
      canvas.SetPixels(client.Right - 1, client.Top, faceColor);
      canvas.SetPixels(client.Left, client.Bottom - 1, faceColor);
      canvas.SetPixels(client.Right - 1, client.Bottom - 1, faceColor);
    }
    if (focused) edge(BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MONO);
    if (down) {
      edge(BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_SOFT);
    } else {
      // Drawing the raised inner edge twice gives a bevel two pixels wide.
      edge(BDR_RAISEDINNER, BF_RECT);
      edge(BDR_RAISEDINNER, BF_RECT);
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// Module steps.

// The buttons a form file may name; registered while the package is loaded.
// Built on first use: the steps run from the library's constructor, before
// the dynamic initialisation of this file may have run.
static std::array<const TClassInfo*, 4> StreamedButtons() {
  // The array is built on each call, so it never depends on this file's static initialisation
  // having run.
  return {&TPicSpeedBtn::StaticClass(), &TRepSpeedBtn::StaticClass(), &TToggleBtn::StaticClass(),
          &TPicBtn::StaticClass()};
}

void KivbtnStartUp() {
  auto*& list = PatternList();
  // Acquire may already have created the list, so it is made here only when missing.
  if (list == nullptr) list = new std::vector<TBrushPattern*>();
  for (const TClassInfo* cls : StreamedButtons()) plat::RegisterClass(*cls);
}

void KivbtnShutDown() {
  for (const TClassInfo* cls : StreamedButtons()) plat::UnRegisterClass(*cls);
  // Patterns still held by buttons that outlive the module are left to their
  // holders (the last Release frees them); the list itself goes.
  auto*& list = PatternList();
  // Only the vector is deleted; patterns still held stay alive. Their last Release finds the list
  // null and deletes just the pattern.
  delete list;
  list = nullptr;
}

}  // namespace kiv
