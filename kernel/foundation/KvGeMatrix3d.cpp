/*
 * Builds, combines, inverts and inspects 4x4 transformations that act on column vectors, so in a
 * product the right-hand factor is applied first. Multiplications go through one written-out
 * product routine, with a temporary when the target is also an operand. Inversion picks a cofactor
 * path for affine matrices and Gauss-Jordan elimination for the others. Transformations about a
 * centre, and mirroring in a plane, are composed as a move into a simpler frame, the basic
 * operation, and the move back. The static functions start from an identity matrix and delegate to
 * the matching setter.
 */
#include "kernel/foundation/KvGeMatrix3d.h"

#include <cmath>
#include <utility>

#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeQuaternion.h"
#include "kernel/foundation/KvGeScale3d.h"

namespace {

using Entries = double[4][4];

// r = a·b written out in full; r must not alias a or b.
inline void product(const Entries& a, const Entries& b, Entries& r) noexcept {
    // All sixteen sums are formed, the projective row included, so non-affine factors multiply
    // correctly too.
    r[0][0] = a[0][0] * b[0][0] + a[0][1] * b[1][0] + a[0][2] * b[2][0] + a[0][3] * b[3][0];
    r[0][1] = a[0][0] * b[0][1] + a[0][1] * b[1][1] + a[0][2] * b[2][1] + a[0][3] * b[3][1];
    r[0][2] = a[0][0] * b[0][2] + a[0][1] * b[1][2] + a[0][2] * b[2][2] + a[0][3] * b[3][2];
    r[0][3] = a[0][0] * b[0][3] + a[0][1] * b[1][3] + a[0][2] * b[2][3] + a[0][3] * b[3][3];
    r[1][0] = a[1][0] * b[0][0] + a[1][1] * b[1][0] + a[1][2] * b[2][0] + a[1][3] * b[3][0];
    r[1][1] = a[1][0] * b[0][1] + a[1][1] * b[1][1] + a[1][2] * b[2][1] + a[1][3] * b[3][1];
    r[1][2] = a[1][0] * b[0][2] + a[1][1] * b[1][2] + a[1][2] * b[2][2] + a[1][3] * b[3][2];
    r[1][3] = a[1][0] * b[0][3] + a[1][1] * b[1][3] + a[1][2] * b[2][3] + a[1][3] * b[3][3];
    r[2][0] = a[2][0] * b[0][0] + a[2][1] * b[1][0] + a[2][2] * b[2][0] + a[2][3] * b[3][0];
    r[2][1] = a[2][0] * b[0][1] + a[2][1] * b[1][1] + a[2][2] * b[2][1] + a[2][3] * b[3][1];
    r[2][2] = a[2][0] * b[0][2] + a[2][1] * b[1][2] + a[2][2] * b[2][2] + a[2][3] * b[3][2];
    r[2][3] = a[2][0] * b[0][3] + a[2][1] * b[1][3] + a[2][2] * b[2][3] + a[2][3] * b[3][3];
    r[3][0] = a[3][0] * b[0][0] + a[3][1] * b[1][0] + a[3][2] * b[2][0] + a[3][3] * b[3][0];
    r[3][1] = a[3][0] * b[0][1] + a[3][1] * b[1][1] + a[3][2] * b[2][1] + a[3][3] * b[3][1];
    r[3][2] = a[3][0] * b[0][2] + a[3][1] * b[1][2] + a[3][2] * b[2][2] + a[3][3] * b[3][2];
    r[3][3] = a[3][0] * b[0][3] + a[3][1] * b[1][3] + a[3][2] * b[2][3] + a[3][3] * b[3][3];
}

// Reads rows 0 to 2 only, so j = 0, 1, 2 gives an axis and j = 3 the translation; the projective
// entry of the column is dropped.
KvGeVector3d column(const Entries& e, int j) noexcept { return {e[0][j], e[1][j], e[2][j]}; }

// Tests the projective row against (0, 0, 0, 1) and ignores the other rows. A last row of (0, 0,
// 0, 2) fails, which sends such a matrix to the general inverse.
bool isAffine(const Entries& e) noexcept {
    // Written so that a NaN entry fails.
    return std::fabs(e[3][0]) <= 1e-10 && std::fabs(e[3][1]) <= 1e-10 &&
           std::fabs(e[3][2]) <= 1e-10 && std::fabs(1.0 - e[3][3]) <= 1e-10;
}

// Inverts the linear part as adjugate over determinant, then derives the translation from it. r
// must not be m's own entries, because e is still read while r is being filled. For a uniform
// scale of 2 with translation (4, 0, 0), det is 8, r[0][0] is 4/8 = 0.5 and r[0][3] is -(0.5 * 4)
// = -2.
void affineInverse(const KvGeMatrix3d& m, Entries& r) noexcept {
    const Entries& e = m.entry;
    // A zero determinant is not caught here: the division then yields a non-finite f, which
    // spreads into the result.
    const double f = 1.0 / m.det();
    r[0][0] = f * (e[1][1] * e[2][2] - e[1][2] * e[2][1]);
    r[0][1] = f * (e[0][2] * e[2][1] - e[0][1] * e[2][2]);
    r[0][2] = f * (e[0][1] * e[1][2] - e[0][2] * e[1][1]);
    r[1][0] = f * (e[1][2] * e[2][0] - e[1][0] * e[2][2]);
    r[1][1] = f * (e[0][0] * e[2][2] - e[0][2] * e[2][0]);
    r[1][2] = f * (e[0][2] * e[1][0] - e[0][0] * e[1][2]);
    r[2][0] = f * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    r[2][1] = f * (e[0][1] * e[2][0] - e[0][0] * e[2][1]);
    r[2][2] = f * (e[0][0] * e[1][1] - e[0][1] * e[1][0]);
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
        // From p' = A·p + t follows p = A⁻¹·p' - A⁻¹·t, so this needs the inverted 3x3 block in r
        // to be complete.
        r[i][3] = -(r[i][0] * e[0][3] + r[i][1] * e[1][3] + r[i][2] * e[2][3]);
    }
    // Small residues in the projective row are dropped on purpose.
    r[3][0] = 0.0;
    r[3][1] = 0.0;
    r[3][2] = 0.0;
    r[3][3] = 1.0;
}

