// Buttons with pictures: TOwnerDrawButton (the frame of push buttons that
// paint themselves), TBitBtn (an owner-drawn push button with a glyph
// and the standard kinds OK, Cancel, Help, ...) and TSpeedButton (a
// windowless tool button with groups, Down, AllowAllUp and the flat look).
//
// Both draw their glyph with TButtonGlyph: a bitmap holding NumGlyphs
// pictures side by side for the up, disabled, down and stay-down states; the
// bitmap's bottom-left pixel is the transparent colour. A missing disabled
// picture is made from the up one, embossed in the button highlight and
// shadow colours; missing down and stay-down pictures are the up one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/stdctrls/StdButtons.h"
#include "platform/ui/Controls.h"

namespace plat {

KIV_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
KIV_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
KIV_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
KIV_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
// 1 to 4.
using TNumGlyphs = int32_t;

// Where a glyph and a caption go in a button face of `face` pixels, relative
// to the face's corner. `margin` is the gap between the face's edge and the
// glyph along the layout's axis (-1 centres the pair); `spacing` the gap
// between glyph and caption (-1 spreads face, glyph and caption evenly). The
// other axis centres both. No spacing applies when either is missing.
struct TGlyphPlaces {
  TPoint Glyph;
  TPoint Text;
};
TGlyphPlaces PlaceGlyphAndText(TPoint face, TPoint glyph, TPoint text, TButtonLayout layout, int32_t margin,
                               int32_t spacing);

// The left-button press of a speed-button-like control: the face shows down
// from the press, up and down again as the held pointer leaves and comes
// back, and exclusive throughout for a button that stays down. `Inside`
// counts the bottom row in, as these buttons always have.
class TPressTracker {
public:
  bool Tracking() const { return fTracking; }
  // Starts tracking; returns true when the face changed.
  bool Press(TButtonState& state, bool down);
  // Follows the held pointer; returns true when the face changed.
  bool Move(TButtonState& state, bool down, bool inside) const;
  // Ends tracking; returns whether a press was being tracked.
  bool Release();
  void Cancel() { fTracking = false; }
  static bool Inside(int32_t x, int32_t y, int32_t width, int32_t height) {
    return x >= 0 && x < width && y >= 0 && y <= height;
  }

private:
  bool fTracking = false;
};

// The glyph and caption of a button: the pictures of each state, the
// layout of glyph and text, and drawing.
class TButtonGlyph {
public:
  TButtonGlyph();
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  TBitmap* Glyph() const { return fOriginal.get(); }
  void SetGlyph(TBitmap* value);
  TNumGlyphs NumGlyphs() const { return fNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs value);
  // Called when the glyph or the number of pictures changed.
  TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(TNotifyEvent value) { fOnChange = std::move(value); }
  // Drops the pictures made for the states (after a change of the system colours).
  void ReleaseImages();

  // Lays out glyph and caption in `client` (moved by `offset`), draws them
  // for `state` and returns the caption's rectangle.
  TRect Draw(TCanvas& canvas, const TRect& client, TPoint offset, const std::string& caption, TButtonLayout layout,
             int32_t margin, int32_t spacing, TButtonState state, bool transparent);
  // The layout alone: where the glyph goes and the caption's rectangle.
  void CalcLayout(TCanvas& canvas, const TRect& client, TPoint offset, const std::string& caption,
                  TButtonLayout layout, int32_t margin, int32_t spacing, TPoint& glyphPos, TRect& textBounds);

private:
  void GlyphChanged(TObject*);
  const TBitmap* StateImage(TButtonState state);

