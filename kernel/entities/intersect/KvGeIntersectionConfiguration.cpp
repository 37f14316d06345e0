#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"

#include <cmath>

#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace KvGeIntersectionCode {

int configurationCode(const KvGeVector3d& subjectFirst, const KvGeVector3d& subjectSecond,
                      const KvGeVector3d& otherFirst, const KvGeVector3d& otherSecond,
                      const KvGeVector3d& normal, const KvGeTol& tol) {
    // Where a curve stops, its second derivative gives the direction it
    // leaves in; a tangency seen that way has no curvature to compare.
    bool fromSecond = false;
    KvGeVector3d tS = subjectFirst;
    if (tS.isZeroLength(kvGeGlobalTol)) {
        tS = subjectSecond;
        fromSecond = true;
        if (tS.isZeroLength(kvGeGlobalTol)) return kUndetermined;
    }
    KvGeVector3d tO = otherFirst;
    if (tO.isZeroLength(kvGeGlobalTol)) {
        tO = otherSecond;
        fromSecond = true;
        if (tO.isZeroLength(kvGeGlobalTol)) return kUndetermined;
    }
    const KvGeVector3d left = normal.normal(kvGeGlobalTol).crossProduct(tS / tS.length());
    const double kS = subjectSecond.dotProduct(left) / tS.squaredLength();
    const double kO = otherSecond.dotProduct(left) / tO.squaredLength();
    if (!tS.isParallelTo(tO, tol)) {
        // Curves that cross at so small an angle against their difference of
        // curvature cross again close by, and stay within the point
        // tolerance of each other in between: that is one touch, as the
        // closed forms merge it, and a touch found a little off its exact
        // point must not read as a crossing.
        const double sine = tS.crossProduct(tO).length() / (tS.length() * tO.length());
        if (fromSecond || !(sine * sine <= 2.0 * tol.pointTolerance() * std::fabs(kS - kO)))
            return tS.crossProduct(tO).dotProduct(normal) > 0.0 ? kCrossingFromLeft
                                                                : kCrossingFromRight;
    }
    if (fromSecond) return kUndetermined;
    if (kS - kO > 1e-10) return kTangentBendsMore;
    if (kO - kS > 1e-10) return kTangentBendsLess;
    return kUndetermined;
}

void configurationCodes(const KvGeVector3d& first1, const KvGeVector3d& second1,
                        const KvGeVector3d& first2, const KvGeVector3d& second2,
                        const KvGeVector3d& normal, const KvGeTol& tol, int& code1, int& code2) {
    code1 = configurationCode(first2, second2, first1, second1, normal, tol);
    code2 = configurationCode(first1, second1, first2, second2, normal, tol);
}

}  // namespace KvGeIntersectionCode
