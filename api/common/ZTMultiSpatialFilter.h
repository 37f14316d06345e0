#pragma once

#include "api/common/ZTSpatialFilter.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// The intersection or union of other filters, which it shares: a child moved
// or disposed through its own wrapper stays the same engine object here.
class ZTMultiSpatialFilter final : public ZTEngineSpatialFilter {
public:
    // The intersection.
    ZTMultiSpatialFilter();
    explicit ZTMultiSpatialFilter(FilterSetOperation setOp);
    ZTMultiSpatialFilter(ZTMultiSpatialFilter&&) noexcept = default;
    ZTMultiSpatialFilter& operator=(ZTMultiSpatialFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Multiple; }
    // A null filter is the runtime's null-reference error. A filter that is
    // this one, or holds it, is refused with kSelfContainingText: it would
    // make a loop that is never freed.
    void AddFilter(const Runtime::Ref<ZTSpatialFilter>& filter);

    static const char kSelfContainingText[];
};

}  // namespace Velmora::Zentara::Managed
