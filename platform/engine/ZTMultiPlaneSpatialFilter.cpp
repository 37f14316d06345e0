/*
 * Keeps each plane together with an equation derived from it: tests read only the equations, while
 * a move changes the plane and derives its equation anew. Entry i of one list belongs to entry i
 * of the other, so additions go through append, which restores both lists on failure. A transform
 * that cannot be inverted only sets mCollapsed, and every test then answers Outside until
 * clearPlanes.
 */
#include "platform/engine/ZTMultiPlaneSpatialFilter.h"

#include <new>

namespace Velmora::Zentara::Data {

ZTMultiPlaneSpatialFilter::ZTMultiPlaneSpatialFilter(const ZTMultiPlaneSpatialFilter& other)
    : ZTSpatialFilter(other), mCollapsed(other.mCollapsed) {
    // Going through addPlanes makes a failed allocation raise instead of leaving a copy with fewer
    // planes, and derives the equations again.
    addPlanes(other.mPlanes);
}

ZTMultiPlaneSpatialFilter::~ZTMultiPlaneSpatialFilter() = default;

void ZTMultiPlaneSpatialFilter::append(const KvGePlane& plane) {
    const std::uint32_t count = mPlanes.getSize();
    // A copy without implementation would be a plane without normal.
    if (!mPlanes.append(plane) || !mPlanes.getLast().impEntity() ||
        !mEquations.append(ZTPlaneEquation::of(plane))) {
        // Any of the three conditions may fail after a list has already grown, so both are cut
        // back to the earlier count.
        truncate(count);
        throw std::bad_alloc();
    }
}

void ZTMultiPlaneSpatialFilter::truncate(std::uint32_t count) noexcept {
    if (mPlanes.getSize() > count) mPlanes.resize(count);
    if (mEquations.getSize() > count) mEquations.resize(count);
}

void ZTMultiPlaneSpatialFilter::addPlane(const KvGePlane& plane) { append(plane); }

void ZTMultiPlaneSpatialFilter::addPlanes(const Foundation::ZTBuffer<KvGePlane>& planes) {
    const std::uint32_t count = mPlanes.getSize();
    try {
        for (const KvGePlane& plane : planes) append(plane);
    } catch (...) {
        // append has undone just its own plane; this removes those added before it. With 2 planes
        // held and the third of 4 new ones failing, the count goes from 4 back to 2.
        truncate(count);
        throw;
    }
}

void ZTMultiPlaneSpatialFilter::clearPlanes() noexcept {
    mPlanes.reset();
    mEquations.reset();
    mCollapsed = false;
}

ZTSpatialFilter::FilterResult ZTMultiPlaneSpatialFilter::pointResult(
    const Foundation::ZTVector3T<double>& point) const noexcept {
    if (mCollapsed) return FilterResult::Outside;
    for (const ZTPlaneEquation& e : mEquations) {
        // Negated so that a not-a-number distance counts as Outside; a distance of 0, on the plane
        // itself, passes.
        if (!(e.distance(point) >= 0.0)) return FilterResult::Outside;
    }
    return FilterResult::Inside;
}

ZTSpatialFilter::FilterResult ZTMultiPlaneSpatialFilter::checkPoint(
    const Foundation::ZTVector3T<double>& point) const {
    return pointResult(point);
}

void ZTMultiPlaneSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                            const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results,
              [this](const Foundation::ZTVector3T<double>& p) { return pointResult(p); });
}

// Outside only when one half-space alone misses the box: a box beyond a
// corner of the region is reported as meeting it.
ZTSpatialFilter::FilterResult ZTMultiPlaneSpatialFilter::checkBox(
    const Foundation::ZTBox& box) const {
    if (mCollapsed) return FilterResult::Outside;
    KvGePoint3d lo, hi;
    ZTFilterGeometry::bounds(box, lo, hi);
    bool inside = true;
    for (const ZTPlaneEquation& e : mEquations) {
        double low, high;
        e.range(lo, hi, low, high);
        if (high < 0.0) return FilterResult::Outside;
        // A plane with low -1 and high 2 rules out Inside, but the loop goes on because a later
        // plane may still miss the box.
        inside = inside && low >= 0.0;
    }
    return inside ? FilterResult::Inside : FilterResult::Intersection;
}

ZTSpatialFilter& ZTMultiPlaneSpatialFilter::transformBy(const Foundation::ZTTransform& transform) {
    if (mCollapsed) return *this;
    Foundation::ZTTransform inverse;
    if (!ZTFilterGeometry::invert(transform, inverse)) {
        mCollapsed = true;
        return *this;
    }
    for (std::uint32_t i = 0; i < mPlanes.getSize(); ++i) {
        ZTFilterGeometry::transformPlane(mPlanes[i], transform, inverse);
        mEquations[i] = ZTPlaneEquation::of(mPlanes[i]);
    }
    return *this;
}

Foundation::ZTSharedPtr<ZTSpatialFilter> ZTMultiPlaneSpatialFilter::clone() const {
    try {
        return Foundation::ZTSharedPtr<ZTSpatialFilter>(new ZTMultiPlaneSpatialFilter(*this));
    } catch (const std::bad_alloc&) {
        // An empty pointer is the failure that getInverse and a multiple filter's clone test for.
        return {};
    }
}

}  // namespace Velmora::Zentara::Data
