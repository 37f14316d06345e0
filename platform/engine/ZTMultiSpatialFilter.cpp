/*
 * Combines the children's answers with one rule for both set operations: the flag all is true for
 * an intersection, and a child that disagrees with it settles a point. With no child the starting
 * answer stands. Since children are shared, the filters form a graph: addFilter searches it to
 * refuse cycles, which would make the recursive tests and clone endless, and transformBy carries a
 * list of visited filters through nested multiple filters.
 */
#include "platform/engine/ZTMultiSpatialFilter.h"

#include <new>

#include "platform/engine/ZTInverseFilter.h"

namespace Velmora::Zentara::Data {

using Foundation::ZTSharedPtr;

namespace {

using Visited = Foundation::ZTBuffer<const ZTSpatialFilter*>;

// Marks a filter as seen; false when it was seen already.
bool firstVisit(Visited& seen, const ZTSpatialFilter* filter) {
    // An index at or past the size means that the filter is not in the list.
    if (seen.findIndexOf(filter) < seen.getSize()) return false;
    if (!seen.append(filter)) throw std::bad_alloc();
    return true;
}

// Whether target is node or lies somewhere below it. Shared children make
// a graph of the filters, so each is looked at once.
bool reaches(const ZTSpatialFilter* node, const ZTSpatialFilter* target, Visited& seen) {
    if (node == target) return true;
    if (!firstVisit(seen, node)) return false;
    if (const auto* multi = dynamic_cast<const ZTMultiSpatialFilter*>(node)) {
        for (const ZTSharedPtr<ZTSpatialFilter>& child : multi->getFilters()) {
            if (reaches(child.get(), target, seen)) return true;
        }
    } else if (const auto* inverse = dynamic_cast<const ZTInverseFilter*>(node)) {
        // An inverse may hold no filter, so its pointer is tested; children need no such test
        // because addFilter refuses empty ones.
        if (inverse->getFilter() && reaches(inverse->getFilter().get(), target, seen)) return true;
    }
    return false;
}

}  // namespace

ZTMultiSpatialFilter::~ZTMultiSpatialFilter() = default;

bool ZTMultiSpatialFilter::addFilter(const ZTSharedPtr<ZTSpatialFilter>& filter) {
    if (!filter) return false;
    Visited seen;
    // The search starts at the newcomer and looks for this filter. If A already holds B, adding A
    // to B reaches B from A and is refused. Adding the same child twice is allowed.
    if (reaches(filter.get(), this, seen)) return false;
    if (!mChildren.append(filter)) throw std::bad_alloc();
    return true;
}

ZTSpatialFilter::FilterResult ZTMultiSpatialFilter::checkPoint(
    const Foundation::ZTVector3T<double>& point) const {
    const bool all = mSetOp == FilterSetOperation::Intersection;
    for (const ZTSharedPtr<ZTSpatialFilter>& child : mChildren) {
        const bool inside = child->checkPoint(point) == FilterResult::Inside;
        // For a union all is false, so the first child with Inside ends the loop; for an
        // intersection the first child without it does.
        if (inside != all) return all ? FilterResult::Outside : FilterResult::Inside;
    }
    return all ? FilterResult::Inside : FilterResult::Outside;
}

// Every child tests every point; the first one to disagree with the set
// operation decides a point, as in checkPoint.
void ZTMultiSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                       const double* z, FilterResult* results) const {
    const bool all = mSetOp == FilterSetOperation::Intersection;
    constexpr std::uint32_t kChunk = 256;
    FilterResult child[kChunk];
    bool decided[kChunk];
    for (std::uint32_t first = 0; first < n; first += kChunk) {
        // With n = 600 the chunks hold 256, 256 and 88 points, so the two local arrays keep a
        // fixed size.
        const std::uint32_t m = n - first < kChunk ? n - first : kChunk;
        for (std::uint32_t k = 0; k < m; ++k) {
            results[first + k] = all ? FilterResult::Inside : FilterResult::Outside;
            decided[k] = false;
        }
        for (const ZTSharedPtr<ZTSpatialFilter>& c : mChildren) {
            c->checkPoints(m, x + first, y + first, z + first, child);
            for (std::uint32_t k = 0; k < m; ++k) {
                if (decided[k] || (child[k] == FilterResult::Inside) == all) continue;
                results[first + k] = all ? FilterResult::Outside : FilterResult::Inside;
                decided[k] = true;
            }
        }
    }
}

// An intersection is sure to miss the box when one child misses it, and sure
// to hold it when every child holds it; a union the other way round.
ZTSpatialFilter::FilterResult ZTMultiSpatialFilter::checkBox(const Foundation::ZTBox& box) const {
    const bool all = mSetOp == FilterSetOperation::Intersection;
    const FilterResult decisive = all ? FilterResult::Outside : FilterResult::Inside;
    const FilterResult unanimous = all ? FilterResult::Inside : FilterResult::Outside;
    bool agreed = true;
    for (const ZTSharedPtr<ZTSpatialFilter>& child : mChildren) {
        const FilterResult r = child->checkBox(box);
        if (r == decisive) return decisive;
        // A child's Intersection only clears agreed; the loop goes on, as a later child may still
        // be decisive.
        agreed = agreed && r == unanimous;
    }
    return agreed ? unanimous : FilterResult::Intersection;
}

ZTSpatialFilter& ZTMultiSpatialFilter::transformBy(const Foundation::ZTTransform& transform) {
    Visited done;
    transformShared(transform, done);
    return *this;
}

void ZTMultiSpatialFilter::transformShared(const Foundation::ZTTransform& transform,
                                           Visited& done) {
    for (const ZTSharedPtr<ZTSpatialFilter>& child : mChildren) {
        // A child listed twice must not be moved twice: a shift by 5 would become one by 10.
        if (!firstVisit(done, child.get())) continue;
        if (auto* multi = dynamic_cast<ZTMultiSpatialFilter*>(child.get())) {
            // Handing on done lets the nested filter recognise children already moved; its
            // transformBy would start with an empty list.
            multi->transformShared(transform, done);
        } else {
            child->transformBy(transform);
        }
    }
}

ZTSharedPtr<ZTSpatialFilter> ZTMultiSpatialFilter::clone() const {
    auto* copy = new ZTMultiSpatialFilter(mSetOp);
    ZTSharedPtr<ZTSpatialFilter> result(copy);
    if (!result) return {};
    // Room is made beforehand so that the appends below need not grow the list.
    if (!copy->mChildren.reserve(mChildren.getSize())) return {};
    for (const ZTSharedPtr<ZTSpatialFilter>& child : mChildren) {
        // A child held twice gets two separate twins, each moved once later, so the copy's region
        // still matches.
        ZTSharedPtr<ZTSpatialFilter> twin = child->clone();
        if (!twin) return {};
        copy->mChildren.append(twin);
    }
    return result;
}

}  // namespace Velmora::Zentara::Data
