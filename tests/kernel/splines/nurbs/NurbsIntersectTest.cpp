// Intersections and self-intersections of NURBS curves, checked against
// crossings of fine polylines of the two curves worked out here.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "tests/kernel/splines/DerivedTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using namespace kvtest;

const KvGeVector3d kUp(0, 0, 1);

// The way the curve runs through t: a chord across it, which still has a
// direction at a corner or where the curve stands still.
KvGeVector3d headingAt(const KvGeImpCurve3d& curve, double t) {
    const KvGeImpInterval range = intervalOf(curve);
    const double h = 1e-4 * (range.upperBound() - range.lowerBound());
    const double a = std::fmax(t - h, range.lowerBound());
    const double b = std::fmin(t + h, range.upperBound());
    return curve.evalPoint(b) - curve.evalPoint(a);
}

// Where the fine polylines of two planar curves (z = 0) cross, one point
// per crossing: segments are taken half-open so that a crossing through a
// shared vertex counts once.
std::vector<KvGePoint3d> polylineCrossings(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b) {
    const int n = 3000;
    const auto polyline = [n](const KvGeImpCurve3d& c) {
        const KvGeImpInterval range = intervalOf(c);
        std::vector<KvGePoint3d> points;
        for (int i = 0; i <= n; ++i)
            points.push_back(c.evalPoint(range.lowerBound() +
                                         (range.upperBound() - range.lowerBound()) * i / n));
        return points;
    };
    const std::vector<KvGePoint3d> pa = polyline(a), pb = polyline(b);
    std::vector<KvGePoint3d> crossings;
    for (int i = 0; i < n; ++i) {
        const KvGeVector3d r = pa[i + 1] - pa[i];
        for (int j = 0; j < n; ++j) {
            const KvGeVector3d s = pb[j + 1] - pb[j];
            const double den = r.x * s.y - r.y * s.x;
            if (den == 0.0) continue;
            const KvGeVector3d q = pb[j] - pa[i];
            const double u = (q.x * s.y - q.y * s.x) / den;
            const double v = (q.x * r.y - q.y * r.x) / den;
            const bool inA = u >= 0.0 && (u < 1.0 || (i == n - 1 && u <= 1.0));
            const bool inB = v >= 0.0 && (v < 1.0 || (j == n - 1 && v <= 1.0));
            if (!inA || !inB) continue;
            const KvGePoint3d p = pa[i] + u * r;
            bool known = false;
            for (const KvGePoint3d& c : crossings) known = known || c.distanceTo(p) < 1e-6;
            if (!known) crossings.push_back(p);
        }
    }
    return crossings;
}

// Every crossing of the polylines once, at parameters whose points on both
// curves are the recorded point, coded as the other curve comes across.
void expectCrossings(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b,
                     const KvGeIntersectionRecord& record, int expected) {
    const std::vector<KvGePoint3d> crossings = polylineCrossings(a, b);
    ASSERT_EQ(static_cast<int>(crossings.size()), expected) << "the fixture's own crossings";
    ASSERT_EQ(record.numPoints(), expected);
    EXPECT_EQ(record.numOverlaps(), 0);
    for (int i = 0; i < record.numPoints(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        const KvGePoint3d p = record.point(i);
        double u = 0.0, w = 0.0;
        int codeA = 0, codeB = 0;
        record.parameters(i, u, w);
        record.codes(i, codeA, codeB);
        EXPECT_TRUE(near(a.evalPoint(u), p, 1e-9));
        EXPECT_TRUE(near(b.evalPoint(w), p, 1e-9));
        // Polyline crossings are off by the chords' sag at most.
        double nearest = INFINITY;
        for (const KvGePoint3d& c : crossings) nearest = std::fmin(nearest, c.distanceTo(p));
        EXPECT_LT(nearest, 1e-4);
        for (int k = 0; k < i; ++k) EXPECT_GT(record.point(k).distanceTo(p), 1e-6);
        // b runs to the left of a where it leaves a: it came from a's right.
        const double turn = headingAt(a, u).crossProduct(headingAt(b, w)).dotProduct(kUp);
        ASSERT_NE(turn, 0.0);
        const int fromRight = KvGeIntersectionCode::kCrossingFromRight;
        const int fromLeft = KvGeIntersectionCode::kCrossingFromLeft;
        EXPECT_EQ(codeA, turn > 0.0 ? fromRight : fromLeft);
        EXPECT_EQ(codeB, turn > 0.0 ? fromLeft : fromRight);
    }
}

// A quadratic with a corner at its double knot 2, where it passes through
// (4, 0).
std::unique_ptr<KvGeImpNurbCurve3d> cornered() {
    return std::make_unique<KvGeImpNurbCurve3d>(
        2, knotsOf({0, 0, 0, 1, 2, 2, 3, 3, 3}),
        pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}, {7, 3, 0}}), false);
}

