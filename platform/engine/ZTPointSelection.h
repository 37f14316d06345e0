#pragma once

#include <cmath>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTPointIteratorSettings.h"
#include "platform/engine/ZTScanData.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

// A filter as an iteration applies it: a temporary filter or a clip that
// keeps what lies inside lets a point through unless it is Outside; a clip
// of what lies inside lets it through only when it is Outside.
struct ZTFilterUse {
    Foundation::ZTSharedPtr<ZTSpatialFilter> filter;
    bool clipsInside = false;
};

// One scan an iteration walks; its points' indices start at indexBase.
struct ZTIterationSource {
    Foundation::ZTSharedPtr<ZTScanData> data;
    std::uint64_t indexBase = 0;
};

// Which points an iteration yields, in ascending index order: good points,
// not deleted when only visible points are asked for, kept by the density,
// and let through by every filter. Each block of points is first tested as
// a box against the filters: a block wholly let through or held back is
// taken or skipped without testing its points one by one; the box test is
// certain (ZTSpatialFilter), so this never changes which points are yielded.
// The points of any other block are tested when the block is reached, all
// of them at once by each filter it was not sure of.
class ZTPointSelector : public KvGeHeapObject<ZTPointSelector> {
public:
    // A project's points carry their scan's slot in the bits above kSlotShift.
    static constexpr unsigned kSlotShift = 40;
    static constexpr std::uint64_t kLocalMask = (std::uint64_t(1) << kSlotShift) - 1;

    struct View {
        ZTScanData* data = nullptr;
        std::uint64_t indexBase = 0;
        std::uint64_t generation = 0;
        std::uint32_t count = 0;
        const double* x = nullptr;
        const double* y = nullptr;
        const double* z = nullptr;
        const std::uint8_t* flags = nullptr;
        bool identity = true;
        double m[12] = {};  // row-major rotation, then translation
        double normalToWorld[9] = {};
        double normalToLocal[9] = {};

        Foundation::ZTVector3T<double> place(std::uint32_t i) const noexcept {
            if (identity) return {x[i], y[i], z[i]};
            return {m[0] * x[i] + m[1] * y[i] + m[2] * z[i] + m[9],
                    m[3] * x[i] + m[4] * y[i] + m[5] * z[i] + m[10],
                    m[6] * x[i] + m[7] * y[i] + m[8] * z[i] + m[11]};
        }
    };

    struct Cursor {
        std::uint32_t view = 0;
        std::uint32_t local = 0;
        std::uint32_t blockEnd = 0;
        bool test = false;
        std::uint32_t undecidedCount = 0;
        Foundation::ZTBuffer<std::uint32_t> undecided;
        // A tested block: its first point, the positions of its points, and
        // whether every filter lets each through. Only with filters.
        std::uint32_t blockFirst = 0;
        Foundation::ZTBuffer<double> x, y, z;
        Foundation::ZTBuffer<ZTSpatialFilter::FilterResult> results;
        Foundation::ZTBuffer<std::uint8_t> passed;
    };

    struct Hit {
        std::uint32_t view = 0;
        std::uint32_t local = 0;
        Foundation::ZTVector3T<double> position;
    };

    ZTPointSelector() noexcept = default;
    ZTPointSelector(const ZTPointSelector&) = delete;
    ZTPointSelector& operator=(const ZTPointSelector&) = delete;

    // False when storage cannot be had, or when the sources are not in
    // ascending order of their slots, each slot once.
    bool init(const Foundation::ZTBuffer<ZTIterationSource>& sources,
              const ZTPointIteratorSettings& settings,
              const Foundation::ZTBuffer<ZTFilterUse>& filters) noexcept;
    bool prepare(Cursor& cursor) const noexcept;

    // The next point after the cursor; false at the end.
    bool next(Cursor& cursor, Hit& hit) const noexcept {
        return take(cursor, 1,
                    [&](std::uint32_t view, std::uint32_t local,
                        const Foundation::ZTVector3T<double>& p) {
                        hit.view = view;
                        hit.local = local;
                        hit.position = p;
                    }) == 1;
    }

