/*
 * Accepts points whose distance from a plane, on either side, is at most half the thickness.
 * mEquation is derived from mPlane and mHalf from mThickness; the tests read only the derived
 * pair, so transformBy has to renew both after changing their sources. A transform without inverse
 * sets mCollapsed, after which every test answers Outside and further transforms are ignored.
 */
#include "platform/engine/ZTPlanarSlabSpatialFilter.h"

#include <cmath>

namespace Velmora::Zentara::Data {

ZTPlanarSlabSpatialFilter::ZTPlanarSlabSpatialFilter() noexcept
    : mEquation(ZTPlaneEquation::of(mPlane)) {}

ZTPlanarSlabSpatialFilter::ZTPlanarSlabSpatialFilter(const KvGePlane& plane,
                                                     double thickness) noexcept
    : mPlane(plane),
      mEquation(ZTPlaneEquation::of(plane)),
      mThickness(thickness),
      mHalf(thickness / 2.0) {}

ZTPlanarSlabSpatialFilter::ZTPlanarSlabSpatialFilter(
    const ZTPlanarSlabSpatialFilter& other) noexcept
    : ZTSpatialFilter(other),
      mPlane(other.mPlane),
      mEquation(other.mEquation),
      mThickness(other.mThickness),
      mHalf(other.mHalf),
      mCollapsed(other.mCollapsed) {}

ZTPlanarSlabSpatialFilter::~ZTPlanarSlabSpatialFilter() = default;

ZTSpatialFilter::FilterResult ZTPlanarSlabSpatialFilter::pointResult(
    const Foundation::ZTVector3T<double>& point) const noexcept {
    if (mCollapsed) return FilterResult::Outside;
    // With thickness 4, distances of 2 and -2 are Inside and 2.5 is Outside. A negative thickness
    // or a not-a-number distance fails the comparison and gives Outside.
    return std::fabs(mEquation.distance(point)) <= mHalf ? FilterResult::Inside
                                                         : FilterResult::Outside;
}

ZTSpatialFilter::FilterResult ZTPlanarSlabSpatialFilter::checkPoint(
    const Foundation::ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTPlanarSlabSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                            const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results,
              [this](const Foundation::ZTVector3T<double>& p) { return pointResult(p); });
}

ZTSpatialFilter::FilterResult ZTPlanarSlabSpatialFilter::checkBox(
    const Foundation::ZTBox& box) const {
    if (mCollapsed) return FilterResult::Outside;
    KvGePoint3d lo, hi;
    ZTFilterGeometry::bounds(box, lo, hi);
    double low, high;
    mEquation.range(lo, hi, low, high);
    const double half = mHalf;
    // The last condition keeps boxes in line with points for a negative thickness: with half -1
    // and a range of -5 to 5 the first two do not hold, yet no point is Inside.
    if (high < -half || low > half || half < 0.0) return FilterResult::Outside;
    if (low >= -half && high <= half) return FilterResult::Inside;
    return FilterResult::Intersection;
}

ZTSpatialFilter& ZTPlanarSlabSpatialFilter::transformBy(const Foundation::ZTTransform& transform) {
    if (mCollapsed) return *this;
    Foundation::ZTTransform inverse;
    if (!ZTFilterGeometry::invert(transform, inverse)) {
        mCollapsed = true;
        return *this;
    }
    // transformPlane changes mPlane and returns the factor for the thickness: 4 with a factor of 3
    // becomes 12, and mHalf 6. The equation must be taken after this call, from the moved plane.
    mThickness = mThickness * ZTFilterGeometry::transformPlane(mPlane, transform, inverse);
    mHalf = mThickness / 2.0;
    mEquation = ZTPlaneEquation::of(mPlane);
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTPlanarSlabSpatialFilter::clone() const {
    // The collapsed flag is copied too, so the clone of a flattened slab holds nothing either.
    return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTPlanarSlabSpatialFilter(*this));
}

}  // namespace Velmora::Zentara::Data
