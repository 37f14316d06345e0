/*
 * Reads and changes a gridded scan pixel by pixel over a shared ZTScanData, whose columns hold the
 * values by point number. A pixel operation first turns its address, an index or a position, into
 * a point number through pointOf or goodPoint, then uses that number on the columns, mostly
 * through a helper for one kind of value. The helpers do not check the number, so the address step
 * has to come first. Pixels can be reached only while mLoaded is set, by load or by over; setters
 * also need writable data, and save writes the columns back to the file.
 */
#include "platform/engine/ZTStructuredScan.h"

#include <cfloat>
#include <cmath>
#include <filesystem>

#include "platform/engine/ZTPlyFile.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTVector3T;

namespace {

// Wraps a new scan for both factories. A null scan, or a handle that ends up holding nothing,
// comes back as a plain empty pointer, so callers need only one test.
ZTSharedPtr<ZTStructuredScan> hold(ZTStructuredScan* scan) noexcept {
    if (!scan) return {};
    ZTSharedPtr<ZTStructuredScan> held(scan);
    return held.get() ? held : ZTSharedPtr<ZTStructuredScan>();
}

}  // namespace

ZTSharedPtr<ZTStructuredScan> ZTStructuredScan::fromFile(
    const Foundation::ZTString& path) noexcept {
    try {
        // Built from the UTF-16 form, so characters that the ANSI code page cannot hold still
        // reach the file name. The conversion can throw, which the catch below turns into an empty
        // result.
        const std::filesystem::path file(std::u16string(path.getWString()));
        if (file.empty()) return {};
        ZTCode code = ZTCode::ztFailed;
        ZTSharedPtr<ZTScanData> data = ZTScanData::open(file, true, false, code);
        if (!data.get() || !data->info().structured) return {};
        ZTStructuredScan* scan = new ZTStructuredScan();
        if (!scan) return {};
        scan->mData = data;
        // Makes unload release the pixels of the data as well, since this scan opened it.
        scan->mOwnsData = true;
        return hold(scan);
    } catch (...) {
        return {};
    }
}

// Here mOwnsData stays false, so unload leaves the points to the other holders of the data. The
// loaded state is copied once: if the data is loaded later through another holder, this scan still
// answers false until its own load is called.
ZTSharedPtr<ZTStructuredScan> ZTStructuredScan::over(const ZTSharedPtr<ZTScanData>& data) noexcept {
    if (!data.get() || !data->info().structured) return {};
    ZTStructuredScan* scan = new ZTStructuredScan();
    if (!scan) return {};
    scan->mData = data;
    scan->mLoaded = data->isLoaded();
    return hold(scan);
}

ZTStructuredScan::~ZTStructuredScan() = default;

// mData is set by both factories before a scan is handed out, so it is used without a null test. A
// failed load leaves mLoaded as it was.
bool ZTStructuredScan::load() noexcept {
    if (mData->load() != ZTCode::ztOK) return false;
    mLoaded = true;
    return true;
}

void ZTStructuredScan::unload() noexcept {
    mLoaded = false;
    if (mOwnsData) mData->unload();
}

bool ZTStructuredScan::isLoaded(ZTCode& loadError) const noexcept {
    if (mLoaded) {
        loadError = ZTCode::ztOK;
    } else {
        // After unload, or when shared data was loaded elsewhere, the last code can be ztOK
        // although this scan is not loaded. It is then reported as ztNotInitialized, so ztOK comes
        // only with a true result.
        const ZTCode last = mData->getLoadCode();
        loadError = last == ZTCode::ztOK ? ZTCode::ztNotInitialized : last;
    }
    return mLoaded;
}

ZTCode ZTStructuredScan::save() noexcept {
    // An unloaded scan is refused before the file is touched, because the rewrite takes its points
    // from the columns.
    if (!mLoaded) return ZTCode::ztNotInitialized;
    if (!mData->isWritable()) return ZTCode::ztReadOnly;
    return ZTPlyFile::rewrite(mData->path(), mData->info(), mData->columns());
}

// Comes from the scan's info rather than its columns, so it does not depend on mLoaded.
Foundation::ZTUUID ZTStructuredScan::getId() const noexcept { return mData->info().id; }

