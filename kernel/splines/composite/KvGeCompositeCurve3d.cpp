/*
 * Builds and serves a 3-D composite handle. The constructors make an implementation, store it in
 * mImp and attach it under the 3-D composite type; later calls go through compositeImp, which is
 * null when that allocation failed. Lists of handles are reduced to their implementations before
 * the composite sees them. The forms with ownership flags run the plain forms first, since the
 * hand-over relies on the links these make.
 */
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/splines/composite/KvGeCompositeCurveList.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"

namespace {

using KvGeCompositeCurveList::handOver;
using KvGeCompositeCurveList::implementationsOf;

}  // namespace

KvGeCompositeCurve3d::KvGeCompositeCurve3d() noexcept {
    auto* segment = new (KvGeImpLinearEnt3d::allocTag(), this)
        KvGeImpLinearEnt3d(KvGePoint3d(), KvGePoint3d(1.0, 0.0, 0.0), true, true);
    KvGePointerArray curves;
    // If the segment could not be made, the composite is built from an empty list and has no
    // components.
    if (segment) curves.append(segment);
    auto* imp = new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(curves, true);
    // The composite's link alone keeps the segment.
    if (segment) segment->deleteIfUnkept();
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCompositeCurve3d);
}

KvGeCompositeCurve3d::KvGeCompositeCurve3d(const KvGePointerArray& curves) noexcept {
    KvGePointerArray imps;
    implementationsOf<KvGeCurve3d>(curves, imps);
    // With explode set, a curve that breaks up is replaced by its pieces, so getCurveList can
    // return more curves than were given.
    auto* imp = new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(imps, true);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCompositeCurve3d);
}

KvGeCompositeCurve3d::KvGeCompositeCurve3d(const KvGePointerArray& curves,
                                           const KvGeIntArray& isOwnerOfCurves) noexcept
    : KvGeCompositeCurve3d(curves) {
    // Flags are matched to curves by position up to the end of the shorter list, so curves without
    // a flag stay with their handles.
    if (mImp) handOver<KvGeCurve3d>(curves, isOwnerOfCurves);
}

KvGeCompositeCurve3d& KvGeCompositeCurve3d::operator=(const KvGeCompositeCurve3d& other) noexcept {
    KvGeCurve3d::operator=(other);
    return *this;
}

KvGeImpCompositeCurve3d* KvGeCompositeCurve3d::compositeImp() const noexcept {
    return static_cast<KvGeImpCompositeCurve3d*>(mImp);
}

void KvGeCompositeCurve3d::getCurveList(KvGePointerArray& curves) const {
    curves.setLogicalLength(0);
    if (!compositeImp()) return;
    compositeImp()->getCurveList(curves);
    // The cast is checked at run time: a component whose entity is not a KvGeCurve3d leaves a null
    // in the list.
    for (int i = 0; i < curves.length(); ++i)
        curves[i] = dynamic_cast<KvGeCurve3d*>(static_cast<KvGeImpCurve3d*>(curves[i])->entity3d(true));
}

void KvGeCompositeCurve3d::getBreakpoints(KvGeDoubleArray& breakpoints) const {
    if (compositeImp())
        compositeImp()->getBreakpoints(breakpoints);
    else
        breakpoints.setLogicalLength(0);
}

double KvGeCompositeCurve3d::globalToLocalParam(double param, int& index) const {
    // index is written only when there is an implementation, and is -1 if that has no components.
    return compositeImp() ? compositeImp()->globalToLocalParam(param, index) : param;
}

double KvGeCompositeCurve3d::localToGlobalParam(double param, int index) const {
    return compositeImp() ? compositeImp()->localToGlobalParam(param, index) : param;
}

KvGeCompositeCurve3d& KvGeCompositeCurve3d::setCurveList(const KvGePointerArray& curves) {
    if (!compositeImp()) return *this;
    KvGePointerArray imps;
    implementationsOf<KvGeCurve3d>(curves, imps);
    compositeImp()->setCurveList(imps, true);
    return *this;
}

KvGeCompositeCurve3d& KvGeCompositeCurve3d::setCurveList(const KvGePointerArray& curves,
                                                         const KvGeIntArray& isOwnerOfCurves) {
    if (!compositeImp()) return *this;
    setCurveList(curves);
    handOver<KvGeCurve3d>(curves, isOwnerOfCurves);
    return *this;
}
