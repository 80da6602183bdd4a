// TRecordingCanvas: a canvas that logs every call with the tool state at the
// call, for tests of painting code. It paints as well when it has a surface.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasRecord.h"

namespace plat {

class TRecordingCanvas : public TCanvas, private TCanvasRecorder {
  KIV_CLASS(TRecordingCanvas, TCanvas)
public:
  TRecordingCanvas();
  explicit TRecordingCanvas(TSurface* surface);

  const std::vector<TCanvasCall>& Calls() const { return fCalls; }
  void ClearCalls() { fCalls.clear(); }
  // The calls of one kind, in order.
  std::vector<TCanvasCall> CallsOf(TCanvasOp op) const;
  // One line per call (TCanvasCall::ToString).
  std::string Log() const;

private:
  void Record(const TCanvasCall& call) override { fCalls.push_back(call); }
  std::vector<TCanvasCall> fCalls;
};

}  // namespace plat
