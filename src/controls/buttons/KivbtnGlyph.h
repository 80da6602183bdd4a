// The glyph engine of the picture buttons (Kivbtn.h): the layout, style and
// caption-style enums, the process-wide glyph lists and their cache, the
// stay-down brush patterns, TkivButtonGlyph (the per-state images of a
// picture strip, the layout of glyph and caption) and the face drawing that
// both button families use. Kivbtn.h's design note describes how they share
// it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/EnumInfo.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Picture.h"
#include "platform/stdctrls/Buttons.h"

namespace kiv {

KIV_ENUM(TkivButtonLayout, ablGlyphLeft, ablGlyphRight, ablGlyphTop, ablGlyphBottom, ablGlyphCenter, ablGlyphTiled)
KIV_ENUM(TkivButtonStyle, absAutoDetect, absNew, absWin31, absThin, absThinBlack)
KIV_ENUM(TTextStyle, tsNormal, tsRaised, tsLowered)
// 1 to 4 images in the strip.
using TNumGlyphs = int32_t;
// The state a button shows; the ordinals index the strip (up, disabled,
// down while pressed, exclusive = stays down in its group).
using TButtonState = plat::TButtonState;

// True when the active window of the program is one of its top-level windows,
// i.e. the program is in the foreground. The hover look follows the pointer
// only then.
bool kivForegroundTask();

// ---------------------------------------------------------------------------
// Shared image storage.

// An image list of one glyph size whose slots are handed out and taken back.
class TGlyphList : public plat::TCustomImageList {
  KIV_CLASS(TGlyphList, plat::TCustomImageList)
public:
  TGlyphList(int32_t width, int32_t height);

  // Stores `image` opaque in the first free slot (or a new one); returns the slot.
  int AddGlyph(plat::TBitmap* image);
  // Stores `image` with the pixels of `maskColor` transparent.
  int AddMaskedGlyph(plat::TBitmap* image, plat::TColor maskColor);
  // Gives the slot back for reuse.
  void RemoveGlyph(int index);
  // Slots in use.
  int UsedCount() const { return fCount; }

private:
  int AllocateSlot();

  std::vector<bool> fUsed;
  int fCount = 0;
};

// The process-wide set of glyph lists, one per glyph size.
class TGlyphCache {
public:
  TGlyphCache() = default;
  TGlyphCache(const TGlyphCache&) = delete;
  TGlyphCache& operator=(const TGlyphCache&) = delete;

  // The list for that size (the most recently added first), created when missing.
  TGlyphList* GetList(int32_t width, int32_t height);
  // Hands a list back; a list without used slots is freed.
  void ReturnList(TGlyphList* list);
  bool Empty() const { return fLists.empty(); }
  int ListCount() const { return static_cast<int>(fLists.size()); }

  // The cache of the process, nullptr while no glyph needs it.
  static TGlyphCache* Instance();

private:
  std::vector<std::unique_ptr<TGlyphList>> fLists;
};

// The 8 x 8 stay-down checkerboard of one face colour: the face colour with
// every pixel whose coordinates have the same parity in clBtnHighlight.
// Shared per colour and counted by its users.
class TBrushPattern {
public:
  // The pattern of `faceColor`, made when missing; the caller holds one reference.
  static TBrushPattern* Acquire(plat::TColor faceColor);
  // Drops one reference; the last one frees the pattern.
  void Release();

  plat::TColor FaceColor() const { return fFaceColor; }
  plat::TBitmap* Bitmap() const { return fBitmap.get(); }
  int RefCount() const { return fRefCount; }
  // Patterns alive in the process.
  static int LiveCount();

private:
  explicit TBrushPattern(plat::TColor faceColor);
  ~TBrushPattern();
  TBrushPattern(const TBrushPattern&) = delete;
  TBrushPattern& operator=(const TBrushPattern&) = delete;

  plat::TColor fFaceColor;
  // The colours the bitmap was made with: after a change of the system
  // colours a pattern still held elsewhere keeps them, and Acquire makes a
  // fresh one instead of handing it out.
  uint32_t fFacePixel = 0;
  uint32_t fLightPixel = 0;
  std::unique_ptr<plat::TBitmap> fBitmap;
  int fRefCount = 0;
};

// ---------------------------------------------------------------------------
// The glyph engine.

class TkivButtonGlyph {
public:
  explicit TkivButtonGlyph(plat::TColor faceColor = plat::clBtnFace);
  ~TkivButtonGlyph();
  TkivButtonGlyph(const TkivButtonGlyph&) = delete;
  TkivButtonGlyph& operator=(const TkivButtonGlyph&) = delete;

