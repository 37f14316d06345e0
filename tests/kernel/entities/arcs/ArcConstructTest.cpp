/*
 * Checks the ways an arc can be constructed: through three points, from a chord and bulge, tangent
 * to three lines or curves, and as a fillet between two curves, and then the tangent line from a
 * point to an arc. Most tests run a table of cases and judge the result by geometry, through
 * shared helpers for passing through points, touching a curve and joining two curves. In the
 * tangent and fillet calls the curve parameters go in as starting guesses and come back as the
 * contacts, so they are set afresh wherever a particular guess matters. Failed constructions are
 * compared with a copy taken beforehand, since they must leave the arc as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/arcs/ArcTestSupport.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"

namespace {

using kvtest::kPi;
using kvtest::kTwoPi;
using kvtest::near;

// Handles of both dimensions keep a 3-D implementation, so one set of checks serves both. The cast
// is unchecked: the handle must hold an elliptical arc, and the reference is good only while that
// implementation lives.
const KvGeImpEllipArc3d& impOf(const KvGeEntity3d& h) {
    return *static_cast<const KvGeImpEllipArc3d*>(h.impEntity());
}
const KvGeImpEllipArc3d& impOf(const KvGeEntity2d& h) {
    return *static_cast<const KvGeImpEllipArc3d*>(h.impEntity());
}
// Stops at the curve base class, so lines and arcs can both be passed.
const KvGeImpCurve3d& curveOf(const KvGeEntity2d& h) {
    return *static_cast<const KvGeImpCurve3d*>(h.impEntity());
}

// ----------------------------------------------------------- three points

// A parameter of the arc's interval at which it passes through p, or -1.
double paramThrough(const KvGeImpEllipArc3d& arc, const KvGePoint3d& p, double tol) {
    // With radius zero the whole arc is its centre, and dividing by the radius below would fail;
    // the start parameter stands for all of them.
    if (arc.majorRadius() == 0.0) return p.distanceTo(arc.center()) <= tol ? arc.startParam() : -1;
    const KvGeVector3d w = p - arc.center();
    // The cosine of the ellipse angle: the offset along the major axis, scaled by its radius.
    const double x = w.dotProduct(arc.majorAxis()) / arc.majorRadius();
    double angles[2];
    if (arc.minorRadius() > 0.0) {
        // Scaling both offsets by their radii turns the ellipse into a unit circle, where atan2
        // gives the single angle. Both entries hold it, so the loop below needs no special case.
        angles[0] = angles[1] = std::atan2(w.dotProduct(arc.minorAxis()) / arc.minorRadius(), x);
    } else {
        // A flattened ellipse passes each of its points twice a turn.
        angles[0] = std::acos(std::fmax(-1.0, std::fmin(1.0, x)));
        // The same point on the way back: cosine is even, so the negated angle has the same x.
        angles[1] = -angles[0];
    }
    for (double angle : angles) {
        // The arc adds its offset to the parameter to get the angle, so it is taken off here.
        // Whole turns then bring t into the turn that begins at the start; the small slack keeps a
        // rounded start from being pushed a full turn on.
        double t = angle - arc.angleOffset();
        while (t < arc.startParam() - 1e-12) t += kTwoPi;
        while (t > arc.startParam() + kTwoPi) t -= kTwoPi;
        // The angle alone shows only the direction from the centre. Evaluating the arc there
        // rejects a point that lies in that direction but off the curve.
        if (t <= arc.endParam() + 1e-12 && arc.evalPoint(t).distanceTo(p) <= tol) return t;
    }
    return -1.0;
}

::testing::AssertionResult passesInOrder(const KvGeImpEllipArc3d& arc, const KvGePoint3d& p1,
                                         const KvGePoint3d& p2, const KvGePoint3d& p3, double tol) {
    // The comparison is repeated to obtain a failure that already prints both points, to which the
    // place is appended.
    if (!near(arc.startPoint(), p1, tol)) return near(arc.startPoint(), p1, tol) << " at the start";
    if (!near(arc.endPoint(), p3, tol)) return near(arc.endPoint(), p3, tol) << " at the end";
    // With p1 and p3 at the ends, any pass through p2 is between them.
    if (paramThrough(arc, p2, tol) < 0.0) return ::testing::AssertionFailure() << "misses p2";
    return ::testing::AssertionSuccess();
}

// One row: three points in order and the status expected from the overload that reports one. The
// overload without a status uses the same rows.
struct ThreePoints {
    const char* name;
    KvGePoint3d p1, p2, p3;
    int status;
};

// The rows cover ordinary, extreme and degenerate triples. In "nearly collinear" the middle point
// is 1e-9 off a chord of length 2, which still gives a circle, of radius about 1 / (2 * 1e-9) =
// 5e8. When all three points coincide, the first pair is the one reported.
std::vector<ThreePoints> threePointCases() {
    const KvGePoint3d p(1, 2, 3), q(-2, 0.5, 1);
    const KvGeMatrix3d m = kvtest::placement();
    return {
        {"acute", {2, 0, 0}, {-0.5, 1.5, 0}, {-1, -1.2, 0}, 0},
        {"obtuse", {0, 0, 0}, {1, 0.2, 0}, {2, 0, 0}, 0},
        {"clockwise in the plane", {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, 0},
        {"three quarters", {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, 0},
        {"tilted", m * KvGePoint3d(2, 0, 0), m * KvGePoint3d(0, 2, 0), m * KvGePoint3d(-2, 0.5, 0),
         0},
        {"tiny", {0, 0, 0}, {1e-7, 1e-7, 0}, {2e-7, 0, 0}, 0},
        {"nearly collinear", {0, 0, 0}, {1, 1e-9, 0}, {2, 0, 0}, 0},
        {"collinear, second between",
         {0, 0, 0},
         {1, 0, 0},
         {2, 0, 0},
         KvGeArcStatus::kPointsOnOneLine},
        {"collinear, second beyond the third",
         {0, 0, 0},
         {3, 0, 0},
         {2, 0, 0},
         KvGeArcStatus::kPointsOnOneLine},
        {"collinear, second before the first",
         {0, 0, 0},
         {-1, 0, 0},
         {2, 0, 0},
         KvGeArcStatus::kPointsOnOneLine},
        {"collinear along z, first between",
         {0, 0, 1},
         {0, 0, 3},
         {0, 0, -2},
         KvGeArcStatus::kPointsOnOneLine},
        {"first and second coincide", p, p, q, KvGeArcStatus::kFirstAndSecondPointsCoincide},
        {"first and third coincide", p, q, p, KvGeArcStatus::kFirstAndThirdPointsCoincide},
        {"second and third coincide", p, q, q, KvGeArcStatus::kSecondAndThirdPointsCoincide},
        {"all three coincide", p, p, p, KvGeArcStatus::kFirstAndSecondPointsCoincide},
    };
}

// Evaluation of a circle of radius R is exact to about R times rounding.
double throughTol(const KvGeImpEllipArc3d& arc) {
    // The nearly collinear row, with radius 5e8, is allowed about 5e-6, while a radius of 2 leaves
    // practically the fixed 1e-12.
    return 1e-12 + 1e-14 * arc.majorRadius();
}

// The arc begins with a centre, radius and interval unlike those of the cases, so a failed call
// that changed it would show.
TEST(ArcConstruct, ThreePointsGiveTheArcThroughThemOrSayWhyNot) {
    for (const ThreePoints& c : threePointCases()) {
        SCOPED_TRACE(c.name);
        KvGeCircArc3d arc(KvGePoint3d(5, 5, 5), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 0.5,
                          0.25, 2.0);
        // A copy, because the reference taken after the call is to the live implementation.
        const KvGeImpEllipArc3d before = impOf(arc);
        int status = -1;
        arc.set(c.p1, c.p2, c.p3, status);
        ASSERT_EQ(status, c.status);
        const KvGeImpEllipArc3d& after = impOf(arc);
        if (status != KvGeArcStatus::kOk) {
            // Exact comparison is right here: a refused construction may not even recompute these
            // values.
            EXPECT_TRUE(after.center() == before.center());
            EXPECT_EQ(after.majorRadius(), before.majorRadius());
            EXPECT_EQ(after.startParam(), before.startParam());
            EXPECT_EQ(after.endParam(), before.endParam());
            EXPECT_TRUE(after.majorAxis() == before.majorAxis());
            continue;
        }
        EXPECT_EQ(after.minorRadius(), after.majorRadius());
        EXPECT_TRUE(passesInOrder(after, c.p1, c.p2, c.p3, throughTol(after)));
        // Counterclockwise about the normal, which the points turn around.
        const KvGeVector3d turn = (c.p2 - c.p1).crossProduct(c.p3 - c.p1);
        // For the clockwise row the turn is (1, -1, 0) x (0, -2, 0) = (0, 0, -2), so the normal
        // has to point down for the arc to run counterclockwise about it.
        EXPECT_GT(after.normal().dotProduct(turn), 0.0);
    }
}

// Here the degenerate rows must give an arc too: coincident points still have to be met in order,
// and collinear ones give an ellipse with no minor radius.
TEST(ArcConstruct, ThreePointsWithoutStatusStillPassThroughThemInOrder) {
    for (const ThreePoints& c : threePointCases()) {
        SCOPED_TRACE(c.name);
        KvGeImpEllipArc3d arc;
        arc.set(c.p1, c.p2, c.p3);
        EXPECT_TRUE(passesInOrder(arc, c.p1, c.p2, c.p3, throughTol(arc)));
        if (c.status == KvGeArcStatus::kPointsOnOneLine) {
            // The flattened ellipse spans the two outermost points.
            const double extent = std::fmax(
                c.p1.distanceTo(c.p2), std::fmax(c.p1.distanceTo(c.p3), c.p2.distanceTo(c.p3)));
            EXPECT_EQ(arc.minorRadius(), 0.0);
            // For points at 0, 3 and 2 on a line the extent is 3, so the major radius is 1.5.
            EXPECT_NEAR(arc.majorRadius(), extent / 2, 1e-12);
            // Collinear points fix no plane, yet the normal must still be a usable unit vector.
            EXPECT_TRUE(arc.normal().isUnitLength());
        }
    }
    // The constructor and the 2-D handle build the same arc.
    const KvGeImpEllipArc3d made(KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0), KvGePoint3d(-1, 0, 0));
    EXPECT_TRUE(near(made.center(), KvGePoint3d()));
    EXPECT_NEAR(made.endParam() - made.startParam(), kPi, 1e-15);
    EXPECT_TRUE(near(made.normal(), KvGeVector3d(0, 0, 1)));
    const KvGeCircArc2d flat(KvGePoint2d(1, 0), KvGePoint2d(0, 1), KvGePoint2d(-1, 0));
    // An implementation behind a 2-D handle carries the negated kind code; behind a 3-D handle the
    // code is positive.
    EXPECT_EQ(impOf(flat).entityType(), -KvGeEntityType::kCircArc2d);
    EXPECT_TRUE(near(impOf(flat).center(), KvGePoint3d()));
    EXPECT_NEAR(flat.endAngle() - flat.startAngle(), kPi, 1e-15);
}

// Fixes the parametrisation of flattened arcs: they start at the first point at one end of the
// segment, pass the centre after a quarter turn and reach the other end after a half.
TEST(ArcConstruct, CollinearPointsRunFromTheFirst) {
    KvGeImpEllipArc3d arc;
    arc.set(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0));
    EXPECT_TRUE(near(arc.center(), KvGePoint3d(1, 0, 0)));
    EXPECT_EQ(arc.majorRadius(), 1.0);
    EXPECT_TRUE(near(arc.evalPoint(arc.startParam()), KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(near(arc.evalPoint(arc.startParam() + kPi / 2), KvGePoint3d(1, 0, 0)));
    EXPECT_NEAR(arc.endParam() - arc.startParam(), kPi, 1e-15);
    // Past the third point and back to it.
    arc.set(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0), KvGePoint3d(2, 0, 0));
    // The segment from 0 to 3 has x = 1.5 - 1.5 cos t, and x = 2 gives cos t = -1/3. The first
    // pass, at about 1.911, comes before the second point at pi, so the arc must end on the return
    // pass, at 2 pi - 1.911, about 4.373.
    EXPECT_NEAR(arc.endParam() - arc.startParam(), kTwoPi - std::acos(-1.0 / 3.0), 1e-12);
    EXPECT_TRUE(near(arc.evalPoint(arc.startParam() + kPi), KvGePoint3d(3, 0, 0), 1e-12));
}

// The flag says whether the number is the height of the arc over its chord or that height divided
// by half the chord. A positive value puts the arc below a chord running in the x direction.
TEST(ArcConstruct, SagittaArcs) {
    for (bool isSagitta : {true, false}) {
        SCOPED_TRACE(isSagitta);
        // Half the chord 1: the bulge 1 is the sagitta 1.
        const KvGeCircArc2d arc(KvGePoint2d(0, 0), KvGePoint2d(2, 0), 1.0, isSagitta);
        EXPECT_TRUE(near(impOf(arc).center(), KvGePoint3d(1, 0, 0)));
        EXPECT_NEAR(arc.radius(), 1.0, 1e-15);
        EXPECT_TRUE(passesInOrder(impOf(arc), KvGePoint3d(0, 0, 0), KvGePoint3d(1, -1, 0),
                                  KvGePoint3d(2, 0, 0), 1e-12));
    }
    KvGeCircArc2d arc;
    // Half the chord is 2, so the ratio 0.5 means a height of 1 and the arc passes (2, -1). Taken
    // as a height, 0.5 would put it through (2, -0.5).
    arc.set(KvGePoint2d(0, 0), KvGePoint2d(4, 0), 0.5, false);
    EXPECT_TRUE(passesInOrder(impOf(arc), KvGePoint3d(0, 0, 0), KvGePoint3d(2, -1, 0),
                              KvGePoint3d(4, 0, 0), 1e-12));
}

// ------------------------------------------------------- tangent circles

// The circle about `centre` touches the curve at its point at t: that point
// is on the curve, at the radius from the centre, the radius to it is normal
// to the curve, and no point of the curve comes nearer the centre.
void expectTouches(const KvGeImpCurve3d& curve, double t, const KvGePoint3d& centre,
                   double radius, double tol) {
    // The helper point refers to the curve without owning it and supplies both the position and
    // the derivative at t.
    KvGeImpPointOnCurve3d on(&curve, t);
    const KvGePoint3d contact = on.point();
    const KvGeVector3d tangent = on.derivative(1).normal();
    // The contact must lie within the curve's own interval, not just on its extension.
    EXPECT_TRUE(curve.isOnParam(t, kvGeGlobalTol)) << "t = " << t;
    EXPECT_NEAR(contact.distanceTo(centre), radius, tol);
    EXPECT_NEAR((contact - centre).dotProduct(tangent), 0.0, tol);
    // Finds the nearest point independently of t, so a circle that touches at t but cuts the curve
    // elsewhere fails. This search gets ten times the tolerance.
    EXPECT_NEAR(curve.distanceTo(centre, kvGeGlobalTol), radius, 10 * tol);
}

// The lines through the sides of the right triangle with corners (0, 0), (2, 0) and (0, 2). Being
// unbounded, they have an incircle and three excircles as common tangent circles, and the guesses
// decide which is meant.
struct TriangleLines {
    KvGeLine2d x0{KvGePoint2d(0, 0), KvGeVector2d(0, 1)};
    KvGeLine2d y0{KvGePoint2d(0, 0), KvGeVector2d(1, 0)};
    KvGeLine2d slant{KvGePoint2d(2, 0), KvGeVector2d(-1, 1)};
    const KvGeImpLinearEnt3d& imp(const KvGeLine2d& l) const {
        return *static_cast<const KvGeImpLinearEnt3d*>(l.impEntity());
    }
};

TEST(ArcConstruct, ThreeLinesGiveTheTangentCircleNearestTheGivenPoints) {
    const TriangleLines lines;
    // The inradius of a right triangle is half of legs minus hypotenuse: (2 + 2 - 2 sqrt 2) / 2,
    // about 0.586. The centre is then (r, r).
    const double r = 2.0 - std::sqrt(2.0);
    // Near the incircle's contacts.
    double t1 = r + 0.1, t2 = r - 0.1, t3 = 0.3;
    bool ok = false;
    KvGeImpEllipArc3d arc;
    arc.setTangentToLines(lines.imp(lines.x0), lines.imp(lines.y0), lines.imp(lines.slant), t1, t2,
                          t3, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near(arc.center(), KvGePoint3d(r, r, 0)));
    EXPECT_NEAR(arc.majorRadius(), r, 1e-12);
    EXPECT_TRUE(arc.isClosed(kvGeGlobalTol));
    expectTouches(lines.imp(lines.x0), t1, arc.center(), r, 1e-12);
    expectTouches(lines.imp(lines.y0), t2, arc.center(), r, 1e-12);
    expectTouches(lines.imp(lines.slant), t3, arc.center(), r, 1e-12);

    // Near the excircle beyond the slanted side, through the 2-D handle.
    KvGeCircArc2d handle;
    // The previous call left the incircle's contacts here, which would lead back to the same
    // circle.
    t1 = 3.0, t2 = 3.0, t3 = 1.0;
    handle.set(lines.x0, lines.y0, lines.slant, t1, t2, t3, ok);
    ASSERT_TRUE(ok);
    // Half the sum of legs and hypotenuse, about 3.414, so the contacts on the axes lie near the
    // guess of 3.
    const double R = 2.0 + std::sqrt(2.0);
    EXPECT_TRUE(near(impOf(handle).center(), KvGePoint3d(R, R, 0), 1e-12));
    expectTouches(lines.imp(lines.slant), t3, impOf(handle).center(), R, 1e-12);
}

// An object that refers to the arc has to follow when the arc is redefined in place.
TEST(ArcConstruct, ThreeLinesTellThePointsOnTheArcOfTheNewCircle) {
    const TriangleLines lines;
    KvGeImpEllipArc3d arc;
    KvGeImpPointOnCurve3d onArc(&arc, 1.0);
    // Asked for before the change, so a position kept from the old circle would be noticed
    // afterwards.
    const KvGePoint3d old = onArc.point();
    double t1 = 0.6, t2 = 0.6, t3 = 0.3;
    bool ok = false;
    arc.setTangentToLines(lines.imp(lines.x0), lines.imp(lines.y0), lines.imp(lines.slant), t1, t2,
                          t3, ok);
    ASSERT_TRUE(ok);
    // Without this the next check could pass on an arc that had not changed at that parameter.
    EXPECT_FALSE(near(onArc.point(), old));
    EXPECT_TRUE(near(onArc.point(), arc.evalPoint(1.0)));
}

// Segments are bounded at both ends, so contacts outside them rule a circle out even when the
// guesses point to it.
TEST(ArcConstruct, ThreeSegmentsCountOnlyCirclesTouchingThemWhereTheyAre) {
    // The triangle's sides as segments: the incircle touches all three.
    const KvGeImpLinearEnt3d a(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 2, 0), true, true);
    const KvGeImpLinearEnt3d b(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), true, true);
    const KvGeImpLinearEnt3d c(KvGePoint3d(2, 0, 0), KvGePoint3d(0, 2, 0), true, true);
    KvGeImpEllipArc3d arc;
    // Seeds near an excircle, whose contacts lie off the sides: the incircle.
    double t1 = 1.0, t2 = 1.0, t3 = 2.0;
    bool ok = false;
    arc.setTangentToLines(a, b, c, t1, t2, t3, ok);
    ASSERT_TRUE(ok);
    const double r = 2.0 - std::sqrt(2.0);
    EXPECT_NEAR(arc.majorRadius(), r, 1e-12);
    // Three short pieces far apart touch no common circle where they are.
    const KvGeImpLinearEnt3d d(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 0.1, 0), true, true);
    const KvGeImpLinearEnt3d e(KvGePoint3d(5, 0, 0), KvGePoint3d(5.1, 0, 0), true, true);
    const KvGeImpLinearEnt3d f(KvGePoint3d(2, 0, 0), KvGePoint3d(1.9, 0.1, 0), true, true);
    const KvGeImpEllipArc3d before = arc;
    // The pieces lie on the same three lines, so common tangent circles do exist. But the incircle
    // meets x = 0 at y = 0.586, whereas the first piece ends at 0.1.
    arc.setTangentToLines(d, e, f, t1, t2, t3, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(arc.center() == before.center());
    EXPECT_EQ(arc.majorRadius(), before.majorRadius());
}

// The expected circles lie between the curves. For the three circles the centre is (2.5, 1.21875)
// and the radius 1.78125, touching the first at angle 0.454, near the guess 0.5. With the line,
// the centre is (1.5, -0.125) and the radius 0.875.
TEST(ArcConstruct, ThreeCurvesGiveACircleTouchingEach) {
    const KvGeCircArc2d c1(KvGePoint2d(0, 0), 1.0);
    const KvGeCircArc2d c2(KvGePoint2d(5, 0), 1.0);
    const KvGeCircArc2d c3(KvGePoint2d(2.5, 4), 1.0);
    const KvGeLine2d below(KvGePoint2d(0, -1), KvGeVector2d(1, 0));
    const KvGeCircArc2d c4(KvGePoint2d(0, 1), 1.0);
    const KvGeCircArc2d c5(KvGePoint2d(3, 1), 1.0);
    struct Case {
        const char* name;
        const KvGeEntity2d *k1, *k2, *k3;
        double t1, t2, t3;
    };
    const Case cases[] = {
        {"three circles", &c1, &c2, &c3, 0.5, 2.7, 4.3},
        {"two circles and a line", &c4, &c5, &below, 5.6, 3.8, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A working copy, because the call overwrites the guesses with the contacts that are
        // checked below.
        double t[3] = {c.t1, c.t2, c.t3};
        bool ok = false;
        KvGeImpEllipArc3d arc;
        arc.setTangentToCurves(curveOf(*c.k1), curveOf(*c.k2), curveOf(*c.k3), t[0], t[1], t[2],
                               ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(arc.minorRadius(), arc.majorRadius());
        const KvGeImpCurve3d* curves[3] = {&curveOf(*c.k1), &curveOf(*c.k2), &curveOf(*c.k3)};
        for (int i = 0; i < 3; ++i)
            expectTouches(*curves[i], t[i], arc.center(), arc.majorRadius(), 1e-10);
    }
}

TEST(ArcConstruct, ThreeCoplanarCurvesInSpaceGiveACircleInTheirPlane) {
    // Under the Bezier arch, between two upright lines: the circle of radius
    // 1.5 about (2, 0), tilted away from the xy plane.
    const KvGeMatrix3d m = kvtest::placement();
    // The arch peaks at parameter 0.5, at (2, 1.5), and the uprights stand 1.5 to either side of x
    // = 2. Before tilting, the circle therefore touches the peak and both lines at height 0, which
    // is parameter 1 on each since they start at -1.
    kvtest::TestBezier arch(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, 2, 0),
                            KvGePoint3d(4, 0, 0));
    arch.transformBy(m);
    KvGeImpLinearEnt3d left(KvGePoint3d(0.5, -1, 0), KvGeVector3d(0, 1, 0), false, false);
    KvGeImpLinearEnt3d right(KvGePoint3d(3.5, -1, 0), KvGeVector3d(0, 1, 0), false, false);
    left.transformBy(m);
    right.transformBy(m);
    double t1 = 0.45, t2 = 1.2, t3 = 0.8;
    bool ok = false;
    KvGeImpEllipArc3d arc;
    arc.setTangentToCurves(arch, left, right, t1, t2, t3, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(arc.majorRadius(), 1.5, 1e-10);
    EXPECT_TRUE(near(arc.center(), m * KvGePoint3d(2, 0, 0), 1e-10));
    // Only the plane is fixed: a zero cross product accepts a normal pointing either way.
    EXPECT_TRUE(near(arc.normal().crossProduct(m * KvGeVector3d(0, 0, 1)), KvGeVector3d(), 1e-12));
    expectTouches(arch, t1, arc.center(), 1.5, 1e-10);
    expectTouches(left, t2, arc.center(), 1.5, 1e-10);
    expectTouches(right, t3, arc.center(), 1.5, 1e-10);

    // Out of their plane the curves touch no common circle: nothing changes.
    KvGeImpLinearEnt3d lifted(KvGePoint3d(3.5, -1, 1), KvGeVector3d(0, 1, 0), false, false);
    lifted.transformBy(m);
    const KvGeImpEllipArc3d before = arc;
    t1 = 0.45, t2 = 1.2, t3 = 0.8;
    arc.setTangentToCurves(arch, left, lifted, t1, t2, t3, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(arc.center() == before.center());
}

// --------------------------------------------------------------- fillets

// The fillet of the radius runs from its contact on the first curve to that
// on the second, leaving each along the curve's tangent.
void expectFillet(const KvGeImpEllipArc3d& arc, const KvGeImpCurve3d& k1, double t1,
                  const KvGeImpCurve3d& k2, double t2, double radius, double tol) {
    // The order of the curves matters: the arc has to start on k1 and end on k2, with t1 and t2
    // being the contacts returned by the construction.
    EXPECT_NEAR(arc.majorRadius(), radius, tol);
    EXPECT_EQ(arc.minorRadius(), arc.majorRadius());
    expectTouches(k1, t1, arc.center(), radius, tol);
    expectTouches(k2, t2, arc.center(), radius, tol);
    EXPECT_TRUE(near(arc.startPoint(), k1.evalPoint(t1), tol));
    EXPECT_TRUE(near(arc.endPoint(), k2.evalPoint(t2), tol));
    KvGeVector3dArray d;
    arc.evaluate(arc.startParam(), 1, d);
    KvGeImpPointOnCurve3d on1(&k1, t1);
    // The first derivative of the arc at its start is compared with the curve's tangent by cross
    // product, so parallel in either sense passes.
    EXPECT_NEAR(d[0].normal().crossProduct(on1.derivative(1).normal()).length(), 0.0, tol);
    // Rules out a whole circle handed back in place of the piece between the contacts.
    EXPECT_LT(arc.endParam() - arc.startParam(), kTwoPi - 1e-6);
}

// The signs of the guesses choose the quadrant; their size does not matter. Starting at 3 and 2
// gives centre (1, 1) just the same.
TEST(ArcConstruct, FilletOfTwoLinesIsTheQuarterInTheirCorner) {
    const KvGeLine2d xAxis(KvGePoint2d(), KvGeVector2d(1, 0));
    const KvGeLine2d yAxis(KvGePoint2d(), KvGeVector2d(0, 1));
    struct Case {
        double t1, t2;
        KvGePoint3d centre;
    };
    const Case cases[] = {
        {3.0, 2.0, {1, 1, 0}}, {-3.0, 2.0, {-1, 1, 0}}, {-0.5, -0.4, {-1, -1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t1);
        double t1 = c.t1, t2 = c.t2;
        bool ok = false;
        KvGeCircArc2d arc;
        arc.set(xAxis, yAxis, 1.0, t1, t2, ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(near(impOf(arc).center(), c.centre));
        // Both axes start at the origin with unit direction, so a contact's parameter equals the
        // matching coordinate of the centre.
        EXPECT_NEAR(t1, c.centre.x, 1e-15);
        EXPECT_NEAR(t2, c.centre.y, 1e-15);
        EXPECT_NEAR(arc.endAngle() - arc.startAngle(), kPi / 2, 1e-12);
        expectFillet(impOf(arc), curveOf(xAxis), t1, curveOf(yAxis), t2, 1.0, 1e-12);
    }
}

// The guesses sit near the wanted contacts. For the line and the outer circle the centre is (2,
// 1.5): 1.5 above the line and 2.5 = 1 + 1.5 from (0, 3), touching the circle at angle 5.64, near
// the guess 5.6.
TEST(ArcConstruct, FilletsOfLinesArcsAndCurvesTouchBoth) {
    KvGeImpLinearEnt3d ground(KvGePoint3d(), KvGeVector3d(1, 0, 0), false, false);
    KvGeImpEllipArc3d hill(KvGePoint3d(0, 3, 0), KvGeVector3d(0, 0, 1), 1.0);
    KvGeImpEllipArc3d left(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0);
    KvGeImpEllipArc3d right(KvGePoint3d(4, 0, 0), KvGeVector3d(0, 0, 1), 1.0);
    KvGeImpEllipArc3d ring(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 2.0);
    kvtest::TestBezier arch(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(3, 2, 0),
                            KvGePoint3d(4, 0, 0));
    struct Case {
        const char* name;
        // Not const, because the tilted round moves the curves themselves.
        KvGeImpCurve3d *k1, *k2;
        double radius, t1, t2;
    };
    const Case cases[] = {
        {"line and circle outside", &ground, &hill, 1.5, 2.5, 5.6},
        {"two circles", &left, &right, 2.0, 0.8, 2.3},
        {"line and circle across it, inside", &ground, &ring, 0.5, 1.0, 1.0},
        {"Bezier arch and the line under it", &arch, &ground, 0.3, 0.1, 0.5},
    };
    for (bool tilted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(tilted);
            // Lives for one case only. Curves such as the ground line occur in several cases, so
            // they must be moved back before the next one begins.
            const kvtest::PlacedWhileInScope placed(tilted, *c.k1, *c.k2);
            double t1 = c.t1, t2 = c.t2;
            bool ok = false;
            KvGeImpEllipArc3d arc;
            arc.setFillet(*c.k1, *c.k2, c.radius, t1, t2, ok);
            ASSERT_TRUE(ok);
            expectFillet(arc, *c.k1, t1, *c.k2, t2, c.radius, 1e-9);
        }
    }
}

TEST(ArcConstruct, FilletSearchesFurtherWhenNewtonEndsBeyondACurve) {
    // From seeds above, Newton finds the fillet over the two circles; the
    // right one is only its lower half, so the fillet below is the one.
    const KvGeImpEllipArc3d left(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0);
    // The interval from pi to 2 pi keeps only the lower half, which leaves the guess 2.3 outside
    // it.
    const KvGeImpEllipArc3d lowerRight(KvGePoint3d(4, 0, 0), KvGeVector3d(1, 0, 0),
                                       KvGeVector3d(0, 1, 0), 1.0, 1.0, kPi, kTwoPi);
    double t1 = 0.8, t2 = 2.3;
    bool ok = false;
    KvGeImpEllipArc3d arc;
    arc.setFillet(left, lowerRight, 2.0, t1, t2, ok);
    ASSERT_TRUE(ok);
    // The distance from this centre to (0, 0) and to (4, 0) is sqrt(4 + 5) = 3, the sum of the
    // radii 1 and 2. Its mirror image above, at (2, sqrt 5), would touch the missing half.
    EXPECT_TRUE(near(arc.center(), KvGePoint3d(2, -std::sqrt(5.0), 0), 1e-12));
    expectFillet(arc, left, t1, lowerRight, t2, 2.0, 1e-12);
}

// A failure must report false and keep the arc, whether the cause is the size, the plane or the
// starting guesses.
TEST(ArcConstruct, FilletsFailWithoutACircleTouchingBothCurvesWhereTheyAre) {
    KvGeImpLinearEnt3d ground(KvGePoint3d(), KvGeVector3d(1, 0, 0), false, false);
    KvGeImpEllipArc3d ring(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 2.0);
    const KvGeImpLinearEnt3d shortX(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), true, true);
    const KvGeImpLinearEnt3d shortY(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 2, 0), true, true);
    const KvGeImpLinearEnt3d lifted(KvGePoint3d(0, 0, 1), KvGeVector3d(1, 1, 0), false, false);
    struct Case {
        const char* name;
        const KvGeImpCurve3d *k1, *k2;
        double radius, t1, t2;
    };
    // A radius of 3 in the corner of the segments needs contacts 3 along each, but they are 2
    // long. In the last row the curves and radius do allow a fillet; only the guess differs, as
    // the ring's tangent at pi / 2 is parallel to the line.
    const Case cases[] = {
        // Inside the ring above the line there is room for radius 1 at most.
        {"radius too large inside a circle", &ground, &ring, 1.5, 1.0, 1.0},
        {"radius too large for two segments", &shortX, &shortY, 3.0, 0.5, 0.5},
        {"curves not in one plane", &ring, &lifted, 0.5, 1.0, 1.0},
        {"parallel tangents at the starts", &ground, &ring, 0.5, 1.0, kPi / 2},
    };
    KvGeImpEllipArc3d arc(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 1, 0), 0.7);
    const KvGeImpEllipArc3d before = arc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double t1 = c.t1, t2 = c.t2;
        // Starts as true, so the call itself has to write the false.
        bool ok = true;
        arc.setFillet(*c.k1, *c.k2, c.radius, t1, t2, ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(arc.center() == before.center());
        EXPECT_EQ(arc.majorRadius(), before.majorRadius());
    }
    // The segments hold the fillet of radius 1.
    double t1 = 0.5, t2 = 0.5;
    bool ok = false;
    // With radius 1 the contacts lie 1 along each segment, inside both, which shows that the
    // earlier refusal came from the size.
    arc.setFillet(shortX, shortY, 1.0, t1, t2, ok);
    EXPECT_TRUE(ok);
}

// Repeats one fillet and one tangent circle through the public 3-D handles, to see that arguments
// and results pass through them in the right order.
TEST(ArcConstruct, HandlesInSpaceForwardTheTangentAndFilletConstructions) {
    const KvGeLine3d xAxis(KvGePoint3d(), KvGeVector3d(1, 0, 0));
    const KvGeLine3d yAxis(KvGePoint3d(), KvGeVector3d(0, 1, 0));
    const KvGeLine3d slant(KvGePoint3d(2, 0, 0), KvGeVector3d(-1, 1, 0));
    KvGeCircArc3d arc;
    double t1 = 3.0, t2 = 2.0, t3 = 0.0;
    bool ok = false;
    arc.set(xAxis, yAxis, 1.0, t1, t2, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near(arc.center(), KvGePoint3d(1, 1, 0)));
    // Positive here, unlike the negated code behind a 2-D handle.
    EXPECT_EQ(impOf(arc).entityType(), KvGeEntityType::kCircArc3d);
    const double r = 2.0 - std::sqrt(2.0);
    // The fillet call has overwritten the first two. The new guesses are the incircle's exact
    // contacts on the axes.
    t1 = r, t2 = r, t3 = 0.3;
    arc.set(yAxis, xAxis, slant, t1, t2, t3, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near(arc.center(), KvGePoint3d(r, r, 0)));
}

// ------------------------------------------------------ tangent from a point

TEST(ArcConstruct, StatusTangentTouchesTheArcOrSaysWhyNot) {
    // The upper half of the unit circle, in space and in the plane.
    const KvGeCircArc3d arc(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1.0, 0.0,
                            kPi);
    const KvGeCircArc2d flat(KvGePoint2d(), 1.0, 0.0, kPi, KvGeVector2d(1, 0), false);
    struct Case {
        const char* name;
        KvGePoint3d point;
        int status;
    };
    // From (0, 2) the contacts are at height 1/2, both on the upper half; from (0, -2) they are at
    // -1/2, so none is on the arc although the full circle has tangents. From (2, 0.5) the heights
    // are about 0.97 and -0.73, leaving one.
    const Case cases[] = {
        {"on the arc", {0.6, 0.8, 0}, KvGeArcStatus::kOk},
        {"outside, both contacts on the arc", {0, 2, 0}, KvGeArcStatus::kOk},
        {"outside, one contact on the arc", {2, 0.5, 0}, KvGeArcStatus::kOk},
        {"outside, no contact on the arc", {0, -2, 0}, KvGeArcStatus::kNoTangentThroughPoint},
        {"on the circle beyond the arc", {0, -1, 0}, KvGeArcStatus::kNoTangentThroughPoint},
        {"inside", {0, 0.5, 0}, KvGeArcStatus::kPointInsideCircle},
        {"too far out", {1e67, 0, 0}, KvGeArcStatus::kPointTooFarOut},
        {"above the plane", {0, 2, 1}, KvGeArcStatus::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KvGeLine3d line;
        int status = -1;
        // The returned flag and the status must agree: true exactly when the status is kOk.
        const bool found = arc.tangent(c.point, line, kvGeGlobalTol, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(found, c.status == KvGeArcStatus::kOk);
        if (found) {
            // Through the point, touching the circle at a point of the arc.
            EXPECT_TRUE(line.isOn(c.point));
            // A tangent is perpendicular to the radius at its contact, so the contact is the
            // line's closest point to the centre. This also holds from (0, 2, 1), above the plane.
            const KvGePoint3d contact = line.closestPointTo(KvGePoint3d());
            EXPECT_NEAR(contact.distanceTo(KvGePoint3d()), 1.0, 1e-12);
            EXPECT_TRUE(arc.isOn(contact));
        }
        // The 2-D arc has no place for a point off the plane. The remaining rows must give the
        // same answer and status there as in space.
        if (c.point.z != 0.0) continue;
        KvGeLine2d line2;
        status = -1;
        EXPECT_EQ(flat.tangent(KvGePoint2d(c.point.x, c.point.y), line2, kvGeGlobalTol, status),
                  found);
        EXPECT_EQ(status, c.status);
        if (found) {
            // A line at distance 1 from the centre of the unit circle touches it.
            EXPECT_NEAR(line2.distanceTo(KvGePoint2d()), 1.0, 1e-12);
        }
    }
}

}  // namespace
