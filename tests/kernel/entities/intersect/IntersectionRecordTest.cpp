// The record of a curve/curve intersection: its layout, the exchange of the
// two curves' roles, and ownership of the overlap ranges.
#include <gtest/gtest.h>

#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// Three points with different coordinates, so a mixed-up or shifted entry shows as a mismatch.
const KvGePoint3d kA(1, 0, 0);
const KvGePoint3d kB(2, 0, 0);
const KvGePoint3d kC(3, 0, 0);

// Reads entry i through three separate accessors, so a point that has come apart from its
// parameters or codes is caught. Comparison is exact, because the record is expected to hand back
// stored values without computing on them.
void expectPoint(const KvGeIntersectionRecord& record, int i, const KvGePoint3d& p, double p1,
                 double p2, int c1, int c2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.point(i), p);
    double q1 = 0.0, q2 = 0.0;
    record.parameters(i, q1, q2);
    EXPECT_EQ(q1, p1);
    EXPECT_EQ(q2, p2);
    int d1 = 0, d2 = 0;
    record.codes(i, d1, d2);
    EXPECT_EQ(d1, c1);
    EXPECT_EQ(d2, c2);
}

struct Overlap {
    KvGeImpInterval range1{1e-12}, range2{1e-12};
    KvGePoint3d point1, point2;
    bool sameDirection = true;
};

// Collects the five outputs of overlap() by value, so a test can go on changing the record and
// still hold what it read.
Overlap overlapOf(const KvGeIntersectionRecord& record, int j) {
    Overlap o;
    record.overlap(j, o.range1, o.range2, o.point1, o.point2, o.sameDirection);
    return o;
}

TEST(IntersectionRecord, PointsStayAheadOfOverlapEnds) {
    KvGeIntersectionRecord record;
    EXPECT_EQ(record.numPoints(), 0);
    EXPECT_FALSE(record.isSwapped());
    record.addPoint(kA, 0.5, 1.5, 4, 8, 1e-10);
    // The overlap goes in between the two points, so the second point arrives when overlap data is
    // already held. It must still read as point 1, and the overlap's ends kB and kC must not be
    // counted by numPoints().
    record.addOverlap(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(2.0, 3.0), kB, kC, true);
    record.addPoint(kC, 2.5, 3.5, 16, 32, 1e-9);
    ASSERT_EQ(record.numPoints(), 2);
    ASSERT_EQ(record.numOverlaps(), 1);
    expectPoint(record, 0, kA, 0.5, 1.5, 4, 8);
    expectPoint(record, 1, kC, 2.5, 3.5, 16, 32);
    EXPECT_EQ(record.pointTolerance(1), 1e-9);

    const Overlap o = overlapOf(record, 0);
    EXPECT_EQ(o.range1, KvGeImpInterval(0.0, 1.0));
    EXPECT_EQ(o.range2, KvGeImpInterval(2.0, 3.0));
    EXPECT_EQ(o.point1, kB);
    EXPECT_EQ(o.point2, kC);
    EXPECT_TRUE(o.sameDirection);

    // Removing point 0 moves kC down to index 0 together with its parameters, codes and tolerance.
    // The overlap's own points must not shift with it.
    record.removeIntersection(0);
    ASSERT_EQ(record.numPoints(), 1);
    expectPoint(record, 0, kC, 2.5, 3.5, 16, 32);
    EXPECT_EQ(record.pointTolerance(0), 1e-9);
    EXPECT_EQ(overlapOf(record, 0).point1, kB);
}

TEST(IntersectionRecord, RolesExchangedOnTheWayInReadBackInTheCallersOrder) {
    KvGeIntersectionRecord record;
    // The exchange concerns parameters and codes. The point lies on both curves, so kA reads the
    // same with the flag set or clear.
    record.toggleSwapped();
    // Stored by the other curve, which sees itself as curve 1.
    record.addPoint(kA, 0.25, 0.75, 4, 8, 1e-10);
    // While the flag is set the values read as they were given...
    expectPoint(record, 0, kA, 0.25, 0.75, 4, 8);
    record.toggleSwapped();
    // ... and in the first caller's order once it is cleared.
    expectPoint(record, 0, kA, 0.75, 0.25, 8, 4);
}

