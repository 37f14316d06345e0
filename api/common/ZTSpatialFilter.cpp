/*
 * Supplies the two layers of filter behaviour: a base whose operations raise the not-implemented
 * error, and an engine-backed class that forwards them. A forwarded call converts its managed
 * argument, reaches the engine filter through the checked engine(), and converts or wraps the
 * answer. The wrapper keeps no region data of its own, so TransformBy changes the engine filter
 * itself.
 */
#include "api/common/ZTSpatialFilter.h"

#include "api/common/ZTInverseFilter.h"

namespace Velmora::Zentara::Managed {

// Pure virtual, yet the body is required because derived destructors call it.
ZTSpatialFilter::~ZTSpatialFilter() = default;

ZTSpatialFilter::FilterResult ZTSpatialFilter::CheckBox(const ZTBox&) const {
    throw Runtime::NotImplementedException();
}

ZTSpatialFilter::FilterResult ZTSpatialFilter::CheckPoint(const ZTVector3d&) const {
    throw Runtime::NotImplementedException();
}

ZTSpatialFilter& ZTSpatialFilter::TransformBy(ZTTransform&) {
    throw Runtime::NotImplementedException();
}

FilterType ZTSpatialFilter::GetType() const { throw Runtime::NotImplementedException(); }

Runtime::Ref<ZTSpatialFilter> ZTSpatialFilter::GetInverse() const {
    throw Runtime::NotImplementedException();
}

Foundation::ZTSharedPtr<Data::ZTSpatialFilter> ZTSpatialFilter::ToOrvixObject() const {
    throw Runtime::NotImplementedException();
}

void ZTEngineSpatialFilter::throwNoFilter() { throw Runtime::NullReferenceException(); }

// The managed and engine results are the same integers.
ZTSpatialFilter::FilterResult ZTEngineSpatialFilter::CheckBox(const ZTBox& box) const {
    return static_cast<FilterResult>(engine().checkBox(box.ToOrVixObject()));
}

ZTSpatialFilter& ZTEngineSpatialFilter::TransformBy(ZTTransform& transform4x4) {
    engine().transformBy(transform4x4.ToOrVixTransform());
    return *this;
}

Runtime::Ref<ZTSpatialFilter> ZTEngineSpatialFilter::GetInverse() const {
    return Runtime::makeRef<ZTInverseFilter>(engine().getInverse());
}

Foundation::ZTSharedPtr<Data::ZTSpatialFilter> ZTEngineSpatialFilter::ToOrvixObject() const {
    (void)engine();  // only the check
    // The caller shares the filter, so a later TransformBy here is visible through the returned
    // reference.
    return *mFilter.Get();
}

}  // namespace Velmora::Zentara::Managed
