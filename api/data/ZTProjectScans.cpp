/*
 * Looks up and removes scans of a project, wrapping each scan found in a new ZTScan that shares
 * ownership with the engine.
 */
#include "api/common/ZTStringConversion.h"
#include "api/data/ZTProject.h"
#include "api/data/ZTScan.h"

namespace Velmora::Zentara::Managed {

namespace {

// A new wrapper with its own reference, or null when the engine has no scan.
Runtime::Ref<ZTScan> wrapped(const Foundation::ZTSharedPtr<Data::ZTScan>& scan) {
    // Rules out an empty pointer up front, so callers get null instead of a wrapper that throws on
    // first use.
    if (!scan || !scan.get()) return nullptr;
    return Runtime::makeRef<ZTScan>(scan);
}

}  // namespace

Runtime::Ref<ZTScan> ZTProject::GetScanAt(std::int32_t scanIndex) const {
    // The index is not checked here; negative or too large values go to the engine as they are.
    return wrapped(project().getScanAt(scanIndex));
}

Runtime::Ref<ZTScan> ZTProject::GetScanById(const Runtime::String& scanId) const {
    const Data::ZTProject& p = project();
    return wrapped(p.getScanById(convertFromDotNetUnicode(scanId)));
}

std::int32_t ZTProject::GetIndexOfScan(const Runtime::String& scanId) const {
    const Data::ZTProject& p = project();
    return p.getIndexOfScan(convertFromDotNetAnsi(scanId));
}

ZTCode ZTProject::RemoveScan(const Runtime::String& scanId) {
    Data::ZTProject& p = project();
    return static_cast<ZTCode>(p.removeScan(convertFromDotNetAnsi(scanId)));
}

}  // namespace Velmora::Zentara::Managed
