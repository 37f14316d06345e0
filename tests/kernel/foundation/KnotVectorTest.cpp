/*
 * Pins down how a knot vector is queried, split, joined, edited and copied. Fixed vectors settle
 * the edge results, while clamped builds random ones on integers so that split and append can be
 * undone and compared exactly. Tolerance is the thread through most tests: some comparisons
 * include a difference equal to it and others do not. Operations that cannot succeed are expected
 * to leave their outputs as they were, which the tests check with marker values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

KvGeKnotVector knots(std::initializer_list<double> values, double tol = kvGeKnotTolerance) {
    const std::vector<double> v(values);
    return KvGeKnotVector(static_cast<int>(v.size()), v.data(), tol);
}

// Copies the knots out, so that gtest can compare and print them as a std::vector.
std::vector<double> values(const KvGeKnotVector& k) {
    return std::vector<double>(k.asArrayPtr(), k.asArrayPtr() + k.length());
}

std::vector<double> values(const KvGeDoubleArray& a) {
    return std::vector<double>(a.asArrayPtr(), a.asArrayPtr() + a.length());
}

using V = std::vector<double>;

TEST(KnotVector, MultiplicitiesAndDistinctKnots) {
    const KvGeKnotVector k = knots({0, 0, 0, 1, 2, 3, 3, 3});
    // The argument is an index, not a knot value, and each index in a group reports the whole
    // group: 0 and 2 both give 3.
    EXPECT_EQ(k.multiplicityAt(0), 3);
    EXPECT_EQ(k.multiplicityAt(2), 3);
    EXPECT_EQ(k.multiplicityAt(3), 1);
    EXPECT_EQ(k.numIntervals(), 3);
    KvGeDoubleArray distinct;
    k.getDistinctKnots(distinct);
    EXPECT_EQ(values(distinct), (V{0, 1, 2, 3}));

    // A difference exactly at the tolerance joins for the distinct knots and
    // separates for multiplicity and isOn.
    const KvGeKnotVector close = knots({0, 1e-9}, 1e-9);
    close.getDistinctKnots(distinct);
    EXPECT_EQ(distinct.length(), 1);
    // The two knots count as one distinct knot, so no interval lies between them.
    EXPECT_EQ(close.numIntervals(), 0);
    EXPECT_EQ(close.multiplicityAt(0), 1);
    EXPECT_EQ(close.multiplicityAt(1), 1);
    EXPECT_TRUE(close.isOn(0.5e-9));
    // isOn is strict: a distance of 1e-9 is not below the tolerance 1e-9, whereas 0.5e-9 above is.
    EXPECT_FALSE(knots({0}, 1e-9).isOn(1e-9));

    KvGeKnotVector(kvGeKnotTolerance).getDistinctKnots(distinct);
    EXPECT_EQ(distinct.length(), 0);
}

TEST(KnotVector, QueriesWithinTheTolerance) {
    const KvGeKnotVector k = knots({0, 1, 2});
    EXPECT_TRUE(k.contains(-1e-9));
    EXPECT_FALSE(k.contains(-2e-9));
    EXPECT_TRUE(k.contains(2 + 1e-9));
    EXPECT_FALSE(KvGeKnotVector(1e-9).contains(0.0));
    // Knots are compared one by one within the tolerance. The tolerances themselves are not
    // compared, so two empty vectors with different ones are equal.
    EXPECT_TRUE(k.isEqualTo(knots({1e-9, 1, 2})));
    EXPECT_FALSE(k.isEqualTo(knots({0, 1})));
    EXPECT_TRUE(KvGeKnotVector(1e-9).isEqualTo(KvGeKnotVector(0.5)));
    EXPECT_EQ(k.startParam(), 0.0);
    EXPECT_EQ(k.endParam(), 2.0);
}

TEST(KnotVector, FindSpanAtTheEnds) {
    const KvGeKnotVector k = knots({0, 0, 0, 1, 2, 3, 3, 3});
    KvGeInterval span;
    EXPECT_EQ(k.findSpan(3, 1.5, span), 3);
    EXPECT_TRUE(span == KvGeInterval(1.0, 2.0));
    // At the end the index stops at length - order = 8 - 3 = 5. Knots 5 and 6 are both 3, so the
    // span has no length.
    EXPECT_EQ(k.findSpan(3, 3.0, span), 5);
    EXPECT_TRUE(span == KvGeInterval(3.0, 3.0));
    // Parameters outside the range are clamped to the first or last usable index: order - 1 = 2 or
    // length - order = 5.
    EXPECT_EQ(k.findSpan(3, -5.0, span), 2);
    EXPECT_EQ(k.findSpan(3, 9.0, span), 5);
    // Too few knots or no order: no span, and the interval is untouched.
    KvGeInterval untouched(7.0, 8.0);
    EXPECT_EQ(knots({1}).findSpan(1, 1.0, untouched), -1);
    EXPECT_EQ(k.findSpan(0, 1.0, untouched), -1);
    EXPECT_TRUE(untouched == KvGeInterval(7.0, 8.0));
}

// A clamped knot vector of the given order with random interior multiplicities,
// on integers so that shifting it is exact.
KvGeKnotVector clamped(std::mt19937& rng, int order) {
    // order must be at least 2, because order - 1 is used as a modulus below; callers draw 2 to 4.
    // Order 3 could give 0 0 0 1 2 2 3 3 3.
    KvGeKnotVector k(kvGeKnotTolerance);
    for (int i = 0; i < order; ++i) k.append(0.0);
    const int interior = 1 + static_cast<int>(rng() % 8);
    for (int v = 1; v <= interior; ++v)
        for (int c = 1 + static_cast<int>(rng() % (order - 1)); c > 0; --c) k.append(v);
    for (int i = 0; i < order; ++i) k.append(interior + 1.0);
    return k;
}

TEST(KnotVector, SpanHoldsTheParameter) {
    std::mt19937 rng(1123);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        const int order = 2 + static_cast<int>(rng() % 3);
        const KvGeKnotVector k = clamped(rng, order);
        // unit draws from the half-open [0, 1), which keeps x short of the end knot, where the
        // span has equal ends and the strict check below could not hold.
        const double x = k.startParam() + unit(rng) * (k.endParam() - k.startParam());
        KvGeInterval span;
        const int s = k.findSpan(order, x, span);
        ASSERT_GE(s, order - 1);
        ASSERT_LE(s, k.length() - order);
        EXPECT_LE(k[s], x);
        EXPECT_LT(x, k[s + 1]);
        EXPECT_TRUE(span.contains(x));

        KvGeKnotVector head(kvGeKnotTolerance), tail(kvGeKnotTolerance);
        // split brackets x in the same way as findSpan: it returns the index of the last knot not
        // greater than x.
        const int m = k.split(x, head, order, tail, order);
        EXPECT_LE(k[m], x);
        EXPECT_LT(x, k[m + 1]);
    }
}

TEST(KnotVector, SplitAtAKnot) {
    const KvGeKnotVector k = knots({0, 0, 0, 1, 2, 3, 3, 3});
    KvGeKnotVector head(kvGeKnotTolerance), tail(kvGeKnotTolerance);
    // The pads replace the knots at the cut. The head is 0 0 0 plus three copies of 1, the tail
    // three copies of 1 plus 2 3 3 3, and 3 is the index of the knot 1.
    EXPECT_EQ(k.split(1.0, head, 3, tail, 3), 3);
    EXPECT_EQ(values(head), (V{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(values(tail), (V{1, 1, 1, 2, 3, 3, 3}));
    // A cut at the start leaves nothing before it, so the head consists of its pads alone; 2 is
    // the index of the last 0.
    EXPECT_EQ(k.split(0.0, head, 3, tail, 3), 2);
    EXPECT_EQ(values(head), (V{0, 0, 0}));
    EXPECT_EQ(values(tail), (V{0, 0, 0, 1, 2, 3, 3, 3}));
}

// Cutting a spline's knots at one of its knots and joining the halves again
// gives back the knots, when the pads add up to the knot's multiplicity.
TEST(KnotVector, SplitThenJoinRestores) {
    std::mt19937 rng(2123);
    for (int trial = 0; trial < 300; ++trial) {
        const int order = 2 + static_cast<int>(rng() % 3);
        const KvGeKnotVector k = clamped(rng, order);
        // clamped ends at interior + 1, so this recovers the count, and x becomes one of the knots
        // 1 to interior.
        const int interior = static_cast<int>(k.endParam()) - 1;
        const double x = 1.0 + static_cast<int>(rng() % static_cast<unsigned>(interior));
        // Exact comparison works because the knots are integers, and the search ends because each
        // interior integer occurs at least once.
        int at = 0;
        while (k[at] != x) ++at;
        const int mult = k.multiplicityAt(at);
        const int headPad = 1 + static_cast<int>(rng() % static_cast<unsigned>(mult));
        // Joining merges the last knot of the head with the first of the tail, so the pads must
        // total one more than the multiplicity. For mult = 2 they are 1 and 2 or 2 and 1; neither
        // is 0, so both halves end at x.
        const int tailPad = mult + 1 - headPad;

        KvGeKnotVector head(kvGeKnotTolerance), tail(kvGeKnotTolerance);
        ASSERT_GE(k.split(x, head, headPad, tail, tailPad), 0);
        EXPECT_EQ(head.endParam(), x);
        EXPECT_EQ(tail.startParam(), x);

        // append changes its argument as well, and head and tail are needed again below, so the
        // join works on copies.
        KvGeKnotVector joined(head), rest(tail);
        joined.append(rest, 0.0);
        EXPECT_EQ(values(joined), values(k)) << "trial " << trial;

        // Joined in the proportion of the two lengths, the ranges come back too.
        const double half = k.endParam() / 2.0;
        KvGeKnotVector scaled(head), scaledRest(tail);
        scaled.setRange(0.0, half);
        scaledRest.setRange(-4.0, -4.0 + half);
        // Both pieces are half as long as the whole, and the ratio shares out their combined
        // length. With end 4 and x = 1, lengths 2 and 2 at ratio 1/3 become 1 and 3. Scaling
        // rounds, hence isEqualTo rather than exact comparison.
        scaled.append(scaledRest, x / (k.endParam() - x));
        EXPECT_TRUE(scaled.isEqualTo(k)) << "trial " << trial;
    }
}

TEST(KnotVector, JoinReverseAndRange) {
    KvGeKnotVector a = knots({0, 1}), b = knots({0, 2});
    // A ratio of 0 only shifts: b moves from 0 2 to 1 3, and its first knot merges with the last
    // knot of a.
    a.append(b, 0.0);
    EXPECT_EQ(values(a), (V{0, 1, 3}));
    EXPECT_EQ(values(b), (V{1, 3})) << "other is moved in place";

    KvGeKnotVector c = knots({0, 1}), d = knots({0, 3});
    // The combined length 1 + 3 = 4 is split equally at ratio 1, so each part becomes 2 long.
    c.append(d, 1.0);
    EXPECT_EQ(values(c), (V{0, 2, 4}));

    KvGeKnotVector self = knots({0, 1, 1, 2});
    // The second copy is shifted by 2 to 2 3 3 4, and its first knot merges with the last one
    // already there.
    self.append(self, 0.0);
    EXPECT_EQ(values(self), (V{0, 1, 1, 2, 3, 3, 4}));

    KvGeKnotVector r = knots({0, 0, 1, 3});
    // Each knot k becomes start + end - k, so 0 0 1 3 turns into 3 3 2 0 and is stored in rising
    // order; the range stays 0 to 3.
    r.reverse();
    EXPECT_EQ(values(r), (V{0, 2, 3, 3}));

    KvGeKnotVector range = knots({1, 2, 5});
    // The scale is 8 / (5 - 1) = 2, so the knot 2 goes to (2 - 1) * 2 = 2.
    range.setRange(0.0, 8.0);
    EXPECT_EQ(values(range), (V{0, 2, 8}));
    // One repeated knot has no range to scale: it is moved, and stays finite.
    KvGeKnotVector flat = knots({2, 2, 2});
    flat.setRange(5.0, 9.0);
    EXPECT_EQ(values(flat), (V{5, 5, 5}));
}

TEST(KnotVector, InsertionKeepsTheOrder) {
    struct Case {
        double x;
        V expected;
    };
    const Case cases[] = {
        {1.5, {0, 1, 1.5, 2}},
        {1.0, {0, 1, 1, 2}},
        {-1.0, {-1, 0, 1, 2}},
        {3.0, {0, 1, 2, 3}},
        {2.0, {0, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        KvGeKnotVector k = knots({0, 1, 2});
        k.insert(c.x);
        EXPECT_EQ(values(k), c.expected) << c.x;
    }
    KvGeKnotVector empty(kvGeKnotTolerance);
    empty.insert(4.0).insert(3.0);
    EXPECT_EQ(values(empty), (V{3, 4}));

    KvGeKnotVector k = knots({0, 1, 2});
    // insertAt goes by index and count: three copies are placed before the knot that was at index
    // 1. Unlike insert, it is told the position instead of finding it from the value.
    k.insertAt(1, 0.5, 3);
    EXPECT_EQ(values(k), (V{0, 0.5, 0.5, 0.5, 1, 2}));
    k.insertAt(9, 7.0, 1).insertAt(0, 7.0, 0);
    EXPECT_EQ(k.length(), 6) << "no insertion out of range or of no copies";

    KvGeKnotVector five = knots({0, 1, 2, 3, 4});
    // The second argument reaches past the last knot and is cut back to the end.
    five.removeSubArray(2, 10);
    EXPECT_EQ(values(five), (V{0, 1}));
    five.removeAt(0);
    EXPECT_EQ(values(five), (V{1}));
}

TEST(KnotVector, RaisedCopy) {
    const KvGeKnotVector k = knots({0, 0, 1, 1});
    // Each distinct knot gains one copy, so a double knot becomes triple, as raising a spline's
    // degree by one requires.
    const KvGeKnotVector raised(1, k);
    EXPECT_EQ(values(raised), (V{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(raised.tolerance(), k.tolerance());
    EXPECT_EQ(values(KvGeKnotVector(2, knots({0, 1, 2}))), (V{0, 0, 0, 1, 1, 1, 2, 2, 2}));

    // No positive tolerance, no multiplicities: the copy fails as an empty vector.
    for (double tol : {0.0, -1.0}) {
        // Under a strict comparison a difference of 0 is not below a tolerance of 0, so a knot
        // would not even match itself.
        const KvGeKnotVector bad(1, knots({0, 0, 1, 1}, tol));
        EXPECT_TRUE(bad.isEmpty()) << tol;
    }
    // Knots chained closer than the tolerance: every knot still finds a group,
    // the last one included.
    const KvGeKnotVector chain = knots({0, 0.6e-9, 1.2e-9, 1}, 1e-9);
    const KvGeKnotVector raisedChain(1, chain);
    // Groups are measured from their first knot. 0.6e-9 joins 0, giving 2 + 1 copies; 1.2e-9 is
    // too far from 0 and starts its own group with 1 + 1.
    EXPECT_EQ(values(raisedChain), (V{0, 0, 0, 1.2e-9, 1.2e-9, 1, 1}));
}

TEST(KnotVector, ImpossibleSplitsFail) {
    const KvGeKnotVector k = knots({0, 0, 0, 1, 2, 3, 3, 3});
    // Knots closer than the tolerance on both sides of the cut leave a
    // negative head length.
    const KvGeKnotVector crowded = knots({0, 0.5e-9, 1, 2}, 1e-9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const KvGeKnotVector* k;
        double x;
        int headPad, tailPad;
    };
    // After the crowded case come a cut at the last knot, with no greater knot behind it, a cut
    // before the first knot, a NaN, which is in no order with any knot, and a negative pad on each
    // side.
    const Case cases[] = {
        {&crowded, 0.2e-9, 2, 2}, {&k, 3.0, 3, 3}, {&k, -1.0, 3, 3},
        {&k, nan, 3, 3},          {&k, 1.5, -1, 3}, {&k, 1.5, 3, -1},
    };
    for (const Case& c : cases) {
        KvGeKnotVector head = knots({9}), tail = knots({9});
        EXPECT_EQ(c.k->split(c.x, head, c.headPad, tail, c.tailPad), -1)
            << c.x;
        EXPECT_EQ(values(head), (V{9}));
        EXPECT_EQ(values(tail), (V{9}));
    }
    KvGeKnotVector same = knots({9});
    // One vector cannot hold both halves, so using it for both is refused.
    EXPECT_EQ(k.split(1.5, same, 3, same, 3), -1);

    // The vector may split into itself.
    KvGeKnotVector into = k, tail(kvGeKnotTolerance);
    EXPECT_EQ(into.split(1.0, into, 3, tail, 3), 3);
    EXPECT_EQ(values(into), (V{0, 0, 0, 1, 1, 1}));
}

TEST(KnotVector, FailedAllocationWritesNothing) {
    const KvGeKnotVector k = knots({0, 0, 0, 1, 2, 3, 3, 3});
    KvGeKnotVector head(kvGeKnotTolerance), tail(kvGeKnotTolerance), grown = knots({0, 1});
    KvGeKnotVector other = knots({0, 1, 2, 3, 4, 5, 6, 7});
    KvGeDoubleArray distinct;
    {
        // All inputs are built before this point, so the failures hit only the operations under
        // test. Twenty copies and eight more knots are too many for the two-knot vector to take
        // without growing.
        kvtest::FailAllocations fail;
        EXPECT_EQ(k.split(1.0, head, 3, tail, 3), -1);
        const KvGeKnotVector raised(1, k);
        EXPECT_TRUE(raised.isEmpty());
        k.getDistinctKnots(distinct);
        grown.insertAt(1, 0.5, 20);
        // A join shifts and scales both vectors, so the storage has to be secured before either is
        // touched.
        grown.append(other, 1.0);
    }
    EXPECT_EQ(head.length() + tail.length(), 0);
    EXPECT_EQ(distinct.length(), 0);
    EXPECT_EQ(values(grown), (V{0, 1})) << "a failed join leaves both vectors alone";
    EXPECT_EQ(values(other), (V{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(KnotVector, ConstructionAndAssignment) {
    const KvGeKnotVector sized(20, 4, 1e-6);
    EXPECT_EQ(sized.physicalLength(), 20);
    EXPECT_EQ(sized.growLength(), 4);
    EXPECT_TRUE(sized.isEmpty());
    EXPECT_EQ(sized.tolerance(), 1e-6);

    KvGeDoubleArray array;
    for (double v : {1.0, 2.0, 4.0}) array.append(v);
    KvGeKnotVector fromArray(array, 1e-3);
    EXPECT_EQ(values(fromArray), (V{1, 2, 4}));
    KvGeKnotVector assigned(0.25);
    // A plain array carries no tolerance, so the target keeps its own; assigning a knot vector
    // brings its tolerance along.
    assigned = array;
    EXPECT_EQ(assigned.tolerance(), 0.25);
    assigned = fromArray;
    EXPECT_EQ(assigned.tolerance(), 1e-3);
    // Appending a plain array is bare concatenation: nothing is shifted or merged, unlike the join
    // of two knot vectors.
    assigned.append(array);
    EXPECT_EQ(values(assigned), (V{1, 2, 4, 1, 2, 4}));
    // set from its own knots
    assigned.set(2, assigned.asArrayPtr() + 1, 0.5);
    EXPECT_EQ(values(assigned), (V{2, 4}));
    EXPECT_EQ(assigned.tolerance(), 0.5);
}

}  // namespace
