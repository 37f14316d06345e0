// The main road of the library, from end to end.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "api/common/ZTBoxSpatialFilter.h"
#include "api/common/ZTCylinderSpatialFilter.h"
#include "api/data/ZTProject.h"
#include "api/data/ZTScan.h"
#include "api/data/ZTSphericalModel.h"
#include "api/data/ZTStructuredScan.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProjectFile.h"
#include "platform/engine/ZTSphericalModel.h"

namespace {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;

// The data of the example, written by the engine's own writers: a sweep of
// 2000 points in rows, and a 30 x 10 structured scan whose pixels lie 8
// from its scanner, placed at (30, 0, 0) in the project.
constexpr std::uint32_t kSweep = 2000;
constexpr std::uint32_t kWidth = 30;
constexpr std::uint32_t kHeight = 10;
// The same identifier goes into the grid's own file, its entry in the project record and the
// lookup after reloading, so the three must agree.
const F::ZTUUID kGridId("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

// The upper bound follows from the pixel count: 30 columns of 0.05 run from -0.75 to 0.75, and 10
// rows of 0.06 from -0.3 to 0.3. Changing kWidth or kHeight widens the span and leaves the step
// alone.
F::ZTSphericalModel::AngularParameters azimuth() { return {-0.75, -0.75 + kWidth * 0.05, 0.05}; }
F::ZTSphericalModel::AngularParameters elevation() { return {-0.3, -0.3 + kHeight * 0.06, 0.06}; }

// Lays the points out 50 to a row and 0.4 apart, which gives 40 rows spanning 0 to 19.6 in x and 0
// to 15.6 in y, with z between -1 and 1. Point 777 has column 27 and row 15, so it stands at x =
// 10.8, y = 6.0.
bool writeSweep(const std::filesystem::path& file) {
    D::ZTScanColumns c;
    if (!c.allocate(kSweep, D::kColumnColors | D::kColumnIntensities)) return false;
    for (std::uint32_t i = 0; i < kSweep; ++i) {
        c.x()[i] = double(i % 50) * 0.4;
        c.y()[i] = double(i / 50) * 0.4;
        c.z()[i] = std::sin(double(i) * 0.05);
        // The cast keeps the low eight bits, so the third channel starts over every 256 points:
        // point 777 gets 9.
        c.colors()[i] = {120, 120, std::uint8_t(i), 255};
        c.intensities()[i] = float(i % 100);
    }
    D::ZTScanInfo info;
    info.name = F::ZTString("sweep");
    info.hasName = true;
    return c.updateBlockBoxes() && D::ZTPlyFile::write(file, info, c) == F::ZTCode::ztOK;
}

bool writeGrid(const std::filesystem::path& file) {
    D::ZTScanInfo info;
    info.name = F::ZTString("grid");
    info.hasName = true;
    info.id = kGridId;
    info.hasId = true;
    info.structured = true;
    info.gridWidth = kWidth;
    info.gridHeight = kHeight;
    info.azimuth = azimuth();
    info.elevation = elevation();
    const F::ZTSphericalModel model(kWidth, kHeight, azimuth(), elevation());
    D::ZTScanColumns c;
    if (!c.allocate(kWidth * kHeight, D::kColumnColors)) return false;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // The model gives a direction for each pixel, and the factor 8 sets the distance. The
            // coordinates stay local to the scanner, since the shift to (30, 0, 0) belongs to the
            // project record.
            const auto d = model.cartesianFromImage(F::ZTSphericalModel::PixelIndex(x, y));
            // Row follows row, so pixel (12, 4) is stored at 4 * 30 + 12 = 132.
            const std::uint32_t i = y * kWidth + x;
            c.x()[i] = 8.0 * d.x;
            c.y()[i] = 8.0 * d.y;
            c.z()[i] = 8.0 * d.z;
            c.colors()[i] = {std::uint8_t(8 * x), std::uint8_t(20 * y), 60, 255};
        }
    }
    return c.updateBlockBoxes() && D::ZTPlyFile::write(file, info, c) == F::ZTCode::ztOK;
}

