/*
 * Turns the answers of one filter into those of its complement, and supplies the base class's
 * getInverse. The point and box tests ask the held filter and swap Inside and Outside. Two states
 * need no held filter: without one the region is everything, and once mCollapsed is set it is
 * nothing, so each test looks at that flag first.
 */
#include "platform/engine/ZTInverseFilter.h"

#include "platform/engine/ZTFilterGeometry.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTSharedPtr;

namespace {

// Intersection is kept, since a box that may straddle a region may straddle its complement too.
ZTSpatialFilter::FilterResult flipped(ZTSpatialFilter::FilterResult result) noexcept {
    using R = ZTSpatialFilter::FilterResult;
    if (result == R::Inside) return R::Outside;
    if (result == R::Outside) return R::Inside;
    return result;
}

}  // namespace

ZTSharedPtr<ZTSpatialFilter> ZTSpatialFilter::getInverse() const {
    if (const auto* inverse = dynamic_cast<const ZTInverseFilter*>(this)) {
        return inverse->complement();
    }
    // The copy keeps later moves of this filter from reaching its inverse. A failed copy must end
    // here, because an inverse around an empty pointer would hold every point.
    const ZTSharedPtr<ZTSpatialFilter> copy = clone();
    if (!copy) return {};
    return ZTSharedPtr<ZTSpatialFilter>(new ZTInverseFilter(copy));
}

ZTInverseFilter::ZTInverseFilter(const ZTSharedPtr<ZTSpatialFilter>& filter) noexcept
    : mFilter(filter) {}

ZTInverseFilter::~ZTInverseFilter() = default;

ZTSharedPtr<ZTSpatialFilter> ZTInverseFilter::complement() const {
    // Flattened, this holds nothing, and its complement everything.
    if (mCollapsed) return ZTSharedPtr<ZTSpatialFilter>(new ZTInverseFilter());
    if (mFilter) return mFilter->clone();
    // This holds everything; an inverse flattened at birth holds nothing.
    auto* nothing = new ZTInverseFilter();
    if (nothing) nothing->mCollapsed = true;
    return ZTSharedPtr<ZTSpatialFilter>(nothing);
}

ZTSpatialFilter::FilterResult ZTInverseFilter::checkPoint(
    const Foundation::ZTVector3T<double>& point) const {
    if (mCollapsed) return FilterResult::Outside;
    if (!mFilter) return FilterResult::Inside;
    return flipped(mFilter->checkPoint(point));
}

void ZTInverseFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                  const double* z, FilterResult* results) const {
    if (mCollapsed || !mFilter) {
        const FilterResult all = mCollapsed ? FilterResult::Outside : FilterResult::Inside;
        for (std::uint32_t k = 0; k < n; ++k) results[k] = all;
        return;
    }
    // The held filter's answers go into results first and are then flipped in place, so no second
    // array is needed.
    mFilter->checkPoints(n, x, y, z, results);
    for (std::uint32_t k = 0; k < n; ++k) results[k] = flipped(results[k]);
}

ZTSpatialFilter::FilterResult ZTInverseFilter::checkBox(const Foundation::ZTBox& box) const {
    if (mCollapsed) return FilterResult::Outside;
    if (!mFilter) return FilterResult::Inside;
    return flipped(mFilter->checkBox(box));
}

ZTSpatialFilter& ZTInverseFilter::transformBy(const Foundation::ZTTransform& transform) {
    if (mCollapsed) return *this;
    Foundation::ZTTransform inverse;
    // The flag is needed because a flattened held filter may answer Outside everywhere, which
    // flipping would turn into Inside everywhere. Later transforms return early and leave the held
    // filter as it is.
    if (!ZTFilterGeometry::invert(transform, inverse)) mCollapsed = true;
    if (mFilter) mFilter->transformBy(transform);
    return *this;
}

ZTSharedPtr<ZTSpatialFilter> ZTInverseFilter::clone() const {
    ZTSharedPtr<ZTSpatialFilter> inner;
    if (mFilter) {
        inner = mFilter->clone();
        if (!inner) return {};
    }
    auto* copy = new ZTInverseFilter(inner);
    if (copy) copy->mCollapsed = mCollapsed;
    return ZTSharedPtr<ZTSpatialFilter>(copy);
}

}  // namespace Velmora::Zentara::Data
