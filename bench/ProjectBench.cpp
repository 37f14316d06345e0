// The project wrapper over the engine stand-in.
//
// Reading ten million points through GetPointsByBatchIteration, beside the
// engine's own batch loop over the same points and a floor that fills the
// same values from the scan's columns the plainest way. The engine loop and
// the floor write the values into plain records of the wrapper point's
// size, reserved as the wrapper reserves its list, so every role pays for
// the memory of what it returns. "bytes/point" is the heap the returned
// values hold per point, as the allocator counts it.
//
// Editing one point through ModifyPoint in projects of 10 to 10 000 scans,
// beside a floor that lays the same edit over the scan's user edits
// directly; the time is that of one edit.
//
// Loading projects of 300 to 30 000 scans, each with edits kept in the
// project's edits file, beside a floor that opens the same scan files and
// lays the same edits, already in memory and in order, over each. Load is
// linear in scans plus edits, so "us/scan" stays flat with the size unless
// something grows faster.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "api/data/ZTProject.h"
#include "bench/BenchRatios.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProject.h"
#include "platform/engine/ZTProjectFile.h"
#include "platform/engine/ZTScanData.h"
#include "platform/engine/ZTUserEditsFile.h"

namespace {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;

constexpr std::uint32_t kPoints = 10000000;
constexpr std::uint32_t kBatch = 4096;

std::filesystem::path scratchFolder(const char* stem) {
    std::random_device entropy;
    auto folder = std::filesystem::temp_directory_path() /
                  (std::string(stem) + "-" + std::to_string(entropy()));
    std::filesystem::create_directories(folder);
    return folder;
}

F::ZTUUID idOfScan(std::uint32_t k) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-2222-3333-4444-555555555555", k);
    return F::ZTUUID(text);
}

// `points` points with every column.
bool fillColumns(std::uint32_t points, D::ZTScanColumns& c) {
    if (!c.allocate(points, D::kAllColumns)) return false;
    for (std::uint32_t i = 0; i < points; ++i) {
        c.x()[i] = double(i % 1000) * 0.01;
        c.y()[i] = double(i / 1000) * 0.01;
        c.z()[i] = std::sin(double(i) * 0.001);
        c.nz()[i] = 1.0f;
        c.colors()[i] = {std::uint8_t(i), std::uint8_t(i >> 8), 7, 255};
        c.intensities()[i] = float(i % 4096);
        c.classifications()[i] = std::uint8_t(i % 9);
    }
    return c.updateBlockBoxes();
}

