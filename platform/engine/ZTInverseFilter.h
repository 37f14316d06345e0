#pragma once

#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The complement of another filter's region. Inverting an inverse gives a
// copy of the filter it inverts, so the region comes back unchanged.
class ZTInverseFilter : public ZTSpatialFilter {
public:
    // Inverts nothing, so it holds every point.
    ZTInverseFilter() noexcept = default;
    // Shares the filter: moving this one moves it too. getInverse hands in a
    // copy of its own.
    explicit ZTInverseFilter(const Foundation::ZTSharedPtr<ZTSpatialFilter>& filter) noexcept;
    ZTInverseFilter(const ZTInverseFilter&) = delete;
    ZTInverseFilter& operator=(const ZTInverseFilter&) = delete;
    ~ZTInverseFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    // A copy of the inverted filter too, so the two move independently.
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Inverse; }

    const Foundation::ZTSharedPtr<ZTSpatialFilter>& getFilter() const noexcept { return mFilter; }

private:
    friend class ZTSpatialFilter;

    // The filter of this one's complement, a new object; empty when it cannot be made.
    Foundation::ZTSharedPtr<ZTSpatialFilter> complement() const;

    Foundation::ZTSharedPtr<ZTSpatialFilter> mFilter;
    // After a transform without inverse the complement has no volume either.
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
