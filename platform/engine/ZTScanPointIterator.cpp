/*
 * Walks the points a selector picks from its scans, singly or in batches, and hands them out
 * through accessors. The selector advances the cursor and yields a view, a local index and a
 * position; these go into the single accessor or into parallel batch arrays, from which getBatch
 * places accessors and readBatchValues fills plain value arrays. Attribute reads lay the user's
 * edits over the scan's columns. Writes are queued in mPending and reach the edits only in
 * commitChanges. Attribute reads and commits compare generations, so a point number from before a
 * renumbering is not applied to another point.
 */
#include "platform/engine/ZTScanPointIterator.h"

#include <cmath>

namespace Velmora::Zentara::Data {

using Foundation::ZTBuffer;
using Foundation::ZTCode;
using Foundation::ZTVector3T;
using Foundation::ZTVector4T;

namespace {

// getPosition returns a reference, so an accessor without a point needs an object that outlives
// the call.
const ZTVector3T<double> kNoPosition;

// The matrix is stored row by row: m[3], m[4] and m[5] produce y. There is no translation, as the
// callers here pass directions.
ZTVector3T<double> times(const double* m, double x, double y, double z) noexcept {
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

ZTVector3T<double> unit(const ZTVector3T<double>& v) noexcept {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero or non-finite length returns the vector unchanged instead of dividing by it; (0, 3,
    // 4) becomes (0, 0.6, 0.8).
    if (!(length > 0.0) || !std::isfinite(length)) return v;
    return {v.x / length, v.y / length, v.z / length};
}

// What point i reports, from the columns its scan still holds and its user
// edit (null for none): the accessors and the batch values both read these.
bool hasClassificationOf(const ZTScanColumns& c, const ZTPointEdit* e) noexcept {
    return c.has(kColumnClassifications) || (e && (e->mask & ZTPointEdit::kClassification));
}

ZTVector4T<std::uint8_t> colorOf(const ZTScanColumns& c, const ZTPointEdit* e,
                                 std::uint32_t i) noexcept {
    // An edit counts only for the fields its mask names: a point whose edit holds just a normal
    // still shows the column's colour.
    if (e && (e->mask & ZTPointEdit::kColor)) return e->color;
    return c.has(kColumnColors) ? c.colors()[i] : ZTVector4T<std::uint8_t>();
}

std::uint8_t normalizedIntensityOf(const ZTScanColumns& c, const ZTPointEdit* e, std::uint32_t i,
                                   const ZTIntensityScale& scale) noexcept {
    // An edited value is already on the 0 to 255 scale, so it bypasses the scan's range.
    if (e && (e->mask & ZTPointEdit::kNormalizedIntensity)) return e->normalizedIntensity;
    if (!c.has(kColumnIntensities)) return 0;
    return scale.of(c.intensities()[i]);
}

// Takes no edit: changing a point's normalized intensity leaves its raw intensity as the column
// has it.
float intensityOf(const ZTScanColumns& c, std::uint32_t i) noexcept {
    return c.has(kColumnIntensities) ? c.intensities()[i] : 0.0f;
}

ZTVector3T<double> normalOf(const ZTPointSelector::View& v, const ZTScanColumns& c,
                            const ZTPointEdit* e, std::uint32_t i) noexcept {
    ZTVector3T<double> local;
    if (e && (e->mask & ZTPointEdit::kNormal)) {
        local = {e->normal[0], e->normal[1], e->normal[2]};
    } else if (c.has(kColumnNormals)) {
        local = {c.nx()[i], c.ny()[i], c.nz()[i]};
    } else {
        return {};
    }
    // Stored normals, edited or not, are in the scan's own coordinates. An identity view returns
    // them at their stored length; otherwise the matrix may change the length, so the result is
    // normalized.
    if (v.identity) return local;
    return unit(times(v.normalToWorld, local.x, local.y, local.z));
}

std::uint8_t classificationOf(const ZTScanColumns& c, const ZTPointEdit* e,
                              std::uint32_t i) noexcept {
    if (e && (e->mask & ZTPointEdit::kClassification)) return e->classification;
    return c.has(kColumnClassifications) ? c.classifications()[i] : 0;
}

std::int32_t regionOf(const ZTScanColumns& c, std::uint32_t i) noexcept {
    return c.has(kColumnRegions) ? c.regions()[i] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Read accessor.

void ZTPointReadAccessor::reset() noexcept {
    // A null view marks an accessor without a point: getIndex then gives kNoPoint and the
    // attribute getters give their defaults.
    mView = nullptr;
    mLocal = 0;
    mPosition = ZTVector3T<double>();
}

std::uint64_t ZTPointReadAccessor::getIndex() const noexcept {
    // The index runs across the sources: local point 5 of a view whose indexBase is 1000 is point
    // 1005. It needs no column access, so a renumbered scan does not change the answer.
    return mView ? mView->indexBase + mLocal : IZTPointIterator::kNoPoint;
}

const ZTScanColumns* ZTPointReadAccessor::columns() const noexcept {
    // The gate for attribute reads and for writes. A view whose scan has moved to another
    // generation yields null, since mLocal may now name a different point or none; callers then
    // fall back to zero values.
    if (!mView || mView->generation != mView->data->generation()) return nullptr;
    const ZTScanColumns& c = mView->data->columns();
    return mLocal < c.size() ? &c : nullptr;
}

const ZTPointEdit* ZTPointReadAccessor::edit() const noexcept {
    // Edits are keyed by local index too, so they pass the same generation check before the
    // lookup.
    return columns() ? mView->data->edits().find(mLocal) : nullptr;
}

void ZTPointReadAccessor::touch() const noexcept {
    // Tells the iterator which batch element is in use. The single accessor carries kSingle and
    // has no element to report.
    if (mOwner && mElement != ZTScanPointIterator::kSingle) mOwner->touched(mElement);
}

bool ZTPointReadAccessor::hasClassification() const {
    touch();
    const ZTScanColumns* c = columns();
    return c && hasClassificationOf(*c, edit());
}

bool ZTPointReadAccessor::hasIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    // Only the column counts here: a point with just an edited normalized intensity still reports
    // no intensity.
    return c && c->has(kColumnIntensities);
}

const ZTVector3T<double>& ZTPointReadAccessor::getPosition() const {
    touch();
    // The position was copied in when the accessor was placed, so it stays readable after the
    // scan's columns have changed.
    return mView ? mPosition : kNoPosition;
}

ZTVector4T<std::uint8_t> ZTPointReadAccessor::getColor() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? colorOf(*c, edit(), mLocal) : ZTVector4T<std::uint8_t>();
}

std::uint8_t ZTPointReadAccessor::getNormalizedIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? normalizedIntensityOf(*c, edit(), mLocal, mView->data->intensityScale()) : 0;
}

float ZTPointReadAccessor::getIntensity() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? intensityOf(*c, mLocal) : 0.0f;
}

ZTVector3T<double> ZTPointReadAccessor::getNormal() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? normalOf(*mView, *c, edit(), mLocal) : ZTVector3T<double>();
}

