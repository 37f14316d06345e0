// Where an offset runs backwards. With s = |C'| on the innermost base,
//   F(u) = s^3 + d ((N x C'') . C')
// is s^2 times the offset's speed along the base's tangent: F < 0 where the
// offset has turned over between two cusps, which sit at its sign changes.

#include <algorithm>
#include <cmath>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmVector.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52
constexpr int kRootSearchDepth = 22;
// Roots closer than this are one root; ends closer than this are the ends.
constexpr double kRootMerge = 1e-6;

struct OffsetCuspContext {
    KvGeVector3d normal;
    double distance = 0.0;
    KvGeImpPointOnCurve3d onBase;
};

void moveTo(KvGeImpPointOnCurve3d& onCurve, double u) {
    if (onCurve.parameter() != u) onCurve.setParameter(u);
}

double cuspFunction(void* data, double u) {
    auto* context = static_cast<OffsetCuspContext*>(data);
    moveTo(context->onBase, u);
    const KvGeVector3d c1 = context->onBase.derivative(1);
    const KvGeVector3d c2 = context->onBase.derivative(2);
    const double s = c1.length();
    return s * s * s + context->distance * context->normal.crossProduct(c2).dotProduct(c1);
}

double cuspDerivative(void* data, double u) {
    auto* context = static_cast<OffsetCuspContext*>(data);
    moveTo(context->onBase, u);
    const KvGeVector3d c1 = context->onBase.derivative(1);
    const KvGeVector3d c2 = context->onBase.derivative(2);
    const KvGeVector3d c3 = context->onBase.derivative(3);
    return 3.0 * c1.length() * c1.dotProduct(c2) +
           context->distance * context->normal.crossProduct(c3).dotProduct(c1);
}

void sortAscending(KvGeDoubleArray& values) {
    std::sort(values.asArrayPtr(), values.asArrayPtr() + values.length());
}

// Roots of a spline base span by span between distinct knots, each span in
// four, so that no root hides behind a knot.
void splineRoots(const NmFuncC1& f, const KvGeImpSplineEnt3d& spline, double lo, double hi,
                 double ftol, KvGeDoubleArray& roots) {
    KvGeDoubleArray cuts;
    cuts.append(lo);
    const KvGeKnotVector& knots = spline.knots();
    for (int i = 0; i < knots.length(); ++i)
        if (knots[i] > cuts.last() && knots[i] < hi) cuts.append(knots[i]);
    cuts.append(hi);
    NmVector work(10);
    int count = 0;
    bool leftDone = false;
    for (int i = 0; i + 1 < cuts.length(); ++i) {
        const double step = (cuts[i + 1] - cuts[i]) / 4.0;
        for (int j = 0; j < 4; ++j) {
            const double a = cuts[i] + j * step;
            const double b = j == 3 ? cuts[i + 1] : a + step;
            bool rightDone = false;
            f.collectRoots(a, b, work, count, leftDone, rightDone, ftol, kRootSearchDepth);
            leftDone = rightDone;
        }
    }
    for (int i = 0; i < count; ++i) roots.append(work[i]);
    sortAscending(roots);
}

}  // namespace

void KvGeImpOffsetCurve3d::validIntervals(KvGeDoubleArray& starts, KvGeDoubleArray& ends,
                                          int maxRoots) const {
    starts.setLogicalLength(0);
    ends.setLogicalLength(0);
    const Chain chain = resolveChain();
    if (!chain.base || !mInterval.isBounded()) return;
    double lo = baseParam(mInterval.lowerBound());
    double hi = baseParam(mInterval.upperBound());
    if (hi < lo) std::swap(lo, hi);
    if (!(hi > lo)) return;

    OffsetCuspContext context;
    context.normal = chain.normal;
    context.distance = chain.distance;
    context.onBase.setCurve(chain.base);
    const NmFuncC1 f(&context, cuspFunction, cuspDerivative, lo, hi);

    double largest = 0.0;
    for (int k = 0; k <= 5; ++k)
        largest = std::max(largest, std::fabs(f.evaluate(k == 5 ? hi : lo + k * (hi - lo) / 5.0)));
    const double scale = 1000.0 * largest;
    const double ftol = scale * kEpsilon;

    KvGeDoubleArray roots;
    if (chain.base->isKindOf(KvGeEntityType::kNurbCurve3d, false)) {
        splineRoots(f, *static_cast<const KvGeImpSplineEnt3d*>(chain.base), lo, hi, ftol, roots);
    } else {
        NmVector found;
        f.findAllRoots(maxRoots, found, scale);
        for (int i = 0; i < found.size(); ++i) roots.append(found[i]);
    }

    for (int i = roots.length() - 1; i > 0; --i)
        if (roots[i] - roots[i - 1] < kRootMerge) roots.removeAt(i);
    double period = 0.0;
    if (roots.length() >= 2 && roots.first() - lo < kRootMerge && hi - roots.last() < kRootMerge &&
        chain.base->isPeriodic(period) && std::fabs(period - (hi - lo)) < kRootMerge) {
        // A periodic base meets itself there: no sign changes at its seam.
        roots.removeAt(roots.length() - 1);
        roots.removeAt(0);
    }

    // Only roots where F changes sign bound anything.
    for (int i = 0; i < roots.length();) {
        const double before = i == 0 ? lo : roots[i - 1];
        const double after = i + 1 == roots.length() ? hi : roots[i + 1];
        const double left = f.evaluate((before + roots[i]) / 2.0);
        const double right = f.evaluate((roots[i] + after) / 2.0);
        if (left * right >= 0.0) {
            roots.removeAt(i);
            if (i > 0) --i;
        } else {
            ++i;
        }
    }

    KvGeDoubleArray bounds;
    if (f.evaluate(lo) < -ftol) bounds.append(lo);
    bounds.append(roots);
    if (f.evaluate(hi) < -ftol) bounds.append(hi);
    // An inverted range that is still open at the end runs to it.
    if (bounds.length() % 2 != 0) bounds.append(hi);

    const int pairs = bounds.length() / 2;
    for (int k = 0; k < pairs; ++k) {
        // Back in this curve's parameter, still ascending.
        const int i = chain.forward ? k : pairs - 1 - k;
        double a = baseParam(bounds[2 * i]);
        double b = baseParam(bounds[2 * i + 1]);
        if (b < a) std::swap(a, b);
        starts.append(a);
        ends.append(b);
    }
}
