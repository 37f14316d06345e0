// The curve/curve intersection object: computed once on demand, under its
// ranges, following its curves' changes and deletions; results carried
// through swaps, copies and transforms; and the public handles over it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt2d.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt3d.h"
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Int = KvGeImpCurveCurveInt3d;
using kvtest::near;
namespace Code = KvGeIntersectionCode;

// The plane normal most of these tests hand over. Crossing codes are read against it, so turning
// it over would exchange left and right.
const KvGeVector3d kUp(0, 0, 1);

// A segment that counts the intersect operations asked of it and records
// the interval it had while it answered.
class CountingSegment : public KvGeImpLinearEnt3d {
public:
    // Bounded at both ends, so its interval is [0, 1] and a parameter is the fraction of the way
    // from the first point to the second.
    CountingSegment(const KvGePoint3d& from, const KvGePoint3d& to)
        : KvGeImpLinearEnt3d(from, to, true, true) {}

    bool intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& normal,
                       KvGeIntersectionRecord& record, const KvGeTol& tol) const override {
        // Counted and recorded before the call is passed on: the object narrows a curve's interval
        // just for the calculation, so its state during the call can be read nowhere else.
        ++intersections;
        getInterval(seen);
        return KvGeImpLinearEnt3d::intersectWith(curve, normal, record, tol);
    }
    bool selfIntersections(KvGeIntersectionRecord& record, const KvGeVector3d& normal,
                           double offset, const KvGeTol& tol) const override {
        ++selfCalls;
        lastOffset = offset;
        getInterval(seen);
        return KvGeImpLinearEnt3d::selfIntersections(record, normal, offset, tol);
    }
    bool intersectRanges(const KvGeImpInterval& r1, const KvGeImpInterval& r2,
                         const KvGeVector3d& normal, KvGeIntersectionRecord& record,
                         const KvGeTol& tol) const override {
        // No interval is recorded here, because the ranges arrive as arguments and the segment's
        // own interval is left as it was.
        ++rangeCalls;
        return KvGeImpLinearEnt3d::intersectRanges(r1, r2, normal, record, tol);
    }
    // Counts narrowing and putting back alike. A test therefore compares the counter before and
    // after a step and does not expect a fixed number.
    void setInterval(const KvGeImpInterval& interval, bool notify) override {
        ++intervalSets;
        KvGeImpLinearEnt3d::setInterval(interval, notify);
    }

    // Mutable because the intersect overrides that write them are const.
    mutable int intersections = 0;
    mutable int selfCalls = 0;
    mutable int rangeCalls = 0;
    // Starts at a value no test expects, so an offset of 0.0 read later must have come from a
    // call.
    mutable double lastOffset = -1.0;
    mutable KvGeImpInterval seen{1e-12};
    int intervalSets = 0;
};

// Two segments crossing at (1, 1, 0), each at its parameter 0.5.
struct Cross {
    // Tests declare the Cross before the object under test, so that the object is destroyed first
    // and the segments outlive its links to them.
    CountingSegment a{KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0)};
    CountingSegment b{KvGePoint3d(0, 2, 0), KvGePoint3d(2, 0, 0)};
};

// The count is the query that sets off a pending calculation. A failed ASSERT leaves just this
// helper, so the calling test carries on after it.
void expectCrossing(Int& it, double p1, double p2) {
    ASSERT_EQ(it.intersectionCount(), 1);
    EXPECT_TRUE(near(it.intersectionPoint(0), KvGePoint3d(1, 1, 0), 1e-12));
    double t1 = 0, t2 = 0;
    it.intersectionParameters(0, t1, t2);
    EXPECT_NEAR(t1, p1, 1e-12);
    EXPECT_NEAR(t2, p2, 1e-12);
}

// Without curves the queries still answer: zero counts, and a plane normal that falls back to +z.
TEST(CurveCurveInt, ADefaultObjectAsksNoCurve) {
    Int it;
    EXPECT_EQ(it.intersectionCount(), 0);
    EXPECT_EQ(it.overlapCount(), 0);
    EXPECT_TRUE(near(it.planeNormal(), kUp));
    EXPECT_TRUE(it.isKindOf(KvGeEntityType::kCurveCurveInt3d, false));
    EXPECT_EQ(it.type(true), KvGeEntityType::kCurveCurveInt3d);
    // Out-of-range indices read as nothing rather than as memory.
    EXPECT_TRUE(near(it.intersectionPoint(3), KvGePoint3d::kOrigin));
    EXPECT_FALSE(it.isTangential(-1));
}

