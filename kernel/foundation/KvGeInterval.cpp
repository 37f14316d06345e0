/*
 * Manages the lifetime of the interval behind a handle. Constructors and assignment allocate an
 * implementation and pass it to adopt, which records ownership and the back pointer; release
 * undoes this and deletes only what is owned. The borrowing constructor bypasses adopt, so such a
 * handle never deletes the interval it was given.
 */
#include "kernel/foundation/KvGeInterval.h"

// The implementation lives next to its handle.
KvGeInterval::KvGeInterval(double tol) noexcept {
    adopt(new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(tol));
}

KvGeInterval::KvGeInterval(double lower, double upper, double tol) noexcept {
    adopt(new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(lower, upper, tol));
}

KvGeInterval::KvGeInterval(bool boundedBelow, double bound, double tol) noexcept {
    adopt(new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(boundedBelow, bound, tol));
}

KvGeInterval::KvGeInterval(const KvGeInterval& other) noexcept {
    if (other.mImp) adopt(new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(*other.mImp));
}

KvGeInterval::KvGeInterval(KvGeImpInterval& imp, Borrow) noexcept
    : mImp(&imp), mOwnership(kBorrowed) {
    imp.setOwner(this);
}

KvGeInterval::~KvGeInterval() { release(); }

KvGeInterval& KvGeInterval::operator=(const KvGeInterval& other) noexcept {
    if (this == &other) return *this;
    // Copy before letting go: other may borrow the interval this handle owns.
    KvGeImpInterval* copy =
        other.mImp ? new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(*other.mImp) : nullptr;
    // adopt overwrites the pointer without deleting, so the old interval must be released first. A
    // handle that was borrowing becomes an owner here.
    release();
    adopt(copy);
    return *this;
}

// Accepts null after a failed allocation, leaving the handle empty with ownership 0.
void KvGeInterval::adopt(KvGeImpInterval* imp) noexcept {
    mImp = imp;
    mOwnership = imp ? kOwned : 0;
    if (imp) imp->setOwner(this);
}

void KvGeInterval::release() noexcept {
    // A borrowed interval is left alone: it may already be gone.
    if (mImp && mOwnership > 0) delete mImp;
    mImp = nullptr;
    mOwnership = 0;
}

// The returned handle is constructed directly in the caller's object, so the owner address
// recorded by the constructor is that of the caller's handle.
KvGeInterval KvGeImpInterval::asHandle() noexcept { return KvGeInterval(*this, KvGeInterval::Borrow{}); }
