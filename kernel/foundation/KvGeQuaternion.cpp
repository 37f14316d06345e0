/*
 * Does rotation arithmetic on four doubles and converts them to and from an angle with an axis, a
 * pair of directions, or a matrix. The product operators and the pre- and post-multiplying forms
 * all end in setToProduct, while setToRotationFromTo only works out an angle and axis and leaves
 * the rest to setToRotation. Nothing renormalises a product, and the conversions out assume unit
 * length, so that is for callers to keep.
 */
#include "kernel/foundation/KvGeQuaternion.h"

#include <algorithm>
#include <cmath>

#include "kernel/foundation/KvGeMatrix3d.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// Distance over all four components, squared on both sides to spare a root. A quaternion and its
// negation describe the same rotation yet compare unequal here.
bool KvGeQuaternion::isEqualTo(const KvGeQuaternion& q, const KvGeTol& tol) const noexcept {
    const double dw = w - q.w;
    const double dx = x - q.x;
    const double dy = y - q.y;
    const double dz = z - q.z;
    return dw * dw + dx * dx + dy * dy + dz * dz <= tol.pointTolerance() * tol.pointTolerance();
}

KvGeQuaternion KvGeQuaternion::operator*(const KvGeQuaternion& r) const noexcept {
    KvGeQuaternion result;
    return result.setToProduct(*this, r);
}

KvGeQuaternion& KvGeQuaternion::operator*=(const KvGeQuaternion& r) noexcept {
    return setToProduct(*this, r);
}

KvGeQuaternion& KvGeQuaternion::postMultBy(const KvGeQuaternion& r) noexcept {
    return setToProduct(*this, r);
}

KvGeQuaternion& KvGeQuaternion::preMultBy(const KvGeQuaternion& r) noexcept {
    return setToProduct(r, *this);
}

KvGeQuaternion& KvGeQuaternion::setToProduct(const KvGeQuaternion& a,
                                             const KvGeQuaternion& b) noexcept {
    // The results wait in locals because a or b may be this object; storing w early would spoil
    // the other three sums.
    const double rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    const double rx = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    const double ry = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z;
    const double rz = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x;
    w = rw;
    x = rx;
    y = ry;
    z = rz;
    return *this;
}

KvGeQuaternion& KvGeQuaternion::setToRotation(double angle, const KvGeVector3d& axis) noexcept {
    const KvGeVector3d u = axis.normal(kvGeGlobalTol);
    // The components hold half the angle: a half turn about z gives w close to 0 and z = 1.
    const double s = std::sin(angle / 2.0);
    w = std::cos(angle / 2.0);
    x = s * u.x;
    y = s * u.y;
    z = s * u.z;
    return *this;
}

KvGeQuaternion& KvGeQuaternion::setToRotationFromTo(const KvGeVector3d& from,
                                                    const KvGeVector3d& to,
                                                    const KvGeVector3d& hint) {
    KvGeVector3d axis;
    double angle;
    // Parallel vectors have no usable cross product. Equal directions need no turn, opposite ones
    // a half turn about some perpendicular axis.
    if (from.isParallelTo(to)) {
        if (from.isCodirectionalTo(to)) {
            *this = kIdentity;
            return *this;
        }
        axis = hint;
        if (hint.isZeroLength() || !hint.isPerpendicularTo(from)) axis = from.perpendicularVector();
        angle = kPi;
    } else {
        axis = from.crossProduct(to);
        const double c = from.normal().dotProduct(to.normal());
        // Rounding can push the cosine just past 1, where acos yields NaN. From x to y, c is 0 and
        // the turn is pi/2 about z.
        angle = std::acos(std::clamp(c, -1.0, 1.0));
    }
    return setToRotation(angle, axis);
}

double KvGeQuaternion::getAngleAxis(KvGeVector3d& axis) const noexcept {
    // A unit quaternion may carry a scalar part a rounding step past 1.
    double angle = 2.0 * std::acos(std::clamp(w, -1.0, 1.0));
    // Near a zero angle the sine used as divisor below vanishes and no axis can be recovered.
    if (std::fabs(angle) < 1e-10) return 0.0;
    KvGeVector3d a = KvGeVector3d(x, y, z) / std::sin(angle / 2.0);
    // A quarter turn about +z, asked for with axis -z, comes back as 3pi/2 about -z.
    if (a.dotProduct(axis) < 0.0) {
        a.negate();
        angle = kTwoPi - angle;
    }
    axis = a;
    return angle;
}

KvGeMatrix3d KvGeQuaternion::getMatrix() const noexcept {
    KvGeMatrix3d m;
    writeLinearPart(m);
    return m;
}

void KvGeQuaternion::writeLinearPart(KvGeMatrix3d& m) const noexcept {
    double (&e)[4][4] = m.entry;
    e[0][0] = 1.0 - 2.0 * (y * y + z * z);
    e[0][1] = 2.0 * (x * y - w * z);
    e[0][2] = 2.0 * (x * z + w * y);
    e[1][0] = 2.0 * (x * y + w * z);
    e[1][1] = 1.0 - 2.0 * (x * x + z * z);
    e[1][2] = 2.0 * (y * z - w * x);
    e[2][0] = 2.0 * (x * z - w * y);
    e[2][1] = 2.0 * (y * z + w * x);
    e[2][2] = 1.0 - 2.0 * (x * x + y * y);
}

KvGeQuaternion& KvGeQuaternion::setFromMatrix(const KvGeMatrix3d& m) noexcept {
    const double (&e)[4][4] = m.entry;
    const double t = e[0][0] + e[1][1] + e[2][2];
    if (t > 0.0) {
        // For a unit quaternion the trace is 4w² - 1, so r is 2w and f is 1/(4w). The identity has
        // t = 3, giving r = 2 and w = 1.
        const double r = std::sqrt(t + 1.0);
        const double f = 0.5 / r;
        w = r / 2.0;
        x = (e[2][1] - e[1][2]) * f;
        y = (e[0][2] - e[2][0]) * f;
        z = (e[1][0] - e[0][1]) * f;
        return *this;
    }
    // Start from the largest diagonal entry, so that r stays well away from zero.
    unsigned i = e[1][1] > e[0][0] ? 1 : 0;
    if (e[2][2] > e[i][i]) i = 2;
    // j and k follow i cyclically, which keeps the sign of w right. For a half turn about z,
    // diag(-1, -1, 1), i is 2, r is 2, and the result is z = 1, w = 0.
    const unsigned j = (i + 1) % 3;
    const unsigned k = (i + 2) % 3;
    const double r = std::sqrt(e[i][i] - (e[j][j] + e[k][k]) + 1.0);
    const double f = 0.5 / r;
    double v[3];
    v[i] = r / 2.0;
    w = (e[k][j] - e[j][k]) * f;
    v[j] = (e[i][j] + e[j][i]) * f;
    v[k] = (e[i][k] + e[k][i]) * f;
    x = v[0];
    y = v[1];
    z = v[2];
    return *this;
}
