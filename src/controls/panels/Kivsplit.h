// Split containers: the geometry they are built on.
//
// Design note
// -----------
// A split container holds two to four panes separated by movable bars; the
// stand-alone split bar resizes two sibling windows. Everything these
// controls decide about positions is plain integer arithmetic, kept here as
// free functions so that the controls only store results and the tests check
// the rules without windows:
//
// - SplitBand gives the columns (or rows) a bar covers around its position:
//   an edge line, Thickness pixels of interior, an edge line.
// - ClampSplitPoint limits a requested position. The limits are applied
//   first, the edges of the control last, so the edges always win.
// - SplitPercent, SplitPosFromPercent and ScaledSplitPos convert between
//   positions and percentages, rounding halves to the even neighbour, in the
//   operand order the controls have always used (so stored forms keep their
//   positions). An extent of 0 never divides.
// - SplitMinFor and SplitMaxFor decide what a split stores for a new limit.
// - SplitPaneBounds lays out the panes of every layout around the bars from
//   the inset client rectangle and the bars' bands; SplitHitTest,
//   LockSplitHit and SplitMovePos decide what the mouse over a bar moves.
//   The bi, tri and quad layouts are the multi split's layouts with fewer
//   panes (ToMultiLayout).
// - ClampBarPos, BarMinFor, BarMaxFor, BarPercent and BarPosFromPercent are
//   the split bar's rules. ClampBarPos always ends inside the parent's client
//   rectangle, whatever the limits say, so neither window gets a negative
//   size.
//
// All coordinates are signed 32-bit pixels; intermediate sums are 64-bit.
//
// The controls
// ------------
// - TCustomSplit keeps the positions, limits and looks; the families
//   (TCustomBiSplit, TCustomTriSplit, TCustomQuadSplit, TCustomMultiSplit)
//   fill its seven virtual operations for their layouts. The bi, tri and
//   quad families are laid out, painted and hit-tested as the multi layout
//   they correspond to, so all four share one implementation.
// - Panes are created by the leaf class's constructor (a C++ base
//   constructor cannot reach the leaf's overrides), owned by the split and
//   streamed as its children in pane-list order; the controls inside a pane
//   belong to the form. Reading a split checks what the stream brought: the
//   split ends up with exactly GetPaneCount panes of its pane class, or the
//   read fails with EReadError naming the split, so layout and painting never
//   meet a missing pane or another class in a pane's place.
// - A C++ delete cannot be refused, so a pane's veto lives in CanDestroy,
//   which the designer's delete command asks; it says yes only while the
//   split is destroyed or replaces its panes during reading. A pane freed
//   from code anyway is replaced at once by a fresh pane of the same class in
//   the same place (named like the others), so a split always holds its full
//   set of panes and a saved form always reads back.
// - A percentage of a split with width (or height) 0 is 0.
// - Hints is not a published property: reading it builds a list the caller
//   owns, which the property system could not free. HintList/SetHints carry
//   it in code.
// - Drag feedback inverts bands on the screen context (GetDC(0)); drawing a
//   band twice restores the screen, and the last band is always erased before
//   the new position is applied. A crossing drawn for a four-way move is
//   inverted once, not twice.
// - The split bar's clamp applies Min and Max first and then always the
//   parent's client rectangle (ClampBarPos), so a limit beyond a shrunken
//   parent never pushes the bar or WindowB out of reach.
// - Kivsplit's start-up step installs the four-way cursor KIVCRSIZE as
//   screen cursor -18 for the whole process and registers the split classes
//   for streaming; its shut-down step puts the previous cursor back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/panels/Kivpanel.h"
#include "platform/core/Strings.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Geometry.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/stdctrls/ScrollBox.h"
#include "platform/stdctrls/StdScrollBar.h"
#include "platform/ui/Controls.h"

