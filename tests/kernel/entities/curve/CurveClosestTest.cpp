/*
 * Checks the closest-point searches of curves against other curves, points, surfaces and sight
 * directions, mostly by comparing them with brute force. A sampled distance can't be smaller than
 * the true minimum, so a search passes when its distance does not exceed the best sample by more
 * than a small slack. Where a minimum lies inside a curve's interval, the connecting vector must
 * also be perpendicular to the tangent. Searches write into points on curves, which for the local
 * methods also carry the starting parameter in. The last test repeats the searches while
 * allocations fail.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveSearchTestSupport.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/surface/SurfaceTestSurfaces.h"
#include "tests/support/KvGeTestHooks.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/entities/intersect/IntersectTestCurves.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::placement;
using kvtest::sampledDistance;
using kvtest::sampledPairDistance;
using kvtest::tangentAt;
using kvtest::TestBezier;
using kvtest::TestHelix;

// Off the axes, so that no coordinate is trivially zero.
struct Fixtures {
    // The curves are already built by their member initializers when this body runs. Both get the
    // same motion, so their position relative to each other, and to queries moved by placement(),
    // stays as in local coordinates.
    Fixtures() {
        helix.transformBy(placement());
        bezier.transformBy(placement());
    }
    TestHelix helix{2.0, 0.5, KvGeImpInterval(-3.0, 4.0)};
    TestBezier bezier{{0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0}};
};

bool isInterior(const KvGeImpCurve3d& curve, double t) {
    KvGeImpInterval range;
    curve.getInterval(range);
    // The margin of 1e-9 counts a parameter that stops just short of a bound as an end, where no
    // right angle is owed. Both bounds are read without asking whether they exist, so the curve
    // must be bounded on both sides.
    return t > range.lowerBound() + 1e-9 && t < range.upperBound() - 1e-9;
}

// The residual's share along the unit tangent.
double tangentialResidual(const KvGeImpCurve3d& curve, double t, const KvGePoint3d& p) {
    // Half the squared distance has the derivative (C(t) - p) . C'(t), which vanishes at an
    // interior minimum. Using the unit tangent makes the result a length, so one tolerance serves
    // curves of different speed.
    return (curve.evalPoint(t) - p).dotProduct(tangentAt(curve, t).normal());
}

// ---------------------------------------------------------- point to curve

TEST(CurveClosestPoint, NoSampleIsNearerAndInteriorResidualsArePerpendicular) {
    const Fixtures f;
    const KvGeMatrix3d m = placement();
    const KvGePoint3d queries[] = {{0, 0, 0},   {3, 1, 1},  {-2, -2, 0.5}, {0.5, 0.2, -1},
                                   {5, 5, 5},   {2, 0, 2},  {1, 1, 0.3},   {-4, 3, -2},
                                   {0, -3, 1.5}, {4, 1, 0}};
    // The casts give both list entries one type; a braced list of two different pointer types
    // would not compile in a range for.
    for (const KvGeImpCurve3d* curve : {static_cast<const KvGeImpCurve3d*>(&f.helix),
                                        static_cast<const KvGeImpCurve3d*>(&f.bezier)}) {
        for (const KvGePoint3d& local : queries) {
            const KvGePoint3d p = m * local;
            KvGeImpPointOnCurve3d onCurve;
            curve->closestPointOnCurve(p, onCurve, kvGeGlobalTol);
            EXPECT_EQ(onCurve.curve(), curve);
            const double t = onCurve.parameter();
            const double found = onCurve.point().distanceTo(p);
            // The samples run over the whole curve, so a search that settles in a merely local
            // minimum fails here even though its residual is perpendicular.
            EXPECT_LE(found, sampledDistance(*curve, p, 20000) + 1e-12) << local.x << " " << t;
            // At an end of the interval the distance may still be falling outwards, so the
            // residual there can have a tangential share.
            if (isInterior(*curve, t)) {
                EXPECT_NEAR(tangentialResidual(*curve, t, p), 0.0, 1e-9);
            }
            // The forwarders give the same point.
            EXPECT_TRUE(kvtest::near(curve->closestPointTo(p, kvGeGlobalTol), onCurve.point()));
            EXPECT_NEAR(curve->distanceTo(p, kvGeGlobalTol), found, 1e-12);
        }
    }
}

TEST(CurveClosestPoint, AnIntervalTooShortForTheVectorToleranceAnswersItsMidpoint) {
    // 5.1 times the vector tolerance is the shortest interval searched.
    TestHelix helix(1.0, 1.0, KvGeImpInterval(0.25, 0.25 + 5e-12));
    KvGeImpPointOnCurve3d onCurve;
    helix.closestPointOnCurve(KvGePoint3d(-7, 3, 9), onCurve, kvGeGlobalTol);
    // Half of the interval's 5e-12. The query lies far away on purpose: its position must not
    // influence the answer.
    EXPECT_EQ(onCurve.parameter(), 0.25 + 2.5e-12);
}

TEST(CurveClosestPoint, TheCoreFindsTheLocalMinimumInsideItsWindow) {
    // Seen from the axis, every turn of a helix has its own nearest point.
    TestHelix helix(1.0, 0.1, KvGeImpInterval(0.0, 20.0));
    const KvGePoint3d p(3.0, 0.0, 0.4);
    // The squared distance is 10 - 6 cos t + (0.1 t - 0.4)^2, with minima near 0.013, 6.276 and
    // 12.538. Each window is 4 wide, less than a full turn, and holds exactly one of them.
    for (const double start : {0.5, 6.5, 12.8}) {
        KvGeImpPointOnCurve3d onCurve(&helix, start);
        const KvGeImpInterval window(start - 2.0, start + 2.0);
        helix.closestPointCore(p, onCurve, &window, kvGeGlobalTol);
        const double t = onCurve.parameter();
        EXPECT_GE(t, window.lowerBound());
        EXPECT_LE(t, window.upperBound());
        EXPECT_NEAR(tangentialResidual(helix, t, p), 0.0, 1e-6) << start;
        // Sampled over the window only. Near 12.5 the helix is at height 1.25 while p is at 0.4,
        // so earlier turns are nearer and a comparison with the whole curve would fail for a
        // correct local answer.
        EXPECT_LE(onCurve.point().distanceTo(p),
                  sampledDistance(helix, p, window.lowerBound(), window.upperBound(), 4000) + 1e-9);
    }
    // A window that holds no interior minimum gives its nearer end.
    KvGeImpPointOnCurve3d onCurve(&helix, 1.5);
    // The derivative of the squared distance, 6 sin t + 0.02 t - 0.08, is positive throughout [1,
    // 2], so the start at 1.5 has to be driven down to the lower end.
    const KvGeImpInterval window(1.0, 2.0);
    helix.closestPointCore(p, onCurve, &window, kvGeGlobalTol);
    EXPECT_NEAR(onCurve.parameter(), 1.0, 1e-6);
}

// ---------------------------------------------------------- curve to curve

// The pair no farther than the best of a fine grid, with interior points
// meeting both tangents at right angles.
void expectClosestPair(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b,
                       const KvGeImpPointOnCurve3d& onA, const KvGeImpPointOnCurve3d& onB,
                       double slack = 1e-9) {
    EXPECT_EQ(onA.curve(), &a);
    EXPECT_EQ(onB.curve(), &b);
    const double found = onA.point().distanceTo(onB.point());
    EXPECT_LE(found, sampledPairDistance(a, b, 600) + slack);
    const KvGeVector3d d = onA.point() - onB.point();
    // Points that coincide leave no direction to normalise, and the right-angle condition is then
    // met by any tangents.
    if (d.length() < 1e-9) return;
    // Both vectors have unit length, so the product is the cosine of the angle between them and
    // 1e-6 bounds the angle's error whatever the distance.
    if (isInterior(a, onA.parameter())) {
        EXPECT_NEAR(d.normal().dotProduct(tangentAt(a, onA.parameter()).normal()), 0.0, 1e-6);
    }
    if (isInterior(b, onB.parameter())) {
        EXPECT_NEAR(d.normal().dotProduct(tangentAt(b, onB.parameter()).normal()), 0.0, 1e-6);
    }
}

TEST(CurveClosestPair, GridAndNewtonMatchABruteForceGrid) {
    const Fixtures f;
    const KvGeMatrix3d m = placement();
    struct Case {
        const char* name;
        KvGeMatrix3d move;
    };
    const Case cases[] = {
        {"apart", KvGeMatrix3d::translation(KvGeVector3d(0.5, 0.3, 6.0))},
        {"beside", KvGeMatrix3d::translation(KvGeVector3d(5.0, -1.0, 0.0))},
        {"crossing", KvGeMatrix3d::translation(KvGeVector3d(-1.0, 1.5, 0.2))},
    };
    for (const Case& c : cases) {
        // Made anew for each case because transformBy changes the curve in place, and the moves
        // would otherwise add up.
        TestBezier bezier({0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0});
        // The move acts first, in local coordinates, and the placement after it. The helix has had
        // the same placement, so the case names describe the relative position of the
        // untransformed curves.
        bezier.transformBy(m * c.move);
        KvGeImpPointOnCurve3d onHelix, onBezier;
        f.helix.closestPointsToCurve(bezier, onHelix, onBezier, kvGeGlobalTol);
        SCOPED_TRACE(c.name);
        expectClosestPair(f.helix, bezier, onHelix, onBezier);
        // The other way round finds the same distance.
        KvGeImpPointOnCurve3d back1, back2;
        bezier.closestPointsToCurve(f.helix, back1, back2, kvGeGlobalTol);
        // Only the distances are compared: where two pairs are equally near, either order of the
        // curves may settle on a different one.
        EXPECT_NEAR(back1.point().distanceTo(back2.point()),
                    onHelix.point().distanceTo(onBezier.point()), 1e-8);
        KvGePoint3d other;
        const KvGePoint3d mine = f.helix.closestPointToCurve(bezier, other, kvGeGlobalTol);
        EXPECT_TRUE(kvtest::near(mine, onHelix.point()));
        EXPECT_TRUE(kvtest::near(other, onBezier.point()));
    }
}

// A closest pair at distance zero whose points lie on their curves at their
// parameters.
void expectMeetingPair(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b, int k) {
    KvGeImpPointOnCurve3d onA, onB;
    a.closestPointsToCurve(b, onA, onB, kvGeGlobalTol);
    EXPECT_LE(onA.point().distanceTo(onB.point()), kvGeGlobalTol.pointTolerance()) << "case " << k;
    EXPECT_TRUE(kvtest::near(a.evalPoint(onA.parameter()), onA.point(), 1e-12)) << "case " << k;
    EXPECT_TRUE(kvtest::near(b.evalPoint(onB.parameter()), onB.point(), 1e-12)) << "case " << k;
}

// Whether any straight piece of the polyline crosses the other curve, by
// the pieces' closed forms.
bool piecesMeet(const KvGePoint3dArray& vertices, const KvGeImpCurve3d& other) {
    // Fewer than two vertices give no piece and the answer false. The first hit is enough, since
    // callers only need to know that distance zero can be reached.
    for (int i = 0; i + 1 < vertices.length(); ++i) {
        const KvGeImpLinearEnt3d piece(vertices[i], vertices[i + 1], true, true);
        KvGeIntersectionRecord record;
        // The curves handed in here lie in the plane z = 0, hence the fixed normal.
        if (piece.intersectWith(other, KvGeVector3d(0, 0, 1), record, kvGeGlobalTol)) return true;
    }
    return false;
}

TEST(CurveClosestPair, CurvesThatCrossMeetAtTheirClosestPair) {
    // The fixed seed repeats the same sequence on each run, so the case number in a failure
    // message is enough to find the pair again.
    kvtest::RandomValues random(4242);
    // Elliptical arcs, crossing by the ellipses' own quadratic.
    int crossing = 0;
    for (int k = 0; k < 400; ++k) {
        const auto ellipse = [&random] {
            return kvtest::Ellipse{random.uniform(-1, 1), random.uniform(-1, 1),
                                   random.uniform(0.5, 3), random.uniform(0.2, 2),
                                   random.uniform(-3, 3)};
        };
        const kvtest::Ellipse e1 = ellipse(), e2 = ellipse();
        // A sweep of at least 0.5 and at most a full turn, so no arc is degenerate or covers
        // itself twice.
        const double s1 = random.uniform(-3, 3), f1 = s1 + random.uniform(0.5, 2 * M_PI);
        const double s2 = random.uniform(-3, 3), f2 = s2 + random.uniform(0.5, 2 * M_PI);
        // Distance zero can only be demanded of pairs known to cross. The crossings come from the
        // ellipse helper and not from the closest-point search under test.
        if (kvtest::ellipseMeetings(e1, s1, f1, e2, s2, f2, 4000).empty()) continue;
        ++crossing;
        KvGeImpEllipArc3d a1 = e1.arc(s1, f1), a2 = e2.arc(s2, f2);
        // Every third pair is taken out of the plane z = 0. Both arcs get the same motion, so they
        // still cross.
        if (k % 3 == 0) {
            a1.transformBy(placement());
            a2.transformBy(placement());
        }
        expectMeetingPair(a1, a2, k);
        expectMeetingPair(a2, a1, k);
    }
    // Guards against an empty test: if nearly all pairs were skipped above, the loop would pass
    // without having checked much.
    EXPECT_GT(crossing, 100);
    // Polylines against lines, rays and segments, and against cubics, whose
    // pieces are searched by the curve base.
    crossing = 0;
    for (int k = 0; k < 400; ++k) {
        KvGePoint3dArray vertices;
        // Three to seven vertices: k = 4 gives 3 + 4 = 7. The cycle of five here and the cycle of
        // three for the line's kind share no factor, so each vertex count meets each kind within
        // 15 cases.
        for (int i = 0, n = 3 + k % 5; i < n; ++i)
            vertices.append(KvGePoint3d(random.uniform(-3, 3), random.uniform(-3, 3), 0));
        const KvGePoint3d o(random.uniform(-2, 2), random.uniform(-2, 2), 0);
        const double phi = random.uniform(-3, 3);
        const KvGeVector3d d(std::cos(phi), std::sin(phi), 0);
        // In turn an unbounded line, a ray bounded below and a segment. Since d has unit length,
        // the segment is 4 long and centred on o.
        const KvGeImpLinearEnt3d line = k % 3 == 0   ? KvGeImpLinearEnt3d(o, d, false, false)
                                        : k % 3 == 1 ? KvGeImpLinearEnt3d(o, d, true, false)
                                                     : KvGeImpLinearEnt3d(o - 2 * d, o + 2 * d,
                                                                          true, true);
        const TestBezier cubic(KvGePoint3d(random.uniform(-3, 3), random.uniform(-3, 3), 0),
                               KvGePoint3d(random.uniform(-3, 3), random.uniform(-3, 3), 0),
                               KvGePoint3d(random.uniform(-3, 3), random.uniform(-3, 3), 0),
                               KvGePoint3d(random.uniform(-3, 3), random.uniform(-3, 3), 0));
        const KvGeImpPolyline3d polyline(vertices);
        for (const KvGeImpCurve3d* other :
             {static_cast<const KvGeImpCurve3d*>(&line), static_cast<const KvGeImpCurve3d*>(&cubic)}) {
            if (!piecesMeet(vertices, *other)) continue;
            ++crossing;
            // Checked in both orders, because the curve whose method is called decides which
            // search runs.
            expectMeetingPair(polyline, *other, k);
            expectMeetingPair(*other, polyline, k);
        }
    }
    // Counts pairs and not cases: each k can add two, one for the line and one for the cubic, so
    // at most 800.
    EXPECT_GT(crossing, 200);
}

TEST(CurveClosestPair, LinesAreSearchedOnlyAcrossTheOtherCurve) {
    const Fixtures f;
    const KvGeMatrix3d m = placement();
    struct Case {
        const char* name;
        KvGePoint3d origin;
        KvGeVector3d direction;
        bool below, above;
    };
    const Case cases[] = {
        {"line", {-5, 0.4, 1.0}, {1, 0.1, 0.05}, false, false},
        {"ray", {0.2, -5, 0.3}, {0, 1, 0.2}, true, false},
        {"segment", {1, 1, -3}, {0.1, 0, 1}, true, true},
        // A line a hundred million times faster than the curve is searched
        // at the curve's pace and mapped back.
        {"fast line", {-5, 0.4, 1.0}, {1e8, 1e7, 5e6}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KvGeImpLinearEnt3d line(m * c.origin, m * c.direction, c.below, c.above);
        // Made from a point and a direction, the segment would end at parameter 1, local height
        // -2. Up to 6 it reaches height 3 and so passes the curve's heights.
        if (c.below && c.above) line.setInterval(KvGeImpInterval(0.0, 6.0), false);
        KvGeImpPointOnCurve3d onLine, onBezier;
        line.closestPointsToCurve(f.bezier, onLine, onBezier, kvGeGlobalTol);
        const double found = onLine.point().distanceTo(onBezier.point());
        // On the line the nearest point to a curve point is its foot.
        double best = INFINITY;
        // The foot on the line takes care of one parameter, so sampling the other curve alone
        // suffices and the grid can be far finer than one over pairs.
        for (int i = 0; i <= 20000; ++i) {
            const KvGePoint3d q = f.bezier.evalPoint(i / 20000.0);
            best = std::fmin(best, line.closestPointTo(q, kvGeGlobalTol).distanceTo(q));
        }
        EXPECT_LE(found, best + 1e-9);
        // The fast line covers about 1e8 per unit of parameter, so an error of only 1e-17 in the
        // parameter mapped back already shifts the point by 1e-9.
        EXPECT_TRUE(kvtest::near(onLine.point(), line.evalPoint(onLine.parameter()), 1e-9));
    }
}

TEST(CurveClosestPair, ASegmentThatMissesTheCurvesSpanTakesItsNearerEnd) {
    TestBezier bezier({0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0});
    // Along x far beyond the curve: the segment's lower end is nearest.
    const KvGeImpLinearEnt3d segment(KvGePoint3d(10, 1, 0), KvGePoint3d(20, 1, 0), true, true);
    KvGeImpPointOnCurve3d onSegment, onBezier;
    segment.closestPointsToCurve(bezier, onSegment, onBezier, kvGeGlobalTol);
    // Compared exactly: the parameter has to be the bound itself and not a value that a search has
    // brought close to it.
    EXPECT_EQ(onSegment.parameter(), 0.0);
    EXPECT_TRUE(kvtest::near(onBezier.point(), bezier.closestPointTo({10, 1, 0}, kvGeGlobalTol)));
    // At the curve's end the way to the segment is (6, 1) and the tangent runs along (1, -2).
    // Their product is 4, above zero, so the distance is still falling there and the end point is
    // the nearest.
    EXPECT_TRUE(kvtest::near(onBezier.point(), KvGePoint3d(4, 0, 0), 1e-9));
}

TEST(CurveClosestPair, NewtonStaysInItsWindowsAndStopsWhereTheCurvesTouch) {
    const Fixtures f;
    TestBezier bezier({0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0});
    bezier.transformBy(placement() * KvGeMatrix3d::translation(KvGeVector3d(-1.0, 1.5, 0.2)));
    // The points carry the starting parameters in and the results out, so they have to be set on
    // their curves before the call. Both starts lie in the middle of their windows.
    KvGeImpPointOnCurve3d onHelix(&f.helix, 0.0), onBezier(&bezier, 0.5);
    const KvGeImpInterval helixWindow(-0.5, 0.5), bezierWindow(0.4, 0.6);
    f.helix.closestPointsNewton(bezier, onHelix, onBezier, &helixWindow, &bezierWindow,
                                kvGeGlobalTol);
    // Only containment is asked for: the windows may cut off the true minimum, so neither a
    // distance nor a right angle can be expected.
    EXPECT_TRUE(helixWindow.contains(onHelix.parameter()));
    EXPECT_TRUE(bezierWindow.contains(onBezier.parameter()));

    // Two curves through one point: Newton ends on it.
    TestBezier through({-1, -1, 0}, {0, 0, 0}, {1, 1, 0}, {2, 3, 0});
    const KvGePoint3d shared = through.evalPoint(0.4);
    // The offsets of the control points are opposite in pairs and cancel at 0.5, so this curve
    // passes through shared there. The starts 0.35 and 0.45 are each 0.05 short of the meeting
    // parameters 0.4 and 0.5.
    TestBezier across(shared + KvGeVector3d(-1, 1, 0.5), shared + KvGeVector3d(-0.3, 0.3, 0.1),
                      shared + KvGeVector3d(0.3, -0.3, -0.1), shared + KvGeVector3d(1, -1, -0.5));
    KvGeImpPointOnCurve3d a(&through, 0.35), b(&across, 0.45);
    // Null windows leave the iteration without limits of the caller's; it has to find the meeting
    // from the starts alone.
    through.closestPointsNewton(across, a, b, nullptr, nullptr, kvGeGlobalTol);
    EXPECT_LT(a.point().distanceTo(b.point()), 1e-10);
    EXPECT_NEAR(a.parameter(), 0.4, 1e-9);
}

// -------------------------------------------------------- feet of perpendiculars

TEST(CurveFoot, FeetArePerpendicularAndFailureIsReported) {
    const Fixtures f;
    TestBezier planar({0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0});
    planar.transformBy(placement());
    const KvGeMatrix3d m = placement();
    struct Case {
        const KvGeImpCurve3d* curve;
        KvGePoint3d local;
        double start;
    };
    const Case cases[] = {
        {&planar, {2, 3, 0}, 0.5},   {&planar, {1, -1, 0.7}, 0.3}, {&planar, {3.5, 0, 1}, 0.8},
        {&f.bezier, {2, 0, 0}, 0.5}, {&f.helix, {0.5, 0.5, 0.2}, 0.1},
        {&f.helix, {3, -1, 1.2}, 2.0},
    };
    for (const Case& c : cases) {
        const KvGePoint3d p = m * c.local;
        KvGeImpPointOnCurve3d onCurve(c.curve, c.start);
        ASSERT_TRUE(c.curve->footOfPerpendicular(p, onCurve, kvGeGlobalTol)) << c.local.x;
        const double t = onCurve.parameter();
        KvGeImpPlanarEnt plane;
        // A planar curve's foot is that of the point dropped into its plane.
        KvGePoint3d q = p;
        // Dropping the point moves it along the plane's normal, which is perpendicular to each
        // tangent of the curve, so the residuals of q and p agree. Local (1, -1, 0.7) drops to (1,
        // -1, 0). For a curve that isn't planar q stays p.
        if (c.curve->isPlanar(plane, kvGeGlobalTol)) q = p - plane.signedDistanceTo(p) * plane.normal();
        EXPECT_NEAR(tangentialResidual(*c.curve, t, q), 0.0, 1e-9) << c.local.x;
        EXPECT_NEAR(tangentialResidual(*c.curve, t, p), 0.0, 1e-9) << c.local.x;
    }

    // From the centre of a circle every point is a foot.
    TestHelix arc(1.0, 0.0, KvGeImpInterval(0.0, 0.5));
    KvGeImpPointOnCurve3d onArc(&arc, 0.25);
    // With no pitch the arc is a flat circle about the origin, and the residual is zero at each
    // parameter. Only success is checked, since no single parameter is the right one.
    EXPECT_TRUE(arc.footOfPerpendicular(KvGePoint3d(0, 0, 0), onArc, kvGeGlobalTol));

    // A straight piece has its foot where the point's abscissa is, and none
    // when that lies beyond its ends.
    TestBezier straight({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
    KvGeImpPointOnCurve3d onStraight(&straight, 0.5);
    EXPECT_TRUE(straight.footOfPerpendicular(KvGePoint3d(1.2, 4, 0), onStraight, kvGeGlobalTol));
    // Evenly spaced control points make x = 3t, so the abscissa 1.2 belongs to t = 0.4.
    EXPECT_NEAR(onStraight.parameter(), 0.4, 1e-12);
    // The previous call left its result in the point; this puts the start back. The abscissa 5
    // would need t = 5/3, beyond the end at 1.
    onStraight.setParameter(0.5);
    EXPECT_FALSE(straight.footOfPerpendicular(KvGePoint3d(5, 1, 0), onStraight, kvGeGlobalTol));
}

// ------------------------------------------------------ seen along a direction

TEST(CurveProjectedClosest, PointsMinimiseTheDistanceSeenAlongTheDirection) {
    const Fixtures f;
    const KvGeMatrix3d m = placement();
    const KvGeVector3d directions[] = {{0, 0, 1}, {1, 1, 0}, {0.3, -2, 0.5}};
    // The last query lies far off along local z, so for the first direction it is seen close to
    // the curves although its distance in space is large.
    const KvGePoint3d queries[] = {{0, 0, 0}, {3, 1, 1}, {-2, -2, 0.5}, {2, 0, 9}};
    for (const KvGeImpCurve3d* curve : {static_cast<const KvGeImpCurve3d*>(&f.helix),
                                        static_cast<const KvGeImpCurve3d*>(&f.bezier)}) {
        for (const KvGeVector3d& local : directions) {
            const KvGeVector3d direction = m * local;
            const KvGeVector3d unit = direction.normal();
            for (const KvGePoint3d& q : queries) {
                const KvGePoint3d p = m * q;
                KvGeImpPointOnCurve3d onCurve;
                curve->projClosestPointOnCurve(p, direction, onCurve, kvGeGlobalTol);
                // Both sides of the comparison leave out the share along the direction. The
                // distance in space may well be larger than that of another point on the curve.
                const double found = kvtest::seenAlong(onCurve.point() - p, &unit).length();
                EXPECT_LE(found, sampledDistance(*curve, p, 20000, &unit) + 1e-9);
                EXPECT_TRUE(kvtest::near(curve->projClosestPointTo(p, direction, kvGeGlobalTol),
                                         onCurve.point()));
            }
        }
    }
    // Along no direction at all it is the plain closest point.
    const KvGePoint3d p = m * KvGePoint3d(3, 1, 1);
    KvGeImpPointOnCurve3d plain;
    // The zero vector can't be normalised, so the search has to recognise it before it projects
    // anything.
    f.bezier.projClosestPointOnCurve(p, KvGeVector3d(), plain, kvGeGlobalTol);
    EXPECT_NEAR(plain.point().distanceTo(p), f.bezier.distanceTo(p, kvGeGlobalTol), 1e-9);
}

TEST(CurveProjectedClosest, PairsMinimiseTheDistanceSeenAlongTheDirection) {
    const Fixtures f;
    const KvGeVector3d direction = placement() * KvGeVector3d(0.2, 0.1, 1.0);
    const KvGeVector3d unit = direction.normal();
    KvGeImpPointOnCurve3d onHelix, onBezier;
    f.helix.projClosestPointsToCurve(f.bezier, direction, onHelix, onBezier, kvGeGlobalTol);
    const double found = kvtest::seenAlong(onHelix.point() - onBezier.point(), &unit).length();
    // The grid takes 600 steps and not 20000 because its cost grows with the product of both
    // curves' samples.
    EXPECT_LE(found, sampledPairDistance(f.helix, f.bezier, 600, &unit) + 1e-9);
    KvGePoint3d other;
    const KvGePoint3d mine =
        f.helix.projClosestPointToCurve(f.bezier, direction, other, kvGeGlobalTol);
    EXPECT_TRUE(kvtest::near(mine, onHelix.point()));
    EXPECT_TRUE(kvtest::near(other, onBezier.point()));

    // A segment along the direction is seen as a point: its end stands for
    // it, and the curve's point is the one nearest to the sight line there.
    const KvGeImpLinearEnt3d segment(KvGePoint3d(1, 1, -2), direction, true, true);
    KvGeImpPointOnCurve3d onSegment, onCurve;
    segment.projClosestPointsToCurve(f.bezier, direction, onSegment, onCurve, kvGeGlobalTol);
    // All parameters of the segment are seen at the same place, so the distance doesn't decide
    // between them. The upper end is the expected choice, and a change in how ties are broken
    // would show here.
    EXPECT_EQ(onSegment.parameter(), 1.0);
    const double seen = kvtest::seenAlong(onCurve.point() - onSegment.point(), &unit).length();
    EXPECT_LE(seen, sampledDistance(f.bezier, onSegment.point(), 20000, &unit) + 1e-9);
}

// -------------------------------------------------------------- to surfaces

// A surface that answers the pair with fixed points and remembers the call.
class AnsweringSurface : public kvtest::TestBilinear {
public:
    // Stands in for a real surface so that the test sees who is asked and with which objects, not
    // how a closest pair is computed.
    AnsweringSurface() : TestBilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) {}
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onCurve,
                              KvGeImpPointOnSurface& onThis, const KvGeTol&) const override {
        asked = &curve;
        // The curve is set before the parameter, so that 0.75 is a parameter of the curve that
        // asked.
        onCurve.setCurve(&curve);
        onCurve.setParameter(0.75);
        seenPointOnSurface = &onThis;
    }
    // Mutable because the overridden method is const and still has to record its call.
    mutable const KvGeImpCurve3d* asked = nullptr;
    mutable const KvGeImpPointOnSurface* seenPointOnSurface = nullptr;
};

TEST(CurveClosestToSurface, TheSurfaceAnswersForThePair) {
    TestBezier bezier({0, 0, 1}, {1, 2, 1}, {3, -1, 1}, {4, 1, 1});
    const AnsweringSurface surface;
    KvGeImpPointOnCurve3d onCurve;
    KvGeImpPointOnSurface onSurface;
    bezier.closestPointsToSurface(surface, onCurve, onSurface, kvGeGlobalTol);
    EXPECT_EQ(surface.asked, &bezier);
    // The addresses are compared: the caller's own point must reach the surface, since a result
    // written to a copy would be lost.
    EXPECT_EQ(surface.seenPointOnSurface, &onSurface);
    EXPECT_EQ(onCurve.parameter(), 0.75);

    KvGePoint3d pointOnSurface;
    const KvGePoint3d onThis = bezier.closestPointToSurface(surface, pointOnSurface, kvGeGlobalTol);
    // The point-only form has to go through the same surface call and evaluate the curve at its
    // answer, 0.75. The point on the surface isn't checked, as this surface does not place it.
    EXPECT_TRUE(kvtest::near(onThis, bezier.evalPoint(0.75)));
}

}  // namespace

namespace {

// Wherever kernel storage runs out, the searches still end and leave
// nothing behind (the test runner counts the blocks).
TEST(CurveSearchStorage, FailedAllocationsNeitherCrashNorLeak) {
    // The curves are built before the first guard, so that failures strike the searches and not
    // their input.
    const Fixtures f;
    const KvGeImpLinearEnt3d line(KvGePoint3d(-5, 0.4, 1.0), KvGeVector3d(1, 0.1, 0.05), false,
                                  false);
    // Budgets 0, 7, 14 and so on up to 399, 58 in all, so that storage runs out at many different
    // depths of the searches.
    for (long allowed = 0; allowed < 400; allowed += 7) {
        // Declared first in the loop body and therefore destroyed last: the points and the plane
        // below are torn down while allocations are still limited.
        kvtest::FailAllocations guard(allowed);
        KvGeImpPointOnCurve3d a, b;
        // Results are ignored from here on, since a search cut short owes no particular answer.
        // The points are used again as the earlier call left them, so each search must also cope
        // with that state.
        f.helix.closestPointsToCurve(f.bezier, a, b, kvGeGlobalTol);
        line.closestPointsToCurve(f.helix, a, b, kvGeGlobalTol);
        f.bezier.projClosestPointsToCurve(f.helix, KvGeVector3d(0, 0, 1), a, b, kvGeGlobalTol);
        KvGeImpPointOnCurve3d c(&f.bezier, 0.5);
        f.bezier.footOfPerpendicular(KvGePoint3d(1, 1, 1), c, kvGeGlobalTol);
        KvGeImpPlanarEnt plane;
        f.helix.isCoplanarWith(f.bezier, plane, kvGeGlobalTol);
        f.bezier.paramAtLength(0.0, 1.0, true, 1e-10);
        double area = 0.0;
        f.bezier.area(0.0, 1.0, area, kvGeGlobalTol);
    }
}

}  // namespace
