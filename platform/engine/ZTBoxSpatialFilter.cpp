/*
 * Classifies points and axis-aligned boxes against a closed box that affine transforms may have
 * moved. The box is kept as two corners in its own frame, and mFrame carries the moves those
 * corners could not absorb. Points are carried back through the frame and compared with the
 * corners, while a box query against a framed box ends with a separating-axis test in world space.
 * transformBy changes either the corners or the frame and then rebuilds the block that getBox
 * returns. Once the frame has collapsed, queries answer Outside and further transforms do nothing.
 */
#include "platform/engine/ZTBoxSpatialFilter.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Zentara::Data {

using Foundation::ZTTransform;
using Foundation::ZTVector3T;

namespace {

// Whether the projections of the two point sets onto the axis leave a gap.
bool separatedAlong(const KvGePoint3d* a, const KvGePoint3d* b, const KvGeVector3d& axis) noexcept {
    double aLow = axis.dotProduct(a[0].toVector()), aHigh = aLow;
    double bLow = axis.dotProduct(b[0].toVector()), bHigh = bLow;
    for (int k = 1; k < 8; ++k) {
        const double pa = axis.dotProduct(a[k].toVector());
        const double pb = axis.dotProduct(b[k].toVector());
        aLow = std::min(aLow, pa);
        aHigh = std::max(aHigh, pa);
        bLow = std::min(bLow, pb);
        bHigh = std::max(bHigh, pb);
    }
    // The strict comparisons keep touching sets together: ranges [0, 1] and [1, 2] share the value
    // 1, so they do not count as separated. A zero axis projects everything to 0 and therefore
    // never separates anything.
    return aHigh < bLow || bHigh < aLow;
}

}  // namespace

ZTBoxSpatialFilter::ZTBoxSpatialFilter() noexcept { updateBlock(); }

ZTBoxSpatialFilter::ZTBoxSpatialFilter(const ZTVector3T<double>& min,
                                       const ZTVector3T<double>& max) noexcept {
    ZTFilterGeometry::bounds(Foundation::ZTBox(min, max), mLo, mHi);
    updateBlock();
}

ZTBoxSpatialFilter::ZTBoxSpatialFilter(const ZTBoxSpatialFilter& other) noexcept
    : ZTSpatialFilter(other),
      mLo(other.mLo),
      mHi(other.mHi),
      mFrame(other.mFrame),
      mBox(other.mBox) {}

ZTBoxSpatialFilter::~ZTBoxSpatialFilter() = default;

void ZTBoxSpatialFilter::updateBlock() {
    if (mFrame.isIdentity()) {
        mBox.set(mLo, mHi);
        return;
    }
    // The low corner is mapped as a point and the edges through the linear part alone, so a
    // translation is applied once, to the base, and leaves the edge vectors unchanged.
    const ZTTransform& world = mFrame.toWorld();
    const KvGeVector3d extent = mHi - mLo;
    mBox.set(ZTFilterGeometry::apply(world, mLo),
             ZTFilterGeometry::applyLinear(world, {extent.x, 0.0, 0.0}),
             ZTFilterGeometry::applyLinear(world, {0.0, extent.y, 0.0}),
             ZTFilterGeometry::applyLinear(world, {0.0, 0.0, extent.z}));
}

ZTSpatialFilter::FilterResult ZTBoxSpatialFilter::pointResult(
    const ZTVector3T<double>& point) const noexcept {
    // This has to come before localOf, because a collapsed frame stands for a transform that
    // cannot be undone.
    if (mFrame.isCollapsed()) return FilterResult::Outside;
    return containsLocal(mFrame.localOf(point)) ? FilterResult::Inside : FilterResult::Outside;
}

ZTSpatialFilter::FilterResult ZTBoxSpatialFilter::checkPoint(
    const ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTBoxSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                     const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results, [this](const ZTVector3T<double>& p) { return pointResult(p); });
}

