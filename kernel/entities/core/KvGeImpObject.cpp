#include "kernel/entities/core/KvGeImpObject.h"

#include <memory>

namespace {

// The role an object plays in a link decides which pair of list pointers it uses.
inline bool isFirstOf(const DependencyLink* link, const KvGeImpObject* object) noexcept {
    return link->first() == object;
}

}  // namespace

KvGeImpObject::~KvGeImpObject() { dissolveLinks(); }

void KvGeImpObject::operator delete(KvGeImpObject* object, std::destroying_delete_t) noexcept {
    if (!object) return;
    // Partners hear of the deletion while the object is still whole.
    object->dissolveLinks();
    void* block = dynamic_cast<void*>(object);
    object->~KvGeImpObject();
    kvGeHooks.deallocate(block);
}

bool KvGeImpObject::isKindOf(int code, bool) const { return code == 67; }

void KvGeImpObject::onPartnerModified(const DependencyLink*) {}
void KvGeImpObject::onPartnerDeleted(const DependencyLink*) {}
void KvGeImpObject::onPartnerTransformed(const DependencyLink* link, const KvGeMatrix3d&) {
    onPartnerModified(link);
}
void KvGeImpObject::onPartnerIntervalChanged(const DependencyLink*) {}

// ---------------------------------------------------------------- making links

bool KvGeImpObject::addLink(KvGeImpObject* second, const char* name) {
    // A link to itself would take one mutex twice and tie a list into a knot.
    if (!second || second == this) return false;
    std::scoped_lock lock(mMutex, second->mMutex);
    const LinkDescriptor* relation = findLinkDescriptor(name);
    if (!relation) return false;

    // Everything is allocated before anything is hooked in.
    std::unique_ptr<DependencyLink> made(
        new (DependencyLink::allocTag(), this) DependencyLink(this, second, relation));
    std::unique_ptr<LinkList> mine(mLinkList ? nullptr : new (LinkList::allocTag(), this) LinkList);
    std::unique_ptr<LinkList> theirs(
        second->mLinkList ? nullptr : new (LinkList::allocTag(), second) LinkList);
    if (!made || (!mLinkList && !mine) || (!second->mLinkList && !theirs)) return false;
    if (mine) mLinkList = mine.release();
    if (theirs) second->mLinkList = theirs.release();
    DependencyLink* const link = made.release();

    DependencyLink* oldHead = mLinkList->head;
    link->mNextInFirst = oldHead;
    if (oldHead) (isFirstOf(oldHead, this) ? oldHead->mPrevInFirst : oldHead->mPrevInSecond) = link;
    mLinkList->head = link;

    oldHead = second->mLinkList->head;
    link->mNextInSecond = oldHead;
    if (oldHead)
        (isFirstOf(oldHead, second) ? oldHead->mPrevInFirst : oldHead->mPrevInSecond) = link;
    second->mLinkList->head = link;
    return true;
}

// ------------------------------------------------------------------ traversal

DependencyLink* KvGeImpObject::headLink() const noexcept {
    return mLinkList ? mLinkList->head : nullptr;
}

DependencyLink* KvGeImpObject::linkAfter(const DependencyLink* link) const noexcept {
    return link ? link->nextFor(this) : nullptr;
}

DependencyLink* KvGeImpObject::firstLink(const char* name) const noexcept {
    DependencyLink* head = headLink();
    if (head && head->descriptor()->hasName(name)) return head;
    return nextLink(head, name);
}

DependencyLink* KvGeImpObject::nextLink(const DependencyLink* link,
                                        const char* name) const noexcept {
    for (DependencyLink* next = linkAfter(link); next; next = next->nextFor(this))
        if (next->descriptor()->hasName(name)) return next;
    return nullptr;
}

bool KvGeImpObject::hasLink(const KvGeImpObject* partner, const char* name) const noexcept {
    for (DependencyLink* link = firstLink(name); link; link = nextLink(link, name))
        if (link->first() == this && link->second() == partner) return true;
    return false;
}

int KvGeImpObject::countLinksAsFirst(const char* name) const noexcept {
    int count = 0;
    for (DependencyLink* link = firstLink(name); link; link = nextLink(link, name))
        if (link->first() == this) ++count;
    return count;
}

int KvGeImpObject::countLinksAsSecond(const char* name) const noexcept {
    int count = 0;
    for (DependencyLink* link = firstLink(name); link; link = nextLink(link, name))
        if (link->second() == this) ++count;
    return count;
}

