// Geometry routines and 3-D frame painters of Kivutilg.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/Kivutilg.h"
#include "platform/core/Exceptions.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

using namespace kiv;
using plat::TPoint;
using plat::TRect;

namespace {

// Each row gives a centre, a start point, the sine and cosine of the turn, and the expected
// rounded result; win picks RotateWinPoint, whose positive sine turns a point upward on screen,
// and otherwise RotatePoint, whose positive sine turns it downward.
struct RotationCase {
  const char* name;
  bool win;
  TPoint centre, in;
  double sine, cosine;
  TPoint out;
};

TEST(KivutilgRotation, PointsInBothOrientations) {
  // sqrt(0.5) is about 0.7071 and serves as both sine and cosine of 45 degrees, so (10,0) lands at
  // 7.07 on each axis and rounds to 7.
  const double s45 = std::sqrt(0.5);
  const RotationCase cases[] = {
      {"win 90 right goes up", true, {0, 0}, {10, 0}, 1, 0, {0, -10}},
      {"math 90 right goes down", false, {0, 0}, {10, 0}, 1, 0, {0, 10}},
      {"win 0 unchanged", true, {3, 4}, {7, -2}, 0, 1, {7, -2}},
      {"math 0 unchanged", false, {3, 4}, {7, -2}, 0, 1, {7, -2}},
      {"win 180 about centre", true, {5, 5}, {8, 5}, 0, -1, {2, 5}},
      {"math 270 about centre", false, {5, 5}, {5, 9}, -1, 0, {9, 5}},
      // 45 degrees: 10 * 0.7071 = 7.07 rounds to 7.
      {"win 45", true, {0, 0}, {10, 0}, s45, s45, {7, -7}},
      {"math 45", false, {0, 0}, {10, 0}, s45, s45, {7, 7}},
      // Halves go to the even neighbour: 1 * 0.5 = 0.5 -> 0, 3 * 0.5 = 1.5 -> 2.
      {"half to even low", false, {0, 0}, {1, 0}, 0.5, 0.5, {0, 0}},
      {"half to even high", false, {0, 0}, {3, 0}, 0.5, 0.5, {2, 2}},
  };
  // The point is copied because both rotate functions change it in place. Trace of "math 270":
  // (5,9) lies (0,4) from the centre; with sine -1 and cosine 0 that offset becomes (4,0), giving
  // (9,5).
  for (const auto& c : cases) {
    TPoint p = c.in;
    if (c.win)
      RotateWinPoint(c.centre, p, c.sine, c.cosine);
    else
      RotatePoint(c.centre, p, c.sine, c.cosine);
    // The case name and the actual point are streamed so a failing row identifies itself.
    EXPECT_EQ(p, c.out) << c.name << ": got (" << p.X << "," << p.Y << ")";
  }
}

// The bounds are the min and max of the rotated corners, with no extra pixel added. For a screen
// turn of 90 degrees, (10,0) goes to (0,-10) and (0,4) goes to (4,0), so the box is {0,-10,4,0}.
// The math turn sends them to (0,10) and (-4,0), giving {-4,0,0,10}.
TEST(KivutilgRotation, RectBoundsTakeCornerExtremesWithoutExtension) {
  TRect r{0, 0, 10, 4};
  RotateWinRectBounds({0, 0}, r, 1, 0);
  EXPECT_EQ(r, (TRect{0, -10, 4, 0}));
  TRect m{0, 0, 10, 4};
  RotateRectBounds({0, 0}, m, 1, 0);
  EXPECT_EQ(m, (TRect{-4, 0, 0, 10}));
}

// The corners are taken clockwise from (Left,Top): (0,0), (10,0), (10,4) and (0,4). Each is then
// turned 90 degrees on screen, so (10,4) ends at (4,-10).
TEST(KivutilgRotation, RectCornersAreClockwiseThenRotated) {
  TPoint pts[4];
  RotateWinRect({0, 0}, {0, 0, 10, 4}, pts, 1, 0);
  EXPECT_EQ(pts[0], (TPoint{0, 0}));   // the centre stays
  EXPECT_EQ(pts[1], (TPoint{0, -10}));
  EXPECT_EQ(pts[2], (TPoint{4, -10}));
  EXPECT_EQ(pts[3], (TPoint{4, 0}));
}

// OffsetPoints adds the offset to every point in place: (1,2) plus (10,-1) gives (11,1). An empty
// vector must pass through without error.
TEST(KivutilgPoints, OffsetsAndCornersAndBounds) {
  std::vector<TPoint> pts{{1, 2}, {-3, 4}};
  OffsetPoints(pts, 10, -1);
  EXPECT_EQ(pts[0], (TPoint{11, 1}));
  EXPECT_EQ(pts[1], (TPoint{7, 3}));
  std::vector<TPoint> none;
  OffsetPoints(none, 1, 1);  // empty array left alone

  // The sentinel (99,99) shows whether SetRectPoints writes past the fourth slot.
  TPoint five[5] = {{99, 99}, {99, 99}, {99, 99}, {99, 99}, {99, 99}};
  SetRectPoints({1, 2, 3, 4}, five);
  EXPECT_EQ(five[0], (TPoint{1, 2}));
  EXPECT_EQ(five[1], (TPoint{3, 2}));
  EXPECT_EQ(five[2], (TPoint{3, 4}));
  EXPECT_EQ(five[3], (TPoint{1, 4}));
  EXPECT_EQ(five[4], (TPoint{99, 99}));  // exactly four written
  // A three-slot array is too short for the four corners, so the call raises ERangeError.
  TPoint three[3];
  EXPECT_THROW(SetRectPoints({0, 0, 1, 1}, three), plat::ERangeError);

  // One point gives a rectangle with equal corners. For poly, x spans -2..5 and y spans -4..8, and
  // an empty span raises ERangeError.
  TPoint one[1] = {{5, -7}};
  EXPECT_EQ(GetPolygonBounds(one), (TRect{5, -7, 5, -7}));
  TPoint poly[3] = {{5, 1}, {-2, 8}, {3, -4}};
  EXPECT_EQ(GetPolygonBounds(poly), (TRect{-2, -4, 5, 8}));
  EXPECT_THROW(GetPolygonBounds(std::span<const TPoint>()), plat::ERangeError);
}

// --- Frame painters ----------------------------------------------------------

constexpr plat::TColor kTL = plat::clRed, kBR = plat::clBlue, kBG = plat::clWhite;

// Before each test the 20x20 bitmap is filled with kBG, so any other colour was painted by the
// frame call. At reads one pixel and Count scans all 400.
class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    bmp.SetSize(20, 20);
    bmp.Canvas()->Brush()->SetColor(kBG);
    bmp.Canvas()->FillRect({0, 0, 20, 20});
  }
  plat::TColor At(int x, int y) { return bmp.Canvas()->Pixels(x, y); }
  int Count(plat::TColor c) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) n += At(x, y) == c;
    return n;
  }
  plat::TBitmap bmp;
};

