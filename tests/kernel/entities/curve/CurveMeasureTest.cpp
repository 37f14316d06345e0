/*
 * Checks the curve base's measuring and testing functions on two curve families: helices, whose
 * answers have closed forms and which become circles at pitch 0, and cubic Beziers, which are
 * checked through fitted planes, chord sums or inverse calls. Many curves are first moved by
 * placement(), so that nothing depends on the coordinate axes. Several results come back through
 * reference arguments beside a bool, and some checks hold what those arguments contain after a
 * false answer. The helix parameter is its angle, so one turn is 2 pi.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

using kvtest::placement;
using kvtest::TestBezier;
using kvtest::TestHelix;

// The same control points in the plane z = 0 or lifted out of it.
TestBezier planarBezier() { return TestBezier({0, 0, 0}, {1, 2, 0}, {3, -1, 0}, {4, 1, 0}); }
// The inner control points rise by 0.5 and 1 while the ends stay at 0, so no plane holds all four.
TestBezier twistedBezier() { return TestBezier({0, 0, 0}, {1, 2, 0.5}, {3, -1, 1}, {4, 1, 0}); }
// Evenly spaced control points make the curve p + 3t d, a segment run at constant speed. d is a
// third of its length.
TestBezier straightBezier(const KvGePoint3d& p, const KvGeVector3d& d) {
    return TestBezier(p, p + d, p + 2.0 * d, p + 3.0 * d);
}

// ------------------------------------------------------------ membership

TEST(CurveMembership, ParametersAreOnWithinTheIntervalOrAtAnEndPoint) {
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 2.0));
    TestHelix circle(1.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    // Bounded below at 0 and open above, so 1e6 is on it and -0.1 is not.
    TestHelix ray(1.0, 0.5, KvGeImpInterval(true, 0.0));
    struct Case {
        const KvGeImpCurve3d* curve;
        double t;
        bool on;
    };
    const Case cases[] = {
        {&helix, 0.0, true},   {&helix, 2.0, true},  {&helix, 1.3, true},
        {&helix, -1e-9, false}, {&helix, 2.5, false}, {&ray, 1e6, true},
        {&ray, -0.1, false},
        // Outside the interval of a closed curve, where its point is an end.
        {&circle, 4.0 * M_PI, true}, {&circle, -2.0 * M_PI, true}, {&circle, 7.0, false},
    };
    // The circle accepts 4 pi because the point there is its end point. 7.0 has a point on the
    // circle as well, at 7 - 2 pi = 0.717, but that is no end and the parameter is refused. On the
    // helix -1e-9 already misses: its point is about 1.1e-9 from the start.
    for (const Case& c : cases) EXPECT_EQ(c.curve->isOnParam(c.t, kvGeGlobalTol), c.on) << c.t;
}

TEST(CurveMembership, PointsOnTheCurveGiveTheirParameterBackAndPointsOffItAreRefused) {
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-3.0, 4.0));
    helix.transformBy(placement());
    TestBezier bezier = twistedBezier();
    bezier.transformBy(placement());
    // The casts give both list elements one type, without which the braced list could not be
    // deduced.
    for (const KvGeImpCurve3d* curve : {static_cast<const KvGeImpCurve3d*>(&helix),
                                        static_cast<const KvGeImpCurve3d*>(&bezier)}) {
        KvGeImpInterval range;
        curve->getInterval(range);
        for (const double f : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
            const double t = range.lowerBound() + f * (range.upperBound() - range.lowerBound());
            const KvGePoint3d p = curve->evalPoint(t);
            // A value outside both curves' intervals, so a call that writes nothing cannot pass.
            double found = -99.0;
            EXPECT_TRUE(curve->isOnWithParam(p, found, kvGeGlobalTol)) << f;
            EXPECT_NEAR(found, t, 1e-9);
            EXPECT_NEAR(curve->paramOf(p, kvGeGlobalTol), t, 1e-9);
            EXPECT_TRUE(curve->isOn(p, kvGeGlobalTol));

            // Off the curve across its tangent by more than the tolerance.
            KvGeVector3dArray d;
            curve->evaluate(t, 1, d);
            // The step is square to the tangent, so the nearest curve point stays at t. The
            // refused call must still put that parameter in found, and a tolerance of 1e-6 then
            // accepts the same point.
            const KvGePoint3d off = p + 1e-7 * d[0].perpendicularVector().normal();
            EXPECT_FALSE(curve->isOnWithParam(off, found, kvGeGlobalTol));
            EXPECT_NEAR(found, t, 1e-6);
            EXPECT_TRUE(curve->isOn(off, KvGeTol(1e-6, 1e-12)));
        }
    }
}

TEST(CurveMembership, ClosedMeansBothEndsBoundedAndMeeting) {
    TestHelix circle(1.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    TestHelix helix(1.0, 0.5, KvGeImpInterval(0.0, 2.0 * M_PI));
    TestHelix ray(1.0, 0.0, KvGeImpInterval(true, 0.0));
    EXPECT_TRUE(circle.isClosed(kvGeGlobalTol));
    EXPECT_FALSE(helix.isClosed(kvGeGlobalTol));
    EXPECT_FALSE(ray.isClosed(kvGeGlobalTol));
    // A near miss closes within a coarser tolerance.
    TestHelix almost(1.0, 1e-9, KvGeImpInterval(0.0, 2.0 * M_PI));
    // The gap here is 2 pi * 1e-9, about 6.3e-9, while the helix above climbs 3.14 in its turn.
    EXPECT_FALSE(almost.isClosed(kvGeGlobalTol));
    EXPECT_TRUE(almost.isClosed(KvGeTol(1e-7, 1e-12)));
}

// --------------------------------------------------------- fitted shape

TEST(CurveSamples, EvenSamplesSpanTheIntervalOrAThousandPerUnboundedSide) {
    // first and last are the parameters expected at the two ends of the sample list. The
    // interval's bool says which side its bound is on: true is below, false above. An open side is
    // taken 1000 long, so an upper bound of 5 starts at -995.
    struct Case {
        const char* name;
        KvGeImpInterval interval;
        double pitch;
        int count, expected;
        double first, last;
    };
    const Case cases[] = {
        {"bounded", KvGeImpInterval(-1.0, 3.0), 1.0, 5, 5, -1.0, 3.0},
        {"ray", KvGeImpInterval(true, 0.0), 1.0, 17, 17, 0.0, 1000.0},
        {"below", KvGeImpInterval(false, 5.0), 1.0, 3, 3, -995.0, 5.0},
        {"line", KvGeImpInterval(), 1.0, 17, 17, -1000.0, 1000.0},
        // A periodic curve does not repeat its first sample.
        {"circle", KvGeImpInterval(0.0, 2.0 * M_PI), 0.0, 17, 16, 0.0, 15.0 * M_PI / 8.0},
        {"one", KvGeImpInterval(2.0, 3.0), 1.0, 1, 1, 2.0, 2.0},
        {"none", KvGeImpInterval(2.0, 3.0), 1.0, 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const TestHelix helix(1.0, c.pitch, c.interval);
        KvGePoint3dArray points;
        // The stray point shows that evenSamples replaces the array's contents, even when no
        // samples are asked for.
        points.append(KvGePoint3d(9, 9, 9));
        helix.evenSamples(c.count, points);
        ASSERT_EQ(points.length(), c.expected) << c.name;
        if (c.expected == 0) continue;
        EXPECT_TRUE(kvtest::near(points[0], helix.evalPoint(c.first))) << c.name;
        // Seventeen samples of the circle are pi/8 apart; the one at 2 pi is dropped, which leaves
        // 15 pi/8 as the last.
        EXPECT_TRUE(kvtest::near(points[c.expected - 1], helix.evalPoint(c.last), 1e-9)) << c.name;
    }
}

TEST(CurveShape, PlanarityAndStraightnessByFitting) {
    const KvGeMatrix3d m = placement();
    TestBezier planar = planarBezier();
    planar.transformBy(m);
    TestBezier twisted = twistedBezier();
    twisted.transformBy(m);
    TestBezier straight = straightBezier({1, 2, 3}, {0.5, -1, 2});
    TestHelix circle(2.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    circle.transformBy(m);
    TestHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 5.0));

    KvGeImpPlanarEnt plane;
    EXPECT_TRUE(planar.isPlanar(plane, kvGeGlobalTol));
    for (const double t : {0.1, 0.45, 0.9})
        EXPECT_NEAR(plane.signedDistanceTo(planar.evalPoint(t)), 0.0, 1e-12);
    EXPECT_TRUE(plane.normal().isParallelTo(m * KvGeVector3d(0, 0, 1)));
    EXPECT_TRUE(circle.isPlanar(plane, kvGeGlobalTol));
    // A straight curve lies in many planes, and any of them will do here.
    EXPECT_TRUE(straight.isPlanar(plane, kvGeGlobalTol));

    // Not planar: still the fitted plane goes out.
    KvGeImpPlanarEnt fitted;
    EXPECT_FALSE(twisted.isPlanar(fitted, kvGeGlobalTol));
    EXPECT_FALSE(fitted.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    EXPECT_FALSE(helix.isPlanar(fitted, kvGeGlobalTol));
    // No control point is more than 1 off the plane z = 0 it was lifted from, so a tolerance of 1
    // takes the curve as flat.
    EXPECT_TRUE(twisted.isPlanar(fitted, KvGeTol(1.0, 1e-12)));

    KvGeImpLinearEnt3d line;
    EXPECT_TRUE(straight.isLinear(line, kvGeGlobalTol));
    EXPECT_TRUE(line.isOn(straight.evalPoint(0.3), kvGeGlobalTol));
    EXPECT_TRUE(line.directionVector().isParallelTo(KvGeVector3d(0.5, -1, 2)));
    KvGeImpInterval interval;
    line.getInterval(interval);
    EXPECT_FALSE(interval.isBoundedBelow() || interval.isBoundedAbove());
    EXPECT_FALSE(planar.isLinear(line, kvGeGlobalTol));
    EXPECT_FALSE(circle.isLinear(line, kvGeGlobalTol));
}

TEST(CurveShape, CoplanarCurvesShareTheirPlane) {
    const KvGeMatrix3d m = placement();
    TestBezier planar = planarBezier();
    planar.transformBy(m);
    TestHelix circle(1.0, 0.0, KvGeImpInterval(0.0, 6.0));
    // The translation acts first, in the frame before m, so the circle stays in the Bezier's
    // plane. The lift of 0.5 below is therefore along that plane's normal.
    circle.transformBy(m * KvGeMatrix3d::translation(KvGeVector3d(3, 1, 0)));
    TestHelix lifted(1.0, 0.0, KvGeImpInterval(0.0, 6.0));
    lifted.transformBy(m * KvGeMatrix3d::translation(KvGeVector3d(3, 1, 0.5)));
    TestBezier twisted = twistedBezier();
    TestBezier inPlane = straightBezier(m * KvGePoint3d(1, 1, 0), m * KvGeVector3d(1, -0.5, 0));
    TestBezier across = straightBezier(m * KvGePoint3d(1, 1, 1), m * KvGeVector3d(1, -0.5, 0));
    // Off the plane of the Bezier by 2, yet parallel to inPlane, so the two lines span a plane of
    // their own.
    TestBezier parallel = straightBezier(m * KvGePoint3d(0, 3, 2), m * KvGeVector3d(1, -0.5, 0));
    TestBezier skew = straightBezier(m * KvGePoint3d(0, 3, 2), m * KvGeVector3d(0, 1, 1));
    // (3, 0, 0) is (1, 1, 0) plus twice the direction, so this is inPlane's own line and the pair
    // fixes no single plane.
    TestBezier along = straightBezier(m * KvGePoint3d(3, 0, 0), m * KvGeVector3d(1, -0.5, 0));
    // Turned by about 1e-6 in the plane: 1e-5 above it they are skew, through
    // a point of the first line they cross.
    const KvGeVector3d turned = KvGeVector3d(1, -0.5, 0) + 1e-6 * KvGeVector3d(0.5, 1, 0);
    TestBezier hairSkew = straightBezier(m * KvGePoint3d(1, 1, 1e-5), m * turned);
    // The first line's point (1, 1, 0) is met at the middle, 1.5 steps from the start.
    TestBezier hairCrossing = straightBezier(m * (KvGePoint3d(1, 1, 0) - 1.5 * turned), m * turned);

    struct Case {
        const char* name;
        const KvGeImpCurve3d* a;
        const KvGeImpCurve3d* b;
        bool coplanar;
    };
    const Case cases[] = {
        {"planar pair", &planar, &circle, true},
        {"lifted", &planar, &lifted, false},
        {"not planar", &planar, &twisted, false},
        {"line in plane", &planar, &inPlane, true},
        {"plane with line", &inPlane, &planar, true},
        {"line off plane", &planar, &across, false},
        {"parallel lines", &inPlane, &parallel, true},
        {"skew lines", &inPlane, &skew, false},
        {"one line", &inPlane, &along, true},
        {"nearly parallel skew lines", &inPlane, &hairSkew, false},
        {"nearly parallel crossing lines", &inPlane, &hairCrossing, true},
    };
    for (const Case& c : cases) {
        KvGeImpPlanarEnt plane;
        ASSERT_EQ(c.a->isCoplanarWith(*c.b, plane, kvGeGlobalTol), c.coplanar) << c.name;
        if (!c.coplanar) continue;
        for (const KvGeImpCurve3d* curve : {c.a, c.b})
            for (const double f : {0.0, 0.3, 0.7, 1.0}) {
                KvGeImpInterval range;
                curve->getInterval(range);
                const double t = range.lowerBound() + f * (range.upperBound() - range.lowerBound());
                EXPECT_NEAR(plane.signedDistanceTo(curve->evalPoint(t)), 0.0, 1e-9) << c.name;
            }
    }

    // Two 2-D curves always share the XY plane.
    TestHelix flat1(1.0, 0.0, KvGeImpInterval(0.0, 1.0));
    TestHelix flat2(2.0, 0.0, KvGeImpInterval(0.0, 1.0));
    flat1.attach2d(nullptr, KvGeEntityType::kCurve2d);
    flat2.attach2d(nullptr, KvGeEntityType::kCurve2d);
    // Starts as a plane across x, so that the XY plane found afterwards must have been written by
    // the call.
    KvGeImpPlanarEnt plane(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0));
    EXPECT_TRUE(flat1.isCoplanarWith(flat2, plane, kvGeGlobalTol));
    EXPECT_TRUE(plane.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
    EXPECT_NEAR(plane.signedDistanceTo(KvGePoint3d(5, -3, 0)), 0.0, 1e-15);
}

// ------------------------------------------------------- length and area

TEST(CurveLength, HelixAgainstItsClosedFormAndBezierAgainstAFinePolyline) {
    const double r = 2.0, c = 0.5;
    TestHelix helix(r, c, KvGeImpInterval(-3.0, 4.0));
    helix.transformBy(placement());
    for (const double a : {-3.0, 0.0, 1.5})
        for (const double b : {-2.0, 0.25, 4.0}) {
            // The speed is constant at about 2.062. With b below a the length is negative, as from
            // 0 to -2, about -4.12.
            const double expected = std::sqrt(r * r + c * c) * (b - a);
            EXPECT_NEAR(helix.length(a, b, 1e-10), expected, 1e-9 * std::fabs(expected) + 1e-14);
        }
    EXPECT_EQ(helix.length(1.0, 1.0, 1e-10), 0.0);

    TestBezier bezier = twistedBezier();
    bezier.transformBy(placement());
    const int n = 200000;
    double polyline = 0.0;
    for (int i = 0; i < n; ++i)
        polyline += bezier.evalPoint(double(i) / n).distanceTo(bezier.evalPoint(double(i + 1) / n));
    const double length = bezier.length(0.0, 1.0, 1e-10);
    // The chords fall short by about the square of their length.
    EXPECT_NEAR(length, polyline, 1e-8);
    EXPECT_GT(length, polyline);
    EXPECT_NEAR(bezier.length(1.0, 0.0, 1e-10), -length, 1e-9);
}

TEST(CurveLength, ParameterAtLengthInvertsLength) {
    TestHelix helix(2.0, 0.5, KvGeImpInterval(-3.0, 4.0));
    TestBezier bezier = twistedBezier();
    struct Case {
        const KvGeImpCurve3d* curve;
        double datum;
        double s;
        bool forward;
    };
    const double helixLength = helix.length(-3.0, 4.0, 1e-10);
    const double bezierLength = bezier.length(0.0, 1.0, 1e-10);
    const Case cases[] = {
        {&helix, 0.0, 3.0, true},         {&helix, 0.0, 3.0, false},
        {&helix, -3.0, helixLength, true}, {&helix, 2.0, -1.5, true},
        {&helix, 1.0, 0.001, true},        {&bezier, 0.0, 0.5 * bezierLength, true},
        {&bezier, 1.0, 0.9 * bezierLength, false}, {&bezier, 0.3, 0.2, true},
    };
    for (const Case& c : cases) {
        // The parameter is checked by measuring back from the datum, so no closed form is needed
        // for the Bezier. A backward walk measures negative and is negated. The forward case with
        // length -1.5 from 2.0 ends below the datum, near 1.27.
        const double t = c.curve->paramAtLength(c.datum, c.s, c.forward, 1e-10);
        const double walked = c.curve->length(c.datum, t, 1e-10);
        EXPECT_NEAR(c.forward ? walked : -walked, c.s, 1e-9) << c.datum << " " << c.s;
    }
    // Exact equality: a length of zero gives back the datum untouched.
    EXPECT_EQ(helix.paramAtLength(0.7, 0.0, true, 1e-10), 0.7);
}

TEST(CurveLength, OnAPeriodicCurveWholeTurnsAreDropped) {
    const double r = 1.5;
    TestHelix circle(r, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    const double turn = 2.0 * M_PI * r;
    const double half = circle.paramAtLength(0.5, 0.5 * turn, true, 1e-10);
    // Half a turn is pi in parameter. Of 2.5 turns two are dropped, which leads to the same place.
    EXPECT_NEAR(half, 0.5 + M_PI, 1e-9);
    EXPECT_NEAR(circle.paramAtLength(0.5, 2.5 * turn, true, 1e-10), half, 1e-9);
    // The answer, about -1.07, lies before the interval's start and is not brought back into 0 to
    // 2 pi.
    EXPECT_NEAR(circle.paramAtLength(0.5, 0.25 * turn, false, 1e-10), 0.5 - M_PI / 2.0, 1e-9);
}

TEST(CurveArea, ACircularSegmentAgainstItsClosedForm) {
    const double r = 2.0;
    TestHelix circle(r, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    circle.transformBy(placement());
    KvGeImpPlanarEnt plane;
    ASSERT_TRUE(circle.isPlanar(plane, kvGeGlobalTol));
    // The sign follows the fitted normal: positive when it is the circle's
    // own, about which the circle runs anticlockwise.
    const double sign = plane.normal().dotProduct(placement() * KvGeVector3d(0, 0, 1)) > 0 ? 1 : -1;
    for (const double a : {0.0, 1.0, 2.5})
        for (const double b : {3.0, 5.0, 2.0 * M_PI}) {
            const double theta = b - a;
            double value = 0.0;
            ASSERT_TRUE(circle.area(a, b, value, kvGeGlobalTol));
            // The area lies between the arc and its chord: from 1 to 3 theta is 2 and the size 2 *
            // (2 - 0.909), about 2.18. For the full turn the sine vanishes and 4 pi remains.
            EXPECT_NEAR(value, sign * r * r / 2.0 * (theta - std::sin(theta)), 1e-9) << a << b;
            double swapped = 0.0;
            // Exchanging the ends changes neither size nor sign, unlike length.
            ASSERT_TRUE(circle.area(b, a, swapped, kvGeGlobalTol));
            EXPECT_NEAR(swapped, value, 1e-12);
        }

    // No area outside the interval or off a plane; the value is left alone.
    double value = 42.0;
    // -0.5 is refused although the circle is closed and has a point there.
    EXPECT_FALSE(circle.area(-0.5, 1.0, value, kvGeGlobalTol));
    TestHelix helix(2.0, 0.5, KvGeImpInterval(0.0, 3.0));
    EXPECT_FALSE(helix.area(0.0, 1.0, value, kvGeGlobalTol));
    EXPECT_EQ(value, 42.0);
}

}  // namespace

namespace {

// --------------------------------------------------------- point in curve

TEST(CurvePointInCurve, CrossingsTellInsideOutsideAndTheCurvesSense) {
    TestHelix anticlockwise(2.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    // Turned over about the x axis the same circle runs clockwise in z = 0.
    TestHelix clockwise(2.0, 0.0, KvGeImpInterval(0.0, 2.0 * M_PI));
    // (x, y, z) becomes (x, -y, -z), so the same points are run the other way.
    clockwise.transformBy(KvGeMatrix3d::rotation(M_PI, KvGeVector3d(1, 0, 0), KvGePoint3d()));
    struct Case {
        KvGePoint3d point;
        int expected;
    };
    constexpr int kInside = KvGePointContainment::kInside;
    constexpr int kOutside = KvGePointContainment::kOutside;
    constexpr int kUndecided = KvGePointContainment::kUndecided;
    // (0, 0, 5) counts as inside, so height above the plane is ignored. (1.5, 1.5, 0) is outside
    // at radius 2.12, though each coordinate is below 2.
    const Case cases[] = {
        {{0.5, 0.3, 0}, kInside}, {{-1.2, -1.1, 0}, kInside}, {{0, 0, 5}, kInside},
        {{3, 0.5, 0}, kOutside},  {{-2.5, 0, 0}, kOutside},   {{1.5, 1.5, 0}, kOutside},
        // On the curve nothing can be told.
        {{0, 2, 0}, kUndecided},  {{-2, 0, 0}, kUndecided},
    };
    for (const Case& c : cases) {
        bool positive = false;
        EXPECT_EQ(anticlockwise.pointContainment(c.point, positive, kvGeGlobalTol), c.expected)
            << c.point.x << " " << c.point.y;
        if (c.expected == kInside) {
            EXPECT_TRUE(positive);
        }
        // For an inside point positive arrives here as true, so the clockwise circle must set it
        // to false itself. For other points its value is left unchecked.
        EXPECT_EQ(clockwise.pointContainment(c.point, positive, kvGeGlobalTol), c.expected);
        if (c.expected == kInside) {
            EXPECT_FALSE(positive);
        }
    }
    EXPECT_TRUE(anticlockwise.orientationTest());
    EXPECT_FALSE(clockwise.orientationTest());

    // Started half way round the probe sees the curve climbing.
    TestHelix later(2.0, 0.0, KvGeImpInterval(M_PI, 3.0 * M_PI));
    // The start moves from (2, 0) to (-2, 0); the answer must follow the sense of travel alone,
    // for both circles.
    EXPECT_TRUE(later.orientationTest());
    TestHelix laterClockwise(2.0, 0.0, KvGeImpInterval(M_PI, 3.0 * M_PI));
    laterClockwise.transformBy(KvGeMatrix3d::rotation(M_PI, KvGeVector3d(1, 0, 0), KvGePoint3d()));
    EXPECT_FALSE(laterClockwise.orientationTest());
}

}  // namespace
