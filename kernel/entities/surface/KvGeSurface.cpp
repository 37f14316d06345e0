/*
 * Forwards surface queries from the public handle to the implementation behind it, converting
 * between public argument types and their implementation counterparts on the way. A handle without
 * an implementation answers with default points, zero or false, and leaves output arguments alone
 * except for the derivative array, which is emptied. Evaluation with derivatives is the one query
 * with real work here: it fills a single evaluation record and reads the derivatives, normal and
 * point from it.
 */
#include "kernel/entities/surface/KvGeSurface.h"

#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/entities/points/KvGePointOnSurface.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeVector3dArray.h"

KvGeSurface::KvGeSurface(KvGeImpSurface* imp, KvGeHandleOwnership ownership) noexcept
    : KvGeEntity3d(imp, ownership) {}

const KvGeImpSurface* KvGeSurface::impSurface() const noexcept {
    return static_cast<const KvGeImpSurface*>(mImp);
}

KvGeImpSurface* KvGeSurface::impSurface() noexcept { return static_cast<KvGeImpSurface*>(mImp); }

KvGePoint3d KvGeSurface::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return mImp ? impSurface()->closestPointTo(point, tol) : KvGePoint3d();
}

void KvGeSurface::closestPointOnSurface(const KvGePoint3d& point,
                                        KvGePointOnSurface& pointOnSurface,
                                        const KvGeTol& tol) const {
    // The result goes into the implementation of the caller's point object, so both sides must
    // exist; if either is missing, the object keeps its former state.
    auto* target = static_cast<KvGeImpPointOnSurface*>(pointOnSurface.impEntity());
    if (mImp && target) impSurface()->closestPointOnSurface(point, *target, tol);
}

double KvGeSurface::distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return mImp ? impSurface()->distanceTo(point, tol) : 0.0;
}

KvGePoint3d KvGeSurface::evalPoint(const KvGePoint2d& param) const {
    return mImp ? impSurface()->evalPoint(param.x, param.y) : KvGePoint3d();
}

KvGePoint3d KvGeSurface::evalPoint(const KvGePoint2d& param, int numDeriv,
                                   KvGeVector3dArray& derivatives) const {
    // The normal is computed and dropped, which keeps one code path for both overloads.
    KvGeVector3d normal;
    return evalPoint(param, numDeriv, derivatives, normal);
}

KvGePoint3d KvGeSurface::evalPoint(const KvGePoint2d& param, int numDeriv,
                                   KvGeVector3dArray& derivatives, KvGeVector3d& normal) const {
    // Emptied before the null check, so derivatives from an earlier call never survive, even when
    // there is no surface to evaluate.
    derivatives.setLogicalLength(0);
    if (!mImp) return KvGePoint3d();
    // Out-of-range requests are clamped, not rejected: -1 becomes 0 and yields no derivatives, and
    // anything above kMaxOrder is treated as kMaxOrder.
    const int n = numDeriv < 0 ? 0 : numDeriv > SurfaceEvalRecord::kMaxOrder
                                         ? SurfaceEvalRecord::kMaxOrder
                                         : numDeriv;
    SurfaceEvalRecord record;
    record.setParameter(param);
    // Every order up to n is wanted, the first partials included.
    impSurface()->fillEvalRecord(n, record, n > 0);
    // Callers index the array by position, so the order is fixed: all u derivatives, then all v
    // derivatives, then the mixed partial. With n = 2 that gives uu-style order U1, U2, V1, V2,
    // UV, five vectors; with n = 1 just U1, V1.
    for (int order = 1; order <= n; ++order) derivatives.append(record.uDerivative(order));
    for (int order = 1; order <= n; ++order) derivatives.append(record.vDerivative(order));
    if (n == 2) derivatives.append(record.mixedPartial());
    normal = impSurface()->evalNormal(record);
    // The record frees the cache the surface made for it.
    return record.point();
}

void KvGeSurface::getEnvelope(KvGeInterval& uRange, KvGeInterval& vRange) const {
    if (!mImp) return;
    // The implementation works on its own interval type, so the ranges are read into locals and
    // then copied into the public handles. Each target is checked separately, so one empty handle
    // does not keep the other range from being delivered.
    KvGeImpInterval u, v;
    impSurface()->getEnvelope(u, v);
    if (KvGeImpInterval* target = uRange.impInterval()) *target = u;
    if (KvGeImpInterval* target = vRange.impInterval()) *target = v;
}

bool KvGeSurface::isClosedInU(const KvGeTol& tol) const {
    // This asks the probing helper, which compares surface points at both ends of the bounded
    // range, and not the implementation's own virtual isClosedInU. The answer thus follows the
    // current envelope.
    return mImp && impSurface()->probeClosedInU(tol);
}

bool KvGeSurface::isClosedInV(const KvGeTol& tol) const {
    return mImp && impSurface()->probeClosedInV(tol);
}

bool KvGeSurface::isNormalReversed() const { return mImp && impSurface()->isNormalReversed(); }

bool KvGeSurface::isOn(const KvGePoint3d& point, const KvGeTol& tol) const {
    return mImp && impSurface()->isOn(point, tol);
}

bool KvGeSurface::isOn(const KvGePoint3d& point, KvGePoint2d& param, const KvGeTol& tol) const {
    // Once an implementation exists, param is written even when the point is off the surface, so
    // the returned flag decides whether it means anything.
    return mImp && impSurface()->isOnWithParam(point, param, tol);
}

KvGePoint2d KvGeSurface::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    return mImp ? impSurface()->paramOf(point, tol) : KvGePoint2d();
}

KvGeSurface& KvGeSurface::reverseNormal() {
    if (mImp) impSurface()->reverseNormal();
    return *this;
}
