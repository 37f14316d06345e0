// The extension library's kinds in the factory and the filer, with the
// stand-in library on the library path ("present") and without it
// ("absent"). The stand-in's handles are only marked storage: the tests give
// the storage back themselves rather than destroy what is no handle.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/extension/KvGeExtensionBridge.h"
#include "kernel/extension/KvGeExtensionNames.h"
#include "kernel/io/KvGeEntityFactory.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/kernel/extension/ExtensionRoutines.h"
#include "tests/kernel/extension/ExtensionTestModule.h"
#include "tests/kernel/io/RecordingFiler.h"

namespace {

using kvtest::RecordingFiler;
using Type = KvGeEntityType;

const KvGeLibVersion kVersion = KvGeLibVersion::kVersion3_2;

struct ExtensionKind {
    std::int32_t code;
    int factoryEntry;  // the stand-in's number of the entry the factory calls
    int nestedEntry;   // and of the one a nested record is built with
};

const ExtensionKind kKinds[] = {
    {Type::kSphere, 201, 301},          {Type::kCylinder, 302, 302},        {Type::kTorus, 202, 202},
    {Type::kCone, 303, 303},            {Type::kExternalSurface, 204, 305}, {Type::kNurbSurface, 205, 306},
    {Type::kOffsetSurface, 307, 307},   {Type::kExternalCurve3d, 206, 308}, {Type::kEllipCone, 203, 304},
};

std::vector<kvtest::FilerEntry> codeOnly(std::int32_t code) {
    RecordingFiler filer;
    (void)filer.writeInt(code, kVersion);
    return filer.log;
}

int markOf(const void* storage) {
    int mark = 0;
    std::memcpy(&mark, storage, sizeof mark);
    return mark;
}

// Storage the stand-in only marked: given back, never destroyed.
void release(KvGeEntity3d* storage) { KvGeEntity3d::operator delete(storage); }

// ------------------------------------------------------------------ absent

class FilerExtensionAbsent : public testing::Test {
protected:
    void SetUp() override {
        if (!kvgextest::moduleCaseIs("absent")) GTEST_SKIP() << "needs the extension module out of reach";
    }
};

TEST_F(FilerExtensionAbsent, FactoryMakesNothing) {
    for (const ExtensionKind& kind : kKinds) {
        EXPECT_EQ(kvGeCreateEntity3d(kind.code, nullptr), nullptr) << kind.code;
    }
}

TEST_F(FilerExtensionAbsent, RecordsAnswerMissingEntryAndHandOutNothing) {
    for (const ExtensionKind& kind : kKinds) {
        SCOPED_TRACE(kind.code);
        RecordingFiler reader(codeOnly(kind.code));
        KvGeEntity3d* read = reinterpret_cast<KvGeEntity3d*>(&reader);
        EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kExtensionEntryMissing);
        EXPECT_EQ(read, nullptr);
        KvGeEntity3d* nested = reinterpret_cast<KvGeEntity3d*>(&reader);
        EXPECT_EQ(KvGeFileIOX::readEntityOfType(&reader, &nested, kind.code, kVersion),
                  Kvex::kExtensionEntryMissing);
        EXPECT_EQ(nested, nullptr);
    }
    // No entry builds a 2-D external curve, with or without the library.
    RecordingFiler reader(codeOnly(Type::kExternalCurve2d));
    KvGeEntity2d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kUnhandledType);
    EXPECT_EQ(read, nullptr);
}

TEST_F(FilerExtensionAbsent, FieldFormatsAnswerMissingEntry) {
    kvgextest::Storage storage{};
    RecordingFiler filer;
    EXPECT_EQ(KvGeFileIOX::inFields(&filer, reinterpret_cast<KvGeTorus&>(storage), kVersion),
              Kvex::kExtensionEntryMissing);
    EXPECT_EQ(KvGeFileIOX::outFields(&filer, reinterpret_cast<const KvGeSphere&>(storage), kVersion),
              Kvex::kExtensionEntryMissing);
    EXPECT_TRUE(filer.log.empty());
}

