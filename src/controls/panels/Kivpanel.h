// Edge, speed and drag panels and the hint bar.
//
// Design note
// -----------
// TCustomEdgePanel is a platform panel whose bevels run along any subset of
// its four edges; with all four it paints exactly as the platform panel. It
// is the base of the split containers and of the data package's navigation
// panel, so its contract for descendants is kept stable: construction leaves
// an empty caption, Paint draws the frame and the caption, SetBevelEdges
// stores and invalidates.
//
// TCustomSpeedPanel arranges its children in a grid of equal cells and sizes
// itself to the grid. The arithmetic is in plain functions of integers
// (SpeedPanelGrid, SpeedPanelCells, SpeedPanelExtent) that the panel calls
// and the tests check without windows. The aligning and reordering flags keep
// the panel's own re-insertions and bounds changes from arranging again; both
// are cleared on every way out.
//
// TCustomDragPanel is moved and resized by the user through the window
// manager's move and size loops. DragPanelHitTest filters the frame zones the
// panel offers, DragPanelClampMove keeps a proposed position within the move
// limits. The moving and sizing flags live exactly as long as a loop that
// runs (from WM_ENTERSIZEMOVE to WM_EXITSIZEMOVE); OnMove and OnSize fire
// once, at the end of a loop that moved or sized the panel.
//
// THintBar is a status bar that shows the application's hint, or the hint of
// the focused control. It hooks the application's hint chain and the screen's
// active-control chain, so any number of bars can come and go in any order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Kivutilg.h"
#include "platform/core/Event.h"
#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Geometry.h"
#include "platform/stdctrls/ComCtrls.h"
#include "platform/stdctrls/ExtCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageRecords.h"

namespace kiv {

// A count or size that is never negative (0 to 2147483647).
using TPosInt = int32_t;
// Raises ERangeError naming `what` when `value` is negative.
void CheckPosInt(int64_t value, const char* what);

KIV_ENUM(TSizeMoveOption, smMove, smMoveInParent, smSizeLeft, smSizeRight, smSizeTop, smSizeBottom)
using TSizeMoveOptions = plat::TSet<TSizeMoveOption>;

// ---------------------------------------------------------------------------
// Grid arithmetic of the speed panel.

// Fits `count` cells into a grid whose one dimension is proposed in
// `dimension`: returns the other dimension and may change `dimension`. With
// `grow` a grid that does not come out even takes one line less and widens
// the lines so that every cell still has a place.
int32_t SpeedPanelGrid(int32_t count, int32_t& dimension, bool grow);

struct TSpeedPanelLayout {
  int32_t Cols = 0;  // cells per row (a value below 1 counts as 1)
  int32_t CellWidth = 24;
  int32_t CellHeight = 24;
  int32_t MarginCol = 0;
  int32_t MarginRow = 0;
  int32_t OriginX = 0;  // top-left of the first cell
  int32_t OriginY = 0;
};
// The top-left corner of each child's cell, in order. A child that is not
// visible while `visibleOnly` shares the cell of the next child.
std::vector<plat::TPoint> SpeedPanelCells(const TSpeedPanelLayout& layout, const std::vector<bool>& visible,
                                          bool visibleOnly);
// The panel's size for `rows` rows of the layout's columns, with `frame` =
// bevels and border plus the margins on each side (X: horizontal, Y:
// vertical). Saturates at the 32-bit range.
plat::TPoint SpeedPanelExtent(const TSpeedPanelLayout& layout, int32_t rows, plat::TPoint frame);

// ---------------------------------------------------------------------------
// Hit test and move limits of the drag panel.

// The zone the drag panel reports for the platform's hit-test result `hit`.
plat::LRESULT DragPanelHitTest(plat::LRESULT hit, plat::TAlign align, TSizeMoveOptions options, bool locked);

struct TDragMoveLimits {
  int32_t MinLeft = 0;
  int32_t MinTop = 0;
  int32_t MaxLeft = 0;  // 0: no limit
  int32_t MaxTop = 0;   // 0: no limit
  bool InParent = false;
  int32_t ParentWidth = 0;  // the parent's client size, for InParent
  int32_t ParentHeight = 0;
};
// A proposed top-left corner of a panel of `width` x `height` moved within the limits.
plat::TPoint DragPanelClampMove(plat::TPoint proposed, int32_t width, int32_t height, const TDragMoveLimits& limits);

// ---------------------------------------------------------------------------
// Edge panel.

class TCustomEdgePanel : public plat::TCustomPanel {
  KIV_CLASS(TCustomEdgePanel, plat::TCustomPanel)
public:
  explicit TCustomEdgePanel(plat::TComponent* owner);

