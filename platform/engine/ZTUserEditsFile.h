#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTUUID.h"
#include "platform/engine/ZTUserEdits.h"

namespace Velmora::Zentara::Data {

// The user edits of one scan as a project keeps them on disk: the scan's
// id, the number of points the edits were made on, and the edits.
struct ZTStoredEdits {
    Foundation::ZTUUID scan;
    std::uint32_t pointCount = 0;
    ZTUserEdits edits;
};

// The user-edits file kept in a project's support folder (binary,
// little-endian): "ZTEDITS\0", version, scan count, then for each scan its
// id, point count, edit count and the edits in ascending point order.
class ZTUserEditsFile {
public:
    // A missing file answers ztFileNotExist; anything malformed, or edits
    // the counts do not allow, ztFileCorrupt. `scans` changes only on ztOK.
    static Foundation::ZTCode read(const std::filesystem::path& path,
                                   std::vector<ZTStoredEdits>& scans) noexcept;
    // Through a temporary file and a rename; scans without edits are left out.
    static Foundation::ZTCode write(const std::filesystem::path& path,
                                    const std::vector<const ZTStoredEdits*>& scans) noexcept;
};

}  // namespace Velmora::Zentara::Data
