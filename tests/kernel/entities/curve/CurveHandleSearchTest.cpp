/*
 * Checks the curve handles' closest-point searches, coplanarity test and even sampling on helices
 * and cubic Beziers whose answers can be worked out by hand. A point-on-curve goes into a search
 * as its starting guess and comes out holding the answer, so the parameter it is built with
 * decides which local minimum is reached. Ranges are passed by pointer, and null leaves a curve
 * unrestricted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestHelix;

TEST(CurveHandleSearches, RangedClosestPointsStayInTheirRanges) {
    const KvGeCurve3d helix(new TestHelix(1.0, 0.1, KvGeImpInterval(0.0, 20.0)));
    const KvGePoint3d p(3.0, 0.0, 0.4);
    // One turn's nearest point, found from inside that turn.
    KvGePointOnCurve3d onHelix(helix, 6.5);
    const KvGeInterval turn(4.5, 8.5);
    helix.closestPointInRange(p, onHelix, &turn);
    // The distance is stationary where 3 sin t + 0.1 (0.1 t - 0.4) is zero, about 0.008 before 2
    // pi, hence the wide 0.05.
    EXPECT_NEAR(onHelix.parameter(), 2.0 * M_PI + 0.0, 0.05);
    EXPECT_TRUE(turn.contains(onHelix.parameter()));
    // Without a range the start at 0.3 leads to the first turn. The height gap to p is about 0.4
    // there, against 0.23 at 2 pi, so this is a local answer and not the nearest point of the
    // helix.
    KvGePointOnCurve3d anywhere(helix, 0.3);
    helix.closestPointInRange(p, anywhere, nullptr);
    EXPECT_LT(anywhere.parameter(), 4.5);

    // Newton from a pair inside both ranges ends inside them, no farther apart.
    const KvGeCurve3d bezier(new TestBezier({0, 3, -1}, {1, 2, 0}, {2, 2, 1}, {3, 3, 2}));
    KvGePointOnCurve3d a(helix, 6.0), b(bezier, 0.5);
    const double before = a.point().distanceTo(b.point());
    const KvGeInterval onBezier(0.2, 0.6);
    helix.closestPointsInRanges(bezier, a, b, &turn, &onBezier);
    EXPECT_TRUE(turn.contains(a.parameter()));
    EXPECT_TRUE(onBezier.contains(b.parameter()));
    EXPECT_LT(a.point().distanceTo(b.point()), before);
}

TEST(CurveHandleSearches, CoplanarCurvesAndEvenSamples) {
    const KvGeCurve3d circle(new TestHelix(1.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI)));
    const KvGeCurve3d flat(new TestBezier({0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}));
    const KvGeCurve3d twisted(new TestBezier({0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0}));
    KvGePlane plane;
    EXPECT_TRUE(circle.isCoplanarWith(flat, plane));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    EXPECT_FALSE(circle.isCoplanarWith(twisted, plane));

    KvGePoint3dArray points;
    flat.samplePoints(5, points);
    ASSERT_EQ(points.length(), 5);
    EXPECT_EQ(points[4], flat.pointAtParameter(1.0));
    EXPECT_EQ(points[1], flat.pointAtParameter(0.25));
    // The ninth sample would repeat the first on a closed circle, so eight remain; the open curve
    // above keeps its last.
    circle.samplePoints(9, points);
    EXPECT_EQ(points.length(), 8);
}

TEST(CurveHandleSearches, TwoDimensionalFormsWorkInThePlane) {
    const KvGeCurve2d circle(new TestHelix(2.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI)));
    KvGePointOnCurve2d onCircle(circle, 0.5);
    const KvGeInterval quarter(0.0, M_PI / 2.0);
    circle.closestPointInRange(KvGePoint2d(3, 3), onCircle, &quarter);
    EXPECT_NEAR(onCircle.parameter(), M_PI / 4.0, 1e-6);
    EXPECT_NEAR(onCircle.point().x, std::sqrt(2.0), 1e-6);

    // Across the diagonal: the pair lies on it.
    const KvGeCurve2d bezier(
        new TestBezier({4, 2, 0}, {10.0 / 3, 8.0 / 3, 0}, {8.0 / 3, 10.0 / 3, 0}, {2, 4, 0}));
    // The Bezier is the straight segment from (4, 2) to (2, 4), run evenly, so its middle (3, 3)
    // at 0.5 faces the circle at pi/4.
    KvGePointOnCurve2d a(circle, 0.9), b(bezier, 0.45);
    circle.closestPointsInRanges(bezier, a, b, nullptr, nullptr);
    EXPECT_NEAR(a.parameter(), M_PI / 4.0, 1e-9);
    EXPECT_NEAR(b.parameter(), 0.5, 1e-9);

    KvGePoint2dArray points;
    circle.samplePoints(5, points);
    ASSERT_EQ(points.length(), 4);
    EXPECT_NEAR(points[1].x, 0.0, 1e-15);
    EXPECT_NEAR(points[1].y, 2.0, 1e-15);
}

}  // namespace
