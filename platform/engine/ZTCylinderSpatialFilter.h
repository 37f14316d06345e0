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
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Circle; }

    const Foundation::ZTCylinder& getCylinder() const noexcept { return mCylinder; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    // Here, so that the point test is one call.
    bool containsLocal(const Foundation::ZTVector3T<double>& q) const noexcept {
        const KvGeVector3d offset = ZTFilterGeometry::point(q) - mShape.getOrigin();
        const KvGeVector3d& axis = mShape.getAxisOfSymmetry();
        const double along = offset.dotProduct(axis);
        const KvGeVector3d radial = offset - axis * along;
        const double radius = mShape.getRadius();
        // Combined without branches: points fall on either side at random.
        const bool within = radial.squaredLength() <= radius * radius;
        const bool between =
            (!mShape.isBounded()) | ((along >= 0.0) & (along <= mShape.getHeight()));
        return within & between;
    }
    // The distance of a point of the own frame from the solid cylinder.
    double distanceLocal(const KvGePoint3d& q) const noexcept;

    Foundation::ZTCylinder mShape;  // in its own frame
    ZTFilterFrame mFrame;
    Foundation::ZTCylinder mCylinder;  // as reported
};

}  // namespace Velmora::Zentara::Data
