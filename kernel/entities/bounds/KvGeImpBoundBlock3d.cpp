/*
 * Holds a block as a base point and three direction vectors, with a flag telling whether they
 * describe an axis-aligned box or a general, possibly skew, parallelepiped. Containment,
 * disjointness and extension are delegated: toBoundBlockN builds a KvGeBoundBlockN, that volume
 * answers, and setFromBoundBlockN brings an extended one back. A box is stored either with one
 * direction per axis or with its whole diagonal in mD1, so box code must work from the base and
 * the sum of the directions, or from all corners. Point sets and dependent directions are refitted
 * by orientedBlock along principal axes.
 */
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"

#include <cmath>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

namespace {

// The principal-axis block of a point set: base and up to three directions,
// those whose extent exceeds tol, in the eigen solver's order.
bool orientedBlock(const KvGePoint3dArray& points, double tol, KvGePoint3d& base,
                   KvGeVector3d (&d)[3]) noexcept {
    if (points.isEmpty()) return false;
    const KvGePoint3d c = KvGeFit::centroid3d(points);
    double sums[9];
    KvGeFit::secondMoments3d(points, sums);
    NmMatrix scatter(3, 3);
    // A matrix that did not get its three rows ends the attempt before base and d are written, so
    // callers can keep their old block on false.
    if (scatter.rows() != 3) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) scatter.at(i, j) = sums[3 * i + j];
    NmVector eigenvalues;
    if (!scatter.symmetricEigen(eigenvalues)) return false;
    KvGeVector3d axes[3];
    // Starting both limits at zero is harmless: the projections are measured from the centroid, so
    // along each axis they lie on both sides of zero or are all zero.
    double lo[3] = {0.0, 0.0, 0.0};
    double hi[3] = {0.0, 0.0, 0.0};
    // symmetricEigen has replaced the matrix by its eigenvectors, one per column, hence the fixed
    // column j and running row.
    for (int j = 0; j < 3; ++j)
        axes[j].set(scatter.get(0, j), scatter.get(1, j), scatter.get(2, j));
    for (int i = 0; i < points.length(); ++i) {
        const KvGeVector3d r = points[i] - c;
        for (int j = 0; j < 3; ++j) {
            const double t = r.dotProduct(axes[j]);
            if (t < lo[j]) lo[j] = t;
            if (t > hi[j]) hi[j] = t;
        }
    }
    base = c;
    int used = 0;
    // Kept directions are packed to the front, so the slots left over must already be zero
    // vectors.
    for (int j = 0; j < 3; ++j) d[j] = KvGeVector3d::kZero;
    for (int j = 0; j < 3; ++j) {
        const double extent = hi[j] - lo[j];
        // The negated test also drops a NaN extent. Along a dropped axis the base stays level with
        // the centroid.
        if (!(extent > tol)) continue;
        // Moves the base from the centroid to the low end of this axis. For points at x = 0 and x
        // = 10 with the axis along +x, the centroid is 5 and lo is -5, giving base 0 and a
        // direction of length 10.
        base += lo[j] * axes[j];
        d[used++] = extent * axes[j];
    }
    return true;
}

}  // namespace

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d() noexcept {
    setEntityType(KvGeEntityType::kBoundBlock3d);
}

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d(const KvGeImpBoundBlock3d& other) noexcept
    : KvGeImpEntity3d(other),
      mIsBox(other.mIsBox),
      mBase(other.mBase),
      mD1(other.mD1),
      mD2(other.mD2),
      mD3(other.mD3) {}

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d(const KvGePoint3d& p1, const KvGePoint3d& p2) noexcept {
    setEntityType(KvGeEntityType::kBoundBlock3d);
    set(p1, p2);
}

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d(const KvGePoint3d& base, const KvGeVector3d& d1,
                                         const KvGeVector3d& d2, const KvGeVector3d& d3) noexcept {
    setEntityType(KvGeEntityType::kBoundBlock3d);
    set(base, d1, d2, d3);
}

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d(const KvGePoint3dArray& points, double tol) noexcept {
    setEntityType(KvGeEntityType::kBoundBlock3d);
    // If no frame can be fitted, for instance to an empty array, the members keep their initial
    // values.
    setToPointSet(points, tol);
}

