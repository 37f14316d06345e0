#pragma once

#include "kernel/entities/curve/KvGeCurve2d.h"

class KvGeImpSplineEnt3d;
class KvGeKnotVector;

// Public base handle of every 2-D spline curve: the operations of
// KvGeSplineEnt3d on an implementation in the plane z = 0.
class KvGeSplineEnt2d : public KvGeCurve2d {
public:
    KvGeSplineEnt2d(const KvGeSplineEnt2d& other) noexcept = default;
    ~KvGeSplineEnt2d() = default;
    KvGeSplineEnt2d& operator=(const KvGeSplineEnt2d& other) noexcept;

    int degree() const;
    int order() const;
    int continuityAtKnot(int index, const KvGeTol& tol = kvGeGlobalTol) const;
    double startParam() const;
    double endParam() const;
    KvGePoint2d startPoint() const;
    KvGePoint2d endPoint() const;
    bool hasFitData() const;
    bool isRational() const;

    int numKnots() const;
    double knotAt(int index) const;
    KvGeSplineEnt2d& setKnotAt(int index, double value);
    const KvGeKnotVector& knots() const;

    int numControlPoints() const;
    KvGePoint2d controlPointAt(int index) const;
    KvGeSplineEnt2d& setControlPointAt(int index, const KvGePoint2d& point);

protected:
    KvGeSplineEnt2d() noexcept = default;
    // Owns the implementation, attached under the 2-D code (stored negated).
    void bind(KvGeImpSplineEnt3d* imp, int code2d) noexcept;
    KvGeImpSplineEnt3d* splineImp() const noexcept;
};
