/*
 * Turns calls on a 2-D handle into calls on the composite implementation it holds: handle lists
 * become implementation lists on the way in, and components become 2-D handles on the way out.
 * Ownership flags are acted on only after the composite has linked the components. Without an
 * implementation the parameter conversions return their input and the list getters give empty
 * lists.
 */
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/splines/composite/KvGeCompositeCurveList.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"

namespace {

using KvGeCompositeCurveList::handOver;
using KvGeCompositeCurveList::implementationsOf;

}  // namespace

KvGeCompositeCurve2d::KvGeCompositeCurve2d() noexcept {
    auto* segment = new (KvGeImpLinearEnt3d::allocTag(), this)
        KvGeImpLinearEnt3d(KvGePoint3d(), KvGePoint3d(1.0, 0.0, 0.0), true, true);
    KvGePointerArray curves;
    if (segment) {
        // No handle stands for the segment yet, so null is passed; the type marks it as 2-D all
        // the same.
        segment->attach2d(nullptr, KvGeEntityType::kLineSeg2d);
        curves.append(segment);
    }
    auto* imp = new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(curves, true);
    // Comes after the composite is built, whose link then holds the segment; if the composite
    // could not be allocated, this frees the segment.
    if (segment) segment->deleteIfUnkept();
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCompositeCurve2d);
}

KvGeCompositeCurve2d::KvGeCompositeCurve2d(const KvGePointerArray& curves) noexcept {
    KvGePointerArray imps;
    implementationsOf<KvGeCurve2d>(curves, imps);
    auto* imp = new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(imps, true);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kCompositeCurve2d);
}

KvGeCompositeCurve2d::KvGeCompositeCurve2d(const KvGePointerArray& curves,
                                           const KvGeIntArray& isOwnerOfCurves) noexcept
    : KvGeCompositeCurve2d(curves) {
    // With no composite nothing else would hold the curves, so the handles stay their owners.
    if (mImp) handOver<KvGeCurve2d>(curves, isOwnerOfCurves);
}

KvGeCompositeCurve2d& KvGeCompositeCurve2d::operator=(const KvGeCompositeCurve2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

KvGeImpCompositeCurve3d* KvGeCompositeCurve2d::compositeImp() const noexcept {
    return static_cast<KvGeImpCompositeCurve3d*>(mImp);
}

void KvGeCompositeCurve2d::getCurveList(KvGePointerArray& curves) const {
    curves.setLogicalLength(0);
    if (!compositeImp()) return;
    compositeImp()->getCurveList(curves);
    // Each slot holds an implementation at first and is overwritten in place with that component's
    // 2-D handle.
    for (int i = 0; i < curves.length(); ++i)
        curves[i] = static_cast<KvGeCurve2d*>(static_cast<KvGeImpCurve3d*>(curves[i])->entity2d(true));
}

void KvGeCompositeCurve2d::getBreakpoints(KvGeDoubleArray& breakpoints) const {
    if (compositeImp())
        compositeImp()->getBreakpoints(breakpoints);
    else
        breakpoints.setLogicalLength(0);
}

double KvGeCompositeCurve2d::globalToLocalParam(double param, int& index) const {
    // Without an implementation index is left as the caller set it.
    return compositeImp() ? compositeImp()->globalToLocalParam(param, index) : param;
}

double KvGeCompositeCurve2d::localToGlobalParam(double param, int index) const {
    return compositeImp() ? compositeImp()->localToGlobalParam(param, index) : param;
}

KvGeCompositeCurve2d& KvGeCompositeCurve2d::setCurveList(const KvGePointerArray& curves) {
    if (!compositeImp()) return *this;
    KvGePointerArray imps;
    implementationsOf<KvGeCurve2d>(curves, imps);
    compositeImp()->setCurveList(imps, true);
    return *this;
}

KvGeCompositeCurve2d& KvGeCompositeCurve2d::setCurveList(const KvGePointerArray& curves,
                                                         const KvGeIntArray& isOwnerOfCurves) {
    if (!compositeImp()) return *this;
    // The links must exist before the hand-over, which disowns each flagged handle and then
    // deletes a curve that nobody holds.
    setCurveList(curves);
    handOver<KvGeCurve2d>(curves, isOwnerOfCurves);
    return *this;
}
