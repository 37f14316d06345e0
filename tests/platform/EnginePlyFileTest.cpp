/*
 * Checks the reading and writing of binary point-cloud files from both sides. Scans filled from a
 * fixed seed are written and read back, then compared bit by bit, so nothing may be rounded on the
 * way. Files put together by hand stand for those of other tools, with foreign elements, lists and
 * float columns the reader has to skip or convert. A good file is then damaged in one place at a
 * time, and each damage has to give its own result code and leave no points behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTPlyFile.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTForeignPly.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTPlyFile;
using Data::ZTScanColumns;
using Data::ZTScanInfo;
using Foundation::ZTCode;

constexpr double kPi = 3.141592653589793;

// Points with every optional column filled from a seed; every fifth point bad.
void fill(ZTScanColumns& c, std::uint32_t n, std::uint32_t columns, unsigned seed) {
    // A fatal check in a helper leaves only the helper and not the calling test. The helper
    // returns void because such checks require it.
    ASSERT_TRUE(c.allocate(n, columns));
    std::mt19937 rnd(seed);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Points 3, 8, 13 and so on are bad. They get the coordinates 0, which is also what the
        // reader stores for a bad point, so a bitwise comparison after a round trip can hold.
        const bool bad = i % 5 == 3;
        if (bad) c.flags()[i] = ZTScanColumns::kBadPoint;
        c.x()[i] = bad ? 0.0 : u(rnd);
        c.y()[i] = bad ? 0.0 : u(rnd);
        c.z()[i] = bad ? 0.0 : u(rnd);
        if (c.has(Data::kColumnNormals)) {
            // These are not unit vectors, so a reader or writer that normalised them would be
            // noticed.
            c.nx()[i] = float(u(rnd));
            c.ny()[i] = float(u(rnd));
            c.nz()[i] = float(u(rnd));
        }
        if (c.has(Data::kColumnColors)) {
            c.colors()[i] = {std::uint8_t(rnd()), std::uint8_t(rnd()), std::uint8_t(rnd()),
                             std::uint8_t(rnd())};
        }
        if (c.has(Data::kColumnIntensities)) c.intensities()[i] = float(u(rnd));
        if (c.has(Data::kColumnClassifications)) c.classifications()[i] = std::uint8_t(rnd());
        if (c.has(Data::kColumnRegions)) c.regions()[i] = std::int32_t(rnd());
        if (c.has(Data::kColumnSegments)) c.segments()[i] = std::uint16_t(rnd());
    }
    // The block boxes depend on the coordinates and flags, so they are brought up to date after
    // the last point is set.
    ASSERT_TRUE(c.updateBlockBoxes());
}

template <class T>
bool sameBits(const T* a, const T* b, std::uint32_t n) {
    // Compares bits and not values: equal NaNs match, and 0.0 differs from -0.0. With no points
    // memcmp is not called, as its pointers must be valid even for length 0.
    return n == 0 || std::memcmp(a, b, sizeof(T) * n) == 0;
}

void expectSameColumns(const ZTScanColumns& a, const ZTScanColumns& b) {
    // These two checks stop the function, because the comparisons below would read past an array
    // or touch an absent column if sizes or columns differed.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.columns(), b.columns());
    const std::uint32_t n = a.size();
    EXPECT_TRUE(sameBits(a.x(), b.x(), n));
    EXPECT_TRUE(sameBits(a.y(), b.y(), n));
    EXPECT_TRUE(sameBits(a.z(), b.z(), n));
    EXPECT_TRUE(sameBits(a.flags(), b.flags(), n));
    if (a.has(Data::kColumnNormals)) {
        EXPECT_TRUE(sameBits(a.nx(), b.nx(), n));
        EXPECT_TRUE(sameBits(a.ny(), b.ny(), n));
        EXPECT_TRUE(sameBits(a.nz(), b.nz(), n));
    }
    if (a.has(Data::kColumnColors)) {
        // Colours are compared by component, which also names the first differing point and every
        // later one by its index.
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto &p = a.colors()[i], &q = b.colors()[i];
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.w == q.w) << i;
        }
    }
    if (a.has(Data::kColumnIntensities)) {
        EXPECT_TRUE(sameBits(a.intensities(), b.intensities(), n));
    }
    if (a.has(Data::kColumnClassifications)) {
        EXPECT_TRUE(sameBits(a.classifications(), b.classifications(), n));
    }
    if (a.has(Data::kColumnRegions)) {
        EXPECT_TRUE(sameBits(a.regions(), b.regions(), n));
    }
    if (a.has(Data::kColumnSegments)) {
        EXPECT_TRUE(sameBits(a.segments(), b.segments(), n));
    }
}

ZTScanInfo structuredInfo(std::uint64_t width, std::uint64_t height) {
    ZTScanInfo info;
    // The literal is split after \xBC because the following c is a hexadecimal digit and would be
    // taken into the escape. The percent sign, blanks and non-ASCII letters have to survive the
    // text header.
    info.name = Data::ZTEngineText::fromUtf8("Hall 2 \xE2\x80\x93 K\xC3\xBC" "che 100% done");
    info.hasName = true;
    info.id = Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    info.hasId = true;
    info.groupId = -7;
    info.groupName = Data::ZTEngineText::fromUtf8("");
    // The header is made of lines, so a raw newline in this text would end its line early; the
    // value has to come back with both the tab and the newline.
    info.provider = Data::ZTEngineText::fromUtf8("survey\tteam\nnorth");
    info.type = Data::ZTScanType::Mobile;
    info.structured = true;
    info.gridWidth = width;
    info.gridHeight = height;
    // Holds start, end and step. A width of 40 gives a step of 2 * pi / 40, about 0.157, with the
    // end one full turn after the start. For a height of 30 the elevation runs from -0.5 to -0.2.
    info.azimuth = {-kPi, -kPi + double(width) * (2 * kPi / double(width)), 2 * kPi / double(width)};
    info.elevation = {-0.5, -0.5 + double(height) * 0.01, 0.01};
    return info;
}

void expectSameInfo(const ZTScanInfo& a, const ZTScanInfo& b) {
    EXPECT_EQ(std::u16string(a.name.getWString()), std::u16string(b.name.getWString()));
    EXPECT_EQ(a.hasId, b.hasId);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.groupId, b.groupId);
    EXPECT_EQ(std::u16string(a.groupName.getWString()), std::u16string(b.groupName.getWString()));
    EXPECT_EQ(std::u16string(a.provider.getWString()), std::u16string(b.provider.getWString()));
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.structured, b.structured);
    EXPECT_EQ(a.gridWidth, b.gridWidth);
    EXPECT_EQ(a.gridHeight, b.gridHeight);
    // The angles must come back to the last bit, so the header has to carry enough digits to
    // restore each double exactly.
    EXPECT_EQ(std::memcmp(&a.azimuth, &b.azimuth, sizeof a.azimuth), 0);
    EXPECT_EQ(std::memcmp(&a.elevation, &b.elevation, sizeof a.elevation), 0);
}

TEST(EnginePlyFile, WrittenScansReadBackEqual) {
    zttest::ScratchFolder folder;
    struct Case {
        const char* what;
        std::uint32_t columns;
        bool structured;
    };
    const Case cases[] = {
        {"positions only", 0, false},
        {"every column, structured", Data::kAllColumns, true},
        {"colours and intensities", Data::kColumnColors | Data::kColumnIntensities, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZTScanInfo info = k.structured ? structuredInfo(40, 30) : ZTScanInfo();
        ZTScanColumns written;
        // A structured scan needs one point for each grid cell, here 40 * 30 = 1200. The
        // unstructured cases are free to use another count.
        fill(written, k.structured ? 1200 : 2500, k.columns, 17);
        // The path is the same for each case, so the later writes also replace an existing file.
        const auto path = folder / "scan.ply";
        ASSERT_EQ(ZTPlyFile::write(path, info, written), ZTCode::ztOK);

        ZTScanInfo readInfo;
        ZTScanColumns read;
        ASSERT_EQ(ZTPlyFile::read(path, readInfo, read), ZTCode::ztOK);
        expectSameInfo(info, readInfo);
        expectSameColumns(written, read);
        // The temporary file went with the rename.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"scan.ply"});
    }
}

TEST(EnginePlyFile, WritingLeavesOutDroppedPoints) {
    zttest::ScratchFolder folder;
    ZTScanColumns all;
    fill(all, 100, Data::kColumnColors, 3);
    std::vector<std::uint8_t> drop(100, 0);
    // Drops points 0, 3, 6 and so on up to 99. That is 34 points, which leaves the 66 expected
    // below.
    for (int i = 0; i < 100; i += 3) drop[i] = 1;
    ASSERT_EQ(ZTPlyFile::write(folder / "a.ply", ZTScanInfo(), all, drop.data()), ZTCode::ztOK);

    ZTScanInfo info;
    ZTScanColumns read;
    ASSERT_EQ(ZTPlyFile::read(folder / "a.ply", info, read), ZTCode::ztOK);
    ASSERT_EQ(read.size(), 66u);
    // The index k follows the points read back while i follows the originals, so the test also
    // requires the kept points to stay in their order.
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < 100; ++i) {
        if (drop[i]) continue;
        EXPECT_EQ(read.x()[k], all.x()[i]);
        EXPECT_EQ(read.colors()[k].w, all.colors()[i].w);
        ++k;
    }
    // A structured scan keeps its grid whole.
    ZTScanColumns grid;
    fill(grid, 12, 0, 4);
    // The 12 points fill the grid of 4 by 3. Leaving out points 0, 3, 6 and 9 would give 8 points
    // for 12 cells, so the write is refused.
    EXPECT_EQ(ZTPlyFile::write(folder / "b.ply", structuredInfo(4, 3), grid, drop.data()),
              ZTCode::ztBadArgument);
}

// Other tools know nothing of our bad-point flag: a bad point must not show
// as a point at the origin.
TEST(EnginePlyFile, BadPointsAreWrittenWithoutAPosition) {
    zttest::ScratchFolder folder;
    ZTScanColumns c;
    fill(c, 10, 0, 5);
    const auto path = folder / "bad.ply";
    ASSERT_EQ(ZTPlyFile::write(path, ZTScanInfo(), c), ZTCode::ztOK);
    const std::string bytes = zttest::ScratchFolder::read(path);
    // The header's last line, with its newline, is 11 characters long; the body starts right after
    // it.
    const std::size_t body = bytes.find("end_header\n") + 11;
    ASSERT_NE(bytes.find("property uchar bad_pixel\n"), std::string::npos);
    // Three doubles and one flag byte make 25 bytes without padding, so ten points take 250 bytes.
    constexpr std::size_t kRecord = 3 * 8 + 1;
    ASSERT_EQ(bytes.size() - body, 10 * kRecord);
    for (std::uint32_t i = 0; i < 10; ++i) {
        double xyz[3];
        // Records of 25 bytes leave most doubles unaligned, so they are copied out and not read
        // through a cast pointer.
        std::memcpy(xyz, bytes.data() + body + i * kRecord, sizeof xyz);
        const std::uint8_t flag = std::uint8_t(bytes[body + i * kRecord + 24]);
        EXPECT_EQ(flag, c.isBad(i) ? 1 : 0) << i;
        // For the bad points 3 and 8 all three coordinates have to be NaN; for the others none may
        // be.
        for (double v : xyz) EXPECT_EQ(std::isnan(v), c.isBad(i)) << i;
    }
    ZTScanInfo info;
    ZTScanColumns read;
    ASSERT_EQ(ZTPlyFile::read(path, info, read), ZTCode::ztOK);
    // This holds only if the reader turns the NaN positions back into 0, since the columns are
    // compared bit by bit.
    expectSameColumns(c, read);
}

// ---------------------------------------------------------------------------
// Files as other point-cloud tools write them.

template <class T>
void put(std::string& bytes, T value) {
    // Copies the value in the byte order of the machine, without padding. The headers used with it
    // promise little-endian data, so the tests count on a little-endian host.
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

TEST(EnginePlyFile, ReadsWhatOtherToolsWrite) {
    zttest::ScratchFolder folder;
    // The header has carriage returns, an element before the vertices and another after them, a
    // property with no known meaning and lists in all three elements. The vertex data can only be
    // found by working out the size of what comes before it.
    std::string file =
        "ply\r\n"
        "format binary_little_endian 1.0\r\n"
        "comment made by another tool\r\n"
        "obj_info num_cols 3\r\n"
        "element camera 1\r\n"
        "property float view_px\r\n"
        "property list uchar int marks\r\n"
        "element vertex 3\r\n"
        "property float x\r\n"
        "property float y\r\n"
        "property float z\r\n"
        "property float curvature\r\n"
        "property float normal_x\r\n"
        "property float normal_y\r\n"
        "property float normal_z\r\n"
        "property uchar red\r\n"
        "property uchar green\r\n"
        "property uchar blue\r\n"
        "property list uchar float history\r\n"
        "property float scalar_Intensity\r\n"
        "property float scalar_Classification\r\n"
        "element face 2\r\n"
        "property list uchar int vertex_indices\r\n"
        "end_header\r\n";
    // camera: one float and a list of two ints
    put(file, 1.5f);
    // A list starts with its count, so this camera record takes 4 + 1 + 2 * 4 = 13 bytes, which
    // have to be skipped before the first vertex.
    put(file, std::uint8_t(2));
    put(file, std::int32_t(7));
    put(file, std::int32_t(8));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only x of the second point is NaN, yet the whole point has to be marked bad.
    const float positions[3][3] = {{1.25f, -2.5f, 3.0f}, {nan, 0.0f, 1.0f}, {4.0f, 5.0f, 6.5f}};
    for (int i = 0; i < 3; ++i) {
        for (float v : positions[i]) put(file, v);
        put(file, 0.125f);  // curvature
        put(file, 0.0f);
        put(file, 0.6f);
        put(file, 0.8f);
        put(file, std::uint8_t(10 * i));
        put(file, std::uint8_t(20 * i));
        put(file, std::uint8_t(30 * i));
        // The list holds 0, 1 and 2 floats, so the vertex records take 40, 44 and 48 bytes. A
        // reader with one fixed record size would go wrong from the third point on.
        put(file, std::uint8_t(i));  // a list of i floats
        for (int k = 0; k < i; ++k) put(file, float(k));
        put(file, 0.5f * float(i));  // intensity
        put(file, float(2 + i));     // classification
    }
    for (int f = 0; f < 2; ++f) {
        put(file, std::uint8_t(3));
        for (int k = 0; k < 3; ++k) put(file, std::int32_t(k));
    }
    const auto path = folder.write("other.ply", file);

    ZTScanInfo info;
    ZTScanColumns c;
    ASSERT_EQ(ZTPlyFile::read(path, info, c), ZTCode::ztOK);
    EXPECT_FALSE(info.structured);
    EXPECT_FALSE(info.hasName);
    EXPECT_FALSE(info.hasId);
    ASSERT_EQ(c.size(), 3u);
    // Only columns with a matching property appear. The curvature and the history list add none,
    // and there are no regions or segments in the file.
    EXPECT_EQ(c.columns(), Data::kColumnNormals | Data::kColumnColors |
                               Data::kColumnIntensities | Data::kColumnClassifications);
    EXPECT_EQ(c.x()[0], 1.25);
    EXPECT_EQ(c.y()[0], -2.5);
    EXPECT_EQ(c.z()[2], 6.5);
    EXPECT_FALSE(c.isBad(0));
    EXPECT_TRUE(c.isBad(1)) << "a position that is not finite has no measurement";
    EXPECT_EQ(c.x()[1], 0.0);
    EXPECT_FLOAT_EQ(c.ny()[2], 0.6f);
    // The third point has i = 2, so its red is 10 * 2 = 20 and its blue 30 * 2 = 60.
    EXPECT_EQ(c.colors()[2].x, 20);
    EXPECT_EQ(c.colors()[2].z, 60);
    EXPECT_EQ(c.colors()[2].w, 255) << "no alpha reads as opaque";
    EXPECT_EQ(c.intensities()[2], 1.0f);
    EXPECT_EQ(c.classifications()[1], 3);
}

TEST(EnginePlyFile, FloatColoursAndScalarFieldsOfOtherToolsMapWhereTheirValuesFit) {
    zttest::ScratchFolder folder;
    const std::vector<std::string> names = {
        "x", "y", "z", "red", "green", "blue", "alpha", "scalar_intensity",
        "scalar_Classification", "scalar_region", "scalar_segment_id", "scalar_bad_pixel"};
    // Each row follows the order of the names above. The rows reach the ends of the ranges: 255
    // for a classification, 65535 for a segment, and for a region both a negative number and one
    // beyond 16 bits.
    const std::vector<std::vector<float>> fitting = {
        {1, 2, 3, 0.0f, 0.5f, 1.0f, 1.0f, 0.25f, 2, -2, 7, 0},
        {4, 5, 6, 1.0f, 0.2f, 0.0f, 0.5f, 9.5f, 0, 40000, 0, 1},
        {7, 8, 9, 0.001f, 0.999f, 0.5f, 0.0f, -1.0f, 255, 0, 65535, 0},
    };
    ZTScanInfo info;
    ZTScanColumns c;
    ASSERT_EQ(ZTPlyFile::read(folder.write("fit.ply", zttest::floatPly(names, fitting)), info, c),
              ZTCode::ztOK);
    EXPECT_EQ(c.columns(), Data::kColumnColors | Data::kColumnIntensities |
                               Data::kColumnClassifications | Data::kColumnRegions |
                               Data::kColumnSegments);
    // Float colours from 0 to 1 are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.2
    // gives 51, 0.001 gives 0, and 0.999 gives 254.7 and so 255.
    const std::uint8_t colours[3][4] = {{0, 128, 255, 255}, {255, 51, 0, 128}, {0, 255, 128, 0}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& k = c.colors()[i];
        EXPECT_TRUE(k.x == colours[i][0] && k.y == colours[i][1] && k.z == colours[i][2] &&
                    k.w == colours[i][3]);
        EXPECT_EQ(c.intensities()[i], fitting[i][7]);
        // The integers used here are small enough for a float to hold exactly, so they can be
        // compared without a tolerance.
        EXPECT_EQ(c.classifications()[i], fitting[i][8]);
        EXPECT_EQ(c.regions()[i], fitting[i][9]);
        EXPECT_EQ(c.segments()[i], fitting[i][10]);
        EXPECT_EQ(c.isBad(i), i == 1);
    }

    // Values that do not fit leave the field to its tool; the rest still map.
    struct Case {
        const char* what;
        // Index of the changed value in the list of names, which is also its place in a row.
        std::size_t column;
        float value;
        // The columns expected after the change; a field that does not fit is missing as a whole.
        std::uint32_t columns;
        // Whether the second point is still read as bad, which tells whether the bad-pixel field
        // was taken as a flag.
        bool secondBad;
    };
    // Saved now, because the reads below use the same columns object again.
    const std::uint32_t all = c.columns();
    // One case for each way a float can fail to fit: out of range, NaN, or not whole. The region
    // 3e9 is whole but above 2147483647, the largest signed 32-bit number.
    const Case cases[] = {
        {"colour above one", 4, 1.5f, all & ~Data::kColumnColors, true},
        {"colour not a number", 3, std::nanf(""), all & ~Data::kColumnColors, true},
        {"region not whole", 9, 0.5f, all & ~Data::kColumnRegions, true},
        {"region past 32 bits", 9, 3e9f, all & ~Data::kColumnRegions, true},
        {"segment below zero", 10, -1.0f, all & ~Data::kColumnSegments, true},
        {"classification past 255", 8, 256.0f, all & ~Data::kColumnClassifications, true},
        {"bad flag neither 0 nor 1", 11, 0.5f, all, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto rows = fitting;
        // Changes the last row only. A single unfit value has to drop the column for the earlier
        // points too, so the reader cannot decide by the first rows.
        rows[2][k.column] = k.value;
        ASSERT_EQ(ZTPlyFile::read(folder.write("unfit.ply", zttest::floatPly(names, rows)), info, c),
                  ZTCode::ztOK);
        EXPECT_EQ(c.columns(), k.columns);
        EXPECT_EQ(c.isBad(1), k.secondBad);
        EXPECT_FALSE(c.isBad(0) || c.isBad(2));
        // Here the 0.5 in the third row makes the reader ignore the whole flag field, including
        // the 1 in the second row, so that point keeps x = 4.
        if (!k.secondBad) {
            EXPECT_EQ(c.x()[1], 4.0) << "a point not bad keeps its position";
        }
    }
    // An unfit alpha leaves the colours opaque.
    auto rows = fitting;
    // Alpha is judged apart from red, green and blue: the value 2 makes every point opaque, while
    // the second point keeps its red of 255.
    rows[0][6] = 2.0f;
    ASSERT_EQ(ZTPlyFile::read(folder.write("alpha.ply", zttest::floatPly(names, rows)), info, c),
              ZTCode::ztOK);
    ASSERT_TRUE(c.has(Data::kColumnColors));
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(c.colors()[i].w, 255) << i;
    EXPECT_EQ(c.colors()[1].x, 255);
}

// ---------------------------------------------------------------------------
// Damaged and refused files.

// A small structured file of our own, header and body apart.
struct Parts {
    std::string header;
    // What follows the header's last newline; it may hold any byte values, including zeros.
    std::string body;
};

Parts ownFile(zttest::ScratchFolder& folder) {
    ZTScanColumns c;
    // Six points match the grid of 3 by 2, and one optional column gives the records something
    // beyond the position.
    fill(c, 6, Data::kColumnClassifications, 9);
    const auto path = folder / "own.ply";
    EXPECT_EQ(ZTPlyFile::write(path, structuredInfo(3, 2), c), ZTCode::ztOK);
    const std::string bytes = zttest::ScratchFolder::read(path);
    const std::size_t end = bytes.find("end_header\n") + 11;
    return {bytes.substr(0, end), bytes.substr(end)};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // A text that is not found fails the test here. Otherwise the case would go on with an
    // undamaged file and give a misleading result.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string replacedLine(std::string text, const std::string& start, const std::string& to) {
    const std::size_t at = text.find(start);
    EXPECT_NE(at, std::string::npos) << start;
    // Replaces up to the newline but not the newline itself, so the next line stays whole. It
    // serves for the angle lines, whose written digits the test does not need to know.
    if (at != std::string::npos) text.replace(at, text.find('\n', at) - at, to);
    return text;
}

TEST(EnginePlyFile, RefusesDamagedFilesWithTheirCodes) {
    zttest::ScratchFolder folder;
    const Parts own = ownFile(folder);
    const std::string whole = own.header + own.body;
    // The texts are strings and not pointers because the damaged files, and some of the names, are
    // built while the test runs.
    struct Case {
        std::string what;
        std::string bytes;
        ZTCode code;
    };
    // Nearly all the cases change one thing in the same good file. The counts grow in three steps:
    // more points than the body can hold, the largest 64-bit number, where multiplying by the
    // record size would overflow, and a number that does not fit 64 bits. A grid of 2 by 2 has 4
    // cells for 6 points. Foreign formats and later versions have codes of their own; damage
    // inside a known format is reported as corrupt.
    std::vector<Case> cases = {
        {"empty", "", ZTCode::ztEmptyFile},
        {"not a ply file", "hello world\n", ZTCode::ztUnknownFileFormat},
        {"cut in the magic", "pl", ZTCode::ztUnknownFileFormat},
        {"ascii",
         replaced(whole, "binary_little_endian", "ascii"), ZTCode::ztUnknownFileFormat},
        {"big-endian",
         replaced(whole, "binary_little_endian", "binary_big_endian"),
         ZTCode::ztUnknownFileFormat},
        {"later version", replaced(whole, "endian 1.0", "endian 2.0"), ZTCode::ztFutureFileFormat},
        {"format word unknown", replaced(whole, "binary_little_endian", "binary_middle"),
         ZTCode::ztFileCorrupt},
        {"huge count", replaced(whole, "element vertex 6", "element vertex 1000000000000"),
         ZTCode::ztFileCorrupt},
        {"largest count",
         replaced(whole, "element vertex 6", "element vertex 18446744073709551615"),
         ZTCode::ztFileCorrupt},
        {"count past 64 bits",
         replaced(whole, "element vertex 6", "element vertex 99999999999999999999"),
         ZTCode::ztFileCorrupt},
        {"negative count", replaced(whole, "element vertex 6", "element vertex -6"),
         ZTCode::ztFileCorrupt},
        {"integer position", replaced(whole, "property double x", "property int x"),
         ZTCode::ztFileCorrupt},
        {"unknown type", replaced(whole, "property double y", "property real y"),
         ZTCode::ztFileCorrupt},
        {"list position",
         replaced(whole, "property double z", "property list uchar double z"),
         ZTCode::ztFileCorrupt},
        {"not-a-number angular step",
         replacedLine(whole, "obj_info zt_azimuth", "obj_info zt_azimuth -3 3 nan"),
         ZTCode::ztFileCorrupt},
        {"zero angular step",
         replacedLine(whole, "obj_info zt_elevation", "obj_info zt_elevation 0 0 0"),
         ZTCode::ztFileCorrupt},
        {"grid not matching the count", replaced(whole, "zt_grid 3 2", "zt_grid 2 2"),
         ZTCode::ztFileCorrupt},
        {"grid without angles", replaced(whole, "obj_info zt_elevation", "comment"),
         ZTCode::ztFileCorrupt},
        {"unknown header line", replaced(whole, "comment written", "remark written"),
         ZTCode::ztFileCorrupt},
        {"no positions", replaced(whole, "property double x", "property double w"),
         ZTCode::ztFileCorrupt},
        {"a property twice", replaced(whole, "property double y", "property double x"),
         ZTCode::ztFileCorrupt},
        {"an element twice",
         replaced(whole, "end_header", "element vertex 0\nend_header"), ZTCode::ztFileCorrupt},
        {"body one byte short", whole.substr(0, whole.size() - 1), ZTCode::ztFileCorrupt},
        {"no body", own.header, ZTCode::ztFileCorrupt},
    };
    // Cut after each line of the header.
    for (std::size_t at = own.header.find('\n'); at + 1 < own.header.size();
         at = own.header.find('\n', at + 1)) {
        // The loop ends before the header's last newline, as that cut is the case without a body.
        // The shortest cut is the magic line alone, which already counts as a damaged file and not
        // as an unknown format.
        cases.push_back({"cut after header byte " + std::to_string(at + 1),
                         own.header.substr(0, at + 1), ZTCode::ztFileCorrupt});
    }
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto path = folder.write("bad" + std::to_string(n++) + ".ply", k.bytes);
        ZTScanInfo info;
        ZTScanColumns c;
        EXPECT_EQ(ZTPlyFile::read(path, info, c), k.code);
        // A failed read must leave no points, even when the fault shows only in the body.
        EXPECT_EQ(c.size(), 0u);
    }
    // The untouched file still reads, so each case fails for its own reason.
    ZTScanInfo info;
    ZTScanColumns c;
    EXPECT_EQ(ZTPlyFile::read(folder.write("good.ply", whole), info, c), ZTCode::ztOK);
}

// Names are looked up by hashing, so a header costs time in proportion to
// its length; counts no point-cloud file has are refused outright.
TEST(EnginePlyFile, HeadersWithAbsurdCountsOfElementsOrPropertiesAreRefused) {
    zttest::ScratchFolder folder;
    // Builds a header with exactly the given totals. The vertex element and its three coordinates
    // are the first of them, so the loops start at 1 and 3. All elements have count 0, so the file
    // needs no body.
    const auto header = [](std::size_t elements, std::size_t properties) {
        std::string h = "ply\nformat binary_little_endian 1.0\nelement vertex 0\n"
                        "property float x\nproperty float y\nproperty float z\n";
        for (std::size_t p = 3; p < properties; ++p) h += "property uchar p" + std::to_string(p) + "\n";
        for (std::size_t e = 1; e < elements; ++e) h += "element e" + std::to_string(e) + " 0\n";
        return h + "end_header\n";
    };
    struct Case {
        const char* what;
        std::size_t elements, properties;
        ZTCode code;
    };
    // Each limit is tested at the last accepted number and one above it, so a shift of the limit
    // by one in either direction shows.
    const Case cases[] = {
        {"62319 elements in a 1 MiB header", 62319, 3, ZTCode::ztFileCorrupt},
        {"one element too many", ZTPlyFile::kMaxElements + 1, 3, ZTCode::ztFileCorrupt},
        {"one property too many", 1, ZTPlyFile::kMaxProperties + 1, ZTCode::ztFileCorrupt},
        {"as many elements as taken", ZTPlyFile::kMaxElements, 3, ZTCode::ztOK},
        {"as many properties as taken", 1, ZTPlyFile::kMaxProperties, ZTCode::ztOK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string bytes = header(k.elements, k.properties);
        // Keeps the header within its size limit, so a refusal can only come from the counts.
        ASSERT_LE(bytes.size(), ZTPlyFile::kMaxHeaderBytes);
        ZTScanInfo info;
        ZTScanColumns c;
        EXPECT_EQ(ZTPlyFile::read(folder.write("h.ply", bytes), info, c), k.code);
    }
}

TEST(EnginePlyFile, RefusesPathsThatHoldNoFile) {
    zttest::ScratchFolder folder;
    ZTScanInfo info;
    ZTScanColumns c;
    EXPECT_EQ(ZTPlyFile::read(folder / "missing.ply", info, c), ZTCode::ztFileNotExist);
    // The scratch folder exists but is no file, so it gives a different code from a missing path.
    // An empty path has a third one.
    EXPECT_EQ(ZTPlyFile::read(folder.path(), info, c), ZTCode::ztFileOpenFailed);
    EXPECT_EQ(ZTPlyFile::read({}, info, c), ZTCode::ztInvalidFilePath);
    // The write does not create the missing folders; it reports them.
    EXPECT_EQ(ZTPlyFile::write(folder / "no" / "such" / "folder.ply", info, c),
              ZTCode::ztFolderNotExist);
}

TEST(EnginePlyFile, ValuesAKnownPropertyCannotTakeAreRefused) {
    zttest::ScratchFolder folder;
    std::string file =
        "ply\nformat binary_little_endian 1.0\nelement vertex 1\n"
        "property double x\nproperty double y\nproperty double z\n"
        "property ushort classification\nend_header\n";
    for (double v : {1.0, 2.0, 3.0}) put(file, v);
    // 300 does not fit the 8 bits of a classification. Under its plain name and with an integer
    // type the property is taken as known, so the file is refused, while a float scalar field with
    // an unfit value is merely left out.
    put(file, std::uint16_t(300));
    ZTScanInfo info;
    ZTScanColumns c;
    EXPECT_EQ(ZTPlyFile::read(folder.write("a.ply", file), info, c), ZTCode::ztFileCorrupt);
}

}  // namespace
