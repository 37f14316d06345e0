/*
 * Reads and writes scans as binary little-endian PLY files. A read goes through openScan, which
 * parses and checks the header, assigns vertex properties to roles and seeks to the data; the
 * elements are then walked in file order, vertex values being decoded a column at a time and
 * settled at the end. A write builds the header and records from the columns inside a file
 * transaction. A rewrite opens the original again and merges in the elements, notes and vertex
 * properties that have no role, so it depends on the unmapped roles the earlier read left in
 * ZTScanInfo.
 */
#include "platform/engine/ZTPlyFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTFileTransaction.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTCode;

namespace {

// ---------------------------------------------------------------------------
// Property types and byte order.

enum class Type : std::uint8_t { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// The size in the file, which record offsets, strides and Element::fixedSize are built from; it
// must agree with the type load and withType choose for the same enumerator.
std::size_t sizeOf(Type type) noexcept {
    switch (type) {
        case Type::Int8:
        case Type::UInt8:
            return 1;
        case Type::Int16:
        case Type::UInt16:
            return 2;
        case Type::Int32:
        case Type::UInt32:
        case Type::Float32:
            return 4;
        case Type::Float64:
            return 8;
    }
    return 0;
}

bool isInteger(Type type) noexcept { return type != Type::Float32 && type != Type::Float64; }

// Accepts both naming families for a type, such as "uchar" and "uint8". The match is exact and
// case-sensitive, and `type` is left untouched when the name is unknown.
bool typeOf(std::string_view name, Type& type) noexcept {
    struct Entry {
        std::string_view name;
        Type type;
    };
    static constexpr Entry kTypes[] = {
        {"char", Type::Int8},       {"int8", Type::Int8},       {"uchar", Type::UInt8},
        {"uint8", Type::UInt8},     {"short", Type::Int16},     {"int16", Type::Int16},
        {"ushort", Type::UInt16},   {"uint16", Type::UInt16},   {"int", Type::Int32},
        {"int32", Type::Int32},     {"uint", Type::UInt32},     {"uint32", Type::UInt32},
        {"float", Type::Float32},   {"float32", Type::Float32}, {"double", Type::Float64},
        {"float64", Type::Float64},
    };
    for (const Entry& entry : kTypes) {
        if (entry.name == name) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

// Copies through memcpy because a value may start at any byte of a packed record, where a direct
// pointer read could be misaligned. The bytes 34 12 (hex) give the 16-bit value 0x1234 on either
// byte order; a big-endian machine reverses them first.
template <class T>
T loadLittle(const std::uint8_t* p) noexcept {
    T value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, sizeof(T));
    } else {
        std::uint8_t reversed[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) reversed[i] = p[sizeof(T) - 1 - i];
        std::memcpy(&value, reversed, sizeof(T));
    }
    return value;
}

// The inverse of loadLittle, with the same freedom from alignment; it writes exactly sizeof(T)
// bytes, so the type of the argument decides the width in the record.
template <class T>
void storeLittle(std::uint8_t* p, T value) noexcept {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, sizeof(T));
    } else {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = bytes[sizeof(T) - 1 - i];
    }
}

// Every PLY value is exact as a double.
double load(const std::uint8_t* p, Type type) noexcept {
    switch (type) {
        case Type::Int8:
            // The cast restores the sign: byte 0xFF is -1 here and 255 as UInt8. passRecord and
            // readVertices rely on that to refuse a negative list count.
            return static_cast<std::int8_t>(p[0]);
        case Type::UInt8:
            return p[0];
        case Type::Int16:
            return loadLittle<std::int16_t>(p);
        case Type::UInt16:
            return loadLittle<std::uint16_t>(p);
        case Type::Int32:
            return loadLittle<std::int32_t>(p);
        case Type::UInt32:
            return loadLittle<std::uint32_t>(p);
        case Type::Float32:
            return loadLittle<float>(p);
        case Type::Float64:
            return loadLittle<double>(p);
    }
    return 0.0;
}

// ---------------------------------------------------------------------------
// Header.

// What a vertex property is for.
enum class Role : std::uint8_t {
    // No role: decodeProperty passes over the values, and a rewrite carries the property
    // unchanged. Properties also fall back to this when they are incomplete groups or their values
    // do not fit.
    Skip,
    X,
    Y,
    Z,
    NX,
    NY,
    NZ,
    Red,
    Green,
    Blue,
    Alpha,
    Intensity,
    Classification,
    Region,
    Segment,
    Bad,
    // Not a role but the number of them, so it must stay last: assignRoles sizes its table by it.
    // Unmapped keeps one bit per role in 32 bits, which bounds how many roles can be added.
    Count
};

// Maps a property name, or one of its aliases, to a role by exact match. Several names may give
// the same role; assignRoles settles which property gets it. An unknown name is no error and gives
// Skip.
Role roleOf(std::string_view name) noexcept {
    struct Entry {
        std::string_view name;
        Role role;
    };
    static constexpr Entry kNames[] = {
        {"x", Role::X},
        {"y", Role::Y},
        {"z", Role::Z},
        {"nx", Role::NX},
        {"ny", Role::NY},
        {"nz", Role::NZ},
        {"normal_x", Role::NX},
        {"normal_y", Role::NY},
        {"normal_z", Role::NZ},
        {"red", Role::Red},
        {"green", Role::Green},
        {"blue", Role::Blue},
        {"alpha", Role::Alpha},
        {"intensity", Role::Intensity},
        {"scalar_intensity", Role::Intensity},
        {"scalar_Intensity", Role::Intensity},
        {"classification", Role::Classification},
        {"scalar_classification", Role::Classification},
        {"scalar_Classification", Role::Classification},
        {"region", Role::Region},
        {"scalar_region", Role::Region},
        {"segment_id", Role::Segment},
        {"scalar_segment_id", Role::Segment},
        {"bad_pixel", Role::Bad},
        {"scalar_bad_pixel", Role::Bad},
    };
    for (const Entry& entry : kNames) {
        if (entry.name == name) return entry.role;
    }
    return Role::Skip;
}

// Positions and normals must be floating point, and colours 8-bit or 16-bit unsigned or floating
// point. The remaining roles accept any type here, because decodeProperty tests their values one
// by one.
bool roleTakes(Role role, Type type) noexcept {
    switch (role) {
        case Role::X:
        case Role::Y:
        case Role::Z:
        case Role::NX:
        case Role::NY:
        case Role::NZ:
            return !isInteger(type);
        case Role::Red:
        case Role::Green:
        case Role::Blue:
        case Role::Alpha:
            return type == Type::UInt8 || type == Type::UInt16 || !isInteger(type);
        default:
            return true;
    }
}

// Declarations keep their header line, so that a rewrite carries what it
// does not interpret as it was written.
struct Property {
    std::string name;
    std::string declaration;
    bool list = false;
    Type type = Type::UInt8;       // the item type of a list
    Type countType = Type::UInt8;  // lists only
    Role role = Role::Skip;
};

// One "element" line with the properties that follow it. fixedSize is the exact record size when
// hasList is false; with lists it is only a lower bound, since the items come on top of it.
struct Element {
    std::string name;
    std::string declaration;
    std::uint64_t count = 0;
    std::vector<Property> properties;
    bool hasList = false;
    std::uint64_t fixedSize = 0;  // of a record, lists counting their count only
};

