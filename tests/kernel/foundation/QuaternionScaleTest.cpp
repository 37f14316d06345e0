/*
 * Checks quaternions and 3D scales through the matrices they produce and are recovered from. The
 * quaternion tests go from angle and axis to quaternion to matrix and back, then cover products,
 * turning one direction onto another, and reading the angle and axis out again. The scale tests
 * split a matrix into a rotation and three factors and multiply them together again. A zero
 * tolerance marks results that must match exactly, and small tolerances absorb rounding.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/foundation/Matrix3dTestChecks.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeQuaternion.h"
#include "kernel/foundation/KvGeScale3d.h"
#include "tests/support/KvGeRandomValues.h"

namespace {

using kvtest::maxDifference;

constexpr double kPi = 3.141592653589793;

// q and -q are the same rotation.
bool sameRotation(const KvGeQuaternion& a, const KvGeQuaternion& b, double tol) {
    // The same value serves as point and vector tolerance, so the result does not depend on which
    // of the two the quaternion comparison reads.
    const KvGeTol t(tol, tol);
    return a.isEqualTo(b, t) || a.isEqualTo(-b, t);
}

TEST(Quaternion, RotationAboutAnAxis) {
    KvGeQuaternion q;
    // The axis has length 2 on purpose. It must be normalised first, otherwise z would come out as
    // 2 * sin(pi / 4), about 1.41, instead of 0.71.
    q.setToRotation(kPi / 2.0, KvGeVector3d(0.0, 0.0, 2.0));
    EXPECT_NEAR(q.w, std::cos(kPi / 4.0), 1e-16);
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 0.0);
    EXPECT_NEAR(q.z, std::sin(kPi / 4.0), 1e-16);
    EXPECT_TRUE((q.getMatrix() * KvGeVector3d::kXAxis).isEqualTo(KvGeVector3d::kYAxis,
                                                                KvGeTol(0, 1e-15)));
    // Index 0 is the scalar part w, and 1 to 3 are x, y and z.
    EXPECT_EQ(q[0], q.w);
    EXPECT_EQ(q[3], q.z);
    q[1] = 0.25;
    EXPECT_EQ(q.x, 0.25);
}

TEST(Quaternion, MatrixAndQuaternionAgreeOnBothBranches) {
    kvtest::RandomValues rnd;
    // The trace of a rotation matrix is 1 + 2 * cos(angle). Angles within 2.0 of zero give at
    // least 1 - 0.83 = 0.17, while angles from 2.2 to 4.1 give at most about -0.15, so the two
    // ranges reach different branches of setFromMatrix.
    int positiveTrace = 0, otherTrace = 0;
    for (int i = 0; i < 400; ++i) {
        // Half of the angles near a half turn, where the trace is not positive.
        const double angle = i % 2 ? rnd.uniform(2.2, 4.1) : rnd.uniform(-2.0, 2.0);
        KvGeQuaternion q;
        q.setToRotation(angle, rnd.direction());
        const KvGeMatrix3d m = q.getMatrix();
        (m(0, 0) + m(1, 1) + m(2, 2) > 0.0 ? positiveTrace : otherTrace)++;
        KvGeQuaternion back;
        back.setFromMatrix(m);
        // The matrix is the same for q and -q, so the sign that comes back is not fixed.
        EXPECT_TRUE(sameRotation(back, q, 1e-14)) << angle;
        EXPECT_LE(maxDifference(back.getMatrix(), m), 1e-14);
        EXPECT_NEAR(m.det(), 1.0, 1e-14);
        EXPECT_TRUE(m.isOrthogonal());
    }
    // These counts guard the test itself: if the angle ranges were changed so that one branch was
    // hardly reached, the test would fail instead of passing with less coverage.
    EXPECT_GT(positiveTrace, 100);
    EXPECT_GT(otherTrace, 100);

    // Half turns about each axis: trace -1, one branch per largest diagonal entry.
    const KvGeVector3d axes[] = {KvGeVector3d::kXAxis, KvGeVector3d::kYAxis, KvGeVector3d::kZAxis};
    for (int a = 0; a < 3; ++a) {
        KvGeQuaternion q;
        q.setFromMatrix(KvGeMatrix3d::rotation(kPi, axes[a], KvGePoint3d::kOrigin));
        // The scalar part must be zeroed explicitly, because a default quaternion is the identity
        // with w = 1. A half turn has w = cos(pi / 2), practically 0, and its axis in x, y, z.
        KvGeQuaternion expected(0.0, 0.0, 0.0, 0.0);
        expected[a + 1] = 1.0;
        EXPECT_TRUE(q.isEqualTo(expected, KvGeTol(1e-15, 0))) << a;
    }
}

TEST(Quaternion, ProductComposesRotations) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        KvGeQuaternion a, b;
        a.setToRotation(rnd.angle(), rnd.direction());
        b.setToRotation(rnd.angle(), rnd.direction());
        const KvGeQuaternion ab = a * b;
        EXPECT_LE(maxDifference(ab.getMatrix(), a.getMatrix() * b.getMatrix()), 1e-14);
        // pre starts from b and the others from a, so that multiplying on the named side gives a *
        // b in each case. Quaternion products do not commute, so a swapped side would show up.
        KvGeQuaternion post = a, pre = b, times = a, self = a;
        post.postMultBy(b);
        pre.preMultBy(a);
        times *= b;
        // Both operands are also the destination, so the product must be complete before any
        // component is overwritten.
        self.setToProduct(self, self);
        EXPECT_TRUE(post.isEqualTo(ab, KvGeTol(0, 0)));
        EXPECT_TRUE(pre.isEqualTo(ab, KvGeTol(0, 0)));
        EXPECT_TRUE(times.isEqualTo(ab, KvGeTol(0, 0)));
        EXPECT_TRUE(self.isEqualTo(a * a, KvGeTol(0, 0)));
        // The conjugate is the inverse only for a quaternion of unit length, which setToRotation
        // provides.
        EXPECT_TRUE((a * a.conjugate()).isEqualTo(KvGeQuaternion::kIdentity, KvGeTol(1e-15, 0)));
        KvGeQuaternion c = a;
        // Conjugating gives (w, -x, -y, -z) and negating that gives (-w, x, y, z). The chained
        // call also needs conjugateIt to return the object itself.
        c.conjugateIt().negate();
        EXPECT_TRUE(c.isEqualTo(KvGeQuaternion(-a.w, a.x, a.y, a.z), KvGeTol(0, 0)));
    }
}

TEST(Quaternion, WriteLinearPartKeepsTranslationAndProjectiveRow) {
    KvGeMatrix3d m = KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3));
    m(3, 1) = 0.5;
    KvGeQuaternion q;
    // With this slanted axis entry (0, 2) becomes about 0.6. It was 0 before, so the last check
    // proves that the linear part was really written.
    q.setToRotation(1.0, KvGeVector3d(1, 1, 0));
    q.writeLinearPart(m);
    EXPECT_EQ(m.translation(), KvGeVector3d(1, 2, 3));
    EXPECT_EQ(m(3, 1), 0.5);
    EXPECT_EQ(m(0, 2), q.getMatrix()(0, 2));
}

TEST(Quaternion, RotationFromOneDirectionToAnother) {
    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        const KvGeVector3d from = rnd.direction(), to = rnd.direction();
        KvGeQuaternion q;
        q.setToRotationFromTo(from, to, KvGeVector3d::kZero);
        // A rotation keeps lengths, and the two random directions need not be equally long, so
        // both are normalised before the comparison.
        EXPECT_TRUE((q.getMatrix() * from.normal()).isEqualTo(to.normal(), KvGeTol(0, 1e-14)));
        EXPECT_TRUE((from.rotateTo(to, KvGeVector3d::kZero) * from).isCodirectionalTo(
            to, KvGeTol(0, 1e-14)));
        // Opposite directions turn about the hint when it is perpendicular.
        const KvGeVector3d hint = from.crossProduct(rnd.direction());
        // For exactly opposite directions any perpendicular axis would do, so the hint decides.
        // The cross product above makes it perpendicular to from, and the factor 2 shows that only
        // direction matters.
        q.setToRotationFromTo(from, -from * 2.0, hint);
        EXPECT_TRUE((q.getMatrix() * hint).isEqualTo(hint, KvGeTol(0, 1e-13)));
        EXPECT_TRUE((q.getMatrix() * from).isEqualTo(-from, KvGeTol(0, 1e-14)));
    }

    const KvGeVector3d x = KvGeVector3d::kXAxis;
    // A hint passed for the half turn from x to -x, with the axis expected in the quaternion's
    // vector part.
    struct Case {
        KvGeVector3d hint, axis;
    };
    // A usable hint loses its length but keeps its sign, so (0, 0, -3) gives the axis (0, 0, -1).
    // A zero hint and a slanted one both fall back to the same perpendicular of x.
    const Case cases[] = {
        {KvGeVector3d::kZero, {-0.0, 1.0, 0.0}},  // x's perpendicular vector
        {{0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}},
        {{0.0, 0.0, -3.0}, {0.0, 0.0, -1.0}},
        {{1.0, 1.0, 0.0}, {-0.0, 1.0, 0.0}},  // not perpendicular: ignored
    };
    for (const auto& c : cases) {
        KvGeQuaternion q;
        q.setToRotationFromTo(x, -x, c.hint);
        EXPECT_NEAR(q.w, std::cos(kPi / 2.0), 1e-16);
        EXPECT_EQ(KvGeVector3d(q.x, q.y, q.z), c.axis);
    }
    // Starting from a quaternion that is not the identity shows that the result is written even
    // when there is nothing to turn.
    KvGeQuaternion same(0.5, 0.5, 0.5, 0.5);
    same.setToRotationFromTo(x * 3.0, x, KvGeVector3d::kZAxis);
    EXPECT_TRUE(same.isEqualTo(KvGeQuaternion::kIdentity, KvGeTol(0, 0)));
    const KvGeMatrix3d turn = x.rotateTo(KvGeVector3d(0, 0, -2), KvGeVector3d::kZero);
    EXPECT_EQ(turn.translation(), KvGeVector3d::kZero);
    EXPECT_EQ(turn(3, 3), 1.0);
}

TEST(Quaternion, AngleAndAxis) {
    // The axis argument is both input and output. For a null rotation no axis is defined, so the
    // caller's value must survive unchanged.
    KvGeVector3d axis(3.0, 4.0, 5.0);
    EXPECT_EQ(KvGeQuaternion::kIdentity.getAngleAxis(axis), 0.0);
    EXPECT_EQ(axis, KvGeVector3d(3.0, 4.0, 5.0));
    // A scalar part one rounding step above 1 is still a null rotation.
    EXPECT_EQ(KvGeQuaternion(std::nextafter(1.0, 2.0), 0, 0, 0).getAngleAxis(axis), 0.0);
    EXPECT_EQ(axis, KvGeVector3d(3.0, 4.0, 5.0));

    KvGeQuaternion q;
    q.setToRotation(3.0 * kPi / 2.0, KvGeVector3d::kZAxis);
    // The vector passed in chooses between two descriptions of one rotation: 3 * pi / 2 about z,
    // or pi / 2 about -z. The axis returned is the one on the side of the vector passed in.
    axis = KvGeVector3d::kZAxis;
    EXPECT_NEAR(q.getAngleAxis(axis), 3.0 * kPi / 2.0, 1e-15);
    EXPECT_TRUE(axis.isEqualTo(KvGeVector3d::kZAxis, KvGeTol(0, 1e-15)));
    axis = -KvGeVector3d::kZAxis;
    EXPECT_NEAR(q.getAngleAxis(axis), kPi / 2.0, 1e-15);
    EXPECT_TRUE(axis.isEqualTo(-KvGeVector3d::kZAxis, KvGeTol(0, 1e-15)));

    kvtest::RandomValues rnd;
    for (int i = 0; i < 200; ++i) {
        // The range stays clear of 0 and of 2 * pi, about 6.283, where the rotation vanishes and
        // the axis with it.
        const double angle = rnd.uniform(0.01, 6.27);
        const KvGeVector3d dir = rnd.direction();
        q.setToRotation(angle, dir);
        KvGeVector3d a = dir;
        EXPECT_NEAR(q.getAngleAxis(a), angle, 1e-7);  // acos near its ends
        EXPECT_TRUE(a.isEqualTo(dir.normal(), KvGeTol(0, 1e-7)));
    }
}

TEST(Scale3d, RemoveScaleLeavesAZeroColumnFinite) {
    KvGeMatrix3d m;
    m.entry[1][1] = 0.0;
    m.entry[2][2] = 3.0;
    KvGeScale3d s;
    // The second column is all zeros, so its length is 0 and dividing by it would give
    // not-a-number entries. The factor is reported as 0 and the column is left alone.
    s.removeScale(m);
    EXPECT_EQ(s.sy, 0.0);
    EXPECT_EQ(s.sz, 3.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.entry[i][1], 0.0);
    EXPECT_EQ(m.entry[2][2], 1.0);
}

TEST(Scale3d, FactorsFromAMatrix) {
    const KvGeMatrix3d diag = KvGeScale3d(2.0, 3.0, -4.0).getMatrix();
    KvGeScale3d s;
    // Column lengths are never negative, so a reflection has to be put into one factor. Here it is
    // the third, which gives (2, 3, -4) back unchanged.
    s.extractScale(diag);
    EXPECT_TRUE(s.isEqualTo(KvGeScale3d(2.0, 3.0, -4.0), KvGeTol(0, 0)));
    KvGeMatrix3d m = diag;
    s.removeScale(m);
    EXPECT_EQ(s.sz, -4.0);
    EXPECT_TRUE(m.isEqualTo(KvGeMatrix3d(), KvGeTol(0, 0)));

    kvtest::RandomValues rnd;
    for (int i = 0; i < 100; ++i) {
        // Just the third factor may be negative. A negative first or second one would be a valid
        // scale, but the split would not return it in the same place.
        const KvGeScale3d factors(rnd.uniform(0.1, 5.0), rnd.uniform(0.1, 5.0),
                                  rnd.uniform(-5.0, 5.0));
        const KvGeMatrix3d r = KvGeMatrix3d::rotation(rnd.angle(), rnd.direction(), rnd.point());
        // The scale on the right multiplies the columns of the rotation, which is the form
        // removeScale can undo by dividing each column by its factor.
        KvGeMatrix3d m2 = r * factors.getMatrix();
        KvGeScale3d found;
        found.removeScale(m2);
        EXPECT_TRUE(found.isEqualTo(factors, KvGeTol(0, 1e-14)));
        EXPECT_TRUE(m2.isEqualTo(r, KvGeTol(0, 1e-14)));
        EXPECT_NEAR(m2.det(), 1.0, 1e-14);
    }
}

TEST(Scale3d, ArithmeticAndPredicates) {
    const KvGeScale3d s(2.0, -3.0, 0.5), t(4.0, 0.5, -2.0);
    EXPECT_TRUE((s * t).isEqualTo(KvGeScale3d(8.0, -1.5, -1.0), KvGeTol(0, 0)));
    // Scales multiply factor by factor and therefore commute, so multiplying before or after gives
    // the same result.
    KvGeScale3d post = s, pre = s, times = s;
    EXPECT_TRUE(post.postMultBy(t) == s * t);
    EXPECT_TRUE(pre.preMultBy(t) == s * t);
    EXPECT_TRUE((times *= t) == s * t);
    EXPECT_TRUE(s * 2.0 == 2.0 * s);
    EXPECT_TRUE((s * 2.0).isEqualTo(KvGeScale3d(4.0, -6.0, 1.0), KvGeTol(0, 0)));
    EXPECT_TRUE(s.inverse() * s == KvGeScale3d::kUnit);
    KvGeScale3d z(0.0, 1.0, 2.0);
    // Inversion takes plain reciprocals, so a zero factor becomes infinity without any error being
    // signalled.
    EXPECT_TRUE(std::isinf(z.invert().sx));
    EXPECT_TRUE(KvGeScale3d() == KvGeScale3d::kUnit);
    EXPECT_TRUE(KvGeScale3d(3.0) == KvGeScale3d(3.0, 3.0, 3.0));

    EXPECT_TRUE(KvGeScale3d(2.0, -2.0, 2.0).isProportional());
    EXPECT_FALSE(KvGeScale3d(2.0, 2.0, 2.1).isProportional());
    // Magnitudes are compared and signs ignored. The difference of 0.125 is exact in binary and
    // the limit is inclusive, so 0.125 passes and 0.124 does not.
    EXPECT_TRUE(KvGeScale3d(2.0, -2.125, 2.0).isProportional(KvGeTol(0, 0.125)));
    EXPECT_FALSE(KvGeScale3d(2.0, -2.125, 2.0).isProportional(KvGeTol(0, 0.124)));

    KvGeMatrix3d m = KvGeMatrix3d::rotation(1.0, KvGeVector3d(1, 2, 3), KvGePoint3d(1, 1, 1));
    m(3, 2) = 0.25;
    const KvGeVector3d shift = m.translation();
    s.writeLinearPart(m);
    EXPECT_EQ(m.translation(), shift);
    EXPECT_EQ(m(3, 2), 0.25);
    // The old rotation must be gone entirely: the diagonal holds the factors and the entries
    // beside it are 0.
    EXPECT_EQ(m(1, 1), -3.0);
    EXPECT_EQ(m(1, 0), 0.0);
}

}  // namespace
