#pragma once

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/core/KvGeImpEntity3d.h"

// How the handle bases KvGeEntity3d and KvGeEntity2d own, borrow, clone and
// let go of their implementation, written once for both: they differ only in
// how they attach to it. The one place besides the handles themselves that
// touches a handle's fields.
class KvGeHandleCore {
public:
    KvGeHandleCore() = delete;

    static void attach(KvGeImpEntity3d* imp, KvGeEntity3d* handle, int code) noexcept {
        imp->attach(handle, code);
    }
    static void attach(KvGeImpEntity3d* imp, KvGeEntity2d* handle, int code) noexcept {
        imp->attach2d(handle, code);
    }

    // A clone made next to `neighbour`; null for none.
    static KvGeImpEntity3d* cloneNear(const KvGeImpEntity3d* imp, const void* neighbour) noexcept {
        return imp ? static_cast<KvGeImpEntity3d*>(imp->copyNear(neighbour)) : nullptr;
    }

    // Copy construction: an owned clone of the other's implementation, with
    // the other's stored code.
    template <class Handle>
    static void copyFrom(Handle& handle, const Handle& other) noexcept {
        handle.mImp = cloneNear(other.mImp, &handle);
        if (handle.mImp) attach(handle.mImp, &handle, other.mImp->entityType());
    }

    // Destruction: an owned implementation is deleted, a borrowed one told.
    template <class Handle>
    static void release(Handle& handle) noexcept {
        if (handle.mOwnership > 0) {
            KvGeImpEntity3d* imp = handle.mImp;
            handle.mImp = nullptr;
            delete imp;
            handle.mOwnership = KvGeHandleOwnership::kReleasedImp;
        } else if (handle.mImp) {
            // The implementation must not keep pointing at a dead handle.
            handle.mImp->forgetHandle(&handle);
        }
    }

    // Assignment: the handle ends up owning a clone of the other's.
    template <class Handle>
    static void assign(Handle& handle, const Handle& other) noexcept {
        if (&handle == &other && handle.mOwnership >= 1) return;
        // Clone before letting go: both handles may hold the same implementation.
        KvGeImpEntity3d* clone = cloneNear(other.mImp, &handle);
        KvGeImpEntity3d* old = handle.mImp;
        handle.mImp = nullptr;
        if (old) {
            if (handle.mOwnership > 0)
                delete old;
            else
                old->forgetHandle(&handle);
        }
        handle.mImp = clone;
        handle.mOwnership = KvGeHandleOwnership::kOwnsImp;
        // The clone carries the code it was copied with.
        if (clone) attach(clone, &handle, clone->entityType());
    }

    // A new owning base handle over a clone, made next to this one.
    template <class Handle>
    static Handle* copy(const Handle& handle) {
        auto* result = new (Handle::allocTag(), &handle) Handle;
        if (!result) return nullptr;
        result->mImp = cloneNear(handle.mImp, &handle);
        if (result->mImp) attach(result->mImp, result, result->mImp->entityType());
        return result;
    }

    // A new handle next to `neighbour`, made from (imp, args...), to own a new
    // implementation; the implementation is deleted when the handle cannot be
    // had. Null for no implementation.
    template <class Handle, class Imp, class... Args>
    static Handle* adopt(Imp* imp, const void* neighbour, Args... args) {
        if (!imp) return nullptr;
        auto* handle = new (Handle::allocTag(), neighbour) Handle(imp, args...);
        if (!handle) delete imp;
        return handle;
    }

    // The implementation was handed over to another object, which deletes
    // it when it is done with it: the handle keeps standing for it and only
    // borrows it from now on.
    template <class Handle>
    static void disown(Handle& handle) noexcept {
        if (handle.mOwnership > 0) handle.mOwnership = KvGeHandleOwnership::kBorrowsImp;
    }

    // A handle an implementation made for itself, deleted with it: turned
    // into a borrower first, so that it does not delete the implementation in
    // turn.
    template <class Handle>
    static void deleteMadeHandle(void* handle) noexcept {
        auto* made = static_cast<Handle*>(handle);
        made->mOwnership = KvGeHandleOwnership::kBorrowsImp;
        delete made;
    }

    // A handle made only to carry a new implementation to a setter that has
    // since linked it: the implementation takes the handle over, as if it
    // had made it itself, so that the handle goes with it and still stands
    // for it meanwhile; and it goes at once when no link keeps it. A handle
    // that does not own an implementation standing for it is just deleted.
    template <class Handle>
    static void handToImplementation(Handle* handle) noexcept {
        if (!handle) return;
        KvGeImpEntity3d* imp = handle->mImp;
        if (!imp || handle->mOwnership <= 0 || imp->mHandle != handle) {
            delete handle;
            return;
        }
        handle->mOwnership = KvGeHandleOwnership::kBorrowsImp;
        imp->mOwnsHandle = 1;
        imp->deleteIfUnkept();
    }

    // A handle that outlives its implementation must not reach back into
    // freed memory.
    template <class Handle>
    static void cutLoose(void* handle, const KvGeImpEntity3d* imp) noexcept {
        auto* served = static_cast<Handle*>(handle);
        if (served->mImp == imp) served->mImp = nullptr;
    }
};
