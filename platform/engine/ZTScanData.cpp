/*
 * Opens scan files as shared data, reads and drops their points on demand, and keeps the values
 * computed from the points in step with them. Changes to the whole point set end in
 * refreshDerived, which recounts good points, finds the intensity range and invalidates the cached
 * box; positionChanged and markBad adjust only what one point affects. Loading, unloading and
 * compacting also advance the generation, by which iterators notice that their point numbers no
 * longer hold. The bounding box is computed by the first query after a change.
 */
#include "platform/engine/ZTScanData.h"

#include <cfloat>
#include <cmath>
#include <system_error>

#include "platform/engine/ZTIdentifiers.h"
#include "platform/engine/ZTPlyFile.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTBox;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;
using Foundation::ZTTransform;
using Foundation::ZTVector3T;

namespace {

// Start, end and step must match exactly; load relies on this because the spherical model was
// built from the grid that open read.
bool sameGrid(const ZTScanInfo& a, const ZTScanInfo& b) noexcept {
    const auto same = [](const auto& p, const auto& q) {
        return p.start == q.start && p.end == q.end && p.step == q.step;
    };
    return a.structured == b.structured && a.gridWidth == b.gridWidth &&
           a.gridHeight == b.gridHeight && same(a.azimuth, b.azimuth) &&
           same(a.elevation, b.elevation);
}

}  // namespace

ZTSharedPtr<ZTScanData> ZTScanData::open(const std::filesystem::path& path, bool writable,
                                         bool loadPoints, ZTCode& code) noexcept {
    ZTScanData* raw = new ZTScanData();
    if (!raw) {
        code = ZTCode::ztOutOfMemory;
        return {};
    }
    ZTSharedPtr<ZTScanData> data(raw);
    if (!data.get()) {
        code = ZTCode::ztOutOfMemory;
        return {};
    }
    try {
        std::error_code ec;
        // Made absolute so that a later load finds the same file even if the working directory has
        // changed; if that fails, the path is kept as given.
        data->mPath = path.empty() ? path : std::filesystem::absolute(path, ec);
        if (ec) data->mPath = path;
        ZTScanInfo& info = data->mInfo;
        code = loadPoints ? ZTPlyFile::read(data->mPath, info, data->mColumns)
                          : ZTPlyFile::readInfo(data->mPath, info);
        if (code != ZTCode::ztOK) return {};
        if (!info.hasName) {
            info.name = Foundation::ZTString(data->mPath.stem().u16string().c_str());
            info.hasName = true;
        }
        if (!info.hasId) {
            info.id = newIdentifier();
            info.hasId = true;
        }
        if (info.structured) {
            Foundation::ZTSphericalModel* model = new Foundation::ZTSphericalModel(
                info.gridWidth, info.gridHeight, info.azimuth, info.elevation);
            data->mModel = ZTSharedPtr<Foundation::ZTSphericalModel>(model);
            if (!data->mModel.get()) {
                code = ZTCode::ztOutOfMemory;
                return {};
            }
        }
    } catch (...) {
        code = ZTCode::ztOutOfMemory;
        return {};
    }
    data->mWritable = writable;
    data->mLoaded = loadPoints;
    data->refreshDerived();
    return data;
}

ZTScanData::~ZTScanData() = default;

ZTCode ZTScanData::load() noexcept {
    if (mLoaded) return ZTCode::ztOK;
    ZTScanInfo fresh;
    // Read into a separate info so that the name, id and other header values already in mInfo
    // survive the load; only unmappedRoles is taken over. After a failure mLoaded stays false, so
    // the next call reads again.
    mLoadCode = ZTPlyFile::read(mPath, fresh, mColumns);
    if (mLoadCode == ZTCode::ztOK && !sameGrid(fresh, mInfo)) {
        // The file changed since it was opened.
        mColumns.clear();
        mLoadCode = ZTCode::ztFileCorrupt;
    }
    if (mLoadCode != ZTCode::ztOK) return mLoadCode;
    mInfo.unmappedRoles = fresh.unmappedRoles;
    mLoaded = true;
    ++mGeneration;
    refreshDerived();
    return ZTCode::ztOK;
}

void ZTScanData::unload() noexcept {
    mColumns.clear();
    // Edits are found by point number, so they mean nothing once the points are gone.
    mEdits.clear();
    mLoaded = false;
    ++mGeneration;
    refreshDerived();
}

