// Where planar entities meet, and their closest pairs.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/surface/PlaneTestSupport.h"
#include "kernel/entities/surface/KvGeBoundedPlane.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::expectNear;
using kvtest::RandomValues;

// The segment's two ends in either order.
void expectEnds(const KvGeLineSeg3d& segment, const KvGePoint3d& a, const KvGePoint3d& b) {
    const KvGePoint3d s = segment.startPoint();
    const KvGePoint3d e = segment.endPoint();
    if (s.isEqualTo(a, KvGeTol(1e-9, 1e-9))) {
        expectNear(e, b);
    } else {
        expectNear(s, b);
        expectNear(e, a);
    }
}

TEST(PlaneIntersection, TwoPlanesMeetInALineOfBoth) {
    RandomValues rnd(59);
    for (int trial = 0; trial < 50; ++trial) {
        const KvGePlane a(rnd.point(), rnd.direction());
        const KvGePlane b(rnd.point(), rnd.direction());
        if (a.isParallelTo(b, KvGeTol(1e-10, 1e-3))) continue;
        KvGeLine3d line;
        ASSERT_TRUE(a.intersectWith(b, line));
        EXPECT_EQ(line.type(), 19);
        for (const double t : {-5.0, 0.0, 7.0}) {
            const KvGePoint3d p = line.pointOnLine() + line.direction() * t;
            EXPECT_NEAR(a.signedDistanceTo(p), 0.0, 1e-9);
            EXPECT_NEAR(b.signedDistanceTo(p), 0.0, 1e-9);
        }
    }
    KvGeLine3d line;
    EXPECT_FALSE(KvGePlane::kXYPlane.intersectWith(KvGePlane(0.0, 0.0, 1.0, -3.0), line));
}

TEST(PlaneIntersection, CrossingSquaresShareASegment) {
    // The unit square of the XY plane and a square standing across it.
    const KvGeBoundedPlane floor;
    const KvGeBoundedPlane wall(KvGePoint3d(0.5, -1, -1), KvGeVector3d(0, 3, 0),
                                KvGeVector3d(0, 0, 2));
    KvGeLineSeg3d common;
    ASSERT_TRUE(floor.intersectWith(wall, common));
    expectEnds(common, KvGePoint3d(0.5, 0, 0), KvGePoint3d(0.5, 1, 0));

    // A wall that stops halfway across the floor.
    const KvGeBoundedPlane shortWall(KvGePoint3d(0.5, -1, -1), KvGeVector3d(0, 1.5, 0),
                                     KvGeVector3d(0, 0, 2));
    ASSERT_TRUE(floor.intersectWith(shortWall, common));
    expectEnds(common, KvGePoint3d(0.5, 0, 0), KvGePoint3d(0.5, 0.5, 0));

    // A wall beside the floor meets its carrier only.
    const KvGeBoundedPlane farWall(KvGePoint3d(3, -1, -1), KvGeVector3d(0, 3, 0),
                                   KvGeVector3d(0, 0, 2));
    EXPECT_FALSE(floor.intersectWith(farWall, common));
}

TEST(PlaneIntersection, SquareAndPlane) {
    const KvGeBoundedPlane square;
    KvGeLine3d line;
    // Across the middle: the chord of the square.
    ASSERT_TRUE(square.intersectWith(KvGePlane(KvGePoint3d(0.25, 0, 0), KvGeVector3d(1, 0, 0)),
                                     line));
    EXPECT_NEAR(line.pointOnLine().x, 0.25, 1e-12);
    // The diagonal plane through two corners cuts the square corner to corner.
    ASSERT_TRUE(
        square.intersectWith(KvGePlane(KvGePoint3d::kOrigin, KvGeVector3d(1, -1, 0)), line));
    // A plane that only touches one corner does not cut the square.
    EXPECT_FALSE(
        square.intersectWith(KvGePlane(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 1, 0)), line));
    // Nor does one that passes beside it.
    EXPECT_FALSE(square.intersectWith(KvGePlane(KvGePoint3d(2, 0, 0), KvGeVector3d(1, 0, 0)), line));
}

