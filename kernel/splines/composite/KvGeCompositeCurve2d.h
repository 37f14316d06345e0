#pragma once

#include "kernel/entities/curve/KvGeCurve2d.h"

class KvGeDoubleArray;
class KvGeImpCompositeCurve3d;
class KvGeIntArray;
class KvGePointerArray;

// Public handle of a 2-D composite curve, type 46 (stored -46). Curve lists
// are KvGePointerArrays of KvGeCurve2d handles; ownership as for
// KvGeCompositeCurve3d.
class KvGeCompositeCurve2d : public KvGeCurve2d {
public:
    // One segment from the origin to (1, 0).
    KvGeCompositeCurve2d() noexcept;
    explicit KvGeCompositeCurve2d(const KvGePointerArray& curves) noexcept;
    KvGeCompositeCurve2d(const KvGePointerArray& curves, const KvGeIntArray& isOwnerOfCurves) noexcept;
    KvGeCompositeCurve2d(const KvGeCompositeCurve2d& other) noexcept = default;
    ~KvGeCompositeCurve2d() = default;
    KvGeCompositeCurve2d& operator=(const KvGeCompositeCurve2d& other) noexcept;

    void getCurveList(KvGePointerArray& curves) const;
    void getBreakpoints(KvGeDoubleArray& breakpoints) const;
    double globalToLocalParam(double param, int& index) const;
    double localToGlobalParam(double param, int index) const;
    KvGeCompositeCurve2d& setCurveList(const KvGePointerArray& curves);
    KvGeCompositeCurve2d& setCurveList(const KvGePointerArray& curves,
                                       const KvGeIntArray& isOwnerOfCurves);

private:
    KvGeImpCompositeCurve3d* compositeImp() const noexcept;
};
