/*
 * Checks the quadratic, cubic and quartic solvers of KvGeTangentCircles against known roots and
 * against the equations themselves. Coefficients are passed from the highest power down; the cubic
 * and quartic have an implied leading 1 that expectRoot gets explicitly. The cubic and quartic
 * solvers fill an array and a count, which the tests check before they sort or index the roots. A
 * root is then compared with its expected value, and in most tests also put back into its
 * polynomial through evaluate and expectRoot, where the limit grows with the size of the terms.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/entities/arcs/KvGeTangentCircles.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// Value of the polynomial with the given coefficients (highest first) at x,
// beside the sum of the magnitudes of its terms: a root's residual is small
// against that sum, whatever the scale of the coefficients.
struct Residual {
    double value = 0.0;
    double scale = 0.0;
};

// The scale keeps the magnitude that cancellation hides in the value: for x^2 - 2x + 1 at x = 1
// the value is 0 while the scale is 1 + 2 + 1 = 4.
Residual evaluate(const std::vector<double>& coefficients, double x) {
    Residual r;
    const int degree = static_cast<int>(coefficients.size()) - 1;
    for (int i = 0; i <= degree; ++i) {
        const double term = coefficients[i] * std::pow(x, degree - i);
        r.value += term;
        r.scale += std::abs(term);
    }
    return r;
}

// A failed ASSERT leaves just this helper, so the calling test goes on with its next root.
void expectRoot(const std::vector<double>& coefficients, double x, double relTol = 1e-12) {
    ASSERT_TRUE(std::isfinite(x));
    const Residual r = evaluate(coefficients, x);
    // The floor keeps the limit above zero when all terms vanish, as they do at the root 0 of x^3.
    EXPECT_LE(std::abs(r.value), relTol * std::max(r.scale, 1e-300)) << "x = " << x;
}

// With n = 0 the range is empty and roots is not read.
std::vector<double> sorted(const double* roots, int n) {
    std::vector<double> v(roots, roots + n);
    std::sort(v.begin(), v.end());
    return v;
}

// ------------------------------------------------------------ quadratic

struct QuadraticCase {
    const char* name;
    double a, b, c;
    // Expected return value: 0 when there is no root, 1 otherwise. It is not a count, since rows
    // with two roots expect 1 as well; a single root is expected in both x1 and x2.
    int answer;
    double x1, x2;
    // Absolute allowance on top of a relative 1e-15; with 0 here, an expected root of 0 must be
    // met exactly.
    double tol;
};

TEST(TangentRoots, QuadraticRootsSatisfyTheirEquationInAscendingOrder) {
    // "near double" has the discriminant 4 - 4(1 - 1e-12) = 4e-12, hence 1 -+ 1e-6. "far apart"
    // rules out plain subtraction for the small root: 1e8 - sqrt(1e16 - 4) loses nearly all digits
    // of 1e-8. In the last row the full equation has a root near 1 - 1e-14, outside the tolerance,
    // so the tiny quadratic term has to be dropped.
    const QuadraticCase cases[] = {
        {"linear", 0.0, 2.0, -4.0, 1, 2.0, 2.0, 0.0},
        {"no real root", 1.0, 0.0, 1.0, 0, 0.0, 0.0, 0.0},
        {"no equation", 0.0, 0.0, 3.0, 0, 0.0, 0.0, 0.0},
        {"two roots", 2.0, 1.0, -1.0, 1, -1.0, 0.5, 1e-15},
        {"double root", 1.0, -2.0, 1.0, 1, 1.0, 1.0, 0.0},
        {"double root at zero", 3.0, 0.0, 0.0, 1, 0.0, 0.0, 0.0},
        {"root at zero", 1.0, -5.0, 0.0, 1, 0.0, 5.0, 0.0},
        {"near double", 1.0, -2.0, 1.0 - 1e-12, 1, 1.0 - 1e-6, 1.0 + 1e-6, 1e-10},
        {"far apart", 1.0, -1e8, 1.0, 1, 1e-8, 1e8, 1e-22},
        {"leading coefficient below 1e-13", 1e-14, 1.0, -1.0, 1, 1.0, 1.0, 0.0},
    };
    for (const QuadraticCase& q : cases) {
        SCOPED_TRACE(q.name);
        // No row expects -99, so an output left unwritten shows up.
        double x1 = -99.0, x2 = -99.0;
        ASSERT_EQ(KvGeTangentCircles::solveQuadratic(q.a, q.b, q.c, x1, x2), q.answer);
        if (q.answer == 0) continue;
        EXPECT_LE(x1, x2);
        EXPECT_NEAR(x1, q.x1, q.tol + 1e-15 * std::abs(q.x1));
        EXPECT_NEAR(x2, q.x2, q.tol + 1e-15 * std::abs(q.x2));
        // Rows below this limit expect the root of b x + c and are not held to the full quadratic.
        if (std::abs(q.a) >= 1e-13) {
            expectRoot({q.a, q.b, q.c}, x1, 1e-10);
            expectRoot({q.a, q.b, q.c}, x2, 1e-10);
        }
    }
}

// ---------------------------------------------------------------- cubic

TEST(TangentRoots, CubicWithThreeRootsGivesThemInTrigonometricOrder) {
    // With x = y + 2 the equation becomes y^3 - y = 0, whose roots 2/sqrt(3) * cos(30 + 120 k
    // degrees) are 1, -1 and 0 for k = 0, 1, 2. That gives 3, 1, 2 in this order, which callers
    // relying on positions would notice if it changed.
    double roots[3] = {};
    int n = 0;
    KvGeTangentCircles::solveCubic(-6.0, 11.0, -6.0, roots, n);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(roots[0], 3.0, 1e-12);
    EXPECT_NEAR(roots[1], 1.0, 1e-12);
    EXPECT_NEAR(roots[2], 2.0, 1e-12);
}

struct CubicCase {
    const char* name;
    double a, b, c;
    // A triple root is the exception: it is listed once, because the solver is expected to return
    // n = 1 for it.
    std::vector<double> expected;  // ascending, repeated by multiplicity
    double tol;
};

TEST(TangentRoots, CubicRootsSatisfyTheirEquation) {
    // "shifted" gets the loosest tolerance: its roots are 1 apart, yet terms such as 300 * 100^2
    // reach 3e6, so rounding weighs more.
    const CubicCase cases[] = {
        {"one real root", 0.0, 1.0, 1.0, {-0.6823278038280193}, 1e-12},
        {"triple root at zero", 0.0, 0.0, 0.0, {0.0}, 0.0},
        {"triple root", -3.0, 3.0, -1.0, {1.0}, 0.0},
        {"double root", 0.0, -3.0, 2.0, {-2.0, 1.0, 1.0}, 1e-12},
        {"spread roots", -1.5, -96.0, -93.5, {-8.5, -1.0, 11.0}, 1e-11},
        {"shifted", 300.0, 29999.0, 999900.0, {-101.0, -100.0, -99.0}, 1e-6},
    };
    for (const CubicCase& q : cases) {
        SCOPED_TRACE(q.name);
        double roots[3] = {};
        int n = 0;
        KvGeTangentCircles::solveCubic(q.a, q.b, q.c, roots, n);
        ASSERT_EQ(n, static_cast<int>(q.expected.size()));
        const std::vector<double> got = sorted(roots, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(got[i], q.expected[i], q.tol);
            expectRoot({1.0, q.a, q.b, q.c}, got[i], 1e-9);
        }
    }
}

TEST(TangentRoots, CubicNearDoubleRootsStillSatisfyTheEquation) {
    // (y - 1)(y - 1 - e)(y + 2) for shrinking e: whether the pair is seen as
    // two roots or none, each root given solves the equation and the simple
    // root is always there.
    for (double e : {1e-3, 1e-6, 1e-9, 1e-12}) {
        SCOPED_TRACE(e);
        const double r1 = 1.0, r2 = 1.0 + e, r3 = -2.0;
        // Coefficients follow from the roots by Vieta's formulas; for e = 1e-3, a = -(1 + 1.001 -
        // 2) = -0.001.
        const double a = -(r1 + r2 + r3);
        const double b = r1 * r2 + r2 * r3 + r3 * r1;
        const double c = -(r1 * r2 * r3);
        double roots[3] = {};
        int n = 0;
        KvGeTangentCircles::solveCubic(a, b, c, roots, n);
        ASSERT_TRUE(n == 1 || n == 3);
        for (int i = 0; i < n; ++i) expectRoot({1.0, a, b, c}, roots[i], 1e-9);
        // The pair lies near 1, so the simple root sorts first whether n is 1 or 3.
        EXPECT_NEAR(sorted(roots, n).front(), -2.0, 1e-9);
    }
}

// -------------------------------------------------------------- quartic

struct QuarticCase {
    const char* name;
    double a, b, c, d;
    // Unlike in the cubic table, a root of multiplicity four is listed four times.
    std::vector<double> expected;  // ascending, repeated by multiplicity
    double tol;
};

TEST(TangentRoots, QuarticRootsSatisfyTheirEquation) {
    // Rows with nonzero double roots allow 1e-6, since such a root moves by about the square root
    // of a coefficient error: 1e-16 becomes 1e-8.
    const QuarticCase cases[] = {
        {"four roots", -10.0, 35.0, -50.0, 24.0, {1.0, 2.0, 3.0, 4.0}, 1e-9},
        {"biquadratic", 0.0, -5.0, 0.0, 4.0, {-2.0, -1.0, 1.0, 2.0}, 1e-12},
        // The resolvent's only real root makes y - p vanish.
        {"t^4 - 1", 0.0, 0.0, 0.0, -1.0, {-1.0, 1.0}, 1e-12},
        {"no real root", 0.0, 0.0, 0.0, 1.0, {}, 0.0},
        {"two of four real", -3.0, 3.0, -3.0, 2.0, {1.0, 2.0}, 1e-10},
        {"quadruple root at zero", 0.0, 0.0, 0.0, 0.0, {0.0, 0.0, 0.0, 0.0}, 0.0},
        {"two double roots", 2.0, -3.0, -4.0, 4.0, {-2.0, -2.0, 1.0, 1.0}, 1e-6},
        {"double root pair", 0.0, -2.0, 0.0, 1.0, {-1.0, -1.0, 1.0, 1.0}, 1e-6},
    };
    for (const QuarticCase& q : cases) {
        SCOPED_TRACE(q.name);
        double roots[4] = {};
        // Starting at -1 makes the row without real roots prove that n is set to 0.
        int n = -1;
        KvGeTangentCircles::solveQuartic(q.a, q.b, q.c, q.d, roots, n);
        ASSERT_EQ(n, static_cast<int>(q.expected.size()));
        const std::vector<double> got = sorted(roots, n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(got[i], q.expected[i], q.tol);
            expectRoot({1.0, q.a, q.b, q.c, q.d}, got[i], 1e-9);
        }
    }
}

TEST(TangentRoots, RandomQuarticsGiveTheirFourRealRoots) {
    kvtest::RandomValues random(77u);
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<double> r(4);
        for (double& x : r) x = random.uniform(-5.0, 5.0);
        std::sort(r.begin(), r.end());
        // Well separated, so that every root is well conditioned.
        if (r[1] - r[0] < 0.1 || r[2] - r[1] < 0.1 || r[3] - r[2] < 0.1) continue;
        // Vieta's formulas with alternating signs: the roots 1, 2, 3, 4 would give -10, 35, -50,
        // 24, the first row of the table above.
        const double a = -(r[0] + r[1] + r[2] + r[3]);
        const double b = r[0] * r[1] + r[0] * r[2] + r[0] * r[3] + r[1] * r[2] + r[1] * r[3] +
                         r[2] * r[3];
        const double c = -(r[0] * r[1] * r[2] + r[0] * r[1] * r[3] + r[0] * r[2] * r[3] +
                           r[1] * r[2] * r[3]);
        const double d = r[0] * r[1] * r[2] * r[3];
        double roots[4] = {};
        int n = 0;
        KvGeTangentCircles::solveQuartic(a, b, c, d, roots, n);
        ASSERT_EQ(n, 4) << "trial " << trial;
        const std::vector<double> got = sorted(roots, n);
        // Both lists are ascending, so equal positions hold the same root.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], r[i], 1e-6) << "trial " << trial;
    }
}

}  // namespace
