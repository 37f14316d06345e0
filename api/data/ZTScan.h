#pragma once

#include <cstdint>

#include "api/common/ZTBox.h"
#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTTransform.h"
#include "api/common/ZTVector3d.h"
#include "api/data/ZTEnumerations.h"
#include "api/data/ZTPoint.h"
#include "api/data/ZTPointIteratorSettings.h"
#include "api/data/ZTStructuredScan.h"
#include "platform/engine/ZTScan.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// One scan: a scan of a project, or a scan file opened on its own. It
// keeps its engine scan alive on its own reference, whatever becomes of
// the project it came from. Every operation but the constructors, LoadFile
// and Dispose first needs a scan (kNullObjectText otherwise).
class ZTScan {
public:
    // Without a scan until LoadFile gives it one.
    ZTScan() = default;
    // One more reference to the engine scan.
    explicit ZTScan(const Foundation::ZTSharedPtr<Data::ZTScan>& scanPtr);
    ZTScan(const ZTScan&) = delete;
    ZTScan& operator=(const ZTScan&) = delete;
    ZTScan(ZTScan&&) noexcept = default;
    ZTScan& operator=(ZTScan&&) noexcept = default;
    virtual ~ZTScan() = default;

    // Replaces what the wrapper holds by whatever the engine returns, and
    // answers the engine's code (ztFailed when the engine left it unset).
    ZTCode LoadFile(const Runtime::String& filePath, ZTFileAccess accessMode);
    void Dispose() noexcept { mScan.Dispose(); }

    std::uint64_t GetNumberOfPoints() const;
    Runtime::String GetName() const;
    Runtime::String GetFilePath() const;
    Runtime::String GetGroupName() const;
    Runtime::String GetScanProvider() const;
    Runtime::String GetScanId() const;
    std::int32_t GetGroupId() const;
    ZTVector3d GetScale() const;
    ZTVector3d GetOrigin() const;
    ZTBox GetBoundingBox() const;
    float GetIntensityMaxValue() const;
    float GetIntensityMinValue() const;
    bool IsStructured() const;
    ZTScanType GetType() const;
    bool HasNormals() const;
    bool HasColors() const;
    bool HasIntensities() const;
    bool HasSegmentInfo() const;
    bool HasTimeStamp() const;
    std::uint64_t GetStructuredScanWidth() const;
    std::uint64_t GetStructuredScanHeight() const;
    double GetStructuredScanAzimuthStart() const;
    double GetStructuredScanAzimuthEnd() const;
    double GetStructuredScanElevationStart() const;
    double GetStructuredScanElevationEnd() const;

    // The getters overwrite the caller's transform only when the engine
    // answers true. A full transform that is not finite or flattens space
    // is refused, and the scan keeps its own.
    bool GetScanToGroupTransform(ZTTransform& scanToGroupTransform) const;
    bool GetFullTransform(ZTTransform& fullTransform) const;
    bool SetFullTransform(const ZTTransform& fullTransform);

    // Null for a scan without a structured scan; otherwise a new wrapper
    // with a reference of its own.
    Runtime::Ref<ZTStructuredScan> GetStructuredScan() const;

    // Points, in the order the engine yields them, each with its own index.
    Runtime::Ref<Runtime::List<ZTPoint>> GetPoints(
        const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const;
    // Through a batch iterator, in batches of the engine's default size.
    Runtime::Ref<Runtime::List<ZTPoint>> GetPointsByBatchIteration(
        const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const;
    // Batch by batch; a batch size of 0 takes the engine's default size.
    Runtime::Ref<Runtime::List<ZTPoint>> GetPointsByBatchIteration(
        const Runtime::Ref<ZTPointIteratorSettings>& zt_settings, std::uint32_t batchSize) const;
    // Writes the point found by its index; the caller's density is not
    // used. True when every write and the commit succeeded.
    bool ModifyPoint(const ZTPoint& point, const Runtime::Ref<ZTPointIteratorSettings>& settings);
    std::uint64_t GetNumberOfPointsEstimate(
        const Runtime::Ref<ZTPointIteratorSettings>& settings) const;

    static const char16_t kNullObjectText[];

private:
    Data::ZTScan& scan() const;

    ZTScopedPointer<Data::ZTScan> mScan;
};

}  // namespace Velmora::Zentara::Managed