namespace kiv {

// A percentage of a width or height (0 to 100).
using TPercent = int32_t;
// The width of a bar's interior (1 to 10 pixels).
using TThickness = int32_t;
// Raise ERangeError naming `what` when `value` is outside the type's range.
void CheckPercent(int64_t value, const char* what);
void CheckThickness(int64_t value, const char* what);

// bslVert: panes side by side with a vertical bar; bslHorz: panes stacked
// with a horizontal bar.
KIV_ENUM(TBiSplitLayout, bslVert, bslHorz)
KIV_ENUM(TTriSplitLayout, tslLeftTopBottom, tslRightTopBottom, tslLeftRightBottom, tslTopLeftRight)
KIV_ENUM(TMultiSplitLayout, mslVert, mslHorz, mslLeftTopBottom, mslRightTopBottom, mslLeftRightBottom, mslTopLeftRight,
         mslFourWay)

// The columns (or rows) covered by a bar centred on a position: the two edge
// lines are at Min and Max, the interior lies between them.
struct TSplitBand {
  int32_t Min = 0;
  int32_t Max = 0;
  constexpr bool operator==(const TSplitBand&) const = default;
};

TSplitBand SplitBand(int32_t pos, TThickness thickness);
// Whether a mouse coordinate lies on the band; a band whose Max is 0 (not yet
// laid out) reaches to the far side.
bool BetweenMouseLimits(int32_t value, TSplitBand band);

// One direction of a split: its size along that direction and what limits a
// position in it. `limitMin`/`limitMax` of 0 mean no limit.
struct TSplitAxis {
  int32_t extent = 100;
  int32_t frameInset = 1;
  TThickness thickness = 2;
  TPosInt limitMin = 0;
  TPosInt limitMax = 0;
  bool singleBorder = false;
};

// Limits one coordinate: first to the frame and to the limits, then to the
// low and high edges, which win over the limits. The high edge keeps 2 more
// pixels for a single border and 1 more for an odd thickness.
int32_t ClampSplitCoord(int32_t value, const TSplitAxis& axis);
plat::TPoint ClampSplitPoint(plat::TPoint p, const TSplitAxis& horz, const TSplitAxis& vert);

// The position as a percentage of the extent, nearest(100 * pos / extent);
// 0 when the extent is not positive.
TPercent SplitPercent(int32_t pos, int32_t extent);
// The position a percentage asks for: the extent itself for 100, else
// nearest(percent * 0.01 * extent).
int32_t SplitPosFromPercent(TPercent percent, int32_t extent);
// The position that keeps a percentage after a resize:
// nearest(extent * 0.01 * percent).
int32_t ScaledSplitPos(int32_t extent, TPercent percent);

// The Min or Max a split stores when asked for `value` (0 removes the
// limit). A Min not below the extent or above a non-zero Max is ignored, as
// is a Max below Min; a Max beyond the extent becomes the extent. An ignored
// value leaves `current`.
TPosInt SplitMinFor(int64_t value, TPosInt current, TPosInt limitMax, int32_t extent);
TPosInt SplitMaxFor(int64_t value, TPosInt current, TPosInt limitMin, int32_t extent);

// The layouts of the bi, tri and quad splits among the multi split's.
constexpr TMultiSplitLayout ToMultiLayout(TBiSplitLayout layout) { return layout == bslVert ? mslVert : mslHorz; }
constexpr TMultiSplitLayout ToMultiLayout(TTriSplitLayout layout) {
  return static_cast<TMultiSplitLayout>(static_cast<int>(layout) + static_cast<int>(mslLeftTopBottom));
}
// The number of panes a layout shows (2, 3 or 4); they are the first ones.
int SplitPaneCount(TMultiSplitLayout layout);

// The bounds of the panes inside the client rectangle shrunk by
// `frameInset` (`inset`), around the vertical bar's band `x` and the
// horizontal bar's band `y`, in pane order (four-pane layouts clockwise from
// the top left). Panes the layout does not show get (0, 0, 0, 0). Sizes never
// go negative.
std::array<plat::TRect, 4> SplitPaneBounds(TMultiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                           TSplitBand x, TSplitBand y);
std::array<plat::TRect, 2> BiSplitPaneBounds(TBiSplitLayout layout, const plat::TRect& inset, int32_t frameInset,
                                             TSplitBand x, TSplitBand y);

// What the mouse over a split moves: the horizontal position (over the
// vertical bar), the vertical position (over the horizontal bar) or both
// (over a crossing).
enum class TSplitHit { None, MoveH, MoveV, MoveBoth };
// The screen cursor shown over a crossing of two bars; the split module puts
// its four-way cursor in this slot of the screen's cursor table.
constexpr plat::TCursor crSplitFourWay = -18;
TSplitHit SplitHitTest(TMultiSplitLayout layout, int32_t x, int32_t y, TSplitBand bandX, TSplitBand bandY);
// The hit once the locked directions are taken out.
TSplitHit LockSplitHit(TSplitHit hit, bool hLock, bool vLock);
// The cursor shown for a hit: the horizontal-move (-14), vertical-move (-15)
// or four-way cursor, or the split's own cursor.
plat::TCursor SplitHitCursor(TSplitHit hit, plat::TCursor ownCursor);
// The split point a drag to `p` asks for; the direction not moved keeps
// `current`.
plat::TPoint SplitMovePos(TSplitHit hit, plat::TPoint p, plat::TPoint current);

// The split bar's position along its moving direction, in the parent's
// client coordinates: the limits first (`barMin`, and `barMax` unless 0),
// then always inside [clientLow, clientHigh - barSize - 1]; when the parent
// is narrower than the bar, clientLow wins.
int32_t ClampBarPos(int32_t value, TPosInt barMin, TPosInt barMax, int32_t clientLow, int32_t clientHigh,
                    int32_t barSize);
// The Min a split bar stores when asked for `value`: a Min above a non-zero
// Max becomes Max - thickness; never negative.
TPosInt BarMinFor(int64_t value, TPosInt barMax, TThickness thickness);
// The Max a split bar stores when asked for `value`: 0 removes the limit,
// otherwise at least Min + thickness.
TPosInt BarMaxFor(int64_t value, TPosInt barMin, TThickness thickness);
// The bar's position as a percentage of the parent's client extent: 100 once
// the bar reaches the far side, 0 for an empty parent.
TPercent BarPercent(int32_t barPos, int32_t barSize, int32_t clientExtent);
// nearest(clientExtent * percent * 0.01).
int32_t BarPosFromPercent(int32_t clientExtent, TPercent percent);

// The hit a move cursor stands for (the inverse of SplitHitCursor).
TSplitHit SplitCursorHit(plat::TCursor cursor, plat::TCursor ownCursor);
// Whether a split of `layout` takes the arrow key `key` as its own: Left and
// Right move the vertical bar (none in mslHorz), Up and Down the horizontal
// one (none in mslVert); a locked direction takes no keys.
bool SplitWantsKey(TMultiSplitLayout layout, uint16_t key, bool hLock, bool vLock);
// Installs the four-way cursor KIVCRSIZE as screen cursor -18 (once; the
// module's start-up step does it, a split's constructor makes sure).
void InstallSplitCursor();

// ---------------------------------------------------------------------------
// Split containers.

class TCustomSplit;

// The pane that holds the user's controls. Its user events go to the split
// that is its parent, with the pane as Sender.
class TSplitPane : public plat::TWinControl {
  KIV_CLASS(TSplitPane, plat::TWinControl)
public:
  explicit TSplitPane(plat::TComponent* owner);
  // Whether the designer may delete the pane: only while its split allows it.
  bool CanDestroy() const;
  void Click() override;
  void DblClick() override;

protected:
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void Resize() override;
  void CMEnter(plat::TMessage& message);
  void CMExit(plat::TMessage& message);
};

// A pane that scrolls its contents. A scroll message first goes to the
// pane's internal hook (the split's synchroniser), then to the split's
// OnScrollH / OnScrollV, then scrolls.
class TScrollingSplitPane : public plat::TScrollBox {
  KIV_CLASS(TScrollingSplitPane, plat::TScrollBox)
public:
  explicit TScrollingSplitPane(plat::TComponent* owner);
  bool CanDestroy() const;
  void Click() override;
  void DblClick() override;
  plat::TScrollEvent OnHScrollHook() const { return fOnHScrollHook; }
  void SetOnHScrollHook(plat::TScrollEvent value) { fOnHScrollHook = std::move(value); }
  plat::TScrollEvent OnVScrollHook() const { return fOnVScrollHook; }
  void SetOnVScrollHook(plat::TScrollEvent value) { fOnVScrollHook = std::move(value); }

protected:
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void Resize() override;
  void CMEnter(plat::TMessage& message);
  void CMExit(plat::TMessage& message);
  void WMHScroll(plat::TWMScroll& message);
  void WMVScroll(plat::TWMScroll& message);

private:
  void Scroll(plat::TWMScroll& message, bool horizontal);
  plat::TScrollEvent fOnHScrollHook;
  plat::TScrollEvent fOnVScrollHook;
};

class TCustomSplit : public TCustomEdgePanel {
  KIV_CLASS(TCustomSplit, TCustomEdgePanel)
public:
  // `scrolling` chooses TScrollingSplitPane panes instead of TSplitPane.
  explicit TCustomSplit(plat::TComponent* owner, bool scrolling = false);

