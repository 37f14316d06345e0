// Closest points of linear entities: to points, to other linear entities
// (both algorithm versions) and to other curves, and seen along a direction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Line = KvGeImpLinearEnt3d;
using kvtest::RandomValues;

using kvtest::near;

// The entity with the given bounded sides over [lower, upper].
Line entity(const KvGePoint3d& origin, const KvGeVector3d& direction, bool below, bool above,
            double lower = 0.0, double upper = 1.0) {
    Line line(origin, direction, below, above);
    KvGeImpInterval range(1e-12);
    if (below) range.setLower(lower);
    if (above) range.setUpper(upper);
    line.setInterval(range, false);
    return line;
}

// The two algorithm versions: below 3.5 the plane cuts, from 3.5 the normal
// equations.
const KvGeLibVersion kVersions[] = {KvGeLibVersion::kVersion3_2, KvGeLibVersion::kVersion3_5};

// Written here from the definition, not taken from the class under test.
double clampedParam(const Line& line, const KvGePoint3d& p) {
    const KvGeVector3d& d = line.directionVector();
    double t = (p - line.pointOnLine()).dotProduct(d) / d.dotProduct(d);
    const KvGeImpInterval& range = line.interval();
    if (range.isBoundedBelow()) t = std::max(t, range.lowerBound());
    if (range.isBoundedAbove()) t = std::min(t, range.upperBound());
    return t;
}
double distanceTo(const Line& line, const KvGePoint3d& p) {
    return line.evalPoint(clampedParam(line, p)).distanceTo(p);
}

// The least distance between the entities, by sampling one of them (a
// bounded one) and refining around the best sample. The distance of a point
// moving along a line to a convex set is convex, so the refinement finds the
// minimum once the samples bracket it.
double bruteForceDistance(const Line& a, const Line& b) {
    const bool bUnbounded = !b.interval().isBoundedBelow() && !b.interval().isBoundedAbove();
    const Line& sampled = a.interval().isBounded() || bUnbounded ? a : b;
    const Line& other = &sampled == &a ? b : a;
    const KvGeImpInterval& range = sampled.interval();
    const double lo = range.isBoundedBelow() ? range.lowerBound() : range.upperBound() - 1e4;
    const double hi = range.isBoundedAbove() ? range.upperBound() : range.lowerBound() + 1e4;
    const auto f = [&](double s) { return distanceTo(other, sampled.evalPoint(s)); };
    constexpr int kSamples = 4000;
    const double step = (hi - lo) / kSamples;
    int best = 0;
    for (int i = 1; i <= kSamples; ++i)
        if (f(lo + i * step) < f(lo + best * step)) best = i;
    double left = std::max(lo, lo + (best - 1) * step);
    double right = std::min(hi, lo + (best + 1) * step);
    for (int k = 0; k < 200; ++k) {
        const double m1 = left + (right - left) / 3.0;
        const double m2 = right - (right - left) / 3.0;
        if (f(m1) < f(m2))
            right = m2;
        else
            left = m1;
    }
    return std::min(f(lo + best * step), f((left + right) / 2.0));
}

bool liesOn(const Line& line, const KvGePoint3d& p, double tol = 1e-9) {
    return distanceTo(line, p) <= tol;
}

// ---------------------------------------------------------- to a point

TEST(LinearClosestToPoint, ClampedToTheIntervalAndBoundToTheEntity) {
    const Line segment = entity({0, 0, 0}, {2, 0, 0}, true, true, 0.5, 2.0);
    struct Case {
        KvGePoint3d point;
        double t;
        bool foot;
    } const cases[] = {
        {{3, 5, 0}, 1.5, true},    // inside: a true foot
        {{-4, 1, 1}, 0.5, false},  // beyond the start
        {{1, 0, 7}, 0.5, true},    // on the perpendicular at the start
        {{9, -1, 0}, 2.0, false},  // beyond the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        KvGePoint3d x;
        EXPECT_EQ(segment.closestParamTo(c.point, x), c.t);
        EXPECT_TRUE(near(segment.closestPointTo(c.point, kvGeGlobalTol), x));

        KvGeImpPointOnCurve3d onSegment;
        segment.closestPointOnCurve(c.point, onSegment, kvGeGlobalTol);
        EXPECT_EQ(onSegment.curve(), &segment);
        EXPECT_EQ(onSegment.parameter(), c.t);
        EXPECT_TRUE(near(onSegment.point(), x));

        // The foot leaves the binding the caller made and keeps a refused
        // point on a curve as it was.
        const Line elsewhere;
        KvGeImpPointOnCurve3d foot(&elsewhere, 42.0);
        EXPECT_EQ(segment.footOfPerpendicular(c.point, foot, kvGeGlobalTol), c.foot);
        EXPECT_EQ(foot.curve(), &elsewhere);
        EXPECT_EQ(foot.parameter(), c.foot ? c.t : 42.0);
    }
}