// ---------------------------------------------------------- deferred deletion

bool KvGeImpObject::deferOnKeepingLink() noexcept {
    for (DependencyLink* link = headLink(); link; link = link->nextFor(this)) {
        const LinkDescriptor* relation = link->descriptor();
        if (link->mFirst == this) {
            if (relation->secondDependsOnFirst() &&
                !(link->mDeferredDelete & DependencyLink::kSecondDeferred)) {
                link->mDeferredDelete |= DependencyLink::kFirstDeferred;
                return true;
            }
        } else if (relation->firstDependsOnSecond() &&
                   !(link->mDeferredDelete & DependencyLink::kFirstDeferred)) {
            // A partner that itself waits for deletion keeps nothing alive.
            link->mDeferredDelete |= DependencyLink::kSecondDeferred;
            return true;
        }
    }
    return false;
}

bool KvGeImpObject::deleteIfUnkept() {
    if (deferOnKeepingLink()) return false;
    delete this;
    return true;
}

void KvGeImpObject::cancelDeferredDelete() noexcept {
    // The bit of this object's role is only ever set where a link could keep it.
    for (DependencyLink* link = headLink(); link; link = link->nextFor(this))
        link->mDeferredDelete &= static_cast<std::uint16_t>(
            ~(link->mFirst == this ? DependencyLink::kFirstDeferred
                                   : DependencyLink::kSecondDeferred));
}

bool KvGeImpObject::Released::reserve(int count) noexcept {
    const int more = mInPair + mMore.length() + count - 2;
    if (more <= mMore.physicalLength()) return true;
    mMore.setPhysicalLength(more);
    return mMore.physicalLength() >= more;
}

void KvGeImpObject::Released::add(KvGeImpObject* object) noexcept {
    if (mInPair < 2)
        mPair[mInPair++] = object;
    else
        mMore.append(object);
}

void KvGeImpObject::Released::deleteAll() noexcept {
    const int inPair = mInPair;
    mInPair = 0;
    for (int i = 0; i < inPair; ++i) delete mPair[i];
    for (int i = 0; i < mMore.length(); ++i) delete static_cast<KvGeImpObject*>(mMore[i]);
    mMore.setLogicalLength(0);
}

void KvGeImpObject::release(KvGeImpObject* object, Released& released) noexcept {
    // Once bound for deletion, no other link may release it a second time.
    object->cancelDeferredDelete();
    released.add(object);
}

// ------------------------------------------------------------- removing links

void KvGeImpObject::freeListIfUnused() noexcept {
    // A broadcast in progress still needs the header for its snapshot chain.
    if (mLinkList && !mLinkList->head && !mLinkList->snapshot) {
        delete mLinkList;
        mLinkList = nullptr;
    }
}

void KvGeImpObject::unlink(DependencyLink* link, const KvGeImpObject* onBehalfOf,
                           bool destructorMode, Released& released) noexcept {
    KvGeImpObject* const ends[2] = {link->mFirst, link->mSecond};

    // Broadcasts in progress on either end skip the link from now on.
    for (KvGeImpObject* end : ends)
        for (LinkSnapshot* s = end->mLinkList->snapshot; s; s = s->outer)
            for (int i = 0; i < s->links.length(); ++i)
                if (s->links[i] == link) s->links[i] = nullptr;

    for (KvGeImpObject* end : ends) {
        const bool asFirst = end == link->mFirst;
        DependencyLink* prev = asFirst ? link->mPrevInFirst : link->mPrevInSecond;
        DependencyLink* next = asFirst ? link->mNextInFirst : link->mNextInSecond;
        if (next) (isFirstOf(next, end) ? next->mPrevInFirst : next->mPrevInSecond) = prev;
        if (prev)
            (isFirstOf(prev, end) ? prev->mNextInFirst : prev->mNextInSecond) = next;
        else
            end->mLinkList->head = next;
        end->freeListIfUnused();
    }

    const std::uint16_t waiting = link->mDeferredDelete;
    delete link;
    if ((waiting & DependencyLink::kFirstDeferred) &&
        !(destructorMode && ends[0] == onBehalfOf) && !ends[0]->deferOnKeepingLink())
        release(ends[0], released);
    if ((waiting & DependencyLink::kSecondDeferred) &&
        !(destructorMode && ends[1] == onBehalfOf) && !ends[1]->deferOnKeepingLink())
        release(ends[1], released);
}