// Elements stay in file order, which is also the order of their data. The saw flags let the parser
// refuse repeated lines and let checkInfo tell a complete grid description from a partial one.
struct Header {
    std::vector<Element> elements;
    std::vector<std::string> notes;  // comments and other tools' obj_info lines
    std::size_t dataOffset = 0;
    bool sawFormat = false;
    bool sawGrid = false;
    bool sawAzimuth = false;
    bool sawElevation = false;
};

// Expects the keyword, the key and three numbers, in the order start, end, step that angles()
// writes. On failure some of the fields may already be set, but the caller then rejects the file.
bool parseAngles(const std::vector<std::string_view>& tokens,
                 Foundation::ZTSphericalModel::AngularParameters& angles) {
    if (tokens.size() != 5) return false;
    return ZTEngineText::parseDouble(tokens[2], angles.start) &&
           ZTEngineText::parseDouble(tokens[3], angles.end) &&
           ZTEngineText::parseDouble(tokens[4], angles.step);
}

// Text is a single escaped token, so a value with raw spaces splits into more than three tokens
// and is refused.
bool parseText(const std::vector<std::string_view>& tokens, Foundation::ZTString& text) {
    std::string utf8;
    if (tokens.size() != 3 || !ZTEngineText::unescape(tokens[2], utf8)) return false;
    text = ZTEngineText::fromUtf8(utf8);
    return true;
}

// The lines "obj_info zt_..." that this engine writes; other obj_info lines
// belong to other tools and are left alone.
bool parseObjInfo(const std::vector<std::string_view>& tokens, std::string_view line,
                  Header& header, ZTScanInfo& info) {
    if (tokens.size() < 2 || tokens[1].substr(0, 3) != "zt_") {
        // Only lines without the prefix become notes. stageFile writes the engine's own lines
        // afresh from the scan info, so keeping them as notes too would write them twice, and a
        // second zt_grid line makes a file corrupt.
        header.notes.emplace_back(line);
        return true;
    }
    const std::string_view key = tokens[1];
    if (key == "zt_name") {
        info.hasName = true;
        return parseText(tokens, info.name);
    }
    if (key == "zt_group") return parseText(tokens, info.groupName);
    if (key == "zt_provider") return parseText(tokens, info.provider);
    if (key == "zt_id") {
        if (tokens.size() != 3 || tokens[2].size() != 36) return false;
        const std::string text(tokens[2]);
        info.id = Foundation::ZTUUID(text.c_str());
        // Only the nil identifier's own text may read as nil.
        if (info.id == Foundation::ZTUUID::nil() &&
            text != "00000000-0000-0000-0000-000000000000") {
            return false;
        }
        info.hasId = true;
        return true;
    }
    if (key == "zt_group_id") {
        std::int64_t value;
        // Parsed in 64 bits first, so that a number outside the 32-bit range, such as 2147483648,
        // is refused instead of wrapping in the cast below.
        if (tokens.size() != 3 || !ZTEngineText::parseSigned(tokens[2], value) ||
            value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        info.groupId = static_cast<std::int32_t>(value);
        return true;
    }
    if (key == "zt_type") {
        if (tokens.size() != 3) return false;
        if (tokens[2] == "stationary") {
            info.type = ZTScanType::Stationary;
        } else if (tokens[2] == "mobile") {
            info.type = ZTScanType::Mobile;
        } else {
            return false;
        }
        return true;
    }
    if (key == "zt_generation") {
        return tokens.size() == 3 && ZTEngineText::parseUnsigned(tokens[2], info.generation);
    }
    if (key == "zt_grid") {
        // A second grid line is refused, unlike a second name line, where the last one wins.
        // Whether the grid matches the vertex count is left to checkInfo, as the vertex element
        // may not have been read yet.
        if (tokens.size() != 4 || header.sawGrid ||
            !ZTEngineText::parseUnsigned(tokens[2], info.gridWidth) ||
            !ZTEngineText::parseUnsigned(tokens[3], info.gridHeight)) {
            return false;
        }
        header.sawGrid = true;
        return true;
    }
    if (key == "zt_azimuth") {
        if (header.sawAzimuth || !parseAngles(tokens, info.azimuth)) return false;
        header.sawAzimuth = true;
        return true;
    }
    if (key == "zt_elevation") {
        if (header.sawElevation || !parseAngles(tokens, info.elevation)) return false;
        header.sawElevation = true;
        return true;
    }
    return true;  // a key of a later version
}

// Names of a header, views into its bytes.
using NameSet = std::unordered_set<std::string_view>;

// Takes "property <type> <name>" or "property list <count type> <item type> <name>", where the
// count type must be an integer. The element grows only after all checks pass. For "property float
// x" fixedSize grows by 4; for "property list uchar int vertex_indices" by 1, the size of the
// count alone.
ZTCode parseProperty(const std::vector<std::string_view>& tokens, std::string_view line,
                     Element& element, NameSet& names) {
    Property property;
    property.declaration = line;
    if (tokens.size() == 5 && tokens[1] == "list") {
        if (!typeOf(tokens[2], property.countType) || !isInteger(property.countType) ||
            !typeOf(tokens[3], property.type)) {
            return ZTCode::ztFileCorrupt;
        }
        property.list = true;
        property.name = tokens[4];
    } else if (tokens.size() == 3) {
        if (!typeOf(tokens[1], property.type)) return ZTCode::ztFileCorrupt;
        property.name = tokens[2];
    } else {
        return ZTCode::ztFileCorrupt;
    }
    // The name is the last token in both forms. `names` covers the current element only, so two
    // elements may each have an "x", but one element may not have it twice.
    if (element.properties.size() >= ZTPlyFile::kMaxProperties ||
        !names.insert(tokens.back()).second) {
        return ZTCode::ztFileCorrupt;
    }
    element.fixedSize += sizeOf(property.list ? property.countType : property.type);
    element.hasList = element.hasList || property.list;
    element.properties.push_back(std::move(property));
    return ZTCode::ztOK;
}

// Tells three refusals apart: ASCII and big-endian files are valid PLY that this reader does not
// handle, a version above 1.0 is from the future, and anything else is corrupt. The finite test
// comes first because an infinite version would otherwise count as a future one.
ZTCode parseFormat(const std::vector<std::string_view>& tokens) {
    if (tokens.size() != 3) return ZTCode::ztFileCorrupt;
    if (tokens[1] == "ascii" || tokens[1] == "binary_big_endian") {
        return ZTCode::ztUnknownFileFormat;
    }
    if (tokens[1] != "binary_little_endian") return ZTCode::ztFileCorrupt;
    double version;
    if (!ZTEngineText::parseDouble(tokens[2], version) || !std::isfinite(version)) {
        return ZTCode::ztFileCorrupt;
    }
    if (version > 1.0) return ZTCode::ztFutureFileFormat;
    return version == 1.0 ? ZTCode::ztOK : ZTCode::ztFileCorrupt;
}

// `bytes` is the start of a file of `fileSize` bytes.
ZTCode parseHeader(std::string_view bytes, std::uint64_t fileSize, Header& header,
                   ZTScanInfo& info) {
    if (fileSize == 0) return ZTCode::ztEmptyFile;
    const bool magic = bytes.substr(0, 4) == "ply\n" || bytes.substr(0, 5) == "ply\r\n";
    if (!magic) {
        // A file that ends right after the magic word was a PLY file cut short, so it counts as
        // corrupt; other beginnings belong to some other format.
        return bytes == "ply" || bytes == "ply\r" ? ZTCode::ztFileCorrupt
                                                  : ZTCode::ztUnknownFileFormat;
    }
    std::size_t at = bytes.find('\n') + 1;
    std::vector<std::string_view> tokens;
    NameSet elementNames;
    NameSet propertyNames;  // of the last element
    while (true) {
        const std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) return ZTCode::ztFileCorrupt;  // cut, or too long
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        // Accepts headers with CRLF line ends. The stripped line is what gets stored, so a rewrite
        // puts out plain LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        tokens.clear();
        ZTEngineText::forEachToken(line, [&](std::string_view t) { tokens.push_back(t); });
        if (tokens.empty()) return ZTCode::ztFileCorrupt;
        const std::string_view keyword = tokens[0];
        if (keyword == "comment") {
            header.notes.emplace_back(line);
            continue;
        }
        if (keyword == "end_header") {
            // dataOffset is the byte just after the newline of this line, so binary data that
            // happens to look like text is never parsed as header.
            if (tokens.size() != 1 || !header.sawFormat) return ZTCode::ztFileCorrupt;
            header.dataOffset = at;
            return ZTCode::ztOK;
        }
        if (keyword == "format") {
            // The format line must come once and before the first element; the element branch
            // checks the other half of that rule. Comments and obj_info lines may stand before it.
            if (header.sawFormat || !header.elements.empty()) return ZTCode::ztFileCorrupt;
            const ZTCode code = parseFormat(tokens);
            if (code != ZTCode::ztOK) return code;
            header.sawFormat = true;
        } else if (keyword == "obj_info") {
            if (!parseObjInfo(tokens, line, header, info)) return ZTCode::ztFileCorrupt;
        } else if (keyword == "element") {
            Element element;
            if (!header.sawFormat || tokens.size() != 3 ||
                !ZTEngineText::parseUnsigned(tokens[2], element.count)) {
                return ZTCode::ztFileCorrupt;
            }
            element.name = tokens[1];
            element.declaration = line;
            // Unique names matter beyond tidiness: openScan looks for the element called "vertex"
            // and relies on there being at most one.
            if (header.elements.size() >= ZTPlyFile::kMaxElements ||
                !elementNames.insert(tokens[1]).second) {
                return ZTCode::ztFileCorrupt;
            }
            header.elements.push_back(std::move(element));
            // Property names need to be unique only within one element, so the set starts empty
            // for the next.
            propertyNames.clear();
        } else if (keyword == "property") {
            if (header.elements.empty()) return ZTCode::ztFileCorrupt;
            const ZTCode code =
                parseProperty(tokens, line, header.elements.back(), propertyNames);
            if (code != ZTCode::ztOK) return code;
        } else {
            return ZTCode::ztFileCorrupt;
        }
    }
}

