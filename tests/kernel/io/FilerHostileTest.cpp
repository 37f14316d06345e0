// Streams no writer produced: numbers that are not finite, degenerate axes,
// wrong nested kinds, codes of no kind. Each is refused with a status before
// anything of it reaches an entity.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/io/KvGeEntityFactory.h"
#include "kernel/io/KvGeFileIOX.h"
#include "kernel/io/KvGeNestedEntity.h"
#include "tests/kernel/io/FilerHostileStreams.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"

namespace {

using kvtest::FilerEntry;
using kvtest::FilerOp;
using kvtest::RecordingFiler;
using Type = KvGeEntityType;

const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

// The n-th operation of a kind in a sample's stream, given new values: an
// int takes the first, a double the first, a point or vector all three.
struct Corruption {
    const char* sample;
    FilerOp op;
    int nth;
    double values[3];
    Kvex::ErrorStatus expected;
};

template <class Entity>
std::vector<FilerEntry> corrupted(const Entity& entity, const Corruption& c) {
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::writeEntity(&filer, entity, kVersion), Kvex::kOk);
    int seen = 0;
    for (FilerEntry& entry : filer.log) {
        if (entry.op != c.op || seen++ != c.nth) continue;
        if (c.op == FilerOp::Int) {
            entry.bits[0] = static_cast<std::uint32_t>(static_cast<std::int32_t>(c.values[0]));
        } else {
            for (int part = 0; part < 3; ++part) std::memcpy(&entry.bits[part], &c.values[part], 8);
        }
        return filer.log;
    }
    ADD_FAILURE() << "the stream has no such operation";
    return filer.log;
}

template <class Entity>
std::pair<Kvex::ErrorStatus, std::vector<FilerEntry>> fingerprint(const Entity& entity) {
    RecordingFiler filer;
    const Kvex::ErrorStatus status = KvGeFileIOX::outFields(&filer, entity, kVersion);
    return {status, filer.log};
}

// The stream refused with the status, both as a record and as the fields of
// an entity of the kind, which keeps what it showed before. What reads
// writes.
template <class Entity, class Create>
void expectLogRefused(const std::vector<FilerEntry>& log, Kvex::ErrorStatus expected, Create create) {
    RecordingFiler reader(log);
    Entity* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), expected);
    if (expected == Kvex::kOk) {
        RecordingFiler rewritten;
        EXPECT_EQ(KvGeFileIOX::writeEntity(&rewritten, *read, kVersion), Kvex::kOk);
    }
    delete read;

    RecordingFiler fields(log);
    std::int32_t code = 0;
    ASSERT_EQ(fields.readInt(&code, kVersion), Kvex::kOk);
    const std::unique_ptr<Entity> target(create(code));
    ASSERT_NE(target, nullptr);
    const auto before = fingerprint(*target);
    EXPECT_EQ(KvGeFileIOX::inFields(&fields, *target, kVersion), expected);
    if (expected != Kvex::kOk) {
        const auto after = fingerprint(*target);
        EXPECT_EQ(after.first, before.first);
        EXPECT_TRUE(after.second == before.second);
    }
}

template <class Entity, class Create>
void expectRefused(const std::vector<kvtest::FilerSample<Entity>>& samples, const Corruption& c,
                   Create create) {
    SCOPED_TRACE(testing::Message() << c.sample << ", operation " << static_cast<int>(c.op) << " #" << c.nth);
    for (const auto& s : samples) {
        if (s.name != c.sample) continue;
        expectLogRefused<Entity>(corrupted(*s.entity, c), c.expected, create);
        return;
    }
    ADD_FAILURE() << "no such sample";
}

