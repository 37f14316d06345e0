#pragma once

#include "api/common/ZTPlane.h"
#include "api/common/ZTSpatialFilter.h"

namespace Velmora::Zentara::Managed {

// The half-space on the side the plane's normal points to, plane included.
class ZTPlaneSpatialFilter final : public ZTEngineSpatialFilter {
public:
    // Above the XY plane.
    ZTPlaneSpatialFilter();
    // The plane of the four coefficients only; its origin and axes are not read.
    explicit ZTPlaneSpatialFilter(const ZTPlane& plane);
    ZTPlaneSpatialFilter(ZTPlaneSpatialFilter&&) noexcept = default;
    ZTPlaneSpatialFilter& operator=(ZTPlaneSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Plane; }
};

}  // namespace Velmora::Zentara::Managed