// Follows one object through lazy calculation, narrowed ranges and the bulk getters. The segment's
// counter, not the answers alone, shows when the work is done.
TEST(CurveCurveInt, ComputesOnceOnDemandUnderItsRanges) {
    Cross c;
    // A zero normal asks the object to derive one from the curves' common plane. That leaves its
    // sign open, which is why either sense is accepted below.
    Int it(&c.a, &c.b, KvGeVector3d::kZero, kvGeGlobalTol);
    EXPECT_EQ(c.a.intersections, 0);
    expectCrossing(it, 0.5, 0.5);
    // Asked again purely for the counter: a second calculation would raise it to 2.
    it.intersectionCount();
    EXPECT_EQ(c.a.intersections, 1);
    // The normal came from the segments' plane; the crossing codes follow it.
    EXPECT_TRUE(near(it.planeNormal().normal(), kUp) || near(it.planeNormal().normal(), -kUp));
    int c1 = 0, c2 = 0;
    it.intersectionConfigurations(0, c1, c2);
    // With the normal's sign open, which side each curve comes from is open too. What holds either
    // way is that the two codes of a crossing differ.
    EXPECT_NE(c1, c2);
    EXPECT_TRUE(it.isTransversal(0));
    EXPECT_FALSE(it.isTangential(0));
    EXPECT_TRUE(it.isOn(KvGePoint3d(1, 1, 0), kvGeGlobalTol));
    EXPECT_FALSE(it.isOn(KvGePoint3d(1, 1.1, 0), kvGeGlobalTol));

    // Ranges that leave the crossing out find nothing; the curves get their
    // own intervals back.
    it.set(&c.a, &c.b, KvGeImpInterval(0.0, 0.4), KvGeImpInterval(0.0, 1.0), kUp, kvGeGlobalTol);
    // The crossing is at 0.5 on the first segment, outside [0, 0.4], although the second segment's
    // range still holds it.
    EXPECT_EQ(it.intersectionCount(), 0);
    // The segment had the narrowed interval while it answered, and the next check shows it has its
    // full one again afterwards.
    EXPECT_EQ(c.a.seen, KvGeImpInterval(0.0, 0.4));
    EXPECT_EQ(c.a.interval(), KvGeImpInterval(0.0, 1.0));
    KvGeImpInterval r1, r2;
    it.getRanges(r1, r2);
    EXPECT_EQ(r1, KvGeImpInterval(0.0, 0.4));

    KvGePoint3dArray points;
    KvGeDoubleArray params1, params2, tolerances;
    KvGeIntArray codes1, codes2;
    // Set without ranges, the object goes back to the curves' own intervals, so the crossing that
    // [0, 0.4] had cut off is found again.
    it.set(&c.a, &c.b, kUp, kvGeGlobalTol);
    it.getResults(points, params1, params2, codes1, codes2, tolerances);
    ASSERT_EQ(points.length(), 1);
    EXPECT_EQ(params1[0], 0.5);
    EXPECT_EQ(tolerances[0], kvGeGlobalTol.pointTolerance());

    KvGeImpPointOnCurve3d onSecond;
    it.getPointOnCurve2(0, onSecond);
    EXPECT_EQ(onSecond.curve(), &c.b);
    EXPECT_TRUE(near(onSecond.point(), KvGePoint3d(1, 1, 0), 1e-12));
}

