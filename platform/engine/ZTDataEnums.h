#pragma once

#include <cstdint>

namespace Velmora::Zentara::Data {

// How a project or scan file is opened.
enum class ZTFileAccess : std::int32_t {
    ReadOnly = 0,
    ReadWrite = 1,
    Overwrite = 2,
};

// Whether the user edits stored with a project are loaded with it.
enum class ZTProjectUserEdits : std::int32_t {
    None = 0,
    All = 1,
};

// The kind of scan.
enum class ZTScanType : std::int32_t {
    Stationary = 0,
    Mobile = 1,
};

// The attributes a point buffer can carry, one bit each.
enum class ZTAttributeType : std::int32_t {
    None = 0,
    Position = 1,
    Color = 2,
    Intensity = 4,
    Classification = 8,
    Normal = 16,
    SegmentId = 32,
    TimeStamp = 64,
    RowIndex = 128,
    ColumnIndex = 256,
    End = 512,
};

// The coordinates of a point buffer.
enum class ZTCoordinateType : std::int32_t {
    Cartesian = 0,
    Spherical = 1,
};

}  // namespace Velmora::Zentara::Data
