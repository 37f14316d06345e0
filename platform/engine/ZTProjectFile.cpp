/*
 * Translates the line-based text of a project file to and from a ZTProjectRecord, and turns the
 * scan paths listed there into paths on disk. Reading runs from read, which checks and loads the
 * file, through parse, which starts from a fresh record, to parseLines, which fills it line by
 * line. Writing goes from format through a ZTFileTransaction. The two directions share only the
 * keys and token counts, so a change to format needs its counterpart in parseLines. Path
 * resolution stands apart: parsing stores a path as listed, without checking it against a folder.
 */
#include "platform/engine/ZTProjectFile.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unordered_map>

#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTFileTransaction.h"
#include "platform/engine/ZTScanData.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTCode;
using Foundation::ZTTransform;

namespace {

constexpr std::string_view kMagic = "ztproject";
constexpr std::uint64_t kVersion = 1;

using Tokens = std::vector<std::string_view>;

// The twelve numbers must be the last tokens of the line: a scan line starts them at 3 and so has
// 15 tokens, a transform line starts at 1 and has 13. The output is assigned only once all of them
// parse.
bool parseTransform(const Tokens& tokens, std::size_t first, ZTTransform& transform) {
    if (tokens.size() != first + 12) return false;
    double v[12];
    for (int k = 0; k < 12; ++k) {
        if (!ZTEngineText::parseDouble(tokens[first + k], v[k])) return false;
    }
    Foundation::ZTRotationMatrix r;
    // Row by row, so r(1, 2) comes from v[5]; the last three values are the translation.
    // formatTransform writes the same order.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r(i, j) = v[3 * i + j];
    }
    transform = ZTTransform(r, {v[9], v[10], v[11]});
    return true;
}

// Puts a space before every number, so callers append the result directly after a key or path
// without a separator.
std::string formatTransform(const ZTTransform& t) {
    std::string out;
    const auto& r = t.getRotation();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out += ' ' + ZTEngineText::formatDouble(r(i, j));
    }
    const auto& d = t.getTranslation();
    for (double v : {d.x, d.y, d.z}) out += ' ' + ZTEngineText::formatDouble(v);
    return out;
}

// A nil result counts as unreadable unless the token itself spells out the nil id, which is
// accepted.
bool parseUuid(std::string_view token, Foundation::ZTUUID& id) {
    if (token.size() != 36) return false;
    const std::string text(token);
    id = Foundation::ZTUUID(text.c_str());
    return id != Foundation::ZTUUID::nil() || text == "00000000-0000-0000-0000-000000000000";
}

bool parseText(const Tokens& tokens, Foundation::ZTString& text) {
    std::string utf8;
    if (tokens.size() != 2 || !ZTEngineText::unescape(tokens[1], utf8)) return false;
    text = ZTEngineText::fromUtf8(utf8);
    return true;
}