// The same curve on both sides takes one of two routes. Equal ranges narrow the curve and ask for
// its self-intersections; different ranges go to intersectRanges.
TEST(CurveCurveInt, OneCurveTwiceAsksItsOwnCrossings) {
    CountingSegment s(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0));
    Int it(&s, &s, KvGeImpInterval(0.2, 0.6), KvGeImpInterval(0.2, 0.6), kUp, kvGeGlobalTol);
    it.intersectionCount();
    EXPECT_EQ(s.selfCalls, 1);
    EXPECT_EQ(s.lastOffset, 0.0);
    EXPECT_EQ(s.seen, KvGeImpInterval(0.2, 0.6));
    EXPECT_EQ(s.interval(), KvGeImpInterval(0.0, 1.0));

    // Taken after the first calculation, which has already narrowed the interval and put it back.
    const int sets = s.intervalSets;
    // One curve cannot have [0, 0.3] and [0.5, 1] as its interval at the same time, so both ranges
    // must be passed along and the interval stays untouched.
    it.set(&s, &s, KvGeImpInterval(0.0, 0.3), KvGeImpInterval(0.5, 1.0), kUp, kvGeGlobalTol);
    it.intersectionCount();
    EXPECT_EQ(s.rangeCalls, 1);
    EXPECT_EQ(s.intervalSets, sets);
}

// Depends on the curves notifying the object: a change drops the stored result, and the next query
// calculates afresh.
TEST(CurveCurveInt, ChangesOfACurveDropTheResult) {
    Cross c;
    Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
    expectCrossing(it, 0.5, 0.5);
    // Moved so that the crossing is at (1.5, 0.5): a's parameter 0.75.
    c.b.set(KvGePoint3d(2, 1, 0), KvGePoint3d(1, 2, 0) - KvGePoint3d(2, 1, 0), true, true);
    // The second segment now runs through (2 - t, 1 + t) and the first through (2s, 2s). They meet
    // where t = 0.5 and s = 0.75, at (1.5, 1.5).
    ASSERT_EQ(it.intersectionCount(), 1);
    EXPECT_TRUE(near(it.intersectionPoint(0), KvGePoint3d(1.5, 1.5, 0), 1e-12));
    EXPECT_EQ(c.a.intersections, 2);

    // The ranges stay those set: a shorter interval of a still drops the
    // result, and the crossing is found again over a's first range.
    c.a.setInterval(KvGeImpInterval(0.0, 0.5), true);
    // The crossing is at 0.75, beyond the new end 0.5. Finding it shows that the range kept from
    // construction, [0, 1], was used and not the segment's present interval.
    EXPECT_EQ(it.intersectionCount(), 1);
    EXPECT_EQ(c.a.intersections, 3);
    // What is put back after the calculation is the interval the segment had just before it, not
    // the range the object works with.
    EXPECT_EQ(c.a.interval(), KvGeImpInterval(0.0, 0.5));

    // A turned curve turns the normal with it.
    c.a.setInterval(KvGeImpInterval(0.0, 1.0), true);
    // Half a turn about the x axis takes +z to -z, so a normal that failed to follow would be
    // plainly different.
    const KvGeMatrix3d turn = KvGeMatrix3d::rotation(3.141592653589793, KvGeVector3d(1, 0, 0),
                                                     KvGePoint3d());
    const KvGeVector3d before = it.planeNormal();
    // Turning one of the two curves is enough to turn the normal.
    c.b.transformBy(turn);
    EXPECT_TRUE(near(it.planeNormal(), turn * before, 1e-12));
}

TEST(CurveCurveInt, ADeletedCurveLeavesNoCurves) {
    // On the heap, because the test has to end these segments' lives while the object still refers
    // to them.
    auto* a = new CountingSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0));
    auto* b = new CountingSegment(KvGePoint3d(0, 2, 0), KvGePoint3d(2, 0, 0));
    ASSERT_TRUE(a && b);
    // Downwards on purpose: +z is what an object without curves falls back to, so keeping this
    // sense after the deletion can be told from the default.
    Int it(a, b, -kUp, kvGeGlobalTol);
    EXPECT_EQ(it.intersectionCount(), 1);
    // One deletion clears both curves, since half a pair has nothing to intersect. The survivor
    // itself is not deleted and stays the test's to free.
    delete a;
    EXPECT_EQ(it.curve1(), nullptr);
    EXPECT_EQ(it.curve2(), nullptr);
    EXPECT_EQ(it.intersectionCount(), 0);
    // Derived again without curves, and turned like the one before.
    EXPECT_TRUE(near(it.planeNormal(), -kUp));

    // Relinked to other curves: the survivor's link goes, and its later
    // notices and its deletion no longer reach the object.
    Cross c;
    it.set(&c.a, &c.b, kUp, kvGeGlobalTol);
    EXPECT_EQ(b->countLinksAsSecond(Int::kCurveRelation), 0);
    // Calculates now, so that there is a stored result for the old segment's notices to disturb.
    EXPECT_EQ(it.intersectionCount(), 1);
    b->set(KvGePoint3d(5, 5, 5), KvGeVector3d(1, 0, 0), true, true);
    delete b;
    EXPECT_EQ(it.curve1(), &c.a);
    EXPECT_EQ(it.intersectionCount(), 1);
    // Still one calculation. Had the move or the deletion of the old segment reached the object,
    // the query above would have had to calculate again.
    EXPECT_EQ(c.a.intersections, 1);
}

