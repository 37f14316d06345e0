#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmVector.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A function of t with its derivative, counting evaluations.
struct Probe {
    double (*f)(double);
    double (*df)(double);
    int calls = 0;
};

double probeF(void* data, double t) {
    auto* p = static_cast<Probe*>(data);
    ++p->calls;
    return p->f(t);
}
double probeDf(void* data, double t) { return static_cast<Probe*>(data)->df(t); }

struct Integral {
    const char* name;
    double (*f)(double);
    double a, b;
    double exact;
    // Extrapolation assumes a smooth integrand.
    bool smooth = true;
};

const Integral kIntegrals[] = {
    {"cubic", [](double t) { return t * t * t - 2.0 * t + 1.0; }, -1.0, 2.0, 3.75},
    {"quintic", [](double t) { return 6.0 * std::pow(t, 5) - t * t; }, 0.0, 1.5,
     std::pow(1.5, 6) - std::pow(1.5, 3) / 3.0},
    {"sin", [](double t) { return std::sin(t); }, 0.0, kPi, 2.0},
    {"exp", [](double t) { return std::exp(t); }, -1.0, 2.0, std::exp(2.0) - std::exp(-1.0)},
    {"kink", [](double t) { return std::fabs(t - 0.3); }, 0.0, 1.0, 0.29, false},
    {"reversed", [](double t) { return t * t; }, 2.0, -1.0, -3.0},
};

TEST(NmFuncQuadrature, GaussLegendreMeetsItsTolerance) {
    for (const Integral& c : kIntegrals) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, nullptr};
        const NmFunc f(&probe, probeF);
        double value = 0.0, error = -1.0, failPoint = -99.0;
        ASSERT_TRUE(f.integrate(c.a, c.b, value, 1e-10, error, failPoint));
        EXPECT_NEAR(value, c.exact, 1e-9 * std::fabs(c.exact));
        EXPECT_GE(error, 0.0);
        EXPECT_LE(error, 1e-6 * std::fabs(c.exact));
        EXPECT_EQ(failPoint, c.a);
    }
}

TEST(NmFuncQuadrature, GaussLegendreEdgeCases) {
    Probe constant{[](double) { return 2.5; }, nullptr};
    const NmFunc f(&constant, probeF);
    double value = 0.0, error = 0.0, failPoint = 0.0;
    ASSERT_TRUE(f.integrate(0.0, 1.0, value, 1e-10, error, failPoint));
    EXPECT_NEAR(value, 2.5, 1e-15);
    EXPECT_EQ(error, 2.5 * 2.220446049250313e-16);
    EXPECT_EQ(constant.calls, 24) << "one split, both halves accepted";

    ASSERT_TRUE(f.integrate(0.7, 0.7, value, 1e-10, error, failPoint));
    EXPECT_EQ(value, 0.0);

    // Not integrable at 0.3: the recursion gives up there.
    Probe pole{[](double t) { return 1.0 / ((t - 0.3) * (t - 0.3)); }, nullptr};
    const NmFunc g(&pole, probeF);
    error = -7.0;
    EXPECT_FALSE(g.integrate(0.0, 1.0, value, 1e-10, error, failPoint));
    EXPECT_EQ(error, -7.0) << "error is not written on failure";
    EXPECT_NEAR(failPoint, 0.3, 0.05);
    EXPECT_LT(pole.calls, 20000);
}

// An integrand that is not a number somewhere has no integral to report.
TEST(NmFuncQuadrature, GaussLegendreFailsWhereTheIntegrandIsNotANumber) {
    const Integral cases[] = {
        {"root of a negative", [](double t) { return std::sqrt(t - 0.4); }, 0.0, 1.0, 0.0},
        {"nowhere a number",
         [](double) { return std::numeric_limits<double>::quiet_NaN(); }, 0.0, 1.0, 0.0},
        {"not a number near the end", [](double t) { return t > 0.9 ? std::nan("") : t; }, 0.0,
         1.0, 0.0},
    };
    for (const Integral& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, nullptr};
        const NmFunc f(&probe, probeF);
        double value = 0.0, error = -7.0, failPoint = -1.0;
        EXPECT_FALSE(f.integrate(c.a, c.b, value, 1e-10, error, failPoint));
        EXPECT_EQ(error, -7.0);
        EXPECT_GE(failPoint, c.a);
        EXPECT_LE(failPoint, c.b);
        EXPECT_LT(probe.calls, 20000);
    }
}

