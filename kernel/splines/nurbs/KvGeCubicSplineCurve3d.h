#pragma once

#include "kernel/splines/base/KvGeSplineEnt3d.h"

class KvGeCurve3d;
class KvGeImpNurbCurve3d;
class KvGeKnotVector;
class KvGePoint3dArray;
class KvGeVector3dArray;

// Public handle of a 3-D cubic spline, type 44: a NURBS curve through fit
// points, evaluated from its spans' Taylor forms (mode 1).
class KvGeCubicSplineCurve3d : public KvGeSplineEnt3d {
public:
    KvGeCubicSplineCurve3d() noexcept;
    explicit KvGeCubicSplineCurve3d(const KvGePoint3dArray& fitPoints,
                                    const KvGeTol& fitTolerance = kvGeGlobalTol);
    // Both end derivatives given.
    KvGeCubicSplineCurve3d(const KvGePoint3dArray& fitPoints, const KvGeVector3d& startDeriv,
                           const KvGeVector3d& endDeriv,
                           const KvGeTol& fitTolerance = kvGeGlobalTol);
    // By the curve's kind, else a cubic through samples within epsilon.
    KvGeCubicSplineCurve3d(const KvGeCurve3d& curve, double epsilon);
    // Given parameters and a first derivative at every fit point.
    KvGeCubicSplineCurve3d(const KvGeKnotVector& knots, const KvGePoint3dArray& fitPoints,
                           const KvGeVector3dArray& firstDerivs, bool isPeriodic = false);
    KvGeCubicSplineCurve3d(const KvGeCubicSplineCurve3d& other) noexcept = default;
    ~KvGeCubicSplineCurve3d() override = default;
    KvGeCubicSplineCurve3d& operator=(const KvGeCubicSplineCurve3d& other) noexcept;

    // 0 without fit points.
    int numFitPoints() const;
    // The point whatever the answer: the origin where there is none.
    KvGePoint3d fitPointAt(int index) const;
    KvGeCubicSplineCurve3d& setFitPointAt(int index, const KvGePoint3d& point);
    KvGeVector3d firstDerivAt(int index) const;
    KvGeCubicSplineCurve3d& setFirstDerivAt(int index, const KvGeVector3d& deriv);

private:
    KvGeImpNurbCurve3d* nurbsImp() const noexcept;
};
