/*
 * Checks the tangent lines that KvGeTangentLines finds from a point to a circle and between two
 * circles. A result holds count lines, each with a base point, a direction and two parameters that
 * lead along it to its ends. The helpers test tangency through distance and perpendicularity and
 * rely on directions of unit length. Tests assert the count before they read entries, and inputs
 * without a tangent must give a count of 0 and a matching status. Circles of radius 0 are treated
 * as points throughout, and the last test covers choosing the line nearest to given points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/entities/arcs/KvGeTangentLines.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using P = KvGePoint2d;
namespace Status = KvGeTangentLineStatus;
using V = KvGeVector2d;

struct Circle {
    P centre;
    // May be 0, in which case the circle stands for its centre.
    double radius;
};

double distanceFromLine(const KvGeTangentLines& block, int i, const P& q) {
    const V& d = block.directions[i];
    const V w = q - block.points[i];
    // The cross product is the distance only because the direction has length 1; it is not divided
    // by that length here.
    return std::abs(d.x * w.y - d.y * w.x);
}

// Line i touches the circle: it lies as far from the centre as the radius,
// and its end on that circle is where it touches.
void expectTouches(const KvGeTangentLines& block, int i, const Circle& c, const P& end) {
    // Rounding errors grow with the radius and with the distance from the origin, so the tolerance
    // grows with both.
    const double scale = 1.0 + c.radius + c.centre.asVector().length();
    EXPECT_NEAR(distanceFromLine(block, i, c.centre), c.radius, 1e-12 * scale);
    EXPECT_NEAR(end.distanceTo(c.centre), c.radius, 1e-12 * scale);
    // The radius to the touching point is perpendicular to the line. Without this check an end
    // could lie on the circle at some other place.
    EXPECT_NEAR(block.directions[i].dotProduct(end - c.centre), 0.0, 1e-12 * scale);
}

void expectUnitDirections(const KvGeTangentLines& block) {
    for (int i = 0; i < block.count; ++i) EXPECT_NEAR(block.directions[i].length(), 1.0, 1e-15);
}

// -------------------------------------------------- a point and a circle

TEST(TangentLines, APointOutsideACircleGivesTwoTangents) {
    const Circle c{P(1, 1), 1.0};
    const P p(3, 1);
    const KvGeTangentLines block(c.centre, c.radius, p);
    // The point is 2 from the centre of a circle of radius 1, so each tangent has length sqrt(4 -
    // 1) = sqrt(3) and leaves the centre line at asin(1 / 2) = pi / 6.
    ASSERT_EQ(block.count, 2);
    EXPECT_EQ(block.status, Status::kOk);
    expectUnitDirections(block);
    const V toCentre = (c.centre - p).normal();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        P point, end1, end2;
        V direction;
        block.lineAt(i, point, direction, end1, end2);
        // The line starts at the given point and its second end stays there; the first end is
        // where it touches the circle.
        EXPECT_TRUE(point.isEqualTo(p));
        EXPECT_TRUE(end2.isEqualTo(p));
        EXPECT_NEAR(block.params1[i], std::sqrt(3.0), 1e-14);
        EXPECT_NEAR(std::acos(direction.dotProduct(toCentre)), std::numbers::pi / 6.0, 1e-14);
        expectTouches(block, i, c, end1);
    }
    // One on either side of the line to the centre.
    EXPECT_LT(block.directions[0].y * block.directions[1].y, 0.0);
}

TEST(TangentLines, RandomPointsOutsideCirclesGiveTangentsThroughThem) {
    kvtest::RandomValues random(11u);
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        const Circle c{P(random.uniform(-10, 10), random.uniform(-10, 10)),
                       random.uniform(0.1, 5.0)};
        const P p(random.uniform(-10, 10), random.uniform(-10, 10));
        // Leaves out points inside, which have no tangent, and points barely outside, where the
        // two tangents merge into the single one of a point on the circle.
        if (p.distanceTo(c.centre) < c.radius + 1e-3) continue;
        const KvGeTangentLines block(c.centre, c.radius, p);
        ASSERT_EQ(block.count, 2);
        for (int i = 0; i < 2; ++i) {
            // Exactly 0 is a fair demand: when the stored base point is p itself, the difference
            // in distanceFromLine is the zero vector.
            EXPECT_EQ(distanceFromLine(block, i, p), 0.0);
            expectTouches(block, i, c, block.points[i] + block.params1[i] * block.directions[i]);
        }
    }
}

TEST(TangentLines, APointOnTheCircleGivesItsTangent) {
    const Circle c{P(0, 0), 2.0};
    // The rounded sine and cosine put the point on the circle only to within rounding, and it must
    // still count as lying on it.
    const P p(2.0 * std::cos(0.7), 2.0 * std::sin(0.7));
    const KvGeTangentLines block(c.centre, c.radius, p);
    ASSERT_EQ(block.count, 1);
    EXPECT_EQ(block.params1[0], 0.0);
    EXPECT_EQ(block.params2[0], 0.0);
    expectTouches(block, 0, c, block.points[0]);
}

TEST(TangentLines, APointInsideTheCircleOrAtACentreGivesNone) {
    // The point (1, 1) is about 1.41 from the centre, within the radius of 2.
    const KvGeTangentLines inside(P(0, 0), 2.0, P(1, 1));
    EXPECT_EQ(inside.count, 0);
    EXPECT_EQ(inside.status, Status::kInside);
    // The point and the circle are one place, so no direction is defined for a line.
    const KvGeTangentLines atCentre(P(1, 2), 0.0, P(1, 2));
    EXPECT_EQ(atCentre.count, 0);
    EXPECT_EQ(atCentre.status, Status::kPointAtDegenerateCentre);
    // A circle of no radius is its centre: the line runs from the point to it.
    const KvGeTangentLines toCentre(P(1, 2), 0.0, P(4, 6));
    ASSERT_EQ(toCentre.count, 1);
    // The offset (3, 4) gives a length of exactly 5, so the comparison needs no tolerance.
    EXPECT_EQ(toCentre.params1[0], 5.0);
    P point, end1, end2;
    V direction;
    toCentre.lineAt(0, point, direction, end1, end2);
    EXPECT_TRUE(end1.isEqualTo(P(1, 2)));
    EXPECT_TRUE(end2.isEqualTo(P(4, 6)));
}

// --------------------------------------------------------- two circles

struct PairCase {
    const char* name;
    Circle c1, c2;
    int count;
};

// Every common tangent touches both circles: its first end on the first,
// its second end on the second.
TEST(TangentLines, CommonTangentsOfTwoCirclesTouchBoth) {
    // The count follows from the centre distance against the sum and the difference of the radii:
    // 4 beyond the sum, 3 at the sum, 2 in between, 1 at the difference. Centres 3 apart with
    // radii 1 and 2 touch outside and give 3; centres 1 apart with radii 3 and 2 touch inside and
    // give 1.
    const PairCase cases[] = {
        {"separate", {P(0, 0), 1.0}, {P(4, 0), 1.0}, 4},
        {"separate, unequal", {P(-1, 2), 0.5}, {P(3, -1), 2.0}, 4},
        {"touching outside", {P(0, 0), 1.0}, {P(3, 0), 2.0}, 3},
        {"intersecting", {P(0, 0), 2.0}, {P(1, 1), 1.5}, 2},
        {"intersecting, equal", {P(0, 0), 1.0}, {P(0, 1), 1.0}, 2},
        {"touching inside", {P(0, 0), 3.0}, {P(1, 0), 2.0}, 1},
        {"touching inside, larger second", {P(1, 0), 2.0}, {P(0, 0), 3.0}, 1},
    };
    for (const PairCase& k : cases) {
        SCOPED_TRACE(k.name);
        const KvGeTangentLines block(k.c1.centre, k.c1.radius, k.c2.centre, k.c2.radius);
        ASSERT_EQ(block.count, k.count);
        EXPECT_EQ(block.status, Status::kOk);
        expectUnitDirections(block);
        for (int i = 0; i < block.count; ++i) {
            SCOPED_TRACE(i);
            P point, end1, end2;
            V direction;
            block.lineAt(i, point, direction, end1, end2);
            // The ends follow the order of the arguments, so the pair that touches inside is also
            // run with the larger circle second.
            expectTouches(block, i, k.c1, end1);
            expectTouches(block, i, k.c2, end2);
        }
    }
}

TEST(TangentLines, TwoUnitCirclesFourApartGiveTwoOuterAndTwoInnerTangents) {
    const KvGeTangentLines block(P(0, 0), 1.0, P(4, 0), 1.0);
    // The fixed indices below rely on the order of the result: the outer tangents fill entries 0
    // and 1, the inner ones entries 2 and 3.
    ASSERT_EQ(block.count, 4);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(std::abs(block.directions[i].y), 0.0, 1e-15);
        EXPECT_NEAR(std::abs(block.points[i].y), 1.0, 1e-15);
    }
    EXPECT_LT(block.points[0].y * block.points[1].y, 0.0);
    // The inner ones cross the centre line between the circles.
    for (int i = 2; i < 4; ++i) {
        // The step along the line at which y becomes 0. The radii are equal, so the crossing must
        // lie midway between the centres, at x = 2.
        const double s = -block.points[i].y / block.directions[i].y;
        EXPECT_NEAR(block.points[i].x + s * block.directions[i].x, 2.0, 1e-14);
    }
}

TEST(TangentLines, RandomPairsOfCirclesGiveTangentsTouchingBoth) {
    kvtest::RandomValues random(13u);
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const Circle c1{P(random.uniform(-5, 5), random.uniform(-5, 5)), random.uniform(0.1, 3)};
        const Circle c2{P(random.uniform(-5, 5), random.uniform(-5, 5)), random.uniform(0.1, 3)};
        const double a = c1.centre.distanceTo(c2.centre);
        const double d = std::abs(c1.radius - c2.radius), s = c1.radius + c2.radius;
        // At either limit the circles touch and the count becomes 1 or 3, so pairs within 1e-6 of
        // one are left to the fixed cases above.
        if (std::abs(a - d) < 1e-6 || std::abs(a - s) < 1e-6) continue;
        const KvGeTangentLines block(c1.centre, c1.radius, c2.centre, c2.radius);
        // With radii 1 and 2.5 the limits are 1.5 and 3.5: centres 1 apart give no tangent, 3
        // apart give two, 4 apart give four.
        const int expected = a < d ? 0 : (a < s ? 2 : 4);
        ASSERT_EQ(block.count, expected);
        EXPECT_EQ(block.status, expected == 0 ? Status::kInside : Status::kOk);
        for (int i = 0; i < block.count; ++i) {
            expectTouches(block, i, c1, block.points[i] + block.params1[i] * block.directions[i]);
            expectTouches(block, i, c2, block.points[i] + block.params2[i] * block.directions[i]);
        }
    }
}

TEST(TangentLines, TwoCirclesWithoutACommonTangentReportWhy) {
    struct Case {
        const char* name;
        Circle c1, c2;
        int status;
    };
    // Circles about one centre are told apart from nested ones with different centres, and equal
    // circles from both. Two radii of 0 at one place count as a point at a centre, not as the same
    // circle.
    const Case cases[] = {
        {"the same circle", {P(1, 1), 2.0}, {P(1, 1), 2.0}, Status::kSameCircle},
        {"concentric", {P(1, 1), 2.0}, {P(1, 1), 3.0}, Status::kConcentric},
        {"nested", {P(0, 0), 5.0}, {P(1, 1), 1.0}, Status::kInside},
        {"nested, larger second", {P(1, 1), 1.0}, {P(0, 0), 5.0}, Status::kInside},
        {"two centres at one place", {P(1, 1), 0.0}, {P(1, 1), 0.0},
         Status::kPointAtDegenerateCentre},
        {"a point inside the second", {P(0.5, 0), 0.0}, {P(0, 0), 1.0}, Status::kInside},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const KvGeTangentLines block(k.c1.centre, k.c1.radius, k.c2.centre, k.c2.radius);
        EXPECT_EQ(block.count, 0);
        EXPECT_EQ(block.status, k.status);
    }
}

TEST(TangentLines, CirclesOfNoRadiusAreTheirCentres) {
    // A point and a circle, either way round.
    for (const bool pointFirst : {true, false}) {
        SCOPED_TRACE(pointFirst);
        const Circle point{P(3, 1), 0.0}, circle{P(1, 1), 1.0};
        // The result does not follow the argument order here: either way the line starts at the
        // point, and the first parameter leads to the circle.
        const KvGeTangentLines block = pointFirst
                                           ? KvGeTangentLines(point.centre, 0.0, circle.centre, 1.0)
                                           : KvGeTangentLines(circle.centre, 1.0, point.centre, 0.0);
        ASSERT_EQ(block.count, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(block.points[i].isEqualTo(point.centre));
            expectTouches(block, i, circle, block.points[i] + block.params1[i] * block.directions[i]);
        }
    }
    // Two points: the line from the second to the first.
    const KvGeTangentLines twoPoints(P(0, 0), 0.0, P(3, 4), 0.0);
    ASSERT_EQ(twoPoints.count, 1);
    EXPECT_TRUE(twoPoints.points[0].isEqualTo(P(3, 4)));
    EXPECT_EQ(twoPoints.params1[0], 5.0);
}

// ------------------------------------------------------------- queries

TEST(TangentLines, BestFitPicksTheNearestLine) {
    const KvGeTangentLines empty;
    EXPECT_EQ(empty.bestFit(P(0, 0)), -1);
    // The nines are markers: reading a line from an empty result must leave the caller's values
    // alone.
    P point(9, 9);
    V direction(9, 9);
    empty.lineAt(0, point, direction);
    EXPECT_EQ(point.x, 9.0);

    const KvGeTangentLines block(P(0, 0), 1.0, P(4, 0), 1.0);
    ASSERT_EQ(block.count, 4);
    // The outer tangents are y = 1 and y = -1, in an order not fixed here, so the upper one is
    // looked up.
    const int upper = block.points[0].y > 0.0 ? 0 : 1;
    EXPECT_EQ(block.bestFit(P(10, 1)), upper);
    // Both points lie on y = -1 but beyond the touching points at x = 0 and x = 4, so the distance
    // is taken to the unbounded line and not to the piece between its ends.
    const P below(-3, -1);
    EXPECT_EQ(block.bestFit(P(10, -1), &below), 1 - upper);
    // The two tangents from a point mirror each other: a point on the mirror
    // is as far from both, and the earlier wins.
    const KvGeTangentLines mirrored(P(0, 0), 1.0, P(2, 0));
    ASSERT_EQ(mirrored.count, 2);
    EXPECT_EQ(mirrored.bestFit(P(5, 0)), 0);
}

}  // namespace
