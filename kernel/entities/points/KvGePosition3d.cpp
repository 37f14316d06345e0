/*
 * Builds free points in space and in the plane over one kind of implementation object, a 3D
 * position, with the planar point kept at z = 0. Construction ends in the constructor taking a
 * point, which allocates the implementation, stores it in mImp and attaches it to the entity. The
 * setters forward to that object and change nothing when there is none.
 */
#include "kernel/entities/points/KvGePosition3d.h"

#include "kernel/entities/points/KvGeImpPosition3d.h"

namespace {

KvGeImpPosition3d* position(KvGeImpEntity3d* imp) noexcept {
    // The cast is unchecked and relies on the constructors storing a KvGeImpPosition3d in mImp.
    return static_cast<KvGeImpPosition3d*>(imp);
}

}  // namespace

KvGePosition3d::KvGePosition3d() : KvGePosition3d(KvGePoint3d()) {}

KvGePosition3d::KvGePosition3d(const KvGePoint3d& point) {
    auto* imp = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(point);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kPosition3d);
}

KvGePosition3d::KvGePosition3d(double x, double y, double z) : KvGePosition3d(KvGePoint3d(x, y, z)) {}

KvGePosition3d& KvGePosition3d::set(const KvGePoint3d& point) {
    if (mImp) position(mImp)->set(point);
    return *this;
}

KvGePosition3d& KvGePosition3d::set(double x, double y, double z) {
    return set(KvGePoint3d(x, y, z));
}

KvGePosition2d::KvGePosition2d() : KvGePosition2d(KvGePoint2d()) {}

KvGePosition2d::KvGePosition2d(const KvGePoint2d& point) {
    auto* imp = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(point.x, point.y, 0.0);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kPosition2d);
}

KvGePosition2d::KvGePosition2d(double x, double y) : KvGePosition2d(KvGePoint2d(x, y)) {}

KvGePosition2d& KvGePosition2d::set(const KvGePoint2d& point) {
    if (mImp) position(mImp)->set(point.x, point.y, 0.0);
    return *this;
}

KvGePosition2d& KvGePosition2d::set(double x, double y) { return set(KvGePoint2d(x, y)); }
