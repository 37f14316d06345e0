#pragma once

#include <cstdint>

#include "kernel/extension/KvexErrorStatus.h"

class KvGeEntity2d;
class KvGeEntity3d;
class KvGeFiler;
class KvGeLibVersion;

// What a nested record may stand for where a field takes one.
enum class KvGeEntityRole : std::uint8_t { kOther, kCurve, kSurface };

// One entity kind of one dimension: how the factory and the filer make it
// and move its fields. A kind joins the kernel by adding its row to the table
// of its dimension (KvGeEntityKinds.cpp); the factory, the record readers and
// writers and the nested-kind checks all go by these rows.
//
// The makers answer null when they cannot make the handle and then say why:
// Kvex::kOutOfMemory, or Kvex::kExtensionEntryMissing for a kind of the
// extension library whose entry is not there; the storage is freed either
// way. A null maker: that way of making is not offered for the kind.
template <class Entity>
struct KvGeEntityKind {
    std::int32_t code;
    KvGeEntityRole role;
    bool fromExtension;
    // The factory's default handle, next to the owner.
    Entity* (*create)(const void* owner, Kvex::ErrorStatus& why);
    // The handle a nested record is read into.
    Entity* (*createNested)(Kvex::ErrorStatus& why);
    // Field readers and writers of the kind; the reader refuses, with
    // Kvex::kWrongEntityKind, a 3-D handle that is not of the kind's class.
    Kvex::ErrorStatus (*in)(KvGeFiler* filer, Entity& entity, const KvGeLibVersion& version);
    Kvex::ErrorStatus (*out)(KvGeFiler* filer, const Entity& entity, const KvGeLibVersion& version);
};

using KvGeEntityKind2d = KvGeEntityKind<KvGeEntity2d>;
using KvGeEntityKind3d = KvGeEntityKind<KvGeEntity3d>;

// The row of a code, or null for a code the dimension does not know.
const KvGeEntityKind2d* kvGeEntityKind2d(std::int32_t code) noexcept;
const KvGeEntityKind3d* kvGeEntityKind3d(std::int32_t code) noexcept;
