#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// The optional columns of a scan, one bit each.
enum ZTScanColumn : std::uint32_t {
    kColumnNormals = 1,
    kColumnColors = 2,
    kColumnIntensities = 4,
    kColumnClassifications = 8,
    kColumnRegions = 16,
    kColumnSegments = 32,
    kAllColumns = 63,
};

// The points of a scan held column by column, in the scan's own
// coordinates. Positions and a flag byte are always there; every other
// column is present or absent as a whole. Points are grouped in blocks of
// kBlockSize consecutive indices, each with the box of its good points, so
// that iterations can accept or reject a block with one box test.
class ZTScanColumns : public KvGeHeapObject<ZTScanColumns> {
public:
    static constexpr std::uint32_t kBlockShift = 8;
    static constexpr std::uint32_t kBlockSize = 1u << kBlockShift;
    // Flag of a point without a measurement; iterations never yield it.
    static constexpr std::uint8_t kBadPoint = 1;

    ZTScanColumns() noexcept = default;
    ZTScanColumns(const ZTScanColumns&) = delete;
    ZTScanColumns& operator=(const ZTScanColumns&) = delete;

    // `count` zeroed points with the given optional columns; false, and the
    // columns left empty, when the storage cannot be had.
    bool allocate(std::uint32_t count, std::uint32_t columns) noexcept;
    // Adds zeroed columns; false, and nothing added, when storage fails.
    bool addColumns(std::uint32_t columns) noexcept;
    void removeColumns(std::uint32_t columns) noexcept;
    void clear() noexcept;

    std::uint32_t size() const noexcept { return mSize; }
    std::uint32_t columns() const noexcept { return mColumns; }
    bool has(std::uint32_t column) const noexcept { return (mColumns & column) == column; }

    double* x() noexcept { return mX.getData(); }
    double* y() noexcept { return mY.getData(); }
    double* z() noexcept { return mZ.getData(); }
    std::uint8_t* flags() noexcept { return mFlags.getData(); }
    float* nx() noexcept { return mNx.getData(); }
    float* ny() noexcept { return mNy.getData(); }
    float* nz() noexcept { return mNz.getData(); }
    Foundation::ZTVector4T<std::uint8_t>* colors() noexcept { return mColors.getData(); }
    float* intensities() noexcept { return mIntensities.getData(); }
    std::uint8_t* classifications() noexcept { return mClassifications.getData(); }
    std::int32_t* regions() noexcept { return mRegions.getData(); }
    std::uint16_t* segments() noexcept { return mSegments.getData(); }

    const double* x() const noexcept { return mX.getData(); }
    const double* y() const noexcept { return mY.getData(); }
    const double* z() const noexcept { return mZ.getData(); }
    const std::uint8_t* flags() const noexcept { return mFlags.getData(); }
    const float* nx() const noexcept { return mNx.getData(); }
    const float* ny() const noexcept { return mNy.getData(); }
    const float* nz() const noexcept { return mNz.getData(); }
    const Foundation::ZTVector4T<std::uint8_t>* colors() const noexcept {
        return mColors.getData();
    }
    const float* intensities() const noexcept { return mIntensities.getData(); }
    const std::uint8_t* classifications() const noexcept { return mClassifications.getData(); }
    const std::int32_t* regions() const noexcept { return mRegions.getData(); }
    const std::uint16_t* segments() const noexcept { return mSegments.getData(); }

    bool isBad(std::uint32_t i) const noexcept { return (mFlags[i] & kBadPoint) != 0; }
    std::uint32_t countGoodPoints() const noexcept;

    // Recomputes every block box; false when their storage cannot be had.
    bool updateBlockBoxes() noexcept;
    std::uint32_t blockCount() const noexcept { return mBlockCount; }
    // {min x, min y, min z, max x, max y, max z} of the good points of a
    // block; a block without good points has min above max.
    const double* blockBox(std::uint32_t block) const noexcept {
        return mBlockBoxes.getData() + 6 * std::size_t(block);
    }
    // Grows the box of point i's block to take in its position.
    void includeInBlockBox(std::uint32_t i) noexcept;

    // Keeps, in order, the points whose entry in `drop` is 0.
    void compact(const std::uint8_t* drop) noexcept;

    // Bytes the columns hold per point (block boxes included).
    double bytesPerPoint() const noexcept;

private:
    template <class F>
    void forEachColumn(F&& f) noexcept;
    void freeColumns(std::uint32_t columns) noexcept;

    Foundation::ZTBuffer<double> mX, mY, mZ;
    Foundation::ZTBuffer<std::uint8_t> mFlags;
    Foundation::ZTBuffer<float> mNx, mNy, mNz;
    Foundation::ZTBuffer<Foundation::ZTVector4T<std::uint8_t>> mColors;
    Foundation::ZTBuffer<float> mIntensities;
    Foundation::ZTBuffer<std::uint8_t> mClassifications;
    Foundation::ZTBuffer<std::int32_t> mRegions;
    Foundation::ZTBuffer<std::uint16_t> mSegments;
    Foundation::ZTBuffer<double> mBlockBoxes;
    std::uint32_t mSize = 0;
    std::uint32_t mColumns = 0;
    std::uint32_t mBlockCount = 0;
};

}  // namespace Velmora::Zentara::Data
