/*
 * Drives the shared spline code through TestSpline, which evaluates its own control points, so the
 * checks bear on knots, intervals, flags and control points rather than on a concrete spline's
 * evaluation. Two factories supply fresh curves: a planar cubic with one triple knot, and a
 * degree-one curve whose points can be worked out by hand. Flags carry state from call to call: a
 * shape answer is kept until a change made through the spline drops it. The order of calls within
 * a test therefore matters.
 */
#include <gtest/gtest.h>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeRandomValues.h"

using namespace kvtest;

namespace {

// A planar clamped cubic: knots 0 0 0 0 1 2 2 2 3 3 3 3, eight control
// points; the knot 2 has multiplicity 3.
TestSpline planarCubic() {
    // A clamped B-spline needs as many knots as control points plus degree plus one, here 8 + 3 +
    // 1 = 12, so the two lists must change together. At t = 2 the triple knot makes the curve pass
    // through control point 4.
    return TestSpline(3, knotsOf({0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3}),
                      pointsOf({{0, 0, 0}, {1, 2, 0}, {2, 3, 0}, {3, 1, 0}, {4, 0, 0},
                                {5, 2, 0}, {6, 3, 0}, {7, 0, 0}}));
}

// Degree 1, clamped: control point j sits at knot j + 1.
TestSpline clampedLinear() {
    // Each span is a straight run between neighbouring points, so t = 1.5 gives (1, 0.5, 0). The
    // last point leaves z = 0, which keeps the curve out of every plane.
    return TestSpline(1, knotsOf({0, 0, 1, 2, 3, 3}),
                      pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 1}}));
}

}  // namespace

TEST(SplineBase, TypeCodesInBothSigns) {
    TestSpline spline = clampedLinear();
    EXPECT_EQ(spline.entityType(), KvGeEntityType::kSplineEnt3d);
    EXPECT_TRUE(spline.isKindOf(39, false));
    EXPECT_TRUE(spline.isKindOf(39, true));
    EXPECT_FALSE(spline.isKindOf(33, true));
    EXPECT_TRUE(spline.isKindOf(15, false));
    // Attaching as a 2d spline changes the public side only: entityType becomes the negated public
    // code and the public kind goes from 39 to 33, while the internal kind, asked for with false,
    // stays 39.
    spline.attach2d(nullptr, KvGeEntityType::kSplineEnt2d);
    EXPECT_EQ(spline.entityType(), -33);
    EXPECT_TRUE(spline.isKindOf(33, true));
    EXPECT_FALSE(spline.isKindOf(39, true));
    EXPECT_TRUE(spline.isKindOf(39, false));
    EXPECT_EQ(spline.type(true), 33);
}

TEST(SplineBase, KnotRangeIntervalAndPeriodicity) {
    TestSpline spline = planarCubic();
    EXPECT_EQ(spline.order(), 4);
    EXPECT_EQ(spline.knotRangeStart(), 0.0);
    EXPECT_EQ(spline.knotRangeEnd(), 3.0);
    EXPECT_EQ(spline.flags(), KvGeImpSplineEnt3d::kPeriodicKnown);

    spline.setInterval(KvGeImpInterval(0.5, 2.5), true);
    KvGeImpInterval range;
    spline.getInterval(range);
    EXPECT_EQ(range.lowerBound(), 0.5);
    EXPECT_EQ(range.upperBound(), 2.5);
    spline.getInterval(range, true, true);
    EXPECT_EQ(range.lowerBound(), 0.0);
    EXPECT_EQ(range.upperBound(), 3.0);
    spline.resetInterval();
    EXPECT_EQ(spline.startParam(), 0.0);
    EXPECT_EQ(spline.endParam(), 3.0);

    // A periodic curve cut short stops being periodic; periodicity stays known.
    TestSpline periodic(1, knotsOf({0, 1, 2, 3}), pointsOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}),
                        true);
    double period = 0.0;
    ASSERT_TRUE(periodic.isPeriodic(period));
    EXPECT_EQ(period, 3.0);
    periodic.setInterval(KvGeImpInterval(0.0, 3.0), false);
    EXPECT_TRUE(periodic.isPeriodic(period));
    periodic.setInterval(KvGeImpInterval(0.0, 2.0), false);
    EXPECT_FALSE(periodic.isPeriodic(period));
    // Bit 0x0200 says that periodicity is known, bit 0x0002 that the answer is yes. Cutting to [0,
    // 2] clears only the second, while [0, 3], the full period, left the curve periodic.
    EXPECT_EQ(periodic.flags() & 0x0202, 0x0200);
    periodic.markPeriodic();
    EXPECT_EQ(periodic.flags() & 0x0202, 0x0202);
}

