#include "kernel/io/KvGeEntityFactory.h"

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/io/KvGeEntityKinds.h"

namespace {

template <class Entity>
Entity* create(const KvGeEntityKind<Entity>* kind, const void* owner) {
    if (!kind || !kind->create) return nullptr;
    Kvex::ErrorStatus why = Kvex::kOk;
    return kind->create(owner, why);
}

template <class Entity>
Entity* assigned(Entity* clone, const Entity& source) {
    if (!clone) return nullptr;
    *clone = source;
    // An assignment that could not copy leaves the clone without one.
    if (clone->impEntity() || !source.impEntity()) return clone;
    delete clone;
    return nullptr;
}

}  // namespace

KvGeEntity2d* kvGeCreateEntity2d(const std::int32_t& type, const void* owner) {
    return create(kvGeEntityKind2d(type), owner);
}

KvGeEntity3d* kvGeCreateEntity3d(const std::int32_t& type, const void* owner) {
    return create(kvGeEntityKind3d(type), owner);
}

KvGeEntity2d* kvGeCloneEntity2d(const KvGeEntity2d& source, const void* owner) {
    const std::int32_t type = source.type();
    return assigned(kvGeCreateEntity2d(type, owner), source);
}

KvGeEntity3d* kvGeCloneEntity3d(const KvGeEntity3d& source, const void* owner) {
    const std::int32_t type = source.type();
    return assigned(kvGeCreateEntity3d(type, owner), source);
}
