/*
 * Keeps the result of intersecting two curves in parallel arrays: isolated points first, then two
 * end points per overlap, with parameters, tolerances, codes and owned parameter ranges alongside.
 * Data is stored in one fixed curve order. While the record is swapped, adding and reading both
 * exchange the curves' roles, so the stored entries need not be rewritten. The arrays must stay in
 * step, because readers find an entry by index arithmetic alone; an addition that cannot grow them
 * all is therefore undone, and a copy that comes out incomplete is emptied.
 */
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"

#include <memory>
#include <utility>

#include "kernel/foundation/KvGeImpInterval.h"

KvGeIntersectionRecord::KvGeIntersectionRecord() noexcept = default;

// Default construction comes first because the assignment clears its target before copying.
KvGeIntersectionRecord::KvGeIntersectionRecord(const KvGeIntersectionRecord& other) noexcept
    : KvGeIntersectionRecord() {
    *this = other;
}

KvGeIntersectionRecord::~KvGeIntersectionRecord() { clear(); }

KvGeIntersectionRecord& KvGeIntersectionRecord::operator=(
    const KvGeIntersectionRecord& other) noexcept {
    if (this == &other) return *this;
    clear();
    // The arrays are copied as stored, so the role flag has to come with them for reads to give
    // the same curve order.
    mSwapped = other.mSwapped;
    mPoints = other.mPoints;
    mValues = other.mValues;
    mCodes = other.mCodes;
    mOverlapSameDirection = other.mOverlapSameDirection;
    mOverlapRanges = other.mOverlapRanges;
    bool complete = mPoints.length() == other.mPoints.length() &&
                    mValues.length() == other.mValues.length() &&
                    mCodes.length() == other.mCodes.length() &&
                    mOverlapSameDirection.length() == other.mOverlapSameDirection.length() &&
                    mOverlapRanges.length() == other.mOverlapRanges.length();
    // The pointers copied so far are the other's: replace each by a copy of
    // its own before anything can free them.
    for (int k = 0; k < mOverlapRanges.length(); ++k) {
        const auto* range = static_cast<const KvGeImpInterval*>(other.mOverlapRanges[k]);
        mOverlapRanges[k] = complete ? newRange(*range) : nullptr;
        // After one failure the remaining slots become null, so the clear below deletes only
        // ranges this record made.
        if (!mOverlapRanges[k]) complete = false;
    }
    if (!complete) clear();
    return *this;
}

KvGeImpInterval* KvGeIntersectionRecord::newRange(const KvGeImpInterval& range) const noexcept {
    return new (KvGeImpInterval::allocTag(), this) KvGeImpInterval(range);
}

// Slots are nulled after deletion, so a repeated pass deletes nothing twice.
void KvGeIntersectionRecord::freeRanges() noexcept {
    for (int k = 0; k < mOverlapRanges.length(); ++k) {
        delete static_cast<KvGeImpInterval*>(mOverlapRanges[k]);
        mOverlapRanges[k] = nullptr;
    }
}

// Sets lengths only and deletes no range, so any range cut off must be freed by its holder.
void KvGeIntersectionRecord::truncate(int points, int values, int codes, int ranges,
                                      int directions) noexcept {
    mPoints.setLogicalLength(points);
    mValues.setLogicalLength(values);
    mCodes.setLogicalLength(codes);
    mOverlapRanges.setLogicalLength(ranges);
    mOverlapSameDirection.setLogicalLength(directions);
}

// ------------------------------------------------------------------ adding

void KvGeIntersectionRecord::addPoint(const KvGePoint3d& point, double param1, double param2,
                                      int code1, int code2, double tol) noexcept {
    // New points go in ahead of the overlap ends: with two points and one overlap, the new one
    // takes index 2 and the ends move to 3 and 4.
    const int index = numPoints();
    const int points = mPoints.length();
    const int values = mValues.length();
    const int codes = mCodes.length();
    if (mSwapped) {
        std::swap(param1, param2);
        std::swap(code1, code2);
    }
    mPoints.insertAt(index, point);
    mValues.append(param1);
    mValues.append(param2);
    mValues.append(tol);
    mCodes.append(code1);
    mCodes.append(code2);
    if (mPoints.length() == points + 1 && mValues.length() == values + 3 &&
        mCodes.length() == codes + 2)
        return;
    // An insertion in the middle cannot be undone by shortening the array, which would drop an
    // overlap end instead.
    if (mPoints.length() > points) mPoints.removeAt(index);
    mValues.setLogicalLength(values);
    mCodes.setLogicalLength(codes);
}