  // The panel's frame properties; each change recomputes FrameInset.
  void SetBevelInner(plat::TPanelBevel value);
  void SetBevelOuter(plat::TPanelBevel value);
  void SetBevelWidth(int32_t value);
  void SetBorderStyle(plat::TBorderStyle value);
  void SetBorderWidth(int32_t value);
  // The own cursor, shown where no bar is under the mouse (and by every pane).
  plat::TCursor Cursor() const { return fOwnCursor; }
  void SetCursor(plat::TCursor value);
  // The cursor shown now (the own cursor or a move cursor).
  plat::TCursor DisplayedCursor() const { return plat::TControl::Cursor(); }
  int32_t FrameInset() const { return fFrameInset; }
  // The panes' hints in pane order, as a new list; writing gives pane i entry i.
  std::unique_ptr<plat::TStringList> HintList() const;
  void SetHints(const plat::TStrings* value);
  int32_t KeyIncrement() const { return fKeyIncrement; }
  void SetKeyIncrement(int32_t value) { fKeyIncrement = value; }
  bool MoveImmediate() const { return fMoveImmediate; }
  void SetMoveImmediate(bool value) { fMoveImmediate = value; }
  plat::TCursor MoveCursor() const { return fMoveCursor; }
  bool Dragging() const { return fDragging; }
  plat::TBevelStyle SplitBevel() const { return fSplitBevel; }
  void SetSplitBevel(plat::TBevelStyle value);
  plat::TColor SplitColor() const { return fSplitColor; }
  void SetSplitColor(plat::TColor value);
  bool SplitHLock() const { return fSplitHLock; }
  void SetSplitHLock(bool value) { fSplitHLock = value; }
  bool SplitVLock() const { return fSplitVLock; }
  void SetSplitVLock(bool value) { fSplitVLock = value; }
  TPosInt SplitHMax() const { return fSplitHMax; }
  void SetSplitHMax(TPosInt value);
  TPosInt SplitHMin() const { return fSplitHMin; }
  void SetSplitHMin(TPosInt value);
  TPosInt SplitVMax() const { return fSplitVMax; }
  void SetSplitVMax(TPosInt value);
  TPosInt SplitVMin() const { return fSplitVMin; }
  void SetSplitVMin(TPosInt value);
  TPercent SplitHPercent() const { return fSplitHPercent; }
  void SetSplitHPercent(TPercent value);
  TPercent SplitVPercent() const { return fSplitVPercent; }
  void SetSplitVPercent(TPercent value);
  int32_t SplitHPos() const { return fSplitHPos; }
  void SetSplitHPos(int32_t value);
  int32_t SplitVPos() const { return fSplitVPos; }
  void SetSplitVPos(int32_t value);
  bool SplitHScaled() const { return fSplitHScaled; }
  void SetSplitHScaled(bool value) { fSplitHScaled = value; }
  bool SplitVScaled() const { return fSplitVScaled; }
  void SetSplitVScaled(bool value) { fSplitVScaled = value; }
  TThickness Thickness() const { return fThickness; }
  void SetThickness(TThickness value);
  // The bands of the bars (XMouseMin/XMouseMax, YMouseMin/YMouseMax).
  int32_t XMouseMin() const { return fXBand.Min; }
  int32_t XMouseMax() const { return fXBand.Max; }
  int32_t YMouseMin() const { return fYBand.Min; }
  int32_t YMouseMax() const { return fYBand.Max; }
  // Scrolling panes only (published by the "S" classes).
  bool AutoScroll() const { return fAutoScroll; }
  void SetAutoScroll(bool value);
  bool SyncHScroll() const { return fSyncHScroll; }
  void SetSyncHScroll(bool value);
  bool SyncVScroll() const { return fSyncVScroll; }
  void SetSyncVScroll(bool value);