// Gauss-Jordan with partial pivoting; r must start as the identity. Kept
// apart so that the common affine inverse does not pay for its frame.
[[gnu::noinline]] void generalInverse(const Entries& e, Entries& r) noexcept {
    // Elimination destroys its input, so it runs on a copy and leaves the caller's matrix intact.
    double a[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = e[i][j];
    }
    // Step k clears column k in the other rows and repeats each row operation on r, which turns r
    // from the identity into the inverse.
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int i = k + 1; i < 4; ++i) {
            // Takes the largest magnitude at or below the diagonal, to limit rounding error and
            // avoid a zero pivot where possible. With 0, 2, -3, 1 in column 0 the pivot is row 2;
            // on a tie the earlier row stays.
            if (std::fabs(a[i][k]) > std::fabs(a[pivot][k])) pivot = i;
        }
        if (pivot != k) {
            // Both matrices must swap the same rows, or r would no longer record the operations
            // done on a.
            for (int j = 0; j < 4; ++j) {
                std::swap(a[k][j], a[pivot][j]);
                std::swap(r[k][j], r[pivot][j]);
            }
        }
        // If the whole remaining column is zero the matrix is singular, and f becomes infinite
        // rather than being reported.
        const double f = 1.0 / a[k][k];
        // Column k itself is left unscaled because no later step reads it; r needs all four
        // columns.
        for (int j = k + 1; j < 4; ++j) a[k][j] *= f;
        for (int j = 0; j < 4; ++j) r[k][j] *= f;
        for (int i = 0; i < 4; ++i) {
            if (i == k) continue;
            // Saved before the row is changed, as both update loops need the same multiplier.
            const double g = a[i][k];
            // Rows whose multiplier is at most 1e-10 in magnitude count as already cleared. The
            // negated form skips a NaN multiplier as well.
            if (!(std::fabs(g) > 1e-10)) continue;
            for (int j = k + 1; j < 4; ++j) a[i][j] -= g * a[k][j];
            for (int j = 0; j < 4; ++j) r[i][j] -= g * r[k][j];
        }
    }
}

}  // namespace