void KvGeIntersectionRecord::addOverlap(const KvGeImpInterval& range1,
                                        const KvGeImpInterval& range2, const KvGePoint3d& point1,
                                        const KvGePoint3d& point2, bool sameDirection) noexcept {
    const int points = mPoints.length();
    const int values = mValues.length();
    const int codes = mCodes.length();
    const int ranges = mOverlapRanges.length();
    const int directions = mOverlapSameDirection.length();
    // The local pointers own both ranges until every array has grown. On failure the arrays are
    // cut back first, then the ranges are freed on return.
    std::unique_ptr<KvGeImpInterval> first(newRange(mSwapped ? range2 : range1));
    std::unique_ptr<KvGeImpInterval> second(newRange(mSwapped ? range1 : range2));
    if (first && second) {
        mOverlapRanges.append(first.get());
        mOverlapRanges.append(second.get());
        // Seen from the other curve, opposite directions meet the ends in
        // the opposite order.
        const bool reversed = mSwapped && !sameDirection;
        mPoints.append(reversed ? point2 : point1);
        mPoints.append(reversed ? point1 : point2);
        mOverlapSameDirection.append(sameDirection ? 1 : 0);
        if (mOverlapRanges.length() == ranges + 2 && mPoints.length() == points + 2 &&
            mOverlapSameDirection.length() == directions + 1) {
            first.release();
            second.release();
            return;
        }
    }
    truncate(points, values, codes, ranges, directions);
}

// ----------------------------------------------------------------- reading

void KvGeIntersectionRecord::parameters(int i, double& param1, double& param2) const noexcept {
    const int s = swapOffset();
    // Each point has three values: both parameters, then the tolerance. For i = 2, offset 0 reads
    // 6 then 7, and offset 1 reads 7 then 6.
    param1 = mValues[3 * i + s];
    param2 = mValues[3 * i + 1 - s];
}

void KvGeIntersectionRecord::codes(int i, int& code1, int& code2) const noexcept {
    const int s = swapOffset();
    code1 = mCodes[2 * i + s];
    code2 = mCodes[2 * i + 1 - s];
}

void KvGeIntersectionRecord::overlap(int j, KvGeImpInterval& range1, KvGeImpInterval& range2,
                                     KvGePoint3d& point1, KvGePoint3d& point2,
                                     bool& sameDirection) const noexcept {
    const int s = swapOffset();
    range1 = *static_cast<const KvGeImpInterval*>(mOverlapRanges[2 * j + s]);
    range2 = *static_cast<const KvGeImpInterval*>(mOverlapRanges[2 * j + 1 - s]);
    sameDirection = mOverlapSameDirection[j] != 0;
    const int first = numPoints() + 2 * j;
    // Applies the same exchange as when adding, so ends added and read in the same role come back
    // in their given order.
    const bool reversed = mSwapped && !sameDirection;
    point1 = mPoints[reversed ? first + 1 : first];
    point2 = mPoints[reversed ? first : first + 1];
}

// ---------------------------------------------------------------- removing

void KvGeIntersectionRecord::removeIntersection(int i) noexcept {
    // The index must be that of an isolated point, since overlap ends have no values or codes. For
    // i = 2, values 6 to 8 and codes 4 to 5 go.
    mPoints.removeAt(i);
    mValues.removeSubArray(3 * i, 3 * i + 2);
    mCodes.removeSubArray(2 * i, 2 * i + 1);
}

void KvGeIntersectionRecord::clear() noexcept {
    // Must precede the truncation, which would lose the pointers. The swapped state is kept.
    freeRanges();
    truncate(0, 0, 0, 0, 0);
}
