#pragma once

#include "kernel/entities/linear/KvGeLinearEnt2d.h"

// Public handle of a 2-D segment, type 22; made over [0, 1].
class KvGeLineSeg2d : public KvGeLinearEnt2d {
public:
    // From the origin to (1, 0).
    KvGeLineSeg2d() noexcept;
    KvGeLineSeg2d(const KvGePoint2d& start, const KvGePoint2d& end) noexcept;
    // From the point to point + vector.
    KvGeLineSeg2d(const KvGePoint2d& point, const KvGeVector2d& vector) noexcept;
    KvGeLineSeg2d(const KvGeLineSeg2d& other) noexcept = default;
    ~KvGeLineSeg2d() = default;
    KvGeLineSeg2d& operator=(const KvGeLineSeg2d& other) noexcept;

    // Each notifies the implementation's dependants.
    KvGeLineSeg2d& set(const KvGePoint2d& start, const KvGePoint2d& end);
    KvGeLineSeg2d& set(const KvGePoint2d& point, const KvGeVector2d& vector);
    // The segment touching both curves, searched from the two parameters,
    // which come back where it touches.
    KvGeLineSeg2d& set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2, double& param1,
                       double& param2, bool& success);
    // The segment from the point to where it touches the curve.
    KvGeLineSeg2d& set(const KvGeCurve2d& curve, const KvGePoint2d& point, double& param,
                       bool& success);

    KvGePoint2d startPoint() const;
    KvGePoint2d endPoint() const;
    KvGePoint2d midPoint() const;
    // f = 0 the start, f = 1 the end; outside [0, 1] it extrapolates.
    KvGePoint2d pointAtFraction(double f) const;

    double length() const;
    double length(double from, double to, double tol = kvGeGlobalTol.pointTolerance()) const;

    // The unbounded line through the midpoint along the unit direction
    // turned a quarter counterclockwise.
    void getBisector(KvGeLine2d& line) const;
};
