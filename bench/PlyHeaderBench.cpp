// Reading the header of a scan file with many elements or many properties,
// up to the most a header may declare: the time per header line stays flat
// as the count grows. And reading a small scan file whole, whose buffers
// are sized to the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/engine/ZTPlyFile.h"

namespace {

using namespace Velmora::Zentara;

// The stream closes as the function returns, so the bytes are on file before the caller reads the
// path. The name carries no number, and an earlier file of the same name is truncated.
std::filesystem::path benchFile(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("vlmzt-bench-" + name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

std::string header(std::int64_t elements, std::int64_t properties) {
    // Every element is declared with a count of 0, so the file needs no data after its header.
    std::string h =
        "ply\nformat binary_little_endian 1.0\nelement vertex 0\n"
        "property float x\nproperty float y\nproperty float z\n";
    // Starts at 3 because x, y and z are already written: 5 properties add p3 and p4. These lines
    // come before the further elements because in PLY a property belongs to the element declared
    // last.
    for (std::int64_t p = 3; p < properties; ++p) h += "property uchar p" + std::to_string(p) + "\n";
    for (std::int64_t e = 1; e < elements; ++e) h += "element e" + std::to_string(e) + " 0\n";
    return h + "end_header\n";
}

void readHeader(benchmark::State& state, std::int64_t elements, std::int64_t properties) {
    const auto path = benchFile("header.ply", header(elements, properties));
    for (auto _ : state) {
        Data::ZTScanInfo info;
        benchmark::DoNotOptimize(Data::ZTPlyFile::readInfo(path, info));
    }
    // Inverting the rate gives seconds per declared line. For 4 elements and 3 properties that is
    // 7 lines: vertex, its 3 properties, and e1 to e3. The lines ply, format and end_header are
    // not counted.
    state.counters["per line"] = benchmark::Counter(
        double(state.iterations()) * double(elements + properties),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // With an error code, a failed removal does not throw out of the benchmark.
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void BM_HeaderOfManyElements(benchmark::State& state) { readHeader(state, state.range(0), 3); }
BENCHMARK(BM_HeaderOfManyElements)->RangeMultiplier(4)->Range(4, Data::ZTPlyFile::kMaxElements);

void BM_HeaderOfManyProperties(benchmark::State& state) { readHeader(state, 1, state.range(0)); }
BENCHMARK(BM_HeaderOfManyProperties)->RangeMultiplier(4)->Range(4, Data::ZTPlyFile::kMaxProperties);

void BM_ReadSmallScan(benchmark::State& state) {
    Data::ZTScanColumns c;
    if (!c.allocate(64, Data::kAllColumns)) {
        state.SkipWithError("no storage");
        return;
    }
    const auto path = std::filesystem::temp_directory_path() / "vlmzt-bench-small.ply";
    if (Data::ZTPlyFile::write(path, Data::ZTScanInfo(), c) != Foundation::ZTCode::ztOK) {
        state.SkipWithError("not written");
        return;
    }
    for (auto _ : state) {
        // Both are made anew in each pass, so no pass can reuse buffers filled by the one before.
        Data::ZTScanInfo info;
        Data::ZTScanColumns read;
        benchmark::DoNotOptimize(Data::ZTPlyFile::read(path, info, read));
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_ReadSmallScan)->Unit(benchmark::kMicrosecond);

}  // namespace
