// The crossings of the public arc handles forward to the closed forms: the
// count and both points come back, 2-D ones without z.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/surface/KvGePlane.h"

namespace {

using kvtest::near;

// Half the chord of a unit circle at distance 0.5 from its centre: sqrt(1 - 0.25), about 0.866.
// Most expected points below are built from it.
const double kS = std::sqrt(0.75);
const KvGeVector3d kUp(0, 0, 1);

// The two points, in either order.
void expectPair(const KvGePoint3d& p1, const KvGePoint3d& p2, const KvGePoint3d& a,
                const KvGePoint3d& b) {
    // Both points must match within one of the two orders, so a result that returns the same
    // crossing twice fails.
    EXPECT_TRUE((near(p1, a, 1e-12) && near(p2, b, 1e-12)) ||
                (near(p1, b, 1e-12) && near(p2, a, 1e-12)));
}
void expectPair(const KvGePoint2d& p1, const KvGePoint2d& p2, const KvGePoint2d& a,
                const KvGePoint2d& b) {
    // Lifting the points to z = 0 lets the 3-D overload do the comparison with the same tolerance.
    expectPair(KvGePoint3d(p1.x, p1.y, 0), KvGePoint3d(p2.x, p2.y, 0), KvGePoint3d(a.x, a.y, 0),
               KvGePoint3d(b.x, b.y, 0));
}

TEST(ArcHandleCrossing, SpaceHandles) {
    const KvGeCircArc3d unit(KvGePoint3d(), kUp, 1.0);
    const KvGeEllipArc3d ellipse(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 1.0,
                                 0.5);
    // The start value -1 is no valid count, so the first check fails if the call leaves count
    // unwritten. The outputs are reused from call to call, and ASSERT_TRUE ends the test on a
    // false return before stale points are compared.
    int count = -1;
    KvGePoint3d p1, p2, q1, q2;
    ASSERT_TRUE(unit.intersectWith(KvGeLine3d(KvGePoint3d(0, 0.5, 0), KvGeVector3d(1, 0, 0)),
                                   count, p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(kS, 0.5, 0), KvGePoint3d(-kS, 0.5, 0));

    // Equal circles with centres at x = 0 and x = 1 meet halfway between them, on x = 0.5.
    ASSERT_TRUE(unit.intersectWith(KvGeCircArc3d(KvGePoint3d(1, 0, 0), kUp, 1.0), count, p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(0.5, kS, 0), KvGePoint3d(0.5, -kS, 0));

    // This plane cuts the circle along that same chord, so the expected points repeat.
    ASSERT_TRUE(unit.intersectWith(KvGePlane(KvGePoint3d(0.5, 0, 0), KvGeVector3d(1, 0, 0)), count,
                                   p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(0.5, kS, 0), KvGePoint3d(0.5, -kS, 0));

    // x = 0.5 meets the ellipse at y = +-0.5 sqrt(0.75).
    ASSERT_TRUE(ellipse.intersectWith(KvGeLine3d(KvGePoint3d(0.5, 0, 0), KvGeVector3d(0, 1, 0)),
                                      count, p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(0.5, 0.5 * kS, 0), KvGePoint3d(0.5, -0.5 * kS, 0));
    // At y = 0.25, half the minor radius, x is sqrt(1 - 0.5 * 0.5), which is kS again.
    ASSERT_TRUE(ellipse.intersectWith(KvGePlane(KvGePoint3d(0, 0.25, 0), KvGeVector3d(0, 1, 0)),
                                      count, p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(kS, 0.25, 0), KvGePoint3d(-kS, 0.25, 0));

    // The line y = 0.5 two units up, seen from above: it misses the ellipse
    // (y reaches 0.5 only at its top) but for that one touch.
    const KvGeLine3d above(KvGePoint3d(0, 0.5, 2), KvGeVector3d(1, 0, 0));
    // The crossing is judged along kUp: p1 and p2 lie on the arc, while q1 and q2 are the matching
    // points on the line.
    ASSERT_TRUE(unit.projIntersectWith(above, kUp, count, p1, p2, q1, q2));
    ASSERT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint3d(kS, 0.5, 0), KvGePoint3d(-kS, 0.5, 0));
    // The order of the pairs is free, but q1 must belong to p1 and q2 to p2; each lies 2 units
    // straight above its partner.
    EXPECT_TRUE(near(q1, p1 + 2.0 * kUp, 1e-12));
    EXPECT_TRUE(near(q2, p2 + 2.0 * kUp, 1e-12));
    // With a single touch only p1 and q1 are checked; p2 and q2 carry no expectation.
    ASSERT_TRUE(ellipse.projIntersectWith(above, kUp, count, p1, p2, q1, q2));
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(near(p1, KvGePoint3d(0, 0.5, 0), 1e-12));
    EXPECT_TRUE(near(q1, KvGePoint3d(0, 0.5, 2), 1e-12));
    // A plane parallel to the arc finds nothing and says so.
    count = -1;
    // The circle lies in z = 0 and the plane in z = 1. Because count was just reset to -1, the 0
    // has to be written by the failing call itself.
    EXPECT_FALSE(unit.intersectWith(KvGePlane(KvGePoint3d(0, 0, 1), kUp), count, p1, p2));
    EXPECT_EQ(count, 0);
}

TEST(ArcHandleCrossing, PlaneHandlesDropZ) {
    const KvGeCircArc2d unit(KvGePoint2d(0, 0), 1.0);
    int count = -1;
    KvGePoint2d p1, p2;
    ASSERT_TRUE(unit.intersectWith(KvGeCircArc2d(KvGePoint2d(1, 0), 1.0), count, p1, p2));
    EXPECT_EQ(count, 2);
    expectPair(p1, p2, KvGePoint2d(0.5, kS), KvGePoint2d(0.5, -kS));
    // The segment ends at x = 0: one crossing.
    ASSERT_TRUE(unit.intersectWith(KvGeLineSeg2d(KvGePoint2d(-2, 0.5), KvGePoint2d(0, 0.5)), count,
                                   p1, p2));
    // The endless line y = 0.5 would also cross at x = +kS, but the segment covers only x from -2
    // to 0. The one crossing that remains must arrive in p1.
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(p1.x, -kS, 1e-12);
    EXPECT_NEAR(p1.y, 0.5, 1e-12);

    // With centre (1, 1) and radii 2 and 1, the ellipse spans x from -1 to 3 and y from 0 to 2.
    const KvGeEllipArc2d ellipse(KvGePoint2d(1, 1), KvGeVector2d(1, 0), KvGeVector2d(0, 1), 2.0,
                                 1.0);
    ASSERT_TRUE(ellipse.intersectWith(KvGeLine2d(KvGePoint2d(1, 0), KvGeVector2d(0, 1)), count, p1,
                                      p2));
    EXPECT_EQ(count, 2);
    // The line x = 1 runs through the centre, so it meets the ellipse at the two ends of the minor
    // axis.
    expectPair(p1, p2, KvGePoint2d(1, 2), KvGePoint2d(1, 0));
    // The line x = 4 lies past the right end at x = 3. Since count still holds 2 from the call
    // before, the 0 shows that a miss overwrites it.
    EXPECT_FALSE(ellipse.intersectWith(KvGeLine2d(KvGePoint2d(4, 0), KvGeVector2d(0, 1)), count, p1,
                                       p2));
    EXPECT_EQ(count, 0);
}

}  // namespace
