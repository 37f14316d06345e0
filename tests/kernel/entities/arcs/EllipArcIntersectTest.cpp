// Where arcs meet planes, lines and other arcs: against references solved in
// the test (the conic's quadratic along a line, two circles' chord), the
// codes of crossings and touches, the offset's self-crossings, crossings seen
// along a direction, and arcs on one carrier.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/entities/arcs/ArcTestSupport.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Arc = KvGeImpEllipArc3d;
using Line = KvGeImpLinearEnt3d;
using Plane = KvGeImpPlanarEnt;
using kvtest::kPi;
using kvtest::kTwoPi;
using kvtest::near;
namespace Code = KvGeIntersectionCode;

const KvGeVector3d kUp(0, 0, 1);

Arc circle(const KvGePoint3d& c, double r, double from = 0.0, double to = kTwoPi,
           const KvGeVector3d& normal = kUp) {
    const KvGeVector3d major = normal.perpendicularVector().normal();
    return Arc(c, major, normal.crossProduct(major), r, r, from, to);
}

// (T1 x T2).N decides which crossing code each curve gets, as the linear
// entities decide it.
int crossingCodeOfFirst(const KvGeVector3d& t1, const KvGeVector3d& t2, const KvGeVector3d& n) {
    return t1.crossProduct(t2).dotProduct(n) > 0.0 ? Code::kCrossingFromRight
                                                   : Code::kCrossingFromLeft;
}
int otherCrossing(int code) {
    return code == Code::kCrossingFromRight ? Code::kCrossingFromLeft : Code::kCrossingFromRight;
}

KvGeVector3d tangentAt(const KvGeImpCurve3d& curve, double t) {
    KvGeVector3dArray d;
    curve.evaluate(t, 1, d);
    return d[0];
}

// Angle t lies in [from, to] taken round the circle, with a margin that
// keeps the reference clear of the arc's ends.
bool angleWithin(double t, double from, double to, double margin, bool& ambiguous) {
    if (to - from >= kTwoPi - 1e-12) return true;
    double a = std::fmod(t - from, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    const double span = to - from;
    ambiguous = ambiguous || std::fabs(a - span) < margin || a < margin ||
                std::fabs(a - kTwoPi) < margin;
    return a <= span;
}

// Every reported point lies on both curves; its parameters give it back on
// each; it is one of the expected points and each expected point is met once.
void expectPointsMatch(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b,
                       const KvGeIntersectionRecord& record, const std::vector<KvGePoint3d>& expected,
                       double tol = 1e-8) {
    ASSERT_EQ(record.numPoints(), static_cast<int>(expected.size()));
    std::vector<bool> met(expected.size(), false);
    for (int i = 0; i < record.numPoints(); ++i) {
        const KvGePoint3d x = record.point(i);
        double t1 = 0.0;
        double t2 = 0.0;
        record.parameters(i, t1, t2);
        EXPECT_TRUE(near(a.evalPoint(t1), x, tol));
        EXPECT_TRUE(near(b.evalPoint(t2), x, tol));
        bool matched = false;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            if (met[k] || x.distanceTo(expected[k]) > tol) continue;
            met[k] = matched = true;
            break;
        }
        EXPECT_TRUE(matched) << x.x << ", " << x.y << ", " << x.z;
    }
}

// ----------------------------------------------------------------- plane

struct PlaneCase {
    const char* name;
    double from, to;
    KvGePoint3d origin;
    KvGeVector3d normal;
    int count;
    bool contact;
    KvGePoint3d p1, p2;
};

