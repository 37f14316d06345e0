/*
 * Runs a minimizer over several variables, and the line search beneath it, on bowls whose lowest
 * point is known in advance. makeBowl builds a bowl together with its box. The function object
 * keeps the bowl's address as an untyped pointer, and bowlValue and bowlGradient cast it back on
 * each call, so the bowl must outlive the function object. Values asked for are logged in the
 * bowl, and the log grows across calls until a test clears it. The tests compare positions, values
 * and statuses, then repeat the calls with failing allocations and missing gradients.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/foundation/NmFuncN.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// f(x) = (x - c)' M (x - c) + sum of w (cosh(x_i - c_i) - 1): strictly
// convex with its minimum 0 at c. Every point evaluated is logged.
struct Bowl {
    int n = 0;
    std::vector<double> c;
    std::vector<double> m;  // n x n, symmetric positive definite
    double w = 0.0;
    int gradientsLeft = -1;  // gradients handed out before they come back empty; -1 no limit
    std::vector<std::vector<double>> visited;
    NmVector lower, upper;

    // Logs the point before computing, so the log also holds trial points that the search later
    // rejects. Points where just the gradient is asked for are not logged.
    double value(const NmVector& x) {
        visited.emplace_back();
        for (int i = 0; i < n; ++i) visited.back().push_back(x[i]);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) sum += (x[i] - c[i]) * m[i * n + j] * (x[j] - c[j]);
            sum += w * (std::cosh(x[i] - c[i]) - 1.0);
        }
        return sum;
    }
    NmVector gradient(const NmVector& x) {
        // The test for 0 comes before the countdown: with 1 left, one gradient is handed out and
        // the next call returns an empty vector. A negative count passes both lines unchanged.
        if (gradientsLeft == 0) return NmVector();
        if (gradientsLeft > 0) --gradientsLeft;
        NmVector g(n);
        // Bounded by g.size() rather than n, so a vector that came back without elements is
        // returned empty instead of being written past its end.
        for (int i = 0; i < g.size(); ++i) {
            double s = 0.0;
            // The factor 2 holds because m is symmetric; otherwise the derivative would need both
            // m and its transpose.
            for (int j = 0; j < n; ++j) s += 2.0 * m[i * n + j] * (x[j] - c[j]);
            g[i] = s + w * std::sinh(x[i] - c[i]);
        }
        return g;
    }
    bool allVisitedInBox(double slack) const {
        for (const auto& p : visited)
            for (int i = 0; i < n; ++i)
                if (p[i] < lower[i] - slack || p[i] > upper[i] + slack) return false;
        return true;
    }
};

double bowlValue(void* data, const NmVector& x) { return static_cast<Bowl*>(data)->value(x); }
NmVector bowlGradient(void* data, const NmVector& x) {
    return static_cast<Bowl*>(data)->gradient(x);
}

// M has 1, 2, ... n on its diagonal and the coupling beside it. For n = 3 and coupling 0.4 the
// rows are (1, 0.4, 0), (0.4, 2, 0.4), (0, 0.4, 3). A coupling of magnitude below 1 keeps each
// diagonal entry larger than the sum of the others in its row, which makes M positive definite.
Bowl makeBowl(int n, std::vector<double> c, double coupling, double w, double lo, double hi) {
    Bowl b;
    b.n = n;
    b.c = std::move(c);
    b.m.assign(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        b.m[i * n + i] = 1.0 + i;
        if (i + 1 < n) b.m[i * n + i + 1] = b.m[(i + 1) * n + i] = coupling;
    }
    b.w = w;
    b.lower = NmVector(n, lo);
    b.upper = NmVector(n, hi);
    return b;
}

NmVector vec(std::vector<double> v) { return NmVector(static_cast<int>(v.size()), v.data()); }

TEST(NmFuncN, FieldsAndBounds) {
    Bowl b = makeBowl(2, {0.5, -0.5}, 0.0, 0.0, -1.0, 1.0);
    const NmFuncNC1 f(&b, 2, bowlValue, bowlGradient, b.lower, b.upper);
    EXPECT_EQ(f.dimension(), 2);
    EXPECT_EQ(f.data(), &b);
    EXPECT_EQ(f.function(), &bowlValue);
    EXPECT_EQ(f.gradientFunction(), &bowlGradient);
    // At c the differences are exactly zero, so the value can be compared without a tolerance.
    EXPECT_EQ(f.evaluate(vec({0.5, -0.5})), 0.0);
    NmVector lo, hi;
    f.getBounds(lo, hi);
    EXPECT_TRUE(lo.isEqualTo(b.lower));
    EXPECT_TRUE(hi.isEqualTo(b.upper));
    NmFuncNC1 g(f);
    g.setBounds(vec({-2.0, -2.0}), vec({3.0, 3.0}));
    g.getBounds(lo, hi);
    EXPECT_EQ(hi[1], 3.0);
    f.getBounds(lo, hi);
    EXPECT_EQ(hi[1], 1.0) << "the copy owns its bounds";
    const NmFuncN empty;
    EXPECT_EQ(empty.dimension(), 0);
    EXPECT_EQ(empty.function(), nullptr);
}

TEST(NmFuncN, MinimizeReachesTheMinimumInsideTheBox) {
    struct Case {
        int n;
        std::vector<double> c;
        double coupling, w;
        std::vector<double> start;
    };
    const Case cases[] = {
        {2, {0.3, -0.4}, 0.0, 0.0, {-0.9, 0.8}},
        {3, {0.1, 0.2, -0.7}, 0.4, 0.0, {0.9, -0.9, 0.9}},
        {2, {-0.25, 0.6}, 0.3, 1.0, {0.9, -0.9}},
        {6, {0.1, -0.2, 0.3, -0.4, 0.5, -0.6}, 0.45, 0.5, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& k : cases) {
        // A new bowl for each case starts with an empty log, so the box check below sees this
        // case's points alone.
        Bowl b = makeBowl(k.n, k.c, k.coupling, k.w, -1.0, 1.0);
        const NmFuncNC1 f(&b, k.n, bowlValue, bowlGradient, b.lower, b.upper);
        NmVector x = vec(k.start);
        // The bowl is never negative, so -1 cannot pass for a result if minimize fails to write
        // fx.
        double fx = -1.0;
        EXPECT_TRUE(f.minimize(x, fx, 1e-10)) << k.n;
        // Looser than the tolerance on the value because the bowl is flat at its bottom: with a
        // curvature entry of 1, an offset of 1e-5 raises the value by just 1e-10.
        for (int i = 0; i < k.n; ++i) EXPECT_NEAR(x[i], k.c[i], 1e-5) << k.n << " " << i;
        EXPECT_NEAR(fx, 0.0, 1e-9);
        EXPECT_NEAR(fx, f.evaluate(x), 1e-15);
        EXPECT_TRUE(b.allVisitedInBox(0.0));
    }
}

TEST(NmFuncN, MinimizeStopsOnTheBox) {
    // The minimum lies outside: the box's nearest point is the constrained
    // minimum of this separable bowl.
    Bowl b = makeBowl(3, {1.8, -0.2, -2.5}, 0.0, 0.0, -1.0, 1.0);
    const NmFuncNC1 f(&b, 3, bowlValue, bowlGradient, b.lower, b.upper);
    NmVector x = vec({0.0, 0.5, 0.0});
    // The gradient here is (-3.6, 2.8, 15), so d is (3.6, -2.8, -15). The third coordinate reaches
    // -1 first, at t = 1/15, while the lowest point of the unbounded line lies near t = 0.17. The
    // search is therefore stopped by the box.
    NmVector d = -bowlGradient(&b, x);
    double fx = 0.0;
    EXPECT_EQ(f.lineSearch(x, d, fx, 1e-10), kNmLineAtBound);
    // Drops the line search's points so that the final check covers minimize; x is reset as well
    // because the line search moved it.
    b.visited.clear();
    x = vec({0.0, 0.5, 0.0});
    EXPECT_TRUE(f.minimize(x, fx, 1e-10));
    EXPECT_NEAR(x[0], 1.0, 1e-9);
    EXPECT_NEAR(x[1], -0.2, 1e-5);
    EXPECT_NEAR(x[2], -1.0, 1e-9);
    EXPECT_TRUE(b.allVisitedInBox(0.0));
}

TEST(NmFuncN, LineSearchStatuses) {
    Bowl b = makeBowl(2, {0.3, -0.4}, 0.0, 0.0, -1.0, 1.0);
    const NmFuncN plain(&b, 2, bowlValue, b.lower, b.upper);
    const NmFuncNC1 smooth(&b, 2, bowlValue, bowlGradient, b.lower, b.upper);
    const double tol = 1e-10;

    // Along the line to the minimum.
    for (const NmFuncN* f :
         {static_cast<const NmFuncN*>(&plain), static_cast<const NmFuncN*>(&smooth)}) {
        // The line passes through c at t = 0.5, and the box admits t = 1.1.
        NmVector x = vec({-0.2, 0.1});
        // From (-0.2, 0.1), t = 0.5 gives (0.3, -0.4), which is c. The second coordinate limits
        // the line: it falls from 0.1 to -1 at t = 1.1, before the first reaches 1 at t = 1.2.
        NmVector d = vec({1.0, -1.0});
        double fx = 0.0;
        EXPECT_EQ(f->lineSearch(x, d, fx, tol), kNmLineMoved);
        EXPECT_NEAR(x[0], 0.3, 1e-7);
        EXPECT_NEAR(x[1], -0.4, 1e-7);
        EXPECT_NEAR(fx, f->evaluate(x), 1e-12);
    }

    // Blocked by the box everywhere: zeroed, negligible, x unchanged.
    for (const NmFuncN* f :
         {static_cast<const NmFuncN*>(&plain), static_cast<const NmFuncN*>(&smooth)}) {
        NmVector x = vec({1.0, -1.0});
        // Both components point out of the box from a corner. The search clears such components in
        // the caller's d, so d must be set again before it is reused.
        NmVector d = vec({0.5, -2.0});
        double fx = 0.0;
        EXPECT_EQ(f->lineSearch(x, d, fx, tol), kNmLineNegligible);
        EXPECT_EQ(d[0], 0.0);
        EXPECT_EQ(d[1], 0.0);
        EXPECT_EQ(x[0], 1.0);
        EXPECT_EQ(x[1], -1.0);
        EXPECT_EQ(fx, f->evaluate(x));
    }

    // Uphill: no descent.
    NmVector x = vec({0.0, 0.0});
    // The gradient at the origin is (-0.6, 1.6). Used without a change of sign it points uphill,
    // although the box leaves room to move.
    NmVector d = bowlGradient(&b, x);
    double fx = 0.0;
    EXPECT_EQ(smooth.lineSearch(x, d, fx, tol), kNmLineNoStep);
    EXPECT_EQ(fx, smooth.evaluate(x));
    EXPECT_EQ(x[0], 0.0);

    // Still downhill at the box: moved onto it (within the widened bounds for NmFuncN).
    for (const NmFuncN* f :
         {static_cast<const NmFuncN*>(&plain), static_cast<const NmFuncN*>(&smooth)}) {
        NmVector y = vec({-0.5, 0.9});
        NmVector e = vec({2.0, 0.0});
        EXPECT_EQ(f->lineSearch(y, e, fx, tol), kNmLineAtBound);
        EXPECT_NEAR(y[0], 1.0, 10.0 * tol + 1e-15);
        EXPECT_LE(y[0], 1.0 + 10.0 * tol);
        EXPECT_EQ(y[1], 0.9);
    }

    // No room at all: the largest step is below 2 tol.
    NmVector y = vec({1.0 - 2.0 * tol, 0.0});
    // The room to the bound is 2 tol and e is 20 long, so t can reach 0.1 tol. Even with the bound
    // widened by 10 tol it is 12 tol / 20 = 0.6 tol, still below 2 tol.
    NmVector e = vec({20.0, 0.0});
    EXPECT_EQ(plain.lineSearch(y, e, fx, tol), kNmLineNoStep);
    EXPECT_EQ(y[0], 1.0 - 2.0 * tol);
}

TEST(NmFuncN, FailedAllocation) {
    Bowl b = makeBowl(6, {0.1, -0.2, 0.3, -0.4, 0.5, -0.6}, 0.2, 0.0, -1.0, 1.0);
    const NmFuncNC1 built(&b, 6, bowlValue, bowlGradient, b.lower, b.upper);
    // x and d are built before allocations start to fail, so the failures below come from the
    // calls under test and not from their arguments.
    NmVector x(6, 0.0);
    NmVector d(6, 0.5);
    {
        kvtest::FailAllocations fail;
        // Bounds that cannot be copied leave an object that cannot search.
        const NmFuncNC1 unbounded(&b, 6, bowlValue, bowlGradient, b.lower, b.upper);
        double fx = 0.0;
        EXPECT_FALSE(unbounded.minimize(x, fx, 1e-10));
        // Although minimize fails, fx still receives the value at the unmoved x.
        EXPECT_EQ(fx, unbounded.evaluate(x));
        EXPECT_EQ(unbounded.lineSearch(x, d, fx, 1e-10), kNmLineFailed);
        // No room for the line's own vectors.
        EXPECT_EQ(built.lineSearch(x, d, fx, 1e-10), kNmLineFailed);
        EXPECT_TRUE(x.isEqualTo(0.0)) << "x is not moved";
    }
    // Moves the point of failure along: each pass permits one more allocation than the last before
    // they fail. y is built first so that it does not use up the allowance.
    for (long allowed = 0; allowed < 12; ++allowed) {
        NmVector y(6, 0.0);
        double fy = 0.0;
        kvtest::FailAllocations fail(allowed);
        EXPECT_FALSE(built.minimize(y, fy, 1e-10)) << allowed;
    }
    double fx = 0.0;
    // The same object works once memory is available again, so the failed calls did it no lasting
    // harm.
    EXPECT_TRUE(built.minimize(x, fx, 1e-10));
    // A gradient that cannot be had is a failure, not the end of descent.
    b.gradientsLeft = 0;
    NmVector y(6, 0.0);
    EXPECT_EQ(built.lineSearch(y, d, fx, 1e-10), kNmLineFailed);
    EXPECT_TRUE(y.isEqualTo(0.0));
    b.gradientsLeft = 1;
    // The single gradient left is used up, and the next request comes back empty, so descent
    // cannot go on.
    EXPECT_FALSE(built.minimize(y, fx, 1e-10));
    b.gradientsLeft = -1;

    // Vectors shorter than the dimension are not read past their end.
    NmVector shortX(2, 0.0);
    EXPECT_FALSE(built.minimize(shortX, fx, 1e-10));
    // Two components of six give no point to evaluate, so fx becomes not a number instead of
    // keeping its earlier value.
    EXPECT_TRUE(std::isnan(fx));
}

}  // namespace
