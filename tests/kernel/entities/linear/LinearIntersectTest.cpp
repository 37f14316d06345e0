// Where linear entities meet: crossings, the pieces colinear entities share,
// intersection records in either order of the curves, intersections seen
// along a direction, and the public handles over them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "tests/kernel/entities/EntityTestGeometry.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using Line = KvGeImpLinearEnt3d;
using kvtest::RandomValues;

// Serves as the plane normal that decides left and right in the records, and as the sight
// direction in the projected tests.
const KvGeVector3d kUp(0, 0, 1);

using kvtest::near;

// Parameter 0 is the first point and 1 the second. The two helpers below take a direction instead,
// so there one unit of parameter is as long as the direction vector.
Line segment(const KvGePoint3d& from, const KvGePoint3d& to) { return Line(from, to, true, true); }
Line ray(const KvGePoint3d& origin, const KvGeVector3d& direction) {
    return Line(origin, direction, true, false);
}
Line line(const KvGePoint3d& origin, const KvGeVector3d& direction) {
    return Line(origin, direction, false, false);
}

// ------------------------------------------------------------- crossings

TEST(LinearCrossing, CrossingPointsLieOnBoth) {
    // The fixed seed makes a failing trial repeatable.
    RandomValues rnd(47);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGePoint3d c = rnd.point();
        const KvGeVector3d p = rnd.direction();
        const KvGeVector3d r = rnd.direction();
        // Nearly parallel pairs are skipped: their crossing point is poorly determined, and the
        // cross product normalised below would be close to zero.
        if (p.isParallelTo(r, KvGeTol(1e-10, 1e-3))) continue;
        // c at parameter 0.3 of a and 0.6 of b.
        const Line a(c - 0.3 * p, p, true, true);
        const Line b(c - 0.6 * r, r, true, true);
        KvGePoint3d z;
        // A and b are built so that the crossing at c falls inside both unit intervals; z then has
        // to agree with c and lie on both.
        ASSERT_TRUE(a.intersectWith(b, z, kvGeGlobalTol));
        EXPECT_TRUE(near(z, c, 1e-9));
        EXPECT_TRUE(a.isOn(z, KvGeTol(1e-9, 1e-12)));
        EXPECT_TRUE(b.isOn(z, KvGeTol(1e-9, 1e-12)));

        // Moved off a across both directions the carriers are skew.
        const KvGeVector3d off = p.crossProduct(r).normal() * 0.01;
        const Line skew(c - 0.6 * r + off, r, true, true);
        EXPECT_FALSE(a.intersectWith(skew, z, kvGeGlobalTol));
        // Crossing beyond the end of b.
        const Line short_(c - 1.6 * r, r, true, true);
        EXPECT_FALSE(a.intersectWith(short_, z, kvGeGlobalTol));
    }
}

TEST(LinearCrossing, FlatEntitiesCheckBothIntervals) {
    // In the plane z = 0: the carriers cross at (1, 1, 0).
    const Line diagonal = segment({0, 0, 0}, {2, 2, 0});
    KvGePoint3d z;
    EXPECT_TRUE(diagonal.crossingPoint(segment({0, 2, 0}, {2, 0, 0}), z, kvGeGlobalTol));
    EXPECT_TRUE(near(z, {1, 1, 0}));
    // Beyond the end of either one.
    EXPECT_FALSE(diagonal.crossingPoint(segment({0, 2, 0}, {0.5, 1.5, 0}), z, kvGeGlobalTol));
    // The roles are exchanged: now the calling entity is the one that stops short, at (0.5, 0.5,
    // 0). Checking the argument's interval alone would let this through.
    EXPECT_FALSE(segment({0, 0, 0}, {0.5, 0.5, 0})
                     .crossingPoint(segment({0, 2, 0}, {2, 0, 0}), z, kvGeGlobalTol));
    // Within the point tolerance of an end still meets there.
    EXPECT_TRUE(
        diagonal.crossingPoint(segment({0, 2, 0}, {1 - 1e-11, 1 + 1e-11, 0}), z, kvGeGlobalTol));
}

