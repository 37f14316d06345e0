#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePointerArray.h"

class KvGeImpObject;
class LinkDescriptor;

// One link between two distinct implementation objects under a relation. It
// sits in both objects' lists at once, at the head when it is made, so each
// list runs from the newest link to the oldest.
class DependencyLink : public KvGeHeapObject<DependencyLink> {
public:
    // Deferral bits: whose deletion waits on this link.
    static constexpr std::uint16_t kFirstDeferred = 1;
    static constexpr std::uint16_t kSecondDeferred = 2;

    DependencyLink() noexcept = default;
    DependencyLink(KvGeImpObject* first, KvGeImpObject* second,
                   const LinkDescriptor* descriptor) noexcept
        : mFirst(first), mSecond(second), mDescriptor(descriptor) {}
    // A copy names the same objects and relation but sits in no list.
    DependencyLink(const DependencyLink& other) noexcept
        : mFirst(other.mFirst), mSecond(other.mSecond), mDescriptor(other.mDescriptor) {}
    DependencyLink& operator=(const DependencyLink&) = delete;

    KvGeImpObject* first() const noexcept { return mFirst; }
    KvGeImpObject* second() const noexcept { return mSecond; }
    const LinkDescriptor* descriptor() const noexcept { return mDescriptor; }
    std::uint16_t deferredDelete() const noexcept { return mDeferredDelete; }

private:
    friend class KvGeImpObject;

    DependencyLink* nextFor(const KvGeImpObject* object) const noexcept {
        return object == mFirst ? mNextInFirst : mNextInSecond;
    }

    KvGeImpObject* mFirst = nullptr;
    KvGeImpObject* mSecond = nullptr;
    DependencyLink* mPrevInFirst = nullptr;
    DependencyLink* mNextInFirst = nullptr;
    DependencyLink* mPrevInSecond = nullptr;
    DependencyLink* mNextInSecond = nullptr;
    const LinkDescriptor* mDescriptor = nullptr;
    std::uint16_t mDeferredDelete = 0;
};

// The links one notice broadcast walks. It lives on the broadcasting frame;
// broadcasts nested on the same object chain their snapshots, so that a link
// removed meanwhile is struck from every one of them.
struct LinkSnapshot {
    KvGePointerArray links{0, 10};
    LinkSnapshot* outer = nullptr;
    // Set when the broadcasting object is destroyed by one of the handlers.
    bool ownerGone = false;
};

// Header of one object's links, owned by the object while it has any.
class LinkList : public KvGeHeapObject<LinkList> {
private:
    friend class KvGeImpObject;

    LinkSnapshot* snapshot = nullptr;  // innermost broadcast in progress
    DependencyLink* head = nullptr;    // newest link
};
