/*
 * Carries out the 3-D vector operations that need a square root, trigonometry or another geometry
 * type: scaling to unit length, direction tests, angles, projections, rotations and conversions to
 * and from plane coordinates. The direction tests compare normalised copies, so the lengths of the
 * operands hardly matter to them. The overloads that take a KvGeCondition set it to kCondOk first,
 * replace it on a degenerate operand, and otherwise do the same work as the plain overloads. The
 * plain projections divide straight away, so their callers must already know that the operands are
 * usable. Matrix products all go through setToProduct.
 */
#include "kernel/foundation/KvGeVector3d.h"

#include <cmath>

#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeQuaternion.h"
#include "kernel/foundation/KvGeVector2d.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Turns an angle in [0, pi] into [0, 2pi) about the reference vector. A zero
// angle stays zero: a rounding residue in the cross product of two equal
// directions must not make it a full turn.
double orientAngle(double angle, const KvGeVector3d& a, const KvGeVector3d& b,
                   const KvGeVector3d& reference) noexcept {
    // The triple product tells on which side of a, seen about the reference, b lies. With a = (1,
    // 0, 0), b = (0, -1, 0) and reference (0, 0, 1) it is -1, so pi/2 becomes 3pi/2.
    if (angle != 0.0 && reference.dotProduct(a.crossProduct(b)) < 0.0) return kTwoPi - angle;
    return angle;
}

}  // namespace

double KvGeVector3d::length() const noexcept { return std::sqrt(squaredLength()); }

unsigned KvGeVector3d::largestComponentIndex() const noexcept {
    unsigned index = 0;
    double largest = std::fabs(x);
    // Strict comparisons keep the lower index on a tie, so (-2, 2, 1) gives 0.
    if (std::fabs(y) > largest) {
        index = 1;
        largest = std::fabs(y);
    }
    if (std::fabs(z) > largest) index = 2;
    return index;
}

KvGeVector3d KvGeVector3d::normal(const KvGeTol& tol) const noexcept {
    KvGeVector3d copy(*this);
    copy.normalize(tol);
    return copy;
}

