/*
 * Keeps a point cloud as parallel columns, one per attribute, where the same index in each carried
 * column belongs to the same point. The number of points follows the positions: setting or
 * appending them, or calling resize, goes through fit, which brings the carried columns to one
 * length. The setters for the other attributes only fill columns that already have that length, so
 * a caller adds the attribute and sets the positions before filling in the rest. An attribute
 * counts as carried by its flag in mAttributes, and the accessors test that flag before they touch
 * a column. Bad input is reported by a false return, or silently by the void methods.
 */
#include "platform/engine/ZTPointBuffer.h"

#include <limits>

namespace Velmora::Zentara::Data {

namespace {

template <class T>
using Buffer = Foundation::ZTBuffer<T>;

// Points are indexed with unsigned int, so the count has to fit one too. Sums are made in 64 bits
// and compared with this before they are narrowed.
constexpr std::uint64_t kMaxPoints = std::numeric_limits<unsigned int>::max();

template <class T>
bool setAll(Buffer<T>& column, bool carried, const Buffer<T>& values, unsigned int size) {
    // Checked before the first write, so a refused call leaves the column as it was. A
    // whole-column set never changes the number of points.
    if (!carried || values.getSize() != size) return false;
    for (unsigned int i = 0; i < size; ++i) column[i] = values[i];
    return true;
}

template <class T>
bool setFrom(Buffer<T>& column, bool carried, unsigned int first, const Buffer<T>& values,
             unsigned int size) {
    // The sum is made in 64 bits so that a large first cannot wrap round to a small number. With
    // 10 points and first 8, two values end at 10 and are written to 8 and 9, while three would
    // end at 11 and are refused whole. No values with first equal to size is accepted and writes
    // nothing.
    if (!carried || std::uint64_t(first) + values.getSize() > size) return false;
    for (unsigned int i = 0; i < values.getSize(); ++i) column[first + i] = values[i];
    return true;
}

template <class T>
bool setOne(Buffer<T>& column, bool carried, std::uint64_t index, const T& value,
            unsigned int size) {
    // The index is compared while still 64 bits wide. Narrowing it first would turn 4294967296
    // into 0, with a 32-bit unsigned int, and overwrite the first point.
    if (!carried || index >= size) return false;
    column[static_cast<unsigned int>(index)] = value;
    return true;
}

template <class T>
bool getOne(const Buffer<T>& column, bool carried, std::uint64_t index, T& value,
            unsigned int size) {
    // On failure value is left untouched, so the caller must look at the result before using it.
    if (!carried || index >= size) return false;
    value = column[static_cast<unsigned int>(index)];
    return true;
}

// Raw-array counterpart of setAll: the caller states the count, which must equal the number of
// points. A null pointer is accepted only together with a count of zero, when the loop does not
// run.
template <class T, class Element>
bool setArray(Buffer<T>& column, bool carried, const Element* values, std::uint64_t count,
              unsigned int size) {
    if (!carried || count != size || (!values && count != 0)) return false;
    for (unsigned int i = 0; i < size; ++i) column[i] = T(values[i]);
    return true;
}

// Accepts exactly the attributes that have a column of their own. Any other value, such as several
// flags joined together, is turned away, because addAttribute would otherwise set bits in
// mAttributes with no column behind them.
bool isSingleAttribute(ZTAttributeType attribute) noexcept {
    switch (attribute) {
        case ZTAttributeType::Position:
        case ZTAttributeType::Color:
        case ZTAttributeType::Intensity:
        case ZTAttributeType::Classification:
        case ZTAttributeType::Normal:
        case ZTAttributeType::SegmentId:
        case ZTAttributeType::TimeStamp:
        case ZTAttributeType::RowIndex:
        case ZTAttributeType::ColumnIndex:
            return true;
        default:
            return false;
    }
}

}  // namespace

ZTPointBuffer::~ZTPointBuffer() = default;

// The one place that pairs columns with their attributes. A new column has to be listed here, or
// fit, clear, addAttribute and removeAttribute will pass it by. The columns differ in element
// type, so f must be a generic callable.
template <class F>
void ZTPointBuffer::forEachColumn(F&& f) noexcept {
    f(mPositions, ZTAttributeType::Position);
    f(mNormals, ZTAttributeType::Normal);
    f(mClassifications, ZTAttributeType::Classification);
    f(mColors, ZTAttributeType::Color);
    f(mIntensities, ZTAttributeType::Intensity);
    f(mSegmentIds, ZTAttributeType::SegmentId);
    f(mTimeStamps, ZTAttributeType::TimeStamp);
    f(mRowIndices, ZTAttributeType::RowIndex);
    f(mColumnIndices, ZTAttributeType::ColumnIndex);
}

// Brings every carried column to n elements or leaves all their lengths alone. It works in two
// passes: storage is reserved for all of them first, and lengths change only once every
// reservation has succeeded. Resizing in a single pass could fail halfway and leave columns of
// different lengths.
bool ZTPointBuffer::fit(std::uint64_t n) noexcept {
    if (n > kMaxPoints) return false;
    const auto size = static_cast<unsigned int>(n);
    bool ok = true;
    forEachColumn([&](auto& column, ZTAttributeType attribute) {
        // After the first failure the short circuit skips the remaining reservations.
        if (carries(attribute)) ok = ok && column.reserve(size);
    });
    if (!ok) return false;
    // Within the reserved storage these cannot fail.
    forEachColumn([&](auto& column, ZTAttributeType attribute) {
        using T = std::remove_reference_t<decltype(column[0])>;
        // Columns that are not carried are not sized here; addAttribute gives them their length
        // when they are added.
        if (carries(attribute)) column.resize(size, T());
    });
    return true;
}

// The result of fit is dropped, so a caller who needs to know whether it worked compares getSize
// with n afterwards.
void ZTPointBuffer::resize(unsigned int n) noexcept { fit(n); }

// Empties the data but keeps the attribute flags and the segment count. The next call that adds
// points therefore sizes the same set of columns again.
void ZTPointBuffer::clear() noexcept {
    forEachColumn([](auto& column, ZTAttributeType) { column.clear(); });
}

bool ZTPointBuffer::addAttribute(ZTAttributeType attribute) noexcept {
    if (!isSingleAttribute(attribute)) return false;
    // Adding an attribute twice succeeds and keeps the values already there.
    if (carries(attribute)) return true;
    bool ok = false;
    forEachColumn([&](auto& column, ZTAttributeType which) {
        using T = std::remove_reference_t<decltype(column[0])>;
        // This return ends the visit to one column only; the walk goes on to the next.
        if (which != attribute) return;
        column.clear();
        // The new column gets a default value for each existing point, zero for the numeric
        // attributes, so it lines up with the others at once.
        ok = column.resize(getSize(), T());
        if (!ok) column.clear();
    });
    // The flag is set only after the column has its full length. Setting it earlier would let the
    // accessors index a column that is too short when the allocation fails.
    if (ok) mAttributes |= static_cast<std::int32_t>(attribute);
    return ok;
}

// Positions cannot be removed, since the other columns are measured against them. Removing an
// attribute that is not carried returns false, unlike adding one that is already there, which
// returns true.
bool ZTPointBuffer::removeAttribute(ZTAttributeType attribute) noexcept {
    if (!isSingleAttribute(attribute) || attribute == ZTAttributeType::Position ||
        !carries(attribute)) {
        return false;
    }
    forEachColumn([&](auto& column, ZTAttributeType which) {
        if (which == attribute) column.clear();
    });
    mAttributes &= ~static_cast<std::int32_t>(attribute);
    return true;
}

bool ZTPointBuffer::hasAttribute(ZTAttributeType attribute) const noexcept {
    return isSingleAttribute(attribute) && carries(attribute);
}

// Positions.

void ZTPointBuffer::appendPositions(const Buffer<Vector>& positions) {
    const unsigned int first = getSize();
    // The 64-bit sum lets fit refuse a total beyond the limit instead of seeing it wrapped. On
    // refusal nothing is appended and the caller is not told.
    if (!fit(std::uint64_t(first) + positions.getSize())) return;
    for (unsigned int i = 0; i < positions.getSize(); ++i) mPositions[first + i] = positions[i];
}

void ZTPointBuffer::appendPosition(const Vector& position) {
    const unsigned int first = getSize();
    // The other carried columns grow by one as well, so the new point has default values there
    // until they are set.
    if (fit(std::uint64_t(first) + 1)) mPositions[first] = position;
}

bool ZTPointBuffer::setPositions(const Buffer<Vector>& positions) {
    // Unlike the setters of the other attributes, this one changes the number of points to match
    // its input. The other columns are resized with it but not refilled, so their values need
    // setting again for the new points.
    if (!fit(positions.getSize())) return false;
    for (unsigned int i = 0; i < positions.getSize(); ++i) mPositions[i] = positions[i];
    return true;
}

bool ZTPointBuffer::setPositionsAt(unsigned int first, const Buffer<Vector>& positions) {
    // Overwrites existing points only; a range reaching past the end is refused rather than grown
    // into.
    return setFrom(mPositions, true, first, positions, getSize());
}
const Buffer<ZTPointBuffer::Vector>* ZTPointBuffer::getPositions() const { return &mPositions; }
bool ZTPointBuffer::setPositionAt(unsigned int index, const Vector& position) {
    return setOne(mPositions, true, index, position, getSize());
}
bool ZTPointBuffer::getPositionAt(unsigned int index, Vector& position) const {
    return getOne(mPositions, true, index, position, getSize());
}

// Normals.

bool ZTPointBuffer::hasNormal() const { return carries(ZTAttributeType::Normal); }
bool ZTPointBuffer::setNormals(const Buffer<Vector>& normals) {
    return setAll(mNormals, hasNormal(), normals, getSize());
}
bool ZTPointBuffer::setNormalsAt(unsigned int first, const Buffer<Vector>& normals) {
    return setFrom(mNormals, hasNormal(), first, normals, getSize());
}
// The pointer is never null, even when normals are not carried, so hasNormal is the test for their
// presence. The getters of the other whole columns work the same way.
const Buffer<ZTPointBuffer::Vector>* ZTPointBuffer::getNormals() const { return &mNormals; }
bool ZTPointBuffer::setNormalAt(unsigned int index, const Vector& normal) {
    return setOne(mNormals, hasNormal(), index, normal, getSize());
}
bool ZTPointBuffer::getNormalAt(unsigned int index, Vector& normal) const {
    return getOne(mNormals, hasNormal(), index, normal, getSize());
}

// Classifications.

bool ZTPointBuffer::hasClassification() const { return carries(ZTAttributeType::Classification); }
bool ZTPointBuffer::setClassifications(const Buffer<unsigned char>& values) {
    return setAll(mClassifications, hasClassification(), values, getSize());
}
bool ZTPointBuffer::setClassificationsAt(unsigned int first, const Buffer<unsigned char>& values) {
    return setFrom(mClassifications, hasClassification(), first, values, getSize());
}
const Buffer<unsigned char>* ZTPointBuffer::getClassifications() const { return &mClassifications; }
bool ZTPointBuffer::setClassificationAt(unsigned int index, unsigned char value) {
    return setOne(mClassifications, hasClassification(), index, value, getSize());
}
bool ZTPointBuffer::getClassificationAt(unsigned int index, unsigned char& value) const {
    return getOne(mClassifications, hasClassification(), index, value, getSize());
}

// Colours.

bool ZTPointBuffer::hasColor() const { return carries(ZTAttributeType::Color); }
bool ZTPointBuffer::setColors(const Buffer<Color>& colors) {
    return setAll(mColors, hasColor(), colors, getSize());
}
bool ZTPointBuffer::setColorsAt(unsigned int first, const Buffer<Color>& colors) {
    return setFrom(mColors, hasColor(), first, colors, getSize());
}
const Buffer<ZTPointBuffer::Color>* ZTPointBuffer::getColors() const { return &mColors; }
bool ZTPointBuffer::setColorAt(unsigned int index, const Color& color) {
    return setOne(mColors, hasColor(), index, color, getSize());
}
bool ZTPointBuffer::getColorAt(unsigned int index, Color& color) const {
    return getOne(mColors, hasColor(), index, color, getSize());
}

// Intensities.

bool ZTPointBuffer::hasIntensity() const { return carries(ZTAttributeType::Intensity); }
bool ZTPointBuffer::setIntensities(const Buffer<unsigned char>& values) {
    return setAll(mIntensities, hasIntensity(), values, getSize());
}
bool ZTPointBuffer::setIntensitiesAt(unsigned int first, const Buffer<unsigned char>& values) {
    return setFrom(mIntensities, hasIntensity(), first, values, getSize());
}
const Buffer<unsigned char>* ZTPointBuffer::getIntensities() const { return &mIntensities; }
bool ZTPointBuffer::setIntensityAt(unsigned int index, unsigned char value) {
    return setOne(mIntensities, hasIntensity(), index, value, getSize());
}
bool ZTPointBuffer::getIntensityAt(unsigned int index, unsigned char& value) const {
    return getOne(mIntensities, hasIntensity(), index, value, getSize());
}

// Segments.

bool ZTPointBuffer::hasSegmentId() const { return carries(ZTAttributeType::SegmentId); }
void ZTPointBuffer::setNumberOfSegments(unsigned short count) { mSegmentCount = count; }
unsigned short ZTPointBuffer::getNumberOfSegments() const { return mSegmentCount; }
// Ids count from zero: with a segment count of 3, ids 0 to 2 pass and 3 fails. A carried but empty
// column is valid, while a count of zero makes any point fail. The count is whatever
// setNumberOfSegments stored, and the id setters do not compare against it.
bool ZTPointBuffer::areSegmentIdsValid() const {
    if (!hasSegmentId()) return false;
    for (const unsigned short id : mSegmentIds) {
        if (id >= mSegmentCount) return false;
    }
    return true;
}
bool ZTPointBuffer::setSegmentIds(const Buffer<unsigned short>& values) {
    return setAll(mSegmentIds, hasSegmentId(), values, getSize());
}
bool ZTPointBuffer::setSegmentIdsAt(unsigned int first, const Buffer<unsigned short>& values) {
    return setFrom(mSegmentIds, hasSegmentId(), first, values, getSize());
}
const Buffer<unsigned short>* ZTPointBuffer::getSegmentIds() const { return &mSegmentIds; }
bool ZTPointBuffer::setSegmentIdAt(unsigned int index, unsigned short value) {
    return setOne(mSegmentIds, hasSegmentId(), index, value, getSize());
}
bool ZTPointBuffer::getSegmentIdAt(unsigned int index, unsigned short& value) const {
    return getOne(mSegmentIds, hasSegmentId(), index, value, getSize());
}

// Time stamps.

bool ZTPointBuffer::hasTimeStamp() const { return carries(ZTAttributeType::TimeStamp); }
bool ZTPointBuffer::setTimeStamps(const Buffer<double>& values) {
    return setAll(mTimeStamps, hasTimeStamp(), values, getSize());
}
bool ZTPointBuffer::setTimeStampsAt(unsigned int first, const Buffer<double>& values) {
    return setFrom(mTimeStamps, hasTimeStamp(), first, values, getSize());
}
const Buffer<double>* ZTPointBuffer::getTimeStamps() const { return &mTimeStamps; }
bool ZTPointBuffer::setTimeStampAt(unsigned int index, double value) {
    return setOne(mTimeStamps, hasTimeStamp(), index, value, getSize());
}
bool ZTPointBuffer::getTimeStampAt(unsigned int index, double& value) const {
    return getOne(mTimeStamps, hasTimeStamp(), index, value, getSize());
}

// Grid indices.

bool ZTPointBuffer::setColumnIndexAt(unsigned long long index, unsigned int column) noexcept {
    return setOne(mColumnIndices, carries(ZTAttributeType::ColumnIndex), index, column, getSize());
}
bool ZTPointBuffer::setRowIndexAt(unsigned long long index, unsigned int row) noexcept {
    return setOne(mRowIndices, carries(ZTAttributeType::RowIndex), index, row, getSize());
}
bool ZTPointBuffer::getColumnIndexAt(unsigned long long index,
                                     unsigned int& column) const noexcept {
    return getOne(mColumnIndices, carries(ZTAttributeType::ColumnIndex), index, column, getSize());
}
bool ZTPointBuffer::getRowIndexAt(unsigned long long index, unsigned int& row) const noexcept {
    return getOne(mRowIndices, carries(ZTAttributeType::RowIndex), index, row, getSize());
}

// Arrays.

bool ZTPointBuffer::setPositions(const double* xyz, unsigned long long count) noexcept {
    // The null test comes before fit, so a missing array does not resize the buffer. Once fit
    // succeeds, getSize equals count and bounds the loop.
    if ((!xyz && count != 0) || !fit(count)) return false;
    for (unsigned int i = 0; i < getSize(); ++i) {
        // The index is widened before the multiplication. In 32 bits, 3 * 1431655766 would wrap to
        // 2 and read from the start of the array.
        mPositions[i] = {xyz[3 * std::size_t(i)], xyz[3 * std::size_t(i) + 1],
                         xyz[3 * std::size_t(i) + 2]};
    }
    return true;
}

bool ZTPointBuffer::setNormals(const double* xyz, unsigned long long count) noexcept {
    // Takes three doubles per point, with count in points rather than doubles. It does not resize,
    // so the positions must be in place first.
    if (!hasNormal() || count != getSize() || (!xyz && count != 0)) return false;
    for (unsigned int i = 0; i < getSize(); ++i) {
        mNormals[i] = {xyz[3 * std::size_t(i)], xyz[3 * std::size_t(i) + 1],
                       xyz[3 * std::size_t(i) + 2]};
    }
    return true;
}

bool ZTPointBuffer::setColors(const unsigned char* rgba, unsigned long long count) noexcept {
    if (!hasColor() || count != getSize() || (!rgba && count != 0)) return false;
    for (unsigned int i = 0; i < getSize(); ++i) {
        // Four bytes per point, in the order the colour is built from: point 2 takes bytes 8 to
        // 11.
        const unsigned char* c = rgba + 4 * std::size_t(i);
        mColors[i] = {c[0], c[1], c[2], c[3]};
    }
    return true;
}

bool ZTPointBuffer::setClassifications(const unsigned char* values,
                                       unsigned long long count) noexcept {
    return setArray(mClassifications, hasClassification(), values, count, getSize());
}
bool ZTPointBuffer::setIntensities(const unsigned char* values, unsigned long long count) noexcept {
    return setArray(mIntensities, hasIntensity(), values, count, getSize());
}
bool ZTPointBuffer::setSegmentIds(const unsigned short* values, unsigned long long count) noexcept {
    return setArray(mSegmentIds, hasSegmentId(), values, count, getSize());
}
bool ZTPointBuffer::setTimeStamps(const double* values, unsigned long long count) noexcept {
    return setArray(mTimeStamps, hasTimeStamp(), values, count, getSize());
}
// The grid setters have no has-method of their own here, so they test the attribute flag directly.
// The column must have been added with addAttribute before this can succeed.
bool ZTPointBuffer::setColumnIndices(const unsigned int* values,
                                     unsigned long long count) noexcept {
    return setArray(mColumnIndices, carries(ZTAttributeType::ColumnIndex), values, count,
                    getSize());
}
bool ZTPointBuffer::setRowIndices(const unsigned int* values, unsigned long long count) noexcept {
    return setArray(mRowIndices, carries(ZTAttributeType::RowIndex), values, count, getSize());
}

}  // namespace Velmora::Zentara::Data