TEST(ArcPlane, UnitCircleAgainstPlanesAcrossIt) {
    const double s = std::sqrt(0.75);
    const PlaneCase cases[] = {
        {"cut", 0, kTwoPi, {0.5, 0, 0}, {1, 0, 0}, 2, false, {0.5, s, 0}, {0.5, -s, 0}},
        {"touch", 0, kTwoPi, {1, 0, 0}, {1, 0, 0}, 1, true, {1, 0, 0}, {}},
        {"just off", 0, kTwoPi, {1.0000001, 0, 0}, {1, 0, 0}, 0, false, {}, {}},
        // The ellipse touches the plane y = 1 at (0, 1), which the quarter
        // from pi/2 on starts at; the quarter ending there meets it at its end.
        {"quarter ending at the touch", 0, kPi / 2, {0, 1, 0}, {0, 1, 0}, 1, true, {0, 1, 0}, {}},
        // Short of the touch by 1e-6 in angle, the end lies 5e-13 from the
        // plane: the end is the point.
        {"quarter ending short of the touch", 0, kPi / 2 - 1e-6, {0, 1, 0}, {0, 1, 0}, 1, false,
         {std::cos(kPi / 2 - 1e-6), std::sin(kPi / 2 - 1e-6), 0}, {}},
        // The touch at (1, 0) lies off the arc; its end (0.99.., 0.1..) does
        // not lie on the plane x = 1.
        {"touch off the arc", 0.1, 3.0, {1, 0, 0}, {1, 0, 0}, 0, false, {}, {}},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Arc arc = circle(KvGePoint3d(), 1.0, c.from, c.to);
        const Plane plane(c.origin, c.normal);
        int count = 0;
        bool contact = false;
        KvGePoint3d p1, p2;
        EXPECT_EQ(arc.intersectPlane(plane, count, p1, p2, contact, kvGeGlobalTol), c.count > 0);
        EXPECT_EQ(count, c.count);
        if (c.count > 0) {
            EXPECT_EQ(contact, c.contact);
        }
        const KvGePoint3d expected[2] = {c.p1, c.p2};
        const KvGePoint3d found[2] = {p1, p2};
        for (int i = 0; i < count; ++i) {
            bool matched = false;
            for (const KvGePoint3d& e : expected) matched = matched || near(found[i], e, 1e-12);
            EXPECT_TRUE(matched);
        }
    }
    // The arc's own plane, or one parallel to it, writes nothing.
    int count = 7;
    bool contact = true;
    KvGePoint3d p1(9, 9, 9), p2;
    EXPECT_FALSE(circle(KvGePoint3d(), 1.0).intersectPlane(Plane(KvGePoint3d(0, 0, 2), kUp), count,
                                                          p1, p2, contact, kvGeGlobalTol));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(contact);
}

TEST(ArcPlane, RandomCutsLieOnBothAndEachCrossingOnce) {
    kvtest::RandomValues rnd(3107);
    for (int trial = 0; trial < 200; ++trial) {
        const double R = rnd.uniform(0.5, 3.0);
        const double r = rnd.uniform(0.3, 3.0);
        const double from = rnd.uniform(-3.0, 3.0);
        Arc arc(rnd.point(2.0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), R, r, from,
                from + rnd.uniform(0.5, kTwoPi));
        arc.transformBy(kvtest::placement());
        const Plane plane(rnd.point(2.0), rnd.direction());
        int count = 0;
        bool contact = false;
        KvGePoint3d p[2];
        arc.intersectPlane(plane, count, p[0], p[1], contact, kvGeGlobalTol);
        // Reference: sign changes of the height over fine samples, away
        // from touches and from ends on the plane.
        const double g = plane.signedDistanceTo(arc.center());
        const double dA = plane.normal().dotProduct(R * arc.majorAxis());
        const double dB = plane.normal().dotProduct(r * arc.minorAxis());
        if (std::fabs(std::fabs(g) - std::sqrt(dA * dA + dB * dB)) < 1e-3 ||
            std::fabs(plane.signedDistanceTo(arc.startPoint())) < 1e-3 ||
            std::fabs(plane.signedDistanceTo(arc.endPoint())) < 1e-3)
            continue;
        int changes = 0;
        const std::vector<KvGePoint3d> samples = kvtest::fineSamples(arc);
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const double h0 = plane.signedDistanceTo(samples[i - 1]);
            const double h1 = plane.signedDistanceTo(samples[i]);
            if ((h0 < 0.0) != (h1 < 0.0)) ++changes;
        }
        EXPECT_EQ(count, changes);
        for (int i = 0; i < count; ++i) {
            EXPECT_NEAR(plane.signedDistanceTo(p[i]), 0.0, 1e-10);
            EXPECT_NEAR(kvtest::ellipseResidual(arc, p[i]), 0.0, 1e-10);
        }
        if (count == 2) {
            EXPECT_GT(p[0].distanceTo(p[1]), 1e-6);
        }
    }
}

TEST(ArcPlane, BoundedPlaneKeepsThePointsInsideItsEnvelope) {
    // The unit circle crosses the plane x = 0.5 at y = +-0.866; the patch
    // reaches over y in [0, 1] only.
    const Arc arc = circle(KvGePoint3d(), 1.0);
    const Plane patch(KvGePoint3d(0.5, 0, -1), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 2), true);
    int count = 0;
    KvGePoint3d p1, p2;
    ASSERT_TRUE(patch.intersectWith(arc, count, p1, p2, kvGeGlobalTol));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(near(p1, KvGePoint3d(0.5, std::sqrt(0.75), 0), 1e-12));
    // An arc in a parallel plane meets nothing.
    EXPECT_FALSE(Plane(KvGePoint3d(0, 0, 1), kUp).intersectWith(arc, count, p1, p2, kvGeGlobalTol));
    EXPECT_EQ(count, 0);
}

