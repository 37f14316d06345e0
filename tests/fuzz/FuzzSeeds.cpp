// Writes the seed corpora with this engine's own writers:
//   fuzz_seeds <corpus folder>   (fills <folder>/ply, /project and /edits)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProjectFile.h"
#include "platform/engine/ZTUserEditsFile.h"
#include "tests/support/ZTForeignPly.h"

namespace {

using namespace Velmora::Zentara;
namespace fs = std::filesystem;

constexpr double kPi = 3.141592653589793;

// Resizes c to n points with the asked-for optional columns and fills them from the point index
// alone, so repeated runs give the same values. With n = 12, x runs 0, 0.5, 1, 1.5 and y takes 0,
// 0.25, 0.5: three rows of four. Fails when the allocation or the final box update fails.
bool fill(Data::ZTScanColumns& c, std::uint32_t n, std::uint32_t columns) {
    if (!c.allocate(n, columns)) return false;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Among 12 points this marks 3 and 8.
        if (i % 5 == 3) c.flags()[i] = Data::ZTScanColumns::kBadPoint;
        c.x()[i] = double(i % 4) * 0.5;
        c.y()[i] = double(i / 4) * 0.25;
        c.z()[i] = std::sin(double(i));
        // Optional columns are written only when allocated. The normal has unit length: 0.36 +
        // 0.64 = 1.
        if (c.has(Data::kColumnNormals)) {
            c.nx()[i] = 0.0f;
            c.ny()[i] = 0.6f;
            c.nz()[i] = 0.8f;
        }
        if (c.has(Data::kColumnColors)) c.colors()[i] = {std::uint8_t(i), 7, std::uint8_t(3 * i), 200};
        if (c.has(Data::kColumnIntensities)) c.intensities()[i] = float(i) * 0.5f;
        if (c.has(Data::kColumnClassifications)) c.classifications()[i] = std::uint8_t(i % 7);
        // Regions cycle through -1, 0 and 1, so a negative number is stored as well.
        if (c.has(Data::kColumnRegions)) c.regions()[i] = std::int32_t(i % 3) - 1;
        if (c.has(Data::kColumnSegments)) c.segments()[i] = std::uint16_t(i % 5);
    }
    // Comes after the loop because the boxes depend on the finished coordinates.
    return c.updateBlockBoxes();
}

