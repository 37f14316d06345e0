// The engine stand-in over a million points laid out like a scan, line after
// line: loading the scan file, the engine's own batch loop, and reads
// through a box filter keeping 12.5 % and a half-space keeping half. The
// floors are plain loops over the same in-memory columns (for loading: the
// file's bytes decoded into the same columns), and times are reported per
// input point.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/BenchRatios.h"

#include "platform/engine/ZTBoxSpatialFilter.h"
#include "platform/engine/ZTPlaneSpatialFilter.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProject.h"
#include "platform/engine/ZTProjectFile.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTSpatialFilter;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using V3 = Foundation::ZTVector3T<double>;

// Writes a synthetic scan and a project to a temporary folder once, opens the project, and times
// engine reads of it against plain loops over the same data. All benchmarks share that one Site
// through site(), which is built on first use and ahead of the timed loops. Filtered runs register
// a temporary filter on the shared project and must take it off again, or later benchmarks would
// read through it. Each run ends by turning its pass count into a time per input point.
constexpr std::uint32_t kLine = 1000;
constexpr std::uint32_t kPoints = kLine * kLine;

// The engine's own filters: the box [0, 5] x [0, 2.5] x [-2, 2] keeping an
// eighth of the points, the half-space x <= 5 keeping half.
struct Box {
    // The engine's filter and the predicate below describe the same box and have to be changed
    // together. On the grid written by Site, x <= 5 admits 501 of 1000 columns and y <= 2.5 admits
    // 251 of 1000 lines, so 125751 points are kept. z is a sine and always passes.
    static ZTSharedPtr<ZTSpatialFilter> make() {
        return ZTSharedPtr<ZTSpatialFilter>(
            new Data::ZTBoxSpatialFilter(V3(0.0, 0.0, -2.0), V3(5.0, 2.5, 2.0)));
    }
    bool operator()(double x, double y, double z) const {
        return x >= 0.0 && x <= 5.0 && y >= 0.0 && y <= 2.5 && z >= -2.0 && z <= 2.0;
    }
};

struct HalfSpace {
    // The plane passes through x = 5 with its normal towards smaller x, which is the same side as
    // -x + 5 >= 0 in the predicate: x = 3 gives 2 and is kept, x = 6 gives -1 and is dropped.
    static ZTSharedPtr<ZTSpatialFilter> make() {
        return ZTSharedPtr<ZTSpatialFilter>(new Data::ZTPlaneSpatialFilter(
            KvGePlane(KvGePoint3d(5.0, 0.0, 0.0), KvGeVector3d(-1.0, 0.0, 0.0))));
    }
    // The plane's equation held as any plane's would be, not known when the
    // loop is compiled.
    HalfSpace() {
        // Reads of a volatile cannot be folded away, so the zero factors of y and z stay in the
        // floor's arithmetic.
        static volatile double held[4] = {-1.0, 0.0, 0.0, 5.0};
        a = held[0], b = held[1], c = held[2], d = held[3];
    }
    bool operator()(double x, double y, double z) const { return a * x + b * y + c * z + d >= 0.0; }

    double a, b, c, d;
};

