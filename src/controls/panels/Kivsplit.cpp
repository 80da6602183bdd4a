// The split geometry as plain functions, the class tables of the split
// containers and the split bar, and the module's start-up step (see the
// design note of Kivsplit.h).
#include "controls/panels/Kivsplit.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/core/MathUtils.h"
#include "platform/core/Modules.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VirtualKeys.h"

namespace kiv {

namespace {

void CheckRange(int64_t value, int64_t low, int64_t high, const char* what) {
  // Both bounds are inclusive. The exception text names the property, the value and the allowed
  // range.
  if (value < low || value > high)
    throw plat::ERangeError(std::string(what) + " " + std::to_string(value) + " is out of range (" +
                            std::to_string(low) + " to " + std::to_string(high) + ")");
}

// Out-of-range results saturate at the int32 limits instead of wrapping.
int32_t ToInt32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The result is saturated into 0..100.
TPercent ToPercent(int64_t value) { return static_cast<TPercent>(std::clamp<int64_t>(value, 0, 100)); }

}  // namespace

// These validators throw for a percent outside 0..100 or a thickness outside 1..10.
void CheckPercent(int64_t value, const char* what) { CheckRange(value, 0, 100, what); }

void CheckThickness(int64_t value, const char* what) { CheckRange(value, 1, 10, what); }

// ---------------------------------------------------------------------------
// Split containers.

TSplitBand SplitBand(int32_t pos, TThickness thickness) {
  // The band covers the bar pixels as an inclusive range around pos. With pos 100 and thickness 2
  // it is 98..101, and with thickness 3 it is 98..102.
  return {ToInt32(int64_t{pos} - 1 - thickness / 2), ToInt32(int64_t{pos} + (thickness + 1) / 2)};
}

bool BetweenMouseLimits(int32_t value, TSplitBand band) {
  // A Max of 0 is treated as having no upper end.
  return value >= band.Min && (value <= band.Max || band.Max == 0);
}

// The steps run in this order: the far frame inset, then the user maximum (0 means none) or else
// the user minimum, and finally the edge margins. The margins come last, so they override the user
// limits. Example: extent 200, frameInset 2, thickness 2 and no single border give a range of
// 4..196. A single border makes it 4..194, and an odd thickness removes one more pixel.
int32_t ClampSplitCoord(int32_t value, const TSplitAxis& axis) {
  int64_t x = value;
  const int64_t extent = axis.extent;
  if (x > extent - axis.frameInset) x = extent - axis.frameInset;
  if (axis.limitMax != 0 && x > axis.limitMax)
    x = axis.limitMax;
  else if (x < axis.limitMin)
    x = axis.limitMin;
  // The lower margin is tested before the single-border and odd-thickness additions, which apply
  // only to the far side.
  int64_t edge = int64_t{axis.thickness / 2} + axis.frameInset + 1;
  if (x < edge) x = edge;
  if (axis.singleBorder) edge += 2;
  if (axis.thickness % 2 != 0) edge += 1;
  if (x > extent - edge) x = extent - edge;
  return ToInt32(x);
}

plat::TPoint ClampSplitPoint(plat::TPoint p, const TSplitAxis& horz, const TSplitAxis& vert) {
  return {ClampSplitCoord(p.X, horz), ClampSplitCoord(p.Y, vert)};
}

TPercent SplitPercent(int32_t pos, int32_t extent) {
  // A zero or negative extent yields 0 instead of a division. Rounding is half-to-even, so pos 125
  // of extent 200 (62.5) gives 62.
  if (extent <= 0) return 0;
  return ToPercent(plat::RoundHalfEven(100.0 * pos / extent));
}

int32_t SplitPosFromPercent(TPercent percent, int32_t extent) {
  // 100 maps exactly onto the extent, so no rounding can leave a gap. Otherwise 50 percent of 301
  // (150.5) gives 150.
  if (percent == 100) return extent;
  return ToInt32(plat::RoundHalfEven(percent * 0.01 * extent));
}

int32_t ScaledSplitPos(int32_t extent, TPercent percent) {
  return ToInt32(plat::RoundHalfEven(extent * 0.01 * percent));
}

TPosInt SplitMinFor(int64_t value, TPosInt current, TPosInt limitMax, int32_t extent) {
  // A value of 0 clears the minimum. A negative value, a value at or past the extent, or a value
  // above a non-zero maximum is rejected, and the current value is kept.
  if (value == 0) return 0;
  if (value < 0 || value >= extent || (limitMax != 0 && value > limitMax)) return current;
  return static_cast<TPosInt>(value);
}

TPosInt SplitMaxFor(int64_t value, TPosInt current, TPosInt limitMin, int32_t extent) {
  // A value of 0 clears the maximum, and a negative value or one below the minimum keeps the
  // current value. Anything else is capped to the extent, so 500 with extent 300 stores 300.
  if (value == 0) return 0;
  if (value < 0 || value < limitMin) return current;
  return ToInt32(std::min<int64_t>(value, extent));
}

int SplitPaneCount(TMultiSplitLayout layout) {
  // The three-pane layouts are the ones that fall through to the default.
  switch (layout) {
    case mslVert:
    case mslHorz: return 2;
    case mslFourWay: return 4;
    default: return 3;
  }
}

std::array<plat::TRect, 4> SplitPaneBounds(TMultiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                           TSplitBand x, TSplitBand y) {
  // Widths and heights that come out negative are cut to 0. The left column is x.Min − frameInset
  // wide, and the right column starts one past x.Max and ends at inset.Right. Example: x band
  // 98..101, frameInset 2 and inset.Right 198 give a left width of 96, with the right column at
  // 102 and 96 wide.
  const auto size = [](int64_t v) { return ToInt32(std::max<int64_t>(0, v)); };
  const int32_t l = inset.Left, t = inset.Top;
  const int32_t w = size(inset.Width()), h = size(inset.Height());
  // The columns left and right of the vertical bar, the rows above and
  // below the horizontal one.
  const int32_t leftW = size(int64_t{x.Min} - frameInset), rightL = x.Max + 1;
  const int32_t rightW = size(int64_t{inset.Right} - x.Max - 1);
  const int32_t topH = size(int64_t{y.Min} - frameInset), bottomT = y.Max + 1;
  const int32_t bottomH = size(int64_t{inset.Bottom} - y.Max - 1);
  using plat::Bounds;
  // Each layout lists its panes in a fixed order, and that order is the pane index. Slots after
  // the layout's pane count stay as empty rectangles.
  switch (layout) {
    case mslVert: return {Bounds(l, t, leftW, h), Bounds(rightL, t, rightW, h)};
    case mslHorz: return {Bounds(l, t, w, topH), Bounds(l, bottomT, w, bottomH)};
    case mslLeftTopBottom:
      return {Bounds(l, t, leftW, h), Bounds(rightL, t, rightW, topH), Bounds(rightL, bottomT, rightW, bottomH)};
    case mslRightTopBottom:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, h), Bounds(l, bottomT, leftW, bottomH)};
    case mslLeftRightBottom:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, topH), Bounds(l, bottomT, w, bottomH)};
    case mslTopLeftRight:
      return {Bounds(l, t, w, topH), Bounds(rightL, bottomT, rightW, bottomH), Bounds(l, bottomT, leftW, bottomH)};
    case mslFourWay:
      return {Bounds(l, t, leftW, topH), Bounds(rightL, t, rightW, topH), Bounds(rightL, bottomT, rightW, bottomH),
              Bounds(l, bottomT, leftW, bottomH)};
  }
  return {};
}

