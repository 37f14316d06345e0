/*
 * Forwards calls on a project to the engine project behind it, converting strings, enums,
 * transforms and points on the way in and out. Two members must stay in step: mProjectOwned holds
 * the reference to a project loaded here, while mProject is the plain pointer that calls go
 * through and may instead name a borrowed project without a holder. Calls reach the engine through
 * project(), which throws when mProject is null; LoadFromFile and Dispose work without that check.
 * Point reads open a batch iterator on the engine project and hand it to shared helpers.
 */
#include "api/data/ZTProject.h"

#include <utility>

#include "api/common/ZTStringConversion.h"
#include "api/data/ZTPointReading.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

// Also thrown by GetCoordinateSystem when a project is present, so this text alone does not prove
// that the wrapper is empty.
const char16_t ZTProject::kNullProjectText[] = u"OrVix Project object is null.";
const char16_t ZTProject::kNullFilterText[] = u"Spatial filter can't be null!";

namespace {

using EngineCode = Foundation::ZTCode;

// Casts by number, not by name, so both enums must number their codes alike: an engine code
// numbered 3 comes out as the managed code numbered 3.
ZTCode managed(EngineCode code) noexcept {
    return static_cast<ZTCode>(code);
}

}  // namespace

// std::exchange clears the source's plain pointer; a mere copy would leave the source calling a
// project whose holder it has given away.
ZTProject::ZTProject(ZTProject&& other) noexcept
    : mProjectOwned(std::move(other.mProjectOwned)),
      mProject(std::exchange(other.mProject, nullptr)) {}

ZTProject& ZTProject::operator=(ZTProject&& other) noexcept {
    if (this != &other) {
        mProjectOwned = std::move(other.mProjectOwned);
        mProject = std::exchange(other.mProject, nullptr);
    }
    return *this;
}

// A borrowed project is only forgotten here. Both members are cleared together: with mProject left
// set, project() would pass its check and hand out a project that may already be gone.
void ZTProject::Dispose() noexcept {
    mProjectOwned.Dispose();
    mProject = nullptr;
}

// Tests mProject rather than the holder, since a borrowed project has no holder.
Data::ZTProject& ZTProject::project() const {
    if (!mProject) throw Runtime::NullReferenceException(kNullProjectText);
    return *mProject;
}

ZTCode ZTProject::LoadFromFile(const Runtime::String& filename,
                                        ZTFileAccess accessOption, ZTProjectUserEdits userEdits) {
    const Foundation::ZTString path = convertFromDotNetUnicode(filename);
    const auto access = static_cast<Data::ZTFileAccess>(accessOption);
    const auto edits = static_cast<Data::ZTProjectUserEdits>(userEdits);
    EngineCode code = EngineCode::ztFailed;
    {
        const Foundation::ZTSharedPtr<Data::ZTProject> loaded =
            Data::ZTProject::loadFromFile(path, access, edits, code);
        // Replaces the held project even when the engine returned none, so a failed load does not
        // keep the earlier one. Until mProject is reset below it may still name the old project,
        // so nothing in between may use it.
        mProjectOwned = loaded;
    }
    // The holder alone decides: without one (its allocation failed) the
    // project went with the temporary, and the wrapper is empty.
    const auto* holder = mProjectOwned.Get();
    mProject = holder ? holder->get() : nullptr;
    return managed(code);
}

// Throws after a load that yielded no project; the code LoadFromFile returned is then the one to
// look at.
ZTCode ZTProject::GetProjectLoadCode() const {
    return managed(project().getProjectLoadCode());
}

ZTCode ZTProject::Save() { return managed(project().save()); }

Runtime::String ZTProject::GetProjectIdentifier() const {
    const Foundation::ZTUUID id = project().getProjectIdentifier();
    return convertFromOrvixANSI(id.toLegacyString());
}

Runtime::String ZTProject::GetProjectName() const {
    return convertFromOrvixUnicode(project().getProjectName());
}

ZTUnitType ZTProject::GetUnitType() const {
    return static_cast<ZTUnitType>(project().getUnitType());
}

ZTCode ZTProject::SetUnitType(ZTUnitType unitType) {
    // Taking the project in its own statement settles the order: an empty wrapper throws before
    // the argument is converted.
    Data::ZTProject& p = project();
    return managed(p.setUnitType(static_cast<Foundation::ZTUnitType>(unitType)));
}

Runtime::String ZTProject::GetCoordinateSystem() const {
    Foundation::ZTString text;
    // Only a false answer throws; when the engine answers true, the text goes back even if it is
    // empty.
    if (!project().getCoordinateSystem(text)) {
        throw Runtime::NullReferenceException(kNullProjectText);
    }
    return convertFromOrvixUnicode(text);
}

ZTCode ZTProject::SetCoordinateSystem(const Runtime::String& coordinateSystem) {
    Data::ZTProject& p = project();
    return managed(p.setCoordinateSystem(convertFromDotNetUnicode(coordinateSystem)));
}

ZTBox ZTProject::GetBoundingBox() const { return ZTBox(project().getBoundingBox()); }

