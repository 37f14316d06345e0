// The bridge with the stand-in extension library loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kernel/extension/KvGeExtensionBridge.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/extension/KvGeExtensionNames.h"
#include "tests/kernel/extension/ExtensionRoutines.h"
#include "tests/kernel/extension/ExtensionTestModule.h"

namespace {

namespace Name = KvGeExtensionName;
using kvgextest::ExternalObject;
using kvgextest::Storage;

// The module argument is null throughout the suite; the lookup test at the end shows that another
// value gives the same answer.
void* lookUp(const char* name) { return kvGeExtensionProcAddress(nullptr, name); }

// Turns a typed entry into the untyped form that lookUp returns, so that the two can be compared.
template <class F>
void* address(F* function) {
    return reinterpret_cast<void*>(function);
}

// The casts only carry an address across the bridge. The storage holds no constructed entity, so
// nothing may be called through the references.
const KvGeEntity3d& asEntity(const Storage& s) { return *reinterpret_cast<const KvGeEntity3d*>(&s); }
const KvGeImpEntity3d& asImpEntity(const Storage& s) { return *reinterpret_cast<const KvGeImpEntity3d*>(&s); }

class ExtensionPresent : public testing::Test {
protected:
    // The check on reset comes before the state entry is called through its looked-up address, so
    // a module that failed to load ends the test here instead of in a call through null. The tests
    // compare absolute counts such as curvesCreated, and so depend on the reset that closes this
    // method.
    void SetUp() override {
        if (!kvgextest::moduleCaseIs("present"))
            GTEST_SKIP() << "needs the extension module on the library path";
        reset = reinterpret_cast<kvgextest::ResetFn*>(lookUp(kvgextest::kResetName));
        ASSERT_NE(reset, nullptr) << "extension module not loaded";
        state = reinterpret_cast<kvgextest::StateFn*>(lookUp(kvgextest::kStateName))();
        bind = reinterpret_cast<kvgextest::BindFn*>(lookUp(kvgextest::kBindName));
        curveCreator = reinterpret_cast<kvgextest::CurveCreatorFn*>(lookUp(kvgextest::kCurveCreatorName));
        reset();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp has skipped or failed, and then reset may
        // still be null.
        if (reset != nullptr) reset();
    }

    kvgextest::ResetFn* reset = nullptr;
    kvgextest::State* state = nullptr;
    kvgextest::BindFn* bind = nullptr;
    kvgextest::CurveCreatorFn* curveCreator = nullptr;
};

// Releases what a test made through the library, also when it stops early.
struct MadeCurves {
    std::vector<void*> objects;
    // Releasing goes through the bridge, not through delete, so the module that made the objects
    // also frees them and counts each one in curvesDeleted.
    ~MadeCurves() {
        for (void* object : objects) kvGeExtDeleteCurve(object);
    }
};

// Before each round the library's curve entry is pointed at a new creator:
// every site keeps the creator it first found, and a site's first call never
// takes the entry another site found earlier.
TEST_F(ExtensionPresent, CreateCurveSitesEachKeepTheirOwnEntry) {
    static bool ran = false;
    // When the tests are repeated in one process, the first site would still hold creator 1 and
    // the null expected below could not occur.
    if (std::exchange(ran, true)) GTEST_SKIP() << "the sites keep their entries for the life of the process";

    const Storage curve{};
    int context = 0;
    const int sites = static_cast<int>(std::size(kvgextest::kCurveSites));
    // Declared outside the block because the block's end destroys made, and only after that can
    // the deletions be compared with the total.
    long total = 0;
    {
        MadeCurves made;
        // With the entry unbound the first site finds nothing. That failure must not be
        // remembered, since round 0 expects the same site to find creator 1.
        ASSERT_TRUE(bind(Name::kCreateExternalCurve, nullptr));
        EXPECT_EQ(kvgextest::kCurveSites[0].create(asEntity(curve), &context), nullptr);

        for (int round = 0; round < sites; ++round) {
            ASSERT_TRUE(bind(Name::kCreateExternalCurve, curveCreator(round + 1)));
            // Site n is first called in round n, when creator n + 1 is bound. In round 2, for
            // example, creator 3 is bound and sites 0, 1 and 2 must answer with creators 1, 2 and
            // 3. Rounds of 1, 2, up to 7 calls make 28 objects for the seven sites.
            for (int site = 0; site <= round; ++site) {
                SCOPED_TRACE(kvgextest::kCurveSites[site].name);
                void* object = kvgextest::kCurveSites[site].create(asEntity(curve), &context);
                ASSERT_NE(object, nullptr);
                made.objects.push_back(object);
                const auto* external = static_cast<const ExternalObject*>(object);
                EXPECT_EQ(external->kind, 15);
                EXPECT_EQ(external->creator, site + 1);
                EXPECT_EQ(external->source, &curve);
                EXPECT_EQ(external->context, &context);
            }
        }
        total = static_cast<long>(made.objects.size());
        EXPECT_EQ(total, sites * (sites + 1) / 2);
        EXPECT_EQ(state->curvesCreated, total);
    }
    // The library exports its delete entries under the 64-bit decoration only.
    EXPECT_EQ(state->curvesDeleted, total);
    // Shows that the curve releases did not end up in the surface entry.
    EXPECT_EQ(state->surfacesDeleted, 0);
}

TEST_F(ExtensionPresent, ExternalSurfaceIsMadeAndReleased) {
    const Storage surface{};
    void* made = kvGeExtCreateSurfaceForPlanarEnt(asImpEntity(surface));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<const ExternalObject*>(made)->kind, 28);
    // The recorded source is compared by address, which shows that the caller's own entity reached
    // the entry.
    EXPECT_EQ(static_cast<const ExternalObject*>(made)->source, &surface);
    EXPECT_EQ(state->surfacesCreated, 1);

