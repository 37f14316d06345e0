// The value formats, and what the array readers make of lengths that no
// writer wrote.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeByteFiler.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::ByteFiler;
using kvtest::FilerOp;
using kvtest::RecordingFiler;

// Serves as the format version for every call here, and in VersionIsTenBytes also as the value
// written.
const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A stream of ints and doubles, as the byte filer reads it.
class Stream {
public:
    // Hands back the stream so that a whole record can be chained in writing order. The write
    // status is dropped, so a failed write would show only in what a test reads later.
    Stream& i(std::int32_t v) {
        (void)mFiler.writeInt(v, kVersion);
        return *this;
    }
    Stream& d(double v) {
        (void)mFiler.writeDouble(v, kVersion);
        return *this;
    }
    Stream& b(bool v) {
        (void)mFiler.writeBool(v, kVersion);
        return *this;
    }
    // Call it after the last value is written: the new filer is built from the bytes as they stand
    // at that moment.
    ByteFiler reader() const { return ByteFiler(mFiler.bytes()); }

private:
    ByteFiler mFiler;
};

// Pins both the layout and the round trip: tolerance, the two side flags, then the lower and upper
// bounds. The size is asserted first because the loop below indexes five entries.
TEST(FilerValues, BoundedIntervalIsWrittenAndReadBack) {
    const KvGeInterval range(1.0, 2.0, 1e-12);
    RecordingFiler filer;
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, range, kVersion), Kvex::kOk);
    ASSERT_EQ(filer.log.size(), 5u);
    const FilerOp ops[] = {FilerOp::Double, FilerOp::Bool, FilerOp::Bool, FilerOp::Double, FilerOp::Double};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(filer.log[k].op, ops[k]);
    KvGeInterval read;
    RecordingFiler reader(filer.log);
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOk);
    EXPECT_TRUE(read == range);
    // Checked apart from the equality above, so the test does not depend on whether operator==
    // looks at the tolerance.
    EXPECT_EQ(read.tolerance(), 1e-12);
}

// Flags and bounds as a stream may carry them, and what reads back.
TEST(FilerValues, IntervalSidesFollowTheirFlagsAndNumbers) {
    // The first four fields go into the stream, the last two say which sides must be bounded after
    // the read.
    struct Case {
        bool below, above;
        double lower, upper;
        bool boundedBelow, boundedAbove;
    } cases[] = {
        {false, false, 0.0, 0.0, false, false},
        {true, false, 1.0, 0.0, true, false},
        {false, true, 0.0, 4.0, false, true},
        {true, true, kNaN, 4.0, false, true},  // a bound that is not a number is no bound
        {true, true, 1.0, kNaN, true, false},
    };
    for (const Case& c : cases) {
        Stream stream;
        stream.d(1e-9).b(c.below).b(c.above).d(c.lower).d(c.upper);
        ByteFiler reader = stream.reader();
        // With both sides bounded beforehand, a reader that merely skipped an open side would
        // leave 5.0 or 6.0 in force and fail the flag checks.
        KvGeInterval read(5.0, 6.0);  // a target bounded on both sides to begin with
        ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOk);
        EXPECT_EQ(read.isBoundedBelow(), c.boundedBelow);
        EXPECT_EQ(read.isBoundedAbove(), c.boundedAbove);
        // Bounds are compared only on sides expected to be bounded. That also keeps kNaN out of
        // EXPECT_EQ, where it would fail because NaN is unequal even to itself.
        if (c.boundedBelow) {
            EXPECT_EQ(read.lowerBound(), c.lower);
        }
        if (c.boundedAbove) {
            EXPECT_EQ(read.upperBound(), c.upper);
        }
    }
    // An open side is written as 0.0 whatever it stores, so that it reads back.
    KvGeInterval halfOpen(true, 3.0);
    RecordingFiler filer;
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, halfOpen, kVersion), Kvex::kOk);
    // Entry 4 is the upper bound, the open side here. All bits zero means exactly +0.0; a negative
    // zero would carry the sign bit and fail.
    EXPECT_EQ(filer.log[4].bits[0], 0u);
}

