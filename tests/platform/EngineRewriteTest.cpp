// Rewriting scan files that other point-cloud tools wrote: what this engine
// does not read goes through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProject.h"
#include "tests/support/ZTEngineProjects.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTForeignPly.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTPlyFile;
using Data::ZTScanColumns;
using Data::ZTScanInfo;
using Foundation::ZTCode;

using zttest::ForeignPly;
using zttest::foreignPly;
constexpr int kPoints = ForeignPly::kPoints;
// Expected values come from the fixture's own functions, so the tests restate none of its
// formulas. The argument is a point's index in the original file; after points are dropped it has
// to come from a list of the kept ones, not from the position in the rewritten file.
float curvature(int i) { return ForeignPly::curvature(i); }
double timestamp(int i) { return ForeignPly::timestamp(i); }
float scalarRegion(int i) { return ForeignPly::scalarRegion(i); }

// The vertex records of a file whose vertex properties are all of fixed
// size: each property's bytes by name, point by point.
struct Vertices {
    std::string header;
    // Index k in each vector is the k-th record in the file. The bytes stay undecoded, so a
    // comparison also notices a changed width: a float that came back as a double would be eight
    // bytes instead of four.
    std::map<std::string, std::vector<std::string>> values;
};

// Walks the text header to learn the vertex layout, then cuts the binary records by it. Of
// `before`, the payload of the elements standing ahead of the vertices, only the length is used.
Vertices verticesOf(const std::string& bytes, const std::string& before) {
    Vertices v;
    // The 11 is the length of "end_header\n", so `end` is the offset of the first binary byte.
    const std::size_t end = bytes.find("end_header\n") + 11;
    v.header = bytes.substr(0, end);
    std::vector<std::pair<std::string, std::size_t>> fields;
    std::size_t count = 0;
    bool inVertex = false;
    std::size_t at = 0;
    while (at < end) {
        const std::size_t eol = bytes.find('\n', at);
        const std::string line = bytes.substr(at, eol - at);
        at = eol + 1;
        if (line.rfind("element ", 0) == 0) {
            // Each element line switches this on or off, so properties of the camera or the faces
            // never enter the vertex layout.
            inVertex = line.rfind("element vertex ", 0) == 0;
            if (inVertex) count = std::stoul(line.substr(15));
        } else if (inVertex && line.rfind("property ", 0) == 0) {
            const std::size_t space = line.find(' ', 9);
            const std::string type = line.substr(9, space - 9);
            // Types not named here count as one byte, which suits uchar. A fixture with another
            // wider vertex type needs it added, or every later offset shifts.
            const std::size_t size = type == "double" || type == "float64" ? 8
                                     : type == "float" || type == "int"    ? 4
                                     : type == "ushort"                    ? 2
                                                                           : 1;
            fields.push_back({line.substr(space + 1), size});
        }
    }
    // Fields are packed without padding, in header order, so a running offset is enough.
    std::size_t p = end + before.size();
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& [name, size] : fields) {
            // Data that ends too early gives back the values cut so far; the size checks in the
            // tests then fail instead of a read running past the end.
            if (p + size > bytes.size()) return v;
            v.values[name].push_back(bytes.substr(p, size));
            p += size;
        }
    }
    return v;
}

// T decides the width, so callers must pass the exact type stored in the file: `double(2)` makes
// eight bytes, `std::uint8_t(99)` makes one.
template <class T>
std::string bytesOf(T value) {
    std::string s;
    zttest::putLittle(s, value);
    return s;
}

