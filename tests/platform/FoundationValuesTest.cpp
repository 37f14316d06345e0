/*
 * Checks small value types at their edges: angles kept in [-pi, pi], vectors compared with a
 * tolerance, a closed rectangle and conversions between pixel formats. The tests are independent
 * of each other and share just the constants below. NaN and infinity are among the inputs, and
 * what becomes of them is part of the expected behaviour.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/ZTAngle.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTMath.h"
#include "platform/engine/ZTPixelTypes.h"
#include "platform/engine/ZTVectorT.h"

namespace {

using namespace Velmora::Zentara::Foundation;

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ZTAngle, NormalisedValues) {
    struct Case {
        const char* what;
        ZTAngle angle;
        double expected;
    };
    // Both ends of the range are allowed. Values outside move by whole turns: 540 degrees is 3pi
    // and becomes pi, -4 becomes about 2.28 and 15 becomes 15 - 4pi, about 2.43.
    const Case cases[] = {
        {"540 degrees", ZTAngle::createFromDegrees(540), kPi},
        {"180 degrees", ZTAngle::createFromDegrees(180), kPi},
        {"360 degrees", ZTAngle::createFromDegrees(360), 0.0},
        {"270 degrees", ZTAngle::createFromDegrees(270), -kPi / 2},
        {"-4 radians", ZTAngle::createFromRadians(-4), -4 + kTwoPi},
        {"3 + 3", ZTAngle(3) + ZTAngle(3), 6 - kTwoPi},
        {"-3 - 3", ZTAngle(-3) - ZTAngle(3), -6 + kTwoPi},
        {"3 * 5", ZTAngle(3).multiplyBy(5), 15 - 2 * kTwoPi},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.angle.getRadians(), c.expected, 1e-12) << c.what;
    }
    EXPECT_EQ(ZTAngle::createFromRadians(kPi).getRadians(), kPi) << "pi stays";
    EXPECT_EQ(ZTAngle::createFromRadians(-kPi).getRadians(), -kPi) << "-pi stays";
    EXPECT_EQ(ZTAngle::createFromDegrees(180).getRadians(), kPi);
    EXPECT_NEAR(ZTAngle::createFromDegrees(-90).getDegrees(), -90.0, 1e-12);
    EXPECT_TRUE(std::isnan(ZTAngle(kNaN).getRadians()));

    // setRadians stores the value as it is, while += and -= normalise their result: 10 + 0 gives
    // about -2.57, then taking off 1 gives -3.57 and, one turn up, 2.72.
    ZTAngle raw;
    raw.setRadians(10);
    EXPECT_EQ(raw.getRadians(), 10.0);
    raw += ZTAngle();
    EXPECT_NEAR(raw.getRadians(), 10 - 2 * kTwoPi, 1e-12);
    raw -= ZTAngle(1);
    EXPECT_NEAR(raw.getRadians(), 9 - kTwoPi, 1e-12);  // -3.57 wraps once more
}

// Every finite value ends in [-pi, pi] congruent to itself modulo 2pi, also
// where subtracting 2pi no longer changes the value.
TEST(ZTAngle, NormalisationTerminatesForHugeValues) {
    // The two long values lie on either side of 2^52 = 4503599627370496. Near 1e17 neighbouring
    // doubles are 16 apart, so subtracting 2pi leaves the value as it was and a loop doing so
    // would not end.
    const double values[] = {1e6,  -1e6,  4503599627370495.0, 4503599627370497.0,
                             1e16, -1e17, 1e300,              -1e300,
                             DBL_MAX, -DBL_MAX, 7.5e15};
    for (double v : values) {
        const double r = ZTAngle(v).getRadians();
        EXPECT_LE(r, kPi) << v;
        EXPECT_GE(r, -kPi) << v;
        // Past 2^52 the result is the exact remainder; below, the formula's
        // error is within a few units in the last place of v.
        const double exact = std::remainder(v, kTwoPi);
        // The difference is itself taken modulo 2pi, so a result near pi and one near -pi count as
        // equal.
        const double diff = std::remainder(r - exact, kTwoPi);
        EXPECT_LE(std::fabs(diff), std::max(4.0 * std::fabs(v) * DBL_EPSILON, 1e-9)) << v;
    }
    EXPECT_TRUE(std::isnan(ZTAngle(kInf).getRadians()));
}

TEST(ZTAngle, MultiplyByAndRound) {
    EXPECT_EQ(ZTAngle(0.5).multiplyByAndRound(100).getRadians(), 50.0);
    // The product is rounded to a whole number of radians. From 0.75, 1.5 goes to 2 and -1.5 to
    // -2, which rules out both truncation and rounding halves upwards.
    EXPECT_EQ(ZTAngle(0.75).multiplyByAndRound(2).getRadians(), 2.0);
    EXPECT_EQ(ZTAngle(0.75).multiplyByAndRound(-2).getRadians(), -2.0);
    EXPECT_EQ(ZTAngle(0.5).multiplyByAndRound(10).getRadians(), 5.0) << "not normalised again";
    ZTAngle raw;
    raw.setRadians(7);  // normalised before the product: 7 - 2pi = 0.7168...
    // 0.7168 * 10 rounds to 7; without the first step the result would be 70.
    EXPECT_EQ(raw.multiplyByAndRound(10).getRadians(), 7.0);
}

TEST(ZTVectorT, ToleranceEquality) {
    const ZTVector3T<double> a(1, 2, 3);
    // Each component has its own check, and the default tolerance lies between 5e-6 and 2e-5. A
    // difference equal to a given tolerance still counts as equal, and a NaN makes the vectors
    // unequal.
    EXPECT_TRUE(a == ZTVector3T<double>(1 + 5e-6, 2 - 5e-6, 3 + 5e-6));
    EXPECT_FALSE(a == ZTVector3T<double>(1, 2 + 2e-5, 3));
    EXPECT_TRUE(a.equals(ZTVector3T<double>(1.5, 2.5, 3.5), 0.5));
    EXPECT_FALSE(a == ZTVector3T<double>(kNaN, 2, 3));
    EXPECT_TRUE(ZTVector3T<float>(1, 2, 3) == ZTVector3T<float>(1 + 5e-6f, 2, 3));
    EXPECT_FALSE(ZTVector3T<float>(1, 2, 3) == ZTVector3T<float>(1, 2, 3 + 2e-5f));
    EXPECT_EQ(ZTVector3T<double>().x, 0.0);

    const ZTVector4T<unsigned char> c(10, 20, 30, 40);
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(c[3], 40);
    EXPECT_FALSE(c == ZTVector4T<unsigned char>(10, 20, 30, 41));
    EXPECT_TRUE(ZTVector2T<double>(1, 2) == ZTVector2T<double>(1 + 1e-6, 2));
}

TEST(ZTMath, Helpers) {
    // The test is for closeness to zero, with the bound 1e-05 itself outside; a NaN is not close
    // to anything and so is not bad. In contrast, equals includes its bound.
    EXPECT_TRUE(ZTMath::isBadPoint(0.0f));
    EXPECT_TRUE(ZTMath::isBadPoint(-9e-06f));
    EXPECT_FALSE(ZTMath::isBadPoint(1e-05f));
    EXPECT_FALSE(ZTMath::isBadPoint(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(ZTMath::equals(1.0, 1.5, 0.5));
    EXPECT_FALSE(ZTMath::equals(kNaN, kNaN, 1.0));
}

TEST(ZTBox2D, BoundsBelongToTheRectangle) {
    const ZTBox2D box({0, 0}, {1, 1});
    EXPECT_TRUE(box.contains({1, 1}));
    EXPECT_TRUE(box.contains({0, 0.5}));
    // No tolerance is applied at the edges, unlike in the vector comparison.
    EXPECT_FALSE(box.contains({1.0000001, 0.5}));
    EXPECT_FALSE(box.contains({0.5, -1e-300}));
}

TEST(ZTPixelTypes, ConversionsAndChannels) {
    // Wide grey keeps its high byte, 0x1234 giving 0x12 in each channel. Sources without alpha
    // become opaque.
    const ZTColor fromWide(ZTGrayT<std::uint16_t>(0x1234));
    EXPECT_EQ(fromWide.r, 0x12);
    EXPECT_EQ(fromWide.g, 0x12);
    EXPECT_EQ(fromWide.b, 0x12);
    const ZTRGBA rgbaWide(ZTGrayT<std::uint16_t>(0xFF01));
    EXPECT_EQ(rgbaWide.r, 0xFF);
    EXPECT_EQ(rgbaWide.a, 255);
    const ZTRGBA fromByte(ZTGrayT<std::uint8_t>(9));
    EXPECT_EQ(fromByte.b, 9);
    EXPECT_EQ(fromByte.a, 255);
    const ZTColor dropped(ZTRGBA(1, 2, 3, 4));
    EXPECT_EQ(dropped.b, 3);
    const ZTRGBA opaque(ZTColor(1, 2, 3));
    EXPECT_EQ(opaque.a, 255);

    const ZTRGBA rgba(1, 2, 3, 4);
    const ZTColor color(1, 2, 3);
    EXPECT_EQ(rgba[7], 4) << "past the last channel reads alpha";
    EXPECT_EQ(color[7], 3) << "past the last channel reads blue";
    EXPECT_EQ(rgba[1], 2);
    EXPECT_EQ(ZTColor::getNumberOfChannels(), 3);
    EXPECT_EQ(ZTRGBA::getNumberOfChannels(), 4);
    EXPECT_EQ(ZTGrayT<float>::getNumberOfChannels(), 1);
    EXPECT_EQ(static_cast<float>(ZTGrayT<float>(0.25f)), 0.25f);
}

TEST(ZTPixelTypes, FloatGrayToRGBA) {
    struct Case {
        float gray;
        std::uint8_t channel;
    };
    // The grey is multiplied by 255, cut to a whole number and reduced to its low byte: 127.5
    // gives 127. Negative values must give 0 and not wrap, for -3 makes -765, whose low byte is 3.
    const Case cases[] = {
        {1.0f, 255},
        {0.5f, 127},
        {0.0f, 0},
        {2.0f, 254},  // 510, low byte
        {-0.001f, 0},
        {-3.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e10f, 255},  // past 32 bits: saturated
        {std::numeric_limits<float>::infinity(), 255},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& c : cases) {
        const ZTRGBA p(ZTGrayT<float>(c.gray));
        EXPECT_EQ(p.r, c.channel) << c.gray;
        EXPECT_EQ(p.g, c.channel) << c.gray;
        EXPECT_EQ(p.b, c.channel) << c.gray;
        EXPECT_EQ(p.a, 255) << c.gray;
    }
}

}  // namespace