TEST(LinearCrossing, RecordCodesFollowTheNormalAndReadInEitherOrder) {
    // The crossing at (1, 0, 0) is a quarter of the way along both: 1 / 4 on a, and (0 + 1) / 4 on
    // b, which starts at y = -1.
    const Line a = segment({0, 0, 0}, {4, 0, 0});
    const Line b = segment({1, -1, 0}, {1, 3, 0});
    // Turning the normal over exchanges left and right but leaves points and parameters as they
    // are.
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        KvGeIntersectionRecord ab, ba;
        ASSERT_TRUE(a.intersectWith(b, sign * kUp, ab, kvGeGlobalTol));
        ASSERT_TRUE(b.intersectWith(a, sign * kUp, ba, kvGeGlobalTol));
        ASSERT_EQ(ab.numPoints(), 1);
        ASSERT_EQ(ba.numPoints(), 1);
        EXPECT_EQ(ab.numOverlaps(), 0);
        EXPECT_TRUE(near(ab.point(0), {1, 0, 0}));
        EXPECT_TRUE(near(ba.point(0), {1, 0, 0}));
        double s = 0.0, t = 0.0, s2 = 0.0, t2 = 0.0;
        ab.parameters(0, s, t);
        // In ba the first curve is b, so the outputs are passed in swapped order and s2 again
        // belongs to a. The codes are read the same way below.
        ba.parameters(0, t2, s2);
        EXPECT_NEAR(s, 0.25, 1e-15);
        EXPECT_NEAR(t, 0.25, 1e-15);
        // Exact equality: the order of the call must not change even the rounding of the
        // parameters.
        EXPECT_EQ(s, s2);
        EXPECT_EQ(t, t2);
        EXPECT_EQ(ab.pointTolerance(0), kvGeGlobalTol.pointTolerance());
        int ca = 0, cb = 0, cb2 = 0, ca2 = 0;
        ab.codes(0, ca, cb);
        ba.codes(0, cb2, ca2);
        // b crosses a from the right seen from +z: a's direction cross b's
        // points up.
        EXPECT_EQ(ca, sign > 0 ? KvGeIntersectionCode::kCrossingFromRight
                               : KvGeIntersectionCode::kCrossingFromLeft);
        EXPECT_EQ(cb, sign > 0 ? KvGeIntersectionCode::kCrossingFromLeft
                               : KvGeIntersectionCode::kCrossingFromRight);
        // Each entity keeps its code in either order.
        EXPECT_EQ(ca2, ca);
        EXPECT_EQ(cb2, cb);
    }
    // Skew entities leave an empty record.
    KvGeIntersectionRecord record;
    // A stale point, put in so that the count of zero shows the record is cleared even when
    // nothing is found. The other segment is b raised to z = 1.
    record.addPoint({9, 9, 9}, 0, 0, 4, 8, 1e-10);
    EXPECT_FALSE(a.intersectWith(segment({1, -1, 1}, {1, 3, 1}), kUp, record, kvGeGlobalTol));
    EXPECT_EQ(record.numPoints(), 0);
}

// -------------------------------------------------- colinear entities

// Each against the base, the segment from (0, 0, 0) to (10, 0, 0): its
// parameter is x / 10. The tables are built in each test, so that the
// entities' links die with it.
const KvGePoint3d kBaseStart(0, 0, 0);
// With a length of 10 the base's parameters are easy to read off: x = 7 is 0.7.
const KvGePoint3d kBaseEnd(10, 0, 0);

// Both ranges are stored in ascending order, each in its own entity's parameter. For opposite
// directions the lower bound of one therefore matches the upper bound of the other.
struct OverlapCase {
    const char* name;
    Line other;
    double onThis[2], onOther[2];
    bool sameDirection;
};