TEST(SplineBase, ContinuityAtKnots) {
    const TestSpline spline = planarCubic();
    // The result is the degree less the multiplicity: 3 - 1 = 2, 3 - 3 = 0 and 3 - 4 = -1. The
    // first argument is a knot index, not a parameter.
    EXPECT_EQ(spline.continuityAtKnot(4, kvGeGlobalTol), 2);  // simple knot 1
    EXPECT_EQ(spline.continuityAtKnot(5, kvGeGlobalTol), 0);  // triple knot 2
    EXPECT_EQ(spline.continuityAtKnot(0, kvGeGlobalTol), -1); // end knot of multiplicity 4
    // The knot tolerance is only borrowed.
    EXPECT_EQ(spline.knots().tolerance(), kvGeKnotTolerance);
}

TEST(SplineBase, ShapeTestsAreCachedUntilAControlPointMoves) {
    TestSpline spline = planarCubic();
    KvGeImpPlanarEnt plane;
    KvGeImpLinearEnt3d line;
    EXPECT_TRUE(spline.isPlanar(plane, kvGeGlobalTol));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d::kZAxis));
    EXPECT_FALSE(spline.isLinear(line, kvGeGlobalTol));
    // Both answers are now known, bits 0x1000 for planar and 0x0800 for linear. Of the answer bits
    // 0x0010 and 0x0008 only the planar one is set, hence 0x1810.
    EXPECT_EQ(spline.flags() & 0x1818, 0x1810);

    // A known negative answer holds without fitting: straightened points do
    // not change it until the cache is told.
    TestSpline straight = clampedLinear();
    EXPECT_FALSE(straight.isLinear(line, kvGeGlobalTol));
    // Writing through the const_cast goes round setControlPointAt, the call that drops the cached
    // answer, so the curve is straight while its flags still say it is not.
    for (int i = 0; i < straight.numControlPoints(); ++i)
        const_cast<KvGePoint3dArray&>(straight.controlPoints())[i] = KvGePoint3d(i, 0, 0);
    EXPECT_FALSE(straight.isLinear(line, kvGeGlobalTol));
    // Point 0 already has this value. It is the call itself, not a changed coordinate, that clears
    // the known bit and makes the next isLinear fit again.
    straight.setControlPointAt(0, KvGePoint3d(0, 0, 0));
    EXPECT_EQ(straight.flags() & 0x0800, 0);
    EXPECT_TRUE(straight.isLinear(line, kvGeGlobalTol));
    EXPECT_TRUE(line.direction().isParallelTo(KvGeVector3d::kXAxis));

    // Lifted out of its plane, the cubic is tested again.
    spline.setControlPointAt(3, KvGePoint3d(3, 1, 1));
    EXPECT_FALSE(spline.isPlanar(plane, kvGeGlobalTol));
    // A scaling drops the answers: an absolute tolerance does not survive it.
    spline.transformBy(KvGeMatrix3d::scaling(1e-12, KvGePoint3d()));
    EXPECT_EQ(spline.flags() & 0x1800, 0);
    // The lifted point's height of 1 has shrunk to 1e-12, which is within the tolerance, so the
    // fresh test finds a plane.
    EXPECT_TRUE(spline.isPlanar(plane, kvGeGlobalTol));
}

