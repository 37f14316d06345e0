/*
 * Carries each call on the wrapper to the engine scan it shares, converting addresses and values
 * on the way in and results on the way out. Members that work on the scan fetch it through
 * engine() before anything else, so an empty wrapper throws while a refused pixel answers false.
 * Most paired pixel and position accessors meet in one template, where overloads of addresses and
 * orvixAddress choose the check and the conversion by address type. Results land in a local first
 * and reach the caller only after the engine has said true. FromFile works without a held scan and
 * can be called again to swap it.
 */
#include "api/data/ZTStructuredScan.h"

#include <cmath>
#include <limits>

#include "api/common/ZTStringConversion.h"
#include "platform/runtime/Exceptions.h"

namespace Velmora::Zentara::Managed {

using EngineScan = Data::ZTStructuredScan;
using Foundation::ZTVector3T;

namespace {

// A pixel always names a pixel (the engine checks it against the grid); a
// position that is not finite names none and must not reach the mapping.
bool addresses(const ZTPixelIndex&) noexcept { return true; }
// One bad component is enough: (1, NaN, 3) addresses nothing, just as an infinite z does.
bool addresses(const ZTVector3d& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The result type of this pair selects the engine overload: a pixel index goes straight to the
// grid, a double vector goes through the engine's mapping to a pixel.
Data::ZTPixelIndex orvixAddress(const ZTPixelIndex& pixel) noexcept {
    return pixel.ToOrVixObject();
}
ZTVector3T<double> orvixAddress(const ZTVector3d& position) noexcept {
    return position.ToOrVixObject();
}

template <class Address>
bool getRangeAt(const EngineScan& scan, const Address& address, float& range) {
    // The engine writes into a local, so even if it touched its output and then answered false,
    // the caller's range would keep its old value. The other getters follow the same pattern.
    float value = 0.0f;
    // The order matters: || stops at a failed address test, so neither the conversion nor the
    // engine call happens for it.
    if (!addresses(address) || !scan.getRange(orvixAddress(address), value)) return false;
    range = value;
    return true;
}

template <class Address>
bool getColorAt(const EngineScan& scan, const Address& address, ZTColor& color) {
    std::uint8_t rgb[3] = {0, 0, 0};
    if (!addresses(address) || !scan.getColor(orvixAddress(address), rgb)) return false;
    // The engine hands over three bytes, so whatever fourth component the caller's color held
    // before is replaced by 0, not kept.
    color = ZTColor(rgb[0], rgb[1], rgb[2], 0);
    return true;
}

template <class Address>
bool setColorAt(EngineScan& scan, const Address& address, const ZTColor& color) {
    // The fourth component of color is dropped here; two colors that differ only in it are written
    // alike.
    const std::uint8_t rgb[3] = {color.r, color.g, color.b};
    return addresses(address) && scan.setColor(orvixAddress(address), rgb);
}

template <class Address>
bool getIntensityAt(const EngineScan& scan, const Address& address, std::uint8_t& intensity) {
    std::uint8_t value = 0;
    if (!addresses(address) || !scan.getNormalizedIntensity(orvixAddress(address), value)) {
        return false;
    }
    intensity = value;
    return true;
}

template <class Address>
bool getNormalAt(const EngineScan& scan, const Address& address, ZTVector3d& normal) {
    // The engine answers in float. Widening to double is exact, so no further rounding is added on
    // the way out.
    ZTVector3T<float> value(0.0f, 0.0f, 0.0f);
    if (!addresses(address) || !scan.getNormal(orvixAddress(address), value)) return false;
    normal = ZTVector3d(double(value.x), double(value.y), double(value.z));
    return true;
}

template <class Address>
bool setNormalAt(EngineScan& scan, const Address& address, const ZTVector3d& normal) {
    // Narrowing rounds each component to float: 0.1 goes to the engine as about 0.10000000149.
    // Exact comparison with a normal read back can therefore fail. The vector is not scaled to
    // unit length here.
    const ZTVector3T<float> value(static_cast<float>(normal.x), static_cast<float>(normal.y),
                                  static_cast<float>(normal.z));
    return addresses(address) && scan.setNormal(orvixAddress(address), value);
}

template <class Address>
bool getSegmentAt(const EngineScan& scan, const Address& address, std::uint16_t& segmentId) {
    std::uint16_t value = 0;
    if (!addresses(address) || !scan.getSegmentId(orvixAddress(address), value)) return false;
    segmentId = value;
    return true;
}

}  // namespace

const char16_t ZTStructuredScan::kNullObjectText[] = u"OrVix Structured Scan object is null.";

ZTStructuredScan::ZTStructuredScan(const Foundation::ZTSharedPtr<EngineScan>& scanPtr) {
    mStructuredScan = scanPtr;
}

// Two kinds of emptiness end in the same exception: no holder at all, and a holder whose shared
// pointer is null. The result is a mutable reference even from a const wrapper, which is why read
// members bind it to a const one. Don't keep it across Dispose or FromFile, which can drop the
// reference that holds the scan.
EngineScan& ZTStructuredScan::engine() const {
    const auto* holder = mStructuredScan.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException(kNullObjectText);
    return *holder->get();
}

bool ZTStructuredScan::FromFile(const Runtime::String& scanPath) {
    if (Runtime::String::IsNullOrEmpty(scanPath)) return false;
    {
        // The result is assigned without a test, so a failed open does not bring back the scan
        // held before. If fromFile throws, the assignment is not reached. The inner block ends the
        // local's reference before the answer is worked out.
        Foundation::ZTSharedPtr<EngineScan> opened =
            EngineScan::fromFile(convertFromDotNetUnicode(scanPath));
        mStructuredScan = opened;
    }
    // Looks at the holder directly because engine() would throw where an unsuccessful open should
    // simply answer false.
    const auto* holder = mStructuredScan.Get();
    return holder && static_cast<bool>(*holder);
}

bool ZTStructuredScan::Load() { return engine().load(); }

void ZTStructuredScan::Unload() { engine().unload(); }

bool ZTStructuredScan::IsLoaded() const { return engine().isLoaded(); }

bool ZTStructuredScan::IsLoaded(ZTCode& loadError) const {
    const EngineScan& scan = engine();
    // Starts as a failure, so an engine that writes no code does not leave loadError looking like
    // success.
    Foundation::ZTCode code = Foundation::ZTCode::ztFailed;
    const bool loaded = scan.isLoaded(code);
    // The cast keeps the number and checks nothing, so both enumerations must give a code the same
    // value. Save relies on this too.
    loadError = static_cast<ZTCode>(code);
    return loaded;
}

bool ZTStructuredScan::Process() { return engine().process(); }

ZTCode ZTStructuredScan::Save() { return static_cast<ZTCode>(engine().save()); }

Runtime::String ZTStructuredScan::GetId() const {
    const Foundation::ZTUUID id = engine().getId();
    return convertFromOrvixANSI(Foundation::ZTString(id.getString()));
}

std::uint32_t ZTStructuredScan::GetSegmentCount() const {
    const std::uint64_t count = engine().getSegmentCount();
    // The limit is applied before narrowing, since a plain cast keeps the low 32 bits: 4294967296
    // segments would read as 0 instead of 4294967295.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(count > kLargest ? kLargest : count);
}

Runtime::Ref<ZTSphericalModel> ZTStructuredScan::GetSphericalModel() const {
    Foundation::ZTSharedPtr<Foundation::ZTSphericalModel> model = engine().getSphericalModel();
    // Tested before wrapping, so the caller can check the Ref itself instead of receiving a
    // wrapper around nothing.
    if (!model.get()) return nullptr;
    return Runtime::makeRef<ZTSphericalModel>(model);
}

// Has no position twin, so it calls the engine directly instead of going through a template.
bool ZTStructuredScan::GetPosition(const ZTPixelIndex& pixel, ZTVector3d& pos) const {
    const EngineScan& scan = engine();
    ZTVector3T<double> value(0.0, 0.0, 0.0);
    if (!scan.getPosition(pixel.ToOrVixObject(), value)) return false;
    pos = ZTVector3d(value);
    return true;
}

bool ZTStructuredScan::GetRange(const ZTPixelIndex& pixel, float& range) const {
    return getRangeAt(engine(), pixel, range);
}
bool ZTStructuredScan::GetRange(const ZTVector3d& position, float& range) const {
    return getRangeAt(engine(), position, range);
}

bool ZTStructuredScan::SetRange(const ZTPixelIndex& pixel, float range) {
    EngineScan& scan = engine();
    return scan.setRange(pixel.ToOrVixObject(), range);
}
bool ZTStructuredScan::SetRange(const ZTVector3d& position, float range) {
    // Fetched before the position is tested. Folded into the expression below, engine() would be
    // skipped for a NaN position, and an empty wrapper would answer false instead of throwing.
    EngineScan& scan = engine();
    return addresses(position) && scan.setRange(position.ToOrVixObject(), range);
}

bool ZTStructuredScan::IsBadPoint(const ZTPixelIndex& pixel) const {
    const EngineScan& scan = engine();
    return scan.isBadPoint(pixel.ToOrVixObject());
}
// False has two meanings here: the pixel is not marked bad, or the position addresses no pixel.
bool ZTStructuredScan::IsBadPoint(const ZTVector3d& position) const {
    const EngineScan& scan = engine();
    return addresses(position) && scan.isBadPoint(position.ToOrVixObject());
}

bool ZTStructuredScan::SetBadPoint(const ZTPixelIndex& pixel) {
    EngineScan& scan = engine();
    return scan.setBadPoint(pixel.ToOrVixObject());
}
bool ZTStructuredScan::SetBadPoint(const ZTVector3d& position) {
    EngineScan& scan = engine();
    return addresses(position) && scan.setBadPoint(position.ToOrVixObject());
}

bool ZTStructuredScan::GetColor(const ZTPixelIndex& pixel, ZTColor& color) const {
    return getColorAt(engine(), pixel, color);
}
bool ZTStructuredScan::GetColor(const ZTVector3d& position, ZTColor& color) const {
    return getColorAt(engine(), position, color);
}
bool ZTStructuredScan::SetColor(const ZTPixelIndex& pixel, const ZTColor& color) {
    return setColorAt(engine(), pixel, color);
}
bool ZTStructuredScan::SetColor(const ZTVector3d& position, const ZTColor& color) {
    return setColorAt(engine(), position, color);
}

bool ZTStructuredScan::GetNormalizedIntensity(const ZTPixelIndex& pixel,
                                              std::uint8_t& intensity) const {
    return getIntensityAt(engine(), pixel, intensity);
}
bool ZTStructuredScan::GetNormalizedIntensity(const ZTVector3d& position,
                                              std::uint8_t& intensity) const {
    return getIntensityAt(engine(), position, intensity);
}
bool ZTStructuredScan::SetNormalizedIntensity(const ZTPixelIndex& pixel, std::uint8_t intensity) {
    EngineScan& scan = engine();
    return scan.setNormalizedIntensity(pixel.ToOrVixObject(), intensity);
}
bool ZTStructuredScan::SetNormalizedIntensity(const ZTVector3d& position,
                                              std::uint8_t intensity) {
    EngineScan& scan = engine();
    return addresses(position) && scan.setNormalizedIntensity(position.ToOrVixObject(), intensity);
}

bool ZTStructuredScan::GetNormal(const ZTPixelIndex& pixel, ZTVector3d& normal) const {
    return getNormalAt(engine(), pixel, normal);
}
// The same vector may be passed as position and normal, because the address is converted and used
// before the output is written.
bool ZTStructuredScan::GetNormal(const ZTVector3d& position, ZTVector3d& normal) const {
    return getNormalAt(engine(), position, normal);
}
bool ZTStructuredScan::SetNormal(const ZTPixelIndex& pixel, const ZTVector3d& normal) {
    return setNormalAt(engine(), pixel, normal);
}
bool ZTStructuredScan::SetNormal(const ZTVector3d& position, const ZTVector3d& normal) {
    return setNormalAt(engine(), position, normal);
}

bool ZTStructuredScan::GetSegmentId(const ZTPixelIndex& pixel, std::uint16_t& segmentId) const {
    return getSegmentAt(engine(), pixel, segmentId);
}
bool ZTStructuredScan::GetSegmentId(const ZTVector3d& position, std::uint16_t& segmentId) const {
    return getSegmentAt(engine(), position, segmentId);
}
// The id is not compared with GetSegmentCount here; the engine's bool alone tells whether it was
// taken.
bool ZTStructuredScan::SetSegmentId(const ZTPixelIndex& pixel, std::uint16_t segmentId) {
    EngineScan& scan = engine();
    return scan.setSegmentId(pixel.ToOrVixObject(), segmentId);
}
bool ZTStructuredScan::SetSegmentId(const ZTVector3d& position, std::uint16_t segmentId) {
    EngineScan& scan = engine();
    return addresses(position) && scan.setSegmentId(position.ToOrVixObject(), segmentId);
}

}  // namespace Velmora::Zentara::Managed
