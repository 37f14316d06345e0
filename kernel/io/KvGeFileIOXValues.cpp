// The value formats: arrays, knot vectors, intervals, tolerances, matrices,
// versions, points, vectors, scales and the surface header.
#include <algorithm>
#include <cmath>

#include "kernel/entities/surface/KvGeSurface.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeScale2d.h"
#include "kernel/foundation/KvGeScale3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/io/KvGeFieldStream.h"
#include "kernel/io/KvGeFileIOX.h"

namespace {

// Elements read ahead of storage: one growth step of the kernel's arrays.
constexpr int kReadGrowLength = 8;

// The number of elements of type T that fit in 64 KiB: 8192 for an 8-byte double, 16384 for a
// 32-bit integer. readArray uses it both as the most it reserves on the word of the header and as
// the least spare room it is willing to restore.
template <class T>
constexpr int kReadAhead = static_cast<int>(65536 / sizeof(T));

// The lengths, then one element per logical-length entry. The elements are
// appended as they arrive, so that storage follows the data and a count the
// stream does not back up costs at most one growth step; a physical length
// below the logical one is raised to it, so that every element written is
// read. The spare room written is restored only while it stays within the
// data's own size or a growth step.
template <class T, class Array>
Kvex::ErrorStatus readArray(KvGeFiler* filer, Array& array, const KvGeLibVersion& version) {
    std::int32_t logical = 0;
    std::int32_t physical = 0;
    std::int32_t grow = 0;
    KvGeFieldReader read(filer, version);
    // A status converts to true when it is an error, so this form, used throughout, returns the
    // first failure and falls through on kOk.
    if (const Kvex::ErrorStatus status = read(logical, physical, grow)) return status;
    // These checks come before the array is touched, so a refused header leaves the caller's
    // contents as they were. A failure further down leaves the array emptied or holding only the
    // elements read so far.
    if (logical < 0 || physical < 0 || grow < 1) return Kvex::kInvalidData;

    // With a logical length of 10 and a physical length of 4 this gives 10, the raised physical
    // length.
    const int wanted = std::max(logical, physical);
    // Emptying the array first makes append fill it from index 0, so old elements are neither kept
    // nor mixed with the new ones.
    array.setLogicalLength(0);
    // The stream's grow length waits for the end: while the data comes in
    // the array grows by the ordinary rule, not by whatever step it names.
    array.setGrowLength(kReadGrowLength);
    // For doubles, a header that asks for 1,000,000 elements reserves 8192 here, and append grows
    // the rest as the data arrives. A header that asks for 100 reserves exactly 100. Storage that
    // is already larger is left alone until the end.
    const int ahead = std::min(wanted, kReadAhead<T>);
    if (ahead > array.physicalLength()) {
        array.setPhysicalLength(ahead);
        if (array.physicalLength() != ahead) return Kvex::kOutOfMemory;
    }
    for (std::int32_t i = 0; i < logical; ++i) {
        T element{};
        if (const Kvex::ErrorStatus status = read(element)) return status;
        // A negative result from append is its failure signal, here taken as lack of memory.
        if (array.append(element) < 0) return Kvex::kOutOfMemory;
    }

    const long long spare = static_cast<long long>(wanted) - logical;
    // Examples with doubles: lengths 100 and 5000 leave 4900 spare, within 8192, so 5000 is
    // restored. Lengths 20000 and 30000 leave 10000 spare, within the 20000 of data, so 30000 is
    // restored. Lengths 100 and 1,000,000 leave 999,900 spare, above both limits, so the array
    // keeps the storage it has. The restored size can also be smaller than the current storage, in
    // which case the array is trimmed to it.
    const int room = spare <= std::max(logical, kReadAhead<T>) ? wanted : array.physicalLength();
    if (room != array.physicalLength()) {
        array.setPhysicalLength(room);
        // A failed reallocation empties the array.
        if (array.physicalLength() != room) return Kvex::kOutOfMemory;
    }
    // The stream's grow length is set only on success; after an error in the loop the array still
    // has kReadGrowLength as its step.
    array.setGrowLength(grow);
    return Kvex::kOk;
}

// Mirrors readArray: the three lengths in the same order, then the elements in use. The physical
// length is written as a number only; unused storage is not sent.
template <class Array>
Kvex::ErrorStatus writeArray(KvGeFiler* filer, const Array& array, const KvGeLibVersion& version) {
    // Readers refuse a grow length below 1: so does the writer.
    if (array.growLength() < 1) return Kvex::kInvalidData;
    KvGeFieldWriter write(filer, version);
    const std::int32_t logical = array.logicalLength();
    const std::int32_t physical = array.physicalLength();
    const std::int32_t grow = array.growLength();
    if (const Kvex::ErrorStatus status = write(logical, physical, grow)) return status;
    // The reader takes its element count from the logical length in the header, so this loop has
    // to write exactly that many or every field after the array is misread.
    for (int i = 0; i < array.length(); ++i)
        if (const Kvex::ErrorStatus status = write(array[i])) return status;
    return Kvex::kOk;
}

// Reads N by N elements row by row, so 9 for N = 3 and 16 for N = 4. They go into a local matrix
// that is assigned at the end, so a failure halfway leaves the caller's matrix unchanged.
template <class Matrix, unsigned N>
Kvex::ErrorStatus readMatrix(KvGeFiler* filer, Matrix& matrix, const KvGeLibVersion& version) {
    Matrix read;
    KvGeFieldReader field(filer, version);
    for (unsigned r = 0; r < N; ++r)
        for (unsigned c = 0; c < N; ++c)
            if (const Kvex::ErrorStatus status = field(read(r, c))) return status;
    matrix = read;
    return Kvex::kOk;
}

// The row-by-row order must stay the same as in readMatrix, since nothing in the stream marks rows
// or columns; swapping the loops on one side would transpose the matrix. A failure halfway leaves
// the earlier elements already passed to the filer.
template <class Matrix, unsigned N>
Kvex::ErrorStatus writeMatrix(KvGeFiler* filer, const Matrix& matrix, const KvGeLibVersion& version) {
    KvGeFieldWriter field(filer, version);
    for (unsigned r = 0; r < N; ++r)
        for (unsigned c = 0; c < N; ++c)
            if (const Kvex::ErrorStatus status = field(matrix(r, c))) return status;
    return Kvex::kOk;
}

}  // namespace

