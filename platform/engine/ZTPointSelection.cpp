/*
 * Decides which points of several scans an iteration yields, from its settings and filters, and
 * answers lookups by index, counts and bounds from that one choice. init comes first and turns the
 * sources into views ordered by slot, which the const methods then only read. A walk keeps its
 * state in a Cursor that prepare must have sized. classifyBlock settles a whole block from its box
 * where it can, and leaves testBlock only the filters whose answer varies within it.
 */
#include "platform/engine/ZTPointSelection.h"

#include <cfloat>
#include <cmath>

namespace Velmora::Zentara::Data {

using Foundation::ZTBox;
using Foundation::ZTBuffer;
using Foundation::ZTVector3T;
using FilterResult = ZTSpatialFilter::FilterResult;

namespace {

enum class BlockMode { Reject, Accept, Test };

// Intersection counts as not outside, so a single point on the boundary is kept by a normal use
// and dropped by one that clips inside. For a box it settles nothing, so classifyBlock handles
// Intersection before calling this.
bool lets(const ZTFilterUse& use, FilterResult result) noexcept {
    return use.clipsInside ? result == FilterResult::Outside : result != FilterResult::Outside;
}

// Needs v.data set. m holds the rotation row by row in 0 to 8 and the translation in 9 to 11.
void setUp(ZTPointSelector::View& v) noexcept {
    const Foundation::ZTTransform& t = v.data->fullTransform();
    const auto& r = t.getRotation();
    const auto& d = t.getTranslation();
    // Compared exactly: identity lets placeBox return the box without a margin, which holds only
    // if the transform changes no coordinate at all.
    v.identity = d.x == 0.0 && d.y == 0.0 && d.z == 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            v.m[3 * i + j] = r(i, j);
            v.identity = v.identity && r(i, j) == (i == j ? 1.0 : 0.0);
            // The transpose undoes the inverse transpose stored in normalToWorld.
            v.normalToLocal[3 * i + j] = r(j, i);
        }
    }
    v.m[9] = d.x;
    v.m[10] = d.y;
    v.m[11] = d.z;
    // Normals go by the inverse transpose: the cofactors over the determinant.
    const double det = r.determinant();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Taking the indices cyclically gives each cofactor its sign. For i=0, j=1 it is
            // r(1,2)*r(2,0) - r(1,0)*r(2,2), already negated.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const double cofactor = r(i1, j1) * r(i2, j2) - r(i1, j2) * r(i2, j1);
            // A singular matrix has no inverse, so normals then pass unchanged.
            v.normalToWorld[3 * i + j] = det != 0.0 ? cofactor / det : (i == j ? 1.0 : 0.0);
        }
    }
}

// The box of a transformed box, grown by a bound on the rounding of the
// point transform so that every transformed point of the box lies in it.
ZTBox placeBox(const ZTPointSelector::View& v, const double* box) noexcept {
    if (v.identity) return ZTBox({box[0], box[1], box[2]}, {box[3], box[4], box[5]});
    double low[3], high[3];
    for (int i = 0; i < 3; ++i) {
        // Per axis, the centre is transformed and the half sizes are summed by absolute weight.
        // With row (0, -1, 0), translation 10 and y from 2 to 6, the centre is 6 and the extent 2,
        // giving 4 to 8.
        double centre = v.m[9 + i];
        double extent = 0.0;
        double size = std::fabs(v.m[9 + i]);
        for (int j = 0; j < 3; ++j) {
            const double m = v.m[3 * i + j];
            centre += m * (0.5 * box[j] + 0.5 * box[3 + j]);
            extent += std::fabs(m) * (0.5 * box[3 + j] - 0.5 * box[j]);
            size += std::fabs(m) * std::fmax(std::fabs(box[j]), std::fabs(box[3 + j]));
        }
        // Scaled by the sum of the absolute terms, not by the result: large terms may cancel to a
        // small coordinate and still leave their rounding error. DBL_MIN keeps the margin above
        // zero when size is 0.
        const double margin = 8.0 * DBL_EPSILON * size + DBL_MIN;
        low[i] = centre - extent - margin;
        high[i] = centre + extent + margin;
    }
    return ZTBox({low[0], low[1], low[2]}, {high[0], high[1], high[2]});
}

}  // namespace