std::array<plat::TRect, 2> BiSplitPaneBounds(TBiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                             TSplitBand x, TSplitBand y) {
  // The two-pane layouts reuse the multi layout, and only the first two rectangles are meaningful.
  const auto panes = SplitPaneBounds(ToMultiLayout(layout), inset, frameInset, x, y);
  return {panes[0], panes[1]};
}

TSplitHit SplitHitTest(TMultiSplitLayout layout, int32_t x, int32_t y, TSplitBand bandX, TSplitBand bandY) {
  // Being on the vertical bar's column means a horizontal move, and being on the horizontal bar's
  // row means a vertical move. Where both match, the point is on the crossing.
  const bool onX = BetweenMouseLimits(x, bandX), onY = BetweenMouseLimits(y, bandY);
  switch (layout) {
    case mslVert: return onX ? TSplitHit::MoveH : TSplitHit::None;
    case mslHorz: return onY ? TSplitHit::MoveV : TSplitHit::None;
    case mslLeftTopBottom:
    case mslRightTopBottom: {
      // The horizontal bar runs only beside the full-height pane.
      if (onX) return onY ? TSplitHit::MoveBoth : TSplitHit::MoveH;
      // In mslLeftTopBottom the stacked panes lie right of the vertical bar, and in
      // mslRightTopBottom they lie left of it.
      const bool besideStack = layout == mslLeftTopBottom ? x > bandX.Max : x < bandX.Min;
      return onY && besideStack ? TSplitHit::MoveV : TSplitHit::None;
    }
    case mslLeftRightBottom:
    case mslTopLeftRight: {
      // The vertical bar runs only between the side-by-side panes.
      if (onY) return onX ? TSplitHit::MoveBoth : TSplitHit::MoveV;
      // In mslLeftRightBottom the side-by-side pair lies above the horizontal bar, and in
      // mslTopLeftRight it lies below it.
      const bool besidePair = layout == mslLeftRightBottom ? y < bandY.Min : y > bandY.Max;
      return onX && besidePair ? TSplitHit::MoveH : TSplitHit::None;
    }
    case mslFourWay:
      if (onX) return onY ? TSplitHit::MoveBoth : TSplitHit::MoveH;
      return onY ? TSplitHit::MoveV : TSplitHit::None;
  }
  return TSplitHit::None;
}