KvGeImpBoundBlock3d::KvGeImpBoundBlock3d(const KvGeBoundBlockN& volume) noexcept {
    setEntityType(KvGeEntityType::kBoundBlock3d);
    setFromBoundBlockN(volume);
}

KvGeImpBoundBlock3d::~KvGeImpBoundBlock3d() = default;

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::operator=(const KvGeImpBoundBlock3d& other) noexcept {
    if (this != &other) {
        copyBase(other);
        mIsBox = other.mIsBox;
        mBase = other.mBase;
        mD1 = other.mD1;
        mD2 = other.mD2;
        mD3 = other.mD3;
    }
    // Sent even on self-assignment, where nothing was copied.
    notifyModified();
    return *this;
}

bool KvGeImpBoundBlock3d::isKindOf(int code, bool asPublic) const {
    if (asPublic ? code == publicType() : code == KvGeEntityType::kBoundBlock3d) return true;
    return KvGeImpEntity3d::isKindOf(code, asPublic);
}

int KvGeImpBoundBlock3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kBoundBlock3d;
}

KvGeImpObject* KvGeImpBoundBlock3d::copyNear(const void* neighbour) const {
    return new (allocTag(), neighbour) KvGeImpBoundBlock3d(*this);
}

KvGeImpObject* KvGeImpBoundBlock3d::copy() const { return new KvGeImpBoundBlock3d(*this); }

bool KvGeImpBoundBlock3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The kind check is what makes the static_cast below valid.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kBoundBlock3d, false))
        return false;
    const auto& block = static_cast<const KvGeImpBoundBlock3d&>(other);
    // Compares the stored form, not the region covered: the same block with d1 and d2 exchanged,
    // or a box held by its diagonal instead of by three axis directions, is unequal.
    return mBase.isEqualTo(block.mBase, tol) && mIsBox == block.mIsBox &&
           mD1.isEqualTo(block.mD1, tol) && mD2.isEqualTo(block.mD2, tol) &&
           mD3.isEqualTo(block.mD3, tol);
}

bool KvGeImpBoundBlock3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    // The block counts as solid, so interior points are on it as well as boundary points.
    return contains(p, tol.pointTolerance());
}

void KvGeImpBoundBlock3d::get(KvGePoint3d& base, KvGeVector3d& d1, KvGeVector3d& d2,
                              KvGeVector3d& d3) const noexcept {
    base = mBase;
    d1 = mD1;
    d2 = mD2;
    d3 = mD3;
}

void KvGeImpBoundBlock3d::corners(KvGePoint3d c[8]) const noexcept {
    // Bit 0 of the index adds d1, bit 1 adds d2 and bit 2 adds d3; c[5] is base + d1 + d3. A box
    // held by its diagonal yields only two distinct points, which are still its extreme corners.
    c[0] = mBase;
    c[1] = mBase + mD1;
    c[2] = mBase + mD2;
    c[3] = c[1] + mD2;
    for (int i = 0; i < 4; ++i) c[i + 4] = c[i] + mD3;
}

void KvGeImpBoundBlock3d::getMinMaxPoints(KvGePoint3d& min, KvGePoint3d& max) const noexcept {
    KvGePoint3d c[8];
    corners(c);
    min = max = c[0];
    // All eight corners are needed because directions may be skew or have negative components, so
    // base and far corner need not be the extremes.
    for (int i = 1; i < 8; ++i) {
        for (unsigned k = 0; k < 3; ++k) {
            if (c[i][k] < min[k]) min[k] = c[i][k];
            if (c[i][k] > max[k]) max[k] = c[i][k];
        }
    }
}

