/*
 * Does the affine and half-space arithmetic behind filter regions: it inverts and classifies
 * transforms, orders box corners, moves planes and bounds a plane's signed distance over a box.
 * ZTFilterFrame folds successive moves into one map to the world and its inverse, through which
 * points reach the shape's own coordinates. Only the frame keeps state; the other functions work
 * on their arguments alone.
 */
#include "platform/engine/ZTFilterGeometry.h"

#include <algorithm>
#include <cmath>

#include "kernel/entities/surface/KvGePlane.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTRotationMatrix;
using Foundation::ZTTransform;
using Foundation::ZTVector3T;

bool ZTFilterGeometry::invert(const ZTTransform& t, ZTTransform& inverse) noexcept {
    const ZTRotationMatrix& m = t.getRotation();
    ZTRotationMatrix cof;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The cyclic minors carry their cofactor signs already.
            cof(j, i) = m(i1, j1) * m(i2, j2) - m(i1, j2) * m(i2, j1);
        }
    }
    // Expansion along the first row. cof is already transposed, so m(0, 1) pairs with cof(1, 0).
    const double det = m(0, 0) * cof(0, 0) + m(0, 1) * cof(1, 0) + m(0, 2) * cof(2, 0);
    // Written as a negated comparison so that a not-a-number determinant fails too. A tiny
    // determinant passes here, and the check on each quotient below catches any overflow it
    // causes.
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            cof(i, j) = cof(i, j) / det;
            if (!std::isfinite(cof(i, j))) return false;
        }
    }
    // Undoing p -> A·p + d gives a translation of -A⁻¹·d. With a scale of 2 and d = (4, 0, 0),
    // back.x is 2 and the inverse halves, then moves by -2.
    const ZTVector3T<double> back = cof * t.getTranslation();
    if (!std::isfinite(back.x) || !std::isfinite(back.y) || !std::isfinite(back.z)) return false;
    // Assigned after the last read of t, so t and inverse may be the same object.
    inverse = ZTTransform(cof, {-back.x, -back.y, -back.z});
    return true;
}

bool ZTFilterGeometry::isIdentity(const ZTTransform& t) noexcept {
    const ZTVector3T<double>& d = t.getTranslation();
    return isDiagonal(t) && t.getRotation()(0, 0) == 1.0 && t.getRotation()(1, 1) == 1.0 &&
           t.getRotation()(2, 2) == 1.0 && d.x == 0.0 && d.y == 0.0 && d.z == 0.0;
}

bool ZTFilterGeometry::isDiagonal(const ZTTransform& t) noexcept {
    const ZTRotationMatrix& m = t.getRotation();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i != j && m(i, j) != 0.0) return false;
        }
    }
    return true;
}

bool ZTFilterGeometry::isSimilarity(const ZTTransform& t) noexcept {
    // Rounding in an Euler-angle rotation stays near 1e-16; 1e-12 leaves room
    // for a few products of them and nothing more.
    constexpr double kTolerance = 1e-12;
    const ZTRotationMatrix& m = t.getRotation();
    double gram[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The dot product of columns i and j. Under a similarity the columns are perpendicular
            // and equally long, which leaves the squared scale on the diagonal and zero elsewhere,
            // mirrored or not.
            gram[i][j] = m(0, i) * m(0, j) + m(1, i) * m(1, j) + m(2, i) * m(2, j);
        }
    }
    // The mean squared scale, which also makes the tolerance relative to size. Scales of 1, 1 and
    // 2 give (1 + 1 + 4) / 3 = 2, and the first entry, 1, is too far from it.
    const double s2 = (gram[0][0] + gram[1][1] + gram[2][2]) / 3.0;
    if (!(s2 > 0.0) || !std::isfinite(s2)) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double expected = i == j ? s2 : 0.0;
            if (!(std::fabs(gram[i][j] - expected) <= kTolerance * s2)) return false;
        }
    }
    return true;
}

void ZTFilterGeometry::bounds(const Foundation::ZTBox& box, KvGePoint3d& lo,
                              KvGePoint3d& hi) noexcept {
    const KvGePoint3d a = point(box.getMin());
    const KvGePoint3d b = point(box.getMax());
    for (unsigned i = 0; i < 3; ++i) {
        lo[i] = std::min(a[i], b[i]);
        hi[i] = std::max(a[i], b[i]);
        // A not-a-number bound stays one, so that no test is sure of it.
        if (std::isnan(a[i]) || std::isnan(b[i])) lo[i] = hi[i] = std::nan("");
    }
}

void ZTFilterGeometry::corners(const KvGePoint3d& lo, const KvGePoint3d& hi,
                               KvGePoint3d out[8]) noexcept {
    for (int k = 0; k < 8; ++k) {
        out[k].set((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    }
}

double ZTFilterGeometry::transformPlane(KvGePlane& plane, const ZTTransform& t,
                                        const ZTTransform& inverse) {
    if (!plane.impEntity()) return 1.0;
    KvGePoint3d origin;
    KvGeVector3d uAxis, vAxis;
    plane.getCoordSystem(origin, uAxis, vAxis);
    const KvGeVector3d n = plane.normal();
    // Normals go by the inverse transpose, which keeps the side a point is on
    // also under a mirroring map.
    const ZTVector3T<double> m =
        inverse.getRotation().transpose() * ZTVector3T<double>(n.x, n.y, n.z);
    const KvGeVector3d image(m.x, m.y, m.z);
    const double length = image.length();
    plane.set(apply(t, origin), image / length);
    // A uniform scale of 2 shrinks the normal's image to length 0.5, so the factor is 2: distances
    // from the plane double.
    return 1.0 / length;
}

ZTPlaneEquation ZTPlaneEquation::of(const KvGePlane& plane) {
    ZTPlaneEquation e;
    plane.getCoefficients(e.a, e.b, e.c, e.d);
    return e;
}

// Each axis adds its own extremes, so the corners need not be visited. With a = -1 and x from 2 to
// 5, the products are -2 and -5: low gains -5 and high gains -2.
void ZTPlaneEquation::range(const KvGePoint3d& lo, const KvGePoint3d& hi, double& low,
                            double& high) const noexcept {
    const double n[3] = {a, b, c};
    low = d;
    high = d;
    for (unsigned i = 0; i < 3; ++i) {
        const double p = n[i] * lo[i];
        const double q = n[i] * hi[i];
        low += std::min(p, q);
        high += std::max(p, q);
        // A not-a-number term leaves both bounds not a number.
        if (std::isnan(p) || std::isnan(q)) low = high = std::nan("");
    }
}

// Both maps change together, and only once the inverse exists. After a collapse they keep their
// last invertible values and later moves are ignored, so callers need to test isCollapsed before
// relying on them.
void ZTFilterFrame::transformBy(const ZTTransform& t) noexcept {
    if (mCollapsed) return;
    if (ZTFilterGeometry::isIdentity(t)) return;
    const ZTTransform world = t * mToWorld;
    ZTTransform local;
    if (!ZTFilterGeometry::invert(world, local)) {
        mCollapsed = true;
        return;
    }
    mToWorld = world;
    mToLocal = local;
    // Stays false even if later moves cancel out; localOf then multiplies by the map.
    mIdentity = false;
}

}  // namespace Velmora::Zentara::Data
