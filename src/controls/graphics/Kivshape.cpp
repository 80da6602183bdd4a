// The shape with bevels, border ring and caption (TkivShape), the line with
// arrow heads and mouse clipping (TCustomLine, TLine) and the rounded 3-D
// frame (TFrame): their geometry routines, setters, mouse filtering and
// painting (see the design note of Kivshape.h). The rings are painted by the
// frame painters of Kivutilg.
#include "controls/graphics/Kivshape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Kivutilg.h"
#include "platform/core/Exceptions.h"
#include "platform/core/MathUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/Messages.h"

namespace kiv {

using plat::TCanvas;
using plat::TColor;
using plat::TPoint;
using plat::TRect;
using plat::TRegion;

namespace {

// Half a mouse band wider than this would only cost time: no control is that large.
constexpr int64_t kMaxHalfBand = int64_t(1) << 20;

// Rounds by the library's rule, so a half goes to the even neighbour: Nearest(5.5) is 6 and
// Nearest(4.5) is 4.
int32_t Nearest(double v) { return plat::RoundToInt32(v); }

// stCircle is both a square form and an elliptic form, so ShapeLayout first squares its box and
// then insets it as an ellipse.
bool IsSquareForm(plat::TShapeType s) { return s == plat::stSquare || s == plat::stRoundSquare || s == plat::stCircle; }
bool IsRoundedForm(plat::TShapeType s) { return s == plat::stRoundRect || s == plat::stRoundSquare; }
bool IsEllipticForm(plat::TShapeType s) { return s == plat::stEllipse || s == plat::stCircle; }

// The rings a width paints (none for 0 or less).
int64_t Rings(int32_t width) { return std::max(width, 0); }

// Rings beyond what covers the control paint nothing new; painting a huge
// width ring by ring would only hang.
int32_t PaintedRings(int32_t width, const plat::TControl& control) {
  // The sum is taken in 64 bits so that extreme sizes cannot overflow. For a 185 x 41 control, at
  // most 185 + 41 + 2 = 228 rings are painted, however large the width asks for.
  const int64_t limit = std::abs(int64_t{control.Width()}) + std::abs(int64_t{control.Height()}) + 2;
  return static_cast<int32_t>(std::min<int64_t>(Rings(width), limit));
}

// A corner radius limited to half the smaller side (never below 0).
TCornerWidth LimitCorner(TCornerWidth value, int32_t width, int32_t height) {
  // For 20 on a 185 x 41 control this gives min(20, 20, 92) = 20, and on a height of 30 it gives
  // 15. A zero or negative size gives 0, never a negative radius.
  return std::max(0, std::min({value, height / 2, width / 2}));
}

// The setters call this before storing, so an out-of-range value leaves the old radius in place.
void CheckCornerWidth(TCornerWidth value) {
  if (value < 0)
    throw plat::ERangeError("Corner width " + std::to_string(value) + " is out of range (0 or more)");
}

TRect Shrunk(const TRect& r, int64_t by) {
  // The offset is 64-bit because summed ring widths can pass the int32 range. Each edge is clamped
  // back to int32 rather than wrapping, which may leave Left past Right.
  const auto in = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {in(r.Left + by), in(r.Top + by), in(r.Right - by), in(r.Bottom - by)};
}

// Top-left and bottom-right colours of a bevel: lowered exchanges them.
std::pair<TColor, TColor> BevelColors(plat::TPanelBevel bevel, TColor highlight, TColor shadow) {
  // Exchanging the pair makes a lowered bevel dark on its upper left and light on its lower right.
  if (bevel == plat::bvLowered) return {shadow, highlight};
  return {highlight, shadow};
}

// Stores `value` in `field`; true when the control should repaint: always,
// or only when the value changed.
template <class T>
bool Store(T& field, T value, bool always) {
  // With `always` true, setting the current value again still reports a change, so that setter
  // repaints anyway.
  if (!always && field == value) return false;
  field = value;
  return true;
}

// The outer bevel, the ring in `ringColor` and the inner bevel, each painted
// by `rings(r, topLeft, bottomRight, width)`, which shrinks `r`.
template <class Rings>
void PaintBorders(const TShapeBorders& b, TColor ringColor, TRect& r, Rings&& rings) {
  // The order matters: each call shrinks `r`, so the next ring starts just inside the one before.
  // The middle ring is always requested, even when BorderWidth is 0, in which case it paints no
  // rings.
  if (b.Outer != plat::bvNone) {
    auto [topLeft, bottomRight] = BevelColors(b.Outer, b.Highlight, b.Shadow);
    rings(r, topLeft, bottomRight, b.BevelWidth);
  }
  rings(r, ringColor, ringColor, b.BorderWidth);
  if (b.Inner != plat::bvNone) {
    auto [topLeft, bottomRight] = BevelColors(b.Inner, b.Highlight, b.Shadow);
    rings(r, topLeft, bottomRight, b.BevelWidth);
  }
}

// Button-up messages are not listed, so a release outside the line still reaches the control after
// a press inside it.
bool IsClippedMouseMessage(uint32_t msg) {
  switch (msg) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_MBUTTONDBLCLK:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONDBLCLK:
    case plat::WM_MOUSEMOVE: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TCustomLine)
  b.Declare("Arrows", &TCustomLine::Arrows, &TCustomLine::SetArrows).Default(arBoth);
  // These defaults repeat the field initialisers of Kivshape.h, so a change to one belongs in the
  // other.
  b.Declare("ArrowSize", &TCustomLine::ArrowSize, &TCustomLine::SetArrowSize).Default(10);
  b.Declare("ArrowStyle", &TCustomLine::ArrowStyle, &TCustomLine::SetArrowStyle).Default(ahSolid);
  b.Declare("ClipMouse", &TCustomLine::ClipMouse, &TCustomLine::SetClipMouse).Default(false);
  b.Declare("Color", &TCustomLine::Color, &TCustomLine::SetColor).Default(plat::clBlack).Idents(plat::ColorIdents());
  b.Declare("Direction", &TCustomLine::Direction, &TCustomLine::SetDirection).Default(diHorizontal);
  b.Declare("LineStyle", &TCustomLine::LineStyle, &TCustomLine::SetLineStyle).Default(plat::psSolid);
  b.Declare("LineWidth", &TCustomLine::LineWidth, &TCustomLine::SetLineWidth).Default(1);
KIV_END_CLASS

KIV_BEGIN_CLASS(TLine)
  for (const char* name : {"Arrows", "ArrowSize", "ArrowStyle", "ClipMouse", "Color", "Direction", "LineStyle",
                           "LineWidth", "DragCursor", "Enabled", "ParentShowHint", "ShowHint", "Visible", "OnClick",
                           "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove",
                           "OnMouseUp"})
    b.Publish(name);
KIV_END_CLASS

KIV_BEGIN_CLASS(TkivShape)
  b.Prop("Alignment", &TkivShape::Alignment, &TkivShape::SetAlignment).Default(plat::taCenter);
  b.Prop("AlignVertical", &TkivShape::AlignVertical, &TkivShape::SetAlignVertical).Default(vaCenter);
  b.Prop("BevelInner", &TkivShape::BevelInner, &TkivShape::SetBevelInner).Default(plat::bvLowered);
  b.Prop("BevelOuter", &TkivShape::BevelOuter, &TkivShape::SetBevelOuter).Default(plat::bvRaised);
  b.Prop("BevelWidth", &TkivShape::BevelWidth, &TkivShape::SetBevelWidth).Default(1);
  b.Prop("BorderWidth", &TkivShape::BorderWidth, &TkivShape::SetBorderWidth).Default(0);
  b.Prop("ColorHighlight", &TkivShape::ColorHighlight, &TkivShape::SetColorHighlight)
      .Default(plat::clBtnHighlight)
      .Idents(plat::ColorIdents());
  b.Prop("ColorShadow", &TkivShape::ColorShadow, &TkivShape::SetColorShadow)
      .Default(plat::clBtnShadow)
      .Idents(plat::ColorIdents());
  // Always written: the stored value depends on the size it was limited to.
  b.Prop("CornerWidth", &TkivShape::CornerWidth, &TkivShape::SetCornerWidth).NoDefault();
  // OnResize fires from the platform's SetBounds, which also runs this class's override that
  // re-limits CornerWidth.
  b.Publish("OnResize");
  b.Prop("WordWrap", &TkivShape::WordWrap, &TkivShape::SetWordWrap).Default(true);
  for (const char* name : {"Align", "Caption", "Enabled", "Font", "Hint", "ParentFont", "PopupMenu", "OnClick",
                           "OnDblClick"})
    b.Publish(name);
  // Font and caption changes go through these handlers, so either one repaints the caption.
  b.Message(plat::CM_FONTCHANGED, &TkivShape::CMFontChanged);
  b.Message(plat::CM_TEXTCHANGED, &TkivShape::CMTextChanged);
KIV_END_CLASS

KIV_BEGIN_CLASS(TFrame)
  b.Prop("BevelInner", &TFrame::BevelInner, &TFrame::SetBevelInner).Default(plat::bvLowered);
  b.Prop("BevelOuter", &TFrame::BevelOuter, &TFrame::SetBevelOuter).Default(plat::bvRaised);
  b.Prop("BevelWidth", &TFrame::BevelWidth, &TFrame::SetBevelWidth).Default(1);
  b.Prop("BorderWidth", &TFrame::BorderWidth, &TFrame::SetBorderWidth).Default(0);
  b.Prop("BorderStyle", &TFrame::BorderStyle, &TFrame::SetBorderStyle).Default(plat::bsNone);
  b.Prop("ColorHighlight", &TFrame::ColorHighlight, &TFrame::SetColorHighlight)
      .Default(plat::clBtnHighlight)
      .Idents(plat::ColorIdents());
  b.Prop("ColorShadow", &TFrame::ColorShadow, &TFrame::SetColorShadow)
      .Default(plat::clBtnShadow)
      .Idents(plat::ColorIdents());
  b.Prop("CornerWidth", &TFrame::CornerWidth, &TFrame::SetCornerWidth).Default(20);
  b.Publish("OnResize");
  b.Publish("Align");
  // The default matches the clBtnFace that the constructor sets. Color is used only for the middle
  // ring, because the frame fills nothing.
  b.Publish("Color").Default(plat::clBtnFace);
  b.Publish("Enabled");
  b.Publish("Hint");
  b.Publish("ParentColor").Default(false);
  for (const char* name : {"ParentShowHint", "ShowHint", "Visible", "OnClick", "OnDblClick", "OnMouseDown",
                           "OnMouseMove", "OnMouseUp"})
    b.Publish(name);
  // Routed to WMEraseBkgnd, which reports the erase as done without painting.
  b.Message(plat::WM_ERASEBKGND, &TFrame::WMEraseBkgnd);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// Geometry.

TLineGeometry LineGeometry(int32_t width, int32_t height, TDirection direction, int32_t arrowSize) {
  // For a 100 x 20 control the angle is atan(0.2), so Sine is about 0.196 and Cosine about 0.981.
  // A zero width takes a right angle, giving Sine 1 and Cosine 0.
  const int32_t W = width, H = height, as = arrowSize;
  TLineGeometry g;
  const double theta = W == 0 ? std::numbers::pi / 2 : std::atan(static_cast<double>(H) / W);
  g.Sine = std::sin(theta);
  g.Cosine = std::cos(theta);
  switch (direction) {
    case diHorizontal:
      // For 100 x 20 with ArrowSize 10: Start is (0,10) and End is (99,10). P1 and P2 are (10,5)
      // and (10,15), and P3 and P4 are (90,5) and (90,15).
      g.Start = {0, H / 2};
      g.End = {W - 1, H / 2};
      g.P1 = {as, g.Start.Y - as / 2};
      g.P2 = {g.P1.X, g.P1.Y + as};
      g.P3 = {W - as, g.P1.Y};
      g.P4 = {g.P3.X, g.P2.Y};
      break;
    case diVertical:
      // The line runs upward: it starts at the bottom.
      g.Start = {W / 2, H - 1};
      g.End = {g.Start.X, 0};
      g.P1 = {g.Start.X - as / 2, H - as};
      g.P2 = {g.P1.X + as, g.P1.Y};
      g.P3 = {g.P1.X, as};
      g.P4 = {g.P2.X, g.P3.Y};
      break;
    case diToptoBottom:
    case diBottomtoTop: {
      if (direction == diToptoBottom) {
        g.Start = {0, 0};
        g.End = {W - 1, H - 1};
      } else {
        g.Start = {0, H - 1};
        g.End = {W - 1, 0};
      }
      // Laid out as for a horizontal line through the centre, then turned
      // onto the diagonal.
      TPoint heads[4];
      // (H - as) / 2 truncates once, so for odd sums it can differ by a pixel from Start.Y - as /
      // 2 used in the horizontal case.
      heads[0] = {as, (H - as) / 2};
      heads[1] = {heads[0].X, heads[0].Y + as};
      heads[2] = {W - as, heads[0].Y};
      heads[3] = {heads[2].X, heads[1].Y};
      // The rising diagonal negates the sine so the rotation turns the heads the other way. Start
      // and End stay on the corners and are not turned.
      const double s = direction == diToptoBottom ? g.Sine : -g.Sine;
      RotatePolygon({W / 2, H / 2}, heads, s, g.Cosine);
      g.P1 = heads[0];
      g.P2 = heads[1];
      g.P3 = heads[2];
      g.P4 = heads[3];
      break;
    }
  }
  return g;
}

TRegion LineMouseRegion(const TLineGeometry& g, int32_t width, int32_t height, TDirection direction, TArrows arrows,
                        int32_t lineWidth) {
  const int32_t W = width, H = height;
  // Half the band; a line width of 0 or less takes no clicks along the line.
  const int32_t w = static_cast<int32_t>(std::clamp<int64_t>((int64_t{lineWidth} + 1) / 2, 0, kMaxHalfBand));
  TRegion rgn;
  switch (direction) {
    // The band spans the whole width, from H/2 - w to H/2 + w. For H = 20 and w = 1 that is rows 9
    // to 11.
    case diHorizontal: rgn = TRegion::FromRect({0, H / 2 - w, W, H / 2 + w}); break;
    case diVertical: rgn = TRegion::FromRect({W / 2 - w, 0, W / 2 + w, H}); break;
    case diToptoBottom:
    case diBottomtoTop: {
      // (f, -c) is w pixels along the normal of a falling diagonal. For 100 x 20 with w = 1, f = 0
      // and c = 1, giving the band (0,-1), (100,19), (100,21), (0,1).
      const int32_t f = Nearest(g.Sine * w), c = Nearest(g.Cosine * w);
      if (direction == diToptoBottom) {
        const TPoint band[4] = {{f, -c}, {W + f, H - c}, {W - f, H + c}, {-f, c}};
        rgn = TRegion::FromPolygon(band, 4, plat::ALTERNATE);
      } else {
        // The rising diagonal's normal is (-sin, -cos), so the band is built from the corners
        // (0,H) and (W,0) offset by it.
        const TPoint band[4] = {{-f, H - c}, {W - f, -c}, {W + f, c}, {f, H + c}};
        rgn = TRegion::FromPolygon(band, 4, plat::ALTERNATE);
      }
      break;
    }
  }
  // Each head triangle is united into the band through a fresh region, which then replaces rgn.
  const auto join = [&rgn](TPoint tip, TPoint a, TPoint b) {
    const TPoint head[3] = {tip, a, b};
    TRegion joined;
    joined.Combine(rgn, TRegion::FromPolygon(head, 3, plat::ALTERNATE), plat::RGN_OR);
    rgn = std::move(joined);
  };
  // With arNone and a line width of 0 or less, the region stays empty, so a clipped line takes no
  // mouse input at all.
  if (arrows == arStart || arrows == arBoth) join(g.Start, g.P1, g.P2);
  if (arrows == arEnd || arrows == arBoth) join(g.End, g.P3, g.P4);
  return rgn;
}

TShapeLayout ShapeLayout(int32_t width, int32_t height, plat::TShapeType shape, int32_t penWidth,
                         int32_t cornerWidth, const TShapeBorders& borders) {
  const int32_t pw = penWidth;
  // The outline is centred on the pen. For 185 x 41 with pen 1: x = y = 0 and w, h = 185, 41. With
  // pen 3: x = y = 1 and w, h = 183, 39.
  int32_t x = pw / 2, y = x;
  int32_t w = width - pw + 1, h = height - pw + 1;
  const int32_t s = std::min(w, h);
  TShapeLayout l;
  // The stored CornerWidth is limited again here, to half the smaller side left after the pen.
  l.Corner = std::min(cornerWidth, s / 2);
  if (IsSquareForm(shape)) {
    // For 185 x 41 with pen 1, s = 41 and x moves by 72, so the square outline is {72,0,113,41}.
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  l.Outline = {x, y, x + w, y + h};
  // For the 185 x 41 example, Frame is {1,1,183,39}: one pen width in from the outline, with one
  // more pixel off the right and bottom.
  l.Frame = {x + pw, y + pw, x + w - pw - 1, y + h - pw - 1};
  int64_t rings = Rings(borders.BorderWidth);
  if (borders.Outer != plat::bvNone) rings += Rings(borders.BevelWidth);
  if (borders.Inner != plat::bvNone) rings += Rings(borders.BevelWidth);
  // Negative widths count as no rings, and absent bevels add nothing. The +1 leaves a pixel gap
  // inside the rings. With the defaults (0 + 1 + 1) the Frame above shrinks by 3 to {4,4,180,36}.
  TRect r = Shrunk(l.Frame, rings + 1);
  if (IsEllipticForm(shape)) {
    // The rectangle inscribed in the ellipse.
    const int32_t a = (r.Right - r.Left) / 2, b = (r.Bottom - r.Top) / 2;
    // The inset is each half axis minus half axis / √2. From {4,4,180,36}: a = 88 and b = 16, so
    // dx = 26 and dy = 5, giving {30,9,154,31}.
    const int32_t dx = a - Nearest(a / std::numbers::sqrt2), dy = b - Nearest(b / std::numbers::sqrt2);
    r = {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy};
  } else if (IsRoundedForm(shape)) {
    // The inset is the gap between the box corner and the arc's 45-degree point. For Corner 20
    // that is Nearest(5.86) = 6, turning {4,4,180,36} into {10,10,174,30}.
    r = Shrunk(r, Nearest(l.Corner * (1 - 1 / std::numbers::sqrt2)));
  }
  l.Interior = r;
  return l;
}

TRect ShapeCaptionRect(const TRect& interior, plat::TSize measured, int32_t controlHeight, plat::TAlignment alignment,
                       TVerticalAlign alignVertical) {
  const TRect& R = interior;
  // The text box starts at the interior's top left with the measured size. Its width is cut to the
  // interior, so overlong text starts at the left edge.
  TRect t{R.Left, R.Top, R.Left + measured.cx, R.Top + measured.cy};
  t.Right = std::min(t.Right, R.Right);
  const int32_t th = t.Bottom - t.Top;
  switch (alignVertical) {
    case vaTop:
      ++t.Top;
      ++t.Bottom;
      break;
    case vaCenter:
      // Centred on the whole control, whatever the rings above and below.
      t.Top = (controlHeight - th) / 2;
      t.Bottom = (th + controlHeight) / 2;
      break;
    case vaBottom:
      t.Bottom = R.Bottom;
      t.Top = R.Bottom - th;
      break;
  }
  // Text placed above the interior is moved down by the difference, keeping its height.
  if (t.Top < R.Top) {
    const int32_t d = R.Top - t.Top;
    t.Top += d;
    t.Bottom += d;
  }
  // Only the bottom is clipped here, so text taller than the interior is cut at the interior's
  // bottom.
  t.Bottom = std::min(t.Bottom, R.Bottom);
  const int32_t spare = (R.Right - R.Left) - (t.Right - t.Left);
  if (spare > 0) {
    // With an interior 164 wide and text 60 wide, spare is 104. Centred text moves 52 and
    // right-justified text moves 104.
    const int32_t d = alignment == plat::taRightJustify ? spare : alignment == plat::taCenter ? spare / 2 : 0;
    t.Left += d;
    t.Right += d;
  }
  return t;
}

std::string ShapeCaptionText(const std::string& caption) {
  size_t pos = 0;
  // Each Utf8Decode call moves pos past one encoded character. The cut therefore falls between
  // characters after at most kMaxShapeCaption of them, or at the end of the string.
  for (int n = 0; n < kMaxShapeCaption && pos < caption.size(); ++n) plat::Utf8Decode(caption, pos);
  return caption.substr(0, pos);
}

// ---------------------------------------------------------------------------
// TCustomLine.

TCustomLine::TCustomLine(plat::TComponent* owner) : plat::TGraphicControl(owner) {
  // The line starts 100 x 20. The overridden SetBounds already computes the geometry once here.
  SetBounds(Left(), Top(), 100, 20);
  Canvas()->Pen()->SetColor(fColor);
  Canvas()->Pen()->SetWidth(fLineWidth);
  // ClipMouse is still false at this point, so only the points are computed and no region is
  // built.
  UpdateDrawMovePoints();
}

TCustomLine::~TCustomLine() = default;

void TCustomLine::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  plat::TGraphicControl::SetBounds(left, top, width, height);
  // Every change of position or size recomputes the points, and the region too while ClipMouse is
  // set.
  UpdateDrawMovePoints();
}

void TCustomLine::Loaded() {
  plat::TGraphicControl::Loaded();
  // Recomputes from the final streamed values once loading ends.
  UpdateDrawMovePoints();
}

void TCustomLine::SetArrows(TArrows value) {
  if (fArrows == value) return;
  fArrows = value;
  UpdateDrawMovePoints();
}

void TCustomLine::SetArrowSize(int32_t value) {
  // The range check comes first, so the value always fits the one-byte TArrowSize before the cast.
  if (value < kMinArrowSize || value > kMaxArrowSize)
    throw plat::ERangeError("Arrow size " + std::to_string(value) + " is out of range (2 to 50)");
  if (fArrowSize == value) return;
  fArrowSize = static_cast<TArrowSize>(value);
  UpdateDrawMovePoints();
}

void TCustomLine::SetArrowStyle(TArrowStyle value) {
  if (fArrowStyle == value) return;
  // Style changes only the drawing, not the points, so a repaint is enough.
  fArrowStyle = value;
  Invalidate();
}

void TCustomLine::SetClipMouse(bool value) {
  if (fClipMouse == value) return;
  fClipMouse = value;
  // Turning ClipMouse off leaves no region, so MouseClipRgn returns nullptr. Turning it on builds
  // one for the current points.
  fMouseRgn.reset();
  if (fClipMouse) fMouseRgn = GetMouseClipRgn();
}

void TCustomLine::SetColor(TColor value) {
  if (fColor == value) return;
  fColor = value;
  // The pen is kept in step, though Paint sets the pen colour again anyway.
  Canvas()->Pen()->SetColor(value);
  Invalidate();
}

void TCustomLine::SetDirection(TDirection value) {
  if (fDirection == value) return;
  fDirection = value;
  UpdateDrawMovePoints();
}

void TCustomLine::SetLineStyle(plat::TPenStyle value) {
  if (fLineStyle == value) return;
  fLineStyle = value;
  Invalidate();
}

void TCustomLine::SetLineWidth(int32_t value) {
  if (fLineWidth == value) return;
  // The width changes the mouse band, so the points and region are rebuilt and not just repainted.
  fLineWidth = value;
  Canvas()->Pen()->SetWidth(value);
  UpdateDrawMovePoints();
}

TRegion TCustomLine::GetMouseClipRgn() {
  return LineMouseRegion(fGeometry, Width(), Height(), fDirection, fArrows, fLineWidth);
}

void TCustomLine::UpdateDrawMovePoints() {
  // The geometry must be computed first, because GetMouseClipRgn reads fGeometry.
  fGeometry = LineGeometry(Width(), Height(), fDirection, fArrowSize);
  if (fClipMouse) {
    fMouseRgn.reset();
    fMouseRgn = GetMouseClipRgn();
  }
  Invalidate();
}

void TCustomLine::WndProc(plat::TMessage& message) {
  // At design time the designer sees every click.
  if (fClipMouse && !Designing() && IsClippedMouseMessage(message.Msg)) {
    const int32_t x = plat::GET_X_LPARAM(message.LParam), y = plat::GET_Y_LPARAM(message.LParam);
    // A dropped message never reaches the inherited handler, so it produces no mouse or click
    // events for the control.
    if (!fMouseRgn || !fMouseRgn->Contains(x, y)) return;
  }
  plat::TGraphicControl::WndProc(message);
}

void TCustomLine::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetStyle(plat::bsClear);
  c.SetBkMode(plat::TRANSPARENT);
  c.Pen()->SetColor(fColor);
  c.Pen()->SetWidth(fLineWidth);
  // Only the line itself takes LineStyle. The pen is reset to solid below so that heads are never
  // dashed.
  c.Pen()->SetStyle(fLineStyle);
  c.MoveTo(fGeometry.Start.X, fGeometry.Start.Y);
  c.LineTo(fGeometry.End.X, fGeometry.End.Y);
  c.Pen()->SetStyle(plat::psSolid);
  // The brush takes the pen colour, so ahSolid heads are filled in the line's colour.
  c.Brush()->SetColor(c.Pen()->Color());
  c.Brush()->SetStyle(plat::bsSolid);
  if (fArrows == arStart || fArrows == arBoth) DrawHead(c, fGeometry.Start, fGeometry.P1, fGeometry.P2);
  if (fArrows == arEnd || fArrows == arBoth) DrawHead(c, fGeometry.End, fGeometry.P3, fGeometry.P4);
}

void TCustomLine::DrawHead(TCanvas& c, TPoint tip, TPoint a, TPoint b) const {
  switch (fArrowStyle) {
    // ahLine draws an open V through the tip, and ahBox a closed outline. Neither uses the brush,
    // since Polyline does not fill; only ahSolid draws a filled triangle.
    case ahLine: c.Polyline({a, tip, b}); break;
    case ahBox: c.Polyline({tip, a, b, tip}); break;
    case ahSolid: c.Polygon({tip, a, b}); break;
  }
}

// ---------------------------------------------------------------------------
// TkivShape.

TkivShape::TkivShape(plat::TComponent* owner) : plat::TShape(owner) {
  // These styles are added to those the platform shape already has, not put in their place.
  fControlStyle += plat::csCaptureMouse;
  fControlStyle += plat::csClickEvents;
  fControlStyle += plat::csSetCaption;
  fControlStyle += plat::csDoubleClicks;
  SetBounds(Left(), Top(), 185, 41);
  Brush()->SetColor(plat::clBtnFace);
  // Set after the 185 x 41 size, so the 20 is limited against that size (41 / 2 = 20, so it stays
  // 20).
  SetCornerWidth(20);
}

void TkivShape::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  plat::TShape::SetBounds(left, top, width, height);
  SetCornerWidth(fCornerWidth);
}

