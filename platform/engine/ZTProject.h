#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTDataEnums.h"
#include "platform/engine/ZTFileTransaction.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTPointIterator.h"
#include "platform/engine/ZTPointIteratorSettings.h"
#include "platform/engine/ZTPointSelection.h"
#include "platform/engine/ZTProjectFile.h"
#include "platform/engine/ZTScan.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTSpatialFilter.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTUUID.h"
#include "platform/engine/ZTUserEditsFile.h"

namespace Velmora::Zentara::Data {

class ZTScanPointIterator;

// A project: a project file (ZTProjectFile) and the scans it lists, all
// held in memory. Its points are given in the project's coordinates (each
// scan's after its full transform) and indexed by scan: the slot of the
// scan in the project file above bit 40, the point's place in its scan
// below.
//
// User edits live in "edits.zte" in the project's support folder and are
// applied on load when the user-edit choice is All. A project loaded
// without them keeps those on disk: saving lays the new edits over them,
// unless the edits were cleared.
//
// Only a project opened for writing (ReadWrite or Overwrite) changes:
// saving, removing scans, setting units, coordinate systems and
// transforms, editing points, copying scans and deleting points answer
// ztReadOnly or false otherwise. Temporary filters and clips only change
// what iterations see and are always taken.
class ZTProject : public KvGeHeapObject<ZTProject> {
public:
    // Besides the project file's own codes (ZTProjectFile::read): a scan
    // file's, and ztDuplicateFiles for two entries that lead to one file.
    static Foundation::ZTSharedPtr<ZTProject> loadFromFile(const Foundation::ZTString& path,
                                                           ZTFileAccess access,
                                                           ZTProjectUserEdits userEdits,
                                                           Foundation::ZTCode& code) noexcept;
    ~ZTProject();

    Foundation::ZTCode getProjectLoadCode() const noexcept { return mLoadCode; }
    // The project file and the user edits, each through a temporary file.
    Foundation::ZTCode save() noexcept;

    Foundation::ZTUUID getProjectIdentifier() const noexcept { return mRecord.id; }
    Foundation::ZTString getProjectName() const { return mRecord.name; }
    Foundation::ZTUnitType getUnitType() const noexcept { return mRecord.unit; }
    // ztBadArgument for a value that names no unit.
    Foundation::ZTCode setUnitType(Foundation::ZTUnitType unit) noexcept;
    bool getCoordinateSystem(Foundation::ZTString& text) const;
    // Points are not reprojected: a project with points takes another
    // coordinate system than its own only when it has none yet, and answers
    // ztUnsupportedCoordSystem otherwise.
    Foundation::ZTCode setCoordinateSystem(const Foundation::ZTString& text) noexcept;

    Foundation::ZTBox getBoundingBox() const noexcept;
    // The points not deleted that the temporary filters and clips let through.
    Foundation::ZTBox getVisibleBoundingBox() const noexcept;
    // False when the project has none.
    bool getUCSTransform(Foundation::ZTTransform& transform) const noexcept;
    bool setUCSTransform(const Foundation::ZTTransform& transform) noexcept;
    bool getProjectToSurveyPointsTransform(Foundation::ZTTransform& transform) const noexcept;
    bool setProjectToSurveyPointsTransform(const Foundation::ZTTransform& transform) noexcept;

    std::uint64_t getNumberOfPoints() const noexcept;
    // The exact number an iteration with these settings yields.
    std::uint64_t getNumberOfPointsEstimate(const ZTPointIteratorSettings& settings) const noexcept;
    std::int32_t getNumberOfScans() const noexcept;
    std::int32_t getNumberOfStructuredScans() const noexcept;

    // Empty for an index or id the project does not have; ids are read in
    // either text form.
    Foundation::ZTSharedPtr<ZTScan> getScanAt(std::int32_t index) const noexcept;
    Foundation::ZTSharedPtr<ZTScan> getScanById(const Foundation::ZTString& id) const noexcept;
    // -1 for an unknown id.
    std::int32_t getIndexOfScan(const Foundation::ZTString& id) const noexcept;
    // Takes the scan out of the project, not its file off the disk;
    // ztBadArgument for an unknown id.
    Foundation::ZTCode removeScan(const Foundation::ZTString& id) noexcept;

    Foundation::ZTSharedPtr<IZTPointIterator> createPointIterator(
        const ZTPointIteratorSettings& settings) const noexcept;
    Foundation::ZTSharedPtr<IZTPointBatchIterator> createPointBatchIterator(
        const ZTPointIteratorSettings& settings) const noexcept;
    // A batch iteration over the one scan whose slot the point index names,
    // with the temporary filters and clips: it reaches that point exactly
    // when a project iteration would, at a cost that does not grow with the
    // number of scans. Empty when no scan has that slot.
    Foundation::ZTSharedPtr<IZTPointBatchIterator> createPointBatchIteratorOfPoint(
        const ZTPointIteratorSettings& settings, std::uint64_t index) const noexcept;

