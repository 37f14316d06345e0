/*
 * Holds an engine filter for the complement of a region, obtained from the source filter itself.
 */
#include "api/common/ZTInverseFilter.h"

#include "platform/engine/ZTInverseFilter.h"

namespace Velmora::Zentara::Managed {

ZTInverseFilter::ZTInverseFilter() { mFilter = new Data::ZTInverseFilter(); }

ZTInverseFilter::ZTInverseFilter(const Runtime::Ref<ZTSpatialFilter>& filter) {
    if (!filter) throw Runtime::ArgumentNullException();
    const Foundation::ZTSharedPtr<Data::ZTSpatialFilter> source = filter->ToOrvixObject();
    mFilter = source->getInverse();
}

ZTInverseFilter::ZTInverseFilter(const Foundation::ZTSharedPtr<Data::ZTSpatialFilter>& filter) {
    // No getInverse() call is made on this path: the given filter is taken to be the inverse
    // already.
    mFilter = filter;
}

}  // namespace Velmora::Zentara::Managed