TEST(EngineRewrite, WhatOtherToolsWroteGoesThroughARewriteUnchanged) {
    zttest::ScratchFolder folder;
    const ForeignPly foreign = foreignPly();
    const auto path = folder.write("other.ply", foreign.bytes);
    ZTScanInfo info;
    ZTScanColumns c;
    ASSERT_EQ(ZTPlyFile::read(path, info, c), ZTCode::ztOK);
    ASSERT_EQ(c.columns(), Data::kColumnColors) << "the unfit scalar field is not read";
    // One entry per point as read, not per point kept. Dropping 1 and 4 of the six leaves 0, 2, 3
    // and 5.
    std::vector<std::uint8_t> drop(kPoints, 0);
    drop[1] = drop[4] = ZTPlyFile::kDropped;
    // Indexed before the drop: point 2 becomes record 1 once point 1 is gone, which is where 99 is
    // looked for below.
    c.colors()[2].x = 99;
    ASSERT_EQ(ZTPlyFile::rewrite(path, info, c, drop.data()), ZTCode::ztOK);

    const std::string bytes = zttest::ScratchFolder::read(path);
    const Vertices v = verticesOf(bytes, foreign.camera);
    // Strings of several lines also prove that properties still follow their own element in the
    // same order. The spelling float64 has to survive too, not turn into double.
    for (const char* line :
         {"comment made by another tool\n", "obj_info num_cols 3\n",
          "element camera 1\nproperty float view_px\nproperty list uchar int marks\n",
          "element vertex 4\n", "property float curvature\n", "property float64 timestamp\n",
          "property float scalar_region\n",
          "element face 2\nproperty list uchar int vertex_indices\nend_header\n"}) {
        EXPECT_NE(v.header.find(line), std::string::npos) << line;
    }
    // Binary payloads follow the order of the elements, so the camera bytes can be expected right
    // behind the header only if this holds.
    EXPECT_LT(v.header.find("element camera"), v.header.find("element vertex"));
    EXPECT_EQ(bytes.substr(v.header.size(), foreign.camera.size()), foreign.camera);
    // The face bytes are expected as they were even though two points are gone, so the rewrite
    // does not renumber the indices in them.
    EXPECT_EQ(bytes.substr(bytes.size() - foreign.faces.size()), foreign.faces);
    const std::vector<int> kept = {0, 2, 3, 5};
    // Stops the test before the loop indexes past a short vector.
    ASSERT_EQ(v.values.at("curvature").size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        SCOPED_TRACE(kept[k]);
        EXPECT_EQ(v.values.at("curvature")[k], bytesOf(curvature(kept[k])));
        EXPECT_EQ(v.values.at("timestamp")[k], bytesOf(timestamp(kept[k])));
        EXPECT_EQ(v.values.at("scalar_region")[k], bytesOf(scalarRegion(kept[k])));
        // Each point's x equals its original index, which shows that our own columns and the
        // carried ones dropped the same records.
        EXPECT_EQ(v.values.at("x")[k], bytesOf(double(kept[k])));
    }
    EXPECT_EQ(v.values.at("red")[1], bytesOf(std::uint8_t(99))) << "our columns as they are now";

    // Read again, and rewritten again without change: the same file.
    ZTScanColumns again;
    ASSERT_EQ(ZTPlyFile::read(path, info, again), ZTCode::ztOK);
    EXPECT_EQ(again.size(), 4u);
    EXPECT_EQ(again.colors()[1].x, 99);
    // Without a drop list all points stay.
    ASSERT_EQ(ZTPlyFile::rewrite(path, info, again), ZTCode::ztOK);
    EXPECT_EQ(zttest::ScratchFolder::read(path), bytes);
    // No temporary or backup file may remain beside the scan.
    EXPECT_EQ(folder.files(), std::vector<std::string>{"other.ply"});
}

TEST(EngineRewrite, FilesThatCannotBeCarriedAreRefusedAndLeftAlone) {
    zttest::ScratchFolder folder;
    std::string partialNormal = foreignPly().bytes;
    // The first match is in the header, so only the name changes and the binary data keeps its
    // layout. Adding normals later makes our nx meet this one.
    partialNormal.replace(partialNormal.find("curvature"), 9, "nx");
    std::string fewerPoints = foreignPly().bytes;
    // Same length, so nothing moves; the header now announces five points while six were read.
    fewerPoints.replace(fewerPoints.find("element vertex 6"), 16, "element vertex 5");
    struct Case {
        const char* what;
        std::string read;     // the file the points come from
        std::uint32_t added;  // columns given to the points since
        std::string onDisk;   // the file when it is rewritten
        ZTCode code;
    };
    const Case cases[] = {
        {"a list per point", foreignPly(true).bytes, 0, foreignPly(true).bytes,
         ZTCode::ztNotImplemented},
        {"another tool's field under a name we now write", partialNormal, Data::kColumnNormals,
         partialNormal, ZTCode::ztNotImplemented},
        {"points no longer those read", foreignPly().bytes, 0, fewerPoints,
         ZTCode::ztFileCorrupt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto path = folder.write("other.ply", k.read);
        ZTScanInfo info;
        ZTScanColumns c;
        ASSERT_EQ(ZTPlyFile::read(path, info, c), ZTCode::ztOK);
        ASSERT_TRUE(c.addColumns(k.added));
        // Must come after the read: the rewrite then meets a file that may differ from the one the
        // points came from. In the first two cases the content is the same.
        folder.write("other.ply", k.onDisk);
        EXPECT_EQ(ZTPlyFile::rewrite(path, info, c), k.code);
        EXPECT_EQ(zttest::ScratchFolder::read(path), k.onDisk);
        // A refusal, too, has to leave nothing extra in the folder.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"other.ply"});
    }
}

// Of two flags for bad points only the first is read; the other tool's
// second one must not take its place after a rewrite without bad points,
// and where ours would meet it under its name the rewrite is refused.
TEST(EngineRewrite, ASecondBadPointFlagStaysTheOtherToolsAfterARewrite) {
    zttest::ScratchFolder folder;
    struct Case {
        const char* first;
        const char* second;
        ZTCode code;
    };
    const Case cases[] = {
        {"uchar bad_pixel", "uint scalar_bad_pixel", ZTCode::ztOK},
        {"uint scalar_bad_pixel", "uchar bad_pixel", ZTCode::ztNotImplemented},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.second);
        std::string bytes = std::string("ply\nformat binary_little_endian 1.0\nelement vertex 3\n") +
                            "property float x\nproperty float y\nproperty float z\nproperty " +
                            k.first + "\nproperty " + k.second + "\nend_header\n";
        // The second letter tells "uint" from "uchar". The values below must be written in the
        // order the header declares them, four bytes then one, or one then four.
        const bool wideFirst = k.first[1] == 'i';
        for (int i = 0; i < 3; ++i) {
            for (float v : {1.0f, 2.0f, float(i)}) zttest::putLittle(bytes, v);
            // The first flag says good; the second holds the other tool's values.
            if (wideFirst) {
                zttest::putLittle(bytes, std::uint32_t(0));
                zttest::putLittle(bytes, std::uint8_t(7));
            } else {
                zttest::putLittle(bytes, std::uint8_t(0));
                zttest::putLittle(bytes, std::uint32_t(7));
            }
        }
        const auto path = folder.write("flags.ply", bytes);
        ZTScanInfo info;
        ZTScanColumns c;
        ASSERT_EQ(ZTPlyFile::read(path, info, c), ZTCode::ztOK);
        // Three good points mean the zeros of the first flag were used, not the sevens of the
        // second.
        ASSERT_EQ(c.countGoodPoints(), 3u);
        ASSERT_EQ(ZTPlyFile::rewrite(path, info, c), k.code);
        ZTScanColumns again;
        ASSERT_EQ(ZTPlyFile::read(path, info, again), ZTCode::ztOK);
        // Checked in both cases: after a successful rewrite the sevens must still not count as
        // ours, and after a refusal the old file must still read the same.
        EXPECT_EQ(again.countGoodPoints(), 3u);
        if (k.code != ZTCode::ztOK) {
            EXPECT_EQ(zttest::ScratchFolder::read(path), bytes);
        }
    }
}

