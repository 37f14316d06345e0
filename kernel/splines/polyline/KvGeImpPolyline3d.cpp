/*
 * Builds, edits, searches, splits and evaluates a curve of straight spans held in two parallel
 * inherited arrays, vertices in mControlPoints and their parameters in mKnots. Vertex edits other
 * than setPointAt end in rebuildKnots, which remeasures the knots, resets the flags and lets the
 * interval follow. Evaluation runs from evaluate or fillEvalRecord into evaluateOn, which finds
 * the span of a parameter and interpolates along it; locate goes the other way, from a point to a
 * parameter. Knots may also be given, sampled from another curve or left as they were by
 * setPointAt, so a knot difference need not equal a chord length.
 */
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/splines/polyline/KvGePolylineEvalData.h"

// Adds up the chords, so knot i is the distance travelled along the vertices to vertex i: (0,0,0),
// (3,4,0), (3,4,2) give 0, 5, 7. Coincident neighbours give equal knots, the span without length
// that evaluateOn has to handle. The interval is not touched; each caller decides whether it
// should follow.
void KvGeImpPolyline3d::writeChordKnots(const KvGePoint3dArray& points,
                                        KvGeKnotVector& knots) noexcept {
    const int n = points.length();
    knots.setLogicalLength(n);
    // The length is read back because a resize that fell short would leave the loop writing past
    // the end; knots[0] likewise needs at least one vertex.
    if (knots.length() != n || n == 0) return;
    knots[0] = 0.0;
    for (int i = 1; i < n; ++i) knots[i] = knots[i - 1] + points[i].distanceTo(points[i - 1]);
}

// ----------------------------------------------------------- construction

KvGeImpPolyline3d::KvGeImpPolyline3d() noexcept {
    setFlags(kRationalKnown);
    setEntityType(KvGeEntityType::kPolyline3d);
}

KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeImpPolyline3d& other) noexcept
    : KvGeImpSplineEnt3d(other) {}

// The interval is set after the knots because its upper end is the last of them. Without points
// there is no last knot, and the interval stays as the base constructor left it.
KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGePoint3dArray& points, bool isPeriodic) noexcept
    : KvGeImpSplineEnt3d(points) {
    writeChordKnots(mControlPoints, mKnots);
    if (!mKnots.isEmpty()) mInterval.set(0.0, mKnots.endParam());
    // The two periodic flags are set together or not at all; knots and interval are the same
    // either way.
    setFlags(isPeriodic ? static_cast<std::uint16_t>(kRationalKnown | kPeriodicKnown | kPeriodic)
                        : kRationalKnown);
    setEntityType(KvGeEntityType::kPolyline3d);
}

// The knots are taken unmeasured, so parameters keep the meaning they had where the knots came
// from. split relies on this for its pieces.
KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeKnotVector& knots,
                                     const KvGePoint3dArray& points) noexcept
    : KvGeImpSplineEnt3d(knots, points, false) {
    // An unbounded interval would leave the curve without ends.
    fitIntervalToKnots();
    setFlags(kRationalKnown);
    setEntityType(KvGeEntityType::kPolyline3d);
}

namespace {

// Turns getInterval's output argument into a return value, so that the whole-curve constructor can
// delegate to the ranged one in its initializer list.
KvGeImpInterval wholeInterval(const KvGeImpCurve3d& curve) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    return range;
}

}  // namespace

KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeImpCurve3d& curve, double approxEps)
    : KvGeImpPolyline3d(curve, wholeInterval(curve), approxEps) {}

// The sampler fills vertices and parameters side by side, and the parameters become the knots
// unchanged. At a vertex the polyline therefore has the same parameter as the source curve;
// between vertices it follows the chord. Delegating to the default constructor first sets the
// flags and type.
KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                                     double approxEps)
    : KvGeImpPolyline3d() {
    KvGeImpPointOnCurve3d onCurve;
    KvGeDoubleArray params;
    curve.samplePoints(range.lowerBound(), range.upperBound(), approxEps, onCurve, mControlPoints,
                       params, nullptr, nullptr);
    mKnots = params;
    fitIntervalToKnots();
    notifyModified();
}

