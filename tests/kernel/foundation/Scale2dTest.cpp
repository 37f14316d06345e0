/*
 * Checks 2D scales on their own and as the linear part of a matrix. The early tests cover
 * factor-wise products, inverses and comparisons, and the later ones split a matrix into a
 * rotation and two factors with extractScale and removeScale. The first of these two leaves the
 * matrix as it was, while the second also divides the factors out of it. In a reflection the
 * negative sign is expected in sx.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeScale2d.h"

namespace {

constexpr double kPi = 3.141592653589793;


TEST(Scale2d, ConstructionAndFactorWiseProducts) {
    const KvGeScale2d unit;
    EXPECT_EQ(unit.sx, 1.0);
    EXPECT_EQ(unit.sy, 1.0);
    const KvGeScale2d uniform(3.0);
    EXPECT_EQ(uniform.sx, 3.0);
    EXPECT_EQ(uniform.sy, 3.0);

    const KvGeScale2d s(2.0, -3.0);
    const KvGeScale2d t(0.5, 4.0);
    const KvGeScale2d st = s * t;
    EXPECT_EQ(st.sx, 1.0);
    EXPECT_EQ(st.sy, -12.0);
    // Three copies start as s and are multiplied in place, while d starts as the unit scale and is
    // overwritten. Factor-wise products commute, so preMultBy must agree with the rest.
    KvGeScale2d a = s, b = s, c = s, d;
    a *= t;
    b.postMultBy(t);
    c.preMultBy(t);
    d.setToProduct(s, t);
    for (const KvGeScale2d& r : {a, b, c, d}) {
        EXPECT_EQ(r.sx, st.sx);
        EXPECT_EQ(r.sy, st.sy);
    }

    const KvGeScale2d left = 2.0 * s;
    const KvGeScale2d right = s * 2.0;
    KvGeScale2d inPlace = s;
    inPlace *= 2.0;
    KvGeScale2d set;
    set.setToProduct(s, 2.0);
    for (const KvGeScale2d& r : {left, right, inPlace, set}) {
        EXPECT_EQ(r.sx, 4.0);
        EXPECT_EQ(r.sy, -6.0);
    }
}

TEST(Scale2d, InverseUndoesTheScale) {
    std::mt19937_64 engine(99);
    std::uniform_real_distribution<double> factor(-10.0, 10.0);
    for (int i = 0; i < 100; ++i) {
        const KvGeScale2d s(factor(engine), factor(engine));
        // A factor times its rounded reciprocal can miss 1 by a rounding step, so this relies on
        // the tolerant equality. The reciprocals themselves are single divisions and are compared
        // exactly below.
        EXPECT_TRUE(s * s.inverse() == KvGeScale2d::kUnit);
        KvGeScale2d t = s;
        t.invert();
        EXPECT_EQ(t.sx, 1.0 / s.sx);
        EXPECT_EQ(t.sy, 1.0 / s.sy);
        // As matrices: the scaling matrix times its inverse is the identity.
        EXPECT_TRUE(s.getMatrix() * s.inverse().getMatrix() == KvGeMatrix2d::kIdentity);
    }
    // Division by the zero factor gives infinity and raises no error, and the other factor is
    // still inverted normally.
    const KvGeScale2d degenerate = KvGeScale2d(0.0, 2.0).inverse();
    EXPECT_TRUE(std::isinf(degenerate.sx));
    EXPECT_EQ(degenerate.sy, 0.5);
}

TEST(Scale2d, MatrixForms) {
    const KvGeMatrix2d m = KvGeScale2d(2.0, -3.0).getMatrix();
    EXPECT_EQ(m.entry[0][0], 2.0);
    EXPECT_EQ(m.entry[1][1], -3.0);
    EXPECT_EQ(m.entry[0][1], 0.0);
    EXPECT_EQ(m.entry[2][2], 1.0);
    EXPECT_EQ(m.translation().x, 0.0);

    // writeLinearPart keeps the translation column and the last row.
    KvGeMatrix2d full;
    // Each entry gets a value of its own, such as 13 at row 1, column 2, so an entry that is
    // overwritten or moved by mistake shows up.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) full.entry[i][j] = 10.0 * i + j + 1.0;
    KvGeScale2d(5.0, 6.0).writeLinearPart(full);
    const double expected[3][3] = {{5, 0, 3}, {0, 6, 13}, {21, 22, 23}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(full.entry[i][j], expected[i][j]) << i << j;
}

TEST(Scale2d, EqualityAndProportionality) {
    // Compared as matrices, inclusive at the vector tolerance.
    const KvGeTol tol(0.0, 0.5);
    // Both factors are off by 0.5 and still count as equal, although the two differences together
    // have length 0.71. The limit therefore applies to each factor separately.
    EXPECT_TRUE(KvGeScale2d(2.0, 3.0).isEqualTo(KvGeScale2d(2.5, 2.5), tol));
    EXPECT_FALSE(KvGeScale2d(2.0, 3.0).isEqualTo(KvGeScale2d(2.5000001, 2.5), tol));
    EXPECT_TRUE(KvGeScale2d(2.0, 3.0) == KvGeScale2d(2.0, 3.0 + 1e-13));
    EXPECT_TRUE(KvGeScale2d(2.0, 3.0) != KvGeScale2d(2.0, 3.0 + 1e-11));

    // Proportional means equal magnitudes, so opposite signs are accepted. The difference 2.5 - 2
    // meets the 0.5 limit exactly and passes, because the limit is inclusive.
    EXPECT_TRUE(KvGeScale2d(2.0, -2.0).isProportional());
    EXPECT_FALSE(KvGeScale2d(2.0, 2.1).isProportional());
    EXPECT_TRUE(KvGeScale2d(2.0, 2.5).isProportional(tol));
    EXPECT_FALSE(KvGeScale2d(2.0, 2.5000001).isProportional(tol));
    EXPECT_TRUE(KvGeScale2d(-7.0).isProportional());
}

TEST(Scale2d, ExtractAndRemoveScaleSplitRotationFromScale) {
    KvGeMatrix2d reflected = KvGeScale2d(2.0, -3.0).getMatrix();
    KvGeScale2d s;
    // The determinant is -6, so the matrix contains a reflection. The column lengths are 2 and 3,
    // and the sign goes to the first factor, giving (-2, 3) instead of the (2, -3) it was built
    // from.
    s.extractScale(reflected);
    EXPECT_EQ(s.sx, -2.0);
    EXPECT_EQ(s.sy, 3.0);
    s.removeScale(reflected);
    EXPECT_EQ(s.sx, -2.0);
    EXPECT_EQ(s.sy, 3.0);
    // What is left is the half turn, a pure rotation.
    EXPECT_EQ(reflected.entry[0][0], -1.0);
    EXPECT_EQ(reflected.entry[1][1], -1.0);
    EXPECT_EQ(reflected.det(), 1.0);

    std::mt19937_64 engine(3);
    std::uniform_real_distribution<double> value(0.5, 4.0);
    for (int i = 0; i < 100; ++i) {
        const double angle = 2.0 * kPi * value(engine);
        // The first factor alternates in sign and the second stays positive, since this is the
        // form that the split can return unchanged.
        const KvGeScale2d original(i % 2 ? value(engine) : -value(engine), value(engine));
        // Rotation times scale, with a translation that must survive.
        KvGeMatrix2d m = KvGeMatrix2d::rotation(angle, KvGePoint2d(value(engine), -value(engine)));
        // Multiplying on the right scales the columns of the linear part and leaves the
        // translation column as it is.
        m.postMultBy(original.getMatrix());
        const KvGeMatrix2d before = m;

        KvGeScale2d extracted;
        extracted.extractScale(m);
        EXPECT_TRUE(extracted.isEqualTo(original, KvGeTol(0.0, 1e-13)));
        EXPECT_EQ(m.entry[0][0], before.entry[0][0]);  // m itself unchanged

        KvGeScale2d removed;
        removed.removeScale(m);
        // Both methods must arrive at identical factors, so no margin is given.
        EXPECT_EQ(removed.sx, extracted.sx);
        EXPECT_EQ(removed.sy, extracted.sy);
        EXPECT_TRUE(m.isUniScaledOrthonormal(KvGeTol(0.0, 1e-13)));
        EXPECT_NEAR(m.det(), 1.0, 1e-14);
        // Translation is compared exactly, because dividing out the scale must not touch that
        // column at all.
        EXPECT_EQ(m.translation().x, before.translation().x);
        // Rotation times the removed scale gives the matrix back.
        EXPECT_TRUE((m * removed.getMatrix()).isEqualTo(before, KvGeTol(0.0, 1e-13)));
    }
}

TEST(Scale2d, RemoveScaleLeavesAZeroColumnFinite) {
    KvGeMatrix2d m;
    m.entry[0][0] = 0.0;
    m.entry[1][1] = 3.0;
    KvGeScale2d s;
    // The first column has length 0. It must stay zero and not be divided by its factor, while the
    // second is divided by 3 as usual.
    s.removeScale(m);
    EXPECT_EQ(s.sx, 0.0);
    EXPECT_EQ(s.sy, 3.0);
    EXPECT_EQ(m.entry[0][0], 0.0);
    EXPECT_EQ(m.entry[1][0], 0.0);
    EXPECT_EQ(m.entry[1][1], 1.0);
}

TEST(Scale2d, MatrixScalingIsTheUniformScaleAboutAPoint) {
    const KvGePoint2d center(1.0, -2.0);
    // Scaling by 3 about (1, -2) adds the translation (-2, 4), which must not influence the
    // extracted factors.
    const KvGeMatrix2d m = KvGeMatrix2d::scaling(3.0, center);
    KvGeScale2d s;
    s.extractScale(m);
    EXPECT_EQ(s.sx, 3.0);
    EXPECT_EQ(s.sy, 3.0);
    EXPECT_TRUE(s.isProportional());
}

}  // namespace
