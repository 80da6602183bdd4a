// TCustomSplit: positions, limits, panes, streaming, mouse, keys and design
// time (see the design note of Kivsplit.h). Painting and drag feedback live
// in KivsplitPaint.cpp, the panes and the families in KivsplitPanes.cpp.
#include <algorithm>
#include <string>

#include "controls/panels/Kivsplit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowStyles.h"

namespace kiv {

using plat::TPoint;
using plat::TRect;

namespace {

// The initial bounds of the panes (replaced by the first layout).
TRect InitialPaneBounds(int count, int index) {
  using plat::Bounds;
  static const TRect kTwo[] = {Bounds(2, 2, 45, 95), Bounds(52, 2, 45, 95)};
  static const TRect kThree[] = {Bounds(2, 2, 45, 95), Bounds(52, 2, 45, 45), Bounds(52, 52, 45, 45)};
  static const TRect kFour[] = {Bounds(2, 2, 45, 45), Bounds(52, 2, 45, 45), Bounds(52, 52, 45, 45),
                                Bounds(2, 52, 45, 45)};
  // Any count other than 2 or 3 uses the four rectangles; index % 4 keeps the lookup inside the
  // array.
  if (count == 2) return kTwo[index];
  if (count == 3) return kThree[index];
  return kFour[index % 4];
}

// For example, a split named Split1 gets panes Split1Pane0, Split1Pane1 and so on.
std::string PaneName(const std::string& splitName, size_t index) { return splitName + "Pane" + std::to_string(index); }

}  // namespace

TCustomSplit::TCustomSplit(plat::TComponent* owner, bool scrolling) : TCustomEdgePanel(owner), fScrolling(scrolling) {
  // Only the panes take dropped controls; the split itself has no click
  // events and no caption.
  fControlStyle.Exclude(plat::csAcceptsControls);
  fControlStyle.Exclude(plat::csClickEvents);
  fControlStyle.Exclude(plat::csSetCaption);
  // Capturing the mouse lets a drag that begins on a bar keep getting moves outside the split.
  fControlStyle.Include(plat::csCaptureMouse);
  SetBounds(Left(), Top(), 100, 100);
  // The inset is computed after the 100 by 100 size is set, so the first clamp of the positions
  // uses that size.
  UpdateFrameInset();
  InstallSplitCursor();
}

// -- Frame and positions ------------------------------------------------------

void TCustomSplit::SetBevelInner(plat::TPanelBevel value) {
  TCustomEdgePanel::SetBevelInner(value);
  // Every frame setter below recomputes the inset, because the inset limits the bars and the pane
  // rectangles.
  UpdateFrameInset();
}

void TCustomSplit::SetBevelOuter(plat::TPanelBevel value) {
  TCustomEdgePanel::SetBevelOuter(value);
  UpdateFrameInset();
}

void TCustomSplit::SetBevelWidth(int32_t value) {
  TCustomEdgePanel::SetBevelWidth(value);
  UpdateFrameInset();
}

void TCustomSplit::SetBorderStyle(plat::TBorderStyle value) {
  TCustomEdgePanel::SetBorderStyle(value);
  UpdateFrameInset();
}

void TCustomSplit::SetBorderWidth(int32_t value) {
  TCustomEdgePanel::SetBorderWidth(value);
  UpdateFrameInset();
}

void TCustomSplit::UpdateFrameInset() {
  // For example, BorderWidth 2 with both bevels on and BevelWidth 1 gives 4.
  fFrameInset = BorderWidth() + (BevelOuter() != plat::bvNone ? BevelWidth() : 0) +
                (BevelInner() != plat::bvNone ? BevelWidth() : 0);
  // Re-applying both positions clamps them to the new inset and re-lays out the panes.
  UpdateSplitH(fSplitHPos);
  UpdateSplitV(fSplitVPos);
}

TSplitAxis TCustomSplit::Axis(bool horizontal) const {
  // Axis gathers one direction's size, frame, thickness, limits and border kind for the shared
  // clamp and layout helpers.
  TSplitAxis axis;
  axis.extent = horizontal ? Width() : Height();
  axis.frameInset = fFrameInset;
  axis.thickness = fThickness;
  axis.limitMin = horizontal ? fSplitHMin : fSplitVMin;
  axis.limitMax = horizontal ? fSplitHMax : fSplitVMax;
  axis.singleBorder = BorderStyle() == plat::bsSingle;
  return axis;
}

TPoint TCustomSplit::ClampSplitPoint(TPoint p) const { return kiv::ClampSplitPoint(p, Axis(true), Axis(false)); }

void TCustomSplit::UpdateSplitH(int32_t x) {
  // The position, its percentage and the band the bar covers are kept in step here; every path
  // that moves a bar goes through UpdateSplitH or UpdateSplitV.
  fSplitHPos = ClampSplitCoord(x, Axis(true));
  fSplitHPercent = SplitPercent(fSplitHPos, Width());
  fXBand = SplitBand(fSplitHPos, fThickness);
  // While loading the panes are not laid out; Loaded does that once.
  if (!Loading()) ResizePanes();
}

void TCustomSplit::UpdateSplitV(int32_t y) {
  fSplitVPos = ClampSplitCoord(y, Axis(false));
  fSplitVPercent = SplitPercent(fSplitVPos, Height());
  fYBand = SplitBand(fSplitVPos, fThickness);
  if (!Loading()) ResizePanes();
}

// A different value raises the event even when the clamp keeps the position:
// callers have always been told of every request that differed.
void TCustomSplit::SetSplitHPos(int32_t value) {
  if (value == fSplitHPos) return;
  UpdateSplitH(value);
  if (fOnSplitMoveH) fOnSplitMoveH(this);
}

void TCustomSplit::SetSplitVPos(int32_t value) {
  if (value == fSplitVPos) return;
  UpdateSplitV(value);
  if (fOnSplitMoveV) fOnSplitMoveV(this);
}

void TCustomSplit::SetSplitHPercent(TPercent value) {
  CheckPercent(value, "SplitHPercent");
  // The percentage is turned into a pixel position against the whole width, and the clamp in
  // UpdateSplitH still applies.
  SetSplitHPos(SplitPosFromPercent(value, Width()));
}

void TCustomSplit::SetSplitVPercent(TPercent value) {
  CheckPercent(value, "SplitVPercent");
  SetSplitVPos(SplitPosFromPercent(value, Height()));
}

void TCustomSplit::SetThickness(TThickness value) {
  CheckThickness(value, "Thickness");
  if (value == fThickness) return;
  fThickness = value;
  // The bands depend on the thickness, so both bars are recomputed and the panes laid out again.
  UpdateSplitH(fSplitHPos);
  UpdateSplitV(fSplitVPos);
  Invalidate();
}

void TCustomSplit::SetSplitHMin(TPosInt value) {
  fSplitHMin = SplitMinFor(value, fSplitHMin, fSplitHMax, Width());
  // A zero minimum never moves the bar; otherwise a bar left of the new minimum is pushed to it,
  // raising OnSplitMoveH.
  if (fSplitHMin != 0 && fSplitHPos < fSplitHMin) SetSplitHPos(fSplitHMin);
}

void TCustomSplit::SetSplitHMax(TPosInt value) {
  fSplitHMax = SplitMaxFor(value, fSplitHMax, fSplitHMin, Width());
  // A zero maximum skips the check.
  if (fSplitHMax != 0 && fSplitHPos > fSplitHMax) SetSplitHPos(value);
}

void TCustomSplit::SetSplitVMin(TPosInt value) {
  fSplitVMin = SplitMinFor(value, fSplitVMin, fSplitVMax, Height());
  if (fSplitVMin != 0 && fSplitVPos < fSplitVMin) SetSplitVPos(fSplitVMin);
}

void TCustomSplit::SetSplitVMax(TPosInt value) {
  fSplitVMax = SplitMaxFor(value, fSplitVMax, fSplitVMin, Height());
  if (fSplitVMax != 0 && fSplitVPos > fSplitVMax) SetSplitVPos(value);
}

void TCustomSplit::ApplySplitPos(TPoint p) {
  // Both coordinates are clamped together before either setter runs.
  const TPoint c = ClampSplitPoint(p);
  plat::TObjectGuard guard(this);
  // The setters raise user events that may free the split, so the guard is checked after each one.
  SetSplitHPos(c.X);
  if (guard.Destroyed()) return;
  SetSplitVPos(c.Y);
  if (guard.Destroyed()) return;
  DesignModified();
}

void TCustomSplit::DesignModified() {
  // Outside design time nothing is marked.
  if (!Designing()) return;
  plat::TCustomForm* form = plat::GetParentForm(this);
  if (form != nullptr && form->Designer() != nullptr) form->Designer()->Modified();
}

void TCustomSplit::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  const bool sized = width != Width() || height != Height();
  TCustomEdgePanel::SetBounds(left, top, width, height);
  // Only a real change of size re-positions the bars, and not while loading, where the streamed
  // positions are kept.
  if (!sized || Loading()) return;
  // A scaled axis recomputes its position from the stored percentage; otherwise the pixel position
  // is kept and only clamped again.
  const int32_t x = fSplitHScaled ? ScaledSplitPos(Width(), fSplitHPercent) : fSplitHPos;
  const int32_t y = fSplitVScaled ? ScaledSplitPos(Height(), fSplitVPercent) : fSplitVPos;
  plat::TObjectGuard guard(this);
  ApplySplitPos({x, y});
  if (guard.Destroyed()) return;
  // The percentages and bands follow the new size even where the positions stayed.
  UpdateSplitH(fSplitHPos);
  UpdateSplitV(fSplitVPos);
}