std::uint8_t ZTPointReadAccessor::getClassification() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? classificationOf(*c, edit(), mLocal) : 0;
}

bool ZTPointReadAccessor::isDeleted() const {
    touch();
    // Looks at committed edits only; a setDeleted still waiting in the iterator does not show
    // until commitChanges.
    return columns() && mView->data->edits().isDeleted(mLocal);
}

std::int32_t ZTPointReadAccessor::getRegion() const {
    touch();
    const ZTScanColumns* c = columns();
    return c ? regionOf(*c, mLocal) : 0;
}

bool ZTPointReadAccessor::isReadOnly() const {
    touch();
    return mReadOnly;
}

// ---------------------------------------------------------------------------
// Write accessor.

bool ZTPointWriteAccessor::write(const ZTPointEdit& change) {
    touch();
    // An accessor without an owner, a view or current columns refuses here, which also guarantees
    // that mView can be dereferenced below. True means the change is queued, not yet applied.
    if (!mOwner || !columns()) return false;
    return mOwner->holdWrite(*mView, mLocal, change);
}

bool ZTPointWriteAccessor::setColor(const ZTVector4T<std::uint8_t>& color) {
    ZTPointEdit change;
    // The mask names the one field this change carries; the others keep their defaults and are not
    // meant to be applied.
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
        // A refused normal still counts as use of this element, just as it would had the call gone
        // through write.
        touch();
        return false;
    }
    ZTPointEdit change;
    change.mask = ZTPointEdit::kNormal;
    // Kept in the scan's own coordinates, so that it follows later transforms.
    ZTVector3T<double> local = normal;
    // For an identity view the normal keeps the length it was given. Without a view it is left
    // alone as well, and write then refuses the change.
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
    // Deletion is a mark in the edits and leaves the columns as they are; passing false records
    // the opposite value under the same mask bit.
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
    // The order matters: prepare sets up the cursor from a selector that init has filled, and is
    // skipped if init fails. On failure the iterator is deleted here, so the caller receives null
    // and has nothing to release; on success the caller gets the raw pointer.
    if (!iterator->mSelector.init(sources, settings, filters) ||
        !iterator->mSelector.prepare(iterator->mCursor)) {
        delete iterator;
        return nullptr;
    }
    iterator->mWritable = writable;
    return iterator;
}