// ------------------------------------------------------------------ line

// The conic x^2/R^2 + y^2/r^2 = 1 along q + s e in the arc's frame.
struct LineReference {
    std::vector<KvGePoint3d> points;
    bool ambiguous = false;
};

LineReference solveConicAlongLine(double R, double r, double from, double to, double qx, double qy,
                                  double ex, double ey, double lo, double hi,
                                  const KvGeMatrix3d& frame) {
    LineReference ref;
    const double a = ex * ex / (R * R) + ey * ey / (r * r);
    const double b = 2.0 * (qx * ex / (R * R) + qy * ey / (r * r));
    const double c = qx * qx / (R * R) + qy * qy / (r * r) - 1.0;
    const double disc = b * b - 4.0 * a * c;
    if (std::fabs(disc) < 1e-6 * (b * b + std::fabs(4.0 * a * c))) ref.ambiguous = true;
    if (disc < 0.0) return ref;
    const double root = std::sqrt(disc);
    for (const double s : {(-b - root) / (2.0 * a), (-b + root) / (2.0 * a)}) {
        if (std::fabs(s - lo) < 1e-6 || std::fabs(s - hi) < 1e-6) ref.ambiguous = true;
        if (s < lo || s > hi) continue;
        const double x = qx + s * ex;
        const double y = qy + s * ey;
        if (!angleWithin(std::atan2(y / r, x / R), from, to, 1e-6, ref.ambiguous)) continue;
        ref.points.push_back(frame * KvGePoint3d(x, y, 0.0));
    }
    return ref;
}

TEST(ArcLine, RandomLinesInThePlaneMatchTheConicsQuadratic) {
    kvtest::RandomValues rnd(5581);
    const KvGeMatrix3d frame = kvtest::placement();
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const double R = rnd.uniform(0.5, 3.0);
        const double r = trial % 3 == 0 ? R : rnd.uniform(0.3, 3.0);
        const double from = rnd.uniform(-3.0, 3.0);
        const double to = trial % 5 == 0 ? from + kTwoPi : from + rnd.uniform(0.3, 6.0);
        Arc arc(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), R, r, from, to);
        arc.transformBy(frame);

        const double qx = rnd.uniform(-3.0, 3.0);
        const double qy = rnd.uniform(-3.0, 3.0);
        const double angle = rnd.uniform(0.0, kTwoPi);
        const double length = rnd.uniform(0.5, 4.0);
        const double ex = length * std::cos(angle);
        const double ey = length * std::sin(angle);
        const KvGePoint3d q = frame * KvGePoint3d(qx, qy, 0.0);
        const KvGeVector3d e = frame * KvGeVector3d(ex, ey, 0.0);
        // A line, a ray from q, or the segment from q to q + e.
        const int kind = trial % 3;
        const Line line(q, e, kind > 0, kind > 1);
        const double lo = kind > 0 ? 0.0 : -1e300;
        const double hi = kind > 1 ? 1.0 : 1e300;

        const LineReference ref = solveConicAlongLine(R, r, from, to, qx, qy, ex, ey, lo, hi, frame);
        if (ref.ambiguous) continue;
        ++compared;
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        KvGeIntersectionRecord record;
        const KvGeVector3d n = arc.normal();
        EXPECT_EQ(arc.intersectWith(line, n, record, kvGeGlobalTol), !ref.points.empty());
        expectPointsMatch(arc, line, record, ref.points);

        KvGeIntersectionRecord swapped;
        line.intersectWith(arc, n, swapped, kvGeGlobalTol);
        ASSERT_EQ(swapped.numPoints(), record.numPoints());
        for (int i = 0; i < record.numPoints(); ++i) {
            double t1, t2, s1, s2;
            int c1, c2, d1, d2;
            record.parameters(i, t1, t2);
            record.codes(i, c1, c2);
            swapped.parameters(i, s2, s1);
            swapped.codes(i, d2, d1);
            EXPECT_NEAR(t1, s1, 1e-9);
            EXPECT_NEAR(t2, s2, 1e-9);
            EXPECT_EQ(c1, d1);
            EXPECT_EQ(c2, d2);
            // A crossing takes the codes the linear entities give the arc's
            // tangent line there.
            const int expected = crossingCodeOfFirst(tangentAt(arc, t1), e, n);
            EXPECT_EQ(c1, expected);
            EXPECT_EQ(c2, otherCrossing(expected));
            const Line tangent(record.point(i), tangentAt(arc, t1), false, false);
            KvGeIntersectionRecord straight;
            ASSERT_TRUE(tangent.intersectWith(line, n, straight, kvGeGlobalTol));
            int l1, l2;
            straight.codes(0, l1, l2);
            EXPECT_EQ(c1, l1);
            EXPECT_EQ(c2, l2);
        }
    }
    EXPECT_GT(compared, 300);
}

