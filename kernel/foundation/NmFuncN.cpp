/*
 * Minimises a function of several variables inside a box by reducing it to one-variable problems
 * along lines. A line search clears blocked direction components, finds the largest step the box
 * allows, wraps the line in a record that one-variable solver callbacks read, brackets a lower
 * value by halving the step, and moves x after refinement or by the full step. The
 * conjugate-gradient loop repeats this, building the next direction from the last two gradients.
 * Vectors report a failed allocation through their size, which is why sizes are compared after
 * copies.
 */
#include "kernel/foundation/NmFuncN.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/foundation/NmFunc.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// x + s d in place, over the elements both hold.
void addScaled(NmVector& x, double s, const NmVector& d) {
    const int n = std::min(x.size(), d.size());
    for (int i = 0; i < n; ++i) x[i] = x[i] + s * d[i];
}

// A NaN component does not count as above the limit, and n = 0 gives false, so an empty problem
// ends as negligible.
bool anyAbove(const NmVector& d, int n, double limit) {
    for (int j = 0; j < n; ++j)
        if (std::fabs(d[j]) > limit) return true;
    return false;
}

}  // namespace

// --- Line restrictions ----------------------------------------------------

bool NmFuncNLineFunc::setLine(const NmVector& x, const NmVector& d) noexcept {
    point = x;
    direction = d;
    // trial begins as a full copy because trialPoint rewrites just the elements that point and
    // direction share; anything beyond them keeps the value from x.
    trial = x;
    return point.size() == x.size() && direction.size() == d.size() && trial.size() == x.size();
}

namespace {

// Returns the record's own buffer, so the next evaluation on the same line overwrites the point.
const NmVector& trialPoint(NmFuncNLineFunc& line, double t) {
    const int n = std::min(line.point.size(), line.direction.size());
    for (int i = 0; i < n; ++i) line.trial[i] = line.point[i] + t * line.direction[i];
    return line.trial;
}

}  // namespace

double NmFuncNLineFunc::lineValue(void* record, double t) {
    auto& line = *static_cast<NmFuncNLineFunc*>(record);
    return line.f(line.data, trialPoint(line, t));
}

double NmFuncNC1LineFunc::lineDerivative(void* record, double t) {
    auto& line = *static_cast<NmFuncNC1LineFunc*>(record);
    // By the chain rule the derivative along the line is the gradient times the direction. The NaN
    // for a short gradient cannot stop a solver by itself, so failed carries the news to
    // lineSearch.
    const NmVector g = line.gradient(line.data, trialPoint(line, t));
    if (g.size() < line.dimension) {
        line.failed = true;
        return std::numeric_limits<double>::quiet_NaN();
    }
    return g.dotProduct(line.direction);
}

// --- NmFuncN --------------------------------------------------------------

NmFuncN::~NmFuncN() = default;

bool NmFuncN::usable(const NmVector& x, const NmVector& direction) const noexcept {
    const int n = mDimension;
    return n >= 0 && x.size() >= n && direction.size() >= n && mLower.size() >= n &&
           mUpper.size() >= n;
}