void TkivShape::SetAlignment(plat::TAlignment value) {
  // Alignment, the bevels and the widths repaint even when set to the current value. The colours,
  // AlignVertical and WordWrap repaint only on a change.
  if (Store(fAlignment, value, true)) Invalidate();
}

void TkivShape::SetAlignVertical(TVerticalAlign value) {
  if (Store(fAlignVertical, value, false)) Invalidate();
}

void TkivShape::SetBevelInner(plat::TPanelBevel value) {
  if (Store(fBorders.Inner, value, true)) Invalidate();
}

void TkivShape::SetBevelOuter(plat::TPanelBevel value) {
  if (Store(fBorders.Outer, value, true)) Invalidate();
}

void TkivShape::SetBevelWidth(int32_t value) {
  if (Store(fBorders.BevelWidth, value, true)) Invalidate();
}

void TkivShape::SetBorderWidth(int32_t value) {
  if (Store(fBorders.BorderWidth, value, true)) Invalidate();
}

void TkivShape::SetColorHighlight(TColor value) {
  if (Store(fBorders.Highlight, value, false)) Invalidate();
}

void TkivShape::SetColorShadow(TColor value) {
  if (Store(fBorders.Shadow, value, false)) Invalidate();
}

void TkivShape::SetCornerWidth(TCornerWidth value) {
  CheckCornerWidth(value);
  // No equality test: each call stores the limited value and repaints.
  fCornerWidth = LimitCorner(value, Width(), Height());
  Invalidate();
}

