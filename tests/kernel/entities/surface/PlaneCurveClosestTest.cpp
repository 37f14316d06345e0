/*
 * Checks the closest pair between a planar region and a curve, first on a helix and then on
 * circular arcs. Where the answer can be worked out by hand, the tests compare with it directly.
 * For random regions they compare with a dense sampling of the curve, which relies on the plane's
 * own closest point to a single point. The bounded cases also check that both returned points lie
 * on their entities, since a short distance alone would not prove that.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/surface/PlaneTestSupport.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::expectNear;
using kvtest::TestCurve;
using kvtest::TestHelix;

// Least distance from a dense sample of the curve to the plane's region.
double bruteDistance(const KvGeImpPlanarEnt& plane, const KvGeImpCurve3d& curve, double lo,
                     double hi) {
    // Starts at infinity so that the first sample replaces it.
    double best = INFINITY;
    constexpr int kDense = 20000;
    for (int i = 0; i <= kDense; ++i) {
        // The product with the double range comes before the division, so i / kDense is not cut
        // down to an integer. Both ends of the range are sampled, which matters when the nearest
        // point is an end of the curve.
        const KvGePoint3d p = curve.evalPoint(lo + (hi - lo) * i / kDense);
        best = std::fmin(best, p.distanceTo(plane.closestPointTo(p, kvGeGlobalTol)));
    }
    return best;
}

TEST(PlaneToGeneralCurve, UnboundedPlaneBelowAHelixMeetsItsLowestPoint) {
    const TestHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 2.0 * M_PI));
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, -1), KvGeVector3d(0, 0, 1));
    KvGePoint3d onCurve;
    // The helix rises with its parameter, so its lowest point is its start (2, 0, 0). The minimum
    // sits at an end of the interval, where the distance has no zero slope to search for.
    const KvGePoint3d onPlane = plane.closestPointToCurve(helix, onCurve, kvGeGlobalTol);
    expectNear(onCurve, KvGePoint3d(2, 0, 0), 1e-9);
    expectNear(onPlane, KvGePoint3d(2, 0, -1), 1e-9);
    EXPECT_NEAR(plane.distanceToCurve(helix, kvGeGlobalTol), 1.0, 1e-9);
}

TEST(PlaneToGeneralCurve, ACrossingIsTheAnswer) {
    const TestHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 2.0 * M_PI));
    // The helix climbs 0.5 per radian, so it reaches this height after half a turn, at (-2, 0, 0.5
    // pi).
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, 0.5 * M_PI), KvGeVector3d(0, 0, 1));
    KvGePoint3d onCurve;
    const KvGePoint3d onPlane = plane.closestPointToCurve(helix, onCurve, kvGeGlobalTol);
    expectNear(onCurve, KvGePoint3d(-2, 0, 0.5 * M_PI), 1e-9);
    expectNear(onPlane, onCurve, 1e-9);
}

// Bounded regions placed at random around a helix: the answer is never
// farther than a dense brute-force search, lies in the region, and its
// curve point lies on the curve.
TEST(PlaneToGeneralCurve, BoundedRegionsAgreeWithADenseSearch) {
    kvtest::RandomValues rnd;
    const TestHelix helix(1.5, 0.3, KvGeImpInterval(-1.0, 4.0));
    for (int k = 0; k < 40; ++k) {
        const KvGeVector3d u = rnd.direction() * rnd.uniform(0.5, 3.0);
        KvGeVector3d v;
        // Draws v again while the sine of its angle to u is below 0.2, which keeps out regions
        // that are almost a line.
        do v = rnd.direction() * rnd.uniform(0.5, 3.0);
        while (u.crossProduct(v).length() < 0.2 * u.length() * v.length());
        const KvGeImpPlanarEnt plane(rnd.point(), u, v, true);
        ASSERT_TRUE(plane.isBounded());

        KvGePoint3d onCurve;
        const KvGePoint3d onPlane = plane.closestPointToCurve(helix, onCurve, kvGeGlobalTol);
        // The limits repeat the helix interval above and must change with it.
        const double brute = bruteDistance(plane, helix, -1.0, 4.0);
        // The check is one-sided because sampling can miss the true minimum and give a larger
        // distance, so a better answer is no error.
        EXPECT_LE(onCurve.distanceTo(onPlane), brute + 1e-6) << k;
        // A point of the region is its own closest point, so this tests membership, edges
        // included.
        expectNear(plane.closestPointTo(onPlane, kvGeGlobalTol), onPlane, 1e-9);
        KvGeImpPointOnCurve3d probe;
        // Likewise for the curve: projecting the point back onto the helix must not move it.
        helix.closestPointOnCurve(onCurve, probe, kvGeGlobalTol);
        EXPECT_LT(probe.point().distanceTo(onCurve), 1e-7) << k;
    }
}

// Arcs in planes parallel to a bounded square one unit below: where some
// point of the arc stands above the square, the pair is one unit apart.
TEST(PlaneToArc, ParallelArcsAboveTheInsideGetTheirFoot) {
    const KvGeImpPlanarEnt square(KvGePoint3d(0, 0, 0), KvGeVector3d(3, 0, 0),
                                  KvGeVector3d(0, 3, 0), true);
    // Centre, radius and angles in radians of an arc; its height of 1 is set in the loop.
    struct Row {
        const char* name;
        double cx, cy, radius, start, end;
        double distance;
    };
    // The fifth row has both ends beyond x = 3 but reaches x = 2.7 at angle pi, so looking at the
    // ends alone would miss it. Around the square, the corners are nearest: they lie 1.5 sqrt(2),
    // about 2.12, from the centre, which leaves a gap of 0.88 sideways and a distance of about
    // 1.33. Beside it, the gap from x = 4 to x = 3 gives sqrt(2).
    const Row rows[] = {
        {"circle above the inside", 1.5, 1.5, 0.5, 0.0, 2.0 * M_PI, 1.0},
        {"arc above the inside", 1.5, 1.5, 0.5, 1.0, 2.5, 1.0},
        {"circle across an edge", 3.0, 1.5, 0.5, 0.0, 2.0 * M_PI, 1.0},
        {"arc with one end above", 3.0, 1.5, 0.5, 2.0, 4.0, 1.0},
        {"arc with both ends off, middle above", 3.5, 1.5, 0.8, 2.0, 4.2, 1.0},
        {"circle around the square", 1.5, 1.5, 3.0, 0.0, 2.0 * M_PI, std::hypot(1.0, 3.0 - 1.5 * std::sqrt(2.0))},
        {"circle beside the square", 5.0, 1.5, 1.0, 0.0, 2.0 * M_PI, std::sqrt(2.0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const KvGeImpEllipArc3d arc(KvGePoint3d(r.cx, r.cy, 1.0), KvGeVector3d(1, 0, 0),
                                    KvGeVector3d(0, 1, 0), r.radius, r.radius, r.start, r.end);
        KvGePoint3d onCurve;
        const KvGePoint3d onPlane = square.closestPointToCurve(arc, onCurve, kvGeGlobalTol);
        EXPECT_NEAR(onCurve.distanceTo(onPlane), r.distance, 1e-9);
        // Confirms the tabulated distance by sampling, with a looser tolerance because the samples
        // may straddle the nearest point.
        EXPECT_NEAR(bruteDistance(square, arc, r.start, r.end), r.distance, 1e-6);
        EXPECT_TRUE(arc.isOn(onCurve, kvGeGlobalTol));
        expectNear(square.closestPointTo(onPlane, kvGeGlobalTol), onPlane, 1e-9);
    }
}

}  // namespace
