/*
 * Builds the engine's box filter from two corners and reads its block back as a managed object.
 */
#include "api/common/ZTBoxSpatialFilter.h"

#include "platform/engine/ZTBoxSpatialFilter.h"

namespace Velmora::Zentara::Managed {

ZTBoxSpatialFilter::ZTBoxSpatialFilter() { mFilter = new Data::ZTBoxSpatialFilter(); }

ZTBoxSpatialFilter::ZTBoxSpatialFilter(const ZTVector3d& boxMin, const ZTVector3d& boxMax) {
    mFilter = new Data::ZTBoxSpatialFilter(boxMin.ToOrVixObject(), boxMax.ToOrVixObject());
}

Runtime::Ref<ZTBoundBlock3d> ZTBoxSpatialFilter::GetBox() const {
    // The result has its own block, so disposing it leaves the filter intact.
    return Runtime::makeRef<ZTBoundBlock3d>(engineAs<Data::ZTBoxSpatialFilter>()->getBox());
}

}  // namespace Velmora::Zentara::Managed
