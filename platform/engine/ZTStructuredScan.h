#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTScanData.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTUUID.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// The address of one pixel of a structured scan: column i, row j.
struct ZTPixelIndex {
    ZTPixelIndex() noexcept = default;
    ZTPixelIndex(std::uint64_t column, std::uint64_t row) noexcept : i(column), j(row) {}
    std::uint64_t i = 0;
    std::uint64_t j = 0;
};

// A scan whose points are the pixels of a spherical grid, read and changed
// pixel by pixel in the scan's own coordinates. A pixel is addressed by
// its index or by a position, which the spherical model maps to its pixel.
//
// Every address is checked against the grid. Pixels outside it, and pixels
// without a measurement (bad points), answer false to every getter and
// setter; so does every operation while the scan is not loaded, and every
// setter of a scan that may not be changed. Setters of a column the scan
// does not have yet add it.
class ZTStructuredScan : public KvGeHeapObject<ZTStructuredScan> {
public:
    // Opens a structured scan file for reading and writing, header only: the
    // pixels come with load. Empty when the file is not a structured scan or
    // cannot be opened.
    static Foundation::ZTSharedPtr<ZTStructuredScan> fromFile(
        const Foundation::ZTString& path) noexcept;
    // The structured scan of a scan, sharing its points; empty when the scan
    // is not structured or storage cannot be had.
    static Foundation::ZTSharedPtr<ZTStructuredScan> over(
        const Foundation::ZTSharedPtr<ZTScanData>& data) noexcept;
    ~ZTStructuredScan();

    bool load() noexcept;
    // A scan opened from its file gives its pixels back, with any change not
    // saved; one that shares a scan's points only stops using them.
    void unload() noexcept;
    bool isLoaded() const noexcept { return mLoaded; }
    // ztOK when loaded; the failed load's code, or ztNotInitialized before
    // any load.
    bool isLoaded(Foundation::ZTCode& loadError) const noexcept;
    // Estimates every good pixel's normal from its neighbours in the grid,
    // turned towards the scanner.
    bool process() noexcept;
    // Rewrites the scan file through a temporary file and a rename, with
    // what other tools wrote in it (ZTPlyFile::rewrite).
    Foundation::ZTCode save() noexcept;
    Foundation::ZTUUID getId() const noexcept;
    // The number of distinct segment ids other than 0 among the good pixels.
    std::uint64_t getSegmentCount() const noexcept;
    Foundation::ZTSharedPtr<Foundation::ZTSphericalModel> getSphericalModel() const noexcept;

    bool getPosition(const ZTPixelIndex& pixel,
                     Foundation::ZTVector3T<double>& position) const noexcept;
    // The distance from the scanner.
    bool getRange(const ZTPixelIndex& pixel, float& range) const noexcept;
    bool getRange(const Foundation::ZTVector3T<double>& position, float& range) const noexcept;
    // Moves the point along its direction; the range must be finite and positive.
    bool setRange(const ZTPixelIndex& pixel, float range) noexcept;
    bool setRange(const Foundation::ZTVector3T<double>& position, float range) noexcept;
    bool isBadPoint(const ZTPixelIndex& pixel) const noexcept;
    bool isBadPoint(const Foundation::ZTVector3T<double>& position) const noexcept;
    bool setBadPoint(const ZTPixelIndex& pixel) noexcept;
    bool setBadPoint(const Foundation::ZTVector3T<double>& position) noexcept;
    bool getColor(const ZTPixelIndex& pixel, std::uint8_t (&color)[3]) const noexcept;
    bool getColor(const Foundation::ZTVector3T<double>& position,
                  std::uint8_t (&color)[3]) const noexcept;
    bool setColor(const ZTPixelIndex& pixel, const std::uint8_t (&color)[3]) noexcept;
    bool setColor(const Foundation::ZTVector3T<double>& position,
                  const std::uint8_t (&color)[3]) noexcept;
    bool getNormalizedIntensity(const ZTPixelIndex& pixel, std::uint8_t& intensity) const noexcept;
    bool getNormalizedIntensity(const Foundation::ZTVector3T<double>& position,
                                std::uint8_t& intensity) const noexcept;
    // Through the scan's intensity range; false when it has none.
    bool setNormalizedIntensity(const ZTPixelIndex& pixel, const std::uint8_t& intensity) noexcept;
    bool setNormalizedIntensity(const Foundation::ZTVector3T<double>& position,
                                const std::uint8_t& intensity) noexcept;
    bool getNormal(const ZTPixelIndex& pixel, Foundation::ZTVector3T<float>& normal) const noexcept;
    bool getNormal(const Foundation::ZTVector3T<double>& position,
                   Foundation::ZTVector3T<float>& normal) const noexcept;
    bool setNormal(const ZTPixelIndex& pixel, const Foundation::ZTVector3T<float>& normal) noexcept;
    bool setNormal(const Foundation::ZTVector3T<double>& position,
                   const Foundation::ZTVector3T<float>& normal) noexcept;
    bool getSegmentId(const ZTPixelIndex& pixel, std::uint16_t& segmentId) const noexcept;
    bool getSegmentId(const Foundation::ZTVector3T<double>& position,
                      std::uint16_t& segmentId) const noexcept;
    bool setSegmentId(const ZTPixelIndex& pixel, const std::uint16_t& segmentId) noexcept;
    bool setSegmentId(const Foundation::ZTVector3T<double>& position,
                      const std::uint16_t& segmentId) noexcept;

private:
    ZTStructuredScan() noexcept = default;
    // The point of a pixel of the grid, and of one with a measurement.
    bool pointOf(const ZTPixelIndex& pixel, std::uint32_t& point) const noexcept;
    bool pointOf(const Foundation::ZTVector3T<double>& position,
                 std::uint32_t& point) const noexcept;
    bool goodPoint(const ZTPixelIndex& pixel, std::uint32_t& point) const noexcept;
    bool goodPoint(const Foundation::ZTVector3T<double>& position,
                   std::uint32_t& point) const noexcept;
    bool changeable() const noexcept { return mLoaded && mData->isWritable(); }

    bool range(std::uint32_t point, float& value) const noexcept;
    bool setRangeOf(std::uint32_t point, float value) noexcept;
    bool colorOf(std::uint32_t point, std::uint8_t (&color)[3]) const noexcept;
    bool setColorOf(std::uint32_t point, const std::uint8_t (&color)[3]) noexcept;
    bool intensityOf(std::uint32_t point, std::uint8_t& value) const noexcept;
    bool setIntensityOf(std::uint32_t point, std::uint8_t value) noexcept;
    bool normalOf(std::uint32_t point, Foundation::ZTVector3T<float>& normal) const noexcept;
    bool setNormalOf(std::uint32_t point, const Foundation::ZTVector3T<float>& normal) noexcept;
    bool segmentOf(std::uint32_t point, std::uint16_t& value) const noexcept;
    bool setSegmentOf(std::uint32_t point, std::uint16_t value) noexcept;

    Foundation::ZTSharedPtr<ZTScanData> mData;
    bool mOwnsData = false;
    bool mLoaded = false;
};

}  // namespace Velmora::Zentara::Data