  TBevelEdges BevelEdges() const { return fBevelEdges; }
  void SetBevelEdges(TBevelEdges value);

protected:
  void Paint() override;

private:
  TBevelEdges fBevelEdges{beLeft, beTop, beRight, beBottom};
};

class TEdgePanel : public TCustomEdgePanel {
  KIV_CLASS(TEdgePanel, TCustomEdgePanel)
public:
  explicit TEdgePanel(plat::TComponent* owner) : TCustomEdgePanel(owner) {}
};

// ---------------------------------------------------------------------------
// Speed panel.

class TCustomSpeedPanel : public TCustomEdgePanel {
  KIV_CLASS(TCustomSpeedPanel, TCustomEdgePanel)
public:
  explicit TCustomSpeedPanel(plat::TComponent* owner);

  // Applies the alignment, then arranges.
  plat::TAlign Align() const { return plat::TCustomPanel::Align(); }
  void SetAlign(plat::TAlign value);
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool value);
  TPosInt CtrlCols() const { return fCtrlCols; }
  void SetCtrlCols(TPosInt value);
  TPosInt CtrlHeight() const { return fCtrlHeight; }
  void SetCtrlHeight(TPosInt value);
  TPosInt CtrlRows() const { return fCtrlRows; }
  void SetCtrlRows(TPosInt value);
  TPosInt CtrlWidth() const { return fCtrlWidth; }
  void SetCtrlWidth(TPosInt value);
  bool InsertCols() const { return fInsertCols; }
  void SetInsertCols(bool value);
  int32_t MarginCol() const { return fMarginCol; }
  void SetMarginCol(int32_t value);
  int32_t MarginH() const { return fMarginH; }
  void SetMarginH(int32_t value);
  int32_t MarginRow() const { return fMarginRow; }
  void SetMarginRow(int32_t value);
  int32_t MarginV() const { return fMarginV; }
  void SetMarginV(int32_t value);
  bool SizeVisibleOnly() const { return fSizeVisibleOnly; }
  void SetSizeVisibleOnly(bool value);
  bool Sorted() const { return fSorted; }
  void SetSorted(bool value);

  // Arranges the children in the grid and sizes the panel to it (nothing
  // while loading, without AutoSize or without children).
  virtual void AlignControlRows();
  // Re-inserts the children in the order of their position (rows from the
  // top, left to right). Raises "List Invalid" when the sorted list does not
  // hold every child.
  void SortControls();

protected:
  void AlignControls(plat::TControl* control, plat::TRect& rect) override;
  // The order SortControls re-inserts `children` (given in the panel's order) in.
  virtual std::vector<plat::TControl*> SortedOrder(const std::vector<plat::TControl*>& children) const;

private:
  template <class T>
  void Store(T& field, T value);
  int32_t FrameWidth() const;

  bool fAligning = false;
  bool fAutoSize = false;
  TPosInt fCtrlCols = 0;
  TPosInt fCtrlHeight = 24;
  TPosInt fCtrlRows = 1;
  TPosInt fCtrlWidth = 24;
  bool fInsertCols = false;
  int32_t fMarginCol = 0;
  int32_t fMarginH = 5;
  int32_t fMarginRow = 0;
  int32_t fMarginV = 5;
  bool fReordering = false;
  bool fSizeVisibleOnly = false;
  bool fSorted = true;
};

class TSpeedPanel : public TCustomSpeedPanel {
  KIV_CLASS(TSpeedPanel, TCustomSpeedPanel)
public:
  explicit TSpeedPanel(plat::TComponent* owner) : TCustomSpeedPanel(owner) {}
};

// ---------------------------------------------------------------------------
// Drag panel.

class TCustomDragPanel : public TEdgePanel {
  KIV_CLASS(TCustomDragPanel, TEdgePanel)
public:
  explicit TCustomDragPanel(plat::TComponent* owner);