TEST(NmFuncQuadrature, Romberg) {
    for (const Integral& c : kIntegrals) {
        if (!c.smooth) continue;
        SCOPED_TRACE(c.name);
        Probe probe{c.f, nullptr};
        const NmFunc f(&probe, probeF);
        double value = 0.0;
        ASSERT_TRUE(f.integrateRomberg(c.a, c.b, 1e-10, value));
        EXPECT_NEAR(value, c.exact, 1e-8 * std::max(1.0, std::fabs(c.exact)));
    }
    // Degree 3 is exact from the third row on.
    Probe cubic{kIntegrals[0].f, nullptr};
    const NmFunc f(&cubic, probeF);
    double value = -1.0;
    ASSERT_TRUE(f.integrateRomberg(-1.0, 2.0, 1e-10, value));
    EXPECT_NEAR(value, 3.75, 1e-13);
    EXPECT_EQ(cubic.calls, 5);
    // Rows that agree to the value's rounding have converged, whatever the
    // tolerance asked: a cubic needs no more rows at tolerance 0, and a
    // value of 1e80 none for an absolute 0.1.
    cubic.calls = 0;
    ASSERT_TRUE(f.integrateRomberg(-1.0, 2.0, 0.0, value));
    EXPECT_NEAR(value, 3.75, 1e-13);
    EXPECT_EQ(cubic.calls, 5);
    Probe huge{[](double t) { return 1e80 * (t * t + 1.0); }, nullptr};
    const NmFunc g(&huge, probeF);
    ASSERT_TRUE(g.integrateRomberg(0.0, 3.0, 0.1, value));
    EXPECT_NEAR(value, 1.2e81, 1e-13 * 1.2e81);
    EXPECT_LT(huge.calls, 100);
    // Rows that never settle (noise about 0, hashed from the bits of t):
    // 20 rows, then value 0.
    Probe noise{[](double t) {
                    std::uint64_t bits = 0;
                    std::memcpy(&bits, &t, sizeof bits);
                    return static_cast<double>((bits * 0x9E3779B97F4A7C15ull) >> 11) * 0x1p-53 - 0.5;
                },
                nullptr};
    const NmFunc h(&noise, probeF);
    EXPECT_FALSE(h.integrateRomberg(0.0, 1.0, 0.0, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(noise.calls, (1 << 19) + 1);
    // Not a number stays so in every later row: it fails at once.
    Probe nan{[](double t) { return t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : t; }, nullptr};
    const NmFunc k(&nan, probeF);
    EXPECT_FALSE(k.integrateRomberg(0.0, 1.0, 1e-10, value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(nan.calls, 3);
}

TEST(NmFuncQuadrature, TrapezoidsAndExtrapolation) {
    Probe probe{[](double t) { return t * t; }, nullptr};
    const NmFunc f(&probe, probeF, 0.0, 3.0);
    // Level n is the composite trapezoid rule on 2^(n-1) intervals, whose
    // error for t^2 on [0, 3] is (b - a) h^2 f'' / 12 = h^2 / 2.
    double s = 0.0;
    for (int n = 1; n <= 6; ++n) {
        const double t = f.trapezoidRefine(0.0, 3.0, s, n);
        const double h = 3.0 / (1 << (n - 1));
        EXPECT_NEAR(t, 9.0 + h * h / 2.0, 1e-12) << n;
        EXPECT_EQ(s, t);
    }
    // Spacing below 1e-12 changes nothing.
    s = 1.25;
    probe.calls = 0;
    EXPECT_EQ(f.trapezoidRefine(0.0, 5e-13, s, 2), 1.25);
    EXPECT_EQ(probe.calls, 0);

    double value = 0.0;
    ASSERT_TRUE(f.integrateTrapezoidInRange(value, 1e-12));
    EXPECT_NEAR(value, 9.0, 1e-11);
    for (const Integral& c : kIntegrals) {
        if (!c.smooth) continue;
        Probe p{c.f, nullptr};
        const NmFunc g(&p, probeF);
        ASSERT_TRUE(g.integrateTrapezoid(c.a, c.b, value, 1e-12)) << c.name;
        EXPECT_NEAR(value, c.exact, 1e-7 * std::fabs(c.exact)) << c.name;
    }
    // Too few levels: the level after the last, and value untouched.
    value = 42.0;
    EXPECT_EQ(f.trapezoidRichardson(0.0, 3.0, value, 3, 1e-12), 4);
    EXPECT_EQ(value, 42.0);
}

TEST(NmFuncQuadrature, Piecewise) {
    for (const Integral& c : kIntegrals) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, nullptr};
        const NmFunc f(&probe, probeF);
        for (double step : {0.1, 0.7, 5.0}) {
            double value = 0.0;
            f.integratePiecewise(c.a, c.b, step, 1, value, 12, 1e-12);
            EXPECT_NEAR(value, c.exact, 1e-8 * std::fabs(c.exact)) << step;
        }
    }
    Probe probe{[](double t) { return t; }, nullptr};
    const NmFunc f(&probe, probeF);
    double value = 9.0;
    f.integratePiecewise(0.0, 1.0, 0.25, 0, value, 12, 1e-12);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(probe.calls, 0);
    // A step that is not positive still covers the range.
    f.integratePiecewise(0.0, 2.0, -1.0, 1, value, 12, 1e-12);
    EXPECT_NEAR(value, 2.0, 1e-12);

    // f not a number at the upper end: the pieces cannot converge, yet the
    // walk ends, with a value that is not a number.
    Probe bad{[](double t) { return t == 1.0 ? std::numeric_limits<double>::quiet_NaN() : t; },
              nullptr};
    const NmFunc g(&bad, probeF);
    g.integratePiecewise(0.0, 1.0, 0.5, 1, value, 12, 1e-12);
    EXPECT_TRUE(std::isnan(value));

    // Not a number on narrow bands every 3e-12: only pieces shorter than
    // the bands' spacing converge, so the walk would go on for 10^12
    // pieces. It gives up after a few hundred failed pieces.
    Probe bands{[](double t) { return std::fmod(t, 3e-12) < 1e-13 ? std::numeric_limits<double>::quiet_NaN() : 1.0; },
                nullptr};
    const NmFunc h(&bands, probeF);
    h.integratePiecewise(0.0, 1.0, 1e-3, 1, value, 12, 1e-3);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_LT(bands.calls, 1000000);
}

// --- Root enumeration ---------------------------------------------------

std::vector<double> allRoots(double (*f)(double), double (*df)(double), double lo, double hi, int n,
                             double tol = 1e-10) {
    Probe probe{f, df};
    const NmFuncC1 fn(&probe, probeF, probeDf, lo, hi);
    NmVector roots(3, -1.0);
    fn.findAllRoots(n, roots, tol);
    std::vector<double> out;
    for (int i = 0; i < roots.size(); ++i) out.push_back(roots[i]);
    return out;
}

void expectRoots(const std::vector<double>& got, const std::vector<double>& expected, double tol) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], tol) << i;
}

