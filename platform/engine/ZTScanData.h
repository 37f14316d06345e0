#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTScanColumns.h"
#include "platform/engine/ZTScanInfo.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTUserEdits.h"

namespace Velmora::Zentara::Data {

// The map of a scan's intensities onto 0 to 255 over its range as loaded;
// every value 0 when the range is empty.
struct ZTIntensityScale {
    double low = 0.0;
    double range = 0.0;

    std::uint8_t of(float intensity) const noexcept {
        if (!(range > 0.0) || !std::isfinite(intensity)) return 0;
        const double t = (double(intensity) - low) / range;
        if (!(t > 0.0)) return 0;
        if (t >= 1.0) return 255;
        // Halves away from zero without a library call: below 255 the whole
        // part and the rest of t·255 are exact.
        const double x = t * 255.0;
        const int whole = static_cast<int>(x);
        return static_cast<std::uint8_t>(whole + (x - whole >= 0.5 ? 1 : 0));
    }
};

// Everything one scan holds, shared by the scan, its structured scan, the
// project it belongs to and the iterations running over it.
class ZTScanData : public KvGeHeapObject<ZTScanData> {
public:
    // Opens a scan file: its header, and its points unless `loadPoints` is
    // false. A scan without a name takes the file's stem, one without an id a
    // new one. Null, with the file's code, when it cannot be opened.
    static Foundation::ZTSharedPtr<ZTScanData> open(const std::filesystem::path& path,
                                                    bool writable, bool loadPoints,
                                                    Foundation::ZTCode& code) noexcept;
    ~ZTScanData();
    ZTScanData(const ZTScanData&) = delete;
    ZTScanData& operator=(const ZTScanData&) = delete;

    // Reads the points when they are not there.
    Foundation::ZTCode load() noexcept;
    // Gives the points (and any unsaved change to them) back.
    void unload() noexcept;
    bool isLoaded() const noexcept { return mLoaded; }
    Foundation::ZTCode getLoadCode() const noexcept { return mLoadCode; }

    ZTScanInfo& info() noexcept { return mInfo; }
    const ZTScanInfo& info() const noexcept { return mInfo; }
    ZTScanColumns& columns() noexcept { return mColumns; }
    const ZTScanColumns& columns() const noexcept { return mColumns; }
    ZTUserEdits& edits() noexcept { return mEdits; }
    const ZTUserEdits& edits() const noexcept { return mEdits; }
    const std::filesystem::path& path() const noexcept { return mPath; }
    void setPath(const std::filesystem::path& path) { mPath = path; }

    bool isWritable() const noexcept { return mWritable; }
    void setWritable(bool writable) noexcept { mWritable = writable; }

    const Foundation::ZTTransform& fullTransform() const noexcept { return mFullTransform; }
    // False, and nothing changes, for a transform isUsableTransform refuses.
    bool setFullTransform(const Foundation::ZTTransform& transform) noexcept;
    // Finite, and with a linear part that keeps volume: a scan is never
    // flattened onto a plane, a line or a point.
    static bool isUsableTransform(const Foundation::ZTTransform& transform) noexcept;

    // Points with a measurement.
    std::uint32_t getGoodPointCount() const noexcept { return mGoodCount; }
    float getIntensityMin() const noexcept { return mIntensityMin; }
    float getIntensityMax() const noexcept { return mIntensityMax; }
    // 0 to 255 over the scan's intensity range as loaded; 0 when the range is empty.
    std::uint8_t normalizedIntensityOf(float intensity) const noexcept {
        return intensityScale().of(intensity);
    }
    ZTIntensityScale intensityScale() const noexcept {
        return {double(mIntensityMin), double(mIntensityMax) - double(mIntensityMin)};
    }
    // The intensity that reads back as `normalized`; false for an empty range.
    bool intensityOfNormalized(std::uint8_t normalized, float& intensity) const noexcept;

    // The box of the good points after the full transform; min above max
    // when there are none. Safe from several threads at once.
    Foundation::ZTBox getBoundingBox() const noexcept;
    const Foundation::ZTSharedPtr<Foundation::ZTSphericalModel>& model() const noexcept {
        return mModel;
    }

    // Counts every change that renumbers or drops points, or reallocates
    // their positions; iterations stop when it moves on.
    std::uint64_t generation() const noexcept { return mGeneration; }
    // After the position of a good point changed.
    void positionChanged(std::uint32_t point) noexcept;
    // Marks a point as having no measurement.
    void markBad(std::uint32_t point) noexcept;
    // Keeps the points whose drop entry is 0, with `edits` already
    // renumbered for them.
    void compact(const std::uint8_t* drop, ZTUserEdits&& edits) noexcept;

    bool editsTouched() const noexcept { return mEditsTouched; }
    void setEditsTouched(bool touched) noexcept { mEditsTouched = touched; }

private:
    ZTScanData() noexcept = default;
    void refreshDerived() noexcept;
    void boxChanged() noexcept { mBoxValid.store(false, std::memory_order_relaxed); }

    ZTScanInfo mInfo;
    ZTScanColumns mColumns;
    ZTUserEdits mEdits;
    std::filesystem::path mPath;
    Foundation::ZTTransform mFullTransform;
    Foundation::ZTSharedPtr<Foundation::ZTSphericalModel> mModel;
    Foundation::ZTCode mLoadCode = Foundation::ZTCode::ztOK;
    bool mWritable = false;
    bool mLoaded = false;
    bool mEditsTouched = false;
    float mIntensityMin = 0.0f;
    float mIntensityMax = 0.0f;
    std::uint32_t mGoodCount = 0;
    std::uint64_t mGeneration = 0;
    // Filled once by whichever query comes first; changes to the points,
    // which never run beside queries, clear it.
    mutable std::mutex mBoxLock;
    mutable std::atomic<bool> mBoxValid{false};
    mutable Foundation::ZTBox mBox;
};

}  // namespace Velmora::Zentara::Data
