// Every kind the factory makes, written, read and written again: the second
// stream repeats the first bit for bit, the entity read equals the one
// written, and the reader asks for exactly the values the writer gave.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"

namespace {

using kvtest::FilerOp;
using kvtest::RecordingFiler;

const KvGeLibVersion kVersions[] = {KvGeLibVersion::kVersion0_0, KvGeLibVersion::kVersion3_0,
                                     KvGeLibVersion::kVersion3_1, KvGeLibVersion::kVersion3_2};

template <class Entity>
void expectRoundTrip(const Entity& original, const KvGeLibVersion& version) {
    RecordingFiler first;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&first, original, version), Kvex::kOk);
    for (const kvtest::FilerEntry& entry : first.log) EXPECT_EQ(entry.version, version);

    RecordingFiler reader(first.log);
    Entity* read = nullptr;
    ASSERT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, version), Kvex::kOk);
    const std::unique_ptr<Entity> owned(read);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(reader.replayedAll());
    EXPECT_EQ(read->type(), original.type());
    EXPECT_TRUE(read->isEqualTo(original, kvGeGlobalTol));

    RecordingFiler second;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&second, *read, version), Kvex::kOk);
    EXPECT_TRUE(second.log == first.log);

    // The fields alone, as an outer record reads a nested one.
    RecordingFiler nested(first.log);
    std::int32_t code = 0;
    ASSERT_EQ(nested.readInt(&code, version), Kvex::kOk);
    Entity* inner = nullptr;
    ASSERT_EQ(KvGeFileIOX::readEntityOfType(&nested, &inner, code, version), Kvex::kOk);
    const std::unique_ptr<Entity> ownedInner(inner);
    EXPECT_TRUE(nested.replayedAll());
    EXPECT_TRUE(inner->isEqualTo(original, kvGeGlobalTol));
}

TEST(FilerRoundTrip, EveryKind3dAtEveryVersion) {
    for (const KvGeLibVersion& version : kVersions) {
        for (const auto& s : kvtest::filerSamples3d()) {
            SCOPED_TRACE(s.name);
            expectRoundTrip(*s.entity, version);
        }
    }
}

TEST(FilerRoundTrip, EveryKind2dAtEveryVersion) {
    for (const KvGeLibVersion& version : kVersions) {
        for (const auto& s : kvtest::filerSamples2d()) {
            SCOPED_TRACE(s.name);
            expectRoundTrip(*s.entity, version);
        }
    }
}

// Kinds without a field under a version gate: the stream written at any
// version is the one written at any other, and reads back into the same
// entity at every later version.
template <class Entity>
void expectSameAtEveryVersion(const Entity& original) {
    RecordingFiler oldest;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&oldest, original, KvGeLibVersion::kVersion0_0), Kvex::kOk);
    for (const KvGeLibVersion& later : kVersions) {
        RecordingFiler newer;
        ASSERT_EQ(KvGeFileIOX::writeEntity(&newer, original, later), Kvex::kOk);
        ASSERT_EQ(oldest.log.size(), newer.log.size());
        for (std::size_t i = 0; i < oldest.log.size(); ++i) {
            EXPECT_EQ(oldest.log[i].op, newer.log[i].op);
            EXPECT_EQ(0, std::memcmp(oldest.log[i].bits, newer.log[i].bits, sizeof oldest.log[i].bits));
        }
        RecordingFiler reader(oldest.log);
        Entity* read = nullptr;
        ASSERT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, later), Kvex::kOk);
        const std::unique_ptr<Entity> owned(read);
        EXPECT_TRUE(read->isEqualTo(original, kvGeGlobalTol));
    }
}

TEST(FilerRoundTrip, UngatedKindsAreTheSameAtEveryVersion) {
    for (const auto& s : kvtest::filerSamples3d()) {
        SCOPED_TRACE(s.name);
        if (!s.gated) expectSameAtEveryVersion(*s.entity);
    }
    for (const auto& s : kvtest::filerSamples2d()) {
        SCOPED_TRACE(s.name);
        if (!s.gated) expectSameAtEveryVersion(*s.entity);
    }
}

