/*
 * Both handles cast to the same 3-D point implementation after a null check; the 2-D one copies
 * only x and y.
 */
#include "kernel/entities/KvGePointEnt3d.h"

#include "kernel/entities/KvGeImpPointEnt3d.h"

KvGePoint3d KvGePointEnt3d::point() const {
    return mImp ? static_cast<const KvGeImpPointEnt3d*>(mImp)->point() : KvGePoint3d();
}

KvGePoint2d KvGePointEnt2d::point() const {
    if (!mImp) return KvGePoint2d();
    const KvGePoint3d p = static_cast<const KvGeImpPointEnt3d*>(mImp)->point();
    return KvGePoint2d(p.x, p.y);
}