// A project of `scans` scans of `points` points each with every column,
// written into a folder of its own that goes when the run ends.
class BenchProject {
public:
    BenchProject(std::uint32_t scans, std::uint32_t points, D::ZTFileAccess access)
        : mFolder(scratchFolder("vlmzt-bench")) {
        D::ZTScanColumns c;
        if (!fillColumns(points, c)) return;
        D::ZTProjectRecord record;
        record.name = F::ZTString("bench");
        for (std::uint32_t k = 0; k < scans; ++k) {
            const std::string name = "scan" + std::to_string(k) + ".ply";
            D::ZTScanInfo info;
            if (D::ZTPlyFile::write(mFolder / name, info, c) != F::ZTCode::ztOK) return;
            record.scans.push_back({idOfScan(k), name, F::ZTTransform()});
        }
        if (D::ZTProjectFile::write(mFolder / "bench.ztp", record) != F::ZTCode::ztOK) return;
        F::ZTCode code = F::ZTCode::ztFailed;
        const F::ZTString path((mFolder / "bench.ztp").u16string().c_str());
        mProject = D::ZTProject::loadFromFile(path, access, D::ZTProjectUserEdits::None, code);
    }
    ~BenchProject() {
        mProject.release();
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    D::ZTProject* get() const { return mProject.get(); }

private:
    std::filesystem::path mFolder;
    F::ZTSharedPtr<D::ZTProject> mProject;
};

const BenchProject& project() {
    static const BenchProject p(1, kPoints, D::ZTFileAccess::ReadOnly);
    return p;
}

// What the wrapper's point carries, as plain fields of the same size.
struct Plain {
    double x, y, z, nx, ny, nz;
    std::uint8_t r, g, b, a;
    bool deleted, readOnly, hasClassification, hasIntensity;
    std::uint8_t classification, normalizedIntensity;
    float intensity;
    std::int32_t region;
    std::uint64_t index;
};
static_assert(sizeof(Plain) == sizeof(M::ZTPoint));

bool same(const M::ZTPoint& p, const Plain& q) {
    const auto& v = p.get_Position();
    const auto& n = p.get_Normal();
    const auto& c = p.get_Color();
    return v.x == q.x && v.y == q.y && v.z == q.z && n.x == q.nx && n.y == q.ny && n.z == q.nz &&
           c.r == q.r && c.g == q.g && c.b == q.b && c.a == q.a && p.get_Deleted() == q.deleted &&
           p.get_ReadOnly() == q.readOnly && p.get_HasClassification() == q.hasClassification &&
           p.get_HasItensity() == q.hasIntensity && p.get_Classification() == q.classification &&
           p.get_NormalizedIntensity() == q.normalizedIntensity &&
           p.get_Intensity() == q.intensity && p.get_Region() == q.region &&
           p.get_Index() == q.index;
}

// The floor: the scan's columns into records, the plainest way. The scan has
// every column, no edits, no transform; a read-only project reads every point.
void plainRead(const D::ZTScanData& data, std::vector<Plain>& out) {
    const D::ZTScanColumns& c = data.columns();
    const double low = data.getIntensityMin();
    const double range = double(data.getIntensityMax()) - low;
    out.reserve(data.getGoodPointCount());
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        if (c.flags()[i] & D::ZTScanColumns::kBadPoint) continue;
        Plain p;
        p.x = c.x()[i], p.y = c.y()[i], p.z = c.z()[i];
        p.nx = c.nx()[i], p.ny = c.ny()[i], p.nz = c.nz()[i];
        const auto color = c.colors()[i];
        p.r = color[0], p.g = color[1], p.b = color[2], p.a = color[3];
        p.deleted = false;
        p.readOnly = true;
        p.hasClassification = p.hasIntensity = true;
        p.classification = c.classifications()[i];
        p.intensity = c.intensities()[i];
        const double t = (double(p.intensity) - low) / range;
        p.normalizedIntensity =
            t <= 0.0 ? 0 : t >= 1.0 ? 255 : static_cast<std::uint8_t>(t * 255.0 + 0.5);
        p.region = c.regions()[i];
        p.index = i;
        out.push_back(p);
    }
}

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

bool haveProject(benchmark::State& state) {
    if (project().get()) return true;
    state.SkipWithError("the project could not be written");
    return false;
}

void perPoint(benchmark::State& state, double bytes) {
    state.counters["ns/point"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes/point"] = bytes;
}

void BM_ReadPoints_Managed(benchmark::State& state) {
    if (!haveProject(state)) return;
    M::ZTProject wrapper(project().get());
    const auto settings = Runtime::makeRef<M::ZTPointIteratorSettings>();
    {
        // Timed only once it gives what the floor gives.
        const auto points = wrapper.GetPointsByBatchIteration(settings, kBatch);
        std::vector<Plain> expected;
        plainRead(*project().get()->getScanAt(0)->data(), expected);
        bool agree = points->get_Count() == int(expected.size());
        for (int k = 0; agree && k < points->get_Count(); ++k) {
            agree = same((*points)[k], expected[std::size_t(k)]);
        }
        if (!agree) state.SkipWithError("the wrapper and the floor disagree");
    }
    double bytes = 0.0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        const auto points = wrapper.GetPointsByBatchIteration(settings, kBatch);
        if (points->get_Count() != int(kPoints)) state.SkipWithError("points lost");
        bytes = double(heapInUse() - before) / points->get_Count();
        benchmark::DoNotOptimize(points.get());
    }
    perPoint(state, bytes);
}

