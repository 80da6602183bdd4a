// TRegion: sets of pixels made of rectangles, polygons and ellipses, for
// clipping and hit tests.
//
// A region is stored as y-bands: runs of rows that share the same list of
// x-spans, sorted and coalesced, so that equal regions have equal storage and
// point tests are a binary search. Coordinates follow the rectangle rule
// (right and bottom exclusive). The classic functions are provided as free
// functions on region values (CreateRectRgn, CombineRgn, PtInRegion, ...).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace plat {

// Region kinds (results of CombineRgn, GetRgnBox, GetClipBox).
constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
// Combine modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

class TRegion {
public:
  // One band: rows Top..Bottom-1, spans as [x1, x2) pairs in Spans.
  struct Band {
    int32_t Top = 0;
    int32_t Bottom = 0;
    std::vector<int32_t> Spans;
    bool operator==(const Band&) const = default;
  };

  TRegion() = default;
  explicit TRegion(const TRect& r);

  static TRegion FromRect(const TRect& r) { return TRegion(r); }
  // Pixels whose centres lie inside the polygon under the fill rule.
  static TRegion FromPolygon(const TPoint* points, int count, int fillMode = ALTERNATE);
  // The pixels an Ellipse / RoundRect with a 1-pixel pen covers in `r`.
  static TRegion FromEllipse(const TRect& r);
  static TRegion FromRoundRect(const TRect& r, int32_t ellipseWidth, int32_t ellipseHeight);
  // Built from rows of spans, y ascending (each row as [x1, x2) pairs).
  static TRegion FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows);

  bool Empty() const { return fBands.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  TRect Bounds() const;
  bool Contains(int32_t x, int32_t y) const;
  // True when any pixel of `r` is in the region.
  bool Intersects(const TRect& r) const;
  void Offset(int32_t dx, int32_t dy);
  // this := a <mode> b; returns the kind of the result (ERROR_REGION for a bad mode).
  int Combine(const TRegion& a, const TRegion& b, int mode);
  // The band holding row y, or nullptr.
  const Band* BandAt(int32_t y) const;
  const std::vector<Band>& Bands() const { return fBands; }
  std::vector<TRect> Rects() const;
  bool operator==(const TRegion& other) const { return fBands == other.fBands; }

private:
  void AppendBand(int32_t top, int32_t bottom, std::vector<int32_t>&& spans);

  std::vector<Band> fBands;
};

TRegion CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
TRegion CreateRectRgnIndirect(const TRect& r);
TRegion CreatePolygonRgn(const TPoint* points, int count, int fillMode);
TRegion CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
TRegion CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode);
bool PtInRegion(const TRegion& rgn, int32_t x, int32_t y);
bool RectInRegion(const TRegion& rgn, const TRect& r);
int GetRgnBox(const TRegion& rgn, TRect& box);
int OffsetRgn(TRegion& rgn, int32_t dx, int32_t dy);
bool EqualRgn(const TRegion& a, const TRegion& b);

}  // namespace plat
