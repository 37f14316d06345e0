/*
 * Gives managed access to one engine scan: its metadata, transforms, structured data and points.
 * The shared reference in mScan is the only state, filled by the constructor or LoadFile and
 * emptied by Dispose. The other methods go through scan(), which throws when nothing is held, then
 * forward to the engine and convert the answer. Point access builds engine settings, opens a batch
 * iterator on the scan and passes it to the same helpers that projects use.
 */
#include "api/data/ZTScan.h"

#include "api/common/ZTStringConversion.h"
#include "api/data/ZTPointReading.h"
#include "platform/engine/ZTStructuredScan.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

const char16_t ZTScan::kNullObjectText[] = u"OrVix Scan object is null.";

ZTScan::ZTScan(const Foundation::ZTSharedPtr<Data::ZTScan>& scanPtr) { mScan = scanPtr; }

// Two cases count as empty: no holder at all, and a holder whose pointer is null, as can remain
// after a load that returned no scan. Testing the holder alone would let the second case through
// to a null dereference.
Data::ZTScan& ZTScan::scan() const {
    const auto* holder = mScan.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException(kNullObjectText);
    return *holder->get();
}

ZTCode ZTScan::LoadFile(const Runtime::String& filePath, ZTFileAccess accessMode) {
    const auto access = static_cast<Data::ZTFileAccess>(accessMode);
    const Foundation::ZTString path = convertFromDotNetUnicode(filePath);
    Foundation::ZTCode code = Foundation::ZTCode::ztFailed;
    {
        const Foundation::ZTSharedPtr<Data::ZTScan> loaded =
            Data::ZTScan::loadFile(path, access, code);
        // The earlier scan is given up even when the load returned none, so a failed load does not
        // fall back to it. Wrappers made elsewhere for that earlier scan have their own references
        // and are not affected. The inner scope then drops the local reference, leaving only the
        // one in mScan from this load.
        mScan = loaded;
    }
    return static_cast<ZTCode>(code);
}

std::uint64_t ZTScan::GetNumberOfPoints() const { return scan().getNumberOfPoints(); }
Runtime::String ZTScan::GetName() const { return convertFromOrvixUnicode(scan().getName()); }
Runtime::String ZTScan::GetFilePath() const {
    return convertFromOrvixUnicode(scan().getFilePath());
}
Runtime::String ZTScan::GetGroupName() const {
    return convertFromOrvixUnicode(scan().getGroupName());
}
Runtime::String ZTScan::GetScanProvider() const {
    return convertFromOrvixUnicode(scan().getScanProvider());
}
// The id is converted from ANSI text, while the name, path, group name and provider are Unicode;
// swapping the two conversions would misread the text.
Runtime::String ZTScan::GetScanId() const { return convertFromOrvixANSI(scan().getScanId()); }
std::int32_t ZTScan::GetGroupId() const { return scan().getGroupId(); }
ZTVector3d ZTScan::GetScale() const { return ZTVector3d(scan().getScale()); }
ZTVector3d ZTScan::GetOrigin() const { return ZTVector3d(scan().getOrigin()); }
ZTBox ZTScan::GetBoundingBox() const { return ZTBox(scan().getBoundingBox()); }
float ZTScan::GetIntensityMaxValue() const { return scan().getIntensityMaxValue(); }
float ZTScan::GetIntensityMinValue() const { return scan().getIntensityMinValue(); }
bool ZTScan::IsStructured() const { return scan().isStructured(); }
// Cast by number, so the engine and managed enums must keep the same numbering.
ZTScanType ZTScan::GetType() const { return static_cast<ZTScanType>(scan().getType()); }
bool ZTScan::HasNormals() const { return scan().hasNormals(); }
bool ZTScan::HasColors() const { return scan().hasColors(); }
bool ZTScan::HasIntensities() const { return scan().hasIntensities(); }
bool ZTScan::HasSegmentInfo() const { return scan().hasSegmentInfo(); }
bool ZTScan::HasTimeStamp() const { return scan().hasTimeStamp(); }
// The width, height and angle getters ask the scan itself and do not test IsStructured first; for
// an unstructured scan the caller gets whatever the engine answers.
std::uint64_t ZTScan::GetStructuredScanWidth() const { return scan().getStructuredScanWidth(); }
std::uint64_t ZTScan::GetStructuredScanHeight() const {
    return scan().getStructuredScanHeight();
}
double ZTScan::GetStructuredScanAzimuthStart() const {
    return scan().getStructuredScanAzimuthStart();
}
double ZTScan::GetStructuredScanAzimuthEnd() const {
    return scan().getStructuredScanAzimuthEnd();
}
double ZTScan::GetStructuredScanElevationStart() const {
    return scan().getStructuredScanElevationStart();
}
double ZTScan::GetStructuredScanElevationEnd() const {
    return scan().getStructuredScanElevationEnd();
}