TEST(CurveCurveInt, NoticesFromACurveNoLongerCurrentAreIgnored) {
    // Deleted through the object's own link and left with a stale link to
    // the survivor only when relinking keeps old links: a later notice from
    // the survivor must not touch the new result.
    Cross c;
    auto* doomed = new CountingSegment(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0));
    ASSERT_TRUE(doomed);
    // Links the object to the second segment of the pair, the one whose later notice must have no
    // effect.
    Int it(doomed, &c.b, kUp, kvGeGlobalTol);
    delete doomed;
    // Declared after the object and so destroyed before it, while the object still has it as a
    // curve.
    CountingSegment other(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0));
    it.set(&other, &c.a, kUp, kvGeGlobalTol);
    ASSERT_EQ(it.intersectionCount(), 0);  // a and other lie on one line: an overlap
    const int overlaps = it.overlapCount();
    c.b.set(KvGePoint3d(9, 9, 9), KvGeVector3d(0, 1, 0), true, true);
    EXPECT_EQ(it.overlapCount(), overlaps);
    // The counter is what decides: a dropped result would be calculated again with the same
    // overlap count, but would bring this to 2.
    EXPECT_EQ(other.intersections, 1);
}

// Equality is checked in both directions against an object without curves, and the order of the
// curves counts: the same pair swapped is not equal.
TEST(CurveCurveInt, EqualityNeedsCurvesOnBothSides) {
    Cross c;
    const Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
    const Int same(&c.a, &c.b, kUp, kvGeGlobalTol);
    const Int none;
    EXPECT_TRUE(it.isEqualTo(same, kvGeGlobalTol));
    EXPECT_FALSE(it.isEqualTo(none, kvGeGlobalTol));
    EXPECT_FALSE(none.isEqualTo(it, kvGeGlobalTol));
    const Int swapped(&c.b, &c.a, kUp, kvGeGlobalTol);
    EXPECT_FALSE(it.isEqualTo(swapped, kvGeGlobalTol));
}

// A swap before the calculation exchanges just the inputs; after it, the stored result is
// exchanged as well, without asking the curves again.
TEST(CurveCurveInt, SwapReadsTheResultTheOtherWayRound) {
    Cross c;
    Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
    // Not computed yet: only the curves and ranges change.
    it.swapCurves();
    EXPECT_EQ(it.curve1(), &c.b);
    // The counters are added because either segment may be the one asked, depending on which is
    // curve 1.
    EXPECT_EQ(c.a.intersections + c.b.intersections, 0);
    it.swapCurves();
    int c1, c2, d1, d2;
    // The first query for a result, so the one calculation happens here, with the curves back in
    // their first order.
    it.intersectionConfigurations(0, c1, c2);
    it.swapCurves();
    EXPECT_EQ(c.a.intersections + c.b.intersections, 1);
    it.intersectionConfigurations(0, d1, d2);
    EXPECT_EQ(d1, c2);
    EXPECT_EQ(d2, c1);

    // Overlaps go with it: [0, 0.5] of up is [0, 0.5] of down, which runs
    // the other way over the same line.
    CountingSegment down(KvGePoint3d(2, 2, 0), KvGePoint3d(-2, -2, 0));
    // Along the diagonal this one is at 4s and the other at 2 - 4t. They share the stretch from 0
    // to 2, where s = 0.5 - t.
    CountingSegment up(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 4, 0));
    Int shared(&up, &down, kUp, kvGeGlobalTol);
    ASSERT_EQ(shared.overlapCount(), 1);
    KvGeImpInterval r1, r2;
    KvGePoint3d s1, e1, s2, e2;
    // Both start as true, so the false expected below must have been written by the calls.
    bool same1 = true, same2 = true;
    shared.overlapRanges(0, r1, r2, s1, e1, same1);
    shared.swapCurves();
    ASSERT_EQ(shared.overlapCount(), 1);
    KvGeImpInterval q1, q2;
    shared.overlapRanges(0, q1, q2, s2, e2, same2);
    EXPECT_EQ(q1, r2);
    EXPECT_EQ(q2, r1);
    EXPECT_EQ(same2, same1);
    EXPECT_FALSE(same1);
    // Read along the new curve 1 the ends come the other way.
    EXPECT_TRUE(near(s2, e1));
    EXPECT_TRUE(near(e2, s1));
    EXPECT_EQ(down.intersections + up.intersections, 1);
}