// The roles of the vertex properties, and which optional columns they fill.
ZTCode assignRoles(Element& vertex, std::uint32_t& columns) {
    bool seen[static_cast<int>(Role::Count)] = {};
    for (Property& property : vertex.properties) {
        const Role role = roleOf(property.name);
        // A second property for one role (another tool's alias) is that tool's.
        if (role == Role::Skip || seen[static_cast<int>(role)]) continue;
        // A known name with an unusable declaration makes the file corrupt instead of being passed
        // over: an integer x, or a list called "red", cannot be another tool's harmless extra.
        if (property.list || !roleTakes(role, property.type)) return ZTCode::ztFileCorrupt;
        property.role = role;
        seen[static_cast<int>(role)] = true;
    }
    const auto has = [&](Role role) { return seen[static_cast<int>(role)]; };
    if (!has(Role::X) || !has(Role::Y) || !has(Role::Z)) return ZTCode::ztFileCorrupt;
    columns = 0;
    // Normals and colours count only as whole triples. Alpha is not required: with red, green and
    // blue alone the colour column exists, and readVertices fills alpha with 255.
    const bool normals = has(Role::NX) && has(Role::NY) && has(Role::NZ);
    const bool colors = has(Role::Red) && has(Role::Green) && has(Role::Blue);
    if (normals) columns |= kColumnNormals;
    if (colors) columns |= kColumnColors;
    if (has(Role::Intensity)) columns |= kColumnIntensities;
    if (has(Role::Classification)) columns |= kColumnClassifications;
    if (has(Role::Region)) columns |= kColumnRegions;
    if (has(Role::Segment)) columns |= kColumnSegments;
    // A partial normal or colour is another tool's business.
    for (Property& property : vertex.properties) {
        switch (property.role) {
            case Role::NX:
            case Role::NY:
            case Role::NZ:
                if (!normals) property.role = Role::Skip;
                break;
            case Role::Red:
            case Role::Green:
            case Role::Blue:
            case Role::Alpha:
                if (!colors) property.role = Role::Skip;
                break;
            default:
                break;
        }
    }
    return ZTCode::ztOK;
}

// The grid and both angle lines come together or not at all. Without them the scan is unstructured
// and passes; with all three it must be a valid grid with one vertex per cell, and only then is
// `structured` set.
ZTCode checkInfo(const Header& header, ZTScanInfo& info, std::uint64_t vertexCount) {
    if (!header.sawGrid && !header.sawAzimuth && !header.sawElevation) return ZTCode::ztOK;
    if (!header.sawGrid || !header.sawAzimuth || !header.sawElevation) {
        return ZTCode::ztFileCorrupt;
    }
    if (!Foundation::ZTSphericalModel::isValidGrid(info.gridWidth, info.gridHeight, info.azimuth,
                                                   info.elevation)) {
        return ZTCode::ztFileCorrupt;
    }
    // Dividing first keeps the product below from overflowing. With 12 vertices and width 4, a
    // height above 3 fails the first test; height 2 passes it but fails the second, as 8 is not
    // 12.
    if (info.gridHeight > vertexCount / info.gridWidth ||
        info.gridWidth * info.gridHeight != vertexCount) {
        return ZTCode::ztFileCorrupt;
    }
    info.structured = true;
    return ZTCode::ztOK;
}