// Counts in one pass with a bit set of 1024 words, 8 KiB on the stack, so nothing is allocated. An
// unloaded scan or one without segments gives 0.
std::uint64_t ZTStructuredScan::getSegmentCount() const noexcept {
    const ZTScanColumns& c = mData->columns();
    if (!mLoaded || !c.has(kColumnSegments)) return 0;
    // One bit per possible id.
    std::uint64_t seen[65536 / 64] = {};
    std::uint64_t count = 0;
    for (std::uint32_t i = 0; i < c.size(); ++i) {
        const std::uint16_t id = c.segments()[i];
        if (id == 0 || c.isBad(i)) continue;
        // The upper ten bits of the id choose the word and the lower six the bit: id 130 is bit 2
        // of word 2. The count grows only when the bit was still clear, so repeated ids count
        // once.
        std::uint64_t& word = seen[id >> 6];
        const std::uint64_t bit = std::uint64_t(1) << (id & 63);
        if (!(word & bit)) {
            word |= bit;
            ++count;
        }
    }
    return count;
}

ZTSharedPtr<Foundation::ZTSphericalModel> ZTStructuredScan::getSphericalModel() const noexcept {
    return mData->model();
}

// ---------------------------------------------------------------------------
// Addresses.

bool ZTStructuredScan::pointOf(const ZTPixelIndex& pixel, std::uint32_t& point) const noexcept {
    if (!mLoaded) return false;
    const ZTScanInfo& info = mData->info();
    // Both coordinates are tested before they are combined. With a width of 100, column 150 of row
    // 0 would otherwise pass as column 50 of row 1, and a huge row could overflow the product.
    if (pixel.i >= info.gridWidth || pixel.j >= info.gridHeight) return false;
    // Within the grid, whose size equals the 32-bit point count.
    const std::uint64_t index = pixel.j * info.gridWidth + pixel.i;
    // Points are stored row by row, so column 5 of row 2 at width 100 is point 205. This test
    // keeps the index inside the columns even if they hold fewer points than the grid.
    if (index >= mData->columns().size()) return false;
    point = static_cast<std::uint32_t>(index);
    return true;
}

// The position need not equal a stored point; it only has to map to a pixel the model contains.
// The index overload then applies the loaded and grid tests too, so both kinds of address obey the
// same rules.
bool ZTStructuredScan::pointOf(const ZTVector3T<double>& position,
                               std::uint32_t& point) const noexcept {
    const Foundation::ZTSphericalModel* model = mData->model().get();
    if (!model) return false;
    const auto pixel = model->imageFromCartesian(position);
    return model->contains(pixel) && pointOf(ZTPixelIndex(pixel.x, pixel.y), point);
}

// The bad flag is read only once pointOf has given a valid number. For a bad pixel the point is
// written although the answer is false, so callers must go by the result.
bool ZTStructuredScan::goodPoint(const ZTPixelIndex& pixel, std::uint32_t& point) const noexcept {
    return pointOf(pixel, point) && !mData->columns().isBad(point);
}

bool ZTStructuredScan::goodPoint(const ZTVector3T<double>& position,
                                 std::uint32_t& point) const noexcept {
    return pointOf(position, point) && !mData->columns().isBad(point);
}

// ---------------------------------------------------------------------------
// Values of one point.

bool ZTStructuredScan::range(std::uint32_t point, float& value) const noexcept {
    // Computed in double and checked against FLT_MAX before narrowing, as a double beyond the
    // range of float has no defined conversion. On false the value is left untouched.
    const ZTScanColumns& c = mData->columns();
    const double r = std::sqrt(c.x()[point] * c.x()[point] + c.y()[point] * c.y()[point] +
                               c.z()[point] * c.z()[point]);
    if (!std::isfinite(r) || r > FLT_MAX) return false;
    value = static_cast<float>(r);
    return true;
}

