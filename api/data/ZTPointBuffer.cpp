/*
 * Wraps an engine point buffer so that callers work with managed vectors, colours and lists. Each
 * operation first passes through engine(), which throws when no buffer is held, and then forwards
 * to the engine, converting types on the way. Reads of one point go through a local of the
 * engine's type and reach the caller's variable only on success. The bulk setters share
 * setFromList, which flattens a list into a temporary native array, makes one engine call and
 * frees the array again.
 */
#include "api/data/ZTPointBuffer.h"

#include <cstddef>
#include <limits>

#include "kernel/foundation/KvGeHookTable.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

using EngineBuffer = Data::ZTPointBuffer;

namespace {

// A bulk setter's copy of its list, from the kernel's array hooks.
template <class T>
class NativeArray {
public:
    // Leaves the pointer null for a count of 0, for a byte size that would not fit in size_t, and
    // for a failed allocation. Dividing the maximum by the element size tests the product without
    // computing it, so it cannot wrap to a small allocation. The elements start uninitialised, and
    // the caller has to fill them before reading.
    explicit NativeArray(std::size_t count) noexcept {
        if (count != 0 && count <= std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            mData = static_cast<T*>(kvGeHooks.allocateArray(count * sizeof(T)));
        }
    }
    ~NativeArray() {
        if (mData) kvGeHooks.deallocateArray(mData);
    }
    // A copy would own the same array, and both destructors would hand it back to the hook.
    NativeArray(const NativeArray&) = delete;
    NativeArray& operator=(const NativeArray&) = delete;

    T* data() const noexcept { return mData; }

private:
    T* mData = nullptr;
};

// Copies the list, `width` native values per element in list order, and
// hands the array and the element count to `set`.
template <class Native, std::size_t width, class Item, class Copy, class Set>
bool setFromList(const Runtime::List<Item>& list, Copy copy, Set set) {
    const auto count = static_cast<std::size_t>(list.get_Count());
    NativeArray<Native> array(count * width);
    // A null array is an error only when there was something to copy. An empty list carries on and
    // reaches the engine as a null pointer with a count of 0.
    if (count != 0 && !array.data()) return false;
    Native* next = array.data();
    for (const Item& item : list) {
        copy(item, next);
        next += width;
    }
    // The count is in list elements, not native values: two vectors fill six doubles but are
    // passed as 2. The array is freed as this function returns, so the pointer is valid for the
    // engine only during the call.
    return set(static_cast<const Native*>(array.data()), static_cast<unsigned long long>(count));
}

// For attributes with one native value per element, where the list's element type is also the
// engine's array type. T is deduced from both the list and the member pointer, so a mismatch
// between them does not compile.
template <class T>
bool setScalars(EngineBuffer& buffer, const Runtime::Ref<Runtime::List<T>>& values,
                bool (EngineBuffer::*set)(const T*, unsigned long long) noexcept) {
    return setFromList<T, 1>(
        *values, [](const T& value, T* out) { *out = value; },
        [&](const T* array, unsigned long long count) { return (buffer.*set)(array, count); });
}

// Flattens each vector to three consecutive doubles, x, y, z, so element k starts at position 3 *
// k of the array.
bool setVectors(EngineBuffer& buffer, const Runtime::Ref<Runtime::List<ZTVector3d>>& values,
                bool (EngineBuffer::*set)(const double*, unsigned long long) noexcept) {
    return setFromList<double, 3>(
        *values,
        [](const ZTVector3d& v, double* out) {
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        },
        [&](const double* array, unsigned long long count) { return (buffer.*set)(array, count); });
}

}  // namespace

const char16_t ZTPointBuffer::kNullObjectText[] = u"OrVix Point Buffer object is null.";

// The buffer comes from the class's own allocation, which goes through the
// kernel's hooks; its holder destroys it through its virtual destructor and
// the class's deallocation, so it goes back through the same hooks.
ZTPointBuffer::ZTPointBuffer() { mPointBuffer = new EngineBuffer(); }

// The single way to the engine object. Two things can be missing, the holder and the pointer
// inside it, and the holder has to be tested first because the second test goes through it. The
// method is const yet returns a mutable buffer, so the constness of the wrapper does not protect
// the contents.
EngineBuffer& ZTPointBuffer::engine() const {
    const auto* holder = mPointBuffer.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException(kNullObjectText);
    return *holder->get();
}

std::uint32_t ZTPointBuffer::GetSize() const { return engine().getSize(); }
void ZTPointBuffer::Resize(std::uint32_t size) { engine().resize(size); }
void ZTPointBuffer::Clear() { engine().clear(); }

