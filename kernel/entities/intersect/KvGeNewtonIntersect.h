#pragma once

#include "kernel/foundation/NmVector.h"

class KvGeImpInterval;
class KvGeImpPointOnCurve3d;

// Refinement of a start pair of parameters into a common point of two curve
// pieces, or of a curve piece and a segment: a two-parameter Newton iteration
// on the difference of the two points, kept inside the box range 1 x range 2,
// with a second-order form for tangential contacts and a distance
// minimisation when a parameter swings from one end of its range to the other.
//
// The curves are seen through their evaluators, frames included, and only the
// first d (2 or 3) coordinates of each point and derivative count. t holds
// the start pair and receives the last iterate, which never leaves the box;
// on failure the caller discards it. A side of a range without bound does
// not confine the search.
//
// Segment mode: the second piece is A + s (B - A), s in [0, 1], with A and B
// of d values; e2 and range 2 are not used and e2 may be null. e2 may be e1
// itself when both pieces lie on one curve.
//
// tol is a point tolerance: a pair is a common point when its two points
// agree within it in every coordinate.
bool newtonIntersect(KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d* e2, int d, bool segmentMode,
                     const NmVector& a, const NmVector& b, const KvGeImpInterval& range1,
                     const KvGeImpInterval& range2, int order, NmVector& t, double tol);

bool newtonIntersectFirstOrder(KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d* e2, int d,
                               bool segmentMode, const NmVector& a, const NmVector& b,
                               const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                               NmVector& t, double tol);

// First order; when that converges, the second-order search from its result,
// which matches the tangents as well and is kept only when it converges.
// True exactly when the first-order search succeeds.
bool newtonIntersectPolished(KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d* e2, int d,
                             bool segmentMode, const NmVector& a, const NmVector& b,
                             const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                             NmVector& t, double tol);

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
