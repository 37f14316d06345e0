#pragma once

#include <cstdint>

#include "api/common/ZTBox.h"
#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTTransform.h"
#include "api/data/ZTEnumerations.h"
#include "api/data/ZTPoint.h"
#include "api/data/ZTPointIteratorSettings.h"
#include "platform/engine/ZTProject.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

class ZTScan;
class ZTSpatialFilter;

// The caller's handle on one project of the engine. Every operation but
// the constructors, LoadFromFile and Dispose first needs a project
// (kNullProjectText otherwise), then converts its arguments, calls the
// engine project and converts its answer back; the engine's codes and
// answers pass unchanged.
//
// A loaded project is held by the holder and released on Dispose or
// destruction; a project given to the borrowing constructor is only used,
// never released.
class ZTProject {
public:
    ZTProject() noexcept = default;
    explicit ZTProject(Data::ZTProject* project) noexcept : mProject(project) {}
    ZTProject(const ZTProject&) = delete;
    ZTProject& operator=(const ZTProject&) = delete;
    ZTProject(ZTProject&& other) noexcept;
    ZTProject& operator=(ZTProject&& other) noexcept;
    virtual ~ZTProject() { Dispose(); }

    // Releases the loaded project's reference; a second call does nothing.
    void Dispose() noexcept;

    // Loading and saving. LoadFromFile needs no project: it replaces what
    // the wrapper held by whatever the engine returns, and answers the
    // engine's code (ztFailed when the engine left it unset).
    ZTCode LoadFromFile(const Runtime::String& filename, ZTFileAccess accessOption,
                        ZTProjectUserEdits userEdits);
    ZTCode GetProjectLoadCode() const;
    ZTCode Save();

    // Identity and metadata.
    Runtime::String GetProjectIdentifier() const;
    Runtime::String GetProjectName() const;
    ZTUnitType GetUnitType() const;
    ZTCode SetUnitType(ZTUnitType unitType);
    // A project without a coordinate system raises kNullProjectText too.
    Runtime::String GetCoordinateSystem() const;
    ZTCode SetCoordinateSystem(const Runtime::String& coordinateSystem);

    // Geometry. The getters overwrite the caller's transform only when the
    // engine answers true.
    ZTBox GetBoundingBox() const;
    ZTBox GetVisibleBoundingBox() const;
    bool GetUCSTransform(ZTTransform& UCSTransform) const;
    bool SetUCSTransform(const ZTTransform& UCSTransform);
    bool GetProjectToSurveyPointsTransform(ZTTransform& groupToSurveyTransform) const;
    bool SetProjectToSurveyPointsTransform(const ZTTransform& groupToSurveyTransform);

    // Counts.
    std::uint64_t GetNumberOfPoints() const;
    std::uint64_t GetNumberOfPointsEstimate(
        const Runtime::Ref<ZTPointIteratorSettings>& settings) const;
    std::int32_t GetNumberOfScans() const;
    std::int32_t GetNumberOfStructuredScans() const;

    // Scans of the project: null for an index or id the engine has no scan
    // for; each scan returned holds its own reference.
    Runtime::Ref<ZTScan> GetScanAt(std::int32_t scanIndex) const;
    Runtime::Ref<ZTScan> GetScanById(const Runtime::String& scanId) const;
    std::int32_t GetIndexOfScan(const Runtime::String& scanId) const;
    ZTCode RemoveScan(const Runtime::String& scanId);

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
    // used, so the edit reaches every point. True when every write and the
    // commit succeeded.
    bool ModifyPoint(const ZTPoint& point, const Runtime::Ref<ZTPointIteratorSettings>& settings);

    // Filters and clips, shared with the managed filters they come from;
    // their ids travel as the engine's legacy UUID text (empty for the nil
    // id on adding).
    Runtime::String AddTemporarySpatialFilter(const Runtime::Ref<ZTSpatialFilter>& spatialFilter);
    ZTCode RemoveTemporarySpatialFilter(const Runtime::String& spatialFilterId);
    Runtime::Ref<Runtime::List<Runtime::String>> GetTemporarySpatialFilters(
        const Runtime::Ref<Runtime::List<Runtime::Ref<ZTSpatialFilter>>>& spatialFilters);
    ZTCode RemoveAllTemporarySpatialFilters();
    Runtime::String AddClip(const Runtime::Ref<ZTSpatialFilter>& spatialFilter, bool clipInside);
    ZTCode RemoveClip(const Runtime::String& spatialFilterId);
    ZTCode RemoveLastClip();
    ZTCode RemoveAllClips();

    // Edits, memory and folders.
    void ClearUserEdits();
    void SetSystemMemoryLimitInMB(std::uint64_t megaBytes);
    std::uint64_t GetSystemMemoryLimitInMB() const;
    // `folder` changes only when the engine answers ztOK.
    ZTCode GetSupportFolder(const Runtime::String& ztpFile, Runtime::String& folder) const;
    ZTCode GetCacheFolder(const Runtime::String& ztpFile, Runtime::String& folder) const;
    ZTCode CopyScansToProjectFolder();
    bool PermanentlyDeletePoints();

    static const char16_t kNullProjectText[];
    static const char16_t kNullFilterText[];

private:
    Data::ZTProject& project() const;

    ZTScopedPointer<Data::ZTProject> mProjectOwned;
    Data::ZTProject* mProject = nullptr;
};

}  // namespace Velmora::Zentara::Managed
