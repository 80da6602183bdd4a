// The record of one canvas call: what recording canvases log, what metafiles
// store and what the recording printer keeps per page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/GraphicsObjects.h"

namespace plat {

class TSurface;

KIV_ENUM(TCanvasOp, coMoveTo, coLineTo, coPolyline, coPolygon, coRectangle, coRoundRect, coEllipse, coArc, coPie,
         coChord, coFillRect, coFrameRect, coInvertRect, coDrawFocusRect, coSetPixel, coTextOut, coTextRect,
         coDrawText, coTabbedTextOut, coDrawEdge, coBitBlt, coStretchBlt, coPatBlt, coMaskBlt, coTransparentBlt,
         coDraw, coFloodFill, coSelectClipRgn, coIntersectClipRect, coExcludeClipRect, coSaveDC, coRestoreDC)

struct TPenState {
  TColor Color = clBlack;
  int32_t Width = 1;
  TPenStyle Style = psSolid;
  TPenMode Mode = pmCopy;
};

struct TBrushState {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  std::shared_ptr<const TSurface> Pattern;
};

struct TFontState {
  std::string Name;
  int32_t Height = 0;
  TColor Color = clBlack;
  TFontStyles Style;
  int32_t Escapement = 0;
  TFontQuality Quality = fqDefault;
  TFontPitch Pitch = fpDefault;
  TFontCharset Charset = DEFAULT_CHARSET;
};

struct TCanvasCall {
  TCanvasOp Op = coMoveTo;
  // Integer arguments in the order of the call (coordinates in logical units).
  std::vector<int32_t> Args;
  std::vector<TPoint> Points;
  std::vector<int32_t> Tabs;
  std::string Text;
  TRect Rect;
  uint32_t Flags = 0;   // DrawText format, DrawEdge edge, raster operation, fill mode, ...
  uint32_t Flags2 = 0;  // DrawEdge flags, text flags, ...
  // Device state at the call.
  TPenState Pen;
  TBrushState Brush;
  TFontState Font;
  int BkMode = 0;
  TColor BkColor = clWhite;
  TColor TextColor = clBlack;
  uint32_t TextAlign = 0;
  int PolyFillMode = 1;
  TPoint Origin;
  TPoint BrushOrigin;
  TPoint PenPos;
  uint32_t TextFlags = 0;
  // Source pixels of blits and drawn graphics (a copy of the part used), and
  // the mask of masked copies.
  std::shared_ptr<const TSurface> Image;
  std::shared_ptr<const TSurface> Mask;
  bool ImageMonochrome = false;

  const char* OpName() const;
  // One line for logs and test messages: "Rectangle(0,0,10,10) pen=...".
  std::string ToString() const;
};

// Receives every call a canvas makes (see TCanvas::SetRecorder).
class TCanvasRecorder {
public:
  virtual ~TCanvasRecorder() = default;
  virtual void Record(const TCanvasCall& call) = 0;
};

}  // namespace plat
