/*
 * Checks what can be measured on an elliptical arc against answers found another way: hand-worked
 * numbers for simple arcs, dense samples for boxes, and numeric integrals of the speed for
 * lengths. Simple arcs lie in a level plane with their axes on x and y, while the shared table of
 * cases supplies arcs in a general position. Entities that a query creates and hands back belong
 * to the test, which deletes them after looking at them. The tests keep no state between them, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/arcs/ArcTestSupport.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmFunc.h"

namespace {

using Arc = KvGeImpEllipArc3d;
using kvtest::kPi;
using kvtest::kTwoPi;
using kvtest::near;

// With the axes fixed on x and y, the point at t is c + (R cos t, r sin t, 0) and the normal is
// +z. The expected values below are worked out by hand from that.
Arc planar(double R, double r, double s, double e, const KvGePoint3d& c = KvGePoint3d()) {
    return Arc(c, KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), R, r, s, e);
}

// ------------------------------------------------------------ bound blocks

KvGeImpBoundBlock3d blockOf(const Arc& arc, bool oriented) {
    // The arc's own interval is read first and passed back in, so the block covers exactly the
    // sweep the arc was built with.
    KvGeImpBoundBlock3d block;
    KvGeImpInterval own;
    arc.getInterval(own);
    arc.boundBlock(block, 3, own, oriented);
    return block;
}

TEST(ArcBoundBlock, BoxesHoldFineSamplesAndTouchTheExtremes) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        const KvGeImpBoundBlock3d box = blockOf(arc, false);
        EXPECT_TRUE(box.isBox());
        KvGePoint3d lo, hi;
        box.getMinMaxPoints(lo, hi);
        // The running extremes start inverted and far out, so the first sample replaces both of
        // them on every axis.
        KvGePoint3d seenLo(1e9, 1e9, 1e9), seenHi(-1e9, -1e9, -1e9);
        for (const KvGePoint3d& p : kvtest::fineSamples(arc, 20000)) {
            EXPECT_TRUE(box.contains(p, 0.0));
            for (unsigned i = 0; i < 3; ++i) {
                seenLo[i] = std::fmin(seenLo[i], p[i]);
                seenHi[i] = std::fmax(seenHi[i], p[i]);
            }
        }
        // Tight: the samples reach every face but the 1e-8 margin.
        for (unsigned i = 0; i < 3; ++i) {
            // A sample that misses an extreme by half a step falls short by about R * step^2 / 8.
            // For R = 1 and a turn cut into 20000 steps that is 1.2e-8, which the 1e-7 allowance
            // covers on top of the margin.
            EXPECT_NEAR(seenLo[i] - lo[i], 1e-8, 1e-7);
            EXPECT_NEAR(hi[i] - seenHi[i], 1e-8, 1e-7);
        }
        // The oriented block is checked for containment only, with a slack of 1e-9, because
        // rounding in slanted sides can leave a sample on the curve just outside.
        const KvGeImpBoundBlock3d oriented = blockOf(arc, true);
        EXPECT_FALSE(oriented.isBox());
        for (const KvGePoint3d& p : kvtest::fineSamples(arc, 2000))
            EXPECT_TRUE(oriented.contains(p, 1e-9));
    }
}

TEST(ArcBoundBlock, KnownBlocks) {
    KvGePoint3d lo, hi;
    blockOf(Arc(), false).getMinMaxPoints(lo, hi);
    // The circle is flat, so the margin alone gives the box its thickness in z, from -1e-8 to
    // 1e-8.
    EXPECT_TRUE(near(lo, KvGePoint3d(-1 - 1e-8, -1 - 1e-8, -1e-8)));
    EXPECT_TRUE(near(hi, KvGePoint3d(1 + 1e-8, 1 + 1e-8, 1e-8)));
    // The far extremes are not on the quarter circle.
    blockOf(planar(1, 1, 0, kPi / 2), false).getMinMaxPoints(lo, hi);
    // The extremes at pi and 3 pi / 2 lie outside the range 0 to pi / 2, so the low corner is the
    // origin less the margin and not (-1, -1).
    EXPECT_TRUE(near(lo, KvGePoint3d(-1e-8, -1e-8, -1e-8)));
    EXPECT_TRUE(near(hi, KvGePoint3d(1 + 1e-8, 1 + 1e-8, 1e-8)));

    // Oriented: the full ellipse's rectangle; an open arc's rectangle on
    // its chord reaching to its apex.
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    blockOf(planar(2, 1, 0, kTwoPi), true).get(base, d1, d2, d3);
    // The base is a corner and the directions are whole edges, not half extents: (-2, -1) plus 4
    // along x and 2 along y reaches (2, 1).
    EXPECT_TRUE(near(base, KvGePoint3d(-2, -1, 0), 1e-7));
    EXPECT_TRUE(near(d1, KvGeVector3d(4, 0, 0), 1e-7));
    EXPECT_TRUE(near(d2, KvGeVector3d(0, 2, 0), 1e-7));
    blockOf(planar(1, 1, 0, kPi), true).get(base, d1, d2, d3);
    // The chord runs from (1, 0) to (-1, 0), so the base is the arc's start and the first edge is
    // 2 long. The apex (0, 1) is 1 away from the chord, which gives the second edge.
    EXPECT_TRUE(near(base, KvGePoint3d(1, 0, 0), 1e-7));
    EXPECT_TRUE(near(d1, KvGeVector3d(-2, 0, 0), 1e-7));
    EXPECT_TRUE(near(d2, KvGeVector3d(0, 1, 0), 1e-7));
}

TEST(ArcBoundBlock, AnotherRangeIsBorrowedAndGivenBack) {
    Arc arc = planar(1, 1, 0, kTwoPi);
    auto* watcher = new kvtest::TestObject;
    // The link makes the watcher a dependant of the arc, so it counts the interval changes that
    // the query causes.
    ASSERT_TRUE(watcher->addLink(&arc, "PointOnCurve3d_Curve3d"));
    KvGeImpBoundBlock3d block;
    // The range asked for is a quarter of the full circle, so the result must be the quarter's box
    // although the arc itself runs the whole turn.
    arc.boundBlock(block, 3, KvGeImpInterval(0.0, kPi / 2), false);
    KvGePoint3d lo, hi;
    block.getMinMaxPoints(lo, hi);
    EXPECT_TRUE(near(lo, KvGePoint3d(-1e-8, -1e-8, -1e-8)));
    // Exact equality is meant: the old bounds must come back bit for bit, not recomputed with
    // rounding.
    EXPECT_EQ(arc.startParam(), 0.0);
    EXPECT_EQ(arc.endParam(), kTwoPi);
    // One notice is for taking the borrowed range and one for restoring the old one. Dependants
    // therefore see both changes, even though the arc ends as it began.
    EXPECT_EQ(watcher->intervalChanged, 2);
    delete watcher;
}

TEST(ArcBoundBlock, DegenerateArcsGiveTheBoxOfTheirEnds) {
    // With a zero minor radius the arc is the line x = 2 cos t. That falls steadily from 1.911 at
    // 0.3 to -0.832 at 2.0, so its two ends are also its extremes.
    const Arc flat = planar(2, 0, 0.3, 2.0);
    KvGePoint3d lo, hi;
    blockOf(flat, false).getMinMaxPoints(lo, hi);
    EXPECT_NEAR(hi.x, 2 * std::cos(0.3) + 1e-8, 1e-12);
    EXPECT_NEAR(lo.x, 2 * std::cos(2.0) - 1e-8, 1e-12);
}

// ------------------------------------------------------------------- length

TEST(ArcLength, CirclesInClosedForm) {
    const Arc circle = planar(2, 2, 0, kTwoPi);
    EXPECT_NEAR(circle.length(0, kPi / 2, 1e-10), kPi, 1e-12);
    // On a circle, swapped ends mean going on counter-clockwise from the first to the second:
    // three quarters of a turn at radius 2 is 3 pi. Ellipses answer swapped ends differently, with
    // a negative length.
    EXPECT_NEAR(circle.length(kPi / 2, 0, 1e-10), 3 * kPi, 1e-12);
    // A whole turn must not fold to zero, while two equal parameters must give exactly zero.
    EXPECT_NEAR(circle.length(0, kTwoPi, 1e-10), 4 * kPi, 1e-12);
    EXPECT_EQ(circle.length(1.0, 1.0, 1e-10), 0.0);
    const Arc placed = kvtest::placedArc(kvtest::kArcCases[1]);
    // This case has radius 1.5, so a sweep of 2.5 measures 3.75.
    EXPECT_NEAR(placed.length(0.4, 2.9, 1e-10), 1.5 * 2.5, 1e-12);
    // Walking a length forward and measuring it back.
    const double t = placed.paramAtLength(0.4, 2.0, true, 1e-10);
    // Walking 2.0 from 0.4 at radius 1.5 ends near 1.733.
    EXPECT_NEAR(placed.length(0.4, t, 1e-10), 2.0, 1e-12);
    // Backwards from 2.9, a length of 1.5 is one radian, which gives 1.9.
    EXPECT_NEAR(placed.paramAtLength(2.9, 1.5, false, 1e-10), 1.9, 1e-12);
    // A circle shrunk to its centre goes nowhere.
    EXPECT_EQ(planar(0, 0, 0, 1).paramAtLength(0.5, 1.0, true, 1e-10), 0.5);
}

// The integrand for the arc length, in the form NmFunc calls. The data pointer must be an Arc that
// outlives the integration, and the result is the length of the first derivative at t.
double speed(void* data, double t) {
    const auto& arc = *static_cast<const Arc*>(data);
    KvGeVector3dArray d;
    arc.evaluate(t, 1, d);
    return d[0].length();
}

TEST(ArcLength, EllipsesByIntegrationOfTheSpeed) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        // Circles have a closed form and are checked against it elsewhere, so only arcs with
        // unequal radii take the integral here.
        if (c.majorRadius == c.minorRadius) continue;
        SCOPED_TRACE(c.name);
        // The arc is not const because its address is passed as plain void*; the callback only
        // reads it.
        Arc arc = kvtest::placedArc(c);
        const NmFunc f(&arc, speed);
        double expected = 0.0, error = 0.0, failPoint = 0.0;
        ASSERT_TRUE(f.integrate(c.start, c.end, expected, 1e-13, error, failPoint));
        EXPECT_NEAR(arc.length(c.start, c.end, 1e-10), expected, 1e-7 * expected);
        // Half the integrated length is walked from the start and then measured back, so the two
        // functions are checked against each other as well as against the integral.
        const double half = arc.paramAtLength(c.start, expected / 2, true, 1e-10);
        EXPECT_NEAR(arc.length(c.start, half, 1e-10), expected / 2, 1e-6 * expected);
    }
}

// The length of an arc piece by composite 8-point Gauss-Legendre over many
// panels in long double: far finer than any tolerance asked of the arc.
long double fineLength(const Arc& arc, double from, double to) {
    // Only the positive half of the symmetric nodes is stored, and each one is used on both sides
    // of the panel's middle. The four weights add up to 1, so a constant speed v adds v * h per
    // panel.
    static const long double x[4] = {0.1834346424956498049394761L, 0.5255324099163289858177390L,
                                     0.7966664774136267395915539L, 0.9602898564975362316835609L};
    static const long double w[4] = {0.3626837833783619829651504L, 0.3137066458778872873379622L,
                                     0.2223810344533744705443560L, 0.1012285362903762591525314L};
    const long double R = arc.majorRadius(), r = arc.minorRadius();
    // The arc's parameter is shifted against the angle on its ellipse by this offset. Without
    // adding it the speed would be taken at the wrong place on the ellipse.
    const long double phi = arc.angleOffset();
    const int panels = 20000;
    // The end is widened before subtracting, so a span as short as 1e-9 loses nothing more in the
    // difference. If the ends are swapped, h is negative and so is the sum.
    const long double h = ((long double)to - from) / panels;
    long double sum = 0.0L;
    for (int i = 0; i < panels; ++i) {
        const long double m = from + (i + 0.5L) * h;
        for (int k = 0; k < 4; ++k) {
            for (const long double t : {m - x[k] * h / 2, m + x[k] * h / 2}) {
                // These are the components of the derivative along the two axes. They are
                // perpendicular units, so the speed is the root of the squares' sum wherever the
                // arc lies in space.
                const long double dx = -R * std::sin(t + phi), dy = r * std::cos(t + phi);
                sum += w[k] * std::sqrt(dx * dx + dy * dy) * h / 2;
            }
        }
    }
    return sum;
}

TEST(ArcLength, CirclesInClosedFormAgreeWithTheIntegralOfTheirSpeed) {
    const Arc placed = kvtest::placedArc(kvtest::kArcCases[1]);
    // The far centre, the large radius and the sweep of 8 radians, more than a turn, check that
    // the length depends on none of the arc's placement.
    const Arc big(KvGePoint3d(1e4, -3e3, 2e2), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 1), 250.0,
                  250.0, -7.0, 1.0);
    struct Span {
        double from, to;
    };
    for (const Arc* arc : {&placed, &big}) {
        for (const Span& span :
             {Span{0.4, 2.9}, Span{-6.5, 0.25}, Span{0.3, 0.3 + 1e-9}, Span{-1.0, 11.0}}) {
            SCOPED_TRACE(testing::Message()
                         << arc->majorRadius() << ": " << span.from << ", " << span.to);
            // The fine integral keeps whole turns, while the closed form drops them. From -1 to 11
            // is 12 radians, or 1.91 turns, so one turn comes off and 5.717 radians remain.
            const double expected = double(fineLength(*arc, span.from, span.to));
            // Counter-clockwise by whole turns: the fine length less its turns.
            const double turns = std::floor((span.to - span.from) / kTwoPi);
            const double closed = arc->length(span.from, span.to, 1e-10);
            // The allowance grows with the length, since a double near 3000, which is 250 times
            // 12, carries more rounding than one near 4.
            EXPECT_NEAR(closed, expected - turns * kTwoPi * arc->majorRadius(),
                        1e-12 * (1.0 + std::fabs(expected)));
        }
    }
}

TEST(ArcLength, EllipsesMeetTheToleranceAskedOfThem) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        if (c.majorRadius == c.minorRadius) continue;
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        const long double expected = fineLength(arc, c.start, c.end);
        // The tolerance is an absolute bound on the error of the whole length, so each step down
        // must bring the result closer and not just repeat a fixed accuracy.
        for (const double tol : {1e-3, 1e-5, 1e-7, 1e-9, 1e-11}) {
            const double measured = arc.length(c.start, c.end, tol);
            EXPECT_LE(double(std::fabs(measured - expected)), tol) << tol;
            // Exact equality holds only if both orders of the ends go through the same arithmetic
            // and differ in sign alone.
            EXPECT_EQ(arc.length(c.end, c.start, tol), -measured) << "the same length, negative";
        }
    }
    // Many turns, a few and a piece: the length of one turn for each.
    const Arc ellipse = planar(2.0, 0.5, 0.0, kTwoPi);
    // One turn is measured to 1e-12 because its error is multiplied by 40 below; that gives 4e-11,
    // well inside the 1e-9 allowed for the sum.
    const double turn = ellipse.length(0.0, kTwoPi, 1e-12);
    EXPECT_NEAR(ellipse.length(0.3, 0.3 + 40.0 * kTwoPi + 1.0, 1e-9),
                40.0 * turn + double(fineLength(ellipse, 0.3, 1.3)), 1e-9);
}

// ------------------------------------------------------------------ offsets

TEST(ArcOffset, CirclesOffsetToConcentricCirclesOrTheirCentre) {
    Arc circle(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1, 1, 0.5, 2.0);
    circle.attach2d(nullptr, 10);
    const KvGeVector3d n(0, 0, 1);
    KvGeDoubleArray starts, ends;
    // For a counter-clockwise circle normal x tangent points inward: at angle 0 it is z x y = -x.
    // A distance equal to the radius therefore shrinks the circle to its centre.
    KvGeImpEntity3d* centre = circle.offset(1.0, n, &starts, &ends, 0, kvGeGlobalTol);
    ASSERT_NE(centre, nullptr);
    // The negative code shows that the result takes over the 2d kind given to the circle by
    // attach2d.
    EXPECT_EQ(centre->entityType(), -4);
    EXPECT_TRUE(near(static_cast<KvGeImpPosition3d*>(centre)->point(), circle.center()));
    delete centre;

    KvGeImpEntity3d* inner = circle.offset(0.25, n, &starts, &ends, 0, kvGeGlobalTol);
    ASSERT_NE(inner, nullptr);
    const auto* innerArc = static_cast<Arc*>(inner);
    EXPECT_EQ(innerArc->entityType(), -10);
    EXPECT_EQ(innerArc->majorRadius(), 0.75);
    // An offset that stops short of the centre reports no range; only the one that passes through
    // it, below, does.
    EXPECT_EQ(starts.length(), 0);
    EXPECT_EQ(innerArc->exactOffsetBase(), &circle);
    // The offset point lies at the distance along normal x tangent.
    KvGeVector3dArray d;
    const KvGePoint3d p = circle.evaluate(1.0, 1, d);
    // Points are compared at the same parameter, so the offset must keep the circle's
    // parametrisation as well as its shape.
    EXPECT_TRUE(near(innerArc->evalPoint(1.0), p + 0.25 * n.crossProduct(d[0]).normal()));
    delete inner;

    KvGeImpEntity3d* through = circle.offset(3.0, n, &starts, &ends, 0, kvGeGlobalTol);
    ASSERT_NE(through, nullptr);
    const auto* throughArc = static_cast<Arc*>(through);
    // The radius 1 - 3 = -2 is stored as 2 with the major axis turned round, which puts each
    // offset point on the far side of the centre. The whole range 0.5 to 2.0 is reported as
    // turned.
    EXPECT_EQ(throughArc->majorRadius(), 2.0);
    EXPECT_TRUE(near(throughArc->majorAxis(), KvGeVector3d(-1, 0, 0)));
    ASSERT_EQ(starts.length(), 1);
    EXPECT_EQ(starts[0], 0.5);
    EXPECT_EQ(ends[0], 2.0);
    delete through;

    // Seen from the other side the same distance moves outward.
    KvGeImpEntity3d* outer = circle.offset(1.0, -n, nullptr, nullptr, 0, kvGeGlobalTol);
    ASSERT_NE(outer, nullptr);
    // With the normal reversed the distance is added, so the radius is 1 + 1 = 2. Both range
    // outputs may be null.
    EXPECT_EQ(static_cast<Arc*>(outer)->majorRadius(), 2.0);
    delete outer;
}

// ------------------------------------------------------------ area, closed

TEST(ArcArea, SegmentsBetweenArcAndChord) {
    const Arc ellipse = planar(2, 1, 0, kTwoPi);
    double area = 0.0;
    EXPECT_TRUE(ellipse.area(0, kTwoPi, area, kvGeGlobalTol));
    // The full ellipse has pi * 2 * 1. The half from 0 to pi has its chord through the centre, so
    // it encloses half of that, and swapping the ends turns the sign.
    EXPECT_NEAR(area, 2 * kPi, 1e-12);
    EXPECT_TRUE(ellipse.area(0, kPi, area, kvGeGlobalTol));
    EXPECT_NEAR(area, kPi, 1e-12);
    EXPECT_TRUE(ellipse.area(kPi, 0, area, kvGeGlobalTol));
    EXPECT_NEAR(area, -kPi, 1e-12);
    // The parameter 7 lies past the arc's end at 6.283, and the call reports failure.
    EXPECT_FALSE(ellipse.area(0, 7, area, kvGeGlobalTol));
}

TEST(ArcClosed, NeedsMoreThanThreeQuartersAndMeetingEnds) {
    EXPECT_TRUE(planar(1, 1, 0, kTwoPi).isClosed(kvGeGlobalTol));
    EXPECT_FALSE(planar(1, 1, 0, 1.5 * kPi).isClosed(kvGeGlobalTol));
    // The sweep of 6 is well past three quarters of a turn, 4.712, but the ends are still 2
    // sin(0.1416) = 0.28 apart, so the second condition fails.
    EXPECT_FALSE(planar(1, 1, 0, 6).isClosed(kvGeGlobalTol));
}

// --------------------------------------------------------------- degeneracy

TEST(ArcDegenerate, KindsAndEntities) {
    int kind = 0;
    EXPECT_FALSE(planar(1, 1, 0, 1).isDegenerateKind(kind, kvGeGlobalTol));
    // Both radii gone, or ends together over a short span: a point.
    Arc dot = planar(0, 0, 0, 1, KvGePoint3d(1, 2, 3));
    EXPECT_TRUE(dot.isDegenerateKind(kind, kvGeGlobalTol));
    EXPECT_EQ(kind, 5);
    // The ends are about 0.001 * 1e-8 = 1e-11 apart, below the 1e-10 passed next, although neither
    // radius vanishes.
    Arc tiny = planar(0.001, 0.001, 0.0, 1e-8);
    EXPECT_TRUE(tiny.isDegenerateKind(kind, KvGeTol(1e-10, 1e-12)));
    EXPECT_EQ(kind, 5);
    KvGeImpEntity3d* entity = nullptr;
    EXPECT_TRUE(tiny.isDegenerateEntity(entity, kvGeGlobalTol));
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(near(static_cast<KvGeImpPosition3d*>(entity)->point(), tiny.startPoint()));
    delete entity;

    // One radius gone: the segment the arc sweeps over its surviving axis.
    struct Case {
        double R, r, s, e, lo, hi;
    };
    // Ends alone do not settle the segment. From -1 to 4 the arc passes 0 and pi, so 2 cos t
    // covers -2 to 2; from 0.5 to 4 it passes pi / 2, so 3 sin t peaks at 3 and bottoms at the
    // end.
    const Case cases[] = {
        {2, 0, 0.3, 2.0, 2 * std::cos(2.0), 2 * std::cos(0.3)},
        {2, 0, -1.0, 4.0, -2, 2},
        {0, 3, 0.0, 1.0, 0, 3 * std::sin(1.0)},
        {0, 3, 0.5, 4.0, 3 * std::sin(4.0), 3},
    };
    for (const Case& c : cases) {
        Arc flat = planar(c.R, c.r, c.s, c.e);
        flat.attach2d(nullptr, 16);
        EXPECT_TRUE(flat.isDegenerateKind(kind, kvGeGlobalTol));
        EXPECT_EQ(kind, 22);
        entity = nullptr;
        ASSERT_TRUE(flat.isDegenerateEntity(entity, kvGeGlobalTol));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->entityType(), -22);
        const auto* segment = static_cast<KvGeImpLinearEnt3d*>(entity);
        const KvGeVector3d axis = c.R == 0 ? KvGeVector3d(0, 1, 0) : KvGeVector3d(1, 0, 0);
        // The segment runs from the low to the high coordinate even if the arc runs the other way,
        // as the first case does.
        EXPECT_TRUE(near(segment->startPoint(), KvGePoint3d() + c.lo * axis, 1e-12));
        EXPECT_TRUE(near(segment->endPoint(), KvGePoint3d() + c.hi * axis, 1e-12));
        delete entity;
    }
    // Not degenerate: the output is left as it was.
    KvGeImpEntity3d* untouched = reinterpret_cast<KvGeImpEntity3d*>(&kind);
    // The address of kind is only a recognisable value here; it is compared and never
    // dereferenced.
    EXPECT_FALSE(planar(1, 1, 0, 1).isDegenerateEntity(untouched, kvGeGlobalTol));
    EXPECT_EQ(untouched, reinterpret_cast<KvGeImpEntity3d*>(&kind));
}

// ---------------------------------------------------------------- sampling

TEST(ArcSamples, RotationGivesPointsOnTheArcWithTheirDerivatives) {
    const Arc arc = kvtest::placedArc(kvtest::kArcCases[3]);
    KvGeImpPointOnCurve3d unused;
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    KvGeVector3dArray d1, d2;
    arc.samplePoints(-1.0, 1.7, 0.01, unused, points, params, &d1, &d2);
    ASSERT_GT(points.length(), 2);
    // The first parameter must be exact, while the last may carry the rounding of the steps.
    EXPECT_EQ(params[0], -1.0);
    EXPECT_NEAR(params[params.length() - 1], 1.7, 1e-12);
    KvGeVector3dArray d;
    for (int i = 0; i < points.length(); ++i) {
        // Every sample is compared with a direct evaluation at its own parameter, so an error that
        // builds up from sample to sample would show towards the end.
        const KvGePoint3d p = arc.evaluate(params[i], 2, d);
        EXPECT_TRUE(near(points[i], p, 1e-11));
        EXPECT_TRUE(near(d1[i], d[0], 1e-11));
        EXPECT_TRUE(near(d2[i], d[1], 1e-11));
    }
    // Neighbouring chords depart from the circle of radius R by at most eps.
    const double step = params[1] - params[0];
    // A chord over an angle step departs from its circle by R (1 - cos(step / 2)). With R = 3 and
    // 0.01 allowed, the step is at most 0.1633, so the 2.7 radians need at least 17 steps.
    EXPECT_LE(3.0 * (1 - std::cos(step / 2)), 0.01 + 1e-12);
}

TEST(ArcSamples, CountsFollowTheChordRule) {
    const Arc quarter = planar(1, 1, 0, kPi / 2);
    KvGeImpPointOnCurve3d unused;
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    struct Case {
        double from, to, eps;
        int count;
    };
    // At radius 1 a departure of 0.5 allows a step of 2 acos(0.5) = 2.094. A quarter turn of 1.571
    // fits in one, which leaves just its two ends.
    const Case cases[] = {
        {0, kPi / 2, 0.5, 2}, {0, kPi / 2, -1, 2}, {3, 0, 0.5, 1501}, {1, 0, 0.5, 2},
        {0, kPi / 2, 0.0, 1501},  // no departure allowed: the cap, not a division by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.eps);
        quarter.samplePoints(c.from, c.to, c.eps, unused, points, params, nullptr, nullptr);
        EXPECT_EQ(points.length(), c.count);
        EXPECT_EQ(params.length(), c.count);
        // A range given downwards is sampled downwards, so callers must not count on rising
        // parameters.
        if (c.from > c.to) {
            EXPECT_LT(params[1], params[0]);
        }
    }
    // A flat arc with no major axis samples nothing.
    points.setLogicalLength(3);
    // The array was set to 3 beforehand, so an unchanged length shows that the call returns before
    // touching its outputs.
    planar(0, 1, 0, 1).samplePoints(0, 1, 0.1, unused, points, params, nullptr, nullptr);
    EXPECT_EQ(points.length(), 3);
}

// ------------------------------------------------------------- tangent line

TEST(ArcTangentLine, TouchesTheLevelEllipseThroughThePoint) {
    for (const kvtest::ArcCase& c : kvtest::kArcCases) {
        SCOPED_TRACE(c.name);
        const Arc arc = kvtest::placedArc(c);
        KvGeImpLinearEnt3d line;
        for (double t : {0.3, 1.9, 4.0}) {
            const KvGePoint3d p = arc.evalPoint(t);
            ASSERT_TRUE(arc.tangentLine(p, line, kvGeGlobalTol));
            KvGeVector3dArray d;
            arc.evaluate(t, 1, d);
            // Only parallelism is asked for, because the line may run against the derivative, as
            // the circle below shows.
            EXPECT_TRUE(line.directionVector().isParallelTo(d[0]));
            EXPECT_TRUE(near(line.pointOnLine(), p));
            EXPECT_FALSE(line.interval().isBoundedBelow() || line.interval().isBoundedAbove());
        }
        // The point must lie in the arc's plane: neither one above the centre nor one lifted 0.1
        // off the curve itself has a tangent line.
        EXPECT_FALSE(arc.tangentLine(arc.center() + 2.0 * arc.normal(), line, kvGeGlobalTol));
        EXPECT_FALSE(arc.tangentLine(arc.evalPoint(1.0) + 0.1 * arc.normal(), line,
                                     kvGeGlobalTol));
    }
    // For a circle the direction is R times the radius turned a quarter.
    const Arc circle = planar(2, 2, 0, kTwoPi);
    KvGeImpLinearEnt3d line;
    // The point is off the circle of radius 2, so the tangent belongs to the concentric circle
    // through it. Its radius vector (3, 0) turned clockwise is (0, -3), and times 2 that gives (0,
    // -6), which is not a unit vector.
    ASSERT_TRUE(circle.tangentLine(KvGePoint3d(3, 0, 0), line, kvGeGlobalTol));
    EXPECT_TRUE(near(line.directionVector(), KvGeVector3d(0, -6, 0)));
}

}  // namespace