KvGeImpPolyline3d& KvGeImpPolyline3d::operator=(const KvGeImpPolyline3d& other) {
    KvGeImpSplineEnt3d::operator=(other);
    notifyModified();
    return *this;
}

// ------------------------------------------------------------ vertex edits

void KvGeImpPolyline3d::fitIntervalToKnots() noexcept {
    if (mKnots.isEmpty())
        mInterval.set(0.0, 0.0);
    else
        mInterval.set(mKnots.startParam(), mKnots.endParam());
}

// Common end of the edits that renumber or move vertices. The old knots, the interval and the
// flags are all read before being overwritten, so the order of the steps matters.
void KvGeImpPolyline3d::rebuildKnots(bool keepPeriodic) {
    // Must be settled before the knots change, as it compares the interval with the old range. A
    // trimmed interval stays where it was. Empty knots count as covered, so the first vertex
    // inserted into an empty polyline also gives it an interval.
    const bool covered = mKnots.isEmpty() || (mInterval.isEqualAtLower(knotRangeStart()) &&
                                               mInterval.isEqualAtUpper(knotRangeEnd()));
    writeChordKnots(mControlPoints, mKnots);
    // Taken from mFlags before setFlags replaces them; passing false drops both the periodic flag
    // and the record that periodicity was determined.
    const std::uint16_t periodic =
        keepPeriodic ? static_cast<std::uint16_t>(mFlags & (kPeriodic | kPeriodicKnown)) : 0;
    setFlags(static_cast<std::uint16_t>(kRationalKnown | periodic));
    if (covered) fitIntervalToKnots();
    notifyModified();
}

// Unlike rebuildKnots, this keeps flags and interval, so a caller that needs the interval to match
// the new knots has to set it, as project does.
bool KvGeImpPolyline3d::refreshKnots() {
    writeChordKnots(mControlPoints, mKnots);
    notifyModified();
    return true;
}

// An index equal to the vertex count appends; one outside the range is ignored without
// notification. Changing the number of vertices drops periodicity, whereas setVertexAt keeps it.
void KvGeImpPolyline3d::insertAt(int index, const KvGePoint3d& point) {
    if (index < 0 || index > mControlPoints.length()) return;
    mControlPoints.insertAt(index, point);
    rebuildKnots(false);
}

void KvGeImpPolyline3d::removeAt(int index) {
    if (index < 0 || index >= mControlPoints.length()) return;
    mControlPoints.removeAt(index);
    rebuildKnots(false);
}

void KvGeImpPolyline3d::setVertexAt(int index, const KvGePoint3d& point) {
    if (index < 0 || index >= mControlPoints.length()) return;
    setControlPointAt(index, point);
    rebuildKnots(true);
}

// With the knots unchanged, a parameter still names the same fraction of the same span, though the
// span may now have another length. The derivative along the two neighbouring spans changes
// accordingly and need no longer be of unit length.
void KvGeImpPolyline3d::setPointAt(int index, const KvGePoint3d& point) {
    invalidateShapeCache();
    setControlPointAt(index, point);
    notifyModified();
}

