#include "kernel/foundation/NmFunc.h"

#include <algorithm>
#include <cmath>

namespace {

// The bracket shrinks to at most 0.618034 of its width per step, so any finite
// bracket closes long before this; only non-finite ends can reach it.
constexpr int kBracketStepLimit = 2048;

// Refinement passes of the minimisers.
constexpr int kRefineIterations = 44;

// One thousand machine epsilons: the absolute width at which a bracket is closed.
constexpr double kBracketWidth = 2.220446049250313e-13;

// Where the minimisers start inside [a, b] without a guess: 0.381966 of the
// width away from the lower end, or the middle when the ends tie within tol.
double interiorStart(double a, double fa, double b, double fb, double tol) noexcept {
    if (fa < fb - tol) return 0.381966 * b + 0.618034 * a;
    if (fa > fb + tol) return 0.381966 * a + 0.618034 * b;
    return (a + b) / 2.0;
}

// The lower end of the bracket, a on a tie.
void takeLowerEnd(double a, double fa, double b, double fb, double& m, double& fm) noexcept {
    if (fa <= fb) {
        m = a;
        fm = fa;
    } else {
        m = b;
        fm = fb;
    }
}

}  // namespace

NmFunc::NmFunc(void* data, Callback f, double lo, double hi) noexcept
    : mLo(hi < lo ? hi : lo), mHi(hi < lo ? lo : hi), mData(data), mF(f) {}

NmFunc::~NmFunc() = default;

bool NmFunc::findRoot(double& x, double a, double b, double tol) const {
    const double fa = evaluate(a);
    const double fb = evaluate(b);
    // A not-a-number end brackets nothing either.
    if (!(fa * fb <= 0.0)) return false;
    // An end where f vanishes is the root; the search below would drift away from it.
    if (fa == 0.0) {
        x = a;
        return true;
    }
    if (fb == 0.0) {
        x = b;
        return true;
    }

    // Offsets from a keep the bracket ends exact while it shrinks.
    double l = 0.0;
    double fl = fa;
    double r = b - a;
    double fr = fb;
    double previous = -(b - a);
    double t = previous;
    for (int step = 0;; ++step) {
        if (step == kBracketStepLimit) return false;
        // Trial 0.381966 of the width away from the end where |f| is smaller.
        if (std::fabs(fr) > std::fabs(fl))
            t = 0.381966 * r + 0.618034 * l;
        else
            t = 0.381966 * l + 0.618034 * r;
        const double ft = evaluate(a + t);
        if (ft * fl < 0.0) {
            r = t;
            fr = ft;
        } else {
            l = t;
            fl = ft;
        }
        if (t == previous) break;
        previous = t;
        if (std::fabs(fl) <= tol || std::fabs(fr) <= tol || r - l <= kBracketWidth) break;
    }
    x = a + t;
    return true;
}

bool NmFunc::findRootInRange(double& x, double tol) const { return findRoot(x, mLo, mHi, tol); }

bool NmFunc::findMinimum(double& a, double& m, double& b, double& fm, double tol) const {
    const double fa = evaluate(a);
    const double fb = evaluate(b);
    if (!(m > a && m < b)) m = interiorStart(a, fa, b, fb, tol);
    fm = evaluate(m);
    if (fm < fa - tol && fm < fb - tol) return refineMinimum(a, m, b, fm, tol);
    takeLowerEnd(a, fa, b, fb, m, fm);
    return true;
}

bool NmFunc::refineMinimum(double& a, double& m, double& b, double& fm, double tol) const {
    double fa = evaluate(a);
    double fb = evaluate(b);
    if (!(m > a && m < b)) m = (a + b) / 2.0;
    fm = evaluate(m);
    if (fm >= fa || fm >= fb) {
        takeLowerEnd(a, fa, b, fb, m, fm);
        return true;
    }
    for (int iteration = 0; iteration < kRefineIterations; ++iteration) {
        const double p = (fm - fa) * (b - a);
        const double q = (fb - fa) * (m - a);
        // Positive while fm lies strictly below both ends; once the bracket has
        // collapsed onto m in double precision there is no parabola left to fit.
        if (!(q - p > 0.0)) return fb - fm < tol && fa - fm < tol;
        double u = a - 0.5 * (p * (b - a) - q * (m - a)) / (q - p);
        const double lower = (a + m) / 2.0;
        const double upper = (m + b) / 2.0;
        if (u < lower)
            u = lower;
        else
            u = std::min(u, upper);
        // A vertex exactly on m teaches nothing and would fold the bracket onto
        // m: probe the middle of the wider side instead.
        if (u == m) u = (m - a > b - m) ? lower : upper;
        double fu = evaluate(u);
        if (fu >= fm) {
            if (u < m) {
                a = u;
                fa = fu;
            } else {
                b = u;
                fb = fu;
            }
            u = (u + m) / 2.0;
            fu = evaluate(u);
            if (fu >= fm) {
                // Only an end moved, but that may already close the bracket.
                if (fb - fm < tol && fa - fm < tol) return true;
                continue;
            }
        }
        if (u < m) {
            b = m;
            fb = fm;
        } else {
            a = m;
            fa = fm;
        }
        m = u;
        fm = fu;
        if (fb - fm < tol && fa - fm < tol) return true;
    }
    return false;
}