void TCustomSplit::SetSplitBevel(plat::TBevelStyle value) {
  if (value == fSplitBevel) return;
  fSplitBevel = value;
  Invalidate();
}

void TCustomSplit::SetSplitColor(plat::TColor value) {
  if (value == fSplitColor) return;
  fSplitColor = value;
  Invalidate();
}

void TCustomSplit::SetCursor(plat::TCursor value) {
  // fOwnCursor is the cursor shown off the bars; the move-cursor logic compares against it to tell
  // whether a point is on a bar.
  fOwnCursor = value;
  plat::TControl::SetCursor(value);
  if (Loading()) return;
  // While loading, the panes get their cursors from the stream instead.
  for (plat::TWinControl* pane : fPanes)
    if (pane != nullptr) pane->SetCursor(value);
}

std::unique_ptr<plat::TStringList> TCustomSplit::HintList() const {
  // The list has one entry per pane slot, with an empty string for a null slot, and the caller
  // owns it.
  auto list = std::make_unique<plat::TStringList>();
  for (plat::TWinControl* pane : fPanes) list->Add(pane != nullptr ? pane->Hint() : std::string());
  return list;
}

void TCustomSplit::SetHints(const plat::TStrings* value) {
  // A null list or a short one clears the hints of the panes it does not reach.
  const int count = value != nullptr ? value->Count() : 0;
  for (size_t i = 0; i < fPanes.size(); ++i)
    if (fPanes[i] != nullptr)
      fPanes[i]->SetHint(static_cast<int>(i) < count ? value->Strings(static_cast<int>(i)) : std::string());
}

