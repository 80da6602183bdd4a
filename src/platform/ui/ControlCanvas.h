// The control canvases: TControlCanvas, the canvas a control paints with,
// and TDCCanvas, a canvas bound to any device context for a scope.
#pragma once

#include "platform/core/Object.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/WindowManager.h"

namespace plat {

class TControl;

// The canvas a control paints with: bound to a device context while painting
// (or to a fresh one from GetDC when used outside painting).
class TControlCanvas : public TCanvas {
  KIV_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;

  TControl* Control() const { return fControl; }
  void SetControl(TControl* control);
  // Binds the canvas to a device context (0 unbinds); the canvas takes its
  // surface, origin and clip from it.
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return fDC != 0; }
  // Ends a binding made by Handle() outside painting.
  void FreeHandle();
  // Takes the context's current origin and clip again (after MoveWindowOrg).
  void UpdateFromDC();

protected:
  // Drawing outside painting binds the canvas to the control's window first.
  void Changing() override;

private:
  TControl* fControl = nullptr;
  HDC fDC = 0;
  HWND fOwnedDCWindow = 0;  // the context came from GetDC and is released by FreeHandle
};

// Ends every control canvas binding made outside painting (the application's
// idle step and the destruction of a window call it, so no canvas keeps a
// context on a surface that goes away).
void FreeDeviceContexts();

// A canvas bound to any device context for the length of a scope (message
// handlers that draw on the context they are given).
class TDCCanvas : public TCanvas {
public:
  explicit TDCCanvas(HDC dc);
};

}  // namespace plat
