/*
 * Checks the one class that serves lines, rays and segments: a point plus t times a direction
 * vector, over an interval with zero, one or two bounded sides. The kind code is stored beside the
 * interval: constructors and set derive it from the bounded sides, setInterval and resetInterval
 * leave it alone, and a negative code marks service to a 2-D handle. The tests build an entity,
 * often through lineWith, run an operation and compare with evalPoint or hand-computed values.
 * Output arguments are often preloaded with odd values, so that a result left unwritten shows.
 * Entities handed back through pointers belong to the test, which deletes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/kernel/entities/EntityTestGeometry.h"
#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/linear/KvGeLineEvalData.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using Line = KvGeImpLinearEnt3d;
using kvtest::near;

// The four kinds of parameter range an entity can have, with bounds away
// from 0 and 1 so that nothing passes by accident.
enum class Range { None, Below, Above, Both };

// The constructor flags fix the kind code; the interval then replaces the default bounds by 2 and
// 5, without notification because of the false flag. With the default geometry the end at 2 is (5,
// 0, 1) and the end at 5 is (11, 3, -2).
Line lineWith(Range range, const KvGePoint3d& o = {1, -2, 3}, const KvGeVector3d& d = {2, 1, -1}) {
    const bool below = range == Range::Below || range == Range::Both;
    const bool above = range == Range::Above || range == Range::Both;
    Line line(o, d, below, above);
    // Sides that are not asked for stay unbounded. The tolerance equals the one the constructors
    // give, so interval comparisons are not disturbed by it.
    KvGeImpInterval interval(1e-12);
    if (below) interval.setLower(2.0);
    if (above) interval.setUpper(5.0);
    line.setInterval(interval, false);
    return line;
}

// ------------------------------------------------------------ construction

TEST(LinearEntityConstruction, CodesAndIntervalsFollowTheBoundedSides) {
    struct Case {
        bool below, above;
        int code;
        bool twoFlagsLower;  // bounded below in the flag-only constructor
    };
    // A ray has one code whichever side is bounded: both one-sided rows expect 27, against 19 for
    // no bound and 23 for two.
    const Case cases[] = {
        {false, false, 19, false}, {true, false, 27, true}, {false, true, 27, false},
        {true, true, 23, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.below << c.above);
        const Line flags(c.below, c.above);
        EXPECT_EQ(flags.entityType(), c.code);
        EXPECT_EQ(flags.pointOnLine(), KvGePoint3d());
        EXPECT_EQ(flags.directionVector(), KvGeVector3d(1, 0, 0));
        EXPECT_EQ(flags.interval().isBoundedBelow(), c.below);
        EXPECT_EQ(flags.interval().isBoundedAbove(), c.above);
        // One bounded side sits at 0, both make [0, 1].
        if (c.below) {
            EXPECT_EQ(flags.interval().lowerBound(), 0.0);
        }
        if (c.above) {
            // With the flags alone, a single upper bound goes to 0 and so coincides with the
            // entity's own point; it becomes 1 when 0 is already taken by the lower bound.
            EXPECT_EQ(flags.interval().upperBound(), c.below ? 1.0 : 0.0);
        }
        EXPECT_EQ(flags.interval().tolerance(), 1e-12);

        // The direction is the difference of the two points, (4 - 1, 6 - 2, 3 - 3) = (3, 4, 0),
        // and is not normalised.
        const Line points(KvGePoint3d(1, 2, 3), KvGePoint3d(4, 6, 3), c.below, c.above);
        EXPECT_EQ(points.entityType(), c.code);
        EXPECT_EQ(points.directionVector(), KvGeVector3d(3, 4, 0));
        if (c.below) {
            EXPECT_EQ(points.interval().lowerBound(), 0.0);
        }
        if (c.above) {
            // Here a single upper bound sits at 1, unlike in the flag constructor, because
            // parameter 1 is where the second point lies.
            EXPECT_EQ(points.interval().upperBound(), 1.0);
        }
    }
    const Line line;
    EXPECT_EQ(line.entityType(), 19);
    EXPECT_FALSE(line.interval().isBoundedBelow() || line.interval().isBoundedAbove());
}

// ------------------------------------------------------------- evaluation

TEST(LinearEntityEvaluation, PointAtTIsOriginPlusTDirectionAndItsParameterIsT) {
    kvtest::RandomValues random;
    for (int round = 0; round < 50; ++round) {
        const KvGePoint3d o = random.point();
        // Directions of length 0.5 to 20 keep parameter and arc length apart, so code that
        // confuses the two cannot pass.
        const KvGeVector3d d = random.direction() * random.uniform(0.5, 20.0);
        const Line line(o, d, false, false);
        const double t = random.uniform(-100.0, 100.0);
        const KvGePoint3d p = line.evalPoint(t);
        // Exact equality: evalPoint has to round just as the plain expression does. The way back
        // through paramOf divides, so it is given a tolerance that grows with t.
        EXPECT_EQ(p, o + t * d);
        EXPECT_NEAR(line.paramOf(p, kvGeGlobalTol), t, 1e-12 * (1.0 + std::fabs(t)));
        EXPECT_TRUE(line.isOn(p, KvGeTol(1e-9, 1e-12)));
        EXPECT_FALSE(line.isOn(p + d.perpendicularVector(), KvGeTol(1e-9, 1e-12)));
    }
}

// Derivative 1 is the direction vector itself and the higher ones are zero. The array's length
// follows the order asked for, not what it held before.
TEST(LinearEntityEvaluation, EvaluateGivesTheDirectionThenZeroDerivatives) {
    const Line line(KvGePoint3d(1, 2, 3), KvGeVector3d(0.5, -1, 2), false, false);
    KvGeVector3dArray derivatives;
    // A leftover entry: with order 0 the array has to come back empty, which shows that evaluate
    // resets it instead of appending.
    derivatives.append(KvGeVector3d(9, 9, 9));
    // (1 + 2 * 0.5, 2 - 2 * 1, 3 + 2 * 2) = (2, 0, 7).
    EXPECT_EQ(line.evaluate(2.0, 0, derivatives), KvGePoint3d(2, 0, 7));
    EXPECT_EQ(derivatives.length(), 0);
    line.evaluate(2.0, 3, derivatives);
    ASSERT_EQ(derivatives.length(), 3);
    EXPECT_EQ(derivatives[0], KvGeVector3d(0.5, -1, 2));
    EXPECT_EQ(derivatives[1], KvGeVector3d());
    EXPECT_EQ(derivatives[2], KvGeVector3d());
}

TEST(LinearEntityEvaluation, PointsOnTheLineSeeItThroughACachedCopy) {
    kvtest::RandomValues random;
    Line line(random.point(), random.direction(), true, true);
    // The point on curve is given the line's address, so the line has to outlive it.
    KvGeImpPointOnCurve3d poc(&line, 0.75);
    EXPECT_TRUE(near(poc.point(), line.evalPoint(0.75)));
    EXPECT_TRUE(near(poc.derivative(1), line.directionVector()));
    EXPECT_EQ(poc.derivative(2), KvGeVector3d());
    EXPECT_EQ(poc.derivative(3), KvGeVector3d());

    // A transformed point on the line sees the transformed line.
    const KvGeMatrix3d m = random.affine();
    poc.transformBy(m);
    // The copy is taken after poc was transformed. A match therefore also requires that poc's
    // transform left the line itself unchanged; otherwise moved would carry the matrix twice.
    Line moved(line);
    moved.transformBy(m);
    // Parameter -1.5 lies outside the segment's [0, 1]: evaluation follows the carrier and does
    // not clamp.
    EXPECT_TRUE(near(poc.pointAtParameter(-1.5), moved.evalPoint(-1.5), 1e-11));
    EXPECT_TRUE(near(poc.derivative(1), moved.directionVector(), 1e-12));

    // A changed line drops the cache: the new geometry is seen.
    line.set(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), false, false);
    // Detaching and attaching again makes poc take up the line's new geometry, so the check covers
    // a fresh attachment and not the effect of set alone.
    poc.setCurve(nullptr);
    poc.setCurve(&line);
    EXPECT_EQ(poc.pointAtParameter(4.0), KvGePoint3d(0, 0, 4));
}

TEST(LinearEntityEvaluation, RecordIsFilledEvenWithoutRoomForItsCache) {
    const Line line(KvGePoint3d(1, 1, 1), KvGeVector3d(1, 0, 0), false, false);
    CurveEvalRecord record;
    record.setParameter(3.0);
    {
        // Allocations fail as long as this object lives; the inner block ends that before the
        // second fill, which needs memory for its cache.
        kvtest::FailAllocations failing;
        line.fillEvalRecord(1, record, false);
    }
    EXPECT_EQ(record.evaluatorData(), nullptr);
    // The point is still computed without the cache: 1 + 3 * 1 = 4 in x.
    EXPECT_EQ(record.point(), KvGePoint3d(4, 1, 1));
    // Order 1 was asked for, yet orders 2 and 3 are valid too, since a straight entity knows them
    // to be zero at no cost.
    EXPECT_TRUE(record.isValid(1) && record.isValid(2) && record.isValid(3));
    // With memory available again the same record gets its evaluator data, even when just the
    // point is asked for.
    line.fillEvalRecord(0, record, false);
    ASSERT_NE(dynamic_cast<KvGeLineEvalData*>(record.evaluatorData()), nullptr);
    EXPECT_EQ(record.evaluatorData()->validMask, 0xF);
}

// The direction has length 2, so one unit of parameter covers two units of length. Every expected
// value here follows from that factor.
TEST(LinearEntityEvaluation, LengthAndParameterAtLengthOfTheTwoPointSegment) {
    const Line segment(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), true, true);
    EXPECT_EQ(segment.directionVector(), KvGeVector3d(2, 0, 0));
    EXPECT_EQ(segment.midPoint(), KvGePoint3d(1, 0, 0));
    EXPECT_EQ(segment.length(0.0, 1.0, 1e-10), 2.0);
    // The length does not change sign when the parameters are given in descending order.
    EXPECT_EQ(segment.length(1.0, 0.0, 1e-10), 2.0);
    EXPECT_EQ(segment.paramAtLength(0.0, 1.0, true, 1e-10), 0.5);
    // A length of 1 is half a unit of parameter. Backward from 0 that gives -0.5, outside [0, 1],
    // so the result is not clamped to the interval.
    EXPECT_EQ(segment.paramAtLength(0.0, 1.0, false, 1e-10), -0.5);
    EXPECT_EQ(segment.pointAtFraction(0.25), KvGePoint3d(0.5, 0, 0));
    // The negative start value shows that the area is written; a straight piece encloses none.
    double area = -1.0;
    EXPECT_TRUE(segment.area(0.0, 1.0, area, kvGeGlobalTol));
    EXPECT_EQ(area, 0.0);
}

// -------------------------------------------------------------- intervals

TEST(LinearEntityIntervals, ReversingTwiceIsTheIdentity) {
    // One reversal maps the interval in one of two ways: a segment keeps its bounds and moves its
    // point, the other kinds keep their point and negate the parameter.
    for (Range range : {Range::None, Range::Below, Range::Above, Range::Both}) {
        SCOPED_TRACE(static_cast<int>(range));
        const Line before = lineWith(range);
        Line line = before;
        line.reverseParam();
        EXPECT_EQ(line.directionVector(), -before.directionVector());
        // The reversed entity covers the same points, in the opposite order.
        for (double s : {-3.0, 2.0, 3.5, 5.0}) {
            // For [2, 5] the parameter is mirrored within the interval, t = 2 + 5 - s, so s = 2
            // reaches the old end at 5. Elsewhere it is simply negated.
            const double t = range == Range::Both ? 7.0 - s : -s;
            EXPECT_TRUE(near(line.evalPoint(s), before.evalPoint(t)));
        }
        line.reverseParam();
        // Exact comparison works because the default geometry has small integer coordinates: the
        // segment's point goes from (1, -2, 3) to (15, 5, -4) and back without rounding.
        EXPECT_EQ(line.pointOnLine(), before.pointOnLine());
        EXPECT_EQ(line.directionVector(), before.directionVector());
        EXPECT_TRUE(line.interval() == before.interval());
        EXPECT_EQ(line.interval().isBoundedBelow(), before.interval().isBoundedBelow());
        EXPECT_EQ(line.interval().isBoundedAbove(), before.interval().isBoundedAbove());
        EXPECT_EQ(line.entityType(), before.entityType());
    }
}

TEST(LinearEntityIntervals, ReversedRayAndSegmentKeepTheirEnds) {
    Line ray(KvGePoint3d(1, 1, 0), KvGeVector3d(0, 2, 0), true, false);
    ray.reverseParam();
    EXPECT_EQ(ray.entityType(), 27);
    EXPECT_EQ(ray.pointOnLine(), KvGePoint3d(1, 1, 0));
    EXPECT_EQ(ray.directionVector(), KvGeVector3d(0, -2, 0));
    // The bound changes sides while the kind stays a ray: [0, unbounded) turns into (unbounded,
    // 0], with the end still at (1, 1, 0).
    EXPECT_FALSE(ray.interval().isBoundedBelow());
    ASSERT_TRUE(ray.interval().isBoundedAbove());
    EXPECT_EQ(ray.interval().upperBound(), 0.0);

    const Line before = lineWith(Range::Both);
    Line segment = before;
    segment.reverseParam();
    EXPECT_EQ(segment.interval().lowerBound(), 2.0);
    EXPECT_EQ(segment.interval().upperBound(), 5.0);
    // New parameter 0 is old parameter 7, so the entity's point moves to (1, -2, 3) + 7 * (2, 1,
    // -1) = (15, 5, -4), which lies outside the segment.
    EXPECT_TRUE(near(segment.pointOnLine(), before.evalPoint(7.0)));
    EXPECT_TRUE(near(segment.startPoint(), before.endPoint()));
    EXPECT_TRUE(near(segment.endPoint(), before.startPoint()));
}

TEST(LinearEntityIntervals, WideningReleasesTheAskedSides) {
    const Line segment = lineWith(Range::Both);
    struct Case {
        bool widenBelow, widenAbove, below, above;
    };
    // The first two flags are the request, the last two the sides expected to stay bounded. The
    // segment is const, so widening touches the copy handed out and not the entity.
    for (const Case& c : {Case{false, false, true, true}, Case{true, false, false, true},
                          Case{false, true, true, false}, Case{true, true, false, false}}) {
        // The odd tolerance 0.5 has to be overwritten by the entity's own 1e-12.
        KvGeImpInterval interval(0.5);
        segment.getInterval(interval, c.widenBelow, c.widenAbove);
        EXPECT_EQ(interval.isBoundedBelow(), c.below);
        EXPECT_EQ(interval.isBoundedAbove(), c.above);
        if (c.below) {
            EXPECT_EQ(interval.lowerBound(), 2.0);
        }
        if (c.above) {
            EXPECT_EQ(interval.upperBound(), 5.0);
        }
        EXPECT_EQ(interval.tolerance(), 1e-12);
    }
    // Widening an unbounded side changes nothing.
    KvGeImpInterval interval;
    // This entity's one bound is the upper one, and it is the side being released, so the result
    // is unbounded both ways.
    lineWith(Range::Above).getInterval(interval, false, true);
    EXPECT_FALSE(interval.isBoundedBelow() || interval.isBoundedAbove());
}

TEST(LinearEntityIntervals, IntervalSettersKeepTheCodeAndNotify) {
    Line line(KvGePoint3d(), KvGeVector3d(1, 0, 0), false, false);
    // The listener counts notifications by kind. It hears the line once it is linked, so the link
    // has to precede the calls being counted.
    kvtest::LocalObject listener;
    ASSERT_TRUE(listener.addLink(&line, "PointOnCurve3d_Curve3d"));
    line.setInterval(KvGeImpInterval(2.0, 5.0), false);
    EXPECT_EQ(listener.intervalChanged, 0);
    // The interval now has two bounds, yet the code stays that of a line: setInterval changes the
    // range and never the kind.
    EXPECT_EQ(line.entityType(), 19);
    line.setInterval(KvGeImpInterval(2.0, 5.0), true);
    EXPECT_EQ(listener.intervalChanged, 1);
    // Resetting takes no notify flag and does notify. It keeps the bounded sides and moves [2, 5]
    // back to [0, 1].
    line.resetInterval();
    EXPECT_EQ(listener.intervalChanged, 2);
    EXPECT_EQ(line.interval().lowerBound(), 0.0);
    EXPECT_EQ(line.interval().upperBound(), 1.0);
    EXPECT_EQ(line.entityType(), 19);

    // A single bounded side goes back to 0 on that side.
    Line ray = lineWith(Range::Above);
    ray.resetInterval();
    EXPECT_FALSE(ray.interval().isBoundedBelow());
    EXPECT_EQ(ray.interval().upperBound(), 0.0);

    // Four changes of two sorts: reverseParam and set count as modifications, translateBy and
    // transformBy as transformations, even when the matrix is the identity.
    line.reverseParam();
    line.set(KvGePoint3d(), KvGeVector3d(0, 1, 0), true, true);
    line.translateBy(KvGeVector3d(1, 1, 1));
    line.transformBy(KvGeMatrix3d::kIdentity);
    EXPECT_EQ(listener.modified, 2);
    EXPECT_EQ(listener.transformed, 2);
}

TEST(LinearEntityIntervals, EndPointsOfUnboundedSidesAreLeftAlone) {
    const Line ray = lineWith(Range::Below);
    KvGeImpInterval interval;
    // Both points start at a marker value. The start is overwritten with the point at 2, while the
    // unbounded end has to keep the marker.
    KvGePoint3d start(9, 9, 9), end(9, 9, 9);
    ray.getIntervalAndEndPoints(interval, start, end);
    EXPECT_TRUE(near(start, ray.evalPoint(2.0)));
    EXPECT_EQ(end, KvGePoint3d(9, 9, 9));
}

TEST(LinearEntityIntervals, OnlyPointsAtAnEndCountJustOutsideTheInterval) {
    // Speed 1e-12 per unit: a parameter 1e-3 past the end is still the end point.
    const Line slow(KvGePoint3d(), KvGeVector3d(1e-9, 0, 0), true, true);
    // The overshoot is judged as a distance, not as a parameter difference: 0.001 * 1e-9 = 1e-12
    // counts as the end point, while 1.5 lies 5e-10 away and does not.
    EXPECT_TRUE(slow.isOnParam(1.001, kvGeGlobalTol));
    EXPECT_TRUE(slow.isOnParam(-0.001, kvGeGlobalTol));
    EXPECT_FALSE(slow.isOnParam(1.5, kvGeGlobalTol));

    const Line segment = lineWith(Range::Both);
    EXPECT_TRUE(segment.isOnParam(2.0, kvGeGlobalTol));
    // The same 0.001 of parameter is about 0.0024 of length on this segment, whose direction has
    // length sqrt(6), so it is refused.
    EXPECT_FALSE(segment.isOnParam(1.999, kvGeGlobalTol));
    EXPECT_TRUE(lineWith(Range::None).isOnParam(-1e9, kvGeGlobalTol));
}

// ----------------------------------------------------------------- set

TEST(LinearEntitySet, CodesFollowTheNewKindInTheDimensionServed) {
    struct Case {
        int stored;
        bool below, above;
        int expected;
    };
    // Columns: the code held before, the new bounded sides, the code after. The sign survives set,
    // so a 2-D entity moves among -18, -26 and -22 and a 3-D one among 19, 27 and 23.
    const Case cases[] = {
        {19, false, false, 19}, {19, true, false, 27},  {19, true, true, 23},
        {27, false, true, 27},  {23, false, false, 19}, {-18, false, false, -18},
        {-18, true, false, -26}, {-18, true, true, -22}, {-26, true, false, -26},
        {-26, false, true, -26}, {-26, true, true, -22}, {-22, false, false, -18},
        {-22, true, true, -22}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.below << c.above);
        Line line;
        if (c.stored < 0) {
            // As a 2-D handle attaches it.
            line.attach2d(nullptr, -c.stored);
        } else {
            line.attach(nullptr, c.stored);
        }
        line.set(KvGePoint3d(1, 2, 0), KvGeVector3d(3, 4, 0), c.below, c.above);
        EXPECT_EQ(line.entityType(), c.expected);
        EXPECT_EQ(line.interval().isBoundedBelow(), c.below);
        EXPECT_EQ(line.interval().isBoundedAbove(), c.above);
        // The two-point form runs on the entity the first form has just set; the same flags have
        // to lead to the same code again.
        line.set(KvGePoint3d(1, 2, 0), KvGePoint3d(4, 6, 0), c.below, c.above);
        EXPECT_EQ(line.entityType(), c.expected);
        EXPECT_EQ(line.directionVector(), KvGeVector3d(3, 4, 0));
    }
}

TEST(LinearEntitySet, EqualityComparesGeometryNotIntervals) {
    const Line a = lineWith(Range::Both);
    Line b = lineWith(Range::Both);
    // The intervals [2, 5] and [-1, 0] do not even overlap, yet the entities are equal. A ray on
    // the same carrier is not, since its kind differs.
    b.setInterval(KvGeImpInterval(-1.0, 0.0), false);
    EXPECT_TRUE(a.isEqualTo(b, kvGeGlobalTol));
    const Line ray = lineWith(Range::Below);
    EXPECT_FALSE(a.isEqualTo(ray, kvGeGlobalTol));
    Line moved = a;
    // The shift of 1e-9 is chosen between the global point tolerance, which tells the two apart,
    // and 1e-8, which does not.
    moved.translateBy(KvGeVector3d(0, 0, 1e-9));
    EXPECT_FALSE(a.isEqualTo(moved, kvGeGlobalTol));
    EXPECT_TRUE(a.isEqualTo(moved, KvGeTol(1e-8, 1e-12)));
    // An entity of another class compares unequal instead of being read as a line.
    KvGeImpPosition3d position;
    EXPECT_FALSE(a.isEqualTo(position, kvGeGlobalTol));
}

TEST(LinearEntitySet, ConversionsBetweenDimensionsKeepTheKind) {
    Line ray(KvGePoint3d(1, 2, 3), KvGeVector3d(4, 5, 6), true, false);
    // Going to 2-D drops z from both point and direction and switches to the negative code.
    // type(true) reports that code without its sign.
    ray.convertTo2d();
    EXPECT_EQ(ray.entityType(), -26);
    EXPECT_EQ(ray.type(true), 26);
    EXPECT_EQ(ray.pointOnLine(), KvGePoint3d(1, 2, 0));
    EXPECT_EQ(ray.directionVector(), KvGeVector3d(4, 5, 0));
    ray.convertTo3d();
    EXPECT_EQ(ray.entityType(), 27);
    Line line;
    line.convertTo2d();
    EXPECT_EQ(line.entityType(), -18);
    Line segment(true, true);
    segment.convertTo2d();
    EXPECT_EQ(segment.entityType(), -22);
}

// --------------------------------------------------------------- pieces

TEST(LinearEntityPieces, OffsetIsATranslatedCopyLinkedToItsBase) {
    const Line base = lineWith(Range::Both, KvGePoint3d(1, 1, 0), KvGeVector3d(3, 0, 0));
    KvGeDoubleArray starts, ends;
    starts.append(1.0);
    ends.append(2.0);
    // The caller owns the result. Both arrays come back empty although they held values, so they
    // are outputs to be read after the call.
    KvGeImpEntity3d* made = base.offset(2.0, KvGeVector3d(0, 0, 1), &starts, &ends, 7, kvGeGlobalTol);
    ASSERT_NE(made, nullptr);
    auto* offset = static_cast<Line*>(made);
    // Left of the direction in the plane of the normal: (0, 0, 1) x (1, 0, 0) = (0, 1, 0).
    EXPECT_EQ(offset->pointOnLine(), KvGePoint3d(1, 3, 0));
    // The base direction has length 3, but the shift is exactly 2: the distance is measured along
    // the unit normal, giving y = 1 + 2 = 3, and the direction is copied unscaled.
    EXPECT_EQ(offset->directionVector(), base.directionVector());
    EXPECT_TRUE(offset->interval() == base.interval());
    EXPECT_EQ(offset->entityType(), 23);
    EXPECT_TRUE(offset->hasLink(&base, "ExactOffsetCurve_Curve"));
    EXPECT_EQ(starts.length(), 0);
    EXPECT_EQ(ends.length(), 0);
    delete made;

    // A distance within the point tolerance moves nothing.
    made = base.offset(1e-11, KvGeVector3d(0, 0, 1), nullptr, nullptr, 0, kvGeGlobalTol);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<Line*>(made)->pointOnLine(), base.pointOnLine());
    delete made;

    // Without memory the result is null, not an exception. Allocations keep failing to the end of
    // the test, so nothing that allocates should follow.
    kvtest::FailAllocations failing;
    EXPECT_EQ(base.offset(2.0, KvGeVector3d(0, 0, 1), nullptr, nullptr, 0, kvGeGlobalTol), nullptr);
}

TEST(LinearEntityPieces, AZeroDirectionIsAPositionAtTheOrigin) {
    // Both dimensions give the same answers with their own codes: kind 5 in 3-D and 4 in 2-D,
    // where the position made then carries -4.
    for (bool twoD : {false, true}) {
        Line line(KvGePoint3d(1, 2, 0), KvGeVector3d(), true, true);
        if (twoD) line.attach2d(nullptr, 22);
        int kind = 0;
        EXPECT_TRUE(line.isDegenerateKind(kind, kvGeGlobalTol));
        EXPECT_EQ(kind, twoD ? 4 : 5);
        // With a zero direction there is nothing to project on, so paramOf answers 0 instead of
        // dividing by a zero length.
        EXPECT_EQ(line.paramOf(KvGePoint3d(5, 5, 5), kvGeGlobalTol), 0.0);
        KvGeImpEntity3d* entity = nullptr;
        EXPECT_TRUE(line.isDegenerateEntity(entity, kvGeGlobalTol));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->entityType(), twoD ? -4 : 5);
        EXPECT_EQ(static_cast<KvGeImpPosition3d*>(entity)->point(), KvGePoint3d(1, 2, 0));
        delete entity;
    }
    const Line line;
    // An invalid non-null pointer, never dereferenced: it shows that a refusal sets the output to
    // null.
    KvGeImpEntity3d* entity = reinterpret_cast<KvGeImpEntity3d*>(1);
    EXPECT_FALSE(line.isDegenerateEntity(entity, kvGeGlobalTol));
    EXPECT_EQ(entity, nullptr);
}

// ------------------------------------------------------------ relations

TEST(LinearEntityRelations, CarriersColinearityAndParallelism) {
    const Line line(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0), true, true);
    // On the same carrier, y = x, but running the opposite way and twice as long; neither
    // difference matters to colinearity. The next entity passes through (5, 6) and so lies beside
    // the carrier.
    const Line along(KvGePoint3d(5, 5, 0), KvGeVector3d(-2, -2, 0), true, true);
    const Line beside(KvGePoint3d(5, 6, 0), KvGeVector3d(2, 2, 0), false, false);
    const Line across(KvGePoint3d(0, 0, 0), KvGeVector3d(1, -1, 0), false, false);

    EXPECT_TRUE(line.isColinearTo(along, kvGeGlobalTol));
    EXPECT_FALSE(line.isColinearTo(beside, kvGeGlobalTol));
    EXPECT_TRUE(line.isParallelTo(beside, kvGeGlobalTol));
    EXPECT_FALSE(line.isParallelTo(across, kvGeGlobalTol));
    EXPECT_TRUE(line.isPerpendicularTo(across, kvGeGlobalTol));

    // The flag is preset to the opposite of what is expected, so the call has to write it. The
    // same is done before the comparison of the line with itself.
    bool same = true;
    EXPECT_TRUE(line.hasSameCarrier(along, same, kvGeGlobalTol));
    EXPECT_FALSE(same);
    same = false;
    EXPECT_FALSE(line.hasSameCarrier(beside, same, kvGeGlobalTol));
    EXPECT_FALSE(same);
    EXPECT_TRUE(line.hasSameCarrier(line, same, kvGeGlobalTol));
    EXPECT_TRUE(same);

    // The carrier starts as a segment, so both its interval and its code have to be replaced: what
    // comes back is the unbounded line under the entity.
    Line carrier(true, true);
    EXPECT_TRUE(along.isLinear(carrier, kvGeGlobalTol));
    EXPECT_EQ(carrier.pointOnLine(), along.pointOnLine());
    EXPECT_EQ(carrier.directionVector(), along.directionVector());
    EXPECT_FALSE(carrier.interval().isBoundedBelow() || carrier.interval().isBoundedAbove());
    EXPECT_EQ(carrier.entityType(), 19);
    double period = 3.0;
    EXPECT_FALSE(line.isPeriodic(period));
    EXPECT_FALSE(line.isClosed(kvGeGlobalTol));
    EXPECT_TRUE(near(line.direction(), KvGeVector3d(M_SQRT1_2, M_SQRT1_2, 0)));
}

TEST(LinearEntityRelations, NoExternalRepresentationWithoutTheLibrary) {
    // The environment variable may be unset, so null is tested before the comparison. With the
    // value "present" an external representation may exist and the expectation below would not
    // apply.
    const char* which = std::getenv("VLMZT_EXTENSION_CASE");
    if (which != nullptr && std::strcmp(which, "present") == 0) GTEST_SKIP();
    Line line;
    EXPECT_EQ(line.createExternalObject(), nullptr);
}

TEST(LinearEntityRelations, ClosestPointsAreClampedToTheInterval) {
    // With a unit direction along x from the origin, the parameter equals the x coordinate, and
    // the segment covers x from 2 to 5.
    const Line segment = lineWith(Range::Both, KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0));
    KvGePoint3d closest;
    EXPECT_EQ(segment.closestParamTo(KvGePoint3d(3, 4, 0), closest), 3.0);
    EXPECT_EQ(closest, KvGePoint3d(3, 0, 0));
    // The foot at x = -3 lies before the start and is pulled to 2; in the next check x = 9 is
    // pulled to 5.
    EXPECT_EQ(segment.closestParamTo(KvGePoint3d(-3, 4, 0), closest), 2.0);
    EXPECT_EQ(segment.closestPointTo(KvGePoint3d(9, 1, 1), kvGeGlobalTol), KvGePoint3d(5, 0, 0));
    EXPECT_TRUE(segment.isOn(KvGePoint3d(4, 0, 0), kvGeGlobalTol));
    // (6, 0, 0) lies on the carrier but past the end at 5, so being on the entity takes the
    // interval into account.
    EXPECT_FALSE(segment.isOn(KvGePoint3d(6, 0, 0), kvGeGlobalTol));
    double t = 0.0;
    EXPECT_TRUE(segment.isOnWithParam(KvGePoint3d(2.5, 0, 0), t, kvGeGlobalTol));
    EXPECT_EQ(t, 2.5);
    // Every parameter gives the same point here, so the answer is fixed at 0 with the entity's own
    // point.
    const Line degenerate(KvGePoint3d(1, 1, 1), KvGeVector3d(), false, false);
    EXPECT_EQ(degenerate.closestParamTo(KvGePoint3d(5, 5, 5), closest), 0.0);
    EXPECT_EQ(closest, KvGePoint3d(1, 1, 1));
}

}  // namespace