// -- Panes --------------------------------------------------------------------

plat::TWinControl* TCustomSplit::NewPane() {
  plat::TWinControl* pane;
  // The pane class is fixed by the scrolling flag given to the constructor.
  if (fScrolling) {
    auto* scrolling = new TScrollingSplitPane(this);
    scrolling->SetAutoScroll(fAutoScroll);
    pane = scrolling;
  } else {
    pane = new TSplitPane(this);
  }
  pane->SetCursor(fOwnCursor);
  return pane;
}

void TCustomSplit::CreateSplitPanes() {
  const int count = GetPaneCount();
  for (int i = 0; i < count; ++i) {
    plat::TWinControl* pane = NewPane();
    // The bounds are set before SetParent; ResizePanes at the end replaces them with the real
    // layout.
    pane->SetBoundsRect(InitialPaneBounds(count, i));
    fPanes.push_back(pane);
    pane->SetParent(this);
  }
  // An unnamed split leaves its panes unnamed; SetName names them later.
  if (!Name().empty()) NamePanes();
  ApplyScrollHooks();
  ResizePanes();
}

void TCustomSplit::NamePanes() {
  // Cleared first: after a Rotate the new name of one pane may be the old
  // name of another.
  for (plat::TWinControl* pane : fPanes)
    if (pane != nullptr) pane->SetName("");
  for (size_t i = 0; i < fPanes.size(); ++i)
    if (fPanes[i] != nullptr) fPanes[i]->SetName(PaneName(Name(), i));
}