// ---------------------------------------------------------------- arrays

#define KVGE_ARRAY_FIELDS(Array, Element)                                                              \
    Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, Array& value,                            \
                                            const KvGeLibVersion& version) {                           \
        return readArray<Element>(filer, value, version);                                              \
    }                                                                                                  \
    Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const Array& value,                     \
                                             const KvGeLibVersion& version) {                          \
        return writeArray(filer, value, version);                                                      \
    }

// Each line defines the inFields and outFields pair for one array type. The element type has to be
// named because readArray uses it only inside its body and cannot deduce it from the arguments;
// writeArray needs no such type.
KVGE_ARRAY_FIELDS(KvGeIntArray, std::int32_t)
KVGE_ARRAY_FIELDS(KvGeDoubleArray, double)
KVGE_ARRAY_FIELDS(KvGePoint2dArray, KvGePoint2d)
KVGE_ARRAY_FIELDS(KvGePoint3dArray, KvGePoint3d)
KVGE_ARRAY_FIELDS(KvGeVector2dArray, KvGeVector2d)
KVGE_ARRAY_FIELDS(KvGeVector3dArray, KvGeVector3d)

#undef KVGE_ARRAY_FIELDS

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeKnotVector& value,
                                        const KvGeLibVersion& version) {
    double tol = 0.0;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(tol)) return status;
    // The tolerance precedes the lengths in the stream and is stored before the knots are read, so
    // if readArray then fails the vector already has the new tolerance.
    value.setTolerance(tol);
    return readArray<double>(filer, value, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeKnotVector& value,
                                         const KvGeLibVersion& version) {
    // writeArray makes the same check, but only after the tolerance would have gone out. Testing
    // here first means a refused knot vector writes nothing at all.
    if (value.growLength() < 1) return Kvex::kInvalidData;
    if (const Kvex::ErrorStatus status = KvGeFieldWriter(filer, version)(value.tolerance())) return status;
    return writeArray(filer, value, version);
}

// ------------------------------------------------------------- intervals

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeInterval& value, const KvGeLibVersion& version) {
    // Tested before the first read, so that in this case the filer has not moved.
    if (!value.impInterval()) return Kvex::kOutOfMemory;
    double tol = 0.0;
    bool below = false;
    bool above = false;
    double lower = 0.0;
    double upper = 0.0;
    // All five fields are present whichever sides are bounded, so both bounds are read even when
    // their flags are false.
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(tol, below, above, lower, upper))
        return status;
    value.setTolerance(tol);
    // A NaN bound cannot limit anything, so its side is treated as open even if its flag says
    // bounded.
    below = below && !std::isnan(lower);
    above = above && !std::isnan(upper);
    // From unbounded, so that a side the stream leaves open is open.
    value.setUnbounded();
    // With flags true and false and bounds 2.5 and 0.0, only setLower(2.5) runs and the upper side
    // stays open. With both flags false no branch runs and the interval stays unbounded.
    if (below && above)
        value.set(lower, upper);
    else if (below)
        value.setLower(lower);
    else if (above)
        value.setUpper(upper);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeInterval& value,
                                         const KvGeLibVersion& version) {
    if (!value.impInterval()) return Kvex::kInvalidData;
    const bool below = value.isBoundedBelow();
    const bool above = value.isBoundedAbove();
    // An open side's stored bound means nothing and would not read back.
    const double lower = below && !std::isnan(value.lowerBound()) ? value.lowerBound() : 0.0;
    const double upper = above && !std::isnan(value.upperBound()) ? value.upperBound() : 0.0;
    // The order must match the reader's. An interval from 2.5 upwards goes out as its tolerance,
    // true, false, 2.5, 0.0, and the reader ignores the last number because its flag is false.
    return KvGeFieldWriter(filer, version)(value.tolerance(), below, above, lower, upper);
}

