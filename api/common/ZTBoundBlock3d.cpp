/*
 * Wraps one heap-allocated kernel bound block and converts between the API's vectors and the
 * kernel's points and vectors. The constructors allocate the block; later reads and writes go
 * through block(), which first makes sure there is something to forward to. Results go back to the
 * caller through reference parameters.
 */
#include "api/common/ZTBoundBlock3d.h"

#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

ZTBoundBlock3d::ZTBoundBlock3d() { mBlock = new KvGeBoundBlock3d(); }

ZTBoundBlock3d::ZTBoundBlock3d(const KvGeBoundBlock3d& other) {
    mBlock = new KvGeBoundBlock3d(other);
}

ZTBoundBlock3d::ZTBoundBlock3d(const ZTVector3d& basePoint, const ZTVector3d& dir1,
                               const ZTVector3d& dir2, const ZTVector3d& dir3) {
    mBlock = new KvGeBoundBlock3d(basePoint.ToKvGePoint3D(), dir1.ToKvGeVector3D(),
                                  dir2.ToKvGeVector3D(), dir3.ToKvGeVector3D());
}

// A handle whose own block could not be allocated holds no block either.
KvGeBoundBlock3d& ZTBoundBlock3d::block() const {
    const auto* holder = mBlock.Get();
    // Three states end in the same error: no holder, a holder with a null pointer, and a block
    // whose impEntity() is null. The order matters, because each test dereferences what the one
    // before it proved.
    if (!holder || !holder->get() || !holder->get()->impEntity()) {
        throw Runtime::NullReferenceException();
    }
    return *holder->get();
}

void ZTBoundBlock3d::GetMinMaxPoints(ZTVector3d& min, ZTVector3d& max) const {
    // The kernel fills locals first, so when block() throws, the caller's min and max keep their
    // old values.
    KvGePoint3d lo, hi;
    block().getMinMaxPoints(lo, hi);
    min = ZTVector3d(lo);
    max = ZTVector3d(hi);
}

void ZTBoundBlock3d::Get(ZTVector3d& basePoint, ZTVector3d& dir1, ZTVector3d& dir2,
                         ZTVector3d& dir3) const {
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    block().get(base, d1, d2, d3);
    basePoint = ZTVector3d(base);
    dir1 = ZTVector3d(d1);
    dir2 = ZTVector3d(d2);
    dir3 = ZTVector3d(d3);
}

void ZTBoundBlock3d::Set(const ZTVector3d& basePoint, const ZTVector3d& dir1,
                         const ZTVector3d& dir2, const ZTVector3d& dir3) {
    block().set(basePoint.ToKvGePoint3D(), dir1.ToKvGeVector3D(), dir2.ToKvGeVector3D(),
                dir3.ToKvGeVector3D());
}

void ZTBoundBlock3d::Set(const ZTVector3d& point1, const ZTVector3d& point2) {
    block().set(point1.ToKvGePoint3D(), point2.ToKvGePoint3D());
}

}  // namespace Velmora::Zentara::Managed