void TCustomSplit::SetName(const std::string& newName) {
  TCustomEdgePanel::SetName(newName);
  // While loading, renaming is skipped.
  if (!Loading()) NamePanes();
}

plat::TWinControl* TCustomSplit::GetPane(int index) const {
  // An index out of range gives null, as can a slot whose pane was freed.
  if (index < 0 || index >= static_cast<int>(fPanes.size())) return nullptr;
  return fPanes[static_cast<size_t>(index)];
}

void TCustomSplit::Exchange(int a, int b) {
  // Both indices are checked before the swap, so a bad one throws EListError and leaves the order
  // as it was.
  for (int index : {a, b})
    if (index < 0 || index >= static_cast<int>(fPanes.size()))
      throw plat::EListError("List index out of bounds (" + std::to_string(index) + ")");
  std::swap(fPanes[static_cast<size_t>(a)], fPanes[static_cast<size_t>(b)]);
  ResizePanes();
}

void TCustomSplit::Rotate(bool clockwise) {
  if (fPanes.empty()) return;
  // Clockwise moves the last pane to the front: [A,B,C] becomes [C,A,B]; the other way gives
  // [B,C,A].
  if (clockwise)
    std::rotate(fPanes.begin(), fPanes.end() - 1, fPanes.end());
  else
    std::rotate(fPanes.begin(), fPanes.begin() + 1, fPanes.end());
  ResizePanes();
}

void TCustomSplit::ResizePanes() {
  TRect r = ClientRect();
  // The panes are laid out inside the frame; DoResizePanes is the hook each layout overrides, and
  // it does nothing here.
  plat::InflateRect(r, -fFrameInset, -fFrameInset);
  DoResizePanes(r);
  if (!Loading()) Invalidate();
}

void TCustomSplit::DoResizePanes(const TRect&) {}

void TCustomSplit::ResizePanesFor(TMultiSplitLayout layout, const TRect& rect) {
  const auto bounds = SplitPaneBounds(layout, rect, fFrameInset, fXBand, fYBand);
  // Panes past the layout's count, or past the rectangles it returns, keep their bounds.
  const size_t shown = static_cast<size_t>(SplitPaneCount(layout));
  for (size_t i = 0; i < fPanes.size() && i < bounds.size(); ++i)
    if (fPanes[i] != nullptr && i < shown) fPanes[i]->SetBoundsRect(bounds[i]);
  // Panes a layout does not use are hidden once the others have their places.
  for (size_t i = 2; i < fPanes.size(); ++i) {
    plat::TWinControl* pane = fPanes[i];
    if (pane == nullptr) continue;
    if (i < shown) {
      pane->SetVisible(true);
    } else {
      pane->SetVisible(false);
      // At design time a hidden pane is also shrunk to nothing.
      if (Designing()) pane->SetBounds(0, 0, 0, 0);
    }
  }
}

void TCustomSplit::GetChildren(const plat::TGetChildProc& proc, plat::TComponent*) {
  // Only the panes are streamed as children, in slot order, and null slots are skipped.
  for (plat::TWinControl* pane : fPanes)
    if (pane != nullptr) proc(pane);
}

void TCustomSplit::Notification(plat::TComponent* component, plat::TOperation operation) {
  TCustomEdgePanel::Notification(component, operation);
  if (operation != plat::opRemove) return;
  auto it = std::find(fPanes.begin(), fPanes.end(), component);
  if (it == fPanes.end()) return;
  // During destruction, or while ReadState frees the old panes, the slot is only cleared.
  if (Destroyed() || fAllowPaneFree) {
    *it = nullptr;
    return;
  }
  // A pane freed from code: a fresh one takes its place and its name.
  const size_t index = static_cast<size_t>(it - fPanes.begin());
  // The freed pane gives up its name, so the fresh one can take the same name.
  component->SetName("");
  plat::TWinControl* fresh = NewPane();
  fPanes[index] = fresh;
  fresh->SetParent(this);
  if (!Name().empty()) fresh->SetName(PaneName(Name(), index));
  ApplyScrollHooks();
  ResizePanes();
}

// -- Streaming ------------------------------------------------------------------

