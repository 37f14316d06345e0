/*
 * Each constructor allocates one 3-D implementation block, attaches this handle to it and stores
 * it in mImp; later calls lift their 2-D arguments with kvGeLift, forward to that block and drop z
 * from what comes back. Since allocation can fail, mImp may be null, and the forwarding methods
 * test it first: queries then answer false, while setters and getters do nothing. Tests that need
 * a tolerance read the global one at the time of the call.
 */
#include "kernel/entities/bounds/KvGeBoundBlock2d.h"

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/core/KvGeLift2d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"

namespace {

// Passes a null block through untouched, so a constructor whose allocation failed simply ends with
// a null mImp.
KvGeImpBoundBlock3d* attached(KvGeImpBoundBlock3d* imp, KvGeBoundBlock2d* handle) noexcept {
    if (imp) imp->attach2d(handle, KvGeEntityType::kBoundBlock2d);
    return imp;
}

}  // namespace

KvGeBoundBlock2d::KvGeBoundBlock2d() noexcept {
    mImp = attached(new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d(), this);
}

// The base is default-constructed rather than copied, because the new handle gets a block of its
// own below.
KvGeBoundBlock2d::KvGeBoundBlock2d(const KvGeBoundBlock2d& other) noexcept : KvGeEntity2d() {
    // A source without a block (its allocation failed) is copied as the empty block.
    const KvGeImpBoundBlock3d* source = other.block();
    auto* imp = source ? new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d(*source)
                       : new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d();
    mImp = attached(imp, this);
}

KvGeBoundBlock2d::KvGeBoundBlock2d(const KvGePoint2d& p1, const KvGePoint2d& p2) noexcept {
    mImp = attached(new (KvGeImpBoundBlock3d::allocTag(), this)
                        KvGeImpBoundBlock3d(kvGeLift(p1), kvGeLift(p2)),
                    this);
}

KvGeBoundBlock2d::KvGeBoundBlock2d(const KvGePoint2d& base, const KvGeVector2d& dir1,
                                   const KvGeVector2d& dir2) noexcept {
    // The zero third direction keeps the parallelogram flat in the plane of the lifted points.
    mImp = attached(new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d(
                        kvGeLift(base), kvGeLift(dir1), kvGeLift(dir2), KvGeVector3d::kZero),
                    this);
}

KvGeBoundBlock2d& KvGeBoundBlock2d::operator=(const KvGeBoundBlock2d& other) noexcept {
    KvGeImpBoundBlock3d* mine = block();
    const KvGeImpBoundBlock3d* theirs = other.block();
    // A source without a block leaves this handle as it was, and a block shared by both handles
    // needs no copy.
    if (!theirs || mine == theirs) return *this;
    // With no block to copy into, the base assignment has to supply the implementation.
    if (!mine) {
        KvGeEntity2d::operator=(other);
        return *this;
    }
    *mine = *theirs;
    return *this;
}

KvGeImpBoundBlock3d* KvGeBoundBlock2d::block() const noexcept {
    return static_cast<KvGeImpBoundBlock3d*>(mImp);
}

bool KvGeBoundBlock2d::contains(const KvGePoint2d& p) const {
    return mImp && block()->contains(kvGeLift(p), kvGeGlobalTol.pointTolerance());
}

bool KvGeBoundBlock2d::isDisjoint(const KvGeBoundBlock2d& other) const {
    // A missing block on either side gives false, which means "not shown to be disjoint" rather
    // than "overlapping".
    return mImp && other.mImp &&
           block()->isDisjoint(*other.block(), kvGeGlobalTol.pointTolerance());
}

KvGeBoundBlock2d& KvGeBoundBlock2d::extend(const KvGePoint2d& p) {
    if (mImp) block()->extend(kvGeLift(p));
    return *this;
}

KvGeBoundBlock2d& KvGeBoundBlock2d::expandBy(double distance) {
    if (mImp) block()->expandBy(distance);
    return *this;
}

void KvGeBoundBlock2d::get(KvGePoint2d& base, KvGeVector2d& dir1, KvGeVector2d& dir2) const {
    // The output arguments keep their old values when there is no block, so callers should
    // initialise them.
    if (!mImp) return;
    KvGePoint3d b;
    KvGeVector3d d1;
    KvGeVector3d d2;
    KvGeVector3d d3;
    // The 3-D getter needs a third direction to write to; d3 is then discarded.
    block()->get(b, d1, d2, d3);
    base.set(b.x, b.y);
    dir1.set(d1.x, d1.y);
    dir2.set(d2.x, d2.y);
}

void KvGeBoundBlock2d::getMinMaxPoints(KvGePoint2d& min, KvGePoint2d& max) const {
    if (!mImp) return;
    KvGePoint3d lo;
    KvGePoint3d hi;
    block()->getMinMaxPoints(lo, hi);
    min.set(lo.x, lo.y);
    max.set(hi.x, hi.y);
}

bool KvGeBoundBlock2d::isBox() const { return mImp && block()->isBox(); }

KvGeBoundBlock2d& KvGeBoundBlock2d::setIsBox(bool isBox) {
    if (mImp) block()->setIsBox(isBox);
    return *this;
}

KvGeBoundBlock2d& KvGeBoundBlock2d::set(const KvGePoint2d& p1, const KvGePoint2d& p2) {
    if (mImp) block()->set(kvGeLift(p1), kvGeLift(p2));
    return *this;
}

KvGeBoundBlock2d& KvGeBoundBlock2d::set(const KvGePoint2d& base, const KvGeVector2d& dir1,
                                        const KvGeVector2d& dir2) {
    if (mImp) block()->set(kvGeLift(base), kvGeLift(dir1), kvGeLift(dir2), KvGeVector3d::kZero);
    return *this;
}