// Every element needs at least its fixed bytes; a file shorter than that
// is refused before anything is allocated for it.
bool countsFit(const Header& header, std::uint64_t fileSize) noexcept {
    // Subtracts each element's minimum from what is left, dividing before it multiplies so that a
    // huge count cannot overflow. With 100 bytes left, 5 records of 12 bytes leave 40, and 50
    // further records of 1 byte are then refused. Elements without properties take no bytes and
    // may have any count.
    std::uint64_t left = fileSize - header.dataOffset;
    for (const Element& element : header.elements) {
        if (element.fixedSize == 0) continue;
        if (element.count > left / element.fixedSize) return false;
        left -= element.count * element.fixedSize;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Buffered reading.

class Reader {
public:
    // `available`: the bytes the file holds from here on; no buffer is
    // larger than that.
    Reader(std::FILE* file, std::uint64_t available)
        : mFile(file),
          mCapacity(static_cast<std::size_t>(available < kCapacity ? available : kCapacity)),
          mBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(mCapacity)) {}

    // n contiguous bytes (n at most capacity()), or null at the end of the file.
    const std::uint8_t* take(std::size_t n) {
        // When too little is buffered, the unread tail moves to the front and the rest of the
        // buffer is filled from the file. Pointers from earlier calls are therefore valid only
        // until the next take or skip. The bytes returned may have any alignment.
        if (mEnd - mAt < n) {
            if (n > mCapacity) return nullptr;
            std::memmove(mBuffer.get(), mBuffer.get() + mAt, mEnd - mAt);
            mEnd -= mAt;
            mAt = 0;
            mEnd += std::fread(mBuffer.get() + mEnd, 1, mCapacity - mEnd, mFile);
            if (mEnd - mAt < n) return nullptr;
        }
        const std::uint8_t* p = mBuffer.get() + mAt;
        mAt += n;
        return p;
    }

    bool skip(std::uint64_t n) {
        const std::uint64_t buffered = mEnd - mAt;
        if (n <= buffered) {
            mAt += static_cast<std::size_t>(n);
            return true;
        }
        n -= buffered;
        mAt = mEnd = 0;
        // Reads the bytes and discards them, rather than seeking, because a seek past the end of
        // the file can succeed and would hide that data is missing.
        while (n > 0) {
            if (mCapacity == 0) return false;
            const std::size_t chunk = static_cast<std::size_t>(n < mCapacity ? n : mCapacity);
            const std::size_t got = std::fread(mBuffer.get(), 1, chunk, mFile);
            if (got != chunk) return false;
            n -= got;
        }
        return true;
    }

    std::size_t capacity() const noexcept { return mCapacity; }

    static constexpr std::size_t kCapacity = std::size_t(1) << 20;

private:
    std::FILE* mFile;
    std::size_t mCapacity;
    std::unique_ptr<std::uint8_t[]> mBuffer;
    std::size_t mAt = 0;
    std::size_t mEnd = 0;
};

// Walks over n bytes, copying them to `copy` when there is one.
bool pass(Reader& reader, std::uint64_t n, ZTFileTransaction* copy) {
    if (!copy) return reader.skip(n);
    while (n > 0) {
        // take refuses more than the buffer holds, so long stretches are copied in pieces of at
        // most that size. A capacity of 0 means no data is left, and waiting for bytes would loop
        // forever.
        const std::size_t most = reader.capacity();
        if (most == 0) return false;
        const std::size_t piece = static_cast<std::size_t>(n < most ? n : most);
        const std::uint8_t* p = reader.take(piece);
        if (!p || !copy->write(p, piece)) return false;
        n -= piece;
    }
    return true;
}

// Walks over one record of an element with lists.
bool passRecord(Reader& reader, const Element& element, ZTFileTransaction* copy) {
    for (const Property& property : element.properties) {
        if (!property.list) {
            if (!pass(reader, sizeOf(property.type), copy)) return false;
            continue;
        }
        // A list is stored as its count followed by that many items, so its length is known only
        // once the count has been read.
        const std::uint8_t* p = reader.take(sizeOf(property.countType));
        if (!p) return false;
        const double count = load(p, property.countType);
        if (count < 0.0) return false;
        // The count must be written before pass runs, since the next read from the buffer may
        // overwrite the bytes `p` points to.
        if (copy && !copy->write(p, sizeOf(property.countType))) return false;
        // Cannot overflow: the count has at most 32 bits and an item at most 8 bytes.
        if (!pass(reader, static_cast<std::uint64_t>(count) * sizeOf(property.type), copy)) {
            return false;
        }
    }
    return true;
}

// An element this engine does not read: walked over, or copied as it is.
bool passElement(Reader& reader, const Element& element, ZTFileTransaction* copy = nullptr) {
    if (!element.hasList) {
        // Without lists the whole element is one stretch of count times fixedSize bytes. The
        // product is checked first, as a wrapped one would pass over too little and leave the
        // reader in the middle of a record.
        if (element.fixedSize != 0 && element.count > ~std::uint64_t(0) / element.fixedSize) {
            return false;
        }
        return pass(reader, element.count * element.fixedSize, copy);
    }
    for (std::uint64_t r = 0; r < element.count; ++r) {
        if (!passRecord(reader, element, copy)) return false;
    }
    return true;
}

// Turns the run-time type into a compile-time one: f is called with a zero value whose only
// purpose is its type, so a generic lambda is compiled once per PLY type and its inner loops have
// no switch.
template <class F>
bool withType(Type type, F&& f) {
    switch (type) {
        case Type::Int8:
            return f(std::int8_t());
        case Type::UInt8:
            return f(std::uint8_t());
        case Type::Int16:
            return f(std::int16_t());
        case Type::UInt16:
            return f(std::uint16_t());
        case Type::Int32:
            return f(std::int32_t());
        case Type::UInt32:
            return f(std::uint32_t());
        case Type::Float32:
            return f(float());
        case Type::Float64:
            return f(double());
    }
    return false;
}

// How the values of one property went into their column.
enum class Fit : std::uint8_t { Yes, Unfit, Corrupt };

// Columns keep whole numbers in 8, 16 or 32 bits; floats of other tools map
// only where they are whole and in range.
bool fitsWhole(double v, double low, double high) noexcept {
    // A NaN fails the comparisons and so does not fit. For the range 0 to 255, the value 3.0 fits,
    // while 3.5 and 256.0 do not.
    return v >= low && v <= high && v == std::floor(v);
}

// Set while reading for a point the file flags bad; settled once the flag's
// property is known to map.
constexpr std::uint8_t kFlaggedBad = 2;

// One property of n records laid `stride` bytes apart, the first at `p`,
// into points first to first + n - 1: a column at a time, so that each
// loop has one type and one destination. A value an integer property
// cannot put in its column makes the file corrupt; one of a float property
// leaves the property to the tool that wrote it (Unfit).
Fit decodeProperty(ZTScanColumns& c, Role role, Type type, const std::uint8_t* p,
                   std::size_t stride, std::uint32_t first, std::uint32_t n) {
    // Decided once for the property, since the loops below only report that some value did not
    // fit, not what follows from it.
    const Fit misfit = isInteger(type) ? Fit::Corrupt : Fit::Unfit;
    const bool ok = withType(type, [&](auto sample) {
        using T = decltype(sample);
        // Reads record k's value as a double. The stride may be 0 when n is 1, which is how
        // readVertices calls this for records with lists.
        const auto at = [&](std::uint32_t k) {
            return double(loadLittle<T>(p + std::size_t(k) * stride));
        };
        switch (role) {
            case Role::Skip:
            case Role::Count:
                return true;
            case Role::X:
            case Role::Y:
            case Role::Z: {
                // The columns are indexed by point number across the whole scan, so each chunk
                // writes from `first` on.
                double* out = (role == Role::X ? c.x() : role == Role::Y ? c.y() : c.z()) + first;
                for (std::uint32_t k = 0; k < n; ++k) out[k] = at(k);
                return true;
            }
            case Role::NX:
            case Role::NY:
            case Role::NZ: {
                float* out = (role == Role::NX   ? c.nx()
                              : role == Role::NY ? c.ny()
                                                 : c.nz()) +
                             first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    // Doubles too large for a float would not convert.
                    out[k] = std::isfinite(v) && std::fabs(v) <= FLT_MAX ? float(v) : 0.0f;
                }
                return true;
            }
            case Role::Red:
            case Role::Green:
            case Role::Blue:
            case Role::Alpha: {
                using Color = Foundation::ZTVector4T<std::uint8_t>;
                std::uint8_t Color::*channel = role == Role::Red     ? &Color::x
                                               : role == Role::Green ? &Color::y
                                               : role == Role::Blue  ? &Color::z
                                                                     : &Color::w;
                Color* out = c.colors() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    if constexpr (std::is_floating_point_v<T>) {
                        // Some tools keep colours as floats from 0 to 1.
                        if (!(v >= 0.0 && v <= 1.0)) return false;
                        // Rounds to the nearest step: 0.5 becomes 127.5 and is stored as 128.
                        out[k].*channel = static_cast<std::uint8_t>(std::lround(v * 255.0));
                    } else {
                        // roleTakes lets only 8-bit and 16-bit unsigned integers get here. Eight
                        // bits are kept as they are; sixteen are reduced to the high byte, so
                        // 65535 gives 255.99 and is stored as 255, and 32768 gives 128.
                        out[k].*channel = static_cast<std::uint8_t>(sizeof(T) == 1 ? v : v / 256.0);
                    }
                }
                return true;
            }
            case Role::Intensity: {
                float* out = c.intensities() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    // A value no float can hold ends the loop, leaving the earlier points of the
                    // chunk already written.
                    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
                    out[k] = float(v);
                }
                return true;
            }
            case Role::Classification: {
                std::uint8_t* out = c.classifications() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    if (!fitsWhole(v, 0.0, 255.0)) return false;
                    out[k] = static_cast<std::uint8_t>(v);
                }
                return true;
            }
            case Role::Region: {
                std::int32_t* out = c.regions() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    if (!fitsWhole(v, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max())) {
                        return false;
                    }
                    out[k] = static_cast<std::int32_t>(v);
                }
                return true;
            }
            case Role::Segment: {
                std::uint16_t* out = c.segments() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    if (!fitsWhole(v, 0.0, 65535.0)) return false;
                    out[k] = static_cast<std::uint16_t>(v);
                }
                return true;
            }
            case Role::Bad: {
                std::uint8_t* out = c.flags() + first;
                for (std::uint32_t k = 0; k < n; ++k) {
                    const double v = at(k);
                    if constexpr (std::is_floating_point_v<T>) {
                        // A float column called bad_pixel counts as a flag only if it holds
                        // nothing but 0 and 1; NaN differs from both and is refused. For integer
                        // types, any nonzero value flags the point.
                        if (v != 0.0 && v != 1.0) return false;
                    }
                    // Only a provisional mark: a later chunk may still show that the property is
                    // no flag at all, and settle then ignores the marks made so far.
                    if (v != 0.0) out[k] |= kFlaggedBad;
                }
                return true;
            }
        }
        return true;
    });
    return ok ? Fit::Yes : misfit;
}