template <class Handle>
std::unique_ptr<Handle> readBack(const Handle& original, const KvGeLibVersion& version, std::size_t& operations) {
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::outFields(&filer, original, version), Kvex::kOk);
    operations = filer.log.size();
    RecordingFiler reader(filer.log);
    auto read = std::make_unique<Handle>();
    EXPECT_EQ(KvGeFileIOX::inFields(&reader, *read, version), Kvex::kOk);
    EXPECT_TRUE(reader.replayedAll());
    EXPECT_TRUE(read->isEqualTo(original, kvGeGlobalTol));
    return read;
}

template <class Curve>
std::pair<double, double> boundsOf(const Curve& curve) {
    KvGeInterval range;
    curve.getInterval(range);
    return {range.lowerBound(), range.upperBound()};
}

// A NURBS curve's interval is in the stream from 3.0 in 3-D and from 3.1 in
// 2-D, the 2-D fit data from any version but 0.0. What a stream does not
// carry reads back as the definition makes it; the evaluation mode is
// applied whatever the version, and a curve without fit points has no
// tangent flags after them.
TEST(FilerRoundTrip, NurbsFieldsFollowTheirVersionGates) {
    struct Gate {
        KvGeLibVersion version;
        bool interval3d;
        bool interval2d;
        bool fitData2d;
    };
    const Gate gates[] = {{KvGeLibVersion::kVersion0_0, false, false, false},
                          {KvGeLibVersion(2, 9, 0, 0), false, false, true},
                          {KvGeLibVersion::kVersion3_0, true, false, true},
                          {KvGeLibVersion::kVersion3_1, true, true, true}};
    const std::unique_ptr<KvGeNurbCurve3d> curve3d(kvtest::sampleNurbs3d());
    ASSERT_TRUE(curve3d->setInterval(KvGeInterval(0.5, 1.5, 1e-12)));
    curve3d->setEvaluationMode(1);
    const std::unique_ptr<KvGeNurbCurve2d> curve2d(kvtest::sampleRationalFitNurbs2d());
    curve2d->setEvaluationMode(1);
    const std::unique_ptr<KvGeNurbCurve2d> fitless2d(kvtest::sampleNurbs2d());
    std::size_t fitlessAtZero = 0;
    (void)readBack(*fitless2d, KvGeLibVersion::kVersion0_0, fitlessAtZero);
    const std::pair<double, double> knotRange3d(0.0, 2.0);
    for (const Gate& gate : gates) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(gate.version.majorVersion()) << "."
                                        << static_cast<int>(gate.version.minorVersion()));
        std::size_t operations = 0;
        const auto read3d = readBack(*curve3d, gate.version, operations);
        EXPECT_EQ(boundsOf(*read3d), gate.interval3d ? boundsOf(*curve3d) : knotRange3d);
        EXPECT_EQ(read3d->evaluationMode(), 1);

        const auto read2d = readBack(*curve2d, gate.version, operations);
        if (gate.interval2d) {
            EXPECT_EQ(boundsOf(*read2d), boundsOf(*curve2d));
        } else {
            EXPECT_NE(boundsOf(*read2d), boundsOf(*curve2d));
        }
        EXPECT_EQ(read2d->numFitPoints(), gate.fitData2d ? curve2d->numFitPoints() : 0);
        EXPECT_EQ(read2d->evaluationMode(), 1);

        // Interval: tolerance, two flags, two bounds; fit points: an empty array.
        (void)readBack(*fitless2d, gate.version, operations);
        EXPECT_EQ(operations, fitlessAtZero + (gate.interval2d ? 5 : 0) + (gate.fitData2d ? 3 : 0));
    }
}

std::vector<FilerOp> opsOf(const RecordingFiler& filer) {
    std::vector<FilerOp> ops;
    for (const auto& entry : filer.log) ops.push_back(entry.op);
    return ops;
}

double doubleAt(const RecordingFiler& filer, std::size_t i, int part = 0) {
    double value = 0.0;
    std::memcpy(&value, &filer.log[i].bits[part], 8);
    return value;
}

