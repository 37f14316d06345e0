#pragma once

#include "kernel/entities/surface/KvGePlane.h"
#include "platform/engine/ZTFilterGeometry.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The closed slab of the given thickness centred on the plane: the points at
// most half the thickness from it. A negative thickness holds nothing. Any
// invertible affine move keeps a slab a slab; its thickness follows.
class ZTPlanarSlabSpatialFilter : public ZTSpatialFilter {
public:
    // The XY plane itself, thickness 0.
    ZTPlanarSlabSpatialFilter() noexcept;
    ZTPlanarSlabSpatialFilter(const KvGePlane& plane, double thickness) noexcept;
    ZTPlanarSlabSpatialFilter(const ZTPlanarSlabSpatialFilter& other) noexcept;
    ZTPlanarSlabSpatialFilter& operator=(const ZTPlanarSlabSpatialFilter&) = delete;
    ~ZTPlanarSlabSpatialFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Planarslab; }

    const KvGePlane& getPlane() const noexcept { return mPlane; }
    double getThickness() const noexcept { return mThickness; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    KvGePlane mPlane;
    ZTPlaneEquation mEquation;
    double mThickness = 0.0;
    double mHalf = 0.0;  // mThickness / 2, taken once for every test
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