  // Lays the panes out in the inset client rectangle and repaints.
  void ResizePanes();
  // The pane at `index` of the pane list; nullptr outside 0 to count - 1.
  plat::TWinControl* GetPane(int index) const;
  int PaneListCount() const { return static_cast<int>(fPanes.size()); }
  // Swaps two panes (EListError for an index outside the list), then lays out.
  void Exchange(int a, int b);
  // Clockwise: the last pane becomes the first; else the first the last.
  void Rotate(bool clockwise);
  bool BetweenXMouseLimits(int32_t x) const { return BetweenMouseLimits(x, fXBand); }
  bool BetweenYMouseLimits(int32_t y) const { return BetweenMouseLimits(y, fYBand); }
  // Clamps `p` and sets both positions (each raising its event on a change);
  // at design time the designer hears of the change.
  void ApplySplitPos(plat::TPoint p);
  plat::TPoint ClampSplitPoint(plat::TPoint p) const;
  // True while the split frees or replaces its own panes.
  bool AllowsPaneDestruction() const { return fAllowPaneFree || Destroyed(); }
  void SetName(const std::string& newName) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void GetChildren(const plat::TGetChildProc& proc, plat::TComponent* root) override;
  plat::TComponent* GetChildOwner() override { return this; }

  plat::TNotifyEvent OnSplitMoveH() const { return fOnSplitMoveH; }
  void SetOnSplitMoveH(plat::TNotifyEvent value) { fOnSplitMoveH = std::move(value); }
  plat::TNotifyEvent OnSplitMoveV() const { return fOnSplitMoveV; }
  void SetOnSplitMoveV(plat::TNotifyEvent value) { fOnSplitMoveV = std::move(value); }
  plat::TScrollEvent OnScrollH() const { return fOnScrollH; }
  void SetOnScrollH(plat::TScrollEvent value) { fOnScrollH = std::move(value); }
  plat::TScrollEvent OnScrollV() const { return fOnScrollV; }
  void SetOnScrollV(plat::TScrollEvent value) { fOnScrollV = std::move(value); }

protected:
  void Paint() override;
  // The seven operations of a layout family, in slot order.
  virtual void CreatePanes() {}
  virtual void DoDrawDragLines(plat::HDC dc, const plat::TRect& rect, int32_t inset, plat::TPoint p);
  virtual void DoPaintSplitLines(plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                                 plat::TColor second);
  virtual void DoResizePanes(const plat::TRect& rect);
  virtual plat::TCursor GetMoveCursor(int32_t x, int32_t y);
  virtual int GetPaneCount() const { return 0; }
  virtual plat::TPoint GetSplitMovePos(int32_t x, int32_t y);

