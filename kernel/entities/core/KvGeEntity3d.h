#pragma once

#include "kernel/entities/core/KvGeHandleOwnership.h"
#include "kernel/foundation/KvGeHeapObject.h"

class KvGeImpEntity3d;
class KvGeMatrix3d;
class KvGePlane;
class KvGePoint3d;
class KvGeTol;
class KvGeVector3d;

// Public 3-D handle: a small value that callers create, copy and destroy, and
// that forwards every operation to its implementation. It owns the
// implementation (and then deletes it) or only borrows it. Copies and
// assignments always hold a private clone.
//
// A public class derives from it, adds no field and forwards. Its constructor
// makes the implementation next to the handle and attaches it:
//     auto* imp = new (KvGeImpPlanarEnt::allocTag(), this) KvGeImpPlanarEnt(...);
//     mImp = imp;
//     if (imp) imp->attach(this, KvGeEntityType::kPlane);
// or hands an existing one to the (implementation, ownership) constructor.
class KvGeEntity3d : public KvGeHeapObject<KvGeEntity3d> {
public:
    // No implementation yet; owning whatever the derived class attaches.
    KvGeEntity3d() noexcept = default;
    // Borrows (kBorrowsImp) or adopts (kOwnsImp) an implementation and attaches
    // it under its public type code.
    KvGeEntity3d(KvGeImpEntity3d* imp, KvGeHandleOwnership ownership) noexcept;
    // Owns a clone of the other's implementation, made next to this handle.
    KvGeEntity3d(const KvGeEntity3d& other) noexcept;
    virtual ~KvGeEntity3d();
    KvGeEntity3d& operator=(const KvGeEntity3d& other) noexcept;

    virtual const void* GetImplementationEntity() const;

    // A new owning base handle over a clone, made next to this one.
    KvGeEntity3d* copy() const;
    KvGeImpEntity3d* impEntity() const noexcept { return mImp; }
    int ownership() const noexcept { return mOwnership; }

    bool isKindOf(int code) const;
    int type() const;
    bool isEqualTo(const KvGeEntity3d& other, const KvGeTol& tol) const;
    bool operator==(const KvGeEntity3d& other) const;
    bool operator!=(const KvGeEntity3d& other) const;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const;

    KvGeEntity3d& transformBy(const KvGeMatrix3d& xform);
    KvGeEntity3d& translateBy(const KvGeVector3d& v);
    KvGeEntity3d& rotateBy(double angle, const KvGeVector3d& axis, const KvGePoint3d& center);
    KvGeEntity3d& scaleBy(double factor, const KvGePoint3d& center);
    KvGeEntity3d& mirror(const KvGePlane& plane);

protected:
    KvGeImpEntity3d* mImp = nullptr;
    int mOwnership = KvGeHandleOwnership::kOwnsImp;

private:
    friend class KvGeHandleCore;
};