// Scales the position by the new range over the old: (3, 4, 0) has range 5, so a range of 10 gives
// scale 2 and (6, 8, 0). Written as !(value > 0), the test refuses zero and negative ranges.
bool ZTStructuredScan::setRangeOf(std::uint32_t point, float value) noexcept {
    if (!changeable() || !std::isfinite(value) || !(value > 0.0f)) return false;
    ZTScanColumns& c = mData->columns();
    const double r = std::sqrt(c.x()[point] * c.x()[point] + c.y()[point] * c.y()[point] +
                               c.z()[point] * c.z()[point]);
    // A point at the origin has no direction to move along, and the division below would be by
    // zero.
    if (!(r > 0.0) || !std::isfinite(r)) return false;
    const double scale = double(value) / r;
    const double x = c.x()[point] * scale, y = c.y()[point] * scale, z = c.z()[point] * scale;
    // A very small old range can make the scale overflow. All three results are checked before any
    // is stored, so a refused change leaves the point whole.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    c.x()[point] = x;
    c.y()[point] = y;
    c.z()[point] = z;
    // Called after the three writes, so that the data sees the finished position.
    mData->positionChanged(point);
    return true;
}

bool ZTStructuredScan::colorOf(std::uint32_t point, std::uint8_t (&color)[3]) const noexcept {
    const ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnColors)) return false;
    const auto& rgba = c.colors()[point];
    color[0] = rgba.x;
    color[1] = rgba.y;
    color[2] = rgba.z;
    return true;
}

bool ZTStructuredScan::setColorOf(std::uint32_t point, const std::uint8_t (&color)[3]) noexcept {
    if (!changeable()) return false;
    ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnColors)) {
        if (!c.addColumns(kColumnColors)) return false;
        // A new column gets full alpha for all points, not just the one being set. Later calls
        // write only the three colour components and keep the alpha.
        for (std::uint32_t i = 0; i < c.size(); ++i) c.colors()[i].w = 255;
    }
    auto& rgba = c.colors()[point];
    rgba.x = color[0];
    rgba.y = color[1];
    rgba.z = color[2];
    return true;
}

bool ZTStructuredScan::intensityOf(std::uint32_t point, std::uint8_t& value) const noexcept {
    const ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnIntensities)) return false;
    value = mData->normalizedIntensityOf(c.intensities()[point]);
    return true;
}

// Unlike colours, normals and segments, a missing intensity column is not added here. The value is
// converted by intensityOfNormalized, and nothing is stored when that fails.
bool ZTStructuredScan::setIntensityOf(std::uint32_t point, std::uint8_t value) noexcept {
    ZTScanColumns& c = mData->columns();
    float intensity;
    if (!changeable() || !c.has(kColumnIntensities) ||
        !mData->intensityOfNormalized(value, intensity)) {
        return false;
    }
    c.intensities()[point] = intensity;
    return true;
}

bool ZTStructuredScan::normalOf(std::uint32_t point, ZTVector3T<float>& normal) const noexcept {
    const ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnNormals)) return false;
    normal = {c.nx()[point], c.ny()[point], c.nz()[point]};
    return true;
}

// Components must be finite, but the length is neither checked nor changed: (0, 0, 2) is stored as
// given.
bool ZTStructuredScan::setNormalOf(std::uint32_t point, const ZTVector3T<float>& normal) noexcept {
    if (!changeable() || !std::isfinite(normal.x) || !std::isfinite(normal.y) ||
        !std::isfinite(normal.z)) {
        return false;
    }
    ZTScanColumns& c = mData->columns();
    // The column is added only after the input has passed, so a refused normal does not leave a
    // new column behind.
    if (!c.has(kColumnNormals) && !c.addColumns(kColumnNormals)) return false;
    c.nx()[point] = normal.x;
    c.ny()[point] = normal.y;
    c.nz()[point] = normal.z;
    return true;
}

bool ZTStructuredScan::segmentOf(std::uint32_t point, std::uint16_t& value) const noexcept {
    const ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnSegments)) return false;
    value = c.segments()[point];
    return true;
}

// Setting 0 is allowed and takes the point out of getSegmentCount.
bool ZTStructuredScan::setSegmentOf(std::uint32_t point, std::uint16_t value) noexcept {
    if (!changeable()) return false;
    ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnSegments) && !c.addColumns(kColumnSegments)) return false;
    c.segments()[point] = value;
    return true;
}

