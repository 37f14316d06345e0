/*
 * Reads and writes an entity that sits inside the record of another. A read takes the type code
 * first, looks up its kind, checks the role and then has KvGeFileIOX build the entity, which
 * passes to the caller's pointer on success. A write goes to KvGeFileIOX under a guard that counts
 * depth per thread. The 2-D and 3-D forms share templates and differ in the kind lookup.
 */
#include "kernel/io/KvGeNestedEntity.h"

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/curve/KvGeCurve2d.h"
#include "kernel/entities/curve/KvGeCurve3d.h"
#include "kernel/entities/surface/KvGeSurface.h"
#include "kernel/io/KvGeFileIOX.h"
#include "kernel/io/KvGeFiler.h"

namespace {

// One count per thread, so streams handled in parallel do not use up each other's depth.
thread_local int tNestingDepth = 0;

template <class Entity>
Kvex::ErrorStatus readNested(KvGeFiler* filer, const KvGeLibVersion& version, KvGeEntityRole role,
                             const KvGeEntityKind<Entity>* (*findKind)(std::int32_t) noexcept,
                             std::unique_ptr<Entity>& entity) {
    // Emptied before the first read, so that an early return cannot leave an older entity behind.
    entity.reset();
    std::int32_t code = 0;
    if (const Kvex::ErrorStatus status = filer->readInt(&code, version)) return status;
    // The kind is checked before anything is made for it.
    const KvGeEntityKind<Entity>* kind = findKind(code);
    // A kind may be known and yet have no createNested; it is refused like an unknown code.
    if (!kind || !kind->createNested) return Kvex::kUnhandledType;
    if (role != KvGeEntityRole::kOther && kind->role != role) return Kvex::kWrongEntityKind;
    Entity* made = nullptr;
    if (const Kvex::ErrorStatus status = KvGeFileIOX::readEntityOfType(filer, &made, code, version))
        return status;
    entity.reset(made);
    return Kvex::kOk;
}

template <class Entity>
Kvex::ErrorStatus writeNested(KvGeFiler* filer, const KvGeLibVersion& version, const Entity& entity) {
    // The guard counts this record before the test and must live until writeEntity returns, so
    // that deeper records see it.
    const KvGeNestingGuard guard;
    if (guard.tooDeep()) return Kvex::kNestingTooDeep;
    return KvGeFileIOX::writeEntity(filer, entity, version);
}

}  // namespace

Kvex::ErrorStatus KvGeNestedEntity::read(KvGeFiler* filer, const KvGeLibVersion& version, KvGeEntityRole role,
                                         std::unique_ptr<KvGeEntity2d>& entity) {
    return readNested(filer, version, role, &kvGeEntityKind2d, entity);
}

Kvex::ErrorStatus KvGeNestedEntity::read(KvGeFiler* filer, const KvGeLibVersion& version, KvGeEntityRole role,
                                         std::unique_ptr<KvGeEntity3d>& entity) {
    return readNested(filer, version, role, &kvGeEntityKind3d, entity);
}

Kvex::ErrorStatus KvGeNestedEntity::write(KvGeFiler* filer, const KvGeLibVersion& version,
                                          const KvGeEntity2d& entity) {
    return writeNested(filer, version, entity);
}

Kvex::ErrorStatus KvGeNestedEntity::write(KvGeFiler* filer, const KvGeLibVersion& version,
                                          const KvGeEntity3d& entity) {
    return writeNested(filer, version, entity);
}

// The cast is unchecked: the caller must have read the entity for the curve role.
const KvGeCurve3d& KvGeNestedEntity::asCurve(const KvGeEntity3d& entity) noexcept {
    return static_cast<const KvGeCurve3d&>(entity);
}

// 2-D handles share one layout: any serves as a curve handle.
const KvGeCurve2d& KvGeNestedEntity::asCurve(const KvGeEntity2d& entity) noexcept {
    return static_cast<const KvGeCurve2d&>(entity);
}

const KvGeSurface& KvGeNestedEntity::asSurface(const KvGeEntity3d& entity) noexcept {
    return static_cast<const KvGeSurface&>(entity);
}

// release() empties the caller's pointer, so the handle is not deleted a second time when that
// pointer goes.
void KvGeNestedEntity::handOver(std::unique_ptr<KvGeEntity2d>& entity) noexcept {
    KvGeHandleCore::handToImplementation(entity.release());
}

void KvGeNestedEntity::handOver(std::unique_ptr<KvGeEntity3d>& entity) noexcept {
    KvGeHandleCore::handToImplementation(entity.release());
}

KvGeNestingGuard::KvGeNestingGuard() noexcept { ++tNestingDepth; }

KvGeNestingGuard::~KvGeNestingGuard() { --tNestingDepth; }

// The guard does not stop anything itself; its holder must ask. The count includes the guard, so
// exactly kMaxNesting levels pass and the next is too deep.
bool KvGeNestingGuard::tooDeep() const noexcept { return tNestingDepth > KvGeFileIOX::kMaxNesting; }
