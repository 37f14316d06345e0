/*
 * Handles lengths, angles, direction tests and linear maps of plane vectors. The direction tests
 * compare unit copies made by normal(), which uses the global tolerance, whatever tolerance the
 * caller passes for the comparison. The overloads with a status first screen both operands through
 * zeroOperand and then call the plain form.
 */
#include "kernel/foundation/KvGeVector2d.h"

#include <cmath>

#include "kernel/foundation/KvGeMatrix2d.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalvesPi = 4.71238898038469;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

bool KvGeVector2d::isUnitLength(const KvGeTol& tol) const noexcept {
    const double len = length();
    // Written as a negation so that NaN is rejected too; it also keeps zero away from the
    // division. What remains is compared with its own unit copy, so the test measures how far the
    // length is from 1.
    if (!(len > 0.5)) return false;
    return isEqualTo(KvGeVector2d(x / len, y / len), tol);
}

KvGeVector2d KvGeVector2d::normal() const noexcept {
    KvGeVector2d unit(*this);
    unit.normalize(kvGeGlobalTol);
    return unit;
}

KvGeVector2d& KvGeVector2d::normalize(const KvGeTol& tol) noexcept {
    const double len = length();
    // At or below the tolerance the vector is left as it is, which avoids dividing by a tiny
    // length.
    if (len > tol.vectorTolerance()) {
        x = x / len;
        y = y / len;
    }
    return *this;
}

KvGeVector2d& KvGeVector2d::normalize(const KvGeTol& tol, KvGeCondition& status) noexcept {
    status = kCondOk;
    // Same limit as in the plain form, so kCondOk means the vector really was scaled.
    if (isZeroLength(tol)) {
        status = kCondZeroThis;
        return *this;
    }
    return normalize(tol);
}

double KvGeVector2d::angle() const noexcept {
    // Close to the y axis the quotient y / x would blow up, so the sign of y decides.
    if (std::fabs(x) <= 1e-10) return y > 0.0 ? kHalfPi : kThreeHalvesPi;
    double a = std::atan(y / x);
    // atan covers only the right half-plane. For (-1, -1) it gives pi/4, and adding pi makes
    // 5pi/4; for (1, -1) it gives -pi/4, which becomes 7pi/4 below.
    if (x < 0.0) a += kPi;
    if (a < 0.0) {
        a += kTwoPi;
        // A clockwise angle too small to survive the addition is a full turn: report 0.
        if (a >= kTwoPi) a = 0.0;
    }
    return a;
}

double KvGeVector2d::angleTo(const KvGeVector2d& w) const noexcept {
    // Both vectors need a nonzero length, as their product is the divisor. Rounding may carry c
    // just outside [-1, 1], where acos has no value, hence the two early returns.
    const double c = dotProduct(w) / (w.length() * length());
    if (c > 1.0) return 0.0;
    if (c < -1.0) return kPi;
    return std::acos(c);
}

double KvGeVector2d::orientedAngleTo(const KvGeVector2d& w) const noexcept {
    const double c = dotProduct(w) / (w.length() * length());
    if (c > 1.0) return 0.0;
    if (c < -1.0) return kPi;
    const double a = std::acos(c);
    // Codirectional vectors (a == 0) can have a cross product rounded below
    // zero; they are 0 apart, never 2pi.
    if (x * w.y - w.x * y >= 0.0 || a == 0.0) return a;
    return kTwoPi - a;
}

bool KvGeVector2d::isCodirectionalTo(const KvGeVector2d& w, const KvGeTol& tol) const noexcept {
    // normal() leaves a zero vector alone, so two zero vectors pass as codirectional here; the
    // status form answers false for them.
    return normal().isEqualTo(w.normal(), tol);
}

bool KvGeVector2d::isParallelTo(const KvGeVector2d& w, const KvGeTol& tol) const noexcept {
    const KvGeVector2d a = normal();
    KvGeVector2d b = w.normal();
    // An opposite direction is turned round first, so one comparison serves both senses.
    if (a.dotProduct(b) < 0.0) b.negate();
    return a.isEqualTo(b, tol);
}

bool KvGeVector2d::isPerpendicularTo(const KvGeVector2d& w, const KvGeTol& tol) const noexcept {
    // The product of the unit copies is the cosine of the angle, so the tolerance applies to that
    // and not to a distance.
    return std::fabs(normal().dotProduct(w.normal())) <= tol.vectorTolerance();
}

namespace {

// The degenerate-argument check shared by the status forms.
bool zeroOperand(const KvGeVector2d& v, const KvGeVector2d& w, const KvGeTol& tol,
                 KvGeCondition& status) noexcept {
    status = kCondOk;
    // This vector is tested first, so when both are zero the status is kCondZeroThis.
    if (v.isZeroLength(tol)) {
        status = kCondZeroThis;
        return true;
    }
    if (w.isZeroLength(tol)) {
        status = kCondZeroArg1;
        return true;
    }
    return false;
}

}  // namespace

bool KvGeVector2d::isCodirectionalTo(const KvGeVector2d& w, const KvGeTol& tol,
                                     KvGeCondition& status) const noexcept {
    // The short circuit matters: a zero operand yields false with the status set, and the plain
    // test is not run.
    return !zeroOperand(*this, w, tol, status) && isCodirectionalTo(w, tol);
}

bool KvGeVector2d::isParallelTo(const KvGeVector2d& w, const KvGeTol& tol,
                                KvGeCondition& status) const noexcept {
    return !zeroOperand(*this, w, tol, status) && isParallelTo(w, tol);
}

bool KvGeVector2d::isPerpendicularTo(const KvGeVector2d& w, const KvGeTol& tol,
                                     KvGeCondition& status) const noexcept {
    return !zeroOperand(*this, w, tol, status) && isPerpendicularTo(w, tol);
}

KvGeVector2d& KvGeVector2d::rotateBy(double angle) noexcept {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both arguments are computed from the old x and y before set stores anything.
    return set(x * c - y * s, x * s + y * c);
}

KvGeVector2d& KvGeVector2d::mirror(const KvGeVector2d& axis) noexcept {
    // n is the axis turned left by a quarter. The part along the axis is kept and the part along n
    // is reversed: (1, 2) mirrored in the x axis gives (1, -2). An axis that is not unit length
    // would also scale the result.
    const KvGeVector2d n(-axis.y, axis.x);
    const double along = dotProduct(axis);
    const double across = dotProduct(n);
    return set(along * axis.x - across * n.x, along * axis.y - across * n.y);
}

KvGeVector2d& KvGeVector2d::setToProduct(const KvGeMatrix2d& m, const KvGeVector2d& v) noexcept {
    const double vx = v.x;
    const double vy = v.y;
    return set(m.entry[0][0] * vx + m.entry[0][1] * vy, m.entry[1][0] * vx + m.entry[1][1] * vy);
}

KvGeVector2d& KvGeVector2d::transformBy(const KvGeMatrix2d& m) noexcept {
    return setToProduct(m, *this);
}

KvGeVector2d operator*(const KvGeMatrix2d& m, const KvGeVector2d& v) noexcept {
    return KvGeVector2d().setToProduct(m, v);
}
