#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// The kinds of region a filter describes.
enum class FilterType : std::int32_t {
    Unknown = 0,
    Plane = 1,
    MultiPlane = 2,
    Box = 3,
    Circle = 4,
    Polygon = 5,
    Inverse = 6,
    Planarslab = 7,
    Multiple = 8,
    Customized = 9,
};

// A region of space that iterations test points and boxes against.
//
// A box test answers Inside or Outside only when every point of the box
// gives that answer, and Intersection otherwise; iterations rely on this to
// accept or reject whole blocks of points without testing them one by one.
// After transformBy(T), testing T·p gives the answer p had before.
class ZTSpatialFilter : public KvGeHeapObject<ZTSpatialFilter> {
public:
    enum class FilterResult : std::int32_t {
        Inside = 0,
        Outside = 1,
        Intersection = 2,
    };

    virtual ~ZTSpatialFilter();
    virtual FilterResult checkBox(const Foundation::ZTBox& box) const = 0;
    virtual FilterResult checkPoint(const Foundation::ZTVector3T<double>& point) const = 0;
    // The point tests of n points given column by column, in one call:
    // results[k] is checkPoint of point k. The filters here run their own
    // test in one loop; this one calls checkPoint for each point.
    virtual void checkPoints(std::uint32_t n, const double* x, const double* y, const double* z,
                             FilterResult* results) const;
    // Changes the filter in place and returns it.
    virtual ZTSpatialFilter& transformBy(const Foundation::ZTTransform& transform) = 0;
    virtual Foundation::ZTSharedPtr<ZTSpatialFilter> clone() const = 0;
    virtual FilterType getType() const = 0;

    // The filter that lets through what this one holds back.
    Foundation::ZTSharedPtr<ZTSpatialFilter> getInverse() const;

protected:
    // The loop of checkPoints over a filter's own point test.
    template <class Test>
    static void checkEach(std::uint32_t n, const double* x, const double* y, const double* z,
                          FilterResult* results, const Test& test) noexcept {
        for (std::uint32_t k = 0; k < n; ++k) {
            results[k] = test(Foundation::ZTVector3T<double>(x[k], y[k], z[k]));
        }
    }

    ZTSpatialFilter() noexcept = default;
    ZTSpatialFilter(const ZTSpatialFilter&) noexcept = default;
    ZTSpatialFilter& operator=(const ZTSpatialFilter&) noexcept = default;
};

}  // namespace Velmora::Zentara::Data
