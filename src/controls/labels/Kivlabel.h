// Kivlabel: the rotated label, which draws its caption at any whole-degree
// angle with a 3-D caption effect and a border effect around the turned
// text, and sizes itself to the turned text.
//
// Design note
// -----------
// Two small style objects, TkivCaptionStyle and TkivBorderStyle, hold the
// effect settings and call their change event (the owning label's layout
// step) whenever a value really changes. Each derives a margin from its
// effect and offset/width: the room its effect needs around the text.
//
// The layout step works only on integers and on one measured text size, so
// it is a free routine (RotLabelLayout) that tests call with a given size:
// the text rectangle is grown by the caption margin, then by the border
// margin plus two more pixels on the left, its corners are turned about the
// text's top-left corner (RotateWinPolygon), and the bounds of the turned
// outline, plus the border margin on the right and bottom for the pen, give
// the control's size; everything is shifted so the bounds start at (0, 0).
// TRotLabel keeps the text position and the closed five-point outline it
// returns and paints from them alone, so painting never measures.
//
// The caption is measured whole, as one line without accelerator prefixes,
// exactly as it is drawn. Margins are computed in 64 bits and the outline is
// kept within +-kMaxLayoutExtent, so no setting can overflow the layout.
//
// The displacement of the caption's highlight and shadow copies and the
// sides of a raised or lowered border turn with the angle in four sectors,
// so the highlight always faces up and left on screen. The caption sectors
// start at 0-45, 46-135, ...; the border sectors at 0-44, 45-134, ...: the
// one-degree difference is part of the label's look and kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/Event.h"
#include "platform/core/Persistent.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/stdctrls/StdCtrls.h"

namespace kiv {

// Whole degrees, 0 to 359, counter-clockwise on screen.
using TDegrees = uint16_t;
KIV_ENUM(TCaptionEffect, ceNormal, ceRaised, ceLowered, ceEmbossRaised, ceEmbossLowered, ceShadowed)
KIV_ENUM(TBorderEffect, beNone, beLine, beRaised, beLowered, beFrameRaised, beFrameLowered)
// Pen width of the border, 1 to 2147483647.
using TkivBorderWidth = int32_t;

// Outline coordinates are kept within +- this many pixels.
constexpr int64_t kMaxLayoutExtent = int64_t(1) << 24;

class TkivCaptionStyle : public plat::TPersistent {
  KIV_CLASS(TkivCaptionStyle, plat::TPersistent)
public:
  TkivCaptionStyle() = default;
  // From another caption style: copies effect, colours and offset, then
  // fires the change event; other sources are refused.
  void Assign(plat::TPersistent* source) override;

  // Room the effect needs around the text: 0 for ceNormal, Offset for
  // ceShadowed, 2 x Offset for the others.
  int64_t Margin() const;
  TCaptionEffect Effect() const { return fEffect; }
  void SetEffect(TCaptionEffect value);
  plat::TColor ColorHighlight() const { return fColorHighlight; }
  void SetColorHighlight(plat::TColor value);
  plat::TColor ColorShadow() const { return fColorShadow; }
  void SetColorShadow(plat::TColor value);
  // Distance of the highlight and shadow copies from the face.
  int32_t Offset() const { return fOffset; }
  void SetOffset(int32_t value);

  plat::TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(plat::TNotifyEvent value) { fOnChange = std::move(value); }

private:
  void Changed();

  TCaptionEffect fEffect = ceNormal;
  plat::TColor fColorHighlight = plat::clBtnHighlight;
  plat::TColor fColorShadow = plat::clBtnShadow;
  int32_t fOffset = 1;
  plat::TNotifyEvent fOnChange;
};

class TkivBorderStyle : public plat::TPersistent {
  KIV_CLASS(TkivBorderStyle, plat::TPersistent)
public:
  TkivBorderStyle() = default;
  // From another border style: copies effect, colours and width, then fires
  // the change event; other sources are refused.
  void Assign(plat::TPersistent* source) override;