// Two rows traced: in "around, opposite" the other runs x = 15 - 20t, so x = 10 gives 0.25 and x =
// 0 gives 0.75. In "ray", x = 5 + 2t reaches the base's end at t = 2.5, and there the base's bound
// limits the overlap.
std::vector<OverlapCase> overlapCases() {
    return {
        {"inside", segment({3, 0, 0}, {7, 0, 0}), {0.3, 0.7}, {0, 1}, true},
        {"inside, opposite", segment({7, 0, 0}, {3, 0, 0}), {0.3, 0.7}, {0, 1}, false},
        {"over the start", segment({-5, 0, 0}, {5, 0, 0}), {0, 0.5}, {0.5, 1}, true},
        {"over the end, opposite", segment({15, 0, 0}, {5, 0, 0}), {0.5, 1}, {0.5, 1}, false},
        {"around", segment({-5, 0, 0}, {15, 0, 0}), {0, 1}, {0.25, 0.75}, true},
        {"around, opposite", segment({15, 0, 0}, {-5, 0, 0}), {0, 1}, {0.25, 0.75}, false},
        {"equal, opposite", segment({10, 0, 0}, {0, 0, 0}), {0, 1}, {0, 1}, false},
        {"ray", ray({5, 0, 0}, {2, 0, 0}), {0.5, 1}, {0, 2.5}, true},
        {"line", line({0, 0, 0}, {-1, 0, 0}), {0, 1}, {-10, 0}, false},
    };
}

// A single shared point with its parameter on the base and on the other entity. Both are ends, so
// the values are 0 or 1.
struct TouchCase {
    const char* name;
    Line other;
    KvGePoint3d point;
    double onThis, onOther;
};

std::vector<TouchCase> touchCases() {
    return {
        {"at the end", segment({10, 0, 0}, {20, 0, 0}), {10, 0, 0}, 1, 0},
        {"at the start, opposite", segment({0, 0, 0}, {-5, 0, 0}), {0, 0, 0}, 0, 0},
        {"start to end", segment({-5, 0, 0}, {0, 0, 0}), {0, 0, 0}, 0, 1},
    };
}

// Three ways to share nothing: a gap of 2 on the same carrier, a parallel carrier 1 away, and a
// ray on the carrier that starts at x = -1 and leads away from the base.
std::vector<Line> apartCases() {
    return {segment({12, 0, 0}, {20, 0, 0}), segment({0, 1, 0}, {10, 1, 0}),
            ray({-1, 0, 0}, {-1, 0, 0})};
}

// Taking the array by reference fixes its size at two. Boundedness is checked first because a
// bound has a meaning just on a bounded side.
void expectRange(const KvGeImpInterval& actual, const double (&expected)[2]) {
    EXPECT_TRUE(actual.isBounded());
    EXPECT_NEAR(actual.lowerBound(), expected[0], 1e-14);
    EXPECT_NEAR(actual.upperBound(), expected[1], 1e-14);
}

TEST(LinearColinear, OverlapRangesInBothParametrisations) {
    const Line base(kBaseStart, kBaseEnd, true, true);
    for (const OverlapCase& c : overlapCases()) {
        SCOPED_TRACE(c.name);
        // The overlap is asked for from both sides, so that neither caller's parametrisation is
        // favoured.
        KvGeIntersectionRecord forward, backward;
        ASSERT_TRUE(base.intersectWith(c.other, kUp, forward, kvGeGlobalTol));
        ASSERT_TRUE(c.other.intersectWith(base, kUp, backward, kvGeGlobalTol));
        ASSERT_EQ(forward.numOverlaps(), 1);
        ASSERT_EQ(backward.numOverlaps(), 1);
        EXPECT_EQ(forward.numPoints(), 0);
        EXPECT_EQ(backward.numPoints(), 0);
        KvGeImpInterval r1, r2, b1, b2;
        KvGePoint3d p1, p2, q1, q2;
        bool same = true, same2 = true;
        forward.overlap(0, r1, r2, p1, p2, same);
        // Here the other entity is the caller and its range comes first, so b2 is passed ahead of
        // b1 and b1 still describes the base.
        backward.overlap(0, b2, b1, q1, q2, same2);
        EXPECT_EQ(same, c.sameDirection);
        EXPECT_EQ(same2, c.sameDirection);
        expectRange(r1, c.onThis);
        expectRange(r2, c.onOther);
        expectRange(b1, c.onThis);
        expectRange(b2, c.onOther);
        // The end points come in order along each caller's own range.
        EXPECT_TRUE(near(p1, base.evalPoint(r1.lowerBound())));
        EXPECT_TRUE(near(p2, base.evalPoint(r1.upperBound())));
        EXPECT_TRUE(near(q1, c.other.evalPoint(b2.lowerBound())));
        EXPECT_TRUE(near(q2, c.other.evalPoint(b2.upperBound())));

        // Overlapping entities do not meet in one point; the overlap is a
        // copy of this entity over the common range.
        KvGePoint3d z;
        EXPECT_FALSE(base.intersectWith(c.other, z, kvGeGlobalTol));
        KvGeImpLinearEnt3d* common = nullptr;
        ASSERT_TRUE(base.overlap(c.other, common, kvGeGlobalTol));
        ASSERT_NE(common, nullptr);
        // The common piece is a segment even where the other entity is a ray or a line, since the
        // base bounds it on both sides.
        EXPECT_EQ(common->type(true), 23);
        // The copy keeps the caller's direction and parametrisation, also for opposite entities,
        // so its interval can be compared with the base's range directly.
        EXPECT_EQ(common->directionVector(), base.directionVector());
        expectRange(common->interval(), c.onThis);
        // The caller owns the piece that overlap returns.
        delete common;
    }
}