KvGeMatrix3d& KvGeMatrix3d::setToIdentity() noexcept { return *this = kIdentity; }

KvGeMatrix3d KvGeMatrix3d::operator*(const KvGeMatrix3d& b) const noexcept {
    KvGeMatrix3d r(Unset::kUnset);
    product(entry, b.entry, r.entry);
    return r;
}

// Routed through setToProduct because the target is also the left operand.
KvGeMatrix3d& KvGeMatrix3d::operator*=(const KvGeMatrix3d& b) noexcept {
    return setToProduct(*this, b);
}

KvGeMatrix3d& KvGeMatrix3d::setToProduct(const KvGeMatrix3d& a, const KvGeMatrix3d& b) noexcept {
    // Writing straight into entry would overwrite values that later sums still read: entry[0][0]
    // is stored first, yet a[0][0] is needed again for r[0][1]. The temporary covers a, b or both
    // being this matrix.
    if (this == &a || this == &b) {
        double r[4][4];
        product(a.entry, b.entry, r);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) entry[i][j] = r[i][j];
        }
    } else {
        product(a.entry, b.entry, entry);
    }
    return *this;
}

// Gives b·this, so b takes effect after the transformation already held. The setters below rely on
// this to append steps in the order they are applied.
KvGeMatrix3d& KvGeMatrix3d::preMultiplyBy(const KvGeMatrix3d& b) noexcept {
    return setToProduct(b, *this);
}

// Gives this·b, so b takes effect before the transformation already held.
KvGeMatrix3d& KvGeMatrix3d::postMultiplyBy(const KvGeMatrix3d& b) noexcept {
    return setToProduct(*this, b);
}

// Chooses the path by the projective row alone. The affine path returns exactly (0, 0, 0, 1)
// there, even if the source deviated by up to 1e-10.
KvGeMatrix3d KvGeMatrix3d::inverse() const noexcept {
    // One result, written in place by either branch.
    KvGeMatrix3d r(Unset::kUnset);
    if (isAffine(entry)) {
        affineInverse(*this, r.entry);
    } else {
        // generalInverse accumulates into r and so needs the identity to start from; affineInverse
        // writes all sixteen entries and can take r unset.
        r = kIdentity;
        generalInverse(entry, r.entry);
    }
    return r;
}

// inverse() finishes in a separate object before the assignment, so no entry is overwritten while
// still needed.
KvGeMatrix3d& KvGeMatrix3d::invert() noexcept { return *this = inverse(); }

// Transposes all four rows and columns, so a translation moves into the projective row: an x
// translation of 5 ends up in entry[3][0], and the result is no longer affine.
KvGeMatrix3d KvGeMatrix3d::transpose() const noexcept {
    KvGeMatrix3d r(Unset::kUnset);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.entry[i][j] = entry[j][i];
    }
    return r;
}

KvGeMatrix3d& KvGeMatrix3d::transposeIt() noexcept {
    for (int i = 0; i < 4; ++i) {
        // Starts above the diagonal so that each pair is swapped once; running over all j would
        // swap it back.
        for (int j = i + 1; j < 4; ++j) std::swap(entry[i][j], entry[j][i]);
    }
    return *this;
}

// The translation column goes through the same vector comparison and tolerance as the three axes.
bool KvGeMatrix3d::isEqualTo(const KvGeMatrix3d& b, const KvGeTol& tol) const noexcept {
    for (int j = 0; j < 4; ++j) {
        if (!column(entry, j).isEqualTo(column(b.entry, j), tol)) return false;
    }
    return true;
}

// Checks only that the axes are mutually perpendicular. Their lengths may differ and are not
// required to be 1.
bool KvGeMatrix3d::isOrthogonal(const KvGeTol& tol) const noexcept {
    const KvGeVector3d c0 = column(entry, 0);
    const KvGeVector3d c1 = column(entry, 1);
    const KvGeVector3d c2 = column(entry, 2);
    return c1.isPerpendicularTo(c2, tol) && c0.isPerpendicularTo(c2, tol) &&
           c0.isPerpendicularTo(c1, tol);
}