void TkivShape::SetWordWrap(bool value) {
  if (Store(fWordWrap, value, false)) Invalidate();
}

TShapeLayout TkivShape::Layout() const {
  // Uses the shape's own pen width, the stored radius and the current borders, which are the same
  // inputs Paint draws from.
  return ShapeLayout(Width(), Height(), Shape(), Pen()->Width(), fCornerWidth, fBorders);
}

void TkivShape::CMFontChanged(plat::TMessage& message) {
  // Inherited handling runs first, then the caption is repainted in the new font.
  DispatchInherited(TkivShape::StaticClass(), message);
  Invalidate();
}

void TkivShape::CMTextChanged(plat::TMessage&) { Invalidate(); }

void TkivShape::Paint() {
  TCanvas& c = *Canvas();
  c.SetPen(Pen());
  c.SetBrush(Brush());
  const TShapeLayout l = Layout();
  const TRect& o = l.Outline;
  // Circles and ellipses fill the (possibly squared) outline. Rounded forms pass 2 x Corner
  // because RoundRect takes the corner's ellipse size.
  if (IsEllipticForm(Shape()))
    c.Ellipse(o);
  else if (IsRoundedForm(Shape()))
    c.RoundRect(o.Left, o.Top, o.Right, o.Bottom, 2 * l.Corner, 2 * l.Corner);
  else
    c.Rectangle(o);

  // The rings start at Frame and shrink `r` inward. The caption uses the interior from Layout, not
  // what `r` ends as.
  TRect r = l.Frame;
  c.Pen()->SetMode(plat::pmCopy);
  c.Pen()->SetStyle(plat::psSolid);
  // The rings follow the outline: elliptic, rounded with its corner, or square.
  const bool elliptic = IsEllipticForm(Shape());
  const int32_t corner = IsRoundedForm(Shape()) ? l.Corner : 0;
  // The middle ring takes the brush colour, and PaintedRings keeps huge widths from looping for
  // long.
  PaintBorders(fBorders, Brush()->Color(), r, [&](TRect& rect, TColor topLeft, TColor bottomRight, int32_t width) {
    if (elliptic)
      EllipseFrame3D(&c, rect, topLeft, bottomRight, PaintedRings(width, *this));
    else
      RoundFrame3D(&c, rect, topLeft, bottomRight, PaintedRings(width, *this), corner);
  });
  PaintCaption(c, l.Interior);
}

