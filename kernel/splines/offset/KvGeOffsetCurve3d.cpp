/*
 * Forwards the calls of a 3-D offset curve handle to an implementation object that the constructor
 * creates and attaches. The base curve, plane normal and distance live in that object, reached
 * through mImp, and not in the handle. A null implementation is tolerated: getters return a zero
 * distance, a default vector or the identity, and setters do nothing but return the handle.
 */
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"

#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

KvGeImpCurve3d* impOf(const KvGeCurve3d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

}  // namespace

KvGeOffsetCurve3d::KvGeOffsetCurve3d(const KvGeCurve3d& curve, const KvGeVector3d& planeNormal,
                                     double distance) noexcept {
    auto* imp = new (KvGeImpOffsetCurve3d::allocTag(), this)
        KvGeImpOffsetCurve3d(impOf(curve), planeNormal, distance, true);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kOffsetCurve3d);
}

KvGeOffsetCurve3d& KvGeOffsetCurve3d::operator=(const KvGeOffsetCurve3d& other) noexcept {
    KvGeCurve3d::operator=(other);
    return *this;
}

KvGeImpOffsetCurve3d* KvGeOffsetCurve3d::offsetImp() const noexcept {
    return static_cast<KvGeImpOffsetCurve3d*>(mImp);
}

const KvGeCurve3d* KvGeOffsetCurve3d::curve() const {
    if (!offsetImp() || !offsetImp()->curve()) return nullptr;
    auto* base = const_cast<KvGeImpCurve3d*>(offsetImp()->curve());
    // The dynamic cast yields null when the base's handle is not a KvGeCurve3d, so callers must
    // test the result even if an implementation exists.
    return dynamic_cast<const KvGeCurve3d*>(base->entity3d(true));
}

KvGeVector3d KvGeOffsetCurve3d::normal() const {
    return offsetImp() ? offsetImp()->normal() : KvGeVector3d();
}

double KvGeOffsetCurve3d::offsetDistance() const {
    return offsetImp() ? offsetImp()->offsetDistance() : 0.0;
}

bool KvGeOffsetCurve3d::paramDirection() const {
    // Without an implementation the direction counts as the base's own, so the answer is true.
    return !offsetImp() || offsetImp()->paramDirection();
}

KvGeMatrix3d KvGeOffsetCurve3d::transformation() const {
    return offsetImp() ? offsetImp()->transformation() : KvGeMatrix3d::kIdentity;
}

KvGeOffsetCurve3d& KvGeOffsetCurve3d::setCurve(const KvGeCurve3d& curve) {
    if (offsetImp()) offsetImp()->setCurve(impOf(curve));
    return *this;
}

KvGeOffsetCurve3d& KvGeOffsetCurve3d::setNormal(const KvGeVector3d& normal) {
    if (offsetImp()) offsetImp()->setNormal(normal);
    return *this;
}

KvGeOffsetCurve3d& KvGeOffsetCurve3d::setOffsetDistance(double distance) {
    if (offsetImp()) offsetImp()->setOffsetDistance(distance);
    return *this;
}
