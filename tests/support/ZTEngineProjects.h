#pragma once

// Small projects for the engine's tests: "site.ztp" in a folder, listing
// scan files already there under fixed ids.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/ZTProject.h"
#include "tests/support/ZTEngineScratch.h"

namespace zttest {

// The ids of the scans a site lists, in order.
inline Velmora::Zentara::Foundation::ZTUUID siteScanId(std::size_t k) {
    static const char* const kIds[] = {"11111111-2222-3333-4444-555555555555",
                                       "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"};
    return Velmora::Zentara::Foundation::ZTUUID(kIds[k]);
}

// Ids for projects of many scans, one for each number.
inline Velmora::Zentara::Foundation::ZTUUID numberedScanId(std::uint32_t k) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-2222-3333-4444-555555555555", unsigned(k));
    return Velmora::Zentara::Foundation::ZTUUID(text);
}

struct SiteScan {
    std::string path;  // relative to the folder
    Velmora::Zentara::Foundation::ZTTransform fullTransform;
};

inline void writeSite(const ScratchFolder& folder, const std::vector<SiteScan>& scans) {
    using namespace Velmora::Zentara;
    Data::ZTProjectRecord record;
    record.name = Foundation::ZTString("site");
    record.id = Foundation::ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    for (std::size_t k = 0; k < scans.size(); ++k) {
        record.scans.push_back({siteScanId(k), scans[k].path, scans[k].fullTransform});
    }
    folder.write("site.ztp", Data::ZTProjectFile::format(record));
}

inline Velmora::Zentara::Foundation::ZTSharedPtr<Velmora::Zentara::Data::ZTProject> openSite(
    const ScratchFolder& folder, Velmora::Zentara::Data::ZTFileAccess access,
    Velmora::Zentara::Foundation::ZTCode& code) {
    using namespace Velmora::Zentara;
    return Data::ZTProject::loadFromFile(Foundation::ZTString((folder / "site.ztp").u16string().c_str()),
                                         access, Data::ZTProjectUserEdits::All, code);
}

}  // namespace zttest
