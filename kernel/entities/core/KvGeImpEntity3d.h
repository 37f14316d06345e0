#pragma once

#include <cstdint>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/core/KvGeImpObject.h"

class KvGeEntity2d;
class KvGeEntity3d;
class KvGeImpPlanarEnt;
class KvGeMatrix3d;
class KvGePoint3d;
class KvGeTol;
class KvGeVector3d;

// Implementation half of every geometric entity. It records the public handle
// it serves and that handle's type code, negated when the handle is 2-D; a 2-D
// entity is a 3-D implementation whose geometry lies in the plane z = 0.
//
// A concrete subclass sets its code in its constructors (setEntityType) and
// implements, besides those of KvGeImpObject:
//   isKindOf  its own codes, then KvGeImpEntity3d::isKindOf (or its base's);
//   type      type(false): its implementation kind code; type(true): the
//             public code of the handle served, usually publicType();
//   copyNear  new (allocTag(), neighbour) T(*this);  copy: new T(*this);
//   isEqualTo, isOn;
//   transformBy, which ends with notifyTransformed(xform).
// Its other setters end with notifyModified() or notifyIntervalChanged().
class KvGeImpEntity3d : public KvGeImpObject {
public:
    KvGeImpEntity3d() noexcept = default;
    // A fresh object: no links, no handle; the type code is kept.
    KvGeImpEntity3d(const KvGeImpEntity3d& other) noexcept
        : KvGeImpObject(other), mEntityType(other.mEntityType) {}
    KvGeImpEntity3d& operator=(const KvGeImpEntity3d& other) noexcept {
        copyBase(other);
        return *this;
    }
    // Deletes the handle it made itself; a handle it only serves is cut loose.
    ~KvGeImpEntity3d() override;

    bool isKindOf(int code, bool asPublic) const override;

    virtual bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const = 0;
    virtual KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) = 0;
    virtual KvGeImpEntity3d& translateBy(const KvGeVector3d& v);
    virtual KvGeImpEntity3d& rotateBy(double angle, const KvGeVector3d& axis,
                                      const KvGePoint3d& center);
    virtual KvGeImpEntity3d& scaleBy(double factor, const KvGePoint3d& center);
    // Reflection in the plane through the plane's point with its normal.
    virtual KvGeImpEntity3d& mirror(const KvGeImpPlanarEnt& plane);
    virtual bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const = 0;
    // A new representation of this entity made by the extension library, or
    // null; none here.
    virtual void* createExternalObject();
    // The extension library's representation of this entity, made on first
    // use and kept under "Entity_ExternalObj" until the entity changes; null
    // without the library. The pointer stays the entity's: never release it.
    virtual void* externalObject();

    // Serve a handle under a public type code; attach2d stores -|code|.
    void attach(KvGeEntity3d* handle, int code) noexcept;
    void attach2d(KvGeEntity2d* handle, int code) noexcept;

    // The handle standing for this implementation. When there is none and
    // `create` is set, a borrowing base handle is made next to it, remembered
    // and deleted with it. A handle of the other dimension is never returned
    // in place of the one asked for: that yields null.
    KvGeEntity3d* entity3d(bool create);
    KvGeEntity2d* entity2d(bool create);

    // The entity part of every subclass's assignment: the type code only.
    void copyBase(const KvGeImpEntity3d& other) noexcept { mEntityType = other.mEntityType; }

    // Public code of the handle served, negative for a 2-D handle.
    int entityType() const noexcept { return mEntityType; }

protected:
    // The borrowing handle entity3d(true) makes next to this implementation;
    // a family with a handle class of its own makes one of that class.
    virtual KvGeEntity3d* newBorrowingHandle();

    void setEntityType(int code) noexcept { mEntityType = static_cast<std::int16_t>(code); }
    // The answer of type(true) for most classes: the code without its sign.
    int publicType() const noexcept { return mEntityType < 0 ? -mEntityType : mEntityType; }

private:
    friend class KvGeHandleCore;

    // Called by a handle that stops serving this implementation.
    void forgetHandle(const void* handle) noexcept;
    void dropOwnedHandle() noexcept;

    void* mHandle = nullptr;
    std::int16_t mEntityType = 0;
    std::int16_t mOwnsHandle = 0;
    // Dimension of mHandle, which the sign of the code need not tell once a
    // subclass assignment has copied another entity's code.
    bool mHandleIs2d = false;
};