// Compacts the array in place: kept counts the vertices written so far, and each candidate is
// measured against the last one kept, not against its original neighbour. A run of tiny steps is
// thus thinned out rather than dropped whole. Since kept never exceeds i, no vertex is overwritten
// before it is read.
void KvGeImpPolyline3d::removeCloseVertices(const KvGeTol& tol) {
    const int n = mControlPoints.length();
    if (n == 0) return;
    const double p = tol.pointTolerance();
    int kept = 1;
    for (int i = 1; i < n - 1; ++i)
        if (mControlPoints[i].distanceTo(mControlPoints[kept - 1]) > p)
            mControlPoints[kept++] = mControlPoints[i];
    // The end point of the curve must survive, so a last vertex too close to the last kept one
    // replaces it instead of being dropped. With tolerance 0.1, x values 0, 0.05, 1, 1.05 become
    // 0, 1.05. If everything lies within tolerance, the single vertex left is the last one.
    if (n > 1) {
        const KvGePoint3d last = mControlPoints[n - 1];
        if (last.distanceTo(mControlPoints[kept - 1]) > p)
            mControlPoints[kept++] = last;
        else
            mControlPoints[kept - 1] = last;
    }
    mControlPoints.setLogicalLength(kept);
    rebuildKnots(false);
}

// ------------------------------------------------------------ containment

bool KvGeImpPolyline3d::encloses(const KvGeImpPolyline3d& other, const KvGeTol& tol) const {
    const double p = tol.pointTolerance();
    const KvGePoint3dArray& ring = mControlPoints;
    const int n = ring.length();
    // An open chain, or one with fewer than three vertices, bounds no region. The closing vertex
    // must be stored explicitly, because the edge loop below does not join the last vertex to the
    // first.
    if (n < 3 || ring.first().distanceTo(ring.last()) > p) return false;
    const KvGePoint3dArray& probes = other.mControlPoints;
    int tested = probes.length();
    // A closed probe's last vertex repeats its first.
    if (tested > 2 && probes.first().distanceTo(probes.last()) <= p) --tested;

    // Holds the crossing parity of the first probe vertex, -1 until there is one. Every later
    // vertex has to agree with it, so a mix of inside and outside fails at once.
    int parity = -1;
    for (int v = 0; v < tested; ++v) {
        const double qx = probes[v].x;
        const double qy = probes[v].y;
        int crossings = 0;
        // Casts a ray from the probe vertex towards +x and counts the ring edges it meets; an odd
        // count means inside.
        for (int e = 0; e + 1 < n; ++e) {
            const double x1 = ring[e].x, y1 = ring[e].y;
            const double x2 = ring[e + 1].x, y2 = ring[e + 1].y;
            // Edges wholly to the left, below or above cannot meet the ray. The margin p keeps
            // edges that merely touch its level for the finer tests.
            if (x1 < qx - p && x2 < qx - p) continue;
            if (y1 < qy - p && y2 < qy - p) continue;
            if (y1 > qy + p && y2 > qy + p) continue;
            if (x1 < qx + p || x2 < qx + p) {
                // A vertex on the edge's line, seen from above, decides nothing.
                const double ux = x2 - x1, uy = y2 - y1;
                // Squared distance from the probe vertex to the edge's line: cross product squared
                // over length squared. An edge that is a single point in XY has no line, so the
                // distance to that point is used and the division by zero avoided.
                const double uu = ux * ux + uy * uy;
                const double mx = qx - x1, my = qy - y1;
                const double off2 = uu > 0.0 ? (mx * uy - my * ux) * (mx * uy - my * ux) / uu
                                             : mx * mx + my * my;
                if (off2 < p * p) continue;
            }
            bool counts = false;
            // When the ray passes through a ring vertex, an edge counts only if its other end lies
            // below. Two edges meeting there then add 1 if the ring crosses the ray and 0 or 2 if
            // it just touches, which keeps the parity right. An edge lying exactly along the ray
            // adds nothing.
            if (std::fabs(y1 - qy) < p && x1 + p >= qx) {
                counts = y2 < qy;
            } else if (std::fabs(y2 - qy) < p && x2 + p >= qx) {
                counts = y1 < qy;
            } else {
                // Compares the crossing's x with qx without dividing; the inequality flips for a
                // downward edge because y2 - y1 is negative. For the edge (4,0) to (4,4) and the
                // point (1,2), k = 0 and l = 4 * (1 - 4) = -12, so k > l and the edge to the right
                // counts.
                const double k = (x2 - x1) * (qy - y1);
                const double l = (y2 - y1) * (qx - x1);
                if (y1 < qy && qy < y2)
                    counts = k > l;
                else if (y2 < qy && qy < y1)
                    counts = k < l;
            }
            if (counts) ++crossings;
        }
        const int own = crossings % 2;
        if (parity < 0)
            parity = own;
        else if (parity != own)
            return false;
    }
    return parity != 0;
}

