// Closest points of planar entities and their crossings with lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/kernel/entities/surface/PlaneTestSupport.h"
#include "kernel/entities/surface/KvGeBoundedPlane.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/points/KvGePosition3d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::RandomValues;
using kvtest::expectNear;
using kvtest::impOf;

// ------------------------------------------------------------ closest points

TEST(PlaneClosestPoint, UnboundedGivesTheFoot) {
    RandomValues rnd(43);
    for (int trial = 0; trial < 50; ++trial) {
        // The two spanning vectors differ in length and are in general not orthogonal, so the foot
        // must not depend on a neat frame.
        const KvGePlane plane(rnd.point(), rnd.direction() * 2.0, rnd.direction());
        const KvGePoint3d p = rnd.point();
        expectNear(impOf(plane).closestPointTo(p, kvGeGlobalTol), p.orthoProject(plane), 1e-10);
    }
}

TEST(PlaneClosestPoint, RectangleClampsTheParameters) {
    // With orthogonal edges the nearest point of the rectangle is the foot
    // with each parameter clamped into its range.
    RandomValues rnd(47);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGeVector3d u = rnd.direction() * rnd.uniform(0.5, 3.0);
        // The cross product makes v perpendicular to u. It shrinks towards zero when the random
        // direction is nearly parallel to u, and such trials are skipped because normalizing a
        // tiny vector would magnify its rounding error.
        KvGeVector3d v = rnd.direction().crossProduct(u);
        if (v.length() < 0.1) continue;
        v = v.normal() * rnd.uniform(0.5, 3.0);
        const KvGeImpPlanarEnt rectangle(rnd.point(), u, v, true);
        const KvGePoint3d p = rnd.point();
        // These are the parameters of the foot on the carrier plane, and they may lie outside 0 to
        // 1. For example (1.7, 0.4) clamps to (1, 0.4), a point on the edge u = 1. Clamping is
        // exact here because with perpendicular edges the squared distance splits into one term
        // per parameter; in a skewed parallelogram it could miss the nearest point.
        const KvGePoint2d uv = rectangle.paramOf(p, kvGeGlobalTol);
        const KvGePoint3d want =
            rectangle.evalPoint(std::clamp(uv.x, 0.0, 1.0), std::clamp(uv.y, 0.0, 1.0));
        expectNear(rectangle.closestPointTo(p, kvGeGlobalTol), want, 1e-9);
        EXPECT_NEAR(rectangle.distanceTo(p, kvGeGlobalTol), p.distanceTo(want), 1e-9);
    }
}

TEST(PlaneClosestPoint, ClosestPointOnSurfaceBindsThePoint) {
    // The middle point is the corner where both parameters are zero; the first and third points
    // end the u and v edges.
    const KvGeImpPlanarEnt square(KvGePoint3d(1, 0, 0), KvGePoint3d::kOrigin,
                                  KvGePoint3d(0, 1, 0), true);
    KvGeImpPointOnSurface onSquare;
    // The foot (2, 0.25, 0) lies beyond the edge x = 1, so u is clamped to 1 while v stays 0.25.
    square.closestPointOnSurface(KvGePoint3d(2.0, 0.25, 4.0), onSquare, kvGeGlobalTol);
    // The result refers to this very object, hence the comparison of addresses.
    EXPECT_EQ(onSquare.surface(), &square);
    EXPECT_NEAR(onSquare.parameter().x, 1.0, 1e-12);
    EXPECT_NEAR(onSquare.parameter().y, 0.25, 1e-12);
    expectNear(onSquare.point(), KvGePoint3d(1.0, 0.25, 0.0));
}

// ------------------------------------------------------------- lines and planes

TEST(PlaneAndLine, CrossingLiesOnBoth) {
    RandomValues rnd(53);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePlane plane(rnd.point(), rnd.direction() * 2.0, rnd.direction());
        KvGeVector3d d;
        // Draws again until the line is clearly tilted against the plane. A nearly parallel line
        // would cross far away, where rounding could exceed the 1e-10 allowed below.
        do d = rnd.direction();
        while (std::fabs(d.normal().dotProduct(plane.normal())) < 0.1);
        const KvGeLine3d line(rnd.point(), d);
        KvGePoint3d crossing;
        ASSERT_TRUE(plane.intersectWith(line, crossing));
        EXPECT_NEAR(plane.signedDistanceTo(crossing), 0.0, 1e-10);
        // The cross product vanishes when the crossing lies on the line through the stored point
        // along d.
        EXPECT_NEAR((crossing - line.pointOnLine()).crossProduct(d).length(), 0.0, 1e-10);
        EXPECT_FALSE(plane.isParallelTo(line));
    }
}

TEST(PlaneAndLine, ParallelLinesNeverCross) {
    // The four numbers are the coefficients of a x + b y + c z + d = 0, so this is the plane z =
    // 0.
    const KvGePlane plane(0.0, 0.0, 1.0, 0.0);
    KvGePoint3d crossing;
    const KvGeLine3d inPlane(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0));
    const KvGeLine3d above(KvGePoint3d(0, 0, 1), KvGeVector3d(1, 1, 0));
    // A line inside the plane shares all its points with it, yet this counts as no crossing
    // because there is no single point to return.
    EXPECT_FALSE(plane.intersectWith(inPlane, crossing));
    EXPECT_FALSE(plane.intersectWith(above, crossing));
    EXPECT_TRUE(plane.isParallelTo(above));
    EXPECT_TRUE(plane.isPerpendicularTo(KvGeLine3d::kZAxis));
    EXPECT_FALSE(plane.isPerpendicularTo(above));
}