// What reading the vertices left to settle: the roles whose float values
// did not fit, one bit each.
struct Unmapped {
    // Bit number r stands for the Role with value r. The mask leaves readFile through
    // ZTScanInfo::unmappedRoles and comes back in carry.
    std::uint32_t roles = 0;
    bool has(Role role) const noexcept { return roles & (1u << static_cast<int>(role)); }
};

// Decodes one property, leaving it to its tool when its values do not fit.
bool decodeOrLeave(ZTScanColumns& c, Property& property, const std::uint8_t* p,
                   std::size_t stride, std::uint32_t first, std::uint32_t n, Unmapped& unmapped) {
    switch (decodeProperty(c, property.role, property.type, p, stride, first, n)) {
        case Fit::Yes:
            return true;
        case Fit::Unfit:
            // The bit must be recorded before the role is overwritten. Setting the role to Skip
            // makes later chunks pass over the property, so a misfit found in the third chunk
            // stops decoding there; what the first two wrote is left for settle to deal with.
            unmapped.roles |= 1u << static_cast<int>(property.role);
            property.role = Role::Skip;
            return true;
        case Fit::Corrupt:
            return false;
    }
    return false;
}

// Once every value is read: the columns of unmapped roles go, the points
// the file flags bad or gives no finite position become bad points, and
// bad points keep no position.
void settle(ZTScanColumns& c, const Unmapped& unmapped) noexcept {
    // One channel that does not fit takes the whole colour column with it, since a colour missing
    // a channel has no meaning. If only alpha fails, the colours stay and become opaque.
    if (unmapped.has(Role::Red) || unmapped.has(Role::Green) || unmapped.has(Role::Blue)) {
        c.removeColumns(kColumnColors);
    } else if (unmapped.has(Role::Alpha)) {
        for (std::uint32_t i = 0; i < c.size(); ++i) c.colors()[i].w = 255;
    }
    if (unmapped.has(Role::Classification)) c.removeColumns(kColumnClassifications);
    if (unmapped.has(Role::Region)) c.removeColumns(kColumnRegions);
    if (unmapped.has(Role::Segment)) c.removeColumns(kColumnSegments);
    // If the flag property did not map, the marks it left are disregarded and a point is bad only
    // for lack of a finite position.
    const bool flagsMap = !unmapped.has(Role::Bad);
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        std::uint8_t& flags = c.flags()[i];
        const bool bad = (flagsMap && (flags & kFlaggedBad)) || !std::isfinite(c.x()[i]) ||
                         !std::isfinite(c.y()[i]) || !std::isfinite(c.z()[i]);
        // Overwrites the provisional mark with the final flag, so kFlaggedBad does not outlive the
        // read.
        flags = bad ? ZTScanColumns::kBadPoint : 0;
        // Puts bad points at the origin, so that no NaN or infinity remains in the position
        // columns. encode turns this back into NaN when writing.
        if (bad) c.x()[i] = c.y()[i] = c.z()[i] = 0.0;
    }
}

// Fills columns that are already allocated for vertex.count points, then settles them. Records
// without lists all have the same size and are decoded many at a time; those with lists go one by
// one. It changes the roles in `vertex` when values do not fit, so the element describes this read
// afterwards.
ZTCode readVertices(Reader& reader, Element& vertex, ZTScanColumns& c, bool hasAlpha,
                    Unmapped& unmapped) {
    const auto count = static_cast<std::uint32_t>(vertex.count);
    // Without an alpha property nothing else would write this channel, and the colours are meant
    // to be opaque.
    if (c.has(kColumnColors) && !hasAlpha) {
        for (std::uint32_t i = 0; i < count; ++i) c.colors()[i].w = 255;
    }
    if (!vertex.hasList) {
        const std::size_t size = static_cast<std::size_t>(vertex.fixedSize);
        // As many whole records as fit in the reader's buffer. Three doubles and three uchars make
        // 27 bytes, so a chunk holds 1048576 / 27 = 38836 records.
        const std::uint32_t perChunk =
            size == 0 ? count : static_cast<std::uint32_t>(Reader::kCapacity / size);
        if (perChunk == 0) return ZTCode::ztFileCorrupt;  // records larger than any header allows
        for (std::uint32_t first = 0; first < count;) {
            const std::uint32_t n = count - first < perChunk ? count - first : perChunk;
            const std::uint8_t* p = reader.take(std::size_t(n) * size);
            if (!p) return ZTCode::ztFileCorrupt;
            std::size_t offset = 0;
            // Each property runs over the whole chunk before the next one starts: `offset` picks
            // its place in the record and `size` is the step from one record to the next.
            for (Property& property : vertex.properties) {
                if (!decodeOrLeave(c, property, p + offset, size, first, n, unmapped)) {
                    return ZTCode::ztFileCorrupt;
                }
                // Advances for skipped properties as well, because their bytes are still part of
                // the record.
                offset += sizeOf(property.type);
            }
            first += n;
        }
        settle(c, unmapped);
        return ZTCode::ztOK;
    }
    // With lists the records differ in length, so there is no fixed stride: each property is taken
    // from the reader in turn and decoded for a single point, and list items are stepped over.
    for (std::uint32_t i = 0; i < count; ++i) {
        for (Property& property : vertex.properties) {
            if (property.list) {
                const std::uint8_t* p = reader.take(sizeOf(property.countType));
                if (!p) return ZTCode::ztFileCorrupt;
                const double items = load(p, property.countType);
                if (items < 0.0 ||
                    !reader.skip(static_cast<std::uint64_t>(items) * sizeOf(property.type))) {
                    return ZTCode::ztFileCorrupt;
                }
                continue;
            }
            const std::uint8_t* p = reader.take(sizeOf(property.type));
            if (!p || !decodeOrLeave(c, property, p, 0, i, 1, unmapped)) {
                return ZTCode::ztFileCorrupt;
            }
        }
    }
    settle(c, unmapped);
    return ZTCode::ztOK;
}

