/*
 * Supplies the squared distance between two curve points, and its gradient, as callbacks that
 * receive the pair as untyped data. Each call moves both points of the pair to the parameters in
 * x, which needs two entries.
 */
#include "kernel/entities/points/KvGePointOnCurvePair.h"

#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

double KvGePointOnCurvePair::squaredDistanceFunction(void* data, const NmVector& x) {
    auto& pair = *static_cast<KvGePointOnCurvePair*>(data);
    const KvGePoint3d p = pair.first.pointAtParameter(x[0]);
    const KvGePoint3d q = pair.second.pointAtParameter(x[1]);
    return (p - q).squaredLength();
}

NmVector KvGePointOnCurvePair::squaredDistanceGradient(void* data, const NmVector& x) {
    auto& pair = *static_cast<KvGePointOnCurvePair*>(data);
    const KvGePoint3d p = pair.first.pointAtParameter(x[0]);
    // derivative(1) takes no parameter, so it must follow the move to x[0].
    const KvGeVector3d dp = pair.first.derivative(1);
    const KvGePoint3d q = pair.second.pointAtParameter(x[1]);
    const KvGeVector3d dq = pair.second.derivative(1);
    const KvGeVector3d gap = p - q;
    NmVector g(2);
    // A vector that did not get its two entries is returned unfilled.
    if (g.size() == 2) {
        g[0] = 2.0 * gap.dotProduct(dp);
        // Negative because q is subtracted in gap: with gap (2, 0, 0) and dq (1, 0, 0) the entry
        // is -4.
        g[1] = -2.0 * gap.dotProduct(dq);
    }
    return g;
}
