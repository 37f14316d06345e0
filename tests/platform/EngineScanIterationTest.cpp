/*
 * Checks that iterating a scan yields the right points, values and counts by comparing the
 * engine's answers with ones recomputed from the point index. The fixture writes a generated sweep
 * to a scratch folder and opens it read-write, so edits, deletions and transforms made in one test
 * do not reach the next. The sweep helpers act as the reference: sweepBad says which indices have
 * no measurement and sweepPoint gives the untransformed position. Edits go through an accessor,
 * become visible after commitChanges, and are read back through a fresh iterator. The filter tests
 * leave ZTScan's own factory methods aside and hand sources and filters straight to
 * ZTScanPointIterator, then compare the outcome with a plain loop over checkPoint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/ZTScan.h"
#include "platform/engine/ZTScanPointIterator.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTTestFilters.h"

namespace {

using namespace Velmora::Zentara;
using Data::IZTPointAccessor;
using Data::IZTPointBatchIterator;
using Data::IZTWritePointAccessor;
using Data::ZTPointIteratorSettings;
using Data::ZTScan;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTString;
using V3 = Foundation::ZTVector3T<double>;

// Tests address single points such as 4321 and 4999 directly and expect the index kPoints itself
// to be refused, so changing this number means revisiting those literals.
constexpr std::uint32_t kPoints = 5000;  // several blocks, the last one short

// The default density of -1.0 thins nothing: the density test shows that values outside the open
// range 0 to 1, and NaN, keep all points.
ZTPointIteratorSettings settings(bool readOnly = true, bool visibleOnly = false,
                                 double density = -1.0) {
    ZTPointIteratorSettings s;
    s.setIsReadOnly(readOnly);
    s.setIsVisiblePointsOnly(visibleOnly);
    s.setDensity(density);
    return s;
}

// Indices come out in ascending order, so comparing a collected vector with this one checks the
// order of iteration as well as missing and repeated points.
std::vector<std::uint64_t> goodIndices(std::uint32_t n) {
    std::vector<std::uint64_t> indices;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!zttest::sweepBad(i)) indices.push_back(i);
    }
    return indices;
}

// GoogleTest builds a new fixture object for each test, so each one starts from a newly written
// sweep with no edits and no transform set by another test.
class EngineScanIteration : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use scan
        // without checking it again.
        ASSERT_TRUE(zttest::writeSweep(folder / "sweep.ply", kPoints, Data::kAllColumns));
        scan = open(Data::ZTFileAccess::ReadWrite);
        ASSERT_TRUE(scan.get());
    }

    ZTSharedPtr<ZTScan> open(Data::ZTFileAccess access) {
        // Starts as a failure so that the check below passes only when loadFile really reports
        // success.
        ZTCode code = ZTCode::ztFailed;
        // Kept in a named variable because ZTString is built from its c_str() pointer, which must
        // not outlive the string.
        const auto path = (folder / "sweep.ply").u16string();
        auto result = ZTScan::loadFile(ZTString(path.c_str()), access, code);
        EXPECT_EQ(code, ZTCode::ztOK);
        return result;
    }

    // Declared before scan, hence destroyed after it: the scan is released while its folder still
    // exists.
    zttest::ScratchFolder folder;
    ZTSharedPtr<ZTScan> scan;
};

// Walks the scan by single points, by batches of several sizes, and by single points on a batch
// iterator. Each walk must give the same ascending list of indices.
TEST_F(EngineScanIteration, PointAndBatchIterationYieldEveryPointOnce) {
    const std::vector<std::uint64_t> expected = goodIndices(kPoints);
    {
        auto it = scan->createPointIterator(settings());
        ASSERT_TRUE(it.get());
        std::vector<std::uint64_t> seen;
        while (it->moveToNextPoint()) {
            seen.push_back(it->getPointIndex());
            // Positions are compared exactly, without a tolerance, because no transform has been
            // set and both sides should hold the same doubles.
            const V3& p = it->getPointAccessor().getPosition();
            const V3 q = zttest::sweepPoint(std::uint32_t(seen.back()));
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << seen.back();
        }
        EXPECT_EQ(seen, expected);
        // Once moveToNextPoint has returned false there is no current point, and the index says so
        // with kNoPoint instead of repeating the last one.
        EXPECT_EQ(it->getPointIndex(), Data::IZTPointIterator::kNoPoint);
    }
    const std::uint32_t n = std::uint32_t(expected.size());
    // Size 0 asks for the default batch size. The sizes n and n + 1 take the whole scan in one
    // batch, filled exactly and with one place to spare.
    for (std::uint32_t size : {0u, 1u, 7u, n, n + 1, 1024u}) {
        SCOPED_TRACE(size);
        auto it = scan->createPointBatchIterator(settings());
        ASSERT_TRUE(it.get());
        std::vector<std::uint64_t> seen;
        std::uint32_t batches = 0;
        while (it->moveToNextBatch(size)) {
            ++batches;
            const auto& batch = it->getBatch();
            // An exhausted iterator must return false rather than hand out an empty batch.
            ASSERT_GT(batch.getSize(), 0u);
            ASSERT_LE(batch.getSize(), size == 0 ? IZTPointBatchIterator::kDefaultBatchSize : size);
            for (IZTPointAccessor* accessor : batch) {
                accessor->getPosition();
                // Reading an element makes it the iterator's current point.
                seen.push_back(it->getPointIndex());
                const V3 q = zttest::sweepPoint(std::uint32_t(seen.back()));
                ASSERT_EQ(accessor->getPosition().x, q.x);
            }
        }
        EXPECT_EQ(seen, expected);
        const std::uint32_t largest = size == 0 ? IZTPointBatchIterator::kDefaultBatchSize : size;
        // Rounding the division up demands as few batches as the size allows. With 10 points and a
        // size of 7 it gives (10 + 6) / 7 = 2, and for n + 1 it gives 2n / (n + 1) = 1. Batches
        // cut short before the end of the scan would raise the count.
        EXPECT_EQ(batches, (n + largest - 1) / largest);
    }
    // A batch iterator read point by point.
    auto it = scan->createPointBatchIterator(settings());
    std::vector<std::uint64_t> seen;
    while (it->moveToNextPoint()) seen.push_back(it->getPointIndex());
    EXPECT_EQ(seen, expected);
}

// Single steps and batches share one position in the scan, so mixing them must neither skip nor
// repeat a point.
TEST_F(EngineScanIteration, BatchesAndSinglePointsContinueOneAnother) {
    auto it = scan->createPointBatchIterator(settings());
    std::vector<std::uint64_t> seen;
    // Three rounds take 1 + 5 + 5 = 11 points, so the 666 full cycles in 2000 rounds could take
    // 7326. That exceeds kPoints, and the loop therefore ends through a break once the points run
    // out.
    for (int round = 0; round < 2000; ++round) {
        if (round % 3 == 0) {
            if (!it->moveToNextPoint()) break;
            seen.push_back(it->getPointIndex());
        } else {
            if (!it->moveToNextBatch(5)) break;
            for (IZTPointAccessor* a : it->getBatch()) {
                // The result is not needed. The read makes this element the current point, which
                // the getPointIndex call below depends on, and it shows that other reads than
                // getPosition do so too.
                a->isDeleted();
                seen.push_back(it->getPointIndex());
            }
        }
    }
    EXPECT_EQ(seen, goodIndices(kPoints));
}

// When memory for a larger batch cannot be had, the iterator must go on with the room it already
// has instead of ending early or dropping points.
TEST_F(EngineScanIteration, BatchesThatCannotGrowStillYieldEveryPoint) {
    auto it = scan->createPointBatchIterator(settings());
    // Has to come before the allocation failures start, since it gives the iterator room for 7
    // elements. The later requests for 1000 are then answered with at most 7 each.
    ASSERT_TRUE(it->moveToNextBatch(7));
    std::vector<std::uint64_t> seen;
    for (Data::IZTPointAccessor* a : it->getBatch()) {
        a->getPosition();
        seen.push_back(it->getPointIndex());
    }
    kvtest::FailAllocations failing(0);
    while (it->moveToNextBatch(1000)) {
        EXPECT_LE(it->getBatch().getSize(), 7u);
        for (Data::IZTPointAccessor* a : it->getBatch()) {
            a->getPosition();
            seen.push_back(it->getPointIndex());
        }
    }
    EXPECT_EQ(seen, goodIndices(kPoints));
}

// Edits one element in the middle of a batch, commits, and rereads the whole scan to see that its
// neighbours kept their generated values.
TEST_F(EngineScanIteration, AnEditInABatchChangesThatPointOnly) {
    auto it = scan->createPointBatchIterator(settings(false));
    ASSERT_TRUE(it->moveToNextBatch(7));
    // The second batch is used so that a position in the batch differs from an index in the scan.
    // Element 3 is the eleventh measured point, so an edit written to scan index 3 would show up
    // as a wrong point below.
    ASSERT_TRUE(it->moveToNextBatch(7));
    const auto& batch = it->getBatch();
    ASSERT_EQ(batch.getSize(), 7u);
    // Read the whole batch first, as a reader building points would.
    std::vector<std::uint64_t> indices;
    for (IZTPointAccessor* a : batch) {
        a->getPosition();
        indices.push_back(it->getPointIndex());
    }
    // The loop above ended on element 6, which is now the iterator's current point. Setters called
    // on element 3 must still reach element 3, and k records which scan point that is.
    const std::uint64_t k = indices[3];
    // Write access is reached by casting the ordinary accessor. The cast gives null when the scan
    // or the iteration is read-only, as ReadOnlyIterationsGiveNoWriteAccessor shows.
    auto* write = dynamic_cast<IZTWritePointAccessor*>(batch[3]);
    ASSERT_NE(write, nullptr);
    EXPECT_TRUE(write->setColor({1, 2, 3, 4}));
    EXPECT_TRUE(write->setClassification(42));
    EXPECT_TRUE(write->setNormal({1.0, 0.0, 0.0}));
    EXPECT_TRUE(write->setNormalizedIntensity(9));
    // The refused NaN normal must also leave the pending one alone: after the commit the normal is
    // still expected to have x = 1.0.
    EXPECT_FALSE(write->setNormal({NAN, 0.0, 0.0}));
    // Not visible before the commit.
    EXPECT_EQ(batch[3]->getClassification(), std::uint8_t(k % 7));
    EXPECT_EQ(it->commitChanges(), ZTCode::ztOK);

    auto again = scan->createPointIterator(settings());
    std::uint32_t changed = 0;
    while (again->moveToNextPoint()) {
        const IZTPointAccessor& a = again->getPointAccessor();
        const std::uint64_t i = again->getPointIndex();
        const auto c = a.getColor();
        if (i == k) {
            EXPECT_TRUE(c.x == 1 && c.y == 2 && c.z == 3 && c.w == 4);
            EXPECT_EQ(a.getClassification(), 42);
            EXPECT_EQ(a.getNormal().x, 1.0);
            EXPECT_EQ(a.getNormalizedIntensity(), 9);
            ++changed;
        } else {
            // The sweep derives its attributes from the index. Red is the low byte, so point 300
            // has 300 - 256 = 44, and its classification is 300 % 7 = 6.
            ASSERT_EQ(c.x, std::uint8_t(i)) << i;
            ASSERT_EQ(a.getClassification(), std::uint8_t(i % 7)) << i;
            // The expected value is 0.8 rounded to float and widened again, about 0.80000001.
            // Comparing with the double 0.8 would fail, because the two differ.
            ASSERT_EQ(a.getNormal().z, double(0.8f)) << i;
        }
    }
    // Without this count the test would also pass if point k were never yielded.
    EXPECT_EQ(changed, 1u);
}

// Either side alone is enough to deny writing. The first pass asks for a read-only iteration on a
// read-write scan, the second for a writable iteration on a read-only scan.
TEST_F(EngineScanIteration, ReadOnlyIterationsGiveNoWriteAccessor) {
    for (const bool readOnlyScan : {false, true}) {
        auto target = readOnlyScan ? open(Data::ZTFileAccess::ReadOnly) : scan;
        auto it = target->createPointBatchIterator(settings(!readOnlyScan ? true : false));
        ASSERT_TRUE(it->moveToNextBatch(3));
        EXPECT_EQ(dynamic_cast<IZTWritePointAccessor*>(it->getBatch()[0]), nullptr);
        EXPECT_TRUE(it->getBatch()[0]->isReadOnly());
        // The accessor for single points is checked as well as the batch elements, since a
        // writable one could be handed out on either path.
        ASSERT_TRUE(it->moveToNextPoint());
        EXPECT_EQ(dynamic_cast<IZTWritePointAccessor*>(&it->getPointAccessor()), nullptr);
        EXPECT_EQ(it->commitChanges(), ZTCode::ztReadOnly);
    }
    // A read-only scan refuses its transform as well.
    auto readOnly = open(Data::ZTFileAccess::ReadOnly);
    // The same default transform is accepted by a read-write scan in the filter test below, so the
    // refusal here comes from the access mode and not from the matrix.
    EXPECT_FALSE(readOnly->setFullTransform(Foundation::ZTTransform()));
}

// Jumping to an index makes it the current point, and iteration continues from there: after 4321
// comes 4322.
TEST_F(EngineScanIteration, MoveToPointFindsWhatTheIterationYields) {
    auto it = scan->createPointBatchIterator(settings());
    EXPECT_TRUE(it->moveToPoint(4321));
    EXPECT_EQ(it->getPointIndex(), 4321u);
    EXPECT_EQ(it->getPointAccessor().getPosition().y, zttest::sweepPoint(4321).y);
    ASSERT_TRUE(it->moveToNextPoint());
    EXPECT_EQ(it->getPointIndex(), 4322u);
    EXPECT_FALSE(it->moveToPoint(5)) << "a point without a measurement";
    EXPECT_FALSE(it->moveToPoint(kPoints));
    // The largest 64-bit value is tried because a range check that adds one to the index would
    // wrap to 0 and let it through.
    EXPECT_FALSE(it->moveToPoint(~std::uint64_t(0)));
    EXPECT_EQ(it->getPointIndex(), 4322u) << "a refused move leaves the iterator where it was";
}

// Thinning has to be repeatable, close to the requested share, evenly spread, and in agreement
// with the estimate.
TEST_F(EngineScanIteration, DensityThinsEvenlyAndTheSameEachTime) {
    for (const double density : {0.5, 0.125, 0.01}) {
        SCOPED_TRACE(density);
        std::vector<std::uint64_t> first, second;
        for (auto* out : {&first, &second}) {
            auto it = scan->createPointIterator(settings(true, false, density));
            while (it->moveToNextPoint()) out->push_back(it->getPointIndex());
        }
        EXPECT_EQ(first, second);
        // The tolerance shrinks with the density: 0.02 * 5000 * 0.5 + 2 = 52 points at one half,
        // and 3 points at 0.01.
        EXPECT_NEAR(double(first.size()), density * double(goodIndices(kPoints).size()),
                    0.02 * kPoints * density + 2);
        // Despite its name the estimate is held to the exact number of points the iteration
        // yielded.
        EXPECT_EQ(scan->getNumberOfPointsEstimate(settings(true, false, density)), first.size());
        // Evenly: no gap wider than 1 / density, or twice that across a bad point.
        for (std::size_t k = 1; k < first.size(); ++k) {
            // The bound is 6 at density 0.5, 18 at 0.125 and 202 at 0.01. Taking a solid run from
            // the start of the scan could meet the count above but would not be told apart from
            // thinning by it, which is why individual gaps are looked at.
            ASSERT_LE(first[k] - first[k - 1], std::uint64_t(2.0 / density) + 2);
        }
    }
    // Density values that name no proper fraction mean no thinning, NaN included, rather than an
    // empty iteration.
    for (const double all : {-1.0, 0.0, 1.0, 7.0, double(NAN)}) {
        EXPECT_EQ(scan->getNumberOfPointsEstimate(settings(true, false, all)),
                  goodIndices(kPoints).size());
    }
}

// Deleting only marks a point. It disappears from iterations and counts restricted to visible
// points, while others still find it and report it as deleted.
TEST_F(EngineScanIteration, VisiblePointsOnlySkipsDeletedPoints) {
    auto it = scan->createPointBatchIterator(settings(false));
    ASSERT_TRUE(it->moveToPoint(100));
    // The cast to a reference throws std::bad_cast if the accessor is not writable, so no null
    // check is needed.
    ASSERT_TRUE(dynamic_cast<IZTWritePointAccessor&>(it->getPointAccessor()).setDeleted(true));
    // The counts below come from the scan, which shows an edit only after the commit.
    ASSERT_EQ(it->commitChanges(), ZTCode::ztOK);
    const std::uint64_t all = goodIndices(kPoints).size();
    EXPECT_EQ(scan->getNumberOfPointsEstimate(settings(true, false)), all);
    EXPECT_EQ(scan->getNumberOfPointsEstimate(settings(true, true)), all - 1);
    auto visible = scan->createPointIterator(settings(true, true));
    EXPECT_FALSE(visible->moveToPoint(100));
    auto every = scan->createPointIterator(settings(true, false));
    ASSERT_TRUE(every->moveToPoint(100));
    EXPECT_TRUE(every->getPointAccessor().isDeleted());
}

// A transform must be finite and must not collapse space. A refused one leaves the previous
// transform in force, which the checks on positions, normals and bounding box then confirm.
TEST_F(EngineScanIteration, FullTransformsThatFlattenOrAreNotFiniteAreRefused) {
    using Foundation::ZTRotationMatrix;
    using Foundation::ZTTransform;
    // A quarter turn about z, a scale of 2 and a shift of 10 along x: the point (1, 0, 0) lands on
    // (10, 2, 0) and (0, 1, 0) on (8, 0, 0). The expectations at the end of the test are this rule
    // written out.
    const ZTTransform turn(ZTRotationMatrix({0.0, 0.0, 3.141592653589793 / 2}, {2.0, 2.0, 2.0}),
                           {10.0, 0.0, 0.0});
    // Set before the refused ones so that there is a recognisable transform to keep, with 10 as
    // its x translation.
    ASSERT_TRUE(scan->setFullTransform(turn));
    ZTRotationMatrix flat;
    flat(2, 2) = 0.0;
    ZTRotationMatrix dependent;
    // The x and y columns both become (1, 0, 0). Neither axis has zero length, so checking lengths
    // alone would accept this matrix although its determinant is 0.
    dependent(0, 1) = 1.0;
    dependent(1, 1) = 0.0;  // the y axis goes where x goes
    ZTRotationMatrix infinite;
    infinite(1, 1) = INFINITY;
    const ZTTransform refused[] = {
        ZTTransform(flat, {}),
        ZTTransform(dependent, {}),
        ZTTransform(infinite, {}),
        ZTTransform(ZTRotationMatrix(), {NAN, 0.0, 0.0}),
        ZTTransform(ZTRotationMatrix({0, 0, 0}, {0, 0, 0}), {}),
    };
    for (const ZTTransform& t : refused) EXPECT_FALSE(scan->setFullTransform(t));
    ZTTransform kept;
    ASSERT_TRUE(scan->getFullTransform(kept));
    EXPECT_EQ(kept.getTranslation().x, 10.0) << "a refused transform changes nothing";

    // Positions and normals follow the transform; the box holds every point.
    auto it = scan->createPointIterator(settings());
    const auto box = scan->getBoundingBox();
    while (it->moveToNextPoint()) {
        const V3 p = it->getPointAccessor().getPosition();
        const V3 q = zttest::sweepPoint(std::uint32_t(it->getPointIndex()));
        ASSERT_NEAR(p.x, 10.0 - 2.0 * q.y, 1e-9);
        ASSERT_NEAR(p.y, 2.0 * q.x, 1e-9);
        ASSERT_TRUE(p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y);
        const V3 n = it->getPointAccessor().getNormal();
        // The turn takes a normal of (0, 0.6, 0.8) to (-0.6, 0, 0.8). The scale of 2 must not
        // appear in it, as normals keep unit length.
        ASSERT_NEAR(n.x, -0.6, 1e-6);
        ASSERT_NEAR(n.y, 0.0, 1e-6);
        ASSERT_NEAR(n.z, 0.8, 1e-6);
    }
    EXPECT_EQ(scan->getOrigin().x, 10.0);
    EXPECT_NEAR(scan->getScale().x, 2.0, 1e-12);
}

// Every value of batch element k against what its accessor, read first,
// and then getPointIndex report; exact, as both read the same columns.
void expectValuesOfAccessors(IZTPointBatchIterator& it, const Data::ZTPointBatchValues& v) {
    using Values = Data::ZTPointBatchValues;
    // The ASSERT macros return from this function only, so after a failure here the calling test
    // carries on with its next step.
    const auto& batch = it.getBatch();
    ASSERT_EQ(v.size, batch.getSize());
    for (std::uint32_t k = 0; k < v.size; ++k) {
        const IZTPointAccessor& a = *batch[k];
        const V3& p = a.getPosition();
        // Valid because the position was read just before, which made element k the current point.
        // Asked any earlier, the iterator would still report another point.
        ASSERT_EQ(v.index[k], it.getPointIndex()) << k;
        SCOPED_TRACE(v.index[k]);
        ASSERT_TRUE(v.x[k] == p.x && v.y[k] == p.y && v.z[k] == p.z);
        const V3 n = a.getNormal();
        ASSERT_TRUE(v.nx[k] == n.x && v.ny[k] == n.y && v.nz[k] == n.z);
        const auto c = a.getColor();
        ASSERT_TRUE(v.color[k][0] == c.x && v.color[k][1] == c.y && v.color[k][2] == c.z &&
                    v.color[k][3] == c.w);
        ASSERT_EQ(v.intensity[k], a.getIntensity());
        ASSERT_EQ(v.normalizedIntensity[k], a.getNormalizedIntensity());
        ASSERT_EQ(v.classification[k], a.getClassification());
        ASSERT_EQ(v.region[k], a.getRegion());
        // The masked bit is turned into a bool first, because a set flag may be any power of two
        // while the accessor returns true or false.
        ASSERT_EQ(bool(v.flags[k] & Values::kHasClassification), a.hasClassification());
        ASSERT_EQ(bool(v.flags[k] & Values::kHasIntensity), a.hasIntensity());
        ASSERT_EQ(bool(v.flags[k] & Values::kDeleted), a.isDeleted());
        ASSERT_EQ(bool(v.flags[k] & Values::kReadOnly), a.isReadOnly());
    }
}

// readBatchValues fills whole columns at once and must agree with the accessors for edited points,
// under a transform, for writable and read-only iterations, and after the scan has been
// renumbered.
TEST_F(EngineScanIteration, BatchValuesAreWhatTheAccessorsReport) {
    // Edits of every kind on a few points, and a turn that moves the normals.
    auto edit = scan->createPointBatchIterator(settings(false));
    // The conditions below give these points different mixtures of edits: 301 keeps its colour, 6
    // keeps its normal, only the even ones get a new intensity, and all but 300 are deleted. The
    // classifications become 0, 6, 100, 101 and 199.
    for (const std::uint64_t i : {0u, 6u, 300u, 301u, 4999u}) {
        ASSERT_TRUE(edit->moveToPoint(i));
        auto& w = dynamic_cast<IZTWritePointAccessor&>(edit->getPointAccessor());
        if (i != 301) {
            ASSERT_TRUE(w.setColor({9, 8, 7, 6}));
        }
        if (i != 6) {
            ASSERT_TRUE(w.setNormal({0.0, 0.0, -2.0}));
        }
        ASSERT_TRUE(w.setClassification(std::uint8_t(i % 200)));
        if (i % 2 == 0) {
            ASSERT_TRUE(w.setNormalizedIntensity(77));
        }
        ASSERT_TRUE(w.setDeleted(i != 300));
    }
    ASSERT_EQ(edit->commitChanges(), ZTCode::ztOK);
    // The three scales differ, so normals cannot simply be carried along like positions. A
    // shortcut that holds for equal scales would show here.
    const Foundation::ZTTransform turn(
        Foundation::ZTRotationMatrix({0.3, -0.2, 1.1}, {1.5, 0.5, 2.0}), {2, -7, 1});
    for (const bool turned : {false, true}) {
        if (turned) {
            ASSERT_TRUE(scan->setFullTransform(turn));
        }
        for (const bool readOnly : {true, false}) {
            for (const std::uint32_t size : {1u, 7u, 1000u}) {
                SCOPED_TRACE(testing::Message() << turned << readOnly << size);
                auto it = scan->createPointBatchIterator(settings(readOnly));
                std::uint32_t seen = 0;
                while (it->moveToNextBatch(size)) {
                    const auto* v = it->readBatchValues(Data::ZTPointBatchValues::kAllFields);
                    ASSERT_NE(v, nullptr);
                    seen += v->size;
                    expectValuesOfAccessors(*it, *v);
                }
                // The four deleted points are still counted, because these settings do not
                // restrict the iteration to visible points.
                EXPECT_EQ(seen, goodIndices(kPoints).size());
                // After the last batch the returned pointer is still valid to read and describes
                // zero elements, so a caller can loop over size without a special case.
                EXPECT_EQ(it->readBatchValues(Data::ZTPointBatchValues::kAllFields)->size, 0u)
                    << "no batch, no values";
            }
        }
    }
    // A scan renumbered under a batch holds none of its points any more.
    auto it = scan->createPointBatchIterator(settings());
    ASSERT_TRUE(it->moveToNextBatch(50));
    std::vector<std::uint8_t> drop(kPoints, 0);
    // One byte per point, with 1 marking a point to drop. Removing point 2 is enough to shift the
    // numbers of those after it, including most of the batch.
    drop[2] = 1;
    scan->data()->compact(drop.data(), Data::ZTUserEdits());
    const auto* v = it->readBatchValues(Data::ZTPointBatchValues::kAllFields);
    ASSERT_NE(v, nullptr);
    expectValuesOfAccessors(*it, *v);
    // Red otherwise follows the point's index, and element 10 lies at index 10 or later. A zero
    // therefore tells a blank value from one left over from before the renumbering.
    EXPECT_EQ(v->color[10][0], 0);
}

// countRemainingPoints must fall by exactly what each step hands out, under visibility, density
// and a filter, alone and together.
TEST_F(EngineScanIteration, RemainingCountsAreWhatIsStillYielded) {
    auto edit = scan->createPointBatchIterator(settings(false));
    // With one point deleted, the settings for visible points have something to leave out, so a
    // count that ignored visibility would end one too high.
    ASSERT_TRUE(edit->moveToPoint(1000));
    ASSERT_TRUE(dynamic_cast<IZTWritePointAccessor&>(edit->getPointAccessor()).setDeleted(true));
    ASSERT_EQ(edit->commitChanges(), ZTCode::ztOK);
    const auto box = zttest::makeFilter<zttest::AxisBoxFilter>(V3(3, 5, -2), V3(20, 30, 2));
    Foundation::ZTBuffer<Data::ZTIterationSource> sources;
    Data::ZTIterationSource source;
    source.data = scan->data();
    ASSERT_TRUE(sources.append(source));
    Foundation::ZTBuffer<Data::ZTFilterUse> filters;
    Data::ZTFilterUse use;
    use.filter = box;
    ASSERT_TRUE(filters.append(use));
    for (const auto& s : {settings(), settings(true, true), settings(true, true, 0.3)}) {
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << s.isVisiblePointsOnly() << s.getDensity() << filtered);
            // Built directly rather than through the scan so that a filter can be supplied along
            // with the settings.
            ZTSharedPtr<IZTPointBatchIterator> it(Data::ZTScanPointIterator::create(
                sources, s, filtered ? filters : Foundation::ZTBuffer<Data::ZTFilterUse>(), false));
            ASSERT_TRUE(it.get());
            // The braces make this a vector holding one number. Parentheses would create that many
            // zeros instead.
            std::vector<std::uint64_t> counts{it->countRemainingPoints()};
            std::uint64_t total = 0;
            std::vector<std::uint64_t> sizes;
            for (int round = 0;; ++round) {
                // Even rounds take a batch of up to 37 and odd rounds a single point, so the count
                // is checked after both kinds of step.
                const bool more = round % 2 ? it->moveToNextPoint() : it->moveToNextBatch(37);
                if (!more) break;
                sizes.push_back(round % 2 ? 1 : it->getBatch().getSize());
                total += sizes.back();
                // There is always one more count than there are sizes, since the first was taken
                // before any step. Starting from 100, a batch of 37 and a single point would give
                // 100, 63, 62.
                counts.push_back(it->countRemainingPoints());
            }
            // Guards against a filter that keeps nothing, for which the remaining checks would
            // hold without showing anything.
            ASSERT_GT(total, 0u);
            for (std::size_t k = 0; k < sizes.size(); ++k) {
                EXPECT_EQ(counts[k], counts[k + 1] + sizes[k]) << k;
            }
            EXPECT_EQ(counts.front(), total);
            EXPECT_EQ(counts.back(), 0u);
        }
    }
}

// Compares the scale with a plain computation using std::lround, which rounds halves away from
// zero, at the places where a faster conversion would most easily be off by one.
TEST(EngineIntensityScale, RoundsHalvesAwayFromZeroAsTheLibraryDoes) {
    // The whole range of a scan, and points placed on and next to the halves.
    const Data::ZTIntensityScale scale{-3.0, 1020.0};
    std::vector<float> values = {-1e30f, -3.0f, 0.0f, 1017.0f, 1e30f, INFINITY, NAN};
    for (int k = 0; k <= 255; ++k) {
        // A range of 1020 over 255 steps makes a step 4 wide. For k = 0 the half lies at -1, where
        // (-1 + 3) / 1020 * 255 = 0.5 rounds up to 1, while the float just below it gives 0.
        const float half = float(-3.0 + (k + 0.5) * 4.0);
        values.insert(values.end(), {half, std::nextafter(half, -INFINITY),
                                     std::nextafter(half, INFINITY), float(-3.0 + k * 4.0)});
    }
    for (const float v : values) {
        const double t = (double(v) - scale.low) / scale.range;
        // Finiteness is tested first, so positive infinity maps to 0 like NaN and not to 255. A
        // large finite value such as 1e30 does reach 255.
        const long expected = !std::isfinite(v) || !(t > 0.0) ? 0
                              : t >= 1.0                      ? 255
                                                              : std::lround(t * 255.0);
        ASSERT_EQ(long(scale.of(v)), expected) << v;
    }
    // Dividing by the range of 0 would give infinity for the value 7, yet the scale answers 0.
    EXPECT_EQ((Data::ZTIntensityScale{5.0, 0.0}.of(7.0f)), 0) << "an empty range";
}

// ---------------------------------------------------------------------------
// Filters, applied through the engine's iterator directly.

struct Use {
    ZTSharedPtr<Data::ZTSpatialFilter> filter;
    // When true the filter cuts its region out, and points it calls Outside are kept. When false
    // the points in its region are kept.
    bool clipsInside;
};

// Returns the indices that survive all filters, in the order the iterator yields them. The data
// alone is passed in, so the scan's transform has to come with it.
std::vector<std::uint64_t> iterate(const ZTSharedPtr<Data::ZTScanData>& data,
                                   const std::vector<Use>& uses) {
    Foundation::ZTBuffer<Data::ZTIterationSource> sources;
    Data::ZTIterationSource source;
    source.data = data;
    sources.append(source);
    Foundation::ZTBuffer<Data::ZTFilterUse> filters;
    for (const Use& u : uses) {
        Data::ZTFilterUse use;
        use.filter = u.filter;
        use.clipsInside = u.clipsInside;
        filters.append(use);
    }
    ZTSharedPtr<Data::IZTPointIterator> it(
        Data::ZTScanPointIterator::create(sources, settings(), filters, false));
    std::vector<std::uint64_t> seen;
    while (it->moveToNextPoint()) seen.push_back(it->getPointIndex());
    return seen;
}

// The reference answer: each measured point is moved by t and shown to the filters one at a time,
// without blocks. The caller must pass the transform that is set on the scan, because filters
// judge transformed positions.
std::vector<std::uint64_t> bruteForce(const Foundation::ZTTransform& t,
                                      const std::vector<Use>& uses) {
    using R = Data::ZTSpatialFilter::FilterResult;
    std::vector<std::uint64_t> kept;
    for (std::uint64_t i : goodIndices(kPoints)) {
        const V3 p = t * zttest::sweepPoint(std::uint32_t(i));
        bool keep = true;
        for (const Use& u : uses) {
            const R r = u.filter->checkPoint(p);
            // Filters combine by logical and. A point in the box but outside the half space passes
            // the pair box and clipped half space; in both regions, it fails the second test.
            keep = keep && (u.clipsInside ? r == R::Outside : r != R::Outside);
        }
        if (keep) kept.push_back(i);
    }
    return kept;
}

TEST_F(EngineScanIteration, FilteredIterationKeepsWhatCheckPointKeeps) {
    using zttest::AxisBoxFilter;
    using zttest::HalfSpaceFilter;
    using zttest::makeFilter;
    // These are factories, not shared filters: each use gets an object of its own, so no
    // combination can influence another through a filter they have in common.
    const auto box = [] { return makeFilter<AxisBoxFilter>(V3(3, 5, -2), V3(20, 30, 2)); };
    const auto half = [] { return makeFilter<HalfSpaceFilter>(V3(0.3, 1, 0.1), 17.0); };
    // Turned about all three axes, so its sides are parallel to none of them and testing a block
    // against it is harder than for the plain box.
    const auto tilted = [] {
        auto f = makeFilter<AxisBoxFilter>(V3(-4, -4, -4), V3(4, 4, 4));
        f->transformBy(Foundation::ZTTransform(
            Foundation::ZTRotationMatrix({0.2, 0.1, 0.7}, {1.0, 1.0, 1.0}), {15, 40, 0}));
        return f;
    };
    // Wraps a filter so that its answers for boxes settle nothing, which takes away the shortcut
    // for whole blocks but leaves the point answers as they are.
    const auto undecided = [](ZTSharedPtr<Data::ZTSpatialFilter> f) {
        return makeFilter<zttest::UndecidedBoxes>(f);
    };
    const Foundation::ZTTransform transforms[] = {
        Foundation::ZTTransform(),
        Foundation::ZTTransform(Foundation::ZTRotationMatrix({0.3, -0.2, 1.1}, {1.5, 1.5, 1.5}),
                                {2, -7, 1}),
    };
    for (const auto& t : transforms) {
        ASSERT_TRUE(scan->setFullTransform(t));
        const std::vector<std::vector<Use>> combos = {
            {{box(), false}},
            {{half(), false}},
            {{tilted(), false}},
            {{box(), true}},
            {{box(), false}, {half(), true}},
            {{half(), false}, {tilted(), true}, {box(), false}},
        };
        for (std::size_t k = 0; k < combos.size(); ++k) {
            SCOPED_TRACE(k);
            const auto expected = bruteForce(t, combos[k]);
            EXPECT_EQ(iterate(scan->data(), combos[k]), expected);
            // The same filters with every block tested point by point.
            std::vector<Use> slow;
            for (const Use& u : combos[k]) slow.push_back({undecided(u.filter), u.clipsInside});
            // Both routes are held to the same reference, so a difference in just this one points
            // at the handling of undecided blocks, and a difference in just the other at the
            // shortcut.
            EXPECT_EQ(iterate(scan->data(), slow), expected);
        }
    }
}

// Measures the work and not only the result: a block that checkBox settles must be taken or
// skipped without asking about its points.
TEST_F(EngineScanIteration, BlocksWhollyInOrOutAreNotTestedPointByPoint) {
    // Rows 0 to 20 of the sweep: the blocks before row 20 lie wholly inside,
    // those after it wholly outside.
    auto filter = zttest::makeFilter<zttest::AxisBoxFilter>(V3(-1, -1, -2), V3(40, 10.2, 2));
    const auto kept = iterate(scan->data(), {{filter, false}});
    // Read before bruteForce runs, because that calls checkPoint on this same filter and would add
    // thousands to the counter.
    const long tested = static_cast<const zttest::FrameFilter&>(*filter).checkedPoints.load();
    EXPECT_GT(tested, 0);
    EXPECT_LE(tested, long(Data::ZTScanColumns::kBlockSize))
        << "only the block across the edge is tested";
    EXPECT_EQ(kept, bruteForce(Foundation::ZTTransform(), {{filter, false}}));
}

}  // namespace
