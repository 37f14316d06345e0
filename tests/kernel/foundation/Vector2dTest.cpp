/*
 * Checks the 2D vector type: arithmetic, tolerances, normalisation, angles, direction predicates,
 * rotation, mirroring and transformation by a matrix. Each topic starts from small cases with
 * known answers, and several add random vectors that test properties such as preserved length or
 * agreement between two methods. Calls that take a KvGeCondition are checked for both the answer
 * and the reported status. Zero-length vectors recur throughout, because they have no direction
 * and each operation handles them by its own rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <type_traits>

#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeVector2d.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;


// The seed is fixed, so each new instance starts the same sequence again and a failing case can be
// repeated.
struct RandomVectors {
    std::mt19937_64 engine{20240611};
    std::uniform_real_distribution<double> coordinate{-100.0, 100.0};
    KvGeVector2d next() { return KvGeVector2d(coordinate(engine), coordinate(engine)); }
};

TEST(Vector2d, ArithmeticAndSignedZeros) {
    const KvGeVector2d v(3.0, -4.0);
    EXPECT_EQ((2.0 * v).x, 6.0);
    EXPECT_EQ((2.0 * v).y, -8.0);
    const KvGeVector2d d = v - KvGeVector2d(1.0, 1.0);
    EXPECT_EQ(d.x, 2.0);
    EXPECT_EQ(d.y, -5.0);
    EXPECT_EQ(v.dotProduct(KvGeVector2d(2.0, 1.0)), 2.0);
    EXPECT_EQ(v.length(), 5.0);
    EXPECT_EQ(v[0], 3.0);
    KvGeVector2d w = v;
    w[1] = 7.0;
    EXPECT_EQ(w.y, 7.0);

    // Negation flips sign bits, so zeros become negative zeros.
    const KvGeVector2d negated = -KvGeVector2d(0.0, 1.0);
    // The sign bit has to be read directly, since -0.0 == 0.0 is true and an ordinary comparison
    // would miss the difference.
    EXPECT_TRUE(std::signbit(negated.x));
    EXPECT_EQ(negated.y, -1.0);
    KvGeVector2d inPlace(0.0, -0.0);
    inPlace.negate();
    EXPECT_TRUE(std::signbit(inPlace.x));
    EXPECT_FALSE(std::signbit(inPlace.y));
}

TEST(Vector2d, EqualityIsInclusiveAtTheVectorTolerance) {
    // Exactly one tolerance apart: equal; one step further: not.
    const KvGeVector2d origin(0.0, 0.0);
    EXPECT_TRUE(origin.isEqualTo(KvGeVector2d(1e-12, 0.0)));
    EXPECT_FALSE(origin.isEqualTo(KvGeVector2d(std::nextafter(1e-12, 1.0), 0.0)));
    // A 3-4-5 triangle in binary fractions makes the boundary exact.
    const KvGeTol coarse(0.0, 0.625);
    // The second KvGeTol argument is the vector tolerance and the one that counts here; the point
    // tolerance is 0. The offsets 0.375 and 0.5 have length 0.625.
    EXPECT_TRUE(KvGeVector2d(1.0, 1.0).isEqualTo(KvGeVector2d(1.375, 1.5), coarse));
    EXPECT_FALSE(KvGeVector2d(1.0, 1.0).isEqualTo(KvGeVector2d(1.375, 1.5000001), coarse));

    // Vectors 1e-11 apart differ under the default vector tolerance.
    EXPECT_FALSE(KvGeVector2d(1.0, 2.0) == KvGeVector2d(1.0 + 1e-11, 2.0));
    EXPECT_TRUE(KvGeVector2d(1.0, 2.0) != KvGeVector2d(1.0 + 1e-11, 2.0));
    EXPECT_TRUE(KvGeVector2d(1.0, 2.0) == KvGeVector2d(1.0 + 1e-13, 2.0));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The distance is not a number, so the comparison fails even for identical operands.
    EXPECT_FALSE(KvGeVector2d(nan, 0.0).isEqualTo(KvGeVector2d(nan, 0.0)));
}

TEST(Vector2d, ZeroAndUnitLength) {
    EXPECT_TRUE(KvGeVector2d(1e-12, 0.0).isZeroLength());
    EXPECT_FALSE(KvGeVector2d(0.0, 2e-12).isZeroLength());
    // The limit is inclusive for this test too: a length of 2e-12 still counts as zero under a
    // tolerance of 2e-12.
    EXPECT_TRUE(KvGeVector2d(0.0, 2e-12).isZeroLength(KvGeTol(0.0, 2e-12)));

    EXPECT_TRUE(KvGeVector2d(0.6, 0.8).isUnitLength());
    EXPECT_TRUE(KvGeVector2d(1.0 + 1e-13, 0.0).isUnitLength());
    EXPECT_FALSE(KvGeVector2d(1.0 + 1e-11, 0.0).isUnitLength());
    // Length 0.5 or less is never unit length, however loose the tolerance.
    const KvGeTol huge(1e6, 1e6);
    EXPECT_FALSE(KvGeVector2d(0.5, 0.0).isUnitLength(huge));
    EXPECT_FALSE(KvGeVector2d(0.0, 0.0).isUnitLength(huge));
    // Once the length is above 0.5 the tolerance decides, and this one is far larger than the
    // deviation of about 0.5.
    EXPECT_TRUE(KvGeVector2d(0.0, 0.50001).isUnitLength(huge));
}

TEST(Vector2d, NormalizeDividesByTheLengthAndSparesShortVectors) {
    // A true division: 3 / 5 is 0.6, whereas 3 * (1 / 5) is not.
    KvGeVector2d v(3.0, 4.0);
    v.normalize();
    EXPECT_EQ(v.x, 0.6);
    EXPECT_EQ(v.y, 0.8);
    EXPECT_EQ(KvGeVector2d(-3.0, 4.0).normal().x, -0.6);

    RandomVectors random;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector2d w = random.next();
        const KvGeVector2d u = w.normal();
        EXPECT_NEAR(u.length(), 1.0, 1e-15);
        EXPECT_TRUE(u.isUnitLength());
        // Unit length alone would not reveal a flipped or turned result, so the direction is
        // compared with the original as well.
        EXPECT_TRUE(u.isCodirectionalTo(w));
    }

    // At the vector tolerance or below nothing changes, with either form.
    KvGeVector2d tiny(1e-12, 0.0);
    tiny.normalize();
    EXPECT_EQ(tiny.x, 1e-12);
    // The status starts as the success value, so the zero vector must actively set it. The next
    // call must then set it back, since the variable still holds the failure.
    KvGeCondition status = kCondOk;
    KvGeVector2d zero(0.0, 0.0);
    zero.normalize(kvGeGlobalTol, status);
    EXPECT_EQ(status, kCondZeroThis);
    EXPECT_EQ(zero.x, 0.0);
    EXPECT_EQ(zero.y, 0.0);
    KvGeVector2d regular(0.0, -2.0);
    regular.normalize(kvGeGlobalTol, status);
    EXPECT_EQ(status, kCondOk);
    EXPECT_EQ(regular.y, -1.0);
    // Just above the tolerance the vector is normalised.
    KvGeVector2d shortOne(2e-12, 0.0);
    shortOne.normalize(kvGeGlobalTol, status);
    EXPECT_EQ(status, kCondOk);
    EXPECT_EQ(shortOne.x, 1.0);
}

TEST(Vector2d, DirectionAngle) {
    // A vector and its expected direction, counted counterclockwise from the x axis, from 0 up to
    // but not including a full turn.
    struct Case {
        KvGeVector2d v;
        double expected;
    };
    // The zero vector is expected to give the same angle as straight down. The vector (1e-10, -5)
    // truly lies 2e-11 past 3 * pi / 2, far more than the 1e-15 allowed, so such nearly vertical
    // vectors must be reported as exactly vertical.
    const Case cases[] = {
        {{0.0, 1.0}, kPi / 2},        {{0.0, -1.0}, 3 * kPi / 2},   {{0.0, 0.0}, 3 * kPi / 2},
        {{-1.0, 0.0}, kPi},           {{1.0, 0.0}, 0.0},            {{1.0, 1.0}, kPi / 4},
        {{-1.0, 1.0}, 3 * kPi / 4},   {{-1.0, -1.0}, 5 * kPi / 4},  {{1.0, -1.0}, 7 * kPi / 4},
        {{1e-10, -5.0}, 3 * kPi / 2}, {{-1e-10, 5.0}, kPi / 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.v.angle(), c.expected, 1e-15) << c.v.x << ", " << c.v.y;

    // Just below a full turn, but below it.
    const double nearlyFull = KvGeVector2d(1.0, -1e-12).angle();
    // Doubles near 2 * pi are about 9e-16 apart, so subtracting 1e-12 still leaves a distinct
    // value below the full turn.
    EXPECT_LT(nearlyFull, kTwoPi);
    EXPECT_NEAR(nearlyFull, kTwoPi - 1e-12, 1e-15);
    // A clockwise angle lost in the addition of 2pi reports 0, not 2pi.
    EXPECT_EQ(KvGeVector2d(1.0, -1e-17).angle(), 0.0);

    RandomVectors random;
    for (int i = 0; i < 500; ++i) {
        const KvGeVector2d v = random.next();
        const double a = v.angle();
        // The range is asserted, so the test stops at the first angle outside it instead of
        // repeating the failure for later vectors.
        ASSERT_GE(a, 0.0);
        ASSERT_LT(a, kTwoPi);
        // Rebuilding a unit vector from the angle shows that the right quadrant was chosen, which
        // the range check cannot tell.
        EXPECT_TRUE(KvGeVector2d(std::cos(a), std::sin(a)).isCodirectionalTo(v, KvGeTol(0.0, 1e-12)));
    }
}

TEST(Vector2d, AnglesBetweenVectors) {
    const KvGeVector2d x(1.0, 0.0);
    // The oriented angle runs counterclockwise, so reaching -y from x takes three quarters of a
    // turn. The plain angle is the smaller one and has no direction.
    EXPECT_NEAR(x.orientedAngleTo(KvGeVector2d(0.0, -1.0)), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(x.angleTo(KvGeVector2d(0.0, -1.0)), kPi / 2, 1e-15);
    EXPECT_NEAR(x.orientedAngleTo(KvGeVector2d(0.0, 1.0)), kPi / 2, 1e-15);

    // Cosines rounded past +-1 are clamped.
    const KvGeVector2d v(3.0, 3.0);
    // acos of a value outside -1 to 1 is not a number, so a cosine that rounds slightly too far
    // has to be brought back before the call.
    EXPECT_EQ(v.angleTo(v), 0.0);
    EXPECT_EQ(v.orientedAngleTo(v), 0.0);
    EXPECT_EQ(v.angleTo(-v), kPi);
    EXPECT_EQ(v.orientedAngleTo(-v), kPi);

    // Codirectional, cosine exactly 1, cross product rounded below zero: 0, not 2pi.
    const KvGeVector2d a(-0.50812388628872895, -4.6012099168103902);
    const KvGeVector2d b = 28.611321117164586 * a;
    // The sign of the cross product decides whether the angle is subtracted from a full turn.
    // Doing that to an angle of 0 would give 2 * pi, which lies outside the promised range.
    EXPECT_EQ(a.orientedAngleTo(b), 0.0);

    // A zero-length operand has no angle.
    EXPECT_TRUE(std::isnan(x.angleTo(KvGeVector2d())));

    RandomVectors random;
    for (int i = 0; i < 500; ++i) {
        const KvGeVector2d p = random.next();
        const KvGeVector2d q = random.next();
        const double unsignedAngle = p.angleTo(q);
        const double oriented = p.orientedAngleTo(q);
        ASSERT_GE(unsignedAngle, 0.0);
        ASSERT_LE(unsignedAngle, kPi);
        ASSERT_GE(oriented, 0.0);
        ASSERT_LT(oriented, kTwoPi);
        EXPECT_DOUBLE_EQ(unsignedAngle, q.angleTo(p));
        // The oriented angle is either the plain angle or a full turn minus it, so the smaller of
        // the two must match.
        EXPECT_NEAR(std::min(oriented, kTwoPi - oriented), unsignedAngle, 1e-12);
        // Going from p to q and on to p again completes one turn, for example 3 * pi / 2 + pi / 2.
        // Codirectional vectors would give 0 instead, but random pairs do not come close to that.
        EXPECT_NEAR(oriented + q.orientedAngleTo(p), kTwoPi, 1e-12);
        // Turning p by the oriented angle lands on q's direction.
        KvGeVector2d turned = p;
        turned.rotateBy(oriented);
        EXPECT_TRUE(turned.isCodirectionalTo(q, KvGeTol(0.0, 1e-10)));
    }
}

TEST(Vector2d, DirectionPredicates) {
    const KvGeVector2d x(2.0, 0.0);
    const KvGeVector2d zero;
    // The other vector with the three answers expected when it is compared with x.
    struct Case {
        KvGeVector2d w;
        bool codirectional, parallel, perpendicular;
    };
    // Parallel accepts both senses and codirectional just the same one. Entries with a component
    // of 1e-13 lie within the default vector tolerance of 1e-12 and count as exact.
    const Case cases[] = {
        {{5.0, 0.0}, true, true, false},
        {{-5.0, 0.0}, false, true, false},
        {{0.0, 3.0}, false, false, true},
        {{0.0, -3.0}, false, false, true},
        {{1.0, 1.0}, false, false, false},
        {{1.0, 1e-13}, true, true, false},
        {{-1.0, 1e-13}, false, true, false},
        {{1e-13, 1.0}, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x.isCodirectionalTo(c.w), c.codirectional) << c.w.x << ", " << c.w.y;
        EXPECT_EQ(x.isParallelTo(c.w), c.parallel) << c.w.x << ", " << c.w.y;
        EXPECT_EQ(x.isPerpendicularTo(c.w), c.perpendicular) << c.w.x << ", " << c.w.y;
    }

    // The vector tolerance sets how far from the exact relation we may be.
    const KvGeVector2d slanted(1e-3, 1.0);
    // The slant is about 1e-3, so it passes with a tolerance of 1e-2 and fails with 1e-4.
    EXPECT_TRUE(x.isPerpendicularTo(slanted, KvGeTol(0.0, 1e-2)));
    EXPECT_FALSE(x.isPerpendicularTo(slanted, KvGeTol(0.0, 1e-4)));
    EXPECT_TRUE(x.isParallelTo(KvGeVector2d(-1.0, 1e-3), KvGeTol(0.0, 1e-2)));
    EXPECT_FALSE(x.isParallelTo(KvGeVector2d(-1.0, 1e-3), KvGeTol(0.0, 1e-4)));

    // The zero vector: perpendicular to anything, parallel to nothing non-zero.
    EXPECT_TRUE(zero.isPerpendicularTo(x));
    EXPECT_FALSE(zero.isParallelTo(x, KvGeTol(0.0, 0.9)));
    EXPECT_FALSE(x.isCodirectionalTo(zero, KvGeTol(0.0, 0.9)));

    // Status forms name the degenerate operand and answer false.
    KvGeCondition status = kCondOk;
    EXPECT_FALSE(zero.isParallelTo(x, kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondZeroThis);
    EXPECT_FALSE(x.isParallelTo(zero, kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondZeroArg1);
    // This differs from the form without a status, which calls the zero vector perpendicular to x.
    // With a status the degenerate operand is reported and the answer is false.
    EXPECT_FALSE(zero.isPerpendicularTo(x, kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondZeroThis);
    EXPECT_FALSE(x.isCodirectionalTo(zero, kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondZeroArg1);
    EXPECT_TRUE(x.isParallelTo(KvGeVector2d(-1.0, 0.0), kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondOk);
    EXPECT_TRUE(x.isPerpendicularTo(KvGeVector2d(0.0, 4.0), kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondOk);
    // A false answer with kCondOk is a genuine no, which the caller can tell apart from a
    // zero-length operand by the status.
    EXPECT_FALSE(x.isCodirectionalTo(KvGeVector2d(-1.0, 0.0), kvGeGlobalTol, status));
    EXPECT_EQ(status, kCondOk);
}

TEST(Vector2d, RotationKeepsLengthAndComposes) {
    KvGeVector2d quarter(1.0, 0.0);
    quarter.rotateBy(kPi / 2);
    EXPECT_NEAR(quarter.x, 0.0, 1e-16);
    EXPECT_EQ(quarter.y, 1.0);

    // Angles come from an engine of their own, so drawing them does not shift the sequence of
    // vectors.
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> angle(-10.0, 10.0);
    RandomVectors random;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector2d v = random.next();
        const double a = angle(engine);
        const double b = angle(engine);
        KvGeVector2d once = v;
        once.rotateBy(a);
        EXPECT_NEAR(once.length(), v.length(), 1e-12);
        // The dot product with the turned vector is the squared length times cos(a). This ties the
        // result to the angle, where the length check accepts any rotation.
        EXPECT_NEAR(v.dotProduct(once), v.length() * v.length() * std::cos(a), 1e-10);
        KvGeVector2d twice = once;
        twice.rotateBy(b);
        KvGeVector2d sum = v;
        sum.rotateBy(a + b);
        EXPECT_TRUE(twice.isEqualTo(sum, KvGeTol(0.0, 1e-11)));
        // Turning back by the sum must undo both steps and return the original vector.
        twice.rotateBy(-(a + b));
        EXPECT_TRUE(twice.isEqualTo(v, KvGeTol(0.0, 1e-11)));
        // The same as the rotation matrix.
        const KvGeVector2d byMatrix = KvGeMatrix2d::rotation(a, KvGePoint2d(5.0, -3.0)) * v;
        // The matrix turns about (5, -3), but vectors ignore translation, so the centre makes no
        // difference to the result.
        EXPECT_TRUE(byMatrix.isEqualTo(once, KvGeTol(0.0, 1e-11)));
    }
}

TEST(Vector2d, MirrorIsAnInvolutionFixingItsAxis) {
    KvGeVector2d v(1.0, 1.0);
    v.mirror(KvGeVector2d::kXAxis);
    EXPECT_EQ(v.x, 1.0);
    EXPECT_EQ(v.y, -1.0);

    RandomVectors random;
    for (int i = 0; i < 200; ++i) {
        // The axis is normalised first, so the dot products below are the lengths of the
        // components along and across it.
        const KvGeVector2d axis = random.next().normal();
        const KvGeVector2d w = random.next();
        KvGeVector2d image = w;
        image.mirror(axis);
        EXPECT_NEAR(image.length(), w.length(), 1e-12);
        EXPECT_NEAR(image.dotProduct(axis), w.dotProduct(axis), 1e-12);
        // This is the axis turned by a quarter, so it is perpendicular to it. Mirroring keeps the
        // component along the axis and reverses the one across it.
        const KvGeVector2d across(-axis.y, axis.x);
        EXPECT_NEAR(image.dotProduct(across), -w.dotProduct(across), 1e-12);
        image.mirror(axis);
        EXPECT_TRUE(image.isEqualTo(w, KvGeTol(0.0, 1e-11)));
    }
}

TEST(Vector2d, TransformUsesTheLinearPartOnly) {
    KvGeMatrix2d m;
    m.entry[0][0] = 2.0;
    m.entry[0][1] = 3.0;
    m.entry[1][0] = -1.0;
    m.entry[1][1] = 4.0;
    m.entry[0][2] = 100.0;
    m.entry[1][2] = 200.0;
    m.entry[2][0] = 7.0;  // projective row is ignored for vectors
    const KvGeVector2d v(1.0, 2.0);
    // The rows give 2 * 1 + 3 * 2 = 8 and -1 * 1 + 4 * 2 = 7. With the translation added they
    // would be 108 and 207.
    const KvGeVector2d r = m * v;
    EXPECT_EQ(r.x, 8.0);
    EXPECT_EQ(r.y, 7.0);
    KvGeVector2d aliased = v;
    // Input and output are the same object. If the new x of 8 were stored before y was computed, y
    // would become -8 + 8 = 0 instead of 7.
    aliased.setToProduct(m, aliased);
    EXPECT_EQ(aliased.x, 8.0);
    EXPECT_EQ(aliased.y, 7.0);
    KvGeVector2d moved = v;
    moved.transformBy(m);
    EXPECT_EQ(moved.x, 8.0);
    EXPECT_EQ(moved.y, 7.0);
}

}  // namespace
