// The entity reader over a byte stream. Besides staying sound on any input,
// an entity that reads without error must write, and what it writes must
// read back, operation for operation. The first write may differ from the
// input in numbers (a line is written as a point and the step to parameter
// 1, an axis normalised), so the stream must settle after it: the second
// write has the first's operations, ints and flags, and a third repeats the
// second to rounding (a normalised axis may still move its last bit).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/io/KvGeFileIOX.h"
#include "tests/fuzz/filer/FilerFuzzInput.h"
#include "tests/kernel/io/RecordingFiler.h"
#include "tests/support/KvGeByteFiler.h"

namespace {

KvGeHookTable gBase;

void* capped(std::size_t bytes) { return bytes > kvfuzz::kMaxBlock ? nullptr : gBase.allocate(bytes); }
void* cappedArray(std::size_t bytes) {
    return bytes > kvfuzz::kMaxBlock ? nullptr : gBase.allocateArray(bytes);
}
void* cappedNear(std::size_t bytes, std::int32_t tag, const void* neighbour) {
    return bytes > kvfuzz::kMaxBlock ? nullptr : gBase.allocateNear(bytes, tag, neighbour);
}
void* cappedArrayNear(std::size_t bytes, std::int32_t tag, std::size_t count, const void* neighbour) {
    return bytes > kvfuzz::kMaxBlock ? nullptr : gBase.allocateArrayNear(bytes, tag, count, neighbour);
}

bool installCap() {
    gBase = kvGeHooks;
    kvGeHooks.allocate = &capped;
    kvGeHooks.allocateArray = &cappedArray;
    kvGeHooks.allocateNear = &cappedNear;
    kvGeHooks.allocateArrayNear = &cappedArrayNear;
    return true;
}

[[noreturn]] void fail(const char* what, int status) {
    std::fprintf(stderr, "filer fuzz: %s (status %d)\n", what, status);
    std::abort();
}

using Log = std::vector<kvtest::FilerEntry>;

template <class Entity>
bool written(const Entity& entity, const KvGeLibVersion& version, Log& log) {
    kvtest::RecordingFiler filer;
    const Kvex::ErrorStatus status = KvGeFileIOX::writeEntity(&filer, entity, version);
    // Memory refused by the hooks is the one excuse.
    if (status == Kvex::kOutOfMemory) return false;
    if (status != Kvex::kOk) fail("an entity read without error does not write", status);
    log = std::move(filer.log);
    return true;
}

bool nearlyEqual(std::uint64_t a, std::uint64_t b) {
    double x = 0.0;
    double y = 0.0;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return std::fabs(x - y) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)));
}

// Same operations, same ints and flags, and numbers equal when `numbers`.
bool repeats(const Log& first, const Log& second, bool numbers) {
    if (first.size() != second.size()) return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const kvtest::FilerEntry& a = first[i];
        const kvtest::FilerEntry& b = second[i];
        if (a.op != b.op) return false;
        const bool exact = a.op == kvtest::FilerOp::Bool || a.op == kvtest::FilerOp::Int ||
                           a.op == kvtest::FilerOp::Byte;
        if (!exact && !numbers) continue;
        for (int part = 0; part < 3; ++part)
            if (exact ? a.bits[part] != b.bits[part] : !nearlyEqual(a.bits[part], b.bits[part])) return false;
    }
    return true;
}

// The entity a written stream reads back as, and that entity's own stream;
// false when memory ran out on the way.
template <class Entity>
bool rewritten(const Log& stream, const KvGeLibVersion& version, Log& again) {
    kvtest::RecordingFiler filer(stream);
    Entity* read = nullptr;
    const Kvex::ErrorStatus status = KvGeFileIOX::readEntity(&filer, &read, nullptr, version);
    const std::unique_ptr<Entity> owned(read);
    if (status == Kvex::kOutOfMemory) return false;
    if (status != Kvex::kOk || !read) fail("what was written does not read back", status);
    if (!filer.replayedAll()) fail("what was written reads back short", 0);
    return written(*read, version, again);
}

template <class Entity>
void readOne(const std::uint8_t* data, std::size_t size, const KvGeLibVersion& version) {
    kvtest::ByteFiler filer(data, size);
    Entity* read = nullptr;
    const Kvex::ErrorStatus status = KvGeFileIOX::readEntity(&filer, &read, nullptr, version);
    const std::unique_ptr<Entity> owned(read);
    if (status != Kvex::kOk || !read) return;

    Log first;
    Log second;
    Log third;
    if (!written(*read, version, first) || !rewritten<Entity>(first, version, second)) return;
    if (!repeats(first, second, false)) fail("a second write has other fields", 0);
    if (rewritten<Entity>(second, version, third) && !repeats(second, third, true))
        fail("a third write differs from the second", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool capInstalled = installCap();
    (void)capInstalled;
    if (size < 1 || size > kvfuzz::kMaxInput) return 0;
    const KvGeLibVersion& version = kvfuzz::versionOf(data[0]);
    if (kvfuzz::is2d(data[0]))
        readOne<KvGeEntity2d>(data + 1, size - 1, version);
    else
        readOne<KvGeEntity3d>(data + 1, size - 1, version);
    return 0;
}
