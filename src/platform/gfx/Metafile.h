// TMetafile: a recorded list of canvas calls, replayed scaled into any
// rectangle; reads the common records of WMF files.
//
// Design note
// -----------
// A metafile keeps TCanvasCall records in logical units and a frame (the
// logical rectangle the picture covers). Drawing maps the frame onto the
// target rectangle, scaling coordinates, pen widths and font heights.
// Records are made with a TMetafileCanvas, or read from WMF data (placeable or
// plain: lines, shapes, polygons, text, pens, brushes, fonts, colours, modes,
// clipping rectangles, saved states and device-independent bitmaps).
// SaveToStream writes the library's own lossless record format ("KMF1"),
// which LoadFromStream reads back, as it reads WMF.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/CanvasRecord.h"
#include "platform/gfx/Graphic.h"

namespace plat {

class TMetafile : public TGraphic {
  KIV_CLASS(TMetafile, TGraphic)
public:
  TMetafile() = default;
  void Assign(TPersistent* source) override;

  bool Empty() const override { return fRecords.empty() && fWidth == 0; }
  // Display size in pixels (96 per inch).
  int32_t Width() const override { return fWidth; }
  void SetWidth(int32_t value) override;
  int32_t Height() const override { return fHeight; }
  void SetHeight(int32_t value) override;
  // Size in 0.01 mm.
  int32_t MMWidth() const;
  int32_t MMHeight() const;
  // The logical rectangle of the records.
  TRect Frame() const { return fFrame; }
  void SetFrame(const TRect& frame);
  // Logical units per inch of WMF data (0 when not from a placeable file).
  int32_t Inch() const { return fInch; }

  const std::vector<TCanvasCall>& Records() const { return fRecords; }
  void SetRecords(std::vector<TCanvasCall> records);
  void Clear();

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Parses WMF bytes into records (raises EInvalidGraphic).
  void LoadFromWmf(const uint8_t* data, size_t size);

protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;

private:
  std::vector<TCanvasCall> fRecords;
  TRect fFrame;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fInch = 0;
};

// A canvas that records into a metafile; the records are handed over when
// it is destroyed (or at Commit). Its frame is the metafile's size.
class TMetafileCanvas : public TCanvas, private TCanvasRecorder {
  KIV_CLASS(TMetafileCanvas, TCanvas)
public:
  explicit TMetafileCanvas(TMetafile* metafile);
  ~TMetafileCanvas() override;
  void Commit();

private:
  void Record(const TCanvasCall& call) override;
  TMetafile* fMetafile;
  std::vector<TCanvasCall> fCalls;
  bool fCommitted = false;
};

// Replays one record on `canvas`, mapping logical point p of the record to
// dest.TopLeft + (p - frame.TopLeft) * dest.size / frame.size.
void ReplayCall(TCanvas& canvas, const TCanvasCall& call, const TRect& frame, const TRect& dest);
// Replays calls as recorded (identity mapping).
void ReplayCalls(TCanvas& canvas, const std::vector<TCanvasCall>& calls);

}  // namespace plat
