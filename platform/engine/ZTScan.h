#pragma once

#include <cstdint>
#include <filesystem>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTDataEnums.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTPointIterator.h"
#include "platform/engine/ZTPointIteratorSettings.h"
#include "platform/engine/ZTScanData.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTTransform.h"

namespace Velmora::Zentara::Data {

class ZTStructuredScan;

// One scan: a scan file opened on its own, or a scan of a project. Its
// points, boxes and origin are given after its full transform (the scan's
// own coordinates into the project's); a scan opened on its own starts with
// the identity. Groups are labels: a group's frame is the project's, so the
// scan-to-group transform is the full transform.
class ZTScan : public KvGeHeapObject<ZTScan> {
public:
    // The scan of a scan file. ReadWrite and Overwrite let its points be
    // edited and its transform set; ReadOnly does not. Null, with the code,
    // when the file cannot be opened.
    static Foundation::ZTSharedPtr<ZTScan> loadFile(const Foundation::ZTString& filePath,
                                                    ZTFileAccess access,
                                                    Foundation::ZTCode& code) noexcept;
    // A scan over data already held; null when storage cannot be had.
    static Foundation::ZTSharedPtr<ZTScan> over(
        const Foundation::ZTSharedPtr<ZTScanData>& data) noexcept;
    ~ZTScan();

    // Points with a measurement.
    std::uint64_t getNumberOfPoints() const noexcept;
    Foundation::ZTString getName() const;
    Foundation::ZTString getFilePath() const;
    Foundation::ZTString getGroupName() const;
    Foundation::ZTString getScanProvider() const;
    // The id's plain text.
    Foundation::ZTString getScanId() const;
    std::int32_t getGroupId() const noexcept;
    // The scale of the full transform's linear part, and where it puts the
    // scan's origin.
    Foundation::ZTVector3T<double> getScale() const noexcept;
    Foundation::ZTVector3T<double> getOrigin() const noexcept;
    // Min above max for a scan without points.
    Foundation::ZTBox getBoundingBox() const noexcept;
    float getIntensityMaxValue() const noexcept;
    float getIntensityMinValue() const noexcept;
    bool isStructured() const noexcept;
    ZTScanType getType() const noexcept;
    bool hasNormals() const noexcept;
    bool hasColors() const noexcept;
    bool hasIntensities() const noexcept;
    bool hasSegmentInfo() const noexcept;
    // Scan files carry no time stamps.
    bool hasTimeStamp() const noexcept;
    // 0 for a scan that is not structured.
    std::uint64_t getStructuredScanWidth() const noexcept;
    std::uint64_t getStructuredScanHeight() const noexcept;
    double getStructuredScanAzimuthStart() const noexcept;
    double getStructuredScanAzimuthEnd() const noexcept;
    double getStructuredScanElevationStart() const noexcept;
    double getStructuredScanElevationEnd() const noexcept;

    bool getScanToGroupTransform(Foundation::ZTTransform& transform) const noexcept;
    bool getFullTransform(Foundation::ZTTransform& transform) const noexcept;
    // False, and nothing changes, when the scan may not be changed or the
    // transform is not finite or flattens space.
    bool setFullTransform(const Foundation::ZTTransform& transform) noexcept;

    // Empty for a scan that is not structured.
    Foundation::ZTSharedPtr<ZTStructuredScan> getStructuredScan() const noexcept;

    // Over the scan's points, indexed from 0 in file order; null when storage
    // cannot be had.
    Foundation::ZTSharedPtr<IZTPointIterator> createPointIterator(
        const ZTPointIteratorSettings& settings) const noexcept;
    Foundation::ZTSharedPtr<IZTPointBatchIterator> createPointBatchIterator(
        const ZTPointIteratorSettings& settings) const noexcept;
    // The exact number the iteration would yield.
    std::uint64_t getNumberOfPointsEstimate(const ZTPointIteratorSettings& settings) const noexcept;

    const Foundation::ZTSharedPtr<ZTScanData>& data() const noexcept { return mData; }

private:
    ZTScan() noexcept = default;

    Foundation::ZTSharedPtr<ZTScanData> mData;
};

}  // namespace Velmora::Zentara::Data
