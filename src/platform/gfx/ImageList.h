// TCustomImageList / TImageList: lists of equal-sized images with masks.
//
// Each image has a mask (white = transparent). Adding a bitmap wider than
// the list's width adds one image per Width-wide column. Draw paints an
// image: dsNormal over the list's BkColor (or transparently through the mask
// when BkColor is clNone), dsTransparent always through the mask, dsFocus and
// dsSelected blended with BlendColor (25 % and 50 %).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Surface.h"

namespace plat {

class TBitmap;
class TCanvas;
class TIcon;

KIV_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
KIV_ENUM(TImageType, itImage, itMask)

// DrawEx styles.
constexpr uint32_t ILD_NORMAL = 0x0000;
constexpr uint32_t ILD_TRANSPARENT = 0x0001;
constexpr uint32_t ILD_MASK = 0x0010;
constexpr uint32_t ILD_IMAGE = 0x0020;
constexpr uint32_t ILD_BLEND25 = 0x0002;
constexpr uint32_t ILD_BLEND50 = 0x0004;
constexpr uint32_t ILD_FOCUS = ILD_BLEND25;
constexpr uint32_t ILD_SELECTED = ILD_BLEND50;

class TCustomImageList : public TComponent {
  KIV_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* owner);
  // Creates a list for images of the given size.
  static TCustomImageList* CreateSize(int32_t width, int32_t height);
  void Assign(TPersistent* source) override;

  int32_t Width() const { return fWidth; }
  // Changing the size clears the list.
  void SetWidth(int32_t value);
  int32_t Height() const { return fHeight; }
  void SetHeight(int32_t value);
  int Count() const { return static_cast<int>(fImages.size()); }
  bool Masked() const { return fMasked; }
  void SetMasked(bool value);
  TColor BkColor() const { return fBkColor; }
  void SetBkColor(TColor value);
  TColor BlendColor() const { return fBlendColor; }
  void SetBlendColor(TColor value);
  TDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle value);
  TImageType ImageType() const { return fImageType; }
  void SetImageType(TImageType value);
  int32_t AllocBy() const { return fAllocBy; }
  void SetAllocBy(int32_t value) { fAllocBy = value > 0 ? value : 4; }

  // Adds the image (and the mask, white = transparent; nullptr: opaque);
  // returns the index of the first image added.
  int Add(TBitmap* image, TBitmap* mask);
  // Adds with the mask made from the pixels of `maskColor`.
  int AddMasked(TBitmap* image, TColor maskColor);
  int AddIcon(TIcon* icon);
  void Insert(int index, TBitmap* image, TBitmap* mask);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void ReplaceMasked(int index, TBitmap* newImage, TColor maskColor);
  void Delete(int index);
  void Clear();
  void Move(int curIndex, int newIndex);
  // Copies image `index` into `bitmap` (resized to the list's size).
  void GetBitmap(int index, TBitmap* bitmap) const;
  void GetMask(int index, TBitmap* bitmap) const;

  void Draw(TCanvas* canvas, int32_t x, int32_t y, int index, bool enabled = true);
  // The classic extended draw: `bk` and `fg` colours (clNone/clDefault), ILD_* style.
  void DrawEx(TCanvas* canvas, int32_t x, int32_t y, int index, TColor bk, TColor fg, uint32_t style);

  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent handler) { fOnChange = std::move(handler); }

protected:
  virtual void Change();

private:
  void CheckIndex(int index) const;
  void Split(TBitmap* image, TBitmap* mask, std::vector<TSurface>& images, std::vector<TSurface>& masks, TColor maskColor,
             bool useColor) const;

  int32_t fWidth = 16;
  int32_t fHeight = 16;
  bool fMasked = true;
  TColor fBkColor = clNone;
  TColor fBlendColor = clNone;
  TDrawingStyle fDrawingStyle = dsNormal;
  TImageType fImageType = itImage;
  int32_t fAllocBy = 4;
  std::vector<TSurface> fImages;
  std::vector<TSurface> fMasks;
  TNotifyEvent fOnChange;
};

class TImageList : public TCustomImageList {
  KIV_CLASS(TImageList, TCustomImageList)
public:
  using TCustomImageList::TCustomImageList;
};

}  // namespace plat
