/*
 * Checks the behaviour surfaces take from KvGeImpSurface: kinds, equality, the reversed-normal
 * flag, envelope tests, closedness probes, boundary searches and the answers of a surface that has
 * no closest-point search. Two shapes carry the cases: TestTorus, which repeats every 2 pi in both
 * parameters and can find closest points, and TestBilinear, a flat patch that is unbounded by
 * default and cannot. Expected values come from evaluating the surface itself or from arithmetic
 * short enough to do by hand. Counters and a hook on the test objects (modified, fills,
 * curveQueries, live, probeLog) show how often and where the base code calls back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "tests/kernel/entities/surface/SurfaceTestSurfaces.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

using kvtest::TestBilinear;
using kvtest::TestObject;
using kvtest::TestSegment;
using kvtest::TestSurface;
using kvtest::TestTorus;
using kvtest::near;
using kvtest::placement;

// Absolute bound for results that go through rounding; values that are merely stored or copied are
// compared with EXPECT_EQ instead.
constexpr double kTight = 1e-12;

// A torus of radii 3 and 1, tilted and moved away from the origin.
TestTorus placedTorus() {
    // With the axes tilted and the centre moved, a result that ignored the placement would miss by
    // far more than kTight.
    TestTorus torus(3.0, 1.0);
    torus.transformBy(placement());
    return torus;
}

// ------------------------------------------------------------------ kinds

TEST(SurfaceBaseKind, AnswersSurfaceAndEntityKindsOnly) {
    const TestTorus torus(3.0, 1.0);
    // The answers must be the same for the public and the internal reading of the type, so each
    // expectation runs with both flags.
    for (bool asPublic : {false, true}) {
        EXPECT_TRUE(torus.isKindOf(KvGeEntityType::kSurface, asPublic));
        EXPECT_TRUE(torus.isKindOf(KvGeEntityType::kEntity3d, asPublic));
        EXPECT_TRUE(torus.isKindOf(KvGeEntityType::kObject, asPublic));
        EXPECT_FALSE(torus.isKindOf(KvGeEntityType::kCurve3d, asPublic));
        EXPECT_FALSE(torus.isKindOf(KvGeEntityType::kPointEnt3d, asPublic));
        EXPECT_FALSE(torus.isKindOf(KvGeEntityType::kPlanarEnt, asPublic));
        EXPECT_FALSE(torus.isKindOf(KvGeEntityType::kEntity2d, asPublic));
    }
    EXPECT_EQ(torus.type(true), KvGeEntityType::kTorus);
    EXPECT_EQ(torus.entityType(), KvGeEntityType::kTorus);
}

// ---------------------------------------------------------------- equality

TEST(SurfaceBaseEquality, SameKindOrientationAndEnvelopesWhateverTheGeometry) {
    // Radii and position differ between a and b, yet they compare equal: the base comparison looks
    // at type, normal flag and envelopes, not at the shape.
    const TestTorus a(3.0, 1.0);
    TestTorus b(5.0, 0.5);
    b.transformBy(KvGeMatrix3d::translation(KvGeVector3d(10, 0, 0)));
    EXPECT_TRUE(a.isEqualTo(a, kvGeGlobalTol));
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));

    b.reverseNormal();
    EXPECT_FALSE(a.isEqualTo(b, kvGeGlobalTol));
    // Puts the flag back so that the envelope is the only difference left for the next check.
    b.reverseNormal();

    // Only u changes, from [0, 2 pi] to [0, pi]; one differing range is enough to make the
    // surfaces unequal.
    b.setEnvelope(KvGeImpInterval(0.0, M_PI), KvGeImpInterval(0.0, 2.0 * M_PI));
    EXPECT_FALSE(a.isEqualTo(b, kvGeGlobalTol));

    // Another public type, though both are unbounded or bounded alike.
    const TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    TestBilinear other(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(plane.isEqualTo(other, kvGeGlobalTol));
    EXPECT_FALSE(a.isEqualTo(plane, kvGeGlobalTol));
    // Not a surface at all.
    const kvtest::TestEntity entity(KvGeEntityType::kTorus);
    // The entity carries the torus type code on purpose: a matching code must not be enough when
    // the object is no surface.
    EXPECT_FALSE(a.isEqualTo(entity, kvGeGlobalTol));
}

TEST(SurfaceBaseEquality, CopiesAndAssignmentsTakeTheOrientation) {
    TestTorus reversed(3.0, 1.0);
    reversed.reverseNormal();
    const TestTorus copy(reversed);
    EXPECT_TRUE(copy.isNormalReversed());

    TestTorus target(3.0, 1.0);
    // Through this reference the assignment is looked up in KvGeImpSurface rather than in
    // TestTorus, so the flag has to be carried over at base level.
    KvGeImpSurface& base = target;
    base = reversed;
    EXPECT_TRUE(target.isNormalReversed());
    // Assigning an unreversed torus must clear the flag, which shows that the value is copied and
    // not merged with the old one.
    base = TestTorus(3.0, 1.0);
    EXPECT_FALSE(target.isNormalReversed());
}

// ------------------------------------------------------ orientation flags

TEST(SurfaceBaseOrientation, ReverseNormalTogglesAndNotifiesEachTime) {
    TestTorus torus(3.0, 1.0);
    // The watcher counts change notifications in modified. Being declared after the torus it is
    // destroyed first, and its link is taken off by the same name before either object goes away.
    TestObject watcher(8);
    ASSERT_TRUE(watcher.addLink(&torus, "PointOnSurface_Surface"));
    EXPECT_FALSE(torus.isNormalReversed());
    torus.reverseNormal();
    EXPECT_TRUE(torus.isNormalReversed());
    EXPECT_EQ(watcher.modified, 1);
    // The second call restores the original state but is still a change, so the count goes to 2
    // rather than staying at 1.
    torus.reverseNormal();
    EXPECT_FALSE(torus.isNormalReversed());
    EXPECT_EQ(watcher.modified, 2);
    watcher.removeLink(&torus, "PointOnSurface_Surface");
}

TEST(SurfaceBaseOrientation, OnlyMirroringMatricesFlipTheNormal) {
    struct Case {
        const char* name;
        KvGeMatrix3d xform;
        bool flips;
    };
    // What decides is the sign of the determinant. Scaling by -2 in three dimensions gives (-2)^3
    // = -8 and a point mirror gives (-1)^3 = -1, so both flip; rotation and translation have +1
    // and do not.
    const Case cases[] = {
        {"rotation", KvGeMatrix3d::rotation(1.1, KvGeVector3d(0, 1, 1), KvGePoint3d(1, 2, 3)), false},
        {"scaling", KvGeMatrix3d::scaling(-2.0, KvGePoint3d()), true},
        {"point mirror", KvGeMatrix3d::mirroring(KvGePoint3d(1, 1, 1)), true},
        {"translation", KvGeMatrix3d::translation(KvGeVector3d(4, 5, 6)), false},
    };
    for (const Case& c : cases) {
        // A new torus for each case, because the flag toggles: a flip left over from one row would
        // turn the next row's answer round.
        TestTorus torus(3.0, 1.0);
        torus.flipNormalIfMirrored(c.xform);
        EXPECT_EQ(torus.isNormalReversed(), c.flips) << c.name;
    }
}

// ----------------------------------------------------- parameters and isOn

TEST(SurfaceBaseParameters, ParamOfInvertsEvaluation) {
    const TestTorus torus = placedTorus();
    // Several of these values lie below 0, outside the torus's own range [0, 2 pi], so paramOf may
    // answer with a value one period away.
    for (double u : {-2.5, -0.3, 0.0, 1.0, 3.0}) {
        for (double v : {-3.0, -1.0, 0.5, 2.0}) {
            const KvGePoint3d p = torus.evalPoint(u, v);
            const KvGePoint2d uv = torus.paramOf(p, kvGeGlobalTol);
            // Points are compared, not parameters, since u and u + 2 pi name the same point and
            // either would be a right answer.
            EXPECT_TRUE(near(torus.evalPoint(uv.x, uv.y), p, kTight)) << u << ", " << v;
        }
    }
}

TEST(SurfaceBaseParameters, IsOnNeedsThePointAndAParameterInsideTheEnvelope) {
    TestTorus torus = placedTorus();
    // A quarter of the torus in u.
    torus.setEnvelope(KvGeImpInterval(0.0, M_PI / 2.0), KvGeImpInterval(0.0, 2.0 * M_PI));

    // The 99s are markers that no right answer can equal, so the checks below prove that uv was
    // written.
    KvGePoint2d uv(99.0, 99.0);
    EXPECT_TRUE(torus.isOnWithParam(torus.evalPoint(0.5, 1.0), uv, kvGeGlobalTol));
    EXPECT_NEAR(uv.x, 0.5, kTight);
    EXPECT_NEAR(uv.y, 1.0, kTight);
    // A parameter one period off names a point of the patch all the same.
    EXPECT_TRUE(torus.isOn(torus.evalPoint(1.5, -1.0), kvGeGlobalTol));

    // On the continuation of the torus, outside the patch: uv is still written.
    uv.set(99.0, 99.0);
    // The point is on the full torus, but u = 2.5 is past pi / 2 and no whole period brings it
    // back into the patch. The answer is false while uv still receives the parameter found.
    EXPECT_FALSE(torus.isOnWithParam(torus.evalPoint(2.5, 1.0), uv, kvGeGlobalTol));
    EXPECT_NEAR(uv.x, 2.5, kTight);
    // Off the surface.
    const KvGePoint3d off = torus.evalPoint(0.5, 1.0) + KvGeVector3d(0, 0, 1e-6);
    EXPECT_FALSE(torus.isOn(off, kvGeGlobalTol));
    EXPECT_TRUE(torus.isOn(off, KvGeTol(1e-5, 1e-12)));
}

// A parameter outside the envelope still counts as within when moving it to the nearest end leaves
// the surface point where it was, to the tolerance.
TEST(SurfaceBaseParameters, ParameterWithinEnvelopeWhenClampingKeepsThePoint) {
    const TestTorus torus(3.0, 1.0);  // closed: [0, 2 pi] in both
    struct Case {
        double u, v;
        bool within;
    };
    const double period = 2.0 * M_PI;
    // Take u = 4 pi: it is clamped to 2 pi, which is the same point, so it is within. For u = 2 pi
    // + 1 the clamp also gives 2 pi, but the point asked for lies at u = 1, so it is not.
    const Case cases[] = {
        {1.0, 2.0, true},              // inside
        {period + period, 1.0, true},  // one period beyond the upper end
        {-period, 1.0, true},          // one period below the lower end
        {1.0, -period, true},
        {period + 1.0, 1.0, false},  // beyond, and not on the end's points
        {-0.5, 1.0, false},
        {1.0, period + 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(torus.isParamWithinEnvelope(c.u, c.v, kvGeGlobalTol), c.within) << c.u << ", " << c.v;

    // The natural envelope is the whole torus whatever the envelope is.
    TestTorus patch(3.0, 1.0);
    // With u cut to [0, 1], the value 2 clamps to 1 and lands on another point. The natural range
    // still reaches 2 pi and contains 2.
    patch.setEnvelope(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(0.0, 1.0));
    EXPECT_FALSE(patch.isParamWithinEnvelope(2.0, 0.5, kvGeGlobalTol));
    EXPECT_TRUE(patch.isParamWithinNaturalEnvelope(2.0, 0.5, kvGeGlobalTol));
}

TEST(SurfaceBaseParameters, UnboundedEnvelopeTakesEveryParameter) {
    const TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    EXPECT_TRUE(plane.isParamWithinEnvelope(-1e9, 1e9, kvGeGlobalTol));
    TestBilinear half(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    // KvGeImpInterval(true, 0.0) is bounded below at 0 and open above, and the default interval
    // has no bounds. So u = 1e9 needs no clamping, while u = -1 would clamp to 0 and move the
    // point by one unit.
    half.setEnvelope(KvGeImpInterval(true, 0.0), KvGeImpInterval());
    EXPECT_TRUE(half.isParamWithinEnvelope(1e9, -1e9, kvGeGlobalTol));
    EXPECT_FALSE(half.isParamWithinEnvelope(-1.0, 0.0, kvGeGlobalTol));
}

// -------------------------------------------------------------- closedness

TEST(SurfaceBaseClosedness, ProbesCompareTheEndsOfTheBoundedRange) {
    struct Case {
        const char* name;
        KvGeImpInterval u, v;
        bool closedU, closedV;
    };
    const double period = 2.0 * M_PI;
    // A direction is closed when its range is bounded and both ends give the same points. [-1, 2
    // pi - 1] qualifies because its ends are one period apart, wherever it starts; a range with a
    // missing end never does. Each direction is judged apart, so v stays closed while u varies.
    const Case cases[] = {
        {"whole torus", KvGeImpInterval(0.0, period), KvGeImpInterval(0.0, period), true, true},
        {"half in u", KvGeImpInterval(0.0, M_PI), KvGeImpInterval(0.0, period), false, true},
        {"shifted by a period", KvGeImpInterval(-1.0, period - 1.0), KvGeImpInterval(2.0, 2.0 + period),
         true, true},
        {"u unbounded", KvGeImpInterval(), KvGeImpInterval(0.0, period), false, true},
        {"u bounded below only", KvGeImpInterval(true, 0.0), KvGeImpInterval(0.0, period), false, true},
    };
    for (const Case& c : cases) {
        TestTorus torus = placedTorus();
        torus.setEnvelope(c.u, c.v);
        EXPECT_EQ(torus.probeClosedInU(kvGeGlobalTol), c.closedU) << c.name;
        EXPECT_EQ(torus.probeClosedInV(kvGeGlobalTol), c.closedV) << c.name;
    }
}

// To test closedness in u, the surface is evaluated at both ends of u for two values of v. This
// test pins those v values, including the ones chosen when v has no bounds to take them from.
TEST(SurfaceBaseClosedness, ProbesOfAnUnboundedRangeLieAtFixedValues) {
    TestTorus torus(3.0, 1.0);
    std::vector<double> probed;
    // Records the v of each evaluation and drops u, which is enough to see where the probes were
    // placed.
    torus.probeLog = [&](double, double v) { probed.push_back(v); };
    struct Case {
        KvGeImpInterval v;
        double p, q;  // the two probes
    };
    // Weights of the two range ends, adding up to 1 within rounding. On [2, 4] the probes are
    // 0.625 * 4 + 0.375 * 2, about 3.25, and the mirror value, about 2.75.
    const double far = 0.6251637485769099, nearer = 0.37483625142309;
    // A missing end is placed 100 away from the given one: [1, 101] for a lower bound of 1 and
    // [-99, 1] for an upper bound of 1. The unbounded row fits the same rule on [-100, 100], as
    // 100 * (0.62516 - 0.37484) is about 25.03.
    const Case cases[] = {
        {KvGeImpInterval(), 25.03274971538199, -25.03274971538199},
        {KvGeImpInterval(true, 1.0), far * 101.0 + nearer * 1.0, far * 1.0 + nearer * 101.0},
        {KvGeImpInterval(false, 1.0), far * 1.0 + nearer * -99.0, far * -99.0 + nearer * 1.0},
        {KvGeImpInterval(2.0, 4.0), far * 4.0 + nearer * 2.0, far * 2.0 + nearer * 4.0},
    };
    for (const Case& c : cases) {
        torus.setEnvelope(KvGeImpInterval(0.0, 2.0 * M_PI), c.v);
        // Clearing after setEnvelope leaves only the evaluations made by the probe itself.
        probed.clear();
        EXPECT_TRUE(torus.probeClosedInU(kvGeGlobalTol));
        // Two v values times two u ends make four evaluations. ASSERT stops the test here if the
        // count is wrong, before the entries are indexed.
        ASSERT_EQ(probed.size(), 4u);
        EXPECT_NEAR(probed[0], c.p, 1e-13);
        // Exact equality, because both ends of u must be compared at the very same v; a value
        // worked out twice with different rounding would not do.
        EXPECT_EQ(probed[0], probed[1]);
        EXPECT_NEAR(probed[2], c.q, 1e-13);
        EXPECT_EQ(probed[2], probed[3]);
    }
}

// ---------------------------------------------------------- boundary points

struct Square {
    // The unit square's edges in z = 0, anticlockwise.
    TestSegment bottom{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)};
    // Each edge starts where the one before it ends. The tests fill boundary slots 0 to 3 in this
    // order: bottom, right, top, left.
    TestSegment right{KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 0)};
    TestSegment top{KvGePoint3d(1, 1, 0), KvGePoint3d(0, 1, 0)};
    TestSegment left{KvGePoint3d(0, 1, 0), KvGePoint3d(0, 0, 0)};
};

TEST(SurfaceBaseBoundary, NearestBoundaryPointSkipsMissingCurves) {
    Square sq;
    TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    const KvGePoint3d p(0.2, 0.9, 5.0);

    // All four slots are still null here, and with nothing to search the answer is the origin.
    EXPECT_TRUE(near(plane.closestBoundaryPointTo(p, kvGeGlobalTol), KvGePoint3d(), 0.0));

    // Slot 0 stays null and must be stepped over. From p the offsets within the plane are 0.1 to
    // the top, 0.2 to the left and 0.8 to the right, all with the same height 5, so the top edge
    // wins.
    plane.boundary[1] = &sq.right;
    plane.boundary[2] = &sq.top;
    plane.boundary[3] = &sq.left;
    EXPECT_TRUE(near(plane.closestBoundaryPointTo(p, kvGeGlobalTol), KvGePoint3d(0.2, 1, 0), kTight));

    // Without the top edge the left one is nearest, 0.2 against 0.8 for the right.
    const KvGeImpSurface::BoundaryCurves curves = {nullptr, &sq.right, nullptr, &sq.left};
    EXPECT_TRUE(near(plane.nearestBoundaryPointTo(p, curves, kvGeGlobalTol), KvGePoint3d(0, 0.9, 0),
                     kTight));
    // A tie keeps the first.
    const KvGeImpSurface::BoundaryCurves ties = {&sq.bottom, nullptr, &sq.top, nullptr};
    // The centre is exactly 0.5 from both edges, so only the order of the array decides, and
    // bottom comes before top.
    EXPECT_TRUE(near(plane.nearestBoundaryPointTo(KvGePoint3d(0.5, 0.5, 0), ties, kvGeGlobalTol),
                     KvGePoint3d(0.5, 0, 0), kTight));
}

TEST(SurfaceBaseBoundary, NearestBoundaryPointToACurveStopsWhereTheyMeet) {
    Square sq;
    TestBilinear plane(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));

    // A segment above the square, slanting down towards its right edge.
    TestSegment above(KvGePoint3d(0.5, 0.5, 3.0), KvGePoint3d(2.0, 0.5, 1.0));
    // From the low end (2, 0.5, 1) the squared distance is 1 + 1 = 2 to the right edge but 2.25 to
    // the bottom and top edges, and the left edge is farther still.
    const KvGeImpSurface::BoundaryCurves all = {&sq.bottom, &sq.right, &sq.top, &sq.left};
    KvGePoint3d onCurve(9, 9, 9);
    KvGePoint3d onBoundary = plane.nearestBoundaryPointToCurve(above, all, onCurve, kvGeGlobalTol);
    // One query for each boundary curve: nothing touches, so the search cannot end early.
    EXPECT_EQ(above.curveQueries, 4);
    EXPECT_NEAR(onBoundary.x, 1.0, kTight);
    EXPECT_NEAR(onBoundary.y, 0.5, kTight);
    // The curve's lower end is nearest.
    EXPECT_TRUE(near(onCurve, KvGePoint3d(2.0, 0.5, 1.0), kTight));

    // A segment through the bottom edge: found at the first curve.
    TestSegment crossing(KvGePoint3d(0.5, -1, 0), KvGePoint3d(0.5, 1, 0));
    onBoundary = plane.nearestBoundaryPointToCurve(crossing, all, onCurve, kvGeGlobalTol);
    // The distance to the bottom edge is zero, which no later curve can beat, so the other three
    // are not queried.
    EXPECT_EQ(crossing.curveQueries, 1);
    EXPECT_TRUE(near(onBoundary, KvGePoint3d(0.5, 0, 0), kTight));
    EXPECT_TRUE(near(onCurve, onBoundary, kTight));

    // Through the boundary copies, which the surface deletes again.
    plane.boundary[0] = &sq.bottom;
    plane.boundary[2] = &sq.top;
    // Taken once the fixtures exist, so an equal count afterwards means that every copy made
    // during the call was destroyed, even when the search ends at the first curve.
    const int live = TestSegment::live();
    onBoundary = plane.closestBoundaryPointToCurve(crossing, onCurve, kvGeGlobalTol);
    EXPECT_EQ(TestSegment::live(), live);
    EXPECT_TRUE(near(onBoundary, KvGePoint3d(0.5, 0, 0), kTight));

    // No boundary: both points are the origin.
    const KvGeImpSurface::BoundaryCurves none = {};
    // Fresh markers, since onCurve still holds the result of the search before and must be
    // overwritten with the origin.
    onCurve.set(9, 9, 9);
    onBoundary = plane.nearestBoundaryPointToCurve(crossing, none, onCurve, kvGeGlobalTol);
    EXPECT_EQ(onBoundary, KvGePoint3d());
    EXPECT_EQ(onCurve, KvGePoint3d());
}

// --------------------------------------------- defaults without a search

TEST(SurfaceBaseDefaults, WithoutAClosestPointSearchTheOriginAnswers) {
    TestBilinear plane(KvGePoint3d(0, 0, 2), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
    // The distance to the origin is sqrt(9 + 16 + 144) = 13, whereas the plane z = 2 is only 10
    // away. Getting 13 shows that distanceTo simply measures to whatever closestPointTo returns.
    const KvGePoint3d p(3, 4, 12);
    EXPECT_EQ(plane.closestPointTo(p, kvGeGlobalTol), KvGePoint3d());
    EXPECT_DOUBLE_EQ(plane.distanceTo(p, kvGeGlobalTol), 13.0);
    EXPECT_EQ(plane.paramOf(p, kvGeGlobalTol), KvGePoint2d());

    const TestTorus torus(3.0, 1.0);
    KvGePoint3d other(9, 9, 9);
    EXPECT_EQ(plane.closestPointToSurface(torus, other, kvGeGlobalTol), KvGePoint3d());
    EXPECT_EQ(other, KvGePoint3d());
    // Both closest points default to the origin, so the distance between them is 0 whatever the
    // real gap is.
    EXPECT_EQ(plane.distanceToSurface(torus, kvGeGlobalTol), 0.0);

    const TestSegment segment(KvGePoint3d(1, 1, 1), KvGePoint3d(2, 2, 2));
    other.set(9, 9, 9);
    EXPECT_EQ(plane.closestPointToCurve(segment, other, kvGeGlobalTol), KvGePoint3d());
    EXPECT_EQ(other, KvGePoint3d());
    EXPECT_EQ(plane.distanceToCurve(segment, kvGeGlobalTol), 0.0);
}

TEST(SurfaceBaseDefaults, DistancesGoThroughTheClosestPoint) {
    const TestTorus torus = placedTorus();
    // Along the normal from a surface point, the distance is the offset.
    KvGeImpPointOnSurface pos(&torus, KvGePoint2d(0.4, 2.2));
    // The offset 0.25 is smaller than the tube radius 1, so the starting point remains the nearest
    // one whichever side of the surface the normal points to.
    const KvGePoint3d p = pos.point() + pos.normal() * 0.25;
    EXPECT_NEAR(torus.distanceTo(p, kvGeGlobalTol), 0.25, kTight);
    EXPECT_TRUE(near(torus.closestPointTo(p, kvGeGlobalTol), pos.point(), kTight));
}

TEST(SurfaceBaseDefaults, BindingPresetsParameterAndPoint) {
    const TestTorus torus(3.0, 1.0);
    KvGeImpPointOnSurface pos;
    // The point (7, 8, 9) is not on this torus, whose z stays within -1 and 1. Getting it back
    // unchanged, with fills still 0, proves that the preset is used instead of an evaluation.
    torus.bindPointOnSurface(pos, KvGePoint2d(1, 2), KvGePoint3d(7, 8, 9));
    EXPECT_EQ(pos.surface(), &torus);
    EXPECT_EQ(pos.parameter(), KvGePoint2d(1, 2));
    // The point is taken as given, without evaluating.
    EXPECT_EQ(pos.point(), KvGePoint3d(7, 8, 9));
    EXPECT_EQ(torus.fills, 0);
}

}  // namespace