// Binary mode keeps line-end translation away from the data, and the explicit size lets zero bytes
// through.
void save(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Stops at the first failure. The columns and the info are reused from file to file, so what is
// set for one scan carries over: the Mobile type and generation 3 also reach the structured scan.
bool writeScans(const fs::path& folder) {
    Data::ZTScanColumns c;
    Data::ZTScanInfo info;
    // The literal is split after \xBC because the c of "che" is a hex digit and would otherwise be
    // read as part of the escape.
    info.name = Data::ZTEngineText::fromUtf8("Hall 2 \xE2\x80\x93 K\xC3\xBC" "che");
    info.hasName = true;
    info.id = Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    info.hasId = true;
    info.groupId = -7;
    info.provider = Data::ZTEngineText::fromUtf8("survey team");
    if (!fill(c, 12, 0) || Data::ZTPlyFile::write(folder / "positions.ply", info, c) != Foundation::ZTCode::ztOK) {
        return false;
    }
    info.type = Data::ZTScanType::Mobile;
    info.generation = 3;
    if (!fill(c, 12, Data::kAllColumns) ||
        Data::ZTPlyFile::write(folder / "every-column.ply", info, c) != Foundation::ZTCode::ztOK) {
        return false;
    }
    Data::ZTScanInfo grid = info;
    grid.structured = true;
    // Width times height must match the points filled below: 4 * 3 = 12.
    grid.gridWidth = 4;
    grid.gridHeight = 3;
    // The third number is the span divided by the cells: a full turn over 4 columns here, and 0.03
    // over 3 rows for the elevation.
    grid.azimuth = {-kPi, kPi, 2 * kPi / 4};
    grid.elevation = {-0.5, -0.47, 0.01};
    if (!fill(c, 12, Data::kColumnIntensities | Data::kColumnSegments) ||
        Data::ZTPlyFile::write(folder / "structured.ply", grid, c) != Foundation::ZTCode::ztOK) {
        return false;
    }
    // Other tools' files, and one after this engine rewrote it.
    save(folder / "other-tool.ply", zttest::foreignPly().bytes);
    save(folder / "other-tool-lists.ply", zttest::foreignPly(true).bytes);
    // Each row lists its values in the order of the names. Colours are fractions from 0 to 1, and
    // the regions -2 and 40000 do not fit one 16-bit type.
    save(folder / "other-tool-floats.ply",
         zttest::floatPly({"x", "y", "z", "red", "green", "blue", "alpha", "scalar_intensity",
                           "scalar_Classification", "scalar_region", "scalar_segment_id",
                           "scalar_bad_pixel"},
                          {{1, 2, 3, 0.0f, 0.5f, 1.0f, 1.0f, 0.25f, 2, -2, 7, 0},
                           {4, 5, 6, 1.0f, 0.2f, 0.0f, 0.5f, 9.5f, 0, 40000, 0, 1}}));
    // Starts as a plain copy, since the rewrite below works on the file at this path.
    save(folder / "other-tool-rewritten.ply", zttest::foreignPly().bytes);
    Data::ZTScanInfo read;
    // One byte per point of the foreign file; only point 1 is marked to go.
    std::vector<std::uint8_t> drop(zttest::ForeignPly::kPoints, 0);
    drop[1] = Data::ZTPlyFile::kDropped;
    // The read must come first: it fills the info and columns that the rewrite takes.
    return Data::ZTPlyFile::read(folder / "other-tool-rewritten.ply", read, c) == Foundation::ZTCode::ztOK &&
           Data::ZTPlyFile::rewrite(folder / "other-tool-rewritten.ply", read, c, drop.data()) ==
               Foundation::ZTCode::ztOK;
}

// One record grows from file to file, so the empty project has to be formatted before the
// transforms and scans are added.
bool writeProjects(const fs::path& folder) {
    Data::ZTProjectRecord r;
    r.name = Data::ZTEngineText::fromUtf8("North wing \xC3\xA9tage 2 (100%)");
    r.id = Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    r.unit = Foundation::ZTUnitType::Millimeter;
    save(folder / "empty.ztp", Data::ZTProjectFile::format(r));
    r.coordinateSystem = Foundation::ZTString("LOCAL grid 7");
    r.hasUcsTransform = true;
    // The offset 1/3 has no finite decimal form, so the text depends on how the writer rounds.
    r.ucsTransform = Foundation::ZTTransform(
        Foundation::ZTRotationMatrix({0.0, 0.0, 0.5}, {1, 1, 1}), {1.0 / 3, 0, 0});
    r.hasSurveyTransform = true;
    r.surveyTransform = Foundation::ZTTransform({}, {100.0, -20.0, 3.0});
    r.scans.push_back({Foundation::ZTUUID("11111111-2222-3333-4444-555555555555"), "a.ply", {}});
    r.scans.push_back({Foundation::ZTUUID("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"),
                       "raw/b \xC3\xA9 %.ply",
                       Foundation::ZTTransform(
                           Foundation::ZTRotationMatrix({0.1, -0.2, 0.9}, {1.0, 1.0, 1.0}),
                           {100.0, -20.0, 3.0})});
    save(folder / "two-scans.ztp", Data::ZTProjectFile::format(r));
    return true;
}

// Both entries name the same scan and differ in generation and point count, 100 against 98.
bool writeEdits(const fs::path& folder) {
    std::vector<Data::ZTStoredEdits> scans(2);
    scans[0].scan = Foundation::ZTUUID("11111111-2222-3333-4444-555555555555");
    scans[0].pointCount = 100;
    scans[1].scan = scans[0].scan;
    scans[1].generation = 1;
    scans[1].pointCount = 98;
    for (std::uint32_t point : {3u, 40u, 97u}) {
        Data::ZTStoredEdit e;
        e.point = point;
        e.edit.mask = Data::ZTPointEdit::kAllFields;
        e.edit.color = {1, 2, 3, 4};
        e.edit.normalizedIntensity = 9;
        e.edit.classification = 5;
        e.edit.deleted = point == 40;
        e.edit.normal[2] = 1.0;
        for (auto& s : scans) {
            // Keeps point indices below the scan's count. 97 is the last index of the 98-point
            // generation, so both scans receive all three edits.
            if (point < s.pointCount) s.edits.append(e);
        }
    }
    // These lists only point into scans, which must not be resized from here on.
    std::vector<const Data::ZTStoredEdits*> one = {&scans[0]};
    std::vector<const Data::ZTStoredEdits*> both = {&scans[0], &scans[1]};
    return Data::ZTUserEditsFile::write(folder / "one-scan.zte", one) == Foundation::ZTCode::ztOK &&
           Data::ZTUserEditsFile::write(folder / "two-generations.zte", both) ==
               Foundation::ZTCode::ztOK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path corpus = argv[1];
    // The folders must exist before the writers run, because opening an output stream does not
    // create them.
    for (const char* target : {"ply", "project", "edits"}) fs::create_directories(corpus / target);
    // The first failing writer ends the run with exit code 1; a wrong argument count gives 2.
    if (!writeScans(corpus / "ply") || !writeProjects(corpus / "project") ||
        !writeEdits(corpus / "edits")) {
        std::fprintf(stderr, "a writer failed\n");
        return 1;
    }
    return 0;
}
