#pragma once

#include "api/common/ZTProjection.h"
#include "api/common/ZTSpatialFilter.h"
#include "api/common/ZTTransform.h"
#include "api/common/ZTVector2d.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// What a view shows inside a polygon drawn on it. The engine filter keeps its
// own copies of the vertices, the view and the projection.
class ZTPolygonSpatialFilter final : public ZTEngineSpatialFilter {
public:
    ZTPolygonSpatialFilter();
    // A null list or projection is the runtime's null-reference error.
    ZTPolygonSpatialFilter(const Runtime::Ref<Runtime::List<ZTVector2d>>& polyPoints,
                           ZTTransform& viewMatrix,
                           const Runtime::Ref<ZTProjection>& projectionMatrix);
    ZTPolygonSpatialFilter(ZTPolygonSpatialFilter&&) noexcept = default;
    ZTPolygonSpatialFilter& operator=(ZTPolygonSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Polygon; }
    // The vertices in the order given.
    Runtime::Ref<Runtime::List<ZTVector2d>> GetPolygonVertices() const;
    ZTTransform GetViewMatrix() const;
    // A new projection owning a copy of the engine filter's.
    Runtime::Ref<ZTProjection> GetProjectionMatrix() const;
};

}  // namespace Velmora::Zentara::Managed
