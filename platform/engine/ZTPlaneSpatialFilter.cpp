/*
 * Sorts points and boxes against the half-space on the normal's side of a plane, by signed
 * distance from a cached equation. The tests read mEquation and never mPlane, so transformBy must
 * recompute the equation whenever it moves the plane. A transform without inverse sets mCollapsed,
 * which nothing here clears: from then on points and boxes are Outside, further transforms do
 * nothing, and clones inherit the state.
 */
#include "platform/engine/ZTPlaneSpatialFilter.h"

namespace Velmora::Zentara::Data {

ZTPlaneSpatialFilter::ZTPlaneSpatialFilter() noexcept : mEquation(ZTPlaneEquation::of(mPlane)) {}

ZTPlaneSpatialFilter::ZTPlaneSpatialFilter(const KvGePlane& plane) noexcept
    : mPlane(plane), mEquation(ZTPlaneEquation::of(plane)) {}

ZTPlaneSpatialFilter::ZTPlaneSpatialFilter(const ZTPlaneSpatialFilter& other) noexcept
    : ZTSpatialFilter(other),
      mPlane(other.mPlane),
      mEquation(other.mEquation),
      mCollapsed(other.mCollapsed) {}

ZTPlaneSpatialFilter::~ZTPlaneSpatialFilter() = default;

ZTSpatialFilter::FilterResult ZTPlaneSpatialFilter::pointResult(
    const Foundation::ZTVector3T<double>& point) const noexcept {
    if (mCollapsed) return FilterResult::Outside;
    // A point on the plane has distance 0 and is Inside; a NaN distance fails the comparison and
    // is Outside.
    return mEquation.distance(point) >= 0.0 ? FilterResult::Inside : FilterResult::Outside;
}

ZTSpatialFilter::FilterResult ZTPlaneSpatialFilter::checkPoint(
    const Foundation::ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTPlaneSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                       const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results,
              [this](const Foundation::ZTVector3T<double>& p) { return pointResult(p); });
}

ZTSpatialFilter::FilterResult ZTPlaneSpatialFilter::checkBox(const Foundation::ZTBox& box) const {
    if (mCollapsed) return FilterResult::Outside;
    KvGePoint3d lo, hi;
    ZTFilterGeometry::bounds(box, lo, hi);
    double low, high;
    mEquation.range(lo, hi, low, high);
    // Matches the point test at the boundary: a box that only touches the plane from the inner
    // side has low 0 and is Inside, one touching from the outer side has high 0 and is an
    // Intersection.
    if (low >= 0.0) return FilterResult::Inside;
    if (high < 0.0) return FilterResult::Outside;
    return FilterResult::Intersection;
}

ZTSpatialFilter& ZTPlaneSpatialFilter::transformBy(const Foundation::ZTTransform& transform) {
    if (mCollapsed) return *this;
    Foundation::ZTTransform inverse;
    if (!ZTFilterGeometry::invert(transform, inverse)) {
        mCollapsed = true;
        return *this;
    }
    ZTFilterGeometry::transformPlane(mPlane, transform, inverse);
    mEquation = ZTPlaneEquation::of(mPlane);
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTPlaneSpatialFilter::clone() const {
    return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTPlaneSpatialFilter(*this));
}

}  // namespace Velmora::Zentara::Data
