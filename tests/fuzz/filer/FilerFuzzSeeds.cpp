// Writes the seed corpus of the filer's fuzz target into the folder given:
// every sample entity of the tests as the writer writes it, at every
// version, and variants that no writer makes (each operation of a sample
// given a hostile value in turn, truncations, codes of no kind, nested
// records of the wrong kind, array lengths out of range, NURBS definitions
// and cubic-spline fit data of no curve, composites and offsets nested past
// the cap).
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/fuzz/filer/FilerFuzzInput.h"
#include "tests/kernel/io/FilerHostileStreams.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeByteFiler.h"

namespace {

using kvtest::FilerEntry;
using kvtest::FilerOp;
using Type = KvGeEntityType;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;
constexpr std::size_t kVersionIndex = 4;

// The bytes the byte filer writes for a log of operations.
std::vector<std::uint8_t> bytesOf(const std::vector<FilerEntry>& log) {
    kvtest::ByteFiler filer;
    for (const FilerEntry& e : log) {
        double d[3];
        std::memcpy(d, e.bits, sizeof d);
        switch (e.op) {
            case FilerOp::Bool: (void)filer.writeBool(e.bits[0] != 0, kVersion); break;
            case FilerOp::Int: (void)filer.writeInt(static_cast<std::int32_t>(e.bits[0]), kVersion); break;
            case FilerOp::Byte: (void)filer.writeByte(static_cast<std::uint8_t>(e.bits[0]), kVersion); break;
            case FilerOp::Double: (void)filer.writeDouble(d[0], kVersion); break;
            case FilerOp::Point2d: (void)filer.writePoint2d(KvGePoint2d(d[0], d[1]), kVersion); break;
            case FilerOp::Point3d: (void)filer.writePoint3d(KvGePoint3d(d[0], d[1], d[2]), kVersion); break;
            case FilerOp::Vector2d: (void)filer.writeVector2d(KvGeVector2d(d[0], d[1]), kVersion); break;
            case FilerOp::Vector3d: (void)filer.writeVector3d(KvGeVector3d(d[0], d[1], d[2]), kVersion); break;
        }
    }
    return filer.bytes();
}

class Corpus {
public:
    explicit Corpus(std::filesystem::path folder) : mFolder(std::move(folder)) {
        std::filesystem::create_directories(mFolder);
    }
    void add(std::uint8_t selector, const std::vector<std::uint8_t>& stream) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%04d", mCount++);
        std::ofstream out(mFolder / name, std::ios::binary);
        out.put(static_cast<char>(selector));
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    }
    void add(bool twoD, const std::vector<FilerEntry>& log) { add(kvfuzz::selector(twoD, kVersionIndex), bytesOf(log)); }
    int count() const { return mCount; }

private:
    std::filesystem::path mFolder;
    int mCount = 0;
};

void setDoubles(FilerEntry& e, double a, double b, double c) {
    const double d[3] = {a, b, c};
    std::memcpy(e.bits, d, sizeof d);
}

// The k-th hostile value for an operation of that kind.
void makeHostile(FilerEntry& e, int k) {
    static const std::int32_t ints[] = {INT_MIN, INT_MAX, -1, 0, 1 << 20};
    static const double doubles[] = {kNaN, kInf, -kInf, kDenormal, 1e300, -0.0};
    switch (e.op) {
        case FilerOp::Bool: e.bits[0] = e.bits[0] ? 0 : 1; break;
        case FilerOp::Byte: e.bits[0] = 0xff; break;
        case FilerOp::Int: e.bits[0] = static_cast<std::uint32_t>(ints[k % 5]); break;
        case FilerOp::Double: setDoubles(e, doubles[k % 6], 0, 0); break;
        default:
            switch (k % 4) {
                case 0: setDoubles(e, 0, 0, 0); break;
                case 1: setDoubles(e, kNaN, 1, 0); break;
                case 2: setDoubles(e, 1, -kInf, 0); break;
                default: setDoubles(e, kDenormal, 0, kDenormal); break;
            }
    }
}

