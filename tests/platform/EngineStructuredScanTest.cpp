/*
 * Tests two layers of a scan engine: the spherical model, which maps grid pixels to directions and
 * back, and the structured scan, which stores a point for a grid pixel. The model tests build
 * their grids in place and check round trips, the seam, refusals and derived measures. The scan
 * tests start from a fixture that writes a small synthetic PLY file, with points placed by the
 * same model, and opens it. Pixel access needs a load first, and edits reach a second reader of
 * the file through save. The last test checks that a whole scan and its structured view work on
 * the same points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTScan.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/engine/ZTStructuredScan.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTPixelIndex;
using Data::ZTStructuredScan;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTSphericalModel;
using Foundation::ZTString;
using V3 = Foundation::ZTVector3T<double>;
using Pixel = ZTSphericalModel::PixelIndex;
using Polar = ZTSphericalModel::PolarIndex;

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Angles go in as plain radians, so callers can pass values beyond one turn, NaN or infinity to
// probe the model's range handling.
Polar polar(double azimuth, double elevation) {
    return Polar(ZTSphericalModel::rawAngle(azimuth), ZTSphericalModel::rawAngle(elevation));
}

// Both coordinates must carry the marker; a result with just one of them set doesn't count as a
// refusal.
bool outside(const Pixel& p) {
    return p.x == ZTSphericalModel::kOutside && p.y == ZTSphericalModel::kOutside;
}

// Parameters run begin, end, step, and end must equal begin plus count times step. Here the
// azimuth has 360 steps of one degree and the elevation 90 steps of two degrees, covering the
// whole sphere.
ZTSphericalModel fullTurn() {
    return ZTSphericalModel(360, 90, {-kPi, kPi, 2 * kPi / 360}, {-kPi / 2, kPi / 2, kPi / 90});
}

TEST(EngineSphericalModel, PixelsRoundTripThroughDirectionsAndPositions) {
    const ZTSphericalModel models[] = {
        fullTurn(),
        // A partial grid whose azimuth runs backwards.
        ZTSphericalModel(50, 30, {2.0, 2.0 - 50 * 0.01, -0.01}, {0.3, 0.3 + 30 * 0.005, 0.005}),
    };
    // The second model goes from azimuth 2.0 down to 1.5, so a mapping that assumes a positive
    // step would fail on it.
    for (const ZTSphericalModel& m : models) {
        ASSERT_TRUE(m.hasGrid());
        for (std::uint64_t y = 0; y < m.getRowCount(); ++y) {
            for (std::uint64_t x = 0; x < m.getColumnCount(); ++x) {
                const Pixel p(x, y);
                const Pixel viaPolar = m.imageFromPolar(m.polarFromImage(p));
                ASSERT_TRUE(viaPolar.x == x && viaPolar.y == y) << x << " " << y;
                const V3 direction = m.cartesianFromImage(p);
                ASSERT_NEAR(std::hypot(std::hypot(direction.x, direction.y), direction.z), 1.0,
                            1e-15);
                // At any range.
                const Pixel viaPosition = m.imageFromCartesian(
                    {37.5 * direction.x, 37.5 * direction.y, 37.5 * direction.z});
                // Scaling the direction by 37.5 must not change the pixel, because only the
                // direction of a position selects it.
                ASSERT_TRUE(viaPosition.x == x && viaPosition.y == y) << x << " " << y;
                ASSERT_TRUE(m.valid(m.polarFromImage(p)));
            }
        }
    }
}

TEST(EngineSphericalModel, TheSeamBelongsToTheLastColumn) {
    const ZTSphericalModel m = fullTurn();
    // Pi and -pi are the same direction but lie at opposite ends of the grid. The end value counts
    // as inside, so pi gives column 359, not 360, which would be one past the last column.
    EXPECT_EQ(m.imageFromPolar(polar(kPi, 0.0)).x, 359u);
    EXPECT_EQ(m.imageFromPolar(polar(-kPi, 0.0)).x, 0u);
    // On the negative x axis the azimuth reads pi.
    EXPECT_EQ(m.imageFromCartesian({-2.0, 0.0, 0.0}).x, 359u);
    // The upper elevation limit is inclusive as well: pi/2 lands in row 89, the last of 90.
    EXPECT_EQ(m.imageFromPolar(polar(0.0, kPi / 2)).y, 89u);
    // Directions a whole number of turns away fall on the same pixel.
    for (double turns : {1.0, -1.0, 3.0}) {
        const Pixel p = m.imageFromPolar(polar(0.7 + turns * 2 * kPi, 0.1));
        EXPECT_EQ(p.x, m.imageFromPolar(polar(0.7, 0.1)).x) << turns;
    }
    // 7.0 lies beyond pi, and one turn less is about 0.717, which is inside the grid.
    EXPECT_EQ(m.imageFromPolar(polar(7.0, 0.0)).x, m.imageFromPolar(polar(7.0 - 2 * kPi, 0.0)).x);
}

TEST(EngineSphericalModel, WhatLiesOutsideTheGridIsRefused) {
    const ZTSphericalModel partial(50, 30, {0.0, 0.5, 0.01}, {0.0, 0.3, 0.01});
    // The grid spans azimuth 0 to 0.5 and elevation 0 to 0.3. The list steps past each of the four
    // limits, for example 0.6 and -0.2 in azimuth, then adds NaN, infinity and finite values too
    // large to be reduced to a meaningful angle.
    const Polar refused[] = {
        polar(kNaN, 0.1),     polar(0.1, kNaN),  polar(0.6, 0.1),
        polar(-0.2, 0.1),     polar(0.1, 0.31),  polar(0.1, -0.01),
        polar(INFINITY, 0.1), polar(1e300, 0.1), polar(-1e300, 0.1),
    };
    for (const Polar& d : refused) {
        EXPECT_TRUE(outside(partial.imageFromPolar(d)));
        EXPECT_FALSE(partial.valid(d));
    }
    // The origin has no direction, and (-1, 0, 0) has azimuth pi, far past 0.5. The other two hold
    // a component that isn't finite.
    for (const V3& v : {V3(0, 0, 0), V3(kNaN, 1, 1), V3(-1, 0, 0), V3(1, 0, INFINITY)}) {
        EXPECT_TRUE(outside(partial.imageFromCartesian(v)));
    }
    const std::uint64_t big = ~std::uint64_t(0);
    // Cut down to 32 bits, (1 << 32) + 1 becomes 1 and would pass for the valid pixel (1, 1), so
    // the check has to be made on the full 64-bit value.
    for (const Pixel& p : {Pixel(50, 0), Pixel(0, 30), Pixel(big, 0), Pixel((1ull << 32) + 1, 1)}) {
        EXPECT_TRUE(std::isnan(partial.polarFromImage(p).azimuth().getRadians()));
        // A refused pixel yields the zero vector, which imageFromCartesian refuses in turn, so the
        // failure carries through a round trip.
        const V3 v = partial.cartesianFromImage(p);
        EXPECT_TRUE(v.x == 0 && v.y == 0 && v.z == 0);
        EXPECT_TRUE(std::isnan(partial.getAngularDeviation(p, polar(0, 0)).azimuth().getRadians()));
    }
    // Grids that make no sense leave the model without one.
    const ZTSphericalModel::AngularParameters good{0.0, 0.5, 0.01};
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(0, 30, good, good));
    // The good parameters fit exactly 50 cells, since 50 * 0.01 = 0.5. With 50 by 50, the axis
    // that is not good is the one that causes the refusal.
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(50, 50, good, {0.0, 0.5, kNaN}));
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(50, 50, good, {0.0, 0.0, 0.0}));
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(50, 50, {0.0, 0.7, 0.01}, good)) << "end off";
    // The end agrees with the count, 400 * pi/100 = 4 pi, but the span is two full turns and
    // directions would no longer have a single column.
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(400, 50, {0, 4 * kPi, kPi / 100}, good));
    // Again the end fits the count, 400 * 0.01 = 4.0, but an elevation can't span more than pi.
    EXPECT_FALSE(ZTSphericalModel::isValidGrid(50, 400, good, {0, 4.0, 0.01}));
    EXPECT_FALSE(ZTSphericalModel(0, 30, good, good).hasGrid());
    EXPECT_TRUE(outside(ZTSphericalModel().imageFromPolar(polar(0, 0))));
}

TEST(EngineSphericalModel, MeasuresOfTheGrid) {
    const ZTSphericalModel m(50, 30, {0.0, 0.5, 0.01}, {0.0, 0.6, 0.02});
    EXPECT_DOUBLE_EQ(m.getPixelSize().azimuth().getRadians(), 0.01);
    EXPECT_DOUBLE_EQ(m.getPixelSize().elevation().getRadians(), 0.02);
    // Level 4 divides the pixel size of 0.01 by 2 to the 4th, giving 0.000625. At a huge level the
    // result has to fade to exactly zero, which an integer shift by that amount could not deliver.
    EXPECT_DOUBLE_EQ(m.computeTargetPrecision(4), 0.01 / 16);
    EXPECT_EQ(m.computeTargetPrecision(4000000000u), 0.0);
    // Starting from 9 shows that each output is written, even those whose expected value is 0.
    double a = 9, b = 9, c = 9, d = 9;
    m.getAngleInformation(a, b, c, d);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.01);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 0.02);
    const Polar centre = m.polarFromImage(Pixel(3, 4));
    // The added full turn must drop out of the deviation: the result is 0.002, not about 6.285.
    const Polar off =
        m.getAngularDeviation(Pixel(3, 4), polar(centre.azimuth().getRadians() + 0.002 + 2 * kPi,
                                                 centre.elevation().getRadians() - 0.003));
    EXPECT_NEAR(off.azimuth().getRadians(), 0.002, 1e-12) << "the short way round";
    EXPECT_NEAR(off.elevation().getRadians(), -0.003, 1e-12);
}

// ---------------------------------------------------------------------------
// Structured scans.

constexpr std::uint32_t kW = 40;
constexpr std::uint32_t kH = 20;

// Spreads bad pixels over the grid in a fixed pattern. As 7 and 23 share no factor, they recur
// every 23 columns, so a row of 40 has one or two. Tests that use a fixed pixel rely on it being
// good: for (5, 6), 35 + 18 = 53 leaves 7.
bool badPixel(std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 3) % 23 == 0; }

// Gives each test its own freshly written grid file and a scan opened on it but not yet loaded. A
// failed assertion in SetUp keeps the test body from running.
class EngineStructuredScan : public testing::Test {
protected:
    void SetUp() override {
        Data::ZTScanInfo info;
        info.structured = true;
        info.gridWidth = kW;
        info.gridHeight = kH;
        // The grid covers azimuth -1.0 to 1.0 and elevation -0.4 to 0.4, so directions behind the
        // scanner or straight up fall outside it.
        info.azimuth = {-1.0, -1.0 + kW * 0.05, 0.05};
        info.elevation = {-0.4, -0.4 + kH * 0.04, 0.04};
        model = ZTSphericalModel(kW, kH, info.azimuth, info.elevation);
        Data::ZTScanColumns c;
        ASSERT_TRUE(c.allocate(kW * kH, Data::kColumnColors | Data::kColumnIntensities));
        for (std::uint32_t y = 0; y < kH; ++y) {
            for (std::uint32_t x = 0; x < kW; ++x) {
                // Points are stored row by row. The iterator test depends on this order when it
                // treats pixel (2, 0) as point 2.
                const std::uint32_t i = y * kW + x;
                c.intensities()[i] = float(i % 50);
                if (badPixel(x, y)) {
                    // A bad point keeps its intensity but gets no coordinates or colour here.
                    c.flags()[i] = Data::ZTScanColumns::kBadPoint;
                    continue;
                }
                const V3 d = model.cartesianFromImage(Pixel(x, y));
                // Good points all lie 12 units from the scanner, which gives later tests a known
                // range and a known surface normal.
                c.x()[i] = 12.0 * d.x;
                c.y()[i] = 12.0 * d.y;
                c.z()[i] = 12.0 * d.z;
                // The colour encodes the pixel's own column and row, so reading it back reveals
                // which pixel a lookup reached.
                c.colors()[i] = {std::uint8_t(x), std::uint8_t(y), 9, 255};
            }
        }
        ASSERT_TRUE(c.updateBlockBoxes());
        ASSERT_EQ(Data::ZTPlyFile::write(folder / "grid.ply", info, c), ZTCode::ztOK);
        scan = ZTStructuredScan::fromFile(path());
        ASSERT_TRUE(scan.get());
    }

    ZTString path() const { return ZTString((folder / "grid.ply").u16string().c_str()); }

    // Declared before the scan and therefore destroyed after it, so the scan is released while the
    // folder object still exists.
    zttest::ScratchFolder folder;
    ZTSphericalModel model;
    ZTSharedPtr<ZTStructuredScan> scan;
};

TEST_F(EngineStructuredScan, PixelsAreReadOnlyOnceLoaded) {
    ZTCode code = ZTCode::ztOK;
    EXPECT_FALSE(scan->isLoaded(code));
    EXPECT_EQ(code, ZTCode::ztNotInitialized);
    V3 p(7, 7, 7);
    EXPECT_FALSE(scan->getPosition(ZTPixelIndex(1, 1), p));
    ASSERT_TRUE(scan->load());
    EXPECT_TRUE(scan->isLoaded(code));
    EXPECT_EQ(code, ZTCode::ztOK);
    ASSERT_TRUE(scan->getPosition(ZTPixelIndex(1, 1), p));
    EXPECT_NEAR(std::hypot(std::hypot(p.x, p.y), p.z), 12.0, 1e-12);
    scan->unload();
    EXPECT_FALSE(scan->isLoaded());
    EXPECT_FALSE(scan->getPosition(ZTPixelIndex(1, 1), p));
    // Unloading isn't final: the same object can be loaded again and serves its pixels as before.
    ASSERT_TRUE(scan->load());
    EXPECT_TRUE(scan->getPosition(ZTPixelIndex(1, 1), p));
}

TEST_F(EngineStructuredScan, EveryAddressIsChecked) {
    ASSERT_TRUE(scan->load());
    const std::uint64_t big = ~std::uint64_t(0);
    // Column and row must be checked separately. (40, 0) would give flat index 40, which is really
    // pixel (0, 1), and the last two entries would both turn into the good pixel (1, 0) if cut to
    // 32 bits.
    const ZTPixelIndex refusedPixels[] = {
        {kW, 0}, {0, kH}, {big, 0}, {0, big}, {big, big}, {(1ull << 32) + 1, 0}, {1, (1ull << 32)}};
    for (const ZTPixelIndex& pixel : refusedPixels) {
        V3 p(7, 7, 7);
        float range = 7.0f;
        std::uint8_t rgb[3] = {7, 7, 7};
        EXPECT_FALSE(scan->getPosition(pixel, p));
        EXPECT_FALSE(scan->getRange(pixel, range));
        EXPECT_FALSE(scan->getColor(pixel, rgb));
        EXPECT_FALSE(scan->setRange(pixel, 3.0f));
        EXPECT_FALSE(scan->setBadPoint(pixel));
        // Outside the grid the answer is false, so false alone doesn't prove that a pixel holds a
        // usable point.
        EXPECT_FALSE(scan->isBadPoint(pixel));
        EXPECT_TRUE(p.x == 7 && range == 7.0f && rgb[0] == 7) << "outputs untouched";
    }
    // Besides values without a usable direction, this has (-5, 0, 0) at azimuth pi and (0, 0, 9)
    // at elevation pi/2, both off the grid. The 1e308 entry is finite, but its squared length
    // overflows.
    const V3 refusedPositions[] = {V3(0, 0, 0),  V3(kNaN, 1, 0),          V3(1, INFINITY, 0),
                                   V3(-5, 0, 0), V3(1e308, 1e308, 1e308), V3(0, 0, 9)};
    for (const V3& position : refusedPositions) {
        float range = 7.0f;
        EXPECT_FALSE(scan->getRange(position, range));
        EXPECT_FALSE(scan->setSegmentId(position, 3));
        EXPECT_EQ(range, 7.0f);
    }
}

TEST_F(EngineStructuredScan, PixelValuesChangeAndAreSaved) {
    ASSERT_TRUE(scan->load());
    const ZTPixelIndex pixel(5, 6);
    ASSERT_FALSE(badPixel(5, 6));
    V3 position;
    ASSERT_TRUE(scan->getPosition(pixel, position));
    // By position: the same pixel.
    std::uint8_t rgb[3] = {};
    ASSERT_TRUE(scan->getColor(position, rgb));
    EXPECT_TRUE(rgb[0] == 5 && rgb[1] == 6 && rgb[2] == 9);
    const std::uint8_t red[3] = {200, 10, 20};
    ASSERT_TRUE(scan->setColor(position, red));
    ASSERT_TRUE(scan->setRange(pixel, 30.0f));
    // A range must be positive and finite. Refused values leave the 30 in place, as the check
    // after reopening confirms.
    for (const float bad : {0.0f, -1.0f, float(kNaN), float(INFINITY)}) {
        EXPECT_FALSE(scan->setRange(pixel, bad));
    }
    // The file was written without normals or segment ids, so these setters also have to work
    // where no such data was loaded.
    ASSERT_TRUE(scan->setNormal(pixel, {0.6f, 0.0f, 0.8f}));
    EXPECT_FALSE(scan->setNormal(pixel, {float(kNaN), 0.0f, 0.0f}));
    ASSERT_TRUE(scan->setSegmentId(pixel, 4));
    ASSERT_TRUE(scan->setNormalizedIntensity(pixel, 77));
    ASSERT_TRUE(scan->setSegmentId(ZTPixelIndex(6, 6), 9));
    ASSERT_TRUE(scan->setBadPoint(ZTPixelIndex(7, 6)));
    // Ids 4 and 9 give a count of 2, so the count is not derived from the highest id.
    EXPECT_EQ(scan->getSegmentCount(), 2u);
    ASSERT_EQ(scan->save(), ZTCode::ztOK);

    // A second object reads the file from disk, so the checks below see what was saved and not
    // what the first scan holds in memory.
    auto again = ZTStructuredScan::fromFile(path());
    ASSERT_TRUE(again->load());
    EXPECT_EQ(again->getId(), scan->getId());
    float range = 0.0f;
    ASSERT_TRUE(again->getRange(pixel, range));
    EXPECT_FLOAT_EQ(range, 30.0f);
    ASSERT_TRUE(again->getColor(pixel, rgb));
    EXPECT_TRUE(rgb[0] == 200 && rgb[1] == 10 && rgb[2] == 20);
    Foundation::ZTVector3T<float> normal;
    ASSERT_TRUE(again->getNormal(pixel, normal));
    EXPECT_EQ(normal.z, 0.8f);
    std::uint16_t segment = 0;
    ASSERT_TRUE(again->getSegmentId(pixel, segment));
    EXPECT_EQ(segment, 4);
    std::uint8_t intensity = 0;
    ASSERT_TRUE(again->getNormalizedIntensity(pixel, intensity));
    EXPECT_EQ(intensity, 77);
    EXPECT_TRUE(again->isBadPoint(ZTPixelIndex(7, 6)));
    EXPECT_FALSE(again->getColor(ZTPixelIndex(7, 6), rgb)) << "a bad point has no values";
    EXPECT_EQ(again->getSegmentCount(), 2u);
    // The new position keeps its pixel.
    V3 moved;
    ASSERT_TRUE(again->getPosition(pixel, moved));
    // Changing the range from 12 to 30 moves the point along its ray, so its direction still leads
    // to pixel (5, 6).
    const auto back = again->getSphericalModel()->imageFromCartesian(moved);
    EXPECT_TRUE(back.x == 5 && back.y == 6);
}

TEST_F(EngineStructuredScan, ProcessingTurnsNormalsTowardsTheScanner) {
    ASSERT_TRUE(scan->load());
    ASSERT_TRUE(scan->process());
    for (std::uint32_t y = 0; y < kH; ++y) {
        for (std::uint32_t x = 0; x < kW; ++x) {
            if (badPixel(x, y)) continue;
            V3 p;
            Foundation::ZTVector3T<float> n;
            ASSERT_TRUE(scan->getPosition(ZTPixelIndex(x, y), p));
            ASSERT_TRUE(scan->getNormal(ZTPixelIndex(x, y), n));
            const double length = std::hypot(std::hypot(n.x, n.y), n.z);
            if (length == 0.0) continue;  // no neighbour to measure with
            // On a sphere about the scanner, the normal points back along the ray.
            const double along = -(n.x * p.x + n.y * p.y + n.z * p.z) / (12.0 * length);
            ASSERT_GT(along, 0.99) << x << " " << y;
        }
    }
}

TEST_F(EngineStructuredScan, AScanSharesItsPixelsWithItsStructuredScan) {
    ZTCode code = ZTCode::ztFailed;
    // The order matters: the writable pass must save its edits before the read-only pass looks for
    // them.
    for (const auto access : {Data::ZTFileAccess::ReadWrite, Data::ZTFileAccess::ReadOnly}) {
        auto whole = Data::ZTScan::loadFile(path(), access, code);
        ASSERT_TRUE(whole.get());
        EXPECT_TRUE(whole->isStructured());
        EXPECT_EQ(whole->getStructuredScanWidth(), kW);
        EXPECT_EQ(whole->getStructuredScanAzimuthStart(), -1.0);
        auto grid = whole->getStructuredScan();
        ASSERT_TRUE(grid.get());
        // Unlike a scan opened with fromFile, this one is ready without a call to load.
        EXPECT_TRUE(grid->isLoaded());
        const std::uint8_t rgb[3] = {1, 2, 3};
        const bool writable = access == Data::ZTFileAccess::ReadWrite;
        EXPECT_EQ(grid->setColor(ZTPixelIndex(2, 0), rgb), writable);
        EXPECT_EQ(grid->setBadPoint(ZTPixelIndex(3, 0)), writable);
        EXPECT_EQ(grid->save(), writable ? ZTCode::ztOK : ZTCode::ztReadOnly);
        // The read-only pass opens what the writable one saved.
        auto it = whole->createPointIterator(Data::ZTPointIteratorSettings());
        ASSERT_TRUE(it->moveToPoint(2));
        // The fixture gave this point red 2, its column, so a 1 can only come from the setColor
        // above or from the file it was saved to.
        EXPECT_EQ(it->getPointAccessor().getColor().x, 1);
        EXPECT_FALSE(it->moveToPoint(3)) << "a bad point is never yielded";
        grid->unload();
        EXPECT_TRUE(it->moveToPoint(2)) << "the scan keeps its points";
    }
    // Files without a grid have no structured scan.
    auto flat = ZTSharedPtr<Data::ZTScan>();
    Data::ZTScanColumns c;
    // Four points with no optional columns and a default description, which sets no grid size or
    // angles.
    ASSERT_TRUE(c.allocate(4, 0));
    ASSERT_EQ(Data::ZTPlyFile::write(folder / "flat.ply", Data::ZTScanInfo(), c), ZTCode::ztOK);
    const ZTString flatPath((folder / "flat.ply").u16string().c_str());
    flat = Data::ZTScan::loadFile(flatPath, Data::ZTFileAccess::ReadOnly, code);
    ASSERT_TRUE(flat.get());
    EXPECT_FALSE(flat->getStructuredScan().get());
    EXPECT_FALSE(ZTStructuredScan::fromFile(flatPath).get());
    EXPECT_FALSE(ZTStructuredScan::fromFile(ZTString("")).get());
    EXPECT_FALSE(
        ZTStructuredScan::fromFile(ZTString((folder / "none.ply").u16string().c_str())).get());
}

}  // namespace
