// The polyline's measures and closest pairs, taken piece by piece: between
// two knots it is a straight segment, so each piece has a closed form and
// its kinks, where searches over a smooth curve go astray, are its vertices.

#include <algorithm>
#include <cmath>

#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

namespace {

using KvGeCurveStandIn::kLengthSearchReach;

// The interval's bounds, an unbounded side standing far out.
void boundsOf(const KvGeImpCurve3d& curve, double& lo, double& hi) {
    KvGeImpInterval range(1e-12);
    curve.getInterval(range);
    lo = range.isBoundedBelow() ? range.lowerBound() : -kLengthSearchReach;
    hi = range.isBoundedAbove() ? range.upperBound() : kLengthSearchReach;
}

}  // namespace

// The shorter of the two arrays decides, so for each i below the count both points and both knots
// of span i exist. Four points with three knots give 2 spans, and an empty array gives 0 instead
// of -1.
int KvGeImpPolyline3d::spanCount() const noexcept {
    return std::max(std::min(mControlPoints.length(), mKnots.length()) - 1, 0);
}

// Clips span i to [lo, hi] and answers false when nothing is left. With knots 0, 1, 3 and the
// range [-1, 2], span 0 covers [-1, 1] and span 1 covers [1, 2]. Use a and b only after a true
// answer.
bool KvGeImpPolyline3d::coveredPart(int i, double lo, double hi, double& a,
                                    double& b) const noexcept {
    // A span between coincident knots has no parameters of its own.
    if (!(mKnots[i + 1] > mKnots[i])) return false;
    // The first span takes lo and the last takes hi without clipping to their outer knots, so the
    // end segments run on straight where the range goes beyond the knots.
    a = i == 0 ? lo : std::max(lo, mKnots[i]);
    b = i == spanCount() - 1 ? hi : std::min(hi, mKnots[i + 1]);
    // Strict, so a span touched at a single parameter is skipped and callers get no piece of zero
    // width.
    return a < b;
}

// Divides by the knot width, so it needs a span that coveredPart has accepted. t may lie outside
// the span: with knots 2 and 4, t = 5 gives f = 1.5, a point past the segment's end.
KvGePoint3d KvGeImpPolyline3d::pointOnSpan(int i, double t) const noexcept {
    const double f = (t - mKnots[i]) / (mKnots[i + 1] - mKnots[i]);
    return mControlPoints[i] + f * (mControlPoints[i + 1] - mControlPoints[i]);
}

// ------------------------------------------------------------------ length

double KvGeImpPolyline3d::length(double from, double to, double) const {
    // The length is signed: bounds in falling order give the negative of the same stretch, and
    // equal bounds give 0 because no span is covered.
    if (from > to) return -length(to, from, 0.0);
    double sum = 0.0;
    for (int i = 0, n = spanCount(); i < n; ++i) {
        double a = 0.0;
        double b = 0.0;
        if (coveredPart(i, from, to, a, b)) sum += pointOnSpan(i, a).distanceTo(pointOnSpan(i, b));
    }
    return sum;
}