bool ZTScan::GetScanToGroupTransform(ZTTransform& scanToGroupTransform) const {
    const Data::ZTScan& s = scan();
    Foundation::ZTTransform t;
    // Filled through a local, so an answer of false cannot leave a half-written transform with the
    // caller.
    const bool found = s.getScanToGroupTransform(t);
    if (found) scanToGroupTransform = ZTTransform(t);
    return found;
}

bool ZTScan::GetFullTransform(ZTTransform& fullTransform) const {
    const Data::ZTScan& s = scan();
    Foundation::ZTTransform t;
    const bool found = s.getFullTransform(t);
    if (found) fullTransform = ZTTransform(t);
    return found;
}

bool ZTScan::SetFullTransform(const ZTTransform& fullTransform) {
    Data::ZTScan& s = scan();
    // A refused transform shows only as a false result, not as an exception, so callers have to
    // look at the return value.
    return s.setFullTransform(fullTransform.ToOrVixTransform());
}

Runtime::Ref<ZTStructuredScan> ZTScan::GetStructuredScan() const {
    const Foundation::ZTSharedPtr<Data::ZTStructuredScan> structured =
        scan().getStructuredScan();
    // The local keeps the structured scan alive until the new wrapper has taken its own reference.
    if (!structured.get()) return nullptr;
    return Runtime::makeRef<ZTStructuredScan>(structured);
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTScan::GetPoints(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const {
    const Data::ZTScan& s = scan();
    const auto iterator = s.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    // The 0 stands for the engine's default batch size. The local iterator owns what the plain
    // pointer refers to and has to live until the read is done.
    return readPointBatches(iterator.get(), 0);
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTScan::GetPointsByBatchIteration(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const {
    const Data::ZTScan& s = scan();
    const auto iterator = s.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    return readPointBatches(iterator.get(), 0);
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTScan::GetPointsByBatchIteration(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings, std::uint32_t batchSize) const {
    const Data::ZTScan& s = scan();
    const auto iterator = s.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    // Same path as the overload above, with the caller's batch size in place of 0; the points
    // still arrive in a single list.
    return readPointBatches(iterator.get(), batchSize);
}

bool ZTScan::ModifyPoint(const ZTPoint& point,
                         const Runtime::Ref<ZTPointIteratorSettings>& settings) {
    const Data::ZTScan& s = scan();
    // Unlike the project's version, this opens an ordinary iterator over the scan and leaves it to
    // modifyPoint to find the index. The 0.0 overrides the caller's density, because thinning
    // could leave out the very point to be written.
    const auto iterator = s.createPointBatchIterator(orvixIterationSettings(*settings, 0.0));
    return modifyPoint(iterator.get(), point);
}

std::uint64_t ZTScan::GetNumberOfPointsEstimate(
    const Runtime::Ref<ZTPointIteratorSettings>& settings) const {
    const Data::ZTScan& s = scan();
    // Here the caller's density stays in force, as no override is passed.
    return s.getNumberOfPointsEstimate(orvixIterationSettings(*settings));
}

}  // namespace Velmora::Zentara::Managed