// A scan file and a project over it in a folder of their own, made once.
class Site {
public:
    // The order matters: columns are allocated before they are filled, the scan and the project
    // file are written before the project is loaded, and the project names the scan by its file
    // name in the same folder.
    Site() {
        std::random_device entropy;
        // The random number in the name keeps runs going on at the same time out of each other's
        // folder.
        mFolder = std::filesystem::temp_directory_path() /
                  ("vlmzt-engine-bench-" + std::to_string(entropy()));
        std::filesystem::create_directories(mFolder);
        Data::ZTScanColumns c;
        c.allocate(kPoints, Data::kColumnColors | Data::kColumnIntensities);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            // The remainder gives the place along the line and the integer quotient the line
            // number: point 2503 lies at x = 5.03, y = 0.02.
            c.x()[i] = double(i % kLine) * 0.01;
            c.y()[i] = double(i / kLine) * 0.01;
            c.z()[i] = std::sin(double(i) * 1e-3);
            // The conversion to eight bits wraps, so red repeats every 256 points.
            c.colors()[i] = {std::uint8_t(i), 0, 0, 255};
            c.intensities()[i] = float(i % 4096);
        }
        // The boxes are brought up to date only after the last coordinate is in place.
        c.updateBlockBoxes();
        Data::ZTScanInfo info;
        Data::ZTPlyFile::write(scanPath(), info, c);
        Data::ZTProjectRecord project;
        project.name = Foundation::ZTString("bench");
        project.scans.push_back({Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"),
                                 "scan.ply", Foundation::ZTTransform()});
        Data::ZTProjectFile::write(mFolder / "site.ztp", project);
        ZTCode code = ZTCode::ztFailed;
        mProject = Data::ZTProject::loadFromFile(
            Foundation::ZTString((mFolder / "site.ztp").u16string().c_str()),
            Data::ZTFileAccess::ReadOnly, Data::ZTProjectUserEdits::None, code);
    }
    // The project is let go before its files are deleted. The error_code overload reports a failed
    // removal without throwing, since an exception leaving a destructor would end the program.
    ~Site() {
        mProject.release();
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    std::filesystem::path scanPath() const { return mFolder / "scan.ply"; }
    Data::ZTProject& project() { return *mProject; }
    // Index 0 is the only scan the project was given. The floors loop over this reference, so they
    // read the memory of the loaded project and not a copy.
    const Data::ZTScanColumns& columns() { return mProject->getScanAt(0)->data()->columns(); }

private:
    std::filesystem::path mFolder;
    ZTSharedPtr<Data::ZTProject> mProject;
};

// A local static delays the million points and the file writing until a benchmark first asks for
// them, and removes the folder at program exit. Each benchmark calls this before its loop, so the
// set-up is never timed.
Site& site() {
    static Site s;
    return s;
}