const Corruption kCorruptions3d[] = {
    {"circular arc", FilerOp::Point3d, 0, {kNaN, 0, 0}, Kvex::kInvalidData},
    {"circular arc", FilerOp::Vector3d, 0, {0, 0, 0}, Kvex::kInvalidData},           // no normal
    {"circular arc", FilerOp::Vector3d, 1, {0, 0, 2}, Kvex::kInvalidData},           // reference along it
    {"circular arc", FilerOp::Vector3d, 1, {kDenormal, 0, 0}, Kvex::kInvalidData},   // no length
    {"circular arc", FilerOp::Double, 0, {kInf}, Kvex::kInvalidData},
    {"circular arc", FilerOp::Double, 1, {1e300}, Kvex::kInvalidData},               // turns lost
    {"circular arc", FilerOp::Double, 2, {-kInf}, Kvex::kInvalidData},
    {"circular arc", FilerOp::Double, 2, {1e6}, Kvex::kOk},
    {"circular arc", FilerOp::Double, 1, {1e9}, Kvex::kOk},  // its end raised past the bound
    {"elliptical arc", FilerOp::Vector3d, 1, {0, 3, 0}, Kvex::kInvalidData},         // axes parallel
    {"elliptical arc", FilerOp::Double, 1, {kNaN}, Kvex::kInvalidData},
    {"plane, normal reversed", FilerOp::Vector3d, 0, {0, 0, 0}, Kvex::kInvalidData},
    {"plane, normal reversed", FilerOp::Vector3d, 1, {0, -4, 0}, Kvex::kInvalidData},
    {"bounded plane", FilerOp::Point3d, 0, {0, kInf, 0}, Kvex::kInvalidData},
    {"line", FilerOp::Vector3d, 0, {kNaN, 0, 0}, Kvex::kInvalidData},
    {"line", FilerOp::Vector3d, 0, {0, 0, 0}, Kvex::kOk},  // a degenerate line is still a line
    {"segment", FilerOp::Point3d, 0, {kInf, 0, 0}, Kvex::kInvalidData},
    {"segment", FilerOp::Point3d, 0, {1e300, -1e300, 1e300}, Kvex::kInvalidData},  // its step lost beside it
    {"polyline", FilerOp::Point3d, 2, {0, kNaN, 0}, Kvex::kInvalidData},
    {"augmented polyline", FilerOp::Double, 2, {-1.0}, Kvex::kInvalidData},  // knots decreasing
    {"augmented polyline", FilerOp::Double, 0, {kNaN}, Kvex::kInvalidData},  // knot tolerance
    {"augmented polyline", FilerOp::Int, 7, {3}, Kvex::kInvalidData},        // three vectors of four
    {"bound block, box", FilerOp::Vector3d, 2, {kNaN, 0, 0}, Kvex::kInvalidData},
    {"intersection", FilerOp::Double, 5, {-1.0}, Kvex::kInvalidData},   // first range [0, -1]
    {"intersection", FilerOp::Double, 4, {kInf}, Kvex::kInvalidData},   // its lower bound
    {"intersection", FilerOp::Double, 3, {-1.0}, Kvex::kInvalidData},   // its tolerance
    {"intersection", FilerOp::Double, 9, {kNaN}, Kvex::kInvalidData},   // the point tolerance
    {"intersection", FilerOp::Vector3d, 2, {kInf, 0, 0}, Kvex::kInvalidData},
    {"point on segment", FilerOp::Double, 0, {kInf}, Kvex::kInvalidData},
    // Nested records of the wrong role, of the other dimension, of no kind.
    {"point on segment", FilerOp::Int, 1, {Type::kPlane}, Kvex::kWrongEntityKind},
    {"point on segment", FilerOp::Int, 1, {Type::kPointOnCurve3d}, Kvex::kWrongEntityKind},
    {"point on segment", FilerOp::Int, 1, {Type::kLineSeg2d}, Kvex::kUnhandledType},
    {"point on segment", FilerOp::Int, 1, {Type::kLinearEnt3d}, Kvex::kUnhandledType},
    {"point on segment", FilerOp::Int, 1, {INT_MIN}, Kvex::kUnhandledType},
    {"point on plane", FilerOp::Int, 1, {Type::kLine3d}, Kvex::kWrongEntityKind},
    {"intersection", FilerOp::Int, 2, {Type::kBoundBlock3d}, Kvex::kWrongEntityKind},
    // Composites: counts, components of another kind, without ends, or points.
    {"composite", FilerOp::Int, 1, {0}, Kvex::kInvalidData},
    {"composite", FilerOp::Int, 1, {-1}, Kvex::kInvalidData},
    {"composite", FilerOp::Int, 1, {INT_MAX}, RecordingFiler::kEndOfLog},
    {"composite", FilerOp::Int, 2, {Type::kPlane}, Kvex::kWrongEntityKind},
    {"composite", FilerOp::Int, 2, {Type::kPointOnCurve3d}, Kvex::kWrongEntityKind},
    {"composite", FilerOp::Int, 2, {Type::kLineSeg2d}, Kvex::kUnhandledType},
    {"composite", FilerOp::Int, 2, {Type::kLine3d}, Kvex::kInvalidData},
    {"composite", FilerOp::Vector3d, 0, {0, 0, 0}, Kvex::kInvalidData},
    // Offsets: the base's kind, the normal, the distance, the transformation.
    {"offset, moved and reversed", FilerOp::Int, 1, {Type::kPlane}, Kvex::kWrongEntityKind},
    {"offset, moved and reversed", FilerOp::Int, 1, {Type::kPosition3d}, Kvex::kWrongEntityKind},
    {"offset, moved and reversed", FilerOp::Vector3d, 2, {kNaN, 0, 1}, Kvex::kInvalidData},
    {"offset, moved and reversed", FilerOp::Double, 3, {kInf}, Kvex::kInvalidData},
    {"offset, moved and reversed", FilerOp::Double, 7, {kNaN}, Kvex::kInvalidData},
    {"offset of a composite", FilerOp::Int, 2, {0}, Kvex::kInvalidData},
    // Cubic splines: parameters out of order, numbers that are not finite.
    {"cubic spline", FilerOp::Double, 1, {5.0}, Kvex::kInvalidData},
    {"cubic spline", FilerOp::Point3d, 2, {0, kInf, 0}, Kvex::kInvalidData},
    {"cubic spline", FilerOp::Vector3d, 1, {kNaN, 0, 0}, Kvex::kInvalidData},
    // A NURBS interval must be bounded on both sides, lower below upper.
    {"NURBS", FilerOp::Bool, 3, {0}, Kvex::kInvalidData},
    {"NURBS", FilerOp::Double, 11, {5.0}, Kvex::kInvalidData},
    {"NURBS", FilerOp::Double, 12, {2.5}, Kvex::kInvalidData},  // past the last knot
};

