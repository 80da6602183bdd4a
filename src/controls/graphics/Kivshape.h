// Kivshape: three windowless graphic controls. TkivShape is the platform
// shape with 3-D bevels that follow its outline, a border ring and a caption
// laid out inside the shape; TLine is a straight line across its control with
// arrow heads and optional mouse clipping to the line; TFrame is a
// transparent rounded 3-D frame.
//
// Design note
// -----------
// All geometry is integer and floating arithmetic on the control's size and
// a few properties, so it lives in free routines that tests call without a
// drawing surface: LineGeometry (the line's ends and the four head points),
// LineMouseRegion (the pixels that take the mouse while ClipMouse is set),
// ShapeLayout (the outline box, the corner radius and the interior left
// after the bevels and the border ring) and ShapeCaptionRect (where wrapped
// caption text is drawn). The controls keep what these return and paint
// from it; the rings themselves are the frame painters of Kivutilg
// (RoundFrame3D for rectangles and rounded forms, EllipseFrame3D for
// elliptic ones).
//
// Rounding follows the library's rule: integer halving truncates toward
// zero, floating results round half to even. The heads of a diagonal line
// are laid out as for a horizontal line and turned about the centre; their
// tips stay at the corners, so on steep diagonals they come out longer than
// ArrowSize.
//
// CornerWidth is stored already limited to half the control's smaller side
// and limited again at every SetBounds, so a shape that shrinks and grows
// again keeps the smaller radius. Graphic controls get no WM_SIZE: the
// platform's SetBounds calls Resize (which fires OnResize) after every size
// change outside loading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Alignment.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/GraphicsObjects.h"
#include "platform/gfx/Region.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Controls.h"

namespace kiv {

KIV_ENUM(TDirection, diHorizontal, diVertical, diToptoBottom, diBottomtoTop)
KIV_ENUM(TArrows, arNone, arStart, arEnd, arBoth)
KIV_ENUM(TArrowStyle, ahLine, ahBox, ahSolid)
// Length of an arrow head, 2 to 50 pixels.
using TArrowSize = uint8_t;
constexpr int32_t kMinArrowSize = 2;
constexpr int32_t kMaxArrowSize = 50;
// Corner radius of rounded forms, 0 or more.
using TCornerWidth = int32_t;
KIV_ENUM(TVerticalAlign, vaTop, vaCenter, vaBottom)

// Captions are drawn with at most this many characters.
constexpr int kMaxShapeCaption = 255;

// Where a line and its heads lie in a control of a given size.
struct TLineGeometry {
  plat::TPoint Start;
  plat::TPoint End;
  plat::TPoint P1, P2;  // the start head's back corners
  plat::TPoint P3, P4;  // the end head's back corners
  double Sine = 1;      // of the diagonal's angle arctan(height / width)
  double Cosine = 0;
};

TLineGeometry LineGeometry(int32_t width, int32_t height, TDirection direction, int32_t arrowSize);

// The pixels that take the mouse: a band of 2 x ((lineWidth + 1) div 2)
// along the line (empty for a line width of 0 or less), joined with the
// triangles of the heads present.
plat::TRegion LineMouseRegion(const TLineGeometry& g, int32_t width, int32_t height, TDirection direction,
                              TArrows arrows, int32_t lineWidth);

// The rings of shapes and frames, from the outside in: the outer bevel, a
// ring BorderWidth wide, the inner bevel. A bevel paints Highlight on its
// upper left and Shadow on its lower right, exchanged when lowered.
struct TShapeBorders {
  plat::TPanelBevel Outer = plat::bvRaised;
  plat::TPanelBevel Inner = plat::bvLowered;
  int32_t BevelWidth = 1;
  int32_t BorderWidth = 0;
  plat::TColor Highlight = plat::clBtnHighlight;
  plat::TColor Shadow = plat::clBtnShadow;
};

struct TShapeLayout {
  plat::TRect Outline;   // the box of the outline as drawn (right and bottom exclusive)
  int32_t Corner = 0;    // the corner radius of rounded forms
  plat::TRect Frame;     // where the outer bevel starts (inside the pen)
  plat::TRect Interior;  // what is left for the caption
};

TShapeLayout ShapeLayout(int32_t width, int32_t height, plat::TShapeType shape, int32_t penWidth,
                         int32_t cornerWidth, const TShapeBorders& borders);

// Where word-wrapped caption text of `measured` size is drawn inside
// `interior` on a control `controlHeight` high.
plat::TRect ShapeCaptionRect(const plat::TRect& interior, plat::TSize measured, int32_t controlHeight,
                             plat::TAlignment alignment, TVerticalAlign alignVertical);

// The first kMaxShapeCaption characters of `caption`, never cut inside one.
std::string ShapeCaptionText(const std::string& caption);

// ---------------------------------------------------------------------------

class TCustomLine : public plat::TGraphicControl {
  KIV_CLASS(TCustomLine, plat::TGraphicControl)
public:
  explicit TCustomLine(plat::TComponent* owner);
  ~TCustomLine() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  TArrows Arrows() const { return fArrows; }
  void SetArrows(TArrows value);
  int32_t ArrowSize() const { return fArrowSize; }
  // Raises ERangeError outside 2 to 50.
  void SetArrowSize(int32_t value);
  TArrowStyle ArrowStyle() const { return fArrowStyle; }
  void SetArrowStyle(TArrowStyle value);
  // Only the line and its heads take the mouse.
  bool ClipMouse() const { return fClipMouse; }
  void SetClipMouse(bool value);
  // The line's colour (the control's own Color is not used by the line).
  plat::TColor Color() const { return fColor; }
  void SetColor(plat::TColor value);
  TDirection Direction() const { return fDirection; }
  void SetDirection(TDirection value);
  plat::TPenStyle LineStyle() const { return fLineStyle; }
  void SetLineStyle(plat::TPenStyle value);
  int32_t LineWidth() const { return fLineWidth; }
  void SetLineWidth(int32_t value);