TEST(LinearColinear, TouchingAtAnEndIsOnePoint) {
    const Line base(kBaseStart, kBaseEnd, true, true);
    for (const TouchCase& c : touchCases()) {
        SCOPED_TRACE(c.name);
        KvGeIntersectionRecord forward, backward;
        ASSERT_TRUE(base.intersectWith(c.other, kUp, forward, kvGeGlobalTol));
        ASSERT_TRUE(c.other.intersectWith(base, kUp, backward, kvGeGlobalTol));
        EXPECT_EQ(forward.numOverlaps(), 0);
        ASSERT_EQ(forward.numPoints(), 1);
        ASSERT_EQ(backward.numPoints(), 1);
        EXPECT_TRUE(near(forward.point(0), c.point));
        EXPECT_TRUE(near(backward.point(0), c.point));
        double s = 0.0, t = 0.0;
        forward.parameters(0, s, t);
        // Exact values: at a contact of ends the parameters are the bounds themselves, without
        // rounding from a projection.
        EXPECT_EQ(s, c.onThis);
        EXPECT_EQ(t, c.onOther);
        // The record's first curve is now the other entity, hence t before s.
        backward.parameters(0, t, s);
        EXPECT_EQ(s, c.onThis);
        EXPECT_EQ(t, c.onOther);
        int c1 = 0, c2 = 0;
        forward.codes(0, c1, c2);
        EXPECT_EQ(c1, KvGeIntersectionCode::kEndContact);
        EXPECT_EQ(c2, KvGeIntersectionCode::kEndContact);

        KvGePoint3d z;
        // One shared point counts as a meeting for intersectWith but not as an overlap, the
        // reverse of what the overlap cases expect.
        ASSERT_TRUE(base.intersectWith(c.other, z, kvGeGlobalTol));
        EXPECT_TRUE(near(z, c.point));
        Line stand;
        // The pointer starts at a real object, so finding null afterwards shows that the refused
        // call wrote it.
        KvGeImpLinearEnt3d* common = &stand;
        EXPECT_FALSE(base.overlap(c.other, common, kvGeGlobalTol));
        EXPECT_EQ(common, nullptr);
    }
}

TEST(LinearColinear, ApartOrParallelShareNothing) {
    const Line base(kBaseStart, kBaseEnd, true, true);
    for (const Line& other : apartCases()) {
        KvGeIntersectionRecord record;
        EXPECT_FALSE(base.intersectWith(other, kUp, record, kvGeGlobalTol));
        // Adding the counts covers both kinds of entry: neither a point nor an overlap may be
        // recorded.
        EXPECT_EQ(record.numPoints() + record.numOverlaps(), 0);
        KvGePoint3d z;
        EXPECT_FALSE(base.intersectWith(other, z, kvGeGlobalTol));
        Line stand;
        KvGeImpLinearEnt3d* common = &stand;
        EXPECT_FALSE(base.overlap(other, common, kvGeGlobalTol));
        EXPECT_EQ(common, nullptr);
    }
}