TEST(ArcLine, LinesOutOfThePlaneMeetOnlyWhereTheyPierceTheArc) {
    kvtest::RandomValues rnd(911);
    for (int trial = 0; trial < 100; ++trial) {
        const kvtest::ArcCase& c = kvtest::kArcCases[trial % 6];
        const Arc arc = kvtest::placedArc(c);
        const double t = c.start + rnd.uniform(0.05, 0.95) * (c.end - c.start);
        const KvGePoint3d x = arc.evalPoint(t);
        KvGeVector3d d = rnd.direction();
        if (std::fabs(d.normal().dotProduct(arc.normal())) < 0.1) d += arc.normal();
        KvGeIntersectionRecord record;
        ASSERT_TRUE(arc.intersectWith(Line(x - d, d, true, true), arc.normal(), record,
                                      kvGeGlobalTol));
        expectPointsMatch(arc, Line(x - d, d, true, true), record, {x});
        int c1, c2;
        record.codes(0, c1, c2);
        EXPECT_EQ(c1, Code::kNotCoplanar);
        EXPECT_EQ(c2, Code::kNotCoplanar);
        // Moved off the arc along the plane it misses.
        const KvGeVector3d aside = 0.01 * arc.normal().crossProduct(tangentAt(arc, t)).normal();
        EXPECT_FALSE(arc.intersectWith(Line(x + aside - d, d, true, true), arc.normal(), record,
                                       kvGeGlobalTol));
        EXPECT_EQ(record.numPoints(), 0);
    }
    // The line along the axis through the centre meets nothing; a line in
    // the plane through the centre meets a full circle twice.
    KvGeIntersectionRecord record;
    const Arc unit = circle(KvGePoint3d(1, 2, 3), 1.0);
    EXPECT_FALSE(unit.intersectWith(Line(KvGePoint3d(1, 2, 3), kUp, false, false), kUp, record,
                                    kvGeGlobalTol));
    EXPECT_TRUE(unit.intersectWith(Line(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 1, 0), false, false),
                                   kUp, record, kvGeGlobalTol));
    EXPECT_EQ(record.numPoints(), 2);
}

// ------------------------------------------------------------------ arcs

TEST(ArcArc, RandomCoplanarCirclesMatchTheChordThroughBoth) {
    kvtest::RandomValues rnd(7243);
    const KvGeMatrix3d frame = kvtest::placement();
    const KvGeVector3d n = frame * kUp;
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const double r1 = rnd.uniform(0.5, 3.0);
        const double r2 = rnd.uniform(0.5, 3.0);
        const KvGePoint3d c1(rnd.uniform(-1, 1), rnd.uniform(-1, 1), 0);
        const KvGePoint3d c2(rnd.uniform(-3, 3), rnd.uniform(-3, 3), 0);
        const double f1 = rnd.uniform(-3.0, 3.0), s1 = rnd.uniform(0.5, kTwoPi);
        const double f2 = rnd.uniform(-3.0, 3.0), s2 = rnd.uniform(0.5, kTwoPi);
        // The second one clockwise every other time.
        const bool clockwise = trial % 2 == 1;
        Arc a(c1, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), r1, r1, f1, f1 + s1);
        Arc b(c2, KvGeVector3d(1, 0, 0), KvGeVector3d(0, clockwise ? -1 : 1, 0), r2, r2, f2,
              f2 + s2);

        // Reference: the common chord of the two full circles.
        const KvGeVector3d joint = c2 - c1;
        const double d = joint.length();
        const double along = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        const double h2 = r1 * r1 - along * along;
        bool ambiguous = std::fabs(h2) < 1e-6 || d < 1e-3;
        std::vector<KvGePoint3d> expected;
        if (h2 > 0.0) {
            const KvGeVector3d u = joint / d;
            const KvGeVector3d across(-u.y, u.x, 0.0);
            for (const double side : {-1.0, 1.0}) {
                const KvGePoint3d x = c1 + along * u + side * std::sqrt(h2) * across;
                const KvGeVector3d w1 = x - c1;
                const KvGeVector3d w2 = x - c2;
                const double t2 = std::atan2(clockwise ? -w2.y : w2.y, w2.x);
                if (angleWithin(std::atan2(w1.y, w1.x), f1, f1 + s1, 1e-6, ambiguous) &&
                    angleWithin(t2, f2, f2 + s2, 1e-6, ambiguous))
                    expected.push_back(frame * x);
            }
        }
        if (ambiguous) continue;
        ++compared;
        a.transformBy(frame);
        b.transformBy(frame);
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        KvGeIntersectionRecord record;
        EXPECT_EQ(a.intersectWith(b, n, record, kvGeGlobalTol), !expected.empty());
        expectPointsMatch(a, b, record, expected);
        KvGeIntersectionRecord reversed;
        b.intersectWith(a, n, reversed, kvGeGlobalTol);
        ASSERT_EQ(reversed.numPoints(), record.numPoints());
        for (int i = 0; i < record.numPoints(); ++i) {
            double t1, t2;
            int c1, c2;
            record.parameters(i, t1, t2);
            record.codes(i, c1, c2);
            const int code = crossingCodeOfFirst(tangentAt(a, t1), tangentAt(b, t2), n);
            EXPECT_EQ(c1, code);
            EXPECT_EQ(c2, otherCrossing(code));
            // Swapping the roles swaps the codes, point for point.
            for (int k = 0; k < reversed.numPoints(); ++k) {
                if (reversed.point(k).distanceTo(record.point(i)) > 1e-8) continue;
                int d1, d2;
                reversed.codes(k, d1, d2);
                EXPECT_EQ(d1, c2);
                EXPECT_EQ(d2, c1);
            }
        }
    }
    EXPECT_GT(compared, 300);
}