// A lock removes its axis, so a crossing with one axis locked degrades to the other axis, and with
// both locked it becomes None.
TSplitHit LockSplitHit(TSplitHit hit, bool hLock, bool vLock) {
  switch (hit) {
    case TSplitHit::MoveBoth:
      if (hLock && vLock) return TSplitHit::None;
      if (hLock) return TSplitHit::MoveV;
      if (vLock) return TSplitHit::MoveH;
      return hit;
    case TSplitHit::MoveH: return hLock ? TSplitHit::None : hit;
    case TSplitHit::MoveV: return vLock ? TSplitHit::None : hit;
    case TSplitHit::None: return hit;
  }
  return hit;
}

// The move cursors are the reverse of SplitCursorHit. Outside the bars, the control's own cursor
// is shown.
plat::TCursor SplitHitCursor(TSplitHit hit, plat::TCursor ownCursor) {
  switch (hit) {
    case TSplitHit::MoveH: return plat::crHSplit;
    case TSplitHit::MoveV: return plat::crVSplit;
    case TSplitHit::MoveBoth: return crSplitFourWay;
    case TSplitHit::None: return ownCursor;
  }
  return ownCursor;
}

// The coordinate on a locked or unhit axis is taken from current, so it never drifts.
plat::TPoint SplitMovePos(TSplitHit hit, plat::TPoint p, plat::TPoint current) {
  switch (hit) {
    case TSplitHit::MoveBoth: return p;
    case TSplitHit::MoveH: return {p.X, current.Y};
    case TSplitHit::MoveV: return {current.X, p.Y};
    case TSplitHit::None: return current;
  }
  return current;
}

// ---------------------------------------------------------------------------
// Split bar.

int32_t ClampBarPos(int32_t value, TPosInt barMin, TPosInt barMax, int32_t clientLow, int32_t clientHigh,
                    int32_t barSize) {
  // The user minimum or the non-zero maximum is applied first. Then the bar is kept inside the
  // client area, where clientLow wins last. Example: clientHigh 200 and barSize 4 turn 250 into
  // 195.
  int64_t x = value;
  if (x < barMin)
    x = barMin;
  else if (barMax != 0 && x > barMax)
    x = barMax;
  x = std::min<int64_t>(x, int64_t{clientHigh} - barSize - 1);
  x = std::max<int64_t>(x, clientLow);
  return ToInt32(x);
}

