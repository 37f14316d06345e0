#pragma once

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeCurve3d;
class KvGeImpCurveCurveInt3d;
class KvGeInterval;
class KvGePointOnCurve3d;

// Public handle of the intersection of two 3-D curves over a range on each,
// type 60. The implementation computes the points and overlaps on the first
// query and keeps them until a curve or a setting changes; the curves are
// not owned.
class KvGeCurveCurveInt3d : public KvGeEntity3d {
public:
    // No curves: no intersections, no overlaps.
    KvGeCurveCurveInt3d() noexcept;
    KvGeCurveCurveInt3d(const KvGeCurveCurveInt3d& other) noexcept = default;
    KvGeCurveCurveInt3d(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                        const KvGeInterval& range1, const KvGeInterval& range2,
                        const KvGeVector3d& planeNormal, const KvGeTol& tol = kvGeGlobalTol);
    // Each range the curve's current interval.
    KvGeCurveCurveInt3d(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                        const KvGeVector3d& planeNormal, const KvGeTol& tol = kvGeGlobalTol);
    ~KvGeCurveCurveInt3d() override = default;
    KvGeCurveCurveInt3d& operator=(const KvGeCurveCurveInt3d& other) noexcept;

    // The handles standing for the curves, or null.
    const KvGeCurve3d* curve1() const;
    const KvGeCurve3d* curve2() const;
    void getRanges(KvGeInterval& range1, KvGeInterval& range2) const;
    KvGeCurveCurveInt3d& set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                             const KvGeInterval& range1, const KvGeInterval& range2,
                             const KvGeVector3d& planeNormal, const KvGeTol& tol = kvGeGlobalTol);
    KvGeCurveCurveInt3d& set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                             const KvGeVector3d& planeNormal, const KvGeTol& tol = kvGeGlobalTol);
    // A zero normal is first derived from the curves' common plane.
    KvGeVector3d planeNormal() const;
    KvGeTol tolerance() const;

    int intersectionCount() const;
    KvGePoint3d intersectionPoint(int i) const;
    void intersectionParameters(int i, double& param1, double& param2) const;
    // KvGeIntersectionCode values on curve 1 and curve 2.
    void intersectionConfigurations(int i, int& code1, int& code2) const;
    double intersectionTolerance(int i) const;
    bool isTangentialIntersection(int i) const;
    // A crossing; an undetermined meeting is neither this nor tangential.
    bool isTransversalIntersection(int i) const;
    // The point on a curve is moved onto that curve at the intersection.
    void pointOnCurve1(int i, KvGePointOnCurve3d& pointOnCurve) const;
    void pointOnCurve2(int i, KvGePointOnCurve3d& pointOnCurve) const;

    int overlapCount() const;
    void overlapRanges(int i, KvGeInterval& range1, KvGeInterval& range2) const;
    // Whether the first overlap runs the same way on both curves; true
    // without one.
    bool overlapDirection() const;

    KvGeCurveCurveInt3d& swapCurves();
    KvGeCurveCurveInt3d& noOp1();
    KvGeCurveCurveInt3d& noOp2();

private:
    KvGeImpCurveCurveInt3d* intImp() const noexcept;
};