// ------------------------------------------------------ small value types

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeTol& value, const KvGeLibVersion& version) {
    double point = 0.0;
    double vector = 0.0;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(point, vector)) return status;
    // Built only once both numbers have arrived, so a failed read keeps the old tolerances.
    value = KvGeTol(point, vector);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeTol& value,
                                         const KvGeLibVersion& version) {
    return KvGeFieldWriter(filer, version)(value.pointTolerance(), value.vectorTolerance());
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeMatrix2d& value, const KvGeLibVersion& version) {
    return readMatrix<KvGeMatrix2d, 3>(filer, value, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeMatrix2d& value,
                                         const KvGeLibVersion& version) {
    return writeMatrix<KvGeMatrix2d, 3>(filer, value, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeMatrix3d& value, const KvGeLibVersion& version) {
    return readMatrix<KvGeMatrix3d, 4>(filer, value, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeMatrix3d& value,
                                         const KvGeLibVersion& version) {
    return writeMatrix<KvGeMatrix3d, 4>(filer, value, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeLibVersion& value,
                                        const KvGeLibVersion& version) {
    // A version takes ten bytes in the stream, of which the first four carry data. The other six
    // must still be read, or the next field would start six bytes early.
    std::uint8_t bytes[10] = {};
    KvGeFieldReader read(filer, version);
    for (std::uint8_t& byte : bytes)
        if (const Kvex::ErrorStatus status = read(byte)) return status;
    // The value read is separate from the version parameter, which is the one handed to the field
    // reader. Assigning after the loop keeps the old value if any byte fails to arrive.
    value = KvGeLibVersion(bytes[0], bytes[1], bytes[2], bytes[3]);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeLibVersion& value,
                                         const KvGeLibVersion& version) {
    // Only four initialisers are given, so the language sets the remaining six bytes to zero,
    // which makes up the ten the reader consumes.
    const std::uint8_t bytes[10] = {value.majorVersion(), value.minorVersion(), value.correctiveVersion(),
                                    value.internalVersion()};
    KvGeFieldWriter write(filer, version);
    for (const std::uint8_t& byte : bytes)
        if (const Kvex::ErrorStatus status = write(byte)) return status;
    return Kvex::kOk;
}

// Points and vectors are the filer's own values.
#define KVGE_FILER_VALUE_FIELDS(Type)                                                                  \
    Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGe##Type& value,                       \
                                            const KvGeLibVersion& version) {                           \
        return filer->read##Type(&value, version);                                                     \
    }                                                                                                  \
    Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGe##Type& value,                \
                                             const KvGeLibVersion& version) {                          \
        return filer->write##Type(value, version);                                                     \
    }

// The macro pastes the argument into three names: Point2d gives KvGePoint2d, readPoint2d and
// writePoint2d. A type added here therefore needs filer methods that follow this pattern. The
// filer is dereferenced directly, so it must not be null.
KVGE_FILER_VALUE_FIELDS(Point2d)
KVGE_FILER_VALUE_FIELDS(Point3d)
KVGE_FILER_VALUE_FIELDS(Vector2d)
KVGE_FILER_VALUE_FIELDS(Vector3d)

#undef KVGE_FILER_VALUE_FIELDS

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeScale2d& value, const KvGeLibVersion& version) {
    double sx = 0.0;
    double sy = 0.0;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(sx, sy)) return status;
    // Both factors are set together after the read succeeds, so a scale is never left half
    // updated.
    value.set(sx, sy);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeScale2d& value,
                                         const KvGeLibVersion& version) {
    return KvGeFieldWriter(filer, version)(value.sx, value.sy);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeScale3d& value, const KvGeLibVersion& version) {
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(sx, sy, sz)) return status;
    value.set(sx, sy, sz);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeScale3d& value,
                                         const KvGeLibVersion& version) {
    // The factors go out in the order x, y, z, which the reader relies on, as the stream does not
    // label them.
    return KvGeFieldWriter(filer, version)(value.sx, value.sy, value.sz);
}

// ------------------------------------------------------- surface header

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeSurface& value, const KvGeLibVersion& version) {
    bool reversed = false;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(reversed)) return status;
    // A false flag leaves the surface's orientation as it is rather than clearing it, so the
    // caller should pass in a surface whose normal is not yet reversed.
    if (reversed) value.reverseNormal();
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeSurface& value,
                                         const KvGeLibVersion& version) {
    // The orientation flag is all that this header holds; no geometry of the surface is written
    // here.
    return KvGeFieldWriter(filer, version)(value.isNormalReversed());
}