// Must be called after the timed loop, when the pass count is known. The inverted rate is time
// divided by points, in seconds: a pass of 5 ms over 10^6 points gives 5e-9, which is 5 ns.
void perInputPoint(benchmark::State& state) {
    state.counters["ns/point"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Data::ZTPointIteratorSettings readAll() {
    Data::ZTPointIteratorSettings settings;
    settings.setIsReadOnly(true);
    // Hidden points are asked for as well, because the floors do not test visibility.
    settings.setIsVisiblePointsOnly(false);
    settings.setDensity(-1.0);
    return settings;
}

// ---------------------------------------------------------------------------
// Loading.

void BM_LoadScan(benchmark::State& state) {
    const auto path = site().scanPath();
    double bytes = 0.0;
    for (auto _ : state) {
        // Both objects are created inside the loop, so allocating and freeing the columns counts
        // in each pass, as it does in the floor.
        Data::ZTScanInfo info;
        Data::ZTScanColumns columns;
        if (Data::ZTPlyFile::read(path, info, columns) != ZTCode::ztOK) state.SkipWithError("read");
        bytes = columns.bytesPerPoint();
        benchmark::DoNotOptimize(columns.x());
    }
    perInputPoint(state);
    state.counters["bytes/point"] = bytes;
}
VLMZT_PAIRED("LoadScan", vlmztbench::kEngine, BM_LoadScan)->Unit(benchmark::kMillisecond);

// The floor: the file's bytes decoded the plainest way into the same columns,
// block boxes included. The layout is the one Site writes.
void BM_LoadFloor(benchmark::State& state) {
    const auto path = site().scanPath();
    // The buffer is sized once and reused, so the passes time opening, reading and decoding but
    // not this allocation.
    std::vector<char> bytes(std::filesystem::file_size(path));
    const char* kHeaderEnd = "end_header\n";
    // The decoding below relies on fixed offsets, so the header must list exactly these properties
    // in this order.
    const char* kLayout =
        "property double x\nproperty double y\nproperty double z\nproperty uchar red\n"
        "property uchar green\nproperty uchar blue\nproperty uchar alpha\n"
        "property float intensity\nend_header\n";
    // Three doubles, four colour bytes and one float make 32 bytes with no padding between
    // records.
    constexpr std::size_t kRecord = 3 * 8 + 4 + 4;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        const std::string_view text(bytes.data(), got);
        const std::size_t end = text.find(kHeaderEnd);
        const std::size_t vertex = text.find("element vertex ");
        if (end == std::string_view::npos || vertex == std::string_view::npos ||
            text.find(kLayout) == std::string_view::npos) {
            state.SkipWithError("not the layout Site writes");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed to
            // keep the code below from decoding with bad offsets.
            break;
        }
        // 15 is the length of "element vertex ", so parsing starts at the first digit and stops at
        // the character after the number.
        const auto n = std::uint32_t(std::strtoul(bytes.data() + vertex + 15, nullptr, 10));
        const char* record = bytes.data() + end + std::strlen(kHeaderEnd);
        // The product is formed in size_t, so a large count cannot wrap at 32 bits before it is
        // compared with the bytes actually read.
        if (std::size_t(record - bytes.data()) + std::size_t(n) * kRecord > got) {
            state.SkipWithError("short file");
            break;
        }
        Data::ZTScanColumns columns;
        columns.allocate(n, Data::kColumnColors | Data::kColumnIntensities);
        for (std::uint32_t i = 0; i < n; ++i, record += kRecord) {
            // memcpy is used because a record can start at any address, where reading through a
            // double pointer would need alignment. The bytes are taken as they stand, so the file
            // must be in the machine's own byte order.
            std::memcpy(&columns.x()[i], record, 8);
            std::memcpy(&columns.y()[i], record + 8, 8);
            std::memcpy(&columns.z()[i], record + 16, 8);
            std::memcpy(&columns.colors()[i], record + 24, 4);
            std::memcpy(&columns.intensities()[i], record + 28, 4);
        }
        columns.updateBlockBoxes();
        benchmark::DoNotOptimize(columns.x());
    }
    perInputPoint(state);
}
VLMZT_PAIRED("LoadScan", vlmztbench::kFloor, BM_LoadFloor)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Reading every point.

// Each loop reads the position of every point: the sums of its coordinates.
struct Sums {
    double x = 0.0, y = 0.0, z = 0.0;

    // Adding up all three coordinates makes every column count as read. Once the sums are passed
    // to DoNotOptimize, the loads cannot be dropped.
    void add(const V3& p) {
        x += p.x;
        y += p.y;
        z += p.z;
    }
};

// The engine's batch loop, reading the positions column by column.
void BM_EngineBatchLoop(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    for (auto _ : state) {
        // An iterator is used up by one run through the points, so every pass makes its own and
        // its creation is part of the time.
        auto it = project.createPointBatchIterator(readAll());
        Sums sums;
        while (it->moveToNextBatch(4096)) {
            const Data::ZTPointBatchValues& v = *it->readBatchValues(0);
            // The inner loop goes by v.size and not by 4096: a million is not a multiple of 4096,
            // so not every batch can be full.
            for (std::uint32_t k = 0; k < v.size; ++k) sums.add({v.x[k], v.y[k], v.z[k]});
        }
        benchmark::DoNotOptimize(sums);
    }
    perInputPoint(state);
}

// The same batches through one accessor per point.
void BM_EngineBatchAccessors(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    for (auto _ : state) {
        auto it = project.createPointBatchIterator(readAll());
        Sums sums;
        while (it->moveToNextBatch(4096)) {
            for (Data::IZTPointAccessor* a : it->getBatch()) sums.add(a->getPosition());
        }
        benchmark::DoNotOptimize(sums);
    }
    perInputPoint(state);
}

// Advances and fetches an accessor once for every point, so its distance from the batch loop shows
// what moving point by point costs.
void BM_EnginePointLoop(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    for (auto _ : state) {
        auto it = project.createPointIterator(readAll());
        Sums sums;
        while (it->moveToNextPoint()) sums.add(it->getPointAccessor().getPosition());
        benchmark::DoNotOptimize(sums);
    }
    perInputPoint(state);
}

void BM_PlainLoop(benchmark::State& state) {
    const Data::ZTScanColumns& c = site().columns();
    for (auto _ : state) {
        Sums sums;
        for (std::uint32_t i = 0; i < c.size(); ++i) {
            // Points flagged bad are left out of the sums, so the floor pays for one flag test per
            // point as well.
            if (!(c.flags()[i] & Data::ZTScanColumns::kBadPoint)) {
                sums.add({c.x()[i], c.y()[i], c.z()[i]});
            }
        }
        benchmark::DoNotOptimize(sums);
    }
    perInputPoint(state);
}

// The batch loop holds the engine role, so the "accessors" and "points" rows are reported over it
// as well as over the floor.
VLMZT_PAIRED("BatchLoop", vlmztbench::kEngine, BM_EngineBatchLoop)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BatchLoop", "accessors", BM_EngineBatchAccessors)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BatchLoop", "points", BM_EnginePointLoop)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BatchLoop", vlmztbench::kFloor, BM_PlainLoop)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Reading through filters.

