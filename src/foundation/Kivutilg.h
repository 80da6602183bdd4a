// Kivutilg: integer geometry routines and the 3-D frame painters shared by
// the controls.
//
// Rotations take the sine and cosine of the angle (callers compute them once
// per angle change) and round each coordinate to the nearest integer with
// halves to the even neighbour. RotatePoint turns clockwise on screen for a
// positive angle (mathematical orientation with y downwards); RotateWinPoint
// turns counter-clockwise on screen (a point to the right of the centre moves
// above it at 90 degrees). Polygon bounds are inclusive: no one-pixel
// extension is added.
//
// The frame painters paint `width` nested one-pixel rings with the canvas's
// pen and return the inside of the frame in `r` (shrunk by `width` on every
// side). They change the canvas's pen width, pen colour and pen position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/Set.h"
#include "platform/core/TypeInfo.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace plat {
class TCanvas;
}

namespace kiv {

KIV_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom)
using TBevelEdges = plat::TSet<TBevelEdge>;

void OffsetPoint(plat::TPoint& p, int32_t dx, int32_t dy);
void OffsetPoints(std::span<plat::TPoint> points, int32_t dx, int32_t dy);
// Corners clockwise on screen: top-left, top-right, bottom-right, bottom-left.
// `points` must hold at least four points (ERangeError otherwise); exactly
// four are written.
void SetRectPoints(const plat::TRect& r, std::span<plat::TPoint> points);
// Smallest and largest coordinates of at least one point (ERangeError for none).
plat::TRect GetPolygonBounds(std::span<const plat::TPoint> points);

void RotatePoint(const plat::TPoint& centre, plat::TPoint& p, double sine, double cosine);
void RotatePolygon(const plat::TPoint& centre, std::span<plat::TPoint> points, double sine, double cosine);
void RotateRect(const plat::TPoint& centre, const plat::TRect& r, std::span<plat::TPoint> points, double sine,
                double cosine);
void RotateRectBounds(const plat::TPoint& centre, plat::TRect& r, double sine, double cosine);

void RotateWinPoint(const plat::TPoint& centre, plat::TPoint& p, double sine, double cosine);
void RotateWinPolygon(const plat::TPoint& centre, std::span<plat::TPoint> points, double sine, double cosine);
void RotateWinRect(const plat::TPoint& centre, const plat::TRect& r, std::span<plat::TPoint> points, double sine,
                   double cosine);
void RotateWinRectBounds(const plat::TPoint& centre, plat::TRect& r, double sine, double cosine);

// Bevel rings: the top-left colour on the left and top edges, the
// bottom-right colour on the right and bottom ones, only on `edges`.
void EdgeFrame3D(plat::TCanvas* canvas, plat::TRect& r, plat::TColor topLeft, plat::TColor bottomRight, int32_t width,
                 TBevelEdges edges);
// Rings with rounded corners of `radius` pixels (0: square corners, edges only).
void RoundFrame3D(plat::TCanvas* canvas, plat::TRect& r, plat::TColor topLeft, plat::TColor bottomRight,
                  int32_t width, int32_t radius);
// Elliptic rings split along the diagonal from the top-right to the
// bottom-left corner.
void EllipseFrame3D(plat::TCanvas* canvas, plat::TRect& r, plat::TColor topLeft, plat::TColor bottomRight,
                    int32_t width);

}  // namespace kiv