// The cast carries the number over unchanged, here and in the attribute methods below, so the
// managed and engine enumerations must give each number the same meaning.
ZTCoordinateType ZTPointBuffer::GetCoordinateType() const {
    return static_cast<ZTCoordinateType>(engine().getCoordinateType());
}
void ZTPointBuffer::SetCoordinateType(ZTCoordinateType type) {
    engine().setCoordinateType(static_cast<Data::ZTCoordinateType>(type));
}

bool ZTPointBuffer::AddAttribute(ZTAttributeType attribute) {
    return engine().addAttribute(static_cast<Data::ZTAttributeType>(attribute));
}
bool ZTPointBuffer::RemoveAttribute(ZTAttributeType attribute) {
    return engine().removeAttribute(static_cast<Data::ZTAttributeType>(attribute));
}
bool ZTPointBuffer::HasAttribute(ZTAttributeType attribute) const {
    return engine().hasAttribute(static_cast<Data::ZTAttributeType>(attribute));
}

bool ZTPointBuffer::SetColumnIndexAt(std::uint64_t index, std::uint32_t columnIndex) {
    return engine().setColumnIndexAt(index, columnIndex);
}
bool ZTPointBuffer::SetRowIndexAt(std::uint64_t index, std::uint32_t rowIndex) {
    return engine().setRowIndexAt(index, rowIndex);
}
bool ZTPointBuffer::GetColumnIndexAt(std::uint64_t index, std::uint32_t& columnIndex) const {
    // Binding to const limits this getter to the engine's const members, although engine() returns
    // a mutable reference. The other getters of single values do the same.
    const EngineBuffer& buffer = engine();
    unsigned int value = 0;
    // On failure the caller's variable keeps what it held before, even if the engine wrote to the
    // local value.
    if (!buffer.getColumnIndexAt(index, value)) return false;
    columnIndex = value;
    return true;
}
bool ZTPointBuffer::GetRowIndexAt(std::uint64_t index, std::uint32_t& rowIndex) const {
    const EngineBuffer& buffer = engine();
    unsigned int value = 0;
    if (!buffer.getRowIndexAt(index, value)) return false;
    rowIndex = value;
    return true;
}

void ZTPointBuffer::AppendPosition(const ZTVector3d& point) {
    engine().appendPosition(point.ToOrVixObject());
}
bool ZTPointBuffer::SetPositionAt(std::uint32_t index, const ZTVector3d& point) {
    return engine().setPositionAt(index, point.ToOrVixObject());
}
bool ZTPointBuffer::GetPositionAt(std::uint32_t index, ZTVector3d& point) const {
    const EngineBuffer& buffer = engine();
    // The engine fills its own vector type, so the result needs a conversion, which runs only
    // after the read succeeded.
    EngineBuffer::Vector value(0.0, 0.0, 0.0);
    if (!buffer.getPositionAt(index, value)) return false;
    point = ZTVector3d(value);
    return true;
}

bool ZTPointBuffer::HasNormal() const { return engine().hasNormal(); }
bool ZTPointBuffer::SetNormalAt(std::uint32_t index, const ZTVector3d& normal) {
    return engine().setNormalAt(index, normal.ToOrVixObject());
}
bool ZTPointBuffer::GetNormalAt(std::uint32_t index, ZTVector3d& normal) const {
    const EngineBuffer& buffer = engine();
    EngineBuffer::Vector value(0.0, 0.0, 0.0);
    if (!buffer.getNormalAt(index, value)) return false;
    normal = ZTVector3d(value);
    return true;
}

bool ZTPointBuffer::HasClassification() const { return engine().hasClassification(); }
bool ZTPointBuffer::SetClassificationAt(std::uint32_t index, std::uint8_t classification) {
    return engine().setClassificationAt(index, classification);
}
bool ZTPointBuffer::GetClassificationAt(std::uint32_t index, std::uint8_t& classification) const {
    const EngineBuffer& buffer = engine();
    unsigned char value = 0;
    if (!buffer.getClassificationAt(index, value)) return false;
    classification = value;
    return true;
}

bool ZTPointBuffer::HasColor() const { return engine().hasColor(); }
bool ZTPointBuffer::SetColorAt(std::uint32_t index, const ZTColor& color) {
    return engine().setColorAt(index, color.ToOrVixObject());
}
bool ZTPointBuffer::GetColorAt(std::uint32_t index, ZTColor& color) const {
    const EngineBuffer& buffer = engine();
    EngineBuffer::Color value;
    // A false answer leaves the caller's colour as it was; the engine's colour is converted only
    // when the read succeeded.
    if (!buffer.getColorAt(index, value)) return false;
    color = ZTColor(value);
    return true;
}

