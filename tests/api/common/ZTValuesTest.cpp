/*
 * Tests the small value types, vectors, colour and box, for three things: conversions to the
 * kernel, engine and host forms that change nothing, arithmetic with its edge cases, and text
 * output. Conversions and arithmetic are compared exactly, with inputs chosen so that no tolerance
 * is needed. The text test runs the same values under two cultures.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "api/common/ZTBox.h"
#include "api/common/ZTColor.h"
#include "api/common/ZTStringConversion.h"
#include "api/common/ZTVector2d.h"
#include "api/common/ZTVector3d.h"
#include "tests/support/ZTTestCultures.h"

namespace {

using namespace Velmora::Zentara::Managed;
namespace Foundation = Velmora::Zentara::Foundation;
namespace Model = Velmora::Kestrion::Model;
using Runtime::String;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares with plain equality, so a NaN coordinate always fails here and must be tested with
// isnan. Positive and negative zero count as equal.
void expectSame(const ZTVector3d& a, double x, double y, double z) {
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(a.z, z);
}

TEST(ZTVector3d, ConversionsCarryTheCoordinatesUnchanged) {
    // 5e-324 is the smallest positive double and -1e300 is far outside float range, so a
    // conversion that passed through float would be caught.
    const ZTVector3d v(0.1, -1e300, 5e-324);
    expectSame(ZTVector3d(v.ToKvGePoint3D()), v.x, v.y, v.z);
    expectSame(ZTVector3d(v.ToKvGeVector3D()), v.x, v.y, v.z);
    expectSame(ZTVector3d(v.ToOrVixObject()), v.x, v.y, v.z);
    expectSame(ZTVector3d(v.ToKestrionObject()), v.x, v.y, v.z);
    expectSame(ZTVector3d(vec3dFromWrapped(v)), v.x, v.y, v.z);
    expectSame(ZTVector3d(), 0, 0, 0);

    const Runtime::Ref<Model::KestrionPoint> none;
    EXPECT_THROW(ZTVector3d{none}, Runtime::NullReferenceException);
}

TEST(ZTVector3d, Arithmetic) {
    // These values and their results are exact in binary, which allows equality checks without a
    // tolerance.
    const ZTVector3d a(1, 2, 3), b(4, -6, 0.5);
    expectSame(a + b, 5, -4, 3.5);
    expectSame(a - b, -3, 8, 2.5);
    expectSame(2.0 * b, 8, -12, 1);
    EXPECT_EQ(a.Dot(b), 4 - 12 + 1.5);
    EXPECT_EQ(b.LengthSq(), 16 + 36 + 0.25);
    // 9 + 16 + 144 is 169, whose root is exactly 13.
    EXPECT_EQ(ZTVector3d(3, 4, 12).Length(), 13.0);
    EXPECT_EQ(a.DistanceSqTo(b), 9 + 64 + 6.25);
}

TEST(ZTVector3d, EqualityComparesTheSquaredDistance) {
    EXPECT_TRUE(ZTVector3d(1e-4, 0, 0).Equality(ZTVector3d()));
    // 3.1e-4 squares to 9.61e-8 and passes, while 1e-3 squares to 1e-6 and fails. The limit thus
    // applies to the squared distance, and points up to about 3e-4 apart count as equal.
    EXPECT_TRUE(ZTVector3d(3.1e-4, 0, 0).Equality(ZTVector3d()));
    EXPECT_FALSE(ZTVector3d(1e-3, 0, 0).Equality(ZTVector3d()));
    const ZTVector3d withNaN(kNaN, 0, 0);
    EXPECT_FALSE(withNaN.Equality(withNaN));
    EXPECT_FALSE(ZTVector3d().Equality(withNaN));
}

TEST(ZTVector3d, NormalizeLeavesShortVectorsAlone) {
    ZTVector3d zero;
    zero.Normalize();
    expectSame(zero, 0, 0, 0);
    // Dividing by the length would turn this into (1, 0, 0). It stays as it is, so callers cannot
    // assume length 1 after Normalize.
    ZTVector3d tiny(1e-8, 0, 0);
    tiny.Normalize();
    expectSame(tiny, 1e-8, 0, 0);
    ZTVector3d v(3, 0, -4);
    v.Normalize();
    expectSame(v, 0.6, 0, -0.8);
    ZTVector3d withNaN(kNaN, 1, 1);
    withNaN.Normalize();
    // NaN does not count as short, so the division takes place and spreads NaN to y, which was 1.
    EXPECT_TRUE(std::isnan(withNaN.y)) << "a not-a-number length divides";
}

TEST(ZTVector3d, MinAndMaxTakeTheSecondOnTiesAndNaN) {
    expectSame(ZTVector3d::Min({1, 5, 2}, {1, 3, 4}), 1, 3, 2);
    expectSame(ZTVector3d::Max({1, 5, 2}, {1, 3, 4}), 1, 5, 4);
    // Comparisons with NaN are false, so the second argument is taken: 7 here, NaN when the order
    // is reversed. The result therefore depends on argument order, and each component is chosen on
    // its own.
    EXPECT_EQ(ZTVector3d::Min({kNaN, 0, 0}, {7, 0, 0}).x, 7.0);
    EXPECT_TRUE(std::isnan(ZTVector3d::Min({7, 0, 0}, {kNaN, 0, 0}).x));
    EXPECT_EQ(ZTVector3d::Max({kNaN, 0, 0}, {7, 0, 0}).x, 7.0);
    EXPECT_TRUE(std::isnan(ZTVector3d::Max({7, 0, 0}, {kNaN, 0, 0}).x));
    // Signed zeros tie: the second wins.
    EXPECT_TRUE(std::signbit(ZTVector3d::Min({0.0, 0, 0}, {-0.0, 0, 0}).x));
    EXPECT_FALSE(std::signbit(ZTVector3d::Max({-0.0, 0, 0}, {0.0, 0, 0}).x));
}

TEST(ZTVector2d, ConversionsAndArithmetic) {
    const ZTVector2d v(0.25, -3);
    // The result has two components, despite the 3D in the method name.
    const KvGeVector2d k = v.ToKvGeVector3D();
    EXPECT_EQ(k.x, 0.25);
    EXPECT_EQ(k.y, -3.0);
    const ZTVector2d fromKernel(k);
    const ZTVector2d fromEngine(v.ToOrVixObject());
    EXPECT_EQ(fromKernel.x, 0.25);
    EXPECT_EQ(fromEngine.y, -3.0);
    const ZTVector2d sum = v + ZTVector2d(1, 1);
    const ZTVector2d diff = v - ZTVector2d(1, 1);
    const ZTVector2d scaled = 4.0 * v;
    EXPECT_EQ(sum.x, 1.25);
    EXPECT_EQ(diff.y, -4.0);
    EXPECT_EQ(scaled.x, 1.0);
    EXPECT_EQ(scaled.y, -12.0);
}

TEST(ZTColor, ChannelsCrossUnchanged) {
    const ZTColor c(255, 0, 128, 7);
    // Fixes the channel order in the engine vector as r, g, b, a. The four values differ, so
    // swapped channels would show.
    const Foundation::ZTVector4T<std::uint8_t> engine = c.ToOrVixObject();
    EXPECT_EQ(engine[0], 255);
    EXPECT_EQ(engine[1], 0);
    EXPECT_EQ(engine[2], 128);
    EXPECT_EQ(engine[3], 7);
    EXPECT_TRUE(colorFromWrapped(c) == engine);
    const ZTColor back(engine);
    EXPECT_EQ(back.r, 255);
    EXPECT_EQ(back.b, 128);
    EXPECT_EQ(back.a, 7);
    const auto host = c.ToKestrionObject();
    EXPECT_EQ(host->get_R(), 255u);
    EXPECT_EQ(host->get_G(), 0u);
    EXPECT_EQ(host->get_B(), 128u);
    EXPECT_EQ(host->get_A(), 7u);
}

TEST(ZTBox, CornersCrossUnchangedEvenSwapped) {
    ZTBox box;
    // The minimum is larger than the maximum on each axis. Conversions must not sort the corners,
    // or a box would change just by crossing.
    box.minPoint = ZTVector3d(5, 6, 7);
    box.maxPoint = ZTVector3d(-1, -2, -3);
    for (const Foundation::ZTBox& engine : {box.ToOrVixObject(), boxFromWrapped(box)}) {
        const ZTBox back(engine);
        expectSame(back.minPoint, 5, 6, 7);
        expectSame(back.maxPoint, -1, -2, -3);
    }
    const auto host = box.ToKestrionObject();
    EXPECT_EQ(host->get_Min()->get_X(), 5.0);
    EXPECT_EQ(host->get_Max()->get_Z(), -3.0);
}

TEST(ValueTexts, InBothCultures) {
    ZTBox box;
    box.minPoint = ZTVector3d(-0.5, 0, 1e6);
    box.maxPoint = ZTVector3d(2.00005, -3.99995, 0.00004);
    // A lambda, so that the texts are formatted anew under whichever culture is current at each
    // call.
    const auto texts = [&] {
        return std::vector<String>{ZTVector3d(1.23456, -2, 0).ToString(),
                                   ZTVector2d(0.5, 2).ToString(),
                                   ZTVector2d(-1.0 / 3, 1e20).ToString(),
                                   ZTColor(255, 0, 128, 7).ToString(), box.ToString()};
    };
    const std::vector<String> dot = texts();
    std::vector<String> comma;
    {
        // The inner block ends the guard's life before the comparisons, so the comma culture
        // covers only the second formatting.
        Runtime::CultureGuard guard(zttest::commaCulture());
        comma = texts();
    }
    // Three-component vectors use four fixed decimals; two-component ones use up to 15 significant
    // digits and switch to an exponent for 1e20. In the box, 2.00005 rounds to 2.0001 and -3.99995
    // to -4.0000. The order must match the list in texts, since the loop pairs them by index.
    const char16_t* expectedDot[] = {
        u"(1.2346, -2.0000, 0.0000)",
        u"(0.5, 2)",
        u"(-0.333333333333333, 1E+20)",
        u"(255, 0, 128, 7)",
        u"Min point:  (-0.5000, 0.0000, 1000000.0000).\nMax point:  (2.0001, -4.0000, 0.0000)",
    };
    const char16_t* expectedComma[] = {
        u"(1,2346, -2,0000, 0,0000)",
        u"(0,5, 2)",
        u"(-0,333333333333333, 1E+20)",
        u"(255, 0, 128, 7)",
        u"Min point:  (-0,5000, 0,0000, 1000000,0000).\nMax point:  (2,0001, -4,0000, 0,0000)",
    };
    for (std::size_t i = 0; i < dot.size(); ++i) {
        EXPECT_EQ(dot[i], String(expectedDot[i]));
        EXPECT_EQ(comma[i], String(expectedComma[i]));
    }
}

}  // namespace