ZTBox ZTProject::GetVisibleBoundingBox() const {
    return ZTBox(project().getVisibleBoundingBox());
}

bool ZTProject::GetUCSTransform(ZTTransform& UCSTransform) const {
    // The engine writes into a local, so whatever it leaves there on a false answer stays away
    // from the caller's transform.
    Foundation::ZTTransform t;
    const bool found = project().getUCSTransform(t);
    if (found) UCSTransform = ZTTransform(t);
    return found;
}

bool ZTProject::SetUCSTransform(const ZTTransform& UCSTransform) {
    Data::ZTProject& p = project();
    return p.setUCSTransform(UCSTransform.ToOrVixTransform());
}

bool ZTProject::GetProjectToSurveyPointsTransform(ZTTransform& groupToSurveyTransform) const {
    Foundation::ZTTransform t;
    const bool found = project().getProjectToSurveyPointsTransform(t);
    if (found) groupToSurveyTransform = ZTTransform(t);
    return found;
}

bool ZTProject::SetProjectToSurveyPointsTransform(const ZTTransform& groupToSurveyTransform) {
    Data::ZTProject& p = project();
    return p.setProjectToSurveyPointsTransform(groupToSurveyTransform.ToOrVixTransform());
}

std::uint64_t ZTProject::GetNumberOfPoints() const { return project().getNumberOfPoints(); }

std::uint64_t ZTProject::GetNumberOfPointsEstimate(
    const Runtime::Ref<ZTPointIteratorSettings>& settings) const {
    const Data::ZTProject& p = project();
    return p.getNumberOfPointsEstimate(orvixIterationSettings(*settings));
}

std::int32_t ZTProject::GetNumberOfScans() const { return project().getNumberOfScans(); }

std::int32_t ZTProject::GetNumberOfStructuredScans() const {
    return project().getNumberOfStructuredScans();
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTProject::GetPoints(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const {
    const Data::ZTProject& p = project();
    // The iterator stays in a local because readPointBatches gets only its plain pointer, so it
    // must outlive that call.
    const auto iterator = p.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    return readPointBatches(iterator.get(), 0);
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTProject::GetPointsByBatchIteration(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings) const {
    const Data::ZTProject& p = project();
    const auto iterator = p.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    return readPointBatches(iterator.get(), 0);
}

Runtime::Ref<Runtime::List<ZTPoint>> ZTProject::GetPointsByBatchIteration(
    const Runtime::Ref<ZTPointIteratorSettings>& zt_settings, std::uint32_t batchSize) const {
    const Data::ZTProject& p = project();
    const auto iterator = p.createPointBatchIterator(orvixIterationSettings(*zt_settings));
    // The batch size affects how points are fetched, not the shape of the answer: the caller still
    // gets one list.
    return readPointBatches(iterator.get(), batchSize);
}

bool ZTProject::ModifyPoint(const ZTPoint& point,
                            const Runtime::Ref<ZTPointIteratorSettings>& settings) {
    const Data::ZTProject& p = project();
    // Asks for an iterator by the point's own index. The 0.0 replaces the caller's density, since
    // a thinned iteration could skip the point to be changed.
    const auto iterator = p.createPointBatchIteratorOfPoint(orvixIterationSettings(*settings, 0.0),
                                                            point.get_Index());
    return modifyPoint(iterator.get(), point);
}

void ZTProject::ClearUserEdits() { project().clearUserEdits(); }

void ZTProject::SetSystemMemoryLimitInMB(std::uint64_t megaBytes) {
    // Passed on without scaling: 4096 reaches the engine as 4096.
    project().setSystemMemoryLimitInMB(megaBytes);
}

std::uint64_t ZTProject::GetSystemMemoryLimitInMB() const {
    return project().getSystemMemoryLimitInMB();
}

namespace {

template <class Query>
ZTCode folderOf(Query query, const Runtime::String& ztpFile, Runtime::String& folder) {
    const Foundation::ZTString file = convertFromDotNetUnicode(ztpFile);
    Foundation::ZTString answer;
    const EngineCode code = query(file, answer);
    if (code == EngineCode::ztOK) folder = convertFromOrvixUnicode(answer);
    return managed(code);
}

}  // namespace

ZTCode ZTProject::GetSupportFolder(const Runtime::String& ztpFile,
                                            Runtime::String& folder) const {
    project();  // the query itself needs no project, but the wrapper does
    return folderOf(&Data::ZTProject::getSupportFolder, ztpFile, folder);
}

ZTCode ZTProject::GetCacheFolder(const Runtime::String& ztpFile,
                                          Runtime::String& folder) const {
    // The result is dropped on purpose; the call is here to throw on an empty wrapper before
    // ztpFile is converted.
    project();
    return folderOf(&Data::ZTProject::getCacheFolder, ztpFile, folder);
}

ZTCode ZTProject::CopyScansToProjectFolder() {
    return managed(project().copyScansToProjectFolder());
}

bool ZTProject::PermanentlyDeletePoints() { return project().permanentlyDeletePoints(); }

}  // namespace Velmora::Zentara::Managed