TEST(LinearClosestToPoint, DegenerateEntityAnswersItsOrigin) {
    const Line point({1, 2, 3}, KvGeVector3d::kZero, true, true);
    KvGePoint3d x;
    EXPECT_EQ(point.closestParamTo({5, 5, 5}, x), 0.0);
    EXPECT_EQ(x, KvGePoint3d(1, 2, 3));
}

// ------------------------------------------------- to another linear entity

TEST(LinearClosestPair, UnboundedResidualIsPerpendicularToBoth) {
    for (const KvGeLibVersion& version : kVersions) {
        const KvGeLibSetAlgorithmVersion use(version);
        RandomValues rnd(41);
        for (int trial = 0; trial < 200; ++trial) {
            const Line a(rnd.point(), rnd.direction(), false, false);
            const Line b(rnd.point(), rnd.direction(), false, false);
            if (a.isParallelTo(b, KvGeTol(1e-10, 1e-3))) continue;
            KvGePoint3d x, y;
            EXPECT_TRUE(near(a.closestPointsToLinear(x, b, y, kvGeGlobalTol), x));
            const KvGeVector3d residual = y - x;
            EXPECT_NEAR(residual.dotProduct(a.direction()), 0.0, 1e-9);
            EXPECT_NEAR(residual.dotProduct(b.direction()), 0.0, 1e-9);
            EXPECT_TRUE(liesOn(a, x));
            EXPECT_TRUE(liesOn(b, y));
        }
    }
}

TEST(LinearClosestPair, BoundedPairsMatchBruteForce) {
    for (const KvGeLibVersion& version : kVersions) {
        const KvGeLibSetAlgorithmVersion use(version);
        RandomValues rnd(43);
        for (int trial = 0; trial < 300; ++trial) {
            SCOPED_TRACE(trial);
            // Kinds by bounded sides: segment, ray from below, ray from above,
            // line; never two lines.
            const int kindA = trial % 3;
            const int kindB = (trial / 3) % 4;
            const auto make = [&](int kind) {
                const double lower = rnd.uniform(-2.0, 1.0);
                const double upper = lower + rnd.uniform(0.1, 3.0);
                return entity(rnd.point(5.0), rnd.direction(), kind == 0 || kind == 1,
                              kind == 0 || kind == 2, lower, upper);
            };
            const Line a = make(kindA);
            const Line b = make(kindB);
            KvGePoint3d x, y;
            a.closestPointsToLinear(x, b, y, kvGeGlobalTol);
            EXPECT_TRUE(liesOn(a, x));
            EXPECT_TRUE(liesOn(b, y));
            EXPECT_NEAR(x.distanceTo(y), bruteForceDistance(a, b), 1e-9);
        }
    }
}

TEST(LinearClosestPair, BothVersionsAgreeWhereThePerpendicularLiesInside) {
    const Line a(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), true, true);
    const Line b(KvGePoint3d(1, -2, 3), KvGePoint3d(1, 2, 3), true, true);
    for (const KvGeLibVersion& version : kVersions) {
        const KvGeLibSetAlgorithmVersion use(version);
        KvGePoint3d x, y;
        a.closestPointsToLinear(x, b, y, kvGeGlobalTol);
        EXPECT_TRUE(near(x, {1, 0, 0}, 1e-12));
        EXPECT_TRUE(near(y, {1, 0, 3}, 1e-12));
    }
}

TEST(LinearClosestPair, EndsDecideWhenThePerpendicularFallsOutside) {
    for (const KvGeLibVersion& version : kVersions) {
        const KvGeLibSetAlgorithmVersion use(version);
        // The perpendicular's foot on b lies beyond b's end at (1, 2, 3).
        const Line a(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), true, true);
        const Line b(KvGePoint3d(1, 5, 3), KvGePoint3d(1, 2, 3), true, true);
        KvGePoint3d x, y;
        a.closestPointsToLinear(x, b, y, kvGeGlobalTol);
        EXPECT_TRUE(near(x, {1, 0, 0}));
        EXPECT_TRUE(near(y, {1, 2, 3}));

        // Parallel segments: the first end in the order of the candidates,
        // a's start, with its closest point on b.
        const Line c(KvGePoint3d(1, 1, 0), KvGePoint3d(3, 1, 0), true, true);
        c.closestPointsToLinear(x, a, y, kvGeGlobalTol);
        EXPECT_TRUE(near(x, {1, 1, 0}));
        EXPECT_TRUE(near(y, {1, 0, 0}));

        // Parallel unbounded lines: this origin and its closest point.
        const Line d(KvGePoint3d(5, 3, 0), KvGeVector3d(-2, 0, 0), false, false);
        const Line e(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), false, false);
        d.closestPointsToLinear(x, e, y, kvGeGlobalTol);
        EXPECT_EQ(x, KvGePoint3d(5, 3, 0));
        EXPECT_TRUE(near(y, {5, 0, 0}));
    }
}