TEST(FilerRoundTrip, FieldsComeInTheirOrder) {
    const KvGeCircArc2d arc(KvGePoint2d(1.0, -1.0), 2.5, 0.5, 2.0, KvGeVector2d(0.0, 1.0), true);
    RecordingFiler arcFiler;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&arcFiler, arc, KvGeLibVersion::kVersion3_2), Kvex::kOk);
    EXPECT_EQ(opsOf(arcFiler), (std::vector<FilerOp>{FilerOp::Int, FilerOp::Point2d, FilerOp::Vector2d,
                                                     FilerOp::Double, FilerOp::Double, FilerOp::Double,
                                                     FilerOp::Bool}));
    EXPECT_EQ(arcFiler.log[0].bits[0], static_cast<std::uint64_t>(KvGeEntityType::kCircArc2d));
    EXPECT_EQ(doubleAt(arcFiler, 2, 1), 1.0);  // reference direction (0, 1)
    EXPECT_EQ(doubleAt(arcFiler, 3), 2.5);
    EXPECT_EQ(doubleAt(arcFiler, 4), 0.5);
    EXPECT_EQ(doubleAt(arcFiler, 5), 2.0);
    EXPECT_EQ(arcFiler.log[6].bits[0], 1u);

    // A line is its point and the step to its point at parameter 1.
    const KvGeLine3d line(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(0.5, 0.25, 0.125));
    RecordingFiler lineFiler;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&lineFiler, line, KvGeLibVersion::kVersion3_2), Kvex::kOk);
    EXPECT_EQ(opsOf(lineFiler), (std::vector<FilerOp>{FilerOp::Int, FilerOp::Point3d, FilerOp::Vector3d}));
    EXPECT_EQ(doubleAt(lineFiler, 2, 0), 0.5);
    EXPECT_EQ(doubleAt(lineFiler, 2, 2), 0.125);

    // A point on a curve: its parameter, then the curve's whole record.
    const KvGeLineSeg3d segment(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(2.0, 0.0, 0.0));
    const KvGePointOnCurve3d point(segment, 0.25);
    RecordingFiler pointFiler;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&pointFiler, point, KvGeLibVersion::kVersion3_2), Kvex::kOk);
    EXPECT_EQ(opsOf(pointFiler), (std::vector<FilerOp>{FilerOp::Int, FilerOp::Double, FilerOp::Int,
                                                       FilerOp::Point3d, FilerOp::Vector3d}));
    EXPECT_EQ(pointFiler.log[2].bits[0], static_cast<std::uint64_t>(KvGeEntityType::kLineSeg3d));
}

TEST(FilerRoundTrip, BoundBlocksKeepTheirForm) {
    for (const auto& s : kvtest::filerSamples3d()) {
        const auto* block = dynamic_cast<const KvGeBoundBlock3d*>(s.entity.get());
        if (!block) continue;
        RecordingFiler filer;
        ASSERT_EQ(KvGeFileIOX::writeEntity(&filer, *block, KvGeLibVersion::kVersion3_2), Kvex::kOk);
        KvGeBoundBlock3d read;
        RecordingFiler reader(filer.log);
        std::int32_t code = 0;
        ASSERT_EQ(reader.readInt(&code, KvGeLibVersion::kVersion3_2), Kvex::kOk);
        ASSERT_EQ(KvGeFileIOX::inFields(&reader, read, KvGeLibVersion::kVersion3_2), Kvex::kOk);
        EXPECT_EQ(read.isBox(), block->isBox()) << s.name;
    }
}

// The curve a point on a curve was read with stays its curve after the
// reader has let go of the nested handle: the point still evaluates on it,
// and asks for it through a handle of the curve's own kind.
TEST(FilerRoundTrip, NestedCurveOutlivesTheReader) {
    const KvGeCircArc3d arc(KvGePoint3d(0.0, 0.0, 0.0), KvGeVector3d(0.0, 0.0, 1.0), KvGeVector3d(1.0, 0.0, 0.0),
                            2.0, 0.0, 3.0);
    const KvGePointOnCurve3d original(arc, 1.0);
    RecordingFiler filer;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&filer, original, KvGeLibVersion::kVersion3_2), Kvex::kOk);

    RecordingFiler reader(filer.log);
    KvGeEntity3d* read = nullptr;
    ASSERT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, KvGeLibVersion::kVersion3_2), Kvex::kOk);
    const std::unique_ptr<KvGeEntity3d> owned(read);
    auto* point = dynamic_cast<KvGePointOnCurve3d*>(read);
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->point().isEqualTo(KvGePoint3d(2.0 * std::cos(1.0), 2.0 * std::sin(1.0), 0.0)));
    EXPECT_NE(dynamic_cast<const KvGeCircArc3d*>(point->curve()), nullptr);
    EXPECT_NE(point->curve(), &arc);
}

}  // namespace