// Requires each pair of axes to be perpendicular and equally long, within the absolute vector
// tolerance. Handedness is not tested, so a mirrored frame passes as well.
bool KvGeMatrix3d::isUniScaledOrtho(const KvGeTol& tol) const noexcept {
    const KvGeVector3d c[3] = {column(entry, 0), column(entry, 1), column(entry, 2)};
    const int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (const auto& p : pairs) {
        const KvGeVector3d& a = c[p[0]];
        const KvGeVector3d& b = c[p[1]];
        if (!a.isPerpendicularTo(b, tol)) return false;
        // The negated comparison makes a NaN length fail instead of slipping through.
        if (!(std::fabs(a.length() - b.length()) <= tol.vectorTolerance())) return false;
    }
    return true;
}

// Zero-length axes are sorted out first, so the parallel tests only see axes that have a
// direction. The tests go by pairs: (1, 0, 0), (0, 1, 0), (1, 1, 0) returns false although the
// three are coplanar.
bool KvGeMatrix3d::hasDegenerateAxes(const KvGeTol& tol) const noexcept {
    const KvGeVector3d c0 = column(entry, 0);
    const KvGeVector3d c1 = column(entry, 1);
    const KvGeVector3d c2 = column(entry, 2);
    if (c0.isZeroLength(tol) || c1.isZeroLength(tol) || c2.isZeroLength(tol)) return true;
    return c0.isParallelTo(c1, tol) || c1.isParallelTo(c2, tol) || c2.isParallelTo(c0, tol);
}

double KvGeMatrix3d::scale() const noexcept {
    double largest = column(entry, 0).length();
    for (int j = 1; j < 3; ++j) {
        const double len = column(entry, j).length();
        if (len > largest) largest = len;
    }
    return largest;
}

// Looks at the linear part only; translation and projective row do not count. The result is never
// negative, and a NaN entry is passed over because it fails the comparison.
double KvGeMatrix3d::maxEntryMagnitude() const noexcept {
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (std::fabs(entry[i][j]) > largest) largest = std::fabs(entry[i][j]);
        }
    }
    return largest;
}

// Hands out the columns as stored, so the axes carry any scale or shear of the matrix.
void KvGeMatrix3d::getCoordSystem(KvGePoint3d& origin, KvGeVector3d& xAxis, KvGeVector3d& yAxis,
                                  KvGeVector3d& zAxis) const noexcept {
    origin.set(entry[0][3], entry[1][3], entry[2][3]);
    xAxis = column(entry, 0);
    yAxis = column(entry, 1);
    zAxis = column(entry, 2);
}

// The axes become columns without being normalised or checked, so the matrix maps (1, 0, 0) to
// origin + xAxis whatever the length of xAxis. The projective row is reset.
KvGeMatrix3d& KvGeMatrix3d::setCoordSystem(const KvGePoint3d& origin, const KvGeVector3d& xAxis,
                                           const KvGeVector3d& yAxis,
                                           const KvGeVector3d& zAxis) noexcept {
    const double rows[4][4] = {
        {xAxis.x, yAxis.x, zAxis.x, origin.x},
        {xAxis.y, yAxis.y, zAxis.y, origin.y},
        {xAxis.z, yAxis.z, zAxis.z, origin.z},
        {0.0, 0.0, 0.0, 1.0},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) entry[i][j] = rows[i][j];
    }
    return *this;
}

KvGeVector3d KvGeMatrix3d::translation() const noexcept { return column(entry, 3); }