int NmFuncN::lineSearch(NmVector& x, NmVector& d, double& f, double tol) const {
    const int n = mDimension;
    if (!usable(x, d)) {
        f = x.size() >= n ? evaluate(x) : std::numeric_limits<double>::quiet_NaN();
        return kNmLineFailed;
    }
    f = evaluate(x);
    // Caps the step where the box does not: tol = 1e-6 allows t up to 1e6.
    double tmax = 1.0 / tol;
    for (int j = 0; j < n; ++j) {
        if ((x[j] < mLower[j] + tol && d[j] < 0.0) || (x[j] > mUpper[j] - tol && d[j] > 0.0))
            d[j] = 0.0;
        if (std::fabs(d[j]) >= tol) {
            // Solves for the t that reaches each widened bound; a negative t lies behind x and is
            // ignored. With x = 0, d = 2, box [-1, 1] and tol = 0.001, toUpper = 1.01 / 2 = 0.505
            // limits the step and toLower = -0.505 does not.
            const double toLower = (mLower[j] - 10.0 * tol - x[j]) / d[j];
            if (toLower >= 0.0) tmax = std::min(tmax, toLower);
            const double toUpper = (mUpper[j] + 10.0 * tol - x[j]) / d[j];
            if (toUpper >= 0.0) tmax = std::min(tmax, toUpper);
        }
    }
    if (!anyAbove(d, n, 2.0 * tol)) return kNmLineNegligible;

    NmFuncNLineFunc line;
    line.dimension = n;
    line.data = mData;
    line.f = mF;
    if (!line.setLine(x, d)) return kNmLineFailed;
    const NmFunc phi(&line, &NmFuncNLineFunc::lineValue, 0.0, tmax);
    const double f0 = phi.evaluate(0.0);
    const double fT = phi.evaluate(tmax);
    f = fT;
    double m = tmax;
    // Halving seeks a point below f0 between 0 and tmax, which brackets a minimum. For (t - 1)^2
    // with tmax = 8, m goes 4, 2, 1 and stops at value 0 < 1.
    if (fT >= f0) {
        while (m > tol) {
            m = m / 2.0;
            f = phi.evaluate(m);
            if (f < f0) break;
        }
    }
    if (m < 2.0 * tol) return kNmLineNoStep;
    if (fT >= f0) {
        double a = 0.0;
        double b = tmax;
        if (!phi.refineMinimum(a, m, b, f, tol)) return kNmLineNotConverged;
        addScaled(x, m, d);
        return kNmLineMoved;
    }
    addScaled(x, tmax, d);
    f = fT;
    return kNmLineAtBound;
}

// --- NmFuncNC1 ------------------------------------------------------------

NmFuncNC1::~NmFuncNC1() = default;

// Needs n elements in x and in both bounds; the callers check this first.
void NmFuncNC1::clampIntoBox(NmVector& x) const noexcept {
    for (int j = 0; j < mDimension; ++j) {
        if (x[j] < mLower[j])
            x[j] = mLower[j];
        else if (x[j] > mUpper[j])
            x[j] = mUpper[j];
    }
}

int NmFuncNC1::lineSearch(NmVector& x, NmVector& d, double& f, double tol) const {
    const int n = mDimension;
    if (!usable(x, d)) {
        f = x.size() >= n ? evaluate(x) : std::numeric_limits<double>::quiet_NaN();
        return kNmLineFailed;
    }
    f = evaluate(x);
    clampIntoBox(x);
    double tmax = 1.0 / tol;
    for (int j = 0; j < n; ++j) {
        if (d[j] == 0.0) continue;
        // Room is the distance to the bound that d points at. With x = 0.25, lower bound 0 and d =
        // -0.5, the step is limited to 0.25 / 0.5 = 0.5.
        const double room = d[j] < 0.0 ? x[j] - mLower[j] : mUpper[j] - x[j];
        if (room < tol)
            d[j] = 0.0;
        else
            tmax = std::min(tmax, room / std::fabs(d[j]));
    }
    if (!anyAbove(d, n, 2.0 * tol)) return kNmLineNegligible;

    NmFuncNC1LineFunc line;
    line.dimension = n;
    line.data = mData;
    line.f = mF;
    line.gradient = mGradient;
    if (!line.setLine(x, d)) return kNmLineFailed;
    const NmFuncC1 phi(&line, &NmFuncNLineFunc::lineValue, &NmFuncNC1LineFunc::lineDerivative, 0.0,
                       tmax);
    const double f0 = phi.evaluate(0.0);
    const double slope = phi.evaluateDerivative(0.0);
    // Must come before the slope test: a NaN slope is not >= 0 and would pass as descent.
    if (line.failed) return kNmLineFailed;
    if (slope >= 0.0) {
        f = f0;
        return kNmLineNoStep;
    }
    double m = tmax;
    double fm = phi.evaluate(tmax);
    f = fm;
    double p = tmax;
    double fp = fm;
    while (fm > f0) {
        // Stop when the step is gone or the rise is lost in rounding.
        if (m < kEpsilon || fm - f0 < 100.0 * kEpsilon * (std::fabs(fm) + std::fabs(f0))) {
            f = f0;
            return kNmLineNoStep;
        }
        // p keeps the last point that was too high, giving a tighter bracket than tmax: for (t -
        // 1)^2 from tmax = 8 the loop ends with m = 2 and p = 4.
        p = m;
        fp = fm;
        m = m / 2.0;
        fm = phi.evaluate(m);
        f = fm;
    }
    if (fp >= f0) {
        double a = 0.0;
        double b = p;
        if (!phi.refineMinimum(a, m, b, f, tol)) return kNmLineNotConverged;
        if (line.failed) return kNmLineFailed;
        addScaled(x, m, d);
        // Rounding in x + m d can land just outside a bound.
        clampIntoBox(x);
        return kNmLineMoved;
    }
    addScaled(x, tmax, d);
    clampIntoBox(x);
    f = fp;
    return kNmLineAtBound;
}