TPosInt BarMinFor(int64_t value, TPosInt barMax, TThickness thickness) {
  // A minimum above a non-zero maximum is set to the maximum less the thickness, and negative
  // values become 0. For example, barMax 100 with thickness 4 turns 150 into 96.
  if (barMax != 0 && value > barMax) value = int64_t{barMax} - thickness;
  return ToInt32(std::max<int64_t>(value, 0));
}

TPosInt BarMaxFor(int64_t value, TPosInt barMin, TThickness thickness) {
  // A value of 0 means no maximum. Any other value is raised to at least barMin + thickness, so
  // barMin 50 with thickness 4 turns 20 into 54.
  if (value == 0) return 0;
  return ToInt32(std::max<int64_t>(value, int64_t{barMin} + thickness));
}

TPercent BarPercent(int32_t barPos, int32_t barSize, int32_t clientExtent) {
  if (clientExtent <= 0) return 0;
  // A bar at its far limit reports 100, so that position survives a round trip through the
  // percent. For example, extent 200 with barSize 4 gives 100 for positions from 195 up.
  if (int64_t{barPos} >= int64_t{clientExtent} - barSize - 1) return 100;
  return ToPercent(plat::RoundHalfEven(100.0 * barPos / clientExtent));
}

int32_t BarPosFromPercent(int32_t clientExtent, TPercent percent) {
  // Unlike SplitPosFromPercent, 100 has no special case here. It yields the full extent, and
  // ClampBarPos then keeps the bar inside.
  return ToInt32(plat::RoundHalfEven(clientExtent * percent * 0.01));
}

TSplitHit SplitCursorHit(plat::TCursor cursor, plat::TCursor ownCursor) {
  // The own cursor is checked first, so a control whose own cursor equals a move cursor reads as
  // None.
  if (cursor == ownCursor) return TSplitHit::None;
  switch (cursor) {
    case plat::crHSplit: return TSplitHit::MoveH;
    case plat::crVSplit: return TSplitHit::MoveV;
    case crSplitFourWay: return TSplitHit::MoveBoth;
    default: return TSplitHit::None;
  }
}