  // The strip (owned); assigning copies the source.
  plat::TPicture* Picture() const { return fPicture.get(); }
  void SetPicture(plat::TPicture* value);
  // Pixels of this colour are not part of the glyph. Taken from the picture
  // until set explicitly.
  plat::TColor TransparentColor() const { return fTransparentColor; }
  void SetTransparentColor(plat::TColor value);
  bool IsTransColorStored() const { return fTransColorSet; }
  TNumGlyphs NumGlyphs() const { return fNumGlyphs; }
  // Values below 1 are ignored.
  void SetNumGlyphs(TNumGlyphs value);
  // What the picture implies: width div height when that is 1 to 4, else 1.
  TNumGlyphs ImpliedNumGlyphs() const;
  // The button's colour, shown where the picture is transparent.
  plat::TColor FaceColor() const { return fFaceColor; }
  void SetFaceColor(plat::TColor value);
  // Size of one image of the strip ((0, 0) without a picture).
  plat::TPoint GlyphSize() const;
  bool HasGraphic() const;

  // Builds the image of `state` when missing; its slot, or -1 without a picture.
  int CreateButtonGlyph(TButtonState state);
  // Drops the four images.
  void ReleaseImages();
  // The slot of a state's image (-1 = not built).
  int ImageIndex(TButtonState state) const { return fIndexes[state]; }
  TGlyphList* GlyphList() const { return fGlyphList; }

  // Where the glyph goes in `client` and the caption's rectangle.
  void CalcLayout(plat::TCanvas& canvas, const plat::TRect& client, const std::string& caption, TkivButtonLayout layout,
                  int32_t margin, int32_t spacing, plat::TPoint& glyphPos, plat::TRect& textBounds);
  // Paints the image of `state` at `pos`, or tiled over `tileRect`.
  void DrawGlyph(plat::TCanvas& canvas, plat::TPoint pos, TButtonState state, bool tiled, const plat::TRect& tileRect);
  // Paints the caption into `r` in the look of `state`.
  void DrawCaption(plat::TCanvas& canvas, const std::string& caption, const plat::TRect& r, TButtonState state,
                   bool disabledShadow, TTextStyle textStyle);
  // Lays out in `client`, paints glyph and caption; returns the caption's rectangle.
  plat::TRect Draw(plat::TCanvas& canvas, const plat::TRect& client, const plat::TRect& tileRect,
                   const std::string& caption, TkivButtonLayout layout, int32_t margin, int32_t spacing,
                   TButtonState state, bool disabledShadow, TTextStyle textStyle);

  plat::TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(plat::TNotifyEvent value) { fOnChange = std::move(value); }

private:
  void PictureChanged(plat::TObject*);
  void Changed();

  std::unique_ptr<plat::TPicture> fPicture;
  TGlyphList* fGlyphList = nullptr;
  int fIndexes[4] = {-1, -1, -1, -1};
  plat::TColor fFaceColor;
  bool fTransColorSet = false;
  plat::TColor fTransparentColor = 0x00FF00FF;
  TNumGlyphs fNumGlyphs = 1;
  plat::TNotifyEvent fOnChange;
};

// How kivDrawButtonFace fills the face before its edges.
enum TkivFaceFill { kivFillSolid, kivFillPattern, kivFillNone };

// The state a face is drawn in: focused, pressed, with rounded old-look
// corners, under the mouse, flat (edges only when hot, down or focused).
enum TkivFaceState { kfsFocused, kfsDown, kfsRounded, kfsHot, kfsFlat };
using TkivFaceStates = plat::TSet<TkivFaceState>;

// Paints a button face on `client` in `style` and returns the rectangle
// inside the edges drawn. `fill`: kivFillSolid fills with `faceColor`,
// kivFillPattern with `pattern` (solid without one), kivFillNone not at all.
plat::TRect kivDrawButtonFace(plat::TCanvas& canvas, const plat::TRect& client, TkivButtonStyle style,
                              TBrushPattern* pattern, plat::TColor faceColor, TkivFaceFill fill, TkivFaceStates states);

}  // namespace kiv