// Walks the spans away from the datum and uses up the length piece by piece. With knots 0, 1, 2
// and segments 2 and 4 long, length 3 from datum 0 leaves 1 after the first piece and ends at 1 +
// 1 * (1 / 4) = 1.25.
double KvGeImpPolyline3d::paramAtLength(double datum, double length, bool forward,
                                        double) const {
    double lo = 0.0;
    double hi = 0.0;
    double period = 0.0;
    double s = forward ? length : -length;
    if (isPeriodic(period)) {
        lo = forward ? datum : datum - period;
        hi = forward ? datum + period : datum;
        const double full = this->length(lo, hi, 0.0);
        while (s < -full) s += full;
        while (s > full) s -= full;
    } else {
        boundsOf(*this, lo, hi);
    }
    const int n = spanCount();
    // Without a span, with an empty interval or for a zero length there is nothing to walk, and
    // the datum is the answer.
    if (n == 0 || hi < lo || s == 0.0) return datum;
    // Along the parameter for a positive s, against it for a negative one.
    double still = std::fabs(s);
    if (s > 0.0) {
        for (int i = 0; i < n; ++i) {
            double a = 0.0;
            double b = 0.0;
            if (!coveredPart(i, std::max(lo, datum), hi, a, b)) continue;
            const double piece = pointOnSpan(i, a).distanceTo(pointOnSpan(i, b));
            // Speed is constant along a straight piece, so the share of its length is also the
            // share of its parameters. What is left stays above zero, because a piece is
            // subtracted only when it is shorter, so this division never meets a zero piece.
            if (still <= piece) return a + (b - a) * (still / piece);
            still -= piece;
        }
        // The length ran out of curve: stop at the interval's end, or stay at a datum that already
        // lies beyond it.
        return std::max(hi, datum);
    }
    // The mirror of the walk above: the last span comes first and the share is taken down from b.
    // With the same knots and segments, 3 back from datum 2 gives 2 - 1 * (3 / 4) = 1.25.
    for (int i = n - 1; i >= 0; --i) {
        double a = 0.0;
        double b = 0.0;
        if (!coveredPart(i, lo, std::min(hi, datum), a, b)) continue;
        const double piece = pointOnSpan(i, a).distanceTo(pointOnSpan(i, b));
        if (still <= piece) return b - (b - a) * (still / piece);
        still -= piece;
    }
    return std::min(lo, datum);
}

// -------------------------------------------------------------------- area

bool KvGeImpPolyline3d::area(double from, double to, double& value, const KvGeTol& tol) const {
    KvGeImpPlanarEnt plane;
    if (!isPlanar(plane, tol)) return false;
    KvGeImpInterval range(1e-12);
    getInterval(range);
    const auto inside = [&range](double t) {
        return (!range.isBoundedBelow() || t >= range.lowerBound()) &&
               (!range.isBoundedAbove() || t <= range.upperBound());
    };
    // Both ends must lie in the interval, so no area is taken under extended end segments. On this
    // and the earlier false answer, value stays untouched.
    if (!inside(from) || !inside(to)) return false;
    // The same area whichever way round the piece is given.
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // The normal gives the area its sign: positive when the piece turns counterclockwise seen
    // against the normal.
    const KvGeVector3d n = plane.normal();
    const KvGePoint3d start = evalPoint(lo);
    // The midpoint lies on the chord that closes the figure, so the chord itself sweeps nothing
    // and needs no term.
    const KvGePoint3d middle = start + (evalPoint(hi) - start) / 2.0;
    // Twice the area each straight piece sweeps about the chord's midpoint.
    double twice = 0.0;
    for (int i = 0, count = spanCount(); i < count; ++i) {
        double a = 0.0;
        double b = 0.0;
        if (!coveredPart(i, lo, hi, a, b)) continue;
        const KvGePoint3d p = pointOnSpan(i, a);
        // The cross product is twice the signed triangle from the midpoint to this piece. For
        // (0,0), (2,0), (2,2) the midpoint is (1,1), the two pieces give 2 and 2, and the area is
        // 4 / 2 = 2.
        twice += (p - middle).crossProduct(pointOnSpan(i, b) - p).dotProduct(n);
    }
    value = twice / 2.0;
    return true;
}

// ------------------------------------------------------------ closest pairs

