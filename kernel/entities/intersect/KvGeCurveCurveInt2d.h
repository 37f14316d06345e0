/*
 * Declares the 2-D face of the curve intersection: curves and ranges go in through a constructor
 * or set, and the count, point and overlap queries then read one shared result by index. Indexes
 * run from 0 to the matching count less one.
 */
#pragma once

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"

class KvGeCurve2d;
class KvGeImpCurveCurveInt3d;
class KvGeInterval;
class KvGePointOnCurve2d;

// Public handle of the intersection of two 2-D curves, type 59: that of the
// 3-D handle in the plane z = 0, seen along the z axis.
class KvGeCurveCurveInt2d : public KvGeEntity2d {
public:
    // Holds no curves until set is called.
    KvGeCurveCurveInt2d() noexcept;
    KvGeCurveCurveInt2d(const KvGeCurveCurveInt2d& other) noexcept = default;
    KvGeCurveCurveInt2d(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                        const KvGeInterval& range1, const KvGeInterval& range2,
                        const KvGeTol& tol = kvGeGlobalTol);
    KvGeCurveCurveInt2d(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                        const KvGeTol& tol = kvGeGlobalTol);
    // Not an override, unlike the 3-D handle's: 2-D handles have no virtual table.
    ~KvGeCurveCurveInt2d() = default;
    KvGeCurveCurveInt2d& operator=(const KvGeCurveCurveInt2d& other) noexcept;

    const KvGeCurve2d* curve1() const;
    const KvGeCurve2d* curve2() const;
    // Gives the ranges as they were set, not the parts where the curves meet.
    void getRanges(KvGeInterval& range1, KvGeInterval& range2) const;
    KvGeCurveCurveInt2d& set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                             const KvGeInterval& range1, const KvGeInterval& range2,
                             const KvGeTol& tol = kvGeGlobalTol);
    // Takes each curve's current interval as its range.
    KvGeCurveCurveInt2d& set(const KvGeCurve2d& curve1, const KvGeCurve2d& curve2,
                             const KvGeTol& tol = kvGeGlobalTol);
    KvGeTol tolerance() const;

    int intersectionCount() const;
    KvGePoint2d intersectionPoint(int i) const;
    void intersectionParameters(int i, double& param1, double& param2) const;
    // Codes on curve 1 and curve 2, in that order; swapCurves exchanges them.
    void intersectionConfigurations(int i, int& code1, int& code2) const;
    double intersectionTolerance(int i) const;
    bool isTangentialIntersection(int i) const;
    bool isTransversalIntersection(int i) const;
    void pointOnCurve1(int i, KvGePointOnCurve2d& pointOnCurve) const;
    void pointOnCurve2(int i, KvGePointOnCurve2d& pointOnCurve) const;

    int overlapCount() const;
    // An index out of range still writes the intervals, as unbounded ones.
    void overlapRanges(int i, KvGeInterval& range1, KvGeInterval& range2) const;
    // Speaks of overlap 0 alone; true without an overlap.
    bool overlapDirection() const;

    KvGeCurveCurveInt2d& swapCurves();
    KvGeCurveCurveInt2d& noOp1();
    KvGeCurveCurveInt2d& noOp2();

private:
    KvGeImpCurveCurveInt3d* intImp() const noexcept;
};
