#include "api/common/ZTPlaneSpatialFilter.h"

#include "platform/engine/ZTPlaneSpatialFilter.h"

namespace Velmora::Zentara::Managed {

ZTPlaneSpatialFilter::ZTPlaneSpatialFilter() { mFilter = new Data::ZTPlaneSpatialFilter(); }

// The kernel plane is built only once the storage is there, and destroyed
// when the statement ends.
ZTPlaneSpatialFilter::ZTPlaneSpatialFilter(const ZTPlane& plane) {
    mFilter = new Data::ZTPlaneSpatialFilter(plane.ToOrVixObject());
}

}  // namespace Velmora::Zentara::Managed
