#pragma once

#include "kernel/entities/points/KvGePointEnt2d.h"
#include "kernel/foundation/KvGeVector2d.h"

class KvGeCurve2d;
class KvGeImpPointOnCurve3d;

// Public handle of the point of a 2-D curve at a parameter, type 6.
class KvGePointOnCurve2d : public KvGePointEnt2d {
public:
    // On the global 2-D x axis.
    KvGePointOnCurve2d();
    explicit KvGePointOnCurve2d(const KvGeCurve2d& curve);
    KvGePointOnCurve2d(const KvGeCurve2d& curve, double param);
    KvGePointOnCurve2d(const KvGePointOnCurve2d& other) noexcept = default;
    ~KvGePointOnCurve2d() = default;
    KvGePointOnCurve2d& operator=(const KvGePointOnCurve2d& other) noexcept;

    // The handle standing for the curve, or null without a curve.
    const KvGeCurve2d* curve() const;
    double parameter() const;

    KvGePoint2d point() const;
    KvGePoint2d point(double param);
    KvGePoint2d point(const KvGeCurve2d& curve, double param);

    // Orders 1 to 3; any other order gives the zero vector.
    KvGeVector2d deriv(int order) const;
    KvGeVector2d deriv(int order, double param);
    KvGeVector2d deriv(int order, const KvGeCurve2d& curve, double param);

    KvGePointOnCurve2d& setCurve(const KvGeCurve2d& curve);
    KvGePointOnCurve2d& setParameter(double param);

private:
    KvGeImpPointOnCurve3d* onCurveImp() const noexcept;
    void build(const KvGeCurve2d* curve, const double* param);
};
