/*
 * Drives ZTPointBuffer through its public calls and checks that positions and attribute columns
 * change together. expectInStep is the shared check, run after each kind of change: resize,
 * append, adding or removing an attribute, and clear. The other tests cover access to single
 * points and whole columns, segment ids against the segment count, and resizes that run out of
 * memory. Refused calls must return false and leave the buffer and the caller's output variables
 * as they were.
 */
#include <gtest/gtest.h>

#include "platform/engine/ZTPointBuffer.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTAttributeType;
using Data::ZTPointBuffer;
using V3 = Foundation::ZTVector3T<double>;

// Every column the buffer carries holds exactly getSize() entries.
void expectInStep(const ZTPointBuffer& b) {
    // The column getters are dereferenced without a null check, so an attribute that is not
    // carried must give an empty column here.
    const unsigned int n = b.getSize();
    EXPECT_EQ(b.getPositions()->getSize(), n);
    EXPECT_EQ(b.getNormals()->getSize(), b.hasNormal() ? n : 0u);
    EXPECT_EQ(b.getColors()->getSize(), b.hasColor() ? n : 0u);
    EXPECT_EQ(b.getClassifications()->getSize(), b.hasClassification() ? n : 0u);
    EXPECT_EQ(b.getIntensities()->getSize(), b.hasIntensity() ? n : 0u);
    EXPECT_EQ(b.getSegmentIds()->getSize(), b.hasSegmentId() ? n : 0u);
    EXPECT_EQ(b.getTimeStamps()->getSize(), b.hasTimeStamp() ? n : 0u);
}

TEST(EnginePointBuffer, AttributeColumnsStayInStepWithThePoints) {
    ZTPointBuffer b;
    for (int i = 0; i < 5; ++i) b.appendPosition({double(i), 0, 0});
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::Color));
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::SegmentId));
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::ColumnIndex));
    expectInStep(b);
    // Point 4 is marked before the cut to 3 points. When the resize to 8 brings index 4 back, a
    // column that had kept its old memory would show {1, 2, 3, 4} or 99.
    ASSERT_TRUE(b.setColorAt(4, {1, 2, 3, 4}));
    ASSERT_TRUE(b.setColumnIndexAt(4, 99));
    b.resize(3);
    expectInStep(b);
    b.resize(8);
    expectInStep(b);
    // Points that come back are new points: zeroed, not what was cut off.
    Data::ZTPointBuffer::Color c{9, 9, 9, 9};
    // The outputs start at 9 and 7, so a getter that returned true without writing would fail the
    // checks for zero.
    ASSERT_TRUE(b.getColorAt(4, c));
    EXPECT_TRUE(c.x == 0 && c.y == 0 && c.z == 0 && c.w == 0);
    unsigned int column = 7;
    ASSERT_TRUE(b.getColumnIndexAt(4, column));
    EXPECT_EQ(column, 0u);
    b.appendPosition({1, 1, 1});
    expectInStep(b);
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::Normal));
    expectInStep(b);
    ASSERT_TRUE(b.removeAttribute(ZTAttributeType::Color));
    expectInStep(b);
    EXPECT_FALSE(b.getColorAt(0, c));
    b.clear();
    EXPECT_EQ(b.getSize(), 0u);
    EXPECT_TRUE(b.hasNormal()) << "clearing keeps the attributes";
    expectInStep(b);
}

