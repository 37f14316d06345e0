#pragma once

#include "kernel/entities/core/KvGeHandleOwnership.h"
#include "kernel/foundation/KvGeHeapObject.h"

class KvGeImpEntity3d;
class KvGeLine2d;
class KvGeMatrix2d;
class KvGePoint2d;
class KvGeTol;
class KvGeVector2d;

// Public 2-D handle: drives the 3-D implementation of its kind in the plane
// z = 0, which stores the negated type code. It has no virtual table; public
// 2-D classes derive from it, add no field and attach with attach2d. The
// ownership rules are those of KvGeEntity3d.
class KvGeEntity2d : public KvGeHeapObject<KvGeEntity2d> {
public:
    KvGeEntity2d() noexcept = default;
    KvGeEntity2d(KvGeImpEntity3d* imp, KvGeHandleOwnership ownership) noexcept;
    KvGeEntity2d(const KvGeEntity2d& other) noexcept;
    ~KvGeEntity2d();
    KvGeEntity2d& operator=(const KvGeEntity2d& other) noexcept;

    KvGeEntity2d* copy() const;
    KvGeImpEntity3d* impEntity() const noexcept { return mImp; }
    int ownership() const noexcept { return mOwnership; }

    bool isKindOf(int code) const;
    int type() const;
    bool isEqualTo(const KvGeEntity2d& other, const KvGeTol& tol) const;
    bool operator==(const KvGeEntity2d& other) const;
    bool operator!=(const KvGeEntity2d& other) const;
    bool isOn(const KvGePoint2d& p, const KvGeTol& tol) const;

    // Lifted into the plane z = 0.
    KvGeEntity2d& transformBy(const KvGeMatrix2d& xform);
    KvGeEntity2d& translateBy(const KvGeVector2d& v);
    KvGeEntity2d& rotateBy(double angle, const KvGePoint2d& center);
    KvGeEntity2d& scaleBy(double factor, const KvGePoint2d& center);
    // Reflection in the line, through the vertical plane that holds it.
    KvGeEntity2d& mirror(const KvGeLine2d& line);

protected:
    KvGeImpEntity3d* mImp = nullptr;
    int mOwnership = KvGeHandleOwnership::kOwnsImp;

private:
    friend class KvGeHandleCore;
};
