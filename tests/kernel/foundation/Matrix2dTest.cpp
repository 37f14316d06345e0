/*
 * Exercises KvGeMatrix2d, a 3x3 matrix that acts on column vectors and keeps its translation in
 * the third column, against hand-computed values and algebraic identities on pseudo-random input.
 * Results that must come out the same by two routes, such as a product written over one of its own
 * operands, are compared bit for bit; results that carry rounding are compared within a tolerance.
 * The tests that need random input each construct their own generator from one fixed seed, so no
 * state passes between tests and each can run alone. Within a test, though, the draws form one
 * sequence, and the conformality checks reuse their output variables from call to call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>

#include "kernel/foundation/KvGeMatrix2d.h"

namespace {

// A double cannot hold pi exactly, so the cosine of kPi / 2 is tiny but not zero; checks on
// quarter turns therefore need a tolerance.
constexpr double kPi = 3.141592653589793;


// Arguments are in reading order: k / 3 picks the row and k % 3 the column, so f, at k = 5, lands
// in entry[1][2], the y translation. With six arguments the last row defaults to 0 0 1 and the
// matrix is affine.
KvGeMatrix2d fromRows(double a, double b, double c, double d, double e, double f, double g = 0.0,
                      double h = 0.0, double i = 1.0) {
    KvGeMatrix2d m;
    const double values[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; ++k) m.entry[k / 3][k % 3] = values[k];
    return m;
}

// All nine entries within tol, the last row included.
::testing::AssertionResult nearAll(const KvGeMatrix2d& a, const KvGeMatrix2d& b, double tol) {
    // The test is written as a negated <= so that a NaN difference fails instead of slipping
    // through. With tol 0 the entries must be equal, though 0.0 and -0.0 still match. Stops at the
    // first mismatch and names its indices.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(a.entry[i][j] - b.entry[i][j]) <= tol))
                return ::testing::AssertionFailure()
                       << "entry " << i << j << ": " << a.entry[i][j] << " vs " << b.entry[i][j];
    return ::testing::AssertionSuccess();
}

// Stricter than ==: a 0.0 against a -0.0 counts as a difference, while two NaNs with the same bits
// count as equal. Use it where two routes must perform the same arithmetic in the same order.
bool bitwiseEqual(const KvGeMatrix2d& a, const KvGeMatrix2d& b) {
    return std::memcmp(a.entry, b.entry, sizeof a.entry) == 0;
}

// A fixed seed makes runs repeatable on one standard library. Each call advances the engine, so
// adding or moving a draw changes the values that follow it in that test.
struct RandomMatrices {
    std::mt19937_64 engine{424242};
    std::uniform_real_distribution<double> value{-2.0, 2.0};
    // Affine or mildly projective, with a linear part far from singular.
    KvGeMatrix2d next(bool projective) {
        // Draws again until the determinant is large enough. The matrix is declared inside the
        // loop, so each attempt starts from the identity and an affine result keeps its last row
        // at exactly 0 0 1.
        for (;;) {
            KvGeMatrix2d m;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 3; ++j) m.entry[i][j] = value(engine);
            // The first two entries stay within 0.2 of zero and the corner between 0.5 and 1.5,
            // which keeps the projective part mild.
            if (projective) {
                m.entry[2][0] = 0.1 * value(engine);
                m.entry[2][1] = 0.1 * value(engine);
                m.entry[2][2] = 1.0 + 0.25 * value(engine);
            }
            // det() covers the linear part alone, so this bound says nothing about the last row.
            // The tolerances of the inverse tests lean on it: a smaller limit lets in matrices
            // whose inverses have larger entries and larger rounding errors.
            if (std::fabs(m.det()) > 0.25) return m;
        }
    }
    // Covers -4 pi to 4 pi, two turns either way, so a caller that compares a recovered angle must
    // first remove whole turns.
    double angle() { return 2.0 * kPi * value(engine); }
    // Coordinates run from -10 to 10, five times the range used for vectors and matrix entries.
    KvGePoint2d point() { return KvGePoint2d(5.0 * value(engine), 5.0 * value(engine)); }
    KvGeVector2d vector() { return KvGeVector2d(value(engine), value(engine)); }
};

TEST(Matrix2d, IdentityAccessAndCoordinateSystems) {
    KvGeMatrix2d m;
    // The default constructor yields the identity; RandomMatrices and fromRows build on a default
    // matrix too.
    EXPECT_TRUE(bitwiseEqual(m, KvGeMatrix2d::kIdentity));
    m(0, 1) = 5.0;
    EXPECT_EQ(m.entry[0][1], 5.0);
    const KvGeMatrix2d& cm = m;
    EXPECT_EQ(cm(0, 1), 5.0);
    EXPECT_TRUE(bitwiseEqual(m.setToIdentity(), KvGeMatrix2d::kIdentity));

    const KvGePoint2d origin(3.0, -1.0);
    const KvGeVector2d e0(2.0, 0.5);
    const KvGeVector2d e1(-1.0, 4.0);
    // A stray projective entry, to show that setCoordSystem rewrites the last row to 0 0 1 as
    // well. The axes become the first two columns and the origin the third, so e0 = (2, 0.5) fills
    // entry[0][0] and entry[1][0].
    m.entry[2][0] = 9.0;
    m.setCoordSystem(origin, e0, e1);
    EXPECT_TRUE(bitwiseEqual(m, fromRows(2.0, -1.0, 3.0, 0.5, 4.0, -1.0)));
    KvGePoint2d o;
    KvGeVector2d a;
    KvGeVector2d b;
    m.getCoordSystem(o, a, b);
    EXPECT_EQ(o.x, 3.0);
    EXPECT_EQ(o.y, -1.0);
    EXPECT_EQ(a.x, 2.0);
    EXPECT_EQ(a.y, 0.5);
    EXPECT_EQ(b.x, -1.0);
    EXPECT_EQ(b.y, 4.0);
    // 2 * 4 - (-1) * 0.5 = 8.5; these values are exact in binary, so no tolerance is needed.
    EXPECT_EQ(m.det(), 8.5);
    // The unit axes go to the given axes, the origin to the given origin.
    EXPECT_TRUE((m * KvGePoint2d(1.0, 0.0)).isEqualTo(origin + e0));
    // A vector is moved by the linear part alone, so the origin must not show up in the result.
    EXPECT_TRUE((m * KvGeVector2d(0.0, 1.0)).isEqualTo(e1));

    // setTranslation touches the translation column alone.
    m.entry[2][1] = 7.0;
    m.setTranslation(KvGeVector2d(10.0, 20.0));
    EXPECT_TRUE(bitwiseEqual(m, fromRows(2.0, -1.0, 10.0, 0.5, 4.0, 20.0, 0.0, 7.0, 1.0)));
    EXPECT_EQ(m.translation().x, 10.0);
    EXPECT_EQ(m.translation().y, 20.0);
    EXPECT_TRUE(bitwiseEqual(KvGeMatrix2d::translation(KvGeVector2d(10.0, 20.0)),
                             fromRows(1.0, 0.0, 10.0, 0.0, 1.0, 20.0)));
}

// When the destination is also an operand, entries written early could be read again as input and
// spoil later ones. Each aliased form must therefore give the same bits as a * b, which is
// computed from untouched operands.
TEST(Matrix2d, ProductsAgreeWhateverTheOperandsAlias) {
    RandomMatrices random;
    for (bool projective : {false, true}) {
        const KvGeMatrix2d a = random.next(projective);
        const KvGeMatrix2d b = random.next(projective);
        const KvGeMatrix2d ab = a * b;
        KvGeMatrix2d separate;
        separate.setToProduct(a, b);
        EXPECT_TRUE(bitwiseEqual(separate, ab));
        KvGeMatrix2d left = a;
        left.setToProduct(left, b);
        EXPECT_TRUE(bitwiseEqual(left, ab));
        KvGeMatrix2d right = b;
        right.setToProduct(a, right);
        EXPECT_TRUE(bitwiseEqual(right, ab));
        KvGeMatrix2d both = a;
        both.setToProduct(both, both);
        EXPECT_TRUE(bitwiseEqual(both, a * a));
        // postMultBy and *= put the argument on the right, preMultBy puts it on the left. That is
        // why the first two start from a and the last from b: all three must end at a * b.
        KvGeMatrix2d post = a;
        EXPECT_TRUE(bitwiseEqual(post.postMultBy(b), ab));
        KvGeMatrix2d times = a;
        EXPECT_TRUE(bitwiseEqual(times *= b, ab));
        KvGeMatrix2d pre = b;
        EXPECT_TRUE(bitwiseEqual(pre.preMultBy(a), ab));
    }
    // The projective row takes part in the product.
    const KvGeMatrix2d p = fromRows(1, 0, 0, 0, 1, 0, 1, 0, 1);
    // The lower left entry is 1 * 1 + 0 * 0 + 1 * 1 = 2; a product that assumed a last row of 0 0
    // 1 would miss it.
    EXPECT_TRUE(bitwiseEqual(p * p, fromRows(1, 0, 0, 0, 1, 0, 2, 0, 1)));
}

TEST(Matrix2d, ProductIsAssociativeAndTransposeReversesIt) {
    RandomMatrices random;
    for (int i = 0; i < 50; ++i) {
        const KvGeMatrix2d a = random.next(true);
        const KvGeMatrix2d b = random.next(true);
        // Kept affine for the vector check below. With a projective factor, the linear part of c *
        // c would also take in the translation column times the last row, and (c * c) * v would
        // differ from c * (c * v).
        const KvGeMatrix2d c = random.next(false);
        // Floating-point products are associative only up to rounding, hence the tolerance.
        EXPECT_TRUE(nearAll((a * b) * c, a * (b * c), 1e-13));
        const KvGeVector2d v = random.vector();
        // Vectors see the linear part only, so use affine factors for them.
        EXPECT_TRUE((c * c * v).isEqualTo(c * (c * v), KvGeTol(0.0, 1e-13)));
        // Can be exact because an entry on either side sums the same products with their factors
        // swapped, and swapping factors does not change a rounded product.
        EXPECT_TRUE(bitwiseEqual((a * b).transpose(), b.transpose() * a.transpose()));
        KvGeMatrix2d t = a;
        // transposeIt works in place and returns the matrix, so the calls chain; two swaps must
        // restore the bits.
        EXPECT_TRUE(bitwiseEqual(t.transposeIt().transposeIt(), a));
        EXPECT_EQ(a.transpose().entry[0][2], a.entry[2][0]);
    }
}

TEST(Matrix2d, InverseTimesMatrixIsTheIdentity) {
    RandomMatrices random;
    for (bool projective : {false, true}) {
        for (int i = 0; i < 100; ++i) {
            const KvGeMatrix2d m = random.next(projective);
            const KvGeMatrix2d inv = m.inverse();
            EXPECT_TRUE(nearAll(m * inv, KvGeMatrix2d::kIdentity, 1e-13));
            EXPECT_TRUE(nearAll(inv * m, KvGeMatrix2d::kIdentity, 1e-13));
            KvGeMatrix2d inPlace = m;
            // The in-place form must not read entries it has already overwritten, so it has to
            // match the bits of inverse().
            EXPECT_TRUE(bitwiseEqual(inPlace.invert(), inv));
            if (!projective) {
                // An affine matrix keeps an exactly affine inverse.
                EXPECT_EQ(inv.entry[2][0], 0.0);
                EXPECT_EQ(inv.entry[2][1], 0.0);
                EXPECT_EQ(inv.entry[2][2], 1.0);
            }
        }
    }

    // The determinant of the full matrix decides: an invertible matrix with a singular linear part.
    const KvGeMatrix2d projectiveOnly = fromRows(0, 0, 1, 0, 1, 0, 1, 0, 0);
    // The linear part has rows (0, 0) and (0, 1), so its determinant is 0, yet the full matrix
    // merely swaps the first and third coordinates. It is its own inverse in zeros and ones, which
    // makes the tolerance of 0 below attainable.
    EXPECT_EQ(projectiveOnly.det(), 0.0);
    EXPECT_TRUE(nearAll(projectiveOnly * projectiveOnly.inverse(), KvGeMatrix2d::kIdentity, 0.0));

    // Singular matrices are not detected; the result is simply not finite.
    KvGeMatrix2d zero;
    // A default matrix is the identity, so clearing the diagonal makes it all zeros.
    zero.entry[0][0] = zero.entry[1][1] = zero.entry[2][2] = 0.0;
    // The columns (1, 2) and (2, 4) are parallel: 1 * 4 - 2 * 2 is exactly 0, with no rounding
    // residue that could leave the inverse finite.
    const KvGeMatrix2d parallel = fromRows(1, 2, 5, 2, 4, 6);
    for (const KvGeMatrix2d& singular : {zero, parallel}) {
        const KvGeMatrix2d inv = singular.inverse();
        bool allFinite = true;
        for (const auto& row : inv.entry)
            for (double e : row) allFinite = allFinite && std::isfinite(e);
        // One infinite or NaN entry is enough; which entries are affected is left open.
        EXPECT_FALSE(allFinite);
    }
}

TEST(Matrix2d, RotationsAreOrthonormalWithDeterminantOne) {
    // The quarter turn about (1, 1) takes (2, 1) to (1, 2).
    const KvGePoint2d turned = KvGeMatrix2d::rotation(kPi / 2, KvGePoint2d(1.0, 1.0)) * KvGePoint2d(2.0, 1.0);
    EXPECT_NEAR(turned.x, 1.0, 1e-15);
    EXPECT_NEAR(turned.y, 2.0, 1e-15);

    RandomMatrices random;
    for (int i = 0; i < 100; ++i) {
        const double a = random.angle();
        const double b = random.angle();
        const KvGePoint2d center = random.point();
        const KvGeMatrix2d r = KvGeMatrix2d::rotation(a, center);
        EXPECT_NEAR(r.det(), 1.0, 1e-15);
        EXPECT_TRUE(r.isOrthogonal());
        EXPECT_TRUE(r.isUniScaledOrthonormal());
        EXPECT_FALSE(r.isSingular());
        // The first KvGeTol argument applies to points and the second to vectors, so the 0.0 plays
        // no part here.
        EXPECT_TRUE((r * center).isEqualTo(center, KvGeTol(1e-13, 0.0)));
        // Its inverse is the opposite turn, and the linear part is orthogonal: R^T R = I.
        EXPECT_TRUE(nearAll(r.inverse(), KvGeMatrix2d::rotation(-a, center), 1e-13));
        // With the translation left in, it would appear in the last row and column of the
        // transpose product, and the comparison with the identity would fail for a correct
        // rotation.
        KvGeMatrix2d linear = r;
        linear.setTranslation(KvGeVector2d());
        EXPECT_TRUE(nearAll(linear.transpose() * linear, KvGeMatrix2d::kIdentity, 1e-15));
        // Turns about one center compose by adding angles.
        EXPECT_TRUE(nearAll(r * KvGeMatrix2d::rotation(b, center), KvGeMatrix2d::rotation(a + b, center), 1e-12));
        // Starting from nines shows that setToRotation overwrites the whole matrix, last row
        // included.
        KvGeMatrix2d inPlace = fromRows(9, 9, 9, 9, 9, 9, 9, 9, 9);
        EXPECT_TRUE(bitwiseEqual(inPlace.setToRotation(a, center), r));
    }
}

TEST(Matrix2d, ScalingAndPointMirroring) {
    // The point (2, 2) lies (1, 1) from the centre; doubled, that offset leads to (3, 3). Both
    // axes are scaled, so the determinant is 2 * 2 = 4.
    const KvGeMatrix2d s = KvGeMatrix2d::scaling(2.0, KvGePoint2d(1.0, 1.0));
    const KvGePoint2d scaled = s * KvGePoint2d(2.0, 2.0);
    EXPECT_EQ(scaled.x, 3.0);
    EXPECT_EQ(scaled.y, 3.0);
    EXPECT_EQ(s.det(), 4.0);

    // The image is twice the centre minus the point: (2 - 3, 0 - 2) = (-1, -2). In the plane this
    // equals a half turn, so the determinant is +1 and not -1.
    const KvGeMatrix2d mirror = KvGeMatrix2d::mirroring(KvGePoint2d(1.0, 0.0));
    const KvGePoint2d image = mirror * KvGePoint2d(3.0, 2.0);
    EXPECT_NEAR(image.x, -1.0, 1e-15);
    EXPECT_NEAR(image.y, -2.0, 1e-15);
    EXPECT_NEAR(mirror.det(), 1.0, 1e-15);

    RandomMatrices random;
    for (int i = 0; i < 50; ++i) {
        const KvGePoint2d center = random.point();
        // Lies between 1 and 5: never zero, so 1 / factor is usable, and positive, so distances to
        // the centre grow by the factor itself.
        const double factor = random.value(random.engine) + 3.0;
        const KvGeMatrix2d m = KvGeMatrix2d::mirroring(center);
        // A mirror applied twice is the identity.
        EXPECT_TRUE(nearAll(m * m, KvGeMatrix2d::kIdentity, 1e-14));
        const KvGePoint2d p = random.point();
        const KvGePoint2d q = m * p;
        // The centre must be the midpoint of a point and its image.
        EXPECT_TRUE(KvGePoint2d(0.5 * (p.x + q.x), 0.5 * (p.y + q.y)).isEqualTo(center, KvGeTol(1e-13, 0.0)));

        const KvGeMatrix2d sc = KvGeMatrix2d::scaling(factor, center);
        EXPECT_TRUE((sc * center).isEqualTo(center, KvGeTol(1e-13, 0.0)));
        EXPECT_NEAR((sc * p).distanceTo(center), factor * p.distanceTo(center), 1e-12);
        EXPECT_TRUE(nearAll(sc * KvGeMatrix2d::scaling(1.0 / factor, center), KvGeMatrix2d::kIdentity, 1e-13));
    }
}

TEST(Matrix2d, AlignCoordSysMapsOneFrameOntoTheOther) {
    const KvGePoint2d o(1.0, 2.0);
    // These axes are neither perpendicular nor of unit length (their dot product is 3), so the
    // mapping must cope with skewed frames.
    const KvGeVector2d e0(0.0, 3.0);
    const KvGeVector2d e1(-2.0, 1.0);
    EXPECT_TRUE(nearAll(KvGeMatrix2d::alignCoordSys(o, e0, e1, o, e0, e1), KvGeMatrix2d::kIdentity, 1e-15));

    RandomMatrices random;
    for (int i = 0; i < 100; ++i) {
        // Random affine matrices serve as frames: their columns are the two axes and the origin.
        // The generator's bound on the determinant keeps the axes of the source frame independent,
        // without which no mapping from it could be determined.
        const KvGeMatrix2d from = random.next(false);
        const KvGeMatrix2d to = random.next(false);
        KvGePoint2d fo, too;
        KvGeVector2d f0, f1, t0, t1;
        from.getCoordSystem(fo, f0, f1);
        to.getCoordSystem(too, t0, t1);
        const KvGeMatrix2d m = KvGeMatrix2d::alignCoordSys(fo, f0, f1, too, t0, t1);
        const KvGeTol tol(1e-13, 1e-13);
        EXPECT_TRUE((m * fo).isEqualTo(too, tol));
        EXPECT_TRUE((m * f0).isEqualTo(t0, tol));
        EXPECT_TRUE((m * f1).isEqualTo(t1, tol));
        // The far corner of the frame depends on the origin and both axes at once.
        EXPECT_TRUE((m * (fo + f0 + f1)).isEqualTo(too + t0 + t1, tol));
    }
}

TEST(Matrix2d, EqualityComparesColumnsWithinTheVectorTolerance) {
    const KvGeMatrix2d a = fromRows(1, 2, 3, 4, 5, 6);
    // The last row does not take part.
    EXPECT_TRUE(a == fromRows(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_FALSE(a != fromRows(1, 2, 3, 4, 5, 6, 7, 8, 9));

    // Inclusive at the tolerance, column by column (a 3-4-5 step of 0.625).
    const KvGeTol tol(0.0, 0.625);
    // The step (0.375, 0.5) has length sqrt(0.140625 + 0.25) = 0.625, and these numbers are exact
    // in binary, so the first check sits right on the limit. The extra 1e-6 then crosses it.
    for (int j = 0; j < 3; ++j) {
        KvGeMatrix2d b = a;
        b.entry[0][j] += 0.375;
        b.entry[1][j] += 0.5;
        EXPECT_TRUE(a.isEqualTo(b, tol)) << "column " << j;
        b.entry[1][j] += 1e-6;
        EXPECT_FALSE(a.isEqualTo(b, tol)) << "column " << j;
        EXPECT_TRUE(a != b);
    }
    // Brackets the default vector tolerance: a difference of 1e-11 counts as unequal, one of 1e-13
    // as equal. The second value is assigned afresh, not added, so that the first offset does not
    // remain in it.
    KvGeMatrix2d c = a;
    c.entry[1][2] += 1e-11;
    EXPECT_TRUE(a != c);
    c.entry[1][2] = 6.0 + 1e-13;
    EXPECT_TRUE(a == c);
}

TEST(Matrix2d, SingularityAndOrthogonalityTests) {
    struct Case {
        const char* name;
        KvGeMatrix2d m;
        bool singular, orthogonal, uniScaled;
    };
    // A zero column is orthogonal to anything, since its dot product is 0, so it is singular and
    // orthogonal at once. The nearly parallel pair has a determinant of about 1e-13, not 0, yet
    // must count as singular. A reflection passes as uniformly scaled, so the sign of the
    // determinant does not matter there, and neither does the translation (7, 8).
    const Case cases[] = {
        {"identity", KvGeMatrix2d(), false, true, true},
        {"parallel columns", fromRows(1, -2, 0, 2, -4, 0), true, false, false},
        {"zero column", fromRows(0, 1, 5, 0, 1, 5), true, true, false},
        {"nearly parallel", fromRows(1, 1, 0, 1, 1 + 1e-13, 0), true, false, false},
        {"uneven axes", fromRows(1, 0, 0, 0, 2, 0), false, true, false},
        {"rotation scaled by 3", fromRows(0, -3, 7, 3, 0, 8), false, true, true},
        {"reflection", fromRows(1, 0, 0, 0, -1, 0), false, true, true},
        {"shear", fromRows(1, 0.5, 0, 0, 1, 0), false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.isSingular(), c.singular) << c.name;
        EXPECT_EQ(c.m.isOrthogonal(), c.orthogonal) << c.name;
        EXPECT_EQ(c.m.isUniScaledOrthonormal(), c.uniScaled) << c.name;
    }
    // The lengths may differ by exactly the vector tolerance, no more.
    const KvGeTol tol(0.0, 0.5);
    EXPECT_TRUE(fromRows(1, 0, 0, 0, 1.5, 0).isUniScaledOrthonormal(tol));
    EXPECT_FALSE(fromRows(1, 0, 0, 0, 1.5000001, 0).isUniScaledOrthonormal(tol));
}

TEST(Matrix2d, ConformalityTest) {
    // Start values that differ from the expected results, so an output that was not written shows
    // up. These variables are shared by the checks below; a check for an untouched output depends
    // on the value set or left before it.
    double scale = -1.0;
    double angle = -1.0;
    bool isMirror = false;
    KvGeVector2d reflex(9.0, 9.0);

    // Mirror in the x axis.
    EXPECT_TRUE(fromRows(1, 0, 0, 0, -1, 0).isConformal(scale, angle, isMirror, reflex));
    EXPECT_TRUE(isMirror);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(reflex.x, 1.0);
    EXPECT_EQ(reflex.y, 0.0);

    // Rotation by 30 degrees scaled by 2: the mirror direction stays untouched.
    reflex.set(9.0, 9.0);
    // Scaling is applied from the left, thus after the turn. Turning about (4, 4) leaves a
    // translation in the matrix, which must not affect the verdict.
    KvGeMatrix2d turn = KvGeMatrix2d::rotation(kPi / 6, KvGePoint2d(4.0, 4.0));
    turn.preMultBy(KvGeMatrix2d::scaling(2.0, KvGePoint2d()));
    EXPECT_TRUE(turn.isConformal(scale, angle, isMirror, reflex));
    EXPECT_FALSE(isMirror);
    EXPECT_NEAR(scale, 2.0, 1e-15);
    EXPECT_NEAR(angle, kPi / 6, 1e-15);
    EXPECT_EQ(reflex.x, 9.0);

    // Too short a first column: no verdict, but the scale is reported.
    angle = -1.0;
    EXPECT_FALSE(fromRows(5e-8, 0, 0, 0, 5e-8, 0).isConformal(scale, angle, isMirror, reflex));
    EXPECT_EQ(scale, 5e-8);
    EXPECT_EQ(angle, -1.0);
    // The shear fails because its columns are not perpendicular, the next matrix because their
    // lengths are 1 and 2.
    EXPECT_FALSE(fromRows(1, 0.5, 0, 0, 1, 0).isConformal(scale, angle, isMirror, reflex));
    EXPECT_FALSE(fromRows(1, 0, 0, 0, 2, 0).isConformal(scale, angle, isMirror, reflex));

    // Random similarities: the angle in (-pi, pi], the mirror line recovered on both branches.
    RandomMatrices random;
    for (int i = 0; i < 200; ++i) {
        const double theta = random.angle();
        // Lies between 0.5 and 4.5, well clear of the lengths that are refused as too short.
        const double k = random.value(random.engine) + 2.5;
        const KvGeMatrix2d rotation = fromRows(k * std::cos(theta), -k * std::sin(theta), 1.0,
                                               k * std::sin(theta), k * std::cos(theta), 2.0);
        // ASSERT and not EXPECT: after a refusal the outputs would be left over from an earlier
        // call, and the checks that follow would mean nothing.
        ASSERT_TRUE(rotation.isConformal(scale, angle, isMirror, reflex));
        EXPECT_FALSE(isMirror);
        EXPECT_NEAR(scale, k, 1e-14);
        EXPECT_GT(angle, -kPi);
        EXPECT_LE(angle, kPi);
        // theta may be whole turns away from the reported angle. For theta = 7 the angle is about
        // 0.717; the difference of one turn has remainder 0.
        EXPECT_NEAR(std::remainder(angle - theta, 2.0 * kPi), 0.0, 1e-14);

        // Reflection in the line at theta / 2, scaled by k.
        const KvGeMatrix2d reflection = fromRows(k * std::cos(theta), k * std::sin(theta), 0.0,
                                                 k * std::sin(theta), -k * std::cos(theta), 0.0);
        ASSERT_TRUE(reflection.isConformal(scale, angle, isMirror, reflex));
        EXPECT_TRUE(isMirror);
        EXPECT_EQ(angle, 0.0);
        EXPECT_NEAR(scale, k, 1e-14);
        // The direction is compared by parallelism because a mirror line has no sign: the unit
        // vector may point either way along it.
        EXPECT_TRUE(reflex.isUnitLength());
        EXPECT_TRUE(reflex.isParallelTo(KvGeVector2d(std::cos(theta / 2), std::sin(theta / 2)),
                                        KvGeTol(0.0, 1e-12)));
    }
}

}  // namespace
