/*
 * Stores the points of a scan as parallel columns, one array per attribute, with a bounding box
 * for each block of consecutive points. Coordinates and flags exist for every point; the other
 * columns are optional, and one that is absent stays empty, which the helpers use as their test.
 * mColumns records which optional columns are present and mSize gives their common length. After
 * coordinates or flags are written, updateBlockBoxes() must run, or includeInBlockBox() for each
 * point that only widens its box.
 */
#include "platform/engine/ZTScanColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::Zentara::Data {

using Foundation::ZTBuffer;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Exactly n zeroed elements; false, and the column empty, when that fails.
template <class T>
bool zeroed(ZTBuffer<T>& column, std::uint32_t n) noexcept {
    // Cleared first, so that no old value survives the resize.
    column.clear();
    if (n == 0) return true;
    if (column.resize(n)) return true;
    column.clear();
    return false;
}

template <class T>
void move(ZTBuffer<T>& column, std::uint32_t from, std::uint32_t to) noexcept {
    if (!column.isEmpty()) column[to] = column[from];
}

// Good points are finite, so plain comparisons do.
void grow(double* box, double x, double y, double z) noexcept {
    if (x < box[0]) box[0] = x;
    if (y < box[1]) box[1] = y;
    if (z < box[2]) box[2] = z;
    if (x > box[3]) box[3] = x;
    if (y > box[4]) box[4] = y;
    if (z > box[5]) box[5] = z;
}

template <class T>
void shorten(ZTBuffer<T>& column, std::uint32_t n) noexcept {
    if (!column.isEmpty()) column.resize(n);
}

}  // namespace

// Runs f over the per-point columns, which differ in element type, hence the generic lambdas at
// the calls. mBlockBoxes is left out because its index is a block, not a point.
template <class F>
void ZTScanColumns::forEachColumn(F&& f) noexcept {
    f(mX);
    f(mY);
    f(mZ);
    f(mFlags);
    f(mNx);
    f(mNy);
    f(mNz);
    f(mColors);
    f(mIntensities);
    f(mClassifications);
    f(mRegions);
    f(mSegments);
}

bool ZTScanColumns::allocate(std::uint32_t count, std::uint32_t columns) noexcept {
    clear();
    // Set before the columns are made, because addColumns() takes their length from it.
    mSize = count;
    // Zeroed flags make every new point a good one at the origin, so the first boxes cover just
    // that point until real coordinates are in and the boxes are rebuilt.
    if (!zeroed(mX, count) || !zeroed(mY, count) || !zeroed(mZ, count) || !zeroed(mFlags, count) ||
        !addColumns(columns & kAllColumns) || !updateBlockBoxes()) {
        clear();
        return false;
    }
    return true;
}

bool ZTScanColumns::addColumns(std::uint32_t columns) noexcept {
    // Columns already present are masked out, otherwise asking for them again would wipe their
    // values.
    const std::uint32_t added = columns & kAllColumns & ~mColumns;
    bool ok = true;
    if (added & kColumnNormals) {
        ok = zeroed(mNx, mSize) && zeroed(mNy, mSize) && zeroed(mNz, mSize);
    }
    if (ok && (added & kColumnColors)) ok = zeroed(mColors, mSize);
    if (ok && (added & kColumnIntensities)) ok = zeroed(mIntensities, mSize);
    if (ok && (added & kColumnClassifications)) ok = zeroed(mClassifications, mSize);
    if (ok && (added & kColumnRegions)) ok = zeroed(mRegions, mSize);
    if (ok && (added & kColumnSegments)) ok = zeroed(mSegments, mSize);
    if (!ok) {
        // Give back what this call added; the columns already there stay.
        freeColumns(added);
        return false;
    }
    // The bits are set only after all storage is there, so mColumns never names a column that
    // failed.
    mColumns |= added;
    return true;
}

void ZTScanColumns::removeColumns(std::uint32_t columns) noexcept {
    freeColumns(columns & mColumns);
    mColumns &= ~columns;
}

// Leaves mColumns alone: removeColumns() clears the bits itself, and a failed addColumns() has not
// set them yet.
void ZTScanColumns::freeColumns(std::uint32_t columns) noexcept {
    if (columns & kColumnNormals) {
        mNx.clear();
        mNy.clear();
        mNz.clear();
    }
    if (columns & kColumnColors) mColors.clear();
    if (columns & kColumnIntensities) mIntensities.clear();
    if (columns & kColumnClassifications) mClassifications.clear();
    if (columns & kColumnRegions) mRegions.clear();
    if (columns & kColumnSegments) mSegments.clear();
}

