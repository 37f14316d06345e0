// Writing and reading 10^4 entities of every kind through a filer over
// memory, beside the floor of any such filer: copying the same values, piece
// by piece, into and out of a plain buffer. Reported per entity.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeByteFiler.h"

namespace {

// Serializes a fixed mix of entities to memory and back, and times plain copies of equally sized
// pieces for comparison. The mix is built once on first use. A recording pass over it yields the
// piece sizes that drive the copying loops, so these move as many values of the same sizes as the
// filer does. All 3-D entities come before all 2-D ones in the stream, and writers and readers
// must keep to that order.
constexpr int kEntities = 10000;
// Writing and reading have to use the same version, as the reader parses what the writer laid out.
const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;

// The samples of the tests, 3-D and 2-D, taken in turn until there are
// kEntities of them.
struct Mix {
    // The samples own the entities, and the pointer lists below only borrow them, often the same
    // entity many times over.
    std::vector<kvtest::FilerSample3d> samples3d = kvtest::filerSamples3d();
    std::vector<kvtest::FilerSample2d> samples2d = kvtest::filerSamples2d();
    std::vector<const KvGeEntity3d*> entities3d;
    std::vector<const KvGeEntity2d*> entities2d;
    // The values of the stream as pieces of so many bytes, for the floor.
    std::vector<std::size_t> pieces;
    std::size_t bytes = 0;

    Mix() {
        const std::size_t all = samples3d.size() + samples2d.size();
        for (int i = 0; i < kEntities; ++i) {
            // Walks through the 3-D samples, then the 2-D ones, and starts over. With 5 and 3
            // samples, i = 13 gives k = 5, the first 2-D sample.
            const std::size_t k = i % all;
            if (k < samples3d.size())
                entities3d.push_back(samples3d[k].entity.get());
            else
                entities2d.push_back(samples2d[k - samples3d.size()].entity.get());
        }
        kvtest::RecordingFiler log;
        for (const KvGeEntity3d* e : entities3d) (void)KvGeFileIOX::writeEntity(&log, *e, kVersion);
        for (const KvGeEntity2d* e : entities2d) (void)KvGeFileIOX::writeEntity(&log, *e, kVersion);
        // Bytes per value, indexed by the number of the recorded operation, so the entries must
        // stay in the order of that enumeration. No piece is larger than 24 bytes.
        static constexpr std::size_t kSize[] = {1, 4, 1, 8, 16, 24, 16, 24};
        for (const auto& entry : log.log) {
            pieces.push_back(kSize[static_cast<int>(entry.op)]);
            bytes += pieces.back();
        }
    }

    // Produces the stream that BM_FilerRead parses, prepared before its timed loop.
    std::vector<std::uint8_t> written() const {
        kvtest::ByteFiler filer;
        for (const KvGeEntity3d* e : entities3d) (void)KvGeFileIOX::writeEntity(&filer, *e, kVersion);
        for (const KvGeEntity2d* e : entities2d) (void)KvGeFileIOX::writeEntity(&filer, *e, kVersion);
        return filer.bytes();
    }
};

const Mix& mix() {
    static const Mix m;
    return m;
}

// As an inverted rate this is seconds per entity: 5 ms for the 10^4 entities gives 5e-7. It needs
// the final pass count, so it is called after the loop.
void perEntity(benchmark::State& state) {
    state.counters["per_entity"] = benchmark::Counter(static_cast<double>(state.iterations()) * kEntities,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FilerWrite(benchmark::State& state) {
    const Mix& m = mix();
    for (auto _ : state) {
        // Each pass gets its own filer, so none appends to the bytes of the one before.
        kvtest::ByteFiler filer;
        for (const KvGeEntity3d* e : m.entities3d) (void)KvGeFileIOX::writeEntity(&filer, *e, kVersion);
        for (const KvGeEntity2d* e : m.entities2d) (void)KvGeFileIOX::writeEntity(&filer, *e, kVersion);
        benchmark::DoNotOptimize(filer.bytes().data());
    }
    perEntity(state);
}
BENCHMARK(BM_FilerWrite)->Unit(benchmark::kMillisecond);

void BM_FilerRead(benchmark::State& state) {
    const Mix& m = mix();
    const std::vector<std::uint8_t> stream = m.written();
    for (auto _ : state) {
        // A new filer over the stream starts again at its first byte. Setting it up is part of
        // each pass.
        kvtest::ByteFiler filer(stream);
        for (std::size_t i = 0; i < m.entities3d.size(); ++i) {
            KvGeEntity3d* read = nullptr;
            (void)KvGeFileIOX::readEntity(&filer, &read, nullptr, kVersion);
            // The caller owns the entity read, so creation and destruction are both timed.
            // Deleting the initial null would do nothing.
            delete read;
        }
        for (std::size_t i = 0; i < m.entities2d.size(); ++i) {
            KvGeEntity2d* read = nullptr;
            (void)KvGeFileIOX::readEntity(&filer, &read, nullptr, kVersion);
            delete read;
        }
    }
    perEntity(state);
}
BENCHMARK(BM_FilerRead)->Unit(benchmark::kMillisecond);

// The floor: the same values copied piece by piece into a growing buffer,
// and back out of it.
void BM_PlainCopyWrite(benchmark::State& state) {
    const Mix& m = mix();
    // Only the sizes of the pieces matter to the copy, not the content, so one filler byte serves
    // for all values.
    const std::vector<std::uint8_t> source(m.bytes, 0x5a);
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        std::size_t at = 0;
        for (std::size_t piece : m.pieces) {
            // No space is reserved, so the cost of the growing buffer is included. Pieces of 1, 4
            // and 8 bytes move the offset to 1, 5 and 13, and after the last piece it equals
            // m.bytes.
            out.insert(out.end(), source.data() + at, source.data() + at + piece);
            at += piece;
        }
        benchmark::DoNotOptimize(out.data());
    }
    perEntity(state);
}
BENCHMARK(BM_PlainCopyWrite)->Unit(benchmark::kMillisecond);

void BM_PlainCopyRead(benchmark::State& state) {
    const Mix& m = mix();
    const std::vector<std::uint8_t> stream(m.bytes, 0x5a);
    for (auto _ : state) {
        // Three doubles are 24 bytes, enough for the largest piece. A larger size in kSize would
        // need a larger buffer here.
        double value[3];
        std::size_t at = 0;
        for (std::size_t piece : m.pieces) {
            std::memcpy(value, stream.data() + at, piece);
            // Each piece overwrites the last, so without this the compiler could drop the copies
            // whose result is never read.
            benchmark::DoNotOptimize(value);
            at += piece;
        }
    }
    perEntity(state);
}
BENCHMARK(BM_PlainCopyRead)->Unit(benchmark::kMillisecond);

}  // namespace
