#pragma once

#include <cstdint>

#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// The spherical projection of a structured scan's pixel grid. The engine
// model does every mapping; this class converts the indices both ways.
//
// Pixel coordinates cross as 32 bits. An engine coordinate that does not
// fit (the engine's "outside" answer among them) comes back as kOutside
// rather than cut to its low bits, which would name some other pixel.
// Directions and positions that are not finite are outside without asking
// the engine.
class ZTSphericalModel {
public:
    struct AngularParameters {
        AngularParameters() noexcept = default;
        AngularParameters(double p0, double p1, double p2) noexcept
            : start(p0), end(p1), step(p2) {}

        // "Start:  <start>. End: <end>. Step: <step>".
        Runtime::String ToString() const;

        double start = 0.0;
        double end = 0.0;
        double step = 0.0;
    };

    struct PixelIndex {
        PixelIndex() noexcept = default;
        PixelIndex(std::uint32_t _x, std::uint32_t _y) noexcept : x(_x), y(_y) {}

        std::uint32_t x = 0;
        std::uint32_t y = 0;
    };

    // Radians, passed on as given: no reduction into a turn.
    struct PolarIndex {
        PolarIndex() noexcept = default;
        PolarIndex(double first, double second) noexcept : azimuth(first), elevation(second) {}

        // "Azimuth:  <azimuth>. Elevation: <elevation>".
        Runtime::String ToString() const;

        double azimuth = 0.0;
        double elevation = 0.0;
    };

    // The pixel coordinate of no pixel of any grid a 32-bit index can address.
    static constexpr std::uint32_t kOutside = 0xFFFFFFFFu;

    // Keeps one reference of its own; the argument's goes when it ends.
    explicit ZTSphericalModel(Foundation::ZTSharedPtr<Foundation::ZTSphericalModel> orvixModel);
    ZTSphericalModel(const ZTSphericalModel&) = delete;
    ZTSphericalModel& operator=(const ZTSphericalModel&) = delete;
    ZTSphericalModel(ZTSphericalModel&&) noexcept = default;
    ZTSphericalModel& operator=(ZTSphericalModel&&) noexcept = default;
    ~ZTSphericalModel() = default;

    // Counts beyond 32 bits read as the largest 32-bit count.
    std::uint32_t GetColumnCount() const;
    std::uint32_t GetRowCount() const;
    AngularParameters GetAzimuthParameters() const;
    AngularParameters GetElevationParameters() const;

    PixelIndex ImageFromCartesian(const ZTVector3d& position) const;
    ZTVector3d CartesianFromImage(const PixelIndex& p) const;
    PolarIndex PolarFromImage(const PixelIndex& p) const;
    PixelIndex ImageFromPolar(const PolarIndex& p) const;
    bool Valid(const PolarIndex& p) const;
    double ComputeTargetPrecision(std::uint32_t bits) const;
    PolarIndex GetAngularDeviation(const PixelIndex& p, const PolarIndex& actual) const;
    PolarIndex GetPixelSize() const;
    // All four are overwritten, with 0.0 where the engine writes nothing.
    void GetAngleInformation(double& azStart, double& azStride, double& elStart,
                             double& elStride) const;

    void Dispose() noexcept { mSphericalModel.Dispose(); }

    static const char16_t kNullObjectText[];

private:
    const Foundation::ZTSphericalModel& engine() const;

    ZTScopedPointer<Foundation::ZTSphericalModel> mSphericalModel;
};

}  // namespace Velmora::Zentara::Managed
