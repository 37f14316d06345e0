/*
 * Turns engine iterators into managed points and writes an edited point back. Reading walks the
 * batches, taking a batch's values as columns where it can and through its accessors otherwise.
 * Editing goes the other way: it uses the index stored while reading to move the iterator to the
 * point, writes there and commits.
 */
#include "api/data/ZTPointReading.h"

#include <algorithm>
#include <limits>

namespace Velmora::Zentara::Managed {

// The density argument is what counts; the density inside settings is not read here, so a caller
// can override it.
Data::ZTPointIteratorSettings orvixIterationSettings(const ZTPointIteratorSettings& settings,
                                                     double density) noexcept {
    Data::ZTPointIteratorSettings orvix;
    orvix.setIsVisiblePointsOnly(settings.get_IsVisiblePointsOnly());
    orvix.setDensity(density);
    orvix.setIsReadOnly(settings.get_IsReadOnly());
    return orvix;
}

ZTPoint readOrvixPoint(const Data::IZTPointIterator& iterator,
                       const Data::IZTPointAccessor& accessor) {
    ZTPoint point(accessor);
    // Asked after the accessor was read: inside a batch the iterator then
    // reports this element's index, not the batch's first.
    point.set_Index(iterator.getPointIndex());
    return point;
}

Runtime::Ref<ZTPointList> readPointBatches(Data::IZTPointBatchIterator* iterator,
                                           std::uint32_t batchSize) {
    auto points = Runtime::makeRef<ZTPointList>();
    if (!iterator) return points;
    if (batchSize == 0) batchSize = Data::IZTPointBatchIterator::kDefaultBatchSize;
    const std::uint64_t count = iterator->countRemainingPoints();
    // The list's capacity is an int, so a larger 64-bit count is capped before the cast. The count
    // only reserves room; the loop decides how many points are added.
    points->EnsureCapacity(static_cast<int>(
        std::min<std::uint64_t>(count, std::uint64_t(std::numeric_limits<int>::max()))));
    while (iterator->moveToNextBatch(batchSize)) {
        if (const auto* values = iterator->readBatchValues(Data::ZTPointBatchValues::kAllFields)) {
            for (std::uint32_t k = 0; k < values->size; ++k) points->Add(ZTPoint(*values, k));
            continue;
        }
        const auto& batch = iterator->getBatch();
        const std::uint32_t size = batch.getSize();
        const auto* const* elements = batch.getData();
        for (std::uint32_t k = 0; k < size; ++k) {
            // Empty slots in the batch are skipped, so fewer points than its size may be added.
            if (elements[k]) points->Add(readOrvixPoint(*iterator, *elements[k]));
        }
    }
    return points;
}

bool modifyPoint(Data::IZTPointBatchIterator* iterator, const ZTPoint& point) {
    if (!iterator || !iterator->moveToPoint(point.get_Index())) return false;
    Data::IZTPointAccessor& read = iterator->getPointAccessor();
    // Write access is found by the accessor's runtime type; a read-only accessor gives null, and
    // the edit stops before any change.
    auto* write = dynamic_cast<Data::IZTWritePointAccessor*>(&read);
    if (!write) return false;

    // Every write runs whatever the one before answered.
    const ZTColor& color = point.get_Color();
    // The non-short-circuit &= keeps later writes running after a failure.
    bool written = write->setNormal(point.get_Normal().ToOrVixObject());
    written &= write->setColor(Foundation::ZTVector4T<std::uint8_t>(color.r, color.g, color.b,
                                                                    color.a));
    if (read.hasClassification()) written &= write->setClassification(point.get_Classification());
    if (read.hasIntensity()) {
        written &= write->setNormalizedIntensity(point.get_NormalizedIntensity());
    }
    written &= write->setDeleted(point.get_Deleted());
    // The commit also runs after a failed write, so false can still mean that part of the edit was
    // stored.
    const bool committed = iterator->commitChanges() == Foundation::ZTCode::ztOK;
    return written && committed;
}

}  // namespace Velmora::Zentara::Managed