// The engine's batch loop: the same settings, the batches' values column by
// column into records.
void BM_ReadPoints_Engine(benchmark::State& state) {
    if (!haveProject(state)) return;
    D::ZTPointIteratorSettings settings;
    settings.setIsReadOnly(true);
    settings.setIsVisiblePointsOnly(false);
    settings.setDensity(-1.0);
    double bytes = 0.0;
    for (auto _ : state) {
        const auto iterator = project().get()->createPointBatchIterator(settings);
        std::vector<Plain> points;
        points.reserve(iterator->countRemainingPoints());
        while (iterator->moveToNextBatch(kBatch)) {
            const D::ZTPointBatchValues& v =
                *iterator->readBatchValues(D::ZTPointBatchValues::kAllFields);
            for (std::uint32_t k = 0; k < v.size; ++k) {
                Plain p;
                p.x = v.x[k], p.y = v.y[k], p.z = v.z[k];
                p.nx = v.nx[k], p.ny = v.ny[k], p.nz = v.nz[k];
                p.r = v.color[k][0], p.g = v.color[k][1], p.b = v.color[k][2];
                p.a = v.color[k][3];
                const std::uint8_t flags = v.flags[k];
                p.deleted = flags & D::ZTPointBatchValues::kDeleted;
                p.readOnly = flags & D::ZTPointBatchValues::kReadOnly;
                p.hasClassification = flags & D::ZTPointBatchValues::kHasClassification;
                p.hasIntensity = flags & D::ZTPointBatchValues::kHasIntensity;
                p.classification = v.classification[k];
                p.normalizedIntensity = v.normalizedIntensity[k];
                p.intensity = v.intensity[k];
                p.region = v.region[k];
                p.index = v.index[k];
                points.push_back(p);
            }
        }
        if (points.size() != kPoints) state.SkipWithError("points lost");
        bytes = double(points.capacity()) * sizeof(Plain) / double(points.size());
        benchmark::DoNotOptimize(points.data());
    }
    perPoint(state, bytes);
}

void BM_ReadPoints_Floor(benchmark::State& state) {
    if (!haveProject(state)) return;
    const D::ZTScanData& data = *project().get()->getScanAt(0)->data();
    double bytes = 0.0;
    for (auto _ : state) {
        std::vector<Plain> points;
        plainRead(data, points);
        if (points.size() != kPoints) state.SkipWithError("points lost");
        bytes = double(points.capacity()) * sizeof(Plain) / double(points.size());
        benchmark::DoNotOptimize(points.data());
    }
    perPoint(state, bytes);
}

VLMZT_PAIRED("ReadPoints", "managed", BM_ReadPoints_Managed)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("ReadPoints", vlmztbench::kEngine, BM_ReadPoints_Engine)
    ->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("ReadPoints", vlmztbench::kFloor, BM_ReadPoints_Floor)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// One edit in projects of many scans.

constexpr std::uint32_t kPointsPerScan = 16;

const BenchProject& projectOf(std::uint32_t scans) {
    static std::map<std::uint32_t, std::unique_ptr<BenchProject>> projects;
    auto& held = projects[scans];
    if (!held) {
        held = std::make_unique<BenchProject>(scans, kPointsPerScan, D::ZTFileAccess::ReadWrite);
    }
    return *held;
}

// Edit k touches point 3 of scan k modulo the number of scans.
std::uint64_t editedIndex(std::uint64_t k, std::uint32_t scans) {
    return (std::uint64_t(k % scans) << D::ZTPointSelector::kSlotShift) | 3;
}

// The project of the benchmark's number of scans; null, and the benchmark
// skipped, when it could not be written.
D::ZTProject* editedProject(benchmark::State& state) {
    D::ZTProject* engine = projectOf(static_cast<std::uint32_t>(state.range(0))).get();
    if (!engine) state.SkipWithError("the project could not be written");
    return engine;
}

