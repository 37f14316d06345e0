#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/engine/ZTFileTransaction.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTScanColumns.h"
#include "platform/engine/ZTScanInfo.h"

namespace Velmora::Zentara::Data {

// Scan files: binary little-endian PLY.
//
// Written: one vertex element with the position as doubles and, where the
// scan has them, normals, colour with alpha, intensity, classification,
// region, segment and the bad-point mark (bad points without a position:
// not-a-number), and obj_info lines "zt_..." for the scan's name, id,
// group, provider, type and structured grid.
//
// Read: positions as float or double, the usual property names of other
// point-cloud tools; properties not known are skipped by their declared
// type, other elements (faces, cameras, lists) are walked over. Positions
// that are not finite make bad points. Colours as floats from 0 to 1 are
// scaled to 0..255; float fields for a whole-number column (another tool's
// scalar fields) map only when every value fits, and are otherwise left
// to that tool like properties not known. Refused, with nothing allocated for
// the points: ASCII and big-endian files (ztUnknownFileFormat), another PLY
// version (ztFutureFileFormat), an empty file (ztEmptyFile), anything
// malformed, cut short, with counts the file cannot hold, with more
// elements or properties than kMaxElements and kMaxProperties, or with
// types a known property cannot take (ztFileCorrupt).
class ZTPlyFile {
public:
    static constexpr std::size_t kMaxHeaderBytes = std::size_t(1) << 20;
    // Far above what any point-cloud file declares.
    static constexpr std::size_t kMaxElements = 256;
    static constexpr std::size_t kMaxProperties = 1024;  // of one element

    // What becomes of a point on writing: kept (0), left out, or kept as a
    // bad point.
    static constexpr std::uint8_t kDropped = 1;
    static constexpr std::uint8_t kMadeBad = 2;

    static Foundation::ZTCode read(const std::filesystem::path& path, ZTScanInfo& info,
                                   ZTScanColumns& columns) noexcept;
    // The header alone, checked as read checks it.
    static Foundation::ZTCode readInfo(const std::filesystem::path& path,
                                       ZTScanInfo& info) noexcept;
    // A new scan file, through a temporary file and a rename over `path`.
    // `drop` holds, when given, what becomes of each point.
    static Foundation::ZTCode write(const std::filesystem::path& path, const ZTScanInfo& info,
                                    const ZTScanColumns& columns,
                                    const std::uint8_t* drop = nullptr) noexcept;
    // Rewrites the scan file the columns and info were read from, in the
    // same way, carrying over unchanged what this engine did not read: the
    // other elements, comments and obj_info lines, and for each point kept
    // the vertex properties it left to other tools. ztNotImplemented, and
    // the file untouched, when that cannot be done (per-point lists, or a
    // property of another tool under a name this engine writes);
    // ztFileCorrupt when the file no longer matches the points.
    static Foundation::ZTCode rewrite(const std::filesystem::path& path, const ZTScanInfo& info,
                                      const ZTScanColumns& columns,
                                      const std::uint8_t* drop = nullptr) noexcept;
    // The rewrite up to its commit, which is the caller's.
    static Foundation::ZTCode stageRewrite(ZTFileTransaction& file,
                                           const std::filesystem::path& path,
                                           const ZTScanInfo& info, const ZTScanColumns& columns,
                                           const std::uint8_t* drop = nullptr) noexcept;
};

}  // namespace Velmora::Zentara::Data
