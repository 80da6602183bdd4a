// The headless back end: keeps what it is told about each top-level window,
// shows nothing and delivers no input of its own.
#include "platform/backends/Headless.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace plat {

THeadlessBackend::THeadlessBackend() = default;

void THeadlessBackend::CreateWindow(HWND window, const TBackendWindowParams& params) {
  Window& w = fWindows[window];
  w.Params = params;
}

void THeadlessBackend::DestroyWindow(HWND window) {
  fWindows.erase(window);
  if (fActive == window) fActive = 0;
  if (fCapture == window) fCapture = 0;
}

void THeadlessBackend::ShowWindow(HWND window, bool visible) {
  auto it = fWindows.find(window);
  if (it != fWindows.end()) it->second.Visible = visible;
}

void THeadlessBackend::SetWindowBounds(HWND window, const TRect& bounds) {
  auto it = fWindows.find(window);
  if (it != fWindows.end()) it->second.Params.Bounds = bounds;
}

void THeadlessBackend::SetWindowTitle(HWND window, const std::string& title) {
  auto it = fWindows.find(window);
  if (it != fWindows.end()) it->second.Params.Title = title;
}

void THeadlessBackend::SetWindowStyle(HWND window, uint32_t style, uint32_t exStyle) {
  auto it = fWindows.find(window);
  if (it == fWindows.end()) return;
  it->second.Params.Style = style;
  it->second.Params.ExStyle = exStyle;
}

void THeadlessBackend::ActivateWindow(HWND window) {
  if (fWindows.count(window)) fActive = window;
}

void THeadlessBackend::Present(HWND window, const TSurface&, const std::vector<TRect>& dirty) {
  auto it = fWindows.find(window);
  if (it == fWindows.end()) return;
  ++it->second.Presents;
  for (const TRect& r : dirty)
    if (!r.Empty()) it->second.PresentedPixels += int64_t(r.Width()) * r.Height();
}

void THeadlessBackend::SetCursor(HWND window, const TBackendCursor& cursor) {
  auto it = fWindows.find(window);
  if (it != fWindows.end()) it->second.Cursor = cursor.Id;
}

bool THeadlessBackend::PumpEvents(TBackendSink&, int32_t timeoutMs) {
  // Nobody can type here: waiting only lets real time pass until the next
  // timer (capped, so a program that waits forever still notices Terminate).
  int32_t wait = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50);
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  return false;
}

const THeadlessBackend::Window* THeadlessBackend::FindWindow(HWND window) const {
  auto it = fWindows.find(window);
  return it == fWindows.end() ? nullptr : &it->second;
}

}  // namespace plat