TEST(PlaneAndLine, CrossingMustLieWithinBothEntities) {
    // Built without arguments, this is the unit square of the XY plane.
    const KvGeBoundedPlane square;
    const struct {
        KvGePoint3d from, to;
        bool crosses;
    } segments[] = {
        {{0.5, 0.5, -1}, {0.5, 0.5, 1}, true},    // through the middle
        {{1.0, 1.0, -1}, {1.0, 1.0, 1}, true},    // through a corner
        {{2.0, 0.5, -1}, {2.0, 0.5, 1}, false},   // beside the square
        {{0.5, 0.5, 1}, {0.5, 0.5, 2}, false},    // carrier crosses below the segment
    };
    for (const auto& s : segments) {
        KvGePoint3d crossing;
        // The crossing must pass both limits: in the last row the carrier meets z = 0 at parameter
        // -1, before the segment starts. A crossing on the boundary counts, as the corner row
        // shows. The printed x and z tell the rows apart.
        EXPECT_EQ(square.intersectWith(KvGeLineSeg3d(s.from, s.to), crossing), s.crosses)
            << s.from.x << ", " << s.from.z;
    }
    // A ray pointing away from the plane misses it.
    KvGePoint3d crossing;
    // The carrier crosses at parameter -1, behind the start of the ray. Turned round, the ray
    // below reaches the plane at parameter 1.
    EXPECT_FALSE(KvGePlane::kXYPlane.intersectWith(
        KvGeRay3d(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1)), crossing));
    EXPECT_TRUE(KvGePlane::kXYPlane.intersectWith(
        KvGeRay3d(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, -1)), crossing));
    expectNear(crossing, KvGePoint3d::kOrigin);
}

TEST(PlaneAndLine, ClosestToASegmentThatMissesIsTheFootOfItsNearerEnd) {
    const KvGePlane plane(0.0, 0.0, 1.0, 0.0);
    const KvGeLineSeg3d segment(KvGePoint3d(1, 2, 3), KvGePoint3d(2, 2, 1));
    KvGePoint3d onLine;
    // The function returns the point on the plane and writes the one on the line to its second
    // argument. The height is 3 - 2t, which is zero at t = 1.5, past the end, so the end at t = 1
    // is the nearest.
    const KvGePoint3d onPlane = plane.closestPointToLinearEnt(segment, onLine);
    expectNear(onLine, KvGePoint3d(2, 2, 1));
    expectNear(onPlane, KvGePoint3d(2, 2, 0));

    // A segment that crosses: both points are the crossing.
    const KvGeLineSeg3d crossing(KvGePoint3d(1, 1, 1), KvGePoint3d(1, 1, -3));
    // The height 1 - 4t is zero at t = 0.25, inside the segment.
    expectNear(plane.closestPointToLinearEnt(crossing, onLine), KvGePoint3d(1, 1, 0));
    expectNear(onLine, KvGePoint3d(1, 1, 0));

    // A line parallel to an unbounded plane: its stored point and that point's foot.
    const KvGeLine3d parallel(KvGePoint3d(4, 5, 2), KvGeVector3d(1, -1, 0));
    // All points of a parallel line are equally near, so the pair is a convention that callers can
    // see, not a unique minimum.
    expectNear(plane.closestPointToLinearEnt(parallel, onLine), KvGePoint3d(4, 5, 0));
    expectNear(onLine, KvGePoint3d(4, 5, 2));
}

TEST(PlaneAndLine, ClosestPointsAreBoundToTheirEntities) {
    const KvGeImpPlanarEnt plane(0.0, 0.0, 1.0, 0.0);
    // The two flags bound the line at both of its points, giving it parameters from 0 to 1.
    const KvGeImpLinearEnt3d segment(KvGePoint3d(1, 2, 3), KvGePoint3d(2, 2, 1), true, true);
    KvGeImpPointOnCurve3d onSegment;
    KvGeImpPointOnSurface onPlane;
    plane.closestPointsToCurve(segment, onSegment, onPlane, kvGeGlobalTol);
    EXPECT_EQ(onSegment.curve(), &segment);
    // Parameter 1 is the second point, the lower of the two ends.
    EXPECT_NEAR(onSegment.parameter(), 1.0, 1e-12);
    expectNear(onSegment.point(), KvGePoint3d(2, 2, 1));
    EXPECT_EQ(onPlane.surface(), &plane);
    expectNear(onPlane.point(), KvGePoint3d(2, 2, 0));
}

// --------------------------------------------------------------- 2-D mirroring

TEST(PlaneMirror, TwoDimensionalEntityMirrorsInALine) {
    const KvGeLine2d diagonal(KvGePoint2d(1, 1), KvGeVector2d(2, 2));
    KvGePosition2d position(KvGePoint2d(2, 5));
    // The direction (2, 2) is not of unit length, so the reflection has to allow for its length.
    // Mirroring in y = x swaps the coordinates and changes the position in place.
    position.mirror(diagonal);
    EXPECT_NEAR(position.point().x, 5.0, 1e-12);
    EXPECT_NEAR(position.point().y, 2.0, 1e-12);
    // A second reflection in the same line undoes the first.
    position.mirror(diagonal);
    EXPECT_NEAR(position.point().x, 2.0, 1e-12);
    EXPECT_NEAR(position.point().y, 5.0, 1e-12);
}

}  // namespace
