/*
 * Combines filters under one set operation by passing their engine objects to the engine's
 * multiple filter.
 */
#include "api/common/ZTMultiSpatialFilter.h"

#include "platform/engine/ZTMultiSpatialFilter.h"

namespace Velmora::Zentara::Managed {

const char ZTMultiSpatialFilter::kSelfContainingText[] =
    "A multiple spatial filter can't contain itself.";

ZTMultiSpatialFilter::ZTMultiSpatialFilter() { mFilter = new Data::ZTMultiSpatialFilter(); }

ZTMultiSpatialFilter::ZTMultiSpatialFilter(FilterSetOperation setOp) {
    // The cast keeps the number, so both enums must give an operation the same value.
    mFilter = new Data::ZTMultiSpatialFilter(static_cast<Data::FilterSetOperation>(setOp));
}

void ZTMultiSpatialFilter::AddFilter(const Runtime::Ref<ZTSpatialFilter>& filter) {
    const Foundation::ZTSharedPtr<Data::ZTMultiSpatialFilter> multi =
        engineAs<Data::ZTMultiSpatialFilter>();
    const Foundation::ZTSharedPtr<Data::ZTSpatialFilter> child = filter->ToOrvixObject();
    // Refusal is reported only by the return value; without this test the child would be left out
    // silently.
    if (!multi->addFilter(child)) throw Runtime::NativeException(kSelfContainingText);
}

}  // namespace Velmora::Zentara::Managed
