#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTFileTransaction.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTUUID.h"
#include "platform/engine/ZTUserEdits.h"

namespace Velmora::Zentara::Data {

struct ZTStoredEdit {
    std::uint32_t point = 0;
    ZTPointEdit edit;
};

// The user edits of one scan as a project keeps them on disk: the scan's
// id, the generation of its scan file and the number of points the edits
// were made on, and the edits in ascending point order. Only a loaded scan
// can confirm the point count, so nothing here is sized from it: the list
// holds just the edits.
struct ZTStoredEdits {
    Foundation::ZTUUID scan;
    std::uint64_t generation = 0;
    std::uint32_t pointCount = 0;
    Foundation::ZTBuffer<ZTStoredEdit> edits;

    // The edits of a scan of pointCount points; false when storage fails.
    bool assign(const ZTUserEdits& from);
    // Laid over `to`, a scan of pointCount points; false when storage fails.
    bool layOver(ZTUserEdits& to) const noexcept;
    // Follows a compaction of the scan's points (pointCount entries of drop).
    void compact(const std::uint8_t* drop) noexcept;
};

// Where a list of stored edits holds each scan's edits of each generation,
// found in constant time. Storage comes from the standard containers, so a
// failure throws.
class ZTStoredEditsIndex {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    ZTStoredEditsIndex() = default;
    // Over a list that holds each scan and generation once.
    explicit ZTStoredEditsIndex(const std::vector<ZTStoredEdits>& scans);

    // False, and nothing noted, when that scan and generation are there already.
    bool add(const Foundation::ZTUUID& scan, std::uint64_t generation, std::size_t at);
    // kNone when the list has no edits of that scan and generation.
    std::size_t find(const Foundation::ZTUUID& scan, std::uint64_t generation) const noexcept;
    // Whether the list has edits of a later generation of the scan.
    bool hasLater(const Foundation::ZTUUID& scan, std::uint64_t generation) const noexcept;

private:
    struct Key {
        Foundation::ZTUUID scan;
        std::uint64_t generation = 0;
        friend bool operator==(const Key& a, const Key& b) noexcept {
            return a.scan == b.scan && a.generation == b.generation;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept {
            return Foundation::ZTUUID::Hash()(key.scan) ^
                   std::hash<std::uint64_t>()(key.generation);
        }
    };

    std::unordered_map<Key, std::size_t, KeyHash> mPlaces;
    std::unordered_map<Foundation::ZTUUID, std::uint64_t, Foundation::ZTUUID::Hash> mLatest;
};

// The user-edits file kept in a project's support folder (binary,
// little-endian): "ZTEDITS\0", version, scan count, then for each scan its
// id, generation (from version 2 on; 0 before), point count, edit count and
// the edits in ascending point order. One scan may be there once for each
// of its generations: while a rewrite of the scan is committed, the edits
// of both versions of its file are kept.
class ZTUserEditsFile {
public:
    // A missing file answers ztFileNotExist; anything malformed, or edits
    // the counts do not allow, ztFileCorrupt. `scans` changes only on ztOK.
    static Foundation::ZTCode read(const std::filesystem::path& path,
                                   std::vector<ZTStoredEdits>& scans) noexcept;
    // Through a temporary file and a rename; scans without edits are left out.
    static Foundation::ZTCode write(const std::filesystem::path& path,
                                    const std::vector<const ZTStoredEdits*>& scans) noexcept;
    // The write up to its commit, which is the caller's.
    static Foundation::ZTCode stage(ZTFileTransaction& file, const std::filesystem::path& path,
                                    const std::vector<const ZTStoredEdits*>& scans) noexcept;
};

}  // namespace Velmora::Zentara::Data