KvGeVector3d& KvGeVector3d::normalize(const KvGeTol& tol) noexcept {
    const double len = length();
    // A vector no longer than the tolerance is left as it is, so callers cannot count on a unit
    // result.
    if (len > tol.vectorTolerance()) {
        const double inv = 1.0 / len;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return *this;
}

KvGeVector3d& KvGeVector3d::normalize(const KvGeTol& tol, KvGeCondition& status) noexcept {
    status = kCondOk;
    if (isZeroLength(tol)) {
        status = kCondZeroThis;
        return *this;
    }
    const double inv = 1.0 / length();
    x *= inv;
    y *= inv;
    z *= inv;
    return *this;
}

bool KvGeVector3d::isUnitLength(const KvGeTol& tol) const noexcept {
    const double len = length();
    // Written as a negation so that a not-a-number length fails too; it also keeps the division
    // below away from zero. The comparison then measures how far the length is from 1.
    if (!(len > 0.5)) return false;
    return isEqualTo(*this / len, tol);
}

// The directions are always normalised under the global tolerance; the
// caller's tolerance only judges the result.
bool KvGeVector3d::isCodirectionalTo(const KvGeVector3d& v, const KvGeTol& tol) const noexcept {
    const KvGeVector3d a = normal(kvGeGlobalTol);
    const KvGeVector3d b = v.normal(kvGeGlobalTol);
    return a.isEqualTo(b, tol);
}

bool KvGeVector3d::isParallelTo(const KvGeVector3d& v, const KvGeTol& tol) const noexcept {
    const KvGeVector3d a = normal(kvGeGlobalTol);
    KvGeVector3d b = v.normal(kvGeGlobalTol);
    // Opposite directions count as parallel, so b is turned to a's side before the comparison.
    if (a.dotProduct(b) < 0.0) b.negate();
    return a.isEqualTo(b, tol);
}

bool KvGeVector3d::isPerpendicularTo(const KvGeVector3d& v, const KvGeTol& tol) const noexcept {
    const KvGeVector3d a = normal(kvGeGlobalTol);
    const KvGeVector3d b = v.normal(kvGeGlobalTol);
    // Between unit vectors this is the cosine of the angle. A zero vector gives 0 and passes here,
    // while the status form answers false for it.
    return std::fabs(a.dotProduct(b)) <= tol.vectorTolerance();
}

namespace {

// Common front of the status forms: false with a condition on a zero operand.
bool zeroOperand(const KvGeVector3d& self, const KvGeVector3d& v, const KvGeTol& tol,
                 KvGeCondition& status) noexcept {
    // A true result tells the caller to stop. This vector is tested first, so two zero operands
    // report kCondZeroThis.
    status = kCondOk;
    if (self.isZeroLength(tol)) {
        status = kCondZeroThis;
        return true;
    }
    if (v.isZeroLength(tol)) {
        status = kCondZeroArg1;
        return true;
    }
    return false;
}

}  // namespace

bool KvGeVector3d::isParallelTo(const KvGeVector3d& v, const KvGeTol& tol,
                                KvGeCondition& status) const noexcept {
    // zeroOperand has to run first because it writes the status; a zero operand then skips the
    // comparison.
    return !zeroOperand(*this, v, tol, status) && isParallelTo(v, tol);
}

bool KvGeVector3d::isCodirectionalTo(const KvGeVector3d& v, const KvGeTol& tol,
                                     KvGeCondition& status) const noexcept {
    return !zeroOperand(*this, v, tol, status) && isCodirectionalTo(v, tol);
}

bool KvGeVector3d::isPerpendicularTo(const KvGeVector3d& v, const KvGeTol& tol,
                                     KvGeCondition& status) const noexcept {
    return !zeroOperand(*this, v, tol, status) && isPerpendicularTo(v, tol);
}

namespace {

// Angle in [0, pi]; sets `clamped` when the cosine fell outside [-1, 1].
double unorientedAngle(const KvGeVector3d& a, const KvGeVector3d& b, bool useArcTangent,
                       bool& clamped) noexcept {
    clamped = false;
    if (useArcTangent) {
        const double s = a.crossProduct(b).length();
        const double d = a.dotProduct(b);
        // Both terms carry the product of the two lengths, so two vectors of length 1e-6 end here
        // with 0 whatever their directions.
        if (s >= -1e-10 && s <= 1e-10 && d >= -1e-10 && d <= 1e-10) return 0.0;
        return std::atan2(s, d);
    }
    // Rounding can push this quotient just past 1 or -1 for parallel vectors, where acos has no
    // value; the tests below substitute the end angle. Both operands need a non-zero length.
    const double c = a.dotProduct(b) / (b.length() * a.length());
    if (c > 1.0) {
        clamped = true;
        return 0.0;
    }
    if (c < -1.0) {
        clamped = true;
        return kPi;
    }
    return std::acos(c);
}

}  // namespace

double KvGeVector3d::angleTo(const KvGeVector3d& v, bool useArcTangent) const noexcept {
    bool clamped;
    return unorientedAngle(*this, v, useArcTangent, clamped);
}

double KvGeVector3d::angleTo(const KvGeVector3d& v, const KvGeVector3d& reference,
                             bool useArcTangent) const noexcept {
    bool clamped;
    const double angle = unorientedAngle(*this, v, useArcTangent, clamped);
    // A clamped angle is 0 or pi, which reads the same in either sense, so the side test is
    // skipped.
    if (clamped) return angle;
    return orientAngle(angle, *this, v, reference);
}

KvGeVector3d KvGeVector3d::perpendicularVector() const {
    KvGeVector3d result;
    kvGeHooks.perpendicularVector(*this, result);
    // Scaled here, so the hook need not deliver a unit vector. The tolerance is a
    // default-constructed one, not the global one.
    result.normalize(KvGeTol());
    return result;
}

KvGeVector3d KvGeVector3d::orthoProject(const KvGeVector3d& n) const noexcept {
    // Dividing by n·n lets n have a length other than 1: (3, 4, 5) with n = (0, 0, 2) has the
    // factor 10 / 4 = 2.5, loses (0, 0, 5) and gives (3, 4, 0).
    return *this - n * (dotProduct(n) / n.dotProduct(n));
}

KvGeVector3d KvGeVector3d::orthoProject(const KvGeVector3d& n, const KvGeTol& tol,
                                        KvGeCondition& status) const noexcept {
    status = kCondOk;
    if (n.isZeroLength(tol)) {
        status = kCondZeroArg1;
        return *this;
    }
    return orthoProject(n);
}

KvGeVector3d KvGeVector3d::project(const KvGeVector3d& n, const KvGeVector3d& d) const noexcept {
    // Slides along d until the component along n is gone: (1, 2, 3) with n = (0, 0, 1) and d = (1,
    // 0, 1) has the factor 3 and gives (-2, 2, 0).
    return *this - d * (dotProduct(n) / d.dotProduct(n));
}

KvGeVector3d KvGeVector3d::project(const KvGeVector3d& n, const KvGeVector3d& d,
                                   const KvGeTol& tol, KvGeCondition& status) const noexcept {
    status = kCondOk;
    if (n.isZeroLength(tol)) {
        status = kCondZeroArg1;
    } else if (d.isZeroLength(tol)) {
        // Tested before perpendicularity, because a zero d would pass that test as well and be
        // reported under the wrong condition.
        status = kCondZeroArg2;
    } else if (d.isPerpendicularTo(n, tol)) {
        status = kCondPerpendicularArgs;
    } else {
        return project(n, d);
    }
    return *this;
}

KvGeVector3d& KvGeVector3d::mirror(const KvGeVector3d& n) noexcept {
    // There is no division by n·n, hence the need for a unit normal.
    return *this -= n * (2.0 * dotProduct(n));
}

KvGeVector3d& KvGeVector3d::rotateBy(double angle, const KvGeVector3d& axis) noexcept {
    const KvGeVector3d u = axis.normal(kvGeGlobalTol);
    // Splits the vector into p along the axis, which the rotation keeps, and q across it, which
    // turns towards r. For (1, 0, 0) about the z axis by pi/2, p is zero, q is the vector itself
    // and r is (0, 1, 0), the result.
    const KvGeVector3d p = u * dotProduct(u);
    const KvGeVector3d q = *this - p;
    const KvGeVector3d r = u.crossProduct(q);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    x = p.x + c * q.x + s * r.x;
    y = p.y + c * q.y + s * r.y;
    z = p.z + c * q.z + s * r.z;
    return *this;
}

KvGeMatrix3d KvGeVector3d::rotateTo(const KvGeVector3d& target, const KvGeVector3d& axis) const {
    KvGeQuaternion q;
    q.setToRotationFromTo(*this, target, axis);
    return q.getMatrix();
}

KvGeVector3d& KvGeVector3d::setToProduct(const KvGeMatrix3d& m, const KvGeVector3d& v) noexcept {
    const double (&e)[4][4] = m.entry;
    // All three sums are finished before set writes, since transformBy passes this vector as v.
    const double rx = e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z;
    const double ry = e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z;
    const double rz = e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z;
    return set(rx, ry, rz);
}

KvGeVector3d& KvGeVector3d::transformBy(const KvGeMatrix3d& m) noexcept {
    return setToProduct(m, *this);
}

KvGeMatrix3d KvGeVector3d::translationMatrix() const noexcept {
    return KvGeMatrix3d::translation(*this);
}

KvGeVector3d operator*(const KvGeMatrix3d& m, const KvGeVector3d& v) noexcept {
    KvGeVector3d r;
    return r.setToProduct(m, v);
}

// ------------------------------------------------------------------ planes

KvGeVector3d::KvGeVector3d(const KvGePlanarEnt& plane, const KvGeVector2d& v) { set(plane, v); }

KvGeVector3d& KvGeVector3d::set(const KvGePlanarEnt& plane, const KvGeVector2d& v) {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d w;
    plane.get(origin, u, w);
    // The axes enter as they are, so their lengths and the angle between them shape the result;
    // convert2d reverses this.
    return *this = u * v.x + w * v.y;
}

double KvGeVector3d::angleOnPlane(const KvGePlanarEnt& plane) const {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.getCoordSystem(origin, u, v);
    // The part of this vector perpendicular to both axes drops out of the dot products.
    return KvGeVector2d(dotProduct(u), dotProduct(v)).angle();
}

KvGeVector2d KvGeVector3d::convert2d(const KvGePlanarEnt& plane) const {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.get(origin, u, v);
    // Coefficients along oblique axes, each measured across the other.
    const KvGeVector3d n = u.crossProduct(v);
    // Perpendicular to v within the plane, so the dot product cancels the share of v and leaves
    // that of u. With u = (1, 0, 0) and v = (1, 1, 0), the vector (3, 2, 0) gives -1 / -1 = 1 and
    // 2 / 1 = 2, that is u + 2v. Parallel axes would make both divisors zero.
    const KvGeVector3d acrossV = n.crossProduct(v);
    const KvGeVector3d acrossU = n.crossProduct(u);
    return KvGeVector2d(dotProduct(acrossV) / u.dotProduct(acrossV),
                        dotProduct(acrossU) / v.dotProduct(acrossU));
}
