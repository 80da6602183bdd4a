// The control canvases (ControlCanvas.h): TControlCanvas, bound to a
// control's device context while it paints or on demand, and the
// device-context canvas.
#include "platform/ui/ControlCanvas.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WindowManagerPrivate.h"

namespace plat {

KIV_IMPLEMENT_CLASS(TControlCanvas)

namespace {

// Control canvases holding a context of their own (bound outside painting).
std::vector<TControlCanvas*>& BoundCanvases() {
  static auto* list = new std::vector<TControlCanvas*>();
  return *list;
}

}  // namespace

void FreeDeviceContexts() {
  std::vector<TControlCanvas*> list;
  list.swap(BoundCanvases());
  for (TControlCanvas* c : list) c->FreeHandle();
}

// ---------------------------------------------------------------------------
// Canvases.

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (fControl == control) return;
  FreeHandle();
  fControl = control;
}

void TControlCanvas::SetHandle(HDC dc) {
  FreeHandle();
  fDC = dc;
  if (dc == 0) {
    SetSystemClip(nullptr);
    SetSurface(nullptr);
    return;
  }
  UpdateFromDC();
}

void TControlCanvas::UpdateFromDC() {
  TDeviceContext* c = DeviceContext(fDC);
  if (c == nullptr) return;
  SetSurface(c->Surface);
  SetOrigin(c->Origin);
  SetSystemClip(&c->Clip);
}

HDC TControlCanvas::Handle() {
  if (fDC != 0 || fControl == nullptr) return fDC;
  // Outside painting: a context on the window the control shows in.
  HWND window = 0;
  bool graphic = false;
  if (auto* win = ObjectCast<TWinControl>(fControl)) {
    if (!win->HandleAllocated()) return 0;
    window = win->Handle();
  } else if (fControl->Parent() != nullptr && fControl->Parent()->HandleAllocated()) {
    window = fControl->Parent()->Handle();
    graphic = true;
  }
  if (window == 0) return 0;
  // A graphic control's context only needs the control's rectangle of its
  // parent: the visibility work stays in proportion to the control.
  HDC dc = graphic ? wm::GetDCWithin(window, fControl->BoundsRect()) : GetDC(window);
  if (dc == 0) return 0;
  if (graphic) {
    MoveWindowOrg(dc, fControl->Left(), fControl->Top());
    plat::IntersectClipRect(dc, 0, 0, fControl->Width(), fControl->Height());
  }
  fDC = dc;
  fOwnedDCWindow = window;
  BoundCanvases().push_back(this);
  UpdateFromDC();
  return fDC;
}

void TControlCanvas::Changing() {
  if (fDC == 0) Handle();
  TCanvas::Changing();
}

void TControlCanvas::FreeHandle() {
  auto& list = BoundCanvases();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (fOwnedDCWindow != 0) {
    ReleaseDC(fOwnedDCWindow, fDC);
    fOwnedDCWindow = 0;
    fDC = 0;
    SetSystemClip(nullptr);
    SetSurface(nullptr);
  }
}

TDCCanvas::TDCCanvas(HDC dc) {
  TDeviceContext* c = DeviceContext(dc);
  if (c == nullptr) return;
  SetSurface(c->Surface);
  SetOrigin(c->Origin);
  SetSystemClip(&c->Clip);
}

}  // namespace plat
