/*
 * Checks the 2D point type against hand-worked values and against the matrix type. Where the
 * arithmetic gives a predictable double the result is compared with EXPECT_EQ, while results that
 * pass through sines, cosines or an inverse get a stated margin. The random cases draw from
 * engines with fixed seeds, and randomMatrix supplies the last test with affine or projective
 * matrices. Each test keeps its state in local variables, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <type_traits>

#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGePoint2d.h"

namespace {

// As a double this is slightly off the true pi, so cos(kPi / 2) is about 6e-17 instead of 0 and
// quarter turns need a small margin.
constexpr double kPi = 3.141592653589793;


TEST(Point2d, ArithmeticWithVectors) {
    const KvGePoint2d p(1.0, 2.0);
    const KvGeVector2d v(0.5, -4.0);
    const KvGePoint2d q = p + v;
    EXPECT_EQ(q.x, 1.5);
    EXPECT_EQ(q.y, -2.0);
    const KvGePoint2d back = q - v;
    EXPECT_EQ(back.x, 1.0);
    EXPECT_EQ(back.y, 2.0);
    const KvGeVector2d d = q - p;
    EXPECT_EQ(d.x, 0.5);
    EXPECT_EQ(d.y, -4.0);
    KvGePoint2d r = p;
    r += v;
    EXPECT_EQ(r.x, q.x);
    EXPECT_EQ(r.y, q.y);
    KvGePoint2d s;
    s.setToSum(p, v);
    EXPECT_EQ(s.x, q.x);
    EXPECT_EQ(s.y, q.y);
    EXPECT_EQ(p.asVector().y, 2.0);

    // A true division: 3 / 5 is 0.6, whereas 3 * (1 / 5) is not.
    KvGePoint2d divided(3.0, -3.0);
    divided /= 5.0;
    EXPECT_EQ(divided.x, 0.6);
    EXPECT_EQ(divided.y, -0.6);
}

TEST(Point2d, DistancesAndEquality) {
    const KvGePoint2d p(1.0, 1.0);
    const KvGePoint2d q(4.0, 5.0);
    EXPECT_EQ(p.distanceTo(q), 5.0);
    EXPECT_EQ(p.distanceSquaredTo(q), 25.0);

    // Inclusive at exactly the point tolerance; one step further is not equal.
    const KvGePoint2d origin;
    EXPECT_TRUE(origin.isEqualTo(KvGePoint2d(1e-10, 0.0)));
    EXPECT_FALSE(origin.isEqualTo(KvGePoint2d(0.0, std::nextafter(1e-10, 1.0))));
    // The first KvGeTol argument is the point tolerance. Offsets of 0.375 and 0.5 give 0.140625 +
    // 0.25 = 0.390625, whose root is exactly 0.625, so no rounding blurs the boundary.
    const KvGeTol coarse(0.625, 0.0);
    EXPECT_TRUE(KvGePoint2d(1.0, 1.0).isEqualTo(KvGePoint2d(1.375, 1.5), coarse));
    EXPECT_FALSE(KvGePoint2d(1.0, 1.0).isEqualTo(KvGePoint2d(1.375, 1.5000001), coarse));

    // Points 1e-11 apart are equal under the default point tolerance.
    EXPECT_TRUE(KvGePoint2d(1.0, 2.0) == KvGePoint2d(1.0 + 1e-11, 2.0));
    EXPECT_FALSE(KvGePoint2d(1.0, 2.0) != KvGePoint2d(1.0 + 1e-11, 2.0));
    EXPECT_TRUE(KvGePoint2d(1.0, 2.0) != KvGePoint2d(1.0 + 1e-9, 2.0));

    const KvGePoint2d nan(std::numeric_limits<double>::quiet_NaN(), 0.0);
    EXPECT_FALSE(nan == nan);
}

TEST(Point2d, RotationAndScalingAboutACenter) {
    KvGePoint2d p(2.0, 1.0);
    // The offset from the centre is (1, 0), which a counterclockwise quarter turn makes (0, 1),
    // giving (1, 2).
    p.rotateBy(kPi / 2, KvGePoint2d(1.0, 1.0));
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.y, 2.0, 1e-15);

    KvGePoint2d s(2.0, 2.0);
    s.scaleBy(2.0, KvGePoint2d(1.0, 1.0));
    EXPECT_EQ(s.x, 3.0);
    EXPECT_EQ(s.y, 3.0);

    std::mt19937_64 engine(11);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    for (int i = 0; i < 200; ++i) {
        const KvGePoint2d point(coordinate(engine), coordinate(engine));
        const KvGePoint2d center(coordinate(engine), coordinate(engine));
        const double angle = coordinate(engine);
        KvGePoint2d turned = point;
        turned.rotateBy(angle, center);
        EXPECT_NEAR(turned.distanceTo(center), point.distanceTo(center), 1e-12);
        // Agrees with the matrix builder.
        EXPECT_TRUE(turned.isEqualTo(KvGeMatrix2d::rotation(angle, center) * point, KvGeTol(1e-11, 0)));
        turned.rotateBy(-angle, center);
        EXPECT_TRUE(turned.isEqualTo(point, KvGeTol(1e-11, 0.0)));

        // The factor can be negative, which throws the point to the far side of the centre. The
        // distance check therefore uses its absolute value, and the comparison with the matrix is
        // what catches a lost sign.
        const double factor = coordinate(engine);
        KvGePoint2d scaled = point;
        scaled.scaleBy(factor, center);
        EXPECT_NEAR(scaled.distanceTo(center), std::fabs(factor) * point.distanceTo(center), 1e-10);
        EXPECT_TRUE(scaled.isEqualTo(KvGeMatrix2d::scaling(factor, center) * point, KvGeTol(1e-10, 0)));
    }
}

// Random matrices with a last row far from singular, so that points stay finite.
KvGeMatrix2d randomMatrix(std::mt19937_64& engine, bool projective) {
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    KvGeMatrix2d m;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) m.entry[i][j] = value(engine);
    // Without this step the last row stays 0, 0, 1 and w is 1. With it, entry[2][2] lies between
    // 1.5 and 2.5 and the other two within 0.02 of zero, so for coordinates up to 3 the divisor w
    // stays above 1.5 - 0.12 = 1.38.
    if (projective) {
        m.entry[2][0] = 0.01 * value(engine);
        m.entry[2][1] = 0.01 * value(engine);
        m.entry[2][2] = 2.0 + value(engine) * 0.25;
    }
    return m;
}

TEST(Point2d, TransformationWithAndWithoutProjectiveDivision) {
    KvGeMatrix2d m;
    m.entry[0][0] = 2.0;
    m.entry[0][1] = 1.0;
    m.entry[0][2] = 3.0;
    m.entry[1][0] = 0.0;
    m.entry[1][1] = -1.0;
    m.entry[1][2] = 4.0;
    const KvGePoint2d p(1.0, 2.0);
    const KvGePoint2d affine = m * p;
    EXPECT_EQ(affine.x, 7.0);
    EXPECT_EQ(affine.y, 2.0);

    // w = 1 * 1 + 0 * 2 + 3 = 4.
    m.entry[2][0] = 1.0;
    m.entry[2][2] = 3.0;
    const KvGePoint2d projected = m * p;
    EXPECT_EQ(projected.x, 7.0 / 4.0);
    EXPECT_EQ(projected.y, 2.0 / 4.0);
    KvGePoint2d aliased = p;
    // The same object is input and output, so the product must read both old coordinates before
    // storing. If the new x of 1.75 reached the divisor, w would be 4.75 instead of 4.
    aliased.setToProduct(m, aliased);
    EXPECT_EQ(aliased.x, projected.x);
    EXPECT_EQ(aliased.y, projected.y);
    KvGePoint2d moved = p;
    moved.transformBy(m);
    EXPECT_EQ(moved.x, projected.x);

    // A not-a-number entry in the last row makes it projective.
    KvGeMatrix2d poisoned;
    poisoned.entry[2][1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan((poisoned * p).x));

    // Transforming by a product equals transforming twice, division or not.
    std::mt19937_64 engine(5);
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    for (bool projective : {false, true}) {
        for (int i = 0; i < 100; ++i) {
            const KvGeMatrix2d a = randomMatrix(engine, projective);
            const KvGeMatrix2d b = randomMatrix(engine, projective);
            const KvGePoint2d point(coordinate(engine), coordinate(engine));
            // The left side groups as (a * b) * point and divides by w once, the right side
            // divides after each matrix. They agree because a common factor in the homogeneous
            // coordinates cancels in the division.
            EXPECT_TRUE((a * b * point).isEqualTo(a * (b * point), KvGeTol(1e-12, 0.0)));
            if (std::fabs(a.det()) < 0.1) continue;  // keep the inverse well conditioned
            EXPECT_TRUE((a.inverse() * (a * point)).isEqualTo(point, KvGeTol(1e-10, 0.0)));
        }
    }
}

}  // namespace
