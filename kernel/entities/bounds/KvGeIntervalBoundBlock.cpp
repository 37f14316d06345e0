/*
 * Keeps a block and an interval by value and in step with the curve they belong to. The setters
 * replace the stored values, while the two notice handlers act on the link to the curve: a
 * modification ends the object, and a transformation either moves the block or ends the object
 * too. Notices under other relations are ignored.
 */
#include "kernel/entities/bounds/KvGeIntervalBoundBlock.h"

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/core/KvGeLinkDescriptor.h"
#include "kernel/foundation/KvGeMatrix3d.h"

namespace {

// A null link yields false, so a notice that carries none changes nothing.
bool underCurveRelation(const DependencyLink* link) noexcept {
    return link && link->descriptor()->hasName(KvGeIntervalBoundBlock::kCurveRelation);
}

}  // namespace

KvGeIntervalBoundBlock::KvGeIntervalBoundBlock(const KvGeImpBoundBlock3d& boundBlock,
                                               const KvGeImpInterval& interval) noexcept
    : mBoundBlock(boundBlock), mInterval(interval) {}

KvGeIntervalBoundBlock::KvGeIntervalBoundBlock(const KvGeIntervalBoundBlock& other) noexcept
    : KvGeImpObject(other), mBoundBlock(other.mBoundBlock), mInterval(other.mInterval) {}

void KvGeIntervalBoundBlock::set(const KvGeImpBoundBlock3d& boundBlock,
                                 const KvGeImpInterval& interval) noexcept {
    setBoundBlock(boundBlock);
    setInterval(interval);
}

void KvGeIntervalBoundBlock::setBoundBlock(const KvGeImpBoundBlock3d& boundBlock) noexcept {
    mBoundBlock = boundBlock;
}

void KvGeIntervalBoundBlock::setInterval(const KvGeImpInterval& interval) noexcept {
    mInterval = interval;
}

bool KvGeIntervalBoundBlock::isKindOf(int code, bool asPublic) const {
    return code == KvGeEntityType::kIntervalBoundBlock || KvGeImpObject::isKindOf(code, asPublic);
}

int KvGeIntervalBoundBlock::type(bool) const { return KvGeEntityType::kIntervalBoundBlock; }

KvGeImpObject* KvGeIntervalBoundBlock::copyNear(const void* neighbour) const {
    return new (KvGeIntervalBoundBlock::allocTag(), neighbour) KvGeIntervalBoundBlock(*this);
}

KvGeImpObject* KvGeIntervalBoundBlock::copy() const { return new KvGeIntervalBoundBlock(*this); }

void KvGeIntervalBoundBlock::onPartnerModified(const DependencyLink* link) {
    // The object frees itself, so it must have been made with new, and nothing may touch it once
    // this has run.
    if (underCurveRelation(link)) delete this;
}

void KvGeIntervalBoundBlock::onPartnerTransformed(const DependencyLink* link,
                                                  const KvGeMatrix3d& xform) {
    if (!underCurveRelation(link)) return;
    // The block leaves itself unchanged under a projective matrix: it would
    // then no longer bound the transformed curve.
    if (xform(3, 0) != 0.0 || xform(3, 1) != 0.0 || xform(3, 2) != 0.0 || xform(3, 3) != 1.0) {
        // The bottom row has to be exactly 0, 0, 0, 1; even a uniform scale written as 2 in entry
        // (3, 3) ends the object. The return keeps the code below from using the destroyed block.
        delete this;
        return;
    }
    mBoundBlock.transformBy(xform);
}
