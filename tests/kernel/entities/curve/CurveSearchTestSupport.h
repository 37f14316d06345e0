#pragma once

// Brute-force references for the curve base's searches: fine samples of the
// test curves, against which a search result may be no farther.
#include <cmath>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace kvtest {

// The vector seen along a unit direction (none: the vector itself).
inline KvGeVector3d seenAlong(const KvGeVector3d& v, const KvGeVector3d* unit) {
    return unit ? v - unit->dotProduct(v) * *unit : v;
}

// The least distance from the point to n + 1 even samples of [lo, hi].
inline double sampledDistance(const KvGeImpCurve3d& curve, const KvGePoint3d& p, double lo,
                              double hi, int n, const KvGeVector3d* unit = nullptr) {
    double best = INFINITY;
    for (int i = 0; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        best = std::fmin(best, seenAlong(curve.evalPoint(t) - p, unit).length());
    }
    return best;
}

inline double sampledDistance(const KvGeImpCurve3d& curve, const KvGePoint3d& p, int n,
                              const KvGeVector3d* unit = nullptr) {
    KvGeImpInterval range;
    curve.getInterval(range);
    return sampledDistance(curve, p, range.lowerBound(), range.upperBound(), n, unit);
}

// The least distance between the curves over an n x n grid of their
// intervals, each row refined about its own nearest sample.
inline double sampledPairDistance(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b, int n,
                                  const KvGeVector3d* unit = nullptr) {
    KvGeImpInterval ra, rb;
    a.getInterval(ra);
    b.getInterval(rb);
    double best = INFINITY;
    for (int i = 0; i <= n; ++i) {
        const double t = ra.lowerBound() + (ra.upperBound() - ra.lowerBound()) * i / n;
        best = std::fmin(best, sampledDistance(b, a.evalPoint(t), rb.lowerBound(),
                                               rb.upperBound(), n, unit));
    }
    return best;
}

inline KvGeVector3d tangentAt(const KvGeImpCurve3d& curve, double t) {
    KvGeVector3dArray d;
    curve.evaluate(t, 1, d);
    return d[0];
}

}  // namespace kvtest