void TCustomSplit::ReadState(plat::TReader& reader) {
  const plat::TClassInfo& paneClass = fScrolling ? TScrollingSplitPane::StaticClass() : TSplitPane::StaticClass();
  // The pane class is registered so the reader can create the streamed panes by class name.
  if (plat::GetClass(paneClass.Name) == nullptr) plat::RegisterClass(paneClass);
  // The stream brings the panes: the constructor's go first.
  {
    std::vector<plat::TWinControl*> old;
    old.swap(fPanes);
    // The flag makes Notification clear the slots instead of replacing the deleted panes, and
    // Reset clears it again even if a delete throws.
    fAllowPaneFree = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{fAllowPaneFree};
    for (plat::TWinControl* pane : old)
      if (pane != nullptr) delete pane;
  }
  TCustomEdgePanel::ReadState(reader);
  // Layout and painting index the panes: the split holds exactly its panes.
  const int count = GetPaneCount();
  std::vector<plat::TWinControl*> panes;
  std::string problem;
  for (int i = 0; i < ControlCount() && problem.empty(); ++i) {
    plat::TControl* child = Controls(i);
    auto* pane = plat::ObjectCast<plat::TWinControl>(child);
    // Each child must be a pane of the split's pane class. For example, a streamed label stops the
    // read with "child 1 is a ..., not a ...".
    if (pane == nullptr || !pane->InheritsFrom(paneClass))
      problem = "child " + std::to_string(i) + " is a " + child->ClassName() + ", not a " + paneClass.Name;
    else
      panes.push_back(pane);
  }
  // For example, a two-pane split that reads three children fails with "it holds 3 panes instead
  // of 2".
  if (problem.empty() && ControlCount() != count)
    problem = "it holds " + std::to_string(ControlCount()) + " panes instead of " + std::to_string(count);
  if (!problem.empty())
    throw plat::EReadError("Error reading split " + (Name().empty() ? std::string(ClassName()) : Name()) + ": " +
                           problem);
  fPanes = std::move(panes);
}

void TCustomSplit::Loaded() {
  TCustomEdgePanel::Loaded();
  // The setters skipped their work while loading, so the inset, the layout and the scroll hooks
  // are applied once here.
  UpdateFrameInset();
  ResizePanes();
  ApplyScrollHooks();
}

void TCustomSplit::CreateParams(plat::TCreateParams& params) {
  TCustomEdgePanel::CreateParams(params);
  // With WS_CLIPCHILDREN, the split's own painting leaves the panes' areas alone.
  params.Style |= plat::WS_CLIPCHILDREN;
  // A single border is exactly one pixel on each side: the clamp counts on it.
  if (BorderStyle() == plat::bsSingle) {
    params.ExStyle &= ~plat::WS_EX_CLIENTEDGE;
    params.Style |= plat::WS_BORDER;
  }
}

// -- Scrolling panes --------------------------------------------------------------

void TCustomSplit::SetAutoScroll(bool value) {
  fAutoScroll = value;
  if (Loading()) return;
  for (plat::TWinControl* pane : fPanes)
    if (auto* scrolling = plat::ObjectCast<TScrollingSplitPane>(pane)) {
      // Scroll positions are reset to 0 before auto-scroll changes.
      scrolling->SetScrollPos(plat::sbHorizontal, 0);
      scrolling->SetScrollPos(plat::sbVertical, 0);
      scrolling->SetAutoScroll(value);
    }
}

void TCustomSplit::SetSyncHScroll(bool value) {
  fSyncHScroll = value;
  if (!Loading()) ApplyScrollHooks();
}

void TCustomSplit::SetSyncVScroll(bool value) {
  fSyncVScroll = value;
  if (!Loading()) ApplyScrollHooks();
}

void TCustomSplit::ApplyScrollHooks() {
  for (plat::TWinControl* pane : fPanes)
    if (auto* scrolling = plat::ObjectCast<TScrollingSplitPane>(pane)) {
      // An empty TScrollEvent removes the hook, so turning sync off stops the forwarding.
      scrolling->SetOnHScrollHook(fSyncHScroll ? plat::TScrollEvent(this, &TCustomSplit::SyncScrollH)
                                               : plat::TScrollEvent());
      scrolling->SetOnVScrollHook(fSyncVScroll ? plat::TScrollEvent(this, &TCustomSplit::SyncScrollV)
                                               : plat::TScrollEvent());
    }
}