// A project over another tool's scan; its points 1 and 4 marked deleted.
Foundation::ZTSharedPtr<Data::ZTProject> projectOver(zttest::ScratchFolder& folder,
                                                     const std::string& scan) {
    folder.write("other.ply", scan);
    zttest::writeSite(folder, {{"other.ply", {}}});
    // Starts as a failure, so an open that never sets the code cannot pass the check below.
    ZTCode code = ZTCode::ztFailed;
    auto project = zttest::openSite(folder, Data::ZTFileAccess::ReadWrite, code);
    EXPECT_EQ(code, ZTCode::ztOK);
    // ASSERT macros need a function returning void, so the empty pointer goes back and the
    // caller's ASSERT_TRUE ends the test.
    if (!project.get()) return project;
    Data::ZTPointEdit deleted;
    deleted.mask = Data::ZTPointEdit::kDeleted;
    deleted.deleted = true;
    Data::ZTUserEdits& edits = project->getScanAt(0)->data()->edits();
    EXPECT_TRUE(edits.apply(1, deleted, kPoints));
    EXPECT_TRUE(edits.apply(4, deleted, kPoints));
    return project;
}

TEST(EngineRewrite, PermanentDeletionKeepsWhatOtherToolsWroteInTheScanFile) {
    zttest::ScratchFolder folder;
    const ForeignPly foreign = foreignPly();
    {
        // The inner scope releases the project before the file is read back, so the bytes examined
        // are those left after it has closed.
        auto project = projectOver(folder, foreign.bytes);
        ASSERT_TRUE(project.get());
        ASSERT_TRUE(project->permanentlyDeletePoints());
        EXPECT_EQ(project->getNumberOfPoints(), 4u);
    }
    const std::string bytes = zttest::ScratchFolder::read(folder / "other.ply");
    const Vertices v = verticesOf(bytes, foreign.camera);
    EXPECT_NE(v.header.find("obj_info num_cols 3\n"), std::string::npos);
    ASSERT_NE(v.header.find("element camera 1\n"), std::string::npos);
    EXPECT_EQ(bytes.substr(v.header.size(), foreign.camera.size()), foreign.camera);
    EXPECT_EQ(bytes.substr(bytes.size() - foreign.faces.size()), foreign.faces);
    const std::vector<int> kept = {0, 2, 3, 5};
    // `at` throws on a missing name, so a lost column is reported here as a plain failure first.
    ASSERT_EQ(v.values.count("timestamp"), 1u);
    ASSERT_EQ(v.values.at("timestamp").size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(v.values.at("curvature")[k], bytesOf(curvature(kept[k]))) << kept[k];
        EXPECT_EQ(v.values.at("timestamp")[k], bytesOf(timestamp(kept[k]))) << kept[k];
        EXPECT_EQ(v.values.at("scalar_region")[k], bytesOf(scalarRegion(kept[k]))) << kept[k];
    }

    // One that cannot be carried is refused, and its file left as it was.
    zttest::ScratchFolder other;
    const std::string listed = foreignPly(true).bytes;
    auto project = projectOver(other, listed);
    ASSERT_TRUE(project.get());
    EXPECT_FALSE(project->permanentlyDeletePoints());
    // The count is still the full six: a refused deletion must not take the marked points out of
    // the open project either.
    EXPECT_EQ(project->getNumberOfPoints(), std::uint64_t(kPoints));
    EXPECT_EQ(zttest::ScratchFolder::read(other / "other.ply"), listed);
}

}  // namespace