bool writeProject(const std::filesystem::path& folder) {
    D::ZTProjectRecord record;
    record.name = F::ZTString("Example site");
    record.id = F::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    record.scans.push_back({F::ZTUUID("11111111-2222-3333-4444-555555555555"), "sweep.ply",
                            F::ZTTransform()});
    record.scans.push_back(
        {kGridId, "grid.ply", F::ZTTransform(F::ZTRotationMatrix(), {30.0, 0.0, 0.0})});
    // The record names its scans by file name alone, and all three files go into one folder. The
    // project file comes last and is skipped when a scan could not be written.
    return writeSweep(folder / "sweep.ply") && writeGrid(folder / "grid.ply") &&
           D::ZTProjectFile::write(folder / "site.ztp", record) == F::ZTCode::ztOK;
}

std::string text(const Runtime::String& s) { return s.toUtf8(); }

// Reads the project's points in batches of 256 and reports how many came.
int countInBatches(const M::ZTProject& project) {
    const auto settings = Runtime::makeRef<M::ZTPointIteratorSettings>();
    return project.GetPointsByBatchIteration(settings, 256)->get_Count();
}

// The main road: open, look, filter, clip, edit, save, reload, map a
// pixel, meet the project's box with a ray.
int pointCloudRoad(const std::filesystem::path& folder) {
    if (!writeProject(folder)) {
        std::printf("the example's data could not be written\n");
        return 1;
    }
    const Runtime::String file((folder / "site.ztp").u16string());

    M::ZTProject project;
    M::ZTCode code = project.LoadFromFile(file, M::ZTFileAccess::ReadWrite,
                                          M::ZTProjectUserEdits::All);
    if (code != M::ZTCode::ztOK) {
        std::printf("loading failed with code %d\n", int(code));
        return 1;
    }
    std::printf("project \"%s\" %s: %d scans (%d structured), %llu points\n",
                text(project.GetProjectName()).c_str(),
                text(project.GetProjectIdentifier()).c_str(), project.GetNumberOfScans(),
                project.GetNumberOfStructuredScans(),
                static_cast<unsigned long long>(project.GetNumberOfPoints()));
    const M::ZTBox box = project.GetBoundingBox();
    std::printf("%s\n", text(box.ToString()).c_str());

    // Through a box filter, then with a cylinder clipped away.
    const auto boxFilter = Runtime::makeRef<M::ZTBoxSpatialFilter>(M::ZTVector3d(2, 2, -1),
                                                                   M::ZTVector3d(12, 10, 1));
    // The filter is state of the project, and countInBatches takes none of its own. The identifier
    // is kept so that the filter can be removed before the next count, which would otherwise see
    // it too.
    const Runtime::String filterId = project.AddTemporarySpatialFilter(boxFilter);
    std::printf("inside the box: %d points\n", countInBatches(project));
    project.RemoveTemporarySpatialFilter(filterId);
    const auto cylinder = Runtime::makeRef<M::ZTCylinderSpatialFilter>(
        M::ZTVector3d(10, 8, 0), M::ZTVector3d(0, 0, 1), 5.0);
    const Runtime::String clipId = project.AddClip(cylinder, true);
    std::printf("with the cylinder clipped away: %d points\n", countInBatches(project));
    project.RemoveClip(clipId);
    std::printf("all again: %d points\n", countInBatches(project));

    // One point painted red and marked deleted, saved, and read back.
    const auto writable = Runtime::makeRef<M::ZTPointIteratorSettings>(false, false, -1.0);
    // The edits below change this local point; ModifyPoint hands them to the project and Save
    // writes them out, so the order matters. Element 777 exists because the two scans hold 2000 +
    // 300 points.
    M::ZTPoint point = (*project.GetPointsByBatchIteration(writable, 256))[777];
    point.set_Color(M::ZTColor(255, 0, 0, 255));
    point.set_Deleted(true);
    const bool edited = project.ModifyPoint(point, writable);
    code = project.Save();
    std::printf("point %llu edited: %s, saved with code %d\n",
                static_cast<unsigned long long>(point.get_Index()), edited ? "yes" : "no",
                int(code));
    project.Dispose();

    M::ZTProject reloaded;
    reloaded.LoadFromFile(file, M::ZTFileAccess::ReadOnly, M::ZTProjectUserEdits::All);
    const auto settings = Runtime::makeRef<M::ZTPointIteratorSettings>();
    std::printf("%s", text((*reloaded.GetPointsByBatchIteration(settings, 256))[777].ToString())
                          .c_str());

    // One pixel of the structured scan to Cartesian coordinates and back.
    const Runtime::Ref<M::ZTScan> grid =
        reloaded.GetScanById(Runtime::String::fromUtf8(kGridId.getString()));
    const Runtime::Ref<M::ZTSphericalModel> model =
        grid->GetStructuredScan()->GetSphericalModel();
    const M::ZTSphericalModel::PixelIndex pixel(12, 4);
    // The model knows only angles, so this is a direction and not the stored point, which
    // writeGrid placed 8 times as far out. The way back is expected to end on the same pixel.
    const M::ZTVector3d direction = model->CartesianFromImage(pixel);
    const M::ZTSphericalModel::PixelIndex back = model->ImageFromCartesian(direction);
    std::printf("pixel (%u, %u) -> %s -> pixel (%u, %u)\n", pixel.x, pixel.y,
                text(direction.ToString()).c_str(), back.x, back.y);

    // The project's box against two rays.
    const M::ZTBox all = reloaded.GetBoundingBox();
    std::printf("a ray from (-5, 5, 0) along +x %s the project's box\n",
                all.IntersectWithRay({-5, 5, 0}, {1, 0, 0}) ? "meets" : "misses");
    std::printf("a ray from (-5, 5, 0) along -x %s the project's box\n",
                all.IntersectWithRay({-5, 5, 0}, {-1, 0, 0}) ? "meets" : "misses");
    return 0;
}