// May leave the record partly filled when it returns an error; parse discards it then.
ZTCode parseLines(std::string_view text, ZTProjectRecord& record) {
    if (text.empty()) return ZTCode::ztEmptyFile;
    // A text holding nothing but this mark never enters the loop and ends as ztEmptyFile through
    // the check of first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool first = true, sawName = false, sawId = false, sawUnit = false, sawSystem = false;
    // The entry each id and each path was listed by.
    std::unordered_map<Foundation::ZTUUID, std::size_t, Foundation::ZTUUID::Hash> idAt;
    std::unordered_map<std::string, std::size_t> pathAt;
    Tokens tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a newline runs to the end of the text; at then lands one past the
        // size and ends the loop.
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        tokens.clear();
        ZTEngineText::forEachToken(line, [&](std::string_view t) { tokens.push_back(t); });
        // The header must be the very first line: even a blank line before it gives
        // ztUnknownFileFormat.
        if (first) {
            first = false;
            std::uint64_t version;
            if (tokens.empty() || tokens[0] != kMagic) return ZTCode::ztUnknownFileFormat;
            if (tokens.size() != 2 || !ZTEngineText::parseUnsigned(tokens[1], version) ||
                version == 0) {
                return ZTCode::ztFileCorrupt;
            }
            // Decided before any further line is read, so a newer file is reported as such and not
            // as corrupt over keys unknown here.
            if (version > kVersion) return ZTCode::ztFutureProject;
            continue;
        }
        if (tokens.empty()) continue;
        const std::string_view key = tokens[0];
        if (key == "name") {
            if (sawName || !parseText(tokens, record.name)) return ZTCode::ztFileCorrupt;
            sawName = true;
        } else if (key == "id") {
            if (sawId || tokens.size() != 2 || !parseUuid(tokens[1], record.id)) {
                return ZTCode::ztFileCorrupt;
            }
            sawId = true;
        } else if (key == "unit") {
            std::int64_t unit;
            if (sawUnit || tokens.size() != 2 || !ZTEngineText::parseSigned(tokens[1], unit)) {
                return ZTCode::ztFileCorrupt;
            }
            // The range is checked before narrowing: 4294967296 would otherwise typically wrap to
            // 0, which is a known unit.
            if (unit < INT32_MIN || unit > INT32_MAX ||
                !ZTProjectFile::isKnownUnit(static_cast<std::int32_t>(unit))) {
                return ZTCode::ztInvalidProject;
            }
            record.unit = static_cast<Foundation::ZTUnitType>(unit);
            sawUnit = true;
        } else if (key == "coordinate_system") {
            if (sawSystem || !parseText(tokens, record.coordinateSystem)) {
                return ZTCode::ztFileCorrupt;
            }
            sawSystem = true;
        } else if (key == "ucs_transform" || key == "survey_transform") {
            const bool ucs = key == "ucs_transform";
            // The record's own flag doubles as the guard against a repeated line, so it is set
            // only after the transform has passed both checks.
            bool& seen = ucs ? record.hasUcsTransform : record.hasSurveyTransform;
            ZTTransform& transform = ucs ? record.ucsTransform : record.surveyTransform;
            if (seen || !parseTransform(tokens, 1, transform)) return ZTCode::ztFileCorrupt;
            if (!ZTScanData::isUsableTransform(transform)) return ZTCode::ztInvalidProject;
            seen = true;
        } else if (key == "scan") {
            ZTProjectScanEntry entry;
            if (tokens.size() != 15 || !parseUuid(tokens[1], entry.id) ||
                !ZTEngineText::unescape(tokens[2], entry.path) ||
                !parseTransform(tokens, 3, entry.fullTransform)) {
                return ZTCode::ztFileCorrupt;
            }
            if (!ZTScanData::isUsableTransform(entry.fullTransform))
                return ZTCode::ztInvalidProject;
            // The earlier of the entries sharing the id or the path names the
            // fault; one sharing both, the id.
            const auto id = idAt.find(entry.id);
            const auto path = pathAt.find(entry.path);
            // With entry 0 as (A, p) and entry 1 as (B, q), a new (A, q) finds 0 <= 1 and gives
            // ztInvalidProject, while (B, p) finds 1 > 0 and falls through to ztDuplicateFiles.
            if (id != idAt.end() && (path == pathAt.end() || id->second <= path->second)) {
                return ZTCode::ztInvalidProject;
            }
            if (path != pathAt.end()) return ZTCode::ztDuplicateFiles;
            // The size before push_back is the new entry's index. Both maps must be filled before
            // the move, which may empty entry.path.
            idAt.emplace(entry.id, record.scans.size());
            pathAt.emplace(entry.path, record.scans.size());
            record.scans.push_back(std::move(entry));
        } else {
            return ZTCode::ztFileCorrupt;
        }
    }
    if (first) return ZTCode::ztEmptyFile;
    // The coordinate system, both transforms and the scans may be absent.
    return sawName && sawId && sawUnit ? ZTCode::ztOK : ZTCode::ztFileCorrupt;
}

}  // namespace

bool ZTProjectFile::isKnownUnit(std::int32_t unit) noexcept {
    return (unit >= 0 && unit <= 51) || unit == 101 || unit == 102 ||
           (unit >= 1001 && unit <= 1011);
}

