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

template <class Entity, class Create>
void expectRefused(const std::vector<kvtest::FilerSample<Entity>>& samples, const Corruption& c,
                   Create create) {
    SCOPED_TRACE(testing::Message() << c.sample << ", operation " << static_cast<int>(c.op) << " #" << c.nth);
    for (const auto& s : samples) {
        if (s.name != c.sample) continue;
        const std::vector<FilerEntry> log = corrupted(*s.entity, c);
        RecordingFiler reader(log);
        Entity* read = nullptr;
        EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), c.expected);
        // What reads writes.
        if (c.expected == Kvex::kOk) {
            RecordingFiler rewritten;
            EXPECT_EQ(KvGeFileIOX::writeEntity(&rewritten, *read, kVersion), Kvex::kOk);
        }
        delete read;

        // Read into an entity of the kind: untouched.
        std::int32_t code = s.entity->type();
        const std::unique_ptr<Entity> target(create(code));
        ASSERT_NE(target, nullptr);
        const auto before = fingerprint(*target);
        RecordingFiler fields(log);
        ASSERT_EQ(fields.readInt(&code, kVersion), Kvex::kOk);
        EXPECT_EQ(KvGeFileIOX::inFields(&fields, *target, kVersion), c.expected);
        if (c.expected != Kvex::kOk) {
            const auto after = fingerprint(*target);
            EXPECT_EQ(after.first, before.first);
            EXPECT_TRUE(after.second == before.second);
        }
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
};

const Corruption kCorruptions2d[] = {
    {"circular arc", FilerOp::Vector2d, 0, {0, 0, 0}, Kvex::kInvalidData},
    {"circular arc", FilerOp::Double, 0, {kNaN}, Kvex::kInvalidData},
    {"elliptical arc", FilerOp::Vector2d, 1, {2, 0, 0}, Kvex::kInvalidData},
    {"point on line", FilerOp::Int, 1, {Type::kLine3d}, Kvex::kUnhandledType},
    {"point on line", FilerOp::Int, 1, {Type::kBoundBlock2d}, Kvex::kWrongEntityKind},
    {"intersection", FilerOp::Double, 0, {-kInf}, Kvex::kInvalidData},  // first range's tolerance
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

// What would not read back is not written: a point on no curve, an
// intersection without curves.
TEST(FilerHostile, WritersRefuseEntitiesWithoutTheirParts) {
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::writeEntity(&filer, KvGePointOnCurve3d(), kVersion), Kvex::kInvalidData);
    EXPECT_EQ(filer.log.size(), 1u);  // the code only
    RecordingFiler fields;
    EXPECT_EQ(KvGeFileIOX::outFields(&fields, KvGeCurveCurveInt3d(), kVersion), Kvex::kInvalidData);
    EXPECT_TRUE(fields.log.empty());
}

}  // namespace