TEST(ArcArc, CirclesInDifferentPlanesMeetWhereTheyShareAPoint) {
    kvtest::RandomValues rnd(1203);
    for (int trial = 0; trial < 100; ++trial) {
        const Arc a = circle(KvGePoint3d(), 2.0);
        const double t = rnd.uniform(0.0, kTwoPi);
        const KvGePoint3d x = a.evalPoint(t);
        // A circle through x, its centre r away along u, in a plane across
        // that of a.
        const KvGeVector3d u = rnd.direction().normal();
        const KvGeVector3d normal = u.crossProduct(rnd.direction()).normal();
        if (normal.isZeroLength() || std::fabs(normal.dotProduct(kUp)) > 0.95) continue;
        const double r = rnd.uniform(0.5, 3.0);
        const Arc b = circle(x + r * u, r, 0.0, kTwoPi, normal);
        KvGeIntersectionRecord record;
        ASSERT_TRUE(a.intersectWith(b, kUp, record, kvGeGlobalTol));
        bool sawX = false;
        for (int i = 0; i < record.numPoints(); ++i) {
            const KvGePoint3d p = record.point(i);
            EXPECT_NEAR(p.distanceTo(a.center()), 2.0, 1e-9);
            EXPECT_NEAR(p.distanceTo(b.center()), r, 1e-9);
            EXPECT_NEAR(kvtest::heightAbove(b, p), 0.0, 1e-9);
            EXPECT_NEAR(p.z, 0.0, 1e-9);
            sawX = sawX || near(p, x, 1e-8);
            int c1, c2;
            record.codes(i, c1, c2);
            EXPECT_EQ(c1, Code::kNotCoplanar);
            EXPECT_EQ(c2, Code::kNotCoplanar);
        }
        EXPECT_TRUE(sawX);
    }
}

TEST(ArcArc, CirclesAboutOneCentre) {
    KvGeIntersectionRecord record;
    // Equal radius, one plane: the shared piece.
    const Arc whole = circle(KvGePoint3d(1, 1, 0), 2.0);
    const Arc quarter = circle(KvGePoint3d(1, 1, 0), 2.0, 0.5, 2.0);
    ASSERT_TRUE(whole.intersectWith(quarter, kUp, record, kvGeGlobalTol));
    EXPECT_EQ(record.numOverlaps(), 1);
    EXPECT_EQ(record.numPoints(), 0);
    // Different radius: nothing.
    EXPECT_FALSE(whole.intersectWith(circle(KvGePoint3d(1, 1, 0), 1.0), kUp, record, kvGeGlobalTol));
    EXPECT_EQ(record.numPoints() + record.numOverlaps(), 0);
    // Equal radius in planes that cut along the x axis through the centre:
    // the two ends of that diameter, not an empty answer.
    const Arc tilted = circle(KvGePoint3d(1, 1, 0), 2.0, 0.0, kTwoPi, KvGeVector3d(0, 1, 1));
    ASSERT_TRUE(whole.intersectWith(tilted, kUp, record, kvGeGlobalTol));
    expectPointsMatch(whole, tilted, record, {KvGePoint3d(3, 1, 0), KvGePoint3d(-1, 1, 0)});
    int c1, c2;
    record.codes(0, c1, c2);
    EXPECT_EQ(c1, Code::kNotCoplanar);
    EXPECT_EQ(c2, Code::kNotCoplanar);
}

