/*
 * Presents one scan as a thin layer over shared scan data. loadFile() opens the data and passes it
 * to over(), which makes the scan and gives it the data before anyone can use it; the getters rely
 * on that and do not test mData. Nothing is cached here, so a transform set through one scan is
 * seen by each scan over the same data. Iterators and the point count start from a source list
 * holding just this data.
 */
#include "platform/engine/ZTScan.h"

#include <string>

#include "platform/engine/ZTScanPointIterator.h"
#include "platform/engine/ZTStructuredScan.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTBox;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTString;
using Foundation::ZTTransform;
using Foundation::ZTVector3T;

namespace {

// Makes the one iterator object behind both create functions. Null means that the source list
// could not grow or that create() gave nothing.
ZTScanPointIterator* iteratorOver(const ZTSharedPtr<ZTScanData>& data,
                                  const ZTPointIteratorSettings& settings) noexcept {
    Foundation::ZTBuffer<ZTIterationSource> sources;
    ZTIterationSource source;
    source.data = data;
    if (!sources.append(source)) return nullptr;
    // Writing takes both sides: a scan opened ReadWrite still yields a read-only iteration when
    // the settings ask for one, and settings that allow writing do not open up read-only data.
    const bool writable = !settings.isReadOnly() && data->isWritable();
    return ZTScanPointIterator::create(sources, settings, {}, writable);
}

}  // namespace

ZTSharedPtr<ZTScan> ZTScan::loadFile(const ZTString& filePath, ZTFileAccess access,
                                     ZTCode& code) noexcept {
    // An enum can hold a value outside its names, for instance after a cast from an integer, so
    // the access is checked before the file is touched.
    if (access != ZTFileAccess::ReadOnly && access != ZTFileAccess::ReadWrite &&
        access != ZTFileAccess::Overwrite) {
        code = ZTCode::ztBadArgument;
        return {};
    }
    try {
        const std::filesystem::path path(std::u16string(filePath.getWString()));
        if (path.empty()) {
            code = ZTCode::ztInvalidFilePath;
            return {};
        }
        // Overwrite is opened just like ReadWrite: what counts here is whether writing is wanted.
        // On failure the code set by open() goes back to the caller unchanged.
        ZTSharedPtr<ZTScanData> data =
            ZTScanData::open(path, access != ZTFileAccess::ReadOnly, true, code);
        if (!data.get()) return {};
        ZTSharedPtr<ZTScan> scan = over(data);
        code = scan.get() ? ZTCode::ztOK : ZTCode::ztOutOfMemory;
        return scan;
    } catch (...) {
        // The path and string conversions can throw, and an exception must not leave a noexcept
        // function. Whatever was thrown is reported as lack of memory.
        code = ZTCode::ztOutOfMemory;
        return {};
    }
}

// Refusing null data here is what lets the other methods use mData without a check.
ZTSharedPtr<ZTScan> ZTScan::over(const ZTSharedPtr<ZTScanData>& data) noexcept {
    if (!data.get()) return {};
    ZTScan* scan = new ZTScan();
    if (!scan) return {};
    ZTSharedPtr<ZTScan> holder(scan);
    // The holder can come up empty although the scan was allocated, so it is tested as well before
    // its data is set.
    if (!holder.get()) return {};
    holder->mData = data;
    return holder;
}

ZTScan::~ZTScan() = default;

std::uint64_t ZTScan::getNumberOfPoints() const noexcept { return mData->getGoodPointCount(); }
ZTString ZTScan::getName() const { return mData->info().name; }
// Goes through UTF-16, the encoding loadFile() builds its path from.
ZTString ZTScan::getFilePath() const { return ZTString(mData->path().u16string().c_str()); }
ZTString ZTScan::getGroupName() const { return mData->info().groupName; }
ZTString ZTScan::getScanProvider() const { return mData->info().provider; }
ZTString ZTScan::getScanId() const { return ZTString(mData->info().id.getString()); }
std::int32_t ZTScan::getGroupId() const noexcept { return mData->info().groupId; }

