// The rotated label TRotLabel and its caption and border style objects: the
// layout step that sizes the label to its turned caption, and the painting
// of the caption effects and border effects from the stored layout (see the
// design note of Kivlabel.h).
#include "controls/labels/Kivlabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "foundation/Kivutilg.h"
#include "platform/core/Exceptions.h"
#include "platform/gfx/Canvas.h"

namespace kiv {

namespace {

// Keeps layout coordinates within plus or minus kMaxLayoutExtent, so the int32_t fields of TRect
// hold them without overflow.
int32_t ClampExtent(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kMaxLayoutExtent, kMaxLayoutExtent)); }

int32_t ClampInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Adds the shift in 64 bits and saturates at the int32_t limits, so offsetting a point near the
// edge of the range cannot wrap around.
plat::TPoint Moved(plat::TPoint p, int64_t dx, int64_t dy) {
  return {ClampInt32(int64_t{p.X} + dx), ClampInt32(int64_t{p.Y} + dy)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TkivCaptionStyle)
  b.Prop("Effect", &TkivCaptionStyle::Effect, &TkivCaptionStyle::SetEffect).Default(ceNormal);
  b.Prop("ColorHighlight", &TkivCaptionStyle::ColorHighlight, &TkivCaptionStyle::SetColorHighlight)
      .Default(plat::clBtnHighlight)
      .Idents(plat::ColorIdents());
  b.Prop("ColorShadow", &TkivCaptionStyle::ColorShadow, &TkivCaptionStyle::SetColorShadow)
      .Default(plat::clBtnShadow)
      .Idents(plat::ColorIdents());
  b.Prop("Offset", &TkivCaptionStyle::Offset, &TkivCaptionStyle::SetOffset).Default(1);
KIV_END_CLASS

KIV_BEGIN_CLASS(TkivBorderStyle)
  b.Prop("Effect", &TkivBorderStyle::Effect, &TkivBorderStyle::SetEffect).Default(beNone);
  b.Prop("ColorHighlight", &TkivBorderStyle::ColorHighlight, &TkivBorderStyle::SetColorHighlight)
      .Default(plat::clBtnHighlight)
      .Idents(plat::ColorIdents());
  b.Prop("ColorShadow", &TkivBorderStyle::ColorShadow, &TkivBorderStyle::SetColorShadow)
      .Default(plat::clBtnShadow)
      .Idents(plat::ColorIdents());
  b.Prop("Width", &TkivBorderStyle::Width, &TkivBorderStyle::SetWidth).Default(1);
KIV_END_CLASS

KIV_BEGIN_CLASS(TRotLabel)
  b.Prop("Angle", &TRotLabel::AngleValue, &TRotLabel::SetAngle);
  b.Publish("AutoSize").Default(true);
  b.Prop("BorderStyle", &TRotLabel::BorderStyle, &TRotLabel::SetBorderStyle);
  b.Prop("CaptionStyle", &TRotLabel::CaptionStyle, &TRotLabel::SetCaptionStyle);
  b.Publish("Font");
  b.Publish("ParentFont").Default(false);
  b.Prop("RotateCenter", &TRotLabel::RotateCenter, &TRotLabel::SetRotateCenter).Default(true);
  for (const char* name : {"Caption", "Color", "DragCursor", "DragMode", "Enabled", "FocusControl", "ParentColor",
                           "ParentShowHint", "PopupMenu", "ShowHint", "Transparent", "Visible", "OnClick",
                           "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove",
                           "OnMouseUp"})
    b.Publish(name);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// TkivCaptionStyle.

void TkivCaptionStyle::Assign(plat::TPersistent* source) {
  // Copies all four fields and then reports one change, so the owning label lays out once. Any
  // other kind of source goes to the base Assign.
  if (auto* other = plat::ObjectCast<TkivCaptionStyle>(source)) {
    fEffect = other->fEffect;
    fColorHighlight = other->fColorHighlight;
    fColorShadow = other->fColorShadow;
    fOffset = other->fOffset;
    Changed();
    return;
  }
  plat::TPersistent::Assign(source);
}

int64_t TkivCaptionStyle::Margin() const {
  switch (fEffect) {
    case ceNormal: return 0;
    case ceShadowed: return fOffset;
    // Widened to 64 bits before doubling, so a large offset cannot overflow. An offset of 3 adds 3
    // pixels per side for ceShadowed and 6 for the other effects.
    default: return 2 * int64_t{fOffset};
  }
}

void TkivCaptionStyle::SetEffect(TCaptionEffect value) {
  if (fEffect == value) return;
  fEffect = value;
  Changed();
}

void TkivCaptionStyle::SetColorHighlight(plat::TColor value) {
  if (fColorHighlight == value) return;
  fColorHighlight = value;
  Changed();
}

void TkivCaptionStyle::SetColorShadow(plat::TColor value) {
  if (fColorShadow == value) return;
  fColorShadow = value;
  Changed();
}

void TkivCaptionStyle::SetOffset(int32_t value) {
  if (fOffset == value) return;
  fOffset = value;
  Changed();
}

void TkivCaptionStyle::Changed() {
  if (fOnChange) fOnChange(this);
}

// ---------------------------------------------------------------------------
// TkivBorderStyle.

void TkivBorderStyle::Assign(plat::TPersistent* source) {
  if (auto* other = plat::ObjectCast<TkivBorderStyle>(source)) {
    fEffect = other->fEffect;
    fColorHighlight = other->fColorHighlight;
    fColorShadow = other->fColorShadow;
    fWidth = other->fWidth;
    Changed();
    return;
  }
  plat::TPersistent::Assign(source);
}

int64_t TkivBorderStyle::Margin() const {
  switch (fEffect) {
    case beNone: return 0;
    case beFrameRaised:
    // Width 4 gives 9 for the two frame effects, which draw a second outline shifted by the width.
    // It gives 3 for beLine, beRaised and beLowered.
    case beFrameLowered: return 2 * int64_t{fWidth} + 1;
    default: return fWidth / 2 + 1;
  }
}

void TkivBorderStyle::SetEffect(TBorderEffect value) {
  if (fEffect == value) return;
  fEffect = value;
  Changed();
}

void TkivBorderStyle::SetColorHighlight(plat::TColor value) {
  if (fColorHighlight == value) return;
  fColorHighlight = value;
  Changed();
}

void TkivBorderStyle::SetColorShadow(plat::TColor value) {
  if (fColorShadow == value) return;
  fColorShadow = value;
  Changed();
}

void TkivBorderStyle::SetWidth(TkivBorderWidth value) {
  // Checked before the equality test, so a width below 1 is never stored.
  if (value < 1) throw plat::ERangeError("Border width " + std::to_string(value) + " is out of range (1 or more)");
  if (fWidth == value) return;
  fWidth = value;
  Changed();
}

void TkivBorderStyle::Changed() {
  if (fOnChange) fOnChange(this);
}

// ---------------------------------------------------------------------------
// The layout step.

TRotLabelLayout RotLabelLayout(const plat::TSize& textSize, double sine, double cosine,
                               const TkivCaptionStyle& caption, const TkivBorderStyle& border) {
  // The box starts as the measured text at the origin and grows on each side by the caption
  // margin, then by the border margin. Example: a 40 by 12 text with a beLine border of width 4
  // gets a margin of 3. That gives left -5 (two extra pixels), top -3, right 43 and bottom 15.
  int64_t left = 0, top = 0, right = textSize.cx, bottom = textSize.cy;
  if (caption.Effect() != ceNormal) {
    const int64_t m = caption.Margin();
    left -= m;
    top -= m;
    right += m;
    bottom += m;
  }
  const bool bordered = border.Effect() != beNone;
  // The border margin is capped before it is added, and each side is clamped again when the
  // rectangle is built. A huge width or offset therefore gives a large layout that still fits the
  // coordinate type.
  const int64_t borderMargin = bordered ? std::min(border.Margin(), kMaxLayoutExtent) : 0;
  if (bordered) {
    left -= borderMargin + 2;  // two more pixels on the left
    top -= borderMargin;
    right += borderMargin;
    bottom += borderMargin;
  }
  TRotLabelLayout layout;
  const plat::TRect r{ClampExtent(left), ClampExtent(top), ClampExtent(right), ClampExtent(bottom)};
  std::span<plat::TPoint> corners(layout.Outline.data(), 4);
  SetRectPoints(r, corners);
  // The corners turn about (0,0), the corner of the measured text, using the sine and cosine
  // cached by SetAngle.
  RotateWinPolygon({0, 0}, corners, sine, cosine);
  // The fifth point repeats the first, so the outline can be passed as five points and drawn
  // closed.
  layout.Outline[4] = layout.Outline[0];
  plat::TRect bounds = GetPolygonBounds(layout.Outline);
  if (bordered) {
    // Room for the pen on the right and bottom.
    bounds.Right += static_cast<int32_t>(borderMargin);
    bounds.Bottom += static_cast<int32_t>(borderMargin);
  }
  // Shifting by the negative of the bounds' top-left corner puts the box at (0,0) in the control.
  // TextPos gets the same shift, so the caption keeps its place relative to the outline.
  OffsetPoint(layout.TextPos, -bounds.Left, -bounds.Top);
  OffsetPoints(layout.Outline, -bounds.Left, -bounds.Top);
  layout.Width = bounds.Right - bounds.Left;
  layout.Height = bounds.Bottom - bounds.Top;
  return layout;
}

// ---------------------------------------------------------------------------
// TRotLabel.

TRotLabel::TRotLabel(plat::TComponent* owner) : plat::TCustomLabel(owner) {
  // Both styles are owned by the label, and each change they report goes through StyleChanged,
  // which re-runs the layout.
  fCaptionStyle = std::make_unique<TkivCaptionStyle>();
  fCaptionStyle->SetOnChange(plat::TNotifyEvent(this, &TRotLabel::StyleChanged));
  fBorderStyle = std::make_unique<TkivBorderStyle>();
  fBorderStyle->SetOnChange(plat::TNotifyEvent(this, &TRotLabel::StyleChanged));
  SetShowAccelChar(false);
  SetParentFont(false);
  Font()->SetName("Arial");
  Font()->SetSize(10);
}

TRotLabel::~TRotLabel() {
  // The styles go first; a late layout request finds them gone and only invalidates.
  fCaptionStyle.reset();
  fBorderStyle.reset();
}

// The range test comes first, so an angle outside 0..359 leaves the label unchanged. Sine and
// cosine are cached here for the layout step.
void TRotLabel::SetAngle(int32_t value) {
  if (value < 0 || value > 359)
    throw plat::ERangeError("Angle " + std::to_string(value) + " is out of range (0 to 359 degrees)");
  if (fAngle == value) return;
  fAngle = static_cast<TDegrees>(value);
  const double radians = value * std::numbers::pi / 180.0;
  fSine = std::sin(radians);
  fCosine = std::cos(radians);
  UpdateLayout();
}

void TRotLabel::SetBorderStyle(TkivBorderStyle* value) {
  // The label keeps its own style object: the argument's values are copied in and the pointer is
  // not kept. Passing the owned object itself does nothing.
  if (value == fBorderStyle.get()) return;
  fBorderStyle->Assign(value);
  fBorderStyle->SetOnChange(plat::TNotifyEvent(this, &TRotLabel::StyleChanged));
  UpdateLayout();
}

void TRotLabel::SetCaptionStyle(TkivCaptionStyle* value) {
  if (value == fCaptionStyle.get()) return;
  fCaptionStyle->Assign(value);
  fCaptionStyle->SetOnChange(plat::TNotifyEvent(this, &TRotLabel::StyleChanged));
  UpdateLayout();
}

void TRotLabel::StyleChanged(plat::TObject*) { UpdateLayout(); }

// The platform's auto-size request is answered by the rotated layout, so the size follows the
// turned caption rather than the flat text.
void TRotLabel::AdjustBounds() { UpdateLayout(); }

void TRotLabel::UpdateLayout() {
  const plat::TComponentState state = ComponentState();
  // No measuring happens while the label is being read, loaded or destroyed, or after the
  // destructor has dropped the styles. The repaint request at the end runs in every case.
  if (fCaptionStyle && fBorderStyle && !state.Contains(plat::csLoading) && !state.Contains(plat::csReading) &&
      !state.Contains(plat::csDestroying)) {
    plat::TCanvas measure;
    SelectRotatedFont(measure, Font()->Color());
    // The whole caption, as one line without prefixes: exactly what Paint writes.
    std::string text = Caption();
    // An empty caption is measured as one blank, so the box still has the height of a line of
    // text.
    if (text.empty()) text = " ";
    plat::TRect r{0, 0, 0, 0};
    measure.DrawText(text, r, plat::DT_CALCRECT | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    fLayout = RotLabelLayout({r.Width(), r.Height()}, fSine, fCosine, *fCaptionStyle, *fBorderStyle);
    if (AutoSize()) {
      int64_t left = Left(), top = Top();
      if (fRotateCenter) {
        // With RotateCenter the centre is kept. A label 100 wide that now needs 60 moves its left
        // edge by 50 - 30 = 20.
        left += Width() / 2 - fLayout.Width / 2;
        top += Height() / 2 - fLayout.Height / 2;
      }
      SetBounds(ClampInt32(left), ClampInt32(top), fLayout.Width, fLayout.Height);
    }
  }
  Invalidate();
}

void TRotLabel::SelectRotatedFont(plat::TCanvas& canvas, plat::TColor color) const {
  canvas.Font()->Assign(Font());
  canvas.Font()->SetColor(color);
  // The escapement is ten times the angle, so 90 degrees gives 900.
  canvas.Font()->SetEscapement(int32_t{fAngle} * 10);
}

void TRotLabel::DrawCaption(plat::TCanvas& canvas, plat::TPoint at, plat::TColor color) const {
  // The canvas font is saved and restored, so each effect copy uses the turned font in its own
  // colour without changing the font Paint set.
  plat::TFont previous;
  previous.Assign(canvas.Font());
  SelectRotatedFont(canvas, color);
  canvas.TextOut(at.X, at.Y, Caption());
  canvas.Font()->Assign(&previous);
}

void TRotLabel::Paint() {
  plat::TCanvas& c = *Canvas();
  if (!Transparent()) {
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(plat::bsSolid);
    c.FillRect(ClientRect());
  }
  if (fBorderStyle->Effect() != beNone) PaintBorder(c);
  c.Brush()->SetStyle(plat::bsClear);
  c.Font()->Assign(Font());

  const TCaptionEffect effect = fCaptionStyle->Effect();
  plat::TColor face = Font()->Color();
  // Disabled text is grey. The emboss effects paint the face in the label's background colour, so
  // only the highlight and shadow copies show the letters.
  if (!Enabled())
    face = plat::clGrayText;
  else if (effect == ceEmbossRaised || effect == ceEmbossLowered)
    face = Color();
  const plat::TPoint p = fLayout.TextPos;
  if (effect != ceNormal) {
    // The lowered effects negate the offset, which swaps the sides the highlight and shadow copies
    // fall on.
    const int64_t d = (effect == ceLowered || effect == ceEmbossLowered) ? -int64_t{fCaptionStyle->Offset()}
                                                                        : int64_t{fCaptionStyle->Offset()};
    // The displacement turns with the angle: 0-45 and 316-359, 46-135, 136-225, 226-315.
    static const int kSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    // Adding 44 before dividing moves each sector boundary to just after 45, 135, 225 and 315.
    // Example: angle 100 gives sector 1, so an offset of 1 moves the shadow by (1, -1) and the
    // highlight by (-1, 1).
    const int sector = (fAngle + 44) / 90 % 4;
    const int64_t dx = d * kSigns[sector][0], dy = d * kSigns[sector][1];
    if (effect != ceShadowed) DrawCaption(c, Moved(p, -dx, -dy), fCaptionStyle->ColorHighlight());
    DrawCaption(c, Moved(p, dx, dy), fCaptionStyle->ColorShadow());
  }
  // The face is drawn last, so it lies on top of the highlight and shadow copies.
  DrawCaption(c, p, face);
}

void TRotLabel::PaintBorder(plat::TCanvas& c) {
  const TkivBorderStyle& s = *fBorderStyle;
  // Wider pens than any layout could hold only cost time: the frame is the same.
  const int32_t width = ClampExtent(s.Width());
  c.Pen()->SetStyle(plat::psSolid);
  c.Pen()->SetMode(plat::pmCopy);
  c.Pen()->SetWidth(width);
  // For beLine the brush fills the outline with the background colour unless the label is
  // transparent. The frame effects clear the brush again below.
  if (Transparent()) {
    c.Brush()->SetStyle(plat::bsClear);
  } else {
    c.Brush()->SetColor(Color());
    c.Brush()->SetStyle(plat::bsSolid);
  }
  const auto& q = fLayout.Outline;
  switch (s.Effect()) {
    case beNone: return;
    case beLine:
      c.Pen()->SetColor(s.ColorShadow());
      c.Polygon(q.data(), 5);
      return;
    case beRaised:
    case beLowered: {
      // The highlight takes the two edges facing up and left on screen:
      // sectors 0-44 and 315-359, 45-134, 135-224, 225-314.
      const int k = (fAngle + 45) / 90 % 4;
      // first holds the two edges that meet at q[k], and second the two that meet at q[k+2]. At
      // angle 0, k is 0, so first runs q3, q0, q1 and second runs q1, q2, q3.
      const plat::TPoint first[3] = {q[(3 + k) % 4], q[k % 4], q[(1 + k) % 4]};
      const plat::TPoint second[3] = {q[(1 + k) % 4], q[(2 + k) % 4], q[(3 + k) % 4]};
      const bool raised = s.Effect() == beRaised;
      c.Pen()->SetColor(raised ? s.ColorHighlight() : s.ColorShadow());
      c.Polyline(first, 3);
      c.Pen()->SetColor(raised ? s.ColorShadow() : s.ColorHighlight());
      c.Polyline(second, 3);
      return;
    }
    case beFrameRaised:
    case beFrameLowered: {
      const bool raised = s.Effect() == beFrameRaised;
      // A clear brush keeps the second outline from painting over the first. The second outline is
      // the same one moved right and down by the pen width.
      c.Brush()->SetStyle(plat::bsClear);
      c.Pen()->SetColor(raised ? s.ColorHighlight() : s.ColorShadow());
      c.Polygon(q.data(), 5);
      plat::TPoint moved[5];
      for (int i = 0; i < 5; ++i) moved[i] = Moved(q[i], width, width);
      c.Pen()->SetColor(raised ? s.ColorShadow() : s.ColorHighlight());
      c.Polygon(moved, 5);
      return;
    }
  }
}

// The rotated label is registered for streaming while the package is
// loaded, so that form files may name it.
void KivlabelStartUp() { plat::RegisterClass(TRotLabel::StaticClass()); }

// Removes the registration made by KivlabelStartUp.
void KivlabelShutDown() { plat::UnRegisterClass(TRotLabel::StaticClass()); }

}  // namespace kiv
