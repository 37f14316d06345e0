#pragma once

#include "platform/engine/ZTCylinder.h"
#include "platform/engine/ZTFilterGeometry.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The solid cylinder: the points within the radius of the axis line, and for
// a bounded cylinder only those between its two discs. Rotations, uniform
// scales and translations move the cylinder itself; any other affine move,
// which would make it elliptic, is kept beside it, and getCylinder then
// reports the cylinder moved as closely as a circular one can follow.
class ZTCylinderSpatialFilter : public ZTSpatialFilter {
public:
    // Radius 0 about the z axis: the axis alone.
    ZTCylinderSpatialFilter() noexcept = default;
    // Unbounded about the line through origin along axis.
    ZTCylinderSpatialFilter(const Foundation::ZTVector3T<double>& origin,
                            const Foundation::ZTVector3T<double>& axis, double radius) noexcept;
    explicit ZTCylinderSpatialFilter(const Foundation::ZTCylinder& cylinder) noexcept;
    ZTCylinderSpatialFilter(const ZTCylinderSpatialFilter& other) noexcept = default;
    ZTCylinderSpatialFilter& operator=(const ZTCylinderSpatialFilter&) = delete;
    ~ZTCylinderSpatialFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Circle; }

    const Foundation::ZTCylinder& getCylinder() const noexcept { return mCylinder; }

private:
    bool containsLocal(const Foundation::ZTVector3T<double>& q) const noexcept;
    // The distance of a point of the own frame from the solid cylinder.
    double distanceLocal(const KvGePoint3d& q) const noexcept;

    Foundation::ZTCylinder mShape;  // in its own frame
    ZTFilterFrame mFrame;
    Foundation::ZTCylinder mCylinder;  // as reported
};

}  // namespace Velmora::Zentara::Data