// ---------------------------------------------------------------------------
// Pixel operations: find the point, then its value.

bool ZTStructuredScan::getPosition(const ZTPixelIndex& pixel,
                                   ZTVector3T<double>& position) const noexcept {
    std::uint32_t point;
    if (!goodPoint(pixel, point)) return false;
    const ZTScanColumns& c = mData->columns();
    position = {c.x()[point], c.y()[point], c.z()[point]};
    return true;
}

bool ZTStructuredScan::getRange(const ZTPixelIndex& pixel, float& value) const noexcept {
    std::uint32_t point;
    // The order matters: point has no value until goodPoint succeeds, and the && keeps range from
    // running before that.
    return goodPoint(pixel, point) && range(point, value);
}
bool ZTStructuredScan::getRange(const ZTVector3T<double>& position, float& value) const noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && range(point, value);
}
bool ZTStructuredScan::setRange(const ZTPixelIndex& pixel, float value) noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && setRangeOf(point, value);
}
bool ZTStructuredScan::setRange(const ZTVector3T<double>& position, float value) noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && setRangeOf(point, value);
}

// False also covers a pixel outside the grid and a scan that is not loaded, so it does not prove
// that the pixel has a measurement.
bool ZTStructuredScan::isBadPoint(const ZTPixelIndex& pixel) const noexcept {
    std::uint32_t point;
    return pointOf(pixel, point) && mData->columns().isBad(point);
}
bool ZTStructuredScan::isBadPoint(const ZTVector3T<double>& position) const noexcept {
    std::uint32_t point;
    return pointOf(position, point) && mData->columns().isBad(point);
}
bool ZTStructuredScan::setBadPoint(const ZTPixelIndex& pixel) noexcept {
    std::uint32_t point;
    // Uses pointOf rather than goodPoint, so marking a pixel that is already bad succeeds again.
    // Once marked, the pixel is refused by the getters and setters that go through goodPoint.
    if (!changeable() || !pointOf(pixel, point)) return false;
    mData->markBad(point);
    return true;
}
bool ZTStructuredScan::setBadPoint(const ZTVector3T<double>& position) noexcept {
    std::uint32_t point;
    if (!changeable() || !pointOf(position, point)) return false;
    mData->markBad(point);
    return true;
}

bool ZTStructuredScan::getColor(const ZTPixelIndex& pixel,
                                std::uint8_t (&color)[3]) const noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && colorOf(point, color);
}
bool ZTStructuredScan::getColor(const ZTVector3T<double>& position,
                                std::uint8_t (&color)[3]) const noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && colorOf(point, color);
}
bool ZTStructuredScan::setColor(const ZTPixelIndex& pixel,
                                const std::uint8_t (&color)[3]) noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && setColorOf(point, color);
}
bool ZTStructuredScan::setColor(const ZTVector3T<double>& position,
                                const std::uint8_t (&color)[3]) noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && setColorOf(point, color);
}

bool ZTStructuredScan::getNormalizedIntensity(const ZTPixelIndex& pixel,
                                              std::uint8_t& value) const noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && intensityOf(point, value);
}
bool ZTStructuredScan::getNormalizedIntensity(const ZTVector3T<double>& position,
                                              std::uint8_t& value) const noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && intensityOf(point, value);
}
bool ZTStructuredScan::setNormalizedIntensity(const ZTPixelIndex& pixel,
                                              const std::uint8_t& value) noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && setIntensityOf(point, value);
}
bool ZTStructuredScan::setNormalizedIntensity(const ZTVector3T<double>& position,
                                              const std::uint8_t& value) noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && setIntensityOf(point, value);
}

bool ZTStructuredScan::getNormal(const ZTPixelIndex& pixel,
                                 ZTVector3T<float>& normal) const noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && normalOf(point, normal);
}
bool ZTStructuredScan::getNormal(const ZTVector3T<double>& position,
                                 ZTVector3T<float>& normal) const noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && normalOf(point, normal);
}
bool ZTStructuredScan::setNormal(const ZTPixelIndex& pixel,
                                 const ZTVector3T<float>& normal) noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && setNormalOf(point, normal);
}
bool ZTStructuredScan::setNormal(const ZTVector3T<double>& position,
                                 const ZTVector3T<float>& normal) noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && setNormalOf(point, normal);
}

