/*
 * Guards the enums that exist twice, once on the managed side and once in the engine, where a
 * value crosses by copying its integer. Almost all the work happens at compile time: each
 * static_assert passes one enumerator and its twin to same, and a mismatch stops the build before
 * any test can run. The runtime test covers what those pairs cannot, namely integers with no
 * enumerator and the actual numbers behind two result codes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "api/data/ZTEnumerations.h"
#include "platform/engine/ZTDataEnums.h"
#include "platform/engine/ZTFoundationEnums.h"

namespace {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;

// Crossing is a copy of the integer, so every managed enumerator must have
// the value of its engine twin.
template <class A, class B>
constexpr bool same(A a, B b) {
    // Both sides must be stored as a 32-bit signed integer, otherwise the casts below could cut
    // off or reinterpret a value and still compare equal. The check sits inside the template, so
    // it is applied to every enum type passed in, and a changed underlying type fails even if the
    // listed values still agree.
    static_assert(std::is_same_v<std::underlying_type_t<A>, std::int32_t>);
    static_assert(std::is_same_v<std::underlying_type_t<B>, std::int32_t>);
    return static_cast<std::int32_t>(a) == static_cast<std::int32_t>(b);
}

// Pairs are written out by name because the language offers no way here to walk through an enum. A
// new enumerator needs its own line to be covered, and one renamed or removed on either side fails
// to compile at its line. Twins are matched by name, so their order in the enum declarations does
// not matter, only their values.
static_assert(same(M::ZTCode::ztUnknown, F::ZTCode::ztUnknown));
static_assert(same(M::ZTCode::ztFalse, F::ZTCode::ztFalse));
static_assert(same(M::ZTCode::ztTrue, F::ZTCode::ztTrue));
// Success is 100 and not 0, as the runtime test at the end confirms. A result must therefore be
// compared with the enumerator; treating the integer as a truth value would take the failure code
// 101 for success too.
static_assert(same(M::ZTCode::ztOK, F::ZTCode::ztOK));
static_assert(same(M::ZTCode::ztFailed, F::ZTCode::ztFailed));
static_assert(same(M::ZTCode::ztCancelled, F::ZTCode::ztCancelled));
static_assert(same(M::ZTCode::ztBadArgument, F::ZTCode::ztBadArgument));
static_assert(same(M::ZTCode::ztNullPtr, F::ZTCode::ztNullPtr));
static_assert(same(M::ZTCode::ztOutOfMemory, F::ZTCode::ztOutOfMemory));
static_assert(same(M::ZTCode::ztNotEnoughDiskSpace, F::ZTCode::ztNotEnoughDiskSpace));
static_assert(same(M::ZTCode::ztNotImplemented, F::ZTCode::ztNotImplemented));
static_assert(same(M::ZTCode::ztFailToCreateCacheFolder, F::ZTCode::ztFailToCreateCacheFolder));
static_assert(same(M::ZTCode::ztNotInitialized, F::ZTCode::ztNotInitialized));
static_assert(same(M::ZTCode::ztFileNotExist, F::ZTCode::ztFileNotExist));
static_assert(same(M::ZTCode::ztFileOpenFailed, F::ZTCode::ztFileOpenFailed));
static_assert(same(M::ZTCode::ztFileCorrupt, F::ZTCode::ztFileCorrupt));
static_assert(same(M::ZTCode::ztEOF, F::ZTCode::ztEOF));
static_assert(same(M::ZTCode::ztNoValidFiles, F::ZTCode::ztNoValidFiles));
static_assert(same(M::ZTCode::ztCreateFolderFailed, F::ZTCode::ztCreateFolderFailed));
static_assert(same(M::ZTCode::ztFileAlreadyExist, F::ZTCode::ztFileAlreadyExist));
static_assert(same(M::ZTCode::ztReadOnly, F::ZTCode::ztReadOnly));
static_assert(same(M::ZTCode::ztFolderNotExist, F::ZTCode::ztFolderNotExist));
static_assert(same(M::ZTCode::ztInvalidFilePath, F::ZTCode::ztInvalidFilePath));
static_assert(same(M::ZTCode::ztTooFewPoints, F::ZTCode::ztTooFewPoints));
static_assert(same(M::ZTCode::ztThreadRunning, F::ZTCode::ztThreadRunning));
static_assert(same(M::ZTCode::ztUnknownFileFormat, F::ZTCode::ztUnknownFileFormat));
static_assert(same(M::ZTCode::ztPluginInterfaceNotImpl, F::ZTCode::ztPluginInterfaceNotImpl));
static_assert(same(M::ZTCode::ztLegacyFileFormat, F::ZTCode::ztLegacyFileFormat));
static_assert(same(M::ZTCode::ztDeprecatedFileFormat, F::ZTCode::ztDeprecatedFileFormat));
static_assert(same(M::ZTCode::ztFutureFileFormat, F::ZTCode::ztFutureFileFormat));
static_assert(same(M::ZTCode::ztIndexing, F::ZTCode::ztIndexing));
static_assert(same(M::ZTCode::ztIndexCancelled, F::ZTCode::ztIndexCancelled));
static_assert(same(M::ZTCode::ztIndexFailed, F::ZTCode::ztIndexFailed));
static_assert(same(M::ZTCode::ztEmptyFile, F::ZTCode::ztEmptyFile));
static_assert(same(M::ZTCode::ztIndexInvalidFileFormat, F::ZTCode::ztIndexInvalidFileFormat));
static_assert(same(M::ZTCode::ztNotIndexed, F::ZTCode::ztNotIndexed));
static_assert(same(M::ZTCode::ztDuplicateFiles, F::ZTCode::ztDuplicateFiles));
static_assert(same(M::ZTCode::ztLegacyProject, F::ZTCode::ztLegacyProject));
static_assert(same(M::ZTCode::ztFutureProject, F::ZTCode::ztFutureProject));
static_assert(same(M::ZTCode::ztInvalidProject, F::ZTCode::ztInvalidProject));
static_assert(same(M::ZTCode::ztPhotoProject, F::ZTCode::ztPhotoProject));
static_assert(same(M::ZTCode::ztUnknownCoordSystem, F::ZTCode::ztUnknownCoordSystem));
static_assert(same(M::ZTCode::ztUnsupportedCoordSystem, F::ZTCode::ztUnsupportedCoordSystem));
static_assert(same(M::ZTCode::ztLoadCoordSystemFailed, F::ZTCode::ztLoadCoordSystemFailed));
static_assert(same(M::ZTCode::ztNotLidarData, F::ZTCode::ztNotLidarData));
// Units have their twin in the Foundation namespace, like the result codes. A unit that crossed
// with the wrong value would raise no error and simply be read as another unit, so a shifted value
// is best caught at build time.
static_assert(same(M::ZTUnitType::Unknown, F::ZTUnitType::Unknown));
static_assert(same(M::ZTUnitType::Meter, F::ZTUnitType::Meter));
static_assert(same(M::ZTUnitType::Foot, F::ZTUnitType::Foot));
static_assert(same(M::ZTUnitType::Inch, F::ZTUnitType::Inch));
static_assert(same(M::ZTUnitType::IFoot, F::ZTUnitType::IFoot));
static_assert(same(M::ZTUnitType::ClarkeFoot, F::ZTUnitType::ClarkeFoot));
static_assert(same(M::ZTUnitType::IInch, F::ZTUnitType::IInch));
static_assert(same(M::ZTUnitType::Centimeter, F::ZTUnitType::Centimeter));
static_assert(same(M::ZTUnitType::Kilometer, F::ZTUnitType::Kilometer));
static_assert(same(M::ZTUnitType::Yard, F::ZTUnitType::Yard));
static_assert(same(M::ZTUnitType::SearsYard, F::ZTUnitType::SearsYard));
static_assert(same(M::ZTUnitType::Mile, F::ZTUnitType::Mile));
static_assert(same(M::ZTUnitType::IYard, F::ZTUnitType::IYard));
static_assert(same(M::ZTUnitType::IMile, F::ZTUnitType::IMile));
static_assert(same(M::ZTUnitType::Knot, F::ZTUnitType::Knot));
static_assert(same(M::ZTUnitType::NautM, F::ZTUnitType::NautM));
static_assert(same(M::ZTUnitType::Lat66, F::ZTUnitType::Lat66));
static_assert(same(M::ZTUnitType::Lat83, F::ZTUnitType::Lat83));
static_assert(same(M::ZTUnitType::Decimeter, F::ZTUnitType::Decimeter));
static_assert(same(M::ZTUnitType::Millimeter, F::ZTUnitType::Millimeter));
static_assert(same(M::ZTUnitType::Dekameter, F::ZTUnitType::Dekameter));
static_assert(same(M::ZTUnitType::Hectometer, F::ZTUnitType::Hectometer));
static_assert(same(M::ZTUnitType::GermanMeter, F::ZTUnitType::GermanMeter));
static_assert(same(M::ZTUnitType::CaGrid, F::ZTUnitType::CaGrid));
static_assert(same(M::ZTUnitType::ClarkeChain, F::ZTUnitType::ClarkeChain));
static_assert(same(M::ZTUnitType::GunterChain, F::ZTUnitType::GunterChain));
static_assert(same(M::ZTUnitType::BenoitChain, F::ZTUnitType::BenoitChain));
static_assert(same(M::ZTUnitType::SearsChain, F::ZTUnitType::SearsChain));
static_assert(same(M::ZTUnitType::ClarkeLink, F::ZTUnitType::ClarkeLink));
static_assert(same(M::ZTUnitType::GunterLink, F::ZTUnitType::GunterLink));
static_assert(same(M::ZTUnitType::BenoitLink, F::ZTUnitType::BenoitLink));
static_assert(same(M::ZTUnitType::SearsLink, F::ZTUnitType::SearsLink));
static_assert(same(M::ZTUnitType::Rod, F::ZTUnitType::Rod));
static_assert(same(M::ZTUnitType::Perch, F::ZTUnitType::Perch));
static_assert(same(M::ZTUnitType::Pole, F::ZTUnitType::Pole));
static_assert(same(M::ZTUnitType::Furlong, F::ZTUnitType::Furlong));
static_assert(same(M::ZTUnitType::Rood, F::ZTUnitType::Rood));
static_assert(same(M::ZTUnitType::CapeFoot, F::ZTUnitType::CapeFoot));
static_assert(same(M::ZTUnitType::Brealey, F::ZTUnitType::Brealey));
static_assert(same(M::ZTUnitType::SearsFoot, F::ZTUnitType::SearsFoot));
static_assert(same(M::ZTUnitType::GoldCoastFoot, F::ZTUnitType::GoldCoastFoot));
static_assert(same(M::ZTUnitType::MicroInch, F::ZTUnitType::MicroInch));
static_assert(same(M::ZTUnitType::IndianYard, F::ZTUnitType::IndianYard));
static_assert(same(M::ZTUnitType::IndianFoot, F::ZTUnitType::IndianFoot));
static_assert(same(M::ZTUnitType::IndianFt37, F::ZTUnitType::IndianFt37));
static_assert(same(M::ZTUnitType::IndianFt62, F::ZTUnitType::IndianFt62));
static_assert(same(M::ZTUnitType::IndianFt75, F::ZTUnitType::IndianFt75));
static_assert(same(M::ZTUnitType::IndianYd37, F::ZTUnitType::IndianYd37));
// Dekameter and Decameter are separate enumerators with a check each. The asserts compare across
// the two sides only, so they do not say whether two names within one enum share a value.
static_assert(same(M::ZTUnitType::Decameter, F::ZTUnitType::Decameter));
static_assert(same(M::ZTUnitType::InternationalChain, F::ZTUnitType::InternationalChain));
static_assert(same(M::ZTUnitType::InternationalLink, F::ZTUnitType::InternationalLink));
static_assert(same(M::ZTUnitType::Micrometer, F::ZTUnitType::Micrometer));
static_assert(same(M::ZTUnitType::FootAndInch, F::ZTUnitType::FootAndInch));
static_assert(same(M::ZTUnitType::IFootAndInch, F::ZTUnitType::IFootAndInch));
// Angle units such as Degree and Radian share the enum with the lengths, so code that receives a
// ZTUnitType cannot assume it measures a length.
static_assert(same(M::ZTUnitType::Degree, F::ZTUnitType::Degree));
static_assert(same(M::ZTUnitType::Grad, F::ZTUnitType::Grad));
static_assert(same(M::ZTUnitType::Grade, F::ZTUnitType::Grade));
static_assert(same(M::ZTUnitType::MapInfo, F::ZTUnitType::MapInfo));
static_assert(same(M::ZTUnitType::Mil, F::ZTUnitType::Mil));
static_assert(same(M::ZTUnitType::Minute, F::ZTUnitType::Minute));
static_assert(same(M::ZTUnitType::Radian, F::ZTUnitType::Radian));
static_assert(same(M::ZTUnitType::Second, F::ZTUnitType::Second));
static_assert(same(M::ZTUnitType::Decisec, F::ZTUnitType::Decisec));
static_assert(same(M::ZTUnitType::Centisec, F::ZTUnitType::Centisec));
static_assert(same(M::ZTUnitType::Millisec, F::ZTUnitType::Millisec));
// From here on the twins live in the engine's Data namespace instead of Foundation, while the
// managed enums all share one namespace. When adding a pair, pick D or F by where the engine
// declares the enum.
static_assert(same(M::ZTFileAccess::ReadOnly, D::ZTFileAccess::ReadOnly));
static_assert(same(M::ZTFileAccess::ReadWrite, D::ZTFileAccess::ReadWrite));
static_assert(same(M::ZTFileAccess::Overwrite, D::ZTFileAccess::Overwrite));
// None and All are the two values checked for this enum. A combined or unlisted value would still
// cross unchanged, because the cast does not look at the enumerators.
static_assert(same(M::ZTProjectUserEdits::None, D::ZTProjectUserEdits::None));
static_assert(same(M::ZTProjectUserEdits::All, D::ZTProjectUserEdits::All));
static_assert(same(M::ZTScanType::Stationary, D::ZTScanType::Stationary));
static_assert(same(M::ZTScanType::Mobile, D::ZTScanType::Mobile));
static_assert(same(M::ZTAttributeType::None, D::ZTAttributeType::None));
static_assert(same(M::ZTAttributeType::Position, D::ZTAttributeType::Position));
static_assert(same(M::ZTAttributeType::Color, D::ZTAttributeType::Color));
static_assert(same(M::ZTAttributeType::Intensity, D::ZTAttributeType::Intensity));
static_assert(same(M::ZTAttributeType::Classification, D::ZTAttributeType::Classification));
static_assert(same(M::ZTAttributeType::Normal, D::ZTAttributeType::Normal));
static_assert(same(M::ZTAttributeType::SegmentId, D::ZTAttributeType::SegmentId));
static_assert(same(M::ZTAttributeType::TimeStamp, D::ZTAttributeType::TimeStamp));
static_assert(same(M::ZTAttributeType::RowIndex, D::ZTAttributeType::RowIndex));
static_assert(same(M::ZTAttributeType::ColumnIndex, D::ZTAttributeType::ColumnIndex));
// End is compared like the real attributes, so a change of its value on one side alone also stops
// the build.
static_assert(same(M::ZTAttributeType::End, D::ZTAttributeType::End));
static_assert(same(M::ZTCoordinateType::Cartesian, D::ZTCoordinateType::Cartesian));
static_assert(same(M::ZTCoordinateType::Spherical, D::ZTCoordinateType::Spherical));

// Both enums have a 32-bit underlying type, so casting any such integer to them is well defined
// even without a matching enumerator. The conversion must therefore not validate, clamp or map
// unknown codes: a value that only one side knows has to arrive intact.
TEST(Enumerations, ValuesOutsideTheListCrossUnchanged) {
    // Covers negative numbers and both ends of the 32-bit range. The minimum is written as a
    // subtraction because 2147483648 does not fit in an int, so negating it would not give an int.
    const std::int32_t values[] = {-2, 42, 110, 1011, 99999, 2147483647, -2147483647 - 1};
    for (std::int32_t v : values) {
        const auto engine = static_cast<F::ZTCode>(v);
        // Codes go from engine to managed through an explicit integer, while the unit below goes
        // from managed to engine by a direct cast between the enums. Both forms must keep the
        // integer.
        const auto managed = static_cast<M::ZTCode>(static_cast<std::int32_t>(engine));
        EXPECT_EQ(static_cast<std::int32_t>(managed), v);
        const auto unit = static_cast<F::ZTUnitType>(static_cast<M::ZTUnitType>(v));
        EXPECT_EQ(static_cast<std::int32_t>(unit), v);
    }
    // The asserts above only show that the two sides agree, and would still pass if both moved
    // together. These lines tie the two codes to fixed numbers, so callers that stored or compared
    // the plain integers keep working.
    EXPECT_EQ(static_cast<std::int32_t>(M::ZTCode::ztOK), 100);
    EXPECT_EQ(static_cast<std::int32_t>(M::ZTCode::ztFailed), 101);
}

}  // namespace
