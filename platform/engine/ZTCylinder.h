#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace Velmora::Zentara::Foundation {

// A circular cylinder about the line through `origin` along the unit axis of
// symmetry. A height of 0 leaves it unbounded; a positive height bounds it to
// the part from the origin to origin + height·axis, closed by its two discs.
class ZTCylinder : public KvGeHeapObject<ZTCylinder> {
public:
    ZTCylinder() noexcept = default;  // radius 0 about the z axis, unbounded
    // Values the setters refuse leave the defaults in place.
    ZTCylinder(double radius, const KvGePoint3d& origin,
               const KvGeVector3d& axisOfSymmetry) noexcept;
    ZTCylinder(const ZTCylinder&) noexcept = default;
    ZTCylinder& operator=(const ZTCylinder&) noexcept = default;
    virtual ~ZTCylinder();

    const KvGePoint3d& getOrigin() const noexcept { return mOrigin; }
    void setOrigin(const KvGePoint3d& origin) noexcept { mOrigin = origin; }
    const KvGeVector3d& getAxisOfSymmetry() const noexcept { return mAxis; }
    // Stored as a unit vector; false, and nothing changes, for a zero-length
    // or non-finite axis.
    bool setAxisOfSymmetry(const KvGeVector3d& axis) noexcept;
    double getRadius() const noexcept { return mRadius; }
    // False, and nothing changes, unless the value is finite and not negative.
    bool setRadius(double radius) noexcept;
    double getHeight() const noexcept { return mHeight; }
    bool setHeight(double height) noexcept;
    bool isBounded() const noexcept { return mHeight > 0.0; }

    // The origin as a point, the axis and height by the image of the axis,
    // the radius by the square root of the cross-section's area change, which
    // is exact for rotations with a uniform scale. A matrix that flattens the
    // axis leaves its direction as it was.
    ZTCylinder& transformBy(const KvGeMatrix3d& matrix) noexcept;

    // The nearest point of the cylinder's surface: the lateral surface, and
    // for a bounded cylinder also its two discs. A point on the axis takes
    // some direction perpendicular to it.
    KvGePoint3d getClosestPointTo(const KvGePoint3d& point) const noexcept;

private:
    KvGePoint3d mOrigin;
    KvGeVector3d mAxis{0.0, 0.0, 1.0};
    double mRadius = 0.0;
    double mHeight = 0.0;
};

}  // namespace Velmora::Zentara::Foundation