void BM_ModifyPoint_Managed(benchmark::State& state) {
    const auto scans = static_cast<std::uint32_t>(state.range(0));
    D::ZTProject* engine = editedProject(state);
    if (!engine) return;
    M::ZTProject wrapper(engine);
    const auto settings = Runtime::makeRef<M::ZTPointIteratorSettings>(false, false, -1.0);
    M::ZTPoint point;
    point.set_Normal({0.0, 0.0, 1.0});
    point.set_Classification(4);
    std::uint64_t k = 0;
    for (auto _ : state) {
        point.set_Index(editedIndex(k, scans));
        point.set_Color({std::uint8_t(k), 1, 2, 255});
        if (!wrapper.ModifyPoint(point, settings)) state.SkipWithError("the edit failed");
        ++k;
    }
}

void BM_ModifyPoint_Floor(benchmark::State& state) {
    const auto scans = static_cast<std::uint32_t>(state.range(0));
    D::ZTProject* engine = editedProject(state);
    if (!engine) return;
    D::ZTPointEdit change;
    change.mask = D::ZTPointEdit::kAllFields;
    change.normal[2] = 1.0;
    change.classification = 4;
    std::uint64_t k = 0;
    for (auto _ : state) {
        const std::uint64_t index = editedIndex(k, scans);
        const auto slot = std::int32_t(index >> D::ZTPointSelector::kSlotShift);
        D::ZTScanData& data = *engine->getScanAt(slot)->data();
        change.color = {std::uint8_t(k), 1, 2, 255};
        const auto local = std::uint32_t(index & D::ZTPointSelector::kLocalMask);
        if (!data.edits().apply(local, change, data.columns().size())) {
            state.SkipWithError("the edit failed");
        }
        data.setEditsTouched(true);
        ++k;
    }
}

VLMZT_PAIRED("ModifyPoint", "managed", BM_ModifyPoint_Managed)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);
VLMZT_PAIRED("ModifyPoint", vlmztbench::kFloor, BM_ModifyPoint_Floor)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Loading projects of many scans with edits.

constexpr std::uint32_t kEditedPointsPerScan = 4;

