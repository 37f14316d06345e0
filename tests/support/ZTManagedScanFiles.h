#pragma once

// Scan files for the managed wrappers' tests, written by the engine's own
// writer into a scratch folder.
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTMath.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTScanColumns.h"
#include "platform/engine/ZTScanInfo.h"
#include "platform/engine/ZTSphericalModel.h"

namespace zttest {

// A small structured scan: a full turn of azimuth over kGridWidth columns,
// kGridHeight rows of elevation. Pixel (x, y) is point y·width + x; it lies
// on its pixel's centre direction at gridRange(x, y); every pixel for
// which gridBad(x, y) holds has no measurement.
constexpr std::uint32_t kGridWidth = 12;
constexpr std::uint32_t kGridHeight = 5;
constexpr const char kGridId[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
// UTF-8 texts of the grid scan's name, group and provider.
constexpr const char kGridName[] = "Halle S\xC3\xBC" "d \xE2\x80\x93 grid";
constexpr const char kGridGroup[] = "\xC3\x89tage 2";
constexpr const char kGridProvider[] = "\xE6\xB8\xAC\xE9\x87\x8F team";
constexpr std::int32_t kGridGroupId = -3;

inline Velmora::Zentara::Foundation::ZTSphericalModel::AngularParameters gridAzimuth() {
    using Velmora::Zentara::Foundation::kZTPi;
    const double step = 2.0 * kZTPi / double(kGridWidth);
    return {-kZTPi, -kZTPi + double(kGridWidth) * step, step};
}

inline Velmora::Zentara::Foundation::ZTSphericalModel::AngularParameters gridElevation() {
    return {-0.5, -0.5 + double(kGridHeight) * 0.2, 0.2};
}

inline double gridRange(std::uint32_t x, std::uint32_t y) { return 2.0 + 0.25 * x + 0.5 * y; }
inline bool gridBad(std::uint32_t x, std::uint32_t y) { return (x + 3 * y) % 7 == 4; }

// The unit direction of a pixel's centre.
inline Velmora::Zentara::Foundation::ZTVector3T<double> gridDirection(std::uint32_t x,
                                                                      std::uint32_t y) {
    const auto a = gridAzimuth();
    const auto e = gridElevation();
    const double azimuth = a.start + (double(x) + 0.5) * a.step;
    const double elevation = e.start + (double(y) + 0.5) * e.step;
    return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
            std::sin(elevation)};
}

inline Velmora::Zentara::Foundation::ZTVector3T<double> gridPoint(std::uint32_t x,
                                                                  std::uint32_t y) {
    const auto d = gridDirection(x, y);
    const double r = gridRange(x, y);
    return {r * d.x, r * d.y, r * d.z};
}

// Colours, intensities and segments on every pixel; normals only with `normals`.
inline bool writeGridScan(const std::filesystem::path& path, bool normals = false) {
    using namespace Velmora::Zentara;
    Data::ZTScanColumns c;
    std::uint32_t columns =
        Data::kColumnColors | Data::kColumnIntensities | Data::kColumnSegments;
    if (normals) columns |= Data::kColumnNormals;
    if (!c.allocate(kGridWidth * kGridHeight, columns)) return false;
    for (std::uint32_t y = 0; y < kGridHeight; ++y) {
        for (std::uint32_t x = 0; x < kGridWidth; ++x) {
            const std::uint32_t i = y * kGridWidth + x;
            if (gridBad(x, y)) {
                c.flags()[i] = Data::ZTScanColumns::kBadPoint;
            } else {
                const auto p = gridPoint(x, y);
                c.x()[i] = p.x;
                c.y()[i] = p.y;
                c.z()[i] = p.z;
            }
            c.colors()[i] = {std::uint8_t(10 * x), std::uint8_t(40 * y), std::uint8_t(x + y), 200};
            c.intensities()[i] = float(i);
            c.segments()[i] = std::uint16_t(i % 4);
            if (normals) {
                c.nx()[i] = 0.0f;
                c.ny()[i] = 0.0f;
                c.nz()[i] = 1.0f;
            }
        }
    }
    if (!c.updateBlockBoxes()) return false;
    Data::ZTScanInfo info;
    info.name = Data::ZTEngineText::fromUtf8(kGridName);
    info.hasName = true;
    info.groupId = kGridGroupId;
    info.groupName = Data::ZTEngineText::fromUtf8(kGridGroup);
    info.provider = Data::ZTEngineText::fromUtf8(kGridProvider);
    info.type = Data::ZTScanType::Mobile;
    info.id = Foundation::ZTUUID(kGridId);
    info.hasId = true;
    info.structured = true;
    info.gridWidth = kGridWidth;
    info.gridHeight = kGridHeight;
    info.azimuth = gridAzimuth();
    info.elevation = gridElevation();
    return Data::ZTPlyFile::write(path, info, c) == Foundation::ZTCode::ztOK;
}

}  // namespace zttest
