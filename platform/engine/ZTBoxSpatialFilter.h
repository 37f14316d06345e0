#pragma once

#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "platform/engine/ZTFilterGeometry.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// The closed box between two corners. Moves that keep axis boxes axis boxes
// are applied to the corners; any other affine move turns the box into a
// parallelepiped, which getBox reports as a general bound block.
class ZTBoxSpatialFilter : public ZTSpatialFilter {
public:
    // The single point at the origin.
    ZTBoxSpatialFilter() noexcept;
    // The corners in either order.
    ZTBoxSpatialFilter(const Foundation::ZTVector3T<double>& min,
                       const Foundation::ZTVector3T<double>& max) noexcept;
    ZTBoxSpatialFilter(const ZTBoxSpatialFilter& other) noexcept;
    ZTBoxSpatialFilter& operator=(const ZTBoxSpatialFilter&) = delete;
    ~ZTBoxSpatialFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Box; }

    const KvGeBoundBlock3d& getBox() const noexcept { return mBox; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    bool containsLocal(const Foundation::ZTVector3T<double>& q) const noexcept {
        // Combined without branches: points fall on either side at random.
        return (q.x >= mLo.x) & (q.x <= mHi.x) & (q.y >= mLo.y) & (q.y <= mHi.y) & (q.z >= mLo.z) &
               (q.z <= mHi.z);
    }
    void updateBlock();

    // The box in its own frame; the frame holds every move it could not take.
    KvGePoint3d mLo;
    KvGePoint3d mHi;
    ZTFilterFrame mFrame;
    KvGeBoundBlock3d mBox;
};

}  // namespace Velmora::Zentara::Data
