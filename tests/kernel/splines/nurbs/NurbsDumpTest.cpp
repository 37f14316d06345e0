/*
 * Writes curves with dumpToFile() and reads the bytes back with an independent decoder, so that
 * the record layout itself is pinned and not just a round trip. Each test gets a folder of its own
 * from the fixture, dumps into it, loads the file whole with readAll() and takes records off the
 * front with Decoder. The dump appends, so file sizes and decoder offsets only make sense when the
 * file did not exist before. The last test covers paths that cannot be opened or written.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbsDumpStatus.h"
#include "tests/kernel/splines/NurbsTestCurves.h"
#include "tests/kernel/splines/SplineTestSupport.h"

using namespace kvtest;

namespace {

// Reads records of the dump format back, byte by byte.
class Decoder {
public:
    explicit Decoder(std::vector<unsigned char> bytes) : mBytes(std::move(bytes)) {}

    // True only when the records used up the file exactly, so it also catches stray bytes after
    // the last one.
    bool atEnd() const { return mAt == mBytes.size(); }
    std::size_t offset() const { return mAt; }
    // The lowest byte comes first: 03 00 00 00 reads as 3. The value is put together unsigned, so
    // that shifting into the top bit is well defined, and at() throws on a file that ends too
    // early instead of reading past it.
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(mBytes.at(mAt++)) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    double float64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(mBytes.at(mAt++)) << (8 * i);
        double d;
        // The eight bytes are the bit pattern of the double. Copying them keeps each bit, which is
        // what lets the tests compare with a tolerance of 0.
        std::memcpy(&d, &v, sizeof d);
        return d;
    }

    struct Record {
        int degree = 0;
        bool periodic = false;
        double period = 0.0;
        std::vector<double> knots;
        bool rational = false;
        std::vector<KvGePoint3d> points;
        std::vector<double> weights;
    };
    // Fields have no tags, so the order of the reads is the format: each call moves mAt on, and
    // one read too many or too few shifts all that follows. The period is present only in periodic
    // records, and a weight follows each point only in rational ones.
    Record record() {
        Record r;
        r.degree = int32();
        r.periodic = int32() != 0;
        if (r.periodic) r.period = float64();
        const int k = int32();
        for (int i = 0; i < k; ++i) r.knots.push_back(float64());
        r.rational = int32() != 0;
        const int n = int32();
        for (int i = 0; i < n; ++i) {
            // The coordinates are read in separate statements because C++ leaves the order in
            // which function arguments are evaluated open; reading them inside the emplace_back
            // call could swap them.
            const double x = float64();
            const double y = float64();
            const double z = float64();
            r.points.emplace_back(x, y, z);
            if (r.rational) r.weights.push_back(float64());
        }
        return r;
    }

private:
    std::vector<unsigned char> mBytes;
    std::size_t mAt = 0;
};

std::vector<unsigned char> readAll(const std::filesystem::path& path) {
    // Binary mode and stream buffer iterators keep each byte, whitespace included. A file that
    // cannot be opened gives an empty vector, on which the decoder's first read throws.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NurbsDump : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that happen side by side out of each other's
        // files.
        mFolder = std::filesystem::temp_directory_path() /
                  ("nurbs_dump_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a run that was cut short could carry the same name, and appending to
        // its old file would spoil the sizes and offsets.
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::filesystem::path mFolder;
};

}  // namespace

TEST_F(NurbsDump, AppendsOneLittleEndianRecordPerCall) {
    const KvGePoint3dArray hull = pointsOf({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});
    const KvGeImpNurbCurve3d bezier(hull);
    KvGeDoubleArray weights;
    // The weights are powers of two, so multiplying the points by them is exact and the stored
    // products can be compared without tolerance.
    for (double w : {1.0, 0.5, 2.0, 1.0}) weights.append(w);
    const KvGeImpNurbCurve3d rational(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), hull, weights, false);
    const std::string path = (mFolder / "curves.bin").string();

    ASSERT_EQ(bezier.dumpToFile(path.c_str()), kNurbsDumpOk);
    // The degree, the periodic flag, the two counts and the rational flag take 5 * 4 = 20 bytes, 8
    // knots take 64 and 4 points take 96, which makes 180. The rational record adds 4 weights of 8
    // bytes and comes to 212.
    EXPECT_EQ(std::filesystem::file_size(path), 180u);
    ASSERT_EQ(rational.dumpToFile(path.c_str()), kNurbsDumpOk);
    EXPECT_EQ(std::filesystem::file_size(path), 180u + 212u);

    Decoder decoder(readAll(path));
    const Decoder::Record first = decoder.record();
    EXPECT_EQ(decoder.offset(), 180u);
    EXPECT_EQ(first.degree, 3);
    EXPECT_FALSE(first.periodic);
    EXPECT_FALSE(first.rational);
    ASSERT_EQ(first.knots.size(), 8u);
    EXPECT_EQ(first.knots[3], 0.0);
    EXPECT_EQ(first.knots[4], 1.0);
    ASSERT_EQ(first.points.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(first.points[i], hull[i], 0.0));

    const Decoder::Record second = decoder.record();
    EXPECT_TRUE(decoder.atEnd());
    EXPECT_TRUE(second.rational);
    ASSERT_EQ(second.weights.size(), 4u);
    // Stored form: the points multiplied by their weights.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(second.weights[i], weights[i]);
        EXPECT_TRUE(near(second.points[i], hull[i] * weights[i], 0.0));
    }
}

TEST_F(NurbsDump, PeriodicRecordsCarryThePeriodAndTheStoredForm) {
    const KvGeImpNurbCurve3d periodic(
        3, knotsOf({0, 1, 2, 3, 4, 5}),
        pointsOf({{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 1, 0}}), true);
    const std::string path = (mFolder / "periodic.bin").string();
    ASSERT_EQ(periodic.dumpToFile(path.c_str()), kNurbsDumpOk);
    Decoder decoder(readAll(path));
    const Decoder::Record r = decoder.record();
    EXPECT_TRUE(decoder.atEnd());
    EXPECT_TRUE(r.periodic);
    // The period is the span of the input knots, 5 - 0.
    EXPECT_EQ(r.period, 5.0);
    // The counts are compared with the curve's stored form and not with the 6 knots and 5 points
    // passed in, because the record holds the closing copy of the first point too.
    EXPECT_EQ(static_cast<int>(r.knots.size()), periodic.numKnots());
    ASSERT_EQ(static_cast<int>(r.points.size()), periodic.numControlPoints());
    EXPECT_TRUE(near(r.points.back(), r.points.front(), 0.0));
}

TEST_F(NurbsDump, FailuresToOpenOrToWriteAnswerNonZero) {
    const auto cubic = makeCubicNurbs();
    const std::string missing = (mFolder / "no such folder" / "x.bin").string();
    EXPECT_EQ(cubic->dumpToFile(missing.c_str()), kNurbsDumpCannotOpen);
    // A failed open must not create anything on the way.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(cubic->dumpToFile(mFolder.string().c_str()), kNurbsDumpCannotOpen);
    EXPECT_EQ(cubic->dumpToFile(nullptr), kNurbsDumpCannotOpen);
    // A device that takes no bytes: the record cannot be written whole.
    if (std::filesystem::exists("/dev/full")) {
        // Opening this device succeeds and writing to it fails, perhaps only when buffered bytes
        // are flushed. The dump therefore has to check the write through to its end; which failure
        // code it answers is left open.
        EXPECT_NE(cubic->dumpToFile("/dev/full"), kNurbsDumpOk);
    }
}