// ------------------------------------------------------- entity interface

bool KvGeImpPolyline3d::isKindOf(int code, bool asPublic) const {
    // A 2-D handle's public kinds are the 2-D codes, as for the spline base.
    const int own = asPublic && entityType() < 0 ? KvGeEntityType::kPolyline2d
                                                 : KvGeEntityType::kPolyline3d;
    return code == own || KvGeImpSplineEnt3d::isKindOf(code, asPublic);
}

int KvGeImpPolyline3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kPolyline3d;
}

KvGeImpObject* KvGeImpPolyline3d::copyNear(const void* neighbour) const {
    return new (KvGeImpPolyline3d::allocTag(), neighbour) KvGeImpPolyline3d(*this);
}

KvGeImpObject* KvGeImpPolyline3d::copy() const { return new KvGeImpPolyline3d(*this); }

bool KvGeImpPolyline3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // Comparing public types keeps a polyline serving a 2-D handle from equalling a 3-D one; the
    // kind test makes the cast below valid. Vertices are compared in order, so the same path run
    // backwards is not equal.
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kPolyline3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpPolyline3d&>(other);
    const int n = mControlPoints.length();
    if (that.mControlPoints.length() != n) return false;
    for (int i = 0; i < n; ++i)
        if (!mControlPoints[i].isEqualTo(that.mControlPoints[i], tol)) return false;
    return true;
}

bool KvGeImpPolyline3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    double t = 0.0;
    return locate(p, tol.pointTolerance(), t);
}

void* KvGeImpPolyline3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForPolyline(self, nullptr);
}

// ------------------------------------------------------ points on the curve

bool KvGeImpPolyline3d::locate(const KvGePoint3d& q, double p, double& t) const {
    // Uses the shorter of the two arrays, so a mismatch in length cannot index past either.
    const int n = std::min(mControlPoints.length(), mKnots.length());
    if (n == 0) return false;
    if (n == 1) {
        if (!q.isEqualTo(mControlPoints[0], KvGeTol(p, p))) return false;
        t = mKnots[0];
        return true;
    }
    const double p2 = p * p;
    int best = -1;
    double bestDistance = 1e199;
    double fraction = 0.0;
    // Looks at all spans and keeps the one whose line is nearest. On a tie the earlier span wins,
    // so where the polyline crosses itself the lower span's parameter is returned.
    for (int i = 0; i + 1 < n; ++i) {
        const KvGePoint3d& a = mControlPoints[i];
        const KvGePoint3d& b = mControlPoints[i + 1];
        bool outside = false;
        for (int k = 0; k < 3 && !outside; ++k)
            outside = q[k] < std::min(a[k], b[k]) - p || q[k] > std::max(a[k], b[k]) + p;
        if (outside) continue;
        const KvGeVector3d m = q - a;
        const KvGeVector3d u = b - a;
        const double uu = u.squaredLength();
        const double mm = m.squaredLength();
        const double um = u.dotProduct(m);
        // Rejects a point farther than p from the span's line, one past its end, or one before its
        // start by more than p. The cross product is compared squared against p2 * uu, which saves
        // a root and a division. A point just past the end is left to the next span, whose start
        // it is near, or to the last-vertex test after the loop. Spans of practically no length
        // are skipped before anything divides by uu.
        if (m.crossProduct(u).squaredLength() > p2 * uu || um > uu || (um < 0.0 && mm > p2) ||
            uu < 1e-199)
            continue;
        const double distance = (uu * mm - um * um) / uu;
        if (best >= 0 && !(distance < bestDistance)) continue;
        best = i;
        bestDistance = distance;
        const double length = std::sqrt(uu);
        // On a span shorter than the tolerance the ratio would mean little, so its start is taken;
        // the cap at 1 keeps the parameter within the span.
        fraction = length < p ? 0.0 : std::min(std::sqrt(mm) / length, 1.0);
    }
    // Catches a point within tolerance of the last vertex but beyond it, which no following span
    // can pick up. Fraction 1 on the last span gives the last knot.
    if (best < 0) {
        if (!q.isEqualTo(mControlPoints[n - 1], KvGeTol(p, p))) return false;
        best = n - 2;
        fraction = 1.0;
    }
    // Blends the span's end knots, so the result is right for any knots: fraction 0.4 between
    // knots 2 and 7 gives 7 * 0.4 + 2 * 0.6 = 4.
    t = mKnots[best + 1] * fraction + mKnots[best] * (1.0 - fraction);
    return true;
}

