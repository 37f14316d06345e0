/*
 * Ties the life of an external representation to its holder: a change notice deletes the holder,
 * and its destructor passes the pointer and its kind on to the matching deleter.
 */
#include "kernel/entities/core/KvGeImpExternalObject.h"

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/surface/KvGeImpSurface.h"

KvGeImpExternalObject::~KvGeImpExternalObject() { release(mExternalPtr, mExternalKind); }

void KvGeImpExternalObject::release(void* externalPtr, int kind) {
    if (!externalPtr) return;
    if (kind == KvGeEntityType::kSurface)
        KvGeImpSurface::deleteExternalSurface(externalPtr);
    else
        KvGeImpCurve3d::deleteExternalCurve(externalPtr);
}

bool KvGeImpExternalObject::isKindOf(int code, bool asPublic) const {
    return code == KvGeEntityType::kExternalObject || KvGeImpObject::isKindOf(code, asPublic);
}

int KvGeImpExternalObject::type(bool) const { return KvGeEntityType::kExternalObject; }

KvGeImpObject* KvGeImpExternalObject::copyNear(const void* neighbour) const {
    // The copy's pointer is null, so its destructor releases nothing.
    return new (KvGeImpExternalObject::allocTag(), neighbour) KvGeImpExternalObject(*this);
}

KvGeImpObject* KvGeImpExternalObject::copy() const { return new KvGeImpExternalObject(*this); }

// Whatever changed the entity, the representation no longer shows it.
void KvGeImpExternalObject::onPartnerModified(const DependencyLink*) { delete this; }

// The entity's broadcast can go on after this deletion because unlink() blanks the link in the
// running snapshot; no member may be used afterwards.
void KvGeImpExternalObject::onPartnerTransformed(const DependencyLink*, const KvGeMatrix3d&) {
    delete this;
}

void KvGeImpExternalObject::onPartnerIntervalChanged(const DependencyLink*) { delete this; }

// externalObject() left the holder waiting on its link, so unlink() finds it unkept and queues it
// for deletion.
void KvGeImpExternalObject::onPartnerDeleted(const DependencyLink*) {}