  // What the families do for the multi layout that is theirs.
  void CreateSplitPanes();
  void DrawDragLinesFor(TMultiSplitLayout layout, plat::HDC dc, const plat::TRect& rect, plat::TPoint p);
  void PaintSplitLinesFor(TMultiSplitLayout layout, plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                          plat::TColor second);
  void ResizePanesFor(TMultiSplitLayout layout, const plat::TRect& rect);
  plat::TCursor MoveCursorFor(TMultiSplitLayout layout, int32_t x, int32_t y) const;
  // The layout keys are judged by (the family's layout).
  virtual TMultiSplitLayout KeyLayout() const { return mslFourWay; }

  void CreateParams(plat::TCreateParams& params) override;
  void Loaded() override;
  void ReadState(plat::TReader& reader) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, plat::TShiftState shift) override;
  void CMWantSpecialKey(plat::TMessage& message);
  void CMDesignHitTest(plat::TMessage& message);
  void WMNCHitTest(plat::TWMNCHitTest& message);
  void WMSetCursor(plat::TWMSetCursor& message);

private:
  friend class TSplitPane;
  friend class TScrollingSplitPane;
  TSplitAxis Axis(bool horizontal) const;
  void UpdateFrameInset();
  void UpdateSplitH(int32_t x);
  void UpdateSplitV(int32_t y);
  plat::TCursor LockedCursor(plat::TCursor cursor) const;
  void DrawDragFeedback(plat::TPoint p);
  void DrawDragLinesAt(plat::HDC dc, plat::TPoint p);
  void EraseDragFeedback();
  void DesignModified();
  plat::TWinControl* NewPane();
  void NamePanes();
  void ApplyScrollHooks();
  void SyncScrollH(plat::TObject* sender, plat::TScrollCode code, int32_t& pos);
  void SyncScrollV(plat::TObject* sender, plat::TScrollCode code, int32_t& pos);
  void SyncScroll(plat::TObject* sender, plat::TScrollCode code, int32_t pos, bool horizontal);