    // The nil id for an empty holder or when storage fails.
    Foundation::ZTUUID addTemporarySpatialFilter(
        const Foundation::ZTSharedPtr<ZTSpatialFilter>& filter) noexcept;
    // ztBadArgument for an unknown id.
    Foundation::ZTCode removeTemporarySpatialFilter(const Foundation::ZTUUID& id) noexcept;
    // Replaces the buffer's contents with the temporary filters, and answers
    // their ids, in the order they were added.
    Foundation::ZTBuffer<Foundation::ZTUUID> getTemporarySpatialFilters(
        Foundation::ZTBuffer<Foundation::ZTSharedPtr<ZTSpatialFilter>>& filters) const noexcept;
    Foundation::ZTCode removeAllTemporarySpatialFilters() noexcept;
    // clipInside: the points inside the filter are hidden; otherwise those outside.
    Foundation::ZTUUID addClip(const Foundation::ZTSharedPtr<ZTSpatialFilter>& filter,
                               bool clipInside) noexcept;
    Foundation::ZTCode removeClip(const Foundation::ZTUUID& id) noexcept;
    // ztFailed when there is no clip.
    Foundation::ZTCode removeLastClip() noexcept;
    Foundation::ZTCode removeAllClips() noexcept;

    // Discards every user edit, also those kept on disk once saved.
    void clearUserEdits() noexcept;

    // Kept and reported; the stand-in holds every point in memory and pages nothing.
    void setSystemMemoryLimitInMB(std::uint64_t megaBytes) noexcept { mMemoryLimit = megaBytes; }
    std::uint64_t getSystemMemoryLimitInMB() const noexcept { return mMemoryLimit; }

    // "<stem>.support" and "<stem>.cache" beside a project file; neither is
    // created here. ztInvalidFilePath for a path without a file name.
    static Foundation::ZTCode getSupportFolder(const Foundation::ZTString& projectFile,
                                               Foundation::ZTString& folder) noexcept;
    static Foundation::ZTCode getCacheFolder(const Foundation::ZTString& projectFile,
                                             Foundation::ZTString& folder) noexcept;

    // Copies the scans kept in sub-folders into the project's folder, each
    // through a temporary file, never over an existing file
    // (ztFileAlreadyExist, nothing copied); the project refers to the
    // copies from then on (saved with the project).
    Foundation::ZTCode copyScansToProjectFolder() noexcept;
    // Removes the points user edits mark deleted from the scan files (a
    // structured scan keeps its grid: such pixels become bad points), and
    // renumbers the remaining points and their edits; the user edits are
    // saved with them. The scan files are rewritten as ZTPlyFile::rewrite
    // does, each as its next generation. The edits file, holding the edits
    // of both generations, is committed first: a failure before that
    // changes nothing, and a scan file kept at either generation by a later
    // failure or a kill still loads with its edits.
    bool permanentlyDeletePoints() noexcept;

private:
    struct Member {
        Foundation::ZTSharedPtr<ZTScan> scan;
        std::uint32_t slot = 0;
        std::string path;  // as the project file lists it
    };
    struct Filter {
        Foundation::ZTUUID id;
        Foundation::ZTSharedPtr<ZTSpatialFilter> filter;
        bool clipsInside = false;
    };

    ZTProject() noexcept = default;
    int findScan(const Foundation::ZTString& id) const noexcept;
    Foundation::ZTBuffer<ZTFilterUse> filterUses() const noexcept;
    Foundation::ZTBuffer<ZTIterationSource> sources() const noexcept;
    ZTScanPointIterator* iterator(
        const ZTPointIteratorSettings& settings,
        const Foundation::ZTBuffer<ZTIterationSource>& from) const noexcept;
    std::filesystem::path editsPath() const;
    // The edits on disk that the ones in memory are laid over: those of a
    // project loaded without them, until they are cleared.
    Foundation::ZTCode storedEdits(std::vector<ZTStoredEdits>& stored) const;
    // The edits of every scan as a save writes them: those in memory laid
    // over the stored ones made on the same version of its file.
    Foundation::ZTCode mergedEdits(const std::vector<ZTStoredEdits>& stored,
                                   std::vector<ZTStoredEdits>& merged) const;
    Foundation::ZTCode stageEdits(ZTFileTransaction& file,
                                  const std::vector<const ZTStoredEdits*>& scans) const;
    Foundation::ZTCode writeEdits(const std::vector<ZTStoredEdits>& stored) const;
    ZTProjectRecord record() const;

    std::filesystem::path mPath;
    std::filesystem::path mFolder;
    ZTProjectRecord mRecord;  // the scans' entries are rebuilt from mMembers
    std::vector<Member> mMembers;
    std::vector<Filter> mFilters;
    std::vector<Filter> mClips;
    bool mWritable = false;
    ZTProjectUserEdits mUserEdits = ZTProjectUserEdits::All;
    bool mEditsCleared = false;
    Foundation::ZTCode mLoadCode = Foundation::ZTCode::ztOK;
    std::uint64_t mMemoryLimit = 0;
};

}  // namespace Velmora::Zentara::Data
