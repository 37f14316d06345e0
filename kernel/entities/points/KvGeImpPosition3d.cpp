/*
 * Keeps a free position entity: one stored point, with the type code and change notifications
 * handled by its base. Each change writes the point first and notifies afterwards, so whoever is
 * told finds the new value. Type queries answer with either the internal or the public code, and
 * the kind and equality tests build on that split.
 */
#include "kernel/entities/points/KvGeImpPosition3d.h"

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

KvGeImpPosition3d::KvGeImpPosition3d() noexcept { setEntityType(KvGeEntityType::kPosition3d); }

KvGeImpPosition3d::KvGeImpPosition3d(const KvGePoint3d& point) noexcept : mPoint(point) {
    setEntityType(KvGeEntityType::kPosition3d);
}

KvGeImpPosition3d::KvGeImpPosition3d(double x, double y, double z) noexcept : mPoint(x, y, z) {
    setEntityType(KvGeEntityType::kPosition3d);
}

KvGeImpPosition3d::KvGeImpPosition3d(const KvGeImpPosition3d& other) noexcept
    : KvGeImpPointEnt3d(other), mPoint(other.mPoint) {}

KvGeImpPosition3d& KvGeImpPosition3d::operator=(const KvGeImpPosition3d& other) {
    copyBase(other);
    mPoint = other.mPoint;
    notifyModified();
    return *this;
}

KvGeImpPosition3d& KvGeImpPosition3d::set(const KvGePoint3d& point) {
    mPoint = point;
    notifyModified();
    return *this;
}

KvGeImpPosition3d& KvGeImpPosition3d::set(double x, double y, double z) {
    return set(KvGePoint3d(x, y, z));
}

bool KvGeImpPosition3d::isKindOf(int code, bool asPublic) const {
    // In public mode the code is compared with this object's own public code, which differs when
    // the position serves a 2-D handle; a code that does not match goes on to the base.
    if (code == (asPublic ? type(true) : KvGeEntityType::kPosition3d)) return true;
    return KvGeImpPointEnt3d::isKindOf(code, asPublic);
}

int KvGeImpPosition3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kPosition3d;
}

KvGeImpObject* KvGeImpPosition3d::copyNear(const void* neighbour) const {
    return new (KvGeImpPosition3d::allocTag(), neighbour) KvGeImpPosition3d(*this);
}

KvGeImpObject* KvGeImpPosition3d::copy() const { return new KvGeImpPosition3d(*this); }

bool KvGeImpPosition3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // Equal public codes keep a 2-D and a 3-D position apart even at the same coordinates. The
    // internal kind test is what makes the downcast below valid.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kPosition3d, false))
        return false;
    return mPoint.isEqualTo(static_cast<const KvGeImpPosition3d&>(other).mPoint, tol);
}

KvGeImpEntity3d& KvGeImpPosition3d::transformBy(const KvGeMatrix3d& xform) {
    mPoint.transformBy(xform);
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpPosition3d::translateBy(const KvGeVector3d& v) {
    mPoint += v;
    // The notification takes a matrix, so the vector is passed on as the equivalent translation.
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}