const Corruption kCorruptions2d[] = {
    {"circular arc", FilerOp::Vector2d, 0, {0, 0, 0}, Kvex::kInvalidData},
    {"circular arc", FilerOp::Double, 0, {kNaN}, Kvex::kInvalidData},
    {"elliptical arc", FilerOp::Vector2d, 1, {2, 0, 0}, Kvex::kInvalidData},
    {"point on line", FilerOp::Int, 1, {Type::kLine3d}, Kvex::kUnhandledType},
    {"point on line", FilerOp::Int, 1, {Type::kBoundBlock2d}, Kvex::kWrongEntityKind},
    {"intersection", FilerOp::Double, 0, {-kInf}, Kvex::kInvalidData},  // first range's tolerance
    {"composite", FilerOp::Int, 2, {Type::kLineSeg3d}, Kvex::kUnhandledType},
    {"composite", FilerOp::Int, 2, {Type::kPosition2d}, Kvex::kWrongEntityKind},
    {"offset of a composite, moved", FilerOp::Int, 1, {Type::kBoundBlock2d}, Kvex::kWrongEntityKind},
    {"rational NURBS with fit data", FilerOp::Vector2d, 0, {kInf, 0, 0}, Kvex::kInvalidData},
    {"rational NURBS with fit data", FilerOp::Point2d, 5, {kNaN, 0, 0}, Kvex::kInvalidData},
};

TEST(FilerHostile, FieldsOfNoEntity3d) {
    const auto samples = kvtest::filerSamples3d();
    for (const Corruption& c : kCorruptions3d)
        expectRefused(samples, c, [](std::int32_t code) { return kvGeCreateEntity3d(code, nullptr); });
}

TEST(FilerHostile, FieldsOfNoEntity2d) {
    const auto samples = kvtest::filerSamples2d();
    for (const Corruption& c : kCorruptions2d)
        expectRefused(samples, c, [](std::int32_t code) { return kvGeCreateEntity2d(code, nullptr); });
}

TEST(FilerHostile, NurbsDefinitionsOfNoCurve) {
    for (const kvtest::HostileStream& h : kvtest::hostileNurbsStreams()) {
        SCOPED_TRACE(h.name);
        expectLogRefused<KvGeEntity3d>(h.log, Kvex::kInvalidData,
                                       [](std::int32_t code) { return kvGeCreateEntity3d(code, nullptr); });
    }
}

TEST(FilerHostile, CubicSplineFitDataOfNoCurve) {
    for (const kvtest::HostileStream& h : kvtest::hostileCubicSplineStreams()) {
        SCOPED_TRACE(h.name);
        expectLogRefused<KvGeEntity3d>(h.log, Kvex::kInvalidData,
                                       [](std::int32_t code) { return kvGeCreateEntity3d(code, nullptr); });
    }
}

TEST(FilerHostile, CodesOfNoKindReadNothing) {
    for (std::int32_t code : {INT_MIN, -1, 0, 3, 20, 21, 43, 65, 999, INT_MAX}) {
        RecordingFiler stream;
        (void)stream.writeInt(code, kVersion);
        RecordingFiler reader(stream.log);
        KvGeEntity3d* read = reinterpret_cast<KvGeEntity3d*>(&reader);
        EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kUnhandledType);
        EXPECT_EQ(read, nullptr);
        KvGeEntity3d* nested = reinterpret_cast<KvGeEntity3d*>(&reader);
        EXPECT_EQ(KvGeFileIOX::readEntityOfType(&reader, &nested, code, kVersion), Kvex::kUnhandledType);
        EXPECT_EQ(nested, nullptr);
    }
    // A 3-D code given to the 2-D reader.
    RecordingFiler stream;
    (void)stream.writeInt(Type::kLine3d, kVersion);
    RecordingFiler reader(stream.log);
    KvGeEntity2d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kUnhandledType);
    EXPECT_EQ(read, nullptr);
}