void ZTScanColumns::clear() noexcept {
    forEachColumn([](auto& column) { column.clear(); });
    mBlockBoxes.clear();
    mSize = 0;
    mColumns = 0;
    mBlockCount = 0;
}

std::uint32_t ZTScanColumns::countGoodPoints() const noexcept {
    std::uint32_t good = 0;
    for (std::uint32_t i = 0; i < mSize; ++i) good += (mFlags[i] & kBadPoint) == 0;
    return good;
}

bool ZTScanColumns::updateBlockBoxes() noexcept {
    // Rounds up in 64 bits, so a count near the 32-bit limit cannot wrap: kBlockSize + 1 points
    // make 2 blocks, the second with one point.
    const std::uint32_t blocks =
        static_cast<std::uint32_t>((std::uint64_t(mSize) + kBlockSize - 1) >> kBlockShift);
    if (mBlockBoxes.getSize() != 6 * std::uint64_t(blocks)) {
        mBlockBoxes.clear();
        if (blocks != 0 && !mBlockBoxes.resize(6 * blocks)) {
            // With no blocks counted, includeInBlockBox() returns early instead of writing into
            // missing storage.
            mBlockCount = 0;
            return false;
        }
    }
    mBlockCount = blocks;
    double* boxes = mBlockBoxes.getData();
    for (std::uint32_t b = 0; b < blocks; ++b) {
        double* box = boxes + 6 * std::size_t(b);
        // An inverted box: the first good point sets all six sides, and a block without good
        // points stays min above max.
        box[0] = box[1] = box[2] = kInfinity;
        box[3] = box[4] = box[5] = -kInfinity;
        const std::uint32_t first = b << kBlockShift;
        const std::uint32_t last = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(mSize, std::uint64_t(first) + kBlockSize));
        for (std::uint32_t i = first; i < last; ++i) {
            if (mFlags[i] & kBadPoint) continue;
            grow(box, mX[i], mY[i], mZ[i]);
        }
    }
    return true;
}

// Can only widen the box. After a point moves inward or turns bad, the box stays too large until
// updateBlockBoxes() runs. The flags are not read, so the caller must pass a good point.
void ZTScanColumns::includeInBlockBox(std::uint32_t i) noexcept {
    if (i >= mSize || (i >> kBlockShift) >= mBlockCount) return;
    double* box = mBlockBoxes.getData() + 6 * std::size_t(i >> kBlockShift);
    grow(box, mX[i], mY[i], mZ[i]);
}

// Closes the gaps in place and keeps the order. drop needs one entry per point, indexed by the old
// positions: {0, 1, 0, 0} moves point 2 to 1 and point 3 to 2, leaving 3. As kept never passes i,
// no value is overwritten before it has been moved.
void ZTScanColumns::compact(const std::uint8_t* drop) noexcept {
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < mSize; ++i) {
        if (drop[i]) continue;
        if (kept != i) forEachColumn([&](auto& column) { move(column, i, kept); });
        ++kept;
    }
    forEachColumn([&](auto& column) { shorten(column, kept); });
    mSize = kept;
    // Fewer blocks need no new storage.
    updateBlockBoxes();
}

double ZTScanColumns::bytesPerPoint() const noexcept {
    if (mSize == 0) return 0.0;
    std::uint64_t bytes = 0;
    const auto add = [&](const auto& column) {
        // Counts capacity, not size, so room left over after compact() is included. sizeof does
        // not evaluate its operand, so an empty column is not dereferenced.
        bytes += std::uint64_t(column.getCapacity()) * sizeof(*column.getData());
    };
    // Listed by hand because forEachColumn() is not const; a new column has to be added in both
    // places.
    add(mX);
    add(mY);
    add(mZ);
    add(mFlags);
    add(mNx);
    add(mNy);
    add(mNz);
    add(mColors);
    add(mIntensities);
    add(mClassifications);
    add(mRegions);
    add(mSegments);
    add(mBlockBoxes);
    return double(bytes) / double(mSize);
}

}  // namespace Velmora::Zentara::Data
