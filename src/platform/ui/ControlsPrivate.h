// Shared by the files of Controls.h: the drag manager.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"

namespace plat {

// Drag manager: one drag at a time, driven by the mouse messages of a hidden
// capture window.

class TDragManager {
public:
  static TDragManager& Instance() {
    static auto* manager = new TDragManager();
    return *manager;
  }

  bool Active() const { return fObject != nullptr; }
  TDragObject* Object() const { return fObject; }

  // Starting a drag does nothing while one is already running. The source's DoStartDragNotify may
  // hand back its own drag object; otherwise the manager makes and owns one. If the notify
  // destroys the control, Begin returns before any drag state is set.
  void Begin(TControl* control, bool immediate, int32_t threshold) {
    if (Active()) return;
    fSource = control;
    fOwnObject = nullptr;
    TDragObject* object = nullptr;
    {
      TObjectGuard guard(control);
      control->DoStartDragNotify(object);
      if (guard.Destroyed()) return;
    }
    if (object == nullptr) {
      fOwnObject = std::make_unique<TDragObject>();
      object = fOwnObject.get();
    }
    object->SetControl(control);
    fObject = object;
    fStart = GetCursorPos();
    // A negative threshold means the system drag width. A threshold of 0 starts the drag on the
    // first move, because no distance is below 0.
    fThreshold = threshold < 0 ? GetSystemMetrics(SM_CXDRAG) : threshold;
    fStarted = immediate;
    fTarget = nullptr;
    // The capture window is made on the first drag and reused by every later one.
    if (fWindow == 0) fWindow = AllocateHWnd(TWndMethod(this, &TDragManager::WndProc));
    SetCapture(fWindow);
    // An immediate drag sends enter and move to the target under the cursor at once.
    if (fStarted) Move(fStart);
  }

  // A target receives the drop only when the drag had passed its threshold and a final dsDragMove
  // is accepted. The current target always gets dsDragLeave. The source always gets
  // DoEndDragNotify: a null target and (0,0) when the drag was cancelled or refused.
  void Done(bool drop) {
    if (!Active()) return;
    TDragObject* object = fObject;
    TControl* source = fSource;
    TControl* target = drop && fStarted ? fTarget : nullptr;
    TPoint pos = GetCursorPos();
    bool accepted = false;
    if (fTarget != nullptr) {
      TPoint local = fTarget->ScreenToClient(pos);
      if (drop && fStarted) {
        fTarget->DoDragOver(object, local.X, local.Y, dsDragMove, accepted);
        if (!accepted) target = nullptr;
      }
      bool ignore = false;
      fTarget->DoDragOver(object, local.X, local.Y, dsDragLeave, ignore);
    }
    // State is cleared before capture is released and before drop and end notifications run. The
    // capture-change message, and any nested Done call, then find no active drag.
    fObject = nullptr;
    fSource = nullptr;
    fTarget = nullptr;
    if (GetCapture() == fWindow) ReleaseCapture();
    Screen->SetDragCursorShown(crDefault, false);
    if (target != nullptr && accepted) {
      TPoint local = target->ScreenToClient(pos);
      TObjectGuard guard(target);
      target->DoDragDrop(object->Control() ? static_cast<TObject*>(object->Control()) : object, local.X, local.Y);
    }
    if (source != nullptr) {
      TPoint local = target ? target->ScreenToClient(pos) : TPoint{0, 0};
      source->DoEndDragNotify(target, local.X, local.Y);
    }
    // The owned object is freed only here, because the drop and end notifications still use it.
    fOwnObject.reset();
  }

  // The control going away takes part in no drag any longer.
  void Forget(TControl* control) {
    if (fTarget == control) fTarget = nullptr;
    if (fSource == control) {
      fSource = nullptr;
      // Detaching the object's control keeps the object from pointing at the control that is
      // going.
      if (fObject && fObject->Control() == control) fObject->SetControl(nullptr);
      // With fSource already null, the cancelled drag sends no end notification to the going
      // control.
      Done(false);
    }
  }

private:
  void Move(TPoint pos) {
    if (!fStarted) {
      // Example: start (100,100), threshold 4. A move to (103,102) keeps the drag pending, while
      // (104,100) starts it. Either axis reaching the threshold is enough.
      if (std::abs(pos.X - fStart.X) < fThreshold && std::abs(pos.Y - fStart.Y) < fThreshold) return;
      fStarted = true;
    }
    TControl* target = FindDragTarget(pos, false);
    // On a change of target the old one gets dsDragLeave and the new one dsDragEnter. The current
    // target then always gets dsDragMove, and its answer picks the cursor.
    if (target != fTarget) {
      if (fTarget != nullptr) {
        TPoint local = fTarget->ScreenToClient(pos);
        bool ignore = false;
        fTarget->DoDragOver(fObject, local.X, local.Y, dsDragLeave, ignore);
      }
      fTarget = target;
      if (fTarget != nullptr) {
        TPoint local = fTarget->ScreenToClient(pos);
        bool ignore = false;
        fTarget->DoDragOver(fObject, local.X, local.Y, dsDragEnter, ignore);
      }
    }
    bool accepted = false;
    if (fTarget != nullptr) {
      TPoint local = fTarget->ScreenToClient(pos);
      fTarget->DoDragOver(fObject, local.X, local.Y, dsDragMove, accepted);
    }
    if (fObject) {
      fObject->fDragTarget = fTarget;
      fObject->fDragPos = pos;
      Screen->SetDragCursorShown(fObject->GetDragCursor(accepted, pos.X, pos.Y), true);
    }
  }

  void WndProc(TMessage& m) {
    switch (m.Msg) {
      case WM_MOUSEMOVE: Move(GetCursorPos()); break;
      case WM_LBUTTONUP: Done(true); break;
      case WM_RBUTTONDOWN:
      case WM_CANCELMODE:
      case 0x0215:  // WM_CAPTURECHANGED
        // A capture change ends the drag only while one is active and capture went to some other
        // window. Right button and cancel-mode always cancel.
        if (m.Msg != 0x0215 || (Active() && static_cast<HWND>(m.LParam) != fWindow)) Done(false);
        break;
      case WM_KEYDOWN:
        if (m.WParam == VK_ESCAPE) Done(false);
        break;
      default: m.Result = DefWindowProc(fWindow, m.Msg, m.WParam, m.LParam);
    }
  }

  // Non-null exactly while a drag is active. It is either the source's object or the one held in
  // fOwnObject.
  TDragObject* fObject = nullptr;
  std::unique_ptr<TDragObject> fOwnObject;
  TControl* fSource = nullptr;
  TControl* fTarget = nullptr;
  // Cursor position in screen coordinates when the drag began, the origin for the threshold test.
  TPoint fStart;
  int32_t fThreshold = 4;
  // Stays false until the cursor has moved past the threshold. No target messages are sent before
  // then.
  bool fStarted = false;
  HWND fWindow = 0;
};

}  // namespace plat
