#pragma once

#include <cstdint>

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// How a multiple filter combines its children.
enum class FilterSetOperation : std::int32_t {
    Intersection = 0,
    Union = 1,
};

// The intersection or the union of other filters' regions. Children are
// shared, not copied: moving this filter moves them, each once however often
// it is reached, and a child moved through another holder moves here too.
// With no child, the intersection holds every point and the union none.
class ZTMultiSpatialFilter : public ZTSpatialFilter {
public:
    using Children = Foundation::ZTBuffer<Foundation::ZTSharedPtr<ZTSpatialFilter>>;

    // The intersection.
    ZTMultiSpatialFilter() noexcept = default;
    explicit ZTMultiSpatialFilter(FilterSetOperation setOp) noexcept : mSetOp(setOp) {}
    ZTMultiSpatialFilter(const ZTMultiSpatialFilter&) = delete;
    ZTMultiSpatialFilter& operator=(const ZTMultiSpatialFilter&) = delete;
    ~ZTMultiSpatialFilter() override;

    // False, and nothing added, for a missing filter and for one that is this
    // filter or holds it, directly or through other filters: such a filter
    // would be its own part and never be freed. Raises std::bad_alloc when
    // the list cannot grow.
    bool addFilter(const Foundation::ZTSharedPtr<ZTSpatialFilter>& filter);

    FilterSetOperation getSetOperation() const noexcept { return mSetOp; }
    const Children& getFilters() const noexcept { return mChildren; }

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    // Copies the children as well, so that the copy moves on its own.
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Multiple; }

private:
    using Visited = Foundation::ZTBuffer<const ZTSpatialFilter*>;

    void transformShared(const Foundation::ZTTransform& transform, Visited& done);

    Children mChildren;
    FilterSetOperation mSetOp = FilterSetOperation::Intersection;
};

}  // namespace Velmora::Zentara::Data
