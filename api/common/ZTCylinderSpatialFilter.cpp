/*
 * Builds the engine's cylinder filter from an origin and axis or from a managed cylinder, and
 * hands its cylinder back in a new wrapper.
 */
#include "api/common/ZTCylinderSpatialFilter.h"

#include "platform/engine/ZTCylinderSpatialFilter.h"

namespace Velmora::Zentara::Managed {

ZTCylinderSpatialFilter::ZTCylinderSpatialFilter() {
    mFilter = new Data::ZTCylinderSpatialFilter();
}

// Delegates with a radius of 100.0, so it gives the same filter as the three-argument form called
// with that value.
ZTCylinderSpatialFilter::ZTCylinderSpatialFilter(const ZTVector3d& origin,
                                                 const ZTVector3d& axisOfSymmetry)
    : ZTCylinderSpatialFilter(origin, axisOfSymmetry, kDefaultRadius) {}

ZTCylinderSpatialFilter::ZTCylinderSpatialFilter(const ZTVector3d& origin,
                                                 const ZTVector3d& axisOfSymmetry, double radius) {
    mFilter = new Data::ZTCylinderSpatialFilter(origin.ToOrVixObject(),
                                                axisOfSymmetry.ToOrVixObject(), radius);
}

ZTCylinderSpatialFilter::ZTCylinderSpatialFilter(const Runtime::Ref<ZTCylinder>& cylinder) {
    if (!cylinder) throw Runtime::ArgumentNullException();
    // The converted cylinder also carries the height, which the other constructors have no
    // parameter for. A disposed cylinder passes the null test above and raises the null-reference
    // error here.
    mFilter = new Data::ZTCylinderSpatialFilter(cylinder->ToOrVixObject());
}

Runtime::Ref<ZTCylinder> ZTCylinderSpatialFilter::GetCylinder() const {
    return Runtime::makeRef<ZTCylinder>(engineAs<Data::ZTCylinderSpatialFilter>()->getCylinder());
}

}  // namespace Velmora::Zentara::Managed