// Tests the knot range, not the interval, so a parameter trimmed away by the interval still
// passes. The point tolerance serves as slack in parameter units.
bool KvGeImpPolyline3d::isOnParam(double t, const KvGeTol& tol) const {
    if (mKnots.isEmpty()) return false;
    const double p = tol.pointTolerance();
    return mKnots.startParam() - p <= t && t <= mKnots.endParam() + p;
}

bool KvGeImpPolyline3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                      const KvGeTol& tol) const {
    return locate(point, tol.pointTolerance(), t);
}

// Chord-length knots start at 0, so -1 lies outside them. Given knots may reach below 0;
// isOnWithParam reports success separately from the parameter.
double KvGeImpPolyline3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    double t = 0.0;
    return locate(point, tol.pointTolerance(), t) ? t : -1.0;
}

// ----------------------------------------------------- seen along a direction

KvGePoint3d KvGeImpPolyline3d::projClosestPointTo(const KvGePoint3d& point,
                                                  const KvGeVector3d& direction,
                                                  const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onCurve;
    projClosestPointOnCurve(point, direction, onCurve, tol);
    return onCurve.point();
}

// Removes the component along the direction from every vertex, which turns the distance to a line
// into the distance to the origin, then minimises that span by span. The whole knot range is
// searched, whatever the interval. Without vertices just the curve is set in the result.
void KvGeImpPolyline3d::projClosestPointOnCurve(const KvGePoint3d& point,
                                                const KvGeVector3d& direction,
                                                KvGeImpPointOnCurve3d& pointOnCurve,
                                                const KvGeTol& tol) const {
    pointOnCurve.setCurve(this);
    const int n = std::min(mControlPoints.length(), mKnots.length());
    if (n == 0) return;
    const KvGeVector3d d = direction.normal(tol);
    const auto across = [&](const KvGePoint3d& v) {
        const KvGeVector3d w = v - point;
        return w - w.dotProduct(d) * d;
    };
    KvGeVector3d a = across(mControlPoints[0]);
    double best = a.squaredLength();
    double bestParam = mKnots[0];
    KvGePoint3d bestPoint = mControlPoints[0];
    for (int i = 0; i + 1 < n; ++i) {
        const KvGeVector3d b = across(mControlPoints[i + 1]);
        const double aa = a.squaredLength();
        const double bb = b.squaredLength();
        const double ab = a.dotProduct(b);
        // True when the foot of the perpendicular falls within the span. For a = (-1,2) and b =
        // (3,2): aa = 5, bb = 13, ab = 1, l = 16, so the product is 12 * -4, the squared distance
        // (65 - 1) / 16 = 4 and m = 4 / 16 = 0.25, a quarter of the way along.
        if ((bb - ab) * (ab - aa) <= 0.0) {
            const double l = (b - a).squaredLength();
            // A span running nearly along the direction shrinks to a point when seen that way; its
            // start stands for it, as dividing by l would be meaningless.
            const bool shortSpan = std::fabs(l) < tol.pointTolerance();
            const double distance = shortSpan ? aa : (aa * bb - ab * ab) / l;
            if (distance < best) {
                const double m = shortSpan ? 0.0 : (aa - ab) / l;
                best = distance;
                bestParam = mKnots[i + 1] * m + mKnots[i] * (1.0 - m);
                bestPoint = mControlPoints[i] + m * (mControlPoints[i + 1] - mControlPoints[i]);
            }
        } else if (bb < best) {
            // With the foot outside the span, its nearest point is an end. The start needs no
            // test: it was the initial candidate or was weighed with the preceding span.
            best = bb;
            bestParam = mKnots[i + 1];
            bestPoint = mControlPoints[i + 1];
        }
        a = b;
    }
    presetPointOnCurve(pointOnCurve, bestParam, bestPoint);
}

