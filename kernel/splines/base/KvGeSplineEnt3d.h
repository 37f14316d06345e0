#pragma once

#include "kernel/entities/curve/KvGeCurve3d.h"

class KvGeImpSplineEnt3d;
class KvGeKnotVector;

// Public base handle of every 3-D spline curve: the knots, control points
// and spline queries of its implementation. It makes no implementation of
// its own; the derived handle's constructor supplies one.
class KvGeSplineEnt3d : public KvGeCurve3d {
public:
    KvGeSplineEnt3d(const KvGeSplineEnt3d& other) noexcept = default;
    ~KvGeSplineEnt3d() override = default;
    KvGeSplineEnt3d& operator=(const KvGeSplineEnt3d& other) noexcept;

    int degree() const;
    int order() const;
    int continuityAtKnot(int index, const KvGeTol& tol = kvGeGlobalTol) const;
    double startParam() const;
    double endParam() const;
    KvGePoint3d startPoint() const;
    KvGePoint3d endPoint() const;
    bool hasFitData() const;
    bool isRational() const;

    int numKnots() const;
    double knotAt(int index) const;
    KvGeSplineEnt3d& setKnotAt(int index, double value);
    // The implementation's own knot vector: later changes show through it.
    const KvGeKnotVector& knots() const;

    int numControlPoints() const;
    KvGePoint3d controlPointAt(int index) const;
    KvGeSplineEnt3d& setControlPointAt(int index, const KvGePoint3d& point);

protected:
    KvGeSplineEnt3d() noexcept = default;
    // Owns the implementation, attached under its public type code.
    void bind(KvGeImpSplineEnt3d* imp) noexcept;
    KvGeImpSplineEnt3d* splineImp() const noexcept;
};
