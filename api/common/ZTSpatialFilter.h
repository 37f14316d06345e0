#pragma once

#include <cstdint>

#include "api/common/ZTBox.h"
#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTTransform.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSpatialFilter.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// The kind of a filter; the engine's enumeration of the same name has the same values.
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

// How a multiple filter combines its children.
enum class FilterSetOperation : std::int32_t {
    Intersection = 0,
    Union = 1,
};

// A region of space. Abstract: every operation of this base raises the
// runtime's not-implemented error; the filter classes below provide them.
class ZTSpatialFilter {
public:
    enum class FilterResult : std::int32_t {
        Inside = 0,
        Outside = 1,
        Intersection = 2,
    };

    ZTSpatialFilter() noexcept = default;
    virtual ~ZTSpatialFilter() = 0;
    ZTSpatialFilter(const ZTSpatialFilter&) = delete;
    ZTSpatialFilter& operator=(const ZTSpatialFilter&) = delete;

    virtual FilterResult CheckBox(const ZTBox& box) const;
    virtual FilterResult CheckPoint(const ZTVector3d& point) const;
    // Moves the region in place and returns this filter; the transform is not changed.
    virtual ZTSpatialFilter& TransformBy(ZTTransform& transform4x4);
    // The kind of filter class, not the managed run-time type.
    virtual FilterType GetType() const;
    // A new inverse filter holding the complement of this region.
    virtual Runtime::Ref<ZTSpatialFilter> GetInverse() const;
    // One more reference to the engine filter.
    virtual Foundation::ZTSharedPtr<Data::ZTSpatialFilter> ToOrvixObject() const;

protected:
    ZTSpatialFilter(ZTSpatialFilter&&) noexcept = default;
    ZTSpatialFilter& operator=(ZTSpatialFilter&&) noexcept = default;
};

// What the filter classes share: they own one engine filter and forward to
// it. Once disposed, or when the engine filter could not be made, every
// member but GetType raises the runtime's null-reference error.
class ZTEngineSpatialFilter : public ZTSpatialFilter {
public:
    ~ZTEngineSpatialFilter() override = default;

    FilterResult CheckBox(const ZTBox& box) const override;
    // Here, so that a loop over points calls the engine filter directly.
    // The managed and engine results are the same integers.
    FilterResult CheckPoint(const ZTVector3d& point) const override {
        return static_cast<FilterResult>(engine().checkPoint(point.ToOrVixObject()));
    }
    ZTSpatialFilter& TransformBy(ZTTransform& transform4x4) override;
    Runtime::Ref<ZTSpatialFilter> GetInverse() const override;
    Foundation::ZTSharedPtr<Data::ZTSpatialFilter> ToOrvixObject() const override;

    // Drops this wrapper's reference; whoever else holds the engine filter keeps it.
    void Dispose() noexcept { mFilter.Dispose(); }

protected:
    ZTEngineSpatialFilter() noexcept = default;
    ZTEngineSpatialFilter(ZTEngineSpatialFilter&&) noexcept = default;
    ZTEngineSpatialFilter& operator=(ZTEngineSpatialFilter&&) noexcept = default;

    Data::ZTSpatialFilter& engine() const {
        const auto* holder = mFilter.Get();
        if (!holder || !holder->get()) throwNoFilter();
        return *holder->get();
    }
    [[noreturn]] static void throwNoFilter();
    // The engine filter seen as its class, one more reference for the call.
    template <class T>
    Foundation::ZTSharedPtr<T> engineAs() const {
        Foundation::ZTSharedPtr<T> cast =
            mFilter.Get() ? mFilter.Get()->template dynamicCast<T>() : Foundation::ZTSharedPtr<T>();
        if (!cast) throw Runtime::NullReferenceException();
        return cast;
    }

    ZTScopedPointer<Data::ZTSpatialFilter> mFilter;
};

}  // namespace Velmora::Zentara::Managed