// Works on a new copy, which passes to the caller; this polyline is unchanged. Null when the copy
// cannot be allocated.
KvGeImpEntity3d* KvGeImpPolyline3d::project(const KvGeImpPlanarEnt& plane,
                                            const KvGeVector3d& direction, const KvGeTol&) const {
    auto* image = static_cast<KvGeImpPolyline3d*>(copyNear(this));
    if (!image) return nullptr;
    const KvGePlane carrier(plane.pointOnPlane(), plane.normal());
    image->transformBy(KvGeMatrix3d::projection(carrier, direction));
    // Projection changes the chord lengths, so the copied knots no longer measure them.
    // refreshKnots leaves the interval at its old range, hence the reset that follows.
    image->refreshKnots();
    if (!image->mKnots.isEmpty())
        image->setInterval(KvGeImpInterval(0.0, image->mKnots.endParam(), 1e-12), true);
    return image;
}

// ----------------------------------------------------------------- pieces

void KvGeImpPolyline3d::split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const {
    // Cleared first, so every early return leaves both outputs null; they are set together at the
    // end or not at all.
    first = second = nullptr;
    const int n = mControlPoints.length();
    if (n < 2 || mKnots.length() != n) return;
    const double knotTol = mKnots.tolerance();
    // No empty piece: a split at or beyond an end gives none.
    if (!(t > mKnots.startParam() + knotTol && t < mKnots.endParam() - knotTol)) return;
    KvGeImpInterval scratch(1e-12);
    KvGeInterval span = scratch.asHandle();
    // Head gets vertices 0 to c and the split point, tail the split point and the rest. With knots
    // 0, 5, 7 and t = 6, c is 1: the head has knots 0, 5, 6 and the tail 6, 7. The clamp keeps c +
    // 1 a valid index.
    const int c = std::clamp(mKnots.findSpan(1, t, span), 0, n - 2);
    const KvGePoint3d s = evalPoint(t);

    KvGePoint3dArray headPoints(c + 2);
    KvGeKnotVector headKnots(c + 2, 8, knotTol);
    for (int i = 0; i <= c; ++i) {
        headPoints.append(mControlPoints[i]);
        headKnots.append(mKnots[i]);
    }
    headPoints.append(s);
    headKnots.append(t);
    KvGePoint3dArray tailPoints(n - c);
    KvGeKnotVector tailKnots(n - c, 8, knotTol);
    tailPoints.append(s);
    tailKnots.append(t);
    for (int i = c + 1; i < n; ++i) {
        tailPoints.append(mControlPoints[i]);
        tailKnots.append(mKnots[i]);
    }
    std::unique_ptr<KvGeImpPolyline3d> head(
        new (allocTag(), this) KvGeImpPolyline3d(headKnots, headPoints));
    std::unique_ptr<KvGeImpPolyline3d> tail(
        new (allocTag(), this) KvGeImpPolyline3d(tailKnots, tailPoints));
    // If one allocation fails, the unique_ptr frees the other piece, so the caller does not
    // receive half a split.
    if (!head || !tail) return;
    setPieceType(head.get(), KvGeEntityType::kPolyline3d, KvGeEntityType::kPolyline2d);
    setPieceType(tail.get(), KvGeEntityType::kPolyline3d, KvGeEntityType::kPolyline2d);
    first = head.release();
    second = tail.release();
}

