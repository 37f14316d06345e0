#pragma once

#include "kernel/entities/linear/KvGeLinearEnt3d.h"

// Public handle of a 3-D segment, type 23; made over [0, 1].
class KvGeLineSeg3d : public KvGeLinearEnt3d {
public:
    // From the origin to (1, 0, 0).
    KvGeLineSeg3d() noexcept;
    KvGeLineSeg3d(const KvGePoint3d& start, const KvGePoint3d& end) noexcept;
    // From the point to point + vector.
    KvGeLineSeg3d(const KvGePoint3d& point, const KvGeVector3d& vector) noexcept;
    KvGeLineSeg3d(const KvGeLineSeg3d& other) noexcept = default;
    ~KvGeLineSeg3d() override = default;
    KvGeLineSeg3d& operator=(const KvGeLineSeg3d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeLineSeg3d& set(const KvGePoint3d& start, const KvGePoint3d& end);
    KvGeLineSeg3d& set(const KvGePoint3d& point, const KvGeVector3d& vector);
    // The segment touching both curves, searched from the two parameters,
    // which come back where it touches.
    KvGeLineSeg3d& set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2, double& param1,
                       double& param2, bool& success);
    // The segment from the point to where it touches the curve.
    KvGeLineSeg3d& set(const KvGeCurve3d& curve, const KvGePoint3d& point, double& param,
                       bool& success);

    // The points at the lower and upper bound and halfway in parameter.
    KvGePoint3d startPoint() const;
    KvGePoint3d endPoint() const;
    KvGePoint3d midPoint() const;
    // f = 0 the start, f = 1 the end; outside [0, 1] it extrapolates.
    KvGePoint3d pointAtFraction(double f) const;

    // From the lower to the upper bound.
    double length() const;
    double length(double from, double to, double tol = kvGeGlobalTol.pointTolerance()) const;

    // The plane through the midpoint normal to the segment.
    void getBisector(KvGePlane& plane) const;
};
