#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTAngle.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Foundation {

// The pixel grid of a structured scan as a regular sampling of directions.
//
// Column x covers the azimuths [start + x·step, start + (x+1)·step) and row y
// the elevations [start + y·step, start + (y+1)·step) of the two axes; a
// pixel's direction is the centre of its cell. The far edge of each axis
// belongs to the last column or row, so the seam of a full turn (azimuth
// equal to the end) maps to the last column. Azimuths are about +z from +x
// towards +y, elevations from the xy plane towards +z; an azimuth outside
// the grid is tried again a whole number of turns away.
//
// What lies outside the grid is refused: a pixel of kOutside in both
// coordinates, not-a-number angles, a zero vector.
class ZTSphericalModel : public KvGeHeapObject<ZTSphericalModel> {
public:
    struct PixelIndex {
        PixelIndex() noexcept = default;
        PixelIndex(std::uint64_t column, std::uint64_t row) noexcept : x(column), y(row) {}
        std::uint64_t x = 0;
        std::uint64_t y = 0;
    };

    class PolarIndex {
    public:
        PolarIndex() noexcept = default;
        PolarIndex(const ZTAngle& azimuth, const ZTAngle& elevation) noexcept
            : mAzimuth(azimuth), mElevation(elevation) {}
        ~PolarIndex() {}
        ZTAngle azimuth() const noexcept { return mAzimuth; }
        ZTAngle elevation() const noexcept { return mElevation; }

    private:
        ZTAngle mAzimuth;
        ZTAngle mElevation;
    };

    struct AngularParameters {
        double start = 0.0;
        double end = 0.0;
        double step = 0.0;
    };

    static constexpr std::uint64_t kOutside = ~std::uint64_t(0);

    ZTSphericalModel() noexcept = default;  // no grid: every mapping is refused
    // A grid that isValidGrid refuses leaves the model without a grid.
    ZTSphericalModel(std::uint64_t columns, std::uint64_t rows, const AngularParameters& azimuth,
                     const AngularParameters& elevation) noexcept;
    virtual ~ZTSphericalModel();

    // At least one pixel each way; finite angles; non-zero steps whose
    // multiple by the count leads from start to end; no more than a turn of
    // azimuth; elevations within [-pi/2, pi/2].
    static bool isValidGrid(std::uint64_t columns, std::uint64_t rows,
                            const AngularParameters& azimuth,
                            const AngularParameters& elevation) noexcept;

    bool hasGrid() const noexcept { return mColumns != 0; }
    bool contains(const PixelIndex& pixel) const noexcept {
        return pixel.x < mColumns && pixel.y < mRows;
    }

    std::uint64_t getColumnCount() const noexcept { return mColumns; }
    std::uint64_t getRowCount() const noexcept { return mRows; }
    AngularParameters getAzimuthParameters() const noexcept { return mAzimuth; }
    AngularParameters getElevationParameters() const noexcept { return mElevation; }

    PixelIndex imageFromCartesian(const ZTVector3T<double>& position) const noexcept;
    // The unit vector of the pixel's direction.
    ZTVector3T<double> cartesianFromImage(const PixelIndex& pixel) const noexcept;
    PolarIndex polarFromImage(const PixelIndex& pixel) const noexcept;
    PixelIndex imageFromPolar(const PolarIndex& direction) const noexcept;
    bool valid(const PolarIndex& direction) const noexcept;

    // The smaller pixel side divided by 2^bits: the angle a direction within
    // a pixel is resolved to with that many bits.
    double computeTargetPrecision(unsigned int bits) const noexcept;
    // actual minus the pixel's direction, the azimuth taken the short way round.
    PolarIndex getAngularDeviation(const PixelIndex& pixel,
                                   const PolarIndex& actual) const noexcept;
    // The angular size of a pixel (azimuth, elevation), both positive.
    PolarIndex getPixelSize() const noexcept;
    // The start and step of azimuth and of elevation.
    void getAngleInformation(double& azimuthStart, double& azimuthStride, double& elevationStart,
                             double& elevationStride) const noexcept;

    // An angle holding exactly the given radians, not brought into [-pi, pi].
    static ZTAngle rawAngle(double radians) noexcept {
        ZTAngle angle;
        angle.setRadians(radians);
        return angle;
    }

private:
    std::uint64_t mColumns = 0;
    std::uint64_t mRows = 0;
    AngularParameters mAzimuth;
    AngularParameters mElevation;
};

}  // namespace Velmora::Zentara::Foundation
