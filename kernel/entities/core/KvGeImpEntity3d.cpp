/*
 * Turns the elementary movements of an entity into matrices for the subclass's transformBy, keeps
 * track of the one handle that stands for the implementation, and caches an external
 * representation. The handle pointer is untyped, so the dimension flag is set along with it and
 * decides each cast back. The ownership flag marks a handle that this object must delete, which
 * goes when another handle attaches or the implementation dies.
 */
#include "kernel/entities/core/KvGeImpEntity3d.h"

#include <memory>

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/core/KvGeImpExternalObject.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"

KvGeImpEntity3d::~KvGeImpEntity3d() {
    if (mOwnsHandle) {
        dropOwnedHandle();
    } else if (mHandle) {
        if (mHandleIs2d)
            KvGeHandleCore::cutLoose<KvGeEntity2d>(mHandle, this);
        else
            KvGeHandleCore::cutLoose<KvGeEntity3d>(mHandle, this);
    }
    mHandle = nullptr;
}

bool KvGeImpEntity3d::isKindOf(int code, bool asPublic) const {
    // A negative stored code, say -30, makes the public answer kEntity2d; with asPublic false the
    // same object answers to kEntity3d.
    const int own = asPublic && mEntityType < 0 ? KvGeEntityType::kEntity2d
                                                : KvGeEntityType::kEntity3d;
    return code == own || KvGeImpObject::isKindOf(code, asPublic);
}

KvGeImpEntity3d& KvGeImpEntity3d::translateBy(const KvGeVector3d& v) {
    return transformBy(KvGeMatrix3d::translation(v));
}

KvGeImpEntity3d& KvGeImpEntity3d::rotateBy(double angle, const KvGeVector3d& axis,
                                           const KvGePoint3d& center) {
    return transformBy(KvGeMatrix3d::rotation(angle, axis, center));
}

KvGeImpEntity3d& KvGeImpEntity3d::scaleBy(double factor, const KvGePoint3d& center) {
    return transformBy(KvGeMatrix3d::scaling(factor, center));
}

KvGeImpEntity3d& KvGeImpEntity3d::mirror(const KvGeImpPlanarEnt& plane) {
    // The matrix builder reads a public plane; this one has an orthonormal frame.
    const KvGePlane mirrorPlane(plane.pointOnPlane(), plane.normal());
    if (!mirrorPlane.impEntity()) return *this;  // no storage: nothing to reflect in
    return transformBy(KvGeMatrix3d::mirroring(mirrorPlane));
}

void* KvGeImpEntity3d::createExternalObject() { return nullptr; }

void* KvGeImpEntity3d::externalObject() {
    // The addLink() call below makes this entity the first end, so the holder is the second.
    if (const DependencyLink* link = firstLink(KvGeImpExternalObject::kEntityRelation))
        return static_cast<const KvGeImpExternalObject*>(link->second())->externalPtr();

    // A null result is cached too: its holder is linked all the same, and later calls return null
    // without asking again until the holder goes.
    void* external = createExternalObject();
    // The kind picks the matching deleter on release; whatever is not a surface counts as a curve.
    const int kind = isKindOf(KvGeEntityType::kSurface, true) ? KvGeEntityType::kSurface
                                                               : KvGeEntityType::kCurve3d;
    std::unique_ptr<KvGeImpExternalObject> holder(
        new (KvGeImpExternalObject::allocTag(), this) KvGeImpExternalObject(external, kind));
    if (!holder) {
        // Handed out uncached, the representation would never be released.
        KvGeImpExternalObject::release(external, kind);
        return nullptr;
    }
    // Unlinked, the holder goes and releases the representation with it.
    if (!addLink(holder.get(), KvGeImpExternalObject::kEntityRelation)) return nullptr;
    // Each side depends on the other, so the holder is kept: its deletion
    // waits on the link and happens when the entity changes or goes.
    holder.release()->deleteIfUnkept();
    return external;
}

void KvGeImpEntity3d::attach(KvGeEntity3d* handle, int code) noexcept {
    // Attaching the handle already served keeps its ownership flag; a different one first deletes
    // a handle owned here.
    if (handle != mHandle) dropOwnedHandle();
    mHandle = handle;
    mHandleIs2d = false;
    mEntityType = static_cast<std::int16_t>(code);
}

void KvGeImpEntity3d::attach2d(KvGeEntity2d* handle, int code) noexcept {
    if (handle != mHandle) dropOwnedHandle();
    mHandle = handle;
    mHandleIs2d = true;
    // Codes 30 and -30 are both stored as -30, so a negative code read from entityType() can be
    // passed on unchanged.
    mEntityType = static_cast<std::int16_t>(code < 0 ? code : -code);
}

void KvGeImpEntity3d::dropOwnedHandle() noexcept {
    // A handle we made ourselves would be lost once another one attaches.
    if (!mOwnsHandle || !mHandle) return;
    mOwnsHandle = 0;
    void* handle = mHandle;
    // Cleared before the delete, so that a forgetHandle() call from the dying handle finds no
    // match and changes nothing.
    mHandle = nullptr;
    if (mHandleIs2d)
        KvGeHandleCore::deleteMadeHandle<KvGeEntity2d>(handle);
    else
        KvGeHandleCore::deleteMadeHandle<KvGeEntity3d>(handle);
}

KvGeEntity3d* KvGeImpEntity3d::entity3d(bool create) {
    if (mHandle) return mHandleIs2d ? nullptr : static_cast<KvGeEntity3d*>(mHandle);
    if (!create) return nullptr;
    KvGeEntity3d* handle = newBorrowingHandle();
    // The constructor's attach has already filled mHandle; after a failed allocation nothing is
    // recorded and a later call tries again.
    if (handle) mOwnsHandle = 1;
    return handle;
}

KvGeEntity3d* KvGeImpEntity3d::newBorrowingHandle() {
    // The constructor attaches it under type(true).
    return new (KvGeEntity3d::allocTag(), this) KvGeEntity3d(this, KvGeHandleOwnership::kBorrowsImp);
}

KvGeEntity2d* KvGeImpEntity3d::entity2d(bool create) {
    if (mHandle) return mHandleIs2d ? static_cast<KvGeEntity2d*>(mHandle) : nullptr;
    if (!create) return nullptr;
    auto* handle = new (KvGeEntity2d::allocTag(), this)
        KvGeEntity2d(this, KvGeHandleOwnership::kBorrowsImp);
    if (handle) mOwnsHandle = 1;
    return handle;
}

void KvGeImpEntity3d::forgetHandle(const void* handle) noexcept {
    // A handle replaced by another since must not clear its successor's entry.
    if (mHandle != handle) return;
    mHandle = nullptr;
    mOwnsHandle = 0;
}
