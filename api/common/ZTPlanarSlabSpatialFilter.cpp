/*
 * Builds the engine's slab filter from a plane and a thickness, and reads both back from the
 * engine.
 */
#include "api/common/ZTPlanarSlabSpatialFilter.h"

#include "platform/engine/ZTPlanarSlabSpatialFilter.h"

namespace Velmora::Zentara::Managed {

ZTPlanarSlabSpatialFilter::ZTPlanarSlabSpatialFilter() {
    mFilter = new Data::ZTPlanarSlabSpatialFilter();
}

ZTPlanarSlabSpatialFilter::ZTPlanarSlabSpatialFilter(const ZTPlane& plane, double thickness) {
    mFilter = new Data::ZTPlanarSlabSpatialFilter(plane.ToOrVixObject(), thickness);
}

ZTPlane ZTPlanarSlabSpatialFilter::GetPlane() const {
    // Rebuilt from the engine's kernel plane, so the origin and axes may differ from those of the
    // plane passed in.
    return ZTPlane(engineAs<Data::ZTPlanarSlabSpatialFilter>()->getPlane());
}

double ZTPlanarSlabSpatialFilter::GetThickness() const {
    return engineAs<Data::ZTPlanarSlabSpatialFilter>()->getThickness();
}

}  // namespace Velmora::Zentara::Managed