bool SplitWantsKey(TMultiSplitLayout layout, uint16_t key, bool hLock, bool vLock) {
  // Left and Right are wanted only where a horizontal move exists and is unlocked, and Up and Down
  // likewise only for vertical moves.
  switch (key) {
    case plat::VK_LEFT:
    case plat::VK_RIGHT: return !hLock && layout != mslHorz;
    case plat::VK_UP:
    case plat::VK_DOWN: return !vLock && layout != mslVert;
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// Class tables.

KIV_BEGIN_CLASS(TSplitPane)
  b.Message(plat::CM_ENTER, &TSplitPane::CMEnter);
  b.Message(plat::CM_EXIT, &TSplitPane::CMExit);
KIV_END_CLASS

KIV_BEGIN_CLASS(TScrollingSplitPane)
  b.Message(plat::CM_ENTER, &TScrollingSplitPane::CMEnter);
  b.Message(plat::CM_EXIT, &TScrollingSplitPane::CMExit);
  // Only this pane variant handles the scroll messages.
  b.Message(plat::WM_HSCROLL, &TScrollingSplitPane::WMHScroll);
  b.Message(plat::WM_VSCROLL, &TScrollingSplitPane::WMVScroll);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomSplit)
  using C = TCustomSplit;
  b.Declare("BevelInner", &C::BevelInner, &C::SetBevelInner).Default(plat::bvNone);
  // The outer bevel defaults to raised, while the split bar's thickness defaults to 2.
  b.Declare("BevelOuter", &C::BevelOuter, &C::SetBevelOuter).Default(plat::bvRaised);
  b.Declare("BevelWidth", &C::BevelWidth, &C::SetBevelWidth).Default(1);
  b.Declare("BorderStyle", &C::BorderStyle, &C::SetBorderStyle).Default(plat::bsNone);
  b.Declare("BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
  // The own cursor replaces the control's in place (the control's shows the move cursors).
  b.Prop("Cursor", &C::Cursor, &C::SetCursor).Default(plat::crDefault).Idents(plat::CursorIdents());
  b.Declare("KeyIncrement", &C::KeyIncrement, &C::SetKeyIncrement).Default(10);
  b.Declare("MoveImmediate", &C::MoveImmediate, &C::SetMoveImmediate).Default(false);
  b.Declare("SplitBevel", &C::SplitBevel, &C::SetSplitBevel).Default(plat::bsRaised);
  b.Declare("SplitColor", &C::SplitColor, &C::SetSplitColor).Default(plat::clBtnFace).Idents(plat::ColorIdents());
  b.Declare("SplitHLock", &C::SplitHLock, &C::SetSplitHLock).Default(false);
  b.Declare("SplitHMax", &C::SplitHMax, &C::SetSplitHMax).Default(0);
  b.Declare("SplitHMin", &C::SplitHMin, &C::SetSplitHMin).Default(0);
  // The percent properties are not stored, because the stored SplitHPos and SplitVPos carry the
  // position.
  b.Declare("SplitHPercent", &C::SplitHPercent, &C::SetSplitHPercent).Stored(false);
  b.Declare("SplitHPos", &C::SplitHPos, &C::SetSplitHPos).Default(50);
  b.Declare("SplitHScaled", &C::SplitHScaled, &C::SetSplitHScaled).Default(false);
  b.Declare("Thickness", &C::Thickness, &C::SetThickness).Default(2);
  b.Declare("SplitVLock", &C::SplitVLock, &C::SetSplitVLock).Default(false);
  b.Declare("SplitVMax", &C::SplitVMax, &C::SetSplitVMax).Default(0);
  b.Declare("SplitVMin", &C::SplitVMin, &C::SetSplitVMin).Default(0);
  b.Declare("SplitVPercent", &C::SplitVPercent, &C::SetSplitVPercent).Stored(false);
  b.Declare("SplitVPos", &C::SplitVPos, &C::SetSplitVPos).Default(50);
  b.Declare("SplitVScaled", &C::SplitVScaled, &C::SetSplitVScaled).Default(false);
  b.Declare("OnSplitMoveH", &C::OnSplitMoveH, &C::SetOnSplitMoveH);
  b.Declare("OnSplitMoveV", &C::OnSplitMoveV, &C::SetOnSplitMoveV);
  // The scrolling properties are declared on the base class but published only when PublishSplit
  // is called with scrolling true.
  b.Declare("AutoScroll", &C::AutoScroll, &C::SetAutoScroll).Default(true);
  b.Declare("SyncHScroll", &C::SyncHScroll, &C::SetSyncHScroll).Default(false);
  b.Declare("SyncVScroll", &C::SyncVScroll, &C::SetSyncVScroll).Default(false);
  b.Declare("OnScrollH", &C::OnScrollH, &C::SetOnScrollH);
  b.Declare("OnScrollV", &C::OnScrollV, &C::SetOnScrollV);
  // Arrow-key wants, design-time hit tests, the non-client hit test and the cursor choice are
  // handled by the split classes.
  b.Message(plat::CM_WANTSPECIALKEY, &C::CMWantSpecialKey);
  b.Message(plat::CM_DESIGNHITTEST, &C::CMDesignHitTest);
  b.Message(plat::WM_NCHITTEST, &C::WMNCHitTest);
  b.Message(plat::WM_SETCURSOR, &C::WMSetCursor);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomBiSplit)
  b.Declare("Layout", &TCustomBiSplit::Layout, &TCustomBiSplit::SetLayout).Default(bslVert);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomTriSplit)
  b.Declare("Layout", &TCustomTriSplit::Layout, &TCustomTriSplit::SetLayout).Default(tslLeftTopBottom);
