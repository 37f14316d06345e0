/*
 * Classifies points and boxes against a solid cylinder that affine transforms may have moved.
 * Queries are carried back through mFrame and measured against mShape, which stays a true circular
 * cylinder in its own frame. transformBy folds similarities into mShape while the frame is the
 * identity and sends other invertible moves to the frame. mCylinder follows the same moves as a
 * plain cylinder, but the queries here do not read it.
 */
#include "platform/engine/ZTCylinderSpatialFilter.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Zentara::Data {

using Foundation::ZTTransform;
using Foundation::ZTVector3T;

// The axis need not have unit length. A radius or axis that the cylinder refuses leaves radius 0
// or the z axis in its place.
ZTCylinderSpatialFilter::ZTCylinderSpatialFilter(const ZTVector3T<double>& origin,
                                                 const ZTVector3T<double>& axis,
                                                 double radius) noexcept
    : mShape(radius, ZTFilterGeometry::point(origin), {axis.x, axis.y, axis.z}),
      mCylinder(mShape) {}

ZTCylinderSpatialFilter::ZTCylinderSpatialFilter(const Foundation::ZTCylinder& cylinder) noexcept
    : mShape(cylinder), mCylinder(cylinder) {}

ZTCylinderSpatialFilter::~ZTCylinderSpatialFilter() = default;

double ZTCylinderSpatialFilter::distanceLocal(const KvGePoint3d& q) const noexcept {
    const KvGeVector3d offset = q - mShape.getOrigin();
    const KvGeVector3d& axis = mShape.getAxisOfSymmetry();
    const double along = offset.dotProduct(axis);
    const double across = std::max(0.0, (offset - axis * along).length() - mShape.getRadius());
    // This is the distance past the nearer end, or 0 between the ends. With radius 2 and height
    // 10, a point 5 from the axis and 14 along it has across 3 and beyond 4, so its distance is 5.
    const double beyond =
        mShape.isBounded() ? std::max({0.0, -along, along - mShape.getHeight()}) : 0.0;
    return std::sqrt(across * across + beyond * beyond);
}

ZTSpatialFilter::FilterResult ZTCylinderSpatialFilter::pointResult(
    const ZTVector3T<double>& point) const noexcept {
    if (mFrame.isCollapsed()) return FilterResult::Outside;
    return containsLocal(mFrame.localOf(point)) ? FilterResult::Inside : FilterResult::Outside;
}

ZTSpatialFilter::FilterResult ZTCylinderSpatialFilter::checkPoint(
    const ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTCylinderSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                          const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results, [this](const ZTVector3T<double>& p) { return pointResult(p); });
}

ZTSpatialFilter::FilterResult ZTCylinderSpatialFilter::checkBox(
    const Foundation::ZTBox& box) const {
    if (mFrame.isCollapsed()) return FilterResult::Outside;
    KvGePoint3d lo, hi, corners[8];
    ZTFilterGeometry::bounds(box, lo, hi);
    ZTFilterGeometry::corners(lo, hi, corners);

    // The solid cylinder is convex: it holds the box when it holds the corners.
    bool inside = true;
    KvGePoint3d local[8];
    for (int k = 0; k < 8; ++k) {
        // The corners are kept in local coordinates because the end test and the ball test below
        // measure them against mShape too.
        local[k] = ZTFilterGeometry::point(mFrame.localOf(ZTFilterGeometry::vector3T(corners[k])));
        inside = inside && containsLocal(ZTFilterGeometry::vector3T(local[k]));
    }
    if (inside) return FilterResult::Inside;

    const KvGeVector3d& axis = mShape.getAxisOfSymmetry();
    if (mShape.isBounded()) {
        bool below = true, above = true;
        for (const KvGePoint3d& q : local) {
            const double along = (q - mShape.getOrigin()).dotProduct(axis);
            below = below && along < 0.0;
            above = above && along > mShape.getHeight();
        }
        // All eight corners must lie past the same end. A corner exactly on an end plane counts as
        // neither below nor above, so a touching box goes on to the ball test.
        if (below || above) return FilterResult::Outside;
    }
    // The image of the box lies in the ball about its centre through its
    // farthest corner; a ball that misses the cylinder leaves the box outside.
    const KvGePoint3d centre =
        ZTFilterGeometry::point(mFrame.localOf(ZTFilterGeometry::vector3T(lo + (hi - lo) / 2.0)));
    double reach = 0.0;
    for (const KvGePoint3d& q : local) reach = std::max(reach, q.distanceTo(centre));
    // Outside is answered only when the ball proves it, so Intersection can include near misses.
    // For radius 1 about z, a box with x from 2 to 4, y from -5 to 5 and z at 0 has centre
    // distance 2 and reach about 5.1, giving Intersection.
    if (distanceLocal(centre) > reach) return FilterResult::Outside;
    return FilterResult::Intersection;
}

ZTSpatialFilter& ZTCylinderSpatialFilter::transformBy(const ZTTransform& transform) {
    if (mFrame.isCollapsed()) return *this;
    ZTTransform inverse;
    // Invertibility is checked before anything is changed, so a flattening transform leaves both
    // cylinders as they were and only collapses the frame.
    if (!ZTFilterGeometry::invert(transform, inverse)) {
        mFrame.collapse();
        return *this;
    }
    const KvGeMatrix3d matrix = transform.toKvGeMatrix3d();
    // A similarity keeps the cross-section circular, so the cylinder itself can take it. Once the
    // frame holds a move, even a similarity goes there, since it must act after the earlier ones.
    if (mFrame.isIdentity() && ZTFilterGeometry::isSimilarity(transform)) {
        mShape.transformBy(matrix);
        mCylinder = mShape;
        return *this;
    }
    mFrame.transformBy(transform);
    // This keeps a circle of equal area where the frame holds the true shape. Scaling x by 4 turns
    // radius 1 about z into radius 2 here, while queries see an ellipse with half-axes 4 and 1.
    mCylinder.transformBy(matrix);
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTCylinderSpatialFilter::clone() const {
    return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTCylinderSpatialFilter(*this));
}

}  // namespace Velmora::Zentara::Data
