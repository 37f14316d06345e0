#include "platform/engine/ZTScanPointIterator.h"

#include <cmath>

namespace Velmora::Zentara::Data {

using Foundation::ZTBuffer;
using Foundation::ZTCode;
using Foundation::ZTVector3T;
using Foundation::ZTVector4T;

namespace {

const ZTVector3T<double> kNoPosition;

ZTVector3T<double> times(const double* m, double x, double y, double z) noexcept {
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

ZTVector3T<double> unit(const ZTVector3T<double>& v) noexcept {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0) || !std::isfinite(length)) return v;
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

// ---------------------------------------------------------------------------
// Read accessor.

void ZTPointReadAccessor::reset() noexcept {
    mView = nullptr;
    mLocal = 0;
    mPosition = ZTVector3T<double>();
}

std::uint64_t ZTPointReadAccessor::getIndex() const noexcept {
    return mView ? mView->indexBase + mLocal : IZTPointIterator::kNoPoint;
}

const ZTScanColumns* ZTPointReadAccessor::columns() const noexcept {
    if (!mView || mView->generation != mView->data->generation()) return nullptr;
    const ZTScanColumns& c = mView->data->columns();
    return mLocal < c.size() ? &c : nullptr;
}

const ZTPointEdit* ZTPointReadAccessor::edit() const noexcept {
    return columns() ? mView->data->edits().find(mLocal) : nullptr;
}

void ZTPointReadAccessor::touch() const noexcept {
    if (mOwner && mElement != ZTScanPointIterator::kSingle) mOwner->touched(mElement);
}

bool ZTPointReadAccessor::hasClassification() const {
    touch();
    const ZTScanColumns* c = columns();
    if (!c) return false;
    const ZTPointEdit* e = edit();
    return c->has(kColumnClassifications) || (e && (e->mask & ZTPointEdit::kClassification));
}

bool ZTPointReadAccessor::hasIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    return c && c->has(kColumnIntensities);
}

const ZTVector3T<double>& ZTPointReadAccessor::getPosition() const {
    touch();
    return mView ? mPosition : kNoPosition;
}

ZTVector4T<std::uint8_t> ZTPointReadAccessor::getColor() const {
    touch();
    const ZTScanColumns* c = columns();
    if (!c) return {};
    const ZTPointEdit* e = edit();
    if (e && (e->mask & ZTPointEdit::kColor)) return e->color;
    return c->has(kColumnColors) ? c->colors()[mLocal] : ZTVector4T<std::uint8_t>();
}

std::uint8_t ZTPointReadAccessor::getNormalizedIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    if (!c) return 0;
    const ZTPointEdit* e = edit();
    if (e && (e->mask & ZTPointEdit::kNormalizedIntensity)) return e->normalizedIntensity;
    if (!c->has(kColumnIntensities)) return 0;
    return mView->data->normalizedIntensityOf(c->intensities()[mLocal]);
}

float ZTPointReadAccessor::getIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    return c && c->has(kColumnIntensities) ? c->intensities()[mLocal] : 0.0f;
}

ZTVector3T<double> ZTPointReadAccessor::getNormal() const {
    touch();
    const ZTScanColumns* c = columns();
    if (!c) return {};
    ZTVector3T<double> local;
    const ZTPointEdit* e = edit();
    if (e && (e->mask & ZTPointEdit::kNormal)) {
        local = {e->normal[0], e->normal[1], e->normal[2]};
    } else if (c->has(kColumnNormals)) {
        local = {c->nx()[mLocal], c->ny()[mLocal], c->nz()[mLocal]};
    } else {
        return {};
    }
    if (mView->identity) return local;
    return unit(times(mView->normalToWorld, local.x, local.y, local.z));
}

std::uint8_t ZTPointReadAccessor::getClassification() const {
    touch();
    const ZTScanColumns* c = columns();
    if (!c) return 0;
    const ZTPointEdit* e = edit();
    if (e && (e->mask & ZTPointEdit::kClassification)) return e->classification;
    return c->has(kColumnClassifications) ? c->classifications()[mLocal] : 0;
}

bool ZTPointReadAccessor::isDeleted() const {
    touch();
    return columns() && mView->data->edits().isDeleted(mLocal);
}

std::int32_t ZTPointReadAccessor::getRegion() const {
    touch();
    const ZTScanColumns* c = columns();
    return c && c->has(kColumnRegions) ? c->regions()[mLocal] : 0;
}

bool ZTPointReadAccessor::isReadOnly() const {
    touch();
    return mReadOnly;
}

// ---------------------------------------------------------------------------
// Write accessor.

bool ZTPointWriteAccessor::write(const ZTPointEdit& change) {
    touch();
    if (!mOwner || !columns()) return false;
    return mOwner->holdWrite(*mView, mLocal, change);
}

bool ZTPointWriteAccessor::setColor(const ZTVector4T<std::uint8_t>& color) {
    ZTPointEdit change;
    change.mask = ZTPointEdit::kColor;
    change.color = color;
    return write(change);
}

bool ZTPointWriteAccessor::setNormalizedIntensity(std::uint8_t intensity) {
    ZTPointEdit change;
    change.mask = ZTPointEdit::kNormalizedIntensity;
    change.normalizedIntensity = intensity;
    return write(change);
}

