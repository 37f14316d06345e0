/*
 * Runs the managed ZTScan wrapper on real files and compares its answers with the generators that
 * wrote them: sweepPoint, sweepBad, gridPoint and gridBad say what a point should be for a given
 * index or pixel. The fixture writes both scans into a scratch folder before a test body runs,
 * open() loads one, and reading() or writing() supplies the settings that the point calls take.
 * The sweep is the unstructured scan, used for point lists, edits and transforms; the grid is the
 * structured one, used for metadata and pixel access. Later tests turn to ownership: what survives
 * its scan or project, what a failed load leaves behind, and which error a missing scan or missing
 * settings raise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

#include "api/data/ZTScan.h"
#include "platform/engine/ZTProject.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTManagedNullChecks.h"
#include "tests/support/ZTManagedProjectFiles.h"
#include "tests/support/ZTManagedScanFiles.h"

namespace {

using namespace Velmora::Zentara::Managed;
namespace Data = Velmora::Zentara::Data;
namespace Foundation = Velmora::Zentara::Foundation;
using Runtime::makeRef;
using Runtime::Ref;
using Runtime::String;
using Settings = ZTPointIteratorSettings;
using Points = Ref<Runtime::List<ZTPoint>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Counts the points written, including those without a measurement, so a scan of this file reports
// fewer than 500 points.
constexpr std::uint32_t kSweepPoints = 500;

// Goes through UTF-16 so that a path with characters outside the narrow encoding reaches the
// wrapper unchanged.
String pathText(const std::filesystem::path& path) { return String(path.u16string()); }
String utf8Text(const char* utf8) { return String::fromUtf8(utf8); }

// The default density of -1.0 applies no thinning, so a plain reading() yields each measured
// point. The second flag is false, which keeps points marked as deleted in the result; the edit
// test passes true there to hide them.
Ref<Settings> reading(double density = -1.0) { return makeRef<Settings>(true, false, density); }
// The first flag is false, which is what lets ModifyPoint change a point; with reading() the same
// call returns false.
Ref<Settings> writing() { return makeRef<Settings>(false, false, -1.0); }

// The indices of the sweep's points with a measurement, in file order.
std::vector<std::uint64_t> sweepIndices() {
    std::vector<std::uint64_t> indices;
    // A skipped point still uses up its index. Point 5 has no measurement, so 5 is absent from the
    // result and the later points keep their own numbers.
    for (std::uint32_t i = 0; i < kSweepPoints; ++i) {
        if (!zttest::sweepBad(i)) indices.push_back(i);
    }
    return indices;
}

// Keeps the list's order and any duplicates, because the callers test for both.
std::vector<std::uint64_t> indicesOf(const Points& points) {
    std::vector<std::uint64_t> indices;
    for (const ZTPoint& p : *points) indices.push_back(p.get_Index());
    return indices;
}

// Sets all three parts, because a default ZTTransform has zero scale and SetFullTransform refuses
// that.
ZTTransform placement(const ZTVector3d& translation, const ZTVector3d& rotation,
                      const ZTVector3d& scale) {
    ZTTransform t;
    t.set_translation(translation);
    t.set_rotation(rotation);
    t.set_scale(scale);
    return t;
}

// With a tolerance of 0.0 the values must be equal, and a NaN component fails at any tolerance.
// Rotations are compared angle by angle, so two different triples for the same orientation count
// as different.
void expectSameTransform(const ZTTransform& a, const ZTTransform& b, double tol) {
    for (const auto& [u, v] : {std::pair{a.get_translation(), b.get_translation()},
                               std::pair{a.get_rotation(), b.get_rotation()},
                               std::pair{a.get_scale(), b.get_scale()}}) {
        EXPECT_NEAR(u.x, v.x, tol);
        EXPECT_NEAR(u.y, v.y, tol);
        EXPECT_NEAR(u.z, v.z, tol);
    }
}

// A sweep scan with every column and the grid scan, in a scratch folder.
class ScanFiles : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take both files as
    // given.
    void SetUp() override {
        ASSERT_TRUE(zttest::writeSweep(mSweep, kSweepPoints, Data::kAllColumns, "sweep"));
        ASSERT_TRUE(zttest::writeGridScan(mGrid));
    }

    // Uses EXPECT because ASSERT needs a function that returns void. After a failed load the
    // returned wrapper holds no scan, and the next query on it throws.
    ZTScan open(const std::filesystem::path& path,
                ZTFileAccess access = ZTFileAccess::ReadWrite) const {
        ZTScan scan;
        EXPECT_EQ(scan.LoadFile(pathText(path), access), ZTCode::ztOK);
        return scan;
    }

    // Must stay declared before the two paths: members are initialised in declaration order, and
    // both initialisers read the folder.
    zttest::ScratchFolder mFolder;
    std::filesystem::path mSweep = mFolder / "sweep.ply";
    std::filesystem::path mGrid = mFolder / "grid.ply";
};

TEST_F(ScanFiles, ALoadedScanReportsItsMetadata) {
    ZTScan grid = open(mGrid);
    EXPECT_EQ(grid.GetName(), utf8Text(zttest::kGridName));
    EXPECT_EQ(grid.GetGroupName(), utf8Text(zttest::kGridGroup));
    EXPECT_EQ(grid.GetScanProvider(), utf8Text(zttest::kGridProvider));
    EXPECT_EQ(grid.GetScanId(), String(u"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    EXPECT_EQ(grid.GetGroupId(), zttest::kGridGroupId);
    EXPECT_EQ(grid.GetType(), ZTScanType::Mobile);
    EXPECT_EQ(grid.GetFilePath(), pathText(std::filesystem::absolute(mGrid)));
    // Works out the expected count from the generator: a pixel adds 1 unless gridBad marks it as
    // having no measurement.
    std::uint64_t good = 0;
    for (std::uint32_t y = 0; y < zttest::kGridHeight; ++y) {
        for (std::uint32_t x = 0; x < zttest::kGridWidth; ++x) good += !zttest::gridBad(x, y);
    }
    EXPECT_EQ(grid.GetNumberOfPoints(), good);
    EXPECT_TRUE(grid.IsStructured());
    EXPECT_EQ(grid.GetStructuredScanWidth(), zttest::kGridWidth);
    EXPECT_EQ(grid.GetStructuredScanHeight(), zttest::kGridHeight);
    EXPECT_EQ(grid.GetStructuredScanAzimuthStart(), zttest::gridAzimuth().start);
    EXPECT_EQ(grid.GetStructuredScanAzimuthEnd(), zttest::gridAzimuth().end);
    EXPECT_EQ(grid.GetStructuredScanElevationStart(), zttest::gridElevation().start);
    EXPECT_EQ(grid.GetStructuredScanElevationEnd(), zttest::gridElevation().end);
    EXPECT_TRUE(grid.HasColors());
    EXPECT_TRUE(grid.HasIntensities());
    EXPECT_TRUE(grid.HasSegmentInfo());
    EXPECT_FALSE(grid.HasNormals());
    EXPECT_FALSE(grid.HasTimeStamp());

    ZTScan sweep = open(mSweep);
    EXPECT_EQ(sweep.GetName(), String(u"sweep"));
    EXPECT_EQ(sweep.GetType(), ZTScanType::Stationary);
    EXPECT_FALSE(sweep.IsStructured());
    // An unstructured scan answers 0 for its width instead of raising an error.
    EXPECT_EQ(sweep.GetStructuredScanWidth(), 0u);
    EXPECT_EQ(sweep.GetNumberOfPoints(), sweepIndices().size());
    EXPECT_TRUE(sweep.HasNormals());
    EXPECT_EQ(sweep.GetIntensityMinValue(), 0.0f);
    // Index 499 is the last of the 500 points, giving 499 * 0.25 = 124.75. Quarters are exact in a
    // float, so plain equality is enough.
    EXPECT_EQ(sweep.GetIntensityMaxValue(), 499 * 0.25f);
    // The box holds every point and touches the extreme ones.
    const ZTBox box = sweep.GetBoundingBox();
    const Points points = sweep.GetPoints(reading());
    // Starts from opposite infinities so that the first point replaces each component of both
    // corners. An empty list would leave the infinities behind, and a finite box could not match
    // them.
    ZTVector3d lo(kInf, kInf, kInf), hi(-kInf, -kInf, -kInf);
    for (const ZTPoint& p : *points) {
        lo = ZTVector3d::Min(lo, p.get_Position());
        hi = ZTVector3d::Max(hi, p.get_Position());
    }
    EXPECT_EQ(box.minPoint.x, lo.x);
    EXPECT_EQ(box.minPoint.z, lo.z);
    EXPECT_EQ(box.maxPoint.y, hi.y);
    EXPECT_EQ(box.maxPoint.z, hi.z);
    EXPECT_EQ(sweep.GetScale().x, 1.0);
    // A squared length of 0 checks all three components of the origin at once.
    EXPECT_EQ(sweep.GetOrigin().LengthSq(), 0.0);
}

TEST_F(ScanFiles, EveryReaderYieldsEveryPointOnceWithItsOwnIndex) {
    const ZTScan scan = open(mSweep);
    const std::vector<std::uint64_t> expected = sweepIndices();
    const std::uint32_t n = std::uint32_t(expected.size());

    const Points all = scan.GetPoints(reading());
    // Fatal, because this list is the reference that the other readers are compared with below.
    ASSERT_EQ(indicesOf(all), expected);
    // Each point is the file's point of its index.
    for (const ZTPoint& p : *all) {
        // Looks the point up by its index and not by its place in the list; the two differ from
        // the first skipped point on.
        const auto q = zttest::sweepPoint(std::uint32_t(p.get_Index()));
        EXPECT_EQ(p.get_Position().x, q.x);
        EXPECT_EQ(p.get_Position().y, q.y);
        EXPECT_EQ(p.get_Position().z, q.z);
        // Index 8, for example, would have to carry class 8 % 7 = 1.
        EXPECT_EQ(p.get_Classification(), p.get_Index() % 7);
    }

    // The count is checked first so that the indexing below stays in range. ASSERT leaves only
    // this lambda, so a mismatch at one batch size does not keep the remaining sizes from running.
    const auto expectSame = [&](const Points& points, const char* what) {
        ASSERT_EQ(points->get_Count(), all->get_Count()) << what;
        for (int k = 0; k < all->get_Count(); ++k) {
            const ZTPoint& a = (*all)[k];
            const ZTPoint& b = (*points)[k];
            EXPECT_EQ(a.get_Index(), b.get_Index()) << what << " at " << k;
            EXPECT_EQ(a.get_Position().x, b.get_Position().x) << what << " at " << k;
            EXPECT_EQ(a.get_Color().r, b.get_Color().r) << what << " at " << k;
            EXPECT_EQ(a.get_Region(), b.get_Region()) << what << " at " << k;
        }
    };
    expectSame(scan.GetPointsByBatchIteration(reading()), "point by point");
    // The sizes cover the edges: zero, single points, small batches, one batch that is exactly
    // full, and one larger than the scan. The same points must come back in the same order
    // whatever the size.
    for (std::uint32_t batch : {0u, 1u, 7u, n, n + 1}) {
        SCOPED_TRACE(::testing::Message() << "batch size " << batch);
        expectSame(scan.GetPointsByBatchIteration(reading(), batch), "batches");
    }
}

TEST_F(ScanFiles, DensityAndEstimatesAgree) {
    const ZTScan scan = open(mSweep);
    for (double density : {-1.0, 0.0, 0.25, 0.5, 1.0}) {
        SCOPED_TRACE(density);
        // A batch of 13 makes the thinning run across batch boundaries, where a filter that
        // started afresh with each batch could give a count different from the estimate.
        const Points points = scan.GetPointsByBatchIteration(reading(density), 13);
        EXPECT_EQ(scan.GetNumberOfPointsEstimate(reading(density)),
                  std::uint64_t(points->get_Count()));
        // Thinning keeps indices unique and ascending.
        const auto indices = indicesOf(points);
        // is_sorted accepts equal neighbours, so the size of the set is what rules out duplicates.
        EXPECT_TRUE(std::is_sorted(indices.begin(), indices.end()));
        EXPECT_EQ(std::set<std::uint64_t>(indices.begin(), indices.end()).size(), indices.size());
    }
    // The loop above would also pass if density had no effect anywhere. This line needs 0.25 to
    // really drop points.
    EXPECT_LT(scan.GetNumberOfPointsEstimate(reading(0.25)), scan.GetNumberOfPoints());
}

TEST_F(ScanFiles, ModifyingAPointChangesThatPointOnly) {
    ZTScan scan = open(mSweep);
    // Read before the edit, as the baseline for the comparison further down.
    const Points before = scan.GetPointsByBatchIteration(reading(), 7);
    ZTPoint point = (*before)[40];
    // Place 40 in the list is not index 40: index 5 is skipped before it, so the index is at least
    // 41 and has to be read from the point.
    const std::uint64_t index = point.get_Index();
    point.set_Color(ZTColor(1, 2, 3, 4));
    point.set_Classification(42);
    point.set_Normal({1, 0, 0});
    point.set_Deleted(true);
    // ModifyPoint must leave the caller's point as it was; this copy is what its index is compared
    // with after the call.
    const ZTPoint asGiven = point;

    // A density the caller gives is ignored: the edit reaches every point.
    auto thinned = writing();
    thinned->set_Density(0.01);
    ASSERT_TRUE(scan.ModifyPoint(point, thinned));
    EXPECT_EQ(point.get_Index(), asGiven.get_Index());
    EXPECT_EQ(point.get_Color().a, 4);

    const Points after = scan.GetPoints(reading());
    // Marking a point as deleted does not remove it. These settings still return it, so the two
    // lists have equal length and can be compared place by place.
    ASSERT_EQ(after->get_Count(), before->get_Count());
    for (int k = 0; k < after->get_Count(); ++k) {
        const ZTPoint& a = (*after)[k];
        const ZTPoint& b = (*before)[k];
        if (a.get_Index() == index) {
            EXPECT_EQ(a.get_Color().r, 1);
            EXPECT_EQ(a.get_Color().a, 4);
            EXPECT_EQ(a.get_Classification(), 42);
            EXPECT_EQ(a.get_Normal().x, 1.0);
            EXPECT_TRUE(a.get_Deleted());
        } else {
            EXPECT_EQ(a.get_Color().r, b.get_Color().r) << k;
            EXPECT_EQ(a.get_Classification(), b.get_Classification()) << k;
            EXPECT_FALSE(a.get_Deleted()) << k;
        }
    }
    // Hidden from visible-points-only readers.
    EXPECT_EQ(scan.GetPoints(makeRef<Settings>(true, true, -1.0))->get_Count(),
              before->get_Count() - 1);

    // A read-only iteration offers no write access; an index that is no
    // point cannot be reached.
    EXPECT_FALSE(scan.ModifyPoint(point, reading()));
    // Starts from a point that was just edited successfully and changes only its index, so the
    // index is the sole reason for a refusal.
    ZTPoint nowhere = point;
    nowhere.set_Index(5);  // a point without a measurement
    EXPECT_FALSE(scan.ModifyPoint(nowhere, writing()));
    // The largest 64-bit index: a range check that added 1 to it would wrap round to 0 and let it
    // through.
    nowhere.set_Index(~std::uint64_t(0));
    EXPECT_FALSE(scan.ModifyPoint(nowhere, writing()));

    // A scan opened read-only is never changed.
    ZTScan readOnly = open(mSweep, ZTFileAccess::ReadOnly);
    // The settings allow writing here, so the refusal comes from the way the file was opened.
    EXPECT_FALSE(readOnly.ModifyPoint(point, writing()));
}

TEST_F(ScanFiles, FullTransformsThatFlattenOrAreNotFiniteAreRefused) {
    ZTScan scan = open(mSweep);
    // Sevens in all components reveal a getter that leaves one of them untouched, since 7 occurs
    // in none of the expected values.
    const ZTTransform unchanged = placement({7, 7, 7}, {7, 7, 7}, {7, 7, 7});
    ZTTransform t = unchanged;
    ASSERT_TRUE(scan.GetFullTransform(t));
    // A freshly loaded sweep has no shift, no rotation and a scale of 1, without any rounding.
    expectSameTransform(t, placement({0, 0, 0}, {0, 0, 0}, {1, 1, 1}), 0.0);

    const ZTTransform good = placement({10, -4, 2.5}, {0.1, -0.2, 0.3}, {2, 2, 2});
    ASSERT_TRUE(scan.SetFullTransform(good));
    ASSERT_TRUE(scan.GetFullTransform(t));
    expectSameTransform(t, good, 1e-12);
    ZTTransform toGroup = unchanged;
    ASSERT_TRUE(scan.GetScanToGroupTransform(toGroup));
    expectSameTransform(toGroup, good, 1e-12);
    // Origin and scale follow the new transform: 10 comes from the translation and 2 from the
    // scale, where the loaded scan had 0 and 1.
    EXPECT_NEAR(scan.GetOrigin().x, 10.0, 1e-12);
    EXPECT_NEAR(scan.GetScale().y, 2.0, 1e-12);
    // Points come through the transform.
    const ZTPoint first = (*scan.GetPoints(reading()))[0];
    // The first place in the list is compared with sweepPoint(0), so the generator has to give
    // point 0 a measurement.
    const ZTVector3d moved = good.MultiplyBy(ZTVector3d(zttest::sweepPoint(0)));
    EXPECT_NEAR(first.get_Position().x, moved.x, 1e-12);
    EXPECT_NEAR(first.get_Position().z, moved.z, 1e-12);

    // Two rows have scales that are finite and nonzero one by one but not when multiplied: 1e-120
    // cubed is 1e-360, which a double rounds to 0, and 1e300 cubed exceeds the largest double and
    // becomes infinite. A check of single components would miss both.
    const struct {
        const char* name;
        ZTTransform transform;
    } refused[] = {
        {"default value (zero scale)", ZTTransform()},
        {"flat along y", placement({0, 0, 0}, {0, 0, 0}, {1, 0, 1})},
        {"underflowing scale", placement({0, 0, 0}, {0, 0, 0}, {1e-120, 1e-120, 1e-120})},
        {"not-a-number translation", placement({kNaN, 0, 0}, {0, 0, 0}, {1, 1, 1})},
        {"infinite translation", placement({0, -kInf, 0}, {0, 0, 0}, {1, 1, 1})},
        {"infinite rotation", placement({0, 0, 0}, {0, kInf, 0}, {1, 1, 1})},
        {"not-a-number scale", placement({0, 0, 0}, {0, 0, 0}, {1, kNaN, 1})},
        {"overflowing scale", placement({0, 0, 0}, {0, 0, 0}, {1e300, 1e300, 1e300})},
    };
    // A refusal must not store part of the new transform, so the last accepted one is read back
    // after each row.
    for (const auto& k : refused) {
        EXPECT_FALSE(scan.SetFullTransform(k.transform)) << k.name;
        ASSERT_TRUE(scan.GetFullTransform(t));
        expectSameTransform(t, good, 1e-12);
    }

    ZTScan readOnly = open(mSweep, ZTFileAccess::ReadOnly);
    // The writable scan accepted this same transform, so the file access is the reason for the
    // refusal.
    EXPECT_FALSE(readOnly.SetFullTransform(good));
}

TEST_F(ScanFiles, StructuredScansAndModelsOutliveTheirScan) {
    ZTScan sweep = open(mSweep);
    EXPECT_FALSE(sweep.GetStructuredScan());

    // Declared outside the block so that both are still there once the scan's wrapper has been
    // disposed and destroyed.
    Ref<ZTStructuredScan> structured;
    Ref<ZTSphericalModel> model;
    {
        ZTScan grid = open(mGrid, ZTFileAccess::ReadOnly);
        structured = grid.GetStructuredScan();
        ASSERT_TRUE(structured);
        const Ref<ZTStructuredScan> again = grid.GetStructuredScan();
        // Two calls give two wrapper objects, so comparing pointers does not tell whether they
        // show the same scan.
        EXPECT_NE(again.get(), structured.get());
        model = structured->GetSphericalModel();
        grid.Dispose();
    }
    ASSERT_TRUE(model);
    EXPECT_TRUE(structured->IsLoaded());
    ZTVector3d pos;
    ASSERT_TRUE(structured->GetPosition(ZTPixelIndex(3, 1), pos));
    EXPECT_EQ(pos.x, zttest::gridPoint(3, 1).x);
    // Opened read-only: the pixels cannot be changed through it either.
    EXPECT_FALSE(structured->SetSegmentId(ZTPixelIndex(3, 1), 9));
    // The model needs a hold of its own: it is queried below, after both the scan and the
    // structured scan have been disposed.
    structured->Dispose();
    // Closes the circle: the position read from pixel (3, 1) is turned back into a direction and
    // must land on that pixel again.
    const auto p = model->ImageFromCartesian(pos);
    EXPECT_EQ(p.x, 3u);
    EXPECT_EQ(p.y, 1u);
}

TEST(ZTScan, ScansOutliveTheProjectTheyCameFrom) {
    zttest::ScratchFolder folder;
    const std::filesystem::path file = zttest::ManagedProjectFiles::write(folder);
    ASSERT_FALSE(file.empty());
    // Starts as a failure, so the check below passes only if the loader writes ztOK.
    Foundation::ZTCode code = Foundation::ZTCode::ztFailed;
    auto project = Data::ZTProject::loadFromFile(Foundation::ZTString(file.u16string().c_str()),
                                                 Data::ZTFileAccess::ReadOnly,
                                                 Data::ZTProjectUserEdits::None, code);
    ASSERT_EQ(code, Foundation::ZTCode::ztOK);
    ZTScan sweep(project->getScanAt(0));
    ZTScan grid(project->getScanAt(1));
    // The project is let go before the first query, so anything the scans read on demand has to
    // work without it.
    project.release();

    EXPECT_EQ(sweep.GetName(), String(u"sweep"));
    EXPECT_EQ(sweep.GetPoints(reading())->get_Count(),
              int(sweep.GetNumberOfPoints()));
    const Ref<ZTStructuredScan> structured = grid.GetStructuredScan();
    ASSERT_TRUE(structured);
    grid.Dispose();
    float range = 0;
    ASSERT_TRUE(structured->GetRange(ZTPixelIndex(2, 2), range));
    // The constant is narrowed to float first, and the comparison allows a few units in the last
    // place.
    EXPECT_FLOAT_EQ(range, float(zttest::ManagedProjectFiles::kGridRange));
}

TEST_F(ScanFiles, LoadFileKeepsWhateverTheEngineReturns) {
    ZTScan scan = open(mSweep);
    // A failed load replaces the scan that was open instead of keeping it, so the next query
    // throws although the sweep had loaded.
    EXPECT_EQ(scan.LoadFile(pathText(mFolder / "missing.ply"), ZTFileAccess::ReadOnly),
              ZTCode::ztFileNotExist);
    EXPECT_THROW(scan.GetName(), Runtime::NullReferenceException);
    EXPECT_EQ(scan.LoadFile(pathText(mGrid), ZTFileAccess::ReadOnly), ZTCode::ztOK);
    EXPECT_TRUE(scan.IsStructured());
    // The path is good, so the access value alone causes the error. This failure, too, drops the
    // grid scan loaded just before.
    EXPECT_EQ(scan.LoadFile(pathText(mSweep), static_cast<ZTFileAccess>(7)),
              ZTCode::ztBadArgument);
    EXPECT_THROW(scan.IsStructured(), Runtime::NullReferenceException);
    EXPECT_EQ(scan.LoadFile(String(), ZTFileAccess::ReadOnly), ZTCode::ztInvalidFilePath);
    // Dispose does not retire the wrapper: a later LoadFile fills it again.
    scan.Dispose();
    EXPECT_EQ(scan.LoadFile(pathText(mSweep), ZTFileAccess::ReadOnly), ZTCode::ztOK);
    EXPECT_FALSE(scan.IsStructured());
}

TEST_F(ScanFiles, WithoutItsScanEveryOperationRaises) {
    // Four routes lead to the same state: never loaded, disposed, a failed load, and a holder
    // built around an empty shared pointer. Callers must get the same error from each.
    ZTScan empty;
    ZTScan disposed = open(mSweep);
    disposed.Dispose();
    ZTScan failed;
    failed.LoadFile(pathText(mFolder / "missing.ply"), ZTFileAccess::ReadOnly);
    // The braces matter: with parentheses this line would declare a function.
    ZTScan shared{Foundation::ZTSharedPtr<Data::ZTScan>()};
    const ZTPoint point;
    // Loops over addresses so that the label passed at the end can be chosen by comparing s with
    // each object.
    for (ZTScan* s : {&empty, &disposed, &failed, &shared}) {
        // A default transform has zero scale, which a loaded scan refuses by returning false.
        // SetFullTransform must raise here instead, so the scan has to be checked before the
        // argument.
        ZTTransform t;
        zttest::expectNullObject(
            {
                {"GetNumberOfPoints", [&] { s->GetNumberOfPoints(); }},
                {"GetName", [&] { s->GetName(); }},
                {"GetFilePath", [&] { s->GetFilePath(); }},
                {"GetGroupName", [&] { s->GetGroupName(); }},
                {"GetScanProvider", [&] { s->GetScanProvider(); }},
                {"GetScanId", [&] { s->GetScanId(); }},
                {"GetGroupId", [&] { s->GetGroupId(); }},
                {"GetScale", [&] { s->GetScale(); }},
                {"GetOrigin", [&] { s->GetOrigin(); }},
                {"GetBoundingBox", [&] { s->GetBoundingBox(); }},
                {"GetIntensityMaxValue", [&] { s->GetIntensityMaxValue(); }},
                {"GetIntensityMinValue", [&] { s->GetIntensityMinValue(); }},
                {"IsStructured", [&] { s->IsStructured(); }},
                {"GetType", [&] { s->GetType(); }},
                {"HasNormals", [&] { s->HasNormals(); }},
                {"HasColors", [&] { s->HasColors(); }},
                {"HasIntensities", [&] { s->HasIntensities(); }},
                {"HasSegmentInfo", [&] { s->HasSegmentInfo(); }},
                {"HasTimeStamp", [&] { s->HasTimeStamp(); }},
                {"GetStructuredScanWidth", [&] { s->GetStructuredScanWidth(); }},
                {"GetStructuredScanHeight", [&] { s->GetStructuredScanHeight(); }},
                {"GetStructuredScanAzimuthStart", [&] { s->GetStructuredScanAzimuthStart(); }},
                {"GetStructuredScanAzimuthEnd", [&] { s->GetStructuredScanAzimuthEnd(); }},
                {"GetStructuredScanElevationStart",
                 [&] { s->GetStructuredScanElevationStart(); }},
                {"GetStructuredScanElevationEnd", [&] { s->GetStructuredScanElevationEnd(); }},
                {"GetScanToGroupTransform", [&] { s->GetScanToGroupTransform(t); }},
                {"GetFullTransform", [&] { s->GetFullTransform(t); }},
                {"SetFullTransform", [&] { s->SetFullTransform(t); }},
                {"GetStructuredScan", [&] { s->GetStructuredScan(); }},
                {"GetPoints", [&] { s->GetPoints(reading()); }},
                {"GetPointsByBatchIteration", [&] { s->GetPointsByBatchIteration(reading()); }},
                {"GetPointsByBatchIteration(size)",
                 [&] { s->GetPointsByBatchIteration(reading(), 5); }},
                {"ModifyPoint", [&] { s->ModifyPoint(point, writing()); }},
                // The missing scan is reported before the missing settings.
                {"GetNumberOfPointsEstimate (null settings)",
                 [&] { s->GetNumberOfPointsEstimate(nullptr); }},
            },
            u"OrVix Scan object is null.",
            s == &empty      ? "empty"
            : s == &disposed ? "disposed"
            : s == &failed   ? "failed load"
                             : "holder without scan");
    }
}

TEST_F(ScanFiles, MissingSettingsRaiseTheRuntimesError) {
    // The scan is loaded, so the settings are the only thing absent. Without a scan the error
    // about the scan comes first, as the test above requires.
    ZTScan scan = open(mSweep);
    const Ref<Settings> none;
    const ZTPoint point;
    EXPECT_THROW(scan.GetPoints(none), Runtime::NullReferenceException);
    EXPECT_THROW(scan.GetPointsByBatchIteration(none), Runtime::NullReferenceException);
    EXPECT_THROW(scan.GetPointsByBatchIteration(none, 3), Runtime::NullReferenceException);
    EXPECT_THROW(scan.ModifyPoint(point, none), Runtime::NullReferenceException);
    EXPECT_THROW(scan.GetNumberOfPointsEstimate(none), Runtime::NullReferenceException);
}

}  // namespace
