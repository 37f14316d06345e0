/*
 * Builds, combines, inverts and classifies plane transformations held as 3x3 matrices acting on
 * columns. The setters write this matrix and return it for chaining, while the static factories
 * run the matching setter on a fresh identity. Products funnel through setToProduct, and
 * transformations about a centre or between frames are composed from simpler matrices, the
 * rightmost factor acting first. The predicates read just the first two rows, so they assume an
 * affine matrix.
 */
#include "kernel/foundation/KvGeMatrix2d.h"

#include <cmath>

#include "kernel/foundation/KvGeScale2d.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Relative tolerance of the conformality test.
constexpr double kConformalTol = 1e-7;

}  // namespace

KvGeMatrix2d& KvGeMatrix2d::setToIdentity() noexcept {
    *this = kIdentity;
    return *this;
}

// The axes become the first two columns and the origin the third, so the matrix takes frame
// coordinates to plane coordinates. With origin (5, 0) and e0 (2, 0), the point (1, 0) goes to (7,
// 0). The axes need be neither unit nor perpendicular.
KvGeMatrix2d& KvGeMatrix2d::setCoordSystem(const KvGePoint2d& origin, const KvGeVector2d& e0,
                                           const KvGeVector2d& e1) noexcept {
    entry[0][0] = e0.x;
    entry[0][1] = e1.x;
    entry[0][2] = origin.x;
    entry[1][0] = e0.y;
    entry[1][1] = e1.y;
    entry[1][2] = origin.y;
    entry[2][0] = 0.0;
    entry[2][1] = 0.0;
    entry[2][2] = 1.0;
    return *this;
}

void KvGeMatrix2d::getCoordSystem(KvGePoint2d& origin, KvGeVector2d& e0,
                                  KvGeVector2d& e1) const noexcept {
    origin.set(entry[0][2], entry[1][2]);
    e0.set(entry[0][0], entry[1][0]);
    e1.set(entry[0][1], entry[1][1]);
}