TEST(SplineBase, Closedness) {
    // Ends that meet.
    TestSpline loop(1, knotsOf({0, 0, 1, 2, 3, 3}),
                    pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
    EXPECT_TRUE(loop.isClosed(kvGeGlobalTol));
    EXPECT_FALSE(clampedLinear().isClosed(kvGeGlobalTol));
    // Ends apart once the interval stops short.
    loop.setInterval(KvGeImpInterval(0.0, 2.5), false);
    // At t = 2.5 the curve is halfway from (1, 1, 0) back to the origin, at (0.5, 0.5, 0).
    EXPECT_FALSE(loop.isClosed(kvGeGlobalTol));
}

TEST(SplineBase, DegenerateForms) {
    // No control points: the spline stands for itself.
    TestSpline empty(1, knotsOf({}), pointsOf({}));
    KvGeImpEntity3d* entity = nullptr;
    ASSERT_TRUE(empty.isDegenerateEntity(entity, kvGeGlobalTol));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->type(true), KvGeEntityType::kSplineEnt3d);
    delete entity;

    // A sliver of the knot range with coinciding ends is a position.
    TestSpline spline = clampedLinear();
    EXPECT_FALSE(spline.isDegenerateEntity(entity, kvGeGlobalTol));
    // The pointer still held the address of the entity deleted above, so null here shows that the
    // call writes its output even when it answers no. The caller owns an entity it does receive.
    EXPECT_EQ(entity, nullptr);
    spline.setInterval(KvGeImpInterval(1.0, 1.0 + 1e-13), false);
    int kind = 0;
    ASSERT_TRUE(spline.isDegenerateKind(kind, kvGeGlobalTol));
    EXPECT_EQ(kind, KvGeEntityType::kPosition3d);
    spline.attach2d(nullptr, KvGeEntityType::kSplineEnt2d);
    ASSERT_TRUE(spline.isDegenerateKind(kind, kvGeGlobalTol));
    EXPECT_EQ(kind, KvGeEntityType::kPosition2d);
}

TEST(SplineBase, DegreeOneSamplesFromInsideASpan) {
    const TestSpline spline = clampedLinear();
    KvGeImpPointOnCurve3d onCurve;
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    KvGeVector3dArray d1, d2;
    spline.samplePoints(0.5, 3.0, 0.01, onCurve, points, params, &d1, &d2);
    // Straight spans need no samples inside them whatever the tolerance: the result is the start
    // 0.5 followed by the knots 1, 2 and 3, the last being the end.
    ASSERT_EQ(points.length(), 4);
    ASSERT_EQ(params.length(), 4);
    const double expectParams[] = {0.5, 1.0, 2.0, 3.0};
    const KvGePoint3d expectPoints[] = {{0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i], expectParams[i]) << i;
        EXPECT_TRUE(near(points[i], expectPoints[i])) << i;
        EXPECT_TRUE(near(points[i], spline.evalPoint(params[i]))) << i;
    }
    // The first derivative at the first sample is that of its own span.
    ASSERT_EQ(d1.length(), 4);
    EXPECT_TRUE(near(d1[0], KvGeVector3d(1, 0, 0)));
    EXPECT_EQ(d2.length(), 4);

    // A request for part of the curve ends at its end parameter.
    spline.samplePoints(0.0, 1.5, 0.01, onCurve, points, params, nullptr, nullptr);
    // The samples are 0, 1 and 1.5; the four from the call before are gone from the reused arrays.
    ASSERT_EQ(points.length(), 3);
    EXPECT_EQ(params.last(), 1.5);
    EXPECT_TRUE(near(points.last(), KvGePoint3d(1, 0.5, 0)));
}