// A width of 1 with all four edges shrinks r by 1 on every side. The ring is 100 - 64 = 36 pixels.
// The top edge owns the top-left corner, and the bottom-right colour owns the other two outer
// corners.
TEST_F(FrameTest, EdgeFrameFullRingCornerOwnership) {
  TRect r{0, 0, 10, 10};
  EdgeFrame3D(bmp.Canvas(), r, kTL, kBR, 1, {beLeft, beTop, beRight, beBottom});
  EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
  EXPECT_EQ(At(0, 0), kTL);  // top-left corner: top edge
  EXPECT_EQ(At(8, 0), kTL);
  EXPECT_EQ(At(9, 0), kBR);  // top-right: bottom-right colour
  EXPECT_EQ(At(9, 9), kBR);
  EXPECT_EQ(At(0, 9), kBR);  // bottom-left painted over by the bottom edge
  EXPECT_EQ(At(0, 8), kTL);
  EXPECT_EQ(At(10, 9), kBG);  // nothing outside
  EXPECT_EQ(At(1, 1), kBG);
  EXPECT_EQ(Count(kTL) + Count(kBR), 36);
}

// The width sets both the thickness of the paint and how far r shrinks. A width of 0 leaves both r
// and the bitmap alone. An empty edge set still shrinks r by the width but paints nothing.
TEST_F(FrameTest, EdgeFrameWidthsAndEdgeSets) {
  TRect r{0, 0, 10, 10};
  EdgeFrame3D(bmp.Canvas(), r, kTL, kBR, 2, {beLeft, beTop, beRight, beBottom});
  EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(At(1, 1), kTL);
  EXPECT_EQ(At(8, 8), kBR);
  EXPECT_EQ(At(2, 2), kBG);

  // SetUp is called again to repaint the background between the checks in this test.
  SetUp();
  TRect z{0, 0, 10, 10};
  EdgeFrame3D(bmp.Canvas(), z, kTL, kBR, 0, {beLeft, beTop});
  EXPECT_EQ(z, (TRect{0, 0, 10, 10}));
  EXPECT_EQ(Count(kBG), 400);

  TRect e{0, 0, 10, 10};
  EdgeFrame3D(bmp.Canvas(), e, kTL, kBR, 3, {});
  EXPECT_EQ(e, (TRect{3, 3, 7, 7}));
  EXPECT_EQ(Count(kBG), 400);

  TRect lt{0, 0, 10, 10};
  // With only the right and bottom edges, the top-left colour never appears and the far corners
  // take the bottom-right colour.
  EdgeFrame3D(bmp.Canvas(), lt, kTL, kBR, 1, {beRight, beBottom});
  EXPECT_EQ(Count(kTL), 0);
  EXPECT_EQ(At(9, 0), kBR);
  EXPECT_EQ(At(0, 9), kBR);
  EXPECT_EQ(At(0, 0), kBG);
}