// Replaces the translation alone and keeps the linear part; setToTranslation resets the rest to
// identity first.
KvGeMatrix2d& KvGeMatrix2d::setTranslation(const KvGeVector2d& v) noexcept {
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

// Applied to a point, the result acts as b first and then a. All nine terms are computed, last row
// included, so non-affine operands multiply correctly too.
KvGeMatrix2d& KvGeMatrix2d::setToProduct(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept {
    const auto& p = a.entry;
    const auto& q = b.entry;
    // Into locals first, so that either operand may be this matrix.
    const double r00 = p[0][0] * q[0][0] + p[0][1] * q[1][0] + p[0][2] * q[2][0];
    const double r01 = p[0][0] * q[0][1] + p[0][1] * q[1][1] + p[0][2] * q[2][1];
    const double r02 = p[0][0] * q[0][2] + p[0][1] * q[1][2] + p[0][2] * q[2][2];
    const double r10 = p[1][0] * q[0][0] + p[1][1] * q[1][0] + p[1][2] * q[2][0];
    const double r11 = p[1][0] * q[0][1] + p[1][1] * q[1][1] + p[1][2] * q[2][1];
    const double r12 = p[1][0] * q[0][2] + p[1][1] * q[1][2] + p[1][2] * q[2][2];
    const double r20 = p[2][0] * q[0][0] + p[2][1] * q[1][0] + p[2][2] * q[2][0];
    const double r21 = p[2][0] * q[0][1] + p[2][1] * q[1][1] + p[2][2] * q[2][1];
    const double r22 = p[2][0] * q[0][2] + p[2][1] * q[1][2] + p[2][2] * q[2][2];
    entry[0][0] = r00;
    entry[0][1] = r01;
    entry[0][2] = r02;
    entry[1][0] = r10;
    entry[1][1] = r11;
    entry[1][2] = r12;
    entry[2][0] = r20;
    entry[2][1] = r21;
    entry[2][2] = r22;
    return *this;
}

KvGeMatrix2d KvGeMatrix2d::operator*(const KvGeMatrix2d& b) const noexcept {
    KvGeMatrix2d r;
    r.setToProduct(*this, b);
    return r;
}

KvGeMatrix2d& KvGeMatrix2d::operator*=(const KvGeMatrix2d& b) noexcept { return setToProduct(*this, b); }
KvGeMatrix2d& KvGeMatrix2d::postMultBy(const KvGeMatrix2d& b) noexcept { return setToProduct(*this, b); }
// Puts b on the left, so b acts after the transformation already held; postMultBy makes it act
// before.
KvGeMatrix2d& KvGeMatrix2d::preMultBy(const KvGeMatrix2d& b) noexcept { return setToProduct(b, *this); }

KvGeMatrix2d KvGeMatrix2d::inverse() const noexcept {
    const auto& e = entry;
    // Minors of the first row, used both for the determinant and for the first column of the
    // result. c01 carries no sign: the determinant subtracts it, and o[1][0] writes it with its
    // terms swapped.
    const double c00 = e[1][1] * e[2][2] - e[1][2] * e[2][1];
    const double c01 = e[1][0] * e[2][2] - e[1][2] * e[2][0];
    const double c02 = e[1][0] * e[2][1] - e[1][1] * e[2][0];
    const double d = e[0][0] * c00 - e[0][1] * c01 + e[0][2] * c02;
    KvGeMatrix2d r;
    auto& o = r.entry;
    o[0][0] = c00 / d;
    o[0][1] = (e[0][2] * e[2][1] - e[0][1] * e[2][2]) / d;
    o[0][2] = (e[0][1] * e[1][2] - e[0][2] * e[1][1]) / d;
    o[1][0] = (e[1][2] * e[2][0] - e[1][0] * e[2][2]) / d;
    o[1][1] = (e[0][0] * e[2][2] - e[0][2] * e[2][0]) / d;
    o[1][2] = (e[0][2] * e[1][0] - e[0][0] * e[1][2]) / d;
    o[2][0] = c02 / d;
    o[2][1] = (e[0][1] * e[2][0] - e[0][0] * e[2][1]) / d;
    o[2][2] = (e[0][0] * e[1][1] - e[0][1] * e[1][0]) / d;
    return r;
}

KvGeMatrix2d& KvGeMatrix2d::invert() noexcept {
    *this = inverse();
    return *this;
}

// The whole 3x3 array is transposed, so the translation of an affine matrix moves into the last
// row and the result is affine only if that translation was zero.
KvGeMatrix2d KvGeMatrix2d::transpose() const noexcept {
    KvGeMatrix2d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.entry[i][j] = entry[j][i];
    return r;
}

KvGeMatrix2d& KvGeMatrix2d::transposeIt() noexcept {
    *this = transpose();
    return *this;
}

KvGeMatrix2d& KvGeMatrix2d::setToTranslation(const KvGeVector2d& v) noexcept {
    setToIdentity();
    return setTranslation(v);
}

KvGeMatrix2d& KvGeMatrix2d::setToRotation(double angle, const KvGePoint2d& center) noexcept {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    KvGeMatrix2d r;
    r.entry[0][0] = c;
    r.entry[0][1] = -s;
    r.entry[1][0] = s;
    r.entry[1][1] = c;
    const KvGeVector2d toCenter = center.asVector();
    // Moves the centre to the origin, rotates, then moves it back; each preMultBy adds the next
    // step on the left. A quarter turn about (1, 0) takes the origin to (-1, 0), then (0, -1),
    // then (1, -1), which is the final translation column.
    setToTranslation(-toCenter);
    preMultBy(r);
    return preMultBy(translation(toCenter));
}

KvGeMatrix2d& KvGeMatrix2d::setToScaling(double factor, const KvGePoint2d& center) noexcept {
    KvGeMatrix2d s;
    KvGeScale2d(factor).writeLinearPart(s);
    const KvGeVector2d toCenter = center.asVector();
    // Same three steps as in setToRotation, with the scaling in the middle, so the centre stays
    // fixed.
    setToTranslation(-toCenter);
    preMultBy(s);
    return preMultBy(translation(toCenter));
}

KvGeMatrix2d& KvGeMatrix2d::setToMirroring(const KvGePoint2d& point) noexcept {
    // In the plane, mirroring through a point is a half turn about it. Since kPi is rounded, the
    // sine is about 1e-16 and not exactly zero, so compare the result with a tolerance.
    return setToRotation(kPi, point);
}

KvGeMatrix2d& KvGeMatrix2d::setToAlignCoordSys(const KvGePoint2d& fromOrigin,
                                               const KvGeVector2d& fromE0,
                                               const KvGeVector2d& fromE1,
                                               const KvGePoint2d& toOrigin, const KvGeVector2d& toE0,
                                               const KvGeVector2d& toE1) noexcept {
    KvGeMatrix2d from;
    // The inverse takes plane points to coordinates in the source frame, and the target frame then
    // maps those back to the plane. The source axes must not be parallel, or the determinant is
    // zero and the division fails to give finite entries.
    from.setCoordSystem(fromOrigin, fromE0, fromE1).invert();
    setCoordSystem(toOrigin, toE0, toE1);
    return postMultBy(from);
}

KvGeMatrix2d KvGeMatrix2d::translation(const KvGeVector2d& v) noexcept {
    return KvGeMatrix2d().setToTranslation(v);
}

KvGeMatrix2d KvGeMatrix2d::rotation(double angle, const KvGePoint2d& center) noexcept {
    return KvGeMatrix2d().setToRotation(angle, center);
}

KvGeMatrix2d KvGeMatrix2d::scaling(double factor, const KvGePoint2d& center) noexcept {
    return KvGeMatrix2d().setToScaling(factor, center);
}

KvGeMatrix2d KvGeMatrix2d::mirroring(const KvGePoint2d& point) noexcept {
    return KvGeMatrix2d().setToMirroring(point);
}

KvGeMatrix2d KvGeMatrix2d::alignCoordSys(const KvGePoint2d& fromOrigin, const KvGeVector2d& fromE0,
                                         const KvGeVector2d& fromE1, const KvGePoint2d& toOrigin,
                                         const KvGeVector2d& toE0, const KvGeVector2d& toE1) noexcept {
    return KvGeMatrix2d().setToAlignCoordSys(fromOrigin, fromE0, fromE1, toOrigin, toE0, toE1);
}

bool KvGeMatrix2d::isEqualTo(const KvGeMatrix2d& other, const KvGeTol& tol) const noexcept {
    for (int j = 0; j < 3; ++j) {
        // The third column goes through the same vector comparison, so translations are held to
        // the tolerance used for the axes.
        const KvGeVector2d mine(entry[0][j], entry[1][j]);
        if (!mine.isEqualTo(KvGeVector2d(other.entry[0][j], other.entry[1][j]), tol)) return false;
    }
    return true;
}

bool operator==(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept {
    return a.isEqualTo(b, kvGeGlobalTol);
}

bool operator!=(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept {
    return !a.isEqualTo(b, kvGeGlobalTol);
}

bool KvGeMatrix2d::isSingular(const KvGeTol& tol) const noexcept {
    KvGePoint2d origin;
    KvGeVector2d e0;
    KvGeVector2d e1;
    getCoordSystem(origin, e0, e1);
    return e0.isZeroLength(tol) || e1.isZeroLength(tol) || e0.isParallelTo(e1, tol);
}

bool KvGeMatrix2d::isOrthogonal(const KvGeTol& tol) const noexcept {
    const KvGeVector2d e0(entry[0][0], entry[1][0]);
    const KvGeVector2d e1(entry[0][1], entry[1][1]);
    // Only the angle between the columns counts, not their lengths: a diagonal matrix of 2 and 5
    // passes here but isUniScaledOrthonormal rejects it at ordinary tolerances.
    return e0.isPerpendicularTo(e1, tol);
}

bool KvGeMatrix2d::isUniScaledOrthonormal(const KvGeTol& tol) const noexcept {
    const KvGeVector2d e0(entry[0][0], entry[1][0]);
    const KvGeVector2d e1(entry[0][1], entry[1][1]);
    return e0.isPerpendicularTo(e1, tol) &&
           std::fabs(e0.length() - e1.length()) <= tol.vectorTolerance();
}

bool KvGeMatrix2d::isConformal(double& scale, double& angle, bool& isMirror,
                               KvGeVector2d& reflex) const noexcept {
    const double a = entry[0][0];
    const double b = entry[0][1];
    const double c = entry[1][0];
    const double d = entry[1][1];
    const double s = std::sqrt(a * a + c * c);
    scale = s;
    // A first column this short gives no reliable direction, so the test stops with scale already
    // written.
    if (s < kConformalTol) return false;
    const double t = kConformalTol * s;
    if (std::fabs(a * b + c * d) > t) return false;
    // A scaled rotation has the form (a, -c; c, a). For a = 0, b = -2, c = 2, d = 0 the scale is 2
    // and the angle is atan2(2, 0), a quarter turn.
    if (std::fabs(a - d) < t && std::fabs(b + c) < t) {
        isMirror = false;
        angle = std::atan2(c, a);
        return true;
    }
    // A scaled reflection has the form (a, c; c, -a), and reflex is the unit direction of its
    // mirror line. For a = -3, d = 3 and zeros elsewhere, s is 3 and the second expression gives
    // (0, 6), normalized to (0, 1); the first would give a zero vector.
    if (std::fabs(a + d) < t && std::fabs(c - b) < t) {
        isMirror = true;
        angle = 0.0;
        // Two expressions of one direction; each avoids cancellation on its side.
        reflex = a >= 0.0 ? KvGeVector2d(a + s, c) : KvGeVector2d(c, s - a);
        reflex.normalize(kvGeGlobalTol);
        return true;
    }
    return false;
}
