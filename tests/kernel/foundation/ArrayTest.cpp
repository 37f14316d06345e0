/*
 * Checks the array classes against a simple reference and against fixed numbers. The typed tests
 * run the same code for seven element kinds: one drives an array and a std::vector-based model
 * through the same random edits and compares them after each step, the others cover failed
 * allocations and grow lengths of 0 or less. The plain tests pin down growth steps, edits at the
 * ends, storage reuse and pointer search. The last one swaps in an allocation hook that records
 * each request and dirties the block, to show where storage comes from and who clears it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// Values of every element kind from one random source.
template <class T>
T makeValue(std::mt19937& rng) {
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    if constexpr (std::is_same_v<T, int>) {
        return static_cast<int>(rng());
    } else if constexpr (std::is_same_v<T, double>) {
        return d(rng);
    } else if constexpr (std::is_same_v<T, void*>) {
        // Made-up addresses, multiples of 8 starting at 8. They are stored and compared, never
        // followed.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(rng()) * 8 + 8);
    } else if constexpr (sizeof(T) == 2 * sizeof(double)) {
        // The element's size tells 2-d from 3-d kinds. The coordinates are drawn one declarator at
        // a time because the order in which call arguments are evaluated is unspecified, and the
        // sequence would then depend on the compiler.
        const double x = d(rng), y = d(rng);
        return T(x, y);
    } else {
        const double x = d(rng), y = d(rng), z = d(rng);
        return T(x, y, z);
    }
}

// Compares bytes rather than values, so 0.0 and -0.0 differ and a NaN equals its own copy:
// elements must be moved about unchanged.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The reference: what the array must hold, and how long its storage must be.
template <class A>
struct Model {
    using T = typename A::ElementType;
    std::vector<T> elements;
    // Room in elements, not bytes. The starting values, 0 and a grow length of 8, are those of a
    // default-constructed array.
    int physical = 0;
    int grow = 8;

    // Grows by the larger of the grow length and the current size, the latter limited to the cap,
    // but by at least minimum. If that falls short of needed, the result is needed exactly. With
    // grow 8, from 8 gives 16, or 20 when 20 are needed; with grow -2, from 0 and minimum 1 give
    // 1. Insertions pass the length as from, setLogicalLength passes the physical length.
    void growTo(int from, int minimum, int needed) {
        int step = std::max(grow, std::min(from, A::kGrowthCap));
        step = std::max(step, minimum);
        physical = std::max(from + step, needed);
    }
};

template <class A>
::testing::AssertionResult agrees(const A& a, const Model<A>& m) {
    // The lengths are compared first, so that the element loop below cannot run past the model's
    // end.
    if (a.length() != static_cast<int>(m.elements.size()) || a.logicalLength() != a.length())
        return ::testing::AssertionFailure() << "length " << a.length() << ", model " << m.elements.size();
    if (a.physicalLength() != m.physical)
        return ::testing::AssertionFailure() << "physical " << a.physicalLength() << ", model " << m.physical;
    if (a.growLength() != m.grow) return ::testing::AssertionFailure() << "grow length";
    if (a.isEmpty() != m.elements.empty()) return ::testing::AssertionFailure() << "isEmpty";
    if ((a.asArrayPtr() == nullptr) != (m.physical == 0))
        return ::testing::AssertionFailure() << "storage exactly when the physical length is positive";
    for (int i = 0; i < a.length(); ++i)
        if (!sameBits(a[i], m.elements[i])) return ::testing::AssertionFailure() << "element " << i;
    return ::testing::AssertionSuccess();
}

template <class A>
class ArrayKinds : public ::testing::Test {};

using Kinds = ::testing::Types<KvGeIntArray, KvGeDoubleArray, KvGePointerArray, KvGePoint3dArray,
                               KvGeVector3dArray, KvGePoint2dArray, KvGeVector2dArray>;
TYPED_TEST_SUITE(ArrayKinds, Kinds);

TYPED_TEST(ArrayKinds, AgreesWithModelUnderRandomOperations) {
    using A = TypeParam;
    using T = typename A::ElementType;
    // A fixed seed repeats the same run each time, so the step number in a failure message is
    // enough to find it again.
    std::mt19937 rng(20240613);
    // Gives 0 to n - 1; n must be positive, which is why callers add at least 1 to a length that
    // may be 0.
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    A a;
    Model<A> m;
    for (int step = 0; step < 4000; ++step) {
        const int len = a.length();
        switch (below(12)) {
            case 0:
            case 1: {
                const T v = makeValue<T>(rng);
                // Storage grows only when it is full. The minimum of 1 makes room even when the
                // grow length is 0 or negative.
                if (len >= m.physical) m.growTo(len, 1, 0);
                m.elements.push_back(v);
                ASSERT_EQ(a.append(v), len);
                break;
            }
            case 2: {
                // The range includes len itself, so insertion behind the last element is covered
                // too.
                const int at = below(len + 1);
                if (len >= m.physical) m.growTo(len, 1, 0);
                if (len > 0 && below(3) == 0) {
                    // The array's own element, by reference into the storage that
                    // the growth may release.
                    const int from = below(len);
                    // The standard requires vector's insert to cope with a reference to one of its
                    // own elements, so the model can take the same aliased call.
                    m.elements.insert(m.elements.begin() + at, m.elements[from]);
                    a.insertAt(at, a[from]);
                } else {
                    const T v = makeValue<T>(rng);
                    m.elements.insert(m.elements.begin() + at, v);
                    a.insertAt(at, v);
                }
                break;
            }
            case 3: {
                // Goes up to three past the end. An index beyond the last element removes the last
                // one: with 5 elements, index 7 removes number 4. An empty array stays empty.
                const int at = below(len + 4);
                if (!m.elements.empty()) m.elements.erase(m.elements.begin() + std::min(at, len - 1));
                a.removeAt(at);
                break;
            }
            case 4: {
                const int first = below(len + 2);
                // Both ends are inclusive. last may be first - 1, an empty range that removes
                // nothing, or lie past the end, where it is clipped: with 5 elements, 3 to 8
                // removes numbers 3 and 4.
                const int last = first + below(len + 2) - 1;
                if (first < len && last >= first)
                    m.elements.erase(m.elements.begin() + first,
                                     m.elements.begin() + std::min(last + 1, len));
                a.removeSubArray(first, last);
                break;
            }
            case 5: {
                // Mostly small changes; sometimes far past the growth cap.
                const int n = below(8) == 0 ? len + below(3 * A::kGrowthCap) : below(len + 40) - 2;
                // Here growth starts from the physical length, unlike the insertions, and must
                // reach n in one go.
                if (n > m.physical) m.growTo(m.physical, 0, n);
                const int old = len;
                a.setLogicalLength(n);
                // A negative length counts as 0.
                m.elements.resize(static_cast<std::size_t>(std::max(n, 0)));
                // New elements get values on both sides before the comparison, so the test does
                // not depend on what growth leaves in them.
                for (int i = old; i < n; ++i) a[i] = m.elements[i] = makeValue<T>(rng);
                break;
            }
            case 6: {
                const int n = below(len + 30) - 1;
                // The storage becomes exactly n long, with no growth step, and elements that no
                // longer fit are dropped. A negative n, possible here as -1, releases everything.
                m.physical = std::max(n, 0);
                if (static_cast<int>(m.elements.size()) > m.physical) m.elements.resize(m.physical);
                a.setPhysicalLength(n);
                break;
            }
            case 7:
                std::reverse(m.elements.begin(), m.elements.end());
                a.reverse();
                break;
            case 8: {
                A source;
                const int n = below(2 * len + 10);
                for (int i = 0; i < n; ++i) source.append(makeValue<T>(rng));
                // Assignment keeps storage that is long enough and otherwise takes exactly n. The
                // target's own grow length stays, so m.grow is left alone.
                if (m.physical < n) m.physical = n;
                // With n at 0 the source has no storage and the pointer is null; null plus 0 is
                // still a valid empty range.
                m.elements.assign(source.asArrayPtr(), source.asArrayPtr() + n);
                a = source;
                break;
            }
            case 9: {
                A source;
                const bool self = below(3) == 0;
                const int n = self ? len : below(20);
                for (int i = 0; i < n && !self; ++i) source.append(makeValue<T>(rng));
                // Taken before the model changes, because a vector may not insert a range of its
                // own iterators.
                const std::vector<T> add = self ? m.elements : std::vector<T>(source.asArrayPtr(), source.asArrayPtr() + n);
                // Appending an array makes room for exactly the sum, without the growth step that
                // a single append takes.
                if (n > 0 && m.physical < len + n) m.physical = len + n;
                m.elements.insert(m.elements.end(), add.begin(), add.end());
                // Both operands are lvalues of one type, so the conditional makes no copy and the
                // array really is appended to itself.
                a.append(self ? a : source);
                break;
            }
            case 10: {
                m.grow = below(20) - 2;
                a.setGrowLength(m.grow);
                break;
            }
            case 11: {
                const A copy(a);
                // A copy's storage is as long as its contents, whatever room the original has,
                // while the grow length is carried over.
                Model<A> copied{m.elements, len, m.grow};
                ASSERT_TRUE(agrees(copy, copied)) << "copy at step " << step;
                break;
            }
        }
        ASSERT_TRUE(agrees(a, m)) << "step " << step;
    }
}

// Allocation failure leaves the documented state, and the array stays usable.
TYPED_TEST(ArrayKinds, FailedAllocationLeavesEmptyOrUnchanged) {
    using A = TypeParam;
    using T = typename A::ElementType;
    std::mt19937 rng(7);
    auto filled = [&](int n) {
        A a(0, 4);
        for (int i = 0; i < n; ++i) a.append(makeValue<T>(rng));
        return a;
    };
    auto sameContents = [](const A& a, const A& b) {
        if (a.length() != b.length() || a.physicalLength() != b.physicalLength()) return false;
        for (int i = 0; i < a.length(); ++i)
            if (!sameBits(a[i], b[i])) return false;
        return true;
    };

    {
        // Construction cannot report failure, so an array that got no storage shows it by a
        // physical length of 0.
        kvtest::FailAllocations fail;
        const A a(16, 8);
        EXPECT_EQ(a.physicalLength(), 0);
        EXPECT_EQ(a.asArrayPtr(), nullptr);
    }
    {
        // Changing the physical length is not all-or-nothing: when the new block is refused, the
        // old elements are gone as well. The inner scope ends the failures before the append,
        // which has to allocate.
        A a = filled(5);
        {
            kvtest::FailAllocations fail;
            a.setPhysicalLength(100);
        }
        EXPECT_EQ(a.length(), 0);
        EXPECT_EQ(a.physicalLength(), 0);
        EXPECT_EQ(a.asArrayPtr(), nullptr);
        EXPECT_EQ(a.append(makeValue<T>(rng)), 0) << "a later growth tries again";
    }
    {
        // The array must be full, since only then does each of the four edits below need new
        // storage. The copy to compare with is made before allocations start to fail.
        A a = filled(8);  // full: 4, then 8
        ASSERT_EQ(a.physicalLength(), 8);
        const A before(a);
        kvtest::FailAllocations fail;
        EXPECT_EQ(a.append(makeValue<T>(rng)), -1);
        a.insertAt(0, a[3]);
        a.setLogicalLength(9);
        a.append(before);
        // At least one refusal per edit shows that the edits did ask for storage, so the unchanged
        // contents are not merely the result of calls that did nothing.
        EXPECT_GE(kvtest::FailAllocations::failures(), 4);
        EXPECT_TRUE(sameContents(a, before));
    }
    {
        A a = filled(2);
        const A longer = filled(6);
        {
            kvtest::FailAllocations fail;
            // Six elements do not fit the target's room for four. Failed assignment empties the
            // target, whereas a failed append leaves it as it was.
            a = longer;
            const A copy(longer);
            EXPECT_EQ(copy.length(), 0);
            EXPECT_EQ(copy.physicalLength(), 0);
        }
        EXPECT_EQ(a.length(), 0);
        EXPECT_EQ(a.physicalLength(), 0);
    }
}

// A grow length of 0 or less still makes room for the new element.
TYPED_TEST(ArrayKinds, InsertionWithoutGrowLengthStillGrows) {
    using A = TypeParam;
    using T = typename A::ElementType;
    std::mt19937 rng(3);
    for (int grow : {0, -5}) {
        A a(0, grow);
        const T v = makeValue<T>(rng);
        EXPECT_EQ(a.append(v), 0);
        ASSERT_EQ(a.physicalLength(), 1);
        EXPECT_TRUE(sameBits(a[0], v));
        // With one element in room for one, the step is max(grow, 1) = 1, which gives 2.
        a.insertAt(0, makeValue<T>(rng));
        EXPECT_EQ(a.physicalLength(), 2);
        EXPECT_TRUE(sameBits(a[1], v));
    }
}

TEST(Array, GrowthRule) {
    KvGeDoubleArray d;
    for (int i = 0; i < 9; ++i) d.append(i);
    EXPECT_EQ(d.physicalLength(), 16);
    EXPECT_EQ(d.length(), 9);

    // Doubling until the cap, then steps of the cap.
    KvGeDoubleArray big;
    std::vector<int> seen;
    for (int i = 0; i < 30000; ++i) {
        // Full before the append means that this append grows, so seen gets one entry per growth.
        if (big.physicalLength() == big.length()) {
            big.append(i);
            seen.push_back(big.physicalLength());
        } else {
            big.append(i);
        }
    }
    // The cap for doubles is 8192 elements: 8192 still doubles to 16384, then 16384 + 8192 =
    // 24576. The 30000 appends pass that last size, which forces 32768.
    const std::vector<int> expected = {8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 24576, 32768};
    EXPECT_EQ(seen, expected);

    KvGePoint3dArray p;
    p.setPhysicalLength(3000);
    p.setLogicalLength(3000);
    p.append(KvGePoint3d(1, 2, 3));
    // 3000 + min(3000, 2730) = 5730. The caps checked below are the number of whole elements in
    // 65536 bytes, for instance 65536 / 24 = 2730 for 3-d points.
    EXPECT_EQ(p.physicalLength(), 5730);
    EXPECT_EQ(KvGePoint3dArray::kGrowthCap, 2730);
    EXPECT_EQ(KvGeIntArray::kGrowthCap, 16384);
    EXPECT_EQ(KvGePoint2dArray::kGrowthCap, 4096);
    EXPECT_EQ(KvGePointerArray::kGrowthCap, 8192);

    KvGeDoubleArray s(8, 8);
    s.setLogicalLength(20);
    EXPECT_EQ(s.physicalLength(), 20) << "8 + max(8, 8) is too small";
    const double* storage = s.asArrayPtr();
    s.setLogicalLength(-3);
    EXPECT_EQ(s.length(), 0);
    EXPECT_EQ(s.asArrayPtr(), storage);
}

TEST(Array, EditsAtTheEnds) {
    KvGeIntArray a;
    for (int i = 0; i < 5; ++i) a.append(10 * i);
    a.removeAt(100);
    ASSERT_EQ(a.length(), 4);
    EXPECT_EQ(a.last(), 30);
    // The list is 0, 10, 20, 30 and has spare room, so the elements shift within the same storage.
    // Slot 2 then holds 10, yet the inserted value must be the 20 that the reference named at the
    // call.
    a.insertAt(0, a[2]);
    EXPECT_EQ(a.first(), 20);
    EXPECT_EQ(a[3], 20);
    a.setPhysicalLength(2);
    EXPECT_EQ(a.length(), 2);
    EXPECT_EQ(a[1], 0);
    KvGeIntArray empty;
    empty.removeAt(0);
    EXPECT_EQ(empty.length(), 0);
    a.removeSubArray(1, 10);
    EXPECT_EQ(a.length(), 1);
}

TEST(Array, AssignmentReusesLargeEnoughStorage) {
    KvGeDoubleArray shortArray(0, 8), longArray(0, 8);
    for (int i = 0; i < 3; ++i) shortArray.append(i);
    for (int i = 0; i < 11; ++i) longArray.append(i);
    KvGeDoubleArray target(shortArray);
    // The target was copied with room for 3. It takes the source's length, 11, not the source's
    // physical length of 16.
    target = longArray;
    EXPECT_EQ(target.physicalLength(), 11);
    target = shortArray;
    EXPECT_EQ(target.physicalLength(), 11);
    EXPECT_EQ(target.length(), 3);
    target.setGrowLength(3);
    target = longArray;
    EXPECT_EQ(target.growLength(), 3);
}

TEST(Array, PointerSearch) {
    int objects[4];
    KvGePointerArray a;
    for (int* p : {&objects[0], &objects[1], &objects[2], &objects[1]}) a.append(p);
    EXPECT_EQ(a.indexOf(&objects[1]), 1);
    // The second argument is the index to start from, itself included. A start equal to the
    // length, as below, finds nothing.
    EXPECT_EQ(a.indexOf(&objects[1], 2), 3);
    EXPECT_EQ(a.indexOf(&objects[0], 4), -1);
    EXPECT_EQ(a.indexOf(&objects[3]), -1);
    int index = 77;
    EXPECT_FALSE(a.find(&objects[3], index));
    // A failed search must leave the caller's index alone; 77 is merely a value no search here
    // could give.
    EXPECT_EQ(index, 77);
    EXPECT_TRUE(a.find(&objects[2], index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(a.contains(&objects[0]));
    EXPECT_FALSE(a.contains(&objects[0], 1));
}

// Storage comes through the located array entry, next to the array, and new
// point storage holds origins whatever the allocator hands out.
struct ArrayRequest {
    std::size_t bytes;
    std::int32_t tag;
    std::size_t count;
    const void* neighbour;
};
// The hook is a plain function pointer and cannot capture anything, so the test passes its list
// and the original entry through these globals. gRequests points at a local of the test and is
// valid only while that runs.
std::vector<ArrayRequest>* gRequests = nullptr;
void* (*gPlainArrayNear)(std::size_t, std::int32_t, std::size_t, const void*) = nullptr;

void* recordingArrayNear(std::size_t bytes, std::int32_t tag, std::size_t count, const void* near) {
    gRequests->push_back({bytes, tag, count, near});
    void* block = gPlainArrayNear(bytes, tag, count, near);
    // Dirties the block so that zeros found in it later must have been written by the array, not
    // left by the allocator. A refused request passes through as null.
    if (block) std::memset(block, 0xAB, bytes);
    return block;
}

TEST(Array, StorageThroughLocatedArrayEntry) {
    std::vector<ArrayRequest> requests;
    kvtest::HookGuard guard;
    gRequests = &requests;
    // Must be read before the hook is replaced; otherwise recordingArrayNear would forward to
    // itself without end.
    gPlainArrayNear = kvGeHooks.allocateArrayNear;
    kvGeHooks.allocateArrayNear = &recordingArrayNear;

    KvGePoint3dArray p(3);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].bytes, 3 * sizeof(KvGePoint3d));
    EXPECT_EQ(requests[0].tag, 0);
    EXPECT_EQ(requests[0].count, 3u);
    EXPECT_EQ(requests[0].neighbour, &p);
    EXPECT_EQ(p.length(), 0);
    for (int i = 0; i < 3; ++i) {
        const KvGePoint3d& q = p.asArrayPtr()[i];
        EXPECT_TRUE(q.x == 0.0 && q.y == 0.0 && q.z == 0.0);
    }
    // Outgrows the room for 3 and so makes the second request. Element 9 was never assigned, so
    // its zeros come from the array.
    p.setLogicalLength(10);
    EXPECT_TRUE(p[9].x == 0.0 && p[9].y == 0.0 && p[9].z == 0.0);

    KvGeDoubleArray d;
    d.append(1.0);
    // One request each for the constructor, the growth to 10 and this first append: a
    // default-constructed array asks for nothing until it needs room.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].bytes, 8 * sizeof(double));
    EXPECT_EQ(requests[2].neighbour, &d);
}

}  // namespace