TEST(IntersectionRecord, OppositeOverlapAddedWithRolesExchangedReadsExchanged) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same);
        KvGeIntersectionRecord record;
        record.toggleSwapped();
        record.addOverlap(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(5.0, 7.0), kA, kB, same);
        record.toggleSwapped();
        // With same false, kA pairs 0 on the first range with 7 on the second, and kB pairs 1 with
        // 5. Once the roles are exchanged the range 5 to 7 comes first, its lower end is kB, and
        // so the two points trade places.
        const Overlap o = overlapOf(record, 0);
        EXPECT_EQ(o.range1, KvGeImpInterval(5.0, 7.0));
        EXPECT_EQ(o.range2, KvGeImpInterval(0.0, 1.0));
        EXPECT_EQ(o.sameDirection, same);
        // Point 1 is the end that comes first along the caller's curve.
        EXPECT_EQ(o.point1, same ? kA : kB);
        EXPECT_EQ(o.point2, same ? kB : kA);
    }
}

TEST(IntersectionRecord, ClearEmptiesButKeepsTheFlag) {
    KvGeIntersectionRecord record;
    record.toggleSwapped();
    record.addOverlap(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(), kA, kB, true);
    record.addPoint(kC, 1.0, 2.0, 16384, 16384, 1e-10);
    // The flag tells in which order values are handed over, not what is stored, so emptying the
    // record leaves it set.
    record.clear();
    EXPECT_EQ(record.numPoints(), 0);
    EXPECT_EQ(record.numOverlaps(), 0);
    EXPECT_TRUE(record.isSwapped());
}

TEST(IntersectionRecord, CopiesOwnTheirRanges) {
    // Held on the heap so it can be destroyed before the copies are read: a range shared with the
    // original would then be gone.
    auto* original = new KvGeIntersectionRecord;
    original->addOverlap(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(true, 2.0), kA, kB, false);
    original->addPoint(kC, 1.0, 2.0, 4, 8, 1e-10);
    const KvGeIntersectionRecord copy(*original);
    KvGeIntersectionRecord assigned;
    // The target already has an overlap, so the assignment must replace it. Appending would give
    // two overlaps and fail the count below.
    assigned.addOverlap(KvGeImpInterval(8.0, 9.0), KvGeImpInterval(8.0, 9.0), kC, kC, true);
    assigned = *original;
    delete original;
    for (const KvGeIntersectionRecord* r :
         {&copy, static_cast<const KvGeIntersectionRecord*>(&assigned)}) {
        ASSERT_EQ(r->numPoints(), 1);
        ASSERT_EQ(r->numOverlaps(), 1);
        expectPoint(*r, 0, kC, 1.0, 2.0, 4, 8);
        const Overlap o = overlapOf(*r, 0);
        EXPECT_EQ(o.range1, KvGeImpInterval(0.0, 1.0));
        EXPECT_TRUE(o.range2.isBoundedBelow());
        EXPECT_FALSE(o.range2.isBoundedAbove());
        EXPECT_EQ(o.range2.lowerBound(), 2.0);
        EXPECT_FALSE(o.sameDirection);
    }
}

TEST(IntersectionRecord, NoMemoryLeavesTheArraysInStep) {
    KvGeIntersectionRecord record;
    record.addPoint(kA, 0.0, 1.0, 4, 8, 1e-10);
    for (long allowed = 0; allowed < 6; ++allowed) {
        SCOPED_TRACE(allowed);
        // Copied before allocations start to fail, so each round begins with the one complete
        // point.
        KvGeIntersectionRecord attempt(record);
        {
            kvtest::FailAllocations failing(allowed);
            attempt.addOverlap(KvGeImpInterval(0.0, 1.0), KvGeImpInterval(0.0, 1.0), kB, kC, true);
            // Both parameters equal k, so point i must read i - 1: kA is point 0, and k = 0
            // becomes point 1. An addition lost between two that succeeded would break this
            // sequence.
            for (int k = 0; k < 8; ++k) attempt.addPoint(kC, k, k, 16, 32, 1e-10);
        }
        // Whatever went in went in whole.
        const int points = attempt.numPoints();
        // The point present before the failures must survive them.
        ASSERT_GE(points, 1);
        for (int i = 1; i < points; ++i) expectPoint(attempt, i, kC, i - 1, i - 1, 16, 32);
        expectPoint(attempt, 0, kA, 0.0, 1.0, 4, 8);
        // The overlap may have been refused for lack of memory. If it is there, its second end
        // must have stayed intact while points were added ahead of it.
        if (attempt.numOverlaps() == 1) {
            EXPECT_EQ(overlapOf(attempt, 0).point2, kC);
        }
    }
}

}  // namespace