void TCustomSplit::SyncScrollH(plat::TObject* sender, plat::TScrollCode code, int32_t& pos) {
  SyncScroll(sender, code, pos, true);
}

void TCustomSplit::SyncScrollV(plat::TObject* sender, plat::TScrollCode code, int32_t& pos) {
  SyncScroll(sender, code, pos, false);
}

// Every other pane gets the same scroll once; the guard keeps their hooks
// from sending it on again.
void TCustomSplit::SyncScroll(plat::TObject* sender, plat::TScrollCode code, int32_t pos, bool horizontal) {
  if (!(horizontal ? fSyncHScroll : fSyncVScroll) || fSyncGuard) return;
  plat::TObjectGuard guard(this);
  fSyncGuard = true;
  struct Reset {
    bool& flag;
    plat::TObjectGuard& guard;
    ~Reset() {
      if (!guard.Destroyed()) flag = false;
    }
  } reset{fSyncGuard, guard};
  // A copy is walked, because the handlers run for each pane may change fPanes.
  const std::vector<plat::TWinControl*> panes = fPanes;
  // The scroll message carries the position in 16 bits, so it is clamped first: 70000 is sent as
  // 32767.
  const int16_t sent = static_cast<int16_t>(std::clamp<int32_t>(pos, INT16_MIN, INT16_MAX));
  for (plat::TWinControl* pane : panes) {
    if (pane == nullptr || pane == sender) continue;
    plat::TObjectGuard paneGuard(pane);
    pane->Perform(horizontal ? plat::WM_HSCROLL : plat::WM_VSCROLL,
                  plat::MAKEWPARAM(static_cast<int>(code), static_cast<uint16_t>(sent)), 0);
    // If a pane's handler frees the split, the loop stops at once.
    if (guard.Destroyed()) return;
  }
}

// -- Mouse, keys and cursor ----------------------------------------------------------

plat::TCursor TCustomSplit::LockedCursor(plat::TCursor cursor) const {
  // The cursor is turned into the bar it points at, locked directions are removed, and the result
  // is turned back into a cursor; a fully locked hit gives fOwnCursor.
  return SplitHitCursor(LockSplitHit(SplitCursorHit(cursor, fOwnCursor), fSplitHLock, fSplitVLock), fOwnCursor);
}

plat::TCursor TCustomSplit::MoveCursorFor(TMultiSplitLayout layout, int32_t x, int32_t y) const {
  return SplitHitCursor(SplitHitTest(layout, x, y, fXBand, fYBand), fOwnCursor);
}

// Off any bar the split shows its own cursor; layouts override this with MoveCursorFor.
plat::TCursor TCustomSplit::GetMoveCursor(int32_t, int32_t) { return fOwnCursor; }

TPoint TCustomSplit::GetSplitMovePos(int32_t x, int32_t y) {
  // The bar recorded in fMoveCursor decides which coordinates follow the mouse and which keep the
  // current position.
  return SplitMovePos(SplitCursorHit(fMoveCursor, fOwnCursor), {x, y}, {fSplitHPos, fSplitVPos});
}

void TCustomSplit::MouseMove(plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  TCustomEdgePanel::MouseMove(shift, x, y);
  if (guard.Destroyed()) return;
  if (!fDragging) {
    // When not dragging, the cursor tracks which bar is under the mouse, which is also what
    // MouseDown checks.
    fMoveCursor = LockedCursor(GetMoveCursor(x, y));
    plat::TControl::SetCursor(fMoveCursor);
  } else if (fMoveImmediate) {
    const TPoint p = GetSplitMovePos(x, y);
    if (p != fLastDragPoint) {
      fLastDragPoint = p;
      ApplySplitPos(p);
    }
  } else {
    // Without immediate moves, only the feedback follows the mouse until MouseUp.
    DrawDragFeedback({x, y});
  }
}

