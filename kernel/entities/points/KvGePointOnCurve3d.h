#pragma once

#include "kernel/entities/points/KvGePointEnt3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeCurve3d;
class KvGeImpPointOnCurve3d;

// Public handle of the point of a 3-D curve at a parameter, type 7. The
// implementation evaluates lazily and keeps what it computed until the
// parameter or the curve changes.
class KvGePointOnCurve3d : public KvGePointEnt3d {
public:
    // On no curve yet.
    KvGePointOnCurve3d() noexcept;
    explicit KvGePointOnCurve3d(const KvGeCurve3d& curve);
    KvGePointOnCurve3d(const KvGeCurve3d& curve, double param);
    KvGePointOnCurve3d(const KvGePointOnCurve3d& other) noexcept = default;
    ~KvGePointOnCurve3d() override = default;
    KvGePointOnCurve3d& operator=(const KvGePointOnCurve3d& other) noexcept;

    // The handle standing for the curve, or null when there is no curve or
    // no curve handle stands for it.
    const KvGeCurve3d* curve() const;
    double parameter() const;

    KvGePoint3d point() const;
    // Moves to the parameter first.
    KvGePoint3d point(double param);
    // Binds to the curve and moves to the parameter first.
    KvGePoint3d point(const KvGeCurve3d& curve, double param);

    // Orders 1 to 3; any other order gives the zero vector.
    KvGeVector3d deriv(int order) const;
    KvGeVector3d deriv(int order, double param);
    KvGeVector3d deriv(int order, const KvGeCurve3d& curve, double param);

    KvGePointOnCurve3d& setCurve(const KvGeCurve3d& curve);
    KvGePointOnCurve3d& setParameter(double param);

private:
    KvGeImpPointOnCurve3d* onCurveImp() const noexcept;
};