ZTScanPointIterator::~ZTScanPointIterator() = default;

std::uint32_t ZTScanPointIterator::reserveBatch(std::uint32_t size) noexcept {
    // Only the accessor kind this iterator hands out gets storage. Single resize results are not
    // looked at here, because the sizes actually held are compared afterwards.
    if (mWritable) {
        mWriteBatch.resize(size);
    } else {
        mReadBatch.resize(size);
    }
    mBatchView.resize(size);
    mBatchLocal.resize(size);
    mValues.reserve(size, ZTPointBatchValues::kPositions);
    mBatch.reserve(size);
    // Smaller batches from the storage already held rather than an early end.
    std::uint32_t room = mWritable ? mWriteBatch.getSize() : mReadBatch.getSize();
    for (const std::uint32_t held :
         {mBatchView.getSize(), mBatchLocal.getSize(), mValues.x.getSize(), mValues.y.getSize(),
          mValues.z.getSize(), mBatch.getCapacity()}) {
        // The smallest array decides: if 4096 were asked for and one array held only 1024, the
        // batch would be limited to 1024.
        if (held < room) room = held;
    }
    // Arrays may hold more than this request needs, so the requested size remains the upper limit.
    return room < size ? room : size;
}

void ZTScanPointIterator::leaveBatch() noexcept {
    mInBatch = false;
    mBatchSize = 0;
    mValues.size = 0;
    // Forces the next getBatch to place accessors anew from the new arrays instead of returning
    // those of the batch being left.
    mPlaced = false;
    mBatch.reset();
}

// Turns the parallel batch arrays into accessors, one slot per element, and lists their addresses
// in mBatch. Those addresses point into the accessor buffer, so it must not be resized while the
// list is in use; moveToNextBatch therefore empties the list before reserving.
template <class Accessor>
void ZTScanPointIterator::placeAccessors(ZTBuffer<Accessor>& accessors) const noexcept {
    // Only getBatch is const; the iterator the accessors report to is not.
    auto* owner = const_cast<ZTScanPointIterator*>(this);
    Accessor* slots = accessors.getData();
    const bool readOnly = !mWritable;
    mBatch.reset();
    for (std::uint32_t k = 0; k < mBatchSize; ++k) {
        slots[k].place(owner, k, &mSelector.view(mBatchView[k]), mBatchLocal[k],
                       ZTVector3T<double>(mValues.x[k], mValues.y[k], mValues.z[k]), readOnly);
        // Within the storage reserved for the batch: cannot fail.
        mBatch.append(&slots[k]);
    }
}