// ------------------------------------------------------------- evaluation

namespace {

// The derivative along span c, whose knots differ.
KvGeVector3d spanDerivative(const KvGePoint3dArray& points, const KvGeKnotVector& knots, int c) {
    const double dt = knots[c + 1] - knots[c];
    return (points[c + 1] - points[c]) / dt;
}

}  // namespace

// Static, with the arrays passed in, so that fillEvalRecord can run it on a transformed copy as
// well as on this curve. lastSpan is handed to the span search and kept by the caller between
// calls. An empty or single-vertex polyline gives a zero derivative.
void KvGeImpPolyline3d::evaluateOn(const KvGePoint3dArray& points, const KvGeKnotVector& knots,
                                   double t, KvGeInterval& lastSpan, KvGePoint3d& point,
                                   KvGeVector3d& derivative) {
    const int n = std::min(points.length(), knots.length());
    derivative = KvGeVector3d::kZero;
    if (n == 0) {
        point = points.isEmpty() ? KvGePoint3d() : points[0];
        return;
    }
    if (n == 1) {
        point = points[0];
        return;
    }
    // The clamp sends parameters beyond the ends to the first or last span, whose line is then
    // extended. With knots 0, 5, 7 and t = 8, c is 1 and the point lies 3 / 2 of the last span's
    // chord from its start.
    int c = std::clamp(knots.findSpan(1, t, lastSpan), 0, n - 2);
    if (!(knots[c + 1] > knots[c])) {
        // No direction of its own: borrow the nearest span's, behind first.
        int other = -1;
        for (int i = c - 1; i >= 0 && other < 0; --i)
            if (knots[i + 1] > knots[i]) other = i;
        for (int i = c + 1; i + 1 < n && other < 0; ++i)
            if (knots[i + 1] > knots[i]) other = i;
        // All knots coincide, so there is no span to divide by: the vertex is returned with the
        // derivative left at zero.
        if (other < 0) {
            point = points[c];
            return;
        }
        c = other;
    }
    derivative = spanDerivative(points, knots, c);
    point = points[c] + (t - knots[c]) * derivative;
    // Returns the stored vertex itself at the span's end knot, where the product above could
    // differ from it by rounding.
    if (t == knots[c + 1]) point = points[c + 1];
}

// With chord-length knots a span with length has a derivative of about unit length, so the answer
// then hinges on whether any span has length. Given knots can also put distinct parameters on
// coincident vertices, and there the derivative does vanish.
bool KvGeImpPolyline3d::vanishesAtAKnot(const KvGeTol& tol) const {
    const int n = mKnots.length();
    if (n < 2 || mControlPoints.length() != n) return KvGeImpSplineEnt3d::vanishesAtAKnot(tol);
    // Over ascending knots each span with length is some knot's, and a knot
    // in a run of equal ones takes the span after the run, or the last span
    // with length; with none at all the derivative is zero.
    bool ascending = true;
    bool anyLength = false;
    bool vanishes = false;
    for (int c = 0; c + 1 < n; ++c) {
        if (mKnots[c + 1] > mKnots[c]) {
            anyLength = true;
            vanishes = vanishes || spanDerivative(mControlPoints, mKnots, c).isZeroLength(tol);
        } else if (!(mKnots[c + 1] == mKnots[c])) {
            // Reached for a falling knot and also for one that is not a number, since such a value
            // compares neither greater nor equal.
            ascending = false;
            break;
        }
    }
    // Which span a knot out of order falls in is the search's to say.
    if (!ascending) return KvGeImpSplineEnt3d::vanishesAtAKnot(tol);
    return vanishes || !anyLength;
}

