/*
 * Forwards calls on a 3-D handle to the implementation it points to, and returns the handle itself
 * from the changing calls so that they can be chained. Each forwarded call first checks for an
 * implementation: without one, queries give false or -1 and changes do nothing. Copying,
 * assignment and release are left to KvGeHandleCore, which applies the ownership rules.
 */
#include "kernel/entities/core/KvGeEntity3d.h"

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"

KvGeEntity3d::KvGeEntity3d(KvGeImpEntity3d* imp, KvGeHandleOwnership ownership) noexcept
    : mImp(imp), mOwnership(ownership) {
    // The code comes from the implementation itself, so the handle is attached under the kind it
    // really serves. A null pointer leaves the handle empty.
    if (imp) imp->attach(this, imp->type(true));
}

KvGeEntity3d::KvGeEntity3d(const KvGeEntity3d& other) noexcept : KvGeHeapObject<KvGeEntity3d>() {
    KvGeHandleCore::copyFrom(*this, other);
}

KvGeEntity3d::~KvGeEntity3d() { KvGeHandleCore::release(*this); }

KvGeEntity3d& KvGeEntity3d::operator=(const KvGeEntity3d& other) noexcept {
    KvGeHandleCore::assign(*this, other);
    return *this;
}

// This base version gives null even when an implementation is attached; impEntity is the call that
// returns it.
const void* KvGeEntity3d::GetImplementationEntity() const { return nullptr; }

KvGeEntity3d* KvGeEntity3d::copy() const { return KvGeHandleCore::copy(*this); }

bool KvGeEntity3d::isKindOf(int code) const { return mImp && mImp->isKindOf(code, true); }

int KvGeEntity3d::type() const { return mImp ? mImp->type(true) : -1; }

bool KvGeEntity3d::isEqualTo(const KvGeEntity3d& other, const KvGeTol& tol) const {
    // Both sides need an implementation, so two empty handles compare unequal and operator!=
    // returns true for them.
    return mImp && other.mImp && mImp->isEqualTo(*other.mImp, tol);
}

bool KvGeEntity3d::operator==(const KvGeEntity3d& other) const {
    return isEqualTo(other, kvGeGlobalTol);
}

bool KvGeEntity3d::operator!=(const KvGeEntity3d& other) const {
    return !isEqualTo(other, kvGeGlobalTol);
}

bool KvGeEntity3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    return mImp && mImp->isOn(p, tol);
}

KvGeEntity3d& KvGeEntity3d::transformBy(const KvGeMatrix3d& xform) {
    if (mImp) mImp->transformBy(xform);
    return *this;
}

KvGeEntity3d& KvGeEntity3d::translateBy(const KvGeVector3d& v) {
    if (mImp) mImp->translateBy(v);
    return *this;
}

KvGeEntity3d& KvGeEntity3d::rotateBy(double angle, const KvGeVector3d& axis,
                                     const KvGePoint3d& center) {
    if (mImp) mImp->rotateBy(angle, axis, center);
    return *this;
}

KvGeEntity3d& KvGeEntity3d::scaleBy(double factor, const KvGePoint3d& center) {
    if (mImp) mImp->scaleBy(factor, center);
    return *this;
}

KvGeEntity3d& KvGeEntity3d::mirror(const KvGePlane& plane) {
    // The downcast is unchecked and relies on a KvGePlane holding a planar implementation. An
    // empty plane leaves the entity unchanged.
    if (mImp && plane.impEntity())
        mImp->mirror(*static_cast<const KvGeImpPlanarEnt*>(plane.impEntity()));
    return *this;
}