TEST(CurveCurveInt, TransformMovesPointsAndOverlapsNotCurves) {
    Cross c;
    Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
    // The right-hand factor acts first: a turn about z by 0.5, then a shift of 5 along z.
    const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 5)) *
                              KvGeMatrix3d::rotation(0.5, kUp, KvGePoint3d());
    it.transformBy(move);
    // No query has been made yet, so the transform itself had to calculate. The curves stay where
    // they are, and a later calculation would give points that had not been moved.
    EXPECT_EQ(c.a.intersections, 1);
    ASSERT_EQ(it.intersectionCount(), 1);
    EXPECT_TRUE(near(it.intersectionPoint(0), move * KvGePoint3d(1, 1, 0), 1e-12));
    double t1 = 0, t2 = 0;
    it.intersectionParameters(0, t1, t2);
    // Parameters belong to the curves, which did not move, so they stay exact while the point is
    // carried along.
    EXPECT_EQ(t1, 0.5);
    EXPECT_EQ(t2, 0.5);
    EXPECT_TRUE(near(c.a.startPoint(), KvGePoint3d(0, 0, 0)));
    EXPECT_EQ(c.a.intersections, 1);

    CountingSegment first(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
    // Shares the stretch from x = 1 to x = 2 with the first segment: [0.5, 1] of the first, [0,
    // 0.5] of this one.
    CountingSegment second(KvGePoint3d(1, 0, 0), KvGePoint3d(3, 0, 0));
    Int shared(&first, &second, kUp, kvGeGlobalTol);
    shared.transformBy(move);
    ASSERT_EQ(shared.overlapCount(), 1);
    KvGeImpInterval r1, r2;
    KvGePoint3d s, e;
    bool same = false;
    shared.overlapRanges(0, r1, r2, s, e, same);
    EXPECT_TRUE(near(s, move * KvGePoint3d(1, 0, 0), 1e-12));
    EXPECT_TRUE(near(e, move * KvGePoint3d(2, 0, 0), 1e-12));
    EXPECT_EQ(r1, KvGeImpInterval(0.5, 1.0));
}

TEST(CurveCurveInt, CopiesCarryTheResultAndFollowTheSameCurves) {
    Cross c;
    Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
    // Calculated before copying, so that there is a result for the copy to take over.
    it.intersectionCount();
    // The caller owns what copy() returns. It comes as a more general pointer, hence the cast.
    std::unique_ptr<Int> copy(static_cast<Int*>(it.copy()));
    ASSERT_TRUE(copy);
    expectCrossing(*copy, 0.5, 0.5);
    EXPECT_EQ(c.a.intersections, 1);
    // Now parallel to the first segment, so nothing crosses. Both counts fall to zero, which shows
    // the copy has links of its own and hears of the change too.
    c.b.set(KvGePoint3d(5, 0, 0), KvGeVector3d(1, 1, 0), true, true);
    EXPECT_EQ(copy->intersectionCount(), 0);
    EXPECT_EQ(it.intersectionCount(), 0);
}

