#pragma once

#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTTransform.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTCylinder.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// Owns one engine cylinder; every property reads or writes the engine's.
// Once disposed, or when the engine cylinder could not be made, every member
// raises the runtime's null-reference error.
class ZTCylinder {
public:
    ZTCylinder();
    ZTCylinder(double radius, const ZTVector3d& origin, const ZTVector3d& axisOfSymmetry);
    explicit ZTCylinder(const Foundation::ZTCylinder& other);
    ZTCylinder(const ZTCylinder&) = delete;
    ZTCylinder& operator=(const ZTCylinder&) = delete;
    ZTCylinder(ZTCylinder&&) noexcept = default;
    ZTCylinder& operator=(ZTCylinder&&) noexcept = default;
    ~ZTCylinder() = default;

    ZTVector3d get_Origin() const;
    void set_Origin(const ZTVector3d& value);
    ZTVector3d get_AxisOfSymmetry() const;
    // The engine's setters may refuse a value; that is not reported.
    void set_AxisOfSymmetry(const ZTVector3d& value);
    double get_Radius() const;
    void set_Radius(double value);
    double get_Height() const;
    void set_Height(double value);

    bool IsBounded() const;
    // Changes this cylinder in place and returns it.
    ZTCylinder& TransformBy(ZTTransform& transform);
    ZTVector3d GetClosestPointTo(const ZTVector3d& point) const;
    // A new engine cylinder from origin, axis, radius and height only.
    Foundation::ZTCylinder ToOrVixObject() const;
    Runtime::String ToString() const;

    void Dispose() noexcept { mCylinder.Dispose(); }

private:
    Foundation::ZTCylinder& engine() const;

    ZTScopedPointer<Foundation::ZTCylinder> mCylinder;
};

}  // namespace Velmora::Zentara::Managed
