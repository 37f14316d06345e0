// Relaxation of fit data: it fits NURBS curves, so it lives apart from the
// rest of the fit data, whose header may not reach the NURBS folder.
#include <algorithm>

#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"

void KvGeImpFitData3d::relax() {
    if (!canRelax()) return;
    double reach = mFitTolerance.pointTolerance();
    // What remains for the interpolation is to pass through the moved points.
    mFitTolerance = KvGeTol(0.0, 0.0);
    const int n = mControlPoints.length();
    if (n >= 2 && isClosed(kvGeGlobalTol)) {
        // A closed set of points must not collapse onto its ends.
        double farthest = 0.0;
        for (int i = 1; i < n; ++i)
            farthest = std::max(farthest, mControlPoints[0].distanceTo(mControlPoints[i]));
        reach = std::min(reach, 0.9 * farthest);
    }
    KvGeVector3d startTangent;
    KvGeVector3d endTangent;
    const bool hasStart = this->startTangent(startTangent);
    const bool hasEnd = this->endTangent(endTangent);
    if (!hasStart || !hasEnd) {
        const KvGeImpNurbCurve3d guide(mControlPoints, startTangent, endTangent, hasStart, hasEnd,
                                       mFitTolerance);
        KvGeVector3d derivative[1];
        guide.evalDerivs(guide.startParam() + 1e-10, 1, derivative, nullptr);
        setStartTangent(derivative[0]);
        guide.evalDerivs(guide.endParam() - 1e-10, 1, derivative, nullptr);
        setEndTangent(derivative[0]);
        this->startTangent(startTangent);
        this->endTangent(endTangent);
    }
    const double t0 = mKnots.startParam();
    const double t1 = mKnots.endParam();
    const double e = (t1 - t0) / 3.0;
    const KvGePoint3d s = mControlPoints[0];
    const KvGePoint3d f = mControlPoints[n - 1];
    KvGePoint3dArray hull;
    hull.append(s);
    hull.append(s + e * startTangent);
    hull.append(f - e * endTangent);
    hull.append(f);
    KvGeImpNurbCurve3d bezier(hull);
    bezier.setEvaluationMode(1);
    const double b0 = bezier.startParam();
    const double b1 = bezier.endParam();
    for (int i = 1; i + 1 < n && i < mKnots.length(); ++i) {
        const double u = b0 + (mKnots[i] - t0) / (t1 - t0) * (b1 - b0);
        const KvGePoint3d target = bezier.evalPoint(u);
        const double m = mControlPoints[i].distanceTo(target);
        if (m <= reach)
            mControlPoints[i] = target;
        else
            mControlPoints[i] += (reach / m) * (target - mControlPoints[i]);
    }
    rebuildKnots(true);
}