bool ZTPointBuffer::HasIntensity() const { return engine().hasIntensity(); }
bool ZTPointBuffer::SetIntensityAt(std::uint32_t index, std::uint8_t intensity) {
    return engine().setIntensityAt(index, intensity);
}
bool ZTPointBuffer::GetIntensityAt(std::uint32_t index, std::uint8_t& intensity) const {
    const EngineBuffer& buffer = engine();
    unsigned char value = 0;
    if (!buffer.getIntensityAt(index, value)) return false;
    intensity = value;
    return true;
}

bool ZTPointBuffer::HasSegmentId() const { return engine().hasSegmentId(); }
void ZTPointBuffer::SetNumberOfSegments(std::uint32_t numberOfSegments) {
    // The engine's count is 16 bits wide; the count crosses as its low 16 bits.
    engine().setNumberOfSegments(static_cast<unsigned short>(numberOfSegments & 0xFFFFu));
}
std::uint16_t ZTPointBuffer::GetNumberOfSegments() const {
    return engine().getNumberOfSegments();
}
bool ZTPointBuffer::AreSegmentIdsValid() const { return engine().areSegmentIdsValid(); }
bool ZTPointBuffer::SetSegmentIdAt(std::uint32_t index, std::uint16_t segment) {
    return engine().setSegmentIdAt(index, segment);
}
bool ZTPointBuffer::GetSegmentIdAt(std::uint32_t index, std::uint16_t& segment) const {
    const EngineBuffer& buffer = engine();
    unsigned short value = 0;
    if (!buffer.getSegmentIdAt(index, value)) return false;
    segment = value;
    return true;
}

bool ZTPointBuffer::HasTimeStamp() const { return engine().hasTimeStamp(); }
bool ZTPointBuffer::SetTimeStampAt(std::uint32_t index, double timeStamp) {
    return engine().setTimeStampAt(index, timeStamp);
}
bool ZTPointBuffer::GetTimeStampAt(std::uint32_t index, double& timeStamp) const {
    const EngineBuffer& buffer = engine();
    double value = 0.0;
    if (!buffer.getTimeStampAt(index, value)) return false;
    timeStamp = value;
    return true;
}

// engine() runs before the list is dereferenced, so with both the buffer and the list missing, the
// error reported is the one about the buffer. This order holds for the other bulk setters too.
bool ZTPointBuffer::SetPositions(const Runtime::Ref<Runtime::List<ZTVector3d>>& points) {
    return setVectors(engine(), points, &EngineBuffer::setPositions);
}
bool ZTPointBuffer::SetNormals(const Runtime::Ref<Runtime::List<ZTVector3d>>& normals) {
    return setVectors(engine(), normals, &EngineBuffer::setNormals);
}
bool ZTPointBuffer::SetColors(const Runtime::Ref<Runtime::List<ZTColor>>& colors) {
    EngineBuffer& buffer = engine();
    // Each colour takes four bytes in the order r, g, b, a, so this setter calls setFromList
    // itself instead of using the scalar or vector helper. Three colours fill 12 bytes and are
    // passed with a count of 3.
    return setFromList<unsigned char, 4>(
        *colors,
        [](const ZTColor& c, unsigned char* out) {
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = c.a;
        },
        [&](const unsigned char* array, unsigned long long count) {
            return buffer.setColors(array, count);
        });
}
bool ZTPointBuffer::SetClassifications(
    const Runtime::Ref<Runtime::List<std::uint8_t>>& classifications) {
    return setScalars(engine(), classifications, &EngineBuffer::setClassifications);
}
bool ZTPointBuffer::SetIntensities(const Runtime::Ref<Runtime::List<std::uint8_t>>& intensities) {
    return setScalars(engine(), intensities, &EngineBuffer::setIntensities);
}
bool ZTPointBuffer::SetSegmentIds(const Runtime::Ref<Runtime::List<std::uint16_t>>& segmentIds) {
    return setScalars(engine(), segmentIds, &EngineBuffer::setSegmentIds);
}
bool ZTPointBuffer::SetTimeStamps(const Runtime::Ref<Runtime::List<double>>& timeStamps) {
    return setScalars(engine(), timeStamps, &EngineBuffer::setTimeStamps);
}
// Unlike the single-point index setters, which take a 64-bit point index, this one has no index
// argument: the position in the list stands for the point.
bool ZTPointBuffer::SetColumnIndices(
    const Runtime::Ref<Runtime::List<std::uint32_t>>& columnIndices) {
    return setScalars(engine(), columnIndices, &EngineBuffer::setColumnIndices);
}
bool ZTPointBuffer::SetRowIndices(const Runtime::Ref<Runtime::List<std::uint32_t>>& rowIndices) {
    return setScalars(engine(), rowIndices, &EngineBuffer::setRowIndices);
}

}  // namespace Velmora::Zentara::Managed
