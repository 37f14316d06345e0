/*
 * Checks curve intersections through the record they fill: isolated points with one parameter per
 * curve, or overlaps with one interval per curve. The first check evaluates both curves at the
 * recorded parameters, so a point and its parameters must agree. The last one intersects two
 * ranges of a single curve with each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/curve/CurveTestCurves.h"

namespace {

using kvtest::TestBezier;
using kvtest::TestHelix;
using kvtest::TestLimacon;

const KvGeTol kTol;
const KvGeVector3d kUp(0.0, 0.0, 1.0);

TEST(CurveIntersect, ParametersComeInTheCallersOrder) {
    // Its height is 9t(1 - t), at most 2.25, so the line at height 1 cuts it at t near 0.127 and
    // 0.873.
    const TestBezier arch(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 3, 0), KvGePoint3d(3, 3, 0),
                          KvGePoint3d(4, 0, 0));
    // Across the arch at height 1: two crossings.
    const KvGeImpLinearEnt3d across(KvGePoint3d(-1, 1, 0), KvGePoint3d(5, 1, 0), true, true);
    // The arch starts at the centre of this unit circle and ends outside it at x = 4, leaving it
    // once.
    const TestHelix coil(1.0, 0.0, KvGeImpInterval(0.0, 2 * M_PI));
    struct Pair {
        const KvGeImpCurve3d *first, *second;
        int count;
    } pairs[] = {{&arch, &across, 2}, {&across, &arch, 2}, {&arch, &coil, 1}, {&coil, &arch, 1}};
    for (const Pair& p : pairs) {
        KvGeIntersectionRecord record;
        EXPECT_TRUE(p.first->intersectWith(*p.second, kUp, record, kTol));
        EXPECT_FALSE(record.isSwapped());
        ASSERT_EQ(record.numPoints(), p.count);
        for (int i = 0; i < record.numPoints(); ++i) {
            double s, t;
            record.parameters(i, s, t);
            // s must belong to the first curve and t to the second whichever way round the pair is
            // given; exchanged parameters would evaluate to other points.
            EXPECT_TRUE(kvtest::near(p.first->evalPoint(s), record.point(i), 1e-9));
            EXPECT_TRUE(kvtest::near(p.second->evalPoint(t), record.point(i), 1e-9));
        }
    }
}

TEST(CurveIntersect, OneCarrierGivesTheOverlapAndNoPoints) {
    const TestHelix helix(1.0, 0.2, KvGeImpInterval(0.0, 5.0));
    const TestHelix same(helix);
    KvGeIntersectionRecord record;
    EXPECT_TRUE(helix.intersectWith(same, kUp, record, kTol));
    // The shared points belong to the overlap, the ends at 0 and 5 included, so none is listed
    // singly.
    EXPECT_EQ(record.numPoints(), 0);
    ASSERT_EQ(record.numOverlaps(), 1);
    KvGeImpInterval onThis, onOther;
    KvGePoint3d start, end;
    bool sameDirection = false;
    record.overlap(0, onThis, onOther, start, end, sameDirection);
    EXPECT_TRUE(onThis == KvGeImpInterval(0.0, 5.0));
    EXPECT_TRUE(sameDirection);
}

TEST(CurveIntersect, TwoRangesOfOneCurve) {
    // The limacon's loop: its two passes through the origin lie in the two
    // halves of the turn (ranges that do not touch, which would meet at
    // their common ends).
    const TestLimacon limacon(2.0, 1.0, KvGeImpInterval(0.0, 2 * M_PI));
    KvGeIntersectionRecord record;
    EXPECT_TRUE(limacon.intersectRanges(KvGeImpInterval(0.2, 3.0), KvGeImpInterval(3.3, 6.0), kUp,
                                        record, kTol));
    ASSERT_EQ(record.numPoints(), 1);
    double u, w;
    record.parameters(0, u, w);
    // 1 + 2 cos t is zero at both parameters, where cos t is -1/2, and each range holds one of
    // them.
    EXPECT_NEAR(u, 2 * M_PI / 3, 1e-8);
    EXPECT_NEAR(w, 4 * M_PI / 3, 1e-8);
    EXPECT_TRUE(kvtest::near(record.point(0), KvGePoint3d(0, 0, 0), 1e-9));
}

}  // namespace