// One touch, its codes by which curve bends more: the code of each curve is
// read with the other as subject, 32 when the subject bends more towards the
// left of its own tangent.
struct TouchCase {
    const char* name;
    Arc first;
    Arc second;
    KvGePoint3d at;
    int code1, code2;
};

TEST(ArcArc, TouchingCirclesAreCodedByWhichBendsMore) {
    const KvGeVector3d down(0, 0, -1);
    const TouchCase cases[] = {
        {"outside, both counter-clockwise", circle({0, 0, 0}, 1), circle({2, 0, 0}, 1), {1, 0, 0},
         Code::kTangentBendsMore, Code::kTangentBendsMore},
        {"outside, the second clockwise", circle({0, 0, 0}, 1),
         circle({2, 0, 0}, 1, 0, kTwoPi, down), {1, 0, 0}, Code::kTangentBendsLess,
         Code::kTangentBendsMore},
        {"inside, the smaller second", circle({0, 0, 0}, 2), circle({1, 0, 0}, 1), {2, 0, 0},
         Code::kTangentBendsMore, Code::kTangentBendsLess},
        // The smaller circle holds the larger one's centre, which a test by
        // centres inside circles reads the wrong way.
        {"inside, around the other's centre", circle({0, 0, 0}, 1.5), circle({0.5, 0, 0}, 1),
         {1.5, 0, 0}, Code::kTangentBendsMore, Code::kTangentBendsLess},
        {"inside, the second clockwise", circle({0, 0, 0}, 2),
         circle({1, 0, 0}, 1, 0, kTwoPi, down), {2, 0, 0}, Code::kTangentBendsLess,
         Code::kTangentBendsLess},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        KvGeIntersectionRecord record;
        ASSERT_TRUE(c.first.intersectWith(c.second, kUp, record, kvGeGlobalTol));
        ASSERT_EQ(record.numPoints(), 1);
        EXPECT_TRUE(near(record.point(0), c.at, 1e-12));
        int c1, c2;
        record.codes(0, c1, c2);
        EXPECT_EQ(c1, c.code1);
        EXPECT_EQ(c2, c.code2);
        c.second.intersectWith(c.first, kUp, record, kvGeGlobalTol);
        ASSERT_EQ(record.numPoints(), 1);
        record.codes(0, c1, c2);
        EXPECT_EQ(c1, c.code2);
        EXPECT_EQ(c2, c.code1);
    }
}

TEST(ArcLine, TouchingLinesAreCodedByWhichBendsMore) {
    struct {
        KvGeVector3d direction;
        int code1, code2;
    } const cases[] = {
        // The line runs against the circle's sense at the top: each bends
        // more towards the left of the other's tangent.
        {{1, 0, 0}, Code::kTangentBendsMore, Code::kTangentBendsMore},
        {{-1, 0, 0}, Code::kTangentBendsLess, Code::kTangentBendsMore},
    };
    const Arc unit = circle(KvGePoint3d(), 1.0);
    for (const auto& c : cases) {
        const Line tangent(KvGePoint3d(0, 1, 0), c.direction, false, false);
        KvGeIntersectionRecord record;
        ASSERT_TRUE(unit.intersectWith(tangent, kUp, record, kvGeGlobalTol));
        ASSERT_EQ(record.numPoints(), 1);
        EXPECT_TRUE(near(record.point(0), KvGePoint3d(0, 1, 0), 1e-12));
        int c1, c2;
        record.codes(0, c1, c2);
        EXPECT_EQ(c1, c.code1);
        EXPECT_EQ(c2, c.code2);
    }
    // Not touching at all by 1e-7, well beyond the point tolerance.
    KvGeIntersectionRecord record;
    EXPECT_FALSE(unit.intersectWith(Line(KvGePoint3d(0, 1.0000001, 0), KvGeVector3d(1, 0, 0), false,
                                         false),
                                    kUp, record, kvGeGlobalTol));
}