ZTVector3T<double> ZTScan::getScale() const noexcept {
    return mData->fullTransform().getRotation().getScale();
}

ZTVector3T<double> ZTScan::getOrigin() const noexcept {
    return mData->fullTransform().getTranslation();
}

ZTBox ZTScan::getBoundingBox() const noexcept { return mData->getBoundingBox(); }
float ZTScan::getIntensityMaxValue() const noexcept { return mData->getIntensityMax(); }
float ZTScan::getIntensityMinValue() const noexcept { return mData->getIntensityMin(); }
bool ZTScan::isStructured() const noexcept { return mData->info().structured; }
ZTScanType ZTScan::getType() const noexcept { return mData->info().type; }
bool ZTScan::hasNormals() const noexcept { return mData->columns().has(kColumnNormals); }
bool ZTScan::hasColors() const noexcept { return mData->columns().has(kColumnColors); }
bool ZTScan::hasIntensities() const noexcept { return mData->columns().has(kColumnIntensities); }
bool ZTScan::hasSegmentInfo() const noexcept { return mData->columns().has(kColumnSegments); }
bool ZTScan::hasTimeStamp() const noexcept { return false; }
std::uint64_t ZTScan::getStructuredScanWidth() const noexcept { return mData->info().gridWidth; }
std::uint64_t ZTScan::getStructuredScanHeight() const noexcept { return mData->info().gridHeight; }
double ZTScan::getStructuredScanAzimuthStart() const noexcept {
    return mData->info().azimuth.start;
}
double ZTScan::getStructuredScanAzimuthEnd() const noexcept { return mData->info().azimuth.end; }
double ZTScan::getStructuredScanElevationStart() const noexcept {
    return mData->info().elevation.start;
}
double ZTScan::getStructuredScanElevationEnd() const noexcept {
    return mData->info().elevation.end;
}

// Same answer as getFullTransform(), since a group has no frame of its own. Both always succeed.
bool ZTScan::getScanToGroupTransform(ZTTransform& transform) const noexcept {
    transform = mData->fullTransform();
    return true;
}

bool ZTScan::getFullTransform(ZTTransform& transform) const noexcept {
    transform = mData->fullTransform();
    return true;
}

bool ZTScan::setFullTransform(const ZTTransform& transform) noexcept {
    // The write permission is tested first, so read-only data never gets the call.
    return mData->isWritable() && mData->setFullTransform(transform);
}

ZTSharedPtr<ZTStructuredScan> ZTScan::getStructuredScan() const noexcept {
    return ZTStructuredScan::over(mData);
}

ZTSharedPtr<IZTPointIterator> ZTScan::createPointIterator(
    const ZTPointIteratorSettings& settings) const noexcept {
    // The same iterator class serves both create functions; the template argument picks the
    // interface through which the caller holds it.
    return ZTScanPointIterator::held<IZTPointIterator>(iteratorOver(mData, settings));
}

ZTSharedPtr<IZTPointBatchIterator> ZTScan::createPointBatchIterator(
    const ZTPointIteratorSettings& settings) const noexcept {
    return ZTScanPointIterator::held<IZTPointBatchIterator>(iteratorOver(mData, settings));
}

// Counts through a selector set up with the same source and settings as an iteration, without
// creating an iterator. A result of 0 can mean that no point matches or that the set-up failed.
std::uint64_t ZTScan::getNumberOfPointsEstimate(
    const ZTPointIteratorSettings& settings) const noexcept {
    ZTPointSelector selector;
    Foundation::ZTBuffer<ZTIterationSource> sources;
    ZTIterationSource source;
    source.data = mData;
    // The order matters: the source must be in the list before init() receives it.
    if (!sources.append(source) || !selector.init(sources, settings, {})) return 0;
    return selector.count();
}

}  // namespace Velmora::Zentara::Data