// Separates a missing path from a directory before opening, since fopen may succeed on a directory
// and fail only at the first read. A path whose status cannot be read is reported as not existing.
ZTCode openCode(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return ZTCode::ztFileNotExist;
    if (std::filesystem::is_directory(status)) return ZTCode::ztFileOpenFailed;
    return ZTCode::ztOK;
}

// Closes the handle on every way out, including exceptions, which the public functions catch. It
// cannot be copied, as two owners would close the same handle twice.
class File {
public:
    File() noexcept = default;
    ~File() {
        if (mFile) std::fclose(mFile);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool open(const std::filesystem::path& path) noexcept {
        mFile = std::fopen(path.c_str(), "rb");
        return mFile != nullptr;
    }
    std::FILE* get() const noexcept { return mFile; }

private:
    std::FILE* mFile = nullptr;
};

// A scan file opened and its header read and checked, positioned at its data.
struct OpenScan {
    File file;
    Header header;
    // Points into header.elements, so that vector must not grow or be reordered once this is set.
    Element* vertex = nullptr;
    std::uint32_t columns = 0;  // those its vertex properties fill
    std::uint64_t dataBytes = 0;
};

// The order of the checks matters: the header must parse before roles can be assigned, and the
// vertex count must be known before the grid is compared with it. On success the file stands at
// the first data byte; on failure `info` may be partly filled.
ZTCode openScan(const std::filesystem::path& path, ZTScanInfo& info, OpenScan& scan) {
    if (path.empty()) return ZTCode::ztInvalidFilePath;
    if (const ZTCode code = openCode(path); code != ZTCode::ztOK) return code;
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(path, ec);
    if (ec || !scan.file.open(path)) return ZTCode::ztFileOpenFailed;

    // Reads at most the largest header allowed, so a big file costs no more than that here. A
    // header that does not end within these bytes is refused by parseHeader.
    std::string start(static_cast<std::size_t>(fileSize < ZTPlyFile::kMaxHeaderBytes
                                                   ? fileSize
                                                   : ZTPlyFile::kMaxHeaderBytes),
                      '\0');
    if (std::fread(start.data(), 1, start.size(), scan.file.get()) != start.size()) {
        return ZTCode::ztFileOpenFailed;
    }
    Header& header = scan.header;
    if (const ZTCode code = parseHeader(start, fileSize, header, info); code != ZTCode::ztOK) {
        return code;
    }
    for (Element& element : header.elements) {
        if (element.name == "vertex") scan.vertex = &element;
    }
    if (!scan.vertex) return ZTCode::ztFileCorrupt;
    if (const ZTCode code = assignRoles(*scan.vertex, scan.columns); code != ZTCode::ztOK) {
        return code;
    }
    if (const ZTCode code = checkInfo(header, info, scan.vertex->count); code != ZTCode::ztOK) {
        return code;
    }
    // Comes before any allocation by the callers, so a short file claiming billions of points
    // fails here instead of asking for their memory.
    if (!countsFit(header, fileSize)) return ZTCode::ztFileCorrupt;
    // Points are numbered in 32 bits throughout the columns, so a larger count cannot be held even
    // if the file really contains it.
    if (scan.vertex->count > std::numeric_limits<std::uint32_t>::max()) {
        return ZTCode::ztOutOfMemory;
    }
    // The read above went past the header into the data, so the position has to be set back to
    // where the data begins.
    if (std::fseek(scan.file.get(), static_cast<long>(header.dataOffset), SEEK_SET) != 0) {
        return ZTCode::ztFileCorrupt;
    }
    scan.dataBytes = fileSize - header.dataOffset;
    return ZTCode::ztOK;
}

// With null `columns` this stops after the header checks, which is what readInfo wants. Otherwise
// it allocates the columns the header promises, walks all elements, and leaves the columns empty
// if anything fails, so a caller does not see half a scan.
ZTCode readFile(const std::filesystem::path& path, ZTScanInfo& info, ZTScanColumns* columns) {
    info = ZTScanInfo();
    OpenScan scan;
    if (const ZTCode code = openScan(path, info, scan); code != ZTCode::ztOK || !columns) {
        return code;
    }
    Element* vertex = scan.vertex;
    if (!columns->allocate(static_cast<std::uint32_t>(vertex->count), scan.columns)) {
        return ZTCode::ztOutOfMemory;
    }
    bool hasAlpha = false;
    // Asks for the role and not the name: assignRoles has already taken it away from an alpha that
    // comes without a full set of red, green and blue.
    for (const Property& property : vertex->properties) hasAlpha |= property.role == Role::Alpha;
    Reader reader(scan.file.get(), scan.dataBytes);
    Unmapped unmapped;
    ZTCode code = ZTCode::ztOK;
    // Elements have no index, so those before the vertices must be walked to reach them. Those
    // after are walked too, which makes a file cut short in its last element corrupt even though
    // its points were read.
    for (Element& element : scan.header.elements) {
        if (&element == vertex) {
            code = readVertices(reader, element, *columns, hasAlpha, unmapped);
        } else if (!passElement(reader, element)) {
            code = ZTCode::ztFileCorrupt;
        }
        if (code != ZTCode::ztOK) break;
    }
    // Must follow readVertices, which ends by settling the positions; boxes taken earlier could
    // include values that settle replaces.
    if (code == ZTCode::ztOK && !columns->updateBlockBoxes()) code = ZTCode::ztOutOfMemory;
    if (code != ZTCode::ztOK) columns->clear();
    // Kept for a later rewrite, which has to carry the properties whose values did not fit. The
    // header alone does not reveal them.
    info.unmappedRoles = unmapped.roles;
    return code;
}

// ---------------------------------------------------------------------------
// Writing.

void line(std::string& header, std::string_view a, std::string_view b = {}, std::string_view c = {},
          std::string_view d = {}) {
    header += a;
    for (const std::string_view part : {b, c, d}) {
        // Skipped together with its separator, so unused arguments leave no trailing spaces.
        if (part.empty()) continue;
        header += ' ';
        header += part;
    }
    header += '\n';
}

// The order start, end, step is the one parseAngles reads back.
std::string angles(const Foundation::ZTSphericalModel::AngularParameters& a) {
    return ZTEngineText::formatDouble(a.start) + " " + ZTEngineText::formatDouble(a.end) + " " +
           ZTEngineText::formatDouble(a.step);
}

constexpr std::string_view kOwnComment = "comment written by the VlmZt engine";

// The vertex properties this engine writes: their declarations, and each
// point's record of them.
class OwnRecord {
public:
    // The sum must match what encode writes, as writeVertices sizes its buffer by it: 24 bytes for
    // three doubles, 12 for three floats, 4 for RGBA, and so on. Positions, colours and a flag
    // make 24 + 4 + 1 = 29. The columns are held by reference and must outlive this object.
    OwnRecord(const ZTScanColumns& c, bool anyBad) noexcept : mColumns(c), mBad(anyBad) {
        mSize = 24 + (c.has(kColumnNormals) ? 12 : 0) + (c.has(kColumnColors) ? 4 : 0) +
                (c.has(kColumnIntensities) ? 4 : 0) + (c.has(kColumnClassifications) ? 1 : 0) +
                (c.has(kColumnRegions) ? 4 : 0) + (c.has(kColumnSegments) ? 2 : 0) +
                (anyBad ? 1 : 0);
    }

