/*
 * Checks the managed ZTSphericalModel wrapper on small angular grids built directly in the engine,
 * with no scan file involved. A Grid gives the counts and the start, end and step of both axes;
 * engineModel() turns it into a shared engine model, and the wrapper is built around that. Pixels
 * are sent to a direction or a unit vector and back, so a mistake in one conversion shows up as a
 * different pixel. Other tests settle the answers at the limits: the azimuth seam, input that is
 * outside the grid or not finite, columns past 32 bits, and a wrapper without a model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "api/data/ZTSphericalModel.h"
#include "platform/engine/ZTMath.h"
#include "platform/runtime/NumberFormat.h"
#include "tests/support/ZTManagedNullChecks.h"
#include "tests/support/ZTTestCultures.h"

namespace {

using namespace Velmora::Zentara::Managed;
namespace Foundation = Velmora::Zentara::Foundation;
using Foundation::kZTPi;
using Foundation::kZTTwoPi;
using Model = ZTSphericalModel;
using Runtime::String;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// On both axes the end is the outer edge, start + count * step, and not the centre of the last
// cell. A negative step describes an axis that runs downwards, with its end below its start.
struct Grid {
    const char* name;
    std::uint64_t columns;
    std::uint64_t rows;
    Foundation::ZTSphericalModel::AngularParameters azimuth;
    Foundation::ZTSphericalModel::AngularParameters elevation;
};

// 16 columns of pi / 8 close the circle, so the azimuth's start and end are the same direction. 6
// rows of 0.2 run from -0.6 to 0.6.
Grid fullTurn() {
    return {"full turn", 16, 6, {-kZTPi, kZTPi, kZTTwoPi / 16}, {-0.6, 0.6, 0.2}};
}

// Tests pick entries by position, [1] for the partial grid and [2] for the descending one, so new
// grids belong at the end.
const std::vector<Grid>& grids() {
    static const std::vector<Grid> all = {
        fullTurn(),
        {"partial", 12, 7, {0.3, 0.3 + 12 * 0.25, 0.25}, {-1.2, -1.2 + 7 * 0.3, 0.3}},
        {"descending", 10, 4, {2.0, 2.0 - 10 * 0.3, -0.3}, {0.8, 0.8 - 4 * 0.35, -0.35}},
        {"one pixel", 1, 1, {0.0, 0.5, 0.5}, {0.0, 0.25, 0.25}},
    };
    return all;
}

// The shared pointer takes over the new model with a count of 1, which the reference test below
// builds on.
Foundation::ZTSharedPtr<Foundation::ZTSphericalModel> engineModel(const Grid& g) {
    return Foundation::ZTSharedPtr<Foundation::ZTSphericalModel>(
        new Foundation::ZTSphericalModel(g.columns, g.rows, g.azimuth, g.elevation));
}

bool same(const Model::PixelIndex& a, const Model::PixelIndex& b) {
    return a.x == b.x && a.y == b.y;
}

::testing::AssertionResult isPixel(const Model::PixelIndex& got, std::uint32_t x,
                                   std::uint32_t y) {
    // Returning an AssertionResult puts both pixels into the failure message, which a plain bool
    // could not do.
    if (got.x == x && got.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ") instead of (" << x << ", " << y << ")";
}

TEST(ZTSphericalModel, EveryPixelComesBackThroughPolarAndCartesian) {
    for (const Grid& g : grids()) {
        SCOPED_TRACE(g.name);
        Model model(engineModel(g));
        ASSERT_EQ(model.GetColumnCount(), g.columns);
        ASSERT_EQ(model.GetRowCount(), g.rows);
        for (std::uint32_t y = 0; y < g.rows; ++y) {
            for (std::uint32_t x = 0; x < g.columns; ++x) {
                const Model::PixelIndex p(x, y);
                const Model::PolarIndex polar = model.PolarFromImage(p);
                EXPECT_TRUE(model.Valid(polar));
                EXPECT_TRUE(isPixel(model.ImageFromPolar(polar), x, y));
                // Anywhere inside the cell, not only its centre.
                for (double da : {-0.45, 0.45}) {
                    for (double de : {-0.45, 0.45}) {
                        // 0.45 of a step stays short of the cell's edge at 0.5, leaving room for
                        // rounding. In the one-pixel grid the centre 0.25 and step 0.5 give
                        // azimuths 0.025 and 0.475, inside 0 to 0.5. A negative step only swaps
                        // the two sides.
                        const Model::PolarIndex near(polar.azimuth + da * g.azimuth.step,
                                                     polar.elevation + de * g.elevation.step);
                        EXPECT_TRUE(isPixel(model.ImageFromPolar(near), x, y));
                    }
                }
                const ZTVector3d c = model.CartesianFromImage(p);
                EXPECT_NEAR(c.Length(), 1.0, 1e-15);
                // These three lines fix the axes: elevation rises from the xy plane towards +z,
                // and azimuth turns from +x towards +y.
                EXPECT_NEAR(c.z, std::sin(polar.elevation), 1e-15);
                EXPECT_NEAR(c.x, std::cos(polar.elevation) * std::cos(polar.azimuth), 1e-15);
                EXPECT_NEAR(c.y, std::cos(polar.elevation) * std::sin(polar.azimuth), 1e-15);
                // Scaling the unit vector moves the point along its ray, so the distance must not
                // affect the pixel.
                for (double range : {0.01, 250.0}) {
                    EXPECT_TRUE(isPixel(model.ImageFromCartesian(range * c), x, y)) << range;
                }
            }
        }
    }
}

TEST(ZTSphericalModel, TheAzimuthSeamMapsToTheLastColumn) {
    const Grid g = fullTurn();
    Model model(engineModel(g));
    const std::uint32_t last = std::uint32_t(g.columns - 1);
    // (0.1 + 0.6) / 0.2 = 3.5, the middle of row 3. The Cartesian point below has an elevation of
    // atan(0.5 / 5), about 0.0997, and falls into the same row.
    const double elevation = 0.1;  // inside row 3
    // Plain division would give 2 pi / (pi / 8) = 16, one past the last column, so the end angle
    // has to be assigned to column 15.
    EXPECT_TRUE(isPixel(model.ImageFromPolar({g.azimuth.end, elevation}), last, 3));
    EXPECT_TRUE(isPixel(model.ImageFromPolar({g.azimuth.start, elevation}), 0, 3));
    // On the negative x axis atan2 answers +pi, the end of the turn.
    EXPECT_TRUE(isPixel(model.ImageFromCartesian({-5.0, 0.0, 0.5}), last, 3));
    // An azimuth beyond a turn reaches the engine as it is, which wraps it.
    EXPECT_TRUE(model.Valid({7.0, elevation}));
    // 7.0 - 2 pi is about 0.717, and (0.717 + pi) / (pi / 8) is about 9.8, so both forms name
    // column 9.
    EXPECT_TRUE(same(model.ImageFromPolar({7.0, elevation}),
                     model.ImageFromPolar({7.0 - kZTTwoPi, elevation})));
}

TEST(ZTSphericalModel, WhatLiesOutsideTheGridIsRefused) {
    const Grid g = grids()[1];  // partial: azimuths outside it exist
    Model model(engineModel(g));
    const auto cols = std::uint32_t(g.columns);
    const auto rows = std::uint32_t(g.rows);

    // With 12 columns and 7 rows, (12, 0) and (0, 7) are each one past the end on a single axis.
    for (const Model::PixelIndex& p : {Model::PixelIndex(cols, 0), Model::PixelIndex(0, rows),
                                       Model::PixelIndex(Model::kOutside, Model::kOutside)}) {
        const Model::PolarIndex polar = model.PolarFromImage(p);
        EXPECT_TRUE(std::isnan(polar.azimuth) && std::isnan(polar.elevation));
        const ZTVector3d c = model.CartesianFromImage(p);
        // The zero vector marks the missing direction; a pixel inside the grid gives a vector of
        // length 1, so the length tells them apart.
        EXPECT_EQ(c.LengthSq(), 0.0);
        // The direction (0.5, 0.0) lies inside the grid, so the NaN answer is due to the pixel
        // alone.
        const Model::PolarIndex d = model.GetAngularDeviation(p, {0.5, 0.0});
        EXPECT_TRUE(std::isnan(d.azimuth) && std::isnan(d.elevation));
    }

    // Both values lie inside the grid, which spans 0.3 to 3.3 and -1.2 to 0.9, so in each
    // direction below the other coordinate is the cause. Adding a turn does not rescue -2.0: it
    // becomes about 4.28, still past 3.3.
    const double midAzimuth = 1.5, midElevation = -0.2;
    const std::vector<Model::PolarIndex> directions = {
        {midAzimuth, g.elevation.end + 0.01}, {midAzimuth, g.elevation.start - 0.01},
        {0.0, midElevation},                  {-2.0, midElevation},
        {kNaN, midElevation},                 {midAzimuth, kNaN},
        {kInf, midElevation},                 {midAzimuth, -kInf},
    };
    for (const Model::PolarIndex& d : directions) {
        SCOPED_TRACE(::testing::Message() << d.azimuth << ", " << d.elevation);
        EXPECT_FALSE(model.Valid(d));
        EXPECT_TRUE(isPixel(model.ImageFromPolar(d), Model::kOutside, Model::kOutside));
    }

    // The zero vector has no direction, and {0, 0, 3} points straight up at about 1.57, above 0.9.
    // By plain trigonometry {1, kInf, 1} would have azimuth pi / 2 and elevation 0, both inside
    // the grid, so infinite input needs a check of its own.
    const std::vector<ZTVector3d> positions = {
        {0, 0, 0}, {kNaN, 1, 1}, {1, kInf, 1}, {1, 1, -kInf}, {0, 0, 3},
    };
    for (const ZTVector3d& v : positions) {
        SCOPED_TRACE(::testing::Message() << v.x << ", " << v.y << ", " << v.z);
        EXPECT_TRUE(isPixel(model.ImageFromCartesian(v), Model::kOutside, Model::kOutside));
    }
}

TEST(ZTSphericalModel, CoordinatesBeyond32BitsNameNoPixel) {
    // 2^32 + 5 columns: the engine's last column would be cut to column 4.
    const std::uint64_t columns = (std::uint64_t(1) << 32) + 5;
    const Grid g{"wide", columns, 2, {0.0, 1.0, 1.0 / double(columns)}, {0.0, 0.2, 0.1}};
    Model model(engineModel(g));
    ASSERT_EQ(model.GetRowCount(), 2u);
    // The count does not fit into 32 bits; kOutside is returned in place of the cut value 5.
    EXPECT_EQ(model.GetColumnCount(), Model::kOutside);
    // Only x is lost. Azimuth 1.0 belongs to the last column, index 2^32 + 4, while 0.15 / 0.1 =
    // 1.5 still gives row 1, so a caller has to test x and y separately.
    EXPECT_TRUE(isPixel(model.ImageFromPolar({1.0, 0.15}), Model::kOutside, 1));
    // Half a step into the real column 4, the one a cut index would be confused with; it must stay
    // reachable.
    const Model::PixelIndex low = model.ImageFromPolar({4.5 / double(columns), 0.05});
    EXPECT_TRUE(isPixel(low, 4, 0));
}

TEST(ZTSphericalModel, MeasuresComeFromTheGrid) {
    const Grid g = grids()[2];  // descending steps
    Model model(engineModel(g));
    const Model::AngularParameters az = model.GetAzimuthParameters();
    const Model::AngularParameters el = model.GetElevationParameters();
    EXPECT_EQ(az.start, g.azimuth.start);
    EXPECT_EQ(az.end, g.azimuth.end);
    EXPECT_EQ(az.step, g.azimuth.step);
    EXPECT_EQ(el.start, g.elevation.start);
    EXPECT_EQ(el.step, g.elevation.step);

    // Sizes are magnitudes: the steps are -0.3 and -0.35, the sizes positive.
    const Model::PolarIndex size = model.GetPixelSize();
    EXPECT_EQ(size.azimuth, 0.3);
    EXPECT_EQ(size.elevation, 0.35);
    // 0.3, here the azimuth size and also the smaller of the two, is divided by 2^10 = 1024.
    EXPECT_EQ(model.ComputeTargetPrecision(10), 0.3 / 1024.0);

    double a = 9, b = 9, c = 9, d = 9;
    // The order is azimuth start, azimuth step, elevation start, elevation step. Unlike the pixel
    // size, the steps keep their sign.
    model.GetAngleInformation(a, b, c, d);
    EXPECT_EQ(a, g.azimuth.start);
    EXPECT_EQ(b, g.azimuth.step);
    EXPECT_EQ(c, g.elevation.start);
    EXPECT_EQ(d, g.elevation.step);

    // The deviation of a direction from its pixel's centre, the azimuth the short way round.
    const Model::PixelIndex p(3, 2);
    // The centre lies half a cell in: azimuth 2.0 - 3.5 * 0.3 = 0.95 and elevation 0.8 - 2.5 *
    // 0.35 = -0.075.
    const Model::PolarIndex centre = model.PolarFromImage(p);
    const Model::PolarIndex dev =
        model.GetAngularDeviation(p, {centre.azimuth + 0.07 + kZTTwoPi, centre.elevation - 0.02});
    // The result is direction minus centre, with the added full turn taken out again. That
    // arithmetic costs a few digits, hence the tolerance.
    EXPECT_NEAR(dev.azimuth, 0.07, 1e-12);
    EXPECT_NEAR(dev.elevation, -0.02, 1e-12);
}

TEST(ZTSphericalModel, GetAngleInformationOverwritesAllFour) {
    // A model without a grid has nothing but zeros to give.
    Model model(Foundation::ZTSharedPtr<Foundation::ZTSphericalModel>(
        new Foundation::ZTSphericalModel()));
    // Nonzero starting values show that each output is written. An engine model without a grid
    // still counts as a model, so the call does not raise.
    double a = 1, b = 2, c = 3, d = 4;
    model.GetAngleInformation(a, b, c, d);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 0.0);
}

TEST(ZTSphericalModel, TextForms) {
    // A number of one character gets an extra space in front, as in "Start:  0", while 1.5 and
    // 0.25 do not.
    EXPECT_EQ(Model::AngularParameters(0, 1.5, 0.25).ToString(),
              String(u"Start:  0. End: 1.5. Step: 0.25"));
    EXPECT_EQ(Model::PolarIndex(1, -0.5).ToString(), String(u"Azimuth:  1. Elevation: -0.5"));
    // Stays in force to the end of the test, so the checks that expect a decimal point have to
    // come before it. The full stops between the parts do not change with the culture.
    Runtime::CultureGuard culture(zttest::commaCulture());
    EXPECT_EQ(Model::PolarIndex(1, -0.5).ToString(), String(u"Azimuth:  1. Elevation: -0,5"));
}

TEST(ZTSphericalModel, KeepsOneReferenceOfItsOwn) {
    auto held = engineModel(fullTurn());
    {
        Model model(held);
        // One reference belongs to held and one to the wrapper.
        EXPECT_EQ(held.counter()->getRefCount(), 2u);
        model.Dispose();
        EXPECT_EQ(held.counter()->getRefCount(), 1u);
        // A second Dispose must not give up a reference again: the count would reach 0 and the
        // model would be freed while held still points to it.
        model.Dispose();
        EXPECT_EQ(held.counter()->getRefCount(), 1u);
    }
    // The wrapper can outlive every other holder.
    Model model(held);
    // Leaves the wrapper as the last holder, so the query below works only if its own reference
    // keeps the model alive.
    held.release();
    EXPECT_EQ(model.GetColumnCount(), 16u);
}

TEST(ZTSphericalModel, WithoutItsModelEveryOperationRaises) {
    Model disposed(engineModel(fullTurn()));
    disposed.Dispose();
    // Braces keep this from being read as a function declaration.
    Model empty{Foundation::ZTSharedPtr<Foundation::ZTSphericalModel>()};
    for (Model* m : {&disposed, &empty}) {
        const Model::PixelIndex p(1, 1);
        const Model::PolarIndex q(0.1, 0.1);
        double a = 0, b = 0, c = 0, d = 0;
        // Some calls pass input that is not finite, which a wrapper with a model answers with
        // kOutside or false. Here they must raise, so the model has to be checked before the
        // input.
        zttest::expectNullObject(
            {
                {"GetColumnCount", [&] { m->GetColumnCount(); }},
                {"GetRowCount", [&] { m->GetRowCount(); }},
                {"GetAzimuthParameters", [&] { m->GetAzimuthParameters(); }},
                {"GetElevationParameters", [&] { m->GetElevationParameters(); }},
                {"ImageFromCartesian", [&] { m->ImageFromCartesian({1, 0, 0}); }},
                {"ImageFromCartesian (not finite)", [&] { m->ImageFromCartesian({kNaN, 0, 0}); }},
                {"CartesianFromImage", [&] { m->CartesianFromImage(p); }},
                {"PolarFromImage", [&] { m->PolarFromImage(p); }},
                {"ImageFromPolar", [&] { m->ImageFromPolar(q); }},
                {"ImageFromPolar (not finite)", [&] { m->ImageFromPolar({kNaN, 0}); }},
                {"Valid", [&] { m->Valid(q); }},
                {"Valid (not finite)", [&] { m->Valid({0, kInf}); }},
                {"ComputeTargetPrecision", [&] { m->ComputeTargetPrecision(8); }},
                {"GetAngularDeviation", [&] { m->GetAngularDeviation(p, q); }},
                {"GetPixelSize", [&] { m->GetPixelSize(); }},
                {"GetAngleInformation", [&] { m->GetAngleInformation(a, b, c, d); }},
            },
            u"OrVix Spherical Model object is null.", m == &empty ? "empty" : "disposed");
        // Dispose on a wrapper that holds nothing must do nothing; an exception here would fail
        // the test.
        m->Dispose();
    }
}

}  // namespace
