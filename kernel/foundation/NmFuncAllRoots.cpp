/*
 * Finds the roots of a differentiable function over its range by walking equal pieces and
 * splitting them recursively, guided by values and slopes at the piece ends. Roots go unsorted
 * into one work vector with a shared count, then are sorted and copied to the caller at the end.
 * The flag of a point shared by two pieces passes from one to the next, so a root there is stored
 * once. A count of -1 blocks further storing and leads to an empty result.
 */
#include <cmath>
#include <utility>

#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmVector.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// A split costs one level. After 21 golden-section splits the widest piece is 0.618^21, about
// 4e-5, of the one it came from; level 1 then looks for a touching zero instead.
constexpr int kRootSearchDepth = 22;

// Grows the work vector 10 entries at a time; a vector that cannot grow has
// lost its content, which count -1 records.
void appendRoot(NmVector& work, int& count, double x) {
    if (count < 0) return;
    if (count >= work.size()) {
        work.resize(count + 10);
        if (work.size() != count + 10) {
            count = -1;
            return;
        }
    }
    work[count] = x;
    ++count;
}

}  // namespace

void NmFuncC1::findAllRoots(int n, NmVector& roots, double tol) const {
    if (n < 1) n = 1;
    NmVector work(n);
    int count = 0;
    bool leftDone = false;
    bool rightDone = false;
    // tol counts units of machine epsilon: 100 gives a threshold near 2.2e-14 on |f|.
    const double ftol = tol * kEpsilon;
    const double step = (mHi - mLo) / n;
    double x0 = mLo;
    // The half step of slack below admits the last piece despite rounding: on [0, 1] with n = 4,
    // x1 reaches 1.0 under a limit of 1.125, and 1.25 ends the loop.
    double x1 = mLo + step;
    // The count bound only matters where adding the step no longer moves x1.
    for (int i = 0; i <= n && x1 < mHi + step / 2.0; ++i) {
        collectRoots(x0, x1, work, count, leftDone, rightDone, ftol, kRootSearchDepth);
        leftDone = rightDone;
        rightDone = false;
        x0 = x1;
        x1 = x1 + step;
    }
    if (count < 0) {
        roots.setSize(0);
        return;
    }
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (work[i] > work[j]) std::swap(work[i], work[j]);
    roots.setSize(count);
    if (roots.size() != count) return;
    for (int i = 0; i < count; ++i) roots[i] = work[i];
}

void NmFuncC1::collectRoots(double a, double b, NmVector& work, int& count, bool& leftDone,
                            bool& rightDone, double ftol, int depth) const {
    if (depth <= 0) return;
    const double w = b - a;
    double fa = evaluate(a);
    double da = evaluateDerivative(a);
    double fb = evaluate(b);
    double db = evaluateDerivative(b);
    // A slope below this moves f by less than ftol across the whole piece, so it counts as zero.
    const double dtol = ftol / w;
    if (std::fabs(fa) < ftol) fa = 0.0;
    if (std::fabs(fb) < ftol) fb = 0.0;
    if (std::fabs(da) < dtol) da = 0.0;
    if (std::fabs(db) < dtol) db = 0.0;

    if (!leftDone && fa == 0.0) {
        leftDone = true;
        appendRoot(work, count, a);
    }
    if (!rightDone && fb == 0.0) {
        rightDone = true;
        appendRoot(work, count, b);
    }
    if (leftDone && rightDone) return;
    if (da == 0.0 && db == 0.0) return;

    auto solve = [&](double lo, double hi, double start) {
        double x = start;
        if (!newtonRoot(x, lo, hi, ftol)) {
            x = start;
            NmFunc::findRoot(x, lo, hi, ftol);
        }
        appendRoot(work, count, x);
    };

    const double m = (a + b) / 2.0;
    const double fm = evaluate(m);
    bool midDone = false;
    if (std::fabs(fm) < ftol) {
        appendRoot(work, count, m);
        // midDone is the right flag of one half and the left flag of the other, so neither stores
        // m again.
        midDone = true;
        collectRoots(a, m, work, count, leftDone, midDone, ftol, depth - 1);
        collectRoots(m, b, work, count, midDone, rightDone, ftol, depth - 1);
        return;
    }
    // With value and slope both zero at a, that end has no sign to compare, so the midpoint stands
    // in for it.
    if (fa == 0.0 && da == 0.0) {
        if (fm * fb < 0.0) solve(m, b, (m + b) / 2.0);
        return;
    }
    if (fb == 0.0 && db == 0.0) {
        if (fm * fa < 0.0) solve(a, m, (a + m) / 2.0);
        return;
    }
    const double p = fa * fb;
    if (p < 0.0) {
        solve(a, b, m);
        return;
    }
    if (p == 0.0 && da * db >= 0.0) return;

    // Neither f nor its tangents at the ends change sign: no root here.
    const double ea = fa + da * w;
    // Both tangents are carried to the opposite end. For x^2 + 2 on [0, 1], ea = 2 and eb = 1
    // agree in sign with f, so the piece is dropped.
    const double eb = fb - db * w;
    if ((fa > 0.0 && ea > 0.0 && fb > 0.0 && eb > 0.0) ||
        (fa < 0.0 && ea < 0.0 && fb < 0.0 && eb < 0.0))
        return;

    if (depth == 1) {
        // The last level: a zero that f only touches sits where its
        // derivative changes sign. Find that point to full precision and
        // keep it when f vanishes there by the same test as everywhere.
        if (p > 0.0 && da * db < 0.0) {
            double l = a;
            double r = b;
            double dl = da;
            for (;;) {
                const double mid = (l + r) / 2.0;
                if (!(mid > l && mid < r)) break;
                const double dm = evaluateDerivative(mid);
                if (dm == 0.0) {
                    l = mid;
                    r = mid;
                    break;
                }
                if ((dm < 0.0) == (dl < 0.0)) {
                    l = mid;
                    dl = dm;
                } else {
                    r = mid;
                }
            }
            const double fl = evaluate(l);
            const double fr = evaluate(r);
            const double t = std::fabs(fl) <= std::fabs(fr) ? l : r;
            if (std::fabs(t == l ? fl : fr) < ftol) appendRoot(work, count, t);
        }
        return;
    }
    // The split lies nearer the end with the smaller |f|: on [0, 1] with |fa| = 0.1 and |fb| =
    // 0.4, s = 0.381966.
    const double s =
        std::fabs(fb) >= std::fabs(fa) ? 0.381966 * b + 0.618034 * a : 0.381966 * a + 0.618034 * b;
    collectRoots(a, s, work, count, leftDone, midDone, ftol, depth - 1);
    collectRoots(s, b, work, count, midDone, rightDone, ftol, depth - 1);
}
