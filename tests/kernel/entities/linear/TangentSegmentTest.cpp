/*
 * Builds segments tangent to two curves, or from a point to a tangent contact on one curve, and
 * checks them against the curves' own points and derivatives. Parameters go in as seeds that pick
 * one of several tangents and come back as the contact parameters, so they are set afresh before a
 * call. Success is reported through a flag, which the tests read before relying on the segment.
 * The cases run from circles with known answers through ellipses and Bezier curves to the planar
 * and spatial handles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/linear/LineTestSupport.h"

namespace {

using kvtest::near;
constexpr double kPi = std::numbers::pi;

KvGeImpEllipArc3d circle(const KvGePoint3d& centre, double radius) {
    // With normal +z the parameter is the angle from the +x direction: on a unit circle about the
    // origin, pi / 2 is (0, 1, 0). The seeds in the tests count on this.
    return KvGeImpEllipArc3d(centre, KvGeVector3d(0, 0, 1), radius);
}

// The segment's end at the curve is the curve's point at t, and the segment
// runs along the curve's tangent there.
void expectTouchesAt(const KvGeImpLinearEnt3d& segment, const KvGePoint3d& end,
                     const KvGeImpCurve3d& curve, double t, double tol) {
    KvGeImpPointOnCurve3d on(&curve, t);
    EXPECT_TRUE(curve.isOnParam(t, kvGeGlobalTol)) << "t = " << t;
    EXPECT_TRUE(near(end, on.point(), tol));
    // With both vectors normalised, the length of their cross product is the sine of the angle
    // between them, so `tol` bounds an angle whatever the curve's speed. Parallel and opposite
    // both pass. The segment must have a length, or there is no direction to compare.
    const KvGeVector3d along = segment.directionVector().normal();
    EXPECT_NEAR(along.crossProduct(on.derivative(1).normal()).length(), 0.0, tol);
}

TEST(TangentSegment, TwoCirclesGiveTheirCommonTangentFromTheSeeds) {
    const KvGeImpEllipArc3d left = circle(KvGePoint3d(0, 0, 0), 1.0);
    const KvGeImpEllipArc3d right = circle(KvGePoint3d(4, 0, 0), 1.0);
    KvGeImpLinearEnt3d segment;
    // Two separate circles have four common tangents. Seeds 0.1 to either side of pi / 2 lead to
    // the upper outer one, y = 1, which touches both circles at pi / 2.
    double t1 = kPi / 2 + 0.1, t2 = kPi / 2 - 0.1;
    bool ok = false;
    segment.setTangentToCurves(left, right, t1, t2, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near(segment.startPoint(), KvGePoint3d(0, 1, 0)));
    EXPECT_TRUE(near(segment.endPoint(), KvGePoint3d(4, 1, 0)));
    EXPECT_EQ(segment.entityType(), KvGeEntityType::kLineSeg3d);
    // The parameter runs from 0 to 1 over the segment, so its direction vector is the full step
    // from start to end and its length is the segment's length.
    EXPECT_EQ(segment.interval().lowerBound(), 0.0);
    EXPECT_EQ(segment.interval().upperBound(), 1.0);
}

TEST(TangentSegment, CommonTangentsTouchBothCurvesInTheirPlane) {
    KvGeImpEllipArc3d left = circle(KvGePoint3d(0, 0, 0), 1.0);
    KvGeImpEllipArc3d right = circle(KvGePoint3d(4, 0, 0), 1.5);
    KvGeImpEllipArc3d oval(KvGePoint3d(1, 5, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0,
                           0.8);
    kvtest::TestBezier arch(KvGePoint3d(6, 0, 0), KvGePoint3d(7, 2, 0), KvGePoint3d(9, 2, 0),
                            KvGePoint3d(10, 0, 0));
    struct Case {
        const char* name;
        KvGeImpCurve3d *k1, *k2;
        double t1, t2;
    };
    // The seeds are rough on purpose. With radii 1 and 1.5 and centres 4 apart, the lower outer
    // tangent touches both circles at -acos(-0.5 / 4) = -1.696. The inner tangent near the second
    // pair touches at acos(2.5 / 4) = 0.896 and, on the facing side, at 0.896 + pi = 4.037.
    const Case cases[] = {
        {"outer tangent below", &left, &right, -1.7, -1.6},
        {"inner tangent", &left, &right, 1.2, 4.3},
        {"circle and ellipse", &left, &oval, 1.9, 3.5},
        {"circle and Bezier arch", &right, &arch, 1.4, 0.4},
    };
    for (bool tilted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(tilted);
            // Must be a named object, so that it lives to the end of the iteration; a temporary
            // would be gone before the segment is built. The same curves serve several cases.
            const kvtest::PlacedWhileInScope placed(tilted, *c.k1, *c.k2);
            KvGeImpLinearEnt3d segment;
            // Copied because the call overwrites its seeds, while the table is read again in the
            // tilted pass.
            double t1 = c.t1, t2 = c.t2;
            bool ok = false;
            segment.setTangentToCurves(*c.k1, *c.k2, t1, t2, ok);
            EXPECT_TRUE(ok);
            // t1 and t2 now hold the contacts found, not the seeds.
            expectTouchesAt(segment, segment.startPoint(), *c.k1, t1, 1e-10);
            expectTouchesAt(segment, segment.endPoint(), *c.k2, t2, 1e-10);
        }
    }
}

TEST(TangentSegment, CommonTangentsFailOffTheCurvesOrOutOfTheirPlane) {
    const KvGeImpEllipArc3d left = circle(KvGePoint3d(0, 0, 0), 1.0);
    const KvGeImpEllipArc3d raised = circle(KvGePoint3d(4, 0, 1), 1.0);
    // Normal to y, so this circle stands in the plane y = 0 and shares no plane with `left`.
    KvGeImpEllipArc3d standing(KvGePoint3d(4, 0, 0), KvGeVector3d(0, 1, 0), 1.0);
    // The lower half of a circle: the seeds lead to the upper tangent.
    const KvGeImpEllipArc3d lower(KvGePoint3d(4, 0, 0), KvGeVector3d(1, 0, 0),
                                  KvGeVector3d(0, 1, 0), 1.0, 1.0, kPi, 2 * kPi);
    struct Case {
        const char* name;
        const KvGeImpCurve3d* k2;
    };
    const Case cases[] = {
        {"circle in a parallel plane", &raised},
        {"circle in a crossing plane", &standing},
        {"contact beyond the arc", &lower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KvGeImpLinearEnt3d segment;
        double t1 = kPi / 2 + 0.1, t2 = kPi / 2 - 0.1;
        // Starts true, so each case has to report its failure itself.
        bool ok = true;
        segment.setTangentToCurves(left, *c.k2, t1, t2, ok);
        EXPECT_FALSE(ok);
    }
}

TEST(TangentSegment, FromAPointOutsideACircleTheTwoTangentsMirrorEachOther) {
    const KvGeMatrix3d m = kvtest::placement();
    KvGeImpEllipArc3d unit = circle(KvGePoint3d(), 1.0);
    for (double d : {1.5, 3.0, 10.0}) {
        SCOPED_TRACE(d);
        KvGeImpLinearEnt3d upper, lower;
        // The sign of the seed selects the tangent: the contacts lie at acos(1 / d) and its
        // negative, for d = 3 at 1.231 and -1.231.
        double tu = 1.0, tl = -1.0;
        bool okUpper = false, okLower = false;
        upper.setTangentFromPoint(unit, KvGePoint3d(d, 0, 0), tu, okUpper);
        lower.setTangentFromPoint(unit, KvGePoint3d(d, 0, 0), tl, okLower);
        ASSERT_TRUE(okUpper);
        ASSERT_TRUE(okLower);
        // Radius, tangent and the line to the centre form a right triangle with hypotenuse d, so d
        // = 3 gives sqrt(8) = 2.828.
        const double length = std::sqrt(d * d - 1.0);
        for (const KvGeImpLinearEnt3d* s : {&upper, &lower}) {
            EXPECT_TRUE(near(s->startPoint(), KvGePoint3d(d, 0, 0)));
            EXPECT_NEAR(s->directionVector().length(), length, 1e-12);
        }
        expectTouchesAt(upper, upper.endPoint(), unit, tu, 1e-12);
        expectTouchesAt(lower, lower.endPoint(), unit, tl, 1e-12);
        const KvGePoint3d a = upper.endPoint(), b = lower.endPoint();
        EXPECT_TRUE(near(a, KvGePoint3d(b.x, -b.y, 0)));
        EXPECT_GT(a.y, 0.0);
    }
    // Tilted: the same in the circle's plane.
    unit.transformBy(m);
    KvGeImpLinearEnt3d s;
    double t = 1.0;
    bool ok = false;
    s.setTangentFromPoint(unit, m * KvGePoint3d(2, 0, 0), t, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(s.directionVector().length(), std::sqrt(3.0), 1e-12);
    expectTouchesAt(s, s.endPoint(), unit, t, 1e-12);
}

TEST(TangentSegment, FromAPointTheCasesWithoutATangent) {
    const KvGeImpEllipArc3d unit = circle(KvGePoint3d(), 1.0);
    KvGeImpLinearEnt3d s;
    double t = 0.3;
    bool ok = true;
    // Inside the circle, where no tangent passes.
    s.setTangentFromPoint(unit, KvGePoint3d(0.5, 0, 0), t, ok);
    EXPECT_FALSE(ok);
    t = 0.3;
    // Outside the circle but 1e-9 above its plane, which is already enough to be refused.
    s.setTangentFromPoint(unit, KvGePoint3d(3, 0, 1e-9), t, ok);
    EXPECT_FALSE(ok);
    // On the curve: the zero segment at the point.
    t = kPi / 2 + 0.2;
    s.setTangentFromPoint(unit, KvGePoint3d(0, 1, 0), t, ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(near(s.startPoint(), KvGePoint3d(0, 1, 0), 1e-10));
    // A zero segment has no direction, so `expectTouchesAt` cannot be used and the length is
    // checked instead.
    EXPECT_TRUE(s.directionVector().isZeroLength());
}

TEST(TangentSegment, FromAPointTheSeedMayLieAcrossTheSeam) {
    // Contacts at 0.2 and 0.2 - 2 acos(1/3) + 2pi; from 6.2 the first is
    // nearer only the way round through the seam.
    const double phi = 0.2 - std::acos(1.0 / 3.0);
    const KvGeImpEllipArc3d unit = circle(KvGePoint3d(), 1.0);
    KvGeImpLinearEnt3d s;
    double t = 6.2;
    bool ok = false;
    s.setTangentFromPoint(unit, KvGePoint3d(3 * std::cos(phi), 3 * std::sin(phi), 0), t, ok);
    ASSERT_TRUE(ok);
    // The remainder drops whole turns, so 0.2 and 0.2 + 2 pi are both accepted.
    EXPECT_NEAR(std::remainder(t - 0.2, 2 * kPi), 0.0, 1e-10);
}

TEST(TangentSegment, FromAPointToCurvesWithoutClosedForms) {
    // A circle of the fixture, seen only through its evaluation.
    kvtest::TestHelix ring(2.0, 0.0, KvGeImpInterval(0.0, 2 * kPi));
    KvGeImpLinearEnt3d s;
    double t = 0.8;
    bool ok = false;
    s.setTangentFromPoint(ring, KvGePoint3d(4, 0, 0), t, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(t, kPi / 3, 1e-10);
    expectTouchesAt(s, s.endPoint(), ring, t, 1e-10);
    // On a curve that does not repeat, the search never leaves the interval.
    kvtest::TestBezier arch(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, 2, 0),
                            KvGePoint3d(4, 0, 0));
    for (const KvGePoint3d& p :
         {KvGePoint3d(-2, 1, 0), KvGePoint3d(2, 3, 0), KvGePoint3d(6, 0, 0)}) {
        t = 0.5;
        s.setTangentFromPoint(arch, p, t, ok);
        // The bounds must hold even when no tangent is found, whereas the contact is checked only
        // on success.
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 1.0);
        if (ok) {
            expectTouchesAt(s, s.endPoint(), arch, t, 1e-10);
        }
    }
}

TEST(TangentSegment, HandlesKeepTheirDimension) {
    const KvGeCircArc2d left(KvGePoint2d(0, 0), 1.0);
    const KvGeCircArc2d right(KvGePoint2d(4, 0), 1.0);
    KvGeLineSeg2d flat;
    double t1 = 1.7, t2 = 1.4;
    bool ok = false;
    flat.set(left, right, t1, t2, ok);
    ASSERT_TRUE(ok);
    // The planar segment is held by the same implementation class as the spatial one, with its
    // type code negated to mark two dimensions. Its points come out with z = 0.
    EXPECT_EQ(kvtest::imp(flat).entityType(), -KvGeEntityType::kLineSeg2d);
    EXPECT_TRUE(near(kvtest::imp(flat).startPoint(), KvGePoint3d(0, 1, 0)));
    double t = 1.0;
    // Setting an existing segment again must keep it planar. The point is 2 from the centre, so
    // the length is sqrt(4 - 1).
    flat.set(left, KvGePoint2d(2, 0), t, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(kvtest::imp(flat).entityType(), -KvGeEntityType::kLineSeg2d);
    EXPECT_NEAR(flat.length(), std::sqrt(3.0), 1e-12);

    const KvGeCircArc3d ring(KvGePoint3d(0, 0, 5), KvGeVector3d(0, 0, 1), 1.0);
    KvGeLineSeg3d space;
    t = 1.0;
    // The point shares the circle's height z = 5, since a tangent exists only in the circle's
    // plane.
    space.set(ring, KvGePoint3d(2, 0, 5), t, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(kvtest::imp(space).entityType(), KvGeEntityType::kLineSeg3d);
    EXPECT_NEAR(space.length(), std::sqrt(3.0), 1e-12);

    // The constructors of the implementation.
    const KvGeImpEllipArc3d a = circle(KvGePoint3d(0, 0, 0), 1.0);
    const KvGeImpEllipArc3d b = circle(KvGePoint3d(4, 0, 0), 1.0);
    // Seeded again, because the earlier call replaced both values with its contacts.
    t1 = kPi / 2 + 0.1, t2 = kPi / 2 - 0.1;
    const KvGeImpLinearEnt3d made(a, b, t1, t2, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(made.entityType(), KvGeEntityType::kLineSeg3d);
    t = 1.0;
    // A constructor returns no status, so it reports through `ok` just as the setters do.
    const KvGeImpLinearEnt3d fromPoint(a, KvGePoint3d(2, 0, 0), t, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(fromPoint.directionVector().length(), std::sqrt(3.0), 1e-12);
}

}  // namespace