bool NmFunc::findMinimumInRange(double& m, double& fm, double tol) const {
    double a = mLo;
    double b = mHi;
    return findMinimum(a, m, b, fm, tol);
}

NmFuncC1::~NmFuncC1() = default;

bool NmFuncC1::findRoot(double& x, double a, double b, double tol) const {
    x = a;
    bool converged = false;
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        const double fx = evaluate(x);
        if (std::fabs(fx) < tol) {
            converged = true;
            break;
        }
        const double dx = evaluateDerivative(x);
        if (0.3 * std::fabs(fx) > std::fabs(dx) * (b - a)) break;  // step would be too long
        x = x - fx / dx;
        if (!(x >= a - tol && x <= b + tol)) break;  // left the bracket (or lost the number)
    }
    if (!converged) return NmFunc::findRoot(x, a, b, tol);

    // Widen around the converged point until f changes sign, within the stored
    // interval: a zero that f only touches is not reported as a root.
    const double p = x;
    double left = p - tol;
    double right = p + tol;
    double h = tol;
    while (left > mLo || right < mHi) {
        const double fLeft = evaluate(left);
        const double fRight = evaluate(right);
        if (fLeft * fRight <= 0.0) break;
        h = 2.0 * h;
        left = std::max(mLo, p - h);
        right = std::min(mHi, p + h);
    }
    return NmFunc::findRoot(x, left, right, tol);
}

bool NmFuncC1::findRootInRange(double& x, double tol) const {
    return NmFunc::findRootInRange(x, tol);
}

bool NmFuncC1::findMinimum(double& a, double& m, double& b, double& fm, double tol) const {
    const double fa = evaluate(a);
    const double fb = evaluate(b);
    if (!(m > a && m < b)) m = interiorStart(a, fa, b, fb, tol);
    fm = evaluate(m);
    if (fm < fa - tol && fm < fb - tol) return refineMinimum(a, m, b, fm, tol);
    if (fm > fa - tol && fm > fb - tol) {
        takeLowerEnd(a, fa, b, fb, m, fm);
        return true;
    }

    // m is clearly below one end only: the derivative signs say where to look.
    auto flushed = [tol](double d) { return std::fabs(d) < tol ? 0.0 : d; };
    const double da = flushed(evaluateDerivative(a));
    const double db = flushed(evaluateDerivative(b));
    const double dm = flushed(evaluateDerivative(m));
    const double a0 = a;
    const double b0 = b;
    if (fm + tol > fa && fb + tol > fm) {
        if (dm >= 0.0 && da >= 0.0) {
            m = a;
            fm = fa;
            return true;
        }
        if (dm >= 0.0) {
            b = m;
            return refineMinimum(a, m, b, fm, tol);
        }
        if (!refineMinimum(a, m, b, fm, tol)) return false;
        if (fm > fa) {
            m = a0;
            fm = fa;
        }
        return true;
    }
    if (dm <= 0.0 && db <= 0.0) {
        m = b;
        fm = fb;
        return true;
    }
    if (dm <= 0.0) {
        a = m;
        return refineMinimum(a, m, b, fm, tol);
    }
    if (!refineMinimum(a, m, b, fm, tol)) return false;
    if (fm > fb) {
        m = b0;
        fm = fb;
    }
    return true;
}

bool NmFuncC1::refineMinimum(double& a, double& m, double& b, double& fm, double tol) const {
    double da = evaluateDerivative(a);
    double db = evaluateDerivative(b);
    const double dtol = tol * std::max(-da, db);
    for (int iteration = 0; iteration < kRefineIterations; ++iteration) {
        // Lean away from the steeper end: the derivative's zero lies nearer the flatter one.
        if (db - tol > -da)
            m = 0.381966 * b + 0.618034 * a;
        else if (-da > db + tol)
            m = 0.381966 * a + 0.618034 * b;
        else
            m = (a + b) / 2.0;
        const double dm = evaluateDerivative(m);
        if (std::fabs(dm) < dtol || b - a < tol) break;
        if (dm * da > 0.0) {
            a = m;
            da = dm;
        } else {
            b = m;
            db = dm;
        }
    }
    fm = evaluate(m);
    return true;
}

bool NmFuncC1::findMinimumInRange(double& m, double& fm, double tol) const {
    return NmFunc::findMinimumInRange(m, fm, tol);
}

bool NmFuncC1::newtonRoot(double& x, double a, double b, double tol) const {
    for (int iteration = 0; iteration < kNmMaxIterations; ++iteration) {
        const double fx = evaluate(x);
        if (std::fabs(fx) < tol) return true;
        const double dx = evaluateDerivative(x);
        if (std::fabs(dx) * (b - a) < tol) return false;
        const double s = -fx / dx;
        if ((x == a && s < 0.0) || (x == b && s > 0.0)) return false;  // pushing against an end
        x = x + s;
        if (!(x > a))
            x = a;
        else if (x > b)
            x = b;
    }
    return false;
}
