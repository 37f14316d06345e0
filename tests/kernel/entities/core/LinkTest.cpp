/*
 * Exercises the named, ordered links that tie two objects together, from the table of relations up
 * to the notices and deletions that travel along them. A link is one record seen from both of its
 * ends, and the descriptor found under its name says which end depends on the other. That
 * direction decides who hears of a change and whose deletion has to wait. The tests make objects
 * on the heap, link them, act on one end and then read the partner's counters, its link list and
 * the number of live objects. Those numbers are absolute in many places, so each test has to
 * delete whatever objects it leaves alive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/kernel/entities/EntityTestObjects.h"
#include "kernel/entities/core/KvGeImpObject.h"
#include "kernel/entities/core/KvGeLinkDescriptor.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::AllocationCounter;
using kvtest::LocalObject;
using kvtest::TestEntity;
using kvtest::TestObject;
using Notice = TestObject::Notice;

// In a one-way relation the second object sends notices to the first, and its deletion waits while
// the first still depends on it. In a mutual relation both ends do this, so either one can be kept
// by the other.
constexpr const char* kPointOnCurve = "PointOnCurve3d_Curve3d";  // first depends on second
constexpr const char* kOffset = "ExactOffsetCurve_Curve";        // first depends on second
constexpr const char* kSampleData = "Curve_SampleData";          // mutual
constexpr const char* kBoundBlock = "Curve_IntervalBoundBlock";  // mutual

// ------------------------------------------------------------------ relations

TEST(LinkRelations, TableRegisteredAtLoad) {
    struct Row {
        const char* name;
        int firstKind, secondKind;
        int multiplicity[4];
        bool firstDependsOnSecond, secondDependsOnFirst;
    };
    // The order of the rows matters as well as their content: the walk further down expects the
    // last row at the head of the list and the first row at its tail.
    const Row rows[] = {
        {"PointOnCurve3d_Curve3d", 7, 15, {0, -1, 1, 1}, true, false},
        {"PointOnSurface_Surface", 8, 28, {0, -1, 1, 1}, true, false},
        {"ExactOffsetCurve_Curve", 15, 15, {0, -1, 0, -1}, true, false},
        {"ExactOffsetSurface_Surface", 51, 28, {0, -1, 1, 1}, true, false},
        {"CompositeCurve_Curve3d", 47, 15, {0, -1, 1, -1}, true, false},
        {"CurveCurveInt3d_Curve3d", 60, 15, {0, -1, 2, 2}, true, false},
        {"Curve_SamplePoints", 15, 41, {0, 1, 0, -1}, true, true},
        {"Curve_IntervalBoundBlock", 15, 75, {0, 1, 0, -1}, true, true},
        {"Curve_SampleData", 15, 72, {0, 1, 0, -1}, true, true},
        {"CompositeCurve_InvalidArc", 47, 17, {0, -1, 0, -1}, true, false},
        {"Entity_ExternalObj", 1, 77, {0, 1, 0, 1}, true, true},
        {"CurveSurfaceInt_Entity3d", 78, 1, {0, -1, 2, 2}, true, false},
        {"SurfaceSurfaceInt_Surface", 79, 28, {0, -1, 2, 2}, true, false},
    };
    for (const Row& r : rows) {
        const LinkDescriptor* d = findLinkDescriptor(r.name);
        ASSERT_NE(d, nullptr) << r.name;
        EXPECT_STREQ(d->name(), r.name);
        // This compares addresses, not text, while the line before it compares the characters.
        EXPECT_NE(d->name(), r.name) << "the registry holds its own copy of the name";
        EXPECT_EQ(d->firstKind(), r.firstKind) << r.name;
        EXPECT_EQ(d->secondKind(), r.secondKind) << r.name;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(d->multiplicity(i), r.multiplicity[i]) << r.name;
        EXPECT_EQ(d->firstDependsOnSecond(), r.firstDependsOnSecond) << r.name;
        EXPECT_EQ(d->secondDependsOnFirst(), r.secondDependsOnFirst) << r.name;
    }
    // Registration pushes at the head: the list runs in reverse order.
    int count = 0;
    const LinkDescriptor* d = linkDescriptorTable;
    // The index starts at the last of the 13 rows and falls as the list advances, so the head is
    // compared with rows[12] and the tail with rows[0].
    for (int i = 12; d; d = d->next(), --i, ++count) {
        // With a longer list the index drops below zero. The guard keeps the array access in range
        // and leaves the final count to report the extra entries.
        if (i >= 0) {
            EXPECT_STREQ(d->name(), rows[i].name);
        }
    }
    EXPECT_EQ(count, 13);

    // A lookup needs an exact match: a different letter case, a trailing space, an empty name and
    // a null name all find nothing.
    EXPECT_EQ(findLinkDescriptor("Curve_Sampledata"), nullptr);
    EXPECT_EQ(findLinkDescriptor("Curve_SampleData "), nullptr);
    EXPECT_EQ(findLinkDescriptor(""), nullptr);
    EXPECT_EQ(findLinkDescriptor(nullptr), nullptr);
}

TEST(LinkRelations, DescriptorCopiesOwnTheirName) {
    char name[] = "Scratch_Relation";
    LinkDescriptor original(name, 1, 2, 3, 4, 5, 6, true, false);
    // Changing the caller's buffer after construction shows that the descriptor does not merely
    // point at it.
    name[0] = 'X';
    EXPECT_STREQ(original.name(), "Scratch_Relation");
    LinkDescriptor copy(original);
    LinkDescriptor assigned;
    assigned = copy;
    assigned = assigned;  // must not free the name it copies from
    EXPECT_STREQ(assigned.name(), "Scratch_Relation");
    EXPECT_NE(assigned.name(), copy.name());
    // The four multiplicities are the fourth to seventh constructor arguments, here 3, 4, 5 and 6,
    // so index 3 gives 6.
    EXPECT_EQ(assigned.multiplicity(3), 6);
    EXPECT_TRUE(assigned.firstDependsOnSecond());
    EXPECT_FALSE(assigned.secondDependsOnFirst());
    // A descriptor built by hand and then assigned has no successor, so copying one does not tie
    // it to a list.
    EXPECT_EQ(assigned.next(), nullptr);
    LinkDescriptor unnamed(nullptr, 0, 0, 0, 0, 0, 0, false, false);
    EXPECT_EQ(unnamed.name(), nullptr);
    // Two missing names do not count as equal, so an unnamed descriptor cannot be found by asking
    // for null.
    EXPECT_FALSE(unnamed.hasName(nullptr));
}

// ------------------------------------------------------------ making links

TEST(Links, RefusedWithoutAllocatingAnything) {
    auto* a = new TestObject;
    auto* b = new TestObject;
    // Taken after both objects exist, so a difference later on can come only from the refused
    // calls.
    const long before = AllocationCounter::live();
    EXPECT_FALSE(a->addLink(b, "NoSuchRelation"));
    EXPECT_FALSE(a->addLink(b, nullptr));
    EXPECT_FALSE(a->addLink(a, kOffset)) << "an object is never linked to itself";
    EXPECT_FALSE(a->addLink(nullptr, kOffset));
    EXPECT_EQ(AllocationCounter::live(), before);
    EXPECT_EQ(a->headLink(), nullptr);
    EXPECT_EQ(b->headLink(), nullptr);
    delete a;
    delete b;
}

TEST(Links, FailedAllocationLeavesNoPartialLink) {
    // The record and up to two headers: fail each in turn.
    for (long allowed = 0; allowed < 3; ++allowed) {
        auto* a = new TestObject;
        auto* b = new TestObject;
        const long before = AllocationCounter::live();
        {
            // The failure mode lasts until the end of this block, so the addLink that follows it
            // can allocate again.
            kvtest::FailAllocations fail(allowed);
            EXPECT_FALSE(a->addLink(b, kOffset)) << allowed;
        }
        EXPECT_EQ(AllocationCounter::live(), before) << allowed;
        EXPECT_EQ(a->headLink(), nullptr);
        EXPECT_EQ(b->headLink(), nullptr);
        // The same pair can still be linked, which shows that the failed attempt left neither
        // object in a half-changed state.
        EXPECT_TRUE(a->addLink(b, kOffset));
        delete a;
        delete b;
    }
}

// Two threads link the same pair in opposite roles: both mutexes are taken
// without a fixed order, so neither waits on the other for ever.
TEST(Links, OppositeLinksFromTwoThreadsNeitherDeadlockNorLoseLinks) {
    auto* a = new TestObject(15);
    auto* b = new TestObject(15);
    constexpr int kEach = 2000;
    std::thread forward([&] {
        for (int i = 0; i < kEach; ++i) a->addLink(b, kOffset);
    });
    std::thread backward([&] {
        for (int i = 0; i < kEach; ++i) b->addLink(a, kOffset);
    });
    forward.join();
    backward.join();
    // Each object ends with 4000 links, 2000 in each role. A lost update of either list would make
    // one of these counts fall short.
    EXPECT_EQ(a->countLinksAsFirst(kOffset), kEach);
    EXPECT_EQ(a->countLinksAsSecond(kOffset), kEach);
    EXPECT_EQ(b->countLinksAsFirst(kOffset), kEach);
    // Deleting one end has to take all 4000 records out of the other end's list too, or b would
    // keep links to a dead object.
    delete a;
    EXPECT_EQ(b->headLink(), nullptr);
    delete b;
}

// Eight threads link and unlink their own partner to one shared first
// object: every removal reads the shared list while others rewrite it.
TEST(Links, ConcurrentAddAndRemoveOnASharedObjectLoseNothing) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 5000;
    auto* shared = new TestObject(15);
    TestObject* partners[kThreads];
    for (auto*& p : partners) p = new TestObject(15);
    int removed[kThreads] = {};
    // The latch holds the threads until all eight have arrived, so that their loops overlap
    // instead of running one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                if (shared->addLink(partners[t], kOffset) &&
                    shared->removeLink(partners[t], kOffset))
                    ++removed[t];
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(removed[t], kRounds) << t;
        EXPECT_EQ(partners[t]->headLink(), nullptr) << t;
        // Partners are deleted only after all threads have joined, since a running thread may
        // still be linking its own.
        delete partners[t];
    }
    EXPECT_EQ(shared->headLink(), nullptr);
    delete shared;
}

TEST(Links, TwiceUnderOneNameMakesTwoAndTheNewerGoesFirst) {
    auto* offset = new TestObject(15);
    auto* base = new TestObject(15);
    ASSERT_TRUE(offset->addLink(base, kOffset));
    // With one link present this is the older record. The pointer is kept to see whether a second
    // addLink reuses it or makes another.
    DependencyLink* older = offset->firstLink(kOffset);
    ASSERT_TRUE(offset->addLink(base, kOffset));
    DependencyLink* newer = offset->firstLink(kOffset);
    EXPECT_NE(older, newer);
    EXPECT_EQ(offset->nextLink(newer, kOffset), older);
    // Both ends return the same record, so the newest-first order holds in the list of the second
    // object as well.
    EXPECT_EQ(base->firstLink(kOffset), newer);
    EXPECT_EQ(offset->countLinksAsFirst(kOffset), 2);
    EXPECT_EQ(offset->countLinksAsSecond(kOffset), 0);
    EXPECT_EQ(base->countLinksAsSecond(kOffset), 2);
    EXPECT_TRUE(offset->hasLink(base, kOffset));
    EXPECT_FALSE(base->hasLink(offset, kOffset)) << "the pair is ordered";
    EXPECT_FALSE(base->removeLink(offset, kOffset));

    // One call removes one link, the newest that matches. The older record must stay valid with
    // its ends and descriptor unchanged.
    EXPECT_TRUE(offset->removeLink(base, kOffset));
    EXPECT_EQ(offset->firstLink(kOffset), older);
    EXPECT_EQ(older->first(), offset);
    EXPECT_EQ(older->second(), base);
    EXPECT_STREQ(older->descriptor()->name(), kOffset);
    delete offset;
    delete base;
}

TEST(Links, HeaderExistsExactlyWhileThereAreLinks) {
    auto* a = new TestObject;
    auto* b = new TestObject;
    // The baseline includes the two objects themselves, which matters once one of them is deleted
    // below.
    const long bare = AllocationCounter::live();
    ASSERT_TRUE(a->addLink(b, kOffset));
    EXPECT_EQ(AllocationCounter::live(), bare + 3) << "one record, two headers";
    ASSERT_TRUE(a->removeLink(b, kOffset));
    EXPECT_EQ(AllocationCounter::live(), bare);
    EXPECT_EQ(a->headLink(), nullptr);
    // Roles and relation are swapped here. The cost is again three allocations, so an object's
    // header does not depend on the role it plays.
    ASSERT_TRUE(b->addLink(a, kPointOnCurve));
    EXPECT_EQ(AllocationCounter::live(), bare + 3);
    EXPECT_EQ(a->headLink(), b->headLink());
    delete a;
    // From bare + 3, deleting a frees the object, the record and both headers: four allocations,
    // which leaves bare - 1.
    EXPECT_EQ(AllocationCounter::live(), bare - 1);
    EXPECT_EQ(b->headLink(), nullptr);
    delete b;
}

TEST(Links, CopiesCarryNoLinks) {
    auto* a = new TestObject;
    auto* b = new TestObject;
    ASSERT_TRUE(a->addLink(b, kSampleData));
    KvGeImpObject* plain = a->copy();
    KvGeImpObject* near = a->copyNear(b);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(plain->headLink(), nullptr);
    EXPECT_EQ(near->headLink(), nullptr);
    // The partner still counts one link, so neither way of copying has added a record on its side.
    EXPECT_EQ(b->countLinksAsSecond(kSampleData), 1);
    *static_cast<TestObject*>(near) = *a;  // assignment copies no links either
    EXPECT_EQ(near->headLink(), nullptr);
    delete plain;
    delete near;
    delete a;
    delete b;
}

// Random links and unlinks among a few objects, checked against a list of
// (first, second, relation) in creation order.
TEST(Links, InvariantsHoldOverRandomSequences) {
    const char* const names[] = {kPointOnCurve, kOffset, kSampleData};
    constexpr int kObjects = 6;
    // All three fields are indices, the first two into objects and the last into names, so model
    // entries compare as plain integers.
    struct ModelLink {
        int first, second, name;
    };
    std::vector<ModelLink> model;
    TestObject* objects[kObjects];
    for (auto*& o : objects) o = new TestObject;
    // An unknown pointer gives -1, which matches no model index and so shows up as a failed
    // comparison.
    auto indexOf = [&](const KvGeImpObject* o) {
        for (int i = 0; i < kObjects; ++i)
            if (objects[i] == o) return i;
        return -1;
    };
    auto nameIndex = [&](const DependencyLink* l) {
        for (int n = 0; n < 3; ++n)
            if (std::strcmp(l->descriptor()->name(), names[n]) == 0) return n;
        return -1;
    };
    // Answers whether the listener's end of this link depends on the other end. The listener has
    // to be one of the two ends, because anything other than the first is treated as the second.
    auto dependsOn = [&](const ModelLink& l, int listener) {
        const LinkDescriptor* d = findLinkDescriptor(names[l.name]);
        return listener == l.first ? d->firstDependsOnSecond() : d->secondDependsOnFirst();
    };

    // The lambda returns nothing, as the fatal assertions inside it require. Such an assertion
    // leaves only the lambda, so the main loop has to test for failure itself.
    auto check = [&](int step) {
        for (int x = 0; x < kObjects; ++x) {
            // Whole list: newest first, each link seen from both ends.
            std::vector<ModelLink> expected;
            for (auto it = model.rbegin(); it != model.rend(); ++it)
                if (it->first == x || it->second == x) expected.push_back(*it);
            size_t k = 0;
            for (DependencyLink* l = objects[x]->headLink(); l; l = objects[x]->linkAfter(l), ++k) {
                // Must be fatal and come before the lookups: a list longer than the model would
                // otherwise read past the end of expected.
                ASSERT_LT(k, expected.size()) << "step " << step;
                EXPECT_EQ(indexOf(l->first()), expected[k].first) << "step " << step;
                EXPECT_EQ(indexOf(l->second()), expected[k].second) << "step " << step;
                EXPECT_EQ(nameIndex(l), expected[k].name) << "step " << step;
                // The sequence never calls deleteIfUnkept, so no link may carry a deferral.
                EXPECT_EQ(l->deferredDelete(), 0);
            }
            // Catches the opposite case, a list that ends before the model does.
            ASSERT_EQ(k, expected.size()) << "step " << step;
            for (int n = 0; n < 3; ++n) {
                int asFirst = 0, asSecond = 0;
                for (const ModelLink& l : model) {
                    if (l.name != n) continue;
                    asFirst += l.first == x;
                    asSecond += l.second == x;
                }
                EXPECT_EQ(objects[x]->countLinksAsFirst(names[n]), asFirst) << "step " << step;
                EXPECT_EQ(objects[x]->countLinksAsSecond(names[n]), asSecond) << "step " << step;
                for (int y = 0; y < kObjects; ++y) {
                    bool linked = false;
                    for (const ModelLink& l : model) linked |= l.name == n && l.first == x && l.second == y;
                    EXPECT_EQ(objects[x]->hasLink(objects[y], names[n]), linked) << "step " << step;
                }
            }
        }
        // A modification of x reaches each partner once per link that carries it.
        const int x = step % kObjects;
        // Counters are cleared first, so that what is read below belongs to this one broadcast.
        for (auto* o : objects) o->modified = 0;
        objects[x]->notifyModified();
        for (int y = 0; y < kObjects; ++y) {
            int expected = 0;
            // Parallel links add up: two sample data links between x and y give y two notices. An
            // offset link with x first and y second adds none, because the second end does not
            // depend on the first.
            for (const ModelLink& l : model)
                if ((l.first == x && l.second == y) || (l.second == x && l.first == y))
                    expected += dependsOn(l, y);
            EXPECT_EQ(objects[y]->modified, expected) << "step " << step;
        }
    };

    // A fixed seed repeats the same sequence on each run, so the step number in a failure message
    // can be reproduced.
    std::mt19937 random(1234567u);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 600; ++step) {
        // Values 0 to 5 add a link, 6 and 7 remove one, 8 removes one relation from an object and
        // 9 removes all its links. Adding is the likeliest, so the lists have a chance to grow.
        const int op = pick(10);
        const int a = pick(kObjects);
        const int n = pick(3);
        if (op < 6) {
            // Draws from five values and steps over a, since an object cannot be linked to itself.
            // With a = 2, the draws 0 to 4 become 0, 1, 3, 4 and 5.
            int b = pick(kObjects - 1);
            if (b >= a) ++b;
            ASSERT_TRUE(objects[a]->addLink(objects[b], names[n]));
            model.push_back({a, b, n});
        } else if (op < 8) {
            // Here b may equal a. The model holds no such link, so the call is expected to return
            // false.
            const int b = pick(kObjects);
            int found = -1;
            // Searches from the newest entry back, because removeLink takes the newest match.
            // Erasing an older duplicate would leave the model in a different order from the real
            // lists.
            for (int i = static_cast<int>(model.size()) - 1; i >= 0 && found < 0; --i)
                if (model[i].first == a && model[i].second == b && model[i].name == n) found = i;
            EXPECT_EQ(objects[a]->removeLink(objects[b], names[n]), found >= 0);
            if (found >= 0) model.erase(model.begin() + found);
        } else if (op < 9) {
            bool any = false;
            for (auto it = model.begin(); it != model.end();) {
                // An object's links of this relation go whichever end it holds, so both roles are
                // tested.
                if (it->name == n && (it->first == a || it->second == a)) {
                    it = model.erase(it);
                    any = true;
                } else {
                    ++it;
                }
            }
            EXPECT_EQ(objects[a]->removeLinks(names[n]), any);
        } else {
            bool any = false;
            for (auto it = model.begin(); it != model.end();) {
                if (it->first == a || it->second == a) {
                    it = model.erase(it);
                    any = true;
                } else {
                    ++it;
                }
            }
            EXPECT_EQ(objects[a]->removeAllLinks(), any);
        }
        check(step);
        // Stops at the first bad step, since later ones would only repeat the mismatch.
        if (HasFailure()) break;
    }
    for (auto* o : objects) delete o;
    EXPECT_EQ(TestObject::live(), 0);
}

// ------------------------------------------------------------ deferred deletion

TEST(DeferredDeletion, CurveWaitsForItsPointOnCurve) {
    auto* point = new TestObject(7);
    auto* curve = new TestObject(15);
    ASSERT_TRUE(point->addLink(curve, kPointOnCurve));
    // False means the object is still alive and its deletion is now pending on the link, so the
    // pointer remains usable.
    EXPECT_FALSE(curve->deleteIfUnkept());
    // The curve is the second end of this link, hence the mark for the second role.
    EXPECT_EQ(point->headLink()->deferredDelete(), DependencyLink::kSecondDeferred);
    EXPECT_EQ(TestObject::live(), 2);
    delete point;
    EXPECT_EQ(TestObject::live(), 0) << "the curve goes right after the link";
}

TEST(DeferredDeletion, NothingKeepsAnObjectOnWhichNoOneDepends) {
    auto* point = new TestObject(7);
    auto* curve = new TestObject(15);
    ASSERT_TRUE(point->addLink(curve, kPointOnCurve));
    EXPECT_TRUE(point->deleteIfUnkept()) << "the curve does not depend on its point";
    EXPECT_EQ(curve->headLink(), nullptr);
    // The curve lost its link without a deleted notice, since it does not depend on the point.
    EXPECT_EQ(curve->deleted, 0);
    EXPECT_TRUE(curve->deleteIfUnkept());
    EXPECT_EQ(TestObject::live(), 0);
}

TEST(DeferredDeletion, SampleCacheStaysUntilItsCurveGoes) {
    auto* curve = new TestObject(15);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    EXPECT_FALSE(cache->deleteIfUnkept());
    EXPECT_EQ(TestObject::live(), 2);
    int deletedSeen = -1;
    cache->hook = [&](TestObject& self, const DependencyLink*, Notice n) {
        // The count already reads 1 inside the hook, so it is raised before the hook runs. The
        // value is copied out because the cache is gone by the time it is checked.
        if (n == Notice::Deleted) deletedSeen = self.deleted;
    };
    delete curve;
    EXPECT_EQ(deletedSeen, 1) << "told before it went";
    EXPECT_EQ(TestObject::live(), 0);
}

TEST(DeferredDeletion, WaitingCacheDoesNotKeepItsCurve) {
    auto* curve = new TestObject(15);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    EXPECT_FALSE(cache->deleteIfUnkept());
    // The only link already carries the cache's deferral, so it no longer holds the curve back. If
    // it did, the two would wait for each other without end.
    EXPECT_TRUE(curve->deleteIfUnkept());
    EXPECT_EQ(TestObject::live(), 0) << "the curve at once, the cache with it";
}

TEST(DeferredDeletion, CancelTakesTheDeferralBack) {
    auto* curve = new TestObject(15);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    EXPECT_FALSE(cache->deleteIfUnkept());
    // Clears the mark on the link but leaves the link in place, so the cache still hears of the
    // curve's deletion.
    cache->cancelDeferredDelete();
    EXPECT_EQ(curve->headLink()->deferredDelete(), 0);
    delete curve;
    EXPECT_EQ(TestObject::live(), 1) << "handed on: it survives its curve";
    EXPECT_EQ(cache->deleted, 1);
    delete cache;
}

TEST(DeferredDeletion, RemoveLinkDeletesWhatItReleases) {
    auto* point = new TestObject(7);
    auto* curve = new TestObject(15);
    ASSERT_TRUE(point->addLink(curve, kPointOnCurve));
    ASSERT_FALSE(curve->deleteIfUnkept());
    // Removing the only link that held the curve back completes its pending deletion within this
    // call. The curve pointer must not be used afterwards.
    EXPECT_TRUE(point->removeLink(curve, kPointOnCurve));
    EXPECT_EQ(TestObject::live(), 1);
    EXPECT_EQ(point->headLink(), nullptr);
    delete point;
}

TEST(DeferredDeletion, RemoveLinkMayReleaseTheObjectItRunsOn) {
    auto* curve = new TestObject(15);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    ASSERT_FALSE(curve->deleteIfUnkept()) << "the cache depends on its curve";
    // The call deletes the object it was made on and still returns its result. From here on only
    // the cache may be touched.
    EXPECT_TRUE(curve->removeLink(cache, kSampleData));
    EXPECT_EQ(TestObject::live(), 1);
    EXPECT_EQ(cache->headLink(), nullptr);
    delete cache;
}

// The object is released by the first removal while older links are still
// ahead of the walk: it may only go once the walk is over.
TEST(DeferredDeletion, RemovalWalksReleaseTheirObjectOnlyAtTheEnd) {
    for (bool all : {false, true}) {
        auto* curve = new TestObject(15);
        auto* base = new TestObject(15);
        auto* cache = new TestObject(72);
        auto* other = new TestObject(72);
        ASSERT_TRUE(curve->addLink(base, kOffset));
        ASSERT_TRUE(curve->addLink(other, kSampleData));
        ASSERT_TRUE(curve->addLink(cache, kSampleData));
        ASSERT_FALSE(curve->deleteIfUnkept());  // deferred on the newest link
        // Removing the newest link: the other cache link still keeps the curve;
        // removing that one releases it with the offset link still to walk.
        EXPECT_TRUE(all ? curve->removeAllLinks() : curve->removeLinks(kSampleData));
        // Of the four objects only the curve has gone. The kind of walk makes no difference to the
        // result, even though removeLinks does not match the offset link by name.
        EXPECT_EQ(TestObject::live(), 3) << all;
        EXPECT_EQ(cache->headLink(), nullptr);
        EXPECT_EQ(other->headLink(), nullptr);
        EXPECT_EQ(base->headLink(), nullptr) << "the offset link went with the curve";
        delete base;
        delete cache;
        delete other;
    }
}

TEST(DeferredDeletion, RemovalWalksWithoutMatchReportFalse) {
    auto* a = new TestObject;
    EXPECT_FALSE(a->removeAllLinks());
    EXPECT_FALSE(a->removeLinks(kOffset));
    auto* b = new TestObject;
    ASSERT_TRUE(a->addLink(b, kOffset));
    EXPECT_FALSE(a->removeLinks(kSampleData));
    // A null name matches nothing; it does not stand for all relations.
    EXPECT_FALSE(a->removeLinks(nullptr));
    EXPECT_TRUE(b->removeLinks(kOffset)) << "either role";
    EXPECT_EQ(a->headLink(), nullptr);
    delete a;
    delete b;
}

// Each deferred on a link with the other: deleting one directly must not let
// the partner it releases delete it a second time.
TEST(DeferredDeletion, DirectDeleteOfAWaitingObjectHappensOnce) {
    auto* curve = new TestObject(15);
    auto* cache = new TestObject(72);
    // The two links have opposite roles, so the pending deletions sit on different records: the
    // curve's on the older and the cache's on the newer, each as second end.
    ASSERT_TRUE(cache->addLink(curve, kSampleData));   // cache first, curve second
    ASSERT_FALSE(curve->deleteIfUnkept());              // the curve waits on it
    ASSERT_TRUE(curve->addLink(cache, kSampleData));   // curve first, cache second
    ASSERT_FALSE(cache->deleteIfUnkept());              // the cache waits on the newer
    delete curve;
    EXPECT_EQ(TestObject::live(), 0);
}

TEST(DeferredDeletion, DependantsOfAnObjectDeletedDirectlyAreTold) {
    auto* curve = new TestObject(15);
    auto* point = new TestObject(7);
    auto* cache = new TestObject(72);
    ASSERT_TRUE(point->addLink(curve, kPointOnCurve));
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    ASSERT_FALSE(curve->deleteIfUnkept());
    delete curve;  // its owner lets go: it dies whatever waits on it
    EXPECT_EQ(point->deleted, 1);
    EXPECT_EQ(point->headLink(), nullptr);
    // The sample data relation is mutual, so the cache is told as well. Neither dependant was
    // waiting to be deleted, so both outlive the curve.
    EXPECT_EQ(cache->deleted, 1);
    delete point;
    delete cache;
    EXPECT_EQ(TestObject::live(), 0);
}

// ------------------------------------------------------------------- notices

TEST(Notices, GoOnlyToDependants) {
    auto* curve = new TestObject(15);
    auto* point = new TestObject(7);
    auto* cache = new TestObject(72);
    auto* base = new TestObject(15);
    ASSERT_TRUE(point->addLink(curve, kPointOnCurve));
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    // Here the curve is the dependent end, so base should hear nothing from it.
    ASSERT_TRUE(curve->addLink(base, kOffset));
    curve->notifyModified();
    KvGeMatrix3d m;
    // One recognisable entry is enough to show that the handler receives the matrix that was sent.
    m.entry[0][3] = 5.0;
    curve->notifyTransformed(m);
    curve->notifyIntervalChanged();
    for (TestObject* dependant : {point, cache}) {
        EXPECT_EQ(dependant->modified, 1);
        EXPECT_EQ(dependant->transformed, 1);
        EXPECT_EQ(dependant->lastTransform.entry[0][3], 5.0);
        EXPECT_EQ(dependant->intervalChanged, 1);
    }
    EXPECT_EQ(base->modified + base->transformed + base->intervalChanged, 0);

    // An object that only depends on others sends nothing.
    point->notifyModified();
    EXPECT_EQ(curve->modified, 0);
    EXPECT_EQ(curve->deleted, 0);
    for (auto* o : {curve, point, cache, base}) delete o;
}

TEST(Notices, TransformedArrivesAsModifiedUnlessOverridden) {
    auto* curve = new TestObject(15);
    auto* entity = new TestEntity(KvGeEntityType::kLine3d);
    ASSERT_TRUE(entity->addLink(curve, kPointOnCurve));
    // The entity's transformed handler is left at its default, so the notice has to show up in the
    // modified counter.
    curve->notifyTransformed(KvGeMatrix3d::kIdentity);
    EXPECT_EQ(entity->modified, 1);
    delete entity;
    delete curve;
}

// The dying object is still whole while its dependants hear of it, whether it
// is deleted or, when it lives on the stack, destroyed at the end of a scope.
TEST(Notices, DeletedNoticeSeesTheWholeObject) {
    auto* cache = new TestObject(72);
    int seenKind = 0;
    cache->hook = [&](TestObject&, const DependencyLink* link, Notice n) {
        // Asking the sender for its kind through the link works only if the link still has its
        // ends and the sender has not yet been taken apart.
        if (n == Notice::Deleted) seenKind = link->first()->type(false);
    };
    auto* curve = new TestObject(15);
    ASSERT_TRUE(curve->addLink(cache, kSampleData));
    delete curve;
    EXPECT_EQ(seenKind, 15);

    // Reset so that the second check cannot pass on a value left over from the first.
    seenKind = 0;
    {
        LocalObject local(41);
        ASSERT_TRUE(local.addLink(cache, kSampleData));
    }
    EXPECT_EQ(seenKind, 41);
    // The list must be empty by now, or the cache would hold a link to a stack object whose scope
    // has ended.
    EXPECT_EQ(cache->headLink(), nullptr);
    delete cache;
}

// Partners are added so that the list, newest first, runs a, b, c.
struct ThreeDependants {
    // The struct has no destructor. Each test deletes the objects its handlers have left alive,
    // and these differ from test to test.
    TestObject* curve = new TestObject(15);
    TestObject* a = new TestObject(7);
    TestObject* b = new TestObject(7);
    TestObject* c = new TestObject(7);
    ThreeDependants() {
        // A non-fatal check is used because the fatal form returns from the function, which a
        // constructor does not allow.
        for (TestObject* p : {c, b, a}) EXPECT_TRUE(p->addLink(curve, kPointOnCurve));
    }
};

TEST(Notices, HandlerDeletingItsOwnObjectDoesNotStopTheBroadcast) {
    ThreeDependants s;
    // The deletion takes b's link out of the list while the broadcast is standing on it, and c,
    // which comes after it, still has to be reached.
    s.b->hook = [](TestObject& self, const DependencyLink*, Notice) { delete &self; };
    s.curve->notifyModified();
    EXPECT_EQ(s.a->modified, 1);
    EXPECT_EQ(s.c->modified, 1);
    EXPECT_EQ(TestObject::live(), 3);
    EXPECT_EQ(s.curve->countLinksAsSecond(kPointOnCurve), 2);
    for (auto* o : {s.curve, s.a, s.c}) delete o;
}

// A handler starts a second broadcast on the same object, during which a
// partner deletes itself; the outer broadcast must skip that partner.
TEST(Notices, NestedBroadcastKeepsTheOuterSnapshotCurrent) {
    ThreeDependants s;
    bool nested = false;
    s.a->hook = [&](TestObject&, const DependencyLink* link, Notice) {
        // Without this flag the inner broadcast would reach a again and start another one, without
        // end.
        if (nested) return;
        nested = true;
        link->second()->notifyModified();
    };
    s.b->hook = [](TestObject& self, const DependencyLink*, Notice) { delete &self; };
    // The outer round reaches a, whose hook starts the inner round: a is told again, b deletes
    // itself and c is told. Back in the outer round b is skipped and c is told a second time, so a
    // and c both end at 2.
    s.curve->notifyModified();
    EXPECT_EQ(s.a->modified, 2) << "once per broadcast";
    EXPECT_EQ(s.c->modified, 2) << "once per broadcast";
    EXPECT_EQ(TestObject::live(), 3);

    // The snapshot was put back and taken down: later notices still work.
    s.curve->notifyModified();
    EXPECT_EQ(s.a->modified, 3);
    EXPECT_EQ(s.c->modified, 3);
    for (auto* o : {s.curve, s.a, s.c}) delete o;
}

TEST(Notices, HandlerDeletingTheSenderEndsTheBroadcastSafely) {
    ThreeDependants s;
    s.a->hook = [](TestObject&, const DependencyLink* link, Notice n) {
        // Deleting the curve sends a deleted notice to a and so runs this hook again. The test on
        // the notice keeps it from deleting the curve twice.
        if (n == Notice::Modified) delete link->second();
    };
    s.curve->notifyModified();
    EXPECT_EQ(s.a->modified, 1);
    for (TestObject* p : {s.a, s.b, s.c}) {
        // The broadcast itself ended at a, but b and c also depend on the curve and so hear of its
        // deletion exactly once.
        EXPECT_EQ(p->deleted, 1);
        EXPECT_EQ(p->headLink(), nullptr);
    }
    for (auto* o : {s.a, s.b, s.c}) delete o;
}

TEST(Notices, HandlersMayUnlinkOthersDuringABroadcast) {
    ThreeDependants s;
    s.a->hook = [&](TestObject&, const DependencyLink*, Notice) {
        // The link to c goes before its turn comes, so c must not be told although it was linked
        // when the broadcast began.
        s.c->removeLink(s.curve, kPointOnCurve);
        s.b->addLink(s.curve, kPointOnCurve);  // new links wait for the next notice
    };
    s.curve->notifyModified();
    EXPECT_EQ(s.a->modified, 1);
    EXPECT_EQ(s.b->modified, 1);
    EXPECT_EQ(s.c->modified, 0);
    // Without the hook the second broadcast changes no links, so its notices can be counted
    // exactly.
    s.a->hook = nullptr;
    s.curve->notifyModified();
    // One notice from the first broadcast, then two from the second, because b now has two links
    // to the curve.
    EXPECT_EQ(s.b->modified, 3);
    for (auto* o : {s.curve, s.a, s.b, s.c}) delete o;
}

}  // namespace
