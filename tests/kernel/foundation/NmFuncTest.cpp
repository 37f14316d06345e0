/*
 * Checks root finding and minimization in one variable, with and without a derivative, against
 * problems with known answers. Each function object carries a Probe as its data pointer; probeF
 * and probeDf cast it back, record the call and forward to the plain function. The tests can thus
 * check where a search evaluated and how often, as well as what it returned. A Probe must outlive
 * the function objects that point to it, and its records add up over successive searches until
 * they are cleared. Two tables of cases drive the broad tests, and the others pin down single
 * behaviours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/foundation/NmFunc.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// A test function given by two plain functions of t, with a log of where it was evaluated.
struct Probe {
    double (*f)(double);
    // May be null when the probe serves a function object built without a derivative.
    double (*df)(double);
    // Kept in call order: one test relies on the position of an entry, others on the number of
    // entries.
    std::vector<double> fAt;
    int dfCalls = 0;
};

double probeF(void* data, double t) {
    auto* p = static_cast<Probe*>(data);
    p->fAt.push_back(t);
    return p->f(t);
}
double probeDf(void* data, double t) {
    auto* p = static_cast<Probe*>(data);
    ++p->dfCalls;
    return p->df(t);
}

// Shared by both tables: expected is the root in one and the position of the minimum in the other.
// The interval [a, b] is the bracket handed to the search.
struct Fn {
    const char* name;
    double (*f)(double);
    double (*df)(double);
    double a, b;
    double expected;
    bool needsDerivative = false;
};

// Each entry changes sign between a and b or is exactly zero at one end, which the bracketing
// search needs. For the steep atan, the value at 0 is about -1.46 and the slope 10 / 82, so a
// Newton step would be about 12 long in an interval of length 1.
const Fn kRootCases[] = {
    {"linear", [](double t) { return t - 0.3; }, [](double) { return 1.0; }, 0.0, 1.0, 0.3},
    {"cos", [](double t) { return std::cos(t); }, [](double t) { return -std::sin(t); }, 0.0, 3.0,
     std::numbers::pi / 2},
    {"cubic", [](double t) { return t * t * t - 2.0; }, [](double t) { return 3.0 * t * t; }, 0.0,
     2.0, std::cbrt(2.0)},
    // Newton from 0 would step far outside: the bracketing search takes over.
    {"steep atan", [](double t) { return std::atan(10.0 * (t - 0.9)); },
     [](double t) { return 10.0 / (1.0 + 100.0 * (t - 0.9) * (t - 0.9)); }, 0.0, 1.0, 0.9},
    {"root at lower end", [](double t) { return t * (t + 1.0); },
     [](double t) { return 2.0 * t + 1.0; }, 0.0, 2.0, 0.0},
    {"root at upper end", [](double t) { return t - 1.0; }, [](double) { return 1.0; }, -3.0, 1.0,
     1.0},
};

TEST(NmFunc, ConstructionAndFields) {
    int record = 0;
    auto f = [](void*, double t) { return t; };
    // The constructor sorts the ends it is given, whereas setInterval below stores them as they
    // come.
    const NmFunc ordered(&record, f, 5.0, 1.0);
    double lo = 0, hi = 0;
    ordered.getInterval(lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 5.0);
    EXPECT_EQ(ordered.data(), &record);
    // The cast turns the lambda into the function pointer type, so that the two addresses can be
    // compared.
    EXPECT_EQ(ordered.function(), static_cast<NmFunc::Callback>(f));

    NmFunc unordered(ordered);
    unordered.setInterval(5.0, 1.0).setData(nullptr);
    unordered.getInterval(lo, hi);
    EXPECT_EQ(lo, 5.0);
    EXPECT_EQ(hi, 1.0);
    EXPECT_EQ(unordered.data(), nullptr);
    // Works with null data because f ignores its first argument.
    EXPECT_EQ(unordered.evaluate(2.5), 2.5);

    const NmFuncC1 empty;
    empty.getInterval(lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_EQ(empty.function(), nullptr);
    EXPECT_EQ(empty.derivative(), nullptr);
    EXPECT_EQ(empty.data(), nullptr);
}

TEST(NmFunc, RootsLieInTheBracketAndAtTheRoot) {
    for (const Fn& c : kRootCases) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, c.df, {}, 0};
        const NmFunc plain(&probe, probeF, c.a, c.b);
        // Lies outside each bracket in the table, so an x that was never written fails the checks
        // that follow.
        double x = -99.0;
        ASSERT_TRUE(plain.findRootInRange(x, 1e-12));
        EXPECT_GE(x, c.a);
        EXPECT_LE(x, c.b);
        EXPECT_NEAR(x, c.expected, 1e-11);
        for (double t : probe.fAt) {
            EXPECT_GE(t, c.a);
            EXPECT_LE(t, c.b);
        }
        // Generous for plain halving: the longest bracket, of length 4, shrinks to 1e-12 in about
        // 42 halvings.
        EXPECT_LT(probe.fAt.size(), 200u);

        probe.fAt.clear();
        const NmFuncC1 smooth(&probe, probeF, probeDf, c.a, c.b);
        x = -99.0;
        ASSERT_TRUE(smooth.findRootInRange(x, 1e-12));
        EXPECT_NEAR(x, c.expected, 1e-11);
    }
}

TEST(NmFunc, NoSignChangeLeavesTheEstimateAlone) {
    Probe probe{[](double t) { return t * t + 1.0; }, [](double t) { return 2.0 * t; }, {}, 0};
    const NmFunc plain(&probe, probeF, -1.0, 2.0);
    double x = 42.0;
    EXPECT_FALSE(plain.findRoot(x, -1.0, 2.0, 1e-12));
    EXPECT_EQ(x, 42.0);
    // The ends give 2 and 5, both positive, so the search stops after evaluating those two points.
    EXPECT_EQ(probe.fAt.size(), 2u);
    // Not-a-number ends bracket nothing.
    EXPECT_FALSE(plain.findRoot(x, std::nan(""), 2.0, 1e-12));
    EXPECT_EQ(x, 42.0);
}

TEST(NmFunc, TouchingZeroIsNotARoot) {
    // Newton converges towards 0, but t^2 never changes sign in [-1, 1].
    Probe probe{[](double t) { return t * t; }, [](double t) { return 2.0 * t; }, {}, 0};
    const NmFuncC1 f(&probe, probeF, probeDf, -1.0, 1.0);
    // Starts on the zero itself; the answer is still false because both ends give 1.
    double x = 0.0;
    EXPECT_FALSE(f.findRoot(x, -1.0, 1.0, 1e-12));
}

TEST(NmFunc, DerivedSearchesAreReachedThroughTheBase) {
    Probe probe{[](double t) { return t - 0.3; }, [](double) { return 1.0; }, {}, 0};
    const NmFuncC1 derived(&probe, probeF, probeDf, 0.0, 1.0);
    // A reference keeps the derived object whole, so the call below reaches the override that uses
    // the derivative.
    const NmFunc& base = derived;
    double x = 0.0;
    ASSERT_TRUE(base.findRootInRange(x, 1e-12));
    EXPECT_NEAR(x, 0.3, 1e-12);
    // Counted because the root alone proves nothing: the search without a derivative would find it
    // too.
    EXPECT_GT(probe.dfCalls, 0) << "Newton was used";
}

TEST(NmFunc, NewtonRootStaysInItsInterval) {
    Probe probe{[](double t) { return t * t - 2.0; }, [](double t) { return 2.0 * t; }, {}, 0};
    // Built without an interval; the limits come from the arguments of newtonRoot.
    const NmFuncC1 f(&probe, probeF, probeDf);
    // The starting point as well as the result. Newton goes from 1 to 1.5, then 1.41667, then
    // 1.414216.
    double x = 1.0;
    ASSERT_TRUE(f.newtonRoot(x, 0.0, 2.0, 1e-12));
    EXPECT_NEAR(x, std::sqrt(2.0), 1e-12);

    // The root lies below the interval: Newton is clamped to 1 and then pushes against it.
    x = 1.75;
    // From 1.75 the step leads to about 1.446, below the lower end, so x is held at 1.5. The next
    // step, to about 1.417, points outside again, and the search fails with x left on the end.
    EXPECT_FALSE(f.newtonRoot(x, 1.5, 2.0, 1e-12));
    EXPECT_EQ(x, 1.5);

    // A flat function gives up at once.
    Probe flat{[](double) { return 1.0; }, [](double) { return 0.0; }, {}, 0};
    const NmFuncC1 g(&flat, probeF, probeDf);
    x = 0.5;
    // A zero derivative gives no step to take, so x keeps its starting value.
    EXPECT_FALSE(g.newtonRoot(x, 0.0, 1.0, 1e-12));
    EXPECT_EQ(x, 0.5);
}

// The minimum may lie inside the bracket or on an end: exp is lowest at a = -1 and -t^3 at b = 2.
// In the last case the value at 0 is 0.0025, and the function is below that just for t between 0
// and 0.1, one hundredth of the bracket.
const Fn kMinimumCases[] = {
    {"parabola", [](double t) { return (t - 0.3) * (t - 0.3); },
     [](double t) { return 2.0 * (t - 0.3); }, 0.0, 1.0, 0.3},
    {"cos", [](double t) { return std::cos(t); }, [](double t) { return -std::sin(t); }, 0.5, 5.0,
     std::numbers::pi},
    {"quartic", [](double t) { return std::pow(t - 1.2, 4) + 0.5 * (t - 1.2) * (t - 1.2); },
     [](double t) { return 4.0 * std::pow(t - 1.2, 3) + (t - 1.2); }, -2.0, 2.0, 1.2},
    {"increasing", [](double t) { return std::exp(t); }, [](double t) { return std::exp(t); }, -1.0,
     1.0, -1.0},
    {"decreasing", [](double t) { return -t * t * t; }, [](double t) { return -3.0 * t * t; }, 0.0,
     2.0, 2.0},
    // Below the lower end only on a sliver: only the derivative finds it.
    {"minimum near lower end", [](double t) { return (t - 0.05) * (t - 0.05); },
     [](double t) { return 2.0 * (t - 0.05); }, 0.0, 10.0, 0.05, true},
};

TEST(NmFunc, MinimaLieInTheBracketAndBelowTheirNeighbours) {
    for (const Fn& c : kMinimumCases) {
        SCOPED_TRACE(c.name);
        Probe probe{c.f, c.df, {}, 0};
        const NmFunc plain(&probe, probeF, c.a, c.b);
        const NmFuncC1 smooth(&probe, probeF, probeDf, c.a, c.b);
        // Both searches are called through the base pointer, so one loop body tests the two
        // implementations.
        const NmFunc* searches[] = {&plain, &smooth};
        for (const NmFunc* f : searches) {
            if (f == &plain && c.needsDerivative) continue;
            double m = -99.0;  // outside: the search picks its own start
            double fm = 0.0;
            EXPECT_TRUE(f->findMinimumInRange(m, fm, 1e-12));
            EXPECT_GE(m, c.a);
            EXPECT_LE(m, c.b);
            // Compared exactly: fm must be the value at the returned m, not at some earlier trial
            // point.
            EXPECT_EQ(fm, c.f(m));
            // The position is held to 1e-5 and the value to 1e-10, since near a smooth minimum an
            // offset of 1e-5 changes the value by about its square.
            EXPECT_NEAR(m, c.expected, 1e-5);
            EXPECT_LE(fm, c.f(c.expected) + 1e-10);
            // The search narrows a bracket of its own; the interval stored in the function object
            // must stay as it was.
            double lo = 0, hi = 0;
            f->getInterval(lo, hi);
            EXPECT_EQ(lo, c.a);
            EXPECT_EQ(hi, c.b);
        }
    }
}

TEST(NmFunc, RefineMinimumStartsFromTheMidpoint) {
    Probe probe{[](double t) { return (t - 0.3) * (t - 0.3); }, nullptr, {}, 0};
    const NmFunc f(&probe, probeF);
    // m = 7 lies outside [0, 1] to show that the incoming value is ignored: the third evaluation
    // is at the midpoint 0.5.
    double a = 0.0, m = 7.0, b = 1.0, fm = 0.0;
    EXPECT_TRUE(f.refineMinimum(a, m, b, fm, 1e-12));
    // Has to stop the test on failure, because the next line reads the third entry.
    ASSERT_GE(probe.fAt.size(), 3u);
    EXPECT_EQ(probe.fAt[2], 0.5);
    EXPECT_LE(a, m);
    EXPECT_LE(m, b);
    EXPECT_NEAR(m, 0.3, 1e-5);
    EXPECT_GT(a, 0.0) << "the bracket was narrowed in place";
}

TEST(NmFunc, DerivativeBisectionAlwaysAnswers) {
    // The derivative never falls below its tolerance: 44 passes, still true, still bracketed.
    Probe probe{[](double t) { return std::fabs(t - 0.3); },
                [](double t) { return t < 0.3 ? -1.0 : 1.0; }, {}, 0};
    const NmFuncC1 f(&probe, probeF, probeDf);
    double a = 0.0, m = 0.0, b = 1.0, fm = -1.0;
    // The slope is 1 or -1 everywhere, so no pass can meet a tolerance of 1e-300 and the limit on
    // passes ends the search.
    EXPECT_TRUE(f.refineMinimum(a, m, b, fm, 1e-300));
    EXPECT_EQ(probe.dfCalls, 2 + 44);
    EXPECT_LE(a, 0.3);
    EXPECT_GE(b, 0.3);
    EXPECT_NEAR(m, 0.3, 1e-6);
    EXPECT_EQ(fm, std::fabs(m - 0.3));
}

}  // namespace
