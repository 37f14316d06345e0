/*
 * Provides an in-memory KvGeFiler for tests that save and load geometry. The public reads and
 * writes pass through four private helpers, which first call begin() to count the operation and to
 * decide whether it must fail. Reads and writes share one byte vector: writes extend its end and
 * reads advance mRead, so one object can be written and then read back.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/io/KvGeFiler.h"

namespace kvtest {

// A filer over a byte stream in memory, in the machine's byte order: bool and byte one
// byte, int four, double eight, points and vectors their coordinates in
// turn. Writes append; reads take bytes from the front and answer
// kEndOfStream once the stream runs out. Every operation can be made to fail
// from a given one on, and each counts the operations it has done.
class ByteFiler : public KvGeFiler {
public:
    // Neither status may equal kOk, and they differ from each other, so a test can tell a short
    // stream from a planned failure.
    static constexpr Kvex::ErrorStatus kEndOfStream = static_cast<Kvex::ErrorStatus>(1001);
    static constexpr Kvex::ErrorStatus kInjected = static_cast<Kvex::ErrorStatus>(1002);

    ByteFiler() = default;
    ByteFiler(const std::uint8_t* data, std::size_t size) : mBytes(data, data + size) {}
    explicit ByteFiler(std::vector<std::uint8_t> bytes) : mBytes(std::move(bytes)) {}

    const std::vector<std::uint8_t>& bytes() const noexcept { return mBytes; }
    // Cannot wrap below zero, because a read moves mRead only after checking that enough bytes are
    // left.
    std::size_t remaining() const noexcept { return mBytes.size() - mRead; }
    long operations() const noexcept { return mOperations; }
    // Operation `index` (from 0) and every later one answer kInjected.
    void failFrom(long index) noexcept { mFailFrom = index; }

    Kvex::ErrorStatus readBool(bool* v, const KvGeLibVersion&) override {
        // The byte goes to a local first, so the caller's bool is untouched on failure; any
        // non-zero byte reads as true.
        std::uint8_t b = 0;
        const Kvex::ErrorStatus s = take(&b, 1);
        if (s == Kvex::kOk) *v = b != 0;
        return s;
    }
    Kvex::ErrorStatus writeBool(bool v, const KvGeLibVersion&) override {
        const std::uint8_t b = v ? 1 : 0;
        return put(&b, 1);
    }
    Kvex::ErrorStatus readInt(std::int32_t* v, const KvGeLibVersion&) override { return take(v, 4); }
    Kvex::ErrorStatus writeInt(std::int32_t v, const KvGeLibVersion&) override { return put(&v, 4); }
    Kvex::ErrorStatus readByte(std::uint8_t* v, const KvGeLibVersion&) override { return take(v, 1); }
    Kvex::ErrorStatus writeByte(std::uint8_t v, const KvGeLibVersion&) override { return put(&v, 1); }
    Kvex::ErrorStatus readDouble(double* v, const KvGeLibVersion&) override { return take(v, 8); }
    Kvex::ErrorStatus writeDouble(double v, const KvGeLibVersion&) override { return put(&v, 8); }
    // A point counts as one operation, not one for each coordinate, which matters when choosing an
    // index for failFrom().
    Kvex::ErrorStatus readPoint2d(KvGePoint2d* v, const KvGeLibVersion&) override {
        return takeCoordinates(&v->x, &v->y);
    }
    Kvex::ErrorStatus writePoint2d(const KvGePoint2d& v, const KvGeLibVersion&) override {
        return putCoordinates(v.x, v.y);
    }
    Kvex::ErrorStatus readPoint3d(KvGePoint3d* v, const KvGeLibVersion&) override {
        return takeCoordinates(&v->x, &v->y, &v->z);
    }
    Kvex::ErrorStatus writePoint3d(const KvGePoint3d& v, const KvGeLibVersion&) override {
        return putCoordinates(v.x, v.y, v.z);
    }
    Kvex::ErrorStatus readVector2d(KvGeVector2d* v, const KvGeLibVersion&) override {
        return takeCoordinates(&v->x, &v->y);
    }
    Kvex::ErrorStatus writeVector2d(const KvGeVector2d& v, const KvGeLibVersion&) override {
        return putCoordinates(v.x, v.y);
    }
    Kvex::ErrorStatus readVector3d(KvGeVector3d* v, const KvGeLibVersion&) override {
        return takeCoordinates(&v->x, &v->y, &v->z);
    }
    Kvex::ErrorStatus writeVector3d(const KvGeVector3d& v, const KvGeLibVersion&) override {
        return putCoordinates(v.x, v.y, v.z);
    }

private:
    // The count goes up even when the operation then fails. After failFrom(2), operations 0 and 1
    // succeed, and 2, 3 and later ones answer kInjected.
    Kvex::ErrorStatus begin() noexcept {
        const long index = mOperations++;
        return mFailFrom >= 0 && index >= mFailFrom ? kInjected : Kvex::kOk;
    }

    Kvex::ErrorStatus take(void* to, std::size_t n) {
        // This form relies on kOk being zero: any other status counts as true and is returned at
        // once.
        if (const Kvex::ErrorStatus s = begin()) return s;
        // A short read takes nothing. With 3 bytes left, reading an int fails and leaves all 3, so
        // a byte could still be read.
        if (remaining() < n) return kEndOfStream;
        std::memcpy(to, mBytes.data() + mRead, n);
        mRead += n;
        return Kvex::kOk;
    }
    Kvex::ErrorStatus put(const void* from, std::size_t n) {
        // An injected failure returns before the stream is touched, so no partial value is left
        // behind.
        if (const Kvex::ErrorStatus s = begin()) return s;
        const auto* bytes = static_cast<const std::uint8_t*>(from);
        mBytes.insert(mBytes.end(), bytes, bytes + n);
        return Kvex::kOk;
    }
    template <class... D>
    Kvex::ErrorStatus takeCoordinates(D*... to) {
        if (const Kvex::ErrorStatus s = begin()) return s;
        // The whole size is checked first, 16 bytes for two coordinates or 24 for three, so a
        // short stream never leaves a point half filled. The fold below then runs left to right,
        // which keeps the order x, y, z.
        if (remaining() < 8 * sizeof...(D)) return kEndOfStream;
        ((std::memcpy(to, mBytes.data() + mRead, 8), mRead += 8), ...);
        return Kvex::kOk;
    }
    template <class... D>
    Kvex::ErrorStatus putCoordinates(D... from) {
        // The coordinates arrive by value, so the addresses taken below are those of local copies.
        // Eight bytes are stored from each, so D has to be a type of that size.
        if (const Kvex::ErrorStatus s = begin()) return s;
        (mBytes.insert(mBytes.end(), reinterpret_cast<const std::uint8_t*>(&from),
                       reinterpret_cast<const std::uint8_t*>(&from) + 8),
         ...);
        return Kvex::kOk;
    }

    std::vector<std::uint8_t> mBytes;
    // Position of the next byte to read; writing does not move it.
    std::size_t mRead = 0;
    long mOperations = 0;
    // Negative means that no failure is planned; begin() tests the sign before comparing the
    // index.
    long mFailFrom = -1;
};

}  // namespace kvtest