// Replaces only the translation; the linear part and projective row stay, unlike in
// setToTranslation.
KvGeMatrix3d& KvGeMatrix3d::setTranslation(const KvGeVector3d& t) noexcept {
    entry[0][3] = t.x;
    entry[1][3] = t.y;
    entry[2][3] = t.z;
    return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToTranslation(const KvGeVector3d& t) noexcept {
    setToIdentity();
    return setTranslation(t);
}

// Composes T(centre)·R·T(-centre): the centre is moved to the origin, the rotation applied, and
// the centre moved back, which leaves it fixed.
KvGeMatrix3d& KvGeMatrix3d::setToRotation(double angle, const KvGeVector3d& axis,
                                          const KvGePoint3d& centre) noexcept {
    KvGeQuaternion q;
    q.setToRotation(angle, axis);
    setToTranslation(-centre.toVector());
    preMultiplyBy(q.getMatrix());
    return preMultiplyBy(translation(centre.toVector()));
}

// Same composition as for the rotation, with the scale matrix in the middle, so centre stays where
// it is.
KvGeMatrix3d& KvGeMatrix3d::setToScaling(double factor, const KvGePoint3d& centre) noexcept {
    setToTranslation(-centre.toVector());
    preMultiplyBy(KvGeScale3d(factor).getMatrix());
    return preMultiplyBy(translation(centre.toVector()));
}

// Negates the 3x3 block about the given point. For (1, 2, 3) the translation starts at (-1, -2,
// -3), becomes (1, 2, 3) after the negation and (2, 4, 6) after the move back, so x maps to 2 - x.
KvGeMatrix3d& KvGeMatrix3d::setToMirroring(const KvGePoint3d& point) noexcept {
    KvGeMatrix3d d;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) d.entry[i][j] = -d.entry[i][j];
    }
    setToTranslation(-point.toVector());
    preMultiplyBy(d);
    return preMultiplyBy(translation(point.toVector()));
}

namespace {

// Both plane frames share these axes: the world axes when the unit normal n
// is the Z axis, otherwise x from the perpendicular-vector rule and y = n × x.
bool planeAxes(const KvGeVector3d& n, KvGeVector3d& xAxis, KvGeVector3d& yAxis) {
    // The outputs are left untouched here; callers must take false as a sign to use the world
    // axes. A normal along -Z does not qualify and gets computed axes.
    if (n.isCodirectionalTo(KvGeVector3d::kZAxis)) return false;
    xAxis = n.perpendicularVector();
    xAxis.normalize();
    // With n and xAxis of unit length and perpendicular, yAxis is a unit vector too, and x, y, n
    // form a right-handed frame.
    yAxis = n.crossProduct(xAxis);
    return true;
}

// Maps the XY plane onto the plane through p with unit normal n.
void planeToWorldFrame(const KvGeVector3d& n, const KvGePoint3d& p, KvGeMatrix3d& m) {
    KvGeVector3d xAxis;
    KvGeVector3d yAxis;
    if (!planeAxes(n, xAxis, yAxis)) {
        m.setToTranslation(p.toVector());
        return;
    }
    m.setCoordSystem(p, xAxis, yAxis, n);
}

// World coordinates into the frame of the plane through p with unit normal n.
void worldToPlaneFrame(const KvGeVector3d& n, const KvGePoint3d& p, KvGeMatrix3d& m) {
    KvGeVector3d xAxis;
    KvGeVector3d yAxis;
    if (!planeAxes(n, xAxis, yAxis)) {
        m.setToTranslation(-p.toVector());
        return;
    }
    const KvGeVector3d pv = p.toVector();
    // The axes are orthonormal, so the inverse rotation is the transpose: they go in as rows here,
    // where planeToWorldFrame has them as columns.
    const KvGeVector3d rows[3] = {xAxis, yAxis, n};
    m.setToIdentity();
    for (int i = 0; i < 3; ++i) {
        m.entry[i][0] = rows[i].x;
        m.entry[i][1] = rows[i].y;
        m.entry[i][2] = rows[i].z;
        // Makes p land on the origin. For n = (1, 0, 0) and p = (5, 0, 0) the third row gives z' =
        // x - 5, the signed distance from the plane.
        m.entry[i][3] = -rows[i].dotProduct(pv);
    }
}

}  // namespace

