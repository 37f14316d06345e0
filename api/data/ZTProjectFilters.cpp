/*
 * Adds, lists and removes the temporary spatial filters and clips of a project. Filters go in as
 * shared engine objects taken from the managed wrappers, and ids come out as text that the remove
 * calls turn back into UUIDs. Each operation fetches the project first, so when both the project
 * and the filter are missing, the missing project is the one reported.
 */
#include <string>

#include "api/common/ZTSpatialFilter.h"
#include "api/common/ZTStringConversion.h"
#include "api/data/ZTProject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTUUID.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

namespace {

using FilterHolder = Foundation::ZTSharedPtr<Data::ZTSpatialFilter>;

ZTCode managed(Foundation::ZTCode code) noexcept { return static_cast<ZTCode>(code); }

// Checks the reference before it is followed. The result refers to the caller's object, so it is
// good only while the caller's reference keeps that object alive.
const ZTSpatialFilter& given(const Runtime::Ref<ZTSpatialFilter>& filter) {
    if (!filter) throw Runtime::ArgumentNullException(ZTProject::kNullFilterText);
    return *filter;
}

// The id of a filter just added: the nil id means none was taken.
Runtime::String addedId(const Foundation::ZTUUID& id) {
    // Without this branch the caller would get the nil id as ordinary text and could take it for
    // the id of an added filter.
    if (id == Foundation::ZTUUID::nil()) return Runtime::String(std::u16string());
    return convertFromOrvixANSI(id.toLegacyString());
}

}  // namespace

Runtime::String ZTProject::AddTemporarySpatialFilter(
    const Runtime::Ref<ZTSpatialFilter>& spatialFilter) {
    Data::ZTProject& p = project();
    const FilterHolder filter = given(spatialFilter).ToOrvixObject();
    return addedId(p.addTemporarySpatialFilter(filter));
}

ZTCode ZTProject::RemoveTemporarySpatialFilter(const Runtime::String& spatialFilterId) {
    Data::ZTProject& p = project();
    const Foundation::ZTString text = convertFromDotNetAnsi(spatialFilterId);
    const std::string narrow(text.getString());
    return managed(p.removeTemporarySpatialFilter(Foundation::ZTUUID(narrow.c_str())));
}

Runtime::Ref<Runtime::List<Runtime::String>> ZTProject::GetTemporarySpatialFilters(
    const Runtime::Ref<Runtime::List<Runtime::Ref<ZTSpatialFilter>>>& spatialFilters) {
    Data::ZTProject& p = project();
    Foundation::ZTBuffer<FilterHolder> filters;
    // Every element is checked before anything reaches the engine.
    for (const Runtime::Ref<ZTSpatialFilter>& element : *spatialFilters) {
        // A null element throws here and the engine is never asked; a null in third place discards
        // the two holders already collected.
        const FilterHolder filter = given(element).ToOrvixObject();
        filters.append(filter);
    }
    const Foundation::ZTBuffer<Foundation::ZTUUID> ids = p.getTemporarySpatialFilters(filters);
    auto result = Runtime::makeRef<Runtime::List<Runtime::String>>();
    // The list follows the ids the engine returned, in their order, so its length need not match
    // that of the filters passed in. Nil ids are not turned into empty text here, unlike in
    // addedId.
    for (const Foundation::ZTUUID& id : ids) result->Add(convertFromOrvixANSI(id.toLegacyString()));
    return result;
}

ZTCode ZTProject::RemoveAllTemporarySpatialFilters() {
    return managed(project().removeAllTemporarySpatialFilters());
}

Runtime::String ZTProject::AddClip(const Runtime::Ref<ZTSpatialFilter>& spatialFilter,
                                   bool clipInside) {
    Data::ZTProject& p = project();
    const FilterHolder filter = given(spatialFilter).ToOrvixObject();
    return addedId(p.addClip(filter, clipInside));
}

ZTCode ZTProject::RemoveClip(const Runtime::String& spatialFilterId) {
    Data::ZTProject& p = project();
    const Foundation::ZTString text = convertFromDotNetAnsi(spatialFilterId);
    // Reverses the conversion made by addedId, so the text returned by AddClip can be handed back
    // as it is.
    return managed(
        p.removeClip(Foundation::ZTUUID::fromLegacyString(text.getString(), text.getLength())));
}

ZTCode ZTProject::RemoveLastClip() { return managed(project().removeLastClip()); }

ZTCode ZTProject::RemoveAllClips() { return managed(project().removeAllClips()); }

}  // namespace Velmora::Zentara::Managed
