/*
 * Exercises ZTBuffer, a growable array, through its growth, removal, search, copy, move and
 * failure behaviour. The helpers make() and contents() turn value lists into buffers and back, so
 * most checks compare whole contents rather than single slots. Failure is provoked in two ways: a
 * guard that makes allocations fail, and a replaced allocation hook that records the requested
 * size. Both act on shared allocation state, so they live in inner scopes and are gone before the
 * code that needs real storage again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTUUID.h"
#include "platform/engine/ZTVectorT.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTProbeObjects.h"

namespace {

using namespace Velmora::Zentara::Foundation;
using zttest::Probe;

// Elements are converted to int, so the helper suits only values that fit in that type.
std::vector<int> contents(const ZTBuffer<unsigned int>& b) {
    return std::vector<int>(b.begin(), b.end());
}

// Values are appended singly, so the capacity follows the doubling rule: two values leave a
// capacity of 2, three leave 4. Tests below depend on this.
ZTBuffer<unsigned int> make(std::initializer_list<unsigned int> values) {
    ZTBuffer<unsigned int> b;
    for (unsigned int v : values) b.append(v);
    return b;
}

TEST(ZTBuffer, GrowthRules) {
    ZTBuffer<unsigned int> b;
    std::vector<unsigned> capacities;
    for (unsigned i = 0; i < 9; ++i) {
        b.append(i);
        capacities.push_back(b.getCapacity());
    }
    // A full buffer doubles on a single append: the fifth element takes the capacity from 4 to 8,
    // the ninth from 8 to 16.
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 4, 4, 8, 8, 8, 8, 16}));

    ZTBuffer<unsigned int> bulk = make({1, 2});
    ASSERT_EQ(bulk.getCapacity(), 2u);
    const unsigned int three[] = {3, 4, 5};
    EXPECT_TRUE(bulk.append(three, 3));
    // A bulk append that does not fit reserves twice the new size, not twice the old capacity: 2 +
    // 3 = 5 elements, so 10 slots.
    EXPECT_EQ(bulk.getCapacity(), 10u);
    EXPECT_EQ(contents(bulk), (std::vector<int>{1, 2, 3, 4, 5}));

    ZTBuffer<unsigned int> r = make({7, 8, 9});
    r.reserve(3);
    const unsigned int* data = r.getData();
    r.reserve(2);
    // Asking for less than the present capacity neither shrinks nor moves the storage, so pointers
    // into it stay valid.
    EXPECT_EQ(r.getData(), data);
    EXPECT_TRUE(r.resize(5));
    // Unlike append, resize grows to exactly the size asked for, 5 and not 8. Shrinking only
    // lowers the size.
    EXPECT_EQ(r.getCapacity(), 5u);
    EXPECT_TRUE(r.resize(2));
    EXPECT_EQ(r.getCapacity(), 5u);
    EXPECT_EQ(r.getSize(), 2u);
    // The second argument fills just the new slots: 7 and 8 stay, and slots 2 and 3 become 6 in
    // place of their earlier contents.
    r.resize(4, 6);
    EXPECT_EQ(contents(r), (std::vector<int>{7, 8, 6, 6}));
    // reset() empties the buffer but keeps its storage for reuse, whereas clear() gives the
    // storage up as well.
    r.reset();
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getCapacity(), 5u);
    r.clear();
    EXPECT_EQ(r.getData(), nullptr);
    EXPECT_EQ(r.getCapacity(), 0u);
}

TEST(ZTBuffer, Removal) {
    struct Case {
        const char* what;
        void (*change)(ZTBuffer<unsigned int>&);
        std::vector<int> expected;
    };
    // The fast removals move the last element into the gap, so {1, 2, 3} without its first element
    // becomes {3, 2}; the plain ones shift the rest and keep the order. An index equal to the size
    // is a valid place to insert.
    const Case cases[] = {
        {"removeFastAt(0)", [](ZTBuffer<unsigned int>& b) { b.removeFastAt(0); }, {3, 2}},
        {"removeAt(0)", [](ZTBuffer<unsigned int>& b) { b.removeAt(0); }, {2, 3}},
        {"remove absent", [](ZTBuffer<unsigned int>& b) { b.remove(9); }, {1, 2, 3}},
        {"removeFast absent", [](ZTBuffer<unsigned int>& b) { b.removeFast(9); }, {1, 2, 3}},
        {"remove(2)", [](ZTBuffer<unsigned int>& b) { b.remove(2); }, {1, 3}},
        {"removeFast(1)", [](ZTBuffer<unsigned int>& b) { b.removeFast(1); }, {3, 2}},
        {"insertAt(1, 7)", [](ZTBuffer<unsigned int>& b) { b.insertAt(1, 7); }, {1, 7, 2, 3}},
        {"insertAt(3, 7)", [](ZTBuffer<unsigned int>& b) { b.insertAt(3, 7); }, {1, 2, 3, 7}},
        // An element of the buffer itself, read before the storage moves.
        {"insertAt(0, last)", [](ZTBuffer<unsigned int>& b) { b.insertAt(0, b.getLast()); },
         {3, 1, 2, 3}},
        {"append(first)", [](ZTBuffer<unsigned int>& b) { b.append(b.getFirst()); },
         {1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        ZTBuffer<unsigned int> b = make({1, 2, 3});
        c.change(b);
        EXPECT_EQ(contents(b), c.expected) << c.what;
    }
    ZTBuffer<unsigned int> all = make({5, 6, 5, 5});
    // Not found is reported as the size, here 4, so a caller must compare with getSize() before
    // using the index.
    EXPECT_EQ(all.findIndexOf(4), all.getSize());
    // The value to remove comes from slot 0 of the same buffer, a slot that gets overwritten by 6
    // while the other fives are still to be found.
    all.removeAll(all.getAt(0));
    EXPECT_EQ(contents(all), (std::vector<int>{6}));
}

TEST(ZTBuffer, EqualityAndSearch) {
    ZTBuffer<ZTVector3T<double>> a, b;
    a.append({1.0, 2.0, 3.0});
    // Vectors are compared with a tolerance: coordinates 9e-6 apart still count as equal.
    b.append({1.0 + 9e-6, 2.0 - 9e-6, 3.0});
    EXPECT_TRUE(a == b);
    b.append({0, 0, 0});
    EXPECT_FALSE(a == b);

    ZTBuffer<float> f;
    f.append(0.0f / 0.0f);
    EXPECT_FALSE(f == f) << "a not-a-number element equals nothing";
    EXPECT_EQ(f.findIndexOf(f.getAt(0)), 1u);

    ZTBuffer<unsigned int> u = make({4, 8, 15});
    EXPECT_TRUE(u.contains(8, nullptr));
    // The comparer receives the element first and the sought value second: 8 * 2 == 16 matches,
    // while the reverse order would find nothing. A null comparer falls back to plain equality.
    EXPECT_TRUE(u.contains(16, [](const unsigned& e, const unsigned& v) { return e * 2 == v; }));
    EXPECT_FALSE(ZTBuffer<unsigned int>().contains(0, nullptr));

    ZTBuffer<ZTUUID> ids;
    ids.append(ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    EXPECT_EQ(ids.findIndexOf(ZTUUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")), 0u);
}

TEST(ZTBuffer, RowsOfA2DBuffer) {
    ZTBuffer<unsigned int> b(9, 0);
    // Row 2 of width 3 starts at element 2 * 3 = 6 and ends with the ninth, so it is the last full
    // row.
    EXPECT_EQ(b.getRowOf2DBufferAt(2, 3), b.getData() + 6);
    EXPECT_EQ(b.getRowOf2DBufferAt(3, 3), nullptr);
    EXPECT_EQ(b.getRowOf2DBufferAt(0, 0), nullptr);
    // Row 1 of width 5 would need elements 5 to 9, but the last index is 8.
    EXPECT_EQ(b.getRowOf2DBufferAt(1, 5), nullptr) << "only full rows";
}

TEST(ZTBuffer, ConstructionCopyAndMove) {
    const unsigned int src[] = {1, 2, 3};
    ZTBuffer<unsigned int> a(src, 3);
    EXPECT_EQ(a.getCapacity(), 3u);
    ZTBuffer<unsigned int> b(a);
    EXPECT_EQ(contents(b), contents(a));
    ZTBuffer<unsigned int> c(std::move(b));
    EXPECT_EQ(b.getData(), nullptr);
    EXPECT_EQ(contents(c), contents(a));
    c = c;
    EXPECT_EQ(contents(c), contents(a));
    ZTBuffer<unsigned int> d = make({9});
    d = std::move(c);
    EXPECT_EQ(contents(d), contents(a));
    // The move left c without elements, so after the swap d is the empty one and c has the three
    // values again.
    d.swap(c);
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(contents(c), contents(a));

    unsigned int* owned = ZTBuffer<unsigned int>::newArray(2);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned[0], 0u);  // fresh slots are value-initialised
    // Ownership of the array passes to the buffer, which sets the caller's pointer to null so that
    // it cannot be freed twice.
    ZTBuffer<unsigned int> taken(std::move(owned), 2);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(taken.getSize(), 2u);
    EXPECT_EQ(taken.getCapacity(), 2u);
}

// Holders copied between storages keep every object's count exact.
TEST(ZTBuffer, HolderElementsKeepCountsExact) {
    Probe::destroyed = 0;
    ZTSharedPtr<Probe> h(new Probe);
    {
        ZTBuffer<ZTSharedPtr<Probe>> b;
        for (int i = 0; i < 5; ++i) b.append(h);
        // Five elements and h itself make six holders. Growing copies the holders to new storage
        // and drops the old ones, so the count must be the same after reserve().
        EXPECT_EQ(h.counter()->getRefCount(), 6u);
        b.reserve(64);
        EXPECT_EQ(h.counter()->getRefCount(), 6u);
        b.clear();
        EXPECT_EQ(h.counter()->getRefCount(), 1u);
        b.append(h);
    }
    EXPECT_EQ(h.counter()->getRefCount(), 1u);
    h.release();
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST(ZTBuffer, FailedAllocationLeavesTheBufferAsItWas) {
    ZTBuffer<unsigned int> b = make({1, 2});
    ZTBuffer<unsigned int> big = make({1, 2, 3, 4, 5});
    const unsigned int more[] = {3, 4, 5};
    {
        kvtest::FailAllocations fail(0);
        EXPECT_FALSE(b.append(3));
        // The buffer is full at 2 of 2, so each call in this group needs new storage and must
        // report failure without touching the old.
        EXPECT_FALSE(b.append(more, 3));
        EXPECT_FALSE(b.insertAt(0, 3));
        EXPECT_FALSE(b.reserve(100));
        EXPECT_FALSE(b.resize(50, 1));
        // Assignment has no result to test; the unchanged contents and capacity show that it gave
        // up before dropping the old storage.
        b = big;
        EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));
        EXPECT_EQ(b.getCapacity(), 2u);

        // A constructor cannot report failure either, so it leaves a size of 0 and not the 4
        // elements asked for.
        ZTBuffer<unsigned int> sized(4, 7);
        EXPECT_EQ(sized.getData(), nullptr);
        EXPECT_EQ(sized.getSize(), 0u);
        ZTBuffer<unsigned int> copied(big);
        EXPECT_TRUE(copied.isEmpty());
        EXPECT_EQ(copied.getCapacity(), 0u);

        ZTBuffer<unsigned int> empty;
        EXPECT_FALSE(empty.append(1));
        EXPECT_EQ(empty.getData(), nullptr);
        EXPECT_EQ(empty.getCapacity(), 0u);
    }
    EXPECT_TRUE(b.append(3));
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2, 3}));
}

// Sizes near the 32-bit limit: the requested storage is computed without
// wrapping, capped at the limit, and growth past it is refused.
std::size_t gRequested = 0;
// Stands in for the array allocator: it notes the size asked for and always fails, so huge
// requests can be tested without the memory.
void* refuse(std::size_t bytes) {
    gRequested = bytes;
    return nullptr;
}

TEST(ZTBuffer, GrowthNearThe32BitLimit) {
    // Claimed counts exceed the source; the buffer must refuse before reading it.
    const ZTBuffer<std::uint8_t> backing(1, 0);
    const std::uint8_t* source = backing.getData();
    {
        // The guard must come before the hook is replaced, since it puts the earlier hooks back at
        // the end of the scope; the allocations further down need them.
        kvtest::HookGuard guard;
        kvGeHooks.allocateArray = &refuse;
        ZTBuffer<std::uint8_t> b;
        // Twice 0x90000000 does not fit in 32 bits; the request is capped, not wrapped.
        EXPECT_FALSE(b.append(source, 0x90000000u));
        // Doubling gives 0x120000000, which would wrap to 0x20000000 in 32 bits, too small for the
        // data. Elements are one byte, so the count equals the bytes requested.
        EXPECT_EQ(gRequested, std::size_t(0xFFFFFFFFu));
        EXPECT_TRUE(b.isEmpty());
    }

    ZTBuffer<std::uint8_t> one = ZTBuffer<std::uint8_t>(source, 1);
    const long before = kvtest::AllocationCounter::total();
    // One element plus 0xFFFFFFFF makes 2^32, which would wrap to a size of 0.
    EXPECT_FALSE(one.append(source, 0xFFFFFFFFu)) << "size would pass the limit";
    EXPECT_EQ(kvtest::AllocationCounter::total(), before) << "refused without allocating";
    EXPECT_EQ(one.getSize(), 1u);

    // A buffer whose count stands at the limit (one real slot behind it;
    // nothing past the first is touched) refuses every single insertion.
    std::uint8_t* slot = ZTBuffer<std::uint8_t>::newArray(1);
    ASSERT_NE(slot, nullptr);
    ZTBuffer<std::uint8_t> full(std::move(slot), ZTBuffer<std::uint8_t>::kMaxCount);
    EXPECT_FALSE(full.append(1));
    EXPECT_FALSE(full.insertAt(0, 1));
    EXPECT_FALSE(full.append(source, 1));
    EXPECT_EQ(full.getSize(), 0xFFFFFFFFu);
    // The one allocation since the first reading is the slot made above; the three refused
    // insertions asked for none.
    EXPECT_EQ(kvtest::AllocationCounter::total(), before + 1);

    std::uint8_t* kept = ZTBuffer<std::uint8_t>::newArray(1);
    // The count is passed in 64 bits and is one past the limit. Cut to 32 bits it would read as 0
    // and hide the error.
    ZTBuffer<std::uint8_t> refused(std::move(kept), std::uint64_t(1) << 32);
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_NE(kept, nullptr) << "the caller keeps an array it could not give";
    // Takes over the array that was refused, so that it is freed with this buffer.
    ZTBuffer<std::uint8_t> cleanup(std::move(kept), 1);
}

}  // namespace