// The files of a project of `scans` scans, copies of one small scan file,
// with edits of every scan in its edits file; they go when the run ends.
class EditedProjectFiles {
public:
    explicit EditedProjectFiles(std::uint32_t scans) : mFolder(scratchFolder("vlmzt-load")) {
        D::ZTScanColumns c;
        D::ZTScanInfo info;
        if (!fillColumns(kPointsPerScan, c) ||
            D::ZTPlyFile::write(mFolder / "one.ply", info, c) != F::ZTCode::ztOK) {
            return;
        }
        D::ZTProjectRecord record;
        record.name = F::ZTString("bench");
        D::ZTPointEdit edit;
        edit.mask = D::ZTPointEdit::kColor;
        edit.color = {9, 8, 7, 255};
        std::error_code ec;
        for (std::uint32_t k = 0; k < scans; ++k) {
            const std::string name = "scan" + std::to_string(k) + ".ply";
            // Copies, not rewrites: the setup need not flush 30 000 files.
            std::filesystem::copy_file(mFolder / "one.ply", mFolder / name, ec);
            if (ec) return;
            mScans.push_back(mFolder / name);
            record.scans.push_back({idOfScan(k), name, F::ZTTransform()});
            D::ZTStoredEdits& stored = mEdits.emplace_back();
            stored.scan = idOfScan(k);
            stored.pointCount = kPointsPerScan;
            for (std::uint32_t e = 0; e < kEditedPointsPerScan; ++e) {
                if (!stored.edits.append({e * (kPointsPerScan / kEditedPointsPerScan), edit})) {
                    return;
                }
            }
        }
        std::vector<const D::ZTStoredEdits*> edits;
        for (const D::ZTStoredEdits& e : mEdits) edits.push_back(&e);
        std::filesystem::create_directories(mFolder / "bench.support", ec);
        if (ec || D::ZTProjectFile::write(mFolder / "bench.ztp", record) != F::ZTCode::ztOK ||
            D::ZTUserEditsFile::write(mFolder / "bench.support" / "edits.zte", edits) !=
                F::ZTCode::ztOK) {
            return;
        }
        mReady = true;
    }
    ~EditedProjectFiles() {
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    bool ready() const { return mReady; }
    F::ZTString project() const { return F::ZTString((mFolder / "bench.ztp").u16string().c_str()); }
    const std::vector<std::filesystem::path>& scans() const { return mScans; }
    const std::vector<D::ZTStoredEdits>& edits() const { return mEdits; }

private:
    std::filesystem::path mFolder;
    std::vector<std::filesystem::path> mScans;
    std::vector<D::ZTStoredEdits> mEdits;
    bool mReady = false;
};

// The files of the benchmark's number of scans; null, and the benchmark
// skipped, when they could not be written.
const EditedProjectFiles* editedFiles(benchmark::State& state) {
    static std::map<std::uint32_t, std::unique_ptr<EditedProjectFiles>> files;
    const auto scans = static_cast<std::uint32_t>(state.range(0));
    auto& held = files[scans];
    if (!held) held = std::make_unique<EditedProjectFiles>(scans);
    if (held->ready()) return held.get();
    state.SkipWithError("the project could not be written");
    return nullptr;
}

void perScan(benchmark::State& state) {
    state.counters["us/scan"] = benchmark::Counter(
        double(state.iterations()) * double(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

F::ZTSharedPtr<D::ZTProject> loadEdited(const EditedProjectFiles& files) {
    F::ZTCode code = F::ZTCode::ztFailed;
    return D::ZTProject::loadFromFile(files.project(), D::ZTFileAccess::ReadOnly,
                                      D::ZTProjectUserEdits::All, code);
}

// Every scan opened with its edits; empty when one fails.
std::vector<F::ZTSharedPtr<D::ZTScanData>> openEdited(const EditedProjectFiles& files) {
    std::vector<F::ZTSharedPtr<D::ZTScanData>> scans;
    scans.reserve(files.scans().size());
    for (std::size_t k = 0; k < files.scans().size(); ++k) {
        F::ZTCode code = F::ZTCode::ztFailed;
        scans.push_back(D::ZTScanData::open(files.scans()[k], false, true, code));
        if (!scans.back().get() || !files.edits()[k].layOver(scans.back()->edits())) return {};
    }
    return scans;
}

// Each role is checked by one run before it is timed; that run also lets
// the writing of the files settle, which would weigh on the first.
void BM_ProjectLoad_Engine(benchmark::State& state) {
    const EditedProjectFiles* files = editedFiles(state);
    if (!files) return;
    {
        const auto loaded = loadEdited(*files);
        const std::int32_t last = std::int32_t(files->scans().size()) - 1;
        if (!loaded.get() || loaded->getNumberOfScans() != last + 1 ||
            loaded->getScanAt(last)->data()->edits().getCount() != kEditedPointsPerScan) {
            state.SkipWithError("the project did not load with its edits");
            return;
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(loadEdited(*files).get());
    perScan(state);
}

void BM_ProjectLoad_Floor(benchmark::State& state) {
    const EditedProjectFiles* files = editedFiles(state);
    if (!files) return;
    if (openEdited(*files).empty()) {
        state.SkipWithError("a scan did not open with its edits");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(openEdited(*files).data());
    perScan(state);
}

void overScanCounts(benchmark::internal::Benchmark* b) {
    b->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);
}

VLMZT_PAIRED("ProjectLoad", vlmztbench::kEngine, BM_ProjectLoad_Engine)->Apply(overScanCounts);
VLMZT_PAIRED("ProjectLoad", vlmztbench::kFloor, BM_ProjectLoad_Floor)->Apply(overScanCounts);

}  // namespace
