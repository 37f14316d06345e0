#pragma once

#include <tuple>

#include "kernel/extension/KvexErrorStatus.h"
#include "kernel/io/KvGeFieldStream.h"

// Kinds whose fields are read and applied as one group. A group type holds
// the fields as members and gives:
//   fields()       the members in stream order, as a tuple of references;
//   valid()        whether the entity can take them;
//   gather(handle) takes them from the handle, for writing;
//   apply(handle)  hands them to the handle's setters; false when the
//                  entity could not take them (its storage failed).
namespace KvGeFieldGroup {

// The whole group is read and checked before the entity sees any of it.
template <class Group, class Handle>
Kvex::ErrorStatus read(KvGeFiler* filer, Handle& entity, const KvGeLibVersion& version) {
    if (!entity.impEntity()) return Kvex::kOutOfMemory;
    Group group;
    KvGeFieldReader reader(filer, version);
    const Kvex::ErrorStatus status =
        std::apply([&reader](auto&... field) { return reader(field...); }, group.fields());
    if (status) return status;
    if (!group.valid()) return Kvex::kInvalidData;
    return group.apply(entity) ? Kvex::kOk : Kvex::kOutOfMemory;
}

// Nothing is written of a group a reader would refuse.
template <class Group, class Handle>
Kvex::ErrorStatus write(KvGeFiler* filer, const Handle& entity, const KvGeLibVersion& version) {
    if (!entity.impEntity()) return Kvex::kInvalidData;
    Group group;
    group.gather(entity);
    if (!group.valid()) return Kvex::kInvalidData;
    KvGeFieldWriter writer(filer, version);
    return std::apply([&writer](const auto&... field) { return writer(field...); }, group.fields());
}

// A handle made apart and then assigned: the assignment clones it, and an
// array copy that cannot have its storage comes out empty rather than
// failing, so both the made handle and the entity are checked for what was
// read. The made one is checked first, so that the usual failure leaves the
// entity as it was.
template <class Handle, class Check>
bool assignMade(Handle& h, const Handle& made, const Check& holdsAll) {
    if (!made.impEntity() || !holdsAll(made)) return false;
    h = made;
    return h.impEntity() != nullptr && holdsAll(h);
}

}  // namespace KvGeFieldGroup