// Two cubic arches meeting at a cusp at (4, 3): a triple knot whose control
// point is repeated on both sides, so that the curve stands still there.
std::unique_ptr<KvGeImpNurbCurve3d> cusped() {
    return std::make_unique<KvGeImpNurbCurve3d>(
        3, knotsOf({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}),
        pointsOf({{0, -1, 0},
                  {1, 2, 0},
                  {4, 3, 0},
                  {4, 3, 0},
                  {4, 3, 0},
                  {7, 2, 0},
                  {8, 0, 0}}),
        false);
}

// A smooth cubic over [0, 5] swinging up and down across y = 1.
std::unique_ptr<KvGeImpNurbCurve3d> smooth() {
    return std::make_unique<KvGeImpNurbCurve3d>(
        3, knotsOf({0, 0, 0, 0, 1, 2.5, 5, 5, 5, 5}),
        pointsOf({{-1, 3, 0}, {1, -2, 0}, {3, 3, 0}, {5, -1, 0}, {6, 3, 0}, {8, 0, 0}}), false);
}

struct CrossingCase {
    std::string name;
    std::function<std::unique_ptr<KvGeImpNurbCurve3d>()> nurbs;
    std::function<std::unique_ptr<KvGeImpCurve3d>()> other;
    int crossings;
};

std::unique_ptr<KvGeImpCurve3d> segment(const KvGePoint3d& a, const KvGePoint3d& b) {
    return std::make_unique<KvGeImpLinearEnt3d>(a, b, true, true);
}

TEST(NurbsIntersect, EachCrossingOnceOnBothCurvesWithItsCodesEitherWayRound) {
    const std::vector<CrossingCase> cases = {
        {"smooth cubic across a segment", smooth,
         [] { return segment({-2, 1, 0}, {9, 1, 0}); }, 5},
        {"corner across a segment", cornered, [] { return segment({-1, 1, 0}, {8, 1, 0}); }, 3},
        // Through the corner itself, which both pieces beside it reach.
        {"corner across a segment through it", cornered,
         [] { return segment({4, -1, 0}, {4, 1.5, 0}); }, 1},
        {"cusp across a segment below it", cusped,
         [] { return segment({-1, 2.5, 0}, {9, 2.5, 0}); }, 2},
        {"cusp across a segment through its tip", cusped,
         [] { return segment({4, 2, 0}, {4, 4, 0}); }, 1},
        {"cusp across a segment just below its tip", cusped,
         [] { return segment({-1, 2.99, 0}, {9, 2.99, 0}); }, 2},
        {"corner across an arc", cornered,
         [] {
             // Open at the bottom, below the corner.
             return std::make_unique<KvGeImpEllipArc3d>(KvGePoint3d(4, 1, 0),
                                                        KvGeVector3d(0, -1, 0),
                                                        KvGeVector3d(1, 0, 0), 1.5, 1.5, 0.4, 5.9);
         },
         2},
        {"cusp across a polyline", cusped,
         [] {
             return std::make_unique<KvGeImpPolyline3d>(
                 pointsOf({{0.5, 3, 0}, {2, 0.5, 0}, {3.5, 3.5, 0}, {5, 1, 0}, {7.5, 3, 0}}));
         },
         4},
        {"corner across a smooth cubic", cornered, [] { return smooth(); }, 3},
        {"corner across a cusp", cornered, [] { return cusped(); }, 2},
    };
    const KvGeTol tol;
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto nurbs = c.nurbs();
        const auto other = c.other();
        KvGeIntersectionRecord record;
        EXPECT_TRUE(nurbs->intersectWith(*other, kUp, record, tol));
        EXPECT_FALSE(record.isSwapped());
        {
            SCOPED_TRACE("NURBS first");
            expectCrossings(*nurbs, *other, record, c.crossings);
        }
        KvGeIntersectionRecord swapped;
        EXPECT_TRUE(other->intersectWith(*nurbs, kUp, swapped, tol));
        SCOPED_TRACE("NURBS second");
        expectCrossings(*other, *nurbs, swapped, c.crossings);
    }
}