// A point on a surface whose surface is of the library's kinds.
TEST_F(FilerExtensionAbsent, NestedSurfaceOfTheLibrary) {
    RecordingFiler stream;
    (void)stream.writeInt(Type::kPointOnSurface, kVersion);
    (void)stream.writePoint2d(KvGePoint2d(0.5, 0.5), kVersion);
    (void)stream.writeInt(Type::kSphere, kVersion);
    RecordingFiler reader(stream.log);
    KvGeEntity3d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion), Kvex::kExtensionEntryMissing);
    delete read;
}

// ----------------------------------------------------------------- present

class FilerExtensionPresent : public testing::Test {
protected:
    void SetUp() override {
        if (!kvgextest::moduleCaseIs("present")) GTEST_SKIP() << "needs the extension module on the library path";
        reset = reinterpret_cast<kvgextest::ResetFn*>(kvGeExtensionProcAddress(nullptr, kvgextest::kResetName));
        ASSERT_NE(reset, nullptr) << "extension module not loaded";
        state = reinterpret_cast<kvgextest::StateFn*>(kvGeExtensionProcAddress(nullptr, kvgextest::kStateName))();
        bind = reinterpret_cast<kvgextest::BindFn*>(kvGeExtensionProcAddress(nullptr, kvgextest::kBindName));
        reset();
    }
    void TearDown() override {
        if (reset != nullptr) reset();
    }

    kvgextest::ResetFn* reset = nullptr;
    kvgextest::State* state = nullptr;
    kvgextest::BindFn* bind = nullptr;
};

TEST_F(FilerExtensionPresent, FactoryBuildsThroughItsEntries) {
    for (const ExtensionKind& kind : kKinds) {
        KvGeEntity3d* made = kvGeCreateEntity3d(kind.code, nullptr);
        ASSERT_NE(made, nullptr) << kind.code;
        EXPECT_EQ(markOf(made), kvgextest::kMarkBase + kind.factoryEntry) << kind.code;
        release(made);
    }
}

// The library's status comes back with its handle, which is the caller's.
TEST_F(FilerExtensionPresent, RecordHandsOverWhatTheLibraryRead) {
    RecordingFiler reader(codeOnly(Type::kSphere));
    KvGeEntity3d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntity(&reader, &read, nullptr, kVersion),
              static_cast<Kvex::ErrorStatus>(kvgextest::kFieldStatusBase + 1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(markOf(read), kvgextest::kMarkBase + 201);
    EXPECT_EQ(state->lastCall.entry, 1);
    EXPECT_EQ(state->lastCall.filer, &reader);
    EXPECT_EQ(state->lastCall.handle, read);
    EXPECT_EQ(state->lastCall.version, &kVersion);
    release(read);
}

Kvex::ErrorStatus readNothing(KvGeFiler*, void*, const KvGeLibVersion&) { return Kvex::kOk; }

// Nested records are built with the filer's own entries (the torus's
// initialise entry among them). The field readers are pointed at one that
// succeeds before the filer first looks them up, so that the handles come
// back.
TEST_F(FilerExtensionPresent, NestedRecordsUseTheFilerEntries) {
    namespace Name = KvGeExtensionName;
    ASSERT_TRUE(bind(Name::kInFieldsSphere, reinterpret_cast<void*>(&readNothing)));
    ASSERT_TRUE(bind(Name::kInFieldsTorus, reinterpret_cast<void*>(&readNothing)));
    for (std::int32_t code : {Type::kSphere, Type::kTorus}) {
        RecordingFiler reader;
        KvGeEntity3d* read = nullptr;
        ASSERT_EQ(KvGeFileIOX::readEntityOfType(&reader, &read, code, kVersion), Kvex::kOk);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(markOf(read), kvgextest::kMarkBase + (code == Type::kSphere ? 301 : 202));
        release(read);
    }
}

// An entry the library lacks: its storage is given back, nothing handed out.
TEST_F(FilerExtensionPresent, MissingEntryFreesTheStorage) {
    ASSERT_TRUE(bind(KvGeExtensionName::kConstructCone, nullptr));
    RecordingFiler reader;
    KvGeEntity3d* read = nullptr;
    EXPECT_EQ(KvGeFileIOX::readEntityOfType(&reader, &read, Type::kCone, kVersion),
              Kvex::kExtensionEntryMissing);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(kvGeCreateEntity3d(Type::kCone, nullptr), nullptr);
}

}  // namespace
