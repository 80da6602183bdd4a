// Kivhandl: TWindowHandle, a non-visual component that owns a hidden window
// so that it can receive window messages.
//
// The window exists from the end of construction to the start of
// destruction. A message sent or posted to Handle() reaches WndProc, which
// hands it to the object's message dispatch: a derived class declares
// handlers in its class table (b.Message(MM_MCINOTIFY, &TMyPlayer::MMNotify));
// a message no class handles ends in DefaultHandler, which answers with the
// platform's default processing (DefWindowProc).
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Messages.h"

namespace kiv {

class TWindowHandle : public plat::TComponent {
  KIV_CLASS(TWindowHandle, plat::TComponent)
public:
  explicit TWindowHandle(plat::TComponent* owner);
  ~TWindowHandle() override;
  void BeforeDestruction() override;

  plat::HWND Handle() const { return fHandle; }

protected:
  virtual void WndProc(plat::TMessage& message);
  void DefaultHandler(plat::TMessage& message) override;

private:
  void ReleaseHandle();
  plat::HWND fHandle = 0;
};

}  // namespace kiv