KIV_END_CLASS

KIV_IMPLEMENT_CLASS(TCustomQuadSplit)

KIV_BEGIN_CLASS(TCustomMultiSplit)
  b.Declare("Layout", &TCustomMultiSplit::Layout, &TCustomMultiSplit::SetLayout).Default(mslFourWay);
KIV_END_CLASS

namespace {

// What every split class publishes, in order; `layout` adds the family's
// Layout, `scrolling` the scrolling panes' properties.
void PublishSplit(plat::detail::TClassBuilderBase& b, bool layout, bool scrolling) {
  // Color appears in this list and is then published again below with clBtnFace as its default.
  for (const char* name : {"Align", "BevelEdges", "BevelInner", "BevelOuter", "BevelWidth", "BorderStyle",
                           "BorderWidth", "Color", "Ctl3D", "Cursor", "Enabled", "Font", "KeyIncrement"})
    b.Publish(name);
  b.Publish("Color").Default(plat::clBtnFace);
  // Layout sits between KeyIncrement and MoveImmediate, so the published order depends on this
  // position.
  if (layout) b.Publish("Layout");
  for (const char* name :
       {"MoveImmediate", "ParentColor",  "ParentCtl3D", "ParentFont", "ParentShowHint", "ShowHint",
        "SplitBevel",    "SplitColor",   "SplitHLock",  "SplitHMax",  "SplitHMin",      "SplitHPercent",
        "SplitHPos",     "SplitHScaled", "SplitVLock",  "SplitVMax",  "SplitVMin",      "SplitVPercent",
        "SplitVPos",     "SplitVScaled", "TabOrder",    "TabStop",    "Thickness",      "Visible",
        "OnClick",       "OnDblClick",   "OnEnter",     "OnExit",     "OnResize",       "OnSplitMoveH",
        "OnSplitMoveV"})
    b.Publish(name);
  if (scrolling)
    for (const char* name : {"AutoScroll", "SyncHScroll", "SyncVScroll", "OnScrollH", "OnScrollV"}) b.Publish(name);
}

}  // namespace

KIV_BEGIN_CLASS(TBiSplit)
  PublishSplit(b, true, false);
KIV_END_CLASS
KIV_BEGIN_CLASS(TSBiSplit)
  PublishSplit(b, true, true);
KIV_END_CLASS
KIV_BEGIN_CLASS(TTriSplit)
  PublishSplit(b, true, false);
KIV_END_CLASS
KIV_BEGIN_CLASS(TSTriSplit)
  PublishSplit(b, true, true);
KIV_END_CLASS
KIV_BEGIN_CLASS(TQuadSplit)
  PublishSplit(b, false, false);
KIV_END_CLASS
KIV_BEGIN_CLASS(TSQuadSplit)
  PublishSplit(b, false, true);
KIV_END_CLASS
KIV_BEGIN_CLASS(TMultiSplit)
  PublishSplit(b, true, false);
KIV_END_CLASS
KIV_BEGIN_CLASS(TSMultiSplit)
  PublishSplit(b, true, true);
KIV_END_CLASS

KIV_BEGIN_CLASS(TCustomSplitBar)
  using C = TCustomSplitBar;
  b.Prop("Cursor", &C::Cursor, &C::SetCursor).Default(plat::crDefault).Idents(plat::CursorIdents());
  b.Declare("KeyIncrement", &C::KeyIncrement, &C::SetKeyIncrement).Default(10);
  b.Declare("Layout", &C::Layout, &C::SetLayout).Default(bslVert);
  b.Declare("MoveImmediate", &C::MoveImmediate, &C::SetMoveImmediate).Default(false);
  b.Declare("Max", &C::Max, &C::SetMax).Default(0);
  b.Declare("Min", &C::Min, &C::SetMin).Default(0);
  // Pos and Percent are not stored, and the bar's thickness defaults to 4.
  b.Declare("Percent", &C::Percent, &C::SetPercent).Stored(false);
  b.Declare("Pos", &C::Pos, &C::SetPos).Stored(false);
  b.Declare("Thickness", &C::Thickness, &C::SetThickness).Default(4);
  // WindowA and WindowB have no default.
  b.Declare("WindowA", &C::WindowA, &C::SetWindowA);
  b.Declare("WindowB", &C::WindowB, &C::SetWindowB);
  b.Declare("OnSplitMove", &C::OnSplitMove, &C::SetOnSplitMove);
  b.Message(plat::CM_WANTSPECIALKEY, &C::CMWantSpecialKey);
