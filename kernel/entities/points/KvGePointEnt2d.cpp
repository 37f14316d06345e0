/*
 * Gives 2-D point handles their coordinates: the implementation is a 3-D one, so its point is read
 * and z is dropped, while assignment is left to the base handle.
 */
#include "kernel/entities/points/KvGePointEnt2d.h"

#include "kernel/entities/points/KvGeImpPointEnt3d.h"

KvGePointEnt2d& KvGePointEnt2d::operator=(const KvGePointEnt2d& other) noexcept {
    KvGeEntity2d::operator=(other);
    return *this;
}

KvGeImpPointEnt3d* KvGePointEnt2d::pointImp() const noexcept {
    return static_cast<KvGeImpPointEnt3d*>(mImp);
}

KvGePoint2d KvGePointEnt2d::point() const {
    if (!pointImp()) return KvGePoint2d();
    const KvGePoint3d p = pointImp()->point();
    return KvGePoint2d(p.x, p.y);
}
