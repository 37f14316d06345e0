// The engine stand-in over a million points laid out like a scan, line after
// line: loading the scan file, the engine's own batch loop, and reads
// through a box filter keeping 12.5 % and a half-space keeping half, each
// beside a plain loop over the same in-memory columns. Times are reported
// per input point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProject.h"
#include "platform/engine/ZTProjectFile.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTSpatialFilter;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using V3 = Foundation::ZTVector3T<double>;

constexpr std::uint32_t kLine = 1000;
constexpr std::uint32_t kPoints = kLine * kLine;

// Points kept by both the filters and the plain loops: x < 5 and y < 2.5 for
// the box, x <= 5 for the half-space.
class BoxFilter final : public ZTSpatialFilter {
public:
    FilterResult checkPoint(const V3& p) const override {
        return p.x >= 0.0 && p.x < 5.0 && p.y >= 0.0 && p.y < 2.5 && p.z >= -2.0 && p.z <= 2.0
                   ? FilterResult::Inside
                   : FilterResult::Outside;
    }
    FilterResult checkBox(const Foundation::ZTBox& b) const override {
        if (b.max.x < 0.0 || b.min.x >= 5.0 || b.max.y < 0.0 || b.min.y >= 2.5 || b.max.z < -2.0 ||
            b.min.z > 2.0) {
            return FilterResult::Outside;
        }
        if (b.min.x >= 0.0 && b.max.x < 5.0 && b.min.y >= 0.0 && b.max.y < 2.5 && b.min.z >= -2.0 &&
            b.max.z <= 2.0) {
            return FilterResult::Inside;
        }
        return FilterResult::Intersection;
    }
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform&) override { return *this; }
    ZTSharedPtr<ZTSpatialFilter> clone() const override {
        return ZTSharedPtr<ZTSpatialFilter>(new BoxFilter());
    }
    Data::FilterType getType() const override { return Data::FilterType::Box; }
};

class HalfSpaceFilter final : public ZTSpatialFilter {
public:
    FilterResult checkPoint(const V3& p) const override {
        return p.x <= 5.0 ? FilterResult::Inside : FilterResult::Outside;
    }
    FilterResult checkBox(const Foundation::ZTBox& b) const override {
        if (b.max.x <= 5.0) return FilterResult::Inside;
        if (b.min.x > 5.0) return FilterResult::Outside;
        return FilterResult::Intersection;
    }
    ZTSpatialFilter& transformBy(const Foundation::ZTTransform&) override { return *this; }
    ZTSharedPtr<ZTSpatialFilter> clone() const override {
        return ZTSharedPtr<ZTSpatialFilter>(new HalfSpaceFilter());
    }
    Data::FilterType getType() const override { return Data::FilterType::Plane; }
};

// A scan file and a project over it in a folder of their own, made once.
class Site {
public:
    Site() {
        std::random_device entropy;
        mFolder = std::filesystem::temp_directory_path() /
                  ("vlmzt-engine-bench-" + std::to_string(entropy()));
        std::filesystem::create_directories(mFolder);
        Data::ZTScanColumns c;
        c.allocate(kPoints, Data::kColumnColors | Data::kColumnIntensities);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            c.x()[i] = double(i % kLine) * 0.01;
            c.y()[i] = double(i / kLine) * 0.01;
            c.z()[i] = std::sin(double(i) * 1e-3);
            c.colors()[i] = {std::uint8_t(i), 0, 0, 255};
            c.intensities()[i] = float(i % 4096);
        }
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
    ~Site() {
        mProject.release();
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    std::filesystem::path scanPath() const { return mFolder / "scan.ply"; }
    Data::ZTProject& project() { return *mProject; }
    const Data::ZTScanColumns& columns() { return mProject->getScanAt(0)->data()->columns(); }

private:
    std::filesystem::path mFolder;
    ZTSharedPtr<Data::ZTProject> mProject;
};

Site& site() {
    static Site s;
    return s;
}

void perInputPoint(benchmark::State& state) {
    state.counters["ns/point"] =
        benchmark::Counter(double(state.iterations()) * kPoints,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Data::ZTPointIteratorSettings readAll() {
    Data::ZTPointIteratorSettings settings;
    settings.setIsReadOnly(true);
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
        Data::ZTScanInfo info;
        Data::ZTScanColumns columns;
        if (Data::ZTPlyFile::read(path, info, columns) != ZTCode::ztOK) state.SkipWithError("read");
        bytes = columns.bytesPerPoint();
        benchmark::DoNotOptimize(columns.x());
    }
    perInputPoint(state);
    state.counters["bytes/point"] = bytes;
}
BENCHMARK(BM_LoadScan)->Unit(benchmark::kMillisecond);

// The file's bytes into memory and nothing more.
void BM_LoadBaselineRawBytes(benchmark::State& state) {
    const auto path = site().scanPath();
    std::vector<char> bytes(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(got);
    }
    perInputPoint(state);
}
BENCHMARK(BM_LoadBaselineRawBytes)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Reading every point.

void BM_EngineBatchLoop(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    for (auto _ : state) {
        auto it = project.createPointBatchIterator(readAll());
        double sum = 0.0;
        while (it->moveToNextBatch(4096)) {
            for (Data::IZTPointAccessor* a : it->getBatch()) sum += a->getPosition().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    perInputPoint(state);
}
BENCHMARK(BM_EngineBatchLoop)->Unit(benchmark::kMillisecond);

void BM_EnginePointLoop(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    for (auto _ : state) {
        auto it = project.createPointIterator(readAll());
        double sum = 0.0;
        while (it->moveToNextPoint()) sum += it->getPointAccessor().getPosition().x;
        benchmark::DoNotOptimize(sum);
    }
    perInputPoint(state);
}
BENCHMARK(BM_EnginePointLoop)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state) {
    const Data::ZTScanColumns& c = site().columns();
    for (auto _ : state) {
        double sum = 0.0;
        for (std::uint32_t i = 0; i < c.size(); ++i) {
            if (!(c.flags()[i] & Data::ZTScanColumns::kBadPoint)) sum += c.x()[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    perInputPoint(state);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Reading through filters.

template <class Filter>
void filteredRead(benchmark::State& state) {
    Data::ZTProject& project = site().project();
    const ZTSharedPtr<ZTSpatialFilter> filter(new Filter());
    const auto id = project.addTemporarySpatialFilter(filter);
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

template <class Filter>
void plainFilteredLoop(benchmark::State& state) {
    const Data::ZTScanColumns& c = site().columns();
    const Filter filter;
    std::uint64_t kept = 0;
    for (auto _ : state) {
        double sum = 0.0;
        kept = 0;
        for (std::uint32_t i = 0; i < c.size(); ++i) {
            const V3 p(c.x()[i], c.y()[i], c.z()[i]);
            if (filter.checkPoint(p) != ZTSpatialFilter::FilterResult::Outside) {
                sum += p.x;
                ++kept;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    perInputPoint(state);
    state.counters["kept"] = double(kept) / kPoints;
}

void BM_BoxFilteredRead(benchmark::State& state) { filteredRead<BoxFilter>(state); }
void BM_BoxPlainLoop(benchmark::State& state) { plainFilteredLoop<BoxFilter>(state); }
void BM_HalfSpaceFilteredRead(benchmark::State& state) { filteredRead<HalfSpaceFilter>(state); }
void BM_HalfSpacePlainLoop(benchmark::State& state) { plainFilteredLoop<HalfSpaceFilter>(state); }
BENCHMARK(BM_BoxFilteredRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfSpaceFilteredRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfSpacePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
