#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// Read access to one point of an iteration. Positions and normals are in
// the coordinates of the object iterated (a project's, or a scan's own
// coordinates after its full transform).
class IZTPointAccessor {
public:
    virtual bool hasClassification() const = 0;
    virtual bool hasIntensity() const = 0;
    virtual const Foundation::ZTVector3T<double>& getPosition() const = 0;
    virtual Foundation::ZTVector4T<std::uint8_t> getColor() const = 0;
    virtual std::uint8_t getNormalizedIntensity() const = 0;
    virtual float getIntensity() const = 0;
    virtual Foundation::ZTVector3T<double> getNormal() const = 0;
    virtual std::uint8_t getClassification() const = 0;
    virtual bool isDeleted() const = 0;
    virtual std::int32_t getRegion() const = 0;
    virtual bool isReadOnly() const = 0;

protected:
    ~IZTPointAccessor() = default;
};

// Write access, offered beside the read accessor by writable iterations
// only; reached by a cast of the read accessor. Writes are kept by the
// iterator until its commitChanges.
class IZTWritePointAccessor {
public:
    virtual bool setColor(const Foundation::ZTVector4T<std::uint8_t>& color) = 0;
    virtual bool setNormalizedIntensity(std::uint8_t intensity) = 0;
    virtual bool setNormal(const Foundation::ZTVector3T<double>& normal) = 0;
    virtual bool setClassification(std::uint8_t classification) = 0;
    virtual bool setDeleted(bool deleted) = 0;

protected:
    ~IZTWritePointAccessor() = default;
};

// The values of a batch column by column, as
// IZTPointBatchIterator::readBatchValues hands them out: element k of every
// column filled is what the accessor of batch element k reports, and
// index[k] what getPointIndex gives once that element was read.
class ZTPointBatchValues : public KvGeHeapObject<ZTPointBatchValues> {
public:
    // The column groups a reader asks for.
    enum Field : std::uint32_t {
        kPositions = 1,   // x, y, z
        kIndices = 2,     // index
        kAttributes = 4,  // every other column
        kAllFields = 7,
    };
    // The bits of `flags`.
    enum Flag : std::uint8_t {
        kHasClassification = 1,
        kHasIntensity = 2,
        kDeleted = 4,
        kReadOnly = 8,
    };

    // Room for n values in the columns of `fields`; false when storage fails.
    bool reserve(std::uint32_t n, std::uint32_t fields) noexcept {
        bool ok = true;
        if (fields & kPositions) ok = x.resize(n) && y.resize(n) && z.resize(n);
        if (ok && (fields & kIndices)) ok = index.resize(n);
        if (ok && (fields & kAttributes)) {
            ok = nx.resize(n) && ny.resize(n) && nz.resize(n) && color.resize(n) &&
                 intensity.resize(n) && normalizedIntensity.resize(n) && classification.resize(n) &&
                 region.resize(n) && flags.resize(n);
        }
        return ok;
    }

    std::uint32_t size = 0;
    Foundation::ZTBuffer<std::uint64_t> index;
    Foundation::ZTBuffer<double> x, y, z;
    Foundation::ZTBuffer<double> nx, ny, nz;
    Foundation::ZTBuffer<Foundation::ZTVector4T<std::uint8_t>> color;
    Foundation::ZTBuffer<float> intensity;
    Foundation::ZTBuffer<std::uint8_t> normalizedIntensity;
    Foundation::ZTBuffer<std::uint8_t> classification;
    Foundation::ZTBuffer<std::int32_t> region;
    Foundation::ZTBuffer<std::uint8_t> flags;
};

// Walks the points an iteration selects, in ascending index order. Every
// point has an index that stays the same whatever the settings, filters
// and clips, and that moveToPoint finds again.
class IZTPointIterator {
public:
    virtual bool moveToNextPoint() = 0;
    // The index of the current point; kNoPoint when there is none.
    virtual std::uint64_t getPointIndex() const = 0;
    // Valid until the iterator moves. With no current point it reads as a
    // default point.
    virtual IZTPointAccessor& getPointAccessor() = 0;
    // True, and the point becomes current, when this iteration selects it.
    virtual bool moveToPoint(std::uint64_t index) = 0;
    virtual Foundation::ZTCode commitChanges() = 0;
    // How many points the iteration yields after the current point or
    // batch; 0 also when no storage for the count can be had.
    virtual std::uint64_t countRemainingPoints() const = 0;

    virtual ~IZTPointIterator() = default;

    static constexpr std::uint64_t kNoPoint = ~std::uint64_t(0);
};

// Hands out the points in batches, one accessor of its own per point.
//
// While a batch is current, the iterator's current point is the element
// whose accessor was read last (the first element before any is read), so
// reading an element and then asking getPointIndex gives that element's
// index. moveToNextPoint and moveToNextBatch continue after the last
// element of the batch.
class IZTPointBatchIterator : public IZTPointIterator {
public:
    // A largest size of 0 asks for kDefaultBatchSize; batches never exceed
    // kMaxBatchSize.
    virtual bool moveToNextBatch(std::uint32_t largestSize) = 0;
    // Valid until the next batch.
    virtual const Foundation::ZTBuffer<IZTPointAccessor*>& getBatch() const = 0;
    // The current batch's values: the positions, and the other columns of
    // `fields` (ZTPointBatchValues::Field) read in one pass without an
    // accessor call per value. Valid until the next batch; the current point
    // stays as it is. Outside a batch the values are empty. Null when their
    // storage cannot be had.
    virtual const ZTPointBatchValues* readBatchValues(std::uint32_t fields) const = 0;

    static constexpr std::uint32_t kDefaultBatchSize = 4096;
    static constexpr std::uint32_t kMaxBatchSize = 65536;
};

}  // namespace Velmora::Zentara::Data
