/*
 * Solves trigonometric equations with known or random coefficients and checks the angles both
 * ways: each angle returned must satisfy the equation, and each root known by hand or found by
 * sampling must be returned. Three coefficients stand for cos t, sin t and the constant; the
 * six-coefficient form puts squared terms in front of these. Most tests go through solve(), which
 * turns the solver's output vector into a standard one. Order matters in the exact checks, since
 * they index the solutions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "kernel/foundation/NmTrigEquation.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// The two constants differ by about 2e-13. A check with tolerance 1e-15 therefore has to use
// kSolverPi where the solver adds its own pi, while kPi serves for looser checks and for angles
// that come from acos.
constexpr double kPi = std::numbers::pi;
// The solver's own pi.
constexpr double kSolverPi = 3.14159265359;

// Also checks that the returned count matches the vector's size. It uses EXPECT because ASSERT
// returns void and cannot stand in a function with a result.
std::vector<double> solve(const NmTrigEquation& e) {
    NmVector angles;
    const int k = e.solveAngles(angles);
    EXPECT_EQ(k, angles.size());
    std::vector<double> out;
    for (int i = 0; i < angles.size(); ++i) out.push_back(angles[i]);
    return out;
}

// Distance on the circle, from 0 to pi. The solver may return 5pi/4 where a sample lies at -3pi/4;
// remainder removes the full turn and the gap is 0.
double angularGap(double a, double b) {
    const double d = std::remainder(a - b, 2.0 * kPi);
    return std::fabs(d);
}

TEST(NmTrigEquation, ClosedForms) {
    auto r = solve(NmTrigEquation(1.0, 0.0, -0.5, 1e-12));  // cos t = 0.5
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0], kPi / 3.0, 1e-15);
    EXPECT_NEAR(r[1], -kPi / 3.0, 1e-15);

    r = solve(NmTrigEquation(1.0, 0.0, 1.0, 1e-12));  // cos t = -1
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], kSolverPi);

    r = solve(NmTrigEquation(0.0, 1.0, 0.0, 1e-12));  // sin t = 0
    ASSERT_EQ(r.size(), 2u);
    // Exact comparison: the roots are pi/2 plus and minus acos(0), so the first is the double sum
    // and not kSolverPi.
    EXPECT_EQ(r[0], std::acos(0.0) + std::acos(0.0));
    EXPECT_EQ(r[1], 0.0);

    r = solve(NmTrigEquation(1.0, 0.0, -1.0, 0.0, 0.0, 0.0, 1e-12));  // cos 2t = 0
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[0], kPi / 4.0, 1e-15);
    EXPECT_NEAR(r[1], -kPi / 4.0, 1e-15);
    EXPECT_NEAR(r[2], kPi / 4.0 + kSolverPi, 1e-15);
    EXPECT_NEAR(r[3], -kPi / 4.0 + kSolverPi, 1e-15);

    // The left side swings by at most sqrt(2), about 1.41, around 2.12, so it never reaches zero.
    EXPECT_TRUE(solve(NmTrigEquation(1.0, 1.0, 1.5 * std::sqrt(2.0), 1e-12)).empty());
    EXPECT_TRUE(solve(NmTrigEquation(0.0, 0.0, 1.0, 1e-12)).empty()) << "0 = 1";
    EXPECT_TRUE(solve(NmTrigEquation()).empty()) << "0 = 0 has no isolated solution";
    EXPECT_TRUE(solve(NmTrigEquation(2.0, 0.0, 2.0, 0.0, 0.0, 0.0, 1e-12)).empty()) << "2 = 0";
}

TEST(NmTrigEquation, PiComesFirstWhenItSolves) {
    // cos^2 t + sin t - 1 = 0: pi, 0 and the double root pi/2.
    const NmTrigEquation e(1.0, 0.0, 0.0, 0.0, 1.0, -1.0, 1e-12);
    const auto r = solve(e);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(r[0], kPi, 1e-11);
    std::vector<double> rest(r.begin() + 1, r.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_NEAR(rest[0], 0.0, 1e-12);
    // Near pi/2 the left side behaves like d*d/2 for an offset d. An offset of 1e-6 leaves only
    // 5e-13, below the equation's 1e-12, so a double root cannot be pinned down more tightly.
    EXPECT_NEAR(rest[1], kPi / 2.0, 1e-6);
    EXPECT_NEAR(rest[2], kPi / 2.0, 1e-6);
    for (double t : r) EXPECT_NEAR(e(t), 0.0, 1e-12);
}

TEST(NmTrigEquation, SolutionsSolveAndNoneIsMissed) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    constexpr int kSamples = 20000;
    int checked = 0;
    for (int trial = 0; trial < 300; ++trial) {
        double c[6];
        for (double& v : c) v = u(rng);
        if (trial % 3 == 1) c[3] = c[4] = 0.0;         // double-angle form
        if (trial % 3 == 2) c[0] = c[1] = c[2] = 0.0;  // linear form
        const NmTrigEquation e(c[0], c[1], c[2], c[3], c[4], c[5], 1e-12);
        const auto r = solve(e);
        const double scale = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]) + std::fabs(c[3]) +
                             std::fabs(c[4]) + std::fabs(c[5]);
        // The residual bound grows with the coefficients, because rounding in the evaluation does
        // too.
        for (double t : r) EXPECT_LE(std::fabs(e(t)), 1e-12 * scale) << "trial " << trial;

        // Every sign change on a fine sample of the circle has a solution next to it.
        const double h = 2.0 * kPi / kSamples;
        double previous = e(-kPi);
        for (int i = 1; i <= kSamples; ++i) {
            const double t = -kPi + i * h;
            const double value = e(t);
            if (value * previous < 0.0) {
                // Starting from HUGE_VAL makes an empty solution list fail here. The root lies
                // within h/2 of the interval's midpoint, so a limit of h leaves room for rounding.
                double nearest = HUGE_VAL;
                for (double s : r) nearest = std::min(nearest, angularGap(s, t - h / 2.0));
                EXPECT_LE(nearest, h) << "trial " << trial << " near " << t;
                ++checked;
            }
            previous = value;
        }
    }
    // Keeps the search from passing without having tested anything: the 300 trials must yield more
    // than one sign change on average.
    EXPECT_GT(checked, 300);
}

TEST(NmTrigEquation, DerivativeAndCosSin) {
    const NmTrigEquation e(0.7, -1.2, 0.4, 0.9, -0.3, 0.15, 1e-12);
    NmTrigEquation d(0, 0, 0, 0, 0, 0, 1e-9);
    e.derivativeEquation(d);
    for (double t : {-2.5, -0.4, 0.0, 1.1, 3.0}) {
        double value = 0.0, slope = 0.0;
        e.evaluateWithDerivative(t, value, slope);
        EXPECT_EQ(value, e(t));
        // A central difference with step 1e-6 carries rounding noise of roughly 1e-10, hence the
        // loose 1e-8. The derivative equation is compared with the analytic slope instead and can
        // be held to 1e-14.
        const double numeric = (e(t + 1e-6) - e(t - 1e-6)) / 2e-6;
        EXPECT_NEAR(slope, numeric, 1e-8);
        EXPECT_NEAR(d(t), slope, 1e-14);
    }

    NmVector angles, cosines, sines;
    const int k = e.solveAngles(angles);
    ASSERT_EQ(e.solveCosSin(cosines, sines), k);
    ASSERT_GT(k, 0);
    for (int i = 0; i < k; ++i) {
        // Exact equality also fixes the order: entry i of all three vectors belongs to the same
        // solution.
        EXPECT_EQ(cosines[i], std::cos(angles[i]));
        EXPECT_EQ(sines[i], std::sin(angles[i]));
    }
}

TEST(NmTrigEquation, AngleFromCosSinAndPolish) {
    for (int i = -12; i <= 12; ++i) {
        const double t = i * kPi / 12.5;
        const double a = NmTrigEquation::angleFromCosSin(std::cos(t), std::sin(t));
        EXPECT_NEAR(angularGap(a, t), 0.0, 1e-12) << t;
        EXPECT_GE(a, -kPi);
        // Results are not reduced to one turn around zero; angles past pi, up to 3pi/2, are
        // accepted.
        EXPECT_LE(a, 1.5 * kPi);
    }
    const NmTrigEquation e(0.7, -1.2, 0.4, 0.9, -0.3, 0.15, 1e-12);
    const auto r = solve(e);
    ASSERT_FALSE(r.empty());
    double t = r[0] + 0.01;
    EXPECT_TRUE(e.polishAngle(t));
    EXPECT_NEAR(t, r[0], 1e-12);
    // A flat point that is no solution cannot be refined.
    const NmTrigEquation flat(0.0, 0.0, 0.0, 1.0, 0.0, 2.0, 1e-12);  // cos t + 2
    // At t = 0 the value is 3 and the slope, -sin t, is 0, so there is no slope to step along.
    double top = 0.0;
    EXPECT_FALSE(flat.polishAngle(top));
}

TEST(NmTrigEquation, FailedAllocationGivesNoSolution) {
    const NmTrigEquation general(0.7, -1.2, 0.4, 0.9, -0.3, 0.15, 1e-12);
    kvtest::FailAllocations fail;
    // Starts with two elements so that a size of 0 afterwards shows the solver emptied the vector,
    // not that it was left untouched.
    NmVector angles(2, 1.0);
    EXPECT_EQ(general.solveAngles(angles), 0);
    EXPECT_EQ(angles.size(), 0);
    // The closed forms need no storage of their own.
    EXPECT_EQ(NmTrigEquation(1.0, 0.0, -0.5, 1e-12).solveAngles(angles), 2);
}

}  // namespace
