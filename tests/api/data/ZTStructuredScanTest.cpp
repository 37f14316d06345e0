/*
 * Tests the managed structured scan against a small grid file written to a scratch folder, whose
 * expected points, colours and segments are computed from column and row. Tests on the fixture
 * start with that file opened and loaded, while the plain tests call FromFile and Load themselves
 * because they look at the states around those calls. Points are addressed by pixel or by
 * position, and both ways must reach the same stored value. A refused address answers false and
 * leaves the outputs as they were, but a call on an object that holds no scan throws, and several
 * tests use that difference to tell the two states apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "api/data/ZTStructuredScan.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTManagedNullChecks.h"
#include "tests/support/ZTManagedScanFiles.h"

namespace {

using namespace Velmora::Zentara::Managed;
using Runtime::String;
using zttest::kGridHeight;
using zttest::kGridWidth;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

String pathText(const std::filesystem::path& path) { return String(path.u16string()); }

// The zttest:: qualifier is needed: without it the call would find this function itself and
// recurse without end.
ZTVector3d gridPoint(std::uint32_t x, std::uint32_t y) {
    return ZTVector3d(zttest::gridPoint(x, y));
}

// A structured scan file in a scratch folder, opened and loaded.
class StructuredScanFile : public ::testing::Test {
protected:
    // The order is fixed: the file must exist before FromFile opens it, and Load throws on an
    // object that holds no scan. A failed ASSERT here also keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(zttest::writeGridScan(mPath));
        ASSERT_TRUE(mScan.FromFile(pathText(mPath)));
        ASSERT_TRUE(mScan.Load());
    }

    // A good pixel and a bad one, addressed both ways.
    static ZTPixelIndex goodPixel() { return ZTPixelIndex(5, 1); }
    // Lies inside the grid, so calls on it are refused for the bad mark and not for the index.
    static ZTPixelIndex badPixel() { return ZTPixelIndex(4, 0); }

    // Declaration order matters: mPath is initialised from mFolder, and destruction in reverse
    // order ends the scan before the folder object.
    zttest::ScratchFolder mFolder;
    std::filesystem::path mPath = mFolder / "grid.ply";
    ZTStructuredScan mScan;
};

TEST_F(StructuredScanFile, ReadsEveryPixelByIndexAndByPosition) {
    EXPECT_TRUE(mScan.IsLoaded());
    EXPECT_EQ(mScan.GetId(), String(u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    for (std::uint32_t y = 0; y < kGridHeight; ++y) {
        for (std::uint32_t x = 0; x < kGridWidth; ++x) {
            SCOPED_TRACE(::testing::Message() << "pixel " << x << ", " << y);
            const ZTPixelIndex p(x, y);
            // Row-major number of the pixel, from which the expected segment id is derived.
            const std::uint32_t i = y * kGridWidth + x;
            if (zttest::gridBad(x, y)) {
                EXPECT_TRUE(mScan.IsBadPoint(p));
                continue;
            }
            EXPECT_FALSE(mScan.IsBadPoint(p));
            ZTVector3d pos;
            ASSERT_TRUE(mScan.GetPosition(p, pos));
            const ZTVector3d expected = gridPoint(x, y);
            // Compared exactly, not within a tolerance: the coordinates must come back from the
            // file as the same doubles.
            EXPECT_EQ(pos.x, expected.x);
            EXPECT_EQ(pos.y, expected.y);
            EXPECT_EQ(pos.z, expected.z);
            EXPECT_FALSE(mScan.IsBadPoint(pos));

            // Pixel (5, 1) must give red 50, green 40 and blue 6. Alpha starts at 9, so reading 0
            // proves that a successful call writes it too.
            ZTColor byPixel(9, 9, 9, 9), byPosition(9, 9, 9, 9);
            ASSERT_TRUE(mScan.GetColor(p, byPixel));
            ASSERT_TRUE(mScan.GetColor(pos, byPosition));
            for (const ZTColor& c : {byPixel, byPosition}) {
                EXPECT_EQ(c.r, 10 * x);
                EXPECT_EQ(c.g, 40 * y);
                EXPECT_EQ(c.b, x + y);
                EXPECT_EQ(c.a, 0) << "alpha does not cross";
            }
            float range = 0, rangeByPosition = 0;
            ASSERT_TRUE(mScan.GetRange(p, range));
            ASSERT_TRUE(mScan.GetRange(pos, rangeByPosition));
            EXPECT_FLOAT_EQ(range, float(zttest::gridRange(x, y)));
            EXPECT_EQ(range, rangeByPosition);
            // 99 is outside the expected ids 0 to 3, so an output that was never written fails the
            // check. Pixel number 6, for example, expects 6 % 4 = 2.
            std::uint16_t segment = 99, segmentByPosition = 99;
            ASSERT_TRUE(mScan.GetSegmentId(p, segment));
            ASSERT_TRUE(mScan.GetSegmentId(pos, segmentByPosition));
            EXPECT_EQ(segment, i % 4);
            EXPECT_EQ(segmentByPosition, segment);
            // The two start values differ, so the comparison below also fails if neither call
            // writes its output.
            std::uint8_t a = 0, b = 1;
            ASSERT_TRUE(mScan.GetNormalizedIntensity(p, a));
            ASSERT_TRUE(mScan.GetNormalizedIntensity(pos, b));
            EXPECT_EQ(a, b);
            // The file has no normals.
            ZTVector3d normal(7, 7, 7);
            EXPECT_FALSE(mScan.GetNormal(p, normal));
            EXPECT_EQ(normal.x, 7.0);
        }
    }
    // i % 4 takes four values, 0 to 3, while the expected count is 3, so the count is not simply
    // the number of those values.
    EXPECT_EQ(mScan.GetSegmentCount(), 3u);
}

// Each attribute is set once through pixel p and once through the position of q, then mostly read
// through the other kind of address, so that a mismatch between the two lookups shows up.
TEST_F(StructuredScanFile, EditsByIndexAndByPositionReadBackAndSave) {
    const ZTPixelIndex p = goodPixel();
    const ZTVector3d pos = gridPoint(p.i, p.j);
    const ZTPixelIndex q(7, 3);
    // Taken before the range of q changes. It still addresses q afterwards, because a position
    // finds its pixel by direction and not by distance; the last check of this test relies on
    // that.
    const ZTVector3d qPos = gridPoint(q.i, q.j);

    ASSERT_TRUE(mScan.SetColor(p, ZTColor(1, 2, 3, 77)));
    ASSERT_TRUE(mScan.SetColor(qPos, ZTColor(4, 5, 6, 88)));
    ASSERT_TRUE(mScan.SetNormal(p, {0.1, 0.2, 0.3}));
    // -0.7 and 1/3 have no exact binary form, which makes the narrowing to single precision
    // visible when they are read back.
    ASSERT_TRUE(mScan.SetNormal(qPos, {-0.7, 0.1, 1.0 / 3.0}));
    ASSERT_TRUE(mScan.SetSegmentId(p, 4242));
    // The largest 16-bit value, to show that the whole range of ids is stored.
    ASSERT_TRUE(mScan.SetSegmentId(qPos, 65535));
    ASSERT_TRUE(mScan.SetNormalizedIntensity(p, 200));
    ASSERT_TRUE(mScan.SetNormalizedIntensity(qPos, 17));

    // Moving a point along its direction keeps it on its pixel.
    ASSERT_TRUE(mScan.SetRange(q, 9.5f));
    ZTVector3d moved;
    ASSERT_TRUE(mScan.GetPosition(q, moved));
    EXPECT_NEAR(moved.Length(), 9.5, 1e-6);
    // For a unit direction the dot product equals the length only if both vectors are parallel, so
    // this check and the one before it together pin the point to its ray.
    EXPECT_NEAR(moved.Dot(ZTVector3d(zttest::gridDirection(q.i, q.j))), 9.5, 1e-6);
    // Addresses the point where it now lies, at 9.5, and the new range must land on the same pixel
    // q.
    ASSERT_TRUE(mScan.SetRange(moved, 3.25f));
    float range = 0;
    ASSERT_TRUE(mScan.GetRange(q, range));
    EXPECT_FLOAT_EQ(range, 3.25f);

    // Has to run before p is marked bad, since it reads the colour, normal and segment of p. An
    // ASSERT that fails inside the lambda leaves only the lambda, and the test goes on after the
    // call.
    const auto check = [&](ZTStructuredScan& scan) {
        ZTColor c;
        ASSERT_TRUE(scan.GetColor(pos, c));
        EXPECT_EQ(c.r, 1);
        EXPECT_EQ(c.g, 2);
        EXPECT_EQ(c.b, 3);
        // The colour was set with alpha 77, yet 0 is expected: alpha is dropped on the way in or
        // out.
        EXPECT_EQ(c.a, 0);
        ASSERT_TRUE(scan.GetColor(q, c));
        EXPECT_EQ(c.r, 4);
        EXPECT_EQ(c.b, 6);
        ZTVector3d n;
        ASSERT_TRUE(scan.GetNormal(pos, n));
        // Normals are kept as floats, so the expected value is the float widened to double, about
        // 0.1000000015. Comparing with plain 0.1 would fail.
        EXPECT_EQ(n.x, double(0.1f));
        EXPECT_EQ(n.y, double(0.2f));
        EXPECT_EQ(n.z, double(0.3f));
        ASSERT_TRUE(scan.GetNormal(q, n));
        EXPECT_EQ(n.z, double(float(1.0 / 3.0)));
        std::uint16_t s = 0;
        ASSERT_TRUE(scan.GetSegmentId(pos, s));
        EXPECT_EQ(s, 4242);
        ASSERT_TRUE(scan.GetSegmentId(q, s));
        EXPECT_EQ(s, 65535);
        std::uint8_t intensity = 0;
        ASSERT_TRUE(scan.GetNormalizedIntensity(p, intensity));
        EXPECT_EQ(intensity, 200);
        ASSERT_TRUE(scan.GetNormalizedIntensity(q, intensity));
        EXPECT_EQ(intensity, 17);
        float r = 0;
        ASSERT_TRUE(scan.GetRange(q, r));
        EXPECT_FLOAT_EQ(r, 3.25f);
    };
    check(mScan);

    // Once marked, the pixel refuses both reading and writing of its colour, although the same
    // calls succeeded above.
    ASSERT_TRUE(mScan.SetBadPoint(p));
    EXPECT_TRUE(mScan.IsBadPoint(p));
    ZTColor untouched(9, 8, 7, 6);
    EXPECT_FALSE(mScan.GetColor(p, untouched));
    EXPECT_EQ(untouched.r, 9);
    EXPECT_EQ(untouched.a, 6);
    EXPECT_FALSE(mScan.SetColor(p, ZTColor(1, 2, 3, 0)));

    // Save writes back to the file the scan was opened from, so a second object opened on the same
    // path must see the edits and the bad mark.
    EXPECT_EQ(mScan.Save(), ZTCode::ztOK);
    ZTStructuredScan reopened;
    ASSERT_TRUE(reopened.FromFile(pathText(mPath)));
    ASSERT_TRUE(reopened.Load());
    EXPECT_TRUE(reopened.IsBadPoint(p));
    ZTColor c;
    ASSERT_TRUE(reopened.GetColor(q, c));
    EXPECT_EQ(c.g, 5);
    ZTVector3d n;
    ASSERT_TRUE(reopened.GetNormal(qPos, n));
    EXPECT_EQ(n.x, double(-0.7f));
}

TEST_F(StructuredScanFile, AddressesOutsideTheGridAnswerFalseAndLeaveOutputs) {
    // The first entry would be the number of pixel (0, 1) if only y * width + x were checked, so
    // each coordinate needs its own bound. With 4294967295, x + 1 wraps to 0 in 32 bits. The bad
    // pixel must stay last, because a loop below leaves out the last entry.
    const std::vector<ZTPixelIndex> pixels = {
        {kGridWidth, 0}, {0, kGridHeight}, {kGridWidth, kGridHeight},
        {4294967295u, 0}, {0, 4294967295u}, badPixel(),
    };
    // The zero vector has no direction, and the next three are not finite. The position of the bad
    // pixel must stay last here too.
    const std::vector<ZTVector3d> positions = {
        {0, 0, 0},    {kNaN, 1, 1}, {1, kInf, 1}, {1, 1, -kInf},
        {0, 0, 5},  // straight up: above the grid's elevations
        gridPoint(badPixel().i, badPixel().j),
    };
    // A generic lambda, so the same calls resolve to the pixel overloads or the position overloads
    // by the type of the address. The outputs start at 7 and must still be 7 at the end.
    const auto expectRefused = [&](const auto& address) {
        ZTVector3d v(7, 7, 7);
        float range = 7;
        ZTColor color(7, 7, 7, 7);
        std::uint8_t intensity = 7;
        std::uint16_t segment = 7;
        EXPECT_FALSE(mScan.GetRange(address, range));
        EXPECT_FALSE(mScan.GetColor(address, color));
        EXPECT_FALSE(mScan.GetNormalizedIntensity(address, intensity));
        EXPECT_FALSE(mScan.GetNormal(address, v));
        EXPECT_FALSE(mScan.GetSegmentId(address, segment));
        // The setters get acceptable values, which leaves the address as the only reason to
        // refuse.
        EXPECT_FALSE(mScan.SetRange(address, 4.0f));
        EXPECT_FALSE(mScan.SetColor(address, ZTColor(1, 1, 1, 1)));
        EXPECT_FALSE(mScan.SetNormalizedIntensity(address, 1));
        EXPECT_FALSE(mScan.SetNormal(address, {0, 0, 1}));
        EXPECT_FALSE(mScan.SetSegmentId(address, 1));
        EXPECT_EQ(v.x, 7.0);
        EXPECT_EQ(range, 7.0f);
        EXPECT_EQ(color.r, 7);
        EXPECT_EQ(color.a, 7);
        EXPECT_EQ(intensity, 7);
        EXPECT_EQ(segment, 7);
    };
    for (const ZTPixelIndex& p : pixels) {
        SCOPED_TRACE(::testing::Message() << "pixel " << p.i << ", " << p.j);
        expectRefused(p);
        ZTVector3d pos(7, 7, 7);
        // Checked here and not in the lambda, which also runs with positions.
        EXPECT_FALSE(mScan.GetPosition(p, pos));
        EXPECT_EQ(pos.z, 7.0);
    }
    for (const ZTVector3d& v : positions) {
        SCOPED_TRACE(::testing::Message() << "position " << v.x << ", " << v.y << ", " << v.z);
        expectRefused(v);
    }
    // Outside the grid nothing is bad, and nothing can be marked.
    for (std::size_t k = 0; k + 1 < pixels.size(); ++k) {
        // The last entry is skipped because it is a real bad pixel, for which IsBadPoint answers
        // true. With six entries, k runs from 0 to 4.
        EXPECT_FALSE(mScan.IsBadPoint(pixels[k]));
        EXPECT_FALSE(mScan.SetBadPoint(pixels[k]));
    }
    for (std::size_t k = 0; k + 1 < positions.size(); ++k) {
        EXPECT_FALSE(mScan.IsBadPoint(positions[k]));
        EXPECT_FALSE(mScan.SetBadPoint(positions[k]));
    }
    // A non-finite range or normal is not stored either.
    EXPECT_FALSE(mScan.SetRange(goodPixel(), std::numeric_limits<float>::quiet_NaN()));
    // The pixel is a good one, so the refusal can come only from the value.
    EXPECT_FALSE(mScan.SetNormal(goodPixel(), {kNaN, 0, 1}));
}

TEST_F(StructuredScanFile, LoadStateAndProcessing) {
    // Starts at the opposite of the expected code, so that a call which does not write it is
    // noticed. The same is done before the second query.
    ZTCode code = ZTCode::ztFailed;
    EXPECT_TRUE(mScan.IsLoaded(code));
    EXPECT_EQ(code, ZTCode::ztOK);
    mScan.Unload();
    EXPECT_FALSE(mScan.IsLoaded());
    code = ZTCode::ztOK;
    EXPECT_FALSE(mScan.IsLoaded(code));
    EXPECT_NE(code, ZTCode::ztOK) << "the code is written also when the answer is false";
    ZTVector3d pos(7, 7, 7);
    // An unloaded scan is still held, so reading answers false here and does not throw.
    EXPECT_FALSE(mScan.GetPosition(goodPixel(), pos));
    EXPECT_EQ(pos.x, 7.0);

    ASSERT_TRUE(mScan.Load());
    ASSERT_TRUE(mScan.Process());
    // Normals of the grid's surface, unit and towards the scanner; zero
    // where a pixel has no good neighbour along a grid axis.
    std::uint32_t good = 0, oriented = 0;
    for (std::uint32_t y = 0; y < kGridHeight; ++y) {
        for (std::uint32_t x = 0; x < kGridWidth; ++x) {
            if (zttest::gridBad(x, y)) continue;
            ++good;
            ZTVector3d n;
            // Succeeds for every good pixel after Process, including those whose normal is zero.
            ASSERT_TRUE(mScan.GetNormal(ZTPixelIndex(x, y), n));
            if (n.LengthSq() == 0.0) continue;
            ++oriented;
            EXPECT_NEAR(n.Length(), 1.0, 1e-6);
            // The scanner sits at the origin, so the point is also the vector from scanner to
            // surface, and a normal facing back has a negative dot product with it. A point (0, 5,
            // 0) with normal (0, -1, 0) gives -5.
            EXPECT_LT(n.Dot(gridPoint(x, y)), 0.0);
        }
    }
    // Keeps the loop from passing when nearly all normals are zero and were skipped: with 31 good
    // pixels, at least 16 need a real normal.
    EXPECT_GT(oriented, good / 2);
}

TEST(ZTStructuredScan, FromFileKeepsOrReplacesWhatItHolds) {
    zttest::ScratchFolder folder;
    ASSERT_TRUE(zttest::writeGridScan(folder / "grid.ply"));
    ASSERT_TRUE(zttest::writeSweep(folder / "cloud.ply", 100, 0));

    ZTStructuredScan scan;
    ASSERT_TRUE(scan.FromFile(pathText(folder / "grid.ply")));
    // These two refusals keep the scan already held. That IsLoaded then answers false, and does
    // not throw, is the proof.
    EXPECT_FALSE(scan.FromFile(String()));
    EXPECT_FALSE(scan.FromFile(String(u"")));
    EXPECT_FALSE(scan.IsLoaded()) << "still the same scan, not loaded";
    ASSERT_TRUE(scan.Load());

    // A file that is not a structured scan, or no file at all, leaves it empty.
    EXPECT_FALSE(scan.FromFile(pathText(folder / "cloud.ply")));
    // Throwing tells an empty object from one that holds a scan not yet loaded.
    EXPECT_THROW(scan.IsLoaded(), Runtime::NullReferenceException);
    EXPECT_FALSE(scan.FromFile(pathText(folder / "missing.ply")));
    EXPECT_THROW(scan.Load(), Runtime::NullReferenceException);
    // An object emptied by a failed open can be used again.
    ASSERT_TRUE(scan.FromFile(pathText(folder / "grid.ply")));
    EXPECT_FALSE(scan.IsLoaded());
}

TEST(ZTStructuredScan, ModelsAreSharedAndOutliveTheScan) {
    zttest::ScratchFolder folder;
    ASSERT_TRUE(zttest::writeGridScan(folder / "grid.ply"));
    Runtime::Ref<ZTSphericalModel> first, second;
    {
        ZTStructuredScan scan;
        ASSERT_TRUE(scan.FromFile(pathText(folder / "grid.ply")));
        first = scan.GetSphericalModel();
        second = scan.GetSphericalModel();
        ASSERT_TRUE(first && second);
        // Each call hands out its own wrapper object, which is why disposing the first must not
        // affect the second.
        EXPECT_NE(first.get(), second.get());
        scan.Dispose();
    }
    first->Dispose();
    EXPECT_EQ(second->GetColumnCount(), kGridWidth);
    EXPECT_EQ(second->GetRowCount(), kGridHeight);
    // The model maps the scan's own points to their pixels.
    const auto p = second->ImageFromCartesian(gridPoint(3, 1));
    EXPECT_EQ(p.x, 3u);
    EXPECT_EQ(p.y, 1u);
}

TEST(ZTStructuredScan, WithoutItsScanEveryOperationRaises) {
    zttest::ScratchFolder folder;
    ASSERT_TRUE(zttest::writeGridScan(folder / "grid.ply"));
    ZTStructuredScan empty;
    ZTStructuredScan disposed;
    ASSERT_TRUE(disposed.FromFile(pathText(folder / "grid.ply")));
    disposed.Dispose();
    // Holds a shared pointer that points to nothing, the third way to be without a scan besides
    // never opening one and disposing it.
    ZTStructuredScan shared{Velmora::Zentara::Foundation::ZTSharedPtr<
        Velmora::Zentara::Data::ZTStructuredScan>()};
    for (ZTStructuredScan* s : {&empty, &disposed, &shared}) {
        const ZTPixelIndex p(1, 1);
        const ZTVector3d v(1, 0, 0);
        // The missing scan must be noticed before the position is examined; otherwise this address
        // would just answer false.
        const ZTVector3d nan(kNaN, 0, 0);
        ZTVector3d out;
        float range = 0;
        ZTColor color;
        std::uint8_t intensity = 0;
        std::uint16_t segment = 0;
        ZTCode code = ZTCode::ztOK;
        // The lambdas capture the loop's locals by reference, so they are valid only within this
        // iteration.
        zttest::expectNullObject(
            {
                {"Load", [&] { s->Load(); }},
                {"Unload", [&] { s->Unload(); }},
                {"IsLoaded", [&] { s->IsLoaded(); }},
                {"IsLoaded(code)", [&] { s->IsLoaded(code); }},
                {"Process", [&] { s->Process(); }},
                {"Save", [&] { s->Save(); }},
                {"GetId", [&] { s->GetId(); }},
                {"GetSegmentCount", [&] { s->GetSegmentCount(); }},
                {"GetSphericalModel", [&] { s->GetSphericalModel(); }},
                {"GetPosition", [&] { s->GetPosition(p, out); }},
                {"GetRange(pixel)", [&] { s->GetRange(p, range); }},
                {"GetRange(position)", [&] { s->GetRange(v, range); }},
                {"GetRange(not finite)", [&] { s->GetRange(nan, range); }},
                {"SetRange(pixel)", [&] { s->SetRange(p, 1.0f); }},
                {"SetRange(position)", [&] { s->SetRange(v, 1.0f); }},
                {"SetRange(not finite)", [&] { s->SetRange(nan, 1.0f); }},
                {"IsBadPoint(pixel)", [&] { s->IsBadPoint(p); }},
                {"IsBadPoint(position)", [&] { s->IsBadPoint(v); }},
                {"SetBadPoint(pixel)", [&] { s->SetBadPoint(p); }},
                {"SetBadPoint(position)", [&] { s->SetBadPoint(v); }},
                {"GetColor(pixel)", [&] { s->GetColor(p, color); }},
                {"GetColor(position)", [&] { s->GetColor(v, color); }},
                {"SetColor(pixel)", [&] { s->SetColor(p, color); }},
                {"SetColor(position)", [&] { s->SetColor(v, color); }},
                {"GetNormalizedIntensity(pixel)", [&] { s->GetNormalizedIntensity(p, intensity); }},
                {"GetNormalizedIntensity(position)",
                 [&] { s->GetNormalizedIntensity(v, intensity); }},
                {"SetNormalizedIntensity(pixel)", [&] { s->SetNormalizedIntensity(p, 1); }},
                {"SetNormalizedIntensity(position)", [&] { s->SetNormalizedIntensity(v, 1); }},
                {"GetNormal(pixel)", [&] { s->GetNormal(p, out); }},
                {"GetNormal(position)", [&] { s->GetNormal(v, out); }},
                {"SetNormal(pixel)", [&] { s->SetNormal(p, v); }},
                {"SetNormal(position)", [&] { s->SetNormal(v, v); }},
                {"GetSegmentId(pixel)", [&] { s->GetSegmentId(p, segment); }},
                {"GetSegmentId(position)", [&] { s->GetSegmentId(v, segment); }},
                {"SetSegmentId(pixel)", [&] { s->SetSegmentId(p, 1); }},
                {"SetSegmentId(position)", [&] { s->SetSegmentId(v, 1); }},
            },
            u"OrVix Structured Scan object is null.",
            s == &empty ? "empty" : s == &disposed ? "disposed" : "holder without scan");
        // IsLoaded(code) must throw before it touches its output.
        EXPECT_EQ(code, ZTCode::ztOK);
        // Dispose must not throw without a scan, even when called a second time.
        s->Dispose();
    }
}

}  // namespace
