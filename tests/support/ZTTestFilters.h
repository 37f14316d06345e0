/*
 * Answers point and box queries for iteration tests. FrameFilter maps each query from the world
 * into the filter's own frame and leaves the decision there to containsLocal() and classifyLocal()
 * of the derived class. The two must agree: a box may be called Inside or Outside only if that
 * holds for all its points, and anything less certain is Intersection. UndecidedBoxes gives that
 * last answer for every box, so results with and without box decisions can be compared.
 */
#pragma once

// Small filters for the engine's iteration tests: an axis-aligned box and a
// half-space, each tested in its own frame, and a wrapper that never
// decides a box so that every point is tested on its own.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/engine/ZTSpatialFilter.h"

namespace zttest {

using Velmora::Zentara::Data::FilterType;
using Velmora::Zentara::Data::ZTSpatialFilter;
using Velmora::Zentara::Foundation::ZTBox;
using Velmora::Zentara::Foundation::ZTSharedPtr;
using Velmora::Zentara::Foundation::ZTTransform;
using V3 = Velmora::Zentara::Foundation::ZTVector3T<double>;

// Tests in a frame of its own: `toLocal` maps the world into it.
class FrameFilter : public ZTSpatialFilter {
public:
    FilterResult checkPoint(const V3& point) const override {
        // Counts point queries only, not boxes. Relaxed order is enough for a plain tally that
        // several threads may raise.
        checkedPoints.fetch_add(1, std::memory_order_relaxed);
        return containsLocal(mToLocal * point) ? FilterResult::Inside : FilterResult::Outside;
    }
    FilterResult checkBox(const ZTBox& box) const override {
        // The local box around the box's corners: certain when it is wholly in or out.
        V3 low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
        // The bits of k pick the corner: k = 5 takes max x, min y and max z.
        for (int k = 0; k < 8; ++k) {
            const V3 corner((k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                            (k & 4) ? box.max.z : box.min.z);
            const V3 p = mToLocal * corner;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        // After a turn, these bounds are larger than the box itself. A box near the filter may
        // therefore come out as Intersection though it lies outside, but Inside and Outside stay
        // correct.
        return classifyLocal(low, high);
    }
    ZTSpatialFilter& transformBy(const ZTTransform& transform) override {
        // A world point is in the moved filter if undoing the move puts it in the old one, so the
        // inverse stands on the right and acts first. After a shift of 10 in x, world x = 10.5
        // maps to 0.5. The transform must be a rigid motion with at most a uniform scale.
        mToLocal =
            mToLocal * transform.getInverse(
                           Velmora::Zentara::Foundation::TransformType::RigidWithUniformScale);
        return *this;
    }

    mutable std::atomic<long> checkedPoints{0};

protected:
    FrameFilter() = default;
    // Written out because std::atomic cannot be copied; a clone starts with checkedPoints at zero.
    FrameFilter(const FrameFilter& other) : ZTSpatialFilter(other), mToLocal(other.mToLocal) {}
    virtual bool containsLocal(const V3& p) const = 0;
    virtual FilterResult classifyLocal(const V3& low, const V3& high) const = 0;

    ZTTransform mToLocal;
};

class AxisBoxFilter final : public FrameFilter {
public:
    // Each coordinate of `low` must not exceed that of `high`, or the filter contains no point.
    AxisBoxFilter(const V3& low, const V3& high) : mLow(low), mHigh(high) {}
    ZTSharedPtr<ZTSpatialFilter> clone() const override {
        return ZTSharedPtr<ZTSpatialFilter>(new AxisBoxFilter(*this));
    }
    FilterType getType() const override { return FilterType::Box; }

private:
    bool containsLocal(const V3& p) const override {
        // The faces belong to the box.
        return p.x >= mLow.x && p.x <= mHigh.x && p.y >= mLow.y && p.y <= mHigh.y &&
               p.z >= mLow.z && p.z <= mHigh.z;
    }
    FilterResult classifyLocal(const V3& lo, const V3& hi) const override {
        if (lo.x >= mLow.x && hi.x <= mHigh.x && lo.y >= mLow.y && hi.y <= mHigh.y &&
            lo.z >= mLow.z && hi.z <= mHigh.z) {
            return FilterResult::Inside;
        }
        // Being apart on one axis is enough. The comparisons are strict because a box that merely
        // touches a face shares points with the filter.
        if (hi.x < mLow.x || lo.x > mHigh.x || hi.y < mLow.y || lo.y > mHigh.y || hi.z < mLow.z ||
            lo.z > mHigh.z) {
            return FilterResult::Outside;
        }
        return FilterResult::Intersection;
    }
    V3 mLow, mHigh;
};

// The points with n·p <= d.
class HalfSpaceFilter final : public FrameFilter {
public:
    // The normal is used as given, without scaling to unit length: (0, 0, 2) with offset 6 means z
    // <= 3.
    HalfSpaceFilter(const V3& normal, double offset) : mNormal(normal), mOffset(offset) {}
    ZTSharedPtr<ZTSpatialFilter> clone() const override {
        return ZTSharedPtr<ZTSpatialFilter>(new HalfSpaceFilter(*this));
    }
    FilterType getType() const override { return FilterType::Plane; }

private:
    double along(const V3& p) const { return mNormal.x * p.x + mNormal.y * p.y + mNormal.z * p.z; }
    bool containsLocal(const V3& p) const override { return along(p) <= mOffset; }
    FilterResult classifyLocal(const V3& lo, const V3& hi) const override {
        // The extreme corners along the normal.
        const V3 least(mNormal.x >= 0 ? lo.x : hi.x, mNormal.y >= 0 ? lo.y : hi.y,
                       mNormal.z >= 0 ? lo.z : hi.z);
        // With normal (1, -1, 0) and a box from (0, 0, 0) to (2, 3, 1), `least` gives 0 - 3 = -3
        // and `most` gives 2 - 0 = 2. Offset 2 is then Inside, -4 Outside and 0 Intersection.
        const V3 most(mNormal.x >= 0 ? hi.x : lo.x, mNormal.y >= 0 ? hi.y : lo.y,
                      mNormal.z >= 0 ? hi.z : lo.z);
        if (along(most) <= mOffset) return FilterResult::Inside;
        // Strict, since a corner exactly on the plane still passes containsLocal().
        if (along(least) > mOffset) return FilterResult::Outside;
        return FilterResult::Intersection;
    }
    V3 mNormal;
    double mOffset;
};

// Passes points to another filter and never decides a box.
class UndecidedBoxes final : public ZTSpatialFilter {
public:
    explicit UndecidedBoxes(ZTSharedPtr<ZTSpatialFilter> inner) : mInner(inner) {}
    FilterResult checkPoint(const V3& point) const override { return mInner->checkPoint(point); }
    FilterResult checkBox(const ZTBox&) const override { return FilterResult::Intersection; }
    ZTSpatialFilter& transformBy(const ZTTransform& transform) override {
        // The wrapper has no frame of its own, so the inner filter moves. For the same reason
        // clone() clones the inner filter, or moving the copy would move the original.
        mInner->transformBy(transform);
        return *this;
    }
    ZTSharedPtr<ZTSpatialFilter> clone() const override {
        return ZTSharedPtr<ZTSpatialFilter>(new UndecidedBoxes(mInner->clone()));
    }
    FilterType getType() const override { return FilterType::Customized; }

private:
    ZTSharedPtr<ZTSpatialFilter> mInner;
};

// T cannot be deduced and must be named, as in makeFilter<AxisBoxFilter>(low, high). The result is
// typed as the base class, so checkedPoints is out of reach without a cast.
template <class T, class... Args>
ZTSharedPtr<ZTSpatialFilter> makeFilter(Args&&... args) {
    return ZTSharedPtr<ZTSpatialFilter>(new T(std::forward<Args>(args)...));
}

}  // namespace zttest
