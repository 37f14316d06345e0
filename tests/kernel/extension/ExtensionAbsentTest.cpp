// The bridge without the extension library: it runs from the folder that
// holds the module, which the loader must not search.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/extension/KvGeExtensionBridge.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/extension/KvGeExtensionNames.h"
#include "tests/kernel/extension/ExtensionRoutines.h"
#include "tests/kernel/extension/ExtensionTestModule.h"

namespace {

namespace Name = KvGeExtensionName;
using kvgextest::Storage;

class ExtensionAbsent : public testing::Test {
protected:
    // The case is chosen outside the program, so a mismatch skips instead of failing. A skip
    // raised in SetUp also keeps the test body from running.
    void SetUp() override {
        if (!kvgextest::moduleCaseIs("absent")) GTEST_SKIP() << "needs the extension module out of reach";
    }
};

// Each test asks twice: a failed load is tried again and must stay harmless.
constexpr int kRounds = 2;

// The pattern is nonzero in each byte, so zeros written by a routine would show up in the later
// comparison as clearly as other data.
Storage filled() {
    Storage s;
    std::memset(s.bytes, 0xA5, sizeof s.bytes);
    return s;
}

TEST_F(ExtensionAbsent, EveryLookupAnswersNull) {
    // The list mixes entries the bridge forwards to with kStateName, which the tests themselves
    // use to reach the module's state. A null for that one too shows the module is not loaded at
    // all.
    const char* const names[] = {
        Name::kCreateExternalSurface,  Name::kCreateExternalCurve,   Name::kDeleteExternalSurface64,
        Name::kDeleteExternalSurface,  Name::kDeleteExternalCurve64, Name::kDeleteExternalCurve,
        Name::kInitializeTorus,        Name::kConstructCone,         Name::kInFieldsTorus,
        Name::kOutFieldsCurveBoundary, kvgextest::kStateName,
    };
    for (int round = 0; round < kRounds; ++round) {
        for (const char* name : names) EXPECT_EQ(kvGeExtensionProcAddress(nullptr, name), nullptr) << name;
    }
}

TEST_F(ExtensionAbsent, NoExternalObjectsAndReleasesDoNothing) {
    const Storage entity = filled();
    int context = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const kvgextest::CurveSite& site : kvgextest::kCurveSites) {
            EXPECT_EQ(site.create(*reinterpret_cast<const KvGeEntity3d*>(&entity), &context), nullptr)
                << site.name;
        }
        // The bytes behind the reference are no real entity, so the call has to answer null
        // without using them as one.
        EXPECT_EQ(kvGeExtCreateSurfaceForPlanarEnt(*reinterpret_cast<const KvGeImpEntity3d*>(&entity)),
                  nullptr);

        // A fresh copy each round, with the same fill as entity, which therefore serves as the
        // reference for the comparison below. Null is passed to the curve release as well.
        Storage external = filled();
        kvGeExtDeleteCurve(&external);
        kvGeExtDeleteSurface(&external);
        kvGeExtDeleteCurve(nullptr);
        EXPECT_EQ(std::memcmp(&external, &entity, sizeof external), 0);
    }
}

TEST_F(ExtensionAbsent, FieldRoutinesAnswerEntryMissing) {
    Storage handle = filled();
    const KvGeLibVersion version;
    for (int round = 0; round < kRounds; ++round) {
        for (const kvgextest::FieldRoutine& routine : kvgextest::kFieldRoutines) {
            // The filer is null here, so the answer has to come before anything is read or written
            // through it.
            EXPECT_EQ(routine.call(nullptr, &handle, version), 53) << routine.name;
        }
    }
}

TEST_F(ExtensionAbsent, BuildRoutinesLeaveTheStorageUntouched) {
    const Storage untouched = filled();
    for (int round = 0; round < kRounds; ++round) {
        for (const kvgextest::BuildRoutine& routine : kvgextest::kBuildRoutines) {
            // Each routine gets its own storage, so a stray write is reported under the name of
            // the routine that made it.
            Storage storage = filled();
            EXPECT_EQ(routine.build(&storage), nullptr) << routine.name;
            EXPECT_EQ(std::memcmp(&storage, &untouched, sizeof storage), 0) << routine.name;
        }
    }
}

}  // namespace
