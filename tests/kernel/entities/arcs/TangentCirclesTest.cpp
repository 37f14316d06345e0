/*
 * Checks the circles that KvGeTangentCircles finds for lines, points and a given radius against
 * plain plane geometry. A test builds a block, asserts its count, and then hands it to helpers
 * that compare the first count centres and radii with distances worked out here. The assertion has
 * to come first, because a helper looping over an empty block checks nothing. Inputs without a
 * determinate circle must give a count of 0 and a status that tells why. Random trials use
 * constant seeds and skip inputs close to a degenerate position. The last tests cover the lookups,
 * refilling a block, and failing allocations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "kernel/entities/arcs/KvGeTangentCircles.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using P = KvGePoint2d;
namespace Status = KvGeTangentCircleStatus;

// A line through two points, measured without the kernel's line entities.
struct Line {
    // The two points must differ, since distanceTo divides by the distance between them. The line
    // is unbounded, so they only fix its position and direction.
    P a, b;
    double distanceTo(const P& p) const {
        // The cross product of the line's direction with the vector from a to p is the distance
        // times the direction's length. For the line (0, -1) to (2, 3) and p = (3, 0) it is 2 * 1
        // - 4 * 3 = -10, and 10 / sqrt(20) gives about 2.236.
        const double dx = b.x - a.x, dy = b.y - a.y;
        return std::abs(dx * (p.y - a.y) - dy * (p.x - a.x)) / std::hypot(dx, dy);
    }
};

// Multiplied by 1 + r where it is used, so it acts as an absolute bound for small circles and a
// relative one for large circles: 2e-9 at radius 1, about 1e-6 at radius 1000.
constexpr double kTol = 1e-9;

// Every circle found touches each line and passes through each point.
void expectCirclesMeet(const KvGeTangentCircles& block, std::initializer_list<Line> lines,
                       std::initializer_list<P> points) {
    // An empty block passes without a single check, so a caller must assert the count it expects
    // beforehand.
    for (int i = 0; i < block.count; ++i) {
        SCOPED_TRACE(testing::Message() << "circle " << i);
        const P& c = block.centres[i];
        const double r = block.radii[i];
        // Distances are unsigned, so a negative radius has to be ruled out here on its own.
        EXPECT_GT(r, 0.0);
        for (const Line& l : lines) EXPECT_NEAR(l.distanceTo(c), r, kTol * (1.0 + r));
        for (const P& p : points) EXPECT_NEAR(c.distanceTo(p), r, kTol * (1.0 + r));
    }
}

void expectDistinctCentres(const KvGeTangentCircles& block) {
    // Catches one solution reported twice. Comparing centres is enough, because two circles that
    // touch the same line about one centre also share their radius. A block of one circle has no
    // pair and passes.
    for (int i = 0; i < block.count; ++i)
        for (int j = i + 1; j < block.count; ++j)
            EXPECT_GT(block.centres[i].distanceTo(block.centres[j]), 1e-6) << i << ", " << j;
}

void expectFailure(const KvGeTangentCircles& block, int status) {
    // Both checks are non-fatal, so a wrong count still lets the status be reported.
    EXPECT_EQ(block.count, 0);
    EXPECT_EQ(block.status, status);
}

// ---------------------------------------------------------- three lines

// The incircle comes first and the excircles after it; the incentre lies
// inside the triangle and the incircle is the smallest.
void expectInAndExcircles(const P& u, const P& v, const P& w) {
    // The sides run u to v, v to w and w to u, so neighbouring lines share a corner.
    const Line l1{u, v}, l2{v, w}, l3{w, u};
    const KvGeTangentCircles block(u, v, v, w, w, u);
    // A fatal failure leaves this helper only; the calling test goes on with its next triangle. It
    // also keeps the fixed indices 0 to 3 below within the filled entries.
    ASSERT_EQ(block.count, 4);
    EXPECT_EQ(block.status, Status::kOk);
    expectCirclesMeet(block, {l1, l2, l3}, {});
    expectDistinctCentres(block);

    // Each side is named for the corner opposite it: a faces u, b faces v, c faces w. The weights
    // of the incentre below depend on this pairing.
    const double a = v.distanceTo(w), b = w.distanceTo(u), c = u.distanceTo(v);
    const double s = (a + b + c) / 2.0;
    // Heron's formula. The triangle (0, 0), (4, 0), (0, 3) has a = 5, b = 3, c = 4 and s = 6, so
    // the area is sqrt(6 * 1 * 3 * 2) = 6 and the inradius 6 / 6 = 1.
    const double area = std::sqrt(s * (s - a) * (s - b) * (s - c));
    EXPECT_NEAR(block.radii[0], area / s, 1e-9 * s);
    // The corners are averaged with the opposite side lengths as weights. For the same triangle
    // this gives x = 3 * 4 / 12 = 1 and y = 4 * 3 / 12 = 1.
    const P incentre((a * u.x + b * v.x + c * w.x) / (2.0 * s),
                     (a * u.y + b * v.y + c * w.y) / (2.0 * s));
    EXPECT_NEAR(block.centres[0].distanceTo(incentre), 0.0, 1e-9 * s);
    // An excircle has radius area / (s - side), which exceeds area / s. In the 3-4-5 triangle
    // these are 6, 2 and 3 against 1. The order among the excircles is left open.
    for (int i = 1; i < 4; ++i) EXPECT_GT(block.radii[i], block.radii[0]);
}

TEST(TangentCircles, ATriangleGivesItsIncircleThenItsThreeExcircles) {
    expectInAndExcircles(P(0, 0), P(4, 0), P(0, 3));
    expectInAndExcircles(P(0, 0), P(0, 3), P(4, 0));  // clockwise
    kvtest::RandomValues random(5u);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE(trial);
        const P u(random.uniform(-10, 10), random.uniform(-10, 10));
        const P v(random.uniform(-10, 10), random.uniform(-10, 10));
        const P w(random.uniform(-10, 10), random.uniform(-10, 10));
        // Twice the signed area, positive for counterclockwise corners. Triangles with an area
        // below 0.5 are skipped: nearly collinear corners make some excircles very large and the
        // tolerances meaningless. A skipped trial is not replaced.
        const double twiceArea = (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
        if (std::abs(twiceArea) < 1.0) continue;
        expectInAndExcircles(u, v, w);
    }
}

TEST(TangentCircles, ThreeLinesWithoutATriangleReportWhy) {
    struct Case {
        const char* name;
        P a, b, c, d, e, f;
        int status;
    };
    // Coinciding lines are given by different points on them, so the overlap has to be found from
    // the geometry and not from equal arguments. The overlapping pair takes each of the three
    // positions, since the outcome must not depend on the order.
    const Case cases[] = {
        {"through one point", P(0, 0), P(1, 1), P(0, 0), P(1, -1), P(-2, 0), P(3, 0),
         Status::kLinesThroughOnePoint},
        {"three distinct parallels", P(0, 0), P(1, 0), P(0, 1), P(3, 1), P(5, 2), P(-1, 2),
         Status::kThreeParallelLines},
        {"first two coincide", P(0, 0), P(1, 0), P(2, 0), P(5, 0), P(0, 1), P(1, 1),
         Status::kIndeterminate},
        {"last two coincide", P(0, 1), P(1, 1), P(2, 0), P(5, 0), P(0, 0), P(1, 0),
         Status::kIndeterminate},
        {"first and last coincide", P(0, 0), P(1, 0), P(0, 1), P(1, 1), P(7, 0), P(9, 0),
         Status::kIndeterminate},
        // Two coincident lines and one across: no determinate circle.
        {"coincident pair crossed", P(0, 0), P(1, 0), P(3, 0), P(4, 0), P(0, 0), P(1, 1),
         Status::kIndeterminate},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectFailure(KvGeTangentCircles(k.a, k.b, k.c, k.d, k.e, k.f), k.status);
    }
}

TEST(TangentCircles, TwoParallelLinesAndOneAcrossGiveTwoCircles) {
    // The second parallel runs against the first, so opposite directions must still count as
    // parallel. The crossing line is y = 2x - 1, which puts the centres at y = 1 and x = 1 ±
    // sqrt(5) / 2.
    const Line low{P(0, 0), P(1, 0)}, high{P(0, 2), P(-3, 2)}, across{P(0, -1), P(2, 3)};
    // The parallel pair in each of the three places.
    const KvGeTangentCircles blocks[] = {
        KvGeTangentCircles(low.a, low.b, high.a, high.b, across.a, across.b),
        KvGeTangentCircles(across.a, across.b, low.a, low.b, high.a, high.b),
        KvGeTangentCircles(low.a, low.b, across.a, across.b, high.a, high.b),
    };
    for (const KvGeTangentCircles& block : blocks) {
        ASSERT_EQ(block.count, 2);
        EXPECT_EQ(block.status, Status::kOk);
        expectCirclesMeet(block, {low, high, across}, {});
        expectDistinctCentres(block);
        // Half the distance of 2 between the parallels. A circle touching both can have no other
        // radius.
        EXPECT_NEAR(block.radii[0], 1.0, 1e-12);
    }
}

TEST(TangentCircles, ALineShrunkToAPointLeavesTwoLinesThroughIt) {
    const Line l1{P(0, 0), P(1, 0)}, l2{P(0, 0), P(0, 1)};
    const P p(2, 1);
    // The middle line is given by p twice and so stands for the point. Circles in the corner of
    // the axes have centre (r, r), and passing through (2, 1) needs r * r - 6r + 5 = 0, hence
    // radii 1 and 5.
    const KvGeTangentCircles block(l1.a, l1.b, p, p, l2.a, l2.b);
    ASSERT_EQ(block.count, 2);
    expectCirclesMeet(block, {l1, l2}, {p});
}

// ---------------------------------------------------- two lines, a point

TEST(TangentCircles, TwoCrossingLinesAndAPointInTheirAngle) {
    kvtest::RandomValues random(9u);
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE(trial);
        const P v(random.uniform(-5, 5), random.uniform(-5, 5));
        // The second direction is turned by 0.3 to 2.8 radians, which stays clear of 0 and pi,
        // where the lines would be parallel.
        const double t1 = random.angle(), t2 = t1 + random.uniform(0.3, 2.8);
        const Line l1{v, v + KvGeVector2d(std::cos(t1), std::sin(t1))};
        // The crossing point comes last here but first in l1, so the code cannot rely on it being
        // a line's first point.
        const Line l2{v + KvGeVector2d(std::cos(t2), std::sin(t2)), v};
        const P p(random.uniform(-5, 5), random.uniform(-5, 5));
        // A point on one of the lines is the touching point itself and has its own test below, so
        // points near a line are left out.
        if (l1.distanceTo(p) < 0.1 || l2.distanceTo(p) < 0.1) continue;
        const KvGeTangentCircles block(l1.a, l1.b, l2.a, l2.b, p);
        ASSERT_EQ(block.count, 2);
        expectCirclesMeet(block, {l1, l2}, {p});
        expectDistinctCentres(block);
    }
}

TEST(TangentCircles, TwoParallelLinesAndAPointBetweenThem) {
    const Line low{P(0, 0), P(1, 0)}, high{P(0, 2), P(1, 2)};
    // The centres lie midway at y = 1, a distance of 1 from p, so x = 0.3 ± sqrt(1 - 0.25), about
    // 1.166 and -0.566.
    const P p(0.3, 0.5);
    const KvGeTangentCircles block(low.a, low.b, high.a, high.b, p);
    ASSERT_EQ(block.count, 2);
    expectCirclesMeet(block, {low, high}, {p});
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(block.radii[i], 1.0, 1e-12);
        EXPECT_NEAR(block.centres[i].y, 1.0, 1e-12);
        EXPECT_NEAR(block.centres[i].distanceTo(p), 1.0, 1e-12);
    }
    // One point above the strip and one below it, as a circle between the parallels reaches
    // neither.
    expectFailure(KvGeTangentCircles(low.a, low.b, high.a, high.b, P(0, 3)),
                  Status::kPointOutsideStrip);
    expectFailure(KvGeTangentCircles(low.a, low.b, high.a, high.b, P(4, -0.5)),
                  Status::kPointOutsideStrip);
}

TEST(TangentCircles, APointOnOneLineIsWhereTheCirclesTouchIt) {
    struct Case {
        const char* name;
        Line l1, l2;
        P p;
        int count;
    };
    // The centre lies on the perpendicular to the line through p. A crossing second line admits
    // one circle on either side: for the perpendicular case, centres (1, 3) and (1, -3). A
    // parallel second line leaves only the side facing it: centre (3, 2) with radius 2.
    const Case cases[] = {
        {"crossing", {P(0, 0), P(1, 0)}, {P(0, -1), P(2, 3)}, P(3, 0), 2},
        {"on the second", {P(0, -1), P(2, 3)}, {P(0, 0), P(1, 0)}, P(3, 0), 2},
        {"perpendicular", {P(0, 0), P(1, 0)}, {P(-2, 0), P(-2, 5)}, P(1, 0), 2},
        {"parallel", {P(0, 0), P(1, 0)}, {P(0, 4), P(1, 4)}, P(3, 0), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KvGeTangentCircles block(k.l1.a, k.l1.b, k.l2.a, k.l2.b, k.p);
        ASSERT_EQ(block.count, k.count);
        expectCirclesMeet(block, {k.l1, k.l2}, {k.p});
    }
    // At the crossing itself the point is on the second line as well.
    expectFailure(KvGeTangentCircles(P(0, 0), P(1, 0), P(0, -1), P(1, 1), P(0.5, 0)),
                  Status::kTangentPointOnSecondLine);
}

// ---------------------------------------------------- a line, two points

TEST(TangentCircles, ALineAndTwoPointsOnOneSide) {
    // The slope is 1/8, so the line passes through (1, 0.25), the point used below as lying on it.
    const Line line{P(-1, 0), P(3, 0.5)};
    struct Case {
        const char* name;
        P r, s;
        int count;
    };
    // Two points off the line give two circles unless their chord is parallel to it, which leaves
    // one. A point on the line fixes where the circle touches and also leaves one, whichever
    // argument it is.
    const Case cases[] = {
        {"general", P(0, 2), P(1.5, 3), 2},
        {"parallel to the line", P(0, 2), P(0 + 4 * 0.8, 2 + 0.5 * 0.8), 1},
        {"first on the line", P(1, 0.25), P(0, 3), 1},
        {"second on the line", P(0, 3), P(1, 0.25), 1},
        {"below the line", P(0, -2), P(2, -1), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KvGeTangentCircles block(line.a, line.b, k.r, k.s);
        ASSERT_EQ(block.count, k.count);
        EXPECT_EQ(block.status, Status::kOk);
        expectCirclesMeet(block, {line}, {k.r, k.s});
        expectDistinctCentres(block);
    }
}

TEST(TangentCircles, ALineAndTwoPointsThatAdmitNoCircle) {
    const P a(0, 0), b(1, 0);
    // A circle touching a line stays on one side of it, so points at y = 1 and y = -1 cannot share
    // one. A repeated point, next, leaves infinitely many circles.
    expectFailure(KvGeTangentCircles(a, b, P(0, 1), P(1, -1)), Status::kPointsOnOppositeSides);
    expectFailure(KvGeTangentCircles(a, b, P(0, 1), P(0, 1)), Status::kIndeterminate);
    // Both on the line: the second is on the tangent, away from the first.
    expectFailure(KvGeTangentCircles(a, b, P(2, 0), P(5, 0)), Status::kPointOnTangentLine);
}

TEST(TangentCircles, ALineShrunkToAPointGivesTheCircleThroughThreePoints) {
    const P a(1, 1), r(4, 5), s(-2, 3);
    const KvGeTangentCircles block(a, a, r, s);
    ASSERT_EQ(block.count, 1);
    expectCirclesMeet(block, {}, {a, r, s});
    // Three points on the line y = x have no circle through them, while a repeated point, next,
    // leaves a whole family; the two statuses keep these apart.
    expectFailure(KvGeTangentCircles(a, a, P(2, 2), P(3, 3)), Status::kNoRealSolution);
    expectFailure(KvGeTangentCircles(a, a, a, s), Status::kIndeterminate);
}

// ------------------------------------------------------- of a radius

TEST(TangentCircles, ARadiusAndTwoLines) {
    const Line l1{P(0, 0), P(2, 1)}, l2{P(1, 3), P(1, -3)};
    const KvGeTangentCircles block(l1.a, l1.b, l2.a, l2.b, 1.5);
    // Two crossing lines form four angles, and each holds one circle of the given radius.
    ASSERT_EQ(block.count, 4);
    expectCirclesMeet(block, {l1, l2}, {});
    expectDistinctCentres(block);
    // Exact comparison: the radius must be handed back as given, not recomputed from a centre.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(block.radii[i], 1.5);

    const P a(0, 0), b(1, 0);
    // Parallels 2 apart fit radius 1 anywhere along the strip, so there are infinitely many
    // circles; at 3 apart, next, there are none.
    expectFailure(KvGeTangentCircles(a, b, P(0, 2), P(1, 2), 1.0), Status::kIndeterminate);
    expectFailure(KvGeTangentCircles(a, b, P(0, 3), P(1, 3), 1.0),
                  Status::kParallelLinesMissRadius);
    // The lines cross, so only the radius can be the reason for the failure here and in the next
    // call.
    expectFailure(KvGeTangentCircles(a, b, P(0, 0), P(0, 1), 1e-12), Status::kRadiusTooSmall);
    expectFailure(KvGeTangentCircles(a, b, P(0, 0), P(0, 1), -1.0), Status::kRadiusTooSmall);
}

TEST(TangentCircles, ARadiusALineAndAPoint) {
    const Line line{P(0, 0), P(1, 0)};
    struct Case {
        const char* name;
        P r;
        int count;
    };
    // With radius 2 the centres lie at y = 2 or y = -2. The point (0.5, 1) is reached from y = 2
    // at x = 0.5 ± sqrt(3), but is 3 away from y = -2. At (0.5, -4) the two solutions merge into
    // one centre, (0.5, -2).
    const Case cases[] = {
        {"one from the line", P(0.5, 1), 2},
        {"on the line", P(0.5, 0), 2},
        {"at twice the radius", P(0.5, -4), 1},
        {"at the radius", P(0.5, 2), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KvGeTangentCircles block(line.a, line.b, k.r, 2.0);
        ASSERT_EQ(block.count, k.count);
        expectCirclesMeet(block, {line}, {k.r});
        expectDistinctCentres(block);
        for (int i = 0; i < block.count; ++i) EXPECT_EQ(block.radii[i], 2.0);
    }
    // A circle of radius 2 touching the line reaches at most 4 away from it, so 4.1 just misses.
    expectFailure(KvGeTangentCircles(line.a, line.b, P(0, 4.1), 2.0), Status::kPointTooFarFromLine);
    expectFailure(KvGeTangentCircles(line.a, line.b, P(0, 1), 0.0), Status::kRadiusTooSmall);
}

TEST(TangentCircles, ARadiusAndTwoPoints) {
    const P p(1, 1);
    // The points are exactly one diameter apart, so the two mirrored centres merge at (2, 1) and
    // must be reported once.
    const KvGeTangentCircles touching(p, P(3, 1), 1.0);
    ASSERT_EQ(touching.count, 1);
    EXPECT_NEAR(touching.centres[0].distanceTo(P(2, 1)), 0.0, 1e-15);

    const KvGeTangentCircles two(p, P(2, 2.5), 1.25);
    ASSERT_EQ(two.count, 2);
    expectCirclesMeet(two, {}, {p, P(2, 2.5)});
    expectDistinctCentres(two);

    expectFailure(KvGeTangentCircles(p, P(4, 1), 1.0), Status::kPointsTooFarApart);
    expectFailure(KvGeTangentCircles(p, p, 1.0), Status::kIndeterminate);
    expectFailure(KvGeTangentCircles(p, P(2, 1), 0.0), Status::kRadiusTooSmall);
}

// ------------------------------------------------------------- queries

TEST(TangentCircles, QueriesOfAnEmptyBlockFindNothing) {
    const KvGeTangentCircles empty;
    EXPECT_EQ(empty.count, 0);
    // The status of an empty block is kOk, so it is the count that tells whether there is a
    // circle.
    EXPECT_EQ(empty.status, Status::kOk);
    EXPECT_EQ(empty.bestFit(P(0, 0)), -1);
    EXPECT_EQ(empty.nearestCentre(P(0, 0)), -1);
    // The sevens are markers: asking for a circle that does not exist must leave the caller's
    // variables as they were.
    P centre(7, 7);
    double radius = 7.0;
    empty.circleAt(0, centre, radius);
    EXPECT_EQ(centre.x, 7.0);
    EXPECT_EQ(radius, 7.0);
}

TEST(TangentCircles, BestFitAndNearestCentrePickTheirCircle) {
    // Of the two circles of radius 1 through (0, 0) and (1, 0) the upper one
    // fits (0.5, 1 + sqrt 3/2) exactly.
    const KvGeTangentCircles block(P(0, 0), P(1, 0), 1.0);
    ASSERT_EQ(block.count, 2);
    // The order of the two circles is not fixed here, so the upper one is looked up by its centre.
    const int upper = block.centres[0].y > 0.0 ? 0 : 1;
    const P top(0.5, block.centres[upper].y + 1.0);
    EXPECT_EQ(block.bestFit(top), upper);
    // The two null arguments stand for absent optional points, and the result must equal that of
    // bestFit with one point.
    EXPECT_EQ(block.nearestToPoints(top, nullptr, nullptr), upper);
    // The point lies straight below both centres, so the lower circle wins by centre distance as
    // well as by distance to the curve.
    EXPECT_EQ(block.nearestCentre(P(0.5, -5)), 1 - upper);
    EXPECT_EQ(block.nearestToPoint(P(0.5, -5)), 1 - upper);
    // Both pass through the given points: the earlier wins.
    const P both1(0, 0), both2(1, 0);
    EXPECT_EQ(block.bestFit(both1, &both2, &both1), 0);
    EXPECT_EQ(block.nearestCentre(P(0.5, 0)), 0);

    P centre;
    double radius = 0.0;
    block.solution(1, centre, radius);
    EXPECT_EQ(centre.x, block.centres[1].x);
    EXPECT_EQ(centre.y, block.centres[1].y);
    EXPECT_EQ(radius, 1.0);
}

TEST(TangentCircles, TheStaticFormsFillTheGivenBlock) {
    // The block already holds two circles, so the call that follows has to replace them and not
    // add to them.
    KvGeTangentCircles block(P(0, 0), P(1, 0), 1.0);
    KvGeTangentCircles::tangentToThreeLines(block, P(0, 0), P(4, 0), P(4, 0), P(0, 3), P(0, 3),
                                            P(0, 0), kvGeGlobalTol);
    ASSERT_EQ(block.count, 4);
    EXPECT_NEAR(block.radii[0], 1.0, 1e-12);
    // Reuses the block while it holds four circles. A failed search must clear the count, or the
    // old circles would pass for new ones.
    KvGeTangentCircles::tangentToTwoLines(block, P(0, 0), P(1, 0), P(0, 2), P(1, 2), 1.0,
                                          kvGeGlobalTol);
    expectFailure(block, 4);
}

// A line that cannot be made meets nothing: no circle, and nothing left over.
TEST(TangentCircles, LinesThatCannotBeMadeGiveNoCircle) {
    // Both inputs give four circles elsewhere in these tests, so the failures come from the
    // allocation limit. The different limits let construction stop at different stages, and each
    // round makes its own guard.
    for (long allowed : {0L, 1L, 3L, 5L}) {
        SCOPED_TRACE(allowed);
        kvtest::FailAllocations guard(allowed);
        expectFailure(KvGeTangentCircles(P(0, 0), P(4, 0), P(4, 0), P(0, 3), P(0, 3), P(0, 0)),
                      13);
        expectFailure(KvGeTangentCircles(P(0, 0), P(2, 1), P(1, 3), P(1, -3), 1.5),
                      Status::kNoRealSolution);
    }
}

}  // namespace