  const TLineGeometry& Geometry() const { return fGeometry; }
  // The region that takes the mouse while ClipMouse is set, else nullptr.
  const plat::TRegion* MouseClipRgn() const { return fMouseRgn ? &*fMouseRgn : nullptr; }

protected:
  void Loaded() override;
  void Paint() override;
  // A new mouse region for the current geometry.
  virtual plat::TRegion GetMouseClipRgn();
  // Recomputes the points (and the mouse region while ClipMouse is set), then invalidates.
  virtual void UpdateDrawMovePoints();
  // Drops button-down, double-click and move messages outside the mouse
  // region while ClipMouse is set, before the control handles them.
  void WndProc(plat::TMessage& message) override;

private:
  void DrawHead(plat::TCanvas& canvas, plat::TPoint tip, plat::TPoint a, plat::TPoint b) const;

  TArrows fArrows = arBoth;
  TArrowSize fArrowSize = 10;
  TArrowStyle fArrowStyle = ahSolid;
  bool fClipMouse = false;
  plat::TColor fColor = plat::clBlack;
  TDirection fDirection = diHorizontal;
  TLineGeometry fGeometry;
  plat::TPenStyle fLineStyle = plat::psSolid;
  int32_t fLineWidth = 1;
  std::optional<plat::TRegion> fMouseRgn;
};

class TLine : public TCustomLine {
  KIV_CLASS(TLine, TCustomLine)
public:
  explicit TLine(plat::TComponent* owner) : TCustomLine(owner) {}
};

// ---------------------------------------------------------------------------

class TkivShape : public plat::TShape {
  KIV_CLASS(TkivShape, plat::TShape)
public:
  explicit TkivShape(plat::TComponent* owner);
  // Re-applies CornerWidth to the new size.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  plat::TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(plat::TAlignment value);
  TVerticalAlign AlignVertical() const { return fAlignVertical; }
  void SetAlignVertical(TVerticalAlign value);
  plat::TPanelBevel BevelInner() const { return fBorders.Inner; }
  void SetBevelInner(plat::TPanelBevel value);
  plat::TPanelBevel BevelOuter() const { return fBorders.Outer; }
  void SetBevelOuter(plat::TPanelBevel value);
  int32_t BevelWidth() const { return fBorders.BevelWidth; }
  void SetBevelWidth(int32_t value);
  // Ring in the brush colour between the bevels.
  int32_t BorderWidth() const { return fBorders.BorderWidth; }
  void SetBorderWidth(int32_t value);
  plat::TColor ColorHighlight() const { return fBorders.Highlight; }
  void SetColorHighlight(plat::TColor value);
  plat::TColor ColorShadow() const { return fBorders.Shadow; }
  void SetColorShadow(plat::TColor value);
  TCornerWidth CornerWidth() const { return fCornerWidth; }
  // Stores the smallest of the value, Height div 2 and Width div 2; raises
  // ERangeError for a negative value.
  void SetCornerWidth(TCornerWidth value);
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);

  // The geometry Paint uses for the current size and settings.
  TShapeLayout Layout() const;

protected:
  void Paint() override;
  void CMFontChanged(plat::TMessage& message);
  void CMTextChanged(plat::TMessage& message);

private:
  void PaintCaption(plat::TCanvas& canvas, const plat::TRect& interior);

  plat::TAlignment fAlignment = plat::taCenter;
  TVerticalAlign fAlignVertical = vaCenter;
  TShapeBorders fBorders;
  TCornerWidth fCornerWidth = 20;
  bool fWordWrap = true;
};

// ---------------------------------------------------------------------------

class TFrame : public plat::TGraphicControl {
  KIV_CLASS(TFrame, plat::TGraphicControl)
public:
  explicit TFrame(plat::TComponent* owner);
  // Re-applies CornerWidth to the new size.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  plat::TPanelBevel BevelInner() const { return fBorders.Inner; }
  void SetBevelInner(plat::TPanelBevel value);
  plat::TPanelBevel BevelOuter() const { return fBorders.Outer; }
  void SetBevelOuter(plat::TPanelBevel value);
  int32_t BevelWidth() const { return fBorders.BevelWidth; }
  void SetBevelWidth(int32_t value);
  // Ring in Color between the bevels.
  int32_t BorderWidth() const { return fBorders.BorderWidth; }
  void SetBorderWidth(int32_t value);
  // bsNone or bsSingle (a black ring outside the bevels); others raise ERangeError.
  plat::TBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(plat::TBorderStyle value);
  plat::TColor ColorHighlight() const { return fBorders.Highlight; }
  void SetColorHighlight(plat::TColor value);
  plat::TColor ColorShadow() const { return fBorders.Shadow; }
  void SetColorShadow(plat::TColor value);
  TCornerWidth CornerWidth() const { return fCornerWidth; }
  // As TkivShape::SetCornerWidth.
  void SetCornerWidth(TCornerWidth value);

protected:
  void Paint() override;
  // The frame fills nothing, so there is no background to erase.
  void WMEraseBkgnd(plat::TMessage& message);

private:
  TShapeBorders fBorders;
  plat::TBorderStyle fBorderStyle = plat::bsNone;
  TCornerWidth fCornerWidth = 20;
};

}  // namespace kiv