    std::size_t size() const noexcept { return mSize; }

    // The order and types declared here must be those encode writes, since a PLY reader finds each
    // value only by adding up the sizes before it. The names are collected so that stageFile can
    // detect a clash with carried properties.
    void declare(std::string& header, std::vector<std::string_view>& names) const {
        const auto property = [&](std::string_view type, std::string_view name) {
            line(header, "property", type, name);
            names.push_back(name);
        };
        for (const char* name : {"x", "y", "z"}) property("double", name);
        if (mColumns.has(kColumnNormals)) {
            for (const char* name : {"nx", "ny", "nz"}) property("float", name);
        }
        if (mColumns.has(kColumnColors)) {
            for (const char* name : {"red", "green", "blue", "alpha"}) property("uchar", name);
        }
        if (mColumns.has(kColumnIntensities)) property("float", "intensity");
        if (mColumns.has(kColumnClassifications)) property("uchar", "classification");
        if (mColumns.has(kColumnRegions)) property("int", "region");
        if (mColumns.has(kColumnSegments)) property("ushort", "segment_id");
        if (mBad) property("uchar", "bad_pixel");
    }

    // Writes point i at p and returns the byte after it, where the carried fields go. `bad` comes
    // from the caller because a drop plan can make a point bad that its column does not flag.
    std::uint8_t* encode(std::uint8_t* p, std::uint32_t i, bool bad) const noexcept {
        const ZTScanColumns& c = mColumns;
        // Other tools do not read the flag: without a position they show no
        // point where a bad one would sit at the origin.
        constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();
        storeLittle(p, bad ? kNoPosition : c.x()[i]);
        storeLittle(p + 8, bad ? kNoPosition : c.y()[i]);
        storeLittle(p + 16, bad ? kNoPosition : c.z()[i]);
        p += 24;
        if (c.has(kColumnNormals)) {
            storeLittle(p, c.nx()[i]);
            storeLittle(p + 4, c.ny()[i]);
            storeLittle(p + 8, c.nz()[i]);
            p += 12;
        }
        if (c.has(kColumnColors)) {
            const auto& color = c.colors()[i];
            p[0] = color.x;
            p[1] = color.y;
            p[2] = color.z;
            p[3] = color.w;
            p += 4;
        }
        if (c.has(kColumnIntensities)) {
            storeLittle(p, c.intensities()[i]);
            p += 4;
        }
        if (c.has(kColumnClassifications)) *p++ = c.classifications()[i];
        if (c.has(kColumnRegions)) {
            storeLittle(p, c.regions()[i]);
            p += 4;
        }
        if (c.has(kColumnSegments)) {
            storeLittle(p, c.segments()[i]);
            p += 2;
        }
        if (mBad) *p++ = bad ? 1 : 0;
        return p;
    }

private:
    const ZTScanColumns& mColumns;
    bool mBad;
    std::size_t mSize;
};

// What a rewrite carries over from the file the points were read from: its
// other elements, its notes, and the vertex properties left to other tools.
struct Carried {
    OpenScan scan;
    struct Field {
        // Points into the header of the scan in the same Carried, so a field is valid only as long
        // as that header is.
        const Property* property;
        std::size_t offset;  // in the original record
        std::size_t size;
    };
    std::vector<Field> fields;
    std::size_t fieldBytes = 0;
};

// Opens the original again and lists the vertex fields to copy from it. The points must come from
// this very file: a different count or grid shows that it has changed and is refused, though equal
// counts alone cannot prove that the contents are the same.
ZTCode carry(const std::filesystem::path& path, const ZTScanInfo& info, const ZTScanColumns& c,
             Carried& carried) {
    ZTScanInfo now;
    if (const ZTCode code = openScan(path, now, carried.scan); code != ZTCode::ztOK) return code;
    const Element& vertex = *carried.scan.vertex;
    // Points read from another version of the file would be given others' values.
    if (vertex.count != c.size() || now.structured != info.structured ||
        now.gridWidth != info.gridWidth || now.gridHeight != info.gridHeight) {
        return ZTCode::ztFileCorrupt;
    }
    // Per-point lists could only be carried by reading each point's length.
    if (vertex.hasList) return ZTCode::ztNotImplemented;
    // Opening the file assigns roles afresh from names and types, so a property whose values
    // failed to fit has its role back. The mask from the first read restores that knowledge
    // without decoding the values again.
    const Unmapped unmapped{info.unmappedRoles};
    std::size_t offset = 0;
    for (const Property& property : vertex.properties) {
        const std::size_t size = sizeOf(property.type);
        if (property.role == Role::Skip || unmapped.has(property.role)) {
            carried.fields.push_back({&property, offset, size});
            carried.fieldBytes += size;
        }
        // Counts the properties that are not carried too, since offsets refer to the original
        // record.
        offset += size;
    }
    return ZTCode::ztOK;
}

// The vertex records, each with the fields carried from its original
// record when there is one, read in step.
bool writeVertices(ZTFileTransaction& file, const OwnRecord& own, const ZTScanColumns& c,
                   const std::uint8_t* drop, const Carried* carried, Reader* reader) {
    const std::uint32_t size = c.size();
    const std::size_t originalSize =
        carried ? static_cast<std::size_t>(carried->scan.vertex->fixedSize) : 0;
    const std::size_t record = own.size() + (carried ? carried->fieldBytes : 0);
    constexpr std::uint32_t kChunk = 16384;
    // Limited by records and by the reader's buffer, as a chunk of originals must come from one
    // take. Original records of 100 bytes allow 1048576 / 100 = 10485 at a time; small ones stop
    // at 16384.
    const std::uint32_t perChunk =
        originalSize == 0 ? kChunk
                          : static_cast<std::uint32_t>(std::min<std::size_t>(
                                kChunk, Reader::kCapacity / originalSize));
    if (perChunk == 0) return false;
    std::vector<std::uint8_t> bytes(std::size_t(std::min(perChunk, size)) * record);
    for (std::uint32_t first = 0; first < size;) {
        const std::uint32_t n = size - first < perChunk ? size - first : perChunk;
        const std::uint8_t* original = nullptr;
        if (carried && originalSize != 0) {
            // Takes the records of dropped points as well. Reading only the kept ones would shift
            // all later fields to the wrong points.
            original = reader->take(std::size_t(n) * originalSize);
            if (!original) return false;
        }
        std::uint8_t* p = bytes.data();
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint32_t i = first + k;
            const std::uint8_t plan = drop ? drop[i] : 0;
            // Nothing is written and p stays where it is, so the next kept point follows without a
            // gap, while k still counts the original record.
            if (plan == ZTPlyFile::kDropped) continue;
            p = own.encode(p, i, c.isBad(i) || plan == ZTPlyFile::kMadeBad);
            if (!carried) continue;
            for (const Carried::Field& field : carried->fields) {
                // Copied as raw bytes, so values of other tools survive exactly, whatever their
                // type.
                std::memcpy(p, original + std::size_t(k) * originalSize + field.offset, field.size);
                p += field.size;
            }
        }
        if (!file.write(bytes.data(), static_cast<std::size_t>(p - bytes.data()))) return false;
        first += n;
    }
    return true;
}

