#pragma once

#include <cstdint>

#include "api/common/ZTColor.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTPointIterator.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// One point as a reader hands it out: what the engine's accessor reports,
// and the index the iterator gives it, by which ModifyPoint finds it again.
// Plain storage: nothing is checked or derived.
class ZTPoint final {
public:
    ZTPoint() noexcept = default;
    // Every member but the index, which stays 0 until the reader sets it.
    // An absent classification or intensity is not asked for.
    explicit ZTPoint(const Data::IZTPointAccessor& orvixPoint);
    // Element k of a batch's values read with every field: what its
    // accessor reports, as above, and its index.
    ZTPoint(const Data::ZTPointBatchValues& values, std::uint32_t k) noexcept
        : mPosition(values.x[k], values.y[k], values.z[k]),
          mNormal(values.nx[k], values.ny[k], values.nz[k]),
          mColor(values.color[k]),
          mDeleted((values.flags[k] & Data::ZTPointBatchValues::kDeleted) != 0),
          mReadOnly((values.flags[k] & Data::ZTPointBatchValues::kReadOnly) != 0),
          mNormalizedIntensity(values.normalizedIntensity[k]),
          mRegion(values.region[k]),
          mHasItensity((values.flags[k] & Data::ZTPointBatchValues::kHasIntensity) != 0),
          mHasClassification((values.flags[k] & Data::ZTPointBatchValues::kHasClassification) != 0),
          mIndex(values.index[k]) {
        mClassification = mHasClassification ? values.classification[k] : 0;
        mIntensity = mHasItensity ? values.intensity[k] : 0.0f;
    }

    const ZTVector3d& get_Position() const noexcept { return mPosition; }
    void set_Position(const ZTVector3d& value) noexcept { mPosition = value; }
    const ZTVector3d& get_Normal() const noexcept { return mNormal; }
    void set_Normal(const ZTVector3d& value) noexcept { mNormal = value; }
    const ZTColor& get_Color() const noexcept { return mColor; }
    void set_Color(const ZTColor& value) noexcept { mColor = value; }
    bool get_Deleted() const noexcept { return mDeleted; }
    void set_Deleted(bool value) noexcept { mDeleted = value; }
    bool get_ReadOnly() const noexcept { return mReadOnly; }
    void set_ReadOnly(bool value) noexcept { mReadOnly = value; }
    std::uint8_t get_Classification() const noexcept { return mClassification; }
    void set_Classification(std::uint8_t value) noexcept { mClassification = value; }
    float get_Intensity() const noexcept { return mIntensity; }
    void set_Intensity(float value) noexcept { mIntensity = value; }
    std::uint8_t get_NormalizedIntensity() const noexcept { return mNormalizedIntensity; }
    void set_NormalizedIntensity(std::uint8_t value) noexcept { mNormalizedIntensity = value; }
    std::int32_t get_Region() const noexcept { return mRegion; }
    void set_Region(std::int32_t value) noexcept { mRegion = value; }
    bool get_HasItensity() const noexcept { return mHasItensity; }
    void set_HasItensity(bool value) noexcept { mHasItensity = value; }
    bool get_HasClassification() const noexcept { return mHasClassification; }
    void set_HasClassification(bool value) noexcept { mHasClassification = value; }
    std::uint64_t get_Index() const noexcept { return mIndex; }
    void set_Index(std::uint64_t value) noexcept { mIndex = value; }

    // "Point info:\n", then one labelled line per member, each ending in a
    // line feed; numbers in the current culture.
    Runtime::String ToString() const;

private:
    ZTVector3d mPosition;
    ZTVector3d mNormal;
    ZTColor mColor;
    bool mDeleted = false;
    bool mReadOnly = false;
    std::uint8_t mClassification = 0;
    float mIntensity = 0.0f;
    std::uint8_t mNormalizedIntensity = 0;
    std::int32_t mRegion = 0;
    bool mHasItensity = false;
    bool mHasClassification = false;
    std::uint64_t mIndex = 0;
};

}  // namespace Velmora::Zentara::Managed