void KvGeImpBoundBlock3d::boxCorners(KvGePoint3d& lo, KvGePoint3d& hi) const noexcept {
    // The sum is the same diagonal in both box forms: (2,0,0), (0,3,0), (0,0,4) and (2,3,4), 0, 0
    // both reach base + (2,3,4).
    const KvGePoint3d far = mBase + mD1 + mD2 + mD3;
    for (unsigned k = 0; k < 3; ++k) {
        lo[k] = std::fmin(mBase[k], far[k]);
        hi[k] = std::fmax(mBase[k], far[k]);
    }
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::setIsBox(bool isBox) noexcept {
    // Only the flag changes. The directions stay, and the conversion to a volume then reads them
    // as the box between base and base + d1 + d2 + d3.
    mIsBox = isBox;
    return *this;
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::set(const KvGePoint3d& p1,
                                              const KvGePoint3d& p2) noexcept {
    mIsBox = true;
    KvGePoint3d lo;
    KvGePoint3d hi;
    // The corners may come in any order, since each coordinate is sorted by itself: (3,0,5) and
    // (1,2,4) give base (1,0,4) and edge lengths 2, 2 and 1.
    for (unsigned k = 0; k < 3; ++k) {
        lo[k] = p1[k] < p2[k] ? p1[k] : p2[k];
        hi[k] = p1[k] < p2[k] ? p2[k] : p1[k];
    }
    mBase = lo;
    mD1.set(hi.x - lo.x, 0.0, 0.0);
    mD2.set(0.0, hi.y - lo.y, 0.0);
    mD3.set(0.0, 0.0, hi.z - lo.z);
    return *this;
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::set(const KvGePoint3d& base, const KvGeVector3d& d1,
                                              const KvGeVector3d& d2,
                                              const KvGeVector3d& d3) noexcept {
    // The directions are taken as given, neither normalised nor made perpendicular; zero or
    // dependent ones are dealt with where the block is used.
    mIsBox = false;
    mBase = base;
    mD1 = d1;
    mD2 = d2;
    mD3 = d3;
    return *this;
}

KvGeImpEntity3d& KvGeImpBoundBlock3d::transformBy(const KvGeMatrix3d& m) {
    const double(&e)[4][4] = m.entry;
    // A perspective row or a vanishing e[3][3] leaves the block unchanged: parallel edges need not
    // stay parallel under such a map, so a base and three directions could not hold the image.
    if (std::fabs(e[3][3]) < 1e-12 || std::fabs(e[3][0]) > 1e-12 || std::fabs(e[3][1]) > 1e-12 ||
        std::fabs(e[3][2]) > 1e-12)
        return *this;
    if (mIsBox) {
        // A rotated box is bounded by the images of all eight corners; the
        // two extreme corners alone would cut it.
        KvGePoint3d lo;
        KvGePoint3d hi;
        getMinMaxPoints(lo, hi);
        KvGePoint3d newLo;
        KvGePoint3d newHi;
        // The bits of i choose hi or lo per axis, so i = 5 is (hi.x, lo.y, hi.z). A unit box at
        // the origin turned 45 degrees about z gets x from -0.707 to 0.707 and y from 0 to 1.414.
        for (int i = 0; i < 8; ++i) {
            const KvGePoint3d corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const KvGePoint3d image = m * corner;
            for (unsigned k = 0; k < 3; ++k) {
                // The first image seeds both limits; otherwise the starting values of newLo and
                // newHi would take part in the bounds.
                if (i == 0 || image[k] < newLo[k]) newLo[k] = image[k];
                if (i == 0 || image[k] > newHi[k]) newHi[k] = image[k];
            }
        }
        set(newLo, newHi);
        return *this;
    }
    // An affine map turns a parallelepiped into another one, so a general block needs no bounding
    // of corners and stays exact.
    mBase.transformBy(m);
    mD1.transformBy(m);
    mD2.transformBy(m);
    mD3.transformBy(m);
    notifyTransformed(m);
    return *this;
}

void KvGeImpBoundBlock3d::unitFrame(KvGeVector3d& u1, KvGeVector3d& u2, KvGeVector3d& u3,
                                    double& l1, double& l2, double& l3) const noexcept {
    const double tol = kvGeGlobalTol.pointTolerance();
    const KvGeVector3d* d[3] = {&mD1, &mD2, &mD3};
    KvGeVector3d* u[3] = {&u1, &u2, &u3};
    double* l[3] = {&l1, &l2, &l3};
    for (int i = 0; i < 3; ++i) {
        *l[i] = d[i]->length();
        // A direction shorter than tol gives no reliable unit vector; its slot is filled further
        // down, while its length is still reported as measured.
        if (!(*l[i] < tol)) *u[i] = *d[i] / *l[i];
    }
    // Shortest: ties go to d3, then d1, then d2. Longest: d1, then d2, then d3.
    int s = 2;
    if (*l[0] < *l[s]) s = 0;
    if (*l[1] < *l[s]) s = 1;
    int g = 0;
    if (*l[1] > *l[g]) g = 1;
    if (*l[2] > *l[g]) g = 2;
    // The indices 0, 1 and 2 add up to 3, and the tie rules keep s and g different. Lengths 5, 0,
    // 2 give s = 1, g = 0 and third = 2.
    const int third = 3 - s - g;
    // When the shortest direction is long enough all three are, and their units are returned as
    // they are, skew or not.
    if (!(*l[s] < tol)) return;
    // The longest being too short means there is no direction to build on, so the coordinate axes
    // serve as the frame.
    if (*l[g] < tol) {
        u1 = KvGeVector3d::kXAxis;
        u2 = KvGeVector3d::kYAxis;
        u3 = KvGeVector3d::kZAxis;
        return;
    }
    // With only one usable direction, a perpendicular has to be chosen first, because the cross
    // product for the shortest one needs both others.
    if (*l[third] < tol) *u[third] = u[g]->perpendicularVector().normal(kvGeGlobalTol);
    *u[s] = u[g]->crossProduct(*u[third]).normal(kvGeGlobalTol);
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::expandBy(double x) noexcept {
    const bool flat = serves2d();
    if (mIsBox) {
        // The box the tests see is the one between base and the far corner,
        // whichever form holds it: swell that box along the axes. Treating a
        // diagonal-form box as a block with one edge would tilt it.
        KvGePoint3d lo;
        KvGePoint3d hi;
        boxCorners(lo, hi);
        // A flat block gets no shift in z, so it stays in its plane.
        const KvGeVector3d shift(x, x, flat ? 0.0 : x);
        set(lo - shift, hi + shift);
        return *this;
    }
    KvGeVector3d u1;
    KvGeVector3d u2;
    KvGeVector3d u3;
    double l1 = 0.0;
    double l2 = 0.0;
    double l3 = 0.0;
    if (flat)
        planarUnitFrame(u1, u2, l1, l2);
    else
        unitFrame(u1, u2, u3, l1, l2, l3);
    // The base steps back by x along each unit and each edge grows by 2x, so both ends move
    // outwards: an edge of length 4 with x = 1 starts 1 earlier and becomes 6 long.
    mBase = mBase - x * (u1 + u2 + u3);
    mD1 = (2.0 * x + l1) * u1;
    mD2 = (2.0 * x + l2) * u2;
    mD3 = flat ? KvGeVector3d::kZero : (2.0 * x + l3) * u3;
    return *this;
}

void KvGeImpBoundBlock3d::planarUnitFrame(KvGeVector3d& u1, KvGeVector3d& u2, double& l1,
                                          double& l2) const noexcept {
    // The frame of a block in z = 0 is completed in that plane, so that the
    // swelling stays visible to the 2-D handle.
    const double tol = kvGeGlobalTol.pointTolerance();
    l1 = mD1.length();
    l2 = mD2.length();
    const bool short1 = l1 < tol;
    const bool short2 = l2 < tol;
    if (short1 && short2) {
        u1 = KvGeVector3d::kXAxis;
        u2 = KvGeVector3d::kYAxis;
        return;
    }
    if (!short1) u1 = mD1 / l1;
    if (!short2) u2 = mD2 / l2;
    // At most one direction is short here, and the other is turned a quarter to replace it. The
    // two turns are opposite, so the pair stays counter-clockwise: u2 = (0,1) gives u1 = (1,0),
    // and u1 = (1,0) gives u2 = (0,1).
    if (short1) u1.set(u2.y, -u2.x, 0.0);
    if (short2) u2.set(-u1.y, u1.x, 0.0);
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::setToPointSet(const KvGePoint3dArray& points,
                                                        double tol) noexcept {
    KvGePoint3d base;
    KvGeVector3d d[3];
    // On failure the block keeps its previous shape and flag.
    if (!orientedBlock(points, tol, base, d)) return *this;
    mIsBox = false;
    mBase = base;
    mD1 = d[0];
    mD2 = d[1];
    mD3 = d[2];
    return *this;
}

bool KvGeImpBoundBlock3d::toBoundBlockN(KvGeBoundBlockN& volume) const noexcept {
    return toBoundBlockN(volume, dimension());
}

bool KvGeImpBoundBlock3d::toBoundBlockN(KvGeBoundBlockN& volume, int n) const noexcept {
    const double base[3] = {mBase.x, mBase.y, mBase.z};
    if (mIsBox) {
        // Passing only base and far corner makes both stored box forms produce the same volume.
        const KvGePoint3d far = mBase + mD1 + mD2 + mD3;
        const double corner[3] = {far.x, far.y, far.z};
        volume.setBox(n, base, corner);
        return true;
    }
    // The last direction first, as the extension expects them back.
    const KvGeVector3d* directions[3] = {&mD1, &mD2, &mD3};
    double values[3][3];
    const double* edges[3];
    int count = 0;
    // Directions beyond n are ignored, and zero ones are left out rather than passed as edges.
    // With n = 3, d2 zero and the others not, the edges are d3, then d1.
    for (int i = n - 1; i >= 0; --i) {
        const KvGeVector3d& d = *directions[i];
        if (d.isEqualTo(KvGeVector3d::kZero, kvGeGlobalTol)) continue;
        values[count][0] = d.x;
        values[count][1] = d.y;
        values[count][2] = d.z;
        edges[count] = values[count];
        ++count;
    }
    // A block without extent is a valid point, not a failure.
    if (count == 0) {
        volume.setPoint(n, base);
        return true;
    }
    return volume.set(n, base, count, edges);
}

void KvGeImpBoundBlock3d::setFromBoundBlockN(const KvGeBoundBlockN& volume) noexcept {
    const int n = volume.dimension();
    // Coordinates beyond the volume's dimension stay at the zeros set below.
    const int k = n < 3 ? n : 3;
    mIsBox = false;
    mBase = KvGePoint3d::kOrigin;
    mD1 = mD2 = mD3 = KvGeVector3d::kZero;
    const NmVector& origin = volume.origin();
    for (int i = 0; i < k; ++i) mBase[static_cast<unsigned>(i)] = origin[i];
    if (volume.isBox()) {
        mIsBox = true;
        const NmVector& corner = volume.maxCorner();
        // The whole diagonal goes into mD1 and the other two stay zero: a box from the origin to
        // (2,3,4) gets d1 = (2,3,4). Only the flag tells this from a block with a single edge.
        for (int i = 0; i < k; ++i)
            mD1[static_cast<unsigned>(i)] = corner[i] - mBase[static_cast<unsigned>(i)];
        return;
    }
    KvGeVector3d* directions[3] = {&mD1, &mD2, &mD3};
    const int count = volume.edgeCount() < 3 ? volume.edgeCount() : 3;
    for (int j = 0; j < count; ++j) {
        const NmVector& edge = volume.edge(j);
        for (int i = 0; i < k; ++i) (*directions[j])[static_cast<unsigned>(i)] = edge[i];
    }
}

bool KvGeImpBoundBlock3d::contains(const KvGePoint3d& p, double tol) const noexcept {
    KvGeBoundBlockN volume;
    // Without its edges the volume would be a point: answer what prunes nothing.
    if (!toBoundBlockN(volume)) return true;
    const double values[3] = {p.x, p.y, p.z};
    return volume.containsPoint(values, tol);
}

bool KvGeImpBoundBlock3d::isDisjoint(const KvGeImpBoundBlock3d& other, double tol) const noexcept {
    // Blocks of different dimension are compared in the larger one, so that no coordinate of
    // either is dropped.
    const int n = dimension() > other.dimension() ? dimension() : other.dimension();
    KvGeBoundBlockN mine;
    KvGeBoundBlockN theirs;
    // A volume that cannot be built proves nothing, so the blocks are reported as not disjoint.
    if (!toBoundBlockN(mine, n) || !other.toBoundBlockN(theirs, n)) return false;
    return mine.isDisjoint(theirs, tol);
}

bool KvGeImpBoundBlock3d::hasDependentDirections(int n) const noexcept {
    const KvGeVector3d* directions[3] = {&mD1, &mD2, &mD3};
    const KvGeVector3d* used[3];
    int count = 0;
    // Skips zero directions by the same test as toBoundBlockN, so the count matches the edges the
    // volume will get.
    for (int i = 0; i < n; ++i)
        if (!directions[i]->isEqualTo(KvGeVector3d::kZero, kvGeGlobalTol))
            used[count++] = directions[i];
    // Relative to the lengths, so that the test does not depend on the scale.
    constexpr double kRelative = 1e-12;
    if (count == 2) {
        // The squared cross product over the squared lengths is the squared sine of the angle,
        // which is why the limit is squared too. (1,0,0) and (2,0,0) give 0 against 4: dependent.
        const double cross = used[0]->crossProduct(*used[1]).squaredLength();
        const double lengths = used[0]->squaredLength() * used[1]->squaredLength();
        return !(cross > kRelative * kRelative * lengths);
    }
    if (count == 3) {
        // The triple product also catches three directions in one plane where no two are parallel:
        // (1,0,0), (0,1,0) and (1,1,0) give 0.
        const double volume = used[0]->dotProduct(used[1]->crossProduct(*used[2]));
        const double lengths = used[0]->length() * used[1]->length() * used[2]->length();
        return !(std::fabs(volume) > kRelative * lengths);
    }
    return false;
}

bool KvGeImpBoundBlock3d::reduceToIndependentDirections() noexcept {
    KvGePoint3d c[8];
    corners(c);
    KvGePoint3dArray points(8);
    for (const KvGePoint3d& corner : c) points.append(corner);
    // An array that could not take all eight corners would yield a block too small to enclose the
    // old one.
    if (points.length() != 8) return false;
    KvGePoint3d base;
    KvGeVector3d d[3];
    // The fitted block encloses the old corners to within the tolerance but may cover more.
    // Parallel directions (1,0,0) and (2,0,0) with d3 zero become one of length 3. On failure the
    // members are untouched.
    if (!orientedBlock(points, kvGeGlobalTol.pointTolerance(), base, d)) return false;
    if (serves2d()) {
        // The corners lie in z = 0; keep the rounding of the axes out of z.
        base.z = 0.0;
        for (KvGeVector3d& v : d) v.z = 0.0;
        d[2] = KvGeVector3d::kZero;
    }
    mBase = base;
    mD1 = d[0];
    mD2 = d[1];
    mD3 = d[2];
    return true;
}

KvGeImpBoundBlock3d& KvGeImpBoundBlock3d::extend(const KvGePoint3d& p) noexcept {
    const int n = dimension();
    const double values[3] = {p.x, p.y, p.z};
    // Dependent directions would make the volume take the point as one edge
    // more than the block can store: replace them by a frame of their span.
    if (!mIsBox && hasDependentDirections(n)) reduceToIndependentDirections();
    KvGeBoundBlockN volume;
    // The result is taken back only if it fits: a box always does, while a general volume may have
    // at most n edges. A failed reduction of the directions needs no check of its own, since this
    // test covers what follows.
    if (toBoundBlockN(volume, n) && volume.extend(values) &&
        (volume.isBox() || volume.edgeCount() <= n)) {
        setFromBoundBlockN(volume);
        return *this;
    }
    // Still no room: the axis-aligned block around the corners and the point
    // contains both and needs no storage.
    KvGePoint3d lo;
    KvGePoint3d hi;
    getMinMaxPoints(lo, hi);
    for (unsigned k = 0; k < 3; ++k) {
        if (p[k] < lo[k]) lo[k] = p[k];
        if (p[k] > hi[k]) hi[k] = p[k];
    }
    // set() raises the box flag, so the earlier one is put back. The three axis-aligned directions
    // it stores describe the same region under either reading.
    const bool wasBox = mIsBox;
    set(lo, hi);
    mIsBox = wasBox;
    return *this;
}
