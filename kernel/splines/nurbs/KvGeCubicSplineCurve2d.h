/*
 * Declares the 2-D handle through which callers build a cubic spline from fit points, end or
 * per-point derivatives, or another curve, and then read or edit its fit data. The handle adds no
 * data members of its own; its state is the implementation pointer held by the base.
 */
#pragma once

#include "kernel/splines/base/KvGeSplineEnt2d.h"

// Declarations are enough here, since these types appear only as references and pointers; code
// that passes such arguments has to include their headers itself.
class KvGeCurve2d;
class KvGeImpNurbCurve3d;
class KvGeKnotVector;
class KvGePoint2dArray;
class KvGeVector2dArray;

// Public handle of a 2-D cubic spline, type 38 (stored -38): the operations
// of KvGeCubicSplineCurve3d in the plane z = 0.
class KvGeCubicSplineCurve2d : public KvGeSplineEnt2d {
public:
    KvGeCubicSplineCurve2d() noexcept;
    explicit KvGeCubicSplineCurve2d(const KvGePoint2dArray& fitPoints,
                                    const KvGeTol& fitTolerance = kvGeGlobalTol);
    KvGeCubicSplineCurve2d(const KvGePoint2dArray& fitPoints, const KvGeVector2d& startDeriv,
                           const KvGeVector2d& endDeriv,
                           const KvGeTol& fitTolerance = kvGeGlobalTol);
    KvGeCubicSplineCurve2d(const KvGeCurve2d& curve, double epsilon);
    KvGeCubicSplineCurve2d(const KvGeKnotVector& knots, const KvGePoint2dArray& fitPoints,
                           const KvGeVector2dArray& firstDerivs, bool isPeriodic = false);
    // Copying is left entirely to the base.
    KvGeCubicSplineCurve2d(const KvGeCubicSplineCurve2d& other) noexcept = default;
    ~KvGeCubicSplineCurve2d() = default;
    KvGeCubicSplineCurve2d& operator=(const KvGeCubicSplineCurve2d& other) noexcept;

    // 0 without fit points.
    int numFitPoints() const;
    KvGePoint2d fitPointAt(int index) const;
    KvGeCubicSplineCurve2d& setFitPointAt(int index, const KvGePoint2d& point);
    KvGeVector2d firstDerivAt(int index) const;
    KvGeCubicSplineCurve2d& setFirstDerivAt(int index, const KvGeVector2d& deriv);

private:
    // Null when no implementation is bound, so callers test it before use.
    KvGeImpNurbCurve3d* nurbsImp() const noexcept;
};