TEST(NmFuncAllRoots, KnownRoots) {
    auto quad = [](double t) { return (t - 0.25) * (t - 0.75); };
    auto dquad = [](double t) { return 2.0 * t - 1.0; };
    for (int n : {1, 2, 3, 4, 7})
        expectRoots(allRoots(quad, dquad, 0.0, 1.0, n), {0.25, 0.75}, 1e-12);

    // A root on the midpoint of the only subinterval, and roots at both ends.
    expectRoots(allRoots([](double t) { return t - 0.5; }, [](double) { return 1.0; }, 0.0, 1.0, 1),
                {0.5}, 0.0);
    for (int n : {1, 3, 8})
        expectRoots(allRoots([](double t) { return t * (t - 1.0); },
                             [](double t) { return 2.0 * t - 1.0; }, 0.0, 1.0, n),
                    {0.0, 1.0}, 0.0);

    // Roots of sin(5t) in [0.1, 6]: k pi / 5 for k = 1 ... 9.
    std::vector<double> expected;
    for (int k = 1; k <= 9; ++k) expected.push_back(k * kPi / 5.0);
    expectRoots(allRoots([](double t) { return std::sin(5.0 * t); },
                         [](double t) { return 5.0 * std::cos(5.0 * t); }, 0.1, 6.0, 18),
                expected, 1e-12);

    EXPECT_TRUE(allRoots([](double t) { return t * t + 1.0; }, [](double t) { return 2.0 * t; },
                         -1.0, 1.0, 4)
                    .empty());
    EXPECT_TRUE(
        allRoots([](double t) { return t; }, [](double) { return 1.0; }, 0.5, 0.5, 3).empty());
    expectRoots(allRoots([](double t) { return t - 0.2; }, [](double) { return 1.0; }, 0.0, 1.0, 0),
                {0.2}, 1e-12);
}

TEST(NmFuncAllRoots, DoubleRoots) {
    // A double root where a subinterval is split, and one inside a subinterval.
    expectRoots(allRoots([](double t) { return (t - 0.5) * (t - 0.5); },
                         [](double t) { return 2.0 * (t - 0.5); }, 0.0, 1.0, 1),
                {0.5}, 0.0);
    expectRoots(allRoots([](double t) { return (t - 0.3) * (t - 0.3); },
                         [](double t) { return 2.0 * (t - 0.3); }, 0.0, 1.0, 3),
                {0.3}, 1e-15);
    expectRoots(allRoots([](double t) { return (t - 0.3) * (t - 0.3) * (t - 0.8); },
                         [](double t) { return (t - 0.3) * (3.0 * t - 1.9); }, 0.0, 1.0, 5),
                {0.3, 0.8}, 1e-12);
}

TEST(NmFuncAllRoots, FailedAllocationGivesNoRoots) {
    // Eleven roots need more room than the vector holds inside itself.
    Probe probe{[](double t) { return std::sin(t); }, [](double t) { return std::cos(t); }};
    const NmFuncC1 fn(&probe, probeF, probeDf, 0.5, 12.0 * kPi - 0.5);
    NmVector roots;
    fn.findAllRoots(24, roots, 1e-10);
    ASSERT_EQ(roots.size(), 11);
    kvtest::FailAllocations fail;
    fn.findAllRoots(2, roots, 1e-10);
    EXPECT_EQ(roots.size(), 0);
}

}  // namespace