TEST(CurveCurveInt, OnlyCrossingsAreTransversal) {
    // A circle and its tangent touch; a line through the circle's plane
    // meets it off any common plane.
    KvGeImpEllipArc3d unit(KvGePoint3d(), kUp, 1.0);
    KvGeImpLinearEnt3d tangent(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 1, 0), false, false);
    // Rises through the circle's plane at (1, 0, 0), reached at parameter 1. It touches the same
    // point as the tangent but does not lie in the plane.
    KvGeImpLinearEnt3d across(KvGePoint3d(1, -1, -1), KvGeVector3d(0, 1, 1), false, false);
    Int touch(&unit, &tangent, kUp, kvGeGlobalTol);
    ASSERT_EQ(touch.intersectionCount(), 1);
    EXPECT_TRUE(touch.isTangential(0));
    EXPECT_FALSE(touch.isTransversal(0));
    Int skew(&unit, &across, kUp, kvGeGlobalTol);
    ASSERT_EQ(skew.intersectionCount(), 1);
    int c1, c2;
    skew.intersectionConfigurations(0, c1, c2);
    EXPECT_EQ(c1, Code::kNotCoplanar);
    // Tangential and transversal are not opposites: a contact off a common plane is neither.
    EXPECT_FALSE(skew.isTangential(0));
    EXPECT_FALSE(skew.isTransversal(0));
}

// Repeats construction and calculation with a growing allowance of allocations, so that the
// failure falls at a different step from pass to pass.
TEST(CurveCurveInt, FailedAllocationsNeverLeaveACurveUnlinked) {
    // A curve the object could not link to would send it no notices: it is
    // not taken.
    Cross c;
    for (long allowed = 0; allowed < 24; ++allowed) {
        // Declared before the object, so the object is built, queried and destroyed under the same
        // allowance.
        kvtest::FailAllocations guard(allowed);
        Int it(&c.a, &c.b, kUp, kvGeGlobalTol);
        if (it.curve1()) {
            EXPECT_TRUE(it.hasLink(&c.a, Int::kCurveRelation));
        }
        if (it.curve2()) {
            EXPECT_TRUE(it.hasLink(&c.b, Int::kCurveRelation));
        }
        // The calculation can fail for want of memory as well, so finding nothing is accepted, but
        // a crossing reported twice is not.
        EXPECT_LE(it.intersectionCount(), 1);
    }
    // With no allocation allowed the handle cannot make its implementation object. Its queries
    // must then answer as for an empty handle and not follow a null pointer.
    kvtest::FailAllocations guard(0);
    const KvGeCurveCurveInt3d handle;
    EXPECT_EQ(handle.impEntity(), nullptr);
    EXPECT_EQ(handle.intersectionCount(), 0);
    EXPECT_TRUE(handle.overlapDirection());
}

// ---------------------------------------------------------------- handles

