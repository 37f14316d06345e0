/*
 * Checks the arc implementation's geometric queries: nearest points, parameters, the inside test,
 * perpendicular feet, closest pairs and projections. Two helpers act as brute-force judges,
 * comparing an answer with dense samples of the curves, and the tests feed them tilted, shifted
 * arcs from the shared table. Other tests compare with answers worked out by hand, mostly for
 * ties, range ends and collapsed shapes. Points on curves refer back to the arc they came from, so
 * the arc has to outlive them. Projections return new entities that the test identifies by kind,
 * casts and deletes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/arcs/ArcTestSupport.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Arc = KvGeImpEllipArc3d;
using kvtest::kPi;
using kvtest::kTwoPi;
using kvtest::near;

// Points to ask about, in the arc's own frame: outside, inside, near the
// axes, at the centre, and off the plane.
KvGePoint3d inFrame(const Arc& arc, double x, double y, double z = 0.0) {
    // The axes are unit vectors, so x and y are lengths and not multiples of the radii. The normal
    // is normalised here so that z is a length as well.
    return arc.center() + x * arc.majorAxis() + y * arc.minorAxis() +
           z * arc.normal().normal();
}

// The nearest point is a foot (residual perpendicular to the tangent) or an
// end, and no fine sample is nearer.
void expectNearest(const Arc& arc, const KvGePoint3d& p) {
    KvGeImpPointOnCurve3d poc;
    arc.closestPointOnCurve(p, poc, kvGeGlobalTol);
    // An ASSERT in a helper leaves just the helper; the calling test goes on with its next point.
    ASSERT_EQ(poc.curve(), &arc);
    const double t = poc.parameter();
    EXPECT_GE(t, arc.startParam() - 1e-12);
    EXPECT_LE(t, arc.endParam() + 1e-12);
    const KvGePoint3d q = poc.point();
    // The two entry points must agree, also where several points tie for nearest.
    EXPECT_TRUE(near(arc.closestPointTo(p, kvGeGlobalTol), q));
    const double d = q.distanceTo(p);
    // Larger than the distances met here, so the first sample replaces it.
    double nearestSample = 1e300;
    for (const KvGePoint3d& s : kvtest::fineSamples(arc))
        nearestSample = std::fmin(nearestSample, s.distanceTo(p));
    // One-sided on purpose. The samples lie on the arc, so none can beat the true nearest point,
    // whereas an answer stuck at a farther local minimum would lose to some sample. The 1e-9
    // covers rounding.
    EXPECT_GE(nearestSample, d - 1e-9);
    // An end may be nearest without being a foot, so the perpendicular test is skipped there. It
    // is also skipped when p lies on the arc, since p - q then has no usable direction.
    const bool atEnd = std::fabs(t - arc.startParam()) < 1e-9 || std::fabs(t - arc.endParam()) < 1e-9;
    if (!atEnd && d > 1e-9) {
        const KvGeVector3d tangent = poc.derivative(1).normal();
        // Both vectors are unit length, so this is the cosine of the angle between them and the
        // tolerance does not depend on the arc's size.
        EXPECT_NEAR((p - q).normal().dotProduct(tangent), 0.0, 1e-7);
    }
}

TEST(ArcClosestPoint, IsTheNearestOfFineSamplesAndAFoot) {
    // The same point falls differently from case to case: (0.7, 1.9) is just outside the circle of
    // radius 2, as 0.49 + 3.61 > 4, but inside the ellipse of radii 1 and 3. The 1e-12 entries sit
    // a hair off an axis, where the answer could jump to the wrong side.
    const double frame[][3] = {{5, 0.3, 0},  {0.4, 0.2, 0}, {-1.5, -2.5, 0}, {0, 0, 0},
                               {0, 0.5, 0},  {0, -0.5, 0},  {3.5, 0, 0},    {0.2, 0, 0},
                               {-0.3, 0, 0}, {0.7, 1.9, 2}, {1e-12, 3, 0},  {-2, 1e-12, 1}};
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        const Arc arc = kvtest::placedArc(c);
        for (const auto& f : frame) {
            // Failures are reported at lines inside the helper, so the trace is what identifies
            // the arc and the point.
            SCOPED_TRACE(testing::Message() << c.name << " at " << f[0] << ", " << f[1] << ", "
                                            << f[2]);
            expectNearest(arc, inFrame(arc, f[0], f[1], f[2]));
        }
    }
    kvtest::RandomValues random(3);
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        // Adds points in general position, in the plane and off it, which the hand-picked list
        // does not cover.
        for (int i = 0; i < 20; ++i) expectNearest(arc, arc.center() + random.vector(4.0));
    }
}

TEST(ArcClosestPoint, KnownAnswers) {
    // The centre of a circular arc is as far from every point: the start.
    const Arc arc(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 2, 0.5,
                  2.0);
    EXPECT_TRUE(near(arc.closestPointTo(arc.center(), kvGeGlobalTol), arc.startPoint()));
    // Co-vertices of the ellipse of radii 2 and 1.
    const Arc ellipse(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1);
    EXPECT_TRUE(near(ellipse.closestPointTo(KvGePoint3d(0, 0.5, 0), kvGeGlobalTol),
                     KvGePoint3d(0, 1, 0)));
    EXPECT_TRUE(near(ellipse.closestPointTo(KvGePoint3d(0, -0.5, 0), kvGeGlobalTol),
                     KvGePoint3d(0, -1, 0)));
    // With the longer axis the minor one, the roles swap: the co-vertex on
    // the M side.
    const Arc tall(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 3);
    EXPECT_TRUE(near(tall.closestPointTo(KvGePoint3d(5, 0, 0), kvGeGlobalTol),
                     KvGePoint3d(1, 0, 0)));
    // A nearest ellipse point outside the arc gives the end nearer in
    // parameter.
    const Arc piece(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 0.2, 1.0);
    KvGeImpPointOnCurve3d poc;
    piece.closestPointOnCurve(KvGePoint3d(-3, 0.1, 0), poc, kvGeGlobalTol);
    EXPECT_EQ(poc.parameter(), 1.0);
}

// Inside the evolute the two nearest points lie off the long axis. A point a
// hair off the axis has a nearest distance within that hair of the one on
// the axis, whatever the size and shape of the ellipse.
TEST(ArcClosestPoint, ContinuousAcrossTheLongAxisInsideTheEvolute) {
    struct Shape {
        // The last member places the point on the long axis as a fraction of the distance from the
        // centre to the evolute's cusp, so values below 1 are inside the evolute.
        double major, minor, xOverEvolute;
    };
    // The shapes cover either axis being the longer, sizes from thousandths to thousands, a very
    // thin ellipse, and a point close to the cusp, where the two feet draw together.
    const Shape shapes[] = {
        {3.0, 1.0, 0.5},   {1.0, 3.0, 0.5},  {3000.0, 1000.0, 0.5},
        {3e-3, 1e-3, 0.5}, {5.0, 0.2, 0.05}, {2.0, 1.0, 0.97},
    };
    // Fractions of the long radius, on both sides of the axis, so that the switch from one foot to
    // its mirror image is approached from above and below.
    const double heights[] = {0.0,  1e-12, -1e-11, 1e-10, -1e-10, 3e-10, 1e-9,
                              -1e-8, 1e-7,  -1e-7,  5e-7,  1e-6,   1e-5};
    for (const Shape& sh : shapes) {
        const Arc arc(KvGePoint3d(1, -2, 0.5), KvGeVector3d(0, 1, 0), KvGeVector3d(-1, 0, 0),
                      sh.major, sh.minor);
        const bool majorLonger = sh.major > sh.minor;
        // From here on v is the longer radius and w the shorter, so one set of formulas serves
        // both orientations.
        const double v = majorLonger ? sh.major : sh.minor;
        const double w = majorLonger ? sh.minor : sh.major;
        const double x = sh.xOverEvolute * (v * v - w * w) / v;
        // On the axis the feet are where cos = x v / (v^2 - w^2).
        const double c = x * v / (v * v - w * w);
        // For radii 3 and 1 with factor 0.5, x = 0.5 * 8 / 3 = 1.333 and c = 0.5. The feet are
        // (1.5, +-0.866), at distance hypot(0.167, 0.866) = 0.882, well below the 1.667 to the
        // vertex.
        const double onAxis = std::hypot(v * c - x, w * std::sqrt(1.0 - c * c));
        for (const double hs : heights) {
            const double h = hs * v;
            SCOPED_TRACE(testing::Message() << sh.major << " x " << sh.minor << " at height " << h);
            // When the minor axis is the longer one, the point (x, h) is turned by a quarter turn
            // to (-h, x), which keeps x along the long axis.
            const KvGePoint3d p = majorLonger ? inFrame(arc, x, h) : inFrame(arc, -h, x);
            const double d = arc.closestPointTo(p, kvGeGlobalTol).distanceTo(p);
            // Moving a point by h changes its distance to any fixed set by at most h, so this
            // bound holds for each shape. The second term allows for rounding in proportion to the
            // size.
            EXPECT_NEAR(d, onAxis, std::fabs(h) + 1e-12 * v);
            expectNearest(arc, p);
        }
    }
}

TEST(ArcParameters, AxisAndGapAnswers) {
    const Arc arc(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1, 0.5,
                  2.0);
    // On the normal axis every angle is as near: 0.
    EXPECT_EQ(arc.paramOf(KvGePoint3d(1, 2, 7), kvGeGlobalTol), 0.0);
    // In the gap: just beyond the nearer end, not inside.
    const double justAfter = arc.paramOf(arc.center() + KvGeVector3d(std::cos(2.3), std::sin(2.3), 0),
                                         kvGeGlobalTol);
    // The angle 2.3 is 0.3 past the end but about 4.5 short of the next start, so it is given as
    // 2.3 and not as 2.3 - 2 pi.
    EXPECT_NEAR(justAfter, 2.3, 1e-12);
    const double justBefore = arc.paramOf(
        arc.center() + KvGeVector3d(std::cos(0.2), std::sin(0.2), 0), kvGeGlobalTol);
    // Likewise 0.2 is 0.3 before the start and must not come back a full turn higher.
    EXPECT_NEAR(justBefore, 0.2, 1e-12);
    // A point of the full ellipse outside the range is on only at an end.
    double t = 0.0;
    EXPECT_FALSE(arc.isOnWithParam(arc.evalPoint(3.0), t, kvGeGlobalTol));
    // A full turn past the end parameter 2.0 is the same point as that end, so it counts as on the
    // arc.
    EXPECT_TRUE(arc.isOnWithParam(arc.evalPoint(2.0 + kTwoPi), t, kvGeGlobalTol));
    EXPECT_FALSE(arc.isOnWithParam(arc.evalPoint(1.0) + KvGeVector3d(0, 0, 1e-6), t, kvGeGlobalTol));
    EXPECT_FALSE(arc.isOnParam(3.0, kvGeGlobalTol));
    // Parameters are compared modulo a full turn: 1 + 2 pi stands for 1, which is in range, while
    // no turn brings 3.0 into it.
    EXPECT_TRUE(arc.isOnParam(1.0 + kTwoPi, kvGeGlobalTol));
}

TEST(ArcParameters, InsideIsStrictlyWithinThePlanarEllipse) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    // In the frame of radii 3 and 1.2 this gives 0.694 + 0.028, below 1, so the point is inside.
    EXPECT_TRUE(arc.isInside(inFrame(arc, 2.5, 0.2), kvGeGlobalTol));
    EXPECT_TRUE(arc.isInside(arc.center(), kvGeGlobalTol));
    EXPECT_FALSE(arc.isInside(inFrame(arc, 3.5, 0), kvGeGlobalTol));
    // Parameter 4.0 is beyond the arc's range but on its ellipse, and the boundary does not count
    // as inside.
    EXPECT_FALSE(arc.isInside(arc.evalPoint(4.0), kvGeGlobalTol));
    // Well within the outline, but 0.1 above the plane.
    EXPECT_FALSE(arc.isInside(inFrame(arc, 0.5, 0.2, 0.1), kvGeGlobalTol));
    // A flat ellipse has no inside.
    const Arc flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 0);
    EXPECT_FALSE(flat.isInside(KvGePoint3d(0.5, 0, 0), kvGeGlobalTol));
}

// --------------------------------------------------------------- feet

TEST(ArcFoot, CirclesGiveTheNearerQualifyingEndOfTheDiameter) {
    const Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 2);
    // The point on curve is both input and output: its parameter selects one of the two ends of
    // the diameter through the query point, and the foot then overwrites it.
    KvGeImpPointOnCurve3d poc(&arc, 3.0);  // the reference: nearer (-2, 0)
    EXPECT_TRUE(arc.footOfPerpendicular(KvGePoint3d(1, 0, 0), poc, kvGeGlobalTol));
    EXPECT_TRUE(near(poc.point(), KvGePoint3d(-2, 0, 0)));
    // The point (-2, 0) may be reported as pi or as -pi, so the sign is ignored.
    EXPECT_NEAR(std::fabs(poc.parameter()), kPi, 1e-12);
    // Needed because the previous call left the parameter near pi, which would select (-2, 0)
    // again.
    poc.setParameter(0.1);
    EXPECT_TRUE(arc.footOfPerpendicular(KvGePoint3d(1, 0, 0), poc, kvGeGlobalTol));
    EXPECT_TRUE(near(poc.point(), KvGePoint3d(2, 0, 0)));
    // At the centre all points of the circle are feet, so none is singled out and the call fails.
    EXPECT_FALSE(arc.footOfPerpendicular(KvGePoint3d(), poc, kvGeGlobalTol));
    EXPECT_FALSE(arc.footOfPerpendicular(KvGePoint3d(1, 0, 1), poc, kvGeGlobalTol));
    // Only the foot within a half circle qualifies.
    const Arc half(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 2, 0.1, 3.0);
    KvGeImpPointOnCurve3d onHalf(&half, 3.0);
    // The diameter through (0, 1) meets the circle at pi / 2, inside the range 0.1 to 3.0, and at
    // 3 pi / 2, outside it.
    EXPECT_TRUE(half.footOfPerpendicular(KvGePoint3d(0, 1, 0), onHalf, kvGeGlobalTol));
    EXPECT_TRUE(near(onHalf.point(), KvGePoint3d(0, 2, 0)));
}

// ------------------------------------------------------------ closest pairs

// The pair's distance is no more than that of any pair of fine samples.
void expectNearestPair(const Arc& arc, const KvGeImpLinearEnt3d& line) {
    KvGeImpPointOnCurve3d onArc;
    KvGeImpPointOnCurve3d onLine;
    arc.closestPointsToCurve(line, onArc, onLine, kvGeGlobalTol);
    ASSERT_EQ(onArc.curve(), &arc);
    ASSERT_EQ(onLine.curve(), &line);
    const double d = onArc.point().distanceTo(onLine.point());
    // The line is stepped evenly between its bounds below, so this helper needs a line with finite
    // ends.
    const double lo = line.interval().lowerBound();
    const double hi = line.interval().upperBound();
    double nearest = 1e300;
    // First sweep: each arc sample is paired with the line's exact nearest point, returned through
    // q.
    for (const KvGePoint3d& s : kvtest::fineSamples(arc, 1000)) {
        KvGePoint3d q;
        line.closestParamTo(s, q);
        nearest = std::fmin(nearest, s.distanceTo(q));
    }
    // Second sweep, the other way round: line samples against the arc's own nearest point. It
    // leans on closestPointTo, which expectNearest checks separately.
    for (int i = 0; i <= 200; ++i) {
        const KvGePoint3d q = line.evalPoint(lo + (hi - lo) * i / 200.0);
        nearest = std::fmin(nearest, arc.closestPointTo(q, kvGeGlobalTol).distanceTo(q));
    }
    EXPECT_GE(nearest, d - 1e-7);
}

TEST(ArcClosestPair, LinesAcrossAndAlongThePlane) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        const Arc arc = kvtest::placedArc(c);
        const KvGeVector3d n = arc.normal();
        const KvGeVector3d M = arc.majorAxis();
        const KvGeVector3d m = arc.minorAxis();
        // The sizes are chosen against the table, whose largest radius is 3. An offset of 5 m or 6
        // M stays clear of each ellipse, while 0.7 M with the slight tilt pierces the plane inside
        // each. The first line crosses each ellipse, though a partial arc may not contain the
        // crossing.
        const KvGeImpLinearEnt3d lines[] = {
            // In the plane, crossing; in a parallel plane, missing; across it.
            KvGeImpLinearEnt3d(arc.center() - 4 * M + 0.3 * m, 8 * M + 0.5 * m, true, true),
            KvGeImpLinearEnt3d(arc.center() - 4 * M + 5 * m + 0.5 * n, 8 * M, true, true),
            KvGeImpLinearEnt3d(arc.center() + 0.7 * M - 2 * n, 4 * n + 0.2 * m, true, true),
            KvGeImpLinearEnt3d(arc.center() + 6 * M - 2 * n, 4 * n + m, true, true),
        };
        for (const KvGeImpLinearEnt3d& line : lines) {
            SCOPED_TRACE(c.name);
            expectNearestPair(arc, line);
        }
    }
}

TEST(ArcClosestPair, ACrossingInThePlaneIsACommonPoint) {
    const Arc circle(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1);
    // Unbounded both ways. It meets the unit circle at x = +-sqrt(0.75), two pairs that tie at
    // distance 0.
    const KvGeImpLinearEnt3d line(KvGePoint3d(0, 0.5, 0), KvGeVector3d(1, 0, 0), false, false);
    KvGeImpPointOnCurve3d onArc;
    KvGeImpPointOnCurve3d onLine;
    circle.closestPointsToCurve(line, onArc, onLine, kvGeGlobalTol);
    EXPECT_TRUE(near(onArc.point(), onLine.point(), 1e-12));
    // The crossing on the -D side first.
    EXPECT_TRUE(near(onArc.point(), KvGePoint3d(-std::sqrt(0.75), 0.5, 0), 1e-12));
    // The line asks the arc with the roles exchanged.
    KvGeImpPointOnCurve3d first;
    KvGeImpPointOnCurve3d second;
    line.closestPointsToCurve(circle, first, second, kvGeGlobalTol);
    // The first result belongs to the object the call is made on, so here it refers to the line.
    EXPECT_EQ(first.curve(), &line);
    EXPECT_TRUE(near(first.point(), second.point(), 1e-12));
}

TEST(ArcClosestPair, ADegenerateLineIsItsPoint) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    const KvGePoint3d p = arc.center() + KvGeVector3d(5, 1, 0);
    // A zero direction leaves a line with no extent, and the pair reduces to a nearest-point query
    // for p.
    const KvGeImpLinearEnt3d dot(p, KvGeVector3d(), true, true);
    KvGeImpPointOnCurve3d onArc;
    KvGeImpPointOnCurve3d onLine;
    arc.closestPointsToCurve(dot, onArc, onLine, kvGeGlobalTol);
    EXPECT_TRUE(near(onArc.point(), arc.closestPointTo(p, kvGeGlobalTol)));
    EXPECT_TRUE(near(onLine.point(), p));
}

TEST(ArcClosestPair, CoplanarCircles) {
    const Arc a(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1);
    struct Case {
        KvGePoint3d center;
        double radius;
        double distance;
    };
    // The distances follow from centre spacing s and radii: apart, 3 - 1 - 1 = 1; crossing, 0 as
    // 1.5 is less than 1 + 1; nested, 3 - 0.2 - 1 = 1.8; concentric, 2 - 1 = 1.
    const Case cases[] = {
        {{3, 0, 0}, 1.0, 1.0},    // apart
        {{1.5, 0, 0}, 1.0, 0.0},  // crossing
        {{0.2, 0, 0}, 3.0, 1.8},  // one inside the other
        {{0, 0, 0}, 2.0, 1.0},    // concentric
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const Arc b(c.center, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), c.radius, c.radius);
        KvGeImpPointOnCurve3d onA;
        KvGeImpPointOnCurve3d onB;
        a.closestPointsToCurve(b, onA, onB, kvGeGlobalTol);
        // The points themselves are not fixed, since concentric circles have a nearest pair in
        // each direction. It is enough that the distance is right and each point lies on its own
        // circle.
        EXPECT_NEAR(onA.point().distanceTo(onB.point()), c.distance, 1e-12);
        EXPECT_NEAR(kvtest::ellipseResidual(a, onA.point()), 0.0, 1e-12);
        EXPECT_NEAR(kvtest::ellipseResidual(b, onB.point()), 0.0, 1e-12);
        EXPECT_TRUE(near(a.evalPoint(onA.parameter()), onA.point(), 1e-12));
    }
}

// ---------------------------------------------------------------- projection

TEST(ArcProjection, ImagesKeepTheParameterToPointMap) {
    kvtest::RandomValues random(5);
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        const Arc arc = kvtest::placedArc(c);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << c.name << " " << i);
            const KvGeImpPlanarEnt plane(random.point(), random.direction());
            // The first round projects along the plane's normal, the others obliquely.
            KvGeVector3d d = i == 0 ? plane.normal() : random.direction();
            // A direction nearly parallel to the plane would divide by a small number below and
            // magnify rounding, so it is replaced by the normal when the cosine is under 0.2.
            if (std::fabs(d.normal().dotProduct(plane.normal())) < 0.2) d = plane.normal();
            KvGeImpEntity3d* image = arc.project(plane, d, kvGeGlobalTol);
            ASSERT_NE(image, nullptr);
            ASSERT_TRUE(image->isKindOf(17, false));
            const auto* projected = static_cast<const Arc*>(image);
            // A slanted view generally turns the arc's axes into a pair that is not perpendicular,
            // so the angle from the image's major axis differs from t. Keeping both the range and
            // the points means that the image has to account for this shift itself.
            EXPECT_EQ(projected->startParam(), arc.startParam());
            EXPECT_EQ(projected->endParam(), arc.endParam());
            for (int k = 0; k <= 8; ++k) {
                const double t = c.start + (c.end - c.start) * k / 8.0;
                const KvGePoint3d p = arc.evalPoint(t);
                // Solves for the step along d that lands in the plane: subtracting along * d from
                // p cancels its height over the plane. The length of the normal drops out of the
                // quotient.
                const double along = (p - plane.pointOnPlane()).dotProduct(plane.normal()) /
                                     d.dotProduct(plane.normal());
                EXPECT_TRUE(near(projected->evalPoint(t), p - along * d, 1e-9));
            }
            // The image's axes are its principal axes.
            EXPECT_NEAR(projected->majorAxis().dotProduct(projected->minorAxis()), 0.0, 1e-9);
            // The slack matters for images that are circles, whose radii may differ by rounding in
            // either direction.
            EXPECT_GE(projected->majorRadius(), projected->minorRadius() - 1e-12);
            delete image;
        }
    }
}

TEST(ArcProjection, EdgeOnAndDegenerateImages) {
    const Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 0.2, 2.0);
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, -1), KvGeVector3d(0, 1, 1));
    // The direction y lies in the arc's own plane, so the arc is seen edge-on and its image is a
    // segment.
    KvGeImpEntity3d* image = arc.project(plane, KvGeVector3d(0, 1, 0), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isKindOf(21, false));
    const auto* segment = static_cast<const KvGeImpLinearEnt3d*>(image);
    // The entity's own code is 23 although it passed as kind 21, so isKindOf with false matches a
    // wider kind and not just the exact code.
    EXPECT_EQ(segment->entityType(), 23);
    // Seen along y the arc spans x from its end's cos to its start's cos.
    const double xs[2] = {segment->startPoint().x, segment->endPoint().x};
    // Projecting along y leaves x unchanged, and 2 cos t falls steadily from 1.960 at 0.2 to
    // -0.832 at 2.0, so the extremes are at the ends. Taking minimum and maximum leaves the
    // segment's direction open.
    EXPECT_NEAR(std::fmin(xs[0], xs[1]), 2 * std::cos(2.0), 1e-12);
    EXPECT_NEAR(std::fmax(xs[0], xs[1]), 2 * std::cos(0.2), 1e-12);
    delete image;

    // A zero-span arc shrinks to its start point, not to its centre.
    const Arc dot(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1, 0.5, 0.5);
    const KvGeImpPlanarEnt ground(KvGePoint3d(0, 0, -3), KvGeVector3d(0, 0, 1));
    image = dot.project(ground, KvGeVector3d(0, 0, 1), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isKindOf(5, true));
    EXPECT_TRUE(near(static_cast<KvGeImpPosition3d*>(image)->point(),
                     KvGePoint3d(std::cos(0.5), std::sin(0.5), -3)));
    delete image;

    // A flat ellipse is a segment and projects as one.
    const Arc flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 0);
    image = flat.project(ground, KvGeVector3d(0, 0, 1), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->isKindOf(21, false));
    delete image;
}

TEST(ArcProjection, AParallelCircleStaysACircle) {
    const Arc circle(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 1), 1.5);
    const KvGeImpPlanarEnt plane(KvGePoint3d(0, 0, -2), KvGeVector3d(0, 0, 1));
    KvGeImpEntity3d* image = circle.project(plane, KvGeVector3d(0, 0, 1), kvGeGlobalTol);
    ASSERT_NE(image, nullptr);
    const auto* projected = static_cast<const Arc*>(image);
    // Equal radii leave the principal axes undetermined, so the point checks below are what show
    // that the parameters have not rotated. The planes are 5 apart, from z = 3 down to z = -2.
    EXPECT_NEAR(projected->majorRadius(), 1.5, 1e-12);
    EXPECT_NEAR(projected->minorRadius(), 1.5, 1e-12);
    for (double t : {0.0, 1.0, 4.0})
        EXPECT_TRUE(near(projected->evalPoint(t), circle.evalPoint(t) - KvGeVector3d(0, 0, 5), 1e-12));
    delete image;
}

TEST(ArcProjection, PointsMapToTheirParameterThroughTheProjection) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    const KvGePlane plane(KvGePoint3d(0, 0, -5), KvGeVector3d(0.2, 0.1, 1));
    const KvGeMatrix3d projection = KvGeMatrix3d::projection(plane, KvGeVector3d(0.1, -0.2, 1));
    KvGeImpPointOnCurve3d target;
    // All three lie within the arc's range of -1.0 to 1.7, with one on the negative side.
    for (double t : {-0.8, 0.9, 1.6}) {
        KvGePoint3d image = arc.evalPoint(t);
        // Moves the point in place onto the projection plane; the next call has to find its way
        // back to the parameter t it started from.
        image.transformBy(projection);
        EXPECT_TRUE(arc.paramAlongProjection(image, projection, target, kvGeGlobalTol));
        EXPECT_NEAR(target.parameter(), t, 1e-9);
    }
    // Off the projected ellipse: no parameter maps there.
    EXPECT_FALSE(arc.paramAlongProjection(KvGePoint3d(40, 40, 40), projection, target,
                                          kvGeGlobalTol));
}

}  // namespace