TEST(LinearColinear, UnboundedLinesShareEverything) {
    const Line a(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0), false, false);
    // Runs the opposite way on the same carrier: (3, 3, 0) - 2t * (1, 1, 0) lies on y = x.
    const Line b(KvGePoint3d(3, 3, 0), KvGeVector3d(-2, -2, 0), false, false);
    KvGeIntersectionRecord record;
    ASSERT_TRUE(a.intersectWith(b, kUp, record, kvGeGlobalTol));
    ASSERT_EQ(record.numOverlaps(), 1);
    KvGeImpInterval r1, r2;
    KvGePoint3d p1, p2;
    bool same = true;
    record.overlap(0, r1, r2, p1, p2, same);
    EXPECT_FALSE(same);
    // With no bound on either entity the common range has none, in both parametrisations. The end
    // points are not checked, since there are no ends.
    EXPECT_FALSE(r1.isBoundedBelow() || r1.isBoundedAbove());
    EXPECT_FALSE(r2.isBoundedBelow() || r2.isBoundedAbove());
    KvGeImpLinearEnt3d* common = nullptr;
    ASSERT_TRUE(a.overlap(b, common, kvGeGlobalTol));
    EXPECT_EQ(common->type(true), 19);
    delete common;
}

// ------------------------------------------------------- other curves

// A curve that reports one contact with whatever it is asked about, as
// curve 1 of its own record.
class ContactCurve : public kvtest::TestHelix {
public:
    // The base supplies the rest of the curve interface; the geometry plays no part, as the
    // contact reported below is fixed.
    ContactCurve() : TestHelix(1.0, 0.0, KvGeImpInterval(0.0, 1.0)) {}
    bool intersectWith(const KvGeImpCurve3d&, const KvGeVector3d&, KvGeIntersectionRecord& record,
                       const KvGeTol& tol) const override {
        // Clearing comes before the flag is read, so the test also shows that clear keeps the
        // swapped state the caller has set.
        record.clear();
        seenSwapped = record.isSwapped();
        // In this curve's own order 0.125 is its parameter and 0.875 the other's; the record has
        // to exchange them for a caller that swapped it.
        record.addPoint({1, 0, 0}, 0.125, 0.875, KvGeIntersectionCode::kTangentBendsLess,
                        KvGeIntersectionCode::kTangentBendsMore, tol.pointTolerance());
        return true;
    }
    // Mutable because the override that records it is const.
    mutable bool seenSwapped = false;
};

TEST(LinearIntersectSlot, OtherCurvesAnswerInTheCallersOrder) {
    const Line line = segment({0, 0, 0}, {4, 0, 0});
    const ContactCurve curve;
    KvGeIntersectionRecord record;
    // The line passes the question on to the other curve, which sees itself as curve 1. The record
    // is marked as swapped for that call and restored before it returns.
    ASSERT_TRUE(line.intersectWith(curve, kUp, record, kvGeGlobalTol));
    EXPECT_TRUE(curve.seenSwapped);
    EXPECT_FALSE(record.isSwapped());
    ASSERT_EQ(record.numPoints(), 1);
    double s = 0.0, t = 0.0;
    record.parameters(0, s, t);
    // The line's parameter comes first although the curve stored it second; the codes are
    // exchanged in the same way.
    EXPECT_EQ(s, 0.875);
    EXPECT_EQ(t, 0.125);
    int c1 = 0, c2 = 0;
    record.codes(0, c1, c2);
    EXPECT_EQ(c1, KvGeIntersectionCode::kTangentBendsMore);
    EXPECT_EQ(c2, KvGeIntersectionCode::kTangentBendsLess);
}

TEST(LinearIntersectSlot, AStraightEntityHasNoSelfIntersections) {
    const Line line = segment({0, 0, 0}, {4, 0, 0});
    KvGeIntersectionRecord record;
    record.addPoint({9, 9, 9}, 0, 0, 4, 8, 1e-10);
    EXPECT_FALSE(line.selfIntersections(record, kUp, 0.0, kvGeGlobalTol));
    EXPECT_EQ(record.numPoints(), 0);
    // The previous call emptied the record, so it is filled again to test the second function on
    // its own.
    record.addPoint({9, 9, 9}, 0, 0, 4, 8, 1e-10);
    // The ranges share parameter 0.5, but being the same point of the same entity it is not an
    // intersection.
    EXPECT_FALSE(line.intersectRanges(KvGeImpInterval(0.0, 0.5), KvGeImpInterval(0.5, 1.0), kUp,
                                      record, kvGeGlobalTol));
    EXPECT_EQ(record.numPoints(), 0);
}