ZTCode ZTProjectFile::parse(std::string_view text, ZTProjectRecord& record) noexcept {
    record = ZTProjectRecord();
    try {
        const ZTCode code = parseLines(text, record);
        // Lines accepted before the faulty one are dropped, so a rejected text yields no half-read
        // project.
        if (code != ZTCode::ztOK) record = ZTProjectRecord();
        return code;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

ZTCode ZTProjectFile::read(const std::filesystem::path& path, ZTProjectRecord& record) noexcept {
    try {
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(status)) return ZTCode::ztFileNotExist;
        if (std::filesystem::is_directory(status)) return ZTCode::ztFileOpenFailed;
        const std::uint64_t size = std::filesystem::file_size(path, ec);
        if (ec) return ZTCode::ztFileOpenFailed;
        // Checked before reading, so an oversized file is not pulled into memory.
        if (size > kMaxBytes) return ZTCode::ztFileCorrupt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return ZTCode::ztFileOpenFailed;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (in.bad()) return ZTCode::ztFileOpenFailed;
        return parse(text, record);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

std::string ZTProjectFile::format(const ZTProjectRecord& record) {
    std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + "\n";
    out += "name " + ZTEngineText::escape(ZTEngineText::toUtf8(record.name)) + "\n";
    out += std::string("id ") + record.id.getString() + "\n";
    out += "unit " + std::to_string(static_cast<std::int32_t>(record.unit)) + "\n";
    out += "coordinate_system " +
           ZTEngineText::escape(ZTEngineText::toUtf8(record.coordinateSystem)) + "\n";
    if (record.hasUcsTransform)
        out += "ucs_transform" + formatTransform(record.ucsTransform) + "\n";
    if (record.hasSurveyTransform) {
        out += "survey_transform" + formatTransform(record.surveyTransform) + "\n";
    }
    for (const ZTProjectScanEntry& scan : record.scans) {
        out += std::string("scan ") + scan.id.getString() + " " + ZTEngineText::escape(scan.path) +
               formatTransform(scan.fullTransform) + "\n";
    }
    return out;
}

ZTCode ZTProjectFile::write(const std::filesystem::path& path,
                            const ZTProjectRecord& record) noexcept {
    try {
        // The text is built before the transaction begins, so running out of memory here leaves no
        // file started.
        const std::string text = format(record);
        ZTFileTransaction file;
        if (const ZTCode code = file.begin(path); code != ZTCode::ztOK) return code;
        file.write(text.data(), text.size());
        return file.commit(true);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Checks the path twice, first by its spelling and then by where links lead; resolved is set only
// on ztOK.
ZTCode ZTProjectFile::resolveScanPath(const std::filesystem::path& folder,
                                      std::string_view relative,
                                      std::filesystem::path& resolved) noexcept {
    try {
        if (relative.empty() || relative.front() == '/' ||
            relative.find('\\') != std::string_view::npos ||
            relative.find(':') != std::string_view::npos) {
            return ZTCode::ztInvalidFilePath;
        }
        std::filesystem::path path = folder;
        std::size_t at = 0;
        // The <= gives a trailing slash its own empty name: for "a/" the second pass starts at 2,
        // the size, and is refused.
        while (at <= relative.size()) {
            std::size_t end = relative.find('/', at);
            if (end == std::string_view::npos) end = relative.size();
            const std::string_view name = relative.substr(at, end - at);
            if (name.empty() || name == "." || name == "..") return ZTCode::ztInvalidFilePath;
            // Going through u8string has the bytes read as UTF-8 instead of the platform's narrow
            // encoding.
            path /= std::filesystem::path(std::u8string(name.begin(), name.end()));
            at = end + 1;
        }
        // Links may still lead out of the folder.
        std::error_code ec;
        const auto base = std::filesystem::weakly_canonical(folder, ec);
        if (ec) return ZTCode::ztInvalidFilePath;
        // The weak form accepts a path whose tail does not exist, so an absent scan file is not an
        // error here.
        const auto target = std::filesystem::weakly_canonical(path, ec);
        if (ec) return ZTCode::ztInvalidFilePath;
        auto b = base.begin();
        auto t = target.begin();
        // Compares whole components, so a folder "/p/a" does not match a target under "/p/ab" as a
        // plain string prefix would.
        for (; b != base.end(); ++b, ++t) {
            if (b->empty() && std::next(b) == base.end()) break;  // a trailing separator
            if (t == target.end() || *b != *t) return ZTCode::ztInvalidFilePath;
        }
        // Reached with nothing left when the target is the folder itself, which cannot be a scan.
        if (t == target.end()) return ZTCode::ztInvalidFilePath;
        // Hands back the joined path, not the canonical one, so links in it stay as they are.
        resolved = path;
        return ZTCode::ztOK;
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

}  // namespace Velmora::Zentara::Data
