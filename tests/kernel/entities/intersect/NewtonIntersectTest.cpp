/*
 * Checks searches for a parameter pair at which two curves, or a curve and a segment, agree within
 * a tolerance. Fixtures whose answers are known in closed form or from a brute-force scan are
 * wrapped in evaluators; a request points to these and adds ranges, dimension and tolerance. The
 * search reads its start from the vector t and leaves its end there, on failure too, so t must be
 * set again before each search. Results are judged by evaluating the curves at t. Later tests
 * cover pieces that do not meet, the distance gradient, the single Newton step, undefined points
 * and failing storage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/intersect/KvGeNewtonIntersect.h"
#include "kernel/entities/points/KvGePointOnCurvePair.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/NmVector.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestHelix;

// Compared with coordinate differences. Parameters are checked against looser or tighter limits,
// depending on how the gap grows around the solution.
constexpr double kTol = 1e-10;
const double kHalfPi = std::acos(0.0);

// Entry 0 is the parameter on the first curve. Entry 1 is the parameter on the second curve or,
// against a segment, the fraction of the way from its start to its end.
NmVector params(double u, double w) {
    NmVector t(2);
    t[0] = u;
    t[1] = w;
    return t;
}

// Keeps the first d coordinates. The size of the result matters: the segment helpers below take
// their dimension from it.
NmVector coords(const KvGePoint3d& p, int d) {
    NmVector v(d);
    for (int i = 0; i < d; ++i) v[i] = p[static_cast<unsigned>(i)];
    return v;
}

// The fraction s is not clamped, so 0 gives a, 1 gives b and values beyond continue the line.
// Coordinates past a.size() are left as the point was constructed, so compare the result over
// a.size() coordinates.
KvGePoint3d segmentPoint(const NmVector& a, const NmVector& b, double s) {
    KvGePoint3d p;
    for (int i = 0; i < a.size(); ++i) p[static_cast<unsigned>(i)] = a[i] + s * (b[i] - a[i]);
    return p;
}

// Largest coordinate difference of the two points, over the first d.
double gap(const KvGePoint3d& p, const KvGePoint3d& q, int d) {
    double m = 0.0;
    for (int i = 0; i < d; ++i)
        m = std::max(m, std::fabs(p[static_cast<unsigned>(i)] - q[static_cast<unsigned>(i)]));
    return m;
}
// The first point is copied before the second evaluation, so the result also holds when e1 and e2
// are one and the same evaluator.
double gapAt(KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d& e2, const NmVector& t, int d) {
    const KvGePoint3d p = e1.pointAtParameter(t[0]);
    return gap(p, e2.pointAtParameter(t[1]), d);
}
double gapToSegment(KvGeImpPointOnCurve3d& e1, const NmVector& a, const NmVector& b,
                    const NmVector& t) {
    return gap(e1.pointAtParameter(t[0]), segmentPoint(a, b, t[1]), a.size());
}

// The bounds themselves count as inside. A parameter that is not a number fails the comparisons
// and so counts as outside.
bool inBox(const NmVector& t, const KvGeImpInterval& r1, const KvGeImpInterval& r2) {
    return r1.lowerBound() <= t[0] && t[0] <= r1.upperBound() && r2.lowerBound() <= t[1] &&
           t[1] <= r2.upperBound();
}

// Serves both as the parameter range of the Bezier cubics and as the range of the fraction along a
// segment.
const KvGeImpInterval kUnit(0.0, 1.0);

// The searches below are planar at kTol unless they say otherwise.
KvGeNewtonRequest betweenPieces(KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d& e2,
                                const KvGeImpInterval& range1, const KvGeImpInterval& range2) {
    // Holds the two evaluators by address, so they must live until the search has run. Members not
    // named here keep their defaults, which leaves segment mode off.
    return {.first = &e1,
            .second = &e2,
            .dimension = 2,
            .range1 = range1,
            .range2 = range2,
            .tolerance = kTol};
}

// The request keeps a and b by address: they must outlive it.
KvGeNewtonRequest againstSegment(KvGeImpPointOnCurve3d& e1, const NmVector& a, const NmVector& b,
                                 const KvGeImpInterval& range1) {
    // No second range is given: in this mode the search itself keeps the fraction along the
    // segment within [0, 1], as the random searches below check.
    return {.first = &e1,
            .dimension = 2,
            .segmentMode = true,
            .segmentStart = &a,
            .segmentEnd = &b,
            .range1 = range1,
            .tolerance = kTol};
}

// Two planar cubics over [0, 1] with x = 3u on both, so that they meet
// exactly where their y agree: at u = w = 1/2 and u = w = 1/2 -+ sqrt(0.15),
// and nowhere else.
struct CrossingCubics {
    // Control points with x = 0, 1, 2, 3 give x = 3u. At u = 1/2 the weights are 1, 3, 3, 1 over
    // 8, so y is (0 + 6 - 3 + 1) / 8 = 0.5 here and (1 - 3 + 6 + 0) / 8 = 0.5 on the second cubic.
    // With v = 1 - u the two y differ by (u - v)(1 - 10uv), which gives the three crossings.
    TestBezier first{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(2, -1, 0),
                     KvGePoint3d(3, 1, 0)};
    TestBezier second{KvGePoint3d(0, 1, 0), KvGePoint3d(1, -1, 0), KvGePoint3d(2, 2, 0),
                      KvGePoint3d(3, 0, 0)};
    KvGeImpPointOnCurve3d e1{&first};
    KvGeImpPointOnCurve3d e2{&second};

    // Index 0, 1, 2 gives about 0.1127, 0.5 and 0.8873, in rising order. The value holds for both
    // parameters.
    static double crossing(int i) { return 0.5 + (i - 1) * std::sqrt(0.15); }
};

// ------------------------------------------------------------------ crossing

TEST(NewtonIntersectCrossing, LandsOnBothCubicsFromNearbyStarts) {
    struct Case {
        int crossing;
        double lo, hi, u, w;
    };
    // Each box holds one crossing, so the expected answer is unique. Several starts lie on a bound
    // or at a corner of the box, such as (0.25, 0.0) and (0.85, 0.9), and must be accepted as
    // inside.
    const Case cases[] = {
        {0, 0.0, 0.3, 0.05, 0.2},  {0, 0.0, 0.3, 0.25, 0.0},  {0, 0.05, 0.2, 0.2, 0.05},
        {1, 0.3, 0.7, 0.4, 0.6},   {1, 0.3, 0.7, 0.65, 0.35}, {1, 0.45, 0.55, 0.55, 0.55},
        {2, 0.7, 1.0, 1.0, 0.75},  {2, 0.7, 1.0, 0.8, 0.95},  {2, 0.85, 0.9, 0.85, 0.9},
    };
    for (const bool polished : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "start (" << c.u << ", " << c.w << ")"
                                            << (polished ? " polished" : ""));
            // Built anew for each case, so nothing an evaluator remembers from one search can help
            // the next.
            CrossingCubics cubics;
            const KvGeImpInterval box(c.lo, c.hi);
            NmVector t = params(c.u, c.w);
            const KvGeNewtonRequest request = betweenPieces(cubics.e1, cubics.e2, box, box);
            const bool found = polished ? newtonIntersectPolished(request, t)
                                        : newtonIntersectFirstOrder(request, t);
            ASSERT_TRUE(found);
            EXPECT_TRUE(inBox(t, box, box));
            // The second-order stage accepts pairs up to twice the tolerance apart, hence the
            // wider limit for the polished search.
            EXPECT_LT(gapAt(cubics.e1, cubics.e2, t, 2), polished ? 2 * kTol : kTol);
            // The curves cross at a clear angle here, so a gap of about 1e-10 leaves a parameter
            // error of the same order and 1e-9 is a fair limit. At a tangency this reasoning
            // fails.
            EXPECT_NEAR(t[0], CrossingCubics::crossing(c.crossing), 1e-9);
            EXPECT_NEAR(t[1], CrossingCubics::crossing(c.crossing), 1e-9);
        }
    }
}

TEST(NewtonIntersectCrossing, HelixAndLineInSpace) {
    // The line passes through the helix point at u = 1 at its own w = 0.5.
    TestHelix helix(1.0, 0.2, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d e1(&helix);
    const KvGePoint3d onHelix = e1.pointAtParameter(1.0);
    const KvGeVector3d along(0.3, -0.5, 1.0);
    // Starting the line half a direction vector before the helix point puts that point at w = 0.5
    // by construction.
    KvGeImpLinearEnt3d line(onHelix - 0.5 * along, along, false, false);
    KvGeImpPointOnCurve3d e2(&line);

    // A side of a range without bound does not confine the search.
    for (const KvGeImpInterval& range2 : {KvGeImpInterval(0.0, 1.0), KvGeImpInterval()}) {
        for (const double u : {0.7, 1.3}) {
            NmVector t = params(u, 0.9);
            // Three equations for two unknowns: a step can solve them in the least-squares sense
            // alone, and success needs z to agree as well as x and y.
            const KvGeNewtonRequest request{.first = &e1,
                                            .second = &e2,
                                            .dimension = 3,
                                            .range1 = KvGeImpInterval(0.5, 1.5),
                                            .range2 = range2,
                                            .tolerance = kTol};
            ASSERT_TRUE(newtonIntersectFirstOrder(request, t));
            EXPECT_LT(gapAt(e1, e2, t, 3), kTol);
            EXPECT_NEAR(t[0], 1.0, 1e-9);
            EXPECT_NEAR(t[1], 0.5, 1e-9);
        }
    }
}

TEST(NewtonIntersectCrossing, EvaluatorFramesApply) {
    // The cubics placed off the XY plane and seen through evaluators that
    // carry them back: the search in x and y finds the unplaced crossings.
    CrossingCubics cubics;
    const KvGeMatrix3d place = kvtest::placement();
    cubics.first.transformBy(place);
    cubics.second.transformBy(place);
    cubics.e1.transformBy(place.inverse());
    cubics.e2.transformBy(place.inverse());
    for (int i = 0; i < 3; ++i) {
        const double c = CrossingCubics::crossing(i);
        // The half width of 0.1 keeps the outer boxes inside the cubics' range: 0.1127 - 0.1 is
        // still above 0, and 0.8873 + 0.1 still below 1. The starts are off by 0.08 and 0.05, in
        // opposite directions.
        const KvGeImpInterval box(c - 0.1, c + 0.1);
        NmVector t = params(c - 0.08, c + 0.05);
        ASSERT_TRUE(newtonIntersectPolished(betweenPieces(cubics.e1, cubics.e2, box, box), t));
        EXPECT_NEAR(t[0], c, 1e-9);
        EXPECT_NEAR(t[1], c, 1e-9);
    }
}

TEST(NewtonIntersectCrossing, StartOnTheIntersectionReturnsAtOnce) {
    // Both cubics pass through (1.5, 0.5) at 1/2, exactly.
    CrossingCubics cubics;
    NmVector t = params(0.5, 0.5);
    ASSERT_TRUE(newtonIntersectPolished(betweenPieces(cubics.e1, cubics.e2, kUnit, kUnit), t));
    // Exact comparison is meant: the points agree at the start, so the search must return before
    // any step can disturb the last digits.
    EXPECT_EQ(t[0], 0.5);
    EXPECT_EQ(t[1], 0.5);
}

TEST(NewtonIntersectCrossing, OneEvaluatorServesBothPiecesOfALoop) {
    // This cubic crosses itself at u = (2 - sqrt 3) / 4 and 1 - u.
    TestBezier loop(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 3, 0), KvGePoint3d(-2, 3, 0),
                    KvGePoint3d(1, 0, 0));
    KvGeImpPointOnCurve3d e(&loop);
    // On this cubic y = 9u(1 - u), which is the same at u and 1 - u. The x agree as well where u(1
    // - u) = 1/16, which gives about 0.067 and 0.933.
    const double u = (2.0 - std::sqrt(3.0)) / 4.0;
    // The ranges must not overlap. On a single curve any pair u = w is a trivial meeting point,
    // and a shared stretch would let the search settle there.
    const KvGeImpInterval early(0.0, 0.4), late(0.6, 1.0);
    NmVector t = params(0.2, 0.8);
    // One evaluator stands for both curves, so what is read from it for the first parameter must
    // be kept before it is moved to the second.
    ASSERT_TRUE(newtonIntersectFirstOrder(betweenPieces(e, e, early, late), t));
    EXPECT_NEAR(t[0], u, 1e-9);
    EXPECT_NEAR(t[1], 1.0 - u, 1e-9);
}

// ----------------------------------------------------------------------- box

TEST(NewtonIntersectBox, StartOutsideFailsWithoutEvaluating) {
    CrossingCubics cubics;
    const KvGeImpInterval box(0.3, 0.7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One parameter at a time is put just below the box, just above it, or set to NaN. A range
    // test that asks whether the value is below or above the bounds would let NaN through, since
    // both comparisons are false.
    const double starts[][2] = {{0.29, 0.5}, {0.71, 0.5}, {0.5, 0.29}, {0.5, 0.71}, {nan, 0.5},
                                {0.5, nan}};
    for (const auto& s : starts) {
        NmVector t = params(s[0], s[1]);
        // The counters are read before the call because the fixture may already have raised them.
        // Equal totals afterwards show that the start was turned down before either curve was
        // evaluated.
        const int fills = cubics.first.fills + cubics.second.fills;
        EXPECT_FALSE(newtonIntersectPolished(betweenPieces(cubics.e1, cubics.e2, box, box), t));
        EXPECT_EQ(cubics.first.fills + cubics.second.fills, fills);
    }
}

TEST(NewtonIntersectBox, BoxWithoutIntersectionFails) {
    // The cubics meet only on the diagonal, at the three crossings.
    struct Case {
        double lo1, hi1, lo2, hi2;
    };
    const double c1 = CrossingCubics::crossing(1);
    // A margin of 1e-6 is far more than the tolerance can absorb. In the fourth box the y slopes
    // near the crossing are -1.5 and 1.5, so with both parameters at least 1e-6 past it the gap is
    // about 3e-6 or more, against an accepted 2e-10.
    const Case cases[] = {
        {0.15, 0.45, 0.15, 0.45},         // between two crossings
        {0.55, 0.85, 0.55, 0.85},         //
        {0.0, 0.3, 0.6, 0.95},            // off the diagonal
        {c1 + 1e-6, 0.7, c1 + 1e-6, 0.7}, // the crossing just outside
        {0.3, c1 - 1e-6, 0.3, 0.7},       // outside in one parameter only
    };
    for (const Case& c : cases) {
        const KvGeImpInterval r1(c.lo1, c.hi1), r2(c.lo2, c.hi2);
        // The middle and three corners of the box, so some searches begin against a bound and
        // others have to run into one.
        const double starts[][2] = {{(c.lo1 + c.hi1) / 2, (c.lo2 + c.hi2) / 2},
                                    {c.lo1, c.lo2},
                                    {c.hi1, c.hi2},
                                    {c.lo1, c.hi2}};
        for (const auto& s : starts) {
            SCOPED_TRACE(testing::Message() << "box [" << c.lo1 << ", " << c.hi1 << "] x ["
                                            << c.lo2 << ", " << c.hi2 << "] from (" << s[0]
                                            << ", " << s[1] << ")");
            CrossingCubics cubics;
            NmVector t = params(s[0], s[1]);
            EXPECT_FALSE(newtonIntersectPolished(betweenPieces(cubics.e1, cubics.e2, r1, r2), t));
            // A failed search still leaves t within the ranges, so a caller can evaluate the
            // curves there.
            EXPECT_TRUE(inBox(t, r1, r2));
        }
    }
}

TEST(NewtonIntersectBox, RandomSearchesStayInsideAndSucceedOnlyAtCrossings) {
    CrossingCubics cubics;
    kvtest::RandomValues random;
    const NmVector a = coords(KvGePoint3d(0.2, -0.4, 0), 2);
    const NmVector b = coords(KvGePoint3d(2.9, 1.3, 0), 2);
    int successes = 0;
    for (int i = 0; i < 400; ++i) {
        double lo1 = random.uniform(0.0, 1.0), hi1 = random.uniform(0.0, 1.0);
        double lo2 = random.uniform(0.0, 1.0), hi2 = random.uniform(0.0, 1.0);
        // The bounds are drawn independently and put in order here. Boxes may thus be very thin or
        // hold no crossing, one or several.
        if (lo1 > hi1) std::swap(lo1, hi1);
        if (lo2 > hi2) std::swap(lo2, hi2);
        const KvGeImpInterval r1(lo1, hi1), r2(lo2, hi2);
        const NmVector start = params(random.uniform(lo1, hi1), random.uniform(lo2, hi2));
        for (const int order : {1, 2}) {
            NmVector t = start;
            const bool found =
                newtonIntersect(betweenPieces(cubics.e1, cubics.e2, r1, r2), order, t);
            // Checked before looking at the outcome, because staying in the box is required of
            // failed searches as well.
            ASSERT_TRUE(inBox(t, r1, r2)) << i;
            if (!found) continue;
            ++successes;
            ASSERT_LT(gapAt(cubics.e1, cubics.e2, t, 2), 2 * kTol) << i;
            bool atCrossing = false;
            // A small gap alone would not show that the pair is a real crossing. Both parameters
            // must also lie near the same crossing k, so a pair mixing two crossings is refused.
            for (int k = 0; k < 3; ++k)
                atCrossing = atCrossing || (std::fabs(t[0] - CrossingCubics::crossing(k)) < 1e-8 &&
                                            std::fabs(t[1] - CrossingCubics::crossing(k)) < 1e-8);
            EXPECT_TRUE(atCrossing) << i;
        }
        // The first cubic against a segment: inside [0, 1] for s as well.
        NmVector t = start;
        // The start is used again, with its second entry now read as a fraction along the segment.
        // Where this segment crosses the cubic is not tabulated, so a success is judged by the gap
        // alone.
        const bool found = newtonIntersectPolished(againstSegment(cubics.e1, a, b, r1), t);
        ASSERT_TRUE(inBox(t, r1, kUnit)) << i;
        if (found) {
            EXPECT_LT(gapToSegment(cubics.e1, a, b, t), 2 * kTol) << i;
        }
    }
    // Guards against passing emptily: if the 800 curve/curve searches almost all failed, the
    // checks on successes would hardly have run.
    EXPECT_GT(successes, 20);
}

TEST(NewtonIntersectBox, DrivenAgainstTheBoxFails) {
    // The x axis (u) and the line x = 0 (w from y = -1e-5): they meet at
    // u = 0, w = 1e-5, left of every box below.
    KvGeImpLinearEnt3d xAxis(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), false, false);
    KvGeImpLinearEnt3d upright(KvGePoint3d(0, -1e-5, 0), KvGeVector3d(0, 1, 0), false, false);
    KvGeImpPointOnCurve3d e1(&xAxis), e2(&upright);
    struct Case {
        const char* what;
        double lo2, w;
    };
    // From u = 1 the full step is -1 in u, straight against the lower bound. In the first case w
    // would go from 0.5 to 1e-5, below its own bound of 0.5, so nothing can move. In the second w
    // may go from 0 to 1e-5, but that is too little beside the blocked step to be worth following.
    const Case cases[] = {
        // Both steps point out at a corner.
        {"corner", 0.5, 0.5},
        // Along the bound the other parameter would move by a ratio of 1e-5.
        {"negligible slide", -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NmVector t = params(1.0, c.w);
        EXPECT_FALSE(newtonIntersectFirstOrder(
            betweenPieces(e1, e2, KvGeImpInterval(1.0, 2.0), KvGeImpInterval(c.lo2, 1.0)), t));
        // The exact start is expected back: a search that gives up here must not have slid along
        // the bound.
        EXPECT_EQ(t[0], 1.0);
        EXPECT_EQ(t[1], c.w);
    }
}

// ------------------------------------------------------------------- tangent

TEST(NewtonIntersectTangent, SecondOrderRefinesACircleTouchingALine) {
    // The unit circle touches y = 1 at u = pi/2, the middle of the segment.
    TestHelix circle(1.0, 0.0, KvGeImpInterval(-10.0, 10.0));
    // The same segment as a and b below, given as a bounded line whose parameter runs from 0 to 1.
    // Both modes therefore share the answer 0.5.
    KvGeImpLinearEnt3d line(KvGePoint3d(-1, 1, 0), KvGePoint3d(1, 1, 0), true, true);
    KvGeImpPointOnCurve3d e1(&circle), e2(&line);
    const NmVector a = coords(KvGePoint3d(-1, 1, 0), 2), b = coords(KvGePoint3d(1, 1, 0), 2);
    const KvGeImpInterval range1(0.5, 2.5);
    for (const double u : {1.2, 1.6, 2.0}) {
        for (const bool segmentMode : {true, false}) {
            SCOPED_TRACE(testing::Message() << "from " << u << (segmentMode ? " segment" : ""));
            const KvGeNewtonRequest request = segmentMode ? againstSegment(e1, a, b, range1)
                                                          : betweenPieces(e1, e2, range1, kUnit);
            NmVector t = params(u, 0.3);
            // For a parameter error e the gap at the touch is about e * e / 2, so 1e-10 is already
            // met at e = 1.4e-5. The limit of 1e-12 below can be reached only if the search goes
            // on with second derivatives after the points agree.
            ASSERT_TRUE(newtonIntersectPolished(request, t));
            // First order alone stops some 1e-5 away, where the points
            // first agree within the tolerance.
            EXPECT_NEAR(t[0], kHalfPi, 1e-12);
            EXPECT_NEAR(t[1], 0.5, 1e-12);
        }
    }
}

TEST(NewtonIntersectTangent, SecondOrderRefinesTwoCurvesTouching) {
    // The circle of radius 1 about (1, 0) touches the one of radius 2 about
    // the origin from inside, at (2, 0), both at parameter 0.
    TestHelix inner(1.0, 0.0, KvGeImpInterval(-10.0, 10.0));
    inner.transformBy(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0)));
    TestHelix outer(2.0, 0.0, KvGeImpInterval(-10.0, 10.0));
    KvGeImpPointOnCurve3d e1(&inner), e2(&outer);
    const KvGeImpInterval box(-1.0, 1.0);
    for (const double u : {-0.4, 0.1, 0.3}) {
        // The second start lies on the other side of the contact from the first. With y matched, u
        // is about 2w and the x gap about u * u / 4, so the tolerance is already met at u = 2e-5,
        // well short of the 1e-12 asked for.
        NmVector t = params(u, -u / 3);
        ASSERT_TRUE(newtonIntersectPolished(betweenPieces(e1, e2, box, box), t));
        EXPECT_NEAR(t[0], 0.0, 1e-12);
        EXPECT_NEAR(t[1], 0.0, 1e-12);
    }
}

TEST(NewtonIntersectTangent, VanishingFirstDerivativeEndsByTheDistanceTest) {
    // The cubic stands still at u = 0; the segment passes its start at an
    // offset. The second-order step is then zero, and the search accepts
    // the pair within twice the tolerance.
    TestBezier cusp(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0),
                    KvGePoint3d(2, 0, 0));
    KvGeImpPointOnCurve3d e1(&cusp);
    // At s = 0.5 the segment is at x = 0, so the gap is the offset itself. The value 1.5e-10 lies
    // between one and two tolerances and is accepted, while 3e-10 lies beyond both.
    for (const auto& [offset, accepted] : {std::pair{1.5e-10, true}, std::pair{3e-10, false}}) {
        const NmVector a = coords(KvGePoint3d(-1, offset, 0), 2);
        const NmVector b = coords(KvGePoint3d(1, offset, 0), 2);
        NmVector t = params(0.0, 0.5);
        EXPECT_EQ(newtonIntersect(againstSegment(e1, a, b, kUnit), 2, t), accepted) << offset;
        // A zero step leaves the parameters exactly where they started, whether the pair is
        // accepted or not.
        EXPECT_EQ(t[0], 0.0);
        EXPECT_EQ(t[1], 0.5);
    }
}

// ------------------------------------------------------------------- segment

// Where the cubic crosses the segment, by sign changes of the side of its
// line on a fine grid and bisection.
int bruteForceCrossings(KvGeImpPointOnCurve3d& e, const NmVector& a, const NmVector& b,
                        double (&u)[4], double (&s)[4]) {
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    // A cross product whose sign tells on which side of the line through a and b the point lies.
    // It is zero on the line.
    auto side = [&](double x) {
        const KvGePoint3d p = e.pointAtParameter(x);
        return (p.x - a[0]) * ey - (p.y - a[1]) * ex;
    };
    int n = 0;
    const int steps = 2000;
    for (int i = 0; i < steps && n < 4; ++i) {
        double lo = double(i) / steps, hi = double(i + 1) / steps;
        // Equal signs at both ends mean no crossing is looked for in this cell. Two crossings
        // within one cell of width 1/2000, or a mere touch, would go unnoticed, so the test
        // segments must cross the cubic plainly.
        if ((side(lo) > 0) == (side(hi) > 0)) continue;
        for (int k = 0; k < 80; ++k) {
            // The middle replaces the end whose sign it shares, so the change of side stays
            // between lo and hi. Eighty halvings of 1/2000 go down to the resolution of a double.
            const double mid = (lo + hi) / 2;
            ((side(mid) > 0) == (side(lo) > 0) ? lo : hi) = mid;
        }
        const KvGePoint3d p = e.pointAtParameter(lo);
        // Projects the crossing onto the segment's direction and divides by the squared length, so
        // a gives 0 and b gives 1.
        const double along = ((p.x - a[0]) * ex + (p.y - a[1]) * ey) / (ex * ex + ey * ey);
        // The side test sees the whole line; crossings beyond either end of the segment are
        // dropped here.
        if (along < 0.0 || along > 1.0) continue;
        u[n] = lo;
        s[n++] = along;
    }
    return n;
}

TEST(NewtonIntersectSegment, AgreesWithBruteForce) {
    CrossingCubics cubics;
    const KvGePoint3d ends[][2] = {
        {KvGePoint3d(0.2, -0.4, 0), KvGePoint3d(2.9, 1.3, 0)},
        {KvGePoint3d(0, 0.5, 0), KvGePoint3d(3, 0.5, 0)},
        {KvGePoint3d(1.0, -1.0, 0), KvGePoint3d(1.2, 2.0, 0)},
    };
    for (const auto& end : ends) {
        const NmVector a = coords(end[0], 2), b = coords(end[1], 2);
        KvGeImpLinearEnt3d segment(end[0], end[1], true, true);
        KvGeImpPointOnCurve3d e2(&segment);
        double u[4], s[4];
        const int n = bruteForceCrossings(cubics.e1, a, b, u, s);
        // Without this check a scan that found nothing would leave the loop below empty and the
        // test would pass.
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            // Reaches 0.05 to either side of the reference crossing, cut to the cubic's own range.
            const KvGeImpInterval range1(std::max(0.0, u[i] - 0.05), std::min(1.0, u[i] + 0.05));
            for (const bool segmentMode : {true, false}) {
                const KvGeNewtonRequest request = segmentMode
                                                      ? againstSegment(cubics.e1, a, b, range1)
                                                      : betweenPieces(cubics.e1, e2, range1, kUnit);
                // Starts on the lower bound of the curve range and up to 0.1 further along the
                // segment, capped at 1, so that the start is legal but away from the answer.
                NmVector t = params(range1.lowerBound(), std::min(1.0, s[i] + 0.1));
                ASSERT_TRUE(newtonIntersectPolished(request, t));
                EXPECT_NEAR(t[0], u[i], 1e-9);
                EXPECT_NEAR(t[1], s[i], 1e-9);
            }
        }
    }
}

// ------------------------------------------------------------------ fallback

TEST(NewtonIntersectFallback, DisjointPiecesGiveTheirClosestPair) {
    // The upper half of the unit circle and the segment on y = 1.5: closest
    // at the top, 0.5 apart. Also seen through frames that place both.
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "plain");
        TestHelix circle(1.0, 0.0, KvGeImpInterval(-10.0, 10.0));
        KvGeImpLinearEnt3d line(KvGePoint3d(-2, 1.5, 0), KvGePoint3d(2, 1.5, 0), true, true);
        KvGeImpPointOnCurve3d e1(&circle), e2(&line);
        // Both evaluators get the same placement, so the closest pair and its distance must come
        // out as without it.
        if (framed) {
            e1.transformBy(kvtest::placement());
            e2.transformBy(kvtest::placement());
        }
        const KvGeImpInterval arc(0.3, 3.0);
        NmVector t = params(0.8, 0.9);
        // False says that the pieces stay further apart than the tolerance. The vector t is still
        // a result: it holds the closest pair found.
        EXPECT_FALSE(curvesComeWithin(e1, e2, arc, kUnit, t, kTol));
        EXPECT_NEAR(t[0], kHalfPi, 1e-6);
        EXPECT_NEAR(t[1], 0.5, 1e-6);
        // Distance is flat around its minimum: a parameter error of 1e-6 changes it by something
        // of the order of 1e-12. That is why the distance can be checked more strictly than the
        // parameters.
        EXPECT_NEAR(e1.pointAtParameter(t[0]).distanceTo(e2.pointAtParameter(t[1])), 0.5, 1e-10);
    }
}

TEST(NewtonIntersectFallback, MinimumDistanceOfSkewPiecesMatchesAGrid) {
    TestHelix helix(1.0, 0.2, KvGeImpInterval(-10.0, 10.0));
    KvGeImpLinearEnt3d line(KvGePoint3d(0.3, -2, 0.6), KvGePoint3d(0.5, 2, -0.4), true, true);
    KvGeImpPointOnCurve3d e1(&helix), e2(&line);
    const KvGeImpInterval range1(0.0, 3.0);
    // An exhaustive scan of 601 by 601 pairs gives a reference that owes nothing to the minimiser.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 600; ++i) {
        const KvGePoint3d p = e1.pointAtParameter(3.0 * i / 600);
        for (int j = 0; j <= 600; ++j)
            best = std::min(best, p.distanceTo(e2.pointAtParameter(j / 600.0)));
    }
    // If the pieces met, the search would rightly return true and the comparison of distances
    // would say nothing.
    ASSERT_GT(best, 0.01) << "the fixture must not meet";
    // Two opposite corners and the middle of the box must lead to the same minimum, though the
    // corner starts lie on bounds of both parameters.
    for (const auto& start : {params(0.0, 0.0), params(1.5, 0.5), params(3.0, 1.0)}) {
        NmVector t = start;
        EXPECT_FALSE(curvesComeWithin(e1, e2, range1, kUnit, t, kTol));
        EXPECT_TRUE(inBox(t, range1, kUnit));
        const double found = e1.pointAtParameter(t[0]).distanceTo(e2.pointAtParameter(t[1]));
        // The grid overestimates by at most a spacing's worth.
        EXPECT_LE(found, best + 1e-12);
        // With steps of 0.005 on the helix and 1/600 on the line, the best grid pair lies close to
        // the true one. A result far below it would mean that the distance was measured wrongly.
        EXPECT_GT(found, best - 1e-3);
    }
}

TEST(NewtonIntersectFallback, MeetingPiecesComeWithinTheTolerance) {
    // The minimiser alone stops a few tolerances short of a crossing.
    CrossingCubics cubics;
    const KvGeImpInterval box(0.3, 0.7);
    NmVector t = params(0.35, 0.65);
    // Success is judged over the full distance in space; the cubics lie in the plane, so the gap
    // in x and y checked next is the whole of it.
    ASSERT_TRUE(curvesComeWithin(cubics.e1, cubics.e2, box, box, t, kTol));
    EXPECT_LT(gapAt(cubics.e1, cubics.e2, t, 2), kTol);

    const NmVector a = coords(KvGePoint3d(0, 0.5, 0), 2), b = coords(KvGePoint3d(3, 0.5, 0), 2);
    t = params(0.35, 0.2);
    // The segment form takes the dimension and the two ends directly. The line y = 0.5 meets the
    // cubic at (1.5, 0.5), that is at u = 0.5 and s = 0.5, inside the box.
    ASSERT_TRUE(curveComesWithinSegment(cubics.e1, 2, a, b, box, t, kTol));
    EXPECT_LT(gapToSegment(cubics.e1, a, b, t), kTol);
}

TEST(NewtonIntersectFallback, SwingingParameterHandsOverToTheDistance) {
    // Newton has no foothold between the arc and the segment above it: its
    // steps throw a parameter from one end to the other, and the search
    // ends with the closest pair inside the box.
    TestHelix circle(1.0, 0.0, KvGeImpInterval(-10.0, 10.0));
    KvGeImpLinearEnt3d line(KvGePoint3d(-2, 1.5, 0), KvGePoint3d(2, 1.5, 0), true, true);
    KvGeImpPointOnCurve3d e1(&circle), e2(&line);
    // The same ends as the line above, so both modes look for the closest pair at the top of the
    // arc and the middle of the segment.
    const NmVector a = coords(KvGePoint3d(-2, 1.5, 0), 2), b = coords(KvGePoint3d(2, 1.5, 0), 2);
    const KvGeImpInterval arc(0.3, 3.0);
    for (const bool segmentMode : {false, true}) {
        for (const double u : {0.5, 1.3, 2.5}) {
            SCOPED_TRACE(testing::Message() << "from " << u << (segmentMode ? " segment" : ""));
            const KvGeNewtonRequest request =
                segmentMode ? againstSegment(e1, a, b, arc) : betweenPieces(e1, e2, arc, kUnit);
            NmVector t = params(u, 0.1);
            // The false result covers the whole search, including its closing distance stage. What
            // tells that stage ran is t, which must hold the closest pair and not the last point
            // of the swinging steps.
            EXPECT_FALSE(newtonIntersectPolished(request, t));
            EXPECT_NEAR(t[0], kHalfPi, 1e-6);
            EXPECT_NEAR(t[1], 0.5, 1e-6);
        }
    }
}

TEST(NewtonIntersectFallback, PairGradientIsTheDistanceSlope) {
    TestHelix helix(1.5, 0.3, KvGeImpInterval(-10.0, 10.0));
    CrossingCubics cubics;
    KvGeImpPointOnCurve3d e1(&helix);
    // One evaluator carries a frame and the other does not, so a gradient that left the frame out
    // of the derivatives would not match the slope.
    e1.transformBy(kvtest::placement());
    KvGePointOnCurvePair pair(e1, cubics.e2);
    const double h = 1e-6;
    for (const auto& x : {params(0.3, 0.2), params(-1.0, 0.9), params(2.5, 0.5)}) {
        const NmVector g = KvGePointOnCurvePair::squaredDistanceGradient(&pair, x);
        ASSERT_EQ(g.size(), 2);
        for (int j = 0; j < 2; ++j) {
            // Each parameter is moved by h both ways while the other stays put. The central
            // difference has an error of the order of h squared, and with h = 1e-6 rounding also
            // stays below the 1e-6 allowed.
            NmVector up = x, down = x;
            up[j] += h;
            down[j] -= h;
            const double slope = (KvGePointOnCurvePair::squaredDistanceFunction(&pair, up) -
                                  KvGePointOnCurvePair::squaredDistanceFunction(&pair, down)) /
                                 (2 * h);
            EXPECT_NEAR(g[j], slope, 1e-6);
        }
    }
}

// ---------------------------------------------------------------------- step

TEST(NewtonStep, FirstOrderSolvesTheLinearisedGap) {
    kvtest::RandomValues random;
    for (int i = 0; i < 20; ++i) {
        for (const int d : {2, 3}) {
            // The entries are the position and its first and second derivatives at the current
            // parameter. An order 1 step has no use for the third.
            NmVector d1[3] = {coords(random.point(), d), coords(random.point(), d), NmVector(d)};
            NmVector d2[3] = {coords(random.point(), d), coords(random.point(), d), NmVector(d)};
            // Left empty on purpose: the step has to size its result to the two parameters.
            NmVector delta;
            newtonStep(1, d1, d2, delta);
            ASSERT_EQ(delta.size(), 2);
            // The residual of d1 + d1' x0 = d2 + d2' x1 is perpendicular to
            // both columns, and zero in the plane.
            double along1 = 0.0, along2 = 0.0, largest = 0.0;
            for (int k = 0; k < d; ++k) {
                const double r = d1[0][k] + d1[1][k] * delta[0] - d2[0][k] - d2[1][k] * delta[1];
                along1 += r * d1[1][k];
                along2 += r * d2[1][k];
                largest = std::max(largest, std::fabs(r));
            }
            // These are the conditions for a least-squares solution: what is left over has no part
            // along either tangent, so no other step brings the linearised points closer.
            EXPECT_NEAR(along1, 0.0, 1e-9);
            EXPECT_NEAR(along2, 0.0, 1e-9);
            // In the plane two equations meet two unknowns, so the linearised gap closes
            // completely. In space a part perpendicular to both tangents may remain.
            if (d == 2) {
                EXPECT_NEAR(largest, 0.0, 1e-9);
            }
        }
    }
}

TEST(NewtonStep, SecondOrderWithVanishingTangentIsZero) {
    // The tangent is 1e-16 in each coordinate, not exactly zero, so the step must treat a tiny
    // length as vanishing. Dividing by it would throw the parameter far away.
    NmVector d1[3] = {coords(KvGePoint3d(1, 2, 0), 2), NmVector(2, 1e-16),
                      coords(KvGePoint3d(0, 2, 0), 2)};
    NmVector d2[3] = {coords(KvGePoint3d(0, 0, 0), 2), coords(KvGePoint3d(1, 0, 0), 2),
                      NmVector(2)};
    NmVector delta;
    newtonStep(2, d1, d2, delta);
    ASSERT_EQ(delta.size(), 2);
    // An exact zero is expected. It is such a step that lets the search on the cusp above end with
    // its parameters unchanged.
    EXPECT_EQ(delta[0], 0.0);
    EXPECT_EQ(delta[1], 0.0);
}

// ------------------------------------------------------------------- failure

TEST(NewtonIntersectFailure, PointsThatAreNoNumbersNeverMeet) {
    // x is not a number on the first helix; y and z agree with the second
    // helix's, and with the segment's, at the start itself.
    const KvGeImpInterval range(-1.0, 3.0);
    const kvtest::UndefinedHelix undefined(true, range);
    const TestHelix helix(1.0, 0.5, range);
    KvGeImpPointOnCurve3d e1(&undefined), e2(&helix);
    // At u = 1 the helix has y = sin 1 and z = 0.5 * 1. The segment keeps both along its whole
    // length, so x alone can tell the points apart.
    const NmVector a = coords(KvGePoint3d(5.0, std::sin(1.0), 0.5), 3);
    const NmVector b = coords(KvGePoint3d(6.0, std::sin(1.0), 0.5), 3);
    KvGeNewtonRequest pieces = betweenPieces(e1, e2, range, range);
    KvGeNewtonRequest segment = againstSegment(e1, a, b, range);
    // The helpers set up planar searches; here z has to take part too.
    pieces.dimension = segment.dimension = 3;
    for (const KvGeNewtonRequest* r : {&pieces, &segment}) {
        for (const int order : {1, 2}) {
            // Starts where y and z already agree: the middle of the segment, or the same parameter
            // on the second helix. A gap measure that passed over the undefined x would report a
            // meeting at once.
            NmVector t = params(1.0, r == &segment ? 0.5 : 1.0);
            EXPECT_FALSE(newtonIntersect(*r, order, t)) << order;
        }
        NmVector t = params(1.0, 0.5);
        EXPECT_FALSE(newtonIntersectPolished(*r, t));
    }
}

TEST(NewtonIntersectFailure, NoStorageIsNoSuccess) {
    CrossingCubics cubics;
    // Evaluator caches first, so that only the searches' own storage fails.
    gapAt(cubics.e1, cubics.e2, params(0.4, 0.6), 2);
    // Stays in force to the end of the test, so the searches below all run without storage.
    kvtest::FailAllocations failing;
    const KvGeImpInterval box(0.3, 0.7);
    NmVector t = params(0.4, 0.6);
    EXPECT_FALSE(newtonIntersectPolished(betweenPieces(cubics.e1, cubics.e2, box, box), t));
    EXPECT_TRUE(inBox(t, box, box));
    // This is an exact crossing of the two cubics, so a false result can come only from the failed
    // storage and not from the geometry.
    t = params(0.5, 0.5);
    EXPECT_FALSE(curvesComeWithin(cubics.e1, cubics.e2, box, box, t, kTol));
}

}  // namespace
