#pragma once

#include <cstdint>

#include "api/common/ZTPlane.h"
#include "api/common/ZTSpatialFilter.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// The intersection of the half-spaces of its planes.
class ZTMultiPlaneSpatialFilter final : public ZTEngineSpatialFilter {
public:
    // No planes: every point is inside.
    ZTMultiPlaneSpatialFilter();
    ZTMultiPlaneSpatialFilter(ZTMultiPlaneSpatialFilter&&) noexcept = default;
    ZTMultiPlaneSpatialFilter& operator=(ZTMultiPlaneSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::MultiPlane; }
    // The plane of the four coefficients only.
    void AddPlane(ZTPlane& plane);
    // All planes in one engine call, also when the list is empty; a null list
    // is the runtime's null-reference error.
    void AddPlanes(const Runtime::Ref<Runtime::List<ZTPlane>>& planes);
    void ClearPlanes();
    std::uint32_t GetNumberOfPlanes() const;
    // In the engine's order, as the kernel reports them: normalised
    // coefficients, the origin nearest the world origin, unit axes.
    Runtime::Ref<Runtime::List<ZTPlane>> GetPlanes() const;
};

}  // namespace Velmora::Zentara::Managed