// Appends to the views and filters without clearing them, so it expects a fresh selector. False
// means slots out of order or failed storage.
bool ZTPointSelector::init(const ZTBuffer<ZTIterationSource>& sources,
                           const ZTPointIteratorSettings& settings,
                           const ZTBuffer<ZTFilterUse>& filters) noexcept {
    mVisibleOnly = settings.isVisiblePointsOnly();
    mDensity = settings.getDensity();
    // Not-a-number fails both comparisons and so thins nothing.
    mThin = mDensity > 0.0 && mDensity < 1.0;
    for (const ZTIterationSource& source : sources) {
        ZTScanData* data = source.data.get();
        if (!data) continue;
        View v;
        v.data = data;
        v.indexBase = source.indexBase;
        v.generation = data->generation();
        ZTScanColumns& c = data->columns();
        v.count = c.size();
        v.x = c.x();
        v.y = c.y();
        v.z = c.z();
        v.flags = c.flags();
        setUp(v);
        // select finds a slot by halving.
        if (!mViews.isEmpty() &&
            (mViews.getLast().indexBase >> kSlotShift) >= (source.indexBase >> kSlotShift)) {
            // Equal slots are refused too, since the search would reach only the first of them.
            return false;
        }
        // The view holds a raw pointer; mKeepAlive holds the source's own handle beside it.
        if (!mViews.append(v) || !mKeepAlive.append(source.data)) return false;
    }
    for (const ZTFilterUse& use : filters) {
        // Uses without a filter are dropped here, so later loops can dereference filter unchecked.
        if (use.filter.get() && !mFilters.append(use)) return false;
    }
    return true;
}

// undecided gets room for every filter, so classifyBlock can fill it without a check. Without
// filters no block is ever tested point by point, and nothing is allocated.
bool ZTPointSelector::prepare(Cursor& cursor) const noexcept {
    cursor = Cursor();
    if (mFilters.isEmpty()) return true;
    const std::uint32_t n = ZTScanColumns::kBlockSize;
    return cursor.undecided.resize(mFilters.getSize(), 0u) && cursor.x.resize(n) &&
           cursor.y.resize(n) && cursor.z.resize(n) && cursor.results.resize(n) &&
           cursor.passed.resize(n);
}

void ZTPointSelector::testBlock(const View& v, Cursor& cursor) const noexcept {
    const std::uint32_t first = cursor.blockFirst;
    const std::uint32_t n = cursor.blockEnd - first;
    // Held in locals: the byte stores below could otherwise change them.
    double* const x = cursor.x.getData();
    double* const y = cursor.y.getData();
    double* const z = cursor.z.getData();
    std::uint8_t* const passed = cursor.passed.getData();
    const FilterResult* const results = cursor.results.getData();
    // Points without a measurement are tested too: the tests are pure, and
    // the loops stay plain.
    for (std::uint32_t k = 0; k < n; ++k) {
        const ZTVector3T<double> p = v.place(first + k);
        x[k] = p.x;
        y[k] = p.y;
        z[k] = p.z;
    }
    for (std::uint32_t k = 0; k < n; ++k) passed[k] = 1;
    for (std::uint32_t u = 0; u < cursor.undecidedCount; ++u) {
        const ZTFilterUse& use = mFilters[cursor.undecided[u]];
        // Each filter overwrites the results of the one before, so they are folded into passed
        // before the next runs.
        use.filter->checkPoints(n, x, y, z, cursor.results.getData());
        for (std::uint32_t k = 0; k < n; ++k) {
            if (!lets(use, results[k])) passed[k] = 0;
        }
    }
}