// With radius 0 the square frame differs from EdgeFrame3D at the bottom-left: the left edge runs
// from bottom to top, so (0,9) takes the top-left colour.
TEST_F(FrameTest, RoundFrameWithoutRadiusIsSquareEdges) {
  TRect r{0, 0, 10, 10};
  RoundFrame3D(bmp.Canvas(), r, kTL, kBR, 1, 0);
  EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
  EXPECT_EQ(At(0, 9), kTL);  // the left edge runs from (L, B) through (L, T)
  EXPECT_EQ(At(0, 0), kTL);
  EXPECT_EQ(At(9, 9), kBR);
  EXPECT_EQ(At(9, 0), kBR);
  EXPECT_EQ(At(5, 5), kBG);
}

// A radius of 4 leaves the outer corner pixels in the background colour, while the middles of the
// edges stay painted. The counts above 30 check that each colour covers long runs of pixels.
TEST_F(FrameTest, RoundFrameRoundsItsCorners) {
  TRect r{0, 0, 20, 20};
  RoundFrame3D(bmp.Canvas(), r, kTL, kBR, 1, 4);
  EXPECT_EQ(r, (TRect{1, 1, 19, 19}));
  EXPECT_EQ(At(0, 0), kBG);    // corner cut away
  EXPECT_EQ(At(19, 19), kBG);
  EXPECT_EQ(At(0, 10), kTL);   // straight parts
  EXPECT_EQ(At(10, 0), kTL);
  EXPECT_EQ(At(19, 10), kBR);
  EXPECT_EQ(At(10, 19), kBR);
  EXPECT_GT(Count(kTL), 30);
  EXPECT_GT(Count(kBR), 30);
}

// A width of 2 shrinks r by 2, as the other frames do. The ring is split along the diagonal, and
// both the centre and the corners of the bounding box stay unpainted.
TEST_F(FrameTest, EllipseFrameSplitsAlongTheDiagonal) {
  TRect r{0, 0, 20, 20};
  EllipseFrame3D(bmp.Canvas(), r, kTL, kBR, 2);
  EXPECT_EQ(r, (TRect{2, 2, 18, 18}));
  // Upper-left half in the top-left colour, lower-right half in the other.
  EXPECT_EQ(At(0, 10), kTL);
  EXPECT_EQ(At(10, 0), kTL);
  EXPECT_EQ(At(19, 10), kBR);
  EXPECT_EQ(At(10, 19), kBR);
  EXPECT_EQ(At(0, 0), kBG);
  EXPECT_EQ(At(10, 10), kBG);
}

}  // namespace