void ZTScanPointIterator::placeBatch() const noexcept {
    // Placing is put off until accessors are asked for, so taking a batch and reading only its
    // values need not pay for it. Repeated calls return the accessors already placed.
    if (mPlaced) return;
    if (mWritable) {
        placeAccessors(mWriteBatch);
    } else {
        placeAccessors(mReadBatch);
    }
    mPlaced = true;
}

bool ZTScanPointIterator::moveToNextPoint() {
    leaveBatch();
    ZTPointSelector::Hit hit;
    if (!mSelector.next(mCursor, hit)) {
        // At the end the accessor is emptied, so getPointIndex gives kNoPoint rather than the last
        // point.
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
    // Selecting before leaving the batch means that an index that cannot be selected leaves the
    // current point or batch as it was.
    if (!mSelector.select(index, hit)) return false;
    leaveBatch();
    single().place(this, kSingle, &mSelector.view(hit.view), hit.local, hit.position, !mWritable);
    // Moves the cursor behind this point, so that moveToNextPoint continues with the one after it.
    mSelector.seekAfter(mCursor, hit);
    return true;
}

std::uint64_t ZTScanPointIterator::countRemainingPoints() const {
    // Counts from the cursor, which is already past a whole batch once it is taken: with 10 points
    // selected and a batch of 4 taken, 6 remain.
    return mSelector.countAfter(mCursor);
}

bool ZTScanPointIterator::moveToNextBatch(std::uint32_t largestSize) {
    // Zero asks for the default size, and larger requests are cut to kMaxBatchSize.
    std::uint32_t size = largestSize == 0 ? kDefaultBatchSize : largestSize;
    if (size > kMaxBatchSize) size = kMaxBatchSize;
    // Must come before reserveBatch, which may move the storage that the accessors of the old
    // batch live in.
    leaveBatch();
    single().reset();
    size = reserveBatch(size);
    if (size == 0) return false;
    std::uint32_t* const views = mBatchView.getData();
    std::uint32_t* const locals = mBatchLocal.getData();
    double* const x = mValues.x.getData();
    double* const y = mValues.y.getData();
    double* const z = mValues.z.getData();
    std::uint32_t k = 0;
    // The callback writes without bounds checks and relies on take calling it at most size times.
    // Only positions are stored now; attributes wait for readBatchValues.
    const std::uint32_t n = mSelector.take(
        mCursor, size, [&](std::uint32_t view, std::uint32_t local, const ZTVector3T<double>& p) {
            views[k] = view;
            locals[k] = local;
            x[k] = p.x;
            y[k] = p.y;
            z[k] = p.z;
            ++k;
        });
    if (n == 0) return false;
    mBatchSize = n;
    mInBatch = true;
    // Until another element is touched, getPointIndex and getPointAccessor refer to the first one.
    mCurrentElement = 0;
    return true;
}

const ZTBuffer<IZTPointAccessor*>& ZTScanPointIterator::getBatch() const {
    // Outside a batch the list is returned empty, as leaveBatch left it.
    if (mInBatch) placeBatch();
    return mBatch;
}

// Fills the attribute arrays for the elements from first up to but not including end. They must
// share one view and be at least one, because the view is taken from first and the bounds check
// reads end - 1.
void ZTScanPointIterator::readAttributes(std::uint32_t first, std::uint32_t end) const noexcept {
    // Every column held in a local: the byte stores could otherwise change them.
    struct Columns {
        double* nx;
        double* ny;
        double* nz;
        ZTVector4T<std::uint8_t>* color;
        float* intensity;
        std::uint8_t* normalizedIntensity;
        std::uint8_t* classification;
        std::int32_t* region;
        std::uint8_t* flags;
    };
    const Columns values{mValues.nx.getData(),
                         mValues.ny.getData(),
                         mValues.nz.getData(),
                         mValues.color.getData(),
                         mValues.intensity.getData(),
                         mValues.normalizedIntensity.getData(),
                         mValues.classification.getData(),
                         mValues.region.getData(),
                         mValues.flags.getData()};
    const std::uint32_t* const local = mBatchLocal.getData();
    const ZTPointSelector::View& v = mSelector.view(mBatchView[first]);
    const ZTScanColumns& c = v.data->columns();
    const std::uint8_t readOnly = mWritable ? 0 : ZTPointBatchValues::kReadOnly;
    // Within a run the points ascend: the last is the one to check against
    // the columns. A scan renumbered since the batch was taken holds none.
    if (!mSelector.isCurrent(mBatchView[first]) || local[end - 1] >= c.size()) {
        // The arrays are reused between batches, so each value is overwritten with zero rather
        // than left from earlier points. Only the read-only flag remains.
        for (std::uint32_t k = first; k < end; ++k) {
            values.nx[k] = values.ny[k] = values.nz[k] = 0.0;
            values.color[k] = ZTVector4T<std::uint8_t>();
            values.intensity[k] = 0.0f;
            values.normalizedIntensity[k] = 0;
            values.classification[k] = 0;
            values.region[k] = 0;
            values.flags[k] = readOnly;
        }
        return;
    }
    // Column by column as the points read without edits, each column's
    // checks made once; the points with an edit are read again below.
    for (std::uint32_t k = first; k < end; ++k) {
        const ZTVector3T<double> n = normalOf(v, c, nullptr, local[k]);
        values.nx[k] = n.x;
        values.ny[k] = n.y;
        values.nz[k] = n.z;
    }
    if (c.has(kColumnColors)) {
        for (std::uint32_t k = first; k < end; ++k) values.color[k] = c.colors()[local[k]];
    } else {
        for (std::uint32_t k = first; k < end; ++k) values.color[k] = ZTVector4T<std::uint8_t>();
    }
    if (c.has(kColumnIntensities)) {
        // One scale serves the whole run, as its points share the same scan and range.
        const ZTIntensityScale scale = v.data->intensityScale();
        const float* const intensities = c.intensities();
        for (std::uint32_t k = first; k < end; ++k) {
            values.intensity[k] = intensities[local[k]];
        }
        for (std::uint32_t k = first; k < end; ++k) {
            // Reads back the raw values written by the loop above, so that loop has to come first.
            values.normalizedIntensity[k] = scale.of(values.intensity[k]);
        }
    } else {
        for (std::uint32_t k = first; k < end; ++k) {
            values.intensity[k] = 0.0f;
            values.normalizedIntensity[k] = 0;
        }
    }
    for (std::uint32_t k = first; k < end; ++k) {
        values.classification[k] = classificationOf(c, nullptr, local[k]);
        values.region[k] = regionOf(c, local[k]);
    }
    // Without edits these flags are the same for the whole run; the edit pass below adds what
    // single points need.
    const std::uint8_t flags =
        readOnly | (hasClassificationOf(c, nullptr) ? ZTPointBatchValues::kHasClassification : 0) |
        (c.has(kColumnIntensities) ? ZTPointBatchValues::kHasIntensity : 0);
    for (std::uint32_t k = first; k < end; ++k) values.flags[k] = flags;

    const ZTUserEdits& edits = v.data->edits();
    if (edits.isEmpty()) return;
    const ZTIntensityScale scale = v.data->intensityScale();
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint32_t i = local[k];
        const ZTPointEdit* e = edits.find(i);
        // Points without an edit keep what the column pass wrote.
        if (!e) continue;
        const ZTVector3T<double> n = normalOf(v, c, e, i);
        values.nx[k] = n.x;
        values.ny[k] = n.y;
        values.nz[k] = n.z;
        values.color[k] = colorOf(c, e, i);
        // Raw intensity and region are not written again, because edits do not reach them.
        values.normalizedIntensity[k] = normalizedIntensityOf(c, e, i, scale);
        values.classification[k] = classificationOf(c, e, i);
        std::uint8_t edited = flags;
        // In a scan without a classification column, only the points whose edit holds one get this
        // flag.
        if (hasClassificationOf(c, e)) edited |= ZTPointBatchValues::kHasClassification;
        // Both tests are needed: the mask says that the edit carries a deletion state, and the
        // value may be false.
        if ((e->mask & ZTPointEdit::kDeleted) && e->deleted) edited |= ZTPointBatchValues::kDeleted;
        values.flags[k] = edited;
    }
}