void TkivShape::PaintCaption(TCanvas& c, const TRect& interior) {
  const std::string text = ShapeCaptionText(Caption());
  // Text is cut to the interior: none left, nothing to draw.
  if (text.empty() || interior.Right <= interior.Left || interior.Bottom <= interior.Top) return;
  c.Font()->Assign(Font());
  c.Brush()->SetStyle(plat::bsClear);
  c.SetBkMode(plat::TRANSPARENT);
  uint32_t format = plat::DT_EXPANDTABS;
  switch (fAlignment) {
    case plat::taLeftJustify: format |= plat::DT_LEFT; break;
    case plat::taRightJustify: format |= plat::DT_RIGHT; break;
    case plat::taCenter: format |= plat::DT_CENTER; break;
  }
  // Without wrapping, a single line lets DrawText align it vertically in the interior. vaTop sets
  // neither flag and so stays at the top.
  if (!fWordWrap) {
    format |= plat::DT_SINGLELINE;
    if (fAlignVertical == vaCenter) format |= plat::DT_VCENTER;
    if (fAlignVertical == vaBottom) format |= plat::DT_BOTTOM;
    TRect r = interior;
    c.DrawText(text, r, format);
    return;
  }
  format |= plat::DT_WORDBREAK;
  TRect measured = interior;
  // DT_CALCRECT only measures, widening or lowering `measured` without drawing. Vertical placement
  // is then done by ShapeCaptionRect, because DT_VCENTER and DT_BOTTOM apply only to single lines.
  c.DrawText(text, measured, format | plat::DT_CALCRECT);
  TRect r = ShapeCaptionRect(interior, {measured.Right - measured.Left, measured.Bottom - measured.Top}, Height(),
                             fAlignment, fAlignVertical);
  c.DrawText(text, r, format);
}