template <class Entity>
void addSamples(Corpus& corpus, const std::vector<kvtest::FilerSample<Entity>>& samples, bool twoD) {
    int k = 0;
    for (const auto& s : samples) {
        for (std::size_t v = 0; v < kvfuzz::kVersionCount; ++v) {
            kvtest::ByteFiler filer;
            (void)KvGeFileIOX::writeEntity(&filer, *s.entity, kvfuzz::kVersions[v]);
            corpus.add(kvfuzz::selector(twoD, v), filer.bytes());
        }
        kvtest::RecordingFiler recorded;
        (void)KvGeFileIOX::writeEntity(&recorded, *s.entity, kVersion);
        for (std::size_t slot = 0; slot < recorded.log.size(); ++slot) {
            std::vector<FilerEntry> log = recorded.log;
            makeHostile(log[slot], k++);
            corpus.add(twoD, log);
        }
        std::vector<FilerEntry> half(recorded.log.begin(), recorded.log.begin() + recorded.log.size() / 2);
        corpus.add(twoD, half);
    }
}

std::vector<FilerEntry> record(std::initializer_list<std::int32_t> ints) {
    kvtest::RecordingFiler filer;
    for (std::int32_t i : ints) (void)filer.writeInt(i, kVersion);
    return filer.log;
}

void addHandMade(Corpus& corpus) {
    // Every code either reader might meet, alone: kinds of the extension,
    // abstract and internal kinds, codes of no kind.
    for (std::int32_t code = -2; code <= 80; ++code) {
        corpus.add(false, record({code}));
        corpus.add(true, record({code}));
    }
    for (std::int32_t code : {INT_MIN, INT_MAX, 999}) corpus.add(false, record({code}));

    kvtest::RecordingFiler f;
    // A point on a curve whose curve is a plane, a point on a curve, a 2-D line.
    for (std::int32_t nested : {Type::kPlane, Type::kPointOnCurve3d, Type::kLine2d, Type::kSphere}) {
        f.log.clear();
        (void)f.writeInt(Type::kPointOnCurve3d, kVersion);
        (void)f.writeDouble(0.5, kVersion);
        (void)f.writeInt(nested, kVersion);
        corpus.add(false, f.log);
    }
    // Points on curves nested in points on curves, as deep as an input may go.
    f.log.clear();
    for (int i = 0; i < 200; ++i) {
        (void)f.writeInt(Type::kPointOnCurve3d, kVersion);
        (void)f.writeDouble(0.5, kVersion);
    }
    corpus.add(false, f.log);
    // Composites of one composite, and offsets of offsets, deeper than the
    // cap, ending in a segment.
    f.log.clear();
    for (int i = 0; i < 40; ++i) {
        (void)f.writeInt(Type::kCompositeCurve3d, kVersion);
        (void)f.writeInt(1, kVersion);
    }
    (void)f.writeInt(Type::kLineSeg3d, kVersion);
    (void)f.writePoint3d(KvGePoint3d(0, 0, 0), kVersion);
    (void)f.writeVector3d(KvGeVector3d(1, 0, 0), kVersion);
    corpus.add(false, f.log);
    f.log.clear();
    for (int i = 0; i < 40; ++i) (void)f.writeInt(Type::kOffsetCurve2d, kVersion);
    (void)f.writeInt(Type::kLineSeg2d, kVersion);
    (void)f.writePoint2d(KvGePoint2d(0, 0), kVersion);
    (void)f.writeVector2d(KvGeVector2d(1, 0), kVersion);
    for (int i = 0; i < 40; ++i) {
        (void)f.writeDouble(0.25, kVersion);
        for (int e = 0; e < 9; ++e) (void)f.writeDouble(e % 4 == 0 ? 1.0 : 0.0, kVersion);
        (void)f.writeBool(i % 2 == 0, kVersion);
    }
    corpus.add(true, f.log);
    for (const auto& h : kvtest::hostileNurbsStreams()) corpus.add(false, h.log);
    for (const auto& h : kvtest::hostileCubicSplineStreams()) corpus.add(false, h.log);
    // Polylines whose vertex array has lengths out of range, or short data.
    const std::int32_t lengths[][3] = {{INT_MAX, INT_MAX, 8}, {INT_MIN, 4, 8}, {-1, -1, -1},
                                       {3, 2, 8},             {3, 3, 0},        {1 << 24, 0, INT_MAX}};
    for (const auto& l : lengths) {
        f.log.clear();
        (void)f.writeInt(Type::kPolyline3d, kVersion);
        for (std::int32_t n : l) (void)f.writeInt(n, kVersion);
        for (int i = 0; i < 3; ++i) (void)f.writePoint3d(KvGePoint3d(i, 0, 0), kVersion);
        corpus.add(false, f.log);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    Corpus corpus(argv[1]);
    addSamples(corpus, kvtest::filerSamples3d(), false);
    addSamples(corpus, kvtest::filerSamples2d(), true);
    addHandMade(corpus);
    std::printf("wrote %d seeds\n", corpus.count());
    return 0;
}