KIV_END_CLASS

KIV_BEGIN_CLASS(TSplitBar)
  for (const char* name :
       {"BevelEdges", "BevelInner",  "BevelOuter",     "BorderStyle", "Color",         "Cursor",
        "Enabled",    "Hint",        "KeyIncrement",   "Layout",      "MoveImmediate", "Max",
        "Min",        "ParentColor", "ParentShowHint", "Percent",     "Pos",           "ShowHint",
        "TabOrder",   "TabStop",     "Thickness",      "Visible",     "WindowA",       "WindowB",
        "OnClick",    "OnDblClick",  "OnEnter",        "OnExit",      "OnResize",      "OnSplitMove"})
    b.Publish(name);
  b.Publish("Color").Default(plat::clBtnFace);
KIV_END_CLASS

// ---------------------------------------------------------------------------
// Start-up and shut-down.

namespace {

const std::vector<const plat::TClassInfo*>& SplitClasses() {
  // This list is built on first use. The same list is registered at start-up and unregistered at
  // shut-down.
  static const std::vector<const plat::TClassInfo*> classes = {
      &TSplitPane::StaticClass(),  &TScrollingSplitPane::StaticClass(),
      &TBiSplit::StaticClass(),    &TSBiSplit::StaticClass(),
      &TTriSplit::StaticClass(),   &TSTriSplit::StaticClass(),
      &TQuadSplit::StaticClass(),  &TSQuadSplit::StaticClass(),
      &TMultiSplit::StaticClass(), &TSMultiSplit::StaticClass(),
      &TSplitBar::StaticClass()};
  return classes;
}

// The cursor that stood in slot -18 before the split's, put back at shut-down.
struct TCursorSlot {
  // Installed prevents a second install. Previous is the cursor to restore, and Ours is compared
  // before restoring.
  bool Installed = false;
  plat::HCURSOR Previous = 0;
  plat::HCURSOR Ours = 0;
};

TCursorSlot& CursorSlot() {
  static TCursorSlot slot;
  return slot;
}

}  // namespace

void InstallSplitCursor() {
  TCursorSlot& slot = CursorSlot();
  // Nothing happens if the cursor is already installed or no Screen exists. The cursor resource is
  // loaded from the module that contains this function.
  if (slot.Installed || plat::Screen == nullptr) return;
  plat::HMODULE module = plat::FindModuleOf(reinterpret_cast<const void*>(&InstallSplitCursor));
  slot.Ours = plat::LoadCursorFromResource(module, "KIVCRSIZE");
  slot.Previous = plat::Screen->Cursors(crSplitFourWay);
  plat::Screen->SetCursors(crSplitFourWay, slot.Ours);
  slot.Installed = true;
}

void KivsplitStartUp() {
  // Classes are registered before the cursor is installed.
  for (const plat::TClassInfo* cls : SplitClasses()) plat::RegisterClass(*cls);
  InstallSplitCursor();
}

void KivsplitShutDown() {
  TCursorSlot& slot = CursorSlot();
  // The previous cursor is restored only if the slot still holds the split cursor, so a cursor
  // that was set later stays in place. Installed is cleared either way.
  if (slot.Installed && plat::Screen != nullptr && plat::Screen->Cursors(crSplitFourWay) == slot.Ours)
    plat::Screen->SetCursors(crSplitFourWay, slot.Previous);
  slot.Installed = false;
  for (const plat::TClassInfo* cls : SplitClasses()) plat::UnRegisterClass(*cls);
}

}  // namespace kiv