// The frame helpers need a unit normal, so the caller's vector is normalised first. The plane
// passes through the world origin.
KvGeMatrix3d& KvGeMatrix3d::setToPlaneToWorld(const KvGeVector3d& normal) {
    planeToWorldFrame(normal.normal(kvGeGlobalTol), KvGePoint3d::kOrigin, *this);
    return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToWorldToPlane(const KvGeVector3d& normal) {
    worldToPlaneFrame(normal.normal(kvGeGlobalTol), KvGePoint3d::kOrigin, *this);
    return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToPlaneToWorld(const KvGePlanarEnt& plane) {
    planeToWorldFrame(plane.normal(), plane.pointOnPlane(), *this);
    return *this;
}

KvGeMatrix3d& KvGeMatrix3d::setToWorldToPlane(const KvGePlanarEnt& plane) {
    worldToPlaneFrame(plane.normal(), plane.pointOnPlane(), *this);
    return *this;
}

// Goes into the plane's frame, negates the third coordinate and comes back: frame·flip·frame⁻¹.
// For the plane z = 3 with axes X and Y this gives z' = 6 - z.
KvGeMatrix3d& KvGeMatrix3d::setToMirroring(const KvGePlanarEnt& plane) {
    KvGePoint3d origin;
    KvGeVector3d u;
    KvGeVector3d v;
    plane.getCoordSystem(origin, u, v);
    KvGeMatrix3d frame;
    // The third axis is perpendicular to u and v, and its length cancels against the inverse. As a
    // true inverse is used, u and v need not be orthonormal, only independent.
    frame.setCoordSystem(origin, u, v, u.crossProduct(v));
    KvGeMatrix3d flip;
    flip.entry[2][2] = -1.0;
    setToProduct(frame, flip);
    return postMultiplyBy(frame.inverse());
}

// Moves each point along direction until it meets the plane. The length and sign of direction
// cancel out, since it appears in both numerator and divisor.
KvGeMatrix3d& KvGeMatrix3d::setToProjection(const KvGePlanarEnt& plane,
                                            const KvGeVector3d& direction) {
    const KvGeVector3d n = plane.normal();
    setToIdentity();
    // A direction lying in the plane never reaches it and would make the divisor a vanish; the
    // result is then the identity.
    if (direction.isPerpendicularTo(n, kvGeGlobalTol)) return *this;
    const double a = direction.dotProduct(n);
    const double shift = n.dotProduct(plane.pointOnPlane().toVector()) / a;
    for (unsigned i = 0; i < 3; ++i) {
        // Builds I - d·nᵀ/a with translation d·(n·p0)/a. For the plane z = 2 and direction (1, 0,
        // 1), a is 1 and shift is 2, so (0, 0, 5) maps to (-3, 0, 2).
        for (unsigned j = 0; j < 3; ++j) entry[i][j] -= direction[i] * n[j] / a;
        entry[i][3] = shift * direction[i];
    }
    return *this;
}

void KvGeMatrix3d::transformPlaneEquation(KvGeVector3d& normal, double& distance,
                                          KvGeMatrix2d& map) const {
    // A point of the plane, given that normal has unit length. Its image later supplies the new
    // distance.
    KvGePoint3d p = KvGePoint3d::kOrigin + normal * distance;
    p.transformBy(*this);
    KvGeVector3d e1 = normal.perpendicularVector();
    // Both in-plane axes must be taken from the old normal, before it is overwritten below.
    KvGeVector3d e2 = normal.crossProduct(e1);
    KvGeVector3d n = normal;
    e1.transformBy(*this);
    e2.transformBy(*this);
    n.transformBy(*this);

    // The image of the two in-plane axes fixes the new plane; the image of
    // the normal only picks its sense.
    KvGeVector3d m = e1.crossProduct(e2).normal(kvGeGlobalTol);
    // Keeps the new normal on the side to which the old one was carried, also when the matrix
    // mirrors.
    if (!(n.dotProduct(m) > 0.0)) m.negate();
    normal = m;
    const KvGeVector3d pv = p.toVector();
    // Uses the new normal. Moving the plane z = 2 by (0, 0, 5) takes p to (0, 0, 7), so the
    // distance becomes 7.
    distance = pv.dotProduct(normal);

    const KvGeVector3d f1 = normal.perpendicularVector();
    const KvGeVector3d f2 = normal.crossProduct(f1);
    // The columns are the images of the old axes and of the old plane's base point, measured along
    // the new axes f1 and f2. The last row stays (0, 0, 1).
    map.setToIdentity();
    map.entry[0][0] = e1.dotProduct(f1);
    map.entry[0][1] = e2.dotProduct(f1);
    map.entry[0][2] = pv.dotProduct(f1);
    map.entry[1][0] = e1.dotProduct(f2);
    map.entry[1][1] = e2.dotProduct(f2);
    map.entry[1][2] = pv.dotProduct(f2);
}

// Computes to·from⁻¹, which expresses a point in the first frame and rebuilds it in the second, so
// each origin and axis lands on its counterpart. The from axes must be linearly independent, or
// the inverse is not finite.
KvGeMatrix3d& KvGeMatrix3d::setToAlignCoordSys(
    const KvGePoint3d& fromOrigin, const KvGeVector3d& fromXAxis, const KvGeVector3d& fromYAxis,
    const KvGeVector3d& fromZAxis, const KvGePoint3d& toOrigin, const KvGeVector3d& toXAxis,
    const KvGeVector3d& toYAxis, const KvGeVector3d& toZAxis) noexcept {
    KvGeMatrix3d from;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    from.invert();
    KvGeMatrix3d to;
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    return setToProduct(to, from);
}

KvGeMatrix3d KvGeMatrix3d::translation(const KvGeVector3d& t) noexcept {
    KvGeMatrix3d m;
    // Setting the translation alone is enough because m is constructed as the identity. The
    // returned reference is copied into the result before m goes out of scope.
    return m.setTranslation(t);
}

KvGeMatrix3d KvGeMatrix3d::rotation(double angle, const KvGeVector3d& axis,
                                    const KvGePoint3d& centre) noexcept {
    KvGeMatrix3d m;
    return m.setToRotation(angle, axis, centre);
}

KvGeMatrix3d KvGeMatrix3d::scaling(double factor, const KvGePoint3d& centre) noexcept {
    KvGeMatrix3d m;
    return m.setToScaling(factor, centre);
}

KvGeMatrix3d KvGeMatrix3d::mirroring(const KvGePoint3d& point) noexcept {
    KvGeMatrix3d m;
    return m.setToMirroring(point);
}

KvGeMatrix3d KvGeMatrix3d::mirroring(const KvGePlanarEnt& plane) {
    KvGeMatrix3d m;
    return m.setToMirroring(plane);
}

KvGeMatrix3d KvGeMatrix3d::projection(const KvGePlanarEnt& plane, const KvGeVector3d& direction) {
    KvGeMatrix3d m;
    return m.setToProjection(plane, direction);
}

KvGeMatrix3d KvGeMatrix3d::planeToWorld(const KvGePlanarEnt& plane) {
    KvGeMatrix3d m;
    return m.setToPlaneToWorld(plane);
}

KvGeMatrix3d KvGeMatrix3d::worldToPlane(const KvGePlanarEnt& plane) {
    KvGeMatrix3d m;
    return m.setToWorldToPlane(plane);
}

KvGeMatrix3d KvGeMatrix3d::planeToWorld(const KvGeVector3d& normal) {
    KvGeMatrix3d m;
    return m.setToPlaneToWorld(normal);
}

KvGeMatrix3d KvGeMatrix3d::worldToPlane(const KvGeVector3d& normal) {
    KvGeMatrix3d m;
    return m.setToWorldToPlane(normal);
}

// The source frame comes first; exchanging the two groups of arguments gives the inverse mapping
// when both frames are invertible.
KvGeMatrix3d KvGeMatrix3d::alignCoordSys(
    const KvGePoint3d& fromOrigin, const KvGeVector3d& fromXAxis, const KvGeVector3d& fromYAxis,
    const KvGeVector3d& fromZAxis, const KvGePoint3d& toOrigin, const KvGeVector3d& toXAxis,
    const KvGeVector3d& toYAxis, const KvGeVector3d& toZAxis) noexcept {
    KvGeMatrix3d m;
    return m.setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin, toXAxis,
                                toYAxis, toZAxis);
}
