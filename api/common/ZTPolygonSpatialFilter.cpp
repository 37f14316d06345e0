/*
 * Builds a filter from a polygon, a view matrix and a projection, which go to the engine in one
 * constructor call. The getters keep no state here: they read the engine filter and wrap what it
 * reports in managed types.
 */
#include "api/common/ZTPolygonSpatialFilter.h"

#include <new>

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTPolygonSpatialFilter.h"

namespace Velmora::Zentara::Managed {

using Foundation::ZTBuffer;
using Foundation::ZTVector2T;

ZTPolygonSpatialFilter::ZTPolygonSpatialFilter() { mFilter = new Data::ZTPolygonSpatialFilter(); }

ZTPolygonSpatialFilter::ZTPolygonSpatialFilter(
    const Runtime::Ref<Runtime::List<ZTVector2d>>& polyPoints, ZTTransform& viewMatrix,
    const Runtime::Ref<ZTProjection>& projectionMatrix) {
    // Filled in list order before any filter exists, so a failed append throws with mFilter still
    // unassigned. An empty list is passed on as an empty buffer.
    ZTBuffer<ZTVector2T<double>> vertices;
    for (const ZTVector2d& p : *polyPoints) {
        // A vertex silently dropped would change the region.
        if (!vertices.append(p.ToOrVixObject())) throw std::bad_alloc();
    }
    // The view and the projection are read only once the storage is there; a
    // failure while reading them gives the storage back.
    mFilter = new Data::ZTPolygonSpatialFilter(vertices, viewMatrix.ToOrVixTransform(),
                                               *projectionMatrix->ToOrVixObject());
}

Runtime::Ref<Runtime::List<ZTVector2d>> ZTPolygonSpatialFilter::GetPolygonVertices() const {
    // The named pointer keeps the engine filter alive while its vertices are read. A filter
    // without vertices gives an empty list, not null.
    const Foundation::ZTSharedPtr<Data::ZTPolygonSpatialFilter> filter =
        engineAs<Data::ZTPolygonSpatialFilter>();
    auto list = Runtime::makeRef<Runtime::List<ZTVector2d>>();
    for (const ZTVector2T<double>& v : filter->getPolygonVertices()) list->Add(ZTVector2d(v));
    return list;
}

ZTTransform ZTPolygonSpatialFilter::GetViewMatrix() const {
    return ZTTransform(engineAs<Data::ZTPolygonSpatialFilter>()->getViewMatrix());
}

Runtime::Ref<ZTProjection> ZTPolygonSpatialFilter::GetProjectionMatrix() const {
    // Each call makes a new wrapper, so two results are different objects even when the projection
    // has not changed.
    return Runtime::makeRef<ZTProjection>(
        engineAs<Data::ZTPolygonSpatialFilter>()->getProjectionMatrix());
}

}  // namespace Velmora::Zentara::Managed
