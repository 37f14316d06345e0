/*
 * Exercises a managed point buffer through its wrapper: positions plus optional attribute columns
 * that must keep one common length. The helpers work as a set: setPoint writes values computed
 * from the point index, expectPoint reads them back or expects zeros, and expectNoPoint demands
 * refusals that leave the outputs alone. The tests resize and clear a buffer, compare list setters
 * with per-point access, and try null lists, wrong lengths and failing allocations. Several of
 * them replace entries of the shared hook table kvGeHooks through guard objects, so a guard has to
 * be alive while the buffer it concerns is constructed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "api/data/ZTPointBuffer.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTManagedNullChecks.h"

namespace {

using namespace Velmora::Zentara::Managed;
namespace Data = Velmora::Zentara::Data;
using Runtime::List;
using Runtime::makeRef;
using Runtime::Ref;

// Position is left out because a new buffer already carries it and refuses to remove it. None and
// End are left out because AddAttribute answers false for them, which would trip the assertion in
// addEverything.
constexpr ZTAttributeType kOptional[] = {
    ZTAttributeType::Color,     ZTAttributeType::Intensity, ZTAttributeType::Classification,
    ZTAttributeType::Normal,    ZTAttributeType::SegmentId, ZTAttributeType::TimeStamp,
    ZTAttributeType::RowIndex,  ZTAttributeType::ColumnIndex,
};

// Items are added in order, so item k of the braces becomes the value of point k when the list
// goes to a bulk setter.
template <class T>
Ref<List<T>> listOf(std::initializer_list<T> items) {
    auto list = makeRef<List<T>>();
    for (const T& item : items) list->Add(item);
    return list;
}

// A buffer carrying every attribute.
void addEverything(ZTPointBuffer& b) {
    // A fatal assertion returns from this helper only. The calling test runs on, so a refused
    // attribute here can also show up as later failures in the same test.
    for (ZTAttributeType a : kOptional) ASSERT_TRUE(b.AddAttribute(a));
}

// Point i's values, distinct per point and per attribute.
void setPoint(ZTPointBuffer& b, std::uint32_t i) {
    // Point 2, for example, gets (3, 4, -1). The 1.0 offset in x keeps even point 0 away from the
    // origin.
    ASSERT_TRUE(b.SetPositionAt(i, {1.0 + i, 2.0 * i, -0.5 * i}));
    // The z term grows with i, so beyond point 0 this is no unit vector. expectPoint wants 0.8 + i
    // back, which means the buffer must store normals as given and not rescale them.
    ASSERT_TRUE(b.SetNormalAt(i, {0.0, 0.6, 0.8 + i}));
    // expectPoint computes its expected values without the byte casts, so the two helpers agree
    // only while 100 + i fits a byte, that is up to point 155.
    ASSERT_TRUE(b.SetColorAt(i, ZTColor(std::uint8_t(i), 2, 3, std::uint8_t(100 + i))));
    ASSERT_TRUE(b.SetIntensityAt(i, std::uint8_t(50 + i)));
    ASSERT_TRUE(b.SetClassificationAt(i, std::uint8_t(i % 5)));
    ASSERT_TRUE(b.SetSegmentIdAt(i, std::uint16_t(1000 + i)));
    ASSERT_TRUE(b.SetTimeStampAt(i, 0.25 * i));
    // Row and column use different factors, so from point 1 on a mix-up of the two columns would
    // show: point 1 has row 7 and column 11.
    ASSERT_TRUE(b.SetRowIndexAt(i, 7 * i));
    ASSERT_TRUE(b.SetColumnIndexAt(i, 11 * i));
}

// Whether point i reads as setPoint wrote it (or, `zero`, with the zeroed
// attributes of a new point, whatever its position).
void expectPoint(const ZTPointBuffer& b, std::uint32_t i, bool zero = false) {
    // The helper is called in loops, so the trace adds the point's number to any failure reported
    // below.
    SCOPED_TRACE(::testing::Message() << "point " << i);
    // With k = 0 the formulas without an offset give zero by themselves, as 7 * k does. Those with
    // an offset, such as 50 + i for intensity, would give 50 and so need their own zero case.
    const std::uint32_t k = zero ? 0 : i;
    ZTVector3d v(9, 9, 9);
    ASSERT_TRUE(b.GetPositionAt(i, v));
    // A new point may have been appended with a real position, so in zero mode the position is
    // read but not compared. Callers that care check it themselves.
    if (!zero) {
        EXPECT_EQ(v.x, 1.0 + i);
        EXPECT_EQ(v.y, 2.0 * i);
        EXPECT_EQ(v.z, -0.5 * i);
    }
    ASSERT_TRUE(b.GetNormalAt(i, v));
    // Exact comparison of doubles works because setPoint evaluates the same expression and the
    // column has to keep full double precision.
    EXPECT_EQ(v.z, zero ? 0.0 : 0.8 + i);
    // Nines differ from the zeros of a new point and from the small indices used in these tests,
    // so a getter that answers true without writing fails the comparison.
    ZTColor c(9, 9, 9, 9);
    ASSERT_TRUE(b.GetColorAt(i, c));
    EXPECT_EQ(c.r, k);
    EXPECT_EQ(c.a, zero ? 0 : 100 + i);
    std::uint8_t byte = 99;
    ASSERT_TRUE(b.GetIntensityAt(i, byte));
    EXPECT_EQ(byte, zero ? 0 : 50 + i);
    ASSERT_TRUE(b.GetClassificationAt(i, byte));
    EXPECT_EQ(byte, k % 5);
    std::uint16_t segment = 99;
    ASSERT_TRUE(b.GetSegmentIdAt(i, segment));
    EXPECT_EQ(segment, zero ? 0 : 1000 + i);
    double t = 99;
    ASSERT_TRUE(b.GetTimeStampAt(i, t));
    EXPECT_EQ(t, 0.25 * k);
    std::uint32_t index = 99;
    ASSERT_TRUE(b.GetRowIndexAt(i, index));
    EXPECT_EQ(index, 7 * k);
    ASSERT_TRUE(b.GetColumnIndexAt(i, index));
    EXPECT_EQ(index, 11 * k);
}

// Every per-point getter and setter at `index` answers false, outputs untouched.
void expectNoPoint(ZTPointBuffer& b, std::uint64_t index) {
    SCOPED_TRACE(::testing::Message() << "index " << index);
    // Cuts the index to 32 bits, which is why i may be used below only after it has been compared
    // with the full index.
    const auto i = static_cast<std::uint32_t>(index);
    ZTVector3d v(9, 9, 9);
    ZTColor c(9, 9, 9, 9);
    std::uint8_t byte = 9;
    std::uint16_t segment = 9;
    double t = 9;
    std::uint32_t gridIndex = 9;
    // These accessors are handed the 32-bit i. For 2^32 + 1 that would be 1, possibly a real
    // point, so they are asked only when the cut loses nothing. The row and column accessors
    // further down take the full 64-bit index and are asked in every case.
    if (index == i) {
        EXPECT_FALSE(b.GetPositionAt(i, v));
        EXPECT_FALSE(b.GetNormalAt(i, v));
        EXPECT_FALSE(b.GetColorAt(i, c));
        EXPECT_FALSE(b.GetIntensityAt(i, byte));
        EXPECT_FALSE(b.GetClassificationAt(i, byte));
        EXPECT_FALSE(b.GetSegmentIdAt(i, segment));
        EXPECT_FALSE(b.GetTimeStampAt(i, t));
        // The refusal is all that is checked for setters here. That they wrote nothing shows only
        // when the caller reads the valid points again afterwards.
        EXPECT_FALSE(b.SetPositionAt(i, {1, 1, 1}));
        EXPECT_FALSE(b.SetNormalAt(i, {1, 1, 1}));
        EXPECT_FALSE(b.SetColorAt(i, ZTColor(1, 1, 1, 1)));
        EXPECT_FALSE(b.SetIntensityAt(i, 1));
        EXPECT_FALSE(b.SetClassificationAt(i, 1));
        EXPECT_FALSE(b.SetSegmentIdAt(i, 1));
        EXPECT_FALSE(b.SetTimeStampAt(i, 1));
    }
    EXPECT_FALSE(b.GetRowIndexAt(index, gridIndex));
    EXPECT_FALSE(b.GetColumnIndexAt(index, gridIndex));
    EXPECT_FALSE(b.SetRowIndexAt(index, 1));
    EXPECT_FALSE(b.SetColumnIndexAt(index, 1));
    // One check at the end covers the whole run of getters, since they share these variables and a
    // stray write by one of them would stay visible unless overwritten with 9.
    EXPECT_EQ(v.x, 9.0);
    EXPECT_EQ(c.r, 9);
    EXPECT_EQ(c.a, 9);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(segment, 9);
    EXPECT_EQ(t, 9.0);
    EXPECT_EQ(gridIndex, 9u);
}

// The stages build on each other, each starting from the size and values the previous one left, so
// they cannot be reordered or removed singly.
TEST(ZTPointBuffer, ResizingKeepsTheAttributeColumnsInStep) {
    ZTPointBuffer b;
    EXPECT_EQ(b.GetSize(), 0u);
    b.AppendPosition({1, 2, 3});
    b.AppendPosition({4, 5, 6});
    // Attributes added to a buffer with points get a value for each.
    addEverything(b);
    // Zero mode ignores the positions, which are (1, 2, 3) and (4, 5, 6) here, and looks only at
    // the columns just added.
    for (std::uint32_t i = 0; i < 2; ++i) expectPoint(b, i, true);
    for (std::uint32_t i = 0; i < 2; ++i) setPoint(b, i);

    b.Resize(5);
    ASSERT_EQ(b.GetSize(), 5u);
    // Growing must not disturb the points that were there: 0 and 1 keep their values while 2 to 4
    // are new.
    for (std::uint32_t i = 0; i < 2; ++i) expectPoint(b, i);
    for (std::uint32_t i = 2; i < 5; ++i) {
        expectPoint(b, i, true);
        ZTVector3d v(9, 9, 9);
        ASSERT_TRUE(b.GetPositionAt(i, v));
        // expectPoint skips the position in zero mode, so it is checked here. A squared length of
        // zero means all three components are zero.
        EXPECT_EQ(v.LengthSq(), 0.0);
    }
    // Index 5 equals the size and is therefore the first one outside.
    expectNoPoint(b, 5);

    b.AppendPosition({7, 8, 9});
    ASSERT_EQ(b.GetSize(), 6u);
    // Appending a position has to lengthen the other columns too. Were one left at five entries,
    // its getter would refuse index 5.
    expectPoint(b, 5, true);
    ZTVector3d appended;
    ASSERT_TRUE(b.GetPositionAt(5, appended));
    EXPECT_EQ(appended.z, 9.0);

    b.Resize(1);
    ASSERT_EQ(b.GetSize(), 1u);
    expectPoint(b, 0);
    expectNoPoint(b, 1);
    // Growing again brings zeros back, not the old values.
    b.Resize(2);
    // Point 1 held an alpha of 101 and a row index of 7 before the buffer shrank to one point.
    // Both have to read as zero now.
    expectPoint(b, 1, true);

    // Clearing drops the points but keeps the attributes carried.
    b.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
    for (ZTAttributeType a : kOptional) EXPECT_TRUE(b.HasAttribute(a));
    b.AppendPosition({1, 1, 1});
    expectPoint(b, 0, true);

    ASSERT_TRUE(b.RemoveAttribute(ZTAttributeType::Color));
    EXPECT_FALSE(b.HasColor());
    ZTColor c(9, 9, 9, 9);
    // Index 0 is a valid point here, so the refusal comes from the missing column alone.
    EXPECT_FALSE(b.GetColorAt(0, c));
    EXPECT_FALSE(b.SetColorAt(0, c));
    EXPECT_EQ(c.r, 9);
}

TEST(ZTPointBuffer, IndicesOutsideTheBufferAnswerFalseAndLeaveOutputs) {
    ZTPointBuffer b;
    addEverything(b);
    b.Resize(3);
    for (std::uint32_t i = 0; i < 3; ++i) setPoint(b, i);
    // 2^32 + 1 would be point 1 if the index were cut to 32 bits.
    for (std::uint64_t index : {std::uint64_t(3), std::uint64_t(4294967295u),
                                (std::uint64_t(1) << 32) + 1, ~std::uint64_t(0)}) {
        // With three points, 3 is the first index outside and 4294967295 the largest that 32 bits
        // hold. The last two exceed 32 bits, so they reach only the row and column accessors.
        expectNoPoint(b, index);
    }
    // Shows that the refused setters wrote nothing. A row write at 2^32 + 1 cut to 32 bits would
    // have left 1 in point 1, where 7 is expected.
    for (std::uint32_t i = 0; i < 3; ++i) expectPoint(b, i);
    EXPECT_EQ(b.GetSize(), 3u);

    // An attribute the buffer does not carry answers false as well.
    ZTPointBuffer bare;
    // Two points make index 0 valid, so the answers below depend only on the attribute being
    // absent.
    bare.Resize(2);
    EXPECT_FALSE(bare.HasNormal());
    ZTVector3d v(9, 9, 9);
    EXPECT_FALSE(bare.GetNormalAt(0, v));
    EXPECT_FALSE(bare.SetNormalAt(0, {1, 0, 0}));
    std::uint32_t row = 9;
    EXPECT_FALSE(bare.GetRowIndexAt(0, row));
    EXPECT_EQ(v.x, 9.0);
    EXPECT_EQ(row, 9u);
}

TEST(ZTPointBuffer, BulkAndPerPointAccessAgree) {
    ZTPointBuffer b;
    addEverything(b);
    // Positions go first because they set the point count to 3. The attribute lists that follow
    // must have that length, and against the empty buffer they would be refused. The value 1e300
    // is beyond the range of a 32-bit float, so it comes back only from double storage.
    ASSERT_TRUE(b.SetPositions(listOf<ZTVector3d>({{1, 0, 0}, {2, 4, 6}, {-1, 0.5, 1e300}})));
    ASSERT_EQ(b.GetSize(), 3u);
    ASSERT_TRUE(b.SetNormals(listOf<ZTVector3d>({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}})));
    ASSERT_TRUE(b.SetColors(listOf<ZTColor>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 255}})));
    ASSERT_TRUE(b.SetClassifications(listOf<std::uint8_t>({3, 2, 1})));
    ASSERT_TRUE(b.SetIntensities(listOf<std::uint8_t>({0, 128, 255})));
    // 65535 here and 4294967295 for the rows are the largest values of their types, so a narrower
    // column on the way would change them.
    ASSERT_TRUE(b.SetSegmentIds(listOf<std::uint16_t>({0, 1, 65535})));
    ASSERT_TRUE(b.SetTimeStamps(listOf<double>({0.5, -1.0, 1e9})));
    ASSERT_TRUE(b.SetRowIndices(listOf<std::uint32_t>({0, 1, 4294967295u})));
    ASSERT_TRUE(b.SetColumnIndices(listOf<std::uint32_t>({7, 8, 9})));

    ZTVector3d v;
    ASSERT_TRUE(b.GetPositionAt(2, v));
    EXPECT_EQ(v.x, -1.0);
    EXPECT_EQ(v.y, 0.5);
    EXPECT_EQ(v.z, 1e300);
    ASSERT_TRUE(b.GetNormalAt(1, v));
    EXPECT_EQ(v.y, 1.0);
    ZTColor c;
    ASSERT_TRUE(b.GetColorAt(1, c));
    // The four channels of this colour differ, so swapped red and blue or a dropped alpha cannot
    // pass.
    EXPECT_EQ(c.r, 5);
    EXPECT_EQ(c.g, 6);
    EXPECT_EQ(c.b, 7);
    EXPECT_EQ(c.a, 8) << "alpha crosses both ways";
    std::uint8_t byte = 0;
    ASSERT_TRUE(b.GetClassificationAt(0, byte));
    EXPECT_EQ(byte, 3);
    ASSERT_TRUE(b.GetIntensityAt(2, byte));
    EXPECT_EQ(byte, 255);
    std::uint16_t segment = 0;
    ASSERT_TRUE(b.GetSegmentIdAt(2, segment));
    EXPECT_EQ(segment, 65535);
    double t = 0;
    ASSERT_TRUE(b.GetTimeStampAt(1, t));
    EXPECT_EQ(t, -1.0);
    std::uint32_t index = 0;
    ASSERT_TRUE(b.GetRowIndexAt(2, index));
    EXPECT_EQ(index, 4294967295u);
    ASSERT_TRUE(b.GetColumnIndexAt(0, index));
    EXPECT_EQ(index, 7u);

    // Per-point writes show through the same columns.
    ASSERT_TRUE(b.SetColorAt(0, ZTColor(40, 41, 42, 43)));
    ASSERT_TRUE(b.GetColorAt(0, c));
    EXPECT_EQ(c.a, 43);

    // Attribute lists must match the point count; the buffer is left as it was.
    EXPECT_FALSE(b.SetClassifications(listOf<std::uint8_t>({1, 2})));
    // Four colours for three points, while the list before had two values for three: too long is
    // refused just as too short is.
    EXPECT_FALSE(b.SetColors(listOf<ZTColor>({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {}})));
    ASSERT_TRUE(b.GetClassificationAt(0, byte));
    // Still the 3 of the first bulk call, not the 1 that heads the refused list.
    EXPECT_EQ(byte, 3);

    // Positions set the number of points; an empty list empties the buffer.
    EXPECT_TRUE(b.SetPositions(makeRef<List<ZTVector3d>>()));
    EXPECT_EQ(b.GetSize(), 0u);
}

TEST(ZTPointBuffer, BulkSettersWithoutAListOrWithoutStorage) {
    ZTPointBuffer b;
    ASSERT_TRUE(b.AddAttribute(ZTAttributeType::Intensity));
    b.Resize(2);
    // Written out as try and catch because the message is compared too, which a plain check of the
    // exception type would not do.
    try {
        b.SetIntensities(nullptr);
        ADD_FAILURE() << "a null list raised nothing";
    } catch (const Runtime::NullReferenceException& e) {
        EXPECT_EQ(e.get_Message(), Runtime::String(Runtime::NullReferenceException::kDefaultMessage));
    }
    // A null list differs from an empty one: the empty list is accepted and leaves no points, the
    // null list raises.
    EXPECT_THROW(b.SetPositions(nullptr), Runtime::NullReferenceException);

    // Built before allocations are made to fail, so that the failure falls inside the setter and
    // not in making its argument.
    const auto values = listOf<std::uint8_t>({5, 6});
    {
        // The temporary array cannot be had: false, and the engine is not reached.
        kvtest::FailAllocations fail;
        EXPECT_FALSE(b.SetIntensities(values));
    }
    std::uint8_t byte = 9;
    ASSERT_TRUE(b.GetIntensityAt(1, byte));
    // The zero from Resize is still there, so the failed call stored nothing. Starting byte at 9
    // proves that the getter really wrote.
    EXPECT_EQ(byte, 0);
    // The same call succeeds once the guard has gone out of scope, so the failure left the buffer
    // usable.
    ASSERT_TRUE(b.SetIntensities(values));
    ASSERT_TRUE(b.GetIntensityAt(1, byte));
    EXPECT_EQ(byte, 6);
}

TEST(ZTPointBuffer, SegmentCountsNeverWrapToASmallerOne) {
    ZTPointBuffer b;
    ASSERT_TRUE(b.AddAttribute(ZTAttributeType::SegmentId));
    b.Resize(2);
    ASSERT_TRUE(b.SetSegmentIdAt(1, 300));
    // The ids in the buffer are 0 and 300, and a count is valid when it exceeds the largest id:
    // 300 allows 0 to 299 and fails, 301 passes. Only the low 16 bits of the asked count are kept,
    // so 4294967295 is stored as 65535 and still covers both ids.
    const struct {
        std::uint32_t asked;
        std::uint16_t set;
        bool valid;
    } cases[] = {
        {0, 0, false}, {301, 301, true}, {300, 300, false}, {65535, 65535, true},
        {65537, 1, false},  // the count crosses as its low 16 bits
        {4294967295u, 65535, true},
    };
    for (const auto& k : cases) {
        b.SetNumberOfSegments(k.asked);
        EXPECT_EQ(b.GetNumberOfSegments(), k.set) << k.asked;
        EXPECT_EQ(b.AreSegmentIdsValid(), k.valid) << k.asked;
    }
}

TEST(ZTPointBuffer, CoordinateTypeAndAttributes) {
    ZTPointBuffer b;
    EXPECT_EQ(b.GetCoordinateType(), ZTCoordinateType::Cartesian);
    b.SetCoordinateType(ZTCoordinateType::Spherical);
    EXPECT_EQ(b.GetCoordinateType(), ZTCoordinateType::Spherical);
    EXPECT_TRUE(b.HasAttribute(ZTAttributeType::Position));
    // Apart from positions, a new buffer carries none of the attributes.
    for (ZTAttributeType a : kOptional) EXPECT_FALSE(b.HasAttribute(a));
    EXPECT_FALSE(b.AddAttribute(ZTAttributeType::None));
    EXPECT_FALSE(b.AddAttribute(ZTAttributeType::End));
    EXPECT_FALSE(b.RemoveAttribute(ZTAttributeType::Position));
    ASSERT_TRUE(b.AddAttribute(ZTAttributeType::TimeStamp));
    EXPECT_TRUE(b.HasTimeStamp());
    // Only the time stamp was added, so the other named queries must still answer false. A query
    // tied to the wrong attribute would show here.
    EXPECT_FALSE(b.HasSegmentId());
    EXPECT_FALSE(b.HasIntensity());
    EXPECT_FALSE(b.HasClassification());
}

// Records the one block of an engine buffer's size the hooks hand out and
// whether it comes back through them.
class BufferBlockWatch : public kvtest::HookGuard {
public:
    // The table is copied before its entries are replaced, because the replacements forward to the
    // copy. In the opposite order they would end up calling themselves. The results are static and
    // outlive a watch, so they are reset here.
    BufferBlockWatch() {
        sBase = kvGeHooks;
        sBlock = nullptr;
        sFreed = false;
        kvGeHooks.allocate = &allocate;
        kvGeHooks.deallocate = &deallocate;
    }
    static inline void* sBlock = nullptr;
    static inline bool sFreed = false;

private:
    static void* allocate(std::size_t bytes) {
        void* block = sBase.allocate(bytes);
        // The engine buffer is recognised by its size alone, and a later block of the same size
        // would take its place. Construct one buffer per watch.
        if (bytes == sizeof(Data::ZTPointBuffer)) sBlock = block;
        return block;
    }
    static void deallocate(void* block) {
        // The null test matters while sBlock is still null: releasing a null pointer would
        // otherwise count as the buffer coming back.
        if (block && block == sBlock) sFreed = true;
        sBase.deallocate(block);
    }
    static inline KvGeHookTable sBase;
};

TEST(ZTPointBuffer, TheBufferGoesBackThroughTheHooks) {
    // Declared before the buffer, so the buffer's block is requested through the watch and the
    // buffer is destroyed first at the end of the test.
    BufferBlockWatch watch;
    ZTPointBuffer b;
    b.AppendPosition({1, 2, 3});
    // Without a recorded block the checks on sFreed would say nothing about the buffer.
    ASSERT_NE(BufferBlockWatch::sBlock, nullptr);
    EXPECT_FALSE(BufferBlockWatch::sFreed);
    b.Dispose();
    EXPECT_TRUE(BufferBlockWatch::sFreed);
    // Disposing again has to be harmless, although the block has already gone back.
    b.Dispose();
}

// Refuses blocks of an engine buffer's size only: the wrapper gets its
// holder but no buffer in it.
class FailBufferBlocks : public kvtest::HookGuard {
public:
    // Only allocation is replaced. A refused block never exists, so there is nothing to watch for
    // on release.
    FailBufferBlocks() {
        sBase = kvGeHooks;
        kvGeHooks.allocate = &allocate;
    }

private:
    static void* allocate(std::size_t bytes) {
        // Other sizes are forwarded to the saved table, which is what lets the wrapper's own
        // holder be made.
        return bytes == sizeof(Data::ZTPointBuffer) ? nullptr : sBase.allocate(bytes);
    }
    static inline KvGeHookTable sBase;
};

// Covers three ways to have no engine buffer: disposed after use, a holder whose buffer was
// refused, and a wrapper made while every hook allocation failed. Construction itself must not
// throw in the last two, the error comes with the first operation.
TEST(ZTPointBuffer, WithoutItsBufferEveryOperationRaises) {
    ZTPointBuffer disposed;
    disposed.Dispose();
    std::vector<ZTPointBuffer> unmade;
    {
        FailBufferBlocks failBuffers;
        unmade.emplace_back();
    }
    {
        kvtest::FailAllocations failAll;
        unmade.emplace_back();
    }
    const auto vectors = listOf<ZTVector3d>({{1, 2, 3}});
    // The addresses are taken after both wrappers are in the vector, since adding another could
    // move the elements and leave the pointers dangling.
    for (ZTPointBuffer* b : {&disposed, &unmade[0], &unmade[1]}) {
        ZTVector3d v;
        ZTColor c;
        std::uint8_t byte = 0;
        std::uint16_t segment = 0;
        std::uint32_t index = 0;
        double t = 0;
        // Each call carries a name beside it, and the last argument tells the disposed wrapper
        // from the two that never got a buffer. The Has queries are listed as well: without a
        // buffer they must raise, whereas a buffer that merely lacks the attribute answers false.
        zttest::expectNullObject(
            {
                {"GetSize", [&] { b->GetSize(); }},
                {"Resize", [&] { b->Resize(3); }},
                {"Clear", [&] { b->Clear(); }},
                {"GetCoordinateType", [&] { b->GetCoordinateType(); }},
                {"SetCoordinateType", [&] { b->SetCoordinateType(ZTCoordinateType::Spherical); }},
                {"AddAttribute", [&] { b->AddAttribute(ZTAttributeType::Color); }},
                {"RemoveAttribute", [&] { b->RemoveAttribute(ZTAttributeType::Color); }},
                {"HasAttribute", [&] { b->HasAttribute(ZTAttributeType::Color); }},
                {"SetColumnIndexAt", [&] { b->SetColumnIndexAt(0, 1); }},
                {"SetRowIndexAt", [&] { b->SetRowIndexAt(0, 1); }},
                {"GetColumnIndexAt", [&] { b->GetColumnIndexAt(0, index); }},
                {"GetRowIndexAt", [&] { b->GetRowIndexAt(0, index); }},
                {"AppendPosition", [&] { b->AppendPosition(v); }},
                {"SetPositionAt", [&] { b->SetPositionAt(0, v); }},
                {"GetPositionAt", [&] { b->GetPositionAt(0, v); }},
                {"HasNormal", [&] { b->HasNormal(); }},
                {"SetNormalAt", [&] { b->SetNormalAt(0, v); }},
                {"GetNormalAt", [&] { b->GetNormalAt(0, v); }},
                {"HasClassification", [&] { b->HasClassification(); }},
                {"SetClassificationAt", [&] { b->SetClassificationAt(0, 1); }},
                {"GetClassificationAt", [&] { b->GetClassificationAt(0, byte); }},
                {"HasColor", [&] { b->HasColor(); }},
                {"SetColorAt", [&] { b->SetColorAt(0, c); }},
                {"GetColorAt", [&] { b->GetColorAt(0, c); }},
                {"HasIntensity", [&] { b->HasIntensity(); }},
                {"SetIntensityAt", [&] { b->SetIntensityAt(0, 1); }},
                {"GetIntensityAt", [&] { b->GetIntensityAt(0, byte); }},
                {"HasSegmentId", [&] { b->HasSegmentId(); }},
                {"SetNumberOfSegments", [&] { b->SetNumberOfSegments(4); }},
                {"GetNumberOfSegments", [&] { b->GetNumberOfSegments(); }},
                {"AreSegmentIdsValid", [&] { b->AreSegmentIdsValid(); }},
                {"SetSegmentIdAt", [&] { b->SetSegmentIdAt(0, 1); }},
                {"GetSegmentIdAt", [&] { b->GetSegmentIdAt(0, segment); }},
                {"HasTimeStamp", [&] { b->HasTimeStamp(); }},
                {"SetTimeStampAt", [&] { b->SetTimeStampAt(0, 1); }},
                {"GetTimeStampAt", [&] { b->GetTimeStampAt(0, t); }},
                {"SetPositions", [&] { b->SetPositions(vectors); }},
                // The missing buffer is reported before the missing list.
                {"SetNormals (null list)", [&] { b->SetNormals(nullptr); }},
                {"SetColors", [&] { b->SetColors(listOf<ZTColor>({{}})); }},
                {"SetClassifications", [&] { b->SetClassifications(listOf<std::uint8_t>({1})); }},
                {"SetIntensities", [&] { b->SetIntensities(listOf<std::uint8_t>({1})); }},
                {"SetSegmentIds", [&] { b->SetSegmentIds(listOf<std::uint16_t>({1})); }},
                {"SetTimeStamps", [&] { b->SetTimeStamps(listOf<double>({1})); }},
                {"SetColumnIndices", [&] { b->SetColumnIndices(listOf<std::uint32_t>({1})); }},
                {"SetRowIndices", [&] { b->SetRowIndices(listOf<std::uint32_t>({1})); }},
            },
            u"OrVix Point Buffer object is null.", b == &disposed ? "disposed" : "not made");
    }
}

}  // namespace
