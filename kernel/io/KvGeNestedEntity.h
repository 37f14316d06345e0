#pragma once

#include <memory>

#include "kernel/extension/KvexErrorStatus.h"
#include "kernel/io/KvGeEntityKinds.h"

class KvGeCurve2d;
class KvGeCurve3d;
class KvGeEntity2d;
class KvGeEntity3d;
class KvGeFiler;
class KvGeLibVersion;
class KvGeSurface;

// The records nested in others: points on curves hold their curve, curve
// intersections both curves, points on surfaces their surface, composites
// their components, offsets their base.
class KvGeNestedEntity {
public:
    KvGeNestedEntity() = delete;

    // A nested record, code and fields, for a field that takes the role
    // (kOther: any kind of the dimension). A code the dimension does not
    // read gives Kvex::kUnhandledType, a kind of another role
    // Kvex::kWrongEntityKind; on any failure the entity stays empty.
    static Kvex::ErrorStatus read(KvGeFiler* filer, const KvGeLibVersion& version, KvGeEntityRole role,
                                  std::unique_ptr<KvGeEntity2d>& entity);
    static Kvex::ErrorStatus read(KvGeFiler* filer, const KvGeLibVersion& version, KvGeEntityRole role,
                                  std::unique_ptr<KvGeEntity3d>& entity);
    static Kvex::ErrorStatus write(KvGeFiler* filer, const KvGeLibVersion& version,
                                   const KvGeEntity2d& entity);
    static Kvex::ErrorStatus write(KvGeFiler* filer, const KvGeLibVersion& version,
                                   const KvGeEntity3d& entity);

    // The handle of a record read for the curve or the surface role: the
    // kinds of those roles are all handles of that class.
    static const KvGeCurve3d& asCurve(const KvGeEntity3d& entity) noexcept;
    static const KvGeCurve2d& asCurve(const KvGeEntity2d& entity) noexcept;
    static const KvGeSurface& asSurface(const KvGeEntity3d& entity) noexcept;

    // Lets go of a nested handle once a setter has linked its
    // implementation: the link keeps the implementation, which keeps the
    // handle and deletes it with itself; without a link both go now.
    static void handOver(std::unique_ptr<KvGeEntity2d>& entity) noexcept;
    static void handOver(std::unique_ptr<KvGeEntity3d>& entity) noexcept;
};

// Counts the nested records being read or written on this thread, so that a
// stream (or an extension's field reader calling back into the filer) cannot
// recurse without end. The count is back where it was once the guard goes.
class KvGeNestingGuard {
public:
    KvGeNestingGuard() noexcept;
    ~KvGeNestingGuard();
    KvGeNestingGuard(const KvGeNestingGuard&) = delete;
    KvGeNestingGuard& operator=(const KvGeNestingGuard&) = delete;

    bool tooDeep() const noexcept;
};