bool ZTStructuredScan::getSegmentId(const ZTPixelIndex& pixel,
                                    std::uint16_t& value) const noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && segmentOf(point, value);
}
bool ZTStructuredScan::getSegmentId(const ZTVector3T<double>& position,
                                    std::uint16_t& value) const noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && segmentOf(point, value);
}
bool ZTStructuredScan::setSegmentId(const ZTPixelIndex& pixel,
                                    const std::uint16_t& value) noexcept {
    std::uint32_t point;
    return goodPoint(pixel, point) && setSegmentOf(point, value);
}
bool ZTStructuredScan::setSegmentId(const ZTVector3T<double>& position,
                                    const std::uint16_t& value) noexcept {
    std::uint32_t point;
    return goodPoint(position, point) && setSegmentOf(point, value);
}

// ---------------------------------------------------------------------------
// Processing.

bool ZTStructuredScan::process() noexcept {
    if (!changeable()) return false;
    ZTScanColumns& c = mData->columns();
    if (!c.has(kColumnNormals) && !c.addColumns(kColumnNormals)) return false;
    const ZTScanInfo& info = mData->info();
    const auto w = static_cast<std::uint32_t>(info.gridWidth);
    const auto h = static_cast<std::uint32_t>(info.gridHeight);
    const auto good = [&](std::uint32_t x, std::uint32_t y) {
        // The bounds are tested first, so span may ask for the pixel just past the right or bottom
        // edge and get false.
        return x < w && y < h && !c.isBad(y * w + x);
    };
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t i = y * w + x;
        return ZTVector3T<double>(c.x()[i], c.y()[i], c.z()[i]);
    };
    // Differences across the pixel where both sides measure, else to the one that does.
    const auto span = [&](std::uint32_t x, std::uint32_t y, bool alongRow, ZTVector3T<double>& d) {
        // At column 0 or row 0 the lower neighbour stays the pixel itself, as subtracting 1 from
        // an unsigned 0 would wrap round.
        const std::uint32_t x0 = alongRow && x > 0 ? x - 1 : x;
        const std::uint32_t x1 = alongRow ? x + 1 : x;
        const std::uint32_t y0 = !alongRow && y > 0 ? y - 1 : y;
        const std::uint32_t y1 = !alongRow ? y + 1 : y;
        // The comparison stops an edge pixel from counting as its own lower neighbour.
        const bool low = (x0 != x || y0 != y) && good(x0, y0);
        const bool high = good(x1, y1);
        if (!low && !high) return false;
        // A missing side is replaced by the pixel itself. At column 0 with a good right neighbour,
        // the difference is pixel 1 minus pixel 0. It may thus span one pixel or two, which does
        // not matter because the normal is scaled to unit length later.
        const ZTVector3T<double> a = low ? at(x0, y0) : at(x, y);
        const ZTVector3T<double> b = high ? at(x1, y1) : at(x, y);
        d = {b.x - a.x, b.y - a.y, b.z - a.z};
        return true;
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t i = y * w + x;
            if (c.isBad(i)) continue;
            ZTVector3T<double> u, v;
            ZTVector3T<double> n;
            if (span(x, y, true, u) && span(x, y, false, v)) {
                n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            }
            const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // Parallel differences give a zero cross product, which has no direction; testing the
            // length first keeps the division from storing NaN.
            if (length > 0.0 && std::isfinite(length)) {
                const ZTVector3T<double> p = at(x, y);
                // Towards the scanner at the origin.
                const double s = (n.x * p.x + n.y * p.y + n.z * p.z) > 0.0 ? -1.0 : 1.0;
                n = {s * n.x / length, s * n.y / length, s * n.z / length};
            } else {
                n = {};
            }
            c.nx()[i] = static_cast<float>(n.x);
            c.ny()[i] = static_cast<float>(n.y);
            c.nz()[i] = static_cast<float>(n.z);
        }
    }
    return true;
}

}  // namespace Velmora::Zentara::Data
