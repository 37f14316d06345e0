#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTUUID.h"

namespace Velmora::Zentara::Data {

// One scan as a project file lists it.
struct ZTProjectScanEntry {
    Foundation::ZTUUID id;
    std::string path;  // UTF-8, relative to the project's folder, '/' between names
    Foundation::ZTTransform fullTransform;
};

struct ZTProjectRecord {
    Foundation::ZTString name;
    Foundation::ZTUUID id;
    Foundation::ZTUnitType unit = Foundation::ZTUnitType::Meter;
    Foundation::ZTString coordinateSystem;
    bool hasUcsTransform = false;
    Foundation::ZTTransform ucsTransform;
    bool hasSurveyTransform = false;
    Foundation::ZTTransform surveyTransform;
    std::vector<ZTProjectScanEntry> scans;
};

// Project files: UTF-8 text, one record per line.
//
//   ztproject 1
//   name <text>
//   id <uuid>
//   unit <unit number>
//   coordinate_system <text>                 (optional)
//   ucs_transform <12 numbers>               (optional)
//   survey_transform <12 numbers>            (optional)
//   scan <uuid> <relative path> <12 numbers> (one per scan, in order)
//
// Texts are escaped tokens (ZTEngineText); a transform is its rotation row
// by row, then its translation.
class ZTProjectFile {
public:
    static constexpr std::uint64_t kMaxBytes = std::uint64_t(64) << 20;

    // ztFileNotExist, ztFileOpenFailed, ztEmptyFile, ztUnknownFileFormat (not
    // a project file), ztFutureProject, ztFileCorrupt (malformed),
    // ztInvalidProject (unknown unit, unusable transform, a scan listed
    // twice), ztDuplicateFiles (two scans in one file).
    static Foundation::ZTCode read(const std::filesystem::path& path,
                                   ZTProjectRecord& record) noexcept;
    static Foundation::ZTCode parse(std::string_view text, ZTProjectRecord& record) noexcept;
    static std::string format(const ZTProjectRecord& record);
    // Through a temporary file and a rename.
    static Foundation::ZTCode write(const std::filesystem::path& path,
                                    const ZTProjectRecord& record) noexcept;

    // Where a scan path of a project file leads. Only paths that stay inside
    // the folder are taken: relative, no "." or ".." names, no backslash or
    // drive, and not leading out through a link (ztInvalidFilePath).
    static Foundation::ZTCode resolveScanPath(const std::filesystem::path& folder,
                                              std::string_view relative,
                                              std::filesystem::path& resolved) noexcept;

    static bool isKnownUnit(std::int32_t unit) noexcept;
};

}  // namespace Velmora::Zentara::Data