void TCustomSplit::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  TCustomEdgePanel::MouseDown(button, shift, x, y);
  if (guard.Destroyed() || button != plat::mbLeft || fDragging) return;
  // With both bars locked nothing can be dragged, except at design time.
  if (fSplitHLock && fSplitVLock && !Designing()) return;
  // The press decides by its own point, also when no move came before it.
  fMoveCursor = LockedCursor(GetMoveCursor(x, y));
  // A press off every bar starts no drag.
  if (fMoveCursor == fOwnCursor) return;
  plat::TControl::SetCursor(fMoveCursor);
  fDragging = true;
  fFirstDraw = true;
  fLastDragPoint = {fSplitHPos, fSplitVPos};
}

void TCustomSplit::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int32_t x, int32_t y) {
  plat::TObjectGuard guard(this);
  if (fDragging && button == plat::mbLeft) {
    fDragging = false;
    // In immediate mode the position is already applied, and with no feedback drawn the mouse
    // never moved, so nothing is applied.
    if (!fMoveImmediate && !fFirstDraw) {
      EraseDragFeedback();
      ApplySplitPos(GetSplitMovePos(x, y));
      if (guard.Destroyed()) return;
    }
    plat::TControl::SetCursor(fOwnCursor);
  }
  TCustomEdgePanel::MouseUp(button, shift, x, y);
}

void TCustomSplit::CMWantSpecialKey(plat::TMessage& message) {
  if (SplitWantsKey(KeyLayout(), static_cast<uint16_t>(message.WParam), fSplitHLock, fSplitVLock)) {
    message.Result = 1;
    return;
  }
  DispatchInherited(TCustomSplit::StaticClass(), message);
}

void TCustomSplit::KeyDown(uint16_t& key, plat::TShiftState shift) {
  if (!SplitWantsKey(KeyLayout(), key, fSplitHLock, fSplitVLock)) {
    TCustomEdgePanel::KeyDown(key, shift);
    return;
  }
  const bool toEdge = shift.Contains(plat::ssShift);
  TPoint p{fSplitHPos, fSplitVPos};
  switch (key) {
    case plat::VK_LEFT: p.X = toEdge ? 0 : p.X - fKeyIncrement; break;
    // Shift sends the bar to 0 or the full size, and ApplySplitPos clamps that into the frame and
    // limits. For example, SplitHPos 100 with increment 5 goes to 95 on the left arrow.
    case plat::VK_RIGHT: p.X = toEdge ? Width() : p.X + fKeyIncrement; break;
    case plat::VK_UP: p.Y = toEdge ? 0 : p.Y - fKeyIncrement; break;
    case plat::VK_DOWN: p.Y = toEdge ? Height() : p.Y + fKeyIncrement; break;
  }
  // Zeroing the key marks it handled for the caller.
  key = 0;
  ApplySplitPos(p);
}

void TCustomSplit::WMNCHitTest(plat::TWMNCHitTest& message) {
  // The screen point is kept for WMSetCursor, which carries no coordinates of its own.
  if (Designing()) fLastHitPoint = {message.XPos(), message.YPos()};
  DispatchInherited(TCustomSplit::StaticClass(), message);
}

// At design time the designer passes the mouse to the split over a bar that
// may move, and throughout a drag that began there.
void TCustomSplit::CMDesignHitTest(plat::TMessage& message) {
  const auto& m = static_cast<plat::TCMDesignHitTest&>(message);
  const TSplitHit hit =
      LockSplitHit(SplitCursorHit(GetMoveCursor(m.XPos(), m.YPos()), fOwnCursor), fSplitHLock, fSplitVLock);
  // A result of 1 gives the mouse to the split instead of the designer.
  message.Result = fDragging || hit != TSplitHit::None ? 1 : 0;
}

void TCustomSplit::WMSetCursor(plat::TWMSetCursor& message) {
  if (Designing() && HandleAllocated() && message.HitTest() == plat::HTCLIENT && plat::Screen != nullptr) {
    const TPoint p = ScreenToClient(fLastHitPoint);
    // During a drag the drag's cursor stays, even when the mouse leaves the bar.
    const plat::TCursor cursor = fDragging ? fMoveCursor : LockedCursor(GetMoveCursor(p.X, p.Y));
    if (cursor != fOwnCursor) {
      // Only a bar cursor is set here; anything else falls back to the inherited handling.
      plat::Screen->ShowCursorOver(Handle(), cursor);
      message.Result = 1;
      return;
    }
  }
  DispatchInherited(TCustomSplit::StaticClass(), message);
}

}  // namespace kiv