TEST(FilerValues, VersionIsTenBytes) {
    RecordingFiler filer;
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, KvGeLibVersion::kVersion3_2, kVersion), Kvex::kOk);
    const std::uint64_t expected[] = {3, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(filer.log.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(filer.log[k].op, FilerOp::Byte);
        EXPECT_EQ(filer.log[k].bits[0], expected[k]);
    }
    // Starts from all zeros so that equality with 3.2 can only come from the bytes read.
    KvGeLibVersion read(0, 0, 0, 0);
    RecordingFiler reader(filer.log);
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOk);
    EXPECT_EQ(read, KvGeLibVersion::kVersion3_2);
    EXPECT_TRUE(reader.replayedAll());
}

// Writes four values into one log and reads them back in the same order; a reader taking one entry
// too many or too few would put all later ones out of step.
TEST(FilerValues, ValuesRoundTrip) {
    KvGeMatrix3d matrix = KvGeMatrix3d::rotation(0.5, KvGeVector3d(0.0, 0.0, 1.0), KvGePoint3d(1.0, 2.0, 3.0));
    KvGeKnotVector knots(1e-8);
    for (double k : {0.0, 0.0, 1.0, 2.5, 2.5}) knots.append(k);
    KvGePoint3dArray points(7, 3);
    points.append(KvGePoint3d(1.0, 2.0, 3.0));
    points.append(KvGePoint3d(-1.0, 0.5, 0.0));
    const KvGeTol tol(1e-7, 1e-9);

    RecordingFiler filer;
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, matrix, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, knots, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, points, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::outFields(&filer, tol, kVersion), Kvex::kOk);
    // 16 matrix elements; for the knots a tolerance, three array lengths and five values; for the
    // points three lengths and two points, each a single entry; two tolerances. That makes 32.
    EXPECT_EQ(filer.log.size(), 16u + (1 + 3 + 5) + (3 + 2) + 2);

    RecordingFiler reader(filer.log);
    KvGeMatrix3d readMatrix;
    // A tolerance of 0.0 to begin with, so the 1e-8 checked below must have come from the log.
    KvGeKnotVector readKnots(0.0);
    KvGePoint3dArray readPoints;
    KvGeTol readTol;
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, readMatrix, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, readKnots, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, readPoints, kVersion), Kvex::kOk);
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, readTol, kVersion), Kvex::kOk);
    EXPECT_TRUE(reader.replayedAll());
    // Exact comparison is right here, since the filer copies the bits of each double and rounds
    // nothing.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(readMatrix(r, c), matrix(r, c));
    EXPECT_TRUE(readKnots.isEqualTo(knots));
    EXPECT_EQ(readKnots.tolerance(), 1e-8);
    ASSERT_EQ(readPoints.length(), 2);
    EXPECT_EQ(readPoints.physicalLength(), 7);
    EXPECT_EQ(readPoints.growLength(), 3);
    EXPECT_TRUE(readPoints[1].isEqualTo(points[1]));
    EXPECT_EQ(readTol.pointTolerance(), 1e-7);
    EXPECT_EQ(readTol.vectorTolerance(), 1e-9);
}

// A physical length below the logical one: every element written is read,
// so the stream stays in step, and the storage holds them all.
TEST(FilerValues, ArrayReadsEveryElementWritten) {
    Stream stream;
    // The header is logical length 3, physical length 2, grow length 8. The 99 after the elements
    // is a marker: a reader stopping at the physical length would leave 30 to be read in its
    // place.
    stream.i(3).i(2).i(8).i(10).i(20).i(30).i(99);
    ByteFiler reader = stream.reader();
    KvGeIntArray read;
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOk);
    ASSERT_EQ(read.length(), 3);
    EXPECT_GE(read.physicalLength(), 3);
    EXPECT_EQ(read[2], 30);
    std::int32_t after = 0;
    ASSERT_EQ(reader.readInt(&after, kVersion), Kvex::kOk);
    EXPECT_EQ(after, 99);
}

// The largest block the kernel asks for while it is installed.
class LargestBlock : public kvtest::HookGuard {
public:
    // The table is copied before its entry is replaced; the other way round the lambda would
    // forward to itself without end. It captures nothing, so its state is static and each new
    // instance restarts the maximum at zero.
    LargestBlock() {
        sBase = kvGeHooks;
        sLargest = 0;
        kvGeHooks.allocateArrayNear = [](std::size_t bytes, std::int32_t tag, std::size_t count,
                                          const void* neighbour) {
            if (bytes > sLargest) sLargest = bytes;
            return sBase.allocateArrayNear(bytes, tag, count, neighbour);
        };
    }
    // In bytes, and counting only requests made through allocateArrayNear.
    static inline std::size_t sLargest = 0;

private:
    static inline KvGeHookTable sBase;
};

