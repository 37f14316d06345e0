// The binary dump of a NURBS curve's definition: one little-endian record
// appended to a file.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/foundation/KvGeArray.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbsDumpStatus.h"

namespace {

// Serialises one curve definition into a binary record and appends it to a file. The expected size
// is worked out first, the writer fills a buffer of that capacity, and the file is opened only
// after the buffer is found complete, so a failed build leaves the file untouched. Failures come
// back as status codes.
class ByteArray : public KvGeArray<unsigned char, ByteArray> {
public:
    using KvGeArray::KvGeArray;
};

// The record is built whole before the file is touched, byte by byte in
// little-endian order whatever the machine's.
class RecordWriter {
public:
    explicit RecordWriter(int capacity) noexcept : mBytes(capacity) {}

    void int32(std::int32_t value) noexcept {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i) put(static_cast<unsigned char>(bits >> (8 * i)));
    }
    void float64(double value) noexcept {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i) put(static_cast<unsigned char>(bits >> (8 * i)));
    }
    bool ok() const noexcept { return mOk; }
    const ByteArray& bytes() const noexcept { return mBytes; }

private:
    // Failure is sticky: once an append returns a negative index, later bytes are skipped, so a
    // single ok() check at the end covers the whole record.
    void put(unsigned char byte) noexcept { mOk = mOk && mBytes.append(byte) >= 0; }

    ByteArray mBytes;
    bool mOk = true;
};

}  // namespace

int KvGeImpNurbCurve3d::dumpToFile(const char* path) const {
    if (!path) return kNurbsDumpCannotOpen;
    const bool periodic = isPeriodicForm();
    // The weights count only when there is one per control point, because the loop below reads
    // mWeights[i] for each point.
    const bool rational = isRational() && mWeights.length() == mControlPoints.length();
    const int k = mKnots.length();
    const int n = mControlPoints.length();
    // The 20 bytes are five 32-bit integers: degree, periodic flag, knot count, rational flag and
    // point count. An open, non-rational curve with 8 knots and 4 points takes 20 + 64 + 96 = 180
    // bytes.
    const long long size = 20LL + (periodic ? 8 : 0) + 8LL * k + n * (24LL + (rational ? 8 : 0));
    if (size > 0x7fffffff) return kNurbsDumpNoMemory;
    RecordWriter record(static_cast<int>(size));
    record.int32(mDegree);
    record.int32(periodic ? 1 : 0);
    if (periodic) record.float64(endParam() - startParam());
    record.int32(k);
    for (int i = 0; i < k; ++i) record.float64(mKnots[i]);
    record.int32(rational ? 1 : 0);
    record.int32(n);
    for (int i = 0; i < n; ++i) {
        record.float64(mControlPoints[i].x);
        record.float64(mControlPoints[i].y);
        record.float64(mControlPoints[i].z);
        if (rational) record.float64(mWeights[i]);
    }
    if (!record.ok() || record.bytes().length() != size) return kNurbsDumpNoMemory;

    std::FILE* file = std::fopen(path, "ab");
    if (!file) return kNurbsDumpCannotOpen;
    const auto count = static_cast<std::size_t>(size);
    const bool written = std::fwrite(record.bytes().asArrayPtr(), 1, count, file) == count;
    // Buffered bytes may reach the disk only at the close, so its result counts too; the close
    // runs even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (!written) return kNurbsDumpWriteFailed;
    return closed ? kNurbsDumpOk : kNurbsDumpCloseFailed;
}