// The evaluator data is made on the first call and stays in the record, so later calls reuse the
// last span found and any transformed copy. All derivative orders are written whatever order was
// asked for; those above the first are zero because a span is straight.
void KvGeImpPolyline3d::fillEvalRecord(int, CurveEvalRecord& record, bool) const {
    auto* data = static_cast<KvGePolylineEvalData*>(record.evaluatorData());
    if (!data) {
        data = new (KvGePolylineEvalData::allocTag(), this) KvGePolylineEvalData;
        if (data) {
            data->curve = this;
            // Transforming the vertices once spares transforming every result. The copy is a
            // snapshot from this moment: later edits to this polyline do not reach it, whereas
            // without a transform the data points at the live curve.
            if (const KvGeMatrix3d* xform = record.transform()) {
                data->copy = *this;
                data->copy.transformBy(*xform);
                data->curve = &data->copy;
            }
            record.setEvaluatorData(data);
        }
    }
    KvGePoint3d point;
    KvGeVector3d derivative;
    if (data) {
        evaluateOn(data->curve->mControlPoints, data->curve->mKnots, record.parameter(),
                   data->lastSpan, point, derivative);
    } else {
        // Without a cache the values are still right, only not kept.
        KvGeImpInterval scratch(1e-12);
        KvGeInterval span = scratch.asHandle();
        evaluateOn(mControlPoints, mKnots, record.parameter(), span, point, derivative);
        if (const KvGeMatrix3d* xform = record.transform()) {
            point.transformBy(*xform);
            derivative.transformBy(*xform);
        }
    }
    record.setPoint(point);
    record.setDerivative(1, derivative);
    record.setDerivative(2, KvGeVector3d::kZero);
    record.setDerivative(3, KvGeVector3d::kZero);
}

// Runs through fillEvalRecord with a prepared cache, so nothing is allocated for it. The array is
// emptied first and receives derivatives 1 to n, but no more than kMaxOrder; with n of 0 or less
// it stays empty.
KvGePoint3d KvGeImpPolyline3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    KvGePolylineEvalData cache;
    cache.curve = this;
    CurveEvalRecord record;
    record.setParameter(t);
    record.setEvaluatorData(&cache);
    fillEvalRecord(n, record, false);
    // The cache lives on this stack, not in the record.
    record.setEvaluatorData(nullptr);
    derivatives.setLogicalLength(0);
    const int orders = std::min(n, CurveEvalRecord::kMaxOrder);
    for (int order = 1; order <= orders; ++order) derivatives.append(record.derivative(order));
    return record.point();
}

// ----------------------------------------------------------- bound blocks

KvGeImpBoundBlock3d& KvGeImpPolyline3d::boundBlock(KvGeImpBoundBlock3d& result, int,
                                                   const KvGeImpInterval&, bool oriented) const {
    const int n = mControlPoints.length();
    // Without vertices the caller's block is returned as it came, not reset.
    if (n == 0) return result;
    if (oriented) {
        result.setToPointSet(mControlPoints, kvGeGlobalTol.pointTolerance());
    } else {
        // The extremes of the vertices bound the whole curve, since a straight span cannot leave
        // the box around its two ends.
        KvGePoint3d lo = mControlPoints[0];
        KvGePoint3d hi = lo;
        for (int i = 1; i < n; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], mControlPoints[i][k]);
                hi[k] = std::max(hi[k], mControlPoints[i][k]);
            }
        result.set(lo, hi);
    }
    return result.expandBy(1e-8);
}

// ------------------------------------------------------------ spline slots

KvGePoint3d KvGeImpPolyline3d::startPoint() const {
    return mControlPoints.isEmpty() ? KvGePoint3d() : mControlPoints.first();
}

KvGePoint3d KvGeImpPolyline3d::endPoint() const {
    return mControlPoints.isEmpty() ? KvGePoint3d() : mControlPoints.last();
}
