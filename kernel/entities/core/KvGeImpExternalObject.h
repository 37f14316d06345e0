#pragma once

#include <cstdint>

#include "kernel/entities/core/KvGeImpObject.h"

// Keeps the one external representation that the extension library made of
// an entity, linked to the entity under "Entity_ExternalObj". Any change of
// the entity (modified, transformed, interval changed) makes it delete
// itself, releasing the representation, so the next request makes a fresh
// one; it goes with the entity otherwise. Type 77.
//
// Each holder releases the representation it holds, so a representation has
// exactly one holder: copies hold none.
class KvGeImpExternalObject : public KvGeImpObject {
public:
    static constexpr const char* kEntityRelation = "Entity_ExternalObj";

    // kind: 28 for a surface's representation, 15 for a curve's.
    KvGeImpExternalObject(void* externalPtr, int kind) noexcept
        : mExternalPtr(externalPtr), mExternalKind(static_cast<std::int16_t>(kind)) {}
    // No links and no representation: one release per representation.
    KvGeImpExternalObject(const KvGeImpExternalObject& other) noexcept
        : KvGeImpObject(other), mExternalKind(other.mExternalKind) {}
    KvGeImpExternalObject& operator=(const KvGeImpExternalObject&) = delete;
    // Releases the representation through the library.
    ~KvGeImpExternalObject() override;

    void* externalPtr() const noexcept { return mExternalPtr; }
    int externalKind() const noexcept { return mExternalKind; }

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    // Fresh holders without a representation.
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    // Releases a representation of that kind through the library (nothing for
    // null, or without the library).
    static void release(void* externalPtr, int kind);

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform) override;
    void onPartnerIntervalChanged(const DependencyLink* link) override;
    // Nothing: the dying entity's link removal deletes this holder.
    void onPartnerDeleted(const DependencyLink* link) override;

private:
    void* mExternalPtr = nullptr;
    std::int16_t mExternalKind = 0;
};
