#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTPointIterator.h"
#include "platform/engine/ZTPointSelection.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTUserEdits.h"

namespace Velmora::Zentara::Data {

class ZTScanPointIterator;

// The read accessor of one point of an iteration over scans. User edits
// are laid over the loaded values; positions and normals go through the
// scan's full transform.
class ZTPointReadAccessor : public IZTPointAccessor {
public:
    ZTPointReadAccessor() noexcept = default;
    ZTPointReadAccessor(const ZTPointReadAccessor&) noexcept = default;
    ZTPointReadAccessor& operator=(const ZTPointReadAccessor&) noexcept = default;
    ~ZTPointReadAccessor() = default;

    void place(ZTScanPointIterator* owner, std::uint32_t element, const ZTPointSelector::View* view,
               std::uint32_t local, const Foundation::ZTVector3T<double>& position,
               bool readOnly) noexcept {
        mOwner = owner;
        mElement = element;
        mView = view;
        mLocal = local;
        mPosition = position;
        mReadOnly = readOnly;
    }
    void reset() noexcept;
    bool isPlaced() const noexcept { return mView != nullptr; }
    std::uint64_t getIndex() const noexcept;

    bool hasClassification() const override;
    bool hasIntensity() const override;
    const Foundation::ZTVector3T<double>& getPosition() const override;
    Foundation::ZTVector4T<std::uint8_t> getColor() const override;
    std::uint8_t getNormalizedIntensity() const override;
    float getIntensity() const override;
    Foundation::ZTVector3T<double> getNormal() const override;
    std::uint8_t getClassification() const override;
    bool isDeleted() const override;
    std::int32_t getRegion() const override;
    bool isReadOnly() const override;

protected:
    // The point's columns, or null once the scan no longer holds it.
    const ZTScanColumns* columns() const noexcept;
    const ZTPointEdit* edit() const noexcept;
    void touch() const noexcept;

    ZTScanPointIterator* mOwner = nullptr;
    const ZTPointSelector::View* mView = nullptr;
    std::uint32_t mElement = 0;
    std::uint32_t mLocal = 0;
    Foundation::ZTVector3T<double> mPosition;
    bool mReadOnly = true;
};

// The same point writable: each write is kept by the iterator until its
// commitChanges lays it over the point's user edits.
class ZTPointWriteAccessor final : public ZTPointReadAccessor, public IZTWritePointAccessor {
public:
    ZTPointWriteAccessor() noexcept = default;
    ZTPointWriteAccessor(const ZTPointWriteAccessor&) noexcept = default;
    ZTPointWriteAccessor& operator=(const ZTPointWriteAccessor&) noexcept = default;
    ~ZTPointWriteAccessor() = default;

    bool setColor(const Foundation::ZTVector4T<std::uint8_t>& color) override;
    bool setNormalizedIntensity(std::uint8_t intensity) override;
    // False for a normal that is not finite.
    bool setNormal(const Foundation::ZTVector3T<double>& normal) override;
    bool setClassification(std::uint8_t classification) override;
    bool setDeleted(bool deleted) override;

private:
    bool write(const ZTPointEdit& change);
};

// Point and batch iteration over one scan or the scans of a project.
class ZTScanPointIterator final : public IZTPointBatchIterator,
                                  public KvGeHeapObject<ZTScanPointIterator> {
public:
    // The iterator held as one of its interfaces; empty without one, or when
    // the holder cannot be had.
    template <class Interface>
    static Foundation::ZTSharedPtr<Interface> held(ZTScanPointIterator* iterator) noexcept {
        if (!iterator) return {};
        Foundation::ZTSharedPtr<Interface> holder(static_cast<Interface*>(iterator));
        return holder.get() ? holder : Foundation::ZTSharedPtr<Interface>();
    }

    // Null when storage cannot be had. Write accessors only when writable.
    static ZTScanPointIterator* create(const Foundation::ZTBuffer<ZTIterationSource>& sources,
                                       const ZTPointIteratorSettings& settings,
                                       const Foundation::ZTBuffer<ZTFilterUse>& filters,
                                       bool writable) noexcept;
    ~ZTScanPointIterator() override;

    bool moveToNextPoint() override;
    std::uint64_t getPointIndex() const override;
    IZTPointAccessor& getPointAccessor() override;
    bool moveToPoint(std::uint64_t index) override;
    Foundation::ZTCode commitChanges() override;
    std::uint64_t countRemainingPoints() const override;
    bool moveToNextBatch(std::uint32_t largestSize) override;
    const Foundation::ZTBuffer<IZTPointAccessor*>& getBatch() const override;
    const ZTPointBatchValues* readBatchValues(std::uint32_t fields) const override;

    // Accessors report the batch element read last.
    void touched(std::uint32_t element) const noexcept { mCurrentElement = element; }
    bool holdWrite(const ZTPointSelector::View& view, std::uint32_t local,
                   const ZTPointEdit& change) noexcept;

    static constexpr std::uint32_t kSingle = ~std::uint32_t(0);

private:
    ZTScanPointIterator() noexcept = default;
    ZTPointReadAccessor& single() noexcept {
        if (mWritable) return mSingleWrite;
        return mSingleRead;
    }
    const ZTPointReadAccessor& single() const noexcept {
        if (mWritable) return mSingleWrite;
        return mSingleRead;
    }
    // A batch element's accessor, placed on first demand.
    ZTPointReadAccessor& element(std::uint32_t k) const noexcept {
        placeBatch();
        if (mWritable) return mWriteBatch[k];
        return mReadBatch[k];
    }
    void placeBatch() const noexcept;
    template <class Accessor>
    void placeAccessors(Foundation::ZTBuffer<Accessor>& accessors) const noexcept;
    // Room for a batch of up to `size` points; the room held when more cannot be had.
    std::uint32_t reserveBatch(std::uint32_t size) noexcept;
    void leaveBatch() noexcept;
    void readAttributes(std::uint32_t first, std::uint32_t end) const noexcept;

    struct Pending {
        ZTScanData* data = nullptr;
        std::uint64_t generation = 0;
        std::uint32_t local = 0;
        ZTPointEdit change;
    };

    ZTPointSelector mSelector;
    ZTPointSelector::Cursor mCursor;
    bool mWritable = false;
    bool mInBatch = false;
    mutable std::uint32_t mCurrentElement = 0;
    ZTPointReadAccessor mSingleRead;
    ZTPointWriteAccessor mSingleWrite;
    // The batch as the selector hands it out, one entry per element: the
    // positions go straight into the values, the other values are read and
    // the accessors placed only when someone asks for them.
    std::uint32_t mBatchSize = 0;
    Foundation::ZTBuffer<std::uint32_t> mBatchView;
    Foundation::ZTBuffer<std::uint32_t> mBatchLocal;
    mutable ZTPointBatchValues mValues;
    mutable bool mPlaced = false;
    mutable Foundation::ZTBuffer<ZTPointReadAccessor> mReadBatch;
    mutable Foundation::ZTBuffer<ZTPointWriteAccessor> mWriteBatch;
    mutable Foundation::ZTBuffer<IZTPointAccessor*> mBatch;
    Foundation::ZTBuffer<Pending> mPending;
};

}  // namespace Velmora::Zentara::Data
