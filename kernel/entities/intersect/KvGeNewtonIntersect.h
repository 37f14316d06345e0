#pragma once

#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/NmVector.h"

class KvGeImpPointOnCurve3d;

// Refinement of a start pair of parameters into a common point of two curve
// pieces, or of a curve piece and a segment: a two-parameter Newton iteration
// on the difference of the two points, kept inside the box range1 x range2,
// with a second-order form for tangential contacts and a distance
// minimisation when a parameter swings from one end of its range to the other.
//
// The request says what is searched; the start pair travels separately in t,
// so that one request serves every start tried on a pair of spans. t
// receives the last iterate, which never leaves the box; on failure the
// caller discards it.
struct KvGeNewtonRequest {
    // The curves are seen through their evaluators, frames included. second
    // may be first itself when both pieces lie on one curve.
    KvGeImpPointOnCurve3d* first = nullptr;
    KvGeImpPointOnCurve3d* second = nullptr;
    // Only the first `dimension` (2 or 3) coordinates of each point and
    // derivative count.
    int dimension = 3;
    // The second piece is then segmentStart + s (segmentEnd - segmentStart),
    // s in [0, 1], each end of `dimension` values; second and range2 are not
    // used and second may be null.
    bool segmentMode = false;
    const NmVector* segmentStart = nullptr;
    const NmVector* segmentEnd = nullptr;
    // A side without bound does not confine the search.
    KvGeImpInterval range1{};
    KvGeImpInterval range2{};
    // A point tolerance: a pair is a common point when its two points agree
    // within it in every coordinate.
    double tolerance = 0.0;
};

// order is 1 or 2.
bool newtonIntersect(const KvGeNewtonRequest& request, int order, NmVector& t);

bool newtonIntersectFirstOrder(const KvGeNewtonRequest& request, NmVector& t);

// First order; when that converges, the second-order search from its result,
// which matches the tangents as well and is kept only when it converges.
// True exactly when the first-order search succeeds.
bool newtonIntersectPolished(const KvGeNewtonRequest& request, NmVector& t);

// The step of one iteration. d1 and d2 hold the point and the derivatives of
// orders 1 to `order` of the two pieces, each of d values. Order 1 solves
// d1[0] + d1[1] x0 = d2[0] + d2[1] x1 in the least-squares sense; order 2
// asks in addition that the second piece's tangent be b times the first's,
// b = d1[1].d2[1] / |d1[1]|^2 held fixed. delta receives two values, or none
// when working storage could not be had.
void newtonStep(int order, const NmVector* d1, const NmVector* d2, NmVector& delta);

// Minimises the squared distance of the two pieces over the box from t;
// t receives the minimiser. True when the pieces come within tol there, or
// when Newton from there (without another hand-over) finds them meeting,
// t then holding that pair.
bool curvesComeWithin(const KvGeImpPointOnCurve3d& e1, const KvGeImpPointOnCurve3d& e2,
                      const KvGeImpInterval& range1, const KvGeImpInterval& range2, NmVector& t,
                      double tol);

// The same for a curve piece and the segment from A to B (s in [0, 1]),
// in the first d coordinates.
bool curveComesWithinSegment(const KvGeImpPointOnCurve3d& e1, int d, const NmVector& a,
                             const NmVector& b, const KvGeImpInterval& range1, NmVector& t,
                             double tol);