TEST(SplineBase, TransformThereAndBackAndReverseTwice) {
    RandomValues random(7);
    for (int trial = 0; trial < 5; ++trial) {
        TestSpline spline = planarCubic();
        const TestSpline original = spline;
        const KvGeMatrix3d m = random.affine();
        spline.transformBy(m);
        EXPECT_FALSE(spline.isEqualTo(original, kvGeGlobalTol));
        // The curve moves with its control points.
        for (double t : {0.3, 1.5, 2.9})
            EXPECT_TRUE(near(spline.evalPoint(t), m * original.evalPoint(t), 1e-9));
        spline.transformBy(m.inverse());
        EXPECT_TRUE(spline.isEqualTo(original, KvGeTol(1e-9, 1e-9)));

        spline.translateBy(KvGeVector3d(1, 2, 3));
        EXPECT_TRUE(near(spline.controlPointAt(0), KvGePoint3d(1, 2, 3)));
        spline.translateBy(KvGeVector3d(-1, -2, -3));

        spline.setInterval(KvGeImpInterval(0.5, 2.0), false);
        const KvGePoint3d start = spline.startPoint();
        const KvGePoint3d end = spline.endPoint();
        spline.reverseParam();
        // The reversed curve covers the same stretch the other way.
        EXPECT_TRUE(near(spline.startPoint(), end));
        EXPECT_TRUE(near(spline.endPoint(), start));
        spline.reverseParam();
        // The original still has its full interval [0, 3] while this curve is cut to [0.5, 2], so
        // equality does not look at the interval. That is why the bounds are checked separately
        // below.
        EXPECT_TRUE(spline.isEqualTo(original, KvGeTol(1e-12, 1e-12)));
        EXPECT_EQ(spline.startParam(), 0.5);
        EXPECT_EQ(spline.endParam(), 2.0);
    }
}

TEST(SplineBase, EqualityAndOutOfRangeAccess) {
    TestSpline a = planarCubic();
    TestSpline b = planarCubic();
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));
    b.setKnotAt(4, 1.5);
    EXPECT_FALSE(a.isEqualTo(b, kvGeGlobalTol));
    EXPECT_FALSE(a.isEqualTo(clampedLinear(), kvGeGlobalTol));
    // Reads out of range give neutral values, writes change nothing.
    EXPECT_EQ(a.knotAt(-1), 0.0);
    EXPECT_EQ(a.knotAt(99), 0.0);
    EXPECT_TRUE(near(a.controlPointAt(99), KvGePoint3d()));
    a.setControlPointAt(99, KvGePoint3d(1, 1, 1));
    a.setKnotAt(-3, 5.0);
    EXPECT_TRUE(a.isEqualTo(planarCubic(), kvGeGlobalTol));
}

TEST(SplineBase, ArrayConvertersLiftIntoTheXYPlane) {
    KvGePoint2dArray points;
    points.append(KvGePoint2d(1, 2));
    points.append(KvGePoint2d(-3, 4));
    KvGePoint3dArray lifted;
    // The three old entries are there to be overwritten: a length of 2 afterwards shows that the
    // converter sizes its output to the source instead of appending to it.
    lifted.append(KvGePoint3d(9, 9, 9));
    lifted.append(KvGePoint3d(9, 9, 9));
    lifted.append(KvGePoint3d(9, 9, 9));
    points.toPoint3dArray(lifted);
    ASSERT_EQ(lifted.length(), 2);
    EXPECT_TRUE(near(lifted[1], KvGePoint3d(-3, 4, 0)));

    KvGeVector2dArray vectors;
    vectors.append(KvGeVector2d(5, 6));
    KvGeVector3dArray liftedVectors;
    vectors.toVector3dArray(liftedVectors);
    ASSERT_EQ(liftedVectors.length(), 1);
    EXPECT_TRUE(near(liftedVectors[0], KvGeVector3d(5, 6, 0)));
}
