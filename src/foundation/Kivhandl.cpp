// Kivhandl: the hidden window of TWindowHandle and its message flow.
#include "foundation/Kivhandl.h"

#include "platform/ui/WindowManager.h"

namespace kiv {

using namespace plat;

KIV_IMPLEMENT_CLASS(TWindowHandle)

TWindowHandle::TWindowHandle(TComponent* owner) : TComponent(owner) {
  fHandle = AllocateHWnd(TWndMethod(this, &TWindowHandle::WndProc));
}

// A handle component that was not freed with delete still gives its window back.
TWindowHandle::~TWindowHandle() { ReleaseHandle(); }

void TWindowHandle::BeforeDestruction() {
  ReleaseHandle();
  TComponent::BeforeDestruction();
}

void TWindowHandle::ReleaseHandle() {
  if (fHandle == 0) return;
  HWND h = fHandle;
  fHandle = 0;
  DeallocateHWnd(h);
}

void TWindowHandle::WndProc(TMessage& message) { Dispatch(message); }

void TWindowHandle::DefaultHandler(TMessage& message) {
  message.Result = DefWindowProc(fHandle, message.Msg, message.WParam, message.LParam);
}

}  // namespace kiv
