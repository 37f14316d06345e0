/*
 * Checks the vector class against hand-worked values and, where rounding matters, against seeded
 * loops of random vectors. The cases fall into three groups: tolerance and normalisation rules,
 * direction predicates and angles, and operations that build new vectors such as projection,
 * mirroring and rotation. Degenerate input gets as much attention as ordinary input, because
 * overloads with a status argument and those without it answer differently for a zero vector.
 * Exact comparisons are used where the arithmetic is exact or the sign of a zero counts; elsewhere
 * the bounds follow the expected rounding error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel/foundation/KvGeCondition.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

// Opposite directions are compared with this by EXPECT_EQ, so it has to be the double nearest to
// pi; a shorter decimal would make those checks fail.
constexpr double kPi = 3.141592653589793;

// EXPECT_EQ treats 0.0 and -0.0 as equal, so the sign bits are compared separately. A NaN
// component fails here even against itself.
void expectSameBits(const KvGeVector3d& a, const KvGeVector3d& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(std::signbit(a.x), std::signbit(b.x));
    EXPECT_EQ(std::signbit(a.y), std::signbit(b.y));
    EXPECT_EQ(std::signbit(a.z), std::signbit(b.z));
}

TEST(Vector3d, ToleranceTestsAreInclusiveAtTheTolerance) {
    const double tol = kvGeGlobalTol.vectorTolerance();
    // The next double above the tolerance. Together with tol itself it pins the boundary to one
    // representable step, so changing <= to < in the predicates would be noticed.
    const double past = std::nextafter(tol, 1.0);
    const KvGeVector3d base(3.0, -2.0, 0.0);
    EXPECT_TRUE(KvGeVector3d(tol, 0.0, 0.0).isZeroLength());
    EXPECT_FALSE(KvGeVector3d(0.0, past, 0.0).isZeroLength());
    EXPECT_TRUE(KvGeVector3d(0.0, 0.0, tol).isEqualTo(KvGeVector3d::kZero));
    EXPECT_TRUE(KvGeVector3d(0.0, 0.0, tol) == KvGeVector3d::kZero);
    EXPECT_TRUE(KvGeVector3d(0.0, 0.0, past) != KvGeVector3d::kZero);

    // The second argument is the tolerance that decides vector comparisons. The z of base is 0.0,
    // so adding 0.25 or the double just above it is exact and no rounding blurs the boundary.
    const KvGeTol loose(1e-3, 0.25);
    EXPECT_TRUE(base.isEqualTo(base + KvGeVector3d(0.0, 0.0, 0.25), loose));
    EXPECT_FALSE(base.isEqualTo(base + KvGeVector3d(0.0, 0.0, std::nextafter(0.25, 1.0)), loose));
    EXPECT_TRUE(KvGeVector3d(0.0, 0.0, -0.25).isZeroLength(loose));

    // Comparisons with NaN are false, so a NaN vector must come out as neither equal nor zero. A
    // predicate written as "not greater than the tolerance" would wrongly accept it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const KvGeVector3d withNan(1.0, nan, 0.0);
    EXPECT_FALSE(withNan == withNan);
    EXPECT_FALSE(withNan.isZeroLength());
}

TEST(Vector3d, TooShortToNormaliseStaysUnchanged) {
    KvGeVector3d tiny(1e-12, 0.0, 0.0);
    EXPECT_TRUE(tiny.isZeroLength());
    // Dividing by so small a length would blow up noise, so the vector keeps its value, including
    // the negative zero in the case below.
    tiny.normalize();
    expectSameBits(tiny, KvGeVector3d(1e-12, 0.0, 0.0));
    expectSameBits(KvGeVector3d(-0.0, 1e-13, 0.0).normal(), KvGeVector3d(-0.0, 1e-13, 0.0));

    // Preset to a value that neither call below should give, so a call that forgets to write its
    // status is caught.
    KvGeCondition status = kCondPerpendicularArgs;
    KvGeVector3d v(1e-7, 0.0, 0.0);
    // The same vector meets two tolerances: 1e-7 is within 1e-6 and counts as zero, but it exceeds
    // the global tolerance, so the second call scales it to exactly 1.0.
    v.normalize(KvGeTol(1e-10, 1e-6), status);
    EXPECT_EQ(status, kCondZeroThis);
    EXPECT_EQ(v.x, 1e-7);
    v.normalize(kvGeGlobalTol, status);
    EXPECT_EQ(status, kCondOk);
    EXPECT_EQ(v.x, 1.0);
}

TEST(Vector3d, NormalisedVectorsHaveUnitLength) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d v = rnd.vector(1e3);
        const KvGeVector3d u = v.normal();
        // Doubles just above 1 are 2.2e-16 apart and those just below 1.1e-16, so 4e-16 admits one
        // step up or three steps down.
        EXPECT_NEAR(u.length(), 1.0, 4e-16);
        EXPECT_TRUE(u.isUnitLength());
        EXPECT_TRUE(u.isCodirectionalTo(v));
        EXPECT_NEAR(u.dotProduct(v), v.length(), 1e-12 * v.length());
    }
}

TEST(Vector3d, UnitLengthNeedsMoreThanHalf) {
    // A tolerance of 10 would let even the zero vector pass a plain test of the distance from 1.
    // The length must also exceed 0.5: (0, 0.3, 0.4) has length 0.5 and fails, 0.6 passes.
    const KvGeTol huge(1.0, 10.0);
    EXPECT_FALSE(KvGeVector3d(0.5, 0.0, 0.0).isUnitLength(huge));
    EXPECT_FALSE(KvGeVector3d(0.0, 0.3, 0.4).isUnitLength(huge));
    EXPECT_FALSE(KvGeVector3d::kZero.isUnitLength(huge));
    EXPECT_TRUE(KvGeVector3d(0.0, 0.6, 0.0).isUnitLength(huge));
    EXPECT_TRUE(KvGeVector3d(0.0, 0.0, 1.0 + 1e-13).isUnitLength());
    EXPECT_FALSE(KvGeVector3d(0.0, 0.0, 1.0 + 1e-11).isUnitLength());
}

TEST(Vector3d, DirectionPredicates) {
    const KvGeVector3d v(1.0, 2.0, -2.0);
    EXPECT_TRUE(v.isParallelTo(v * -3.0));
    EXPECT_FALSE(v.isCodirectionalTo(v * -3.0));
    EXPECT_TRUE(v.isCodirectionalTo(v * 1e-6));
    EXPECT_TRUE(v.isPerpendicularTo(v.crossProduct(KvGeVector3d::kXAxis)));
    EXPECT_FALSE(v.isPerpendicularTo(KvGeVector3d::kXAxis));
    // The tolerance judges the unit vectors, not the given ones.
    const KvGeVector3d tilted(1.0, 1e-3, 0.0);
    EXPECT_FALSE(KvGeVector3d::kXAxis.isParallelTo(tilted));
    // Scaling by -1e6 reverses and lengthens tilted, yet its unit vector still strays from the x
    // axis line by about 1e-3, which is within 1.1e-3.
    EXPECT_TRUE(KvGeVector3d::kXAxis.isParallelTo(tilted * -1e6, KvGeTol(1e-10, 1.1e-3)));
    EXPECT_TRUE(KvGeVector3d::kYAxis.isPerpendicularTo(tilted, KvGeTol(1e-10, 1.1e-3)));
}

TEST(Vector3d, ZeroVectorInDirectionPredicates) {
    const KvGeVector3d v(0.0, 4.0, 3.0);
    // Without a status argument a zero vector is perpendicular to v and neither parallel nor
    // codirectional. That fits unit vector arithmetic: its dot product with a unit vector is 0 and
    // its distance from one is 1, hence tolerances below 1.
    for (double t : {1e-12, 1e-3, 0.5, 0.999}) {
        const KvGeTol tol(1e-10, t);
        EXPECT_TRUE(KvGeVector3d::kZero.isPerpendicularTo(v, tol));
        EXPECT_TRUE(v.isPerpendicularTo(KvGeVector3d::kZero, tol));
        EXPECT_FALSE(KvGeVector3d::kZero.isParallelTo(v, tol)) << t;
        EXPECT_FALSE(v.isParallelTo(KvGeVector3d::kZero, tol)) << t;
        EXPECT_FALSE(KvGeVector3d::kZero.isCodirectionalTo(v, tol)) << t;
    }

    struct Case {
        KvGeVector3d self, arg;
        bool perpendicular, parallel;
        KvGeCondition status;
    };
    // With a status argument a zero operand makes the predicates false and the status tells which
    // operand it was. When both are zero, the object itself is reported before the argument.
    const Case cases[] = {
        {KvGeVector3d::kZero, v, false, false, kCondZeroThis},
        {KvGeVector3d::kZero, KvGeVector3d::kZero, false, false, kCondZeroThis},
        {v, KvGeVector3d(0.0, 0.0, 1e-13), false, false, kCondZeroArg1},
        {v, KvGeVector3d::kXAxis, true, false, kCondOk},
        {v, v * -2.0, false, true, kCondOk},
    };
    for (const auto& c : cases) {
        KvGeCondition status = kCondPerpendicularArgs;
        EXPECT_EQ(c.self.isPerpendicularTo(c.arg, kvGeGlobalTol, status), c.perpendicular);
        EXPECT_EQ(status, c.status);
        // Reset before the next call, otherwise the status left by the previous predicate could
        // hide one that was never written.
        status = kCondPerpendicularArgs;
        EXPECT_EQ(c.self.isParallelTo(c.arg, kvGeGlobalTol, status), c.parallel);
        EXPECT_EQ(status, c.status);
        status = kCondPerpendicularArgs;
        // False in the last row as well: v * -2.0 is parallel to v but points the other way.
        EXPECT_FALSE(c.self.isCodirectionalTo(c.arg, kvGeGlobalTol, status));
        EXPECT_EQ(status, c.status);
    }
}

TEST(Vector3d, LargestComponentIndexPrefersTheLowerIndexOnTies) {
    struct Case {
        KvGeVector3d v;
        unsigned index;
    };
    // Components compare by absolute value and without a tolerance: -3.0 beats 2.0, and -1e-300
    // still beats two zeros. The zero vector gives index 0.
    const Case cases[] = {
        {{1.0, -1.0, 1.0}, 0}, {{0.0, 2.0, -2.0}, 1}, {{0.0, 0.0, 0.0}, 0},
        {{-1.0, 2.0, -3.0}, 2}, {{-0.0, 0.0, -1e-300}, 2}, {{5.0, -5.0, 4.0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.largestComponentIndex(), c.index);
}

TEST(Vector3d, ArithmeticAndIndexing) {
    KvGeVector3d v(1.0, -2.0, 3.0);
    v[1] = 4.0;
    const KvGeVector3d& cv = v;
    EXPECT_EQ(cv[0] + cv[1] + cv[2], 8.0);
    // Negation has to flip the sign of zeros too. Computing 0.0 - x instead would turn 0.0 into
    // 0.0 and fail here.
    expectSameBits(-KvGeVector3d(0.0, 1.0, -0.0), KvGeVector3d(-0.0, -1.0, 0.0));
    expectSameBits(KvGeVector3d(0.0, 0.0, 2.0).negate(), KvGeVector3d(-0.0, -0.0, -2.0));
    // A true division: 1/3 times 3 differs from 3/3 in the last bit for some values.
    const KvGeVector3d w(0.1, 49.0, 3.0);
    EXPECT_EQ((w / 3.0).x, 0.1 / 3.0);
    // 49 times the rounded reciprocal of 49 gives 0.9999999999999999, so a division done through
    // the reciprocal would miss 1.0.
    EXPECT_EQ((w / 49.0).y, 1.0);
    expectSameBits(2.0 * w, w * 2.0);
    const KvGeVector3d a(1.0, 2.0, 3.0), b(-4.0, 5.0, 0.5);
    // The product is (-14, -12.5, 13), and each step is exact in binary. Its dot product with a is
    // -14 - 25 + 39 = 0, so the zeros below can be tested without a tolerance.
    const KvGeVector3d c = a.crossProduct(b);
    EXPECT_EQ(c.dotProduct(a), 0.0);
    EXPECT_EQ(c.dotProduct(b), 0.0);
    expectSameBits(c, -b.crossProduct(a));
    EXPECT_EQ(KvGeVector3d(2.0, 3.0, 6.0).length(), 7.0);
}

TEST(Vector3d, AnglesOfEqualAndOppositeDirections) {
    const KvGeVector3d axisLike[] = {{0, 0, 2}, {-3, 0, 0}, {1, 2, 2}, {0, 3, 4}};
    for (const auto& v : axisLike) {
        EXPECT_EQ(v.angleTo(v), 0.0);
        // Parallel vectors have no cross product for the reference to judge, so the angle must
        // stay exactly 0 and not become a full turn, whichever way the reference points.
        EXPECT_EQ(v.angleTo(v * 5.0, KvGeVector3d(0.3, -1, 1)), 0.0);
        EXPECT_EQ(v.angleTo(v, KvGeVector3d(-0.3, 1, -1)), 0.0);
        EXPECT_EQ(v.angleTo(-v, KvGeVector3d(-0.3, 1, -1)), kPi);
    }
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d v = rnd.direction();
        const KvGeVector3d ref = rnd.direction();
        // acos near 1 turns a cosine a few rounding steps below 1 into about 2e-8.
        EXPECT_LE(v.angleTo(v), 3e-8);
        EXPECT_LE(v.angleTo(v, ref), 3e-8);
        EXPECT_LE(v.angleTo(v, -ref), 3e-8);
        EXPECT_NEAR(v.angleTo(-v), kPi, 1e-7);
        EXPECT_NEAR(v.angleTo(-v, ref), kPi, 1e-7);
        // Scaled copies: the oriented angle never reaches a full turn.
        const KvGeVector3d w = v * rnd.uniform(0.01, 100.0);
        // For scaled copies the cross product is zero or mere rounding noise. Negating it makes
        // the reference oppose that noise, which asks for the angle measured the long way round;
        // the tiny ref term keeps the reference nonzero when the noise vanishes.
        const double oriented = v.angleTo(w, -(v.crossProduct(w)) + ref * 1e-30);
        EXPECT_GE(oriented, 0.0);
        EXPECT_LT(oriented, 2.0 * kPi);
        EXPECT_TRUE(oriented < 1e-7 || oriented > 2.0 * kPi - 1e-7) << oriented;
    }
}

TEST(Vector3d, AnglesFollowTheReferenceVector) {
    const KvGeVector3d x = KvGeVector3d::kXAxis, y(0.0, 3.0, 0.0);
    EXPECT_NEAR(x.angleTo(y), kPi / 2.0, 1e-15);
    EXPECT_NEAR(x.angleTo(y, KvGeVector3d::kZAxis), kPi / 2.0, 1e-15);
    // x × y points along +z, against this reference, so the result is 2 pi - pi/2 = 3 pi/2. A zero
    // reference, as below, leaves the plain angle.
    EXPECT_NEAR(x.angleTo(y, -KvGeVector3d::kZAxis), 3.0 * kPi / 2.0, 1e-15);
    EXPECT_NEAR(x.angleTo(y, KvGeVector3d::kZero), kPi / 2.0, 1e-15);

    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d a = rnd.direction(), b = rnd.direction(), ref = rnd.direction();
        const double plain = a.angleTo(b);
        EXPECT_NEAR(a.angleTo(b, true), plain, 1e-12);
        EXPECT_NEAR(a.angleTo(b, ref, true), a.angleTo(b, ref), 1e-12);
        // Either orientation of the reference gives the two halves of a turn.
        EXPECT_NEAR(a.angleTo(b, ref) + a.angleTo(b, -ref), 2.0 * kPi, 1e-12);
        // Rotating a about a × b by the angle reaches b's direction.
        KvGeVector3d turned = a;
        turned.rotateBy(plain, a.crossProduct(b));
        EXPECT_TRUE(turned.normal().isEqualTo(b.normal(), KvGeTol(1e-10, 1e-9)));
    }
    // A zero vector has no direction, and the plain form answers NaN. The form with the flag gives
    // 0.0 for the two very short vectors below, although they are perpendicular.
    EXPECT_TRUE(std::isnan(KvGeVector3d::kZero.angleTo(x)));
    EXPECT_EQ(KvGeVector3d(1e-11, 0, 0).angleTo(KvGeVector3d(0, 1e-11, 0), true), 0.0);
}

TEST(Vector3d, PerpendicularVectorIsANormalisedHookResult) {
    struct Case {
        KvGeVector3d source, expected;
    };
    // The rows fit two formulas, normalised afterwards: (z, 0, -x) for vectors along z and (-y, x,
    // 0) otherwise. So (0, 0, -5) gives (-5, 0, -0) and then (-1, 0, -0), while the zero vector
    // takes the second formula and stays zero.
    const Case cases[] = {
        {{0.0, 0.0, 1.0}, {1.0, 0.0, -0.0}},
        {{1.0, 0.0, 0.0}, {-0.0, 1.0, 0.0}},
        {{0.0, 0.0, 0.0}, {-0.0, 0.0, 0.0}},
        {{0.0, 0.0, -5.0}, {-1.0, 0.0, -0.0}},
        {{0.0, 3.0, 0.0}, {-1.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) expectSameBits(c.source.perpendicularVector(), c.expected);
    EXPECT_TRUE(KvGeVector3d::kZero.perpendicularVector() == KvGeVector3d::kZero);

    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        // Even rounds stay close to the z axis, where (-y, x, 0) would be very short and a poor
        // source for a unit vector.
        const KvGeVector3d v = i % 2 ? rnd.vector() : KvGeVector3d(rnd.uniform(-0.01, 0.01),
                                                                  rnd.uniform(-0.01, 0.01), 1.0);
        const KvGeVector3d p = v.perpendicularVector();
        EXPECT_NEAR(p.length(), 1.0, 4e-16);
        EXPECT_TRUE(p.isPerpendicularTo(v));
    }
}

TEST(Vector3d, PerpendicularVectorGoesThroughTheHookTable) {
    kvtest::HookGuard guard;
    // The hook writes a vector of length 5 and the method returns (0, 0.6, -0.8), so normalising
    // is the method's work and a hook need not do it.
    kvGeHooks.perpendicularVector = [](const KvGeVector3d&, KvGeVector3d& r) { r.set(0, 3, -4); };
    EXPECT_EQ(KvGeVector3d::kXAxis.perpendicularVector(), KvGeVector3d(0.0, 0.6, -0.8));
}

TEST(Vector3d, ProjectionsLandInThePlane) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d v = rnd.vector(), n = rnd.direction(), d = rnd.direction();
        const KvGeVector3d ortho = v.orthoProject(n);
        EXPECT_NEAR(ortho.dotProduct(n), 0.0, 1e-12 * v.length());
        // What the projection removes must lie along the normal. If v is almost in the plane
        // already, that remainder is too short to have a direction, hence the second alternative.
        EXPECT_TRUE((v - ortho).isParallelTo(n, KvGeTol(1e-10, 1e-9)) ||
                    (v - ortho).isZeroLength(KvGeTol(1e-10, 1e-9)));
        // A projection along d divides by the cosine between d and n, so directions nearly in the
        // plane magnify rounding beyond the bounds below.
        if (std::fabs(d.normal().dotProduct(n.normal())) < 0.1) continue;
        const KvGeVector3d along = v.project(n, d);
        EXPECT_NEAR(along.dotProduct(n), 0.0, 1e-10 * v.length());
        EXPECT_TRUE((v - along).isParallelTo(d, KvGeTol(1e-10, 1e-8)));
    }
}

TEST(Vector3d, StatusFormsOfProjectionsLeaveTheInputOnDegenerateArguments) {
    const KvGeVector3d v(1.0, 2.0, 3.0);
    const KvGeVector3d n = KvGeVector3d::kZAxis, inPlane(1.0, 1.0, 0.0);
    struct Case {
        KvGeVector3d normal, direction;
        KvGeCondition status;
    };
    // The first row has both arguments zero and shows that the normal is checked first. In the
    // third the direction lies in the plane, so moving along it never reaches the plane.
    const Case cases[] = {
        {KvGeVector3d::kZero, KvGeVector3d::kZero, kCondZeroArg1},
        {n, KvGeVector3d(0.0, 0.0, 1e-13), kCondZeroArg2},
        {n, inPlane, kCondPerpendicularArgs},
        {n, KvGeVector3d(1.0, 0.0, 1.0), kCondOk},
    };
    for (const auto& c : cases) {
        KvGeCondition status = kCondZeroThis;
        const KvGeVector3d r = v.project(c.normal, c.direction, kvGeGlobalTol, status);
        EXPECT_EQ(status, c.status);
        if (c.status != kCondOk) expectSameBits(r, v);
    }
    KvGeCondition status = kCondZeroThis;
    // The height 3 over the plane is removed along (1, 0, 1): (1, 2, 3) - 3 * (1, 0, 1) = (-2, 2,
    // 0).
    EXPECT_EQ(v.project(n, KvGeVector3d(1.0, 0.0, 1.0), kvGeGlobalTol, status),
              KvGeVector3d(-2.0, 2.0, 0.0));
    expectSameBits(v.orthoProject(KvGeVector3d(0, 1e-12, 0), kvGeGlobalTol, status), v);
    EXPECT_EQ(status, kCondZeroArg1);
    EXPECT_EQ(v.orthoProject(n, kvGeGlobalTol, status), KvGeVector3d(1.0, 2.0, 0.0));
    EXPECT_EQ(status, kCondOk);
}

TEST(Vector3d, MirrorTwiceIsTheIdentity) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d n = rnd.direction().normal();
        const KvGeVector3d v = rnd.vector();
        KvGeVector3d m = v;
        m.mirror(n);
        // Mirroring reverses the component along the normal and keeps the length, which is why a
        // second pass restores v.
        EXPECT_NEAR(m.dotProduct(n), -v.dotProduct(n), 1e-13);
        EXPECT_NEAR(m.length(), v.length(), 1e-13);
        m.mirror(n);
        EXPECT_TRUE(m.isEqualTo(v, KvGeTol(1e-10, 1e-13)));
    }
}

TEST(Vector3d, RotationKeepsLengthAndAxisComponent) {
    KvGeVector3d x = KvGeVector3d::kXAxis;
    // The axis has length 7 to show that its length does not scale the result. The cosine of kPi /
    // 2 is about 6e-17 rather than 0, hence the small tolerance.
    x.rotateBy(kPi / 2.0, KvGeVector3d(0.0, 0.0, 7.0));
    EXPECT_TRUE(x.isEqualTo(KvGeVector3d::kYAxis, KvGeTol(0, 1e-15)));  // right-handed

    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d v = rnd.vector(), axis = rnd.direction();
        const double angle = rnd.angle();
        KvGeVector3d r = v;
        r.rotateBy(angle, axis);
        EXPECT_NEAR(r.length(), v.length(), 1e-13);
        EXPECT_NEAR(r.dotProduct(axis.normal()), v.dotProduct(axis.normal()), 1e-13);
        r.rotateBy(angle, -axis * 3.0);  // the same angle about the reversed axis undoes it
        EXPECT_TRUE(r.isEqualTo(v, KvGeTol(0, 1e-12)));
    }
}

TEST(Vector3d, RotationAboutAZeroAxisOnlyScalesByTheCosine) {
    for (double angle : {0.0, 0.3, 2.0, -4.0}) {
        KvGeVector3d v(1.5, -2.0, 0.25);
        // With a zero axis the sine and axis terms of the rotation formula vanish and v *
        // cos(angle) remains. At angle 2.0 the x of 1.5 becomes about -0.62, so the length is not
        // kept.
        v.rotateBy(angle, KvGeVector3d::kZero);
        EXPECT_EQ(v.x, std::cos(angle) * 1.5);
        EXPECT_EQ(v.y, std::cos(angle) * -2.0);
        EXPECT_EQ(v.z, std::cos(angle) * 0.25);
        // An axis too short to normalise acts almost the same way.
        KvGeVector3d w(1.5, -2.0, 0.25);
        // This axis is not scaled up to unit length, so the other terms add at most a few 1e-13
        // for a vector of length 2.5, within the 1e-12 allowed.
        w.rotateBy(angle, KvGeVector3d(0.0, 1e-13, 0.0));
        EXPECT_TRUE(
            w.isEqualTo(KvGeVector3d(1.5, -2.0, 0.25) * std::cos(angle), KvGeTol(0, 1e-12)));
    }
}

}  // namespace