// Records nested no deeper than the filer follows: one level past it is
// refused, reading and writing alike.
TEST(FilerHostile, NestingDepthIsCapped) {
    const KvGeLineSeg3d segment(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(1.0, 0.0, 0.0));
    const KvGePointOnCurve3d point(segment, 0.5);
    RecordingFiler written;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&written, point, kVersion), Kvex::kOk);

    std::vector<std::unique_ptr<KvGeNestingGuard>> outer;
    for (int depth = 1; depth < KvGeFileIOX::kMaxNesting; ++depth)
        outer.push_back(std::make_unique<KvGeNestingGuard>());
    // The point nested one level further in, its curve a second: one too many.
    RecordingFiler tooDeep;
    EXPECT_EQ(KvGeNestedEntity::write(&tooDeep, kVersion, point), Kvex::kNestingTooDeep);
    RecordingFiler reader(written.log);
    std::int32_t code = 0;
    ASSERT_EQ(reader.readInt(&code, kVersion), Kvex::kOk);
    KvGeEntity3d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntityOfType(&reader, &read, code, kVersion), Kvex::kNestingTooDeep);
    EXPECT_EQ(read, nullptr);

    // One level shallower, the same record passes.
    outer.pop_back();
    RecordingFiler deepWriter;
    EXPECT_EQ(KvGeNestedEntity::write(&deepWriter, kVersion, point), Kvex::kOk);
    RecordingFiler deepest(written.log);
    ASSERT_EQ(deepest.readInt(&code, kVersion), Kvex::kOk);
    EXPECT_EQ(KvGeFileIOX::readEntityOfType(&deepest, &read, code, kVersion), Kvex::kOk);
    delete read;
}

// Offsets of offsets go through the same cap as every nested record: a
// chain that nests kMaxNesting records writes and reads, one more level is
// refused both ways.
TEST(FilerHostile, OffsetChainsAreCappedLikeAnyNesting) {
    const KvGeLineSeg3d segment(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(4.0, 0.0, 0.0));
    std::vector<std::unique_ptr<KvGeOffsetCurve3d>> chain;
    const KvGeCurve3d* base = &segment;
    for (int level = 0; level <= KvGeFileIOX::kMaxNesting; ++level) {
        chain.push_back(std::make_unique<KvGeOffsetCurve3d>(*base, KvGeVector3d(0.0, 0.0, 1.0), 0.125));
        base = chain.back().get();
    }
    // The last offset nests one record too many: its chain and the segment.
    const KvGeOffsetCurve3d& deepest = *chain.back();
    const KvGeOffsetCurve3d& deepEnough = *chain[chain.size() - 2];
    RecordingFiler refused;
    EXPECT_EQ(KvGeFileIOX::writeEntity(&refused, deepest, kVersion), Kvex::kNestingTooDeep);
    RecordingFiler written;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&written, deepEnough, kVersion), Kvex::kOk);
    RecordingFiler reader(written.log);
    KvGeEntity3d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kOk);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->isEqualTo(deepEnough, kvGeGlobalTol));
    delete read;

    // One more level made by hand: its code, the stream above as its base,
    // then an outer level's own fields (those of the stream's last level).
    const std::size_t ownFields = 1 + 1 + 16 + 1;
    std::vector<FilerEntry> tooDeep(written.log.begin(), written.log.begin() + 1);
    tooDeep.insert(tooDeep.end(), written.log.begin(), written.log.end());
    tooDeep.insert(tooDeep.end(), written.log.end() - ownFields, written.log.end());
    expectLogRefused<KvGeEntity3d>(tooDeep, Kvex::kNestingTooDeep,
                                   [](std::int32_t code) { return kvGeCreateEntity3d(code, nullptr); });
}

// What would not read back is not written: a point on no curve, an
// intersection without curves.
TEST(FilerHostile, WritersRefuseEntitiesWithoutTheirParts) {
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::writeEntity(&filer, KvGePointOnCurve3d(), kVersion), Kvex::kInvalidData);
    EXPECT_EQ(filer.log.size(), 1u);  // the code only
    RecordingFiler fields;
    EXPECT_EQ(KvGeFileIOX::outFields(&fields, KvGeCurveCurveInt3d(), kVersion), Kvex::kInvalidData);
    EXPECT_TRUE(fields.log.empty());
    // A cubic spline is written as its fit data: without them, nothing.
    EXPECT_EQ(KvGeFileIOX::outFields(&fields, KvGeCubicSplineCurve2d(), kVersion), Kvex::kInvalidData);
    EXPECT_TRUE(fields.log.empty());
}

}  // namespace
