// Entity records: the type code, then the fields of the kind, dispatched by
// the kind tables; and the field formats of the extension's kinds, which
// belong to the extension library.
#include "kernel/io/KvGeFileIOX.h"

#include <memory>

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/io/KvGeEntityKinds.h"
#include "kernel/io/KvGeFiler.h"
#include "kernel/io/KvGeNestedEntity.h"

namespace {

// The caller looks the row up by entity.type(), the same value that is written as the code, so the
// code and the field format that follows it agree.
template <class Entity>
Kvex::ErrorStatus writeRecord(KvGeFiler* filer, const Entity& entity, const KvGeLibVersion& version,
                              const KvGeEntityKind<Entity>* kind) {
    // Nothing is written for a kind without a format.
    if (!kind || !kind->out) return Kvex::kUnhandledType;
    // The code goes first because readRecord chooses the row by it before it can read any field.
    // If the fields fail afterwards, the code is already in the stream.
    if (const Kvex::ErrorStatus status = filer->writeInt(entity.type(), version)) return status;
    return kind->out(filer, entity, version);
}

// One body serves both dimensions: findKind is the lookup of the dimension's table, and Entity
// follows from it.
template <class Entity>
Kvex::ErrorStatus readRecord(KvGeFiler* filer, Entity** entity, const void* owner,
                             const KvGeLibVersion& version,
                             const KvGeEntityKind<Entity>* (*findKind)(std::int32_t) noexcept) {
    *entity = nullptr;
    std::int32_t code = 0;
    // The code is consumed even when no row matches it. The fields behind it are then left unread,
    // and since the record carries no length, the reader cannot skip over them.
    if (const Kvex::ErrorStatus status = filer->readInt(&code, version)) return status;
    const KvGeEntityKind<Entity>* kind = findKind(code);
    if (!kind || !kind->create) return Kvex::kUnhandledType;
    // Only a starting value: a maker that answers null must set the reason, or the caller would
    // get Kvex::kOk with a null entity.
    Kvex::ErrorStatus why = Kvex::kOk;
    Entity* made = kind->create(owner, why);
    if (!made) return why;
    // A row that offers create must also have a field reader, since it is called here without a
    // null check.
    const Kvex::ErrorStatus status = kind->in(filer, *made, version);
    // Both conditions matter: a kernel kind may pass on the same status from a nested extension
    // entity, and it is then handed out as after any other field failure.
    if (status == Kvex::kExtensionEntryMissing && kind->fromExtension) {
        // Without its field reader the library's handle can take nothing
        // from the stream: not an entity worth handing out.
        delete made;
        return status;
    }
    *entity = made;
    // May be a failure with a non-null entity, so a caller has to look at the pointer as well as
    // the status to know whether there is something to delete.
    return status;
}

// Takes the code as an argument because the parent has already read it and can check the kind
// before anything is made. The role of the row is not looked at here.
template <class Entity>
Kvex::ErrorStatus readNestedRecord(KvGeFiler* filer, Entity** entity, std::int32_t type,
                                   const KvGeLibVersion& version,
                                   const KvGeEntityKind<Entity>* (*findKind)(std::int32_t) noexcept) {
    *entity = nullptr;
    // Has to live until the fields are read: kind->in may come back to this function for records
    // nested deeper, and the limit keeps the stream from driving that recursion without end.
    const KvGeNestingGuard guard;
    if (guard.tooDeep()) return Kvex::kNestingTooDeep;
    const KvGeEntityKind<Entity>* kind = findKind(type);
    if (!kind || !kind->createNested) return Kvex::kUnhandledType;
    Kvex::ErrorStatus why = Kvex::kOk;
    // Owned locally, so every early return below frees the handle; readRecord instead leaves a
    // half-read entity to its caller.
    std::unique_ptr<Entity> made(kind->createNested(why));
    if (!made) return why;
    if (const Kvex::ErrorStatus status = kind->in(filer, *made, version)) return status;
    *entity = made.release();
    return Kvex::kOk;
}

// Fills an entity that exists already. No code is read, so the stream must stand at the first
// field, and an unhandled kind leaves it untouched.
template <class Entity>
Kvex::ErrorStatus inByKind(KvGeFiler* filer, Entity& entity, const KvGeLibVersion& version,
                           const KvGeEntityKind<Entity>* kind) {
    if (!kind || !kind->in) return Kvex::kUnhandledType;
    return kind->in(filer, entity, version);
}

// Writes no code, unlike writeRecord: whoever reads these fields back must know the kind from
// elsewhere.
template <class Entity>
Kvex::ErrorStatus outByKind(KvGeFiler* filer, const Entity& entity, const KvGeLibVersion& version,
                            const KvGeEntityKind<Entity>* kind) {
    if (!kind || !kind->out) return Kvex::kUnhandledType;
    return kind->out(filer, entity, version);
}

}  // namespace