// -------------------------------------------------- along a direction

TEST(LinearProjectedIntersection, SkewEntitiesMeetAlongTheirSightLine) {
    RandomValues rnd(53);
    for (int trial = 0; trial < 100; ++trial) {
        const KvGeVector3d q = rnd.direction();
        const KvGeVector3d p = rnd.direction();
        const KvGeVector3d r = rnd.direction();
        // Skipped are entities seen almost end on, which shrink to a point, and pairs whose sight
        // planes are almost parallel, where the place they meet is poorly determined.
        if (p.isParallelTo(q, KvGeTol(1e-10, 1e-2)) || r.isParallelTo(q, KvGeTol(1e-10, 1e-2)) ||
            p.crossProduct(q).isParallelTo(r.crossProduct(q), KvGeTol(1e-10, 1e-2)))
            continue;
        // x on a at 0.4 is seen over y on b at 0.7.
        const KvGePoint3d x = rnd.point();
        // Y is x moved along the sight direction by up to 5 either way, so the two look like one
        // point while the entities themselves are normally skew.
        const KvGePoint3d y = x + rnd.uniform(-5.0, 5.0) * q;
        const Line a(x - 0.4 * p, p, true, true);
        const Line b(y - 0.7 * r, r, true, true);
        KvGePoint3d onA, onB;
        ASSERT_TRUE(a.projIntersectWith(b, q, onA, onB, kvGeGlobalTol));
        EXPECT_TRUE(near(onA, x, 1e-8));
        EXPECT_TRUE(near(onB, y, 1e-8));
        // Seen along a direction they miss each other.
        const Line c(y - 1.7 * r, r, true, true);
        EXPECT_FALSE(a.projIntersectWith(c, q, onA, onB, kvGeGlobalTol));
    }
}

TEST(LinearProjectedIntersection, EntitiesAlongTheDirectionAndOnOneSightPlane) {
    KvGePoint3d onA, onB;
    // a runs along the sight direction: a point, met by b above it.
    const Line upright = segment({1, 1, 0}, {1, 1, 1});
    const Line across = segment({0, 1, 5}, {4, 1, 5});
    ASSERT_TRUE(upright.projIntersectWith(across, kUp, onA, onB, kvGeGlobalTol));
    // All points of the upright segment look the same from above, so its start is reported. The
    // exact comparison relies on that choice.
    EXPECT_EQ(onA, KvGePoint3d(1, 1, 0));
    EXPECT_TRUE(near(onB, {1, 1, 5}));
    // The same pair with the roles exchanged: the entity seen as a point is now the argument, and
    // each output still belongs to its own entity.
    ASSERT_TRUE(across.projIntersectWith(upright, kUp, onA, onB, kvGeGlobalTol));
    EXPECT_TRUE(near(onA, {1, 1, 5}));
    EXPECT_EQ(onB, KvGePoint3d(1, 1, 0));

    // Seen on one line, touching at ends: each end pair is tried, for either
    // sense of the second entity.
    const Line a = segment({0, 0, 0}, {1, 0, 0});
    // All but the last b lie 2 above a's own sight plane. The rows put b at either end of a and
    // run it both ways; the fourth kind of row leaves a gap from x = 1 to 2.
    struct Case {
        Line b;
        bool meet;
        KvGePoint3d onA, onB;
    } const cases[] = {
        {segment({1, 0, 2}, {3, 0, 2}), true, {1, 0, 0}, {1, 0, 2}},
        {segment({3, 0, 2}, {1, 0, 2}), true, {1, 0, 0}, {1, 0, 2}},
        {segment({-2, 0, 2}, {0, 0, 2}), true, {0, 0, 0}, {0, 0, 2}},
        {segment({0, 0, 2}, {-2, 0, 2}), true, {0, 0, 0}, {0, 0, 2}},
        {segment({2, 0, 2}, {3, 0, 2}), false, {}, {}},
        // In a parallel sight plane: never seen on one line.
        {segment({1, 1, 2}, {3, 1, 2}), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b.startPoint().x);
        EXPECT_EQ(a.projIntersectWith(c.b, kUp, onA, onB, kvGeGlobalTol), c.meet);
        // Without a meeting the output points have no expected value, so they are not compared.
        if (!c.meet) continue;
        EXPECT_TRUE(near(onA, c.onA));
        EXPECT_TRUE(near(onB, c.onB));
    }
}