  bool fScrolling = false;
  int32_t fFrameInset = 1;
  plat::TCursor fOwnCursor = plat::crDefault;
  bool fPainting = false;
  bool fFirstDraw = true;
  plat::TPoint fLastHitPoint;
  int32_t fKeyIncrement = 10;
  plat::TPoint fLastDragPoint;
  plat::TCursor fMoveCursor = plat::crDefault;
  bool fMoveImmediate = false;
  bool fDragging = false;
  plat::TScrollEvent fOnScrollH;
  plat::TScrollEvent fOnScrollV;
  plat::TNotifyEvent fOnSplitMoveH;
  plat::TNotifyEvent fOnSplitMoveV;
  std::vector<plat::TWinControl*> fPanes;
  plat::TBevelStyle fSplitBevel = plat::bsRaised;
  plat::TColor fSplitColor = plat::clBtnFace;
  bool fSplitHLock = false;
  TPosInt fSplitHMax = 0;
  TPosInt fSplitHMin = 0;
  TSplitBand fXBand;
  TPercent fSplitHPercent = 50;
  int32_t fSplitHPos = 50;
  bool fSplitHScaled = false;
  TThickness fThickness = 2;
  bool fSplitVLock = false;
  TPosInt fSplitVMax = 0;
  TPosInt fSplitVMin = 0;
  TSplitBand fYBand;
  TPercent fSplitVPercent = 50;
  int32_t fSplitVPos = 50;
  bool fSplitVScaled = false;
  bool fAutoScroll = true;
  bool fSyncGuard = false;
  bool fSyncHScroll = false;
  bool fSyncVScroll = false;
  bool fAllowPaneFree = false;
};

// Declares a family's plain class (TSplitPane panes, GetSplitPane) and its
// "S" class (TScrollingSplitPane panes, GetScrollPane).
#define KIV_SPLIT_LEAVES(Plain, Scrolling, Family)                                                     \
  class Plain : public Family {                                                                        \
    KIV_CLASS(Plain, Family)                                                                           \
  public:                                                                                              \
    explicit Plain(plat::TComponent* owner) : Family(owner, false) { CreatePanes(); }                  \
    TSplitPane* GetSplitPane(int index) const { return plat::ObjectCast<TSplitPane>(GetPane(index)); } \
  };                                                                                                   \
  class Scrolling : public Family {                                                                    \
    KIV_CLASS(Scrolling, Family)                                                                       \
  public:                                                                                              \
    explicit Scrolling(plat::TComponent* owner) : Family(owner, true) { CreatePanes(); }               \
    TScrollingSplitPane* GetScrollPane(int index) const {                                              \
      return plat::ObjectCast<TScrollingSplitPane>(GetPane(index));                                    \
    }                                                                                                  \
  };