Kvex::ErrorStatus KvGeFileIOX::writeEntity(KvGeFiler* filer, const KvGeEntity2d& entity,
                                           const KvGeLibVersion& version) {
    return writeRecord(filer, entity, version, kvGeEntityKind2d(entity.type()));
}

Kvex::ErrorStatus KvGeFileIOX::writeEntity(KvGeFiler* filer, const KvGeEntity3d& entity,
                                           const KvGeLibVersion& version) {
    return writeRecord(filer, entity, version, kvGeEntityKind3d(entity.type()));
}

// The record does not say its dimension, so the caller must choose the overload that matches the
// one used for writing.
Kvex::ErrorStatus KvGeFileIOX::readEntity(KvGeFiler* filer, KvGeEntity2d** entity, const void* owner,
                                          const KvGeLibVersion& version) {
    return readRecord(filer, entity, owner, version, &kvGeEntityKind2d);
}

Kvex::ErrorStatus KvGeFileIOX::readEntity(KvGeFiler* filer, KvGeEntity3d** entity, const void* owner,
                                          const KvGeLibVersion& version) {
    return readRecord(filer, entity, owner, version, &kvGeEntityKind3d);
}

Kvex::ErrorStatus KvGeFileIOX::readEntityOfType(KvGeFiler* filer, KvGeEntity2d** entity, std::int32_t type,
                                                const KvGeLibVersion& version) {
    return readNestedRecord(filer, entity, type, version, &kvGeEntityKind2d);
}

Kvex::ErrorStatus KvGeFileIOX::readEntityOfType(KvGeFiler* filer, KvGeEntity3d** entity, std::int32_t type,
                                                const KvGeLibVersion& version) {
    return readNestedRecord(filer, entity, type, version, &kvGeEntityKind3d);
}

// Chosen when the argument's static type is the base handle; the kind then comes from type() at
// run time. An argument whose own class has an overload goes straight to that format.
Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeEntity2d& entity, const KvGeLibVersion& version) {
    return inByKind(filer, entity, version, kvGeEntityKind2d(entity.type()));
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeEntity3d& entity, const KvGeLibVersion& version) {
    return inByKind(filer, entity, version, kvGeEntityKind3d(entity.type()));
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeEntity2d& entity,
                                         const KvGeLibVersion& version) {
    return outByKind(filer, entity, version, kvGeEntityKind2d(entity.type()));
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeEntity3d& entity,
                                         const KvGeLibVersion& version) {
    return outByKind(filer, entity, version, kvGeEntityKind3d(entity.type()));
}

// ------------------------------------------------------------ extension kinds

#define KVGE_EXTENSION_FIELDS(Kind)                                                                     \
    Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, Kind& entity,                             \
                                            const KvGeLibVersion& version) {                            \
        return kvGeExtInFields(filer, entity, version);                                                 \
    }                                                                                                   \
    Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const Kind& entity,                      \
                                             const KvGeLibVersion& version) {                           \
        return kvGeExtOutFields(filer, entity, version);                                                \
    }

// Each line defines the reader and writer of one kind, both declared in the header, and needs
// matching kvGeExtInFields and kvGeExtOutFields overloads. There is no semicolon because the macro
// expands to whole function definitions.
KVGE_EXTENSION_FIELDS(KvGeSphere)
KVGE_EXTENSION_FIELDS(KvGeCylinder)
KVGE_EXTENSION_FIELDS(KvGeTorus)
KVGE_EXTENSION_FIELDS(KvGeCone)
KVGE_EXTENSION_FIELDS(KvGeEllipCone)
KVGE_EXTENSION_FIELDS(KvGeExternalSurface)
KVGE_EXTENSION_FIELDS(KvGeNurbSurface)
KVGE_EXTENSION_FIELDS(KvGeOffsetSurface)
KVGE_EXTENSION_FIELDS(KvGeExternalCurve3d)
KVGE_EXTENSION_FIELDS(KvGeExternalCurve2d)
KVGE_EXTENSION_FIELDS(KvGeCurveBoundary)

#undef KVGE_EXTENSION_FIELDS