bool KvGeImpObject::removeLink(KvGeImpObject* partner, const char* name) {
    if (!partner || partner == this) return false;
    // One link: the room in place is enough.
    Released released;
    bool found = false;
    {
        // The search reads links other threads may be unhooking: it runs
        // under both locks, never before them.
        std::scoped_lock lock(mMutex, partner->mMutex);
        for (DependencyLink* link = firstLink(name); link; link = nextLink(link, name)) {
            if (link->mFirst == this && link->mSecond == partner) {
                unlink(link, this, false, released);
                found = true;
                break;
            }
        }
    }
    // This object may be among them: nothing below touches it.
    released.deleteAll();
    return found;
}

bool KvGeImpObject::removeMatching(const char* name) {
    DependencyLink* link = name ? firstLink(name) : headLink();
    if (!link) return false;
    // Deleting released objects during the walk could free the links still
    // ahead of it, or this object itself; they wait until it is over, with
    // room for two of each link made first: nothing is removed without it.
    int links = 0;
    for (DependencyLink* l = link; l; l = name ? nextLink(l, name) : linkAfter(l)) ++links;
    Released released;
    if (!released.reserve(2 * links)) return false;
    while (link) {
        DependencyLink* next = name ? nextLink(link, name) : linkAfter(link);
        unlink(link, this, false, released);
        link = next;
    }
    released.deleteAll();
    return true;
}

bool KvGeImpObject::removeLinks(const char* name) { return name && removeMatching(name); }

bool KvGeImpObject::removeAllLinks() { return removeMatching(nullptr); }

void KvGeImpObject::dissolveLinks() {
    if (!mLinkList) return;
    // The object is dying now, whatever waited for it.
    cancelDeferredDelete();
    notifyDeleted();
    if (!mLinkList) return;
    // Broadcasts of this object still on the stack must not touch it again.
    for (LinkSnapshot* s = mLinkList->snapshot; s; s = s->outer) s->ownerGone = true;
    // One link at a time, so that the room in place is enough; always from
    // the current head: deleting a released partner can take further links
    // of this object with it.
    Released released;
    while (mLinkList && mLinkList->head) {
        unlink(mLinkList->head, this, true, released);
        released.deleteAll();
    }
    delete mLinkList;
    mLinkList = nullptr;
}

// ------------------------------------------------------------------- notices

bool KvGeImpObject::carriesNoticeAway(const DependencyLink* link) const noexcept {
    const LinkDescriptor* relation = link->descriptor();
    return link->mFirst == this ? relation->secondDependsOnFirst()
                                : relation->firstDependsOnSecond();
}

void KvGeImpObject::broadcast(Notice notice, const KvGeMatrix3d* xform) {
    LinkList* list = mLinkList;
    if (!list) return;
    LinkSnapshot snapshot;
    for (DependencyLink* link = list->head; link; link = link->nextFor(this))
        if (carriesNoticeAway(link)) snapshot.links.append(link);
    const int count = snapshot.links.length();
    if (count == 0) return;

    // A broadcast started by a handler stacks its snapshot on this one and
    // puts this one back when it ends.
    snapshot.outer = list->snapshot;
    list->snapshot = &snapshot;
    for (int i = 0; i < count; ++i) {
        auto* link = static_cast<DependencyLink*>(snapshot.links[i]);
        if (!link) continue;  // removed meanwhile
        KvGeImpObject* partner = link->mFirst == this ? link->mSecond : link->mFirst;
        switch (notice) {
            case Notice::Modified: partner->onPartnerModified(link); break;
            case Notice::Transformed: partner->onPartnerTransformed(link, *xform); break;
            case Notice::IntervalChanged: partner->onPartnerIntervalChanged(link); break;
            case Notice::Deleted: partner->onPartnerDeleted(link); break;
        }
        if (snapshot.ownerGone) return;
    }
    list->snapshot = snapshot.outer;
    freeListIfUnused();
}

void KvGeImpObject::notifyModified() { broadcast(Notice::Modified, nullptr); }

void KvGeImpObject::notifyTransformed(const KvGeMatrix3d& xform) {
    broadcast(Notice::Transformed, &xform);
}

void KvGeImpObject::notifyIntervalChanged() { broadcast(Notice::IntervalChanged, nullptr); }

void KvGeImpObject::notifyDeleted() { broadcast(Notice::Deleted, nullptr); }