const ZTPointBatchValues* ZTScanPointIterator::readBatchValues(std::uint32_t fields) const {
    const std::uint32_t n = mInBatch ? mBatchSize : 0;
    // Stays 0 until the arrays are filled, so a failed reserve does not leave an old size beside
    // them. Outside a batch the result is an empty set of values, not null.
    mValues.size = 0;
    // Positions are masked out because moveToNextBatch has already reserved and filled them.
    if (!mValues.reserve(n, fields & ~ZTPointBatchValues::kPositions)) return nullptr;
    if (fields & ZTPointBatchValues::kIndices) {
        for (std::uint32_t k = 0; k < n; ++k) {
            mValues.index[k] = mSelector.view(mBatchView[k]).indexBase + mBatchLocal[k];
        }
    }
    if (fields & ZTPointBatchValues::kAttributes) {
        // One run per scan, its checks made once.
        for (std::uint32_t first = 0; first < n;) {
            // Neighbouring elements with equal view numbers form a run: views 0, 0, 0, 1, 1 give
            // the runs 0 to 3 and 3 to 5, ends excluded.
            std::uint32_t end = first + 1;
            while (end < n && mBatchView[end] == mBatchView[first]) ++end;
            readAttributes(first, end);
            first = end;
        }
    }
    mValues.size = n;
    return &mValues;
}