  // Room the border needs around the text: 0 for beNone, Width div 2 + 1 for
  // the line, raised and lowered borders, 2 x Width + 1 for the frames.
  int64_t Margin() const;
  TBorderEffect Effect() const { return fEffect; }
  void SetEffect(TBorderEffect value);
  plat::TColor ColorHighlight() const { return fColorHighlight; }
  void SetColorHighlight(plat::TColor value);
  plat::TColor ColorShadow() const { return fColorShadow; }
  void SetColorShadow(plat::TColor value);
  TkivBorderWidth Width() const { return fWidth; }
  // Raises ERangeError below 1.
  void SetWidth(TkivBorderWidth value);

  plat::TNotifyEvent OnChange() const { return fOnChange; }
  void SetOnChange(plat::TNotifyEvent value) { fOnChange = std::move(value); }

private:
  void Changed();

  TBorderEffect fEffect = beNone;
  plat::TColor fColorHighlight = plat::clBtnHighlight;
  plat::TColor fColorShadow = plat::clBtnShadow;
  TkivBorderWidth fWidth = 1;
  plat::TNotifyEvent fOnChange;
};

// Where the turned caption and its outline lie in a control of Width x Height.
struct TRotLabelLayout {
  plat::TPoint TextPos;                 // the unrotated top-left corner of the caption
  std::array<plat::TPoint, 5> Outline;  // closed: [4] equals [0]
  int32_t Width = 0;
  int32_t Height = 0;
};

// The layout step for a caption measured `textSize` (unrotated), turned by
// the angle whose sine and cosine are given.
TRotLabelLayout RotLabelLayout(const plat::TSize& textSize, double sine, double cosine,
                               const TkivCaptionStyle& caption, const TkivBorderStyle& border);

class TRotLabel : public plat::TCustomLabel {
  KIV_CLASS(TRotLabel, plat::TCustomLabel)
public:
  explicit TRotLabel(plat::TComponent* owner);
  ~TRotLabel() override;

  TDegrees Angle() const { return fAngle; }
  // Raises ERangeError outside 0 to 359.
  void SetAngle(int32_t value);
  TkivBorderStyle* BorderStyle() const { return fBorderStyle.get(); }
  void SetBorderStyle(TkivBorderStyle* value);
  TkivCaptionStyle* CaptionStyle() const { return fCaptionStyle.get(); }
  void SetCaptionStyle(TkivCaptionStyle* value);
  // When auto-sizing, keep the centre of the control in place.
  bool RotateCenter() const { return fRotateCenter; }
  void SetRotateCenter(bool value) { fRotateCenter = value; }

  // The layout the label paints from.
  const TRotLabelLayout& Layout() const { return fLayout; }

protected:
  void Paint() override;
  // The layout step. It replaces the platform label's unrotated sizing, so
  // every path that re-sizes the label (font and text changes, AutoSize
  // turned on, the end of loading) sizes it to the turned text; it also
  // runs when AutoSize is off, to place the text and the outline.
  void AdjustBounds() override;

private:
  int32_t AngleValue() const { return fAngle; }
  void StyleChanged(plat::TObject* sender);
  // Measures the caption, recomputes the layout, resizes when auto-sizing
  // and invalidates; skipped while loading or reading.
  void UpdateLayout();
  // A copy of the label's font turned by the angle.
  void SelectRotatedFont(plat::TCanvas& canvas, plat::TColor color) const;
  void DrawCaption(plat::TCanvas& canvas, plat::TPoint at, plat::TColor color) const;
  void PaintBorder(plat::TCanvas& canvas);

  TDegrees fAngle = 0;
  double fSine = 0;
  double fCosine = 1;
  TRotLabelLayout fLayout;
  std::unique_ptr<TkivBorderStyle> fBorderStyle;
  std::unique_ptr<TkivCaptionStyle> fCaptionStyle;
  bool fRotateCenter = true;
};

}  // namespace kiv
