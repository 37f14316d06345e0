/*
 * Shifts a candidate parameter by whole periods into the curve's interval, then lets the curve
 * decide whether it belongs.
 */
#include "kernel/entities/curve/KvGeCurveContact.h"

#include <cmath>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"

bool kvGeContactOnCurve(const KvGeImpCurve3d& curve, double& t, const KvGeTol& tol) {
    if (!std::isfinite(t)) return false;
    KvGeImpInterval range;
    curve.getInterval(range);
    double period = 0.0;
    if (curve.isKindOf(KvGeEntityType::kEllipArc3d, false)) {
        // An open arc is not periodic, yet its ellipse is.
        wrapAngleIntoRange(range.lowerBound(), range.upperBound(), t, 0.0);
    } else if (curve.isPeriodic(period) && period > 0.0 && range.isBoundedBelow()) {
        // With lower bound 1 and period 4, t = 10 gives floor(9 / 4) = 2 and becomes 2; t = -2
        // gives floor(-3 / 4) = -1 and also becomes 2.
        t -= std::floor((t - range.lowerBound()) / period) * period;
    }
    // t keeps its shifted value even when the answer is false.
    return curve.isOnParam(t, tol);
}