TEST(PlaneIntersection, HalfPlaneAndCrossingPlaneMeetInARay) {
    KvGeImpPlanarEnt halfPlane;  // the XY plane cut to y >= 0
    halfPlane.setEnvelope(KvGeImpInterval(), KvGeImpInterval(true, 0.0));
    const KvGeImpPlanarEnt cut(KvGePoint3d(2, 0, 0), KvGeVector3d(1, 0, 0));
    KvGeImpLinearEnt3d ray;
    ASSERT_TRUE(halfPlane.intersectWith(cut, ray, kvGeGlobalTol));
    EXPECT_EQ(ray.type(true), 27);
    expectNear(ray.startPoint(), KvGePoint3d(2, 0, 0));
    EXPECT_NEAR(ray.direction().y, 1.0, 1e-12);
    // And the same seen from the other plane.
    ASSERT_TRUE(cut.intersectWith(halfPlane, ray, kvGeGlobalTol));
    expectNear(ray.startPoint(), KvGePoint3d(2, 0, 0));
    EXPECT_NEAR(ray.direction().y, 1.0, 1e-12);
}

TEST(PlaneClosestPair, SmallSquareAboveALargeOne) {
    const KvGeBoundedPlane large(KvGePoint3d(-5, -5, 0), KvGeVector3d(10, 0, 0),
                                 KvGeVector3d(0, 10, 0));
    const KvGeBoundedPlane small(KvGePoint3d(1, 1, 2), KvGeVector3d(1, 0, 0),
                                 KvGeVector3d(0, 1, 0));
    KvGePoint3d onLarge;
    const KvGePoint3d onSmall = small.closestPointToPlanarEnt(large, onLarge);
    EXPECT_NEAR(onSmall.distanceTo(onLarge), 2.0, 1e-9);
    EXPECT_NEAR(onSmall.z, 2.0, 1e-12);
    EXPECT_TRUE(small.isOn(onSmall));
    EXPECT_TRUE(large.isOn(onLarge));
}

TEST(PlaneClosestPair, LineBesideASquareIsNearestToAnEdge) {
    const KvGeBoundedPlane square;
    struct Case {
        KvGeLine3d line;
        KvGePoint3d onSquare, onLine;
    } const cases[] = {
        // Upright beside the edge x = 1.
        {KvGeLine3d(KvGePoint3d(2, 0.5, 1), KvGeVector3d(0, 0, 1)), {1, 0.5, 0}, {2, 0.5, 0}},
        // Slanting past it, meeting the carrier plane outside the square.
        {KvGeLine3d(KvGePoint3d(2, 0.5, 0), KvGeVector3d(1, 0, 1)), {1, 0.5, 0}, {1.5, 0.5, -0.5}},
        // Across the corner (1, 1, 0), above it.
        {KvGeLine3d(KvGePoint3d(2, 1, 1), KvGeVector3d(1, -1, 0)), {1, 1, 0}, {1.5, 1.5, 1}},
    };
    for (const Case& c : cases) {
        KvGePoint3d onLine;
        expectNear(square.closestPointToLinearEnt(c.line, onLine), c.onSquare);
        expectNear(onLine, c.onLine);
    }
}

TEST(PlaneClosestPair, ParallelAndCrossingPlanes) {
    const KvGePlane below(0.0, 0.0, 1.0, 0.0);
    const KvGePlane above(0.0, 0.0, 1.0, -3.0);
    KvGePoint3d onAbove;
    const KvGePoint3d onBelow = below.closestPointToPlanarEnt(above, onAbove);
    EXPECT_NEAR(onBelow.distanceTo(onAbove), 3.0, 1e-12);

    const KvGePlane wall(1.0, 0.0, 0.0, -1.0);
    KvGePoint3d onWall;
    const KvGePoint3d onFloor = below.closestPointToPlanarEnt(wall, onWall);
    expectNear(onFloor, onWall);
    EXPECT_NEAR(onFloor.x, 1.0, 1e-12);
    EXPECT_NEAR(onFloor.z, 0.0, 1e-12);

    // A square whose envelope leaves out its own origin still answers a
    // point of its region.
    KvGeImpPlanarEnt strip(KvGePoint3d(0, 0, 1), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                           false);
    strip.setEnvelope(KvGeImpInterval(2.0, 3.0), KvGeImpInterval(2.0, 3.0));
    KvGePoint3d onStrip;
    KvGePoint3d onPlane;
    strip.closestPointToPlanarEnt(*static_cast<const KvGeImpPlanarEnt*>(below.impEntity()),
                                  onStrip, onPlane, kvGeGlobalTol);
    EXPECT_TRUE(strip.isInsideEnvelope(onStrip, kvGeGlobalTol));
    EXPECT_NEAR(onStrip.distanceTo(onPlane), 1.0, 1e-12);
}

}  // namespace
