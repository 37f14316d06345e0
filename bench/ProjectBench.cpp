// Reading a million points through the project wrapper's batched reader,
// beside the engine's own batch loop over the same project reading the
// same attributes into plain records, so the report reads as the wrapper's
// overhead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "api/data/ZTProject.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTProject.h"
#include "platform/engine/ZTProjectFile.h"

namespace {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;

constexpr std::uint32_t kPoints = 1000000;
constexpr std::uint32_t kBatch = 4096;

// A scan of kPoints with every column, written once into a temporary
// folder that goes when the run ends.
class BenchProject {
public:
    BenchProject() {
        std::random_device entropy;
        mFolder = std::filesystem::temp_directory_path() /
                  ("vlmzt-bench-" + std::to_string(entropy()));
        std::filesystem::create_directories(mFolder);
        D::ZTScanColumns c;
        if (!c.allocate(kPoints, D::kAllColumns)) return;
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            c.x()[i] = double(i % 1000) * 0.01;
            c.y()[i] = double(i / 1000) * 0.01;
            c.z()[i] = std::sin(double(i) * 0.001);
            c.nz()[i] = 1.0f;
            c.colors()[i] = {std::uint8_t(i), std::uint8_t(i >> 8), 7, 255};
            c.intensities()[i] = float(i % 4096);
            c.classifications()[i] = std::uint8_t(i % 9);
        }
        D::ZTScanInfo info;
        D::ZTProjectRecord record;
        record.name = F::ZTString("bench");
        record.scans.push_back({F::ZTUUID("11111111-2222-3333-4444-555555555555"), "scan.ply",
                                F::ZTTransform()});
        if (!c.updateBlockBoxes() ||
            D::ZTPlyFile::write(mFolder / "scan.ply", info, c) != F::ZTCode::ztOK ||
            D::ZTProjectFile::write(mFolder / "bench.ztp", record) != F::ZTCode::ztOK) {
            return;
        }
        F::ZTCode code = F::ZTCode::ztFailed;
        mProject = D::ZTProject::loadFromFile(
            F::ZTString((mFolder / "bench.ztp").u16string().c_str()), D::ZTFileAccess::ReadOnly,
            D::ZTProjectUserEdits::None, code);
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
    static const BenchProject p;
    return p;
}

// What the wrapper's point carries, as plain fields.
struct Plain {
    double x, y, z, nx, ny, nz;
    std::uint8_t r, g, b, a;
    bool deleted, readOnly, hasClassification, hasIntensity;
    std::uint8_t classification, normalizedIntensity;
    float intensity;
    std::int32_t region;
    std::uint64_t index;
};

void BM_ProjectBatches_Wrapper(benchmark::State& state) {
    if (!project().get()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    M::ZTProject wrapper(project().get());
    const auto settings = Runtime::makeRef<M::ZTPointIteratorSettings>();
    for (auto _ : state) {
        const auto points = wrapper.GetPointsByBatchIteration(settings, kBatch);
        if (points->get_Count() != int(kPoints)) state.SkipWithError("points lost");
        benchmark::DoNotOptimize(points.get());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ProjectBatches_EngineLoop(benchmark::State& state) {
    if (!project().get()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    D::ZTPointIteratorSettings settings;
    settings.setDensity(-1.0);
    for (auto _ : state) {
        std::vector<Plain> points;
        const auto iterator = project().get()->createPointBatchIterator(settings);
        while (iterator->moveToNextBatch(kBatch)) {
            for (const D::IZTPointAccessor* a : iterator->getBatch()) {
                Plain p;
                const auto& position = a->getPosition();
                const auto normal = a->getNormal();
                const auto color = a->getColor();
                p.x = position.x, p.y = position.y, p.z = position.z;
                p.nx = normal.x, p.ny = normal.y, p.nz = normal.z;
                p.r = color.x, p.g = color.y, p.b = color.z, p.a = color.w;
                p.deleted = a->isDeleted();
                p.readOnly = a->isReadOnly();
                p.hasClassification = a->hasClassification();
                p.classification = p.hasClassification ? a->getClassification() : 0;
                p.hasIntensity = a->hasIntensity();
                p.intensity = p.hasIntensity ? a->getIntensity() : 0.0f;
                p.normalizedIntensity = a->getNormalizedIntensity();
                p.region = a->getRegion();
                p.index = iterator->getPointIndex();
                points.push_back(p);
            }
        }
        if (points.size() != kPoints) state.SkipWithError("points lost");
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_ProjectBatches_Wrapper)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectBatches_EngineLoop)->Unit(benchmark::kMillisecond);

}  // namespace