TEST(ArcArc, NoClosedFormHandsThePairToTheOtherCurveAndBack) {
    // A circle against an ellipse: asked with the roles exchanged, then the
    // curve base; the record's flag comes back as it was.
    const Arc unit = circle(KvGePoint3d(), 1.0);
    const Arc ellipse(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 0.5);
    KvGeIntersectionRecord record;
    unit.intersectWith(ellipse, kUp, record, kvGeGlobalTol);
    EXPECT_FALSE(record.isSwapped());
    ellipse.intersectWith(unit, kUp, record, kvGeGlobalTol);
    EXPECT_FALSE(record.isSwapped());
    // An ellipse against a line is in closed form in either order, and reads
    // in the caller's order.
    const Line across(KvGePoint3d(1, -3, 0), KvGeVector3d(0, 1, 0), false, false);
    ASSERT_TRUE(across.intersectWith(ellipse, kUp, record, kvGeGlobalTol));
    ASSERT_EQ(record.numPoints(), 2);
    for (int i = 0; i < 2; ++i) {
        double onLine, onArc;
        record.parameters(i, onLine, onArc);
        EXPECT_TRUE(near(across.evalPoint(onLine), record.point(i), 1e-12));
        EXPECT_TRUE(near(ellipse.evalPoint(onArc), record.point(i), 1e-12));
    }
}

// ------------------------------------------------------ offset crossings

TEST(ArcSelfIntersection, InwardOffsetsOfAnEllipseFoldOnItsAxes) {
    struct {
        const char* name;
        double d;
        int points;
        bool onMajorAxis;
        int code;
    } const cases[] = {
        {"past the major axis's evolute", 0.8, 2, true, Code::kCrossingFromRight},
        {"past the minor axis's evolute", 2.5, 2, false, Code::kCrossingFromRight},
        {"at the minor radius", 1.0, 1, true, Code::kTangentBendsMore},
        {"short of both", 0.3, 0, true, 0},
    };
    for (const bool reversed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (reversed ? ", reversed" : ""));
            Arc ellipse(KvGePoint3d(1, 2, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0);
            // A reversed ellipse runs with an angle offset: the same points.
            if (reversed) ellipse.reverseParam();
            const KvGeVector3d n = ellipse.normal();
            KvGeIntersectionRecord record;
            EXPECT_EQ(ellipse.selfIntersections(record, n, c.d, kvGeGlobalTol), c.points > 0);
            ASSERT_EQ(record.numPoints(), c.points);
            for (int i = 0; i < c.points; ++i) {
                const KvGePoint3d x = record.point(i);
                const KvGeVector3d w = x - ellipse.center();
                // On the axis of symmetry, at distance d from both feet.
                EXPECT_NEAR(c.onMajorAxis ? w.y : w.x, 0.0, 1e-12);
                double v, u;
                record.parameters(i, v, u);
                EXPECT_NEAR(ellipse.evalPoint(v).distanceTo(x), c.d, 1e-12);
                EXPECT_NEAR(ellipse.evalPoint(u).distanceTo(x), c.d, 1e-12);
                EXPECT_GT(ellipse.evalPoint(v).distanceTo(ellipse.evalPoint(u)), 1e-6);
                int c1, c2;
                record.codes(i, c1, c2);
                EXPECT_EQ(c1, c.code);
            }
            // Outward there is no fold, and a circle never has one.
            EXPECT_FALSE(ellipse.selfIntersections(record, n, -c.d, kvGeGlobalTol));
            EXPECT_FALSE(circle(KvGePoint3d(), 2.0).selfIntersections(record, kUp, c.d, kvGeGlobalTol));
        }
    }
}

// --------------------------------------------------- along a direction

TEST(ArcProjectedIntersection, PointsCoincideSeenAlongTheDirection) {
    kvtest::RandomValues rnd(77);
    for (int trial = 0; trial < 100; ++trial) {
        const Arc arc = kvtest::placedArc(kvtest::kArcCases[trial % 6]);
        const Line line(rnd.point(3.0), rnd.direction(), false, false);
        const KvGeVector3d d = rnd.direction();
        int count = 0;
        KvGePoint3d x[2], y[2];
        const bool found =
            arc.projIntersectWithLine(line, d, count, x[0], x[1], y[0], y[1], kvGeGlobalTol);
        EXPECT_EQ(found, count > 0);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(arc.isOn(x[i], KvGeTol(1e-9, 1e-12)));
            EXPECT_TRUE(line.isOn(y[i], KvGeTol(1e-9, 1e-12)));
            const KvGeVector3d gap = x[i] - y[i];
            EXPECT_LT(gap.crossProduct(d.normal()).length(), 1e-8);
        }
    }
    // A unit circle seen from above against the line y = 0.5 two units up.
    const Arc unit = circle(KvGePoint3d(), 1.0);
    int count = 0;
    KvGePoint3d x[2], y[2];
    ASSERT_TRUE(unit.projIntersectWithLine(Line(KvGePoint3d(0, 0.5, 2), KvGeVector3d(1, 0, 0), true,
                                                true),
                                           kUp, count, x[0], x[1], y[0], y[1], kvGeGlobalTol));
    // The segment reaches from x = 0 to 1: only the crossing at x > 0.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(near(x[0], KvGePoint3d(std::sqrt(0.75), 0.5, 0), 1e-12));
    EXPECT_TRUE(near(y[0], KvGePoint3d(std::sqrt(0.75), 0.5, 2), 1e-12));
}

