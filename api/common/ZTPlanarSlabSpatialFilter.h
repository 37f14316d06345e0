#pragma once

#include "api/common/ZTPlane.h"
#include "api/common/ZTSpatialFilter.h"

namespace Velmora::Zentara::Managed {

// The slab of the given thickness centred on the plane.
class ZTPlanarSlabSpatialFilter final : public ZTEngineSpatialFilter {
public:
    // The XY plane, thickness 0.
    ZTPlanarSlabSpatialFilter();
    // The plane of the four coefficients only; the thickness as given.
    ZTPlanarSlabSpatialFilter(const ZTPlane& plane, double thickness);
    ZTPlanarSlabSpatialFilter(ZTPlanarSlabSpatialFilter&&) noexcept = default;
    ZTPlanarSlabSpatialFilter& operator=(ZTPlanarSlabSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Planarslab; }
    ZTPlane GetPlane() const;
    double GetThickness() const;
};

}  // namespace Velmora::Zentara::Managed
