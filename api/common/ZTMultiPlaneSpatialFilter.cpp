/*
 * Keeps no planes of its own: adding, clearing, counting and listing all go to the engine filter.
 * Planes are converted one by one in both directions, and a list is added through a temporary
 * buffer.
 */
#include "api/common/ZTMultiPlaneSpatialFilter.h"

#include <new>

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTMultiPlaneSpatialFilter.h"

namespace Velmora::Zentara::Managed {

ZTMultiPlaneSpatialFilter::ZTMultiPlaneSpatialFilter() {
    mFilter = new Data::ZTMultiPlaneSpatialFilter();
}

void ZTMultiPlaneSpatialFilter::AddPlane(ZTPlane& plane) {
    engineAs<Data::ZTMultiPlaneSpatialFilter>()->addPlane(plane.ToOrVixObject());
}

void ZTMultiPlaneSpatialFilter::AddPlanes(const Runtime::Ref<Runtime::List<ZTPlane>>& planes) {
    const Foundation::ZTSharedPtr<Data::ZTMultiPlaneSpatialFilter> filter =
        engineAs<Data::ZTMultiPlaneSpatialFilter>();
    Foundation::ZTBuffer<KvGePlane> buffer;
    for (const ZTPlane& plane : *planes) {
        // A plane silently dropped would let more points through.
        if (!buffer.append(plane.ToOrVixObject())) throw std::bad_alloc();
    }
    // Reached only when the whole list is in the buffer. If the third of three planes cannot be
    // appended, the first two are not added either.
    filter->addPlanes(buffer);
}

void ZTMultiPlaneSpatialFilter::ClearPlanes() {
    engineAs<Data::ZTMultiPlaneSpatialFilter>()->clearPlanes();
}

std::uint32_t ZTMultiPlaneSpatialFilter::GetNumberOfPlanes() const {
    return engineAs<Data::ZTMultiPlaneSpatialFilter>()->getNumberOfPlanes();
}

Runtime::Ref<Runtime::List<ZTPlane>> ZTMultiPlaneSpatialFilter::GetPlanes() const {
    // The named pointer keeps the filter alive through the loop; a temporary inside the range
    // expression could be destroyed before the first plane is read.
    const Foundation::ZTSharedPtr<Data::ZTMultiPlaneSpatialFilter> filter =
        engineAs<Data::ZTMultiPlaneSpatialFilter>();
    auto list = Runtime::makeRef<Runtime::List<ZTPlane>>();
    for (const KvGePlane& plane : filter->getPlanes()) list->Add(ZTPlane(plane));
    return list;
}

}  // namespace Velmora::Zentara::Managed
