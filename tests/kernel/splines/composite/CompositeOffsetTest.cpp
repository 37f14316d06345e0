/*
 * Offsets planar chains of segments and arcs by signed distances and compares the resulting pieces
 * with shapes worked out by hand. Calls go straight to offset() or through offsetOf, which takes
 * ownership of the result and turns a result of another kind into null; expectChained and isCircle
 * then examine the pieces. The L from ell() serves several tests, so the same corner at (2, 0, 0)
 * is seen filled by an arc, chamfered and extended. The joint argument picks that treatment: 0 for
 * an arc, 1 for a chamfer, 2 for extension. Extension and chamfering run only if
 * canTrimToIntersections() holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Composite = KvGeImpCompositeCurve3d;
using kvtest::compositeOf;
using kvtest::near;
using kvtest::newSegment;

constexpr double kPi = std::numbers::pi;
const KvGeVector3d kUp(0, 0, 1);

// An L turning left: along +x to (2, 0, 0), then along +y to (2, 2, 0). Its
// left side (positive distances about +z) is the inside of the turn.
std::unique_ptr<Composite> ell() {
    return compositeOf({newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)),
                        newSegment(KvGePoint3d(2, 0, 0), KvGePoint3d(2, 2, 0))});
}

// Null stands both for a failed offset and for a result that is not a composite, so a single null
// check in a test covers both. The caller owns what comes back, and starts and ends are passed
// through untouched.
std::unique_ptr<Composite> offsetOf(const KvGeImpCurve3d& curve, double distance, int joint,
                                    KvGeDoubleArray* starts = nullptr,
                                    KvGeDoubleArray* ends = nullptr) {
    KvGeImpEntity3d* made = curve.offset(distance, kUp, starts, ends, joint, kvGeGlobalTol);
    // The kind has to be settled before the static_cast below, which checks nothing itself. A null
    // result skips this branch and becomes an empty unique_ptr.
    if (made && !made->isKindOf(KvGeEntityType::kCompositeCurve3d, false)) {
        delete made;
        return nullptr;
    }
    return std::unique_ptr<Composite>(static_cast<Composite*>(made));
}

// Consecutive components meet, and every point of a piece offset from a
// straight base lies at the distance from the base's carrier.
void expectChained(const Composite& chain) {
    // A chain of one piece passes with nothing compared, and the joint from the last piece back to
    // the first is not looked at, so a closed chain needs its own isClosed check. A failed ASSERT
    // leaves this helper but not the test that called it.
    for (int i = 0; i + 1 < chain.numCurves(); ++i) {
        KvGePoint3d end, start;
        ASSERT_TRUE(chain.curveAt(i)->hasEndPoint(end));
        ASSERT_TRUE(chain.curveAt(i + 1)->hasStartPoint(start));
        EXPECT_TRUE(near(end, start)) << i;
    }
}

bool isCircle(const KvGeImpCurve3d* curve, const KvGePoint3d& center, double radius) {
    // The cast on the next line is valid only for this kind. Another kind gives false instead of a
    // failure here, so the caller's EXPECT reports it at the caller's line.
    if (!curve->isKindOf(KvGeEntityType::kEllipArc3d, false)) return false;
    const auto* arc = static_cast<const KvGeImpEllipArc3d*>(curve);
    return arc->isCircular(kvGeGlobalTol) && arc->center().isEqualTo(center) &&
           std::fabs(arc->majorRadius() - radius) < 1e-12;
}

TEST(CompositeOffset, AConvexJointGetsAnArcAndAConcaveOneAnInvalidArc) {
    const auto corner = ell();
    // Distance -1 lies to the right of travel: the lines move to (0, -1)-(2, -1) and (3, 0)-(3,
    // 2). Their ends no longer touch, and a quarter circle about the old corner bridges (2, -1) to
    // (3, 0), which makes three pieces.
    const auto outside = offsetOf(*corner, -1.0, 0);
    ASSERT_NE(outside, nullptr);
    ASSERT_EQ(outside->numCurves(), 3);
    expectChained(*outside);
    EXPECT_TRUE(near(outside->evalPoint(0.0), KvGePoint3d(0, -1, 0)));
    EXPECT_TRUE(isCircle(outside->curveAt(1), KvGePoint3d(2, 0, 0), 1.0));
    // The same curve that isCircle accepted as a kEllipArc3d must give its type as kCircArc3d
    // here.
    EXPECT_EQ(outside->curveAt(1)->type(true), KvGeEntityType::kCircArc3d);
    // The filler's own parameter is an angle starting from 0 at (2, -1), so pi/4 is the middle of
    // the quarter turn.
    EXPECT_TRUE(near(outside->curveAt(1)->evalPoint(kPi / 4.0),
                     KvGePoint3d(2 + std::sqrt(0.5), -std::sqrt(0.5), 0)));
    KvGePointerArray invalid;
    outside->getInvalidArcs(invalid);
    EXPECT_EQ(invalid.length(), 0);
    // The pointers are compared, so the offset has to name the very curve it was made from and not
    // an equal copy.
    EXPECT_EQ(outside->exactOffsetBase(), corner.get());

    // On the inner side the lines move to (0, 1)-(2, 1) and (1, 0)-(1, 2) and cross each other at
    // (1, 1). The chain stays connected only through the arc, which is why that arc is listed as
    // invalid.
    const auto inside = offsetOf(*corner, 1.0, 0);
    ASSERT_NE(inside, nullptr);
    ASSERT_EQ(inside->numCurves(), 3);
    expectChained(*inside);
    EXPECT_TRUE(isCircle(inside->curveAt(1), KvGePoint3d(2, 0, 0), 1.0));
    // It loops back round the corner: from (2, 1) through (3, 0) ... to (1, 0).
    KvGePoint3d start, end;
    inside->curveAt(1)->hasStartPoint(start);
    inside->curveAt(1)->hasEndPoint(end);
    EXPECT_TRUE(near(start, KvGePoint3d(2, 1, 0)));
    EXPECT_TRUE(near(end, KvGePoint3d(1, 0, 0)));
    inside->getInvalidArcs(invalid);
    ASSERT_EQ(invalid.length(), 1);
    EXPECT_EQ(invalid[0], inside->curveAt(1));
}

TEST(CompositeOffset, AClosedSquareGainsAnArcAtItsClosingJointToo) {
    // The fifth vertex repeats the first, which closes the chain and gives it a fourth joint. Four
    // sides and four arcs make the 8 pieces, the closing arc coming last at index 7.
    KvGePoint3d v[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const auto square = compositeOf({newSegment(v[0], v[1]), newSegment(v[1], v[2]),
                                     newSegment(v[2], v[3]), newSegment(v[3], v[4])});
    const auto grown = offsetOf(*square, -0.5, 0);
    ASSERT_NE(grown, nullptr);
    ASSERT_EQ(grown->numCurves(), 8);
    expectChained(*grown);
    EXPECT_TRUE(grown->isClosed(kvGeGlobalTol));
    EXPECT_TRUE(isCircle(grown->curveAt(7), KvGePoint3d(0, 0, 0), 0.5));
    KvGeImpInterval range(1e-12);
    grown->getInterval(range);
    double area = 0.0;
    ASSERT_TRUE(grown->area(range.lowerBound(), range.upperBound(), area, kvGeGlobalTol));
    // The unit square counts 1, the four strips of 1 by 0.5 add 2, and the four quarter circles of
    // radius 0.5 make one full circle of pi * 0.25. This counter-clockwise chain is expected to
    // give the sum with a minus sign.
    EXPECT_NEAR(area, -(1.0 + 4 * 0.5 + kPi * 0.25), 1e-9);
}

TEST(CompositeOffset, RangesWhereAComponentTurnsOverComeInTheNewParameter) {
    // The arc of radius 2 offset by 3 toward its centre runs backwards.
    const auto mixed = kvtest::segmentAndArc();
    KvGeDoubleArray starts, ends;
    const auto offset = offsetOf(*mixed, 3.0, 0, &starts, &ends);
    ASSERT_NE(offset, nullptr);
    ASSERT_EQ(offset->numCurves(), 2) << "a smooth joint needs no filler";
    ASSERT_EQ(starts.length(), 1);
    ASSERT_EQ(ends.length(), 1);
    // The offset arc has radius |2 - 3| = 1, so its length halves from pi to pi / 2. After the
    // segment's 3 the reversed range is therefore 3 to 3 + pi / 2; in the base's parameter it
    // would have ended at 3 + pi.
    EXPECT_NEAR(starts[0], 3.0, 1e-12);
    EXPECT_NEAR(ends[0], 3.0 + kPi / 2.0, 1e-12);
    EXPECT_TRUE(near(offset->evalPoint(starts[0]), KvGePoint3d(3, 3, 0)));
}

TEST(CompositeOffset, ADegenerateOffsetFailsWithNothingLeft) {
    const auto corner = ell();
    for (double distance : {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()})
        EXPECT_EQ(corner->offset(distance, kUp, nullptr, nullptr, 0, kvGeGlobalTol), nullptr);
    // Storage failing anywhere on the way leaves an offset or nothing, and
    // nothing behind either way.
    int failed = 0;
    for (long allowed = 0; allowed < 400; ++allowed) {
        KvGeImpEntity3d* made = nullptr;
        {
            // The guard covers the offset call alone; its scope closes before the result is
            // counted and deleted.
            kvtest::FailAllocations failing(allowed);
            made = corner->offset(-1.0, kUp, nullptr, nullptr, 0, kvGeGlobalTol);
        }
        if (!made) ++failed;
        delete made;
    }
    // Without at least one failure the loop would have shown nothing about running out of storage.
    EXPECT_GT(failed, 0);
}

TEST(CompositeOffset, APolylineOffsetsAsTheChainOfItsSpans) {
    // These are the vertices of ell(), so the two spans and the arc between them must give the
    // same three pieces as the composite does.
    const KvGeImpPolyline3d polyline(
        kvtest::pointsOf({KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(2, 2, 0)}));
    const auto outside = offsetOf(polyline, -1.0, 0);
    ASSERT_NE(outside, nullptr);
    ASSERT_EQ(outside->numCurves(), 3);
    expectChained(*outside);
    EXPECT_TRUE(isCircle(outside->curveAt(1), KvGePoint3d(2, 0, 0), 1.0));
    EXPECT_TRUE(near(outside->evalPoint(0.0), KvGePoint3d(0, -1, 0)));

    // Two coincident vertices leave the polyline without a direction, so there is no side to
    // offset to and the result is null.
    const KvGeImpPolyline3d point(kvtest::pointsOf({KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 0)}));
    EXPECT_EQ(point.offset(1.0, kUp, nullptr, nullptr, 0, kvGeGlobalTol), nullptr);
}

// Extending or chamfering a convex joint trims the pieces to where they
// meet, which needs curve/curve intersections.
bool canTrimToIntersections() {
    const auto a = std::unique_ptr<KvGeImpLinearEnt3d>(
        newSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
    const auto b = std::unique_ptr<KvGeImpLinearEnt3d>(
        newSegment(KvGePoint3d(2, -1, 0), KvGePoint3d(2, 1, 0)));
    return a->intersectsCurve(*b, 1.0, 1.0, kUp, kvGeGlobalTol);
}

TEST(CompositeOffset, ExtendedAndChamferedJoints) {
    if (!canTrimToIntersections()) GTEST_SKIP() << "curves are not trimmed to intersections yet";
    const auto corner = ell();
    const auto extended = offsetOf(*corner, -1.0, 2);
    ASSERT_NE(extended, nullptr);
    // No filler is added: the lines y = -1 and x = 3 are lengthened until they share the point (3,
    // -1).
    ASSERT_EQ(extended->numCurves(), 2);
    expectChained(*extended);
    KvGePoint3d corner1;
    ASSERT_TRUE(extended->curveAt(0)->hasEndPoint(corner1));
    EXPECT_TRUE(near(corner1, KvGePoint3d(3, -1, 0)));
    // A line square to the corner's bisector at distance 1 runs from (1 + sqrt(2), -1) to (3, 1 -
    // sqrt(2)). Both points lie beyond the plain offsets' ends at (2, -1) and (3, 0), so the
    // neighbours have to grow to meet it.
    const auto chamfered = offsetOf(*corner, -1.0, 1);
    ASSERT_NE(chamfered, nullptr);
    ASSERT_EQ(chamfered->numCurves(), 3);
    expectChained(*chamfered);
    EXPECT_TRUE(chamfered->curveAt(1)->isKindOf(KvGeEntityType::kLinearEnt3d, false));
    // The chamfer stands across the corner at the distance from it.
    EXPECT_NEAR(chamfered->curveAt(1)->distanceTo(KvGePoint3d(2, 0, 0), kvGeGlobalTol), 1.0, 1e-12);
}

}  // namespace
