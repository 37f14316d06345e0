#pragma once

#include "api/common/ZTSpatialFilter.h"

namespace Velmora::Zentara::Managed {

// The complement of another filter's region, held as the engine's inverse of
// that filter: later moves of the one do not reach the other. Its inverse is
// the region it came from.
class ZTInverseFilter final : public ZTEngineSpatialFilter {
public:
    // Inverts nothing: every point is inside.
    ZTInverseFilter();
    // A null filter is the runtime's argument-null error, and nothing is made.
    explicit ZTInverseFilter(const Runtime::Ref<ZTSpatialFilter>& filter);
    // Holds one more reference to the given engine filter.
    explicit ZTInverseFilter(const Foundation::ZTSharedPtr<Data::ZTSpatialFilter>& filter);
    ZTInverseFilter(ZTInverseFilter&&) noexcept = default;
    ZTInverseFilter& operator=(ZTInverseFilter&&) noexcept = default;

    FilterType GetType() const override { return FilterType::Inverse; }
};

}  // namespace Velmora::Zentara::Managed
