/*
 * Keeps filer traffic in memory as a list of typed entries, so that tests can check the exact
 * sequence of writes and feed it back to a reader. Integer kinds go through put and take, kinds
 * made of doubles through putDoubles and takeDoubles, and all four call begin first, which counts
 * the operation and may fail it. Writes append to the log while reads move a separate cursor along
 * it, so one object can do both, or a log can be handed to a second filer.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/io/KvGeFiler.h"

namespace kvtest {

// Points and vectors have kinds of their own although their contents look alike, so reading a
// vector where a point was written is a mismatch.
enum class FilerOp { Bool, Int, Byte, Double, Point2d, Point3d, Vector2d, Vector3d };

// One filer operation with its value's bits and the version it was given.
struct FilerEntry {
    FilerOp op;
    // Integers use the first slot, doubles one slot each. Unused slots are zero, which the
    // bytewise comparison below depends on.
    std::uint64_t bits[3];
    KvGeLibVersion version;

    // Compares bit patterns, not numbers: a NaN equals itself, while 0.0 and -0.0 differ.
    bool operator==(const FilerEntry& other) const {
        return op == other.op && std::memcmp(bits, other.bits, sizeof bits) == 0 &&
               version == other.version;
    }
};

// Logs every write; reads replay the log from the start and answer
// kMismatch when the reader asks for another kind of value than was written
// there, kEndOfLog past its end. From operation `failFrom` on (counted from
// 0 over reads and writes) every call answers kInjected.
class RecordingFiler : public KvGeFiler {
public:
    static constexpr Kvex::ErrorStatus kEndOfLog = static_cast<Kvex::ErrorStatus>(901);
    static constexpr Kvex::ErrorStatus kMismatch = static_cast<Kvex::ErrorStatus>(902);
    static constexpr Kvex::ErrorStatus kInjected = static_cast<Kvex::ErrorStatus>(903);

    RecordingFiler() = default;
    // Inside the initializer the name means the parameter, which is moved into the member. Replay
    // starts at entry 0.
    explicit RecordingFiler(std::vector<FilerEntry> log) : log(std::move(log)) {}

    std::vector<FilerEntry> log;
    // Index of the entry the next read takes; a failed read leaves it where it is.
    std::size_t next = 0;
    long operations = 0;
    // Negative means that no failure is injected.
    long failFrom = -1;

    bool replayedAll() const { return next == log.size(); }

    Kvex::ErrorStatus readBool(bool* v, const KvGeLibVersion& version) override {
        return takeInteger(FilerOp::Bool, version, v);
    }
    Kvex::ErrorStatus writeBool(bool v, const KvGeLibVersion& version) override {
        return put(FilerOp::Bool, version, v ? 1u : 0u);
    }
    Kvex::ErrorStatus readInt(std::int32_t* v, const KvGeLibVersion& version) override {
        return takeInteger(FilerOp::Int, version, v);
    }
    Kvex::ErrorStatus writeInt(std::int32_t v, const KvGeLibVersion& version) override {
        // Going through the unsigned type keeps the upper half of the slot zero: -1 is stored as
        // 4294967295 and takeInteger turns it back into -1.
        return put(FilerOp::Int, version, static_cast<std::uint32_t>(v));
    }
    Kvex::ErrorStatus readByte(std::uint8_t* v, const KvGeLibVersion& version) override {
        return takeInteger(FilerOp::Byte, version, v);
    }
    Kvex::ErrorStatus writeByte(std::uint8_t v, const KvGeLibVersion& version) override {
        return put(FilerOp::Byte, version, v);
    }
    Kvex::ErrorStatus readDouble(double* v, const KvGeLibVersion& version) override {
        return takeDoubles(FilerOp::Double, version, v);
    }
    Kvex::ErrorStatus writeDouble(double v, const KvGeLibVersion& version) override {
        return putDoubles(FilerOp::Double, version, v);
    }
    Kvex::ErrorStatus readPoint2d(KvGePoint2d* v, const KvGeLibVersion& version) override {
        return takeDoubles(FilerOp::Point2d, version, &v->x, &v->y);
    }
    Kvex::ErrorStatus writePoint2d(const KvGePoint2d& v, const KvGeLibVersion& version) override {
        return putDoubles(FilerOp::Point2d, version, v.x, v.y);
    }
    Kvex::ErrorStatus readPoint3d(KvGePoint3d* v, const KvGeLibVersion& version) override {
        return takeDoubles(FilerOp::Point3d, version, &v->x, &v->y, &v->z);
    }
    Kvex::ErrorStatus writePoint3d(const KvGePoint3d& v, const KvGeLibVersion& version) override {
        return putDoubles(FilerOp::Point3d, version, v.x, v.y, v.z);
    }
    Kvex::ErrorStatus readVector2d(KvGeVector2d* v, const KvGeLibVersion& version) override {
        return takeDoubles(FilerOp::Vector2d, version, &v->x, &v->y);
    }
    Kvex::ErrorStatus writeVector2d(const KvGeVector2d& v, const KvGeLibVersion& version) override {
        return putDoubles(FilerOp::Vector2d, version, v.x, v.y);
    }
    Kvex::ErrorStatus readVector3d(KvGeVector3d* v, const KvGeLibVersion& version) override {
        return takeDoubles(FilerOp::Vector3d, version, &v->x, &v->y, &v->z);
    }
    Kvex::ErrorStatus writeVector3d(const KvGeVector3d& v, const KvGeLibVersion& version) override {
        return putDoubles(FilerOp::Vector3d, version, v.x, v.y, v.z);
    }

private:
    // Runs before the log or cursor is touched, so an injected failure changes only the count.
    // With failFrom = 2, operations 0 and 1 proceed and 2 and later fail.
    Kvex::ErrorStatus begin() {
        const long index = operations++;
        return failFrom >= 0 && index >= failFrom ? kInjected : Kvex::kOk;
    }
    Kvex::ErrorStatus put(FilerOp op, const KvGeLibVersion& version, std::uint64_t bits) {
        // The test relies on kOk converting to false; every other status returns at once.
        if (const Kvex::ErrorStatus s = begin()) return s;
        log.push_back({op, {bits, 0, 0}, version});
        return Kvex::kOk;
    }
    // The version is not compared with the recorded one; tests that care look at the entry. On
    // failure the output is left alone.
    Kvex::ErrorStatus take(FilerOp op, const KvGeLibVersion&, std::uint64_t* bits) {
        if (const Kvex::ErrorStatus s = begin()) return s;
        if (next >= log.size()) return kEndOfLog;
        if (log[next].op != op) return kMismatch;
        *bits = log[next++].bits[0];
        return Kvex::kOk;
    }
    template <class T>
    Kvex::ErrorStatus takeInteger(FilerOp op, const KvGeLibVersion& version, T* v) {
        std::uint64_t bits = 0;
        const Kvex::ErrorStatus s = take(op, version, &bits);
        if (s != Kvex::kOk) return s;
        // A bool is true for any nonzero bits; the other types are narrowed through 32 bits,
        // undoing the cast made in writing.
        if constexpr (std::is_same_v<T, bool>)
            *v = bits != 0;
        else
            *v = static_cast<T>(static_cast<std::uint32_t>(bits));
        return Kvex::kOk;
    }
    // Takes one to three doubles, as bits has three slots. The comma fold runs left to right, so
    // x, y and z land in slots 0, 1 and 2.
    template <class... D>
    Kvex::ErrorStatus putDoubles(FilerOp op, const KvGeLibVersion& version, D... values) {
        if (const Kvex::ErrorStatus s = begin()) return s;
        FilerEntry entry{op, {0, 0, 0}, version};
        int i = 0;
        ((std::memcpy(&entry.bits[i++], &values, 8)), ...);
        log.push_back(entry);
        return Kvex::kOk;
    }
    // Fills the targets in the order putDoubles stored them. The kind check comes first, so
    // nothing is written to them on a mismatch.
    template <class... D>
    Kvex::ErrorStatus takeDoubles(FilerOp op, const KvGeLibVersion&, D*... values) {
        if (const Kvex::ErrorStatus s = begin()) return s;
        if (next >= log.size()) return kEndOfLog;
        if (log[next].op != op) return kMismatch;
        int i = 0;
        ((std::memcpy(values, &log[next].bits[i++], 8)), ...);
        // One step for the whole entry, however many doubles it held.
        ++next;
        return Kvex::kOk;
    }
};

}  // namespace kvtest