// -------------------------------------------------------------- handles

TEST(LinearHandles, IntersectAndOverlapForward) {
    const KvGeLineSeg3d base(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0));
    KvGePoint3d z;
    // The ray starts at (2, -1, 0) and reaches the base at parameter 1. No tolerance is passed, so
    // the default one applies.
    EXPECT_TRUE(base.intersectWith(KvGeRay3d(KvGePoint3d(2, -1, 0), KvGeVector3d(0, 1, 0)), z));
    EXPECT_TRUE(near(z, {2, 0, 0}));

    KvGeLinearEnt3d* common = nullptr;
    // An unbounded line running the other way covers the whole base, so the common piece is a
    // segment with both of the base's ends on it.
    ASSERT_TRUE(base.overlap(KvGeLine3d(KvGePoint3d(5, 0, 0), KvGeVector3d(-1, 0, 0)), common));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->type(), 23);
    EXPECT_TRUE(common->isOn(KvGePoint3d(0, 0, 0)));
    EXPECT_TRUE(common->isOn(KvGePoint3d(10, 0, 0)));
    // The returned handle is the caller's to delete.
    delete common;
    // Any non-null address serves as a marker here; it is never dereferenced and has to be null
    // after the failed overlap.
    common = reinterpret_cast<KvGeLinearEnt3d*>(&z);
    EXPECT_FALSE(base.overlap(KvGeLineSeg3d(KvGePoint3d(11, 0, 0), KvGePoint3d(12, 0, 0)), common));
    EXPECT_EQ(common, nullptr);

    KvGePoint3d onThis, onOther;
    // The other segment passes 4 above the base at x = 3. Seen along z they cross, and each result
    // keeps its own height.
    EXPECT_TRUE(base.projIntersectWith(KvGeLineSeg3d(KvGePoint3d(3, -1, 4), KvGePoint3d(3, 1, 4)),
                                       kUp, onThis, onOther));
    EXPECT_TRUE(near(onThis, {3, 0, 0}));
    EXPECT_TRUE(near(onOther, {3, 0, 4}));
}

TEST(LinearHandles, TwoDimensionalOverlapAndIntersection) {
    const KvGeLineSeg2d base(KvGePoint2d(0, 0), KvGePoint2d(4, 0));
    KvGePoint2d meet;
    ASSERT_TRUE(base.intersectWith(KvGeLineSeg2d(KvGePoint2d(1, -1), KvGePoint2d(1, 1)), meet));
    EXPECT_NEAR(meet.x, 1.0, 1e-15);
    EXPECT_NEAR(meet.y, 0.0, 1e-15);
    // At x = 5 the other segment crosses the carrier beyond the base's end at 4.
    EXPECT_FALSE(base.intersectWith(KvGeLineSeg2d(KvGePoint2d(5, -1), KvGePoint2d(5, 1)), meet));

    KvGeLinearEnt2d* common = nullptr;
    ASSERT_TRUE(base.overlap(KvGeLineSeg2d(KvGePoint2d(3, 0), KvGePoint2d(6, 0)), common));
    ASSERT_NE(common, nullptr);
    // The handle reports the positive 2-D segment code, not the negative one its implementation
    // stores.
    EXPECT_EQ(common->type(), 22);
    EXPECT_TRUE(common->isOn(KvGePoint2d(3, 0), kvGeGlobalTol));
    EXPECT_TRUE(common->isOn(KvGePoint2d(4, 0), kvGeGlobalTol));
    // (2, 0) lies on the base but before x = 3, where the other segment begins, so the piece
    // really is the common part and not a copy of the base.
    EXPECT_FALSE(common->isOn(KvGePoint2d(2, 0), kvGeGlobalTol));
    delete common;
    // Parallel and apart.
    EXPECT_FALSE(base.overlap(KvGeLineSeg2d(KvGePoint2d(0, 1), KvGePoint2d(4, 1)), common));
    // The pointer still held the address of the deleted piece; null shows that a failed overlap
    // overwrites it.
    EXPECT_EQ(common, nullptr);
}

}  // namespace
