/*
 * Reads a point entity's point through its implementation, testing for null before the call, and
 * leaves assignment to the base handle.
 */
#include "kernel/entities/points/KvGePointEnt3d.h"

#include "kernel/entities/points/KvGeImpPointEnt3d.h"

KvGePointEnt3d& KvGePointEnt3d::operator=(const KvGePointEnt3d& other) noexcept {
    KvGeEntity3d::operator=(other);
    return *this;
}

KvGeImpPointEnt3d* KvGePointEnt3d::pointImp() const noexcept {
    return static_cast<KvGeImpPointEnt3d*>(mImp);
}

KvGePoint3d KvGePointEnt3d::point() const { return pointImp() ? pointImp()->point() : KvGePoint3d(); }
