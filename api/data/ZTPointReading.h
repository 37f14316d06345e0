#pragma once

#include <cstdint>

#include "api/data/ZTPoint.h"
#include "api/data/ZTPointIteratorSettings.h"
#include "platform/engine/ZTPointIterator.h"
#include "platform/engine/ZTPointIteratorSettings.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"

// The point readers and the point edit shared by projects and scans: each
// drives an engine iterator its caller made and releases.
namespace Velmora::Zentara::Managed {

using ZTPointList = Runtime::List<ZTPoint>;

// The engine's settings with all three values set, so that none of the
// engine's own defaults survives.
Data::ZTPointIteratorSettings orvixIterationSettings(const ZTPointIteratorSettings& settings,
                                                     double density) noexcept;
inline Data::ZTPointIteratorSettings orvixIterationSettings(
    const ZTPointIteratorSettings& settings) noexcept {
    return orvixIterationSettings(settings, settings.get_Density());
}

// The accessor's point with the index the iterator reports once the
// accessor has been read.
ZTPoint readOrvixPoint(const Data::IZTPointIterator& iterator,
                       const Data::IZTPointAccessor& accessor);

// Every point the iterator yields, batch by batch, into a list that holds
// exactly them; none without an iterator. Each batch's values are read
// column by column in one pass; a batch whose columns find no storage is
// read through its accessors. A batch size of 0 asks for the engine's
// default size.
Runtime::Ref<ZTPointList> readPointBatches(Data::IZTPointBatchIterator* iterator,
                                           std::uint32_t batchSize);

// Writes normal, colour, classification and normalised intensity (where the
// stored point has them) and the deleted mark of the point with
// point.Index, then commits. Every write and the commit run; true when all
// of them succeeded. Nothing is written when the point cannot be reached
// or offers no write access.
bool modifyPoint(Data::IZTPointBatchIterator* iterator, const ZTPoint& point);

}  // namespace Velmora::Zentara::Managed
