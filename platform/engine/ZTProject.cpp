/*
 * Ties a project file, the scan files it names and an edits file in a support folder into one
 * object. Loading reads the record, opens a scan per entry and, when asked for, lays the stored
 * edits over the scans; from then on the members, not the record's list, say what the project
 * holds. Point iterators, the point estimate and the visible box are built afresh on each call
 * from the current members, temporary filters and clips. Most changes stay in memory until save
 * writes the edits and then the record, while permanent deletion rewrites scan files at once.
 * Edits belong to a scan by its id and generation, so a rewritten scan file needs edits stored
 * under its new generation.
 */
#include "platform/engine/ZTProject.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <list>
#include <string>
#include <system_error>
#include <unordered_set>

#include "platform/engine/ZTFileTransaction.h"
#include "platform/engine/ZTIdentifiers.h"
#include "platform/engine/ZTPlyFile.h"
#include "platform/engine/ZTScanPointIterator.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTBox;
using Foundation::ZTBuffer;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTString;
using Foundation::ZTTransform;
using Foundation::ZTUUID;

namespace {

// A slot has to fit in the 64 - 40 = 24 bits above the shift, which gives 16,777,216 slots; a
// larger one would lose its top bits in the index base. The loader refuses a record that reaches
// this number.
constexpr std::uint64_t kMaxScans = std::uint64_t(1) << (64 - ZTPointSelector::kSlotShift);

// Goes by way of UTF-16, so a name outside ASCII does not depend on the platform's narrow
// encoding.
std::filesystem::path pathOf(const ZTString& text) {
    return std::filesystem::path(std::u16string(text.getWString()));
}

ZTString textOf(const std::filesystem::path& path) { return ZTString(path.u16string().c_str()); }

// An id in either text form; nil for anything else.
ZTUUID idOf(const ZTString& text) noexcept { return ZTUUID(text.getString()); }

// Swaps the last extension of the project file for the suffix: /data/site.abc with ".support"
// gives /data/site.support. It works on the text of the path alone and creates nothing on disk.
ZTCode folderBeside(const ZTString& projectFile, const char* suffix, ZTString& folder) noexcept {
    try {
        const std::filesystem::path file = pathOf(projectFile);
        // A path that ends in a separator names a folder and has no stem to build on.
        if (file.empty() || !file.has_filename()) return ZTCode::ztInvalidFilePath;
        std::filesystem::path result = file.parent_path() / file.stem();
        // += lengthens the name itself; /= would put a folder called ".support" inside one called
        // "site".
        result += suffix;
        folder = textOf(result);
        return ZTCode::ztOK;
    } catch (...) {
        // Whatever is thrown above, a failed text conversion included, comes back as out of
        // memory.
        return ZTCode::ztOutOfMemory;
    }
}

// Streams the source through a 1 MiB buffer into a transaction on the target, so a file's size
// does not decide how much memory the copy takes.
ZTCode copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return ZTCode::ztFileOpenFailed;
    ZTFileTransaction file;
    if (const ZTCode code = file.begin(to); code != ZTCode::ztOK) return code;
    std::vector<char> chunk(std::size_t(1) << 20);
    while (in) {
        // The last read usually comes up short and sets the fail state, yet gcount still tells how
        // many bytes arrived, so they are written before the loop looks at the stream. A file of
        // 2.5 MiB gives two full chunks and one of 524,288 bytes; one of exactly 1 MiB ends with a
        // read of 0 bytes, which is not written.
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (in.gcount() > 0 && !file.write(chunk.data(), static_cast<std::size_t>(in.gcount()))) {
            // A failed write only ends the loop; the result is then what commit answers.
            break;
        }
    }
    // Only bad() means a real read error here, since end of file and the fail bit are the normal
    // way out of the loop.
    if (in.bad()) return ZTCode::ztFileOpenFailed;
    return file.commit(false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading and saving.

ZTSharedPtr<ZTProject> ZTProject::loadFromFile(const ZTString& path, ZTFileAccess access,
                                               ZTProjectUserEdits userEdits,
                                               ZTCode& code) noexcept {
    // An enum can carry a value outside its names after a cast, so both arguments are checked
    // before the path is looked at.
    if ((access != ZTFileAccess::ReadOnly && access != ZTFileAccess::ReadWrite &&
         access != ZTFileAccess::Overwrite) ||
        (userEdits != ZTProjectUserEdits::None && userEdits != ZTProjectUserEdits::All)) {
        code = ZTCode::ztBadArgument;
        return {};
    }
    try {
        std::filesystem::path file = pathOf(path);
        if (file.empty() || !file.has_filename()) {
            code = ZTCode::ztInvalidFilePath;
            return {};
        }
        std::error_code ec;
        // The path is kept for later saves and for finding the edits file, so it must not depend
        // on the working directory of the moment.
        file = std::filesystem::absolute(file, ec);
        if (ec) {
            code = ZTCode::ztInvalidFilePath;
            return {};
        }
        ZTProjectRecord record;
        code = ZTProjectFile::read(file, record);
        if (code != ZTCode::ztOK) return {};
        // Checked before any scan is opened, because each scan's position in the record becomes
        // its slot.
        if (record.scans.size() >= kMaxScans) {
            code = ZTCode::ztInvalidProject;
            return {};
        }
        ZTProject* raw = new ZTProject();
        ZTSharedPtr<ZTProject> project(raw);
        if (!raw || !project.get()) {
            code = ZTCode::ztOutOfMemory;
            return {};
        }
        ZTProject& p = *project;
        p.mPath = file;
        p.mFolder = file.parent_path();
        // Overwrite counts the same as ReadWrite here: either makes the project writable.
        p.mWritable = access != ZTFileAccess::ReadOnly;
        p.mUserEdits = userEdits;
        // One file under two names (a link) would load as two scans.
        std::unordered_set<std::string> files;
        for (std::size_t k = 0; k < record.scans.size(); ++k) {
            const ZTProjectScanEntry& entry = record.scans[k];
            std::filesystem::path scanPath;
            code = ZTProjectFile::resolveScanPath(p.mFolder, entry.path, scanPath);
            if (code != ZTCode::ztOK) return {};
            // Resolves symbolic links, so two names of one file give the same string and the
            // second insert fails. When the path cannot be resolved, the comparison is skipped and
            // opening the scan decides what is reported.
            std::filesystem::path canonical = std::filesystem::canonical(scanPath, ec);
            if (!ec && !files.insert(canonical.native()).second) {
                code = ZTCode::ztDuplicateFiles;
                return {};
            }
            ec.clear();
            ZTSharedPtr<ZTScanData> data = ZTScanData::open(scanPath, p.mWritable, true, code);
            if (!data.get()) return {};
            // The project file is the authority on a scan's id and place.
            data->info().id = entry.id;
            data->info().hasId = true;
            data->setFullTransform(entry.fullTransform);
            Member member;
            member.scan = ZTScan::over(data);
            if (!member.scan.get()) {
                code = ZTCode::ztOutOfMemory;
                return {};
            }
            // The slot is the position at load time and stays with the member for good, so point
            // indices keep their meaning when other scans are removed.
            member.slot = static_cast<std::uint32_t>(k);
            // The path is kept as the record spells it, so saving writes the same text back; the
            // resolved path went to the scan data.
            member.path = entry.path;
            p.mMembers.push_back(std::move(member));
        }
        // record() rebuilds the scan list from the members, so a copy kept here would only go
        // stale.
        record.scans.clear();
        p.mRecord = std::move(record);

        // With None the edits file is not read now; storedEdits fetches it when edits have to be
        // written, so that they are merged rather than lost.
        if (userEdits == ZTProjectUserEdits::All) {
            std::vector<ZTStoredEdits> stored;
            const ZTCode edits = ZTUserEditsFile::read(p.editsPath(), stored);
            // A missing edits file just means that there are no stored edits; any other failure
            // stops the load.
            if (edits != ZTCode::ztOK && edits != ZTCode::ztFileNotExist) {
                code = edits;
                return {};
            }
            const ZTStoredEditsIndex index(stored);
            for (Member& m : p.mMembers) {
                ZTScanData& data = *m.scan->data();
                // The edits made on the generation of the scan file that is
                // there: a rewrite cut short leaves those of two. A newer
                // file than any edits has none (the file leaves out scans
                // without edits).
                const std::uint64_t generation = data.info().generation;
                const std::size_t at = index.find(data.info().id, generation);
                const ZTStoredEdits* made = at == ZTStoredEditsIndex::kNone ? nullptr : &stored[at];
                // Say the scan file is at generation 4. Edits for 4 are used; with edits for 3
                // alone the scan is left as it is; with edits for 5 alone the file is older than
                // its edits, so the load falls through to the corrupt case below.
                if (!made && !index.hasLater(data.info().id, generation)) continue;
                // Edits made on another version of the scan cannot be placed.
                if (!made || made->pointCount != data.columns().size()) {
                    code = ZTCode::ztFileCorrupt;
                    return {};
                }
                // Whatever edits the scan already has go first, so that the stored set stands
                // alone.
                data.edits().clear();
                if (!made->layOver(data.edits())) {
                    code = ZTCode::ztOutOfMemory;
                    return {};
                }
            }
        }
        code = ZTCode::ztOK;
        // The one return that hands out the project: each earlier exit answers an empty pointer,
        // so a caller does not get a project with some of its scans or edits missing.
        p.mLoadCode = ZTCode::ztOK;
        return project;
    } catch (...) {
        code = ZTCode::ztOutOfMemory;
        return {};
    }
}

ZTProject::~ZTProject() = default;

// Must name the same folder as getSupportFolder does: for /data/site.abc this is
// /data/site.support/edits.zte.
std::filesystem::path ZTProject::editsPath() const {
    std::filesystem::path folder = mPath.parent_path() / mPath.stem();
    folder += ".support";
    return folder / "edits.zte";
}

// Builds what save writes: metadata from the loaded record, scans from the members, so removals,
// new paths and moved scans show up. A field newly added to the record has to be copied here too,
// or saving would drop it.
ZTProjectRecord ZTProject::record() const {
    ZTProjectRecord out;
    out.name = mRecord.name;
    out.id = mRecord.id;
    out.unit = mRecord.unit;
    out.coordinateSystem = mRecord.coordinateSystem;
    out.hasUcsTransform = mRecord.hasUcsTransform;
    out.ucsTransform = mRecord.ucsTransform;
    out.hasSurveyTransform = mRecord.hasSurveyTransform;
    out.surveyTransform = mRecord.surveyTransform;
    for (const Member& m : mMembers) {
        ZTProjectScanEntry entry;
        entry.id = m.scan->data()->info().id;
        entry.path = m.path;
        entry.fullTransform = m.scan->data()->fullTransform();
        out.scans.push_back(std::move(entry));
    }
    return out;
}

// Answers the edits on disk that memory does not know about and that a write must therefore carry
// over. There are none when they were loaded with the project, as memory already holds them, nor
// after clearUserEdits, where carrying them over would bring them back.
ZTCode ZTProject::storedEdits(std::vector<ZTStoredEdits>& stored) const {
    stored.clear();
    if (mUserEdits != ZTProjectUserEdits::None || mEditsCleared) return ZTCode::ztOK;
    const ZTCode code = ZTUserEditsFile::read(editsPath(), stored);
    // Edits that cannot be read are never overwritten.
    return code == ZTCode::ztFileNotExist ? ZTCode::ztOK : code;
}

// Makes one entry per member, in member order and even without edits; permanentlyDeletePoints
// relies on entry k belonging to member k. Stored edits are laid down first and those in memory
// applied on top. Stored edits of scans that are no longer members drop out, since only members
// are walked.
ZTCode ZTProject::mergedEdits(const std::vector<ZTStoredEdits>& stored,
                              std::vector<ZTStoredEdits>& merged) const {
    merged.clear();
    const ZTStoredEditsIndex index(stored);
    for (const Member& m : mMembers) {
        const ZTScanData& data = *m.scan->data();
        ZTStoredEdits edits;
        edits.scan = data.info().id;
        edits.generation = data.info().generation;
        edits.pointCount = data.columns().size();
        ZTUserEdits all;
        bool ok = true;
        // Stored edits of another version of the scan cannot be placed.
        const std::size_t at = index.find(edits.scan, edits.generation);
        if (at != ZTStoredEditsIndex::kNone && stored[at].pointCount == edits.pointCount) {
            ok = stored[at].layOver(all);
        }
        data.edits().forEach([&](std::uint32_t point, const ZTPointEdit& edit) {
            // apply stands left of &&, so it runs for each edit even after one has failed, and a
            // failure sticks.
            ok = all.apply(point, edit, edits.pointCount) && ok;
        });
        if (!ok || !edits.assign(all)) return ZTCode::ztOutOfMemory;
        merged.push_back(std::move(edits));
    }
    return ZTCode::ztOK;
}

// Only prepares the file; nothing takes effect until the caller commits. A support folder that
// already exists is no error.
ZTCode ZTProject::stageEdits(ZTFileTransaction& file,
                             const std::vector<const ZTStoredEdits*>& scans) const {
    std::error_code ec;
    std::filesystem::create_directories(editsPath().parent_path(), ec);
    if (ec) return ZTCode::ztCreateFolderFailed;
    return ZTUserEditsFile::stage(file, editsPath(), scans);
}

ZTCode ZTProject::writeEdits(const std::vector<ZTStoredEdits>& stored) const {
    std::vector<ZTStoredEdits> merged;
    if (const ZTCode code = mergedEdits(stored, merged); code != ZTCode::ztOK) return code;
    std::vector<const ZTStoredEdits*> scans;
    // These pointers lead into merged, so they are taken once it has stopped growing, and it must
    // outlive the staging.
    for (const ZTStoredEdits& e : merged) scans.push_back(&e);
    ZTFileTransaction file;
    const ZTCode code = stageEdits(file, scans);
    return code == ZTCode::ztOK ? file.commit(true) : code;
}

// Writes the edits first and the record last, and resets the flags only when both are through, so
// a save that failed halfway does all its work again next time. Edits that cannot be read stop it
// before the record is touched.
ZTCode ZTProject::save() noexcept {
    if (!mWritable) return ZTCode::ztReadOnly;
    try {
        // A project loaded with its edits writes them on each save; one loaded without them leaves
        // the edits file alone unless edits were cleared or some scan's were touched.
        bool touched = mUserEdits == ZTProjectUserEdits::All || mEditsCleared;
        for (const Member& m : mMembers) touched = touched || m.scan->data()->editsTouched();
        if (touched) {
            std::vector<ZTStoredEdits> stored;
            ZTCode code = storedEdits(stored);
            if (code == ZTCode::ztOK) code = writeEdits(stored);
            if (code != ZTCode::ztOK) return code;
        }
        if (const ZTCode code = ZTProjectFile::write(mPath, record()); code != ZTCode::ztOK) {
            return code;
        }
        for (const Member& m : mMembers) m.scan->data()->setEditsTouched(false);
        // The file now reflects the clearing, so what it holds counts again in later merges.
        mEditsCleared = false;
        return ZTCode::ztOK;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// ---------------------------------------------------------------------------
// Metadata.

ZTCode ZTProject::setUnitType(Foundation::ZTUnitType unit) noexcept {
    if (!mWritable) return ZTCode::ztReadOnly;
    // Tested as a plain number, since the enum may hold a value that is none of its names. Like
    // the other metadata, the unit reaches the disk with save.
    if (!ZTProjectFile::isKnownUnit(static_cast<std::int32_t>(unit))) return ZTCode::ztBadArgument;
    mRecord.unit = unit;
    return ZTCode::ztOK;
}

// Answers true even when the text is empty.
bool ZTProject::getCoordinateSystem(ZTString& text) const {
    text = mRecord.coordinateSystem;
    return true;
}

// Nothing here converts coordinates, so a system that is already set can be changed only while the
// project has no points. With points, "A" to "A" and empty to "B" are accepted, while "A" to "B"
// or to empty is refused. The texts are compared exactly, so a difference in case or spacing makes
// another system.
ZTCode ZTProject::setCoordinateSystem(const ZTString& text) noexcept {
    if (!mWritable) return ZTCode::ztReadOnly;
    try {
        const std::u16string current(mRecord.coordinateSystem.getWString());
        const std::u16string wanted(text.getWString());
        if (current != wanted && !current.empty() && getNumberOfPoints() != 0) {
            return ZTCode::ztUnsupportedCoordSystem;
        }
        mRecord.coordinateSystem = text;
        return ZTCode::ztOK;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Starts from an inverted box, so the first member's box replaces it and a member with an inverted
// box of its own changes nothing. Without members the result stays inverted, min above max. The
// project's filters and clips play no part here.
ZTBox ZTProject::getBoundingBox() const noexcept {
    Foundation::ZTVector3T<double> low(DBL_MAX, DBL_MAX, DBL_MAX);
    Foundation::ZTVector3T<double> high(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const Member& m : mMembers) {
        const ZTBox box = m.scan->getBoundingBox();
        low = {std::fmin(low.x, box.min.x), std::fmin(low.y, box.min.y),
               std::fmin(low.z, box.min.z)};
        high = {std::fmax(high.x, box.max.x), std::fmax(high.y, box.max.y),
                std::fmax(high.z, box.max.z)};
    }
    return ZTBox(low, high);
}

// Unlike getBoundingBox, this leaves out deleted points and those that a temporary filter or a
// clip holds back. When the selector cannot be set up, the answer is an inverted box.
ZTBox ZTProject::getVisibleBoundingBox() const noexcept {
    ZTPointIteratorSettings settings;
    settings.setIsVisiblePointsOnly(true);
    ZTPointSelector selector;
    if (!selector.init(sources(), settings, filterUses())) {
        return ZTBox({DBL_MAX, DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX, -DBL_MAX});
    }
    return selector.boundingBox();
}

// Leaves the argument as it was when no transform has been set.
bool ZTProject::getUCSTransform(ZTTransform& transform) const noexcept {
    if (!mRecord.hasUcsTransform) return false;
    transform = mRecord.ucsTransform;
    return true;
}

// Refuses a read-only project as well as an unusable transform, with the same answer; the old
// transform then stays.
bool ZTProject::setUCSTransform(const ZTTransform& transform) noexcept {
    if (!mWritable || !ZTScanData::isUsableTransform(transform)) return false;
    mRecord.ucsTransform = transform;
    mRecord.hasUcsTransform = true;
    return true;
}

bool ZTProject::getProjectToSurveyPointsTransform(ZTTransform& transform) const noexcept {
    if (!mRecord.hasSurveyTransform) return false;
    transform = mRecord.surveyTransform;
    return true;
}

bool ZTProject::setProjectToSurveyPointsTransform(const ZTTransform& transform) noexcept {
    if (!mWritable || !ZTScanData::isUsableTransform(transform)) return false;
    mRecord.surveyTransform = transform;
    mRecord.hasSurveyTransform = true;
    return true;
}

std::uint64_t ZTProject::getNumberOfPoints() const noexcept {
    std::uint64_t n = 0;
    for (const Member& m : mMembers) n += m.scan->getNumberOfPoints();
    return n;
}

// Counts the points that an iteration with these settings would yield, filters and clips included,
// rather than guessing from sizes. 0 can also mean that the selector could not be set up.
std::uint64_t ZTProject::getNumberOfPointsEstimate(
    const ZTPointIteratorSettings& settings) const noexcept {
    ZTPointSelector selector;
    if (!selector.init(sources(), settings, filterUses())) return 0;
    return selector.count();
}

std::int32_t ZTProject::getNumberOfScans() const noexcept {
    // Fits, as the loader keeps the number below 2^24 and nothing here adds members later.
    return static_cast<std::int32_t>(mMembers.size());
}

std::int32_t ZTProject::getNumberOfStructuredScans() const noexcept {
    std::int32_t n = 0;
    for (const Member& m : mMembers) n += m.scan->isStructured() ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------
// Scans.

int ZTProject::findScan(const ZTString& id) const noexcept {
    const ZTUUID wanted = idOf(id);
    // Text that is no id reads as nil, and must not match a scan whose own id happens to be nil.
    if (wanted == ZTUUID::nil()) return -1;
    for (std::size_t k = 0; k < mMembers.size(); ++k) {
        if (mMembers[k].scan->data()->info().id == wanted) return static_cast<int>(k);
    }
    return -1;
}

// The index is the position among the present members, which shifts after a removal; it is not the
// slot.
ZTSharedPtr<ZTScan> ZTProject::getScanAt(std::int32_t index) const noexcept {
    if (index < 0 || std::size_t(index) >= mMembers.size()) return {};
    return mMembers[std::size_t(index)].scan;
}

ZTSharedPtr<ZTScan> ZTProject::getScanById(const ZTString& id) const noexcept {
    const int k = findScan(id);
    return k < 0 ? ZTSharedPtr<ZTScan>() : mMembers[std::size_t(k)].scan;
}

std::int32_t ZTProject::getIndexOfScan(const ZTString& id) const noexcept { return findScan(id); }

// Takes the scan out of the list; no file is touched here, and the record loses the scan at the
// next save. The other members keep their order and slots: removing the middle one of slots 0, 1,
// 2 leaves 0 and 2, so the points of slot 2 keep their indices and the slots still ascend.
ZTCode ZTProject::removeScan(const ZTString& id) noexcept {
    if (!mWritable) return ZTCode::ztReadOnly;
    const int k = findScan(id);
    if (k < 0) return ZTCode::ztBadArgument;
    mMembers.erase(mMembers.begin() + k);
    return ZTCode::ztOK;
}

// ---------------------------------------------------------------------------
// Iteration.

ZTBuffer<ZTIterationSource> ZTProject::sources() const noexcept {
    ZTBuffer<ZTIterationSource> out;
    for (const Member& m : mMembers) {
        ZTIterationSource source;
        source.data = m.scan->data();
        // Widened before the shift, as 32 bits cannot be shifted by 40. Point 5 of slot 3 thus has
        // index 3·2^40 + 5 = 3298534883333.
        source.indexBase = std::uint64_t(m.slot) << ZTPointSelector::kSlotShift;
        // An empty answer stands for failure; callers compare its size with the number of members
        // to tell it from an empty project.
        if (!out.append(source)) return {};
    }
    return out;
}

ZTBuffer<ZTFilterUse> ZTProject::filterUses() const noexcept {
    ZTBuffer<ZTFilterUse> out;
    // Filters and clips go into one list. Their order does not change which points come through,
    // since a point has to pass all of them.
    for (const std::vector<Filter>* list : {&mFilters, &mClips}) {
        for (const Filter& f : *list) {
            ZTFilterUse use;
            use.filter = f.filter;
            use.clipsInside = f.clipsInside;
            if (!out.append(use)) return {};
        }
    }
    return out;
}

ZTScanPointIterator* ZTProject::iterator(const ZTPointIteratorSettings& settings,
                                         const ZTBuffer<ZTIterationSource>& from) const noexcept {
    const ZTBuffer<ZTFilterUse> filters = filterUses();
    // A failed copy would silently lose filters.
    if (filters.getSize() != mFilters.size() + mClips.size()) return nullptr;
    // The last argument is true only when the project is writable and the settings do not ask for
    // read-only.
    return ZTScanPointIterator::create(from, settings, filters,
                                       mWritable && !settings.isReadOnly());
}

ZTSharedPtr<IZTPointIterator> ZTProject::createPointIterator(
    const ZTPointIteratorSettings& settings) const noexcept {
    const ZTBuffer<ZTIterationSource> from = sources();
    // A failed copy would silently lose scans.
    if (from.getSize() != mMembers.size()) return {};
    return ZTScanPointIterator::held<IZTPointIterator>(iterator(settings, from));
}

ZTSharedPtr<IZTPointBatchIterator> ZTProject::createPointBatchIterator(
    const ZTPointIteratorSettings& settings) const noexcept {
    const ZTBuffer<ZTIterationSource> from = sources();
    if (from.getSize() != mMembers.size()) return {};
    return ZTScanPointIterator::held<IZTPointBatchIterator>(iterator(settings, from));
}

// Iterates over the whole scan that owns the index, not the one point. Only the slot is read from
// the index; the low 40 bits are not looked at.
ZTSharedPtr<IZTPointBatchIterator> ZTProject::createPointBatchIteratorOfPoint(
    const ZTPointIteratorSettings& settings, std::uint64_t index) const noexcept {
    // Members keep the ascending order of their slots.
    const std::uint64_t slot = index >> ZTPointSelector::kSlotShift;
    const auto member =
        std::lower_bound(mMembers.begin(), mMembers.end(), slot,
                         [](const Member& m, std::uint64_t s) { return m.slot < s; });
    // The search stops at the first slot not below the wanted one, so the slot of a removed scan
    // lands on its successor: with slots 0 and 2 left, 1 finds 2 and is turned away here.
    if (member == mMembers.end() || member->slot != slot) return {};
    ZTBuffer<ZTIterationSource> from;
    ZTIterationSource source;
    source.data = member->scan->data();
    // The same base as in sources(), so points have the same indices here as in an iteration over
    // the whole project.
    source.indexBase = slot << ZTPointSelector::kSlotShift;
    if (!from.append(source)) return {};
    return ZTScanPointIterator::held<IZTPointBatchIterator>(iterator(settings, from));
}

// ---------------------------------------------------------------------------
// Filters and clips.

ZTUUID ZTProject::addTemporarySpatialFilter(const ZTSharedPtr<ZTSpatialFilter>& filter) noexcept {
    if (!filter.get()) return ZTUUID::nil();
    try {
        Filter f;
        f.id = newIdentifier();
        f.filter = filter;
        mFilters.push_back(f);
        return f.id;
    } catch (...) {
        return ZTUUID::nil();
    }
}

ZTCode ZTProject::removeTemporarySpatialFilter(const ZTUUID& id) noexcept {
    for (auto it = mFilters.begin(); it != mFilters.end(); ++it) {
        if (it->id == id) {
            mFilters.erase(it);
            return ZTCode::ztOK;
        }
    }
    return ZTCode::ztBadArgument;
}

ZTBuffer<ZTUUID> ZTProject::getTemporarySpatialFilters(
    ZTBuffer<ZTSharedPtr<ZTSpatialFilter>>& filters) const noexcept {
    filters.clear();
    ZTBuffer<ZTUUID> ids;
    for (const Filter& f : mFilters) {
        // Id k belongs to filter k, so if either list cannot grow both are given back empty.
        if (!ids.append(f.id) || !filters.append(f.filter)) {
            filters.clear();
            return {};
        }
    }
    return ids;
}

ZTCode ZTProject::removeAllTemporarySpatialFilters() noexcept {
    mFilters.clear();
    return ZTCode::ztOK;
}

// With clipInside the points inside the filter are the ones held back; without it, those outside.
ZTUUID ZTProject::addClip(const ZTSharedPtr<ZTSpatialFilter>& filter, bool clipInside) noexcept {
    if (!filter.get()) return ZTUUID::nil();
    try {
        Filter f;
        f.id = newIdentifier();
        f.filter = filter;
        f.clipsInside = clipInside;
        mClips.push_back(f);
        return f.id;
    } catch (...) {
        return ZTUUID::nil();
    }
}

ZTCode ZTProject::removeClip(const ZTUUID& id) noexcept {
    for (auto it = mClips.begin(); it != mClips.end(); ++it) {
        if (it->id == id) {
            mClips.erase(it);
            return ZTCode::ztOK;
        }
    }
    return ZTCode::ztBadArgument;
}

ZTCode ZTProject::removeLastClip() noexcept {
    // The last clip is the one added most recently, as removals keep the order. Unlike
    // removeAllClips, this reports a failure when there is none.
    if (mClips.empty()) return ZTCode::ztFailed;
    mClips.pop_back();
    return ZTCode::ztOK;
}

ZTCode ZTProject::removeAllClips() noexcept {
    mClips.clear();
    return ZTCode::ztOK;
}

// ---------------------------------------------------------------------------
// Edits, folders, copies and deletion.

void ZTProject::clearUserEdits() noexcept {
    for (const Member& m : mMembers) m.scan->data()->edits().clear();
    // Makes storedEdits ignore the edits file until the next successful save; otherwise a project
    // loaded without its edits would merge the old ones back in.
    mEditsCleared = true;
}

ZTCode ZTProject::getSupportFolder(const ZTString& projectFile, ZTString& folder) noexcept {
    return folderBeside(projectFile, ".support", folder);
}

ZTCode ZTProject::getCacheFolder(const ZTString& projectFile, ZTString& folder) noexcept {
    return folderBeside(projectFile, ".cache", folder);
}

// Runs in two passes: the first plans the copies and looks for name clashes in all of them, so a
// clash is reported before any file is written; the second copies and repoints scan by scan. If a
// copy fails, the members already done keep their new place. The project file learns the new paths
// at the next save.
ZTCode ZTProject::copyScansToProjectFolder() noexcept {
    if (!mWritable) return ZTCode::ztReadOnly;
    try {
        struct Copy {
            Member* member;
            std::string name;
            std::filesystem::path target;
        };
        std::vector<Copy> copies;
        for (Member& m : mMembers) {
            const std::size_t slash = m.path.rfind('/');
            // A bare name already lies in the project folder. "sub/a.ply" does not, and is to
            // become "a.ply" there.
            if (slash == std::string::npos) continue;
            Copy copy{&m, m.path.substr(slash + 1), {}};
            // Passing the bytes as char8_t makes the path read them as UTF-8 and not in the
            // platform's narrow encoding.
            copy.target =
                mFolder / std::filesystem::path(std::u8string(copy.name.begin(), copy.name.end()));
            // "a.ply" beside "sub/a.ply" is caught here as an existing file, "x/a.ply" beside
            // "y/a.ply" in the next loop as duplicates.
            for (const Member& other : mMembers) {
                if (other.path == copy.name) return ZTCode::ztFileAlreadyExist;
            }
            for (const Copy& other : copies) {
                if (other.name == copy.name) return ZTCode::ztDuplicateFiles;
            }
            std::error_code ec;
            // A target whose existence cannot be determined counts as existing, so nothing gets
            // overwritten on a doubt.
            if (std::filesystem::exists(copy.target, ec) || ec) return ZTCode::ztFileAlreadyExist;
            copies.push_back(std::move(copy));
        }
        for (Copy& copy : copies) {
            ZTScanData& data = *copy.member->scan->data();
            const ZTCode code = copyFile(data.path(), copy.target);
            if (code != ZTCode::ztOK) return code;
            // Both paths change only after the copy is committed: the bare name for the record,
            // the full one for the scan data.
            copy.member->path = copy.name;
            data.setPath(copy.target);
        }
        return ZTCode::ztOK;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Takes the points marked deleted out of the scan files, in three stages: prepare the new files
// and edits, commit the edits, then commit each scan and bring its memory in line. Answers true
// also when there is nothing to delete.
bool ZTProject::permanentlyDeletePoints() noexcept {
    if (!mWritable) return false;
    try {
        // Stored edits of a project loaded without them are renumbered too,
        // so they must be readable.
        std::vector<ZTStoredEdits> stored;
        std::vector<ZTStoredEdits> merged;
        if (storedEdits(stored) != ZTCode::ztOK || mergedEdits(stored, merged) != ZTCode::ztOK) {
            return false;
        }
        // Every file is staged and every change prepared before anything is
        // committed: a failure up to the commit of the edits changes nothing.
        struct Rewrite {
            ZTScanData* data = nullptr;
            std::vector<std::uint8_t> drop;
            ZTUserEdits edits;  // those in memory, renumbered
            ZTFileTransaction file;
        };
        // A list builds each entry in place and does not move it when others are added, so the
        // open transaction inside stays put.
        std::list<Rewrite> rewrites;
        std::vector<ZTStoredEdits> next;  // of the scan files' new generations
        for (std::size_t k = 0; k < mMembers.size(); ++k) {
            ZTScanData& data = *mMembers[k].scan->data();
            const std::uint32_t n = data.columns().size();
            const bool structured = data.info().structured;
            std::vector<std::uint8_t> drop(n, 0);
            bool any = false;
            for (std::uint32_t i = 0; i < n; ++i) {
                // A bad point is passed over even if it is marked deleted, so pixels made bad by
                // an earlier run do not cause another rewrite.
                if (data.columns().isBad(i) || !data.edits().isDeleted(i)) continue;
                // A structured scan keeps its grid: such pixels become bad points.
                drop[i] = structured ? ZTPlyFile::kMadeBad : ZTPlyFile::kDropped;
                any = true;
            }
            // A scan that loses nothing keeps its file and generation, and its entry in merged is
            // enough.
            if (!any) continue;
            Rewrite& r = rewrites.emplace_back();
            r.data = &data;
            r.drop = std::move(drop);
            // The generation is raised in a copy; the scan in memory keeps the old one until its
            // file has been committed.
            ZTScanInfo info = data.info();
            ++info.generation;
            if (ZTPlyFile::stageRewrite(r.file, data.path(), info, data.columns(), r.drop.data()) !=
                ZTCode::ztOK) {
                return false;
            }
            ZTStoredEdits after;
            after.scan = merged[k].scan;
            after.generation = info.generation;
            after.pointCount = n;
            after.edits = merged[k].edits;
            // A copy that ran out of storage is shorter than its source, and would silently lose
            // edits.
            if (after.edits.getSize() != merged[k].edits.getSize()) return false;
            // Dropped points shift those behind them: without 1 and 3, point 2 becomes 1 and point
            // 4 becomes 2, so edits must follow. Two sets are renumbered: the merged one for the
            // file, and the one in memory by itself, so that a project loaded without its stored
            // edits does not suddenly show them. A structured scan keeps its numbering and needs
            // neither.
            if (!structured) {
                after.compact(r.drop.data());
                ZTStoredEdits mine;
                mine.pointCount = n;
                if (!mine.assign(data.edits())) return false;
                mine.compact(r.drop.data());
                if (!mine.layOver(r.edits)) return false;
            }
            next.push_back(std::move(after));
        }
        if (rewrites.empty()) return true;
        // The edits of both versions of each file: whichever a kill leaves
        // there, its edits are there too.
        std::vector<const ZTStoredEdits*> entries;
        // A scan rewritten from generation 7 to 8 gets two entries, 7 in the old numbering and 8
        // in the new one, and loading picks the one that fits the file it finds. A scan that is
        // not rewritten has just the first.
        for (const std::vector<ZTStoredEdits>* list : {&merged, &next}) {
            for (const ZTStoredEdits& e : *list) entries.push_back(&e);
        }
        ZTFileTransaction edits;
        // Must come before any scan file is replaced: the other way round, a stop in between would
        // leave a file of the new generation with edits for the old one only.
        if (stageEdits(edits, entries) != ZTCode::ztOK || edits.commit(true) != ZTCode::ztOK) {
            return false;
        }
        for (const Member& m : mMembers) m.scan->data()->setEditsTouched(false);
        for (Rewrite& r : rewrites) {
            // If this fails, the scans before it are new both on disk and in memory, while this
            // one and the rest keep their old state in memory.
            if (r.file.commit(true) != ZTCode::ztOK) return false;
            ZTScanData& data = *r.data;
            // Memory follows its own file at once, so generation and point numbering change
            // together, scan by scan.
            ++data.info().generation;
            if (data.info().structured) {
                for (std::uint32_t i = 0; i < r.drop.size(); ++i) {
                    if (r.drop[i]) data.markBad(i);
                }
            } else {
                // Closes the gaps and puts in the edits renumbered during preparation, which
                // already fit the new numbering.
                data.compact(r.drop.data(), std::move(r.edits));
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace Velmora::Zentara::Data