bool ZTScanData::isUsableTransform(const ZTTransform& t) noexcept {
    const auto& r = t.getRotation();
    const auto& v = t.getTranslation();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    double columnLength[3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (!std::isfinite(r(i, j))) return false;
        }
        columnLength[j] = std::sqrt(r(0, j) * r(0, j) + r(1, j) * r(1, j) + r(2, j) * r(2, j));
        // Written as a negated comparison so that NaN is refused as well as zero.
        if (!(columnLength[j] > 0.0) || !std::isfinite(columnLength[j])) return false;
    }
    // |det| over the product of the column lengths is 1 for orthogonal
    // columns and 0 for dependent ones.
    const double volume = std::fabs(r.determinant());
    const double bound = columnLength[0] * columnLength[1] * columnLength[2];
    // Relative to the column lengths, so uniform scale does not matter: scaling by 0.001 gives
    // volume 1e-9 and bound 1e-9, a ratio of 1, and passes.
    return std::isfinite(volume) && std::isfinite(bound) && volume > 1e-12 * bound;
}

bool ZTScanData::setFullTransform(const ZTTransform& transform) noexcept {
    if (!isUsableTransform(transform)) return false;
    mFullTransform = transform;
    // Columns and block boxes are in the scan's own coordinates, so only the transformed box goes
    // stale.
    boxChanged();
    return true;
}

bool ZTScanData::intensityOfNormalized(std::uint8_t normalized, float& intensity) const noexcept {
    const double range = double(mIntensityMax) - double(mIntensityMin);
    if (!(range > 0.0)) return false;
    // For a range of 10 to 20, 51 gives 10 + 10 * 51 / 255 = 12.
    intensity = static_cast<float>(double(mIntensityMin) + range * double(normalized) / 255.0);
    return true;
}

ZTBox ZTScanData::getBoundingBox() const noexcept {
    // The acquire pairs with the release store below: a thread that sees true also sees the
    // finished mBox. The second check, under the lock, keeps waiting threads from computing it
    // again.
    if (mBoxValid.load(std::memory_order_acquire)) return mBox;
    std::lock_guard lock(mBoxLock);
    if (mBoxValid.load(std::memory_order_relaxed)) return mBox;
    ZTVector3T<double> low(DBL_MAX, DBL_MAX, DBL_MAX);
    ZTVector3T<double> high(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    const std::uint32_t n = mColumns.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (mColumns.isBad(i)) continue;
        const ZTVector3T<double> p =
            mFullTransform * ZTVector3T<double>(mColumns.x()[i], mColumns.y()[i], mColumns.z()[i]);
        if (p.x < low.x) low.x = p.x;
        if (p.y < low.y) low.y = p.y;
        if (p.z < low.z) low.z = p.z;
        if (p.x > high.x) high.x = p.x;
        if (p.y > high.y) high.y = p.y;
        if (p.z > high.z) high.z = p.z;
    }
    mBox = ZTBox(low, high);
    mBoxValid.store(true, std::memory_order_release);
    return mBox;
}

void ZTScanData::positionChanged(std::uint32_t point) noexcept {
    if (point >= mColumns.size()) return;
    // The block box only grows, so it may end up larger than its points need but still encloses
    // them.
    if (!mColumns.isBad(point)) mColumns.includeInBlockBox(point);
    boxChanged();
}

void ZTScanData::markBad(std::uint32_t point) noexcept {
    // Skipping points already bad keeps mGoodCount from being lowered twice for one point.
    if (point >= mColumns.size() || mColumns.isBad(point)) return;
    mColumns.flags()[point] |= ZTScanColumns::kBadPoint;
    --mGoodCount;
    boxChanged();
}

void ZTScanData::compact(const std::uint8_t* drop, ZTUserEdits&& edits) noexcept {
    mColumns.compact(drop);
    mEdits = std::move(edits);
    ++mGeneration;
    refreshDerived();
}

void ZTScanData::refreshDerived() noexcept {
    mGoodCount = mColumns.countGoodPoints();
    // Without the column or without good points the range stays empty, and normalized intensities
    // read as 0.
    mIntensityMin = mIntensityMax = 0.0f;
    if (mColumns.has(kColumnIntensities)) {
        bool first = true;
        for (std::uint32_t i = 0; i < mColumns.size(); ++i) {
            if (mColumns.isBad(i)) continue;
            const float v = mColumns.intensities()[i];
            // fmin and fmax return the other operand when one is NaN, so 3, NaN, 7 gives the range
            // 3 to 7.
            mIntensityMin = first ? v : std::fmin(mIntensityMin, v);
            mIntensityMax = first ? v : std::fmax(mIntensityMax, v);
            first = false;
        }
    }
    boxChanged();
}

}  // namespace Velmora::Zentara::Data