  std::unique_ptr<TBitmap> fOriginal;
  std::unique_ptr<TBitmap> fImages[4];
  TNumGlyphs fNumGlyphs = 1;
  TNotifyEvent fOnChange;
};

// A push button that paints itself: its window is owner-drawn and asks for
// each picture with CN_DRAWITEM, which DrawItem answers on a canvas bound to
// the request's device context for the duration of the call. Shared by the
// bit button and the library's own picture push buttons. A double click is
// a second press; a change of font or of the enabled state repaints.
class TOwnerDrawButton : public TButton {
  KIV_CLASS(TOwnerDrawButton, TButton)
public:
  explicit TOwnerDrawButton(TComponent* owner);
  ~TOwnerDrawButton() override;

protected:
  void CreateParams(TCreateParams& params) override;
  // Stores whether the button shows itself as the default one, and repaints.
  void SetButtonStyle(bool isDefault) override;
  // True while the button is drawn as the default one (the thick frame).
  bool IsFocused() const { return fIsFocused; }
  // Paints the whole button for a draw request of its window.
  virtual void DrawItem(TCanvas& canvas, const TDrawItemStruct& item) = 0;
  void CNDrawItem(TWMDrawItem& message);
  void CNMeasureItem(TWMMeasureItem& message);
  void CMFontChanged(TMessage& message);
  void CMEnabledChanged(TMessage& message);
  void WMLButtonDblClk(TWMMouse& message);

private:
  std::unique_ptr<TControlCanvas> fCanvas;
  bool fIsFocused = false;
};

class TBitBtn : public TOwnerDrawButton {
  KIV_CLASS(TBitBtn, TOwnerDrawButton)
public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  TBitmap* Glyph() const { return fGlyph->Glyph(); }
  void SetGlyph(TBitmap* value);
  TBitBtnKind Kind() const;
  void SetKind(TBitBtnKind value);
  TButtonLayout Layout() const { return fLayout; }
  void SetLayout(TButtonLayout value);
  int32_t Margin() const { return fMargin; }
  void SetMargin(int32_t value);
  TNumGlyphs NumGlyphs() const { return fGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs value);
  int32_t Spacing() const { return fSpacing; }
  void SetSpacing(int32_t value);
  TButtonStyle Style() const { return fStyle; }
  void SetStyle(TButtonStyle value);
  // Close closes the form, Help asks for the help context, the others click.
  void Click() override;

  // Stored predicates: a standard kind writes none of its own values.
  bool IsCustom() const { return Kind() == bkCustom; }
  bool IsCustomCaption() const;

protected:
  void DrawItem(TCanvas& canvas, const TDrawItemStruct& item) override;

private:
  void GlyphChanged(TObject*);

  std::unique_ptr<TButtonGlyph> fGlyph;
  TButtonStyle fStyle = bsAutoDetect;
  mutable TBitBtnKind fKind = bkCustom;
  TButtonLayout fLayout = blGlyphLeft;
  int32_t fSpacing = 4;
  int32_t fMargin = -1;
  bool fModifiedGlyph = false;
};

class TSpeedButton : public TGraphicControl {
  KIV_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  bool AllowAllUp() const { return fAllowAllUp; }
  void SetAllowAllUp(bool value);
  int32_t GroupIndex() const { return fGroupIndex; }
  void SetGroupIndex(int32_t value);
  bool Down() const { return fDown; }
  void SetDown(bool value);
  bool Flat() const { return fFlat; }
  void SetFlat(bool value);
  TBitmap* Glyph() const { return fGlyph->Glyph(); }
  void SetGlyph(TBitmap* value);
  TButtonLayout Layout() const { return fLayout; }
  void SetLayout(TButtonLayout value);
  int32_t Margin() const { return fMargin; }
  void SetMargin(int32_t value);
  TNumGlyphs NumGlyphs() const { return fGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs value);
  int32_t Spacing() const { return fSpacing; }
  void SetSpacing(int32_t value);
  // The state the button shows (up, disabled, down while pressed, exclusive when down).
  TButtonState State() const { return fState; }
  void Click() override;

protected:
  void Loaded() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Paint() override;
  void CMButtonPressed(TCMButtonPressed& message);
  void CMDialogChar(TWMKey& message);
  void CMEnabledChanged(TMessage& message);
  void CMFontChanged(TMessage& message);
  void CMTextChanged(TMessage& message);
  void CMSysColorChange(TMessage& message);
  void CMMouseEnter(TMessage& message);
  void CMMouseLeave(TMessage& message);
  void WMLButtonDblClk(TWMMouse& message);

  TButtonState fState = bsUp;

private:
  void GlyphChanged(TObject*);
  void UpdateExclusive();
  void UpdateTracking();

  std::unique_ptr<TButtonGlyph> fGlyph;
  int32_t fGroupIndex = 0;
  bool fDown = false;
  TPressTracker fPress;
  bool fAllowAllUp = false;
  TButtonLayout fLayout = blGlyphLeft;
  int32_t fSpacing = 4;
  int32_t fMargin = -1;
  bool fFlat = false;
  bool fMouseInControl = false;
};

// The stay-down pattern of speed buttons: a checkerboard of the face and
// highlight colours (shared, made on first use).
TBitmap* ButtonPatternBitmap();

}  // namespace plat
