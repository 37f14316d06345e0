/*
 * Builds scan columns whose values follow from the point index alone, so a test can work out the
 * expected value of any point without reading a reference file. fillSweep allocates and fills the
 * requested columns, and writeSweep saves the result as a named PLY scan. Both return false as
 * soon as a step fails.
 */
#pragma once

// Scan data for the engine's tests: a sweep of points laid out row after
// row, so that neighbouring indices lie close together as in a real scan.
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTScanColumns.h"
#include "platform/engine/ZTScanInfo.h"

namespace zttest {

// Row width of the sweep, and the share of points without a measurement.
constexpr std::uint32_t kSweepRow = 64;
constexpr std::uint32_t kSweepBadEvery = 97;

// Point 130 is column 2 of row 2, so x = 1.0, y = 1.0 and z = sin(1.3).
inline Velmora::Zentara::Foundation::ZTVector3T<double> sweepPoint(std::uint32_t i) {
    return {double(i % kSweepRow) * 0.5, double(i / kSweepRow) * 0.5, std::sin(double(i) * 0.01)};
}

// Points 5, 102, 199 and so on are bad.
inline bool sweepBad(std::uint32_t i) { return i % kSweepBadEvery == 5; }

inline bool fillSweep(Velmora::Zentara::Data::ZTScanColumns& c, std::uint32_t n,
                      std::uint32_t columns) {
    using namespace Velmora::Zentara::Data;
    if (!c.allocate(n, columns)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (sweepBad(i)) {
            // A bad point gets no coordinates here, but its optional columns below are filled like
            // any other's.
            c.flags()[i] = ZTScanColumns::kBadPoint;
        } else {
            const auto p = sweepPoint(i);
            c.x()[i] = p.x;
            c.y()[i] = p.y;
            c.z()[i] = p.z;
        }
        if (c.has(kColumnNormals)) {
            c.nx()[i] = 0.0f;
            c.ny()[i] = 0.6f;
            c.nz()[i] = 0.8f;
        }
        if (c.has(kColumnColors)) {
            // The casts keep the low eight bits: point 300 gets (44, 1, 132, 255).
            c.colors()[i] = {std::uint8_t(i), std::uint8_t(i >> 8), std::uint8_t(3 * i), 255};
        }
        if (c.has(kColumnIntensities)) c.intensities()[i] = float(i % 1000) * 0.25f;
        if (c.has(kColumnClassifications)) c.classifications()[i] = std::uint8_t(i % 7);
        // Cycles through -1, 0 and 1, so negative regions occur too.
        if (c.has(kColumnRegions)) c.regions()[i] = std::int32_t(i % 3) - 1;
        if (c.has(kColumnSegments)) c.segments()[i] = std::uint16_t(i % 5);
    }
    // Comes last, when flags and coordinates are in place.
    return c.updateBlockBoxes();
}

inline bool writeSweep(const std::filesystem::path& path, std::uint32_t n, std::uint32_t columns,
                       const char* name = "sweep") {
    using namespace Velmora::Zentara;
    Data::ZTScanColumns c;
    if (!fillSweep(c, n, columns)) return false;
    std::filesystem::create_directories(path.parent_path());
    Data::ZTScanInfo info;
    info.name = Foundation::ZTString(name);
    info.hasName = true;
    return Data::ZTPlyFile::write(path, info, c) == Foundation::ZTCode::ztOK;
}

}  // namespace zttest