// The engine's batch loop through the filter, and its point loop.
template <class Filter>
void filteredBatches(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    // The filter is registered on the project before any iterator is made, and the id is kept to
    // remove it after the loop.
    const auto id = project.addTemporarySpatialFilter(Filter::make());
    std::uint64_t kept = 0;
    for (auto _ : state) {
        auto it = project.createPointBatchIterator(readAll());
        double sum = 0.0;
        // The count restarts in each pass, so after the loop it holds one pass's points and not
        // the total of all passes.
        kept = 0;
        while (it->moveToNextBatch(4096)) {
            const Data::ZTPointBatchValues& v = *it->readBatchValues(0);
            // Only x is summed, here and in the floor alike, so both do the same work on a kept
            // point.
            for (std::uint32_t k = 0; k < v.size; ++k) sum += v.x[k];
            kept += v.size;
        }
        benchmark::DoNotOptimize(sum);
    }
    project.removeTemporarySpatialFilter(id);
    perInputPoint(state);
    // The kept share should match between the roles of a group: about 0.126 for the box and 0.501
    // for the half-space. A difference would mean that they do not select the same points.
    state.counters["kept"] = double(kept) / kPoints;
}

// The same filter read through the point iterator. Kept points are counted one at a time, as there
// is no batch size to add.
template <class Filter>
void filteredRead(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    const auto id = project.addTemporarySpatialFilter(Filter::make());
    std::uint64_t kept = 0;
    for (auto _ : state) {
        auto it = project.createPointIterator(readAll());
        double sum = 0.0;
        kept = 0;
        while (it->moveToNextPoint()) {
            sum += it->getPointAccessor().getPosition().x;
            ++kept;
        }
        benchmark::DoNotOptimize(sum);
    }
    project.removeTemporarySpatialFilter(id);
    perInputPoint(state);
    state.counters["kept"] = double(kept) / kPoints;
}

// The floors: each filter's predicate written inline over the columns.
template <class Filter>
void plainFilteredLoop(benchmark::State& state) {
    const Data::ZTScanColumns& c = site().columns();
    // Built once outside the loop, so the half-space's volatile coefficients are read a single
    // time and then used as ordinary members.
    const Filter inside;
    std::uint64_t kept = 0;
    for (auto _ : state) {
        double sum = 0.0;
        kept = 0;
        for (std::uint32_t i = 0; i < c.size(); ++i) {
            if (c.flags()[i] & Data::ZTScanColumns::kBadPoint) continue;
            const double x = c.x()[i], y = c.y()[i], z = c.z()[i];
            if (inside(x, y, z)) {
                sum += x;
                ++kept;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // The time is divided by all points examined, not by those kept, because rejecting a point is
    // part of the work measured.
    perInputPoint(state);
    state.counters["kept"] = double(kept) / kPoints;
}

void BM_BoxFilteredBatches(benchmark::State& state) { filteredBatches<Box>(state); }
void BM_BoxFilteredRead(benchmark::State& state) { filteredRead<Box>(state); }
void BM_BoxPlainLoop(benchmark::State& state) { plainFilteredLoop<Box>(state); }
void BM_HalfSpaceFilteredBatches(benchmark::State& state) { filteredBatches<HalfSpace>(state); }
void BM_HalfSpaceFilteredRead(benchmark::State& state) { filteredRead<HalfSpace>(state); }
void BM_HalfSpacePlainLoop(benchmark::State& state) { plainFilteredLoop<HalfSpace>(state); }
// The batch form takes the engine role again, with the point loop beside it and the inline
// predicate as the floor.
VLMZT_PAIRED("BoxRead", vlmztbench::kEngine, BM_BoxFilteredBatches)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BoxRead", "points", BM_BoxFilteredRead)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("BoxRead", vlmztbench::kFloor, BM_BoxPlainLoop)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("HalfSpaceRead", vlmztbench::kEngine, BM_HalfSpaceFilteredBatches)
    ->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("HalfSpaceRead", "points", BM_HalfSpaceFilteredRead)->Unit(benchmark::kMillisecond);
VLMZT_PAIRED("HalfSpaceRead", vlmztbench::kFloor, BM_HalfSpacePlainLoop)
    ->Unit(benchmark::kMillisecond);

}  // namespace
