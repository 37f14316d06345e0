#pragma once

#include "api/common/ZTCylinder.h"
#include "api/common/ZTSpatialFilter.h"
#include "api/common/ZTVector3d.h"

namespace Velmora::Zentara::Managed {

// The solid cylinder: within the radius of the axis, and for a bounded
// cylinder between its two discs.
class ZTCylinderSpatialFilter final : public ZTEngineSpatialFilter {
public:
    static constexpr double kDefaultRadius = 100.0;

    ZTCylinderSpatialFilter();
    // Unbounded, of radius kDefaultRadius.
    ZTCylinderSpatialFilter(const ZTVector3d& origin, const ZTVector3d& axisOfSymmetry);
    ZTCylinderSpatialFilter(const ZTVector3d& origin, const ZTVector3d& axisOfSymmetry,
                            double radius);
    // A null cylinder is the runtime's argument-null error, and nothing is made.
    explicit ZTCylinderSpatialFilter(const Runtime::Ref<ZTCylinder>& cylinder);
    ZTCylinderSpatialFilter(ZTCylinderSpatialFilter&&) noexcept = default;
    ZTCylinderSpatialFilter& operator=(ZTCylinderSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Circle; }
    // A new cylinder owning a copy of the engine filter's.
    Runtime::Ref<ZTCylinder> GetCylinder() const;
};

}  // namespace Velmora::Zentara::Managed