TEST(CurveCurveIntHandle, ForwardsIn3d) {
    const KvGeCurveCurveInt3d empty;
    EXPECT_EQ(empty.intersectionCount(), 0);
    EXPECT_EQ(empty.overlapCount(), 0);
    EXPECT_TRUE(empty.overlapDirection());
    EXPECT_EQ(empty.type(), KvGeEntityType::kCurveCurveInt3d);

    // Two segments crossing in the plane z = 5.
    const KvGeLineSeg3d a(KvGePoint3d(0, 0, 5), KvGePoint3d(2, 2, 5));
    const KvGeLineSeg3d b(KvGePoint3d(0, 2, 5), KvGePoint3d(2, 0, 5));
    // As with the implementation object, a zero normal leaves the plane to be derived from the
    // curves.
    KvGeCurveCurveInt3d it(a, b, KvGeVector3d::kZero);
    EXPECT_TRUE(it.planeNormal().isParallelTo(kUp));
    // The handle gives back the very objects it was given, not copies, so they have to outlive it.
    EXPECT_EQ(it.curve1(), &a);
    EXPECT_EQ(it.curve2(), &b);
    ASSERT_EQ(it.intersectionCount(), 1);
    EXPECT_TRUE(near(it.intersectionPoint(0), KvGePoint3d(1, 1, 5), 1e-12));
    EXPECT_TRUE(it.isTransversalIntersection(0));
    EXPECT_FALSE(it.isTangentialIntersection(0));
    EXPECT_EQ(it.intersectionTolerance(0), kvGeGlobalTol.pointTolerance());
    KvGePointOnCurve3d onB;
    it.pointOnCurve2(0, onB);
    EXPECT_TRUE(near(onB.point(), it.intersectionPoint(0), 1e-12));

    KvGeInterval r1, r2;
    // Narrows the first range to [0, 0.25], which leaves out the crossing at 0.5.
    it.set(a, b, KvGeInterval(0.0, 0.25), KvGeInterval(0.0, 1.0), kUp);
    EXPECT_EQ(it.intersectionCount(), 0);
    it.getRanges(r1, r2);
    EXPECT_EQ(r1.upperBound(), 0.25);

    // Two arcs of one circle overlap over [1, 2].
    const KvGeCircArc3d arc1(KvGePoint3d(), kUp, KvGeVector3d(1, 0, 0), 1.0, 0.0, 2.0);
    // Both arcs measure their angle from the x axis in the same sense, so the shared stretch has
    // the same parameters on each and the direction agrees.
    const KvGeCircArc3d arc2(KvGePoint3d(), kUp, KvGeVector3d(1, 0, 0), 1.0, 1.0, 3.0);
    const KvGeCurveCurveInt3d shared(arc1, arc2, kUp);
    ASSERT_EQ(shared.overlapCount(), 1);
    shared.overlapRanges(0, r1, r2);
    EXPECT_NEAR(r1.lowerBound(), 1.0, 1e-12);
    EXPECT_NEAR(r1.upperBound(), 2.0, 1e-12);
    EXPECT_TRUE(shared.overlapDirection());
}

TEST(CurveCurveIntHandle, ForwardsIn2dAlongTheZAxis) {
    const KvGeLineSeg2d a(KvGePoint2d(0, 0), KvGePoint2d(2, 2));
    // With a at (2s, 2s) and b at (4t, 2 - 2t), they meet where 4t = 2 - 2t: t = 1/3, s = 2/3, at
    // (4/3, 4/3). The unequal parameters show whether a swap really exchanged them.
    const KvGeLineSeg2d b(KvGePoint2d(0, 2), KvGePoint2d(4, 0));
    // No normal is passed in the plane; the codes below are read as seen along +z.
    KvGeCurveCurveInt2d it(a, b);
    EXPECT_EQ(it.type(), KvGeEntityType::kCurveCurveInt2d);
    ASSERT_EQ(it.intersectionCount(), 1);
    const KvGePoint2d x = it.intersectionPoint(0);
    EXPECT_NEAR(x.x, 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(x.y, 4.0 / 3.0, 1e-12);
    double t1, t2;
    it.intersectionParameters(0, t1, t2);
    EXPECT_NEAR(t1, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(t2, 1.0 / 3.0, 1e-12);
    int c1, c2;
    it.intersectionConfigurations(0, c1, c2);
    // Seen along +z, b crosses a from a's left.
    EXPECT_EQ(c1, Code::kCrossingFromLeft);
    // The same crossing told from the other curve: a starts at (0, 0), on the right of b, which
    // runs down towards (4, 0).
    EXPECT_EQ(c2, Code::kCrossingFromRight);
    it.swapCurves();
    EXPECT_EQ(it.curve1(), &b);
    it.intersectionParameters(0, t1, t2);
    // After the swap the first parameter is the one on b, 1/3 where it was 2/3.
    EXPECT_NEAR(t1, 1.0 / 3.0, 1e-12);
    KvGePointOnCurve2d onFirst;
    it.pointOnCurve1(0, onFirst);
    EXPECT_NEAR(onFirst.point().x, 4.0 / 3.0, 1e-12);
    EXPECT_EQ(it.overlapCount(), 0);
    // With no overlap to describe, the direction reads as true, as it does for an empty handle.
    EXPECT_TRUE(it.overlapDirection());
}

}  // namespace
