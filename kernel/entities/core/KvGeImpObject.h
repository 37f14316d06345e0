#pragma once

#include <mutex>
#include <new>

#include "kernel/entities/core/KvGeDependencyLink.h"
#include "kernel/entities/core/KvGeLinkDescriptor.h"
#include "kernel/foundation/KvGeHeapObject.h"

class KvGeMatrix3d;

// Root of every implementation object: entities and the objects linked to
// them. It owns the object's list of named links and the mutex that guards
// making and removing a link.
//
// Deleting an object (`delete obj`, also `delete this` from a handler) first
// sends the deleted notice to its dependants and dissolves its links while
// the object is still whole, then runs the destructors and frees the block
// through the hooks. Partners released by that dissolution are deleted too.
//
// A subclass implements isKindOf (asking its base when its own codes do not
// match), type, copyNear and copy, and may override the four notices.
class KvGeImpObject : public KvGeHeapObject<KvGeImpObject> {
public:
    KvGeImpObject() noexcept = default;
    // Links are never copied: the copy starts with none and a mutex of its own.
    KvGeImpObject(const KvGeImpObject&) noexcept {}
    KvGeImpObject& operator=(const KvGeImpObject&) noexcept { return *this; }
    virtual ~KvGeImpObject();

    static void operator delete(KvGeImpObject* object, std::destroying_delete_t) noexcept;
    using KvGeHeapObject<KvGeImpObject>::operator delete;

    // The root's own kind is 67; subclasses end their test by asking it.
    virtual bool isKindOf(int code, bool asPublic) const = 0;
    virtual int type(bool asPublic) const = 0;
    // A clone allocated next to the neighbour (located new), or plainly; null
    // when the allocation fails.
    virtual KvGeImpObject* copyNear(const void* neighbour) const = 0;
    virtual KvGeImpObject* copy() const = 0;

    // Links this object (first) and `second` under the named relation. False
    // for an unknown name, for a link to itself, or when the link cannot be
    // allocated; nothing is left half made.
    bool addLink(KvGeImpObject* second, const char* name);

    // Deletes this object unless a partner depending on it keeps it; then its
    // deletion waits on the keeping link. True when deleted.
    bool deleteIfUnkept();
    // Takes back every deferral of this object's deletion.
    void cancelDeferredDelete() noexcept;

    DependencyLink* headLink() const noexcept;
    DependencyLink* linkAfter(const DependencyLink* link) const noexcept;
    // Newest link under the name, this object in either role.
    DependencyLink* firstLink(const char* name) const noexcept;
    DependencyLink* nextLink(const DependencyLink* link, const char* name) const noexcept;
    bool hasLink(const KvGeImpObject* partner, const char* name) const noexcept;
    int countLinksAsFirst(const char* name) const noexcept;
    int countLinksAsSecond(const char* name) const noexcept;

    // Removes the newest link under the name with this object first and the
    // partner second, and deletes the objects it releases (this one too, when
    // its deletion waited on that link). True when such a link was found.
    bool removeLink(KvGeImpObject* partner, const char* name);
    // Remove every link under the name (or every link), either role; released
    // objects, this one included, are deleted once the walk is over. False
    // when there is none, or, nothing removed, when the memory to hold the
    // released ones cannot be had.
    bool removeLinks(const char* name);
    bool removeAllLinks();

    // Notices to every partner that depends on this object.
    void notifyModified();
    void notifyTransformed(const KvGeMatrix3d& xform);
    void notifyIntervalChanged();

protected:
    // Called by the broadcasts on the partner at the other end of the link.
    virtual void onPartnerModified(const DependencyLink* link);
    virtual void onPartnerDeleted(const DependencyLink* link);
    // Unless overridden, a transformation is a modification.
    virtual void onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d& xform);
    virtual void onPartnerIntervalChanged(const DependencyLink* link);

    // Sends the deleted notice and dissolves every link; done by delete before
    // the destructors run. An object with links that is not on the heap (a
    // local) calls it first thing in its own destructor, so that its partners
    // are told while it is whole; the root destructor does it last otherwise.
    void dissolveLinks();

private:
    enum class Notice { Modified, Transformed, IntervalChanged, Deleted };

    void broadcast(Notice notice, const KvGeMatrix3d* xform);
    void notifyDeleted();
    bool carriesNoticeAway(const DependencyLink* link) const noexcept;
    // Keep test: true when a link keeps this object, which then records the
    // deferral on that link.
    bool deferOnKeepingLink() noexcept;
    bool removeMatching(const char* name);

    // Objects that removed links let go of, deleted once the walk over the
    // links is over. The two that one link can let go of have room in
    // place: a removal must never lose an object for want of memory.
    class Released {
    public:
        Released() noexcept = default;
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;
        // Room for `count` objects; false when it cannot be had.
        bool reserve(int count) noexcept;
        void add(KvGeImpObject* object) noexcept;
        void deleteAll() noexcept;

    private:
        KvGeImpObject* mPair[2] = {};
        int mInPair = 0;
        KvGePointerArray mMore{0, 8};
    };

    // Unhooks a link from both lists and frees it; objects whose deletion
    // waited on it and that nothing else keeps go to `released`.
    static void unlink(DependencyLink* link, const KvGeImpObject* onBehalfOf,
                       bool destructorMode, Released& released) noexcept;
    static void release(KvGeImpObject* object, Released& released) noexcept;
    void freeListIfUnused() noexcept;

    LinkList* mLinkList = nullptr;
    std::mutex mMutex;
};