bool ZTScanPointIterator::holdWrite(const ZTPointSelector::View& view, std::uint32_t local,
                                    const ZTPointEdit& change) noexcept {
    Pending pending;
    pending.data = view.data;
    // The generation comes from the view, not from the scan as it is now, so commitChanges can
    // detect a renumbering between the two.
    pending.generation = view.generation;
    pending.local = local;
    pending.change = change;
    // Room for the writes of one point at once rather than growing write by write.
    if (mPending.getCapacity() == 0) mPending.reserve(8);
    // The reserve above is only a head start; if there is no room, append reports it and the
    // setter returns false.
    return mPending.append(pending);
}

ZTCode ZTScanPointIterator::commitChanges() {
    if (!mWritable) return ZTCode::ztReadOnly;
    ZTCode code = ZTCode::ztOK;
    // Writes are applied in the order they were made. A failing one does not stop the rest, so an
    // error code can come with some changes applied.
    for (const Pending& p : mPending) {
        // Points renumbered since the write cannot take it any more.
        if (p.data->generation() != p.generation) {
            // The last failure decides the result: a stale write followed by one that runs out of
            // memory returns ztOutOfMemory.
            code = ZTCode::ztFailed;
            continue;
        }
        if (!p.data->edits().apply(p.local, p.change, p.data->columns().size())) {
            code = ZTCode::ztOutOfMemory;
            continue;
        }
        // Reached only after a successful apply, so a scan whose writes all failed is not marked.
        p.data->setEditsTouched(true);
    }
    // Failed writes are dropped along with the applied ones; the caller has to make them again to
    // retry.
    mPending.clear();
    return code;
}

}  // namespace Velmora::Zentara::Data