  bool MSLocked() const { return fMSLocked; }
  void SetMSLocked(bool value) { fMSLocked = value; }
  int32_t MoveMaxLeft() const { return fMoveMaxLeft; }
  void SetMoveMaxLeft(int32_t value);
  int32_t MoveMaxTop() const { return fMoveMaxTop; }
  void SetMoveMaxTop(int32_t value);
  int32_t MoveMinLeft() const { return fMoveMinLeft; }
  void SetMoveMinLeft(int32_t value);
  int32_t MoveMinTop() const { return fMoveMinTop; }
  void SetMoveMinTop(int32_t value);
  TSizeMoveOptions Options() const { return fOptions; }
  void SetOptions(TSizeMoveOptions value);
  int32_t SizeMaxHeight() const { return fSizeMaxHeight; }
  void SetSizeMaxHeight(int32_t value);
  int32_t SizeMaxWidth() const { return fSizeMaxWidth; }
  void SetSizeMaxWidth(int32_t value);
  int32_t SizeMinHeight() const { return fSizeMinHeight; }
  void SetSizeMinHeight(int32_t value);
  int32_t SizeMinWidth() const { return fSizeMinWidth; }
  void SetSizeMinWidth(int32_t value);
  // A user move or resize is under way.
  bool Moving() const { return fMoving; }
  bool Sizing() const { return fSizing; }

  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  plat::TNotifyEvent OnMove() const { return fOnMove; }
  void SetOnMove(plat::TNotifyEvent value) { fOnMove = std::move(value); }
  plat::TNotifyEvent OnSize() const { return fOnSize; }
  void SetOnSize(plat::TNotifyEvent value) { fOnSize = std::move(value); }

protected:
  void CreateParams(plat::TCreateParams& params) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) override;
  void WMNCHitTest(plat::TWMNCHitTest& message);
  void WMGetMinMaxInfo(plat::TWMGetMinMaxInfo& message);
  void WMWindowPosChanging(plat::TWMWindowPosChanging& message);
  void WMEnterSizeMove(plat::TMessage& message);
  void WMExitSizeMove(plat::TMessage& message);

private:
  // Widens every limit so that the current bounds satisfy it.
  void WidenLimits();
  bool KeepsLimits() const;
  TDragMoveLimits MoveLimits() const;

  bool fMSLocked = false;
  int32_t fMoveMaxLeft = 0;
  int32_t fMoveMaxTop = 0;
  int32_t fMoveMinLeft = 0;
  int32_t fMoveMinTop = 0;
  plat::TNotifyEvent fOnMove;
  plat::TNotifyEvent fOnSize;
  TSizeMoveOptions fOptions{smMove, smMoveInParent, smSizeLeft, smSizeRight, smSizeTop, smSizeBottom};
  int32_t fSizeMaxHeight = 0;
  int32_t fSizeMaxWidth = 0;
  int32_t fSizeMinHeight = 30;
  int32_t fSizeMinWidth = 30;
  bool fMoving = false;
  bool fSizing = false;
  // The panel asked for a move loop (its own press); a loop started any other way sizes.
  bool fMoveRequested = false;
  plat::TRect fLoopStart;  // bounds when the loop began
};

class TDragPanel : public TCustomDragPanel {
  KIV_CLASS(TDragPanel, TCustomDragPanel)
public:
  explicit TDragPanel(plat::TComponent* owner) : TCustomDragPanel(owner) {}
};

// ---------------------------------------------------------------------------
// Hint bar.

class THintBar : public plat::TStatusBar {
  KIV_CLASS(THintBar, plat::TStatusBar)
public:
  explicit THintBar(plat::TComponent* owner);
  ~THintBar() override;
  void BeforeDestruction() override;

  const std::string& HintPrefix() const { return fHintPrefix; }
  void SetHintPrefix(const std::string& value);
  const std::string& HintSuffix() const { return fHintSuffix; }
  void SetHintSuffix(const std::string& value);
  bool ShowActiveControl() const { return fShowActiveControl; }
  void SetShowActiveControl(bool value);
  bool ShowEmpty() const { return fShowEmpty; }
  void SetShowEmpty(bool value);
  // The hint the bar shows (without prefix and suffix).
  const std::string& HintText() const { return fHintText; }

  plat::TNotifyEvent OnActiveControlChange() const { return fOnActiveControlChange; }
  void SetOnActiveControlChange(plat::TNotifyEvent value) { fOnActiveControlChange = std::move(value); }
  plat::TNotifyEvent OnHint() const { return fOnHint; }
  void SetOnHint(plat::TNotifyEvent value) { fOnHint = std::move(value); }

protected:
  void CMEnabledChanged(plat::TMessage& message);

private:
  void UpdateText();
  void ApplicationHint(plat::TObject* sender);
  void ActiveControlChanged(plat::TObject* sender);
  void Unhook();

  std::string fHintText;
  std::string fHintPrefix;
  std::string fHintSuffix;
  plat::TNotifyEvent fOnActiveControlChange;
  plat::TNotifyEvent fOnHint;
  bool fShowActiveControl = false;
  bool fShowEmpty = false;
  int fHintHook = 0;
  int fActiveControlHook = 0;
};

}  // namespace kiv
