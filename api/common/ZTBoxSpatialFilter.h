#pragma once

#include "api/common/ZTBoundBlock3d.h"
#include "api/common/ZTSpatialFilter.h"
#include "api/common/ZTVector3d.h"

namespace Velmora::Zentara::Managed {

// The closed box between two corners; once moved by a rotation or shear, the
// parallelepiped it became.
class ZTBoxSpatialFilter final : public ZTEngineSpatialFilter {
public:
    // The single point at the origin.
    ZTBoxSpatialFilter();
    // The corners as given, in either order.
    ZTBoxSpatialFilter(const ZTVector3d& boxMin, const ZTVector3d& boxMax);
    ZTBoxSpatialFilter(ZTBoxSpatialFilter&&) noexcept = default;
    ZTBoxSpatialFilter& operator=(ZTBoxSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Box; }
    // A new bound block owning a copy of the engine filter's.
    Runtime::Ref<ZTBoundBlock3d> GetBox() const;
};

}  // namespace Velmora::Zentara::Managed