// Prepares the whole new file in `file` but does not commit it. A first pass over the points finds
// how many are kept and whether a flag is needed, because the header states both before any record
// is written. For a rewrite, `path` is both the source of the carried data and the target.
ZTCode stageFile(ZTFileTransaction& file, const std::filesystem::path& path,
                 const ZTScanInfo& info, const ZTScanColumns& c, const std::uint8_t* drop,
                 bool rewrite) {
    if (path.empty()) return ZTCode::ztInvalidFilePath;
    const std::uint32_t size = c.size();
    std::uint64_t kept = 0;
    bool anyBad = false;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint8_t plan = drop ? drop[i] : 0;
        if (plan == ZTPlyFile::kDropped) continue;
        ++kept;
        anyBad = anyBad || c.isBad(i) || plan == ZTPlyFile::kMadeBad;
    }
    // A grid needs a point in every cell, so a structured scan cannot lose points: to remove one,
    // the plan has to mark it kMadeBad, which counts as kept, instead of kDropped.
    if (info.structured && kept != info.gridWidth * info.gridHeight) return ZTCode::ztBadArgument;
    Carried carried;
    if (rewrite) {
        if (const ZTCode code = carry(path, info, c, carried); code != ZTCode::ztOK) return code;
        // A carried flag of another tool would be read as the bad-point
        // flag were ours not before it.
        for (const Carried::Field& field : carried.fields) {
            anyBad = anyBad || roleOf(field.property->name) == Role::Bad;
        }
    }
    // Created only now because the carried fields may just have added the flag column, which
    // changes the record size.
    const OwnRecord own(c, anyBad);

    std::string header;
    line(header, "ply");
    line(header, "format binary_little_endian 1.0");
    line(header, kOwnComment);
    line(header, "obj_info zt_name", ZTEngineText::escape(ZTEngineText::toUtf8(info.name)));
    if (info.hasId) line(header, "obj_info zt_id", info.id.getString());
    line(header, "obj_info zt_group_id", std::to_string(info.groupId));
    line(header, "obj_info zt_group", ZTEngineText::escape(ZTEngineText::toUtf8(info.groupName)));
    line(header, "obj_info zt_provider", ZTEngineText::escape(ZTEngineText::toUtf8(info.provider)));
    line(header, "obj_info zt_type", info.type == ZTScanType::Mobile ? "mobile" : "stationary");
    if (info.generation != 0) line(header, "obj_info zt_generation", std::to_string(info.generation));
    if (info.structured) {
        line(header, "obj_info zt_grid", std::to_string(info.gridWidth),
             std::to_string(info.gridHeight));
        line(header, "obj_info zt_azimuth", angles(info.azimuth));
        line(header, "obj_info zt_elevation", angles(info.elevation));
    }
    // Own properties come first and carried ones after, in the same order writeVertices puts them
    // into a record. It returns false on a name clash, as a PLY element cannot have two properties
    // of one name.
    const auto declareVertices = [&] {
        line(header, "element vertex", std::to_string(kept));
        std::vector<std::string_view> names;
        own.declare(header, names);
        if (!rewrite) return true;
        // A carried property must not meet one of ours under its name.
        const NameSet ours(names.begin(), names.end());
        for (const Carried::Field& field : carried.fields) {
            if (ours.count(field.property->name)) return false;
            line(header, field.property->declaration);
        }
        return true;
    };
    if (rewrite) {
        for (const std::string& note : carried.scan.header.notes) {
            // The engine's comment was already written above; without this test each rewrite would
            // add another copy.
            if (note != kOwnComment) line(header, note);
        }
        // Keeps the elements in their original order, which the data loop below follows as well;
        // header and data have to agree.
        for (const Element& element : carried.scan.header.elements) {
            if (&element == carried.scan.vertex) {
                if (!declareVertices()) return ZTCode::ztNotImplemented;
                continue;
            }
            line(header, element.declaration);
            for (const Property& property : element.properties) line(header, property.declaration);
        }
    } else {
        declareVertices();
    }
    line(header, "end_header");

    // Begun only after the header is complete, so a refused scan, a changed original or a name
    // clash returns before the transaction has started.
    if (const ZTCode code = file.begin(path); code != ZTCode::ztOK) return code;
    file.write(header.data(), header.size());
    if (!rewrite) {
        // The result needs no test here: without carried data only a failed write can make it
        // false, and the return of writeError below reports that.
        writeVertices(file, own, c, drop, nullptr, nullptr);
    } else {
        // One reader serves all elements, so each must be consumed completely for the next to
        // start at the right byte.
        Reader reader(carried.scan.file.get(), carried.scan.dataBytes);
        for (const Element& element : carried.scan.header.elements) {
            const bool ok = &element == carried.scan.vertex
                                ? writeVertices(file, own, c, drop, &carried, &reader)
                                : passElement(reader, element, &file);
            // A file that no longer holds what its header says is not rewritten.
            if (!ok && file.writeError() == ZTCode::ztOK) return ZTCode::ztFileCorrupt;
        }
    }
    return file.writeError();
}

ZTCode writeFile(const std::filesystem::path& path, const ZTScanInfo& info, const ZTScanColumns& c,
                 const std::uint8_t* drop, bool rewrite) {
    ZTFileTransaction file;
    if (const ZTCode code = stageFile(file, path, info, c, drop, rewrite); code != ZTCode::ztOK) {
        return code;
    }
    // The original opened for a rewrite is closed by now, as it belonged to stageFile, so the
    // commit does not happen while this code still holds it open.
    return file.commit(true);
}

}  // namespace

// Clears the columns first, so a failure before allocation does not leave the previous scan in
// them. An exception, such as a failed allocation of a string or vector, ends here and is reported
// as ztOutOfMemory, since the function may not throw.
ZTCode ZTPlyFile::read(const std::filesystem::path& path, ZTScanInfo& info,
                       ZTScanColumns& columns) noexcept {
    try {
        columns.clear();
        return readFile(path, info, &columns);
    } catch (...) {
        columns.clear();
        return ZTCode::ztOutOfMemory;
    }
}

// Runs the same header checks as read, including that the file is long enough for its counts, but
// decodes no values. unmappedRoles therefore keeps the default of a fresh ZTScanInfo, and damage
// inside the data goes unnoticed.
ZTCode ZTPlyFile::readInfo(const std::filesystem::path& path, ZTScanInfo& info) noexcept {
    try {
        return readFile(path, info, nullptr);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Writes a new file from the columns alone and does not look at an existing one. `drop` may be
// null to keep all points; otherwise it is read at every index below columns.size().
ZTCode ZTPlyFile::write(const std::filesystem::path& path, const ZTScanInfo& info,
                        const ZTScanColumns& columns, const std::uint8_t* drop) noexcept {
    try {
        return writeFile(path, info, columns, drop, false);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Needs the info and columns that came from reading this same path, with the points still in file
// order, because carried fields are matched to points by position. Removals go through `drop`, not
// through shorter columns.
ZTCode ZTPlyFile::rewrite(const std::filesystem::path& path, const ZTScanInfo& info,
                          const ZTScanColumns& columns, const std::uint8_t* drop) noexcept {
    try {
        return writeFile(path, info, columns, drop, true);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

// Like rewrite but leaves the commit to the caller, who owns the transaction and can do further
// work before deciding. On a failure code the transaction may already have begun, so it must not
// be committed.
ZTCode ZTPlyFile::stageRewrite(ZTFileTransaction& file, const std::filesystem::path& path,
                               const ZTScanInfo& info, const ZTScanColumns& columns,
                               const std::uint8_t* drop) noexcept {
    try {
        return stageFile(file, path, info, columns, drop, true);
    } catch (...) {
        return ZTCode::ztOutOfMemory;
    }
}

}  // namespace Velmora::Zentara::Data
