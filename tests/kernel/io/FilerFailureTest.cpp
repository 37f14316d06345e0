// A filer that fails part way, and allocations that fail: the status comes
// back unchanged, the entity read into keeps its state unless a whole group
// arrived, and nothing is left allocated (the test main counts the blocks).
#include <gtest/gtest.h>

#include <memory>

#include "kernel/io/KvGeEntityFactory.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/io/FilerTestEntities.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using kvtest::RecordingFiler;

const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;

// What an entity shows of itself: the writer's status and stream.
template <class Entity>
std::pair<Kvex::ErrorStatus, std::vector<kvtest::FilerEntry>> fingerprint(const Entity& entity) {
    RecordingFiler filer;
    const Kvex::ErrorStatus status = KvGeFileIOX::outFields(&filer, entity, kVersion);
    return {status, filer.log};
}

template <class Entity>
Entity* created(std::int32_t code);
template <>
KvGeEntity2d* created(std::int32_t code) {
    return kvGeCreateEntity2d(code, nullptr);
}
template <>
KvGeEntity3d* created(std::int32_t code) {
    return kvGeCreateEntity3d(code, nullptr);
}

template <class Entity>
void expectFailuresStopCleanly(const Entity& original) {
    RecordingFiler written;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&written, original, kVersion), Kvex::kOk);
    const long count = static_cast<long>(written.log.size());
    for (long k = 0; k < count; ++k) {
        SCOPED_TRACE(testing::Message() << "failing from operation " << k << " of " << count);

        // Writing stops at the failing operation.
        RecordingFiler writer;
        writer.failFrom = k;
        EXPECT_EQ(KvGeFileIOX::writeEntity(&writer, original, kVersion), RecordingFiler::kInjected);
        EXPECT_EQ(static_cast<long>(writer.log.size()), k);

        // A record read afresh: null when the code itself failed.
        RecordingFiler reader(written.log);
        reader.failFrom = k;
        Entity* read = nullptr;
        EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), RecordingFiler::kInjected);
        const std::unique_ptr<Entity> owned(read);
        EXPECT_EQ(read == nullptr, k == 0);

        // A nested record: nothing handed out.
        if (k == 0) continue;
        RecordingFiler nested(written.log);
        nested.failFrom = k;
        std::int32_t code = 0;
        ASSERT_EQ(nested.readInt(&code, kVersion), Kvex::kOk);
        Entity* inner = reinterpret_cast<Entity*>(&nested);
        EXPECT_EQ(KvGeFileIOX::readEntityOfType(&nested, &inner, code, kVersion), RecordingFiler::kInjected);
        EXPECT_EQ(inner, nullptr);

        // Fields read into an entity: it shows what it showed before.
        const std::unique_ptr<Entity> target(created<Entity>(code));
        ASSERT_NE(target, nullptr);
        const auto before = fingerprint(*target);
        RecordingFiler fields(written.log);
        fields.failFrom = k;
        ASSERT_EQ(fields.readInt(&code, kVersion), Kvex::kOk);
        EXPECT_EQ(KvGeFileIOX::inFields(&fields, *target, kVersion), RecordingFiler::kInjected);
        const auto after = fingerprint(*target);
        EXPECT_EQ(after.first, before.first);
        EXPECT_TRUE(after.second == before.second);
    }
}

TEST(FilerFailure, EveryOperationOfEveryKind3d) {
    for (const auto& s : kvtest::filerSamples3d()) {
        SCOPED_TRACE(s.name);
        expectFailuresStopCleanly(*s.entity);
    }
}

TEST(FilerFailure, EveryOperationOfEveryKind2d) {
    for (const auto& s : kvtest::filerSamples2d()) {
        SCOPED_TRACE(s.name);
        expectFailuresStopCleanly(*s.entity);
    }
}

// The k-th allocation of a read refused, for every k until one read needs
// no more: a whole entity or kOutOfMemory, and no block left behind.
template <class Entity>
void expectAllocationFailuresStopCleanly(const Entity& original) {
    RecordingFiler written;
    ASSERT_EQ(KvGeFileIOX::writeEntity(&written, original, kVersion), Kvex::kOk);
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(testing::Message() << "allocations allowed: " << allowed);
        RecordingFiler reader(written.log);
        Entity* read = nullptr;
        Kvex::ErrorStatus status;
        long failures;
        {
            const kvtest::FailAllocations fail(allowed);
            status = KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion);
            failures = kvtest::FailAllocations::failures();
        }
        const std::unique_ptr<Entity> owned(read);
        if (status == Kvex::kOk) {
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(read->isEqualTo(original, kvGeGlobalTol));
            if (failures == 0) break;
        } else {
            EXPECT_EQ(status, Kvex::kOutOfMemory);
        }
        ASSERT_LT(allowed, 200);
    }
}

TEST(FilerFailure, EveryAllocationOfEveryKind) {
    for (const auto& s : kvtest::filerSamples3d()) {
        SCOPED_TRACE(s.name);
        expectAllocationFailuresStopCleanly(*s.entity);
    }
    for (const auto& s : kvtest::filerSamples2d()) {
        SCOPED_TRACE(s.name);
        expectAllocationFailuresStopCleanly(*s.entity);
    }
}

}  // namespace
