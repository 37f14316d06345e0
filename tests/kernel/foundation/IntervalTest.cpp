/*
 * Exercises KvGeImpInterval, an interval with a tolerance whose sides may each be open, and
 * KvGeInterval, the handle that owns or borrows one. Fixed cases pin the rules at the bounds;
 * randomised tests then compare intersection, hull and subtraction point by point with what
 * contains answers, so they mean little if contains is broken. The generators have fixed seeds,
 * which lets a failing trial be repeated. The handle tests cover ownership, forwarding and a
 * handle whose inner interval could not be allocated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeInterval.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// The flag true makes the value a lower bound, so below(0) holds 0 and everything greater. The
// name tells which side is bounded, not where the values lie; above mirrors it.
KvGeImpInterval below(double lower) { return KvGeImpInterval(true, lower, 1e-12); }
KvGeImpInterval above(double upper) { return KvGeImpInterval(false, upper, 1e-12); }

TEST(Interval, ContainmentAndShape) {
    const KvGeImpInterval unit(0.0, 1.0, 1e-12);
    // The tolerance widens the interval and the widened end still counts: -1e-12 is inside, -2e-12
    // is not.
    EXPECT_TRUE(unit.contains(-1e-12));
    EXPECT_TRUE(unit.contains(1.0 + 1e-12));
    EXPECT_FALSE(unit.contains(-2e-12));

    const KvGeImpInterval half = below(0.0);
    EXPECT_TRUE(half.isBoundedBelow());
    EXPECT_FALSE(half.isBoundedAbove());
    EXPECT_FALSE(half.isBounded());
    // One open side is enough for isUnbounded; it is the opposite of isBounded, not a claim that
    // both sides are open.
    EXPECT_TRUE(half.isUnbounded());
    // -1 marks a missing length, since 0 is the real length of a singleton.
    EXPECT_EQ(half.length(), -1.0);
    EXPECT_EQ(half.boundValue(), 0.0);
    EXPECT_EQ(above(3.0).boundValue(), 3.0);

    EXPECT_TRUE(KvGeImpInterval(2.0, 2.0).isSingleton());
    EXPECT_EQ(KvGeImpInterval(2.0, 2.0).length(), 0.0);
    EXPECT_EQ(KvGeImpInterval(2.0, 2.5).length(), 0.5);

    // Not a number: inside only an interval that constrains nothing, and in
    // no order with any interval.
    EXPECT_TRUE(KvGeImpInterval().contains(kNaN));
    for (const KvGeImpInterval& i : {unit, half, above(1.0)}) {
        EXPECT_FALSE(i.contains(kNaN));
        EXPECT_FALSE(i < kNaN);
        EXPECT_FALSE(kNaN < i);
    }
}

TEST(Interval, CopiesLeaveTheOwnerAlone) {
    KvGeImpInterval a(0.0, 1.0, 1e-6);
    KvGeInterval handle(5.0, 6.0);
    KvGeImpInterval& b = *handle.impInterval();
    const KvGeImpInterval c(a);
    EXPECT_EQ(c.owner(), nullptr);
    // Assignment copies bounds and tolerance but not the owner: b must go on naming the handle
    // that holds it, whatever is written into it.
    b = a;
    EXPECT_EQ(b.owner(), &handle);
    EXPECT_EQ(b.lowerBound(), 0.0);
    EXPECT_EQ(b.tolerance(), 1e-6);
    KvGeInterval result;
    // Results written straight into an interval held by a handle must keep its owner too.
    a.getHull(KvGeImpInterval(2.0, 3.0), *result.impInterval());
    a.split(0.5, b, *result.impInterval());
    EXPECT_EQ(b.owner(), &handle);
    EXPECT_EQ(result.impInterval()->owner(), &result);
}

TEST(Interval, EndsMeetWithinTheToleranceStrictly) {
    const KvGeImpInterval a(0.0, 1.0), b(1.0, 2.0);
    EXPECT_FALSE(a.isDisjoint(b));
    EXPECT_TRUE(a.isOverlapping(b));
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(b >= a);
    // With zero tolerance the gap between the ends is 0, and 0 < 0 is false, so even equal ends do
    // not meet.
    const KvGeImpInterval a0(0.0, 1.0, 0.0), b0(1.0, 2.0, 0.0);
    EXPECT_FALSE(a0 <= b0) << "the meeting test is strict";
    EXPECT_TRUE(KvGeImpInterval(0.0, 1.0) < KvGeImpInterval(1.5, 2.0));
    EXPECT_TRUE(a <= 1.0);
    EXPECT_TRUE(1.0 >= a);
    EXPECT_TRUE(0.0 <= a);
    EXPECT_TRUE(a < 1.5);
    EXPECT_TRUE(1.5 > a);
    EXPECT_TRUE(-0.5 < a);
    EXPECT_TRUE(a > -0.5);
    EXPECT_FALSE(a < 0.5);
    EXPECT_FALSE(below(0.0) < 1e300) << "an open side is never below a value";
}

TEST(Interval, Subtraction) {
    const KvGeImpInterval unit(0.0, 1.0);
    KvGeImpInterval r1, r2;
    // The return value counts the pieces left: two when the middle is cut out, none when
    // everything is covered, one when the intervals are apart.
    EXPECT_EQ(unit.subtract(KvGeImpInterval(0.25, 0.5), r1, r2), 2);
    EXPECT_TRUE(r1 == KvGeImpInterval(0.0, 0.25) && r1.isBounded());
    EXPECT_TRUE(r2 == KvGeImpInterval(0.5, 1.0) && r2.isBounded());
    EXPECT_EQ(unit.subtract(unit, r1, r2), 0);
    EXPECT_EQ(unit.subtract(KvGeImpInterval(2.0, 3.0), r1, r2), 1);
    EXPECT_TRUE(r1 == unit);
    // A result may be the interval itself.
    KvGeImpInterval self(0.0, 1.0);
    // Here the first result overwrites the source. The upper bound 1 has to be read before that,
    // or the second piece, 0.5 to 1, would be lost.
    EXPECT_EQ(self.subtract(KvGeImpInterval(0.25, 0.5), self, r2), 2);
    EXPECT_TRUE(self == KvGeImpInterval(0.0, 0.25));
    EXPECT_TRUE(r2 == KvGeImpInterval(0.5, 1.0));
    // Open sides stay open.
    EXPECT_EQ(below(0.0).subtract(KvGeImpInterval(2.0, 3.0), r1, r2), 2);
    EXPECT_TRUE(r1 == KvGeImpInterval(0.0, 2.0));
    EXPECT_TRUE(r2 == below(3.0));
}

TEST(Interval, IntersectionOfBoundedAndHalfBounded) {
    const KvGeImpInterval unit(0.0, 1.0);
    KvGeImpInterval result;
    EXPECT_TRUE(unit.intersectWith(below(0.5), result));
    EXPECT_TRUE(result.isBounded());
    EXPECT_EQ(result.lowerBound(), 0.5);
    EXPECT_EQ(result.upperBound(), 1.0);
    EXPECT_FALSE(unit.intersectWith(KvGeImpInterval(2.0, 3.0), result));
    EXPECT_TRUE(result.isBounded());
    // An empty intersection is still written, with its ends crossed: the greater lower bound is
    // max(0, 2) = 2 and the lesser upper bound is min(1, 3) = 1.
    EXPECT_EQ(result.lowerBound(), 2.0);
    EXPECT_EQ(result.upperBound(), 1.0);
    EXPECT_FALSE(KvGeImpInterval(kNaN, 3.0).intersectWith(unit, result));
}

TEST(Interval, SplitAndOverlapAtUpper) {
    const KvGeImpInterval a(0.0, 2.0);
    KvGeImpInterval r1, r2;
    ASSERT_TRUE(a.split(0.5, r1, r2));
    EXPECT_TRUE(r1 == KvGeImpInterval(0.0, 0.5));
    EXPECT_TRUE(r2 == KvGeImpInterval(0.5, 2.0));
    EXPECT_FALSE(a.split(3.0, r1, r2));
    EXPECT_TRUE(r1 == KvGeImpInterval(0.0, 0.5)) << "untouched";

    struct Case {
        KvGeImpInterval other;
        bool expected;
    };
    // True needs the other interval to start strictly inside a and reach past its upper end. For a
    // = [0, 2] and [1, 3] the overlap is [1, 2]; an interval open above reaches past any end.
    const Case cases[] = {
        {KvGeImpInterval(1.0, 3.0), true},
        {below(1.0), true},
        {KvGeImpInterval(1.0, 1.5), false},  // ends inside
        {KvGeImpInterval(0.0, 3.0), false},  // same lower end
        {KvGeImpInterval(2.0, 3.0), false},  // only meets
        {KvGeImpInterval(1.0, 1.0), false},  // singleton
        {KvGeImpInterval(3.0, 4.0), false},  // disjoint
    };
    for (const Case& c : cases) {
        // 7 to 8 matches no expected overlap, so a result that was not written shows up.
        KvGeImpInterval result(7.0, 8.0);
        EXPECT_EQ(a.overlapAtUpper(c.other, result), c.expected) << c.other.lowerBound();
        if (c.expected) {
            EXPECT_TRUE(result == KvGeImpInterval(1.0, 2.0));
        }
    }
}

// Random intervals of every kind, their bounds on a coarse grid so that
// shared and touching ends are common.
KvGeImpInterval randomInterval(std::mt19937& rng) {
    // Multiples of 0.5 from -5 to 5. Both draws can be equal, which yields singletons.
    auto bound = [&] { return 0.5 * static_cast<int>(rng() % 21) - 5.0; };
    double a = bound(), b = bound();
    if (a > b) std::swap(a, b);
    // Remainders 3 and 4 both reach the default, so bounded intervals come up twice as often as
    // each other kind.
    switch (rng() % 5) {
        case 0: return KvGeImpInterval();
        case 1: return below(a);
        case 2: return above(b);
        default: return KvGeImpInterval(a, b);
    }
}

std::vector<double> samples(std::mt19937& rng) {
    std::vector<double> xs = {-kInf, kInf, -1e300, 1e300};
    // k / 2 runs from -6 to 6 and so covers the whole bound grid with a margin on each side.
    for (int k = -12; k <= 12; ++k) {
        const double x = 0.5 * k;
        // The small offsets fall on either side of the 1e-12 tolerance used by below and above:
        // 5e-13 is within it, 2e-12 beyond it.
        xs.insert(xs.end(), {x, x - 5e-13, x + 5e-13, x - 2e-12, x + 2e-12, x + 0.25});
    }
    std::uniform_real_distribution<double> d(-7.0, 7.0);
    for (int i = 0; i < 20; ++i) xs.push_back(d(rng));
    return xs;
}

TEST(Interval, IntersectionLiesInBothAndHullHoldsBoth) {
    std::mt19937 rng(1107);
    for (int trial = 0; trial < 400; ++trial) {
        const KvGeImpInterval a = randomInterval(rng), b = randomInterval(rng);
        KvGeImpInterval meet, hull;
        const bool nonEmpty = a.intersectWith(b, meet);
        a.getHull(b, hull);
        EXPECT_TRUE(hull.contains(a) && hull.contains(b));
        bool common = false;
        for (double x : samples(rng)) {
            const bool inBoth = a.contains(x) && b.contains(x);
            // This must hold for an empty intersection as well, so the crossed ends in meet may
            // not admit a single sample.
            EXPECT_EQ(meet.contains(x), inBoth) << "trial " << trial << " x " << x;
            if (a.contains(x) || b.contains(x)) {
                EXPECT_TRUE(hull.contains(x));
            }
            common = common || inBoth;
        }
        if (!nonEmpty) {
            // Empty means crossed by more than the tolerance; ends crossed by less would still
            // count as meeting.
            EXPECT_GT(meet.lowerBound() - meet.upperBound(), meet.tolerance());
        }
        // Checked one way only: a sample in both intervals rules out an empty answer, but a
        // non-empty answer needs no sample to witness it.
        EXPECT_TRUE(nonEmpty || !common);
        EXPECT_EQ(a.isDisjoint(b), !a.isOverlapping(b));
        EXPECT_EQ(a.isDisjoint(b), b.isDisjoint(a));
    }
}

// Away from the ends, what subtraction leaves is what lies in one and not
// in the other.
TEST(Interval, SubtractionLeavesTheDifference) {
    std::mt19937 rng(2107);
    for (int trial = 0; trial < 400; ++trial) {
        const KvGeImpInterval a = randomInterval(rng), b = randomInterval(rng);
        KvGeImpInterval r[2];
        const int count = a.subtract(b, r[0], r[1]);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, 2);
        for (int k = -24; k <= 24; ++k) {
            // Each sample is at least 0.125 from every multiple of 0.5, far more than the
            // tolerance, so how the pieces treat their shared ends does not matter here.
            const double x = 0.25 * k + 0.125;  // never on a grid bound
            const bool expected = a.contains(x) && !b.contains(x);
            // Only the first count results are meaningful; the others are not read.
            const bool got = (count > 0 && r[0].contains(x)) || (count > 1 && r[1].contains(x));
            EXPECT_EQ(got, expected) << "trial " << trial << " x " << x;
        }
    }
}

TEST(Interval, WrapPeriodic) {
    const KvGeImpInterval turn(0.0, 2.0 * kPi);
    double v = -kPi / 2.0;
    // One period is added: -pi/2 + 2 pi = 3 pi/2.
    EXPECT_TRUE(turn.wrapPeriodic(2.0 * kPi, v));
    EXPECT_NEAR(v, 3.0 * kPi / 2.0, 1e-15);

    struct Case {
        double period, value;
        bool expected;
    };
    // None of these may loop, and a failure leaves the value alone.
    const Case failures[] = {
        {0.0, -1.0, false},  {-1.0, -1.0, false},  {kNaN, -1.0, false}, {kInf, -1.0, false},
        {1.0, kInf, false},  {1.0, -kInf, false},  {1.0, kNaN, false},  {1e-300, -1e300, false},
    };
    for (const Case& c : failures) {
        double value = c.value;
        EXPECT_EQ(turn.wrapPeriodic(c.period, value), c.expected) << c.period << " " << c.value;
        // NaN does not equal itself, so an unchanged NaN needs its own test.
        EXPECT_TRUE(value == c.value || (std::isnan(value) && std::isnan(c.value)));
    }
    // Neighbouring doubles near 1e300 are much further apart than 1, so stepping by one period
    // would never change the value; the shift has to be computed at once.
    double huge = 1e300;
    EXPECT_TRUE(KvGeImpInterval(0.0, 1.0).wrapPeriodic(1.0, huge));
    EXPECT_TRUE(huge >= 0.0 && huge <= 1.0);

    // An interval that is not bounded on both sides takes any value as it is.
    double anything = kNaN;
    // The zero period is accepted here because the open side is considered first.
    EXPECT_TRUE(below(0.0).wrapPeriodic(0.0, anything));
    EXPECT_TRUE(std::isnan(anything));

    // A period longer than the interval cannot bring every value in.
    double outside = 1.5;
    // The reachable values are 1.5 plus multiples of 3, such as -1.5 and 4.5, and none lies in [0,
    // 1].
    EXPECT_FALSE(KvGeImpInterval(0.0, 1.0).wrapPeriodic(3.0, outside));

    std::mt19937 rng(42);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double lower = std::round(d(rng)) / 1000.0;
        const double period = 0.5 + (rng() % 1000) / 100.0;
        // The range is exactly one period long, so some shift brings any finite value in.
        const KvGeImpInterval range(lower, lower + period, 1e-12);
        const double original = d(rng);
        double value = original;
        ASSERT_TRUE(range.wrapPeriodic(period, value)) << original;
        EXPECT_TRUE(range.contains(value)) << original << " -> " << value;
        // A value merely clamped into the range would pass contains, so the shift must also be a
        // whole number of periods, up to rounding.
        const double turns = (original - value) / period;
        EXPECT_NEAR(turns, std::round(turns), 1e-6);
    }
}

TEST(IntervalHandle, OwnsOrBorrows) {
    KvGeImpInterval curveRange(0.0, 1.0);
    {
        KvGeInterval borrowed = curveRange.asHandle();
        EXPECT_EQ(borrowed.impInterval(), &curveRange);
        EXPECT_EQ(curveRange.owner(), &borrowed);
        // A borrowing handle writes through to curveRange, while copying the handle makes a
        // separate interval with the same bounds.
        borrowed.setUpper(2.0);
        const KvGeInterval copy(borrowed);
        EXPECT_NE(copy.impInterval(), &curveRange);
        EXPECT_EQ(copy.upperBound(), 2.0);
    }
    // The borrowed interval outlives its handle.
    EXPECT_EQ(curveRange.upperBound(), 2.0);

    KvGeInterval owner(0.0, 1.0);
    EXPECT_EQ(owner.impInterval()->owner(), &owner);
    // Both handles now lead to the same inner interval, so the assignment below reads from the
    // very object that owner holds.
    KvGeInterval alias = owner.impInterval()->asHandle();
    owner = alias;  // copies before letting its own interval go
    EXPECT_TRUE(owner.isBounded());
    EXPECT_EQ(owner.upperBound(), 1.0);
    owner = owner;
    EXPECT_EQ(owner.upperBound(), 1.0);
}

TEST(IntervalHandle, ForwardsToItsInterval) {
    // b has only a lower bound, 0.5, so its overlap with a runs from 0.5 to 1.
    KvGeInterval a(0.0, 1.0), b(true, 0.5), meet, r1, r2;
    EXPECT_TRUE(a.intersectWith(b, meet));
    EXPECT_TRUE(meet == KvGeInterval(0.5, 1.0));
    EXPECT_EQ(a.subtract(KvGeInterval(0.25, 0.5), r1, r2), 2);
    EXPECT_TRUE(r2 == KvGeInterval(0.5, 1.0));
    EXPECT_TRUE(a <= KvGeInterval(1.0, 2.0));
    EXPECT_TRUE(a.contains(b) == false && KvGeInterval().contains(b));
    double v = 2.5;
    // Two periods are taken off: 2.5 - 2 * 1.0 = 0.5.
    EXPECT_TRUE(a.wrapPeriodic(1.0, v));
    EXPECT_DOUBLE_EQ(v, 0.5);
    // Only the flags are cleared; the old numbers 0 and 1 stay stored and getBounds returns them.
    // A caller has to ask the flags before using the bounds.
    a.setUnbounded();
    EXPECT_FALSE(a.isBoundedBelow() || a.isBoundedAbove());
    double lo = 9, hi = 9;
    a.getBounds(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
}

// The hook is a plain function pointer and can carry no state, so the recorded neighbour and the
// entry to forward to live in globals.
const void* gNeighbour = nullptr;
void* (*gPlainNear)(std::size_t, std::int32_t, const void*) = nullptr;
void* recordingNear(std::size_t bytes, std::int32_t tag, const void* near) {
    gNeighbour = near;
    return gPlainNear(bytes, tag, near);
}

TEST(IntervalHandle, AllocatesNextToItselfAndSurvivesFailure) {
    {
        kvtest::HookGuard guard;
        // The previous entry must be saved before it is replaced, because recordingNear calls it
        // to do the real allocation.
        gPlainNear = kvGeHooks.allocateNear;
        kvGeHooks.allocateNear = &recordingNear;
        const KvGeInterval h(0.0, 1.0);
        // The handle offers its own address as the neighbour for its interval.
        EXPECT_EQ(gNeighbour, &h);
    }
    kvtest::FailAllocations fail;
    // The handle is left with a null interval. Setters then do nothing and can still be chained,
    // and queries answer as for an interval that is not bounded.
    KvGeInterval absent(0.0, 1.0);
    EXPECT_EQ(absent.impInterval(), nullptr);
    absent.set(0.0, 2.0).setTolerance(1.0);
    EXPECT_FALSE(absent.isBounded());
    EXPECT_FALSE(absent.contains(0.5));
    EXPECT_EQ(absent.length(), -1.0);
    // This interval is a local object, so borrowing it works even while allocations fail.
    KvGeImpInterval range(0.0, 1.0);
    KvGeInterval alias = range.asHandle();
    EXPECT_FALSE(alias.intersectWith(absent, alias));
    alias = absent;
    EXPECT_EQ(alias.impInterval(), nullptr);
}

}  // namespace
