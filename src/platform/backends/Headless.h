// The headless back end: top-level windows without a screen.
//
// Every window's pixels stay in the surface the ui layer paints (a form can be
// saved as PNG from there); nobody looks at them, so Present only counts what
// was shown. There is no person: Interactive() is false (questions are
// answered by the automation script), PumpEvents delivers nothing, and input
// comes from tests and batch jobs through the sink. The desktop is a fixed
// rectangle (1024 x 768 unless set otherwise).
#pragma once

#include <map>

#include "platform/backends/Backend.h"

namespace plat {

class THeadlessBackend final : public TBackend {
public:
  THeadlessBackend();

  std::string Name() const override { return "headless"; }
  bool Interactive() const override { return false; }
  TRect ScreenRect() const override { return fScreen; }
  void SetScreenRect(const TRect& r) { fScreen = r; }

  void CreateWindow(HWND window, const TBackendWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void ShowWindow(HWND window, bool visible) override;
  void SetWindowBounds(HWND window, const TRect& bounds) override;
  void SetWindowTitle(HWND window, const std::string& title) override;
  void SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) override;
  void ActivateWindow(HWND window) override;
  void Present(HWND window, const TSurface& surface, const std::vector<TRect>& dirty) override;
  void SetCursor(HWND window, const TBackendCursor& cursor) override;
  void SetCapture(HWND window) override { fCapture = window; }
  void PublishClipboardText(const std::string&) override {}
  bool FetchClipboardText(std::string&) override { return false; }
  void Beep() override { ++fBeeps; }
  bool PumpEvents(TBackendSink& sink, int32_t timeoutMs) override;
  void Wake() override {}

  // What the back end was told, for tests.
  struct Window {
    TBackendWindowParams Params;
    bool Visible = false;
    int32_t Cursor = 0;
    int64_t PresentedPixels = 0;  // sum of the areas of all presented rectangles
    int32_t Presents = 0;
  };
  const Window* FindWindow(HWND window) const;
  int WindowCount() const { return static_cast<int>(fWindows.size()); }
  HWND ActiveWindow() const { return fActive; }
  HWND Capture() const { return fCapture; }
  int Beeps() const { return fBeeps; }

private:
  std::map<HWND, Window> fWindows;
  TRect fScreen{0, 0, 1024, 768};
  HWND fActive = 0;
  HWND fCapture = 0;
  int fBeeps = 0;
};

}  // namespace plat