// ---------------------------------------------------------------------------
// TFrame.

TFrame::TFrame(plat::TComponent* owner) : plat::TGraphicControl(owner) {
  // This replaces the inherited style set with exactly these three.
  fControlStyle = {plat::csCaptureMouse, plat::csClickEvents, plat::csDoubleClicks};
  SetBounds(Left(), Top(), 185, 41);
  SetColor(plat::clBtnFace);
  SetCornerWidth(20);
}

void TFrame::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  plat::TGraphicControl::SetBounds(left, top, width, height);
  // The stored radius is limited again against the new size, as in TkivShape.
  SetCornerWidth(fCornerWidth);
}

void TFrame::SetBevelInner(plat::TPanelBevel value) {
  if (Store(fBorders.Inner, value, true)) Invalidate();
}

void TFrame::SetBevelOuter(plat::TPanelBevel value) {
  if (Store(fBorders.Outer, value, true)) Invalidate();
}

void TFrame::SetBevelWidth(int32_t value) {
  if (Store(fBorders.BevelWidth, value, true)) Invalidate();
}

void TFrame::SetBorderWidth(int32_t value) {
  if (Store(fBorders.BorderWidth, value, true)) Invalidate();
}

void TFrame::SetBorderStyle(plat::TBorderStyle value) {
  // The range check runs before the equality test, so an invalid style raises even when nothing
  // would change.
  if (value != plat::bsNone && value != plat::bsSingle)
    throw plat::ERangeError("Border style " + std::to_string(int(value)) + " is out of range (none or single)");
  if (fBorderStyle == value) return;
  fBorderStyle = value;
  Invalidate();
}