class TCustomBiSplit : public TCustomSplit {
  KIV_CLASS(TCustomBiSplit, TCustomSplit)
public:
  explicit TCustomBiSplit(plat::TComponent* owner, bool scrolling = false) : TCustomSplit(owner, scrolling) {}
  TBiSplitLayout Layout() const { return fLayout; }
  void SetLayout(TBiSplitLayout value);

protected:
  void CreatePanes() override { CreateSplitPanes(); }
  void DoDrawDragLines(plat::HDC dc, const plat::TRect& rect, int32_t inset, plat::TPoint p) override;
  void DoPaintSplitLines(plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                         plat::TColor second) override;
  void DoResizePanes(const plat::TRect& rect) override { ResizePanesFor(ToMultiLayout(fLayout), rect); }
  plat::TCursor GetMoveCursor(int32_t x, int32_t y) override { return MoveCursorFor(ToMultiLayout(fLayout), x, y); }
  int GetPaneCount() const override { return 2; }
  TMultiSplitLayout KeyLayout() const override { return ToMultiLayout(fLayout); }

private:
  TBiSplitLayout fLayout = bslVert;
};
KIV_SPLIT_LEAVES(TBiSplit, TSBiSplit, TCustomBiSplit)

class TCustomTriSplit : public TCustomSplit {
  KIV_CLASS(TCustomTriSplit, TCustomSplit)
public:
  explicit TCustomTriSplit(plat::TComponent* owner, bool scrolling = false) : TCustomSplit(owner, scrolling) {}
  TTriSplitLayout Layout() const { return fLayout; }
  void SetLayout(TTriSplitLayout value);

protected:
  void CreatePanes() override { CreateSplitPanes(); }
  void DoDrawDragLines(plat::HDC dc, const plat::TRect& rect, int32_t, plat::TPoint p) override {
    DrawDragLinesFor(ToMultiLayout(fLayout), dc, rect, p);
  }
  void DoPaintSplitLines(plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                         plat::TColor second) override {
    PaintSplitLinesFor(ToMultiLayout(fLayout), canvas, rect, first, second);
  }
  void DoResizePanes(const plat::TRect& rect) override { ResizePanesFor(ToMultiLayout(fLayout), rect); }
  plat::TCursor GetMoveCursor(int32_t x, int32_t y) override { return MoveCursorFor(ToMultiLayout(fLayout), x, y); }
  int GetPaneCount() const override { return 3; }
  TMultiSplitLayout KeyLayout() const override { return ToMultiLayout(fLayout); }

private:
  TTriSplitLayout fLayout = tslLeftTopBottom;
};
KIV_SPLIT_LEAVES(TTriSplit, TSTriSplit, TCustomTriSplit)

class TCustomQuadSplit : public TCustomSplit {
  KIV_CLASS(TCustomQuadSplit, TCustomSplit)
public:
  explicit TCustomQuadSplit(plat::TComponent* owner, bool scrolling = false) : TCustomSplit(owner, scrolling) {}

protected:
  void CreatePanes() override { CreateSplitPanes(); }
  void DoDrawDragLines(plat::HDC dc, const plat::TRect& rect, int32_t, plat::TPoint p) override {
    DrawDragLinesFor(mslFourWay, dc, rect, p);
  }
  void DoPaintSplitLines(plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                         plat::TColor second) override {
    PaintSplitLinesFor(mslFourWay, canvas, rect, first, second);
  }
  void DoResizePanes(const plat::TRect& rect) override { ResizePanesFor(mslFourWay, rect); }
  plat::TCursor GetMoveCursor(int32_t x, int32_t y) override { return MoveCursorFor(mslFourWay, x, y); }
  int GetPaneCount() const override { return 4; }
};
KIV_SPLIT_LEAVES(TQuadSplit, TSQuadSplit, TCustomQuadSplit)

class TCustomMultiSplit : public TCustomSplit {
  KIV_CLASS(TCustomMultiSplit, TCustomSplit)
public:
  explicit TCustomMultiSplit(plat::TComponent* owner, bool scrolling = false) : TCustomSplit(owner, scrolling) {}
  TMultiSplitLayout Layout() const { return fLayout; }
  void SetLayout(TMultiSplitLayout value);

protected:
  void CreatePanes() override { CreateSplitPanes(); }
  void DoDrawDragLines(plat::HDC dc, const plat::TRect& rect, int32_t, plat::TPoint p) override {
    DrawDragLinesFor(fLayout, dc, rect, p);
  }
  void DoPaintSplitLines(plat::TCanvas* canvas, const plat::TRect& rect, plat::TColor first,
                         plat::TColor second) override {
    PaintSplitLinesFor(fLayout, canvas, rect, first, second);
  }
  void DoResizePanes(const plat::TRect& rect) override { ResizePanesFor(fLayout, rect); }
  plat::TCursor GetMoveCursor(int32_t x, int32_t y) override { return MoveCursorFor(fLayout, x, y); }
  int GetPaneCount() const override { return 4; }
  TMultiSplitLayout KeyLayout() const override { return fLayout; }

private:
  TMultiSplitLayout fLayout = mslFourWay;
};
KIV_SPLIT_LEAVES(TMultiSplit, TSMultiSplit, TCustomMultiSplit)
#undef KIV_SPLIT_LEAVES

