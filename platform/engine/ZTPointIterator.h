#pragma once

#include <cstdint>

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

    static constexpr std::uint32_t kDefaultBatchSize = 4096;
    static constexpr std::uint32_t kMaxBatchSize = 65536;
};

}  // namespace Velmora::Zentara::Data
