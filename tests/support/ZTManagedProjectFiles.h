/*
 * Writes two PLY scans and then the project file that lists them, all into one folder. gridInfo()
 * supplies both the header of the grid scan and its id in the project record, so the two agree.
 * The constants and gridBad() are public, which lets a test recompute which pixels exist and where
 * they lie. write() is the entry point, and a test passes its result through managedPath() to
 * reach the managed API.
 */
#pragma once

// A small project written into a scratch folder through the engine's own
// writers, for the managed wrappers' tests: a sweep scan with every
// column, and a structured scan on a spherical grid with some pixels
// missing, placed in the project by a turn and a shift.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProjectFile.h"
#include "platform/engine/ZTRotationMatrix.h"
#include "platform/engine/ZTScanColumns.h"
#include "platform/engine/ZTScanInfo.h"
#include "platform/engine/ZTSphericalModel.h"
#include "platform/runtime/String.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"

namespace zttest {

struct ManagedProjectFiles {
    static constexpr std::uint32_t kSweepPoints = 3000;
    static constexpr std::uint32_t kGridWidth = 40;
    static constexpr std::uint32_t kGridHeight = 20;
    static constexpr double kGridRange = 12.0;

    // Pixels (0, 0) and (2, 3) are missing, for instance: 2 * 7 + 3 * 3 = 23.
    static bool gridBad(std::uint32_t x, std::uint32_t y) { return (x * 7 + y * 3) % 23 == 0; }

    static Velmora::Zentara::Data::ZTScanInfo gridInfo() {
        Velmora::Zentara::Data::ZTScanInfo info;
        info.name = Velmora::Zentara::Foundation::ZTString("grid");
        info.hasName = true;
        info.id = Velmora::Zentara::Foundation::ZTUUID("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
        info.hasId = true;
        info.structured = true;
        info.gridWidth = kGridWidth;
        info.gridHeight = kGridHeight;
        // Start, end and step, with the end derived from the pixel count: 40 steps of 0.05 run
        // from -1 to 1, and below, 20 steps of 0.04 run from -0.4 to 0.4.
        info.azimuth = {-1.0, -1.0 + kGridWidth * 0.05, 0.05};
        info.elevation = {-0.4, -0.4 + kGridHeight * 0.04, 0.04};
        return info;
    }

    // Every good pixel lies kGridRange from the scanner along its direction.
    static bool writeGrid(const std::filesystem::path& path) {
        using namespace Velmora::Zentara;
        const Data::ZTScanInfo info = gridInfo();
        // Built from the same size and angles that go into the file's header, so the stored points
        // lie in the directions the header describes.
        const Foundation::ZTSphericalModel model(kGridWidth, kGridHeight, info.azimuth,
                                                 info.elevation);
        Data::ZTScanColumns c;
        if (!c.allocate(kGridWidth * kGridHeight,
                        Data::kColumnColors | Data::kColumnIntensities)) {
            return false;
        }
        for (std::uint32_t y = 0; y < kGridHeight; ++y) {
            for (std::uint32_t x = 0; x < kGridWidth; ++x) {
                // Rows follow one another: pixel (3, 2) is point 2 * 40 + 3 = 83.
                const std::uint32_t i = y * kGridWidth + x;
                // Set before the test for a missing pixel, so those carry an intensity as well,
                // though no coordinates or colour.
                c.intensities()[i] = float(i % 50);
                if (gridBad(x, y)) {
                    c.flags()[i] = Data::ZTScanColumns::kBadPoint;
                    continue;
                }
                const auto d =
                    model.cartesianFromImage(Foundation::ZTSphericalModel::PixelIndex(x, y));
                c.x()[i] = kGridRange * d.x;
                c.y()[i] = kGridRange * d.y;
                c.z()[i] = kGridRange * d.z;
                c.colors()[i] = {std::uint8_t(x), std::uint8_t(y), 9, 255};
            }
        }
        // The file is written only if the boxes could be updated.
        return c.updateBlockBoxes() && Data::ZTPlyFile::write(path, info, c) ==
                                           Foundation::ZTCode::ztOK;
    }

    // Applies to the grid alone; the sweep's entry in record() has a default-constructed
    // transform.
    static Velmora::Zentara::Foundation::ZTTransform gridPlacement() {
        using namespace Velmora::Zentara::Foundation;
        return ZTTransform(ZTRotationMatrix({0.0, 0.0, 0.5}, {1.0, 1.0, 1.0}), {40.0, -5.0, 2.0});
    }

    static Velmora::Zentara::Data::ZTProjectRecord record() {
        using namespace Velmora::Zentara;
        Data::ZTProjectRecord r;
        // The escape keeps the accented letter independent of the source file's encoding.
        r.name = Foundation::ZTString(u"Site \u00e9tage 2");
        r.id = Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        r.unit = Foundation::ZTUnitType::Meter;
        // Scan paths are bare file names and must match those that write() uses.
        r.scans.push_back({Foundation::ZTUUID("11111111-2222-3333-4444-555555555555"),
                           "sweep.ply", Foundation::ZTTransform()});
        r.scans.push_back({gridInfo().id, "grid.ply", gridPlacement()});
        return r;
    }

    // The project file, or an empty path when a file could not be written.
    static std::filesystem::path write(const ScratchFolder& folder) {
        using namespace Velmora::Zentara;
        // The scans come before the project that names them. A failure leaves the files already
        // written in place until the scratch folder is removed.
        if (!writeSweep(folder / "sweep.ply", kSweepPoints, Data::kAllColumns, "sweep")) return {};
        if (!writeGrid(folder / "grid.ply")) return {};
        const std::filesystem::path project = folder / "site.ztp";
        if (Data::ZTProjectFile::write(project, record()) != Foundation::ZTCode::ztOK) return {};
        return project;
    }

    // Goes through UTF-16, so a folder name outside ASCII does not depend on the platform's narrow
    // encoding.
    static Runtime::String managedPath(const std::filesystem::path& path) {
        return Runtime::String(path.u16string());
    }
};

}  // namespace zttest