void TFrame::SetColorHighlight(TColor value) {
  if (Store(fBorders.Highlight, value, false)) Invalidate();
}

void TFrame::SetColorShadow(TColor value) {
  if (Store(fBorders.Shadow, value, false)) Invalidate();
}

void TFrame::SetCornerWidth(TCornerWidth value) {
  CheckCornerWidth(value);
  fCornerWidth = LimitCorner(value, Width(), Height());
  Invalidate();
}

void TFrame::WMEraseBkgnd(plat::TMessage& message) { message.Result = 1; }

void TFrame::Paint() {
  TCanvas& c = *Canvas();
  c.Brush()->SetStyle(plat::bsClear);
  c.SetBkMode(plat::TRANSPARENT);
  c.Pen()->SetMode(plat::pmCopy);
  c.Pen()->SetStyle(plat::psSolid);
  TRect r = ClientRect();
  // The single black ring is painted first, shrinking `r`, so the bevels and middle ring sit
  // inside it.
  if (fBorderStyle == plat::bsSingle) RoundFrame3D(&c, r, plat::clBlack, plat::clBlack, 1, fCornerWidth);
  PaintBorders(fBorders, Color(), r, [&](TRect& rect, TColor topLeft, TColor bottomRight, int32_t width) {
    // The rings use the stored radius directly; no layout is computed for the frame.
    RoundFrame3D(&c, rect, topLeft, bottomRight, PaintedRings(width, *this), fCornerWidth);
  });
}

// The published classes are registered for streaming while the package is
// loaded, so that form files may name them.
void KivshapeStartUp() {
  // The class tables above give these classes their published properties and message handlers.
  plat::RegisterClass(TkivShape::StaticClass());
  plat::RegisterClass(TLine::StaticClass());
  plat::RegisterClass(TFrame::StaticClass());
}

void KivshapeShutDown() {
  // The classes are unregistered in the reverse order of their registration.
  plat::UnRegisterClass(TFrame::StaticClass());
  plat::UnRegisterClass(TLine::StaticClass());
  plat::UnRegisterClass(TkivShape::StaticClass());
}

}  // namespace kiv
