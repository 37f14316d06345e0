#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

class KvGeSamplePointList;

// Convex bounding volume in n dimensions: an axis box between two corners, or
// the parallelotope origin + sum t_j edges[j], 0 <= t_j <= 1, with any number
// of edges (none: a point; one: a segment; fewer than n: a flat piece).
//
// Point values are arrays of dimension() doubles. Containment and
// disjointness of parallelotopes are feasibility problems of a linear
// program; when the search cannot decide one, the answer is the one that
// prunes nothing (contained, hit, not disjoint). Queries between volumes, or
// a volume and a point, of different dimensions answer false.
class KvGeBoundBlockN : public KvGeHeapObject<KvGeBoundBlockN> {
public:
    KvGeBoundBlockN() noexcept = default;
    // The origin of n zeros, no edges.
    explicit KvGeBoundBlockN(int n) noexcept;
    KvGeBoundBlockN(int n, const double* point) noexcept;
    KvGeBoundBlockN(int n, const double* origin, int count, const double* const* edges) noexcept;
    KvGeBoundBlockN(const KvGeBoundBlockN& other) noexcept;
    KvGeBoundBlockN& operator=(const KvGeBoundBlockN& other) noexcept;
    ~KvGeBoundBlockN();

    // Parallelotope from count edges of n values each. False when storage
    // for the edges cannot be had: the volume is then left without edges.
    bool set(int n, const double* origin, int count, const double* const* edges) noexcept;
    bool setFromVectors(int n, const double* origin, int count, const NmVector* edges) noexcept;
    // Box spanned by two corners in any order.
    void setBox(int n, const double* a, const double* b) noexcept;
    // The single point, whatever the volume was.
    void setPoint(int n, const double* point) noexcept;

    // The dimension becomes the matrix's row count. A parallelotope maps
    // exactly; a box becomes the axis box of its image.
    void transformBy(const NmMatrix& m) noexcept;
    void translateBy(const NmVector& v) noexcept;

    // A box includes its boundary without tolerance; a point volume holds the
    // points closer than tol in every coordinate.
    bool containsPoint(const double* point, double tol) const noexcept;
    bool containsOriginOf(const KvGeBoundBlockN& other, double tol) const noexcept;
    bool isDisjoint(const KvGeBoundBlockN& other, double tol) const noexcept;
    // Does the ray from the point along the positive first axis meet the volume?
    bool isHitByAxisRay(const double* point, double tol) const noexcept;
    // Grows to hold the point as well. False, the volume unchanged, when
    // storage for a new edge cannot be had.
    bool extend(const double* point) noexcept;

    // Parallelotope around the samples first..last of a list whose samples
    // are n point values followed by n derivative values; step is their
    // parameter spacing, factor the relative swell. As fitSamples; false also
    // when the stretch does not lie on the list.
    bool fit(KvGeSamplePointList& list, int n, int first, int last, double step,
             double factor) noexcept;
    // The same fit over count samples of 2n values each, stored one after
    // another. False when the eigen decomposition fails, when the samples are
    // too sparse to bound the curve between them (only checked for up to 1000
    // samples), or when storage cannot be had.
    bool fitSamples(int n, int count, const double* samples, double step, double factor) noexcept;

    // Largest side of a box, longest edge of a parallelotope.
    double maxExtent() const noexcept;
    int dimension() const noexcept { return mOrigin.size(); }

    bool isBox() const noexcept { return mMaxCorner.size() != 0; }
    const NmVector& origin() const noexcept { return mOrigin; }
    const NmVector& maxCorner() const noexcept { return mMaxCorner; }
    int edgeCount() const noexcept { return mEdgeCount; }
    // No range check.
    const NmVector& edge(int j) const noexcept { return mEdges[j]; }

private:
    // Frees the edges and allocates count zero edges of n values next to the
    // volume; false, without edges, when that fails.
    bool resetEdges(int n, int count) noexcept;
    void dropEdges() noexcept;

    NmVector mOrigin;
    NmVector mMaxCorner;
    int mEdgeCount = 0;
    NmVector* mEdges = nullptr;
};