void ZTPointSelector::classifyBlock(const View& v, std::uint32_t block,
                                    Cursor& cursor) const noexcept {
    const std::uint64_t first = std::uint64_t(block) << ZTScanColumns::kBlockShift;
    const std::uint64_t end = first + ZTScanColumns::kBlockSize;
    // The last block may be partly filled.
    cursor.blockEnd = static_cast<std::uint32_t>(end < v.count ? end : v.count);
    cursor.undecidedCount = 0;
    cursor.test = false;
    const double* box = v.data->columns().blockBox(block);
    BlockMode mode = BlockMode::Accept;
    if (box[0] > box[3]) {
        mode = BlockMode::Reject;  // no good point in it
    } else if (!mFilters.isEmpty()) {
        const ZTBox placed = placeBox(v, box);
        for (std::uint32_t k = 0; k < mFilters.getSize() && mode != BlockMode::Reject; ++k) {
            const ZTFilterUse& use = mFilters[k];
            const FilterResult r = use.filter->checkBox(placed);
            if (r == FilterResult::Intersection) {
                // Only filters whose boundary may cut the box go on to testBlock. If three normal
                // uses answer Inside, Intersection, Inside, undecided holds just 1 and the mode
                // becomes Test.
                cursor.undecided[cursor.undecidedCount++] = k;
            } else if (!lets(use, r)) {
                mode = BlockMode::Reject;
            }
        }
        if (mode != BlockMode::Reject && cursor.undecidedCount > 0) mode = BlockMode::Test;
    }
    if (mode == BlockMode::Reject) {
        // Moves past the whole block, and forgets filters noted before the rejecting one was
        // reached.
        cursor.local = cursor.blockEnd;
        cursor.undecidedCount = 0;
    }
    // passed is filled only when test is set; for an accepted block it holds stale values.
    cursor.test = mode == BlockMode::Test;
    if (cursor.test) {
        cursor.blockFirst = static_cast<std::uint32_t>(first);
        testBlock(v, cursor);
    }
}

// Applies the choice to one point without a cursor. hit is written only on success.
bool ZTPointSelector::select(std::uint64_t index, Hit& hit) const noexcept {
    const std::uint64_t slot = index >> kSlotShift;
    std::uint32_t low = 0, high = mViews.getSize();
    // Finds the first view whose slot is not below the wanted one. With slots 2, 5, 9, looking for
    // 6 ends at 9, and the comparison after the loop answers false.
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if ((mViews[middle].indexBase >> kSlotShift) < slot) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == mViews.getSize() || (mViews[low].indexBase >> kSlotShift) != slot) return false;
    const View& v = mViews[low];
    const std::uint64_t local = index & kLocalMask;
    // The range check comes before the narrowing to 32 bits, which could otherwise turn a large
    // number into a valid one.
    if (local >= v.count || !isCurrent(low)) return false;
    const auto i = static_cast<std::uint32_t>(local);
    if (!keepsPoint(v, i)) return false;
    const ZTVector3T<double> p = v.place(i);
    for (const ZTFilterUse& use : mFilters) {
        if (!lets(use, use.filter->checkPoint(p))) return false;
    }
    hit.view = low;
    hit.local = i;
    hit.position = p;
    return true;
}

void ZTPointSelector::seekAfter(Cursor& cursor, const Hit& hit) const noexcept {
    cursor.view = hit.view;
    cursor.local = hit.local + 1;
    cursor.blockEnd = 0;  // the block is classified again on the next move
    cursor.undecidedCount = 0;
    cursor.test = false;
}

// 0 also when the cursor's storage cannot be had.
std::uint64_t ZTPointSelector::count() const noexcept {
    Cursor cursor;
    if (!prepare(cursor)) return 0;
    return countAfter(cursor);
}

// Walks with a cursor of its own, so the caller's stays where it is.
std::uint64_t ZTPointSelector::countAfter(const Cursor& from) const noexcept {
    Cursor cursor;
    if (!prepare(cursor)) return 0;
    // From the same place, its block classified again.
    cursor.view = from.view;
    cursor.local = from.local;
    std::uint64_t n = 0;
    const auto none = [](std::uint32_t, std::uint32_t, const ZTVector3T<double>&) {};
    while (const std::uint32_t got = take(cursor, ~std::uint32_t(0), none)) n += got;
    return n;
}

// When no point is selected or storage fails, the corners passed on are still inverted, low at
// DBL_MAX and high at -DBL_MAX.
ZTBox ZTPointSelector::boundingBox() const noexcept {
    ZTVector3T<double> low(DBL_MAX, DBL_MAX, DBL_MAX);
    ZTVector3T<double> high(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    Cursor cursor;
    if (!prepare(cursor)) return ZTBox(low, high);
    // Positions of good points are finite: plain comparisons will do.
    const auto grow = [&](std::uint32_t, std::uint32_t, const ZTVector3T<double>& p) {
        if (p.x < low.x) low.x = p.x;
        if (p.y < low.y) low.y = p.y;
        if (p.z < low.z) low.z = p.z;
        if (p.x > high.x) high.x = p.x;
        if (p.y > high.y) high.y = p.y;
        if (p.z > high.z) high.z = p.z;
    };
    while (take(cursor, ~std::uint32_t(0), grow) != 0) {
    }
    return ZTBox(low, high);
}

}  // namespace Velmora::Zentara::Data
