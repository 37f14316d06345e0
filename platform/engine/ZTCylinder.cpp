/*
 * Keeps a circular cylinder about a unit axis, transforms it and finds the nearest point on its
 * surface. The setters refuse unusable values and leave the old ones, so the geometry can rely on
 * a unit axis. Both transformBy and getClosestPointTo split space into the axis and the directions
 * perpendicular to it, and a height of 0 means there are no end discs.
 */
#include "platform/engine/ZTCylinder.h"

#include <algorithm>
#include <cmath>

namespace Velmora::Zentara::Foundation {

namespace {

bool finite(const KvGeVector3d& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

ZTCylinder::ZTCylinder(double radius, const KvGePoint3d& origin,
                       const KvGeVector3d& axisOfSymmetry) noexcept
    : mOrigin(origin) {
    setRadius(radius);
    setAxisOfSymmetry(axisOfSymmetry);
}

ZTCylinder::~ZTCylinder() = default;

bool ZTCylinder::setAxisOfSymmetry(const KvGeVector3d& axis) noexcept {
    if (!finite(axis) || axis.isZeroLength()) return false;
    mAxis = axis / axis.length();
    return true;
}

bool ZTCylinder::setRadius(double radius) noexcept {
    if (!std::isfinite(radius) || radius < 0.0) return false;
    mRadius = radius;
    return true;
}

bool ZTCylinder::setHeight(double height) noexcept {
    if (!std::isfinite(height) || height < 0.0) return false;
    mHeight = height;
    return true;
}

ZTCylinder& ZTCylinder::transformBy(const KvGeMatrix3d& matrix) noexcept {
    const KvGeVector3d u = mAxis.perpendicularVector();
    const KvGeVector3d v = mAxis.crossProduct(u);
    KvGeVector3d axis = mAxis;
    KvGeVector3d mu = u;
    KvGeVector3d mv = v;
    axis.transformBy(matrix);
    mu.transformBy(matrix);
    mv.transformBy(matrix);

    const double stretch = axis.length();
    mOrigin.transformBy(matrix);
    // The cross product's length is the factor by which the cross-section's area grows. With the
    // axis along z, scaling x by 2 and y by 8 gives 16, so the radius grows by 4.
    mRadius = mRadius * std::sqrt(mu.crossProduct(mv).length());
    mHeight = mHeight * stretch;
    if (finite(axis) && !axis.isZeroLength()) mAxis = axis / stretch;
    return *this;
}

KvGePoint3d ZTCylinder::getClosestPointTo(const KvGePoint3d& point) const noexcept {
    const KvGeVector3d offset = point - mOrigin;
    const double along = offset.dotProduct(mAxis);
    const KvGeVector3d radial = offset - mAxis * along;
    const double distance = radial.length();
    // On the axis the radial part has no direction to divide out, so a perpendicular one is chosen
    // instead.
    const KvGeVector3d direction = distance > 0.0 ? radial / distance : mAxis.perpendicularVector();

    if (!isBounded()) return mOrigin + mAxis * along + direction * mRadius;

    // The nearest point of each face (the side, the two discs); the nearest
    // of them is the nearest point of the surface, inside or out.
    const double inDisc = std::min(distance, mRadius);
    // With radius 2 and height 10, a point 1 from the axis and 9.5 along it is 1 from the side,
    // 9.5 from the base and 0.5 from the top, so the top disc wins.
    const KvGePoint3d candidates[3] = {
        mOrigin + mAxis * std::clamp(along, 0.0, mHeight) + direction * mRadius,
        mOrigin + direction * inDisc,
        mOrigin + mAxis * mHeight + direction * inDisc,
    };
    const KvGePoint3d* best = &candidates[0];
    for (const KvGePoint3d& c : candidates) {
        // On a tie the earlier candidate stays, so the side is preferred to the discs.
        if (c.squaredDistanceTo(point) < best->squaredDistanceTo(point)) best = &c;
    }
    return *best;
}

}  // namespace Velmora::Zentara::Foundation