bool ZTPointWriteAccessor::setNormal(const ZTVector3T<double>& normal) {
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) {
        touch();
        return false;
    }
    ZTPointEdit change;
    change.mask = ZTPointEdit::kNormal;
    // Kept in the scan's own coordinates, so that it follows later transforms.
    ZTVector3T<double> local = normal;
    if (mView && !mView->identity) {
        local = unit(times(mView->normalToLocal, normal.x, normal.y, normal.z));
    }
    change.normal[0] = local.x;
    change.normal[1] = local.y;
    change.normal[2] = local.z;
    return write(change);
}

bool ZTPointWriteAccessor::setClassification(std::uint8_t classification) {
    ZTPointEdit change;
    change.mask = ZTPointEdit::kClassification;
    change.classification = classification;
    return write(change);
}

bool ZTPointWriteAccessor::setDeleted(bool deleted) {
    ZTPointEdit change;
    change.mask = ZTPointEdit::kDeleted;
    change.deleted = deleted;
    return write(change);
}

// ---------------------------------------------------------------------------
// Iterator.

ZTScanPointIterator* ZTScanPointIterator::create(const ZTBuffer<ZTIterationSource>& sources,
                                                 const ZTPointIteratorSettings& settings,
                                                 const ZTBuffer<ZTFilterUse>& filters,
                                                 bool writable) noexcept {
    ZTScanPointIterator* iterator = new ZTScanPointIterator();
    if (!iterator) return nullptr;
    if (!iterator->mSelector.init(sources, settings, filters) ||
        !iterator->mSelector.prepare(iterator->mCursor)) {
        delete iterator;
        return nullptr;
    }
    iterator->mWritable = writable;
    return iterator;
}

ZTScanPointIterator::~ZTScanPointIterator() = default;

bool ZTScanPointIterator::reserveBatch(std::uint32_t size) noexcept {
    if (mWritable ? !mWriteBatch.resize(size) : !mReadBatch.resize(size)) return false;
    return mBatch.reserve(size);
}

void ZTScanPointIterator::leaveBatch() noexcept {
    mInBatch = false;
    mBatch.reset();
}

bool ZTScanPointIterator::moveToNextPoint() {
    leaveBatch();
    ZTPointSelector::Hit hit;
    if (!mSelector.next(mCursor, hit)) {
        single().reset();
        return false;
    }
    single().place(this, kSingle, &mSelector.view(hit.view), hit.local, hit.position, !mWritable);
    return true;
}

std::uint64_t ZTScanPointIterator::getPointIndex() const {
    if (mInBatch) return element(mCurrentElement).getIndex();
    return single().getIndex();
}

IZTPointAccessor& ZTScanPointIterator::getPointAccessor() {
    if (mInBatch) return element(mCurrentElement);
    return single();
}

bool ZTScanPointIterator::moveToPoint(std::uint64_t index) {
    ZTPointSelector::Hit hit;
    if (!mSelector.select(index, hit)) return false;
    leaveBatch();
    single().place(this, kSingle, &mSelector.view(hit.view), hit.local, hit.position, !mWritable);
    mSelector.seekAfter(mCursor, hit);
    return true;
}

template <class Accessor>
std::uint32_t ZTScanPointIterator::fillBatch(ZTBuffer<Accessor>& accessors,
                                             std::uint32_t size) noexcept {
    Accessor* slots = accessors.getData();
    const bool readOnly = !mWritable;
    const std::uint32_t n = mSelector.take(
        mCursor, size, [&](std::uint32_t view, std::uint32_t local, const ZTVector3T<double>& p) {
            const std::uint32_t k = mBatch.getSize();
            slots[k].place(this, k, &mSelector.view(view), local, p, readOnly);
            // Within the storage reserved for the batch: cannot fail.
            mBatch.append(&slots[k]);
        });
    return n;
}

bool ZTScanPointIterator::moveToNextBatch(std::uint32_t largestSize) {
    std::uint32_t size = largestSize == 0 ? kDefaultBatchSize : largestSize;
    if (size > kMaxBatchSize) size = kMaxBatchSize;
    leaveBatch();
    single().reset();
    if (!reserveBatch(size)) {
        // Smaller batches from the storage already held rather than an early end.
        const std::uint32_t held = mWritable ? mWriteBatch.getSize() : mReadBatch.getSize();
        size = held < mBatch.getCapacity() ? held : mBatch.getCapacity();
        if (size == 0) return false;
    }
    const std::uint32_t n = mWritable ? fillBatch(mWriteBatch, size) : fillBatch(mReadBatch, size);
    if (n == 0) return false;
    mInBatch = true;
    mCurrentElement = 0;
    return true;
}

const ZTBuffer<IZTPointAccessor*>& ZTScanPointIterator::getBatch() const { return mBatch; }

bool ZTScanPointIterator::holdWrite(const ZTPointSelector::View& view, std::uint32_t local,
                                    const ZTPointEdit& change) noexcept {
    Pending pending;
    pending.data = view.data;
    pending.generation = view.generation;
    pending.local = local;
    pending.change = change;
    return mPending.append(pending);
}

ZTCode ZTScanPointIterator::commitChanges() {
    if (!mWritable) return ZTCode::ztReadOnly;
    ZTCode code = ZTCode::ztOK;
    for (const Pending& p : mPending) {
        // Points renumbered since the write cannot take it any more.
        if (p.data->generation() != p.generation) {
            code = ZTCode::ztFailed;
            continue;
        }
        if (!p.data->edits().apply(p.local, p.change, p.data->columns().size())) {
            code = ZTCode::ztOutOfMemory;
            continue;
        }
        p.data->setEditsTouched(true);
    }
    mPending.clear();
    return code;
}

}  // namespace Velmora::Zentara::Data
