#pragma once

#include <cstdint>

#include "kernel/entities/surface/KvGePlane.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTFilterGeometry.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The intersection of the closed half-spaces of its planes, each on the side
// its normal points to: a convex region. Without planes it holds every point.
// A transform without inverse flattens it: it then holds nothing until its
// planes are cleared.
class ZTMultiPlaneSpatialFilter : public ZTSpatialFilter {
public:
    ZTMultiPlaneSpatialFilter() noexcept = default;
    // Raises std::bad_alloc when the planes cannot be copied.
    ZTMultiPlaneSpatialFilter(const ZTMultiPlaneSpatialFilter& other);
    ZTMultiPlaneSpatialFilter& operator=(const ZTMultiPlaneSpatialFilter&) = delete;
    ~ZTMultiPlaneSpatialFilter() override;

    // Each raises std::bad_alloc, and adds nothing, when the planes cannot be
    // stored: a plane silently lost would let more points through.
    void addPlane(const KvGePlane& plane);
    void addPlanes(const Foundation::ZTBuffer<KvGePlane>& planes);
    void clearPlanes() noexcept;
    std::uint32_t getNumberOfPlanes() const noexcept { return mPlanes.getSize(); }
    const Foundation::ZTBuffer<KvGePlane>& getPlanes() const noexcept { return mPlanes; }

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::MultiPlane; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    // Appends one plane to both lists, or raises with both as they were.
    void append(const KvGePlane& plane);
    void truncate(std::uint32_t count) noexcept;

    Foundation::ZTBuffer<KvGePlane> mPlanes;
    Foundation::ZTBuffer<ZTPlaneEquation> mEquations;
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