// A new folder under the system's temporary folder.
std::filesystem::path scratchFolder() {
    // The random number keeps runs apart, since create_directories accepts a folder that already
    // exists. Both filesystem calls throw on failure, unlike the removal in main.
    std::random_device entropy;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("vlmzt-example-" + std::to_string(entropy()));
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

int main() {
    const KvGeLibVersion v = KvGeLibVersion::current();
    std::printf("KvGe algorithm version %u.%u.%u.%u\n", v.majorVersion(), v.minorVersion(),
                v.correctiveVersion(), v.internalVersion());

    // A quarter turn about the z axis through (1, 0, 0), then a shift up by 2.
    const KvGeMatrix3d turn =
        KvGeMatrix3d::rotation(3.141592653589793 / 2.0, KvGeVector3d::kZAxis, KvGePoint3d(1, 0, 0));
    const KvGeMatrix3d lift = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 2));
    // The matrix stands left of the point, so turn acts first: (2, 0, 0) goes to (1, 1, 0) and
    // then to (1, 1, 2). The order makes no difference here, because the shift runs along the axis
    // of the turn; with a sideways shift it would.
    const KvGeMatrix3d both = lift * turn;

    const KvGePoint3d points[] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 1}};
    for (const KvGePoint3d& p : points) {
        const KvGePoint3d q = both * p;
        std::printf("(%.3f, %.3f, %.3f) -> (%.3f, %.3f, %.3f)\n", p.x, p.y, p.z, q.x, q.y, q.z);
    }
    const KvGePoint3d back = both.inverse() * (both * points[2]);
    std::printf("back again: (%.3f, %.3f, %.3f)\n", back.x, back.y, back.z);

    // A tilted plane and a parallelepiped, and where a point stands against both.
    const KvGePlane plane(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 1, 1));
    const KvGeBoundBlock3d block(KvGePoint3d(0, 0, 0), KvGeVector3d(2, 0, 0), KvGeVector3d(1, 2, 0),
                                 KvGeVector3d(0, 0, 3));
    // This is (1, 1, 2). Its distance along the unit normal is (1 + 1) / sqrt(2) = 1.414, and the
    // foot is (1, 0, 1). Measured in the block's three sides it is 0.25, 0.5 and 2/3, each between
    // 0 and 1, so it lies inside.
    const KvGePoint3d probe = both * points[1];
    const KvGePoint3d foot = probe.orthoProject(plane);
    std::printf("(%.3f, %.3f, %.3f): %.3f from the plane, foot (%.3f, %.3f, %.3f), %s the block\n",
                probe.x, probe.y, probe.z, plane.signedDistanceTo(probe), foot.x, foot.y, foot.z,
                block.contains(probe) ? "inside" : "outside");

    const std::filesystem::path folder = scratchFolder();
    const int result = pointCloudRoad(folder);
    // The projects are locals of pointCloudRoad, so they have been destroyed before their files
    // are removed. With an error_code a failed removal neither throws nor changes the exit code.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return result;
}