// ---------------------------------------------------------------------------
// Split bar.

// A bar between two sibling windows: WindowA before it (aligned left or
// top), WindowB filling the rest. Dragging it or pressing the arrow keys
// resizes WindowA.
class TCustomSplitBar : public TCustomEdgePanel {
  KIV_CLASS(TCustomSplitBar, TCustomEdgePanel)
public:
  explicit TCustomSplitBar(plat::TComponent* owner);

  plat::TCursor Cursor() const { return fOwnCursor; }
  void SetCursor(plat::TCursor value);
  plat::TCursor DisplayedCursor() const { return plat::TControl::Cursor(); }
  TPosInt KeyIncrement() const { return fKeyIncrement; }
  void SetKeyIncrement(TPosInt value);
  TBiSplitLayout Layout() const { return fLayout; }
  void SetLayout(TBiSplitLayout value);
  bool MoveImmediate() const { return fMoveImmediate; }
  void SetMoveImmediate(bool value) { fMoveImmediate = value; }
  TPosInt Max() const { return fMax; }
  void SetMax(TPosInt value);
  TPosInt Min() const { return fMin; }
  void SetMin(TPosInt value);
  TPercent Percent() const { return fPercent; }
  void SetPercent(TPercent value);
  // The bar's left (vertical bar) or top (horizontal bar), never below 0.
  TPosInt Pos() const;
  void SetPos(TPosInt value);
  TThickness Thickness() const { return fThickness; }
  void SetThickness(TThickness value);
  plat::TWinControl* WindowA() const { return fWindowA; }
  void SetWindowA(plat::TWinControl* value);
  plat::TWinControl* WindowB() const { return fWindowB; }
  void SetWindowB(plat::TWinControl* value);
  bool Dragging() const { return fDragging; }

  bool CanMove() const;
  void ArrangeWindows();
  // Clamps `p` (parent client coordinates) along the bar's direction.
  plat::TPoint ClampBarPos(plat::TPoint p) const;
  void MoveBarTo(plat::TPoint p);
  // The parent's client rectangle, inside the frame of a TPanel parent.
  virtual plat::TRect GetParentClientRect() const;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  plat::TNotifyEvent OnSplitMove() const { return fOnSplitMove; }
  void SetOnSplitMove(plat::TNotifyEvent value) { fOnSplitMove = std::move(value); }

protected:
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(plat::TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void KeyDown(uint16_t& key, plat::TShiftState shift) override;
  void CMWantSpecialKey(plat::TMessage& message);

private:
  plat::TPoint ParentPoint(int32_t x, int32_t y) const;
  void DrawFeedback(plat::TPoint p);
  void UpdatePercent();
  void UpdateCursor();

  plat::TCursor fOwnCursor = plat::crDefault;
  bool fPainting = false;
  bool fFirstDraw = true;
  TPosInt fKeyIncrement = 10;
  plat::TPoint fLastDragPoint;
  TBiSplitLayout fLayout = bslVert;
  bool fMoveImmediate = false;
  bool fDragging = false;
  TPosInt fMax = 0;
  TPosInt fMin = 0;
  plat::TNotifyEvent fOnSplitMove;
  TPercent fPercent = 0;
  TThickness fThickness = 4;
  plat::TWinControl* fWindowA = nullptr;
  plat::TWinControl* fWindowB = nullptr;
};

class TSplitBar : public TCustomSplitBar {
  KIV_CLASS(TSplitBar, TCustomSplitBar)
public:
  explicit TSplitBar(plat::TComponent* owner) : TCustomSplitBar(owner) {}
};

}  // namespace kiv
