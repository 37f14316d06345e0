/*
 * This handle owns no geometry itself: construction allocates an implementation block and attaches
 * the handle, and the remaining methods forward to it through block(). Points and vectors pass
 * straight through, with the global point tolerance added for the containment and disjointness
 * tests. A failed allocation leaves mImp null, so forwarding is guarded, and the mutators still
 * return the handle so that calls can be chained.
 */
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// Attaching comes after construction and records both the handle and its entity type; a null block
// skips this and is returned as it is.
KvGeImpBoundBlock3d* attached(KvGeImpBoundBlock3d* imp, KvGeBoundBlock3d* handle) noexcept {
    if (imp) imp->attach(handle, KvGeEntityType::kBoundBlock3d);
    return imp;
}

}  // namespace

KvGeBoundBlock3d::KvGeBoundBlock3d() noexcept {
    mImp = attached(new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d(), this);
}

// Default-constructing the base keeps the source's implementation out of this handle until its own
// block is made below.
KvGeBoundBlock3d::KvGeBoundBlock3d(const KvGeBoundBlock3d& other) noexcept : KvGeEntity3d() {
    // A source without a block (its allocation failed) is copied as the empty block.
    const KvGeImpBoundBlock3d* source = other.block();
    auto* imp = source ? new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d(*source)
                       : new (KvGeImpBoundBlock3d::allocTag(), this) KvGeImpBoundBlock3d();
    mImp = attached(imp, this);
}

KvGeBoundBlock3d::KvGeBoundBlock3d(const KvGePoint3d& base, const KvGeVector3d& dir1,
                                   const KvGeVector3d& dir2, const KvGeVector3d& dir3) noexcept {
    // The edge vectors go to the block in the given order, and get() hands them back through
    // parameters in that same order.
    mImp = attached(new (KvGeImpBoundBlock3d::allocTag(), this)
                        KvGeImpBoundBlock3d(base, dir1, dir2, dir3),
                    this);
}

KvGeBoundBlock3d& KvGeBoundBlock3d::operator=(const KvGeBoundBlock3d& other) noexcept {
    KvGeImpBoundBlock3d* mine = block();
    const KvGeImpBoundBlock3d* theirs = other.block();
    // Nothing is copied from a source without a block, and the pointer comparison covers both
    // self-assignment and two handles on one block.
    if (!theirs || mine == theirs) return *this;
    // Without a block of its own (its allocation failed) the handle takes a clone.
    if (!mine) {
        KvGeEntity3d::operator=(other);
        return *this;
    }
    *mine = *theirs;
    return *this;
}

// The downcast relies on mImp holding a KvGeImpBoundBlock3d or null, so whatever stores another
// implementation in this handle would break every forwarding call.
KvGeImpBoundBlock3d* KvGeBoundBlock3d::block() const noexcept {
    return static_cast<KvGeImpBoundBlock3d*>(mImp);
}

bool KvGeBoundBlock3d::contains(const KvGePoint3d& p) const {
    return mImp && block()->contains(p, kvGeGlobalTol.pointTolerance());
}

bool KvGeBoundBlock3d::isDisjoint(const KvGeBoundBlock3d& other) const {
    // Both blocks must exist before either is dereferenced; otherwise the answer is false, the
    // same as for blocks not found disjoint.
    return mImp && other.mImp &&
           block()->isDisjoint(*other.block(), kvGeGlobalTol.pointTolerance());
}

KvGeBoundBlock3d& KvGeBoundBlock3d::extend(const KvGePoint3d& p) {
    if (mImp) block()->extend(p);
    return *this;
}

KvGeBoundBlock3d& KvGeBoundBlock3d::expandBy(double distance) {
    if (mImp) block()->expandBy(distance);
    return *this;
}

void KvGeBoundBlock3d::get(KvGePoint3d& base, KvGeVector3d& dir1, KvGeVector3d& dir2,
                           KvGeVector3d& dir3) const {
    // Without a block the four outputs are left unwritten.
    if (mImp) block()->get(base, dir1, dir2, dir3);
}

void KvGeBoundBlock3d::getMinMaxPoints(KvGePoint3d& min, KvGePoint3d& max) const {
    if (mImp) block()->getMinMaxPoints(min, max);
}

// False covers both a general block and a handle without one.
bool KvGeBoundBlock3d::isBox() const { return mImp && block()->isBox(); }

KvGeBoundBlock3d& KvGeBoundBlock3d::setIsBox(bool isBox) {
    if (mImp) block()->setIsBox(isBox);
    return *this;
}

KvGeBoundBlock3d& KvGeBoundBlock3d::set(const KvGePoint3d& p1, const KvGePoint3d& p2) {
    if (mImp) block()->set(p1, p2);
    return *this;
}

KvGeBoundBlock3d& KvGeBoundBlock3d::set(const KvGePoint3d& base, const KvGeVector3d& dir1,
                                        const KvGeVector3d& dir2, const KvGeVector3d& dir3) {
    if (mImp) block()->set(base, dir1, dir2, dir3);
    return *this;
}