    kvGeExtDeleteSurface(made);
    EXPECT_EQ(state->surfacesDeleted, 1);
    EXPECT_EQ(state->curvesDeleted, 0);
}

// The 64-bit form is preferred, the other form still serves a library that
// exports only it, and an entry once found stays whatever the library does.
TEST_F(ExtensionPresent, DeleteEntriesAreFoundUnderEitherDecoration) {
    void* wide = lookUp(Name::kDeleteExternalCurve64);
    // The surface entry is borrowed as a second, distinguishable address. It is bound under a
    // curve name and only compared, never called.
    void* other = lookUp(Name::kDeleteExternalSurface64);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(lookUp(Name::kDeleteExternalCurve), nullptr);

    ASSERT_TRUE(bind(Name::kDeleteExternalCurve, other));
    // Both names now resolve, to different addresses, so the result tells which of them was tried
    // first.
    KvGeExtensionEntry<void(void*)> bothForms{Name::kDeleteExternalCurve64, Name::kDeleteExternalCurve};
    EXPECT_EQ(address(bothForms.find()), wide);

    ASSERT_TRUE(bind(Name::kDeleteExternalCurve64, nullptr));
    // A new entry object is needed here: bothForms has already resolved and would not search
    // again, as the last check confirms.
    KvGeExtensionEntry<void(void*)> narrowOnly{Name::kDeleteExternalCurve64, Name::kDeleteExternalCurve};
    EXPECT_EQ(address(narrowOnly.find()), other);
    EXPECT_EQ(address(bothForms.find()), wide);
}

TEST_F(ExtensionPresent, FieldEntriesGetTheirArgumentsAndAnswerTheirStatus) {
    Storage handle{};
    Storage filerObject{};
    auto* filer = reinterpret_cast<KvGeFiler*>(&filerObject);
    const KvGeLibVersion version = KvGeLibVersion::kVersion3_1;
    for (const kvgextest::FieldRoutine& routine : kvgextest::kFieldRoutines) {
        SCOPED_TRACE(routine.name);
        // Cleared for each routine, so that a record left by the previous one cannot satisfy the
        // checks below.
        state->lastCall = {};
        EXPECT_EQ(routine.call(filer, &handle, version), kvgextest::kFieldStatusBase + routine.entry);
        EXPECT_EQ(state->lastCall.entry, routine.entry);
        EXPECT_EQ(state->lastCall.filer, filer);
        EXPECT_EQ(state->lastCall.handle, &handle);
        // The version is compared by address as well, so the forwarders have to pass the reference
        // on and not a copy.
        EXPECT_EQ(state->lastCall.version, &version);
    }
}

TEST_F(ExtensionPresent, BuildEntriesFillTheStorageGiven) {
    for (const kvgextest::BuildRoutine& routine : kvgextest::kBuildRoutines) {
        SCOPED_TRACE(routine.name);
        Storage storage{};
        EXPECT_EQ(routine.build(&storage), &storage);
        int mark = 0;
        // The entry leaves its mark in the first bytes of the storage. Copying it out avoids
        // reading the byte array through an int pointer.
        std::memcpy(&mark, storage.bytes, sizeof mark);
        EXPECT_EQ(mark, kvgextest::kMarkBase + routine.entry);
        EXPECT_EQ(state->lastCall.handle, &storage);
    }
}

TEST_F(ExtensionPresent, LookupIsExactIgnoresItsModuleArgumentAndRetries) {
    constexpr char kLate[] = "?late@@YAXXZ";
    const std::string curveName = Name::kCreateExternalCurve;
    // One character too few and one too many: neither a prefix of an exported name nor a longer
    // name may match.
    EXPECT_EQ(lookUp(curveName.substr(0, curveName.size() - 1).c_str()), nullptr);
    EXPECT_EQ(lookUp((curveName + "Z").c_str()), nullptr);
    EXPECT_EQ(lookUp(kLate), nullptr);

    void* entry = lookUp(Name::kCreateExternalSurface);
    ASSERT_NE(entry, nullptr);
    // The name has just failed, so finding it now proves that a failed lookup is not remembered.
    ASSERT_TRUE(bind(kLate, entry));
    EXPECT_EQ(lookUp(kLate), entry);
    // The address of a plain int is no module handle, so this lookup can succeed only if the
    // argument is ignored.
    int module = 0;
    EXPECT_EQ(kvGeExtensionProcAddress(&module, kLate), entry);
}

TEST_F(ExtensionPresent, ConcurrentFirstLookupsAgree) {
    // A fresh entry, so the threads below compete for its first resolution. The lookUp that
    // follows goes straight to the library and leaves this entry unresolved.
    KvGeExtensionEntry<void*(const KvGeImpEntity3d&)> entry{Name::kCreateExternalSurface};
    void* expected = lookUp(Name::kCreateExternalSurface);
    ASSERT_NE(expected, nullptr);
    std::atomic<int> disagreements{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                // Threads only count mismatches; the one expectation runs after the joins, which
                // also keep entry and the counter alive while the lambdas refer to them.
                if (address(entry.find()) != expected) disagreements.fetch_add(1);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(disagreements.load(), 0);
}

}  // namespace