// Lengths no writer gives: refused before anything is sized from them, or,
// when merely large, met with storage that follows the data actually there.
TEST(FilerValues, HostileArrayLengths) {
    // Each row is a header followed by the same three doubles. Negative lengths and grow lengths
    // below 1 are invalid; a logical length of INT_MAX is well formed but runs out of data after
    // three elements; a physical length of INT_MAX with three elements succeeds.
    struct Case {
        std::int32_t logical, physical, grow;
        Kvex::ErrorStatus status;
    } cases[] = {
        {-1, 4, 8, Kvex::kInvalidData},
        {INT_MIN, 4, 8, Kvex::kInvalidData},
        {2, -1, 8, Kvex::kInvalidData},
        {2, INT_MIN, 8, Kvex::kInvalidData},
        {2, 2, 0, Kvex::kInvalidData},
        {2, 2, -1, Kvex::kInvalidData},
        {2, 2, INT_MIN, Kvex::kInvalidData},
        {INT_MAX, INT_MAX, 8, ByteFiler::kEndOfStream},
        {INT_MAX, 0, INT_MAX, ByteFiler::kEndOfStream},
        {3, INT_MAX, 8, Kvex::kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logical << " " << c.physical << " " << c.grow);
        Stream stream;
        stream.i(c.logical).i(c.physical).i(c.grow).d(1.0).d(2.0).d(3.0);
        ByteFiler reader = stream.reader();
        KvGeDoubleArray read;
        // Declared after the stream and the reader so that building them is not measured.
        const LargestBlock largest;
        EXPECT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), c.status);
        // 65536 bytes hold 8192 doubles, ample for three elements, while INT_MAX doubles would
        // take about 16 GiB. The limit applies to rows that fail as well.
        EXPECT_LE(LargestBlock::sLargest, 65536u);
        // Holds after a failed read too, so the target stays a consistent array.
        EXPECT_LE(read.length(), read.physicalLength());
        if (c.status == Kvex::kOk) {
            EXPECT_EQ(read.length(), 3);
        }
    }
}

// A grow length of any size steers nothing while the data comes in.
TEST(FilerValues, HugeGrowLengthDoesNotSizeTheStorage) {
    constexpr int kCount = 20000;
    Stream stream;
    // Both lengths are honest and only the grow length is extreme: one growth step by it would ask
    // for about 16 GiB.
    stream.i(kCount).i(kCount).i(INT_MAX);
    for (int k = 0; k < kCount; ++k) stream.d(k);
    ByteFiler reader = stream.reader();
    KvGeDoubleArray read;
    const LargestBlock largest;
    ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOk);
    // The elements take 160000 bytes; the limit of 320000 leaves room for storage that doubles as
    // the data arrives.
    EXPECT_LE(LargestBlock::sLargest, 2u * kCount * sizeof(double));
    EXPECT_EQ(read.length(), kCount);
    // However the storage grew on the way, it must end at the physical length in the header, and
    // the grow length must be kept as given.
    EXPECT_EQ(read.physicalLength(), kCount);
    EXPECT_EQ(read.growLength(), INT_MAX);
    EXPECT_EQ(read[kCount - 1], kCount - 1.0);
}

// A grow length below 1 would not read back: the writer refuses it too.
TEST(FilerValues, WriterRefusesWhatReadersRefuse) {
    // Physical length 4 and grow length 0; the one element fits without growing.
    KvGeDoubleArray array(4, 0);
    array.append(1.0);
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::outFields(&filer, array, kVersion), Kvex::kInvalidData);
    // The refusal must come before the first write, or a partial header would be left in the
    // stream.
    EXPECT_TRUE(filer.log.empty());
}

TEST(FilerValues, FailedGrowthIsReported) {
    Stream stream;
    stream.i(3).i(3).i(8).d(1.0).d(2.0).d(3.0);
    ByteFiler reader = stream.reader();
    KvGeDoubleArray read;
    // Installed once the stream and reader exist, so only the array read meets the failure. Header
    // and data are valid, which leaves memory as the sole reason to fail.
    const kvtest::FailAllocations fail(0);
    EXPECT_EQ(KvGeFileIOX::inFields(&reader, read, kVersion), Kvex::kOutOfMemory);
    EXPECT_LE(read.length(), read.physicalLength());
}

}  // namespace
