#pragma once

#include "kernel/entities/surface/KvGePlane.h"
#include "platform/engine/ZTFilterGeometry.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The closed half-space on the side the plane's normal points to.
class ZTPlaneSpatialFilter : public ZTSpatialFilter {
public:
    // Above the XY plane: z >= 0.
    ZTPlaneSpatialFilter() noexcept;
    explicit ZTPlaneSpatialFilter(const KvGePlane& plane) noexcept;
    ZTPlaneSpatialFilter(const ZTPlaneSpatialFilter& other) noexcept;
    ZTPlaneSpatialFilter& operator=(const ZTPlaneSpatialFilter&) = delete;
    ~ZTPlaneSpatialFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Plane; }

    const KvGePlane& getPlane() const noexcept { return mPlane; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    KvGePlane mPlane;
    ZTPlaneEquation mEquation;
    // After a transform without inverse: nothing is left inside.
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
