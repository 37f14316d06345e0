#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

class KvGeSamplePointList;

// A polyhedral cone of directions in n dimensions (n is 2 or 3 in practice):
// the non-negative combinations of the generators axis - e and axis + e over
// the edges e in use (at most two). Without edges it is the ray of the axis.
//
// An empty axis (size 0) stands for all directions: it contains every
// direction and is separated from nothing. A cone that cannot be built, or
// whose generators do not bound a proper cone, becomes this whole-space cone.
//
// Containment and disjointness are feasibility problems of a linear program.
// The intersection engine prunes on "not contained" and "disjoint", so those
// answers are given only when the search proves them; a search that gave up
// answers "contained" and "not disjoint".
class KvGeDirectionCone : public KvGeHeapObject<KvGeDirectionCone> {
public:
    // The whole-space cone.
    KvGeDirectionCone() noexcept = default;
    KvGeDirectionCone(int n, const double* axis) noexcept;
    KvGeDirectionCone(int n, const double* axis, int k, const double* const* edges) noexcept;

    void clear() noexcept;
    // The ray of the n axis values; an axis whose values are all exactly zero
    // gives the whole-space cone (NaN counts as non-zero).
    void set(int n, const double* axis) noexcept;
    // With k edges of n values each (k is 0, 1 or 2; any other count, or an
    // axis lying between plus and minus the edges, gives the whole-space cone).
    void set(int n, const double* axis, int k, const double* const* edges) noexcept;

    // The axis and every edge in use become the matrix times them; the
    // dimension becomes the matrix's row count. The whole-space cone stays.
    void transformBy(const NmMatrix& m) noexcept;

    // Is the direction (its first n values) in the cone? A direction shorter
    // than tol is in every cone.
    bool containsDirection(const NmVector& d, double tol) const noexcept;
    // The direction or its opposite.
    bool containsLine(const NmVector& d, double tol) const noexcept;
    // The cone of exactly the opposite directions.
    void negated(KvGeDirectionCone& out) const noexcept;
    // The largest angle between the two generators of one edge, 0 to pi: 0
    // for a ray, pi for the whole-space cone.
    double aperture() const noexcept;
    // No direction of this cone is parallel, in either orientation, to one of
    // the other. Never true when either is the whole-space cone.
    bool isSeparatedFrom(const KvGeDirectionCone& other, double tol) const noexcept;
    // The cone built from the edges' normal and the axis crossed with the
    // edges; the whole-space cone unless there are at least n - 1 edges.
    void dualCone(KvGeDirectionCone& out) const noexcept;

    // a and b share no direction.
    static bool isDisjoint(const KvGeDirectionCone& a, const KvGeDirectionCone& b,
                           double tol) noexcept;
    // The cone of the unit tangents of the samples first..last of a list whose
    // samples hold n point values followed by n derivative values. True when
    // every tangent points to the same side as the first; false when the
    // tangent turns back (the cone then holds the tangent lines), when the
    // spread is too wide for a proper cone (out becomes the whole-space cone),
    // or when the eigen solution fails (out unchanged).
    static bool buildTangentCone(const KvGeSamplePointList& samples, int n, int first, int last,
                                 KvGeDirectionCone& out) noexcept;

    bool isWholeSpace() const noexcept { return mAxis.size() == 0; }
    int dimension() const noexcept { return mAxis.size(); }
    const NmVector& axis() const noexcept { return mAxis; }
    int edgeCount() const noexcept { return mEdgeCount; }
    // Edge 0 or 1; no range check.
    const NmVector& edge(int i) const noexcept { return i == 0 ? mEdge0 : mEdge1; }

private:
    NmVector& edgeRef(int i) noexcept { return i == 0 ? mEdge0 : mEdge1; }
    // isDisjoint with the cones in the order given.
    static bool disjointAsGiven(const KvGeDirectionCone& a, const KvGeDirectionCone& b,
                                double tol) noexcept;
    // The generators do not bound a proper cone when the axis lies in the
    // segment or parallelogram with corners at plus and minus the edges.
    bool generatorsAreDegenerate() const noexcept;

    NmVector mAxis;
    std::int32_t mEdgeCount = 0;
    NmVector mEdge0;
    NmVector mEdge1;
};