ZTSpatialFilter::FilterResult ZTBoxSpatialFilter::checkBox(const Foundation::ZTBox& box) const {
    if (mFrame.isCollapsed()) return FilterResult::Outside;
    KvGePoint3d lo, hi;
    ZTFilterGeometry::bounds(box, lo, hi);

    if (mFrame.isIdentity()) {
        bool inside = true;
        for (unsigned i = 0; i < 3; ++i) {
            // A gap on a single axis is enough to decide Outside. For a filter spanning 0 to 2, a
            // query from 2 to 3 touches and gives Intersection, while one from 2.1 to 3 returns
            // here.
            if (hi[i] < mLo[i] || lo[i] > mHi[i]) return FilterResult::Outside;
            inside = inside && lo[i] >= mLo[i] && hi[i] <= mHi[i];
        }
        return inside ? FilterResult::Inside : FilterResult::Intersection;
    }

    KvGePoint3d queried[8];
    ZTFilterGeometry::corners(lo, hi, queried);
    // The parallelepiped is convex: it holds the box when it holds its corners.
    bool inside = true;
    for (const KvGePoint3d& c : queried) {
        inside = inside && containsLocal(mFrame.localOf(ZTFilterGeometry::vector3T(c)));
    }
    if (inside) return FilterResult::Inside;

    // Two convex polyhedra are disjoint exactly when one of these axes
    // separates them: the faces of each and the cross products of their edges.
    KvGePoint3d own[8];
    ZTFilterGeometry::corners(mLo, mHi, own);
    // The queried corners are in world space, so the filter's own corners are moved there too
    // before their projections are compared.
    for (KvGePoint3d& c : own) c = ZTFilterGeometry::apply(mFrame.toWorld(), c);
    const KvGeVector3d world[3] = {KvGeVector3d::kXAxis, KvGeVector3d::kYAxis,
                                   KvGeVector3d::kZAxis};
    KvGeVector3d edges[3];
    // These are images of the unit axes, not of the box's extents, so a box that is flat in one
    // direction still yields usable face normals.
    for (int i = 0; i < 3; ++i)
        edges[i] = ZTFilterGeometry::applyLinear(mFrame.toWorld(), world[i]);
    // Fifteen axes are tried: three world axes, three normals of the filter's faces and nine edge
    // pairs. For i = 0 the face normal comes from edges 1 and 2.
    for (int i = 0; i < 3; ++i) {
        if (separatedAlong(own, queried, world[i])) return FilterResult::Outside;
        if (separatedAlong(own, queried, edges[(i + 1) % 3].crossProduct(edges[(i + 2) % 3]))) {
            return FilterResult::Outside;
        }
        for (int j = 0; j < 3; ++j) {
            // Parallel edges give a zero cross product, which cannot report a gap, so no special
            // case is needed for them.
            if (separatedAlong(own, queried, edges[i].crossProduct(world[j]))) {
                return FilterResult::Outside;
            }
        }
    }
    // This also covers a queried box that encloses the whole filter, since its corners then lie
    // outside while no axis separates the two.
    return FilterResult::Intersection;
}

ZTSpatialFilter& ZTBoxSpatialFilter::transformBy(const ZTTransform& transform) {
    if (mFrame.isCollapsed()) return *this;
    // Corners can absorb a diagonal transform only while the frame is the identity. After that
    // they are coordinates inside the frame, and later moves must be applied on top of it.
    if (mFrame.isIdentity() && ZTFilterGeometry::isDiagonal(transform)) {
        ZTTransform inverse;
        // The inverse itself is not kept here; asking for it shows whether the transform flattens
        // the box.
        if (!ZTFilterGeometry::invert(transform, inverse)) {
            mFrame.collapse();
            return *this;
        }
        // Both images are taken before mLo and mHi are overwritten. A negative scale swaps their
        // order, which bounds restores: x from 1 to 3 scaled by -2 gives -2 and -6, stored as -6
        // to -2.
        const KvGePoint3d a = ZTFilterGeometry::apply(transform, mLo);
        const KvGePoint3d b = ZTFilterGeometry::apply(transform, mHi);
        ZTFilterGeometry::bounds(
            Foundation::ZTBox(ZTFilterGeometry::vector3T(a), ZTFilterGeometry::vector3T(b)), mLo,
            mHi);
    } else {
        mFrame.transformBy(transform);
        if (mFrame.isCollapsed()) return *this;
    }
    updateBlock();
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTBoxSpatialFilter::clone() const {
    return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTBoxSpatialFilter(*this));
}

}  // namespace Velmora::Zentara::Data