// ---------------------------------------------------------- one carrier

TEST(ArcCarrier, ArcsOfOneCircleOrEllipse) {
    bool same = true;
    const Arc up = circle(KvGePoint3d(1, 2, 3), 2.0, 0.0, 1.0);
    const Arc down = circle(KvGePoint3d(1, 2, 3), 2.0, 0.5, 2.5, KvGeVector3d(0, 0, -1));
    EXPECT_TRUE(up.hasSameCarrier(down, same, kvGeGlobalTol));
    EXPECT_FALSE(same);
    EXPECT_FALSE(up.hasSameCarrier(circle(KvGePoint3d(1, 2, 3), 2.5), same, kvGeGlobalTol));
    EXPECT_FALSE(up.hasSameCarrier(circle(KvGePoint3d(1, 2, 3), 2.0, 0, 1, KvGeVector3d(0, 1, 1)),
                                   same, kvGeGlobalTol));
    const Arc ellipse(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0);
    // The same ellipse with both axes turned round, run the other way.
    const Arc turned(KvGePoint3d(), KvGeVector3d(-1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0);
    EXPECT_TRUE(ellipse.hasSameCarrier(turned, same, kvGeGlobalTol));
    EXPECT_FALSE(same);
    const Arc wider(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.5);
    EXPECT_FALSE(ellipse.hasSameCarrier(wider, same, kvGeGlobalTol));
    EXPECT_FALSE(ellipse.hasSameCarrier(Line(), same, kvGeGlobalTol));
}

// ------------------------------------------------------------ helpers

TEST(CurveIntersectionHelpers, KeepWithinIntervalsAndRefine) {
    const Arc upper = circle(KvGePoint3d(), 1.0, 0.0, kPi);
    const Line across(KvGePoint3d(-2, 0.5, 0), KvGeVector3d(1, 0, 0), true, true);
    // The line runs over x in [-2, -1]: (-0.866, 0.5) is off it.
    const double s = std::sqrt(0.75);
    KvGePoint3d onArc[3] = {{s, 0.5, 0}, {-s, 0.5, 0}, {0, -1, 0}};
    KvGePoint3d onLine[3] = {{s, 0.5, 0}, {-1.5, 0.5, 0}, {-1.5, 0.5, 0}};
    int count = 3;
    upper.keepPairsWithinIntervals(across, count, onArc, onLine, kvGeGlobalTol);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(near(onArc[0], KvGePoint3d(-s, 0.5, 0)));
    KvGePoint3d both[2] = {{s, 0.5, 0}, {0, -1, 0}};
    count = 2;
    upper.keepPointsWithinIntervals(across, count, both, kvGeGlobalTol);
    EXPECT_EQ(count, 0);

    // From a start near the crossing Newton lands on it, the line taken as
    // its segment.
    const Line longer(KvGePoint3d(-2, 0.5, 0), KvGeVector3d(1, 0, 0), true, false);
    double t1 = 2.5;
    double t2 = 1.2;
    KvGePoint3d mid;
    ASSERT_TRUE(upper.refineIntersection(longer, t1, t2, 3, mid, kvGeGlobalTol));
    EXPECT_TRUE(near(mid, KvGePoint3d(-s, 0.5, 0), 1e-9));
    EXPECT_TRUE(near(upper.evalPoint(t1), mid, 1e-9));
    EXPECT_TRUE(near(longer.evalPoint(t2), mid, 1e-9));
    // Between two arcs; a start off both intervals fails and keeps them.
    const Arc other = circle(KvGePoint3d(1, 0, 0), 1.0);
    t1 = 1.0;
    t2 = 2.0;
    ASSERT_TRUE(upper.refineIntersection(other, t1, t2, 2, mid, kvGeGlobalTol));
    EXPECT_TRUE(near(mid, KvGePoint3d(0.5, s, 0), 1e-9));
    t1 = 4.0;
    EXPECT_FALSE(upper.refineIntersection(other, t1, t2, 2, mid, kvGeGlobalTol));
    EXPECT_EQ(t1, 4.0);
}

}  // namespace