bool NmFuncNC1::minimize(NmVector& x, double& f, double tol) const {
    const int n = mDimension;
    if (n < 0 || x.size() < n || mLower.size() < n || mUpper.size() < n) {
        f = x.size() >= n ? evaluate(x) : std::numeric_limits<double>::quiet_NaN();
        return false;
    }
    clampIntoBox(x);
    double fOld = evaluate(x);
    f = fOld;
    NmVector g = evaluateGradient(x);
    NmVector h(g);
    NmVector direction(g);
    NmVector xPrev(x);
    if (g.size() < n || h.size() != g.size() || direction.size() != g.size() ||
        xPrev.size() != x.size())
        return false;
    h.negate();
    // h keeps the unblocked search direction; direction is the copy in which lineSearch zeroes
    // components, so it is refreshed from h before the next search.
    direction = h;
    auto restartSteepest = [&] {
        g = evaluateGradient(x);
        if (g.size() < n) return false;
        h = g;
        h.negate();
        direction = h;
        return h.size() == g.size() && direction.size() == g.size();
    };

    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        xPrev = x;
        const int status = lineSearch(x, direction, f, tol);
        if (status == kNmLineFailed || xPrev.size() != x.size()) return false;
        bool settled = true;
        // A search that changes neither x nor f gives 0 >= 0 and settles here. A component that
        // stayed put settles only if f did not change at all.
        for (int i = 0; i < n && settled; ++i)
            settled = tol * std::fabs(x[i] - xPrev[i]) >= 2.0 * std::fabs(f - fOld);
        if (settled) return true;

        // Conjugacy relies on having reached a minimum along the line. A step cut off by the box
        // has not, so the directions start afresh from steepest descent.
        if (status == kNmLineAtBound) {
            fOld = evaluate(x);
            if (!restartSteepest()) return false;
            continue;
        }
        if (status == kNmLineNegligible) return true;

        fOld = evaluate(x);
        const NmVector gNew = evaluateGradient(x);
        if (gNew.size() < n) return false;
        const double gg = g.dotProduct(g);
        if (gg == 0.0) return true;
        double change = 0.0;
        // Needs the old and the new gradient together, so g is overwritten afterwards. With g =
        // (2, 0), gNew = (0, 1) and h = (-2, 0), change = 1, gamma = 1/4 and h becomes (-0.5, -1).
        for (int i = 0; i < g.size(); ++i) change += (gNew[i] - g[i]) * gNew[i];
        const double gamma = change / gg;
        for (int i = 0; i < g.size(); ++i) {
            g[i] = gNew[i];
            h[i] = -gNew[i] + gamma * h[i];
        }
        direction = h;
        if (direction.size() != h.size()) return false;
    }
    return false;
}
