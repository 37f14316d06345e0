#pragma once

#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"

class KvGeImpInterval;

// What the intersection of two curves found: isolated points, each with its
// parameter on both curves, a configuration code per curve and the tolerance
// it was found with, and overlaps, each with its range on both curves, its
// two end points and whether the curves run the same way over it.
//
// Curve 1 is the curve whose intersection was asked for. A curve that hands
// the work to the other one sets the exchanged-roles flag first; while it is
// set every pair goes in and comes out the other way round, so that the
// results always read in the first caller's order.
//
// Configuration codes are those of KvGeIntersectionCodes.h. The record
// stores them; it does not interpret them.
class KvGeIntersectionRecord : public KvGeHeapObject<KvGeIntersectionRecord> {
public:
    KvGeIntersectionRecord() noexcept;
    // Its own copies of the other's overlap ranges.
    KvGeIntersectionRecord(const KvGeIntersectionRecord& other) noexcept;
    ~KvGeIntersectionRecord();
    // Empty, flag copied, when the copies cannot be had.
    KvGeIntersectionRecord& operator=(const KvGeIntersectionRecord& other) noexcept;

    // Kept before every overlap's end points. Nothing is added when the
    // record cannot grow.
    void addPoint(const KvGePoint3d& point, double param1, double param2, int code1, int code2,
                  double tol) noexcept;
    // point1 is the end that comes first along curve 1's range.
    void addOverlap(const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                    const KvGePoint3d& point1, const KvGePoint3d& point2,
                    bool sameDirection) noexcept;

    int numPoints() const noexcept { return mCodes.length() / 2; }
    int numOverlaps() const noexcept { return mOverlapRanges.length() / 2; }

    // Indices are not checked: i < numPoints, j < numOverlaps.
    KvGePoint3d point(int i) const noexcept { return mPoints[i]; }
    void parameters(int i, double& param1, double& param2) const noexcept;
    void codes(int i, int& code1, int& code2) const noexcept;
    double pointTolerance(int i) const noexcept { return mValues[3 * i + 2]; }
    void overlap(int j, KvGeImpInterval& range1, KvGeImpInterval& range2, KvGePoint3d& point1,
                 KvGePoint3d& point2, bool& sameDirection) const noexcept;

    // Appends the other record's isolated points, each parameter pair passed
    // through the maps (callables double -> double), codes and tolerances
    // kept: the findings on pieces, read on the curve made of them.
    template <class Map1, class Map2>
    void addPointsMapped(const KvGeIntersectionRecord& other, Map1 map1, Map2 map2) noexcept {
        for (int i = 0; i < other.numPoints(); ++i) {
            double u = 0.0, w = 0.0;
            int c1 = 0, c2 = 0;
            other.parameters(i, u, w);
            other.codes(i, c1, c2);
            addPoint(other.point(i), map1(u), map2(w), c1, c2, other.pointTolerance(i));
        }
    }

    // The later points move down; overlaps stay.
    void removeIntersection(int i) noexcept;
    // Empty; the flag stays.
    void clear() noexcept;

    bool isSwapped() const noexcept { return mSwapped; }
    void toggleSwapped() noexcept { mSwapped = !mSwapped; }

private:
    int swapOffset() const noexcept { return mSwapped ? 1 : 0; }
    // Owned copies, made next to the record; null when that fails.
    KvGeImpInterval* newRange(const KvGeImpInterval& range) const noexcept;
    void freeRanges() noexcept;
    // Back to the given lengths after a failed growth, so that the arrays
    // stay in step.
    void truncate(int points, int values, int codes, int ranges, int directions) noexcept;

    // Isolated points first, then two end points per overlap.
    KvGePoint3dArray mPoints{0, 8};
    // Three per point: parameter on curve 1, on curve 2, tolerance.
    KvGeDoubleArray mValues{0, 8};
    // Two per point.
    KvGeIntArray mCodes{0, 8};
    // Two owned intervals per overlap: on curve 1, on curve 2.
    KvGePointerArray mOverlapRanges{0, 8};
    KvGeIntArray mOverlapSameDirection{0, 8};
    bool mSwapped = false;
};
