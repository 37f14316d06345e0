#pragma once

#include <cstdint>

// Each enumeration crosses to and from its engine twin of the same name as
// the same integer: no table, no range check.
namespace Velmora::Zentara::Managed {

// The engine's result code, passed on unchanged.
enum class ZTCode : std::int32_t {
    ztUnknown = -1,
    ztFalse = 0,
    ztTrue = 1,
    ztOK = 100,
    ztFailed = 101,
    ztCancelled = 102,
    ztBadArgument = 103,
    ztNullPtr = 104,
    ztOutOfMemory = 105,
    ztNotEnoughDiskSpace = 106,
    ztNotImplemented = 107,
    ztFailToCreateCacheFolder = 108,
    ztNotInitialized = 109,
    ztFileNotExist = 1001,
    ztFileOpenFailed = 1002,
    ztFileCorrupt = 1003,
    ztEOF = 1004,
    ztNoValidFiles = 1005,
    ztCreateFolderFailed = 1006,
    ztFileAlreadyExist = 1007,
    ztReadOnly = 1008,
    ztFolderNotExist = 1009,
    ztInvalidFilePath = 1010,
    ztTooFewPoints = 10000,
    ztThreadRunning = 100000,
    ztUnknownFileFormat = 100001,
    ztPluginInterfaceNotImpl = 100002,
    ztLegacyFileFormat = 100003,
    ztDeprecatedFileFormat = 100004,
    ztFutureFileFormat = 100005,
    ztIndexing = 100011,
    ztIndexCancelled = 100012,
    ztIndexFailed = 100013,
    ztEmptyFile = 100014,
    ztIndexInvalidFileFormat = 100015,
    ztNotIndexed = 100016,
    ztDuplicateFiles = 100017,
    ztLegacyProject = 100101,
    ztFutureProject = 100102,
    ztInvalidProject = 100103,
    ztPhotoProject = 100110,
    ztUnknownCoordSystem = 100201,
    ztUnsupportedCoordSystem = 100202,
    ztLoadCoordSystemFailed = 100203,
    ztNotLidarData = 100204,
};

// The unit of a project.
enum class ZTUnitType : std::int32_t {
    Unknown = 0,
    Meter = 1,
    Foot = 2,
    Inch = 3,
    IFoot = 4,
    ClarkeFoot = 5,
    IInch = 6,
    Centimeter = 7,
    Kilometer = 8,
    Yard = 9,
    SearsYard = 10,
    Mile = 11,
    IYard = 12,
    IMile = 13,
    Knot = 14,
    NautM = 15,
    Lat66 = 16,
    Lat83 = 17,
    Decimeter = 18,
    Millimeter = 19,
    Dekameter = 20,
    Hectometer = 21,
    GermanMeter = 22,
    CaGrid = 23,
    ClarkeChain = 24,
    GunterChain = 25,
    BenoitChain = 26,
    SearsChain = 27,
    ClarkeLink = 28,
    GunterLink = 29,
    BenoitLink = 30,
    SearsLink = 31,
    Rod = 32,
    Perch = 33,
    Pole = 34,
    Furlong = 35,
    Rood = 36,
    CapeFoot = 37,
    Brealey = 38,
    SearsFoot = 39,
    GoldCoastFoot = 40,
    MicroInch = 41,
    IndianYard = 42,
    IndianFoot = 43,
    IndianFt37 = 44,
    IndianFt62 = 45,
    IndianFt75 = 46,
    IndianYd37 = 47,
    Decameter = 48,
    InternationalChain = 49,
    InternationalLink = 50,
    Micrometer = 51,
    FootAndInch = 101,
    IFootAndInch = 102,
    Degree = 1001,
    Grad = 1002,
    Grade = 1003,
    MapInfo = 1004,
    Mil = 1005,
    Minute = 1006,
    Radian = 1007,
    Second = 1008,
    Decisec = 1009,
    Centisec = 1010,
    Millisec = 1011,
};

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

}  // namespace Velmora::Zentara::Managed
