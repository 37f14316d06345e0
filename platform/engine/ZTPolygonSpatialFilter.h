#pragma once

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTProjection.h"
#include "platform/engine/ZTSpatialFilter.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// What a view shows inside a polygon drawn on it: the points p whose image
// projection·(view·p) lies in the depth range [-1, 1] with (x, y) inside the
// polygon. The polygon is read by the even-odd rule, so it may cross itself;
// with fewer than three vertices it holds nothing. Moving the filter moves
// the view: view := view·transform⁻¹.
class ZTPolygonSpatialFilter : public ZTSpatialFilter {
public:
    // No vertices, identity view and projection.
    ZTPolygonSpatialFilter() noexcept = default;
    // Keeps its own copies; raises std::bad_alloc when the vertices cannot be copied.
    ZTPolygonSpatialFilter(const Foundation::ZTBuffer<Foundation::ZTVector2T<double>>& vertices,
                           const Foundation::ZTTransform& viewMatrix,
                           const Foundation::ZTProjection& projectionMatrix);
    // Raises std::bad_alloc as the constructor above.
    ZTPolygonSpatialFilter(const ZTPolygonSpatialFilter& other);
    ZTPolygonSpatialFilter& operator=(const ZTPolygonSpatialFilter&) = delete;
    ~ZTPolygonSpatialFilter() override;

    FilterResult checkBox(const Foundation::ZTBox& box) const override;
    FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const override;
    void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                     FilterResult* results) const override;
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) override;
    Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const override;
    FilterType getType() const override { return FilterType::Polygon; }

    const Foundation::ZTBuffer<Foundation::ZTVector2T<double>>& getPolygonVertices()
        const noexcept {
        return mVertices;
    }
    const Foundation::ZTTransform& getViewMatrix() const noexcept { return mView; }
    const Foundation::ZTProjection& getProjectionMatrix() const noexcept { return mProjection; }

private:
    // The point test both checkPoint and checkPoints run.
    FilterResult pointResult(const Foundation::ZTVector3T<double>& point) const noexcept;
    bool insidePolygon(double x, double y) const noexcept;

    Foundation::ZTBuffer<Foundation::ZTVector2T<double>> mVertices;
    Foundation::ZTTransform mView;
    Foundation::ZTProjection mProjection;
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