TEST(EnginePointBuffer, OnePointAtATimeWithinTheBufferOnly) {
    ZTPointBuffer b;
    ASSERT_TRUE(b.setPositions(nullptr, 0));
    const double xyz[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(b.setPositions(xyz, 2));
    // Null is accepted with a count of 0 but refused with a count of 2. The two points set before
    // must survive the refusal, which reading z = 6 from point 1 shows.
    EXPECT_FALSE(b.setPositions(nullptr, 2));
    V3 p(7, 7, 7);
    ASSERT_TRUE(b.getPositionAt(1, p));
    EXPECT_EQ(p.z, 6.0);
    p = {7, 7, 7};
    EXPECT_FALSE(b.getPositionAt(2, p));
    EXPECT_EQ(p.x, 7.0) << "outputs untouched";
    unsigned char k = 5;
    EXPECT_FALSE(b.setClassificationAt(0, 1)) << "not carried";
    EXPECT_FALSE(b.getClassificationAt(0, k));
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::Classification));
    EXPECT_TRUE(b.setClassificationAt(1, 8));
    EXPECT_FALSE(b.setClassificationAt(2, 8));
    ASSERT_TRUE(b.getClassificationAt(1, k));
    EXPECT_EQ(k, 8);
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::ColumnIndex));
    // Cut to 32 bits, this index would be 1, a valid point, so the range check has to happen at
    // full width.
    EXPECT_FALSE(b.setColumnIndexAt((1ull << 32) + 1, 3)) << "not wrapped onto point 1";
    // Columns of attributes take exactly one value per point.
    const unsigned char two[] = {1, 2};
    EXPECT_TRUE(b.setClassifications(two, 2));
    EXPECT_FALSE(b.setClassifications(two, 1));
    EXPECT_FALSE(b.setIntensities(two, 2)) << "not carried";
    Foundation::ZTBuffer<unsigned char> one(1, 3);
    // The buffer holds one value, so starting at 2 it would end at 3, past the 2 points. Starting
    // at 1 it ends exactly at the size and fits.
    EXPECT_FALSE(b.setClassificationsAt(2, one));
    EXPECT_TRUE(b.setClassificationsAt(1, one));
    // Attributes one at a time.
    EXPECT_FALSE(b.addAttribute(ZTAttributeType::None));
    EXPECT_FALSE(b.addAttribute(ZTAttributeType::End));
    EXPECT_FALSE(b.addAttribute(ZTAttributeType(2 | 4)));
    // Positions are always carried: adding them succeeds with nothing to do, and removing them is
    // refused.
    EXPECT_TRUE(b.addAttribute(ZTAttributeType::Position));
    EXPECT_FALSE(b.removeAttribute(ZTAttributeType::Position));
    EXPECT_TRUE(b.hasAttribute(ZTAttributeType::Position));
    EXPECT_FALSE(b.removeAttribute(ZTAttributeType::TimeStamp));
}

TEST(EnginePointBuffer, SegmentIdsAreValidBelowTheNumberOfSegments) {
    ZTPointBuffer b;
    b.resize(3);
    EXPECT_FALSE(b.areSegmentIdsValid());
    ASSERT_TRUE(b.addAttribute(ZTAttributeType::SegmentId));
    const unsigned short ids[] = {0, 1, 2};
    ASSERT_TRUE(b.setSegmentIds(ids, 3));
    b.setNumberOfSegments(2);
    // The largest id is 2, and ids must be below the count: 2 segments leave it out of range, 3
    // admit it.
    EXPECT_FALSE(b.areSegmentIdsValid());
    b.setNumberOfSegments(3);
    EXPECT_TRUE(b.areSegmentIdsValid());
}

TEST(EnginePointBuffer, AResizeThatCannotBeStoredChangesNothing) {
    // Positions, normals and time stamps must all grow, so letting 0, 1 or 2 allocations through
    // stops the resize at a different column. Columns grown before the failure must not show a new
    // length.
    for (long allowed = 0; allowed < 3; ++allowed) {
        ZTPointBuffer b;
        b.resize(4);
        ASSERT_TRUE(b.addAttribute(ZTAttributeType::Normal));
        ASSERT_TRUE(b.addAttribute(ZTAttributeType::TimeStamp));
        // Declared after the buffer, so it is destroyed first and allocations work again by the
        // time the buffer is freed.
        kvtest::FailAllocations failing(allowed);
        b.resize(1000);
        EXPECT_EQ(b.getSize(), 4u) << allowed;
        expectInStep(b);
        if (allowed == 0) {
            EXPECT_FALSE(b.addAttribute(ZTAttributeType::Color));
            EXPECT_FALSE(b.hasColor());
        }
    }
    // Created through the kernel's hooks and freed through them.
    ZTPointBuffer* made = new ZTPointBuffer();
    ASSERT_NE(made, nullptr);
    made->resize(10);
    delete made;
}

}  // namespace
