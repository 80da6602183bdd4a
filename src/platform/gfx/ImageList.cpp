// TCustomImageList: storage of images and masks, and the draw styles.
#include "platform/gfx/ImageList.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Icon.h"

namespace plat {

KIV_BEGIN_CLASS(TCustomImageList)
  b.Declare("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy).Default(4);
  b.Declare("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor).Default(clNone).Idents(ColorIdents());
  b.Declare("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor).Default(clNone).Idents(ColorIdents());
  b.Declare("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle).Default(dsNormal);
  b.Declare("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
  b.Declare("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType).Default(itImage);
  b.Declare("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked).Default(true);
  b.Declare("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
  b.Declare("OnChange", &TCustomImageList::OnChange, &TCustomImageList::SetOnChange);
KIV_END_CLASS

KIV_BEGIN_CLASS(TImageList)
  for (const char* n : {"AllocBy", "BlendColor", "BkColor", "DrawingStyle", "Height", "ImageType", "Masked", "Width",
                        "OnChange"})
    b.Publish(n);
KIV_END_CLASS

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

// Creates an ownerless list. The caller owns the result. Both sizes go through the setters, so a
// size of zero or less throws EInvalidOperation.
TCustomImageList* TCustomImageList::CreateSize(int32_t width, int32_t height) {
  auto* list = new TCustomImageList(nullptr);
  list->SetWidth(width);
  list->SetHeight(height);
  return list;
}

// Copies the size, colours, styles and every image and mask from another image list, then fires
// Change once. The OnChange handler is not copied. Assigning a list to itself does nothing.
// Sources that are not image lists go to TComponent::Assign.
void TCustomImageList::Assign(TPersistent* source) {
  if (auto* l = ObjectCast<TCustomImageList>(source)) {
    if (l == this) return;
    fWidth = l->fWidth;
    fHeight = l->fHeight;
    fMasked = l->fMasked;
    fBkColor = l->fBkColor;
    fBlendColor = l->fBlendColor;
    fDrawingStyle = l->fDrawingStyle;
    fImageType = l->fImageType;
    fAllocBy = l->fAllocBy;
    fImages = l->fImages;
    fMasks = l->fMasks;
    Change();
    return;
  }
  TComponent::Assign(source);
}

void TCustomImageList::Change() {
  if (fOnChange) fOnChange(this);
}

// Stored images are cut to the old size, so a real size change empties the list through Clear,
// which also fires Change. Setting the current value keeps the images.
void TCustomImageList::SetWidth(int32_t value) {
  if (value <= 0) throw EInvalidOperation("Invalid image size");
  if (value == fWidth) return;
  fWidth = value;
  Clear();
}
void TCustomImageList::SetHeight(int32_t value) {
  if (value <= 0) throw EInvalidOperation("Invalid image size");
  if (value == fHeight) return;
  fHeight = value;
  Clear();
}
void TCustomImageList::SetMasked(bool value) {
  if (value == fMasked) return;
  fMasked = value;
  Change();
}
void TCustomImageList::SetBkColor(TColor value) {
  if (value == fBkColor) return;
  fBkColor = value;
  Change();
}
void TCustomImageList::SetBlendColor(TColor value) {
  if (value == fBlendColor) return;
  fBlendColor = value;
  Change();
}
void TCustomImageList::SetDrawingStyle(TDrawingStyle value) {
  if (value == fDrawingStyle) return;
  fDrawingStyle = value;
  Change();
}
void TCustomImageList::SetImageType(TImageType value) {
  if (value == fImageType) return;
  fImageType = value;
  Change();
}

// Valid indices run from 0 to Count() - 1. Any other value throws an EInvalidOperation that names
// the index.
void TCustomImageList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid image list index " + std::to_string(index));
}

// Cuts the bitmap into Width-wide columns and builds an image and a mask for each one. Masks are
// black where the image is opaque and white where it is transparent. The images go to the end of
// the vectors passed in, so callers can collect into temporaries first. An empty or null image
// throws before anything is appended.
void TCustomImageList::Split(TBitmap* image, TBitmap* mask, std::vector<TSurface>& images,
                             std::vector<TSurface>& masks, TColor maskColor, bool useColor) const {
  if (!image || image->Empty()) throw EInvalidOperation("Cannot add an empty image to an image list");
  // Partial columns are dropped, but at least one image is made. For example, with Width 16, a
  // bitmap 48 wide gives 3 images and one 40 wide gives 2, losing its last 8 columns.
  int n = std::max(1, image->Width() / fWidth);
  uint32_t key = ColorToPixel(maskColor);
  for (int i = 0; i < n; ++i) {
    TSurface img(fWidth, fHeight, kPixelBlack);
    img.CopyFrom(*image->Surface(), {i * fWidth, 0, (i + 1) * fWidth, fHeight}, 0, 0);
    TSurface m(fWidth, fHeight, kPixelBlack);
    // Pixels of the key colour become white (transparent) in the mask and black in the image.
    // DrawEx then shows only the uncovered background there.
    if (useColor) {
      for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x)
          if (img.Row(y)[x] == key) {
            m.Row(y)[x] = kPixelWhite;
            img.Row(y)[x] = kPixelBlack;
          }
    } else if (mask && !mask->Empty()) {
      // The mask bitmap is cut at the same column as the image. Then every pixel that is not
      // exactly black becomes white, so only black stays opaque. Without a mask bitmap the mask
      // stays all black, which means fully opaque.
      m.CopyFrom(*mask->Surface(), {i * fWidth, 0, (i + 1) * fWidth, fHeight}, 0, 0);
      for (int32_t y = 0; y < fHeight; ++y)
        for (int32_t x = 0; x < fWidth; ++x) m.Row(y)[x] = m.Row(y)[x] == kPixelBlack ? kPixelBlack : kPixelWhite;
    }
    images.push_back(std::move(img));
    masks.push_back(std::move(m));
  }
}

// The returned index is the Count() from before the split, that is, the first of the possibly
// several images added.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  int first = Count();
  Split(image, mask, fImages, fMasks, clNone, false);
  Change();
  return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  int first = Count();
  Split(image, nullptr, fImages, fMasks, maskColor, true);
  Change();
  return first;
}

// Scales the icon's image and mask to the list size by nearest neighbour. For example, a 32-pixel
// icon in a 16-pixel list reads source column x * 32 / 16, so x = 5 takes column 10. Always adds
// exactly one image.
int TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) throw EInvalidOperation("Cannot add an empty icon to an image list");
  TSurface img(fWidth, fHeight, kPixelBlack), m(fWidth, fHeight, kPixelWhite);
  for (int32_t y = 0; y < fHeight; ++y)
    for (int32_t x = 0; x < fWidth; ++x) {
      int32_t sx = x * icon->Width() / fWidth, sy = y * icon->Height() / fHeight;
      img.Row(y)[x] = icon->Image().Row(sy)[sx];
      m.Row(y)[x] = icon->MaskImage().Row(sy)[sx];
    }
  fImages.push_back(std::move(img));
  fMasks.push_back(std::move(m));
  Change();
  return Count() - 1;
}

// Unlike CheckIndex, this allows index == Count(), which appends at the end. All columns of the
// bitmap are inserted in order at that position.
void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
  if (index < 0 || index > Count()) throw EInvalidOperation("Invalid image list index " + std::to_string(index));
  std::vector<TSurface> imgs, masks;
  Split(image, mask, imgs, masks, clNone, false);
  fImages.insert(fImages.begin() + index, imgs.begin(), imgs.end());
  fMasks.insert(fMasks.begin() + index, masks.begin(), masks.end());
  Change();
}

// Only the first column of the split replaces the entry. Any further columns of a wide bitmap are
// discarded.
void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  CheckIndex(index);
  std::vector<TSurface> imgs, masks;
  Split(image, mask, imgs, masks, clNone, false);
  fImages[static_cast<size_t>(index)] = std::move(imgs[0]);
  fMasks[static_cast<size_t>(index)] = std::move(masks[0]);
  Change();
}

void TCustomImageList::ReplaceMasked(int index, TBitmap* newImage, TColor maskColor) {
  CheckIndex(index);
  std::vector<TSurface> imgs, masks;
  Split(newImage, nullptr, imgs, masks, maskColor, true);
  fImages[static_cast<size_t>(index)] = std::move(imgs[0]);
  fMasks[static_cast<size_t>(index)] = std::move(masks[0]);
  Change();
}

// Index -1 empties the whole list. Any other index must exist.
void TCustomImageList::Delete(int index) {
  if (index == -1) {
    Clear();
    return;
  }
  CheckIndex(index);
  fImages.erase(fImages.begin() + index);
  fMasks.erase(fMasks.begin() + index);
  Change();
}

void TCustomImageList::Clear() {
  fImages.clear();
  fMasks.clear();
  Change();
}

// Both indices must name existing entries. The entry is removed first, so inserting at newIndex in
// the shortened vector leaves it exactly at newIndex. For example, moving 0 to 2 in [a,b,c] gives
// [b,c,a].
void TCustomImageList::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  TSurface img = std::move(fImages[static_cast<size_t>(curIndex)]), m = std::move(fMasks[static_cast<size_t>(curIndex)]);
  fImages.erase(fImages.begin() + curIndex);
  fMasks.erase(fMasks.begin() + curIndex);
  fImages.insert(fImages.begin() + newIndex, std::move(img));
  fMasks.insert(fMasks.begin() + newIndex, std::move(m));
  Change();
}

// The index is checked before the null test, so a bad index throws even when no bitmap is given.
void TCustomImageList::GetBitmap(int index, TBitmap* bitmap) const {
  CheckIndex(index);
  if (!bitmap) return;
  bitmap->SetSize(fWidth, fHeight);
  bitmap->Surface()->CopyFrom(fImages[static_cast<size_t>(index)], {0, 0, fWidth, fHeight}, 0, 0);
  bitmap->SetModified(true);
}

void TCustomImageList::GetMask(int index, TBitmap* bitmap) const {
  CheckIndex(index);
  if (!bitmap) return;
  bitmap->SetSize(fWidth, fHeight);
  bitmap->Surface()->CopyFrom(fMasks[static_cast<size_t>(index)], {0, 0, fWidth, fHeight}, 0, 0);
  bitmap->SetMonochrome(true);
}

// Maps DrawingStyle to the ILD_* flags for DrawEx. A disabled draw ignores the style, the image
// type and the colours.
void TCustomImageList::Draw(TCanvas* canvas, int32_t x, int32_t y, int index, bool enabled) {
  uint32_t style = ILD_NORMAL;
  switch (fDrawingStyle) {
    case dsFocus: style = ILD_FOCUS; break;
    case dsSelected: style = ILD_SELECTED; break;
    case dsTransparent: style = ILD_TRANSPARENT; break;
    default: break;
  }
  if (fImageType == itMask) style |= ILD_MASK;
  if (!enabled) {
    // Disabled images: the opaque part of the mask in the shadow colour, offset
    // by a highlight copy (the classic embossed look).
    CheckIndex(index);
    const TSurface& m = fMasks[static_cast<size_t>(index)];
    TSurface shape(fWidth, fHeight, kPixelWhite);
    for (int32_t yy = 0; yy < fHeight; ++yy)
      for (int32_t xx = 0; xx < fWidth; ++xx) {
        uint32_t p = fImages[static_cast<size_t>(index)].Row(yy)[xx];
        // Weighted luminance times 100, using weights 30, 59 and 11. Only opaque pixels darker
        // than 192 join the shape. For example, mid grey 128 gives 12800, which is below 19200, so
        // it is drawn. White gives 25500 and is left out.
        uint32_t lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
        bool opaque = !fMasked || m.Row(yy)[xx] == kPixelBlack;
        shape.Row(yy)[xx] = opaque && lum < 192 * 100 ? kPixelBlack : kPixelWhite;
      }
    TSurface hi(fWidth, fHeight, ColorToPixel(clBtnHighlight)), sh(fWidth, fHeight, ColorToPixel(clBtnShadow));
    // The highlight copy goes one pixel down and right first. The shadow copy at (x, y) is painted
    // over it, so only the highlight's offset rim stays visible.
    canvas->MaskSurface({x + 1, y + 1, x + 1 + fWidth, y + 1 + fHeight}, hi, hi.BoundsRect(), &shape, -1);
    canvas->MaskSurface({x, y, x + fWidth, y + fHeight}, sh, sh.BoundsRect(), &shape, -1);
    return;
  }
  DrawEx(canvas, x, y, index, fBkColor, fBlendColor, style);
}

// Draws image `index` at the list's size. The steps run in this order: mask only, then optional
// blend on a copy, then masked transparency, then background fill, then an opaque copy. The stored
// surfaces are never changed.
void TCustomImageList::DrawEx(TCanvas* canvas, int32_t x, int32_t y, int index, TColor bk, TColor fg, uint32_t style) {
  CheckIndex(index);
  if (!canvas) return;
  const TSurface& img = fImages[static_cast<size_t>(index)];
  const TSurface& m = fMasks[static_cast<size_t>(index)];
  TRect dest{x, y, x + fWidth, y + fHeight};
  // ILD_MASK wins over every other flag and paints the black and white mask itself.
  if (style & ILD_MASK) {
    canvas->StretchSurface(dest, m, m.BoundsRect(), SRCCOPY);
    return;
  }
  TSurface work = img;
  if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    // When no blend colour is given (clNone or clDefault), the blend uses the system highlight
    // colour.
    TColor blend = fg == clNone || fg == clDefault ? clHighlight : fg;
    uint32_t b = ColorToPixel(blend);
    // 50 % mixes every pixel half and half; 25 % a quarter.
    int part = (style & ILD_BLEND50) ? 2 : 4;
    for (int32_t yy = 0; yy < work.Height(); ++yy)
      for (int32_t xx = 0; xx < work.Width(); ++xx) {
        uint32_t p = work.Row(yy)[xx], r = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t pc = (p >> sh) & 0xFF, bc = (b >> sh) & 0xFF;
          // Each of the three low bytes mixes as (pixel * (part - 1) + blend) / part. With part 2,
          // pixel 200 and blend 100 give 150. With part 4 they give 175. The top byte of the
          // result stays 0.
          r |= ((pc * (part - 1) + bc) / part) << sh;
        }
        work.Row(yy)[xx] = r;
      }
  }
  // An unmasked list is never drawn through its mask, even with ILD_TRANSPARENT.
  bool transparent = fMasked && ((style & ILD_TRANSPARENT) || bk == clNone);
  if (transparent) {
    canvas->MaskSurface(dest, work, work.BoundsRect(), &m, -1);
    return;
  }
  if (fMasked && bk != clNone) {
    // When bk is clDefault, the list's BkColor is used. If that is clNone too, clWindow is used.
    // Transparent pixels of the working copy are then filled with this colour.
    uint32_t back = ColorToPixel(bk == clDefault ? fBkColor == clNone ? clWindow : fBkColor : bk);
    for (int32_t yy = 0; yy < work.Height(); ++yy)
      for (int32_t xx = 0; xx < work.Width(); ++xx)
        if (m.Row(yy)[xx] != kPixelBlack) work.Row(yy)[xx] = back;
  }
  // Reached by unmasked lists, or by masked ones after their background fill. The whole rectangle
  // is copied opaquely.
  canvas->StretchSurface(dest, work, work.BoundsRect(), SRCCOPY);
}

}  // namespace plat