void KvGeImpPolyline3d::closestPointsToCurve(const KvGeImpCurve3d& curve,
                                             KvGeImpPointOnCurve3d& onThis,
                                             KvGeImpPointOnCurve3d& onOther,
                                             const KvGeTol& tol) const {
    // Each piece offers its two ends and its own closest pair with the other curve, and the
    // nearest of all offers wins. The ends are projected separately, so a minimum at a vertex does
    // not depend on the segment's search.
    const int n = spanCount();
    onThis.setCurve(this);
    onOther.setCurve(&curve);
    double lo = 0.0;
    double hi = 0.0;
    boundsOf(*this, lo, hi);

    bool found = false;
    double best = 0.0;
    double bestT = 0.0;
    double bestS = 0.0;
    KvGePoint3d bestP;
    KvGePoint3d bestQ;
    KvGeImpPointOnCurve3d onCurve;
    // Reads the partner point from onCurve, so it must be called straight after the search that
    // filled onCurve for p. On a tie the earlier offer stays.
    const auto offer = [&](double t, const KvGePoint3d& p) {
        const KvGePoint3d q = onCurve.point();
        const double d = p.distanceTo(q);
        if (found && !(d < best)) return;
        found = true;
        best = d;
        bestT = t;
        bestP = p;
        bestS = onCurve.parameter();
        bestQ = q;
    };
    KvGeImpPointOnCurve3d onPiece;
    for (int i = 0; i < n; ++i) {
        double a = 0.0;
        double b = 0.0;
        if (!coveredPart(i, lo, hi, a, b)) continue;
        const KvGePoint3d p = pointOnSpan(i, a);
        const KvGePoint3d q = pointOnSpan(i, b);
        for (const double t : {a, b}) {
            const KvGePoint3d vertex = t == a ? p : q;
            curve.closestPointOnCurve(vertex, onCurve, tol);
            offer(t, vertex);
        }
        // A piece this short gives no dependable direction for a segment, and its ends have
        // already been offered.
        if (p.isEqualTo(q, tol)) continue;
        const KvGeImpLinearEnt3d piece(p, q, true, true);
        piece.closestPointsToCurve(curve, onPiece, onCurve, tol);
        // The segment's parameter is held to 0..1 and then carried over to [a, b]: 0.25 on a piece
        // from 2 to 6 is the polyline's parameter 3.
        const double f = std::clamp(onPiece.parameter(), 0.0, 1.0);
        offer(a + f * (b - a), p + f * (q - p));
    }
    if (!found) {
        // No piece to search: the polyline is a single point.
        const double t = mKnots.isEmpty() ? 0.0 : mKnots[0];
        const KvGePoint3d p = evalPoint(t);
        curve.closestPointOnCurve(p, onCurve, tol);
        offer(t, p);
    }
    presetPointOnCurve(onThis, bestT, bestP);
    curve.presetPointOnCurve(onOther, bestS, bestQ);
}

// Drops a perpendicular on each piece, holds its foot within the piece and keeps the nearest foot.
void KvGeImpPolyline3d::closestPointOnCurve(const KvGePoint3d& point,
                                            KvGeImpPointOnCurve3d& pointOnCurve,
                                            const KvGeTol&) const {
    pointOnCurve.setCurve(this);
    double lo = 0.0;
    double hi = 0.0;
    boundsOf(*this, lo, hi);
    bool found = false;
    double best = 0.0;
    double bestT = 0.0;
    KvGePoint3d bestP;
    for (int i = 0, n = spanCount(); i < n; ++i) {
        double a = 0.0;
        double b = 0.0;
        if (!coveredPart(i, lo, hi, a, b)) continue;
        const KvGePoint3d p = pointOnSpan(i, a);
        const KvGeVector3d chord = pointOnSpan(i, b) - p;
        const double ll = chord.dotProduct(chord);
        // For a piece from (0,0) to (4,0) and the point (1,3), f is 4 / 16 = 0.25 and the foot is
        // (1,0). A piece between repeated points has no direction, so its start serves as the
        // foot.
        const double f = ll > 0.0 ? std::clamp((point - p).dotProduct(chord) / ll, 0.0, 1.0) : 0.0;
        const KvGePoint3d foot = p + f * chord;
        const double d = foot.distanceTo(point);
        // Of equally near feet the one with the lowest parameter stays.
        if (found && !(d < best)) continue;
        found = true;
        best = d;
        bestT = a + f * (b - a);
        bestP = foot;
    }
    if (!found) {
        // No piece to search: the polyline is a single point.
        bestT = mKnots.isEmpty() ? 0.0 : mKnots[0];
        bestP = evalPoint(bestT);
    }
    presetPointOnCurve(pointOnCurve, bestT, bestP);
}
