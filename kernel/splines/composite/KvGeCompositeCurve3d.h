#pragma once

#include "kernel/entities/curve/KvGeCurve3d.h"

class KvGeDoubleArray;
class KvGeImpCompositeCurve3d;
class KvGeIntArray;
class KvGePointerArray;

// Public handle of a 3-D composite curve, type 47. Curve lists are
// KvGePointerArrays of KvGeCurve3d handles. The components stay shared with
// the handles they came from; a component whose ownership flag is set is
// taken over by the composite, and its handle from then on only refers to
// it (it lets go of it when the composite deletes it).
class KvGeCompositeCurve3d : public KvGeCurve3d {
public:
    // One segment from the origin to (1, 0, 0).
    KvGeCompositeCurve3d() noexcept;
    explicit KvGeCompositeCurve3d(const KvGePointerArray& curves) noexcept;
    KvGeCompositeCurve3d(const KvGePointerArray& curves, const KvGeIntArray& isOwnerOfCurves) noexcept;
    KvGeCompositeCurve3d(const KvGeCompositeCurve3d& other) noexcept = default;
    ~KvGeCompositeCurve3d() override = default;
    KvGeCompositeCurve3d& operator=(const KvGeCompositeCurve3d& other) noexcept;

    // The handles standing for the components: the caller's own, or handles
    // the components keep; the caller owns none of them.
    void getCurveList(KvGePointerArray& curves) const;
    void getBreakpoints(KvGeDoubleArray& breakpoints) const;
    // The local parameter; the component's index goes out.
    double globalToLocalParam(double param, int& index) const;
    double localToGlobalParam(double param, int index) const;
    KvGeCompositeCurve3d& setCurveList(const KvGePointerArray& curves);
    KvGeCompositeCurve3d& setCurveList(const KvGePointerArray& curves,
                                       const KvGeIntArray& isOwnerOfCurves);

private:
    KvGeImpCompositeCurve3d* compositeImp() const noexcept;
};
