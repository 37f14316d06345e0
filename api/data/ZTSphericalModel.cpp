/*
 * Converts between pixel, polar and Cartesian positions by way of an engine spherical model. Calls
 * pass through engine(), which throws when no model is held; arguments are then turned into engine
 * types by toOrvix and answers turned back by toManaged. Managed pixels are 32 bits wide and
 * managed angles are plain doubles in radians. kOutside marks a coordinate that has no pixel or
 * does not fit, and is also the cap for the row and column counts.
 */
#include "api/data/ZTSphericalModel.h"

#include <cmath>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

using EngineModel = Foundation::ZTSphericalModel;

namespace {

// Caps instead of cutting off bits: 4294967298 is 2 to the power of 32 plus 2, so a bare cast
// would turn it into the ordinary looking pixel 2, whereas here it becomes kOutside.
std::uint32_t toManagedCoordinate(std::uint64_t value) noexcept {
    return value > ZTSphericalModel::kOutside ? ZTSphericalModel::kOutside
                                              : static_cast<std::uint32_t>(value);
}

EngineModel::PixelIndex toOrvix(const ZTSphericalModel::PixelIndex& p) noexcept {
    return EngineModel::PixelIndex(p.x, p.y);
}

ZTSphericalModel::PixelIndex toManaged(const EngineModel::PixelIndex& p) noexcept {
    return ZTSphericalModel::PixelIndex(toManagedCoordinate(p.x), toManagedCoordinate(p.y));
}

EngineModel::PolarIndex toOrvix(const ZTSphericalModel::PolarIndex& p) noexcept {
    return EngineModel::PolarIndex(EngineModel::rawAngle(p.azimuth),
                                   EngineModel::rawAngle(p.elevation));
}

// The engine's angle objects are flattened to radians here, so degrees must not be mixed into a
// managed PolarIndex.
ZTSphericalModel::PolarIndex toManaged(const EngineModel::PolarIndex& p) noexcept {
    return ZTSphericalModel::PolarIndex(p.azimuth().getRadians(), p.elevation().getRadians());
}

ZTSphericalModel::AngularParameters toManaged(const EngineModel::AngularParameters& a) noexcept {
    return ZTSphericalModel::AngularParameters(a.start, a.end, a.step);
}

// One NaN or infinite angle is enough to reject the pair.
bool isFinite(const ZTSphericalModel::PolarIndex& p) noexcept {
    return std::isfinite(p.azimuth) && std::isfinite(p.elevation);
}

bool isFinite(const ZTVector3d& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The answer for input that cannot be mapped; both coordinates are set, so a caller may test
// either one.
const ZTSphericalModel::PixelIndex kNoPixel(ZTSphericalModel::kOutside,
                                            ZTSphericalModel::kOutside);

}  // namespace

const char16_t ZTSphericalModel::kNullObjectText[] = u"OrVix Spherical Model object is null.";

Runtime::String ZTSphericalModel::AngularParameters::ToString() const {
    using Runtime::formatGeneral;
    using Runtime::String;
    // The two spaces after the first colon are part of the text. With S, E and T as the formatted
    // numbers it reads Start:  S. End: E. Step: T, with no full stop at the end.
    return String(u"Start:  ") + formatGeneral(start) + String(u". End: ") + formatGeneral(end) +
           String(u". Step: ") + formatGeneral(step);
}

Runtime::String ZTSphericalModel::PolarIndex::ToString() const {
    using Runtime::formatGeneral;
    using Runtime::String;
    return String(u"Azimuth:  ") + formatGeneral(azimuth) + String(u". Elevation: ") +
           formatGeneral(elevation);
}

ZTSphericalModel::ZTSphericalModel(Foundation::ZTSharedPtr<EngineModel> orvixModel) {
    mSphericalModel = orvixModel;
}

// Checks the holder and then the pointer inside it, since a model can be missing at either level.
const EngineModel& ZTSphericalModel::engine() const {
    const auto* holder = mSphericalModel.Get();
    if (!holder || !holder->get()) throw Runtime::NullReferenceException(kNullObjectText);
    return *holder->get();
}

std::uint32_t ZTSphericalModel::GetColumnCount() const {
    // Shares the cap used for pixels, so a result equal to kOutside may stand for a larger number
    // of columns.
    return toManagedCoordinate(engine().getColumnCount());
}

std::uint32_t ZTSphericalModel::GetRowCount() const {
    return toManagedCoordinate(engine().getRowCount());
}

ZTSphericalModel::AngularParameters ZTSphericalModel::GetAzimuthParameters() const {
    return toManaged(engine().getAzimuthParameters());
}

ZTSphericalModel::AngularParameters ZTSphericalModel::GetElevationParameters() const {
    return toManaged(engine().getElevationParameters());
}

ZTSphericalModel::PixelIndex ZTSphericalModel::ImageFromCartesian(
    const ZTVector3d& position) const {
    // The model is fetched before the position is tested, so a missing model throws even when the
    // position is NaN. Returning kNoPixel first would hide it.
    const EngineModel& model = engine();
    if (!isFinite(position)) return kNoPixel;
    return toManaged(model.imageFromCartesian(position.ToOrVixObject()));
}

ZTVector3d ZTSphericalModel::CartesianFromImage(const PixelIndex& p) const {
    return ZTVector3d(engine().cartesianFromImage(toOrvix(p)));
}

ZTSphericalModel::PolarIndex ZTSphericalModel::PolarFromImage(const PixelIndex& p) const {
    return toManaged(engine().polarFromImage(toOrvix(p)));
}

ZTSphericalModel::PixelIndex ZTSphericalModel::ImageFromPolar(const PolarIndex& p) const {
    const EngineModel& model = engine();
    // Stops NaN and infinity before they become engine angles; the caller sees an outside pixel,
    // not an exception.
    if (!isFinite(p)) return kNoPixel;
    return toManaged(model.imageFromPolar(toOrvix(p)));
}

bool ZTSphericalModel::Valid(const PolarIndex& p) const {
    const EngineModel& model = engine();
    // The finite test must stay on the left: it short-circuits, so the engine is not asked about
    // NaN or infinite angles.
    return isFinite(p) && model.valid(toOrvix(p));
}

double ZTSphericalModel::ComputeTargetPrecision(std::uint32_t bits) const {
    return engine().computeTargetPrecision(bits);
}

ZTSphericalModel::PolarIndex ZTSphericalModel::GetAngularDeviation(
    const PixelIndex& p, const PolarIndex& actual) const {
    return toManaged(engine().getAngularDeviation(toOrvix(p), toOrvix(actual)));
}

ZTSphericalModel::PolarIndex ZTSphericalModel::GetPixelSize() const {
    return toManaged(engine().getPixelSize());
}

void ZTSphericalModel::GetAngleInformation(double& azStart, double& azStride, double& elStart,
                                           double& elStride) const {
    const EngineModel& model = engine();
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    // The engine fills locals first, so if it throws, the caller's four variables keep their
    // values. The copies below pair them by position; if a caller passes one variable twice, the
    // later assignment wins.
    model.getAngleInformation(a, b, c, d);
    azStart = a;
    azStride = b;
    elStart = c;
    elStride = d;
}

}  // namespace Velmora::Zentara::Managed