TEST(LinearClosestPair, PointsOnCurvesCarryTheirParameters) {
    const Line a(KvGePoint3d(0, 0, 0), KvGeVector3d(4, 0, 0), true, true);
    const Line b(KvGePoint3d(1, -2, 3), KvGeVector3d(0, 4, 0), true, true);
    KvGeImpPointOnCurve3d onA, onB;
    a.closestPointsToCurve(b, onA, onB, kvGeGlobalTol);
    EXPECT_EQ(onA.curve(), &a);
    EXPECT_EQ(onB.curve(), &b);
    EXPECT_NEAR(onA.parameter(), 0.25, 1e-15);
    EXPECT_NEAR(onB.parameter(), 0.5, 1e-15);
    EXPECT_TRUE(near(onB.point(), {1, 0, 3}));

    KvGePoint3d onOther;
    EXPECT_TRUE(near(a.closestPointToCurve(b, onOther, kvGeGlobalTol), {1, 0, 0}));
    EXPECT_TRUE(near(onOther, {1, 0, 3}));
    EXPECT_NEAR(a.distanceToCurve(b, kvGeGlobalTol), 3.0, 1e-12);
}

// A curve that answers closest-point questions with fixed points, so that
// the exchange of roles shows.
class FixedAnswerCurve : public kvtest::TestHelix {
public:
    FixedAnswerCurve() : TestHelix(1.0, 0.0, KvGeImpInterval(0.0, 1.0)) {}
    static constexpr KvGePoint3d kOnSelf{7, 7, 7};
    static constexpr KvGePoint3d kOnOther{1, 0, 0};

    KvGePoint3d closestPointToCurve(const KvGeImpCurve3d&, KvGePoint3d& pointOnOther,
                                    const KvGeTol&) const override {
        pointOnOther = kOnOther;
        return kOnSelf;
    }
    void closestPointsToCurve(const KvGeImpCurve3d& curve, KvGeImpPointOnCurve3d& onThis,
                              KvGeImpPointOnCurve3d& onOther, const KvGeTol&) const override {
        onThis.setCurve(this);
        onThis.setParameter(0.125);
        onOther.setCurve(&curve);
        onOther.setParameter(0.25);
    }
};

TEST(LinearClosestPair, OtherCurvesAnswerWithTheRolesExchanged) {
    const Line line(KvGePoint3d(0, 0, 0), KvGeVector3d(4, 0, 0), true, true);
    const FixedAnswerCurve other;
    KvGePoint3d onOther;
    EXPECT_EQ(line.closestPointToCurve(other, onOther, kvGeGlobalTol), FixedAnswerCurve::kOnOther);
    EXPECT_EQ(onOther, FixedAnswerCurve::kOnSelf);

    KvGeImpPointOnCurve3d onLine, onCurve;
    line.closestPointsToCurve(other, onLine, onCurve, kvGeGlobalTol);
    EXPECT_EQ(onLine.curve(), &line);
    EXPECT_EQ(onLine.parameter(), 0.25);
    EXPECT_EQ(onCurve.curve(), &other);
    EXPECT_EQ(onCurve.parameter(), 0.125);
}

// ------------------------------------------------------ along a direction

TEST(LinearClosestAlongDirection, NearestToTheSightLine) {
    const Line segment(KvGePoint3d(0, 0, 0), KvGeVector3d(4, 0, 0), true, true);
    KvGeImpPointOnCurve3d onSegment;
    // The sight line through (1, 5, 2) along z passes (1, 0, 0) at distance 5.
    segment.projClosestPointOnCurve({1, 5, 2}, {0, 0, 1}, onSegment, kvGeGlobalTol);
    EXPECT_EQ(onSegment.curve(), &segment);
    EXPECT_TRUE(near(onSegment.point(), {1, 0, 0}));
    // A sight line beside the end passes nearest to the end.
    segment.projClosestPointOnCurve({9, 5, 2}, {0, 1, 0}, onSegment, kvGeGlobalTol);
    EXPECT_TRUE(near(onSegment.point(), {4, 0, 0}));
    // Along no direction, the plain closest point, not the nearer end.
    segment.projClosestPointOnCurve({2, 3, 0}, KvGeVector3d::kZero, onSegment, kvGeGlobalTol);
    EXPECT_TRUE(near(onSegment.point(), {2, 0, 0}));
}

}  // namespace
