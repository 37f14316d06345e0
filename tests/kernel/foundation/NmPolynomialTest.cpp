/*
 * Tests NmPolynomial: arithmetic, evaluation, Bernstein bounds, root counting and isolation with a
 * Sturm chain, and the real root finder. Most polynomials are multiplied out from chosen roots by
 * fromRoots, so the expected counts, intervals and roots are known beforehand. Counting builds the
 * chain inside the polynomial on demand, and operations that change the roots must discard it,
 * which is why the tests follow hasSturmChain. The chain counts distinct roots, whereas realRoots
 * may report a multiple root more than once, so the two are compared with different lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "kernel/foundation/NmPolynomial.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// c[i] belongs to x^i, so {-6, 11, -6, 1} is x^3 - 6x^2 + 11x - 6. The list needs at least one
// entry for the degree to be 0 or more.
NmPolynomial fromCoefficients(std::vector<double> c) {
    NmPolynomial p(static_cast<int>(c.size()) - 1);
    for (int i = 0; i < static_cast<int>(c.size()); ++i) p.coefficient(i) = c[i];
    return p;
}

// lead * product of (x - r) over the real roots and of (x - z)(x - conj z)
// over the complex ones.
NmPolynomial fromRoots(const std::vector<double>& roots,
                       const std::vector<std::pair<double, double>>& complexRoots = {},
                       double lead = 1.0) {
    // Begins with the constant lead, so empty root lists give just that constant.
    NmPolynomial p(lead);
    for (double r : roots) p = p * fromCoefficients({-r, 1.0});
    // One entry stands for a conjugate pair and raises the degree by two: (1, 4) becomes x^2 - 2x
    // + 17.
    for (auto [re, im] : complexRoots)
        p = p * fromCoefficients({re * re + im * im, -2.0 * re, 1.0});
    return p;
}

std::vector<double> toStd(const NmVector& v) {
    std::vector<double> out;
    for (int i = 0; i < v.size(); ++i) out.push_back(v[i]);
    return out;
}

// Merges just the values that are exactly equal. A double root written twice becomes one, while
// 1.0 and 1.001 remain two roots, which is how the chain should count them.
std::vector<double> distinctSorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Every root in the list lies within tol of some root of the polynomial's
// known set, and |P| there is rounding noise.
void expectRootsOf(const NmPolynomial& p, const std::vector<double>& found,
                   const std::vector<double>& known, double tol) {
    for (double x : found) {
        // With no known roots the distance stays infinite, so any reported root fails. An empty
        // found list passes, so callers check the count or the missing roots separately.
        double nearest = HUGE_VAL;
        for (double r : known) nearest = std::min(nearest, std::fabs(x - r));
        EXPECT_LE(nearest, tol) << "x = " << x;
        double scale = 0.0;
        // The sum of the terms' magnitudes measures how much can cancel at x, and so how large the
        // rounding noise in P(x) may be.
        for (int i = 0; i <= p.degree(); ++i) scale += std::fabs(p.coefficient(i) * std::pow(x, i));
        // The small addend keeps the bound above zero when the terms all vanish, as at the root x
        // = 0.
        EXPECT_LE(std::fabs(p.evaluate(x)), 1e-9 * scale + 1e-300) << "x = " << x;
    }
}

TEST(NmPolynomial, ConstructionAndAssignment) {
    const NmPolynomial one;
    EXPECT_EQ(one.degree(), 0);
    EXPECT_EQ(one.coefficient(0), 1.0);
    // The argument type selects the constructor: the integer 3 makes a zero polynomial with room
    // for degree 3, while the 2.5 below makes a constant.
    const NmPolynomial cubic(3);
    EXPECT_EQ(cubic.degree(), 3);
    EXPECT_EQ(cubic.coefficients().size(), 4);
    EXPECT_TRUE(cubic.coefficients().isEqualTo(0.0));
    EXPECT_EQ(NmPolynomial(2.5).evaluate(7.0), 2.5);

    const double c[] = {1.0, -2.0, 3.0};
    const NmPolynomial fromVector(NmVector(3, c));
    EXPECT_EQ(fromVector.degree(), 2);
    EXPECT_EQ(fromVector.evaluate(2.0), 1.0 - 4.0 + 12.0);

    NmPolynomial p = fromCoefficients({1.0, 2.0, 3.0});
    // Raising the degree keeps the coefficients and fills the new ones with zero.
    p.setDegree(4);
    EXPECT_EQ(p.degree(), 4);
    EXPECT_EQ(p.coefficient(2), 3.0);
    EXPECT_EQ(p.coefficient(4), 0.0);
    p = -4.0;
    EXPECT_EQ(p.degree(), 0);
    EXPECT_EQ(p.coefficients().size(), 1);
    EXPECT_EQ(p.evaluate(3.0), -4.0);
}

TEST(NmPolynomial, ArithmeticAgreesWithValues) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int trial = 0; trial < 50; ++trial) {
        // Degrees run from 0 to 5 for a and from 0 to 3 for b, so constant divisors and dividends
        // shorter than the divisor both occur.
        std::vector<double> ca(1 + rng() % 6), cb(1 + rng() % 4);
        for (double& v : ca) v = u(rng);
        for (double& v : cb) v = u(rng);
        const NmPolynomial a = fromCoefficients(ca);
        const NmPolynomial b = fromCoefficients(cb);
        for (double x : {-1.7, -0.3, 0.0, 0.9, 1.4}) {
            const double va = a(x), vb = b(x);
            EXPECT_NEAR((a + b)(x), va + vb, 1e-12);
            EXPECT_NEAR((a - b)(x), va - vb, 1e-12);
            EXPECT_NEAR((a * b)(x), va * vb, 1e-11);
            EXPECT_NEAR((2.5 * a)(x), 2.5 * va, 1e-12);
            EXPECT_NEAR((a / 4.0)(x), va / 4.0, 1e-12);
            EXPECT_NEAR((-a)(x), -va, 1e-15);
        }
        // a = q b + r with deg r < deg b.
        NmPolynomial q, r;
        a.divide(b, q, r);
        // A constant divisor has degree 0, so its remainder must have degree -1, the empty
        // polynomial.
        EXPECT_LT(r.degree(), std::max(b.degree(), 0));
        // Looser than the checks above, because a small leading coefficient in b makes the
        // quotient large and its rounding errors with it.
        for (double x : {-1.1, 0.4, 1.3}) EXPECT_NEAR(a(x), q(x) * b(x) + r(x), 1e-9);
        NmPolynomial inPlace = a;
        inPlace /= b;
        // Division in place keeps the quotient and drops the remainder.
        EXPECT_NEAR(inPlace(0.7), q(0.7), 1e-12);
    }
}

TEST(NmPolynomial, DegreeBookkeeping) {
    // Cancelling leading terms keep the degree until trim.
    const NmPolynomial a = fromCoefficients({1.0, 2.0, 3.0});
    const NmPolynomial b = fromCoefficients({0.0, 1.0, 3.0});
    NmPolynomial d = a - b;
    // The difference is 1 + x + 0 x^2, still stored with degree 2.
    EXPECT_EQ(d.degree(), 2);
    d.trim(1e-12);
    EXPECT_EQ(d.degree(), 1);
    EXPECT_EQ(d.coefficients().size(), 3) << "trim leaves the vector";
    // After trim the degree and the vector's length disagree, so code that walks the vector sees
    // more terms than the degree says.
    EXPECT_EQ((2.0 * d).degree(), 2) << "scaling runs over the whole vector";
    NmPolynomial small = fromCoefficients({1e-13, -1e-14});
    small.trim(1e-12);
    // Both coefficients are below the tolerance, but trim stops at degree 0 and keeps a constant.
    EXPECT_EQ(small.degree(), 0);

    // A dividend of lower degree: the quotient has no coefficients, the remainder is all of it.
    NmPolynomial q, r;
    b.divide(fromCoefficients({1.0, 0.0, 0.0, 2.0}), q, r);
    EXPECT_EQ(q.degree(), -1);
    // Degree -1 means no coefficients, and such a polynomial evaluates to zero.
    EXPECT_EQ(q.evaluate(3.0), 0.0);
    EXPECT_EQ(r.degree(), 2);
    EXPECT_EQ(r.evaluate(2.0), b.evaluate(2.0));
    // Outputs may alias the operands.
    NmPolynomial p = fromRoots({1.0, 2.0, -3.0});
    p.divide(fromRoots({2.0}), p, r);
    // The cubic is divided by x - 2 and receives its own quotient, which must be (x - 1)(x + 3).
    // Writing the output before the operand has been read would spoil it.
    EXPECT_EQ(p.degree(), 2);
    EXPECT_NEAR(p(1.0), 0.0, 1e-12);
    EXPECT_NEAR(r(0.0), 0.0, 1e-12);
}

TEST(NmPolynomial, EvaluationForms) {
    const NmPolynomial p = fromCoefficients({0.5, -1.25, 3.0, 0.75, -2.0, 0.125});
    const NmPolynomial d1 = p.derivative();
    const NmPolynomial d2 = d1.derivative();
    EXPECT_EQ(d1.degree(), 4);
    // The derivative of a constant is the zero constant of degree 0, not the empty polynomial of
    // degree -1.
    EXPECT_EQ(NmPolynomial(3.0).derivative().degree(), 0);
    EXPECT_EQ(NmPolynomial(3.0).derivative().evaluate(1.0), 0.0);
    for (double x : {-2.0, -0.5, 0.0, 0.3, 1.7}) {
        double value = 0.0, slope = 0.0;
        p.evaluateWithDerivative(x, value, slope);
        // Exact equality: both forms have to take the same rounding steps to the value. The same
        // holds for entry 0 below and for the remainder of deflate.
        EXPECT_EQ(value, p(x));
        EXPECT_NEAR(slope, d1(x), 1e-12);
        // Entry k is the k-th derivative itself, not divided by k!, as the comparison of entry 2
        // with d2 shows.
        const auto all = p.evaluateDerivatives(x);
        EXPECT_EQ(all[0], p(x));
        EXPECT_NEAR(all[1], d1(x), 1e-12);
        EXPECT_NEAR(all[2], d2(x), 1e-11);
        EXPECT_NEAR(p.evaluateSplit(x), p(x), 1e-12);

        // P(y) = (y - x) Q(y) + P(x)
        double remainder = 0.0;
        const NmPolynomial q = p.deflate(x, remainder);
        EXPECT_EQ(q.degree(), 4);
        EXPECT_EQ(remainder, p(x));
        for (double y : {-1.0, 0.6, 2.2}) EXPECT_NEAR(p(y), (y - x) * q(y) + remainder, 1e-11);
    }

    // x^n P(1/x)
    NmPolynomial r = p;
    r.reverse();
    // The points avoid zero because the right-hand side needs 1 / x.
    for (double x : {-1.5, 0.4, 2.0}) EXPECT_NEAR(r(x), std::pow(x, 5) * p(1.0 / x), 1e-11);
}

TEST(NmPolynomial, BoundsAndDigits) {
    const NmPolynomial p = fromRoots({-3.5, 0.25, 2.0}, {{1.0, 4.0}}, 0.5);
    // The bound has to hold for complex roots too. The largest here is the pair 1 +- 4i with
    // modulus sqrt(17), about 4.12, which exceeds the real root at -3.5.
    const double bound = p.rootBound() + 1.0;
    for (double r : {-3.5, 0.25, 2.0}) EXPECT_LT(std::fabs(r), bound);
    EXPECT_GE(bound, std::hypot(1.0, 4.0));
    EXPECT_EQ(fromCoefficients({-3.0, 7.0, 2.0}).maxAbsCoefficient(), 7.0);

    EXPECT_EQ(NmPolynomial::sign(-0.1), -1);
    EXPECT_EQ(NmPolynomial::sign(0.0), 0);
    // Zero has no logarithm, so it gets the fixed value -16.
    EXPECT_EQ(NmPolynomial::floorLog10(0.0), -16);
    EXPECT_EQ(NmPolynomial::floorLog10(-250.0), 2);
    // The logarithm of 0.05 is about -1.3, and rounding down gives -2 where truncation would give
    // -1.
    EXPECT_EQ(NmPolynomial::floorLog10(0.05), -2);
    // The terms have magnitude 10^3 and their sum is 1, magnitude 10^0, so three leading digits
    // cancel.
    EXPECT_EQ(NmPolynomial::lostDigitsOfSum(5000.0, -4999.0), 3);
    // (x - 1)^2 at 1 cancels exactly: every digit is lost.
    EXPECT_GE(fromRoots({1.0, 1.0}).lostDigits(1.0), 15);
    // At -1 the terms are 1, 2 and 1, and nothing cancels.
    EXPECT_EQ(fromRoots({1.0, 1.0}).lostDigits(-1.0), 0) << "all terms of one sign";
}

TEST(NmPolynomial, BernsteinRangeEnclosesValues) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<double> c(1 + rng() % 7);
        for (double& v : c) v = u(rng);
        const NmPolynomial p = fromCoefficients(c);
        // The interval is at least 0.1 wide, so the ends stay distinct and in order.
        const double a = u(rng), b = a + 0.1 + std::fabs(u(rng));
        double low = 0.0, high = 0.0;
        p.bernsteinRange(a, b, low, high);
        // The range may be wider than the true one, so the samples show that it encloses the
        // values, not that it is tight.
        for (int i = 0; i <= 200; ++i) {
            const double v = p(a + (b - a) * i / 200.0);
            EXPECT_GE(v, low - 1e-12);
            EXPECT_LE(v, high + 1e-12);
        }
    }
    // The extreme coefficients are the end values of a monotone polynomial.
    double low = 0.0, high = 0.0;
    // For x^2 on [0, 1] the Bernstein coefficients are 0, 0 and 1, so here the range is exact.
    fromCoefficients({0.0, 0.0, 1.0}).bernsteinRange(0.0, 1.0, low, high);
    EXPECT_NEAR(low, 0.0, 1e-15);
    EXPECT_NEAR(high, 1.0, 1e-15);
}

TEST(NmPolynomial, SturmCounts) {
    struct Case {
        std::vector<double> roots;
        std::vector<std::pair<double, double>> complexRoots;
        double lead;
    };
    const Case cases[] = {
        {{1.0, 1.0, -2.0}, {}, 1.0},
        {{}, {{0.0, 1.0}}, 1.0},
        {{0.0, 1.0, -2.0}, {}, 1.0},  // a root where no cancellation happens
        {{-1.5, -1.5, -1.5, 0.5, 2.0}, {}, -0.5},
        {{0.0, 0.0, 3.0}, {{-1.0, 0.5}}, 2.0},
        {{1.0, 1.001, 1.002}, {}, 1.0},
    };
    for (const Case& c : cases) {
        NmPolynomial p = fromRoots(c.roots, c.complexRoots, c.lead);
        const auto distinct = distinctSorted(c.roots);
        // A multiple root counts once: {1, 1, -2} has k = 2.
        const int k = static_cast<int>(distinct.size());
        EXPECT_EQ(p.countRoots(0), k);
        // The points include exact roots such as -1.5 and 0, and 1.0005 falls between two roots of
        // the cluster at 1.
        for (double x : {-2.5, -1.5, -0.25, 0.0, 1.0005, 1.5, 2.5}) {
            const int below = static_cast<int>(
                std::count_if(distinct.begin(), distinct.end(), [x](double r) { return r <= x; }));
            // The first argument chooses the side: -1 for roots up to and including x, 1 for roots
            // beyond x, 0 for all of them. A root at x itself therefore belongs to the left count.
            const int left = p.countRoots(-1, x);
            const int right = p.countRoots(1, x);
            if (left < 0 || right < 0) continue;  // precision lost exactly at a root
            EXPECT_EQ(left, below) << "x = " << x;
            EXPECT_EQ(right, k - below) << "x = " << x;
        }
        EXPECT_EQ(p.countRootsIn(-10.0, 10.0, 1e-12), k);
    }
    EXPECT_EQ(NmPolynomial(3.0).countRoots(0), 0);
    // Leading coefficients that are exactly zero are not there.
    NmPolynomial padded = fromRoots({-1.0, 2.0});
    // Adds zero coefficients for x^3 and x^4, which would otherwise give the chain a leading term
    // of zero to divide by.
    padded.setDegree(4);
    EXPECT_EQ(padded.countRoots(0), 2);
    // Of the roots -1 and 2, just the first lies inside the interval.
    EXPECT_EQ(padded.countRootsIn(-1.5, 1.5, 1e-12), 1);
}

TEST(NmPolynomial, IsolationSeparatesEveryRoot) {
    struct Case {
        std::vector<double> roots;
        std::vector<std::pair<double, double>> complexRoots;
        double lead;
    };
    const Case cases[] = {
        {{1.0, 1.0, -2.0}, {}, 1.0},
        {{-3.0, -0.5, 0.75, 2.0, 4.5}, {}, 1.0},
        {{0.0, 1.0, -2.0}, {}, 1.0},
        {{2.0, 2.0, 2.0, -1.0, 0.5}, {}, 3.0},
        {{1.0, 1.001, 1.002}, {}, 1.0},            // a cluster
        {{-0.3, -0.2999, 0.7, 0.7001}, {}, -2.0},  // two clusters
        {{-1.0, 0.0, 0.0, 2.5}, {{1.0, 0.25}, {-2.0, 1.0}}, 0.25},
        {{5.0, -7.0}, {{0.5, 0.01}}, 1.0},
    };
    for (const Case& c : cases) {
        NmPolynomial p = fromRoots(c.roots, c.complexRoots, c.lead);
        const auto distinct = distinctSorted(c.roots);
        NmVector low, high;
        ASSERT_EQ(p.isolateRoots(low, high, 1e-12), static_cast<int>(distinct.size()));
        ASSERT_EQ(low.size(), static_cast<int>(distinct.size()));
        EXPECT_FALSE(p.hasSturmChain()) << "released after isolation";
        // Each interval is open at low and closed at high, so neighbours may share an end without
        // a root being counted twice.
        for (int j = 0; j < low.size(); ++j) {
            const auto inside = std::count_if(distinct.begin(), distinct.end(),
                                              [&](double r) { return r > low[j] && r <= high[j]; });
            EXPECT_EQ(inside, 1) << "(" << low[j] << ", " << high[j] << "]";
            if (j > 0) {
                EXPECT_LE(high[j - 1], low[j]);
            }
        }
    }
    // Starts with three entries to show that a result of no roots also empties vectors that held
    // something before.
    NmVector low(3), high(3);
    NmPolynomial none = fromRoots({}, {{0.0, 1.0}});
    EXPECT_EQ(none.isolateRoots(low, high, 1e-12), 0);
    EXPECT_EQ(low.size(), 0);
    EXPECT_EQ(high.size(), 0);
}

TEST(NmPolynomial, ChainLifecycle) {
    NmPolynomial p = fromRoots({-1.0, 0.5, 2.0});
    EXPECT_FALSE(p.hasSturmChain());
    // The first count builds the chain, which then stays for later counts.
    EXPECT_EQ(p.countRoots(0), 3);
    EXPECT_TRUE(p.hasSturmChain());
    const NmPolynomial copy(p);
    // A copy takes the coefficients but not the chain, and has to build its own when asked to
    // count.
    EXPECT_FALSE(copy.hasSturmChain());
    // A factor other than zero moves no root and may keep the chain. Zero, below, removes the
    // polynomial the chain describes, so the chain must go.
    p *= -3.0;
    p.negate();
    EXPECT_TRUE(p.hasSturmChain()) << "scaling keeps every count";
    // The roots above zero are 0.5 and 2.
    EXPECT_EQ(p.countRoots(1, 0.0), 2);
    p *= 0.0;
    EXPECT_FALSE(p.hasSturmChain());

    NmPolynomial q = fromRoots({1.0, 3.0});
    // The chain is rebuilt before each change below, so that each operation is shown to discard it
    // on its own.
    q.countRoots(0);
    q.trim(1e-12);
    EXPECT_FALSE(q.hasSturmChain());
    q.countRoots(0);
    q += NmPolynomial(1.0);
    EXPECT_FALSE(q.hasSturmChain());
    q.countRoots(0);
    q = NmPolynomial(2.0);
    EXPECT_FALSE(q.hasSturmChain());

    // The common factor of P and P' for (x - 1)^2 (x + 2)^3 (x - 4): (x - 1)(x + 2)^2.
    NmPolynomial m = fromRoots({1.0, 1.0, -2.0, -2.0, -2.0, 4.0});
    const NmPolynomial g = m.buildSturmChain(1e-9);
    // Each multiplicity drops by one in the common factor: 2, 3 and 1 become 1, 2 and 0, which
    // makes degree 3.
    ASSERT_EQ(g.degree(), 3);
    // The common factor is determined up to a constant factor, so its values are judged relative
    // to its largest coefficient.
    for (double r : {1.0, -2.0}) EXPECT_NEAR(g(r) / g.maxAbsCoefficient(), 0.0, 1e-9);
    EXPECT_EQ(m.countRoots(0), 3);
}

TEST(NmPolynomial, RealRootsOfLowDegree) {
    // Also checks that the returned count matches the length of the vector in each use.
    auto roots = [](const NmPolynomial& p) {
        NmVector r;
        const int k = p.realRoots(r);
        EXPECT_EQ(k, r.size());
        return toStd(r);
    };
    EXPECT_EQ(roots(fromCoefficients({1.0, -2.0, 1.0})), std::vector<double>({1.0}));
    EXPECT_TRUE(roots(fromCoefficients({1.0, 0.0, 1.0})).empty());
    // The two roots of a quadratic come out in ascending order, unlike those of the cubic below.
    EXPECT_EQ(roots(fromCoefficients({2.0, -3.0, 1.0})), std::vector<double>({1.0, 2.0}));
    EXPECT_TRUE(roots(NmPolynomial(5.0)).empty());

    // A negligible leading coefficient: solved one degree lower, polished on P.
    const NmPolynomial nearlyLinear = fromCoefficients({2.0, -3.0, 1e-13});
    auto r = roots(nearlyLinear);
    // The quadratic term also has a root near 3e13, which must not be reported.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0], 2.0 / 3.0, 1e-12);
    const NmPolynomial nearlyQuadratic = fromCoefficients({2.0, -3.0, 1.0, 1e-13});
    r = roots(nearlyQuadratic);
    // Likewise the third root, near -1e13, is left out.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], 1.0, 1e-12);
    EXPECT_NEAR(r[1], 2.0, 1e-11);
    const NmPolynomial zeroLead = fromCoefficients({-6.0, 11.0, -6.0, 1.0, 0.0});
    expectRootsOf(zeroLead, roots(zeroLead), {1.0, 2.0, 3.0}, 1e-12);
    EXPECT_EQ(roots(zeroLead).size(), 3u);

    // Left end, right end, then inwards.
    r = roots(fromRoots({1.0, 2.0, 3.0}));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_NEAR(r[0], 1.0, 1e-14);
    EXPECT_NEAR(r[1], 3.0, 1e-14);
    EXPECT_NEAR(r[2], 2.0, 1e-14);

    // A double root whose slope is exactly zero where the formula puts it
    // and whose value is rounding noise there.
    const double lead = 1.0 / 7.0, root = 5.0 / 137.0;
    // Expands lead * (x - root)^2, whose coefficients are rounded, so the discriminant need not
    // come out as exactly zero.
    r = roots(fromCoefficients({lead * root * root, -2.0 * lead * root, lead}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(r[0], root, 1e-12);
}

TEST(NmPolynomial, RealRootsFromKnownRoots) {
    struct Case {
        std::vector<double> roots;
        std::vector<std::pair<double, double>> complexRoots;
        double lead;
        double tol;
        // A multiple root in floating point may split into a complex pair
        // once deflated: only its presence is certain, not its count.
        bool simple = true;
    };
    const Case cases[] = {
        {{-20.4975, -18.4698, -11.3369, 7.68456, 15.4472, 17.2628}, {}, 1.0, 1e-9},
        {{-2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {}, 1.0, 1e-9},
        // One real root among complex ones: reported once.
        {{-0.61}, {{0.921261, 0.992669}, {-0.504461, 0.47174}}, 1.0, 1e-12},
        {{1.5}, {{0.0, 2.0}}, -3.0, 1e-12},
        // Complex roots guarding both ends of the real ones.
        {{-2.05713, -0.112259, 1.50877, 1.78976}, {{-3.62736, 0.124921}}, 1.0, 1e-9},
        {{-1.03, 0.02, 2.86, 4.51}, {{-2.42045, 0.0497634}, {3.68104, 0.091277}}, 1.0, 1e-9},
        // Multiple and clustered roots.
        {{-1.0, -1.0, 2.0, 3.0}, {}, 1.0, 1e-6, false},
        {{0.5, 0.5, 0.5, -2.0}, {}, 2.0, 1e-4, false},
        {{1.0, 1.001, 1.002, -1.0}, {}, 1.0, 1e-8},
        // So large a bound that x + 1 equals x at the start of the searches.
        {{-87.9546, -83.6472, -51.2178, 34.6012, 79.7775, 80.2072},
         {{-0.759972, 750.924}},
         1.0,
         1e-6},
    };
    for (const Case& c : cases) {
        const NmPolynomial p = fromRoots(c.roots, c.complexRoots, c.lead);
        NmVector found;
        const int k = p.realRoots(found);
        // Cases with multiple roots skip the count; the two checks that follow still ask that each
        // reported root is genuine and that no distinct root is missing.
        if (c.simple) {
            EXPECT_EQ(k, static_cast<int>(c.roots.size())) << "first root " << c.roots[0];
        }
        const auto got = toStd(found);
        expectRootsOf(p, got, c.roots, c.tol);
        for (double r : distinctSorted(c.roots)) {
            const bool seen = std::any_of(got.begin(), got.end(),
                                          [&](double x) { return std::fabs(x - r) <= c.tol; });
            EXPECT_TRUE(seen) << "root " << r << " missed";
        }
    }
}

TEST(NmPolynomial, RealRootsOfRandomRealRootedPolynomials) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 300; ++trial) {
        // Degrees from 3 to 8, with roots spread over a range whose half-width lies between 0.1
        // and 10.
        const int n = 3 + static_cast<int>(rng() % 6);
        const double spread = std::pow(10.0, u(rng));
        std::vector<double> roots;
        for (int i = 0; i < n; ++i) roots.push_back(spread * u(rng));
        auto sorted = roots;
        std::sort(sorted.begin(), sorted.end());
        bool separated = true;
        for (int i = 1; i < n; ++i)
            separated = separated && sorted[i] - sorted[i - 1] > 1e-2 * spread;
        // Close roots are ill-conditioned and could not meet the tolerance below, so such draws
        // are skipped rather than given a looser bound.
        if (!separated) continue;
        // The leading coefficient lies between 0.5 and 1.5 and so cannot vanish.
        const NmPolynomial p = fromRoots(roots, {}, 1.0 + u(rng) * 0.5);
        NmVector found;
        ASSERT_EQ(p.realRoots(found), n);
        auto got = toStd(found);
        // realRoots takes the ends first and then works inwards, so both lists have to be sorted
        // before they are compared by index.
        std::sort(got.begin(), got.end());
        for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], sorted[i], 1e-9 * spread);
    }
}

// Each known root has a found one within tol.
void expectEachFound(const std::vector<double>& found, const std::vector<double>& known,
                     double tol) {
    // The counterpart of expectRootsOf: that one rejects false roots, this one rejects missing
    // ones.
    for (double r : known)
        EXPECT_TRUE(std::any_of(found.begin(), found.end(),
                                [&](double x) { return std::fabs(x - r) <= tol; }))
            << "root " << r << " missed";
}

// Scaling a polynomial changes none of its roots: not their number, nor
// the chain's common factor, nor where they are found.
TEST(NmPolynomial, RootsDoNotDependOnTheScale) {
    struct Case {
        std::vector<double> roots;
        std::vector<std::pair<double, double>> complexRoots;
        double tol;
    };
    const Case cases[] = {
        {{2.0, 3.0}, {}, 1e-12},
        {{1.0, 2.0, 3.0}, {}, 1e-12},
        {{1.0, 1.0, -2.0}, {}, 1e-6},
        {{-0.5, 4.0}, {{1.0, 2.0}}, 1e-12},
    };
    for (const Case& c : cases) {
        const auto distinct = distinctSorted(c.roots);
        const int k = static_cast<int>(distinct.size());
        // The number of repeated roots equals the degree of the common factor of P and P': for {1,
        // 1, -2} it is 3 - 2 = 1.
        const int multiple = static_cast<int>(c.roots.size()) - k;
        // The scale becomes the leading coefficient. At 1e-300 products of two coefficients
        // underflow and at 1e250 they overflow, so the chain must not depend on the absolute size
        // of its terms.
        for (const double scale : {1.0, 1e-12, 3.7e-8, 1e-300, 1e250}) {
            SCOPED_TRACE(testing::Message() << "first root " << c.roots[0] << ", scale " << scale);
            NmPolynomial p = fromRoots(c.roots, c.complexRoots, scale);
            EXPECT_EQ(p.countRoots(0), k);
            // The chain is built by hand on a copy, so p keeps the one it made for its own count.
            NmPolynomial chained = p;
            EXPECT_EQ(chained.buildSturmChain(1e-12).degree(), multiple);
            NmVector low, high;
            ASSERT_EQ(p.isolateRoots(low, high, 1e-12), k);
            for (int j = 0; j < k; ++j) {
                // Both lists ascend, so interval j belongs to root j. The strict and the
                // non-strict comparison follow the half-open interval (low, high].
                EXPECT_LT(low[j], distinct[j]);
                EXPECT_GE(high[j], distinct[j]);
            }
            NmVector found;
            // The count is not compared with k, because the double root may be reported twice.
            p.realRoots(found);
            const auto got = toStd(found);
            expectRootsOf(p, got, c.roots, c.tol);
            expectEachFound(got, distinct, c.tol);
        }
    }
}

// Degree 15: (x + 1) (x - 1)^2 (x - 2)^2 times a factor of degree 10 whose
// only real roots are -823/512 and -669/512, the rest four complex pairs.
TEST(NmPolynomial, DoubleRootsAmongFifteen) {
    const std::vector<double> real = {-1.0, 1.0, 1.0, 2.0, 2.0, -823.0 / 512.0, -669.0 / 512.0};
    NmPolynomial p = fromRoots(real, {{0.0, 1.0}, {0.5, 1.5}, {-0.5, 2.0}, {3.0, 1.0}});
    // Seven real roots, counted with multiplicity, and four pairs make 7 + 2 * 4 = 15.
    ASSERT_EQ(p.degree(), 15);
    const std::vector<double> distinct = distinctSorted(real);
    // The distinct roots are about -1.607, -1.307, -1, 1 and 2.
    EXPECT_EQ(p.countRoots(0), 5);

    NmPolynomial chained = p;
    const NmPolynomial g = chained.buildSturmChain(1e-12);
    ASSERT_EQ(g.degree(), 2) << "the common factor (x - 1)(x - 2)";
    for (double r : {1.0, 2.0}) EXPECT_NEAR(g(r) / g.maxAbsCoefficient(), 0.0, 1e-9);

    NmVector low, high;
    ASSERT_EQ(p.isolateRoots(low, high, 1e-12), 5);
    for (int j = 0; j < 5; ++j) {
        EXPECT_LT(low[j], distinct[j]) << j;
        EXPECT_GE(high[j], distinct[j]) << j;
    }

    // Every real root; a double one may come back from each deflation.
    NmVector found;
    // At most seven may come back, since a polynomial has no more real roots than its
    // multiplicities add up to.
    EXPECT_LE(p.realRoots(found), static_cast<int>(real.size()));
    const auto got = toStd(found);
    expectRootsOf(p, got, real, 1e-6);
    expectEachFound(got, distinct, 1e-6);
}

TEST(NmPolynomial, FailedAllocation) {
    // Built before the guard, so that the calls inside the block start from a complete polynomial.
    NmPolynomial quintic = fromRoots({-2.0, -1.0, 0.5, 1.0, 3.0});
    {
        kvtest::FailAllocations fail;
        // An object that could not get its storage has degree -1 and evaluates to zero instead of
        // failing later.
        EXPECT_EQ(NmPolynomial(6).degree(), -1);
        EXPECT_EQ(NmPolynomial(6).evaluate(2.0), 0.0);
        EXPECT_EQ(NmPolynomial(quintic).degree(), -1);
        EXPECT_EQ((quintic * quintic).degree(), -1);
        const NmPolynomial g = quintic.buildSturmChain(1e-12);
        EXPECT_EQ(g.degree(), -1);
        EXPECT_FALSE(quintic.hasSturmChain());
        // The count -1 means that it could not be determined and must be kept apart from 0, which
        // means no roots.
        EXPECT_EQ(quintic.countRoots(0), -1);
        NmVector low, high;
        EXPECT_EQ(quintic.isolateRoots(low, high, 1e-12), -1);
        EXPECT_EQ(low.size(), 0);
        NmVector roots(2, 1.0);
        // Unlike countRoots and isolateRoots, realRoots returns 0 on failure, the same as for a
        // polynomial without real roots. The vector starts with two entries to show that it is
        // emptied.
        EXPECT_EQ(quintic.realRoots(roots), 0);
        EXPECT_EQ(roots.size(), 0);
        double lo = 0.0, hi = 0.0;
        quintic.bernsteinRange(0.0, 1.0, lo, hi);
        // Without storage for the coefficients the range widens to the whole line, which still
        // encloses the values.
        EXPECT_EQ(lo, -HUGE_VAL);
        EXPECT_EQ(hi, HUGE_VAL);
    }
    // A chain that runs out of room part way is let go of whole.
    for (long allowed = 0; allowed < 40; ++allowed) {
        NmPolynomial p = fromRoots({-3.0, -1.0, 0.0, 1.0, 2.0, 4.0, 5.0});
        kvtest::FailAllocations fail(allowed);
        const int k = p.countRoots(0);
        EXPECT_TRUE(k == 7 || k == -1) << allowed;
        // A partly built chain would give wrong counts, so it has to be complete or absent.
        EXPECT_EQ(p.hasSturmChain(), k == 7);
    }
    NmPolynomial p = fromRoots({-3.0, -1.0, 0.0, 1.0, 2.0, 4.0, 5.0});
    // With the guard gone the same polynomial counts normally, so the failures came from the
    // refused storage.
    EXPECT_EQ(p.countRoots(0), 7);
}

}  // namespace