TEST(NurbsIntersect, ASmoothCurveIsSearchedWhole) {
    // No breaks: the curve base's answer, point for point.
    const auto nurbs = smooth();
    const auto line = segment({-2, 1, 0}, {9, 1, 0});
    KvGeIntersectionRecord mine, base;
    const KvGeTol tol;
    EXPECT_TRUE(nurbs->intersectWith(*line, kUp, mine, tol));
    EXPECT_TRUE(nurbs->KvGeImpCurve3d::intersectWith(*line, kUp, base, tol));
    ASSERT_EQ(mine.numPoints(), base.numPoints());
    for (int i = 0; i < mine.numPoints(); ++i) {
        double u1, w1, u2, w2;
        mine.parameters(i, u1, w1);
        base.parameters(i, u2, w2);
        EXPECT_EQ(u1, u2);
        EXPECT_EQ(w1, w2);
    }
}

TEST(NurbsIntersect, AFailedAllocationLosesCrossingsButNothingElse) {
    const auto nurbs = cornered();
    const auto line = segment({-1, 1, 0}, {8, 1, 0});
    int partial = 0;
    for (long allowed = 0; allowed < 2000; allowed += 7) {
        KvGeIntersectionRecord record;
        {
            FailAllocations failing(allowed);
            nurbs->intersectWith(*line, kUp, record, KvGeTol());
        }
        // What was found is still right.
        for (int i = 0; i < record.numPoints(); ++i) {
            double u = 0.0, w = 0.0;
            record.parameters(i, u, w);
            EXPECT_TRUE(near(nurbs->evalPoint(u), record.point(i), 1e-9));
            EXPECT_TRUE(near(line->evalPoint(w), record.point(i), 1e-9));
        }
        if (record.numPoints() < 3) ++partial;
    }
    EXPECT_GT(partial, 0);
}

TEST(NurbsIntersect, ALoopCrossesItselfOnce) {
    // A cubic Bezier loop whose ends cross over: symmetric about x = 1/2, so
    // it meets itself there, at t and 1 - t with x(t) = 1/2.
    const auto x = [](double t) {
        const double s = 1.0 - t;
        return 3 * s * s * t * 2.0 - 3 * s * t * t * 1.0 + t * t * t;
    };
    double lo = 0.0, hi = 0.45;
    ASSERT_GT(x(hi), 0.5);
    for (int i = 0; i < 200; ++i) ((x((lo + hi) / 2) < 0.5) ? lo : hi) = (lo + hi) / 2;
    const double t = (lo + hi) / 2;
    const KvGePoint3d crossing(0.5, 3 * (1 - t) * t, 0);

    // The loop alone over [0, 1], and after a straight lead-in over [0, 1]
    // that meets it at a corner.
    const KvGeImpNurbCurve3d alone(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}),
                                   pointsOf({{0, 0, 0}, {2, 1, 0}, {-1, 1, 0}, {1, 0, 0}}), false);
    const KvGeImpNurbCurve3d led(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}),
                                 pointsOf({{-1.5, 0.75, 0},
                                           {-1, 0.5, 0},
                                           {-0.5, 0.25, 0},
                                           {0, 0, 0},
                                           {2, 1, 0},
                                           {-1, 1, 0},
                                           {1, 0, 0}}),
                                 false);
    KvGeDoubleArray params;
    ASSERT_TRUE(led.findG1Breaks(params, KvGeTol()));
    for (const KvGeImpNurbCurve3d* curve : {&alone, &led}) {
        SCOPED_TRACE(curve == &alone ? "alone" : "led in");
        const double shift = curve == &alone ? 0.0 : 1.0;
        KvGeIntersectionRecord record;
        EXPECT_TRUE(curve->selfIntersections(record, kUp, 0.0, KvGeTol()));
        ASSERT_EQ(record.numPoints(), 1);
        double u = 0.0, w = 0.0;
        record.parameters(0, u, w);
        EXPECT_NEAR(u, t + shift, 1e-8);
        EXPECT_NEAR(w, 1.0 - t + shift, 1e-8);
        EXPECT_TRUE(near(record.point(0), crossing, 1e-9));
    }
}

}  // namespace