    // Up to `most` points after the cursor, each handed to
    // f(view, local index, position); answers how many.
    template <class F>
    std::uint32_t take(Cursor& c, std::uint32_t most, F&& f) const noexcept {
        std::uint32_t n = 0;
        const std::uint32_t views = mViews.getSize();
        while (n < most && c.view < views) {
            const View& v = mViews[c.view];
            if (c.local >= c.blockEnd) {
                if (c.local >= v.count || !isCurrent(c.view)) {
                    ++c.view;
                    c.local = 0;
                    c.blockEnd = 0;
                } else {
                    classifyBlock(v, c.local >> ZTScanColumns::kBlockShift, c);
                }
                continue;
            }
            const std::uint32_t end = c.blockEnd;
            std::uint32_t i = c.local;
            if (!c.test && !mVisibleOnly && !mThin) {
                // Most blocks: only the bad-point flag to look at.
                for (; i < end && n < most; ++i) {
                    if (v.flags[i] & ZTScanColumns::kBadPoint) continue;
                    f(c.view, i, v.place(i));
                    ++n;
                }
            } else if (!c.test) {
                for (; i < end && n < most; ++i) {
                    if (!keepsPoint(v, i)) continue;
                    f(c.view, i, v.place(i));
                    ++n;
                }
            } else {
                const std::uint8_t* const passed = c.passed.getData();
                const double* const x = c.x.getData();
                const double* const y = c.y.getData();
                const double* const z = c.z.getData();
                for (; i < end && n < most; ++i) {
                    const std::uint32_t k = i - c.blockFirst;
                    if (!passed[k] || !keepsPoint(v, i)) continue;
                    f(c.view, i, Foundation::ZTVector3T<double>(x[k], y[k], z[k]));
                    ++n;
                }
            }
            c.local = i;
        }
        return n;
    }
    // The point of an index, when this iteration yields it.
    bool select(std::uint64_t index, Hit& hit) const noexcept;
    // Places the cursor just after a point.
    void seekAfter(Cursor& cursor, const Hit& hit) const noexcept;

    std::uint64_t indexOf(const Hit& hit) const noexcept {
        return mViews[hit.view].indexBase + hit.local;
    }
    const View& view(std::uint32_t i) const noexcept { return mViews[i]; }
    std::uint32_t viewCount() const noexcept { return mViews.getSize(); }
    bool isCurrent(std::uint32_t view) const noexcept {
        return mViews[view].generation == mViews[view].data->generation();
    }

    // Every point the iteration yields: their number, their box.
    std::uint64_t count() const noexcept;
    // The points after the cursor; 0 also when no storage can be had.
    std::uint64_t countAfter(const Cursor& cursor) const noexcept;
    Foundation::ZTBox boundingBox() const noexcept;

private:
    bool keepsPoint(const View& v, std::uint32_t i) const noexcept {
        if (v.flags[i] & ZTScanColumns::kBadPoint) return false;
        if (mVisibleOnly && v.data->edits().isDeleted(i)) return false;
        // Point i is kept when i·d and (i+1)·d fall on either side of a whole number.
        if (mThin && std::floor(double(i + 1) * mDensity) == std::floor(double(i) * mDensity)) {
            return false;
        }
        return true;
    }
    void classifyBlock(const View& v, std::uint32_t block, Cursor& cursor) const noexcept;
    void testBlock(const View& v, Cursor& cursor) const noexcept;

    Foundation::ZTBuffer<View> mViews;
    Foundation::ZTBuffer<Foundation::ZTSharedPtr<ZTScanData>> mKeepAlive;
    Foundation::ZTBuffer<ZTFilterUse> mFilters;
    bool mVisibleOnly = false;
    bool mThin = false;
    double mDensity = 1.0;
};

}  // namespace Velmora::Zentara::Data
